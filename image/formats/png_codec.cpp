#include "image/formats/png_codec.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/quantizer.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/utility.h"
#include "image/formats/codec_support.h"
#include "image/formats/io_params.h"
#include "image/formats/png_fast_read.h"
#include "image/formats/progress.h"
#include "platform/core/byte_io.h"
#include "platform/core/streams.h"
#include "platform/graphics/graphic.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace {

const char *const CreateError = "Error on creating PNG";
constexpr png_alloc_size_t MaxChunkBytes = PNGMaxChunkBytes;
// Deflate expands at most 1032 times (RFC 1951's longest match for two bits): the rows a file declares
// cannot hold more bytes than that times the data left, plus the zlib and chunk framing. A header that
// claims more is a forged size, refused before the picture is allocated.
constexpr int64_t MaxDeflateRatio = 1032;
constexpr int64_t FramingSlack = 1 << 16;

// The reader's error pointer is its progress record, which keeps the library's text.
void ErrorFn(png_structp p, png_const_charp Message) {
    if (auto *progress = static_cast<const TProgressRecord *>(png_get_error_ptr(p)))
        progress->Fail(Message ? Message : "Damaged PNG data");
    png_longjmp(p, 1);
}
void WarningFn(png_structp, png_const_charp) {}

void ReadFn(png_structp p, png_bytep data, size_t length) {
    auto *s = static_cast<TStream *>(png_get_io_ptr(p));
    int64_t got;
    try {
        got = s->Read(data, int64_t(length));
    } catch (...) { // never let a stream's exception into the library
        got = -1;
    }
    if (got != int64_t(length))
        png_error(p, "Read error");
}

struct WriteTarget {
    TStream *stream;
    std::atomic<bool> *aborting;
};
void WriteFn(png_structp p, png_bytep data, size_t length) {
    auto *t = static_cast<WriteTarget *>(png_get_io_ptr(p));
    int64_t written;
    try {
        written = t->stream->Write(data, int64_t(length));
    } catch (...) {
        written = -1;
    }
    if (written != int64_t(length) && t->aborting)
        t->aborting->store(true);
}
void FlushFn(png_structp) {}

int Round(double v) { return int(std::nearbyint(v)); }

// --- reading ---

struct ReadSetup {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0, passes = 1, channels = 0;
    bool nativeWanted = false, native = false, noMask = false, hasBkgd = false, hasTrns = false;
    bool mono = false, invertMono = false; // kept packed as black and white; white is 0 in the file
    png_color_16 fileBkgd{}, ourBkgd{};
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    bool hasPhys = false;
    png_colorp palette = nullptr;
    int paletteCount = 0;
};

// Frames that call into libpng: plain locals only, so a longjmp back here skips nothing.
bool CallReadInfo(png_structp png, png_infop info, ReadSetup &s) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &s.width, &s.height, &s.depth, &s.colorType, &s.interlace, nullptr, nullptr);
    s.hasPhys = png_get_pHYs(png, info, &s.resX, &s.resY, &s.unit) != 0;
    png_color_16p bkgd = nullptr;
    s.hasBkgd = png_get_bKGD(png, info, &bkgd) != 0 && bkgd;
    if (s.hasBkgd)
        s.fileBkgd = *bkgd;
    if (!png_get_PLTE(png, info, &s.palette, &s.paletteCount))
        s.palette = nullptr, s.paletteCount = 0;
    s.hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // One bit a pixel stays packed where its values mean black and white, as the other readers
    // keep it: a grey picture, or a palette of black and white in either order. A palette of other
    // colours is read as its colours.
    if (s.depth == 1 && !s.hasTrns) {
        if (s.colorType == PNG_COLOR_TYPE_GRAY) {
            s.mono = true;
        } else if (s.colorType == PNG_COLOR_TYPE_PALETTE && s.palette) {
            TRGB entries[256] = {};
            for (int i = 0; i < s.paletteCount && i < 2; ++i)
                entries[i] = TRGB{s.palette[i].blue, s.palette[i].green, s.palette[i].red};
            const pxcodec::TIndexedLayout layout = pxcodec::ChooseIndexedLayout(entries, 1, false);
            s.mono = layout.Format == px1g;
            s.invertMono = s.mono && layout.Invert;
        }
    }
    s.native =
        s.nativeWanted && s.depth == 8 && (s.colorType == PNG_COLOR_TYPE_PALETTE || s.colorType == PNG_COLOR_TYPE_GRAY);
    return true;
}

