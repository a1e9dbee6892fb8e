#include "image/formats/pxm_codec.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/utility.h"
#include "image/formats/codec_support.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <cctype>

using namespace pxcodec;

namespace {

class EBadPXM : public Exception {
  public:
    using Exception::Exception;
};

bool IsWordByte(uint8_t c) { return std::isalnum(c) != 0; }

// A comment ("#" and its trimmed text) or a run of letters and digits; empty at the end of the data.
std::string Token(TByteReader &r) {
    while (!r.AtEnd()) {
        const uint8_t c = r.Data()[r.Pos()];
        if (c == '#' || IsWordByte(c))
            break;
        r.Skip(1);
    }
    std::string t;
    if (r.AtEnd())
        return t;
    if (r.Data()[r.Pos()] == '#') {
        r.Skip(1);
        while (!r.AtEnd() && r.Data()[r.Pos()] != '\r' && r.Data()[r.Pos()] != '\n')
            t += char(r.U8());
        const auto notSpace = [](char c) { return uint8_t(c) > ' '; };
        t.erase(t.begin(), std::find_if(t.begin(), t.end(), notSpace));
        t.erase(std::find_if(t.rbegin(), t.rend(), notSpace).base(), t.end());
        return "#" + t;
    }
    while (!r.AtEnd() && IsWordByte(r.Data()[r.Pos()]) && t.size() < 64)
        t += char(r.U8());
    r.Skip(1); // the byte that ends the word
    return t;
}

int64_t Number(const std::string &t) {
    if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(t);
}

void ReadPXM(TByteReader &r, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly, TProgressRecord &Progress) {
    Params.PXMComments.clear();
    std::string kind;
    int64_t values[3] = {-1, -1, -1};
    int known = 0, needed = 3;
    while (known < needed) {
        const std::string t = Token(r);
        if (t.empty())
            throw EBadPXM("The header ends early");
        if (t[0] == '#') {
            Params.PXMComments.push_back(t.substr(1));
            continue;
        }
        if (kind.empty()) {
            kind = t;
            if (kind == "P1" || kind == "P4")
                needed = 2;
            continue;
        }
        values[known++] = Number(t);
    }
    const int64_t width = values[0], height = values[1], maxval = needed == 2 ? 1 : values[2];
    if (width <= 0 || height <= 0)
        throw EBadPXM("Bad picture size");
    if (kind.size() != 2 || kind[0] != 'P' || kind[1] < '1' || kind[1] > '6')
        throw EBadPXM("Unknown kind");
    if (maxval < 1 || maxval > 65535)
        throw EBadPXM("Bad largest sample value");
    const int k = kind[1] - '0';
    const bool bilevel = k == 1 || k == 4, colour = k == 3 || k == 6;
    Params.ColorMap.clear();
    Params.ColorMapCount = 0;
    Params.Width = int(std::min<int64_t>(width, INT32_MAX));
    Params.Height = int(std::min<int64_t>(height, INT32_MAX));
    Params.SetDPIX(DefaultDPIX);
    Params.SetDPIY(DefaultDPIY);
    Params.BitsPerSample = bilevel ? 1 : 8;
    Params.SamplesPerPixel = colour ? 3 : 1;
    if (ParamsOnly)
        return;
    CheckDeclaredSize(width, height, int64_t(r.Left()), 8);
    const int w = int(width), h = int(height);
    AllocatePicture(Bitmap, w, h, bilevel ? px1g : px24RGB);
    Progress.PerRow = 100.0 / h;
    Progress.Counter = 0;
    const int channels = colour ? 3 : 1;
    const int sampleBytes = maxval > 255 ? 2 : 1;
    // Sample scaling to 8 bits: Trunc(v / maxval x 255).
    std::vector<uint8_t> scale(size_t(maxval) + 1);
    for (int64_t v = 0; v <= maxval; ++v)
        scale[size_t(v)] = uint8_t(v * 255 / maxval);
    auto scaled = [&](int64_t v) { return v > maxval ? uint8_t(255) : scale[size_t(v)]; };
    std::vector<uint8_t> raw(size_t(w) * channels * sampleBytes);
    for (int y = 0; y < h && !Progress.Aborted(); ++y) {
        auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
        switch (k) {
        case 1:
            for (int x = 0; x < w && !r.AtEnd();) {
                const uint8_t c = r.U8();
                if (c == '0' || c == '1') {
                    if (c == '0')
                        row[x >> 3] |= uint8_t(0x80 >> (x & 7));
                    ++x;
                }
            }
            break;
        case 4: {
            const size_t bytes = (size_t(w) + 7) / 8;
            r.Read(row, bytes);
            for (size_t i = 0; i < bytes; ++i)
                row[i] = uint8_t(~row[i]);
            break;
        }
        case 2:
        case 3:
            for (int x = 0; x < w; ++x) {
                uint8_t c[3];
                for (int i = 0; i < channels; ++i)
                    c[i] = scaled(std::max<int64_t>(0, Number(Token(r))));
                row[3 * x] = channels == 3 ? c[2] : c[0];
                row[3 * x + 1] = channels == 3 ? c[1] : c[0];
                row[3 * x + 2] = c[0];
            }
            break;
        default: {
            r.Read(raw.data(), raw.size());
            for (int x = 0; x < w; ++x) {
                uint8_t c[3];
                for (int i = 0; i < channels; ++i) {
                    const size_t at = (size_t(x) * channels + i) * sampleBytes;
                    c[i] = scaled(sampleBytes == 2 ? (raw[at] << 8 | raw[at + 1]) : raw[at]);
                }
                row[3 * x] = channels == 3 ? c[2] : c[0];
                row[3 * x + 1] = channels == 3 ? c[1] : c[0];
                row[3 * x + 2] = c[0];
            }
            break;
        }
        }
        Progress.Step();
    }
    if (r.Pos() > r.Size())
        throw EBadPXM("The pixel data is truncated");
}

// A WBMP multi-byte integer: 7 bits a byte, most significant first; at most 4 bytes.
int64_t MultiByte(TByteReader &r) {
    int64_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = r.U8();
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return v;
    }
    throw EBadPXM("Bad WBMP integer");
}

