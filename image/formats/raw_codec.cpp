#include "image/formats/raw_codec.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/meta/tiff_tags.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/utility.h"
#include "image/formats/exif_block.h"
#include "image/formats/io_params.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/progress.h"
#include "platform/core/byte_io.h"
#include "platform/core/streams.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

struct PositionKeeper {
    TStream &S;
    int64_t P;
    explicit PositionKeeper(TStream &s) : S(s), P(s.Position()) {}
    ~PositionKeeper() {
        try {
            S.SetPosition(P);
        } catch (...) {
        }
    }
};

// The stream from its position to the end, in memory; empty when it is larger than the cap.
std::vector<uint8_t> ReadRest(TStream &Stream) {
    const int64_t left = Stream.Size() - Stream.Position();
    if (left <= 0 || left > MaxRAWFileBytes)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(left));
    if (Stream.Read(bytes.data(), left) != left)
        return {};
    return bytes;
}

// LibRaw with our settings; settings go in before the file is opened.
std::unique_ptr<LibRaw> MakeDecoder(const TIOParamsVals &P) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    libraw_output_params_t &o = raw->imgdata.params;
    o.half_size = P.RAWHalfSize ? 1 : 0;
    o.four_color_rgb = P.RAWFourColorRGB ? 1 : 0;
    o.use_auto_wb = P.RAWUseAutoWB ? 1 : 0;
    o.use_camera_wb = P.RAWUseCameraWB ? 1 : 0;
    // The quick interpolation is always the bilinear one.
    o.user_qual = 0;
    // The 45-degree layout is straightened by us, after the output stage.
    o.use_fuji_rotate = 0;
    o.output_color = 1;
    return raw;
}

bool Identify(LibRaw &Raw, std::vector<uint8_t> &Bytes) {
    return !Bytes.empty() && Raw.open_buffer(Bytes.data(), Bytes.size()) == LIBRAW_SUCCESS &&
           Raw.imgdata.sizes.width > 0 && Raw.imgdata.sizes.height > 0;
}

uint16_t Magnitude(unsigned r, unsigned g, unsigned b) {
    const double m = std::sqrt(double(r) * r + double(g) * g + double(b) * b) / 2;
    return uint16_t(std::min(m, 65535.0));
}

// The 16-bit linear picture LibRaw leaves, bounded by the border, through our curve into the bitmap.
void OutputStage(LibRaw &Raw, TPxBitmap &Bitmap, const TIOParamsVals &P) {
    const libraw_image_sizes_t &sz = Raw.imgdata.sizes;
    const int w = sz.iwidth, h = sz.iheight;
    const bool interpolated = Raw.imgdata.idata.filters != 0 && !P.RAWHalfSize;
    const int border = interpolated ? 1 : 0;
    const double aspect = sz.pixel_aspect > 0 ? sz.pixel_aspect : 1.0;
    const int xmag = aspect > 1 ? std::max(1, int(std::nearbyint(aspect))) : 1;
    const int ymag = aspect < 1 ? std::max(1, int(std::nearbyint(1 / aspect))) : 1;
    const bool sixteen = P.NativePixelFormat;
    const int outW = (w - 2 * border) * xmag, outH = (h - 2 * border) * ymag;
    if (outW <= 0 || outH <= 0)
        throw EPxImageLimit("Camera RAW picture has no pixels");

    // Red and blue scales and the magnitudes, as one pass over the decoder's picture.
    std::vector<uint32_t> histogram(8192, 0);
    std::vector<uint16_t> magnitude(size_t(w) * size_t(h));
    for (size_t i = 0; i < magnitude.size(); ++i) {
        uint16_t *px = Raw.imgdata.image[i];
        px[0] = uint16_t(std::min(65535.0, px[0] * P.RAWRedScale));
        px[2] = uint16_t(std::min(65535.0, px[2] * P.RAWBlueScale));
        magnitude[i] = Magnitude(px[0], px[1], px[2]);
        ++histogram[magnitude[i] >> 3];
    }
    const bool fuji = std::strcmp(Raw.imgdata.idata.make, "FUJIFILM") == 0;
    const int white = RAWWhitePoint(histogram.data(), int64_t(w) * h, fuji ? 0.005 : 0.01);
    std::vector<double> curve(65536);
    BuildRAWCurve(P.RAWGamma, P.RAWBrightness, white, sixteen, curve.data());

    Bitmap.Allocate(outW, outH, sixteen ? pxRGB48 : px24RGB);
    std::vector<uint8_t> row;
    try {
        row.resize(size_t(outW) * (sixteen ? 6 : 3));
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory(std::string(": Out of memory in ") + (sixteen ? "write_ppm16()" : "write_ppm()"));
    }
    const double cap = sixteen ? 65535 : 255;
    for (int y = border; y < h - border; ++y) {
        uint8_t *out = row.data();
        for (int x = border; x < w - border; ++x) {
            const size_t i = size_t(y) * w + x;
            const uint16_t *px = Raw.imgdata.image[i];
            const double k = curve[magnitude[i]];
            unsigned c[3];
            for (int j = 0; j < 3; ++j)
                c[j] = unsigned(std::min(cap, std::trunc(px[j] * k)));
            for (int m = 0; m < xmag; ++m) {
                if (sixteen) {
                    for (int j = 0; j < 3; ++j) {
                        out[2 * j] = uint8_t(c[j]);
                        out[2 * j + 1] = uint8_t(c[j] >> 8);
                    }
                    out += 6;
                } else {
                    out[0] = uint8_t(c[2]);
                    out[1] = uint8_t(c[1]);
                    out[2] = uint8_t(c[0]);
                    out += 3;
                }
            }
        }
        // Extra rows of a taller pixel repeat the row.
        for (int m = 0; m < ymag; ++m)
            std::memcpy(Bitmap.ScanLine((y - border) * ymag + m), row.data(), row.size());
    }
}