bool CallSetTransforms(png_structp png, png_infop info, ReadSetup &s) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (s.noMask) {
        if (s.hasBkgd) {
            png_set_background(png, &s.fileBkgd, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
            png_set_expand(png);
        } else {
            png_set_background(png, &s.ourBkgd, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
        }
    }
    if (!s.native && !s.mono) {
        // Expanding also turns a transparent colour (tRNS) of any colour type into alpha samples.
        if ((s.colorType == PNG_COLOR_TYPE_PALETTE && s.depth <= 8) ||
            (s.colorType == PNG_COLOR_TYPE_GRAY && s.depth < 8) || s.hasTrns)
            png_set_expand(png);
        if (s.depth == 16)
            png_set_strip_16(png);
        if (s.depth < 8)
            png_set_packing(png);
        if (s.colorType == PNG_COLOR_TYPE_GRAY || s.colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        png_set_bgr(png);
    }
    s.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    s.channels = png_get_channels(png, info);
    return true;
}

bool CallReadRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool CallReadEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_end(png, info);
    return true;
}

struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

} // namespace

bool IsPNGStream(TStream &Stream) {
    const int64_t start = Stream.Position();
    png_byte sig[8] = {};
    const int64_t got = Stream.Read(sig, 8);
    Stream.SetPosition(start);
    return got >= 4 && png_sig_cmp(sig, 0, 4) == 0;
}

namespace {
// libpng allocates and clears the whole declared length of a text chunk before it reads it, so a
// forged length (hundreds of megabytes) costs seconds and memory before the short read fails. Walks
// the chunk headers first: an ancillary chunk (type starting in lower case) that declares more than
// the data left cannot be read anyway and refuses the file at once. A cut-off critical chunk ends
// the walk and is left to the decoder, which keeps what it can.
bool AncillaryChunksFit(TStream &Stream) {
    const int64_t start = Stream.Position();
    const int64_t size = Stream.Size();
    bool fit = true;
    int64_t at = start + 8;
    uint8_t h[8];
    while (at + 12 <= size) {
        Stream.SetPosition(at);
        if (Stream.Read(h, 8) != 8)
            break;
        const int64_t length = Be32At(h, 0);
        const int64_t next = at + 12 + length;
        if (next > size) {
            fit = !(h[4] >= 'a' && h[4] <= 'z');
            break;
        }
        if (std::memcmp(h + 4, "IEND", 4) == 0)
            break;
        at = next;
    }
    Stream.SetPosition(start);
    return fit;
}
} // namespace

void ReadPNGStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool NoMask, bool ParamsOnly,
                   TProgressRecord &Progress, bool FastRows) {
    const int64_t start = Stream.Position();
    if (!AncillaryChunksFit(Stream)) {
        Progress.Fail("A chunk runs past the end of the file");
        return;
    }
    ReadStructs r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Progress, ErrorFn, WarningFn);
    if (!r.png) {
        Progress.Abort();
        return;
    }
    r.info = png_create_info_struct(r.png);
    if (!r.info) {
        Progress.Abort();
        return;
    }
    png_set_read_fn(r.png, &Stream, ReadFn);
    png_set_user_limits(r.png, png_uint_32(pximage::MaxImageSide), png_uint_32(pximage::MaxImageSide));
    png_set_chunk_malloc_max(r.png, MaxChunkBytes);

    ReadSetup s;
    s.noMask = NoMask;
    s.ourBkgd.red = png_uint_16(Params.PNGBackground.r * 256);
    s.ourBkgd.green = png_uint_16(Params.PNGBackground.g * 256);
    s.ourBkgd.blue = png_uint_16(Params.PNGBackground.b * 256);
    s.nativeWanted = Params.NativePixelFormat;
    if (!CallReadInfo(r.png, r.info, s))
        return;
    if (NoMask && s.hasBkgd)
        Params.PNGBackground =
            MakeRGB(uint8_t(s.fileBkgd.red >> 8), uint8_t(s.fileBkgd.green >> 8), uint8_t(s.fileBkgd.blue >> 8));
    if (!CallSetTransforms(r.png, r.info, s))
        return;

    Params.Width = int(s.width);
    Params.Height = int(s.height);
    Params.BitsPerSample = s.depth;
    switch (s.colorType) {
    case PNG_COLOR_TYPE_RGB:
        Params.SamplesPerPixel = 3;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        Params.SamplesPerPixel = 2;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        Params.SamplesPerPixel = 4;
        break;
    default:
        Params.SamplesPerPixel = 1;
        break;
    }
    const int dpiX = s.hasPhys ? Round(s.resX / 100.0 * 2.54) : 0;
    const int dpiY = s.hasPhys ? Round(s.resY / 100.0 * 2.54) : 0;
    Params.SetDPIX(dpiX ? dpiX : DefaultDPIX);
    Params.SetDPIY(dpiY ? dpiY : DefaultDPIY);
    Params.ColorMap.clear();
    Params.ColorMapCount = 0;
    if (s.colorType == PNG_COLOR_TYPE_PALETTE && s.palette) {
        for (int i = 0; i < s.paletteCount; ++i)
            Params.ColorMap.push_back(MakeRGB(s.palette[i].red, s.palette[i].green, s.palette[i].blue));
        Params.ColorMapCount = s.paletteCount;
    }
    Params.PNGInterlaced = s.interlace != PNG_INTERLACE_NONE;
    if (ParamsOnly)
        return;

    int64_t remaining = 0;
    try {
        remaining = Stream.Size() - Stream.Position();
    } catch (const Exception &) {
        remaining = INT64_MAX / MaxDeflateRatio / 2;
    }
    const int64_t channels = s.colorType == PNG_COLOR_TYPE_RGB          ? 3
                             : s.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                             : s.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                        : 1; // as stored in the file
    const int64_t rawRowBytes = (int64_t(s.width) * channels * s.depth + 7) / 8 + 1;
    if (int64_t(s.height) * rawRowBytes > remaining * MaxDeflateRatio + FramingSlack) {
        Progress.Fail("The picture declares more pixels than its data can hold");
        return;
    }
    TPxPixelFormat format = px24RGB;
    if (s.mono)
        format = px1g;
    else if (s.native)
        format = s.colorType == PNG_COLOR_TYPE_PALETTE ? px8p : px8g;
    try {
        Bitmap.RemoveAlphaChannel();
        Bitmap.Allocate(int(s.width), int(s.height), format);
    } catch (const Exception &e) {
        Progress.Fail(e.Message());
        return;
    }
    if (format == px8p) {
        Bitmap.PaletteSizeForConversion = 1 << s.depth;
        for (int i = 0; i < Params.ColorMapCount && i < 256; ++i)
            Bitmap.SetPaletteColor(i, PackRGB(Params.ColorMap[size_t(i)]));
    }
    const int height = int(s.height), width = int(s.width);
    Progress.PerRow = 100.0 / (double(height) * s.passes);
    Progress.Counter = 0;
    const bool split = s.channels == 4 && !NoMask;
    std::vector<png_byte> buffer;
    TPxBitmap *alpha = nullptr;
    if (split) {
        buffer.resize(size_t(width) * 4);
        alpha = Bitmap.AlphaChannel();
        alpha->Fill(255);
        alpha->SetOpaque(false);
    }
    if (FastRows && s.passes == 1 && s.depth == 8 && !NoMask && format == px24RGB && s.channels == channels &&
        (s.colorType == PNG_COLOR_TYPE_RGB || s.colorType == PNG_COLOR_TYPE_RGB_ALPHA)) {
        const TPNGFastRows fast = ReadPNGRowsFast(Stream, Bitmap, alpha, width, height, s.channels, Progress);
        if (fast != TPNGFastRows::Declined)
            return;
        Stream.SetPosition(start);
        ReadPNGStream(Stream, Bitmap, Params, NoMask, ParamsOnly, Progress, false);
        return;
    }
    for (int pass = 0; pass < s.passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            bool ok;
            if (split) {
                auto *rgb = static_cast<uint8_t *>(Bitmap.ScanLine(y));
                auto *a = static_cast<uint8_t *>(alpha->ScanLine(y));
                // Earlier passes delivered some pixels of this row: start from them.
                for (int x = 0; x < width; ++x) {
                    std::memcpy(&buffer[size_t(x) * 4], rgb + 3 * x, 3);
                    buffer[size_t(x) * 4 + 3] = a[x];
                }
                ok = CallReadRow(r.png, buffer.data());
                for (int x = 0; x < width; ++x) {
                    std::memcpy(rgb + 3 * x, &buffer[size_t(x) * 4], 3);
                    a[x] = buffer[size_t(x) * 4 + 3];
                }
            } else {
                ok = CallReadRow(r.png, static_cast<png_bytep>(Bitmap.ScanLine(y)));
            }
            if (!ok)
                return;
            Progress.Step();
            if (Progress.Aborted())
                return;
        }
    }
    if (s.invertMono)
        for (int y = 0; y < height; ++y) {
            auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
            for (int i = 0; i < (width + 7) / 8; ++i)
                row[i] = uint8_t(~row[i]);
        }
    CallReadEnd(r.png, r.info);
}

