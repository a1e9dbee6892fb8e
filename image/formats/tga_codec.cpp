#include "image/formats/tga_codec.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/colour_reduce.h"
#include "image/core/proc/quantizer.h"
#include "image/core/util/utility.h"
#include "image/formats/codec_support.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace pxcodec;

namespace {

class EBadTGA : public Exception {
  public:
    using Exception::Exception;
};

constexpr char Signature[] = "TRUEVISION-XFILE.";
constexpr size_t ExtensionSize = 495;

AnsiString FixedText(const uint8_t *p, size_t n) {
    size_t len = 0;
    while (len < n && p[len])
        ++len;
    return AnsiString(reinterpret_cast<const char *>(p), len);
}

void ReadExtension(const std::vector<uint8_t> &data, TIOParamsVals &Params) {
    Params.TGAAuthor.clear();
    Params.TGAJobName.clear();
    Params.TGADate = Date();
    Params.TGABackground = {};
    Params.TGAAspectRatio = 1.0;
    Params.TGAGamma = 2.2;
    if (data.size() < 26 + 18 || std::memcmp(&data[data.size() - 18], Signature, 17) != 0)
        return;
    TByteReader footer(&data[data.size() - 26], 26);
    const uint32_t offset = footer.Le32();
    if (offset == 0 || offset > data.size() - 26 || data.size() - 26 - offset < ExtensionSize)
        return;
    const uint8_t *e = &data[offset];
    TByteReader r(e, ExtensionSize);
    Params.TGAAuthor = FixedText(e + 2, 41);
    r.Seek(367);
    const int month = r.Le16(), day = r.Le16(), year = r.Le16(), hour = r.Le16(), minute = r.Le16(), second = r.Le16();
    TDateTime d, t;
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1 && year <= 2499 && hour < 24 && minute < 60 &&
        second < 60 && TryEncodeDate(year, month, day, d) && TryEncodeTime(hour, minute, second, 0, t))
        Params.TGADate = d + t;
    Params.TGAJobName = FixedText(e + 379, 41);
    Params.TGABackground = MakeRGB(e[471], e[472], e[473]);
    r.Seek(474);
    const int an = r.Le16(), ad = r.Le16(), gn = r.Le16(), gd = r.Le16();
    if (an && ad)
        Params.TGAAspectRatio = double(an) / ad;
    if (gn && gd)
        Params.TGAGamma = double(gn) / gd;
}

// Pixels of the data, raw or in run-length packets; packets may run on into the next row.
class TPixelSource {
  public:
    TPixelSource(TByteReader &R, int Bytes, bool Rle) : r(R), FBytes(Bytes), FRle(Rle) {}
    const uint8_t *Next() {
        if (!FRle) {
            r.Read(FValue, size_t(FBytes));
            return FValue;
        }
        if (FLeft == 0) {
            const uint8_t h = r.U8();
            FRun = (h & 0x80) != 0;
            FLeft = (h & 0x7F) + 1;
            if (FRun)
                r.Read(FValue, size_t(FBytes));
        }
        --FLeft;
        if (!FRun)
            r.Read(FValue, size_t(FBytes));
        return FValue;
    }

  private:
    TByteReader &r;
    int FBytes;
    bool FRle;
    bool FRun = false;
    int FLeft = 0;
    uint8_t FValue[4] = {};
};

TRGB From555(uint32_t v) {
    return MakeRGB(uint8_t(((v >> 10) & 31) << 3), uint8_t(((v >> 5) & 31) << 3), uint8_t((v & 31) << 3));
}