// Straightens a 45-degree layout whose pixels are Bpp bytes.
void Unrotate(TPxBitmap &Bitmap, int Bpp) {
    const int W = Bitmap.Width(), H = Bitmap.Height();
    if (W <= 0 || H <= 0)
        return;
    auto black = [Bpp](const uint8_t *p) {
        for (int k = 0; k < Bpp; ++k)
            if (p[k])
                return false;
        return true;
    };
    const auto *first = static_cast<const uint8_t *>(Bitmap.ScanLine(0));
    int L = 0;
    while (L < W && black(first + size_t(L) * Bpp))
        ++L;
    int N = 0;
    for (int x = W - 1; x >= 0; --x)
        if (!black(first + size_t(x) * Bpp)) {
            N = x;
            break;
        }
    const int64_t A = 2 * int64_t(W) - 2 * int64_t(L), D = A - 4;
    if (D <= 1 || N <= 0)
        return;
    pximage::CheckImageSize(int64_t(2) * N, D, Bpp * 8);
    std::vector<uint8_t> T(size_t(D) * size_t(N) * Bpp, 0);
    auto at = [&](int64_t e, int64_t g) { return T.data() + (size_t(e) * N + size_t(g)) * Bpp; };
    for (int y = 0; y < H; ++y) {
        const auto *src = static_cast<const uint8_t *>(Bitmap.ScanLine(y));
        for (int x = 0; x < W; ++x) {
            const int64_t e = int64_t(y) + x - N + 5;
            if (e < 0 || e >= D)
                continue;
            const int64_t g = (int64_t(x) + N - y - 1) / 2;
            if (g >= 0 && g < N)
                std::memcpy(at(e, g), src + size_t(x) * Bpp, size_t(Bpp));
        }
    }
    TPxBitmap out;
    out.Allocate(2 * N, int(D), Bitmap.PixelFormat());
    for (int y = 0; y < int(D); ++y)
        std::memset(out.ScanLine(y), 0, size_t(out.RowLength()));
    std::vector<uint8_t> above(size_t(2) * N * Bpp, 0);
    for (int64_t k = 1; k < D; ++k) {
        auto *dst = static_cast<uint8_t *>(out.ScanLine(int(k - 1)));
        for (int x = 1; x < 2 * N; ++x) {
            uint8_t *p = dst + size_t(x) * Bpp;
            if ((k + x) % 2 == 0) {
                std::memcpy(p, at(k, x / 2), size_t(Bpp));
            } else if (k < D - 1 && x < 2 * N - 1) {
                const int64_t sx = (k % 2 == 1) ? x / 2 - 1 : x / 2;
                if (sx < 0 || sx + 1 >= N) {
                    std::memcpy(p, above.data() + size_t(x) * Bpp, size_t(Bpp));
                    continue;
                }
                const uint8_t *a = at(k - 1, x / 2), *b = at(k + 1, x / 2), *s = at(k, sx), *t = at(k, sx + 1);
                if (Bpp == 6) {
                    for (int j = 0; j < 3; ++j) {
                        auto v = [j](const uint8_t *q) { return unsigned(q[2 * j] | (q[2 * j + 1] << 8)); };
                        const unsigned avg = (v(a) + v(b) + v(s) + v(t)) / 4;
                        p[2 * j] = uint8_t(avg);
                        p[2 * j + 1] = uint8_t(avg >> 8);
                    }
                } else {
                    for (int j = 0; j < Bpp; ++j)
                        p[j] = uint8_t((a[j] + b[j] + s[j] + t[j]) / 4);
                }
            } else {
                std::memcpy(p, above.data() + size_t(x) * Bpp, size_t(Bpp));
            }
        }
        std::memcpy(above.data(), dst, above.size());
    }
    Bitmap.Assign(&out);
}