namespace {

struct WriteSetup {
    png_uint_32 width, height;
    int depth, colorType, interlace;
    int dpiX, dpiY;
    int filter; // -1 leaves libpng's choice
    int compression;
    std::vector<png_color> palette;
    int transparentIndex = -1;
    bool hasBkgdIndex = false, hasBkgdColour = false;
    png_color_16 bkgd{};
    int passes = 1;
};

bool CallWriteHeader(png_structp png, png_infop info, WriteSetup &s) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colorType, s.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (s.transparentIndex >= 0) {
        png_byte trans = 0;
        png_set_tRNS(png, info, &trans, 1, nullptr);
    }
    png_set_pHYs(png, info, png_uint_32(Round(s.dpiX * 100 / 2.54)), png_uint_32(Round(s.dpiY * 100 / 2.54)),
                 PNG_RESOLUTION_METER);
    if (s.filter >= 0)
        png_set_filter(png, 0, s.filter);
    if (s.hasBkgdIndex || s.hasBkgdColour)
        png_set_bKGD(png, info, &s.bkgd);
    png_set_compression_level(png, s.compression < 0 ? 0 : (s.compression > 9 ? 9 : s.compression));
    png_set_bgr(png);
    png_write_info(png, info);
    s.passes = png_set_interlace_handling(png);
    return true;
}

bool CallWriteRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_row(png, row);
    return true;
}

bool CallWriteEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

} // namespace

void WritePNGStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    WriteStructs w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarningFn);
    if (!w.png)
        throw EInvalidGraphic(CreateError);
    w.info = png_create_info_struct(w.png);
    if (!w.info)
        throw EInvalidGraphic(CreateError);
    WriteTarget target{&Stream, Progress.Aborting};
    png_set_write_fn(w.png, &target, WriteFn, FlushFn);

    // The working bitmap: writers normalise to a pair of depth and samples they support.
    TPxBitmap *work = &Bitmap;
    std::unique_ptr<TPxBitmap> copy;
    auto convertedCopy = [&](TPxPixelFormat f) {
        copy = std::make_unique<TPxBitmap>();
        copy->Assign(&Bitmap);
        copy->ConvertTo(f);
        work = copy.get();
    };
    const int bits = Params.BitsPerSample;
    const bool grey1 = bits == 1 || (Params.SamplesPerPixel == 1 && Bitmap.PixelFormat() == px1g);
    if (grey1 && Bitmap.PixelFormat() != px1g)
        convertedCopy(px1g);
    else if (!grey1 && Params.SamplesPerPixel == 1 && Bitmap.PixelFormat() == px16g && bits == 16)
        ; // 16-bit grey written from its own rows
    else if (!grey1 && Params.SamplesPerPixel == 1 && (Bitmap.PixelFormat() == px8g || Bitmap.PixelFormat() == px8p))
        ; // grey or palette rows as they are
    else if (!grey1 && Bitmap.PixelFormat() != px24RGB)
        convertedCopy(px24RGB);

    TPxBitmap *mask = Bitmap.HasAlphaChannel() ? Bitmap.AlphaChannel() : nullptr;
    if (mask)
        mask->UpdateOpaqueFlag();
    const bool counting = mask && !mask->Opaque() && !grey1;

    WriteSetup s{};
    s.width = png_uint_32(work->Width());
    s.height = png_uint_32(work->Height());
    s.interlace = Params.PNGInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    s.dpiX = Params.DpiX;
    s.dpiY = Params.DpiY;
    s.compression = Params.PNGCompression;
    switch (Params.PNGFilter) {
    case 0:
        s.filter = PNG_FILTER_NONE;
        break;
    case 1:
        s.filter = PNG_FILTER_SUB;
        break;
    case 2:
        s.filter = PNG_FILTER_PAETH;
        break;
    default:
        s.filter = -1;
        break;
    }
    if (s.width == 0 || s.height == 0)
        throw EInvalidGraphic(CreateError);

    enum class Rows { Bilevel, Grey8, Grey16, Palette, RGB, RGBA } rows;
    std::unique_ptr<TPxQuantizer> quantizer;
    TRGB table[256] = {};
    int paletteDepth = 8;
    if (grey1) {
        rows = Rows::Bilevel, s.depth = 1, s.colorType = PNG_COLOR_TYPE_GRAY;
    } else if (Params.SamplesPerPixel == 1 && work->PixelFormat() == px16g) {
        rows = Rows::Grey16, s.depth = 16, s.colorType = PNG_COLOR_TYPE_GRAY;
    } else if (Params.SamplesPerPixel == 1 && !counting &&
               (work->PixelFormat() == px8g || (work->PixelFormat() == px24RGB && work->AllGray()))) {
        rows = Rows::Grey8, s.depth = 8, s.colorType = PNG_COLOR_TYPE_GRAY;
    } else if (Params.SamplesPerPixel == 1) {
        // Palette: a counting mask keeps entry 0 for transparency, the colours take the rest.
        rows = Rows::Palette, s.colorType = PNG_COLOR_TYPE_PALETTE;
        paletteDepth = (bits == 2 || bits == 4) && !counting ? bits : 8;
        s.depth = paletteDepth;
        const int colours = counting ? std::min(1 << std::max(bits, 1), 255) : (1 << paletteDepth);
        if (work->PixelFormat() != px24RGB && work->PixelFormat() != px8p)
            convertedCopy(px24RGB);
        quantizer = std::make_unique<TPxQuantizer>(*work, table + (counting ? 1 : 0), colours);
        const int entries = counting ? std::min(colours + 1, 256) : colours;
        if (counting)
            table[0] = Params.PNGBackground, s.transparentIndex = 0;
        for (int i = 0; i < entries; ++i)
            s.palette.push_back({table[i].r, table[i].g, table[i].b});
        const int bg = quantizer->RGBToIndex(PackRGB(Params.PNGBackground));
        s.hasBkgdIndex = bg >= 0;
        s.bkgd.index = png_byte(counting ? 0 : std::max(bg, 0));
    } else {
        rows = counting ? Rows::RGBA : Rows::RGB;
        s.depth = 8;
        s.colorType = counting ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
        s.hasBkgdColour = true;
        s.bkgd.red = png_uint_16(Params.PNGBackground.r * 256);
        s.bkgd.green = png_uint_16(Params.PNGBackground.g * 256);
        s.bkgd.blue = png_uint_16(Params.PNGBackground.b * 256);
    }
    if (!CallWriteHeader(w.png, w.info, s))
        throw EInvalidGraphic(CreateError);

    const int width = int(s.width), height = int(s.height);
    std::vector<png_byte> buffer(size_t(width) * 4 + 8);
    Progress.PerRow = 100.0 / (double(height) * s.passes);
    Progress.Counter = 0;
    for (int pass = 0; pass < s.passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            if (Progress.Aborted())
                return;
            auto *src = static_cast<uint8_t *>(work->ScanLine(y));
            png_bytep out = buffer.data();
            switch (rows) {
            case Rows::Bilevel:
            case Rows::RGB:
                out = src;
                break;
            case Rows::Grey16:
                for (int x = 0; x < width; ++x)
                    out[2 * x] = src[2 * x + 1], out[2 * x + 1] = 0;
                break;
            case Rows::Grey8:
                if (work->PixelFormat() == px8g)
                    out = src;
                else
                    for (int x = 0; x < width; ++x)
                        out[x] = src[3 * x];
                break;
            case Rows::Palette: {
                const uint8_t *a = counting ? static_cast<uint8_t *>(mask->ScanLine(y)) : nullptr;
                std::memset(out, 0, buffer.size());
                for (int x = 0; x < width; ++x) {
                    int index;
                    if (work->PixelFormat() == px8p)
                        index = quantizer->RGBToIndex(PackRGB(work->Palette()[src[x]]));
                    else {
                        const TRGB c{src[3 * x], src[3 * x + 1], src[3 * x + 2]};
                        index = quantizer->RGBToIndex(PackRGB(c));
                    }
                    index = std::max(index, 0);
                    if (counting)
                        index = a[x] == 255 ? index + 1 : 0;
                    if (paletteDepth == 8)
                        out[x] = png_byte(index);
                    else {
                        const int perByte = 8 / paletteDepth, shift = 8 - paletteDepth * (x % perByte + 1);
                        out[x / perByte] |= png_byte(index << shift);
                    }
                }
                break;
            }
            case Rows::RGBA: {
                const auto *a = static_cast<uint8_t *>(mask->ScanLine(y));
                src = static_cast<uint8_t *>(work->ScanLine(y));
                for (int x = 0; x < width; ++x) {
                    std::memcpy(out + 4 * x, src + 3 * x, 3);
                    out[4 * x + 3] = a[x];
                }
                break;
            }
            }
            if (!CallWriteRow(w.png, out))
                throw EInvalidGraphic(CreateError);
            Progress.Step();
        }
    }
    if (!Progress.Aborted() && !CallWriteEnd(w.png, w.info))
        throw EInvalidGraphic(CreateError);
}
