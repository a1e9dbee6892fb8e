// Icons: the largest image of an .ico file (DIB with AND mask, or PNG), kept as a 32-bit bitmap with
// straight alpha and drawn by blending.
#include "platform/graphics/icon.h"

#include "platform/core/byte_io.h"
#include "platform/core/streams.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/stream_bytes.h"

#include <png.h>

#include <cstring>
#include <span>

namespace {

// Icons are small; anything bigger than this is a corrupt directory.
constexpr uint32_t MaxIconBytes = 16u << 20;

} // namespace

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

bool TIcon::Empty() const { return !FImage || FImage->Empty(); }
int TIcon::Width() const { return FImage ? FImage->Width() : 0; }
int TIcon::Height() const { return FImage ? FImage->Height() : 0; }
void TIcon::SetWidth(int) {}
void TIcon::SetHeight(int) {}

void TIcon::Assign(const TPersistent *Source) {
    if (auto i = dynamic_cast<const TIcon *>(Source)) {
        if (i == this)
            return;
        FImage.reset();
        if (i->FImage) {
            FImage = std::make_unique<TBitmap>();
            FImage->Assign(i->FImage.get());
        }
        Changed();
        return;
    }
    if (auto b = dynamic_cast<const TBitmap *>(Source)) {
        FImage = std::make_unique<TBitmap>();
        FImage->Assign(b);
        FImage->SetPixelFormat(pf32bit);
        // A bitmap has no alpha of its own: every pixel is opaque.
        for (int y = 0; y < FImage->Height(); ++y) {
            auto *row = static_cast<uint32_t *>(FImage->ScanLine(y));
            for (int x = 0; x < FImage->Width(); ++x)
                row[x] |= 0xFF000000u;
        }
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TIcon::AssignTo(TPersistent *Dest) const {
    if (auto b = dynamic_cast<TBitmap *>(Dest); b && FImage) {
        b->SetPixelFormat(pf32bit);
        b->SetSize(FImage->Width(), FImage->Height());
        FillRect(b->Canvas(), Bounds(0, 0, b->Width(), b->Height()), clWhite);
        const_cast<TIcon *>(this)->Draw(b->Canvas(), Bounds(0, 0, b->Width(), b->Height()));
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TIcon::Draw(TCanvas *ACanvas, const TRect &R) {
    if (!ACanvas || Empty())
        return;
    // AlphaBlend takes premultiplied colours.
    TBitmap pre(FImage->Width(), FImage->Height(), pf32bit);
    for (int y = 0; y < pre.Height(); ++y) {
        auto *src = static_cast<const uint32_t *>(FImage->ScanLine(y));
        auto *dst = static_cast<uint32_t *>(pre.ScanLine(y));
        for (int x = 0; x < pre.Width(); ++x) {
            uint32_t p = src[x], a = p >> 24;
            auto ch = [&](int s) { return (((p >> s) & 0xFF) * a + 127) / 255 << s; };
            dst[x] = (a << 24) | ch(16) | ch(8) | ch(0);
        }
    }
    AlphaBlend(ACanvas, R.Left, R.Top, R.Width(), R.Height(), pre.Canvas(), 0, 0, pre.Width(), pre.Height(),
               {255, AC_SRC_ALPHA});
}

void TIcon::LoadFromBytes(const uint8_t *Data, size_t Size) {
    auto fail = [](const char *why) { throw EInvalidGraphic(AnsiString("Icon image is not valid: ") + why); };
    const std::span<const uint8_t> file(Data, Size);
    const uint16_t type = Le16At(file, 2);
    if (Size < 6 || Le16At(file, 0) != 0 || (type != 1 && type != 2))
        fail("no icon header");
    const unsigned count = Le16At(file, 4);
    if (count == 0 || 6 + uint64_t(count) * 16 > Size)
        fail("directory cut off");
    // The largest entry, the deepest colour among equals.
    size_t best = 0;
    uint64_t bestScore = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *e = Data + 6 + i * 16;
        uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bpp = Le16At(file, 6 + i * 16 + 6);
        uint64_t score = (w * h) << 8 | bpp;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    const size_t entry = 6 + best * 16;
    const uint32_t bytes = Le32At(file, entry + 8), offset = Le32At(file, entry + 12);
    if (bytes > MaxIconBytes || offset > Size || bytes > Size - offset || bytes < 40)
        fail("image cut off");
    const uint8_t *img = Data + offset;
    auto image = std::make_unique<TBitmap>();
    if (std::memcmp(img, "\x89PNG", 4) == 0) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&png, img, bytes))
            fail("bad PNG image");
        png.format = PNG_FORMAT_BGRA;
        if (png.width > 1024 || png.height > 1024) {
            png_image_free(&png);
            fail("PNG image too large");
        }
        image->SetPixelFormat(pf32bit);
        image->SetSize(int(png.width), int(png.height));
        // Our rows are bottom-up: a negative stride (in components) with the start of the memory,
        // which holds the bottom row.
        auto *first = static_cast<uint8_t *>(image->ScanLine(int(png.height) - 1));
        if (!png_image_finish_read(&png, nullptr, first, -4 * int(png.width), nullptr))
            fail("bad PNG image");
        FImage = std::move(image);
        Changed();
        return;
    }
    // A DIB whose height counts the colour rows and the AND-mask rows together.
    const std::span<const uint8_t> dib = file.subspan(offset, bytes);
    const uint32_t headerSize = Le32At(dib, 0);
    if (headerSize < 40 || headerSize > bytes)
        fail("bad image header");
    const int32_t width = int32_t(Le32At(dib, 4)), height = int32_t(Le32At(dib, 8)) / 2;
    const int bpp = Le16At(dib, 14);
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024)
        fail("bad image size");
    uint32_t colors = Le32At(dib, 32);
    if (bpp <= 8 && colors == 0)
        colors = 1u << bpp;
    const uint64_t colorStride = ((uint64_t(width) * uint64_t(bpp) + 31) / 32) * 4;
    const uint64_t maskStride = ((uint64_t(width) + 31) / 32) * 4;
    const uint64_t paletteBytes = uint64_t(bpp <= 8 ? colors : 0) * 4;
    const uint64_t colorAt = headerSize + paletteBytes;
    const uint64_t maskAt = colorAt + colorStride * uint64_t(height);
    if (maskAt > bytes)
        fail("image cut off");
    // Rebuild a BMP file around the colour part and let the bitmap reader do the formats.
    std::vector<uint8_t> bmp(14);
    bmp[0] = 'B';
    bmp[1] = 'M';
    const uint32_t off = uint32_t(14 + headerSize + paletteBytes);
    std::memcpy(&bmp[10], &off, 4);
    bmp.insert(bmp.end(), img, img + maskAt);
    const int32_t h = height;
    std::memcpy(&bmp[14 + 8], &h, 4);
    image->LoadFromBytes(bmp.data(), bmp.size());
    image->SetPixelFormat(pf32bit);
    const bool hasMask = maskAt + maskStride * uint64_t(height) <= bytes;
    bool anyAlpha = false;
    if (bpp == 32)
        for (int y = 0; y < height && !anyAlpha; ++y) {
            auto *row = static_cast<const uint32_t *>(image->ScanLine(y));
            for (int x = 0; x < width; ++x)
                anyAlpha |= (row[x] >> 24) != 0;
        }
    for (int y = 0; y < height; ++y) {
        auto *row = static_cast<uint32_t *>(image->ScanLine(y));
        const uint8_t *mask = hasMask ? img + maskAt + maskStride * uint64_t(height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            if (bpp == 32 && anyAlpha)
                continue; // the colour part's own alpha rules
            bool transparent = mask && ((mask[x >> 3] >> (7 - (x & 7))) & 1);
            row[x] = (row[x] & 0xFFFFFFu) | (transparent ? 0u : 0xFF000000u);
        }
    }
    FImage = std::move(image);
    Changed();
}