// --- CIFF ---

struct CIFFWalk {
    TStream &S;
    bool Little;
    TIOParamsVals &P;
    int64_t Size;
    // Thumbnail candidate: position and size of the smallest JPEG so far.
    int64_t ThumbAt = -1;
    int ThumbW = 2147483646, ThumbH = 2147483646;
    struct Array {
        int Tag;
        std::vector<uint16_t> Values;
    };
    std::vector<Array> Arrays;

    uint32_t U(const uint8_t *p, int n) const {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint32_t(p[Little ? i : n - 1 - i]) << (8 * i);
        return v;
    }
    bool ReadAt(int64_t Pos, void *Buf, int64_t N) {
        if (Pos < 0 || N < 0 || Pos + N > Size)
            return false;
        S.SetPosition(Pos);
        return S.Read(Buf, N) == N;
    }
    AnsiString Text(int64_t Pos, uint32_t Len) {
        std::vector<char> b(std::min<uint32_t>(Len, 4096));
        if (b.empty() || !ReadAt(Pos, b.data(), int64_t(b.size())))
            return {};
        return AnsiString(b.data(), strnlen(b.data(), b.size()));
    }

    void Heap(int64_t Start, int64_t Length, int Depth) {
        if (Depth > MaxCIFFDepth || Length < 4 || Start < 0 || Start + Length > Size)
            return;
        uint8_t b4[4];
        if (!ReadAt(Start + Length - 4, b4, 4))
            return;
        const int64_t table = Start + U(b4, 4);
        uint8_t b2[2];
        if (!ReadAt(table, b2, 2))
            return;
        const int count = int(U(b2, 2));
        for (int i = 0; i < count; ++i) {
            uint8_t rec[10];
            if (!ReadAt(table + 2 + int64_t(i) * 10, rec, 10))
                return;
            const unsigned type = U(rec, 2);
            const uint32_t size = U(rec + 2, 4);
            const int64_t data = (type & 0x4000) ? table + 2 + int64_t(i) * 10 + 2 : Start + U(rec + 6, 4);
            const uint32_t dataSize = (type & 0x4000) ? 8 : size;
            Record(type & 0x3FFF, data, dataSize, Depth);
        }
    }

    void Record(unsigned Type, int64_t Data, uint32_t Len, int Depth) {
        switch (Type) {
        case 0x0805:
            P.EXIFImageDescription = Text(Data, Len);
            break;
        case 0x080A: {
            P.EXIFMake = Text(Data, Len);
            const uint32_t skip = uint32_t(P.EXIFMake.size()) + 1;
            if (skip < Len)
                P.EXIFModel = Text(Data + skip, Len - skip);
            break;
        }
        case 0x080B:
            P.EXIFSoftware = Text(Data, Len);
            break;
        case 0x1810: {
            uint8_t b[8];
            if (Len >= 8 && ReadAt(Data, b, 8)) {
                P.EXIFExifImageWidth = int(U(b, 4));
                P.EXIFExifImageHeight = int(U(b + 4, 4));
            }
            break;
        }
        case 0x102D:
        case 0x102A: {
            std::vector<uint8_t> b(std::min<uint32_t>(Len, 65536) & ~1u);
            if (!b.empty() && ReadAt(Data, b.data(), int64_t(b.size()))) {
                Array a{Type == 0x102D ? 1 : 4, {}};
                for (size_t k = 0; k + 1 < b.size(); k += 2)
                    a.Values.push_back(uint16_t(U(b.data() + k, 2)));
                Arrays.push_back(std::move(a));
            }
            break;
        }
        case 0x2007:
        case 0x2008: {
            if (Data < 0 || Data >= Size)
                break;
            TIOParamsVals probe;
            TPxBitmap none;
            std::atomic<bool> abort{false};
            TProgressRecord progress;
            progress.Aborting = &abort;
            S.SetPosition(Data);
            ReadJPEGStream(S, nullptr, none, false, false, true, progress, probe);
            if (!abort && probe.Width < ThumbW && probe.Height < ThumbH) {
                ThumbW = probe.Width;
                ThumbH = probe.Height;
                ThumbAt = Data;
            }
            break;
        }
        case 0x2800:
        case 0x2807:
        case 0x3000:
        case 0x3002:
        case 0x3003:
        case 0x3004:
        case 0x300A:
        case 0x300B:
            Heap(Data, Len, Depth + 1);
            break;
        default:
            break;
        }
    }
};

} // namespace

