#include "image/formats/ico_codec.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/colour_reduce.h"
#include "image/core/proc/quantizer.h"
#include "image/core/proc/resample.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/utility.h"
#include "image/formats/bmp_codec.h"
#include "image/formats/codec_support.h"
#include "image/formats/io_params.h"
#include "image/formats/png_codec.h"
#include "image/formats/progress.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "platform/graphics/dib_compression.h"

#include <algorithm>
#include <cstring>

using namespace pxcodec;

namespace {

class EBadICO : public Exception {
  public:
    using Exception::Exception;
};

struct TEntry {
    int Width, Height, Colours, Planes, BitCount;
    uint32_t Bytes, Offset;
};

TEntry ReadEntry(TByteReader &r) {
    TEntry e;
    e.Width = r.U8();
    e.Height = r.U8();
    e.Colours = r.U8();
    r.Skip(1);
    e.Planes = r.Le16();
    e.BitCount = r.Le16();
    e.Bytes = r.Le32();
    e.Offset = r.Le32();
    return e;
}

void ReadIcon(const std::vector<uint8_t> &data, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
              TProgressRecord &Progress, bool IgnoreAlpha, bool Cursor) {
    TByteReader r(data);
    r.Skip(4);
    const int count = r.Le16();
    if (data.size() < 6)
        throw EBadICO("The header is cut");
    const int index = Cursor ? Params.CURImageIndex : Params.ICOImageIndex;
    if (index < 0 || index >= count)
        throw EBadICO("The file has no such image");
    std::vector<TEntry> entries;
    for (int i = 0; i <= index || (!Cursor && i < std::min(count, 16)); ++i)
        entries.push_back(ReadEntry(r));
    if (!Cursor) {
        Params.ICOSizes.fill({});
        Params.ICOBitCount.fill(0);
        for (int i = 0; i < std::min(count, 16); ++i) {
            const TEntry &e = entries[size_t(i)];
            Params.ICOSizes[size_t(i)] = {e.Width, e.Height};
            Params.ICOBitCount[size_t(i)] = e.BitCount ? e.BitCount : e.Colours ? CeilLog2(uint32_t(e.Colours)) : 24;
        }
    }
    const TEntry &e = entries[size_t(index)];
    if (e.Offset >= data.size())
        throw EBadICO("The image lies outside the file");
    const size_t end = e.Bytes && e.Bytes <= data.size() - e.Offset ? e.Offset + e.Bytes : data.size();
    if (end - e.Offset >= 8 && std::memcmp(&data[e.Offset], "\x89PNG", 4) == 0) {
        // A PNG-compressed image (the large sizes of newer icons).
        TPxMemStream png(&data[e.Offset], int64_t(end - e.Offset));
        Params.BitsPerSample = 8;
        Params.SamplesPerPixel = 4;
        ReadPNGStream(png, Bitmap, Params, IgnoreAlpha, ParamsOnly, Progress);
        if (Cursor) {
            Params.CURHotSpotX = e.Planes;
            Params.CURHotSpotY = e.BitCount;
        }
        return;
    }
    TByteReader h(&data[e.Offset], end - e.Offset);
    const uint32_t headerSize = h.Le32();
    const int32_t headerWidth = int32_t(h.Le32()), headerHeight = int32_t(h.Le32());
    h.Skip(2);
    const int headerBits = h.Le16();
    h.Skip(8);
    const int32_t ppmX = int32_t(h.Le32()), ppmY = int32_t(h.Le32());
    h.Seek(std::max<uint32_t>(headerSize, 40));
    Params.SetDPIX(ppmX < 1 ? DefaultDPIX : DpiFromPixelsPerMetre(ppmX, DefaultDPIX));
    Params.SetDPIY(ppmY < 1 ? DefaultDPIY : DpiFromPixelsPerMetre(ppmY, DefaultDPIY));
    int depth = Cursor ? headerBits : (headerBits ? headerBits : e.BitCount);
    if (depth == 0) {
        if (e.Colours == 0)
            throw EBadICO("The image has no depth");
        depth = CeilLog2(uint32_t(e.Colours));
    }
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32)
        throw EBadICO("Unsupported depth");
    if (Cursor || depth <= 8) {
        Params.BitsPerSample = depth;
        Params.SamplesPerPixel = 1;
    } else {
        Params.BitsPerSample = 8;
        Params.SamplesPerPixel = depth == 32 ? 4 : 3;
    }
    int w = e.Width ? e.Width : headerWidth, ht = e.Height ? e.Height : headerHeight / 2;
    if (!Cursor && e.Width != headerWidth && e.Width && headerWidth && headerWidth < 2048 && headerHeight < 4096) {
        w = headerWidth;
        ht = headerHeight / 2;
    }
    if (w <= 0 || ht <= 0)
        throw EBadICO("Bad image size");
    Params.ColorMap.clear();
    TRGB palette[256] = {};
    if (depth <= 8) {
        for (int i = 0; i < (1 << depth); ++i) {
            h.Read(&palette[i], 3);
            h.Skip(1);
        }
        Params.ColorMap.assign(palette, palette + (1 << depth));
    }
    Params.ColorMapCount = int(Params.ColorMap.size());
    Params.Width = w;
    Params.Height = ht;
    if (ParamsOnly)
        return;
    const int64_t rowLen = pximage::RowBytes64(w, depth), maskLen = pximage::RowBytes64(w, 1);
    CheckDeclaredSize(w, ht, int64_t(h.Left()), 8);
    const TRGB background = Cursor ? Params.CURBackground : Params.ICOBackground;
    const TIndexedLayout layout = depth == 1 ? ChooseIndexedLayout(palette, 1, false) : TIndexedLayout{px24RGB, false};
    AllocatePicture(Bitmap, w, ht, layout.Format);
    TPxBitmap *alpha = IgnoreAlpha ? nullptr : Bitmap.AlphaChannel();
    if (alpha)
        alpha->Fill(255);
    std::vector<uint8_t> colour(size_t(rowLen) * size_t(ht)), mask(size_t(maskLen) * size_t(ht));
    h.Read(colour.data(), colour.size());
    const bool hasMask = depth != 32;
    if (hasMask)
        h.Read(mask.data(), mask.size());
    if (h.Pos() > h.Size())
        throw EBadICO("The image data is truncated");
    std::vector<uint8_t> indices(static_cast<size_t>(w));
    for (int n = 0; n < ht; ++n) {
        const int y = ht - 1 - n;
        const uint8_t *c = &colour[size_t(n) * size_t(rowLen)], *m = &mask[size_t(n) * size_t(maskLen)];
        uint8_t *a = alpha ? static_cast<uint8_t *>(alpha->ScanLine(y)) : nullptr;
        auto transparent = [&](int x) { return hasMask && (m[x >> 3] & (0x80 >> (x & 7))) != 0; };
        if (depth <= 8) {
            UnpackIndices(c, depth, w, indices.data());
            PutIndexRow(Bitmap, y, indices.data(), w, layout, palette);
            auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
            for (int x = 0; x < w; ++x) {
                if (!transparent(x))
                    continue;
                if (a)
                    a[x] = 0;
                if (layout.Format == px1g) {
                    // The screen shows XOR over the background: white inverts the stored bit.
                    if (background == TRGB{255, 255, 255})
                        row[x >> 3] ^= uint8_t(0x80 >> (x & 7));
                } else {
                    std::memcpy(row + 3 * x, &background, 3);
                }
            }
        } else {
            auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
            for (int x = 0; x < w; ++x) {
                std::memcpy(row + 3 * x, c + size_t(x) * (depth / 8), 3);
                if (a && depth == 32)
                    a[x] = c[size_t(x) * 4 + 3];
                // 24-bit images take their transparency from the AND mask like the palette depths.
                if (depth == 24 && transparent(x)) {
                    if (a)
                        a[x] = 0;
                    std::memcpy(row + 3 * x, &background, 3);
                }
            }
        }
        Progress.Step();
    }
    if (alpha) {
        alpha->UpdateOpaqueFlag();
        if (alpha->Opaque() && !Cursor)
            Bitmap.RemoveAlphaChannel();
    }
    if (Cursor) {
        Params.CURHotSpotX = e.Planes;
        Params.CURHotSpotY = e.BitCount;
    }
}