void ReadTGA(const std::vector<uint8_t> &data, TPxBitmap &Bitmap, TIOParamsVals &Params, bool NoMask, bool ParamsOnly,
             TProgressRecord &Progress) {
    ReadExtension(data, Params);
    TByteReader r(data);
    const uint8_t idLength = r.U8(), mapType = r.U8(), type = r.U8();
    const int mapFirst = r.Le16(), mapLength = r.Le16(), mapEntry = r.U8();
    Params.TGAXPosition = r.Le16();
    Params.TGAYPosition = r.Le16();
    const int w = r.Le16(), h = r.Le16(), depth = r.U8(), descriptor = r.U8();
    if (data.size() < 18)
        throw EBadTGA("The header is cut");
    const int base = type & 7;
    const bool rle = type >= 9 && type <= 11;
    if (mapType > 1 || type == 0 || type > 11 || base == 0 || base > 3)
        throw EBadTGA("Unknown image type");
    // The layouts the codec decodes: mapped 4/8-bit indices, 16/24/32-bit colour, 1/8-bit grey.
    const bool ok = (base == 1 && (depth == 8 || (depth == 4 && !rle))) ||
                    (base == 2 && (depth == 15 || depth == 16 || depth == 24 || depth == 32)) ||
                    (base == 3 && (depth == 8 || (depth == 1 && !rle)));
    if (!ok)
        throw EBadTGA("Unsupported pixel depth");
    std::vector<uint8_t> id(idLength);
    r.Read(id.data(), id.size());
    Params.TGAImageID = FixedText(id.data(), id.size());

    TRGB table[256];
    uint8_t tableAlpha[256];
    std::fill(std::begin(tableAlpha), std::end(tableAlpha), uint8_t(255));
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k)
            for (int l = 0; l < 4; ++l)
                table[j * 32 + k * 4 + l] = MakeRGB(uint8_t(j * 32 + 28), uint8_t(k * 32 + 28), uint8_t(l * 64 + 60));
    bool mapAlpha = false;
    Params.ColorMap.clear();
    Params.ColorMapCount = 0;
    if (mapType == 1) {
        const int entryBytes = (mapEntry + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4)
            throw EBadTGA("Unsupported colour map entry size");
        mapAlpha = mapEntry == 32;
        for (int i = 0; i < mapLength; ++i) {
            uint8_t e[4] = {};
            r.Read(e, size_t(entryBytes));
            const int at = mapFirst + i;
            if (at > 255)
                continue; // beyond what an 8-bit index reaches
            table[at] = entryBytes == 2 ? From555(Le16At(e, 0)) : TRGB{e[0], e[1], e[2]};
            if (mapAlpha)
                tableAlpha[at] = e[3];
        }
        Params.ColorMap.assign(table, table + std::min(mapLength, 256));
        Params.ColorMapCount = std::min(mapLength, 256);
        Params.TGAGrayScale = false;
    } else if (depth == 8) {
        for (int i = 0; i < 256; ++i)
            table[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
        Params.TGAGrayScale = true;
    } else if (depth == 1) {
        table[0] = {};
        table[1] = {255, 255, 255};
    }
    Params.TGACompressed = rle;
    Params.Width = w;
    Params.Height = h;
    Params.SetDPIX(DefaultDPIX);
    Params.SetDPIY(DefaultDPIY);
    Params.BitsPerSample = depth == 16 || depth == 15 ? 5 : depth < 8 ? depth : 8;
    Params.SamplesPerPixel = depth == 32 ? 4 : depth >= 15 ? 3 : 1;
    if (ParamsOnly)
        return;
    if (w == 0 || h == 0)
        throw EBadTGA("The picture is empty");
    CheckDeclaredSize(w, h, int64_t(r.Left()), rle ? 128 : 8);
    AllocatePicture(Bitmap, w, h, depth == 1 ? px1g : px24RGB);
    const bool alpha = !NoMask && ((depth == 32 && (descriptor & 15) >= 8) || (mapAlpha && base == 1));
    TPxBitmap *mask = alpha ? Bitmap.AlphaChannel() : nullptr;
    if (mask) {
        mask->Fill(255);
        mask->SetOpaque(false);
    }
    const bool topDown = (descriptor & 0x20) != 0, mirrored = (descriptor & 0x10) != 0;
    Progress.PerRow = 100.0 / h;
    Progress.Counter = 0;
    TPixelSource pixels(r, std::max(1, depth / 8), rle);
    std::vector<uint8_t> rgb(size_t(w) * 3), a(size_t(w), 255), packed((size_t(w) + 7) / 8);
    for (int n = 0; n < h && !Progress.Aborted(); ++n) {
        const int y = topDown ? n : h - 1 - n;
        if (depth == 1) {
            r.Read(packed.data(), packed.size());
            auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
            if (!mirrored) {
                std::memcpy(row, packed.data(), packed.size());
            } else {
                std::memset(row, 0, packed.size());
                for (int x = 0; x < w; ++x)
                    if (packed[size_t(x) >> 3] & (0x80 >> (x & 7)))
                        row[size_t(w - 1 - x) >> 3] |= uint8_t(0x80 >> ((w - 1 - x) & 7));
            }
            Progress.Step();
            continue;
        }
        for (int x = 0; x < w; ++x) {
            uint8_t *c = &rgb[size_t(x) * 3];
            int index = -1;
            if (depth == 4) {
                if (!(x & 1))
                    packed[0] = r.U8();
                index = x & 1 ? packed[0] & 15 : packed[0] >> 4;
            } else {
                const uint8_t *p = pixels.Next();
                switch (depth) {
                case 8:
                    index = p[0];
                    break;
                case 15:
                case 16: {
                    const TRGB t = From555(Le16At({p, 2}, 0));
                    std::memcpy(c, &t, 3);
                    break;
                }
                default:
                    std::memcpy(c, p, 3);
                    a[size_t(x)] = depth == 32 ? p[3] : 255;
                    break;
                }
            }
            if (index >= 0) {
                std::memcpy(c, &table[index], 3);
                a[size_t(x)] = tableAlpha[index];
            }
        }
        if (mirrored) {
            for (int x = 0; x < w / 2; ++x) {
                std::swap_ranges(&rgb[size_t(x) * 3], &rgb[size_t(x) * 3 + 3], &rgb[size_t(w - 1 - x) * 3]);
                std::swap(a[size_t(x)], a[size_t(w - 1 - x)]);
            }
        }
        std::memcpy(Bitmap.ScanLine(y), rgb.data(), rgb.size());
        if (mask)
            std::memcpy(mask->ScanLine(y), a.data(), a.size());
        Progress.Step();
    }
    if (r.Pos() > r.Size())
        throw EBadTGA("The pixel data is truncated");
    if (mask) {
        mask->UpdateOpaqueFlag();
        if (mask->Opaque())
            Bitmap.RemoveAlphaChannel();
    }
}

