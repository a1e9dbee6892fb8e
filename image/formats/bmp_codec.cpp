#include "image/formats/bmp_codec.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/colour_reduce.h"
#include "image/core/proc/quantizer.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/utility.h"
#include "image/formats/codec_support.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "platform/graphics/dib_compression.h"

#include <algorithm>
#include <cstring>

using namespace pxcodec;

namespace {

class EBadBMP : public Exception {
  public:
    using Exception::Exception;
};

// Run-length coded indices (RLE8 or RLE4) into Plane (Width x Height, image rows top-down).
void DecodeBMPRLE(TByteReader &r, bool Four, int Width, int Height, bool TopDown, uint8_t *Plane,
                  TProgressRecord &Progress) {
    int row = Height - 1, col = 0;
    auto put = [&](uint8_t v) {
        const int y = TopDown ? Height - 1 - row : row;
        if (col < Width)
            Plane[size_t(y) * size_t(Width) + size_t(col++)] = v;
    };
    while (!r.AtEnd() && row >= 0) {
        const uint8_t n = r.U8(), v = r.U8();
        if (n) {
            for (int i = 0; i < n; ++i)
                put(Four ? uint8_t(i & 1 ? v & 15 : v >> 4) : v);
            continue;
        }
        if (v == 0) {
            --row;
            col = 0;
            Progress.Step();
            if (Progress.Aborted())
                return;
        } else if (v == 1) {
            return;
        } else if (v == 2) {
            col += r.U8();
            row -= r.U8();
        } else {
            const size_t bytes = Four ? (v + 1) / 2 : v;
            const size_t at = r.Pos();
            for (int i = 0; i < v; ++i) {
                const size_t k = at + size_t(Four ? i / 2 : i);
                const uint8_t b = k < r.Size() ? r.Data()[k] : 0;
                put(Four ? uint8_t(i & 1 ? b & 15 : b >> 4) : b);
            }
            r.Skip(bytes + (bytes & 1));
        }
    }
}

// Channel value of a masked 16-bit pixel, its significant bits at the top of the byte.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0, Bits = 0;
    explicit TChannel(uint32_t M) : Mask(M) {
        if (!M)
            return;
        Shift = __builtin_ctz(M);
        Bits = std::min(BitMaskWidth(M), 8);
    }
    uint8_t Of(uint32_t Pixel) const {
        if (!Mask)
            return 0;
        const uint32_t v = (Pixel & Mask) >> Shift;
        const int width = BitMaskWidth(Mask);
        return uint8_t(width > 8 ? v >> (width - 8) : v << (8 - width));
    }
    // The value stretched over 0..255, so that a full field is 255: how alpha fields are read.
    uint8_t Full(uint32_t Pixel) const {
        if (!Mask)
            return 255;
        const uint32_t max = Mask >> Shift, v = (Pixel & Mask) >> Shift;
        return uint8_t((uint64_t(v) * 255 + max / 2) / max);
    }
};

// Uncompressed pixel data that ends before its last row's pixels is a broken file, not a short one.
void CheckComplete(const TByteReader &r, int64_t RowLen, int64_t Width, int Bits) {
    const int64_t padding = RowLen - (Width * Bits + 7) / 8;
    if (r.Pos() > r.Size() + size_t(padding))
        throw EBadBMP("The bitmap data is truncated");
}

