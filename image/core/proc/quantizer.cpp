#include "image/core/proc/quantizer.h"

#include "image/core/bitmap/px_bitmap.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

struct TBox {
    double Score = 0;
    double Mean[3] = {};
    int64_t Count = 0;
    int64_t Hist[3][32] = {};
    int Lower[3] = {0, 0, 0};
    int Upper[3] = {32, 32, 32};
};

inline int Cell(int r5, int g5, int b5) { return (r5 << 10) | (g5 << 5) | b5; }

} // namespace

struct TPxQuantizer::TBoxes {
    std::vector<int64_t> Histogram = std::vector<int64_t>(32768);
    std::vector<uint8_t> Table = std::vector<uint8_t>(32768);
    std::vector<TBox> Boxes;
    int64_t Pixels = 0;

    void Stats(TBox &b) const {
        b.Score = 0;
        if (b.Count == 0)
            return;
        for (int c = 0; c < 3; ++c) {
            double sum = 0, sq = 0;
            for (int j = b.Lower[c]; j < b.Upper[c]; ++j) {
                sum += double(j) * b.Hist[c][j];
                sq += double(j) * j * b.Hist[c][j];
            }
            b.Mean[c] = sum / b.Count;
            b.Score += sq - b.Mean[c] * b.Mean[c] * b.Count;
        }
        b.Score /= double(Pixels);
    }

    // Channel histograms and bounds of a box from the 3-D histogram.
    void Recount(TBox &b) const {
        std::memset(b.Hist, 0, sizeof b.Hist);
        b.Count = 0;
        for (int r = b.Lower[0]; r < b.Upper[0]; ++r)
            for (int g = b.Lower[1]; g < b.Upper[1]; ++g)
                for (int bl = b.Lower[2]; bl < b.Upper[2]; ++bl) {
                    const int64_t n = Histogram[size_t(Cell(r, g, bl))];
                    if (n == 0)
                        continue;
                    b.Hist[0][r] += n;
                    b.Hist[1][g] += n;
                    b.Hist[2][bl] += n;
                    b.Count += n;
                }
        for (int c = 0; c < 3; ++c) {
            int lo = b.Lower[c], hi = b.Upper[c];
            while (lo < hi && b.Hist[c][lo] == 0)
                ++lo;
            while (hi > lo && b.Hist[c][hi - 1] == 0)
                --hi;
            if (lo < hi) {
                b.Lower[c] = lo;
                b.Upper[c] = hi;
            }
        }
        Stats(b);
    }

    bool Split(const TBox &b, int c, TBox &first, TBox &second) const {
        if (b.Upper[c] - b.Lower[c] <= 1)
            return false;
        const int from = int(std::nearbyint((b.Lower[c] + b.Mean[c]) * 0.5));
        const int to = int(std::nearbyint((b.Upper[c] + b.Mean[c]) * 0.5));
        int64_t cum = 0;
        for (int j = b.Lower[c]; j < from; ++j)
            cum += b.Hist[c][j];
        double s = 0, best = -1;
        int at = -1;
        for (int e = from; e <= to && e < 32; ++e) {
            cum += b.Hist[c][e];
            s += double(b.Hist[c][e]) * e / double(b.Count);
            if (cum >= b.Count)
                break;
            const double value = double(cum) / double(b.Count - cum) * (b.Mean[c] - s) * (b.Mean[c] - s);
            if (value > best) {
                best = value;
                at = e;
            }
        }
        if (at < 0)
            return false;
        first = b;
        second = b;
        first.Upper[c] = at + 1;
        second.Lower[c] = at + 1;
        Recount(first);
        Recount(second);
        return first.Count > 0 && second.Count > 0;
    }

    // Splits box i along its best channel; false (score 0) when it cannot be split.
    bool SplitBest(size_t i) {
        constexpr double Failed = 17523.6;
        TBox &b = Boxes[i];
        if (b.Score == 0 || b.Count == 0) {
            b.Score = 0;
            return false;
        }
        double best = Failed;
        TBox bf, bs;
        bool found = false;
        for (int c = 0; c < 3; ++c) {
            TBox f, s;
            const double score = Split(b, c, f, s) ? f.Score + s.Score : Failed;
            if (score < best) {
                best = score;
                bf = f;
                bs = s;
                found = true;
            }
        }
        if (!found) {
            b.Score = 0;
            return false;
        }
        Boxes[i] = bf;
        Boxes.push_back(bs);
        return true;
    }
};