void Guarded(TStream &Stream, TProgressRecord &Progress, bool Cursor, TPxBitmap &Bitmap, TIOParamsVals &Params,
             bool ParamsOnly, bool IgnoreAlpha) {
    try {
        const std::vector<uint8_t> data = ReadRest(Stream);
        if (!Cursor && data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
            TPxMemStream bmp(data.data(), int64_t(data.size()));
            ReadBMPStream(bmp, Bitmap, int64_t(data.size()), Params, Progress, ParamsOnly, false, IgnoreAlpha);
            return;
        }
        ReadIcon(data, Bitmap, Params, ParamsOnly, Progress, IgnoreAlpha, Cursor);
    } catch (const Exception &e) {
        Progress.Fail(e.Message());
    }
}

} // namespace

int CountICOImages(TStream &Stream) {
    const int64_t start = Stream.Position();
    uint8_t h[6] = {};
    const int64_t got = Stream.Read(h, 6);
    Stream.SetPosition(start);
    return got == 6 ? h[4] | (h[5] << 8) : 0;
}

void ReadICOStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress, bool IgnoreAlpha) {
    Guarded(Stream, Progress, false, Bitmap, Params, ParamsOnly, IgnoreAlpha);
}

void ReadCURStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress, bool IgnoreAlpha) {
    Guarded(Stream, Progress, true, Bitmap, Params, ParamsOnly, IgnoreAlpha);
}

void WriteICOStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, const std::vector<int> &BitCounts,
                    const std::vector<TIconSize> &Sizes, TProgressRecord &Progress) {
    const int n = int(Sizes.size());
    TByteWriter out;
    out.Le16(0);
    out.Le16(1);
    out.Le16(uint32_t(n));
    const size_t directory = out.Pos();
    out.Zeros(size_t(n) * 16);
    Params.ColorMap.clear();
    Params.ColorMapCount = 0;
    if (Bitmap.PixelFormat() != px24RGB) {
        Params.BitsPerSample = 1;
        Params.SamplesPerPixel = 1;
    }
    Progress.PerRow = n ? 100.0 / n : 0;
    Progress.Counter = 0;
    for (int k = 0; k < n && !Progress.Aborted(); ++k) {
        Progress.Step(k ? 1 : 0);
        const int w = Sizes[size_t(k)].Width, h = Sizes[size_t(k)].Height;
        if (w < 1 || h < 1 || w > 256 || h > 256)
            throw EInvalidGraphic("Icon sizes run from 1 to 256 pixels");
        // The source at this size, in 24-bit colour (1-bit pictures keep their sharp edges).
        TPxBitmap copy, image;
        copy.Assign(&Bitmap);
        const bool mono = copy.PixelFormat() == px1g;
        if (copy.Width() == w && copy.Height() == h) {
            image.Assign(&copy);
        } else {
            image.Allocate(w, h, px24RGB);
            ResampleWithAlpha(copy, image, mono ? rfNone : rfFastLinear, nullptr, nullptr);
        }
        if (image.PixelFormat() != px24RGB && image.PixelFormat() != px1g)
            image.ConvertTo(px24RGB);
        int depth = BitCounts[size_t(k)];
        if (depth == 0) {
            const int s = Params.SamplesPerPixel, b = Params.BitsPerSample;
            depth = s == 3 && b == 8 ? 24 : s == 4 && b == 8 ? 32 : s == 1 && b == 1 ? 1 : s == 1 && b == 4 ? 4 : 8;
        } else if (depth != 1 && depth != 4 && depth != 8 && depth != 32) {
            depth = 24;
        }
        // Every depth but 1 reads 24-bit rows; 1 bit reads px1g rows.
        if (depth == 1 && image.PixelFormat() != px1g)
            image.ConvertTo(px1g);
        else if (depth != 1 && image.PixelFormat() == px1g)
            image.ConvertTo(px24RGB);
        TPxBitmap *alpha = image.HasAlphaChannel() ? image.AlphaChannel() : nullptr;
        const size_t start = out.Pos();
        out.Le32(40);
        out.Le32(uint32_t(w));
        out.Le32(uint32_t(h * 2));
        out.Le16(1);
        out.Le16(uint32_t(depth));
        out.Le32(BiRGB);
        const size_t rowLen = size_t(pximage::RowBytes64(w, depth)), maskLen = size_t(pximage::RowBytes64(w, 1));
        out.Le32(depth >= 24 ? 0 : uint32_t(rowLen * size_t(h) + maskLen * size_t(h)));
        out.Le32(uint32_t(PixelsPerMetreFromDpi(Params.DpiX)));
        out.Le32(uint32_t(PixelsPerMetreFromDpi(Params.DpiY)));
        out.Le32(0);
        out.Le32(0);
        TRGB palette[256] = {};
        std::unique_ptr<TPxQuantizer> quantizer;
        if (depth == 1) {
            out.Le32(0);
            out.Le32(0xFFFFFF);
        } else if (depth == 4 || depth == 8) {
            // Entry 0 is black, kept for transparent pixels; the picture's colours follow it.
            quantizer = std::make_unique<TPxQuantizer>(image, palette + 1, (1 << depth) - 1);
            for (int i = 0; i < (1 << depth); ++i) {
                out.Put(&palette[i], 3);
                out.U8(0);
            }
            Params.ColorMap.assign(palette, palette + (1 << depth));
            Params.ColorMapCount = 1 << depth;
        }
        std::vector<uint8_t> indices(static_cast<size_t>(w));
        for (int y = h - 1; y >= 0; --y) {
            const auto *row = static_cast<const uint8_t *>(image.ScanLine(y));
            const uint8_t *a = alpha ? static_cast<const uint8_t *>(alpha->ScanLine(y)) : nullptr;
            const size_t at = out.Pos();
            if (depth == 1 || depth == 24) {
                out.Put(row, (size_t(w) * size_t(depth) + 7) / 8);
            } else if (depth == 32) {
                for (int x = 0; x < w; ++x) {
                    out.Put(row + 3 * x, 3);
                    out.U8(a ? a[x] : 255);
                }
            } else {
                for (int x = 0; x < w; ++x) {
                    if (a && a[x] < 255) {
                        indices[size_t(x)] = 0;
                        continue;
                    }
                    const uint32_t c = PackRGB({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
                    int i = quantizer->RGBToIndex(c);
                    if (i < 0 || i >= (1 << depth) - 1)
                        i = NearestPaletteIndex(palette + 1, (1 << depth) - 1, c);
                    indices[size_t(x)] = uint8_t(i + 1);
                }
                if (depth == 8)
                    out.Put(indices.data(), size_t(w));
                else
                    for (int x = 0; x < w; x += 2)
                        out.U8(uint8_t((indices[size_t(x)] << 4) | (x + 1 < w ? indices[size_t(x) + 1] : 0)));
            }
            out.Zeros(rowLen - (out.Pos() - at));
        }
        for (int y = h - 1; y >= 0; --y) {
            const uint8_t *a = alpha ? static_cast<const uint8_t *>(alpha->ScanLine(y)) : nullptr;
            std::vector<uint8_t> bits(maskLen, 0);
            if (a && depth != 24)
                for (int x = 0; x < w; ++x)
                    if (a[x] < 255)
                        bits[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
            out.Put(bits.data(), bits.size());
        }
        const size_t bytes = out.Pos() - start;
        const size_t e = directory + size_t(k) * 16;
        out.Bytes[e] = uint8_t(w);
        out.Bytes[e + 1] = uint8_t(h);
        out.Bytes[e + 2] = uint8_t(depth >= 24 ? 0 : std::min(1 << depth, 255));
        out.PatchLe16(e + 4, depth >= 24 ? 1 : 0);
        out.PatchLe16(e + 6, depth >= 24 ? uint32_t(depth) : 0);
        out.PatchLe32(e + 8, uint32_t(bytes));
        out.PatchLe32(e + 12, uint32_t(start));
    }
    if (!Progress.Aborted())
        FlushBytes(out, Stream, Progress);
}