void ReadBody(TByteReader &r, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress, bool ParamsOnly,
              bool Headerless, bool IgnoreAlpha) {
    uint32_t pixelOffset = 0;
    if (!Headerless) {
        uint8_t type[2];
        r.Read(type, 2);
        r.Skip(8);
        pixelOffset = r.Le32();
        if (type[0] != 'B' || type[1] != 'M')
            throw EBadBMP("Not a bitmap file");
    }
    const size_t headerStart = r.Pos();
    const uint32_t headerSize = r.Le32();
    r.Seek(headerStart);
    Params.ColorMap.clear();
    Params.ColorMapCount = 0;
    int64_t width, height;
    int bitCount;
    uint32_t compression = BiRGB;
    bool topDown = false;
    TRGB palette[256] = {};
    int paletteCount = 0;
    uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0}; // red, green, blue, alpha
    if (headerSize == 12) {
        r.Skip(4);
        width = r.Le16();
        height = r.Le16();
        r.Skip(2);
        bitCount = r.Le16();
        Params.BMPVersion = 2;
        Params.SetDPIX(DefaultDPIX);
        Params.SetDPIY(DefaultDPIY);
        if (bitCount <= 8) {
            paletteCount = 1 << bitCount;
            for (int i = 0; i < paletteCount; ++i)
                r.Read(&palette[i], 3);
        }
    } else {
        if (headerSize < 16)
            throw EBadBMP("Bad bitmap header");
        uint8_t h[64] = {};
        TByteReader hr(h, sizeof h);
        r.Read(h, std::min<uint32_t>(64, headerSize));
        if (headerSize > 64)
            r.Skip(headerSize - 64);
        Params.BMPVersion = headerSize == 64 ? 3 : headerSize == 40 ? 1 : 0;
        hr.Skip(4);
        width = int32_t(hr.Le32());
        height = int32_t(hr.Le32());
        hr.Skip(2);
        bitCount = hr.Le16();
        compression = hr.Le32();
        hr.Skip(4);
        const auto ppmX = int32_t(hr.Le32()), ppmY = int32_t(hr.Le32());
        uint32_t used = hr.Le32();
        if (height < 0) {
            height = -height;
            topDown = true;
        }
        Params.SetDPIX(DpiFromPixelsPerMetre(ppmX, DefaultDPIX));
        Params.SetDPIY(DpiFromPixelsPerMetre(ppmY, DefaultDPIY));
        if (compression == BiBitfields) {
            // Newer headers carry the masks inside; the 40-byte one has them behind it.
            if (headerSize >= 52) {
                hr.Seek(40);
            } else {
                r.Read(h + 40, 12);
                hr.Seek(40);
            }
            for (int i = 0; i < 3; ++i)
                masks[i] = hr.Le32();
            // Headers of 56 bytes and more carry an alpha mask too.
            if (headerSize >= 56)
                masks[3] = hr.Le32();
        }
        if (used > 256)
            used = 0;
        if (used == 0 && bitCount <= 8)
            used = 1u << bitCount;
        paletteCount = int(used);
        for (int i = 0; i < paletteCount; ++i) {
            r.Read(&palette[i], 3);
            r.Skip(1);
        }
    }
    Params.ColorMap.assign(palette, palette + paletteCount);
    Params.ColorMapCount = paletteCount;
    Params.BMPCompressed = compression == BiRLE8 || compression == BiRLE4;
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
        Params.BitsPerSample = bitCount;
        Params.SamplesPerPixel = 1;
        break;
    case 16:
        Params.BitsPerSample = 5;
        Params.SamplesPerPixel = 3;
        break;
    case 24:
        Params.BitsPerSample = 8;
        Params.SamplesPerPixel = 3;
        break;
    case 32:
        Params.BitsPerSample = 8;
        Params.SamplesPerPixel = 4;
        break;
    default:
        throw EBadBMP("Unsupported bit count");
    }
    if (width < 0)
        throw EBadBMP("Negative width");
    Params.Width = int(std::min<int64_t>(width, INT32_MAX));
    Params.Height = int(std::min<int64_t>(height, INT32_MAX));
    if (pixelOffset != 0)
        r.Seek(pixelOffset);
    if (ParamsOnly)
        return;
    // An empty picture is nothing to load: a failure, not an empty success.
    if (width == 0 || height == 0)
        throw EBadBMP("The bitmap is empty");
    const bool rle = (compression == BiRLE8 && bitCount == 8) || (compression == BiRLE4 && bitCount == 4);
    // 4 and 5 wrap a JPEG or PNG stream, which no row loop below can read.
    if (compression == BiJPEG || compression == BiPNG)
        throw EBadBMP("Unsupported compression");
    if (compression != BiRGB && compression != BiBitfields && !rle && bitCount != 24 && bitCount != 32)
        throw EBadBMP("Unsupported compression");
    if (compression == BiBitfields && bitCount != 16 && bitCount != 32)
        throw EBadBMP("Bit fields need 16 or 32 bits");
    CheckDeclaredSize(width, height, int64_t(r.Left()), rle ? 16384 : 8 / std::min(bitCount, 8) * 2);
    const int w = int(width), h = int(height);
    const int64_t rowLen = pximage::RowBytes64(w, bitCount);
    Progress.PerRow = 100.0 / h;
    Progress.Counter = 0;
    auto imageRow = [&](int n) { return topDown ? n : h - 1 - n; };

    if (bitCount <= 8) {
        const TIndexedLayout layout = ChooseIndexedLayout(palette, bitCount, Params.NativePixelFormat);
        AllocateIndexed(Bitmap, w, h, layout, palette, bitCount);
        if (rle) {
            std::vector<uint8_t> plane(size_t(w) * size_t(h), 0);
            DecodeBMPRLE(r, bitCount == 4, w, h, topDown, plane.data(), Progress);
            for (int y = 0; y < h; ++y)
                PutIndexRow(Bitmap, y, &plane[size_t(y) * size_t(w)], w, layout, palette);
            return;
        }
        std::vector<uint8_t> packed(static_cast<size_t>(rowLen)), indices(static_cast<size_t>(w));
        for (int n = 0; n < h && !Progress.Aborted(); ++n) {
            Progress.Step();
            r.Read(packed.data(), packed.size());
            if (layout.Format == px1g && !layout.Invert) {
                std::memcpy(Bitmap.ScanLine(imageRow(n)), packed.data(), packed.size());
                continue;
            }
            UnpackIndices(packed.data(), bitCount, w, indices.data());
            PutIndexRow(Bitmap, imageRow(n), indices.data(), w, layout, palette);
        }
        CheckComplete(r, rowLen, w, bitCount);
        return;
    }

    AllocatePicture(Bitmap, w, h, px24RGB);
    if (bitCount == 24) {
        for (int n = 0; n < h && !Progress.Aborted(); ++n) {
            Progress.Step();
            r.Read(Bitmap.ScanLine(imageRow(n)), size_t(w) * 3);
            r.Skip(size_t(rowLen) - size_t(w) * 3);
        }
        CheckComplete(r, rowLen, w, 24);
        return;
    }
    std::vector<uint8_t> packed(static_cast<size_t>(rowLen));
    // A picture without a single alpha value above zero is opaque: its writer left the field unused.
    bool anyAlpha = false;
    auto keepAlpha = [&](TPxBitmap *Alpha) {
        if (!Alpha)
            return;
        Alpha->UpdateOpaqueFlag();
        if (!anyAlpha || Alpha->Opaque())
            Bitmap.RemoveAlphaChannel();
    };
    const bool plain32 = compression != BiBitfields || (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
    if (bitCount == 16 || !plain32) {
        const TChannel red(masks[0]), green(masks[1]), blue(masks[2]), opacity(masks[3]);
        TPxBitmap *alpha = IgnoreAlpha || !masks[3] ? nullptr : Bitmap.AlphaChannel();
        const int bytes = bitCount / 8;
        for (int n = 0; n < h && !Progress.Aborted(); ++n) {
            Progress.Step();
            r.Read(packed.data(), packed.size());
            const int y = imageRow(n);
            auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
            uint8_t *a = alpha ? static_cast<uint8_t *>(alpha->ScanLine(y)) : nullptr;
            for (int x = 0; x < w; ++x, row += 3) {
                const uint8_t *q = &packed[size_t(x) * bytes];
                uint32_t p = q[0] | q[1] << 8;
                if (bytes == 4)
                    p |= uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
                row[0] = blue.Of(p);
                row[1] = green.Of(p);
                row[2] = red.Of(p);
                if (a) {
                    a[x] = opacity.Full(p);
                    anyAlpha |= a[x] != 0;
                }
            }
        }
        CheckComplete(r, rowLen, w, bitCount);
        keepAlpha(alpha);
        return;
    }
    // 32 bits in the usual order: blue, green, red, then alpha whatever the header says.
    TPxBitmap *alpha = IgnoreAlpha ? nullptr : Bitmap.AlphaChannel();
    for (int n = 0; n < h && !Progress.Aborted(); ++n) {
        Progress.Step();
        r.Read(packed.data(), packed.size());
        const int y = imageRow(n);
        auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
        uint8_t *a = alpha ? static_cast<uint8_t *>(alpha->ScanLine(y)) : nullptr;
        for (int x = 0; x < w; ++x, row += 3) {
            const uint8_t *p = &packed[4 * size_t(x)];
            row[0] = p[0];
            row[1] = p[1];
            row[2] = p[2];
            if (a) {
                a[x] = p[3];
                anyAlpha |= p[3] != 0;
            }
        }
    }
    CheckComplete(r, rowLen, w, 32);
    keepAlpha(alpha);
}

} // namespace