void ReadWBMP(TByteReader &r, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly, TProgressRecord &Progress) {
    if (MultiByte(r) != 0 || r.U8() != 0)
        throw EBadPXM("Not a type 0 wireless bitmap");
    const int64_t width = MultiByte(r), height = MultiByte(r);
    if (r.Pos() > r.Size())
        throw EBadPXM("The header ends early");
    Params.BitsPerSample = 1;
    Params.SamplesPerPixel = 1;
    Params.Width = int(width);
    Params.Height = int(height);
    Params.SetDPIX(DefaultDPIX);
    Params.SetDPIY(DefaultDPIY);
    Params.ColorMap.clear();
    Params.ColorMapCount = 0;
    if (ParamsOnly)
        return;
    if (width <= 0 || height <= 0)
        throw EBadPXM("Bad picture size");
    CheckDeclaredSize(width, height, int64_t(r.Left()), 8);
    AllocatePicture(Bitmap, int(width), int(height), px1g);
    Progress.PerRow = 100.0 / double(height);
    Progress.Counter = 0;
    const size_t bytes = (size_t(width) + 7) / 8;
    for (int y = 0; y < int(height) && !Progress.Aborted(); ++y) {
        r.Read(Bitmap.ScanLine(y), bytes);
        Progress.Step();
    }
    if (r.Pos() > r.Size())
        throw EBadPXM("The pixel data is truncated");
}

template <class F> void Guarded(TStream &Stream, TProgressRecord &Progress, F &&Body) {
    try {
        const int64_t start = Stream.Position();
        const std::vector<uint8_t> data = ReadRest(Stream);
        TByteReader r(data);
        Body(r);
        Stream.SetPosition(start + int64_t(std::min(r.Pos(), data.size())));
    } catch (const Exception &e) {
        Progress.Fail(e.Message());
    }
}