bool HasRAWSignature(TStream &Stream) {
    PositionKeeper keep(Stream);
    uint8_t b[16] = {};
    if (Stream.Read(b, 16) < 16)
        return false;
    auto is = [&](size_t at, const char *sig) { return std::memcmp(b + at, sig, std::strlen(sig)) == 0; };
    return is(0, "II*\0") || is(0, "MM\0*") || is(6, "HEAPCCDR") || is(0, "FUJIFILM") || is(0, "IIRO") ||
           is(0, "IIRS") || is(0, "MMOR") || is(0, "\0MRM") || is(0, "FOVb") || is(0, "IIU\0");
}

bool IsRAWStream(TStream &Stream) {
    PositionKeeper keep(Stream);
    try {
        std::vector<uint8_t> bytes = ReadRest(Stream);
        TIOParamsVals defaults;
        std::unique_ptr<LibRaw> raw = MakeDecoder(defaults);
        return Identify(*raw, bytes);
    } catch (...) {
        return false;
    }
}

int RAWWhitePoint(const uint32_t *Histogram, int64_t Pixels, double Part) {
    const auto limit = int64_t(Part * double(Pixels));
    int64_t total = 0;
    int bin = 0;
    for (int i = 8191; i >= 1; --i) {
        total += Histogram[i];
        if (total > limit) {
            bin = i;
            break;
        }
    }
    return bin * 16 == 0 ? 1 : bin * 16;
}

void BuildRAWCurve(double Gamma, double Brightness, int White, bool SixteenBit, double *Curve) {
    const double mul = Brightness * 442 / White;
    Curve[0] = 0;
    for (int i = 1; i < 65536; ++i) {
        const double v = std::pow(2.0 * i / White, Gamma - 1) * mul;
        Curve[i] = SixteenBit ? v / 255 * 65535 : v;
    }
}

void UnrotateFujiImage16(TPxBitmap &Bitmap) {
    if (Bitmap.PixelFormat() == pxRGB48)
        Unrotate(Bitmap, 6);
}

void UnrotateFujiImage8(TPxBitmap &Bitmap) {
    if (Bitmap.PixelFormat() == px24RGB)
        Unrotate(Bitmap, 3);
}

void ReadCIFFInfo(TStream &Stream, TIOParamsVals &Params) {
    const int64_t start = Stream.Position();
    uint8_t head[14];
    if (Stream.Read(head, 14) != 14)
        return;
    const bool little = head[0] == 'I' && head[1] == 'I';
    if ((!little && !(head[0] == 'M' && head[1] == 'M')) || std::memcmp(head + 6, "HEAPCCDR", 8) != 0)
        return;
    CIFFWalk walk{Stream, little, Params, Stream.Size(), -1, 2147483646, 2147483646, {}};
    const uint32_t headerLength = walk.U(head + 2, 4);
    walk.Heap(start + headerLength, walk.Size - (start + headerLength), 0);

    if (!Params.EXIFThumbnail)
        Params.EXIFThumbnail = std::make_unique<TPxBitmap>();
    Params.EXIFThumbnail->ReleaseImage(true);
    if (walk.ThumbAt >= 0) {
        TIOParamsVals thumbParams;
        std::atomic<bool> abort{false};
        TProgressRecord progress;
        progress.Aborting = &abort;
        Stream.SetPosition(walk.ThumbAt);
        ReadJPEGStream(Stream, nullptr, *Params.EXIFThumbnail, false, false, false, progress, thumbParams);
        if (abort)
            Params.EXIFThumbnail->ReleaseImage(true);
    }
    if (walk.Arrays.empty())
        return;
    // The maker note as a little-endian tag block: count, 12-byte entries, then the arrays.
    TByteWriter block;
    block.Le16(unsigned(walk.Arrays.size()));
    uint32_t offset = uint32_t(2 + 12 * walk.Arrays.size());
    for (const auto &a : walk.Arrays) {
        block.Le16(unsigned(a.Tag));
        block.Le16(3);
        block.Le32(uint32_t(a.Values.size()));
        block.Le32(offset);
        offset += uint32_t(2 * a.Values.size());
    }
    for (const auto &a : walk.Arrays)
        for (uint16_t v : a.Values)
            block.Le16(v);
    if (!Params.EXIFMakerNote)
        Params.EXIFMakerNote = std::make_unique<TPxTagsHandler>();
    TMemoryStream &note = *Params.EXIFMakerNote->Data();
    note.Clear();
    note.WriteBuffer(block.Bytes.data(), int64_t(block.Bytes.size()));
    Params.EXIFMakerNote->ReadIFD();
}