void ReadBMPStream(TStream &Stream, TPxBitmap &Bitmap, int64_t Size, TIOParamsVals &Params, TProgressRecord &Progress,
                   bool ParamsOnly, bool Headerless, bool IgnoreAlpha) {
    try {
        const int64_t start = Stream.Position();
        std::vector<uint8_t> data = ReadRest(Stream, Size);
        if (!Headerless && data.size() >= 6 && Size <= 0) {
            // The file header's size, when set, bounds the bitmap.
            const uint32_t fileSize = Le32At(data, 2);
            if (fileSize >= 14 && fileSize < data.size())
                data.resize(fileSize);
        }
        TByteReader r(data);
        ReadBody(r, Bitmap, Params, Progress, ParamsOnly, Headerless, IgnoreAlpha);
        Stream.SetPosition(start + int64_t(std::min(r.Pos(), data.size())));
    } catch (const Exception &e) {
        Progress.Fail(e.Message());
    }
}

// --- writing ---

namespace {

// Flushes the literal pixels S .. P - 1 in pieces of at most 255.
void FlushLiterals(const uint8_t *Px, int S, int P, bool Four, uint8_t *&o) {
    while (S < P) {
        const int n = std::min(255, P - S);
        if (n == 1) {
            *o++ = 1;
            *o++ = Four ? uint8_t(Px[S] << 4) : Px[S];
        } else if (n == 2 && !Four) {
            *o++ = 1;
            *o++ = Px[S];
            *o++ = 1;
            *o++ = Px[S + 1];
        } else if (n == 2) {
            *o++ = 2;
            *o++ = uint8_t((Px[S] << 4) | (Px[S + 1] & 15));
        } else {
            *o++ = 0;
            *o++ = uint8_t(n);
            int bytes = 0;
            if (Four) {
                for (int i = 0; i < n; i += 2, ++bytes)
                    *o++ = uint8_t((Px[S + i] << 4) | (i + 1 < n ? Px[S + i + 1] & 15 : 0));
            } else {
                std::memcpy(o, Px + S, size_t(n));
                o += n;
                bytes = n;
            }
            if (bytes & 1)
                *o++ = 0;
        }
        S += n;
    }
}

int EncodeRow(const uint8_t *Px, int Count, uint8_t *Out, bool Four) {
    uint8_t *o = Out;
    int p = 0, s = 0;
    while (p < Count) {
        if (p - s > 255) {
            FlushLiterals(Px, s, p, Four, o);
            s = p;
        }
        if (p + 1 < Count && Px[p] == Px[p + 1]) {
            FlushLiterals(Px, s, p, Four, o);
            int run = 2;
            while (p + run < Count && Px[p + run] == Px[p] && run < 255)
                ++run;
            *o++ = uint8_t(run);
            *o++ = Four ? uint8_t((Px[p] << 4) | (Px[p] & 15)) : Px[p];
            p += run;
            s = p;
        } else {
            ++p;
        }
    }
    FlushLiterals(Px, s, p, Four, o);
    *o++ = 0;
    *o++ = 0;
    return int(o - Out);
}

} // namespace

