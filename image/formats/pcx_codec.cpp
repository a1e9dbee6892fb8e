#include "image/formats/pcx_codec.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/colour_reduce.h"
#include "image/core/proc/quantizer.h"
#include "image/core/util/utility.h"
#include "image/formats/codec_support.h"
#include "image/formats/format_registry.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <cstring>

using namespace pxcodec;

namespace {

class EBadPCX : public Exception {
  public:
    using Exception::Exception;
};

// Run-length coded bytes as one stream: a run may go on into the next line.
class TPCXLines {
  public:
    TPCXLines(TByteReader &R, bool Rle) : r(R), FRle(Rle) {}
    void Line(uint8_t *To, size_t N) {
        if (!FRle) {
            r.Read(To, N);
            return;
        }
        size_t i = 0;
        while (i < N) {
            if (FLeft == 0) {
                if (r.AtEnd()) {
                    r.Skip(N - i); // marks the data as short
                    std::memset(To + i, 0, N - i);
                    return;
                }
                const uint8_t b = r.U8();
                if (b >= 0xC0) {
                    FLeft = b & 0x3F;
                    FValue = r.U8();
                } else {
                    FLeft = 1;
                    FValue = b;
                }
            }
            const size_t n = std::min<size_t>(FLeft, N - i);
            std::memset(To + i, FValue, n);
            i += n;
            FLeft -= int(n);
        }
    }

  private:
    TByteReader &r;
    bool FRle;
    int FLeft = 0;
    uint8_t FValue = 0;
};

void ReadPCX(const uint8_t *Data, size_t Size, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
             TProgressRecord &Progress) {
    TByteReader r(Data, Size);
    uint8_t h[128] = {};
    r.Read(h, 128);
    if (Size < 128 || h[0] != 10 || h[3] < 1 || h[3] > 8 || h[2] > 1)
        throw EBadPCX("Not a PCX picture");
    TByteReader hr(h, 128);
    hr.Seek(4);
    const int xmin = hr.Le16(), ymin = hr.Le16(), xmax = hr.Le16(), ymax = hr.Le16();
    const int dpiX = hr.Le16(), dpiY = hr.Le16();
    if (xmax < xmin || ymax < ymin)
        throw EBadPCX("Bad picture window");
    const int w = xmax - xmin + 1, ht = ymax - ymin + 1;
    const int bits = h[3], planes = h[65], bpl = h[66] | (h[67] << 8);
    Params.SetDPIX(dpiX && dpiY ? dpiX : DefaultDPIX);
    Params.SetDPIY(dpiX && dpiY ? dpiY : DefaultDPIY);
    TRGB header[16], big[256] = {};
    for (int i = 0; i < 16; ++i)
        header[i] = MakeRGB(h[16 + 3 * i], h[17 + 3 * i], h[18 + 3 * i]);
    if (planes == 1 && bits > 4 && Size >= 128 + 768)
        for (int i = 0; i < 256; ++i) {
            const uint8_t *p = Data + Size - 768 + 3 * i;
            big[i] = MakeRGB(p[0], p[1], p[2]);
        }
    Params.BitsPerSample = bits;
    Params.SamplesPerPixel = planes;
    Params.Width = w;
    Params.Height = ht;
    Params.PCXVersion = h[1];
    if (bits == 8) {
        Params.ColorMap.assign(big, big + 256);
    } else if (bits == 1 && planes == 4) {
        Params.ColorMap.assign(header, header + 16);
        Params.BitsPerSample = 4;
        Params.SamplesPerPixel = 1;
    } else {
        Params.ColorMap.assign(header, header + std::min(16, 1 << bits));
    }
    Params.ColorMapCount = int(Params.ColorMap.size());
    const bool mono = bits == 1 && planes == 1;
    const bool ok =
        mono || (planes == 1 && (bits == 4 || bits == 8)) || (planes == 3 && bits == 8) || (planes == 4 && bits == 1);
    if (!ok)
        throw EBadPCX("Unsupported PCX layout");
    if (ParamsOnly)
        return;
    CheckDeclaredSize(w, ht, int64_t(r.Left()), 512);
    // A line never shorter than the pixels need, whatever the header says.
    const size_t needed = (size_t(w) * bits + 7) / 8;
    const size_t lineLen = std::max<size_t>(size_t(bpl), needed);
    std::vector<uint8_t> lines(lineLen * size_t(planes), 0), indices(static_cast<size_t>(w));
    AllocatePicture(Bitmap, w, ht, mono ? px1g : px24RGB);
    TPCXLines decoder(r, h[2] == 1);
    Progress.PerRow = 100.0 / ht;
    Progress.Counter = 0;
    const TRGB *palette = bits == 8 ? big : header;
    for (int y = 0; y < ht && !Progress.Aborted(); ++y) {
        Progress.Step();
        for (int p = 0; p < planes; ++p) {
            std::fill(lines.begin() + ptrdiff_t(lineLen) * p, lines.begin() + ptrdiff_t(lineLen) * (p + 1), 0);
            decoder.Line(&lines[lineLen * size_t(p)], size_t(bpl));
        }
        auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
        if (mono) {
            std::memcpy(row, lines.data(), needed);
            continue;
        }
        if (planes == 3) {
            for (int x = 0; x < w; ++x) {
                row[3 * x] = lines[2 * lineLen + size_t(x)];
                row[3 * x + 1] = lines[lineLen + size_t(x)];
                row[3 * x + 2] = lines[size_t(x)];
            }
            continue;
        }
        if (planes == 4) {
            for (int x = 0; x < w; ++x) {
                int index = 0;
                for (int p = 0; p < 4; ++p)
                    if (lines[lineLen * size_t(p) + size_t(x >> 3)] & (0x80 >> (x & 7)))
                        index |= 1 << p;
                indices[size_t(x)] = uint8_t(index);
            }
        } else {
            UnpackIndices(lines.data(), bits, w, indices.data());
        }
        PutIndexRow(Bitmap, y, indices.data(), w, {px24RGB, false}, palette);
    }
    if (r.Pos() > r.Size())
        throw EBadPCX("The picture data is truncated");
}

// Codes one plane line of N bytes; an odd count gets a literal 0 so the line fills its even length.
void EncodeLine(TByteWriter &out, const uint8_t *Line, size_t N) {
    size_t i = 0;
    while (i < N) {
        size_t run = 1;
        while (i + run < N && run < 63 && Line[i + run] == Line[i])
            ++run;
        if (run > 1 || Line[i] >= 0xC0)
            out.U8(uint8_t(0xC0 | run));
        out.U8(Line[i]);
        i += run;
    }
    if (N & 1)
        out.U8(0);
}

std::vector<uint32_t> DCXOffsets(const std::vector<uint8_t> &Data) {
    std::vector<uint32_t> offsets;
    TByteReader r(Data);
    r.Skip(4);
    for (int i = 0; i < MaxDCXPages && r.Left() >= 4; ++i) {
        const uint32_t o = r.Le32();
        if (o == 0)
            break;
        offsets.push_back(o);
    }
    return offsets;
}

// Page I's bytes: up to the nearest larger page offset, or the end.
std::pair<size_t, size_t> DCXPage(const std::vector<uint8_t> &Data, const std::vector<uint32_t> &Offsets, size_t I) {
    const size_t start = Offsets[I];
    size_t end = Data.size();
    for (uint32_t o : Offsets)
        if (o > start && o < end)
            end = o;
    return {start, end};
}

} // namespace

void ReadPCXStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress, int64_t ByteCount) {
    try {
        const std::vector<uint8_t> data = ReadRest(Stream, ByteCount);
        ReadPCX(data.data(), data.size(), Bitmap, Params, ParamsOnly, Progress);
    } catch (const Exception &e) {
        Progress.Fail(e.Message());
    }
}

void WritePCXStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    const int w = Bitmap.Width(), ht = Bitmap.Height();
    if (w > 65535 || ht > 65535)
        throw EInvalidGraphic("The picture is too large for a PCX file");
    int total = Params.BitsPerSample * Params.SamplesPerPixel;
    if (Params.BitsPerSample == 1)
        total = 1;
    else if (total != 4 && total != 8 && total != 24)
        total = Params.SamplesPerPixel >= 3 ? 24 : 8; // what the last read left behind may not fit
    std::unique_ptr<TPxBitmap> work;
    TPxBitmap *src = &Bitmap;
    TRGB palette[256] = {};
    palette[1] = {255, 255, 255};
    if (total == 1) {
        if (Bitmap.PixelFormat() != px1g) {
            if ((work = As24(Bitmap)))
                src = work.get();
            TRGB c0, c1;
            if (auto two = TwoColorsTo1Bit(*src, c0, c1)) {
                work = std::move(two);
                palette[0] = c0;
                palette[1] = c1;
            } else {
                auto mono = std::make_unique<TPxBitmap>();
                mono->Assign(src);
                mono->ConvertTo(px1g);
                work = std::move(mono);
            }
            src = work.get();
        }
    } else if ((work = As24(Bitmap))) {
        src = work.get();
    }
    std::unique_ptr<TPxQuantizer> quantizer;
    if (total == 4 || total == 8) {
        quantizer = std::make_unique<TPxQuantizer>(*src, palette, 1 << total);
        Params.ColorMap.assign(palette, palette + (1 << total));
        Params.ColorMapCount = 1 << total;
    }
    const int planes = total == 24 ? 3 : 1;
    const size_t raw = total == 1 ? (size_t(w) + 7) / 8 : total == 4 ? (size_t(w) + 1) / 2 : size_t(w);
    const size_t bpl = raw + (raw & 1);
    const bool rle = Params.PCXCompressed;
    TByteWriter out;
    out.U8(10);
    out.U8(uint8_t(Params.PCXVersion));
    out.U8(rle ? 1 : 0);
    out.U8(uint8_t(total == 24 ? 8 : total));
    out.Le16(0);
    out.Le16(0);
    out.Le16(uint32_t(w - 1));
    out.Le16(uint32_t(ht - 1));
    out.Le16(uint32_t(Params.DpiX));
    out.Le16(uint32_t(Params.DpiY));
    for (int i = 0; i < 16; ++i) {
        const TRGB c = total == 8 ? TRGB{} : palette[i];
        out.U8(c.r);
        out.U8(c.g);
        out.U8(c.b);
    }
    out.U8(0);
    out.U8(uint8_t(planes));
    out.Le16(uint32_t(bpl));
    out.Le16(total == 24 ? 0 : 1);
    out.Zeros(58);
    Progress.PerRow = ht ? 100.0 / ht : 0;
    Progress.Counter = 0;
    std::vector<uint8_t> line(bpl * 3, 0);
    for (int y = 0; y < ht && !Progress.Aborted(); ++y) {
        Progress.Step();
        const auto *row = static_cast<const uint8_t *>(src->ScanLine(y));
        std::fill(line.begin(), line.end(), 0);
        if (total == 1) {
            std::memcpy(line.data(), row, raw);
        } else if (total == 24) {
            for (int x = 0; x < w; ++x) {
                line[size_t(x)] = row[3 * x + 2];
                line[bpl + size_t(x)] = row[3 * x + 1];
                line[2 * bpl + size_t(x)] = row[3 * x];
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const uint32_t c = PackRGB({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
                int i = quantizer->RGBToIndex(c);
                if (i < 0 || i >= (1 << total))
                    i = NearestPaletteIndex(palette, 1 << total, c);
                if (total == 8)
                    line[size_t(x)] = uint8_t(i);
                else
                    line[size_t(x) / 2] |= uint8_t(x & 1 ? i : i << 4);
            }
        }
        for (int p = 0; p < planes; ++p) {
            if (rle)
                EncodeLine(out, &line[bpl * size_t(p)], raw);
            else
                out.Put(&line[bpl * size_t(p)], bpl);
        }
    }
    if (Progress.Aborted())
        return;
    if (total == 8) {
        out.U8(0x0C);
        for (int i = 0; i < 256; ++i) {
            out.U8(palette[i].r);
            out.U8(palette[i].g);
            out.U8(palette[i].b);
        }
    }
    FlushBytes(out, Stream, Progress);
}

int CountDCXPages(TStream &Stream) {
    const int64_t start = Stream.Position();
    const std::vector<uint8_t> head = ReadRest(Stream, 4 + 4 * MaxDCXPages);
    Stream.SetPosition(start);
    return int(DCXOffsets(head).size());
}

void ReadDCXStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress) {
    try {
        if (!IsDCXStream(Stream))
            throw EBadPCX("Not a DCX file");
        const std::vector<uint8_t> data = ReadRest(Stream);
        const std::vector<uint32_t> offsets = DCXOffsets(data);
        if (offsets.empty())
            throw EBadPCX("The DCX file has no pages");
        Params.DCXImageIndex = std::clamp(Params.DCXImageIndex, 0, int(offsets.size()) - 1);
        const auto [from, to] = DCXPage(data, offsets, size_t(Params.DCXImageIndex));
        if (from >= data.size())
            throw EBadPCX("The page lies outside the file");
        ReadPCX(data.data() + from, to - from, Bitmap, Params, ParamsOnly, Progress);
    } catch (const Exception &e) {
        Progress.Fail(e.Message());
    }
}

