// Colour reduction, colour lookups, the octree quantizer and the ditherers.
#include "gif/gif_quantize.h"

#include <algorithm>
#include <cstring>

// --- fixed palettes -------------------------------------------------------------------------------

TGIFPalette ColorCubePalette() {
    TGIFPalette p;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0});
    return p;
}

TGIFPalette GrayRampPalette() {
    TGIFPalette p;
    for (int i = 0; i < 256; ++i)
        p.push_back({uint8_t(i), uint8_t(i), uint8_t(i), 0});
    return p;
}

TGIFPalette BlackWhitePalette() { return {{0, 0, 0, 0}, {255, 255, 255, 0}}; }

TGIFPalette FourGrayPalette() { return {{0, 0, 0, 0}, {128, 128, 128, 0}, {192, 192, 192, 0}, {255, 255, 255, 0}}; }

TGIFPalette StockPalette() {
    static constexpr uint8_t c[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                         {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                         {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                         {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                         {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    TGIFPalette p;
    for (const auto &e : c)
        p.push_back({e[0], e[1], e[2], 0});
    return p;
}

// There is no screen palette to ask for; the stand-in is the colour cube followed by the stock colours.
TGIFPalette HalftonePalette() {
    TGIFPalette p = ColorCubePalette();
    for (const auto &e : StockPalette())
        p.push_back(e);
    return p;
}

// --- lookups --------------------------------------------------------------------------------------

TFastColorLookup::TFastColorLookup(const TGIFPalette &Palette)
    : TColorLookup(int(std::min<size_t>(Palette.size(), 256))), FPalette(Palette), FInverse(32768, -1) {
    FPalette.resize(size_t(FColors));
    for (int i = 0; i < FColors; ++i) {
        const auto &e = FPalette[size_t(i)];
        const int cell = (e.Green >> 3) << 5 | (e.Red >> 3) | (e.Blue >> 3) << 10;
        if (FInverse[size_t(cell)] < 0)
            FInverse[size_t(cell)] = int16_t(i);
    }
}

int TFastColorLookup::Lookup(int Red, int Green, int Blue, int &R, int &G, int &B) {
    const int cell = (Green >> 3) << 5 | (Red >> 3) | (Blue >> 3) << 10;
    int index = FInverse[size_t(cell)];
    if (index < 0) {
        int best = 196608;
        index = 0;
        for (int i = 0; i < FColors; ++i) {
            const auto &e = FPalette[size_t(i)];
            const int d = std::abs(e.Red - Red) + std::abs(e.Green - Green) + std::abs(e.Blue - Blue);
            if (d < best) {
                best = d;
                index = i;
            }
        }
        FInverse[size_t(cell)] = int16_t(index);
    }
    const auto &e = FPalette[size_t(index)];
    R = e.Red;
    G = e.Green;
    B = e.Blue;
    return index;
}

int TNetscapeColorLookup::Lookup(int Red, int Green, int Blue, int &R, int &G, int &B) {
    const int r = (Red + 3) / 51, g = (Green + 3) / 51, b = (Blue + 3) / 51;
    R = r * 51;
    G = g * 51;
    B = b * 51;
    return r * 36 + g * 6 + b;
}

int TGrayScaleLookup::Lookup(int Red, int Green, int Blue, int &R, int &G, int &B) {
    const int grey = (Red * 77 + Green * 150 + Blue * 29) >> 8;
    R = G = B = grey;
    return grey;
}

int TMonochromeLookup::Lookup(int Red, int Green, int Blue, int &R, int &G, int &B) {
    const int s = Red * 77 + Green * 150 + Blue * 29;
    const int index = s <= 32512 ? 0 : 1;
    R = G = B = index ? 255 : 0;
    return index;
}

// --- octree ---------------------------------------------------------------------------------------

struct TColorQuantizer::TNode {
    bool Leaf = false;
    int64_t Count = 0, Red = 0, Green = 0, Blue = 0;
    TNode *Next = nullptr; // in its level's reducible list
    std::array<std::unique_ptr<TNode>, 8> Children;
};

TColorQuantizer::TColorQuantizer(int MaxColors, int ColorBits)
    : FMaxColors(std::max(1, MaxColors)), FColorBits(std::clamp(ColorBits, 1, 8)) {}

TColorQuantizer::~TColorQuantizer() = default;

void TColorQuantizer::Insert(std::unique_ptr<TNode> &Place, int Red, int Green, int Blue, int Level) {
    TNode *node = Place.get();
    if (!node) {
        Place = std::make_unique<TNode>();
        node = Place.get();
        if (Level == FColorBits) {
            node->Leaf = true;
            ++FLeaves;
        } else {
            node->Next = FReducible[size_t(Level)];
            FReducible[size_t(Level)] = node;
        }
    }
    if (node->Leaf) {
        ++node->Count;
        node->Red += Red;
        node->Green += Green;
        node->Blue += Blue;
        return;
    }
    const int shift = 7 - Level;
    const int child = ((Red >> shift) & 1) << 2 | ((Green >> shift) & 1) << 1 | ((Blue >> shift) & 1);
    Insert(node->Children[size_t(child)], Red, Green, Blue, Level + 1);
}

void TColorQuantizer::MergeDeepestNode() {
    int level = FColorBits - 1;
    while (level > 0 && !FReducible[size_t(level)])
        --level;
    TNode *node = FReducible[size_t(level)];
    if (!node)
        return;
    FReducible[size_t(level)] = node->Next;
    int children = 0;
    for (auto &c : node->Children)
        if (c) {
            node->Count += c->Count;
            node->Red += c->Red;
            node->Green += c->Green;
            node->Blue += c->Blue;
            c.reset();
            ++children;
        }
    node->Leaf = true;
    FLeaves += 1 - children;
}

void TColorQuantizer::AddPixel(int Red, int Green, int Blue) {
    Insert(FRoot, Red, Green, Blue, 0);
    while (FLeaves > FMaxColors)
        MergeDeepestNode();
}

int TColorQuantizer::GetColorTable(std::vector<std::array<uint8_t, 4>> &Quads) {
    int written = 0;
    auto walk = [&](auto &self, const TNode *n) -> void {
        if (!n)
            return;
        if (n->Leaf) {
            if (n->Count > 0)
                Quads.push_back(
                    {uint8_t(n->Blue / n->Count), uint8_t(n->Green / n->Count), uint8_t(n->Red / n->Count), 0});
            else
                Quads.push_back({0, 0, 0, 0});
            ++written;
            return;
        }
        for (const auto &c : n->Children)
            self(self, c.get());
    };
    walk(walk, FRoot.get());
    return written;
}

TGIFPalette OctreePalette(TBitmap *Bitmap24, int Colors, int ColorBits, bool WithSystemColors) {
    const int max = WithSystemColors ? 236 : std::clamp(Colors, 1, 256);
    TColorQuantizer q(max, ColorBits);
    TDIBReader reader(Bitmap24, pf24bit);
    for (int y = 0; y < Bitmap24->Height(); ++y) {
        const uint8_t *row = reader.Scanline(y);
        for (int x = 0; x < Bitmap24->Width(); ++x)
            q.AddPixel(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
    std::vector<std::array<uint8_t, 4>> quads;
    q.GetColorTable(quads);
    TGIFPalette p(size_t(WithSystemColors ? 256 : max));
    const size_t first = WithSystemColors ? 10 : 0;
    for (size_t i = 0; i < quads.size() && i < size_t(max); ++i)
        p[first + i] = {quads[i][2], quads[i][1], quads[i][0], 0};
    if (WithSystemColors) {
        const TGIFPalette stock = StockPalette();
        for (size_t i = 0; i < 10; ++i) {
            p[i] = stock[i];
            p[246 + i] = stock[10 + i];
        }
    }
    return p;
}

TGIFPalette OptimizedPaletteFromBitmap(TBitmap *Bitmap, int Colors, int ColorBits, bool WithSystemColors) {
    return OctreePalette(Bitmap, Colors, ColorBits, WithSystemColors);
}

// --- ditherers ------------------------------------------------------------------------------------

int TDitherEngine::DitherPixel(int Red, int Green, int Blue, int &R, int &G, int &B) {
    const int index = FLookup->Lookup(Red, Green, Blue, R, G, B);
    FColumn += FDirection;
    return index;
}

void TDitherEngine::NextRow() {
    FDirection = -FDirection;
    FColumn = FDirection > 0 ? 0 : FWidth - 1;
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int Width, TColorLookup *Lookup) : TDitherEngine(Width, Lookup) {
    for (auto &r : FRow)
        r.assign(size_t(Width) + 2, 0);
}

int TFloydSteinbergDitherer::DitherPixel(int Red, int Green, int Blue, int &R, int &G, int &B) {
    const int in[3] = {Red, Green, Blue};
    int adjusted[3];
    for (int c = 0; c < 3; ++c)
        adjusted[c] = std::clamp(in[c] + (FRow[size_t(c)][size_t(FCell)] + FCarried[size_t(c)] + 8) / 16, 0, 255);
    const int index = FLookup->Lookup(adjusted[0], adjusted[1], adjusted[2], R, G, B);
    FColumn += FDirection;
    const int chosen[3] = {R, G, B};
    for (int c = 0; c < 3; ++c) {
        const int e = adjusted[c] - chosen[c];
        if (e == 0) {
            FCarried[size_t(c)] = 0;
            continue;
        }
        FRow[size_t(c)][size_t(FCell)] = FBelowPrev[size_t(c)] + 3 * e;
        FBelowPrev[size_t(c)] = FBelow[size_t(c)] + 5 * e;
        FBelow[size_t(c)] = e;
        FCarried[size_t(c)] = 7 * e;
    }
    FCell = std::clamp(FCell + FDirection, 0, FWidth + 1);
    return index;
}

void TFloydSteinbergDitherer::NextRow() {
    for (int c = 0; c < 3; ++c) {
        FRow[size_t(c)][size_t(FCell)] = FBelowPrev[size_t(c)];
        FCarried[size_t(c)] = FBelowPrev[size_t(c)] = FBelow[size_t(c)] = 0;
    }
    TDitherEngine::NextRow();
    FCell = FDirection > 0 ? 0 : FWidth + 1;
}

TKernelDitherer::TKernelDitherer(int Width, TColorLookup *Lookup, int Divisor, int Margin, std::vector<TWeight> Kernel)
    : TDitherEngine(Width, Lookup), FDivisor(Divisor), FMargin(Margin), FKernel(std::move(Kernel)) {
    FRows = 1;
    for (const auto &w : FKernel)
        FRows = std::max(FRows, w.Row + 1);
    FErrors.resize(size_t(FRows));
    for (auto &row : FErrors)
        for (auto &ch : row)
            ch.assign(size_t(Width) + 2 * size_t(Margin), 0);
}

int TKernelDitherer::DitherPixel(int Red, int Green, int Blue, int &R, int &G, int &B) {
    const int cell = FColumn + FMargin;
    const int in[3] = {Red, Green, Blue};
    int adjusted[3];
    for (int c = 0; c < 3; ++c)
        adjusted[c] = std::clamp(in[c] + (FErrors[0][size_t(c)][size_t(cell)] + FDivisor / 2) / FDivisor, 0, 255);
    const int index = FLookup->Lookup(adjusted[0], adjusted[1], adjusted[2], R, G, B);
    const int chosen[3] = {R, G, B};
    for (int c = 0; c < 3; ++c) {
        const int e = adjusted[c] - chosen[c];
        if (e == 0)
            continue;
        for (const auto &w : FKernel) {
            const int at = cell + w.Offset * FDirection;
            FErrors[size_t(w.Row)][size_t(c)][size_t(at)] += e * w.Weight;
        }
    }
    FColumn += FDirection;
    return index;
}

void TKernelDitherer::NextRow() {
    std::rotate(FErrors.begin(), FErrors.begin() + 1, FErrors.end());
    for (auto &ch : FErrors.back())
        std::fill(ch.begin(), ch.end(), 0);
    TDitherEngine::NextRow();
}

std::unique_ptr<TDitherEngine> CreateDitherer(TDitherMode Method, int Width, TColorLookup *Lookup) {
    using W = TKernelDitherer::TWeight;
    switch (Method) {
    case dtNearest:
        return std::make_unique<TDitherEngine>(Width, Lookup);
    case dtFloydSteinberg:
        return std::make_unique<TFloydSteinbergDitherer>(Width, Lookup);
    case dtStucki:
        return std::make_unique<TKernelDitherer>(Width, Lookup, 42, 2,
                                                 std::vector<W>{{0, 1, 8},
                                                                {0, 2, 4},
                                                                {1, -2, 2},
                                                                {1, -1, 4},
                                                                {1, 0, 8},
                                                                {1, 1, 4},
                                                                {1, 2, 2},
                                                                {2, -2, 1},
                                                                {2, -1, 2},
                                                                {2, 0, 4},
                                                                {2, 1, 2},
                                                                {2, 2, 1}});
    case dtSierra:
        return std::make_unique<TKernelDitherer>(Width, Lookup, 32, 2,
                                                 std::vector<W>{{0, 1, 5},
                                                                {0, 2, 3},
                                                                {1, -2, 2},
                                                                {1, -1, 4},
                                                                {1, 0, 5},
                                                                {1, 1, 4},
                                                                {1, 2, 2},
                                                                {2, -1, 2},
                                                                {2, 0, 3},
                                                                {2, 1, 2}});
    case dtJaJuNi:
        return std::make_unique<TKernelDitherer>(Width, Lookup, 48, 2,
                                                 std::vector<W>{{0, 1, 7},
                                                                {0, 2, 5},
                                                                {1, -2, 3},
                                                                {1, -1, 5},
                                                                {1, 0, 7},
                                                                {1, 1, 5},
                                                                {1, 2, 3},
                                                                {2, -2, 1},
                                                                {2, -1, 3},
                                                                {2, 0, 5},
                                                                {2, 1, 3},
                                                                {2, 2, 1}});
    case dtSteveArche:
        return std::make_unique<TKernelDitherer>(Width, Lookup, 200, 3,
                                                 std::vector<W>{{0, 2, 32},
                                                                {1, -3, 12},
                                                                {1, -1, 26},
                                                                {1, 1, 30},
                                                                {1, 3, 16},
                                                                {2, -2, 12},
                                                                {2, 0, 26},
                                                                {2, 2, 12},
                                                                {3, -3, 5},
                                                                {3, -1, 12},
                                                                {3, 1, 12},
                                                                {3, 3, 5}});
    case dtBurkes:
        return std::make_unique<TKernelDitherer>(
            Width, Lookup, 32, 2,
            std::vector<W>{{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}});
    }
    return nullptr;
}

// --- reduction ------------------------------------------------------------------------------------

std::unique_ptr<TBitmap> ReduceImageColors(TBitmap *Bitmap, TColorReduction Method, TDitherMode Dither,
                                           const TGIFPalette &Custom, int Depth) {
    auto result = std::make_unique<TBitmap>();
    if (Method == rdNone) {
        result->Assign(Bitmap);
        result->SetPixelFormat(pf24bit);
        return result;
    }
    const int w = Bitmap->Width(), h = Bitmap->Height();
    if (w <= 0 || h <= 0 || Method > rdCustomPalette || Dither > dtBurkes)
        return result;
    TDIBReader reader(Bitmap, pf24bit);
    TGIFPalette palette;
    std::unique_ptr<TColorLookup> lookup;
    switch (Method) {
    case rdStockPalette:
        palette = StockPalette();
        break;
    case rdHalftone:
        palette = HalftonePalette();
        break;
    case rdFourGrays:
        palette = FourGrayPalette();
        break;
    case rdMonochrome:
        palette = BlackWhitePalette();
        lookup = std::make_unique<TMonochromeLookup>();
        break;
    case rdGrayRamp:
        palette = GrayRampPalette();
        lookup = std::make_unique<TGrayScaleLookup>();
        break;
    case rdColorCube:
        palette = ColorCubePalette();
        lookup = std::make_unique<TNetscapeColorLookup>();
        break;
    case rdOctree:
        palette = OctreePalette(Bitmap, 1 << std::clamp(Depth & 31, 1, 8), 8, false);
        break;
    case rdOctreeSystem:
        palette = OctreePalette(Bitmap, 256, 8, true);
        break;
    case rdCustomPalette:
        palette = Custom;
        break;
    default:
        return result;
    }
    if (!lookup)
        lookup = std::make_unique<TFastColorLookup>(palette);
    if (lookup->Colors() == 0)
        return result;
    std::unique_ptr<TDitherEngine> ditherer = CreateDitherer(Dither, w, lookup.get());
    {
        TDIBWriter writer(result.get(), pf8bit, w, h, palette);
        for (int y = 0; y < h; ++y) {
            const uint8_t *src = reader.Scanline(y);
            uint8_t *dst = writer.Scanline(y);
            int r, g, b;
            for (int x = ditherer->Column(); x >= 0 && x < w; x = ditherer->Column())
                dst[x] = uint8_t(ditherer->DitherPixel(src[x * 3 + 2], src[x * 3 + 1], src[x * 3], r, g, b));
            ditherer->NextRow();
        }
    }
    return result;
}