int EncodeBMPRLE8Row(const uint8_t *Indices, int Count, uint8_t *Out) { return EncodeRow(Indices, Count, Out, false); }
int EncodeBMPRLE4Row(const uint8_t *Indices, int Count, uint8_t *Out) { return EncodeRow(Indices, Count, Out, true); }

void WriteBMPStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    int bits;
    if ((Params.BitsPerSample == 1 || Params.BitsPerSample == 4) && Params.SamplesPerPixel == 1)
        bits = Params.BitsPerSample;
    else if (Params.SamplesPerPixel == 1)
        bits = 8;
    else if (Bitmap.HasAlphaChannel())
        bits = 32;
    else
        bits = 24;
    const int w = Bitmap.Width(), h = Bitmap.Height();
    const int version = Params.BMPVersion;
    const bool core = version == 2;
    const bool rle = Params.BMPCompressed && !core && (bits == 4 || bits == 8);
    if (core && (w > 65535 || h > 65535))
        throw EInvalidGraphic("The picture is too large for an OS/2 bitmap header");

    // The picture as the chosen depth needs it.
    std::unique_ptr<TPxBitmap> work;
    TPxBitmap *src = &Bitmap;
    TRGB palette[256] = {};
    int paletteCount = 0;
    std::unique_ptr<TPxQuantizer> quantizer;
    const TPxPixelFormat f = Bitmap.PixelFormat();
    if (bits == 1) {
        if (f == px1g) {
            palette[1] = {255, 255, 255};
        } else {
            if ((work = As24(Bitmap)))
                src = work.get();
            TRGB c0, c1;
            if (auto two = TwoColorsTo1Bit(*src, c0, c1)) {
                palette[0] = c0;
                palette[1] = c1;
                work = std::move(two);
            } else {
                auto mono = std::make_unique<TPxBitmap>();
                mono->Assign(src);
                mono->ConvertTo(px1g);
                work = std::move(mono);
                palette[1] = {255, 255, 255};
            }
            src = work.get();
        }
        paletteCount = 2;
    } else if (bits == 4 || bits == 8) {
        if (!(f == px8p && bits == 8) && f != px24RGB) {
            work = As24(Bitmap);
            src = work.get();
        }
        paletteCount = 1 << bits;
        quantizer = std::make_unique<TPxQuantizer>(*src, palette, paletteCount);
    } else if (f != px24RGB) {
        work = As24(Bitmap);
        src = work.get();
    }
    Params.ColorMap.assign(palette, palette + paletteCount);
    Params.ColorMapCount = paletteCount;

    TByteWriter out;
    out.Str("BM");
    out.Zeros(12);
    const size_t info = out.Pos();
    if (core) {
        out.Le32(12);
        out.Le16(uint32_t(w));
        out.Le16(uint32_t(h));
        out.Le16(1);
        out.Le16(uint32_t(bits));
    } else {
        const uint32_t size = version == 3 ? 64 : 40;
        out.Le32(size);
        out.Le32(uint32_t(w));
        out.Le32(uint32_t(h));
        out.Le16(1);
        out.Le16(uint32_t(bits));
        out.Le32(rle ? (bits == 4 ? BiRLE4 : BiRLE8) : BiRGB);
        out.Le32(0);
        out.Le32(uint32_t(PixelsPerMetreFromDpi(Params.DpiX)));
        out.Le32(uint32_t(PixelsPerMetreFromDpi(Params.DpiY)));
        out.Le32(bits <= 8 ? 1u << bits : 0);
        out.Le32(bits <= 8 ? 1u << bits : 0);
        out.Zeros(size - 40);
    }
    for (int i = 0; i < paletteCount; ++i) {
        out.Put(&palette[i], 3);
        if (!core)
            out.U8(0);
    }
    const size_t pixels = out.Pos();
    const size_t rowLen = size_t(pximage::RowBytes64(w, bits));
    std::vector<uint8_t> indices(size_t(std::max<int64_t>(w, int64_t(rowLen)))), coded(size_t(w) * 2 + 8);
    TPxBitmap *alpha = bits == 32 ? Bitmap.AlphaChannel() : nullptr;
    Progress.PerRow = h ? 100.0 / h : 0;
    Progress.Counter = 0;
    out.Bytes.reserve(out.Pos() + rowLen * size_t(h));
    for (int y = h - 1; y >= 0 && !Progress.Aborted(); --y) {
        Progress.Step();
        const auto *row = static_cast<const uint8_t *>(src->ScanLine(y));
        const size_t at = out.Pos();
        if (bits == 1 || bits == 24) {
            out.Put(row, (size_t(w) * size_t(bits) + 7) / 8);
        } else if (bits == 32) {
            const auto *a = static_cast<const uint8_t *>(alpha->ScanLine(y));
            for (int x = 0; x < w; ++x) {
                out.Put(row + 3 * x, 3);
                out.U8(a[x]);
            }
        } else {
            for (int x = 0; x < w; ++x) {
                if (src->PixelFormat() == px8p) {
                    indices[size_t(x)] = row[x];
                    continue;
                }
                const uint32_t c = PackRGB({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
                int i = quantizer->RGBToIndex(c);
                if (i < 0 || i >= paletteCount)
                    i = NearestPaletteIndex(palette, paletteCount, c);
                indices[size_t(x)] = uint8_t(i);
            }
            if (rle) {
                const int n = bits == 8 ? EncodeBMPRLE8Row(indices.data(), w, coded.data())
                                        : EncodeBMPRLE4Row(indices.data(), w, coded.data());
                out.Put(coded.data(), size_t(n));
                continue;
            }
            if (bits == 8) {
                out.Put(indices.data(), size_t(w));
            } else {
                for (int x = 0; x < w; x += 2)
                    out.U8(uint8_t((indices[size_t(x)] << 4) | (x + 1 < w ? indices[size_t(x) + 1] & 15 : 0)));
            }
        }
        out.Zeros(rowLen - (out.Pos() - at));
    }
    if (rle) {
        out.U8(0);
        out.U8(1);
    }
    if (Progress.Aborted())
        return;
    out.PatchLe32(2, uint32_t(out.Pos()));
    out.PatchLe32(10, uint32_t(pixels));
    if (!core)
        out.PatchLe32(info + 20, uint32_t(out.Pos() - pixels));
    FlushBytes(out, Stream, Progress);
}