void PutMultiByte(TByteWriter &w, uint32_t V) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(V & 0x7F);
        V >>= 7;
    } while (V);
    while (n-- > 0)
        w.U8(uint8_t(groups[n] | (n ? 0x80 : 0)));
}

// Bitmap itself when it is in Format, else a converted copy held by Keep.
TPxBitmap &InFormat(TPxBitmap &Bitmap, TPxPixelFormat Format, std::unique_ptr<TPxBitmap> &Keep) {
    if (Bitmap.PixelFormat() == Format)
        return Bitmap;
    Keep = std::make_unique<TPxBitmap>();
    Keep->Assign(&Bitmap);
    Keep->ConvertTo(Format);
    return *Keep;
}

} // namespace

void ReadPXMStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress) {
    Guarded(Stream, Progress, [&](TByteReader &r) { ReadPXM(r, Bitmap, Params, ParamsOnly, Progress); });
}

void ReadWBMPStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                    TProgressRecord &Progress) {
    Guarded(Stream, Progress, [&](TByteReader &r) { ReadWBMP(r, Bitmap, Params, ParamsOnly, Progress); });
}

void WritePXMStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    const bool p4 = Bitmap.PixelFormat() == px1g || (Params.BitsPerSample == 1 && Params.SamplesPerPixel == 1);
    const bool p5 = !p4 && Params.SamplesPerPixel == 1;
    std::unique_ptr<TPxBitmap> keep;
    TPxBitmap &src = InFormat(Bitmap, p4 ? px1g : px24RGB, keep);
    const int w = src.Width(), h = src.Height();
    TByteWriter out;
    out.Str(p4 ? "P4 " : p5 ? "P5 " : "P6 ");
    for (const AnsiString &line : Params.PXMComments)
        out.Str("\n# " + line + "\n");
    out.Str(std::to_string(w) + " " + std::to_string(h) + (p4 ? "" : " 255") + "\n");
    Progress.PerRow = h ? 100.0 / h : 0;
    Progress.Counter = 0;
    const size_t bytes = p4 ? (size_t(w) + 7) / 8 : size_t(w) * (p5 ? 1 : 3);
    out.Bytes.reserve(out.Pos() + bytes * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *row = static_cast<const uint8_t *>(src.ScanLine(y));
        for (size_t i = 0; i < (p4 ? bytes : size_t(w)); ++i) {
            if (p4) {
                out.U8(uint8_t(~row[i]));
            } else if (p5) {
                out.U8(uint8_t(GrayOf({row[3 * i], row[3 * i + 1], row[3 * i + 2]})));
            } else {
                out.U8(row[3 * i + 2]);
                out.U8(row[3 * i + 1]);
                out.U8(row[3 * i]);
            }
        }
        if (p4 && (w & 7)) // bits past the width are 0
            out.Bytes.back() &= uint8_t(0xFF << (8 - (w & 7)));
        Progress.Step();
    }
    FlushBytes(out, Stream, Progress);
}

void WriteWBMPStream(TStream &Stream, TPxBitmap &Bitmap, TProgressRecord &Progress) {
    std::unique_ptr<TPxBitmap> keep;
    TPxBitmap &src = InFormat(Bitmap, px1g, keep);
    const int w = src.Width(), h = src.Height();
    TByteWriter out;
    out.U8(0);
    out.U8(0);
    PutMultiByte(out, uint32_t(w));
    PutMultiByte(out, uint32_t(h));
    Progress.PerRow = h ? 100.0 / h : 0;
    Progress.Counter = 0;
    for (int y = 0; y < h; ++y) {
        out.Put(src.ScanLine(y), (size_t(w) + 7) / 8);
        Progress.Step();
    }
    FlushBytes(out, Stream, Progress);
}