void InsertDCXPage(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    Stream.SetPosition(0);
    const std::vector<uint8_t> old = ReadRest(Stream);
    std::vector<uint32_t> offsets;
    if (!old.empty()) {
        TPxMemStream probe(old.data(), int64_t(old.size()));
        if (!IsDCXStream(probe)) {
            Progress.Abort();
            return;
        }
        offsets = DCXOffsets(old);
    }
    const size_t count = offsets.size();
    TByteWriter out;
    out.Le32(DCXMagic);
    const size_t table = out.Pos();
    out.Zeros((count + 2) * 4);
    size_t entry = 0;
    auto newPage = [&] {
        TMemoryStream page;
        WritePCXStream(page, Bitmap, Params, Progress);
        out.PatchLe32(table + 4 * entry++, uint32_t(out.Pos()));
        out.Put(page.Memory(), size_t(page.Size()));
    };
    for (size_t i = 0; i < count; ++i) {
        if (int(i) == Params.DCXImageIndex)
            newPage();
        const auto [from, to] = DCXPage(old, offsets, i);
        out.PatchLe32(table + 4 * entry++, uint32_t(out.Pos()));
        if (from < old.size())
            out.Put(old.data() + from, to - from);
    }
    if (Params.DCXImageIndex == int(count))
        newPage();
    if (Progress.Aborted())
        return;
    Stream.SetSize(0);
    Stream.SetPosition(0);
    FlushBytes(out, Stream, Progress);
}