std::vector<uint32_t> ExactPalette(TPxBitmap &Bitmap, int N, TRGB *Palette) {
    std::vector<uint32_t> list;
    if (Bitmap.PixelFormat() != px24RGB)
        return list;
    std::unordered_map<uint32_t, int> seen;
    TPxRowAccessScope access(Bitmap, pxaRead);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        const auto *row = static_cast<const TRGB *>(Bitmap.ScanLine(y));
        for (int x = 0; x < Bitmap.Width(); ++x) {
            const uint32_t c = PackRGB(row[x]);
            if (seen.emplace(c, int(list.size())).second) {
                if (int(list.size()) >= N)
                    return {};
                list.push_back(c);
            }
        }
    }
    for (size_t i = 0; i < list.size(); ++i)
        Palette[i] = UnpackRGB(list[i]);
    return list;
}

TPxQuantizer::TPxQuantizer(TPxBitmap &Bitmap, TRGB *Palette, int N) : FBitmap(Bitmap), FCount(N) {
    FGrey = Bitmap.AllGray();
    const TPxPixelFormat f = Bitmap.PixelFormat();
    if (f == px24RGB && !FGrey) {
        FExact = ExactPalette(Bitmap, N, Palette);
        if (!FExact.empty()) {
            for (size_t i = 0; i < FExact.size(); ++i)
                FExactIndex.emplace(FExact[i], int(i));
            return;
        }
        auto q = std::make_unique<TBoxes>();
        TBox first;
        {
            TPxRowAccessScope access(Bitmap, pxaRead);
            for (int y = 0; y < Bitmap.Height(); ++y) {
                const auto *row = static_cast<const TRGB *>(Bitmap.ScanLine(y));
                for (int x = 0; x < Bitmap.Width(); ++x) {
                    const int r5 = row[x].r >> 3, g5 = row[x].g >> 3, b5 = row[x].b >> 3;
                    ++q->Histogram[size_t(Cell(r5, g5, b5))];
                    ++first.Hist[0][r5];
                    ++first.Hist[1][g5];
                    ++first.Hist[2][b5];
                    ++first.Count;
                }
            }
        }
        q->Pixels = std::max<int64_t>(first.Count, 1);
        q->Stats(first);
        q->Boxes.push_back(first);
        while (int(q->Boxes.size()) < std::min(N, 256)) {
            size_t best = 0;
            for (size_t i = 1; i < q->Boxes.size(); ++i)
                if (q->Boxes[i].Score > q->Boxes[best].Score)
                    best = i;
            if (q->Boxes[best].Score <= 0)
                break;
            q->SplitBest(best);
        }
        for (size_t i = 0; i < q->Boxes.size(); ++i) {
            const TBox &b = q->Boxes[i];
            auto ch = [&](int c) { return uint8_t(std::min(255, int(std::nearbyint(b.Mean[c])) << 3)); };
            Palette[i] = MakeRGB(ch(0), ch(1), ch(2));
            for (int r = b.Lower[0]; r < b.Upper[0]; ++r)
                for (int g = b.Lower[1]; g < b.Upper[1]; ++g)
                    for (int bl = b.Lower[2]; bl < b.Upper[2]; ++bl)
                        q->Table[size_t(Cell(r, g, bl))] = uint8_t(i);
        }
        FBoxes = std::move(q);
    } else if (f == px8p) {
        for (int i = 0; i < N && i < Bitmap.PaletteCount(); ++i)
            Palette[i] = Bitmap.Palette()[i];
    } else if (FGrey) {
        for (int i = 0; i < N; ++i) {
            const auto v = uint8_t(int(256.0 / N * i));
            Palette[i] = MakeRGB(v, v, v);
        }
    }
}

TPxQuantizer::~TPxQuantizer() = default;

int TPxQuantizer::RGBToIndex(uint32_t Colour) const {
    if (!FExact.empty()) {
        const auto it = FExactIndex.find(Colour & 0xFFFFFF);
        return it == FExactIndex.end() ? -1 : it->second;
    }
    const TRGB c = UnpackRGB(Colour);
    if (FGrey)
        return c.r * FCount / 256;
    if (FBoxes)
        return FBoxes->Table[size_t(Cell(c.r >> 3, c.g >> 3, c.b >> 3))];
    if (FBitmap.PixelFormat() == px8p) {
        for (int i = 0; i < FBitmap.PaletteCount(); ++i)
            if (FBitmap.Palette()[i] == c)
                return i;
        return FBitmap.PaletteCount();
    }
    return 0;
}