namespace {

// EXIF of a TIFF-structured file, else CIFF information; both from the stream's start.
void ReadRAWMetadata(TStream &Stream, int64_t Start, TIOParamsVals &Params) {
    Stream.SetPosition(Start);
    const int64_t tiff = FindTIFFHeaderInStream(&Stream);
    if (tiff >= 0) {
        Stream.SetPosition(Start + tiff);
        if (LoadEXIFFromTIFFStream(Stream, Params)) {
            const double f = Params.EXIFResolutionUnit == 3 ? 2.54 : 1;
            Params.SetDPIX(int(std::trunc(Params.EXIFXResolution * f)));
            Params.SetDPIY(int(std::trunc(Params.EXIFYResolution * f)));
        }
        return;
    }
    Stream.SetPosition(Start);
    ReadCIFFInfo(Stream, Params);
}

bool HasThumbnail(const TIOParamsVals &P) {
    return P.EXIFThumbnail && P.EXIFThumbnail->Width() > 0 && P.EXIFThumbnail->Height() > 0;
}

} // namespace

void ReadRAWStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress) {
    const int64_t start = Stream.Position();
    if (Params.RAWGetEXIFThumbnail && !ParamsOnly) {
        if (Params.EXIFThumbnail)
            Params.EXIFThumbnail->ReleaseImage(true);
        Params.RAWGetEXIFThumbnail = false;
        ReadRAWStream(Stream, Bitmap, Params, true, Progress);
        Params.RAWGetEXIFThumbnail = true;
        if (HasThumbnail(Params)) {
            Bitmap.Assign(Params.EXIFThumbnail.get());
            return;
        }
        if (Progress.Aborted())
            return;
        Stream.SetPosition(start);
    }

    std::vector<uint8_t> bytes = ReadRest(Stream);
    std::unique_ptr<LibRaw> raw = MakeDecoder(Params);
    if (!Identify(*raw, bytes)) {
        Progress.Abort();
        return;
    }
    const libraw_iparams_t &id = raw->imgdata.idata;
    Params.RAWCameraText = AnsiString(id.make) + " " + id.model;
    Params.BitsPerSample = 8;
    Params.SamplesPerPixel = 3;
    Params.SetDPIX(DefaultDPIX);
    Params.SetDPIY(DefaultDPIY);
    Params.ColorMap.clear();
    Params.ColorMapCount = 0;
    Params.Width = raw->imgdata.sizes.width;
    Params.Height = raw->imgdata.sizes.height;

    if (!ParamsOnly) {
        auto report = [&](int percent) {
            if (Progress.OnProgress)
                Progress.OnProgress(Progress.Sender, percent);
        };
        if (raw->unpack() != LIBRAW_SUCCESS) {
            Progress.Abort();
            return;
        }
        report(70);
        if (raw->dcraw_process() != LIBRAW_SUCCESS || !raw->imgdata.image) {
            Progress.Abort();
            return;
        }
        report(85);
        OutputStage(*raw, Bitmap, Params);
        report(90);
        if (raw->imgdata.rawdata.ioparams.fuji_width) {
            if (Params.NativePixelFormat)
                UnrotateFujiImage16(Bitmap);
            else
                UnrotateFujiImage8(Bitmap);
        }
        Params.Width = Bitmap.Width();
        Params.Height = Bitmap.Height();
    }
    raw.reset();
    bytes.clear();
    ReadRAWMetadata(Stream, start, Params);
    if (Progress.OnProgress)
        Progress.OnProgress(Progress.Sender, 100);
}