void PutText(TByteWriter &out, const AnsiString &Text, size_t Field) {
    const size_t n = std::min(Text.size(), Field - 1);
    out.Put(Text.data(), n);
    out.Zeros(Field - n);
}

// Runs of 2 to 128 equal pixels become run packets, the others raw packets of up to 128.
void EncodeRow(TByteWriter &out, const uint8_t *Px, int Count, int Bytes) {
    auto same = [&](int i, int j) { return std::memcmp(Px + i * Bytes, Px + j * Bytes, size_t(Bytes)) == 0; };
    int p = 0;
    while (p < Count) {
        int run = 1;
        while (p + run < Count && run < 128 && same(p, p + run))
            ++run;
        if (run >= 2) {
            out.U8(uint8_t(0x80 | (run - 1)));
            out.Put(Px + p * Bytes, size_t(Bytes));
            p += run;
            continue;
        }
        int raw = 1;
        while (p + raw < Count && raw < 128 && !(p + raw + 1 < Count && same(p + raw, p + raw + 1)))
            ++raw;
        out.U8(uint8_t(raw - 1));
        out.Put(Px + p * Bytes, size_t(raw) * size_t(Bytes));
        p += raw;
    }
}

} // namespace

void ReadTGAStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool NoMask, bool ParamsOnly,
                   TProgressRecord &Progress) {
    try {
        const std::vector<uint8_t> data = ReadRest(Stream);
        ReadTGA(data, Bitmap, Params, NoMask, ParamsOnly, Progress);
    } catch (const Exception &e) {
        Progress.Fail(e.Message());
    }
}

void WriteTGAStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    const int w = Bitmap.Width(), h = Bitmap.Height();
    if (w > 65535 || h > 65535)
        throw EInvalidGraphic("The picture is too large for a TGA file");
    TPxBitmap *alpha = Bitmap.HasAlphaChannel() ? Bitmap.AlphaChannel() : nullptr;
    if (alpha)
        alpha->UpdateOpaqueFlag();
    int depth = 24;
    if (Params.SamplesPerPixel == 1 &&
        (Params.BitsPerSample == 1 || Params.BitsPerSample == 4 || Params.BitsPerSample == 8))
        depth = Params.BitsPerSample;
    else if (alpha && !alpha->Opaque())
        depth = 32;
    // Other readers refuse 1-bit TGA files: a bilevel picture goes out as 8-bit grey, 0 and 255.
    const bool bilevel = depth == 1;
    if (bilevel)
        depth = 8;
    if (bilevel || depth == 4 || depth == 32)
        Params.TGACompressed = false;
    const bool rle = Params.TGACompressed;
    const bool grey = depth == 8 && (Params.TGAGrayScale || bilevel);

    std::unique_ptr<TPxBitmap> work;
    TPxBitmap *src = &Bitmap;
    if (bilevel) {
        if (Bitmap.PixelFormat() != px1g) {
            work = std::make_unique<TPxBitmap>();
            work->Assign(&Bitmap);
            work->ConvertTo(px1g);
            src = work.get();
        }
    } else if ((work = As24(Bitmap))) {
        src = work.get();
    }
    TRGB palette[256] = {};
    std::unique_ptr<TPxQuantizer> quantizer;
    if ((depth == 4 || depth == 8) && !grey) {
        quantizer = std::make_unique<TPxQuantizer>(*src, palette, 1 << depth);
        Params.ColorMap.assign(palette, palette + (1 << depth));
        Params.ColorMapCount = 1 << depth;
    }

    TByteWriter out;
    AnsiString id = Params.TGAImageID.substr(0, 254);
    const bool mapped = quantizer != nullptr;
    out.U8(uint8_t(id.size() + 1));
    out.U8(mapped ? 1 : 0);
    out.U8(uint8_t((mapped ? 1 : depth >= 24 ? 2 : 3) + (rle ? 8 : 0)));
    out.Le16(0);
    out.Le16(mapped ? 1u << depth : 0);
    out.U8(mapped ? 24 : 0);
    out.Le16(uint32_t(Params.TGAXPosition));
    out.Le16(uint32_t(Params.TGAYPosition));
    out.Le16(uint32_t(w));
    out.Le16(uint32_t(h));
    out.U8(uint8_t(depth));
    out.U8(depth == 32 ? 0x28 : 0x20);
    out.Str(id);
    out.U8(0);
    if (mapped)
        for (int i = 0; i < (1 << depth); ++i)
            out.Put(&palette[i], 3);
    Progress.PerRow = h ? 100.0 / h : 0;
    Progress.Counter = 0;
    const int bytes = depth == 32 ? 4 : depth == 24 ? 3 : 1;
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int y = 0; y < h && !Progress.Aborted(); ++y) {
        const auto *s = static_cast<const uint8_t *>(src->ScanLine(y));
        if (bilevel) {
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = (s[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            out.Put(row.data(), size_t(w));
            Progress.Step();
            continue;
        }
        const uint8_t *a = depth == 32 ? static_cast<const uint8_t *>(alpha->ScanLine(y)) : nullptr;
        for (int x = 0; x < w; ++x) {
            const uint8_t *p = s + 3 * x;
            if (depth >= 24) {
                std::memcpy(&row[size_t(x) * bytes], p, 3);
                if (a)
                    row[size_t(x) * 4 + 3] = a[x];
            } else if (grey) {
                row[size_t(x)] = uint8_t(GrayOf({p[0], p[1], p[2]}));
            } else {
                const uint32_t c = PackRGB({p[0], p[1], p[2]});
                int i = quantizer->RGBToIndex(c);
                if (i < 0 || i >= (1 << depth))
                    i = NearestPaletteIndex(palette, 1 << depth, c);
                row[size_t(x)] = uint8_t(i);
            }
        }
        if (depth == 4) {
            for (int x = 0; x < w; x += 2)
                out.U8(uint8_t((row[size_t(x)] << 4) | (x + 1 < w ? row[size_t(x) + 1] & 15 : 0)));
        } else if (rle) {
            EncodeRow(out, row.data(), w, bytes);
        } else {
            out.Put(row.data(), size_t(w) * size_t(bytes));
        }
        Progress.Step();
    }
    if (Progress.Aborted())
        return;

    const size_t extension = out.Pos();
    TByteWriter e;
    e.Le16(ExtensionSize);
    PutText(e, Params.TGAAuthor, 41);
    e.Zeros(324);
    int year, month, day, hour, minute, second, msec;
    DecodeDate(Params.TGADate, year, month, day);
    DecodeTime(Params.TGADate, hour, minute, second, msec);
    for (int v : {month, day, year, hour, minute, second})
        e.Le16(uint32_t(v));
    PutText(e, Params.TGAJobName, 41);
    e.Zeros(6 + 41 + 3);
    e.U8(0);
    e.U8(Params.TGABackground.r);
    e.U8(Params.TGABackground.g);
    e.U8(Params.TGABackground.b);
    // Ratios with four decimals, each number kept within 16 bits.
    for (double v : {Params.TGAAspectRatio, Params.TGAGamma}) {
        const auto n = uint32_t(std::clamp(std::trunc(v * 10000), 0.0, 65535.0));
        e.Le16(n);
        e.Le16(10000);
    }
    e.Zeros(12 + 1);
    out.Put(e.Bytes.data(), e.Bytes.size());
    out.Le32(uint32_t(extension));
    out.Le32(0);
    out.Put(Signature, 18);
    FlushBytes(out, Stream, Progress);
}