void TIcon::LoadFromStream(TStream *Stream) {
    auto data = graphics::ReadRest(Stream, uint64_t(MaxIconBytes) * 4, "Icon image is not valid: file too large");
    LoadFromBytes(data.data(), data.size());
}

void TIcon::SaveToStream(TStream *Stream) {
    if (Empty())
        throw EInvalidGraphic("Cannot save an empty icon");
    // One 32-bit DIB image with an all-opaque AND mask (alpha carries the transparency).
    const int w = FImage->Width(), h = FImage->Height();
    const uint32_t maskStride = uint32_t(((w + 31) / 32) * 4);
    const uint32_t imageBytes = 40 + uint32_t(w * h * 4) + maskStride * uint32_t(h);
    std::vector<uint8_t> out;
    auto put16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0);
    put16(1);
    put16(1);
    out.push_back(uint8_t(w >= 256 ? 0 : w));
    out.push_back(uint8_t(h >= 256 ? 0 : h));
    out.push_back(0);
    out.push_back(0);
    put16(1);
    put16(32);
    put32(imageBytes);
    put32(22);
    put32(40);
    put32(uint32_t(w));
    put32(uint32_t(h * 2));
    put16(1);
    put16(32);
    for (int i = 0; i < 6; ++i)
        put32(0);
    for (int y = h - 1; y >= 0; --y) {
        auto *row = static_cast<const uint32_t *>(FImage->ScanLine(y));
        for (int x = 0; x < w; ++x)
            put32(row[x]);
    }
    out.insert(out.end(), size_t(maskStride) * size_t(h), 0);
    graphics::WriteAll(Stream, out, "Cannot write the icon");
}
