#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/meta/tiff_tags.h"
#include "image/core/proc/geometry.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/utility.h"
#include "image/formats/color_row_converter.h"
#include "image/formats/exif_block.h"
#include "image/formats/io_params.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/progress.h"
#include "image/formats/tiff_codec.h"
#include "image/formats/tiff_rows.h"
#include "platform/core/byte_io.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr int ThumbnailSide = 300;
constexpr int tagYCbCrSubSampling = 530;
constexpr int tagSampleFormat = 339;

// Everything the decoding needs of one page.
struct TPage {
    int64_t Width = 0, Height = 0;
    int Samples = 1, Bits = 1;
    int64_t RowsPerStrip = 0, TileWidth = -1, TileLength = -1;
    int Photometric = 2, Planar = 1, Orientation = 1, Compression = tcNone;
    std::vector<int64_t> StripOffsets, StripCounts, TileOffsets, TileCounts;
    std::vector<TRGB> ColorMap; // 2^bits entries (at most 256)
    int Predictor = 1, T4Options = 0, FillOrder = 1, ExtraSamples = 0;
    std::vector<uint8_t> JPEGTables;
    int JPEGProcess = 0;
    int64_t JPEGInterchange = 0, JPEGInterchangeLength = 0;
    // YCbCr pages: the luma samples per chroma sample across and down, the luma weights of red, green
    // and blue, and the codes of black and white for Y, Cb and Cr.
    int SubH = 2, SubV = 2;
    // 1 unsigned integers (also when not said), 2 signed integers, 3 floating point.
    int SampleFormat = 1;
    double LumaWeights[3] = {0.299, 0.587, 0.114};
    double BlackWhite[6] = {0, 255, 128, 255, 128, 255};
    AnsiString Software;
    bool Intel = true;
    TTIFFDecodeProc LZW = nullptr;
};

int CompressionCode(int Tag, int T4Options) {
    switch (Tag) {
    case tcNone:
        return 0;
    case tcCCITTRLE:
        return 1;
    case tcCCITTFax3:
        return T4Options & 1 ? 3 : 2;
    case tcCCITTFax4:
    case tcLZW:
    case tcOldJPEG:
    case tcJPEG:
        return Tag;
    case tcPackBits:
        return 8;
    default:
        return 9;
    }
}

uint16_t Sample16(const uint8_t *P, bool Intel) {
    return Intel ? uint16_t(P[0] | P[1] << 8) : uint16_t(P[0] << 8 | P[1]);
}

// Gathers the first Channels samples of each pixel (Stride bytes apart) and hands the row to the
// colour-row converter; TIFF CMYK counts ink up from 0, the converter's CMYK counts it down.
void ConvertInkOrLab(const uint8_t *Row, int64_t Stride, int64_t Count, bool CMYK, bool Wide, bool Intel,
                     uint8_t *Out) {
    const int channels = CMYK ? 4 : 3;
    std::vector<uint8_t> packed(size_t(Count) * channels);
    for (int64_t x = 0; x < Count; ++x)
        for (int c = 0; c < channels; ++c) {
            const uint8_t v = Wide ? uint8_t(Sample16(Row + 2 * (x * Stride + c), Intel) >> 8) : Row[x * Stride + c];
            packed[size_t(x) * channels + c] = CMYK ? uint8_t(255 - v) : v;
        }
    ColorRowConverter(packed.data(), CMYK ? crkCMYK : crkCIELab, Out, crkBGR, int(Count), nullptr);
}

// Turns decoded rows into bitmap rows.
class TRowConverter {
  public:
    // The layouts of samples that become 24-bit RGB rows.
    enum TLayout { lyNone, lyRGB8, lyRGBA8, lyRGB16, lyRGB555, lyPalette, lyGrey, lyCMYK, lyLab, lyYCbCr };

    TRowConverter(const TPage &Page, TPxBitmap &Bitmap, TPxBitmap *Alpha)
        : P(Page), B(Bitmap), FAlpha(Alpha), FFormat(Bitmap.PixelFormat()), FLayout(LayoutOf(Page)) {
        if (FLayout == lyYCbCr)
            InitYCbCr();
    }

    // The layout of a page's rows (YCbCr ones as one Y, Cb, Cr triple per pixel, whatever their
    // subsampling); lyNone for those the converter does not know.
    static TLayout LayoutOf(const TPage &P) {
        const int s = P.Samples, bits = P.Bits, phot = P.Photometric;
        if (phot == 2 && bits == 8 && s == 3)
            return lyRGB8;
        if (phot == 2 && bits == 8 && s == 4)
            return lyRGBA8;
        if (phot == 2 && bits == 16 && s >= 3)
            return lyRGB16;
        if (phot == 2 && bits == 16 && s == 1)
            return lyRGB555;
        if (phot == 3 && bits <= 8 && (s == 1 || s == 2))
            return lyPalette;
        if ((phot == 0 || phot == 1) && (s == 1 || s == 2) && bits <= 16)
            return lyGrey;
        if (phot == 5 && (bits == 8 || bits == 16) && s >= 4)
            return lyCMYK;
        if (phot == 8 && bits == 8 && s >= 3)
            return lyLab;
        if (phot == 6 && bits == 8 && s == 3)
            return lyYCbCr;
        return lyNone;
    }

    // Converts Count pixels of Row into bitmap row Y from pixel X0 on (pixels past the width are dropped).
    void Put(const uint8_t *Row, int64_t X0, int64_t Y, int64_t Count) {
        if (Y < 0 || Y >= B.Height() || X0 >= B.Width())
            return;
        const int64_t n = std::min<int64_t>(Count, B.Width() - X0);
        auto *out = static_cast<uint8_t *>(B.ScanLine(int(Y)));
        uint8_t *alpha = FAlpha ? static_cast<uint8_t *>(FAlpha->ScanLine(int(Y))) + X0 : nullptr;
        const int s = P.Samples, bits = P.Bits, phot = P.Photometric;
        const bool ccitt = P.Compression >= tcCCITTRLE && P.Compression <= tcCCITTFax4;
        switch (FFormat) {
        case px1g: {
            const bool invert = (phot == 0 && !ccitt) || (phot == 1 && ccitt);
            if (X0 % 8 == 0) { // whole bytes (tiles are 16-pixel multiples, strips start at 0)
                const int64_t full = n / 8;
                uint8_t *o = out + X0 / 8;
                const uint8_t flip = invert ? 0xFF : 0;
                for (int64_t i = 0; i < full; ++i)
                    o[i] = Row[i] ^ flip;
                if (const int rest = int(n % 8)) {
                    const auto keep = uint8_t(0xFF >> rest);
                    o[full] = uint8_t((o[full] & keep) | ((Row[full] ^ flip) & ~keep));
                }
                return;
            }
            for (int64_t x = 0; x < n; ++x) {
                bool v = (Row[x >> 3] >> (7 - (x & 7))) & 1;
                v ^= invert;
                const int64_t t = X0 + x;
                if (v)
                    out[t >> 3] |= uint8_t(0x80 >> (t & 7));
                else
                    out[t >> 3] &= uint8_t(~(0x80 >> (t & 7)));
            }
            return;
        }
        case px8p:
            for (int64_t x = 0; x < n; ++x)
                out[X0 + x] = Index(Row, x);
            return;
        case px8g:
            for (int64_t x = 0; x < n; ++x)
                out[X0 + x] = Grey8(Row, x * s);
            if (alpha && s == 2)
                for (int64_t x = 0; x < n; ++x)
                    alpha[x] = Row[x * 2 + 1];
            return;
        case px16g: {
            auto *o = reinterpret_cast<uint16_t *>(out) + X0;
            for (int64_t x = 0; x < n; ++x) {
                const uint16_t v = Sample16(Row + 2 * x, P.Intel);
                o[x] = phot == 0 ? uint16_t(~v) : v;
            }
            return;
        }
        case pxCMYK:
            for (int64_t x = 0; x < n; ++x)
                for (int c = 0; c < 4; ++c)
                    out[(X0 + x) * 4 + c] = uint8_t(~Row[x * s + c]);
            return;
        case pxRGB48: {
            auto *o = reinterpret_cast<uint16_t *>(out) + X0 * 3;
            for (int64_t x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    o[x * 3 + c] = Sample16(Row + 2 * (x * s + c), P.Intel);
            return;
        }
        case px24RGB:
            break;
        default:
            return;
        }
        uint8_t *o = out + X0 * 3;
        switch (FLayout) {
        case lyRGB8:
            for (int64_t x = 0; x < n; ++x, Row += 3, o += 3)
                o[0] = Row[2], o[1] = Row[1], o[2] = Row[0];
            return;
        case lyRGBA8:
            for (int64_t x = 0; x < n; ++x) {
                o[3 * x] = Row[x * s + 2], o[3 * x + 1] = Row[x * s + 1], o[3 * x + 2] = Row[x * s];
                if (alpha && s == 4)
                    alpha[x] = Row[x * s + 3];
            }
            return;
        case lyRGB16:
            for (int64_t x = 0; x < n; ++x) {
                for (int c = 0; c < 3; ++c)
                    o[3 * x + 2 - c] = uint8_t(Sample16(Row + 2 * (x * s + c), P.Intel) >> 8);
                if (alpha && s == 4)
                    alpha[x] = uint8_t(Sample16(Row + 2 * (x * s + 3), P.Intel) >> 8);
            }
            return;
        case lyRGB555:
            for (int64_t x = 0; x < n; ++x) {
                const uint16_t v = Sample16(Row + 2 * x, P.Intel);
                o[3 * x + 2] = uint8_t((v >> 10 & 31) << 3), o[3 * x + 1] = uint8_t((v >> 5 & 31) << 3);
                o[3 * x] = uint8_t((v & 31) << 3);
            }
            return;
        case lyPalette:
            for (int64_t x = 0; x < n; ++x) {
                const TRGB &c = P.ColorMap[Index(Row, x)];
                o[3 * x] = c.b, o[3 * x + 1] = c.g, o[3 * x + 2] = c.r;
                if (alpha && s == 2)
                    alpha[x] = Row[x * 2 + 1];
            }
            return;
        case lyGrey:
            for (int64_t x = 0; x < n; ++x) {
                const uint8_t v = bits == 16 ? Grey16(Row, x) : Grey8(Row, x * s);
                o[3 * x] = o[3 * x + 1] = o[3 * x + 2] = v;
                if (alpha && s == 2)
                    alpha[x] = bits == 16 ? uint8_t(Sample16(Row + 2 * (x * 2 + 1), P.Intel) >> 8) : Row[x * 2 + 1];
            }
            return;
        case lyCMYK:
            ConvertInkOrLab(Row, s, n, true, bits == 16, P.Intel, o);
            return;
        case lyLab:
            ConvertInkOrLab(Row, s, n, false, false, P.Intel, o);
            return;
        case lyYCbCr:
            for (int64_t x = 0; x < n; ++x, Row += 3, o += 3)
                YCbCrToBGR(Row[0], Row[1], Row[2], o);
            return;
        case lyNone: // refused before any row is read
            return;
        }
    }

  private:
    const TPage &P;
    TPxBitmap &B;
    TPxBitmap *FAlpha;
    TPxPixelFormat FFormat;
    TLayout FLayout;
    // YCbCr codes scaled by the page's black and white: luma 0..255, chroma -127..127 to the
    // red (Cr) and blue (Cb) they add to the luma.
    double FLuma[256] = {}, FRedOfCr[256] = {}, FBlueOfCb[256] = {};
    double FWeightRed = 0.299, FWeightGreen = 0.587, FWeightBlue = 0.114;

    void InitYCbCr() {
        const double *w = P.LumaWeights, *bw = P.BlackWhite;
        if (w[0] > 0 && w[1] > 0 && w[2] > 0)
            FWeightRed = w[0], FWeightGreen = w[1], FWeightBlue = w[2];
        auto scale = [](int Code, double Black, double White, double Range) {
            const double span = White - Black;
            return (Code - Black) * Range / (span != 0 ? span : 1);
        };
        for (int c = 0; c < 256; ++c) {
            FLuma[c] = scale(c, bw[0], bw[1], 255);
            FBlueOfCb[c] = scale(c, bw[2], bw[3], 127) * (2 - 2 * FWeightBlue);
            FRedOfCr[c] = scale(c, bw[4], bw[5], 127) * (2 - 2 * FWeightRed);
        }
    }
    void YCbCrToBGR(uint8_t Y, uint8_t Cb, uint8_t Cr, uint8_t *Out) const {
        const double y = FLuma[Y], r = y + FRedOfCr[Cr], b = y + FBlueOfCb[Cb];
        const double g = (y - FWeightBlue * b - FWeightRed * r) / FWeightGreen;
        auto level = [](double V) { return uint8_t(std::clamp(std::lround(V), 0L, 255L)); };
        Out[0] = level(b), Out[1] = level(g), Out[2] = level(r);
    }

    // The palette index of pixel X: packed bits for 1-bit pages, one byte per sample otherwise.
    uint8_t Index(const uint8_t *Row, int64_t X) const {
        if (P.Bits == 1)
            return (Row[X >> 3] >> (7 - (X & 7))) & 1;
        return Row[X * P.Samples];
    }
    // 8-bit grey from an unpacked sample of up to 8 bits, white-is-zero turned over.
    uint8_t Grey8(const uint8_t *Row, int64_t At) const {
        uint8_t v;
        if (P.Bits == 1)
            v = (Row[At >> 3] >> (7 - (At & 7))) & 1 ? 255 : 0;
        else if (P.Bits == 4)
            v = uint8_t(Row[At] | Row[At] >> 4); // the row decoder gave 0..240
        else if (P.Bits < 8)
            v = uint8_t(Row[At] * 255 / ((1 << P.Bits) - 1));
        else
            v = Row[At];
        return P.Photometric == 0 ? uint8_t(255 - v) : v;
    }
    uint8_t Grey16(const uint8_t *Row, int64_t X) const {
        uint16_t v = Sample16(Row + 2 * X * P.Samples, P.Intel);
        if (P.Photometric == 0)
            v = uint16_t(~v);
        // This camera software writes 12-bit data in 16-bit samples.
        const bool twelve = P.Software.rfind("Look@Molli v1.1", 0) == 0;
        return uint8_t(twelve ? std::min(v >> 4, 255) : v >> 8);
    }
};

// Whether the chroma subsampling of a YCbCr page is one the reader takes: 1, 2 or 4 pixels across
// and down, no more down than across.
bool KnownSubsampling(const TPage &P) {
    auto known = [](int F) { return F == 1 || F == 2 || F == 4; };
    return known(P.SubH) && known(P.SubV) && P.SubV <= P.SubH;
}

// Planar pages whose planes the reader interleaves: RGB(A) of 8 or 16 bits, YCbCr of 8, not JPEG.
bool PlanarLayout(const TPage &P) {
    if (P.Compression == tcJPEG)
        return false;
    if (P.Photometric == 6)
        return P.Bits == 8 && P.Samples == 3 && KnownSubsampling(P);
    return P.Photometric == 2 && (P.Samples == 3 || P.Samples == 4) && (P.Bits == 8 || P.Bits == 16);
}

// Whether the page's samples can become rows of a bitmap of Format; a page that cannot is refused
// rather than left black.
bool Convertible(const TPage &P, TPxPixelFormat Format) {
    if (P.SampleFormat == 2 || P.SampleFormat == 3)
        return false;
    if (P.Planar == 2) // in strips or in tiles
        return PlanarLayout(P);
    // The JPEG decoder gives the colours itself; the other formats are chosen for their own layouts.
    if (P.Compression == tcJPEG || Format != px24RGB)
        return true;
    const TRowConverter::TLayout layout = TRowConverter::LayoutOf(P);
    // YCbCr needs a known subsampling; differences taken along rows of subsampled blocks are not undone.
    if (layout == TRowConverter::lyYCbCr && (!KnownSubsampling(P) || (P.Predictor == 2 && (P.SubH > 1 || P.SubV > 1))))
        return false;
    return layout != TRowConverter::lyNone;
}

// Bytes of a strip or tile, clipped to the stream (a count of 0 runs to the stream's end).
bool ReadBlock(TStream &Stream, int64_t Base, int64_t Offset, int64_t Count, std::vector<uint8_t> &Out) {
    const int64_t size = Stream.Size();
    if (Offset < 0 || Base + Offset >= size)
        return false;
    const int64_t left = size - (Base + Offset);
    Count = Count <= 0 ? left : std::min(Count, left);
    pximage::CheckBlockSize(Count);
    Out.resize(size_t(Count));
    Stream.Seek(Base + Offset, soBeginning);
    return Stream.Read(Out.data(), Count) == Count;
}

class TTIFFReader {
  public:
    TTIFFReader(TPage &Page, TPxBitmap &Bitmap, TPxBitmap *Alpha, TStream &Stream, int64_t Base,
                TProgressRecord &Progress)
        : P(Page), B(Bitmap), S(Stream), FBase(Base), FProgress(Progress), FConverter(Page, Bitmap, Alpha) {}

    void ReadStrips() {
        FProgress.PerRow = 100.0 / double(P.Height);
        const int64_t rowsPerStrip = std::clamp<int64_t>(P.RowsPerStrip, 1, P.Height);
        if (P.Planar == 2) {
            ReadPlanarStrips(rowsPerStrip);
            return;
        }
        const size_t strips = P.StripOffsets.size();
        int64_t row = 0;
        for (size_t i = 0; i < strips && row < P.Height && !FProgress.Aborted(); ++i) {
            const int64_t rows = std::min(rowsPerStrip, P.Height - row);
            const int64_t count = i < P.StripCounts.size() ? P.StripCounts[i] : 0;
            if (ReadBlock(S, FBase, P.StripOffsets[i], count, FData))
                Decode(0, row, P.Width, rows, strips == 1);
            row += rowsPerStrip;
        }
    }

    void ReadTiles(const std::vector<int64_t> &Offsets, const std::vector<int64_t> &Counts) {
        if (P.TileWidth <= 0 || P.TileLength <= 0) {
            FProgress.Fail("The page's tile size is missing or zero");
            return;
        }
        // Each row of the page is stepped once for every tile across.
        FProgress.PerRow = 100.0 / (double(P.Height) * double((P.Width + P.TileWidth - 1) / P.TileWidth));
        if (P.Planar == 2) {
            ReadPlanarTiles(Offsets, Counts);
            return;
        }
        int64_t c = 0, r = 0;
        for (size_t i = 0; i < Offsets.size() && r < P.Height && !FProgress.Aborted(); ++i) {
            const int64_t count = i < Counts.size() ? Counts[i] : 0;
            if (ReadBlock(S, FBase, Offsets[i], count, FData))
                Decode(c, r, P.TileWidth, P.TileLength, Offsets.size() == 1);
            c += P.TileWidth;
            if (c >= P.Width)
                c = 0, r += P.TileLength;
        }
    }

  private:
    TPage &P;
    TPxBitmap &B;
    TStream &S;
    int64_t FBase;
    TProgressRecord &FProgress;
    TRowConverter FConverter;
    std::vector<uint8_t> FData;
    // A planar page: the bytes of one strip or tile of each plane, and a row of their interleaved samples.
    std::vector<uint8_t> FPlanes[4];
    std::vector<uint8_t> FPixels;

    // A row the decoder cannot give ends the page.
    void Undecodable() { FProgress.Fail("The page's data cannot be decoded"); }

    // Pixels across and down per sample of plane K: the chroma planes of a YCbCr page are subsampled.
    int SubH(int K) const { return P.Photometric == 6 && K > 0 ? P.SubH : 1; }
    int SubV(int K) const { return P.Photometric == 6 && K > 0 ? P.SubV : 1; }

    TTIFFVars RowVars(int Samples) const {
        TTIFFVars v;
        v.Width = 0;
        v.BitsPerSample = P.Bits;
        v.SamplesPerPixel = Samples;
        v.Compression = P.Compression;
        v.Photometric = P.Photometric;
        v.FillOrder = P.FillOrder;
        v.T4Options = P.T4Options;
        // 16-bit differences are undone here, after the samples are in the machine's order.
        v.Predictor = P.Bits == 16 ? 1 : P.Predictor;
        v.LZWDecoder = P.LZW;
        return v;
    }

    void UndoPredictor16(uint8_t *Row, int64_t Width, int Samples) const {
        if (P.Predictor != 2 || P.Bits != 16 || P.Compression != tcLZW)
            return;
        for (int64_t i = Samples; i < Width * Samples; ++i) {
            const uint16_t v = uint16_t(Sample16(Row + 2 * i, P.Intel) + Sample16(Row + 2 * (i - Samples), P.Intel));
            Row[2 * i] = uint8_t(P.Intel ? v : v >> 8), Row[2 * i + 1] = uint8_t(P.Intel ? v >> 8 : v);
        }
    }

    // Rows Row0.. of a strip or tile of Width pixels placed at column X0.
    void Decode(int64_t X0, int64_t Row0, int64_t Width, int64_t Rows, bool Single) {
        if (P.Compression == tcJPEG) {
            DecodeJPEG(X0, Row0, Single);
            return;
        }
        if (TRowConverter::LayoutOf(P) == TRowConverter::lyYCbCr && (P.SubH > 1 || P.SubV > 1)) {
            DecodeYCbCrBlocks(X0, Row0, Width, Rows);
            return;
        }
        TTIFFVars v = RowVars(P.Samples);
        v.Width = int(Width);
        TTIFFStripDecoder decoder(v, FData.data(), int64_t(FData.size()));
        for (int64_t y = 0; y < Rows && Row0 + y < P.Height; ++y) {
            auto *row = const_cast<uint8_t *>(decoder.DecompressTIFFRow());
            if (!row) {
                Undecodable();
                return;
            }
            UndoPredictor16(row, Width, P.Samples);
            FConverter.Put(row, X0, Row0 + y, Width);
            FProgress.Step();
            if (FProgress.Aborted())
                return;
        }
    }

    // A chunky YCbCr strip or tile whose chroma is subsampled: rows of blocks, each block SubH x SubV
    // luma samples (row by row) then one Cb and one Cr, the last block of a row and the last row of
    // blocks padded to whole blocks. Each block row becomes SubV rows of Y, Cb, Cr triples.
    void DecodeYCbCrBlocks(int64_t X0, int64_t Row0, int64_t Width, int64_t Rows) {
        const int h = P.SubH, v = P.SubV, lumas = h * v;
        const int64_t blocks = (Width + h - 1) / h;
        // The row decoder takes at most 64 bits a pixel: a block goes to it as a few pixels of up to
        // 8 samples (never wider than the page).
        int samples = 8;
        while ((lumas + 2) % samples != 0)
            --samples;
        TTIFFVars vars = RowVars(samples);
        vars.Width = int(blocks * ((lumas + 2) / samples));
        TTIFFStripDecoder decoder(vars, FData.data(), int64_t(FData.size()));
        std::vector<uint8_t> rows(size_t(v) * size_t(Width) * 3);
        for (int64_t y = 0; y < Rows && Row0 + y < P.Height; y += v) {
            const uint8_t *block = decoder.DecompressTIFFRow();
            if (!block) {
                Undecodable();
                return;
            }
            for (int64_t b = 0; b < blocks; ++b, block += lumas + 2)
                for (int j = 0; j < v; ++j)
                    for (int i = 0; i < h && b * h + i < Width; ++i) {
                        uint8_t *o = &rows[size_t((j * Width + b * h + i) * 3)];
                        o[0] = block[j * h + i], o[1] = block[lumas], o[2] = block[lumas + 1];
                    }
            for (int j = 0; j < v && y + j < Rows && Row0 + y + j < P.Height; ++j) {
                FConverter.Put(&rows[size_t(j * Width * 3)], X0, Row0 + y + j, Width);
                FProgress.Step();
            }
            if (FProgress.Aborted())
                return;
        }
    }

    // Planar RGB or RGBA of 8 or 16 bits, or YCbCr of 8 (its Cb and Cr planes subsampled): strip i of
    // each plane, decoded together into interleaved pixels.
    void ReadPlanarStrips(int64_t RowsPerStrip) {
        if (!PlanarLayout(P))
            return;
        const size_t n = P.StripOffsets.size() / size_t(P.Samples);
        int64_t row = 0;
        for (size_t i = 0; i < n && row < P.Height && !FProgress.Aborted(); ++i) {
            ReadPlanes(P.StripOffsets, P.StripCounts, i, n);
            DecodePlanes(0, row, P.Width, std::min(RowsPerStrip, P.Height - row));
            row += RowsPerStrip;
        }
    }

    // The same layouts in tiles: all tiles of plane 0 (row by row of tiles), then all of plane 1 and so
    // on. A tile of a chroma plane holds TileWidth / SubH x TileLength / SubV samples for the pixels of
    // a whole tile.
    void ReadPlanarTiles(const std::vector<int64_t> &Offsets, const std::vector<int64_t> &Counts) {
        if (!PlanarLayout(P))
            return;
        const int64_t across = (P.Width + P.TileWidth - 1) / P.TileWidth;
        const int64_t down = (P.Height + P.TileLength - 1) / P.TileLength;
        const auto perPlane = size_t(across * down);
        for (size_t t = 0; t < perPlane && t < Offsets.size() && !FProgress.Aborted(); ++t) {
            const int64_t x0 = int64_t(t) % across * P.TileWidth, row0 = int64_t(t) / across * P.TileLength;
            ReadPlanes(Offsets, Counts, t, perPlane);
            DecodePlanes(x0, row0, P.TileWidth, std::min(P.TileLength, P.Height - row0));
        }
    }

    // Block Index of every plane, the blocks of plane k starting at k x PerPlane; a block that is
    // missing or outside the file decodes as an empty one.
    void ReadPlanes(const std::vector<int64_t> &Offsets, const std::vector<int64_t> &Counts, size_t Index,
                    size_t PerPlane) {
        for (size_t k = 0; k < size_t(P.Samples); ++k) {
            const size_t at = k * PerPlane + Index;
            const int64_t count = at < Counts.size() ? Counts[at] : 0;
            if (at >= Offsets.size() || !ReadBlock(S, FBase, Offsets[at], count, FPlanes[k]))
                FPlanes[k].clear();
        }
    }

    // Rows Row0.. of the blocks ReadPlanes read, Width pixels placed at column X0 (those past the
    // page's width dropped): a row of each plane (of a chroma plane every SubV rows, each sample for
    // SubH pixels) interleaved into pixels.
    void DecodePlanes(int64_t X0, int64_t Row0, int64_t Width, int64_t Rows) {
        const int samples = P.Samples, bytes = P.Bits / 8;
        std::optional<TTIFFStripDecoder> decoders[4];
        for (int k = 0; k < samples; ++k) {
            TTIFFVars v = RowVars(1);
            v.Width = int((Width + SubH(k) - 1) / SubH(k));
            decoders[k].emplace(v, FPlanes[k].data(), int64_t(FPlanes[k].size()));
        }
        const int64_t shown = std::min(Width, P.Width - X0);
        FPixels.resize(size_t(shown) * size_t(samples * bytes));
        const uint8_t *planeRows[4] = {};
        for (int64_t y = 0; y < Rows; ++y) {
            for (int k = 0; k < samples; ++k) {
                const int h = SubH(k);
                if (y % SubV(k) == 0) {
                    auto *r = const_cast<uint8_t *>(decoders[k]->DecompressTIFFRow());
                    if (!r) {
                        Undecodable();
                        return;
                    }
                    UndoPredictor16(r, (Width + h - 1) / h, 1);
                    planeRows[k] = r;
                }
                for (int64_t x = 0; x < shown; ++x)
                    std::memcpy(&FPixels[size_t((x * samples + k) * bytes)], planeRows[k] + x / h * bytes,
                                size_t(bytes));
            }
            FConverter.Put(FPixels.data(), X0, Row0 + y, shown);
            FProgress.Step();
        }
    }

    void DecodeJPEG(int64_t X0, int64_t Row0, bool Single) {
        TPxMemStream data(FData.data(), int64_t(FData.size()));
        std::optional<TPxMemStream> tables;
        if (!P.JPEGTables.empty())
            tables.emplace(P.JPEGTables.data(), int64_t(P.JPEGTables.size()));
        const bool raw = tables && P.Photometric == 2;
        // The JPEG reader leaves its findings in a record of its own: the page's stay as read.
        TIOParamsVals scratch;
        // CMYK comes back as stored: a page's ink counts up from 0, where a JPEG file's counts down.
        const bool ink = P.Photometric == 5;
        scratch.NativePixelFormat = ink;
        TProgressRecord progress;
        progress.Aborting = FProgress.Aborting;
        if (Single) {
            progress.OnProgress = FProgress.OnProgress;
            progress.Sender = FProgress.Sender;
        }
        TPxBitmap strip;
        try {
            ReadJPEGStream(data, tables ? &*tables : nullptr, strip, false, raw, false, progress, scratch);
        } catch (const EPxJpegException &e) {
            // Damaged tables or strip data: a failed page, like any other bad data.
            FProgress.Fail(e.Message());
            return;
        }
        if (FProgress.Aborted() || strip.IsEmpty())
            return;
        if (ink && strip.PixelFormat() == pxCMYK)
            for (int y = 0; y < strip.Height(); ++y) {
                auto *r = static_cast<uint8_t *>(strip.ScanLine(y));
                for (int x = 0; x < strip.Width() * 4; ++x)
                    r[x] = uint8_t(~r[x]);
            }
        if (strip.PixelFormat() != px24RGB)
            strip.ConvertTo(px24RGB);
        if (raw)
            for (int y = 0; y < strip.Height(); ++y) {
                auto *r = static_cast<uint8_t *>(strip.ScanLine(y));
                for (int x = 0; x < strip.Width(); ++x)
                    std::swap(r[3 * x], r[3 * x + 2]);
            }
        const int64_t w = std::min<int64_t>(strip.Width(), B.Width() - X0);
        const int64_t h = std::min<int64_t>(strip.Height(), B.Height() - Row0);
        if (w > 0 && h > 0 && B.PixelFormat() == px24RGB)
            strip.CopyRectInto(B, 0, 0, int(X0), int(Row0), int(w), int(h));
        if (!Single)
            FProgress.Step(int(h));
    }
};

void ReadOldJPEG(TPage &P, TPxBitmap &Bitmap, TStream &Stream, int64_t Base, TProgressRecord &Progress) {
    std::vector<uint8_t> data;
    if (!ReadBlock(Stream, Base, P.JPEGInterchange, P.JPEGInterchangeLength, data)) {
        Progress.Fail("The page's data lies outside the file");
        return;
    }
    TPxMemStream jpeg(data.data(), int64_t(data.size()));
    TIOParamsVals scratch;
    try {
        ReadJPEGStream(jpeg, nullptr, Bitmap, false, false, false, Progress, scratch);
    } catch (const EPxJpegException &e) {
        Progress.Fail(e.Message());
    }
}

// Whether the file can hold the page: no coding expands its data beyond a known ratio, so a page
// declared far larger than the bytes there is forged and is refused before anything is allocated.
bool WithinData(const TPage &P, int64_t DataBytes) {
    const int64_t rowBits = P.Width * P.Samples * P.Bits;
    if (P.Compression >= tcCCITTRLE && P.Compression <= tcCCITTFax4) // every fax row takes at least one bit
        return P.Height <= DataBytes * 8 + 64;
    int64_t ratio;
    switch (P.Compression) {
    case tcNone:
        ratio = 8; // generous: truncated files still show what they hold
        break;
    case tcPackBits:
        ratio = 64;
        break;
    case tcLZW:
        ratio = 4096;
        break;
    default:
        ratio = 2048; // JPEG and anything else
        break;
    }
    return (rowBits + 7) / 8 * P.Height <= DataBytes * ratio + 65536;
}

TPxPixelFormat ChooseFormat(const TPage &P, bool Native) {
    if (P.Samples == 1 && P.Bits == 1 && P.Photometric != 3)
        return px1g;
    if (!Native)
        return px24RGB;
    if (P.Samples == 1 && P.Bits <= 8 && P.Bits > 1 && P.Photometric == 3)
        return px8p;
    if (P.Samples == 1 && P.Bits == 8 && P.Photometric == 1)
        return px8g;
    if (P.Samples == 1 && P.Bits == 16 && P.Photometric == 1)
        return px16g;
    if (P.Samples == 4 && P.Bits == 8 && P.Photometric == 5)
        return pxCMYK;
    if (P.Samples == 3 && P.Bits == 16 && P.Photometric == 2)
        return pxRGB48;
    return px24RGB;
}

void ReadTags(TIFFTagEnvironment &Env, TPage &P, TIOParamsVals *Params, int PageCount, bool &BadBits) {
    P.Intel = Env.Intel;
    P.Width = GetTIFFTagInt(Env, tagImageWidth, 0);
    P.Height = GetTIFFTagInt(Env, tagImageLength, 0);
    P.Samples = int(std::clamp<int64_t>(GetTIFFTagInt(Env, tagSamplesPerPixel, 1), 0, 65535));
    const std::vector<int64_t> bits = GetTIFFTagArray(Env, tagBitsPerSample);
    P.Bits = bits.empty() ? 1 : int(bits[0]);
    BadBits = std::any_of(bits.begin(), bits.end(), [&](int64_t b) { return b != bits[0]; });
    const int64_t rps = GetTIFFTagInt(Env, tagRowsPerStrip, P.Height);
    P.RowsPerStrip = rps <= 0 || rps == 4294967295LL ? P.Height : rps;
    P.TileWidth = GetTIFFTagInt(Env, tagTileWidth, -1);
    P.TileLength = GetTIFFTagInt(Env, tagTileLength, -1);
    P.Photometric = int(GetTIFFTagInt(Env, tagPhotometric, 2));
    P.Planar = int(GetTIFFTagInt(Env, tagPlanarConfiguration, 1));
    if (P.Samples == 1) // one plane is the same in either arrangement
        P.Planar = 1;
    P.SampleFormat = int(GetTIFFTagInt(Env, tagSampleFormat, 1));
    P.Orientation = int(GetTIFFTagInt(Env, tagOrientation, 1));
    P.Compression = int(GetTIFFTagInt(Env, tagCompression, tcNone));
    P.StripOffsets = GetTIFFTagArray(Env, tagStripOffsets);
    P.StripCounts = GetTIFFTagArray(Env, tagStripByteCounts);
    P.TileOffsets = GetTIFFTagArray(Env, tagTileOffsets);
    P.TileCounts = GetTIFFTagArray(Env, tagTileByteCounts);
    P.Predictor = int(GetTIFFTagInt(Env, tagPredictor, 1));
    P.T4Options = int(GetTIFFTagInt(Env, tagT4Options, 0));
    P.FillOrder = int(GetTIFFTagInt(Env, tagFillOrder, 1));
    P.ExtraSamples = int(GetTIFFTagInt(Env, tagExtraSamples, 0));
    P.JPEGProcess = int(GetTIFFTagInt(Env, tagJPEGProc, 0));
    P.JPEGInterchange = GetTIFFTagInt(Env, tagJPEGInterchangeFormat, 0);
    P.JPEGInterchangeLength = GetTIFFTagInt(Env, tagJPEGInterchangeFormatLength, 0);
    GetTIFFTagString(Env, tagSoftware, P.Software);
    if (FindTIFFTag(Env, tagYCbCrSubSampling) >= 0) {
        P.SubH = int(GetTIFFTagElement(Env, tagYCbCrSubSampling, 0));
        P.SubV = int(GetTIFFTagElement(Env, tagYCbCrSubSampling, 1));
    }
    auto rationals = [&](int Tag, double *Out, int Count) { // kept at their defaults unless all are there
        const int at = FindTIFFTag(Env, Tag);
        if (at < 0 || Env.Entries[size_t(at)].Type != tiffRational || Env.Entries[size_t(at)].Count < uint32_t(Count))
            return;
        for (int i = 0; i < Count; ++i)
            Out[i] = GetTIFFTagRationalAt(Env, Tag, i);
    };
    rationals(tagYCbCrCoefficients, P.LumaWeights, 3);
    rationals(tagReferenceBlackWhite, P.BlackWhite, 6);
    // A bilevel page that claims RGB is a fax page without its photometric tag: white is zero.
    if (P.Samples == 1 && P.Bits == 1 && P.Compression >= tcNone && P.Compression <= tcCCITTFax4 && P.Photometric == 2)
        P.Photometric = 0;
    P.JPEGTables = GetTIFFTagData(Env, tagJPEGTables);
    if (P.Photometric == 3 || FindTIFFTag(Env, tagColorMap) >= 0) {
        const int entries = P.Bits >= 1 && P.Bits <= 8 ? 1 << P.Bits : 256;
        const std::vector<int64_t> map = GetTIFFTagArray(Env, tagColorMap);
        P.ColorMap.assign(256, TRGB{});
        if (map.size() >= size_t(entries) * 3) {
            for (int i = 0; i < entries; ++i)
                P.ColorMap[size_t(i)] = TRGB{uint8_t(map[size_t(2 * entries + i)] >> 8),
                                             uint8_t(map[size_t(entries + i)] >> 8), uint8_t(map[size_t(i)] >> 8)};
        } else {
            // No usable map: a grey ramp, so that the indexes still show.
            for (int i = 0; i < entries; ++i) {
                const auto g = uint8_t(entries > 1 ? i * 255 / (entries - 1) : 0);
                P.ColorMap[size_t(i)] = TRGB{g, g, g};
            }
        }
        P.ColorMap.resize(size_t(entries));
    }
    if (!Params)
        return;
    TIOParamsVals &p = *Params;
    const std::vector<uint8_t> iptc = GetTIFFTagData(Env, tagIPTC);
    p.IPTCInfo.Clear();
    if (!iptc.empty())
        p.IPTCInfo.LoadFromBuffer(iptc.data(), int64_t(iptc.size()));
    const std::vector<uint8_t> annotations = GetTIFFTagData(Env, tagImagingAnnotation);
    p.ImagingAnnotations.Clear();
    if (!annotations.empty())
        p.ImagingAnnotations.LoadFromTIFFData(annotations.data(), int64_t(annotations.size()));
    const std::vector<uint8_t> icc = GetTIFFTagData(Env, tagICCProfile);
    p.InputICCProfile.Clear();
    if (!icc.empty())
        p.InputICCProfile.LoadFromBuffer(icc.data(), int64_t(icc.size()));
    p.BitsPerSample = P.Bits;
    p.SamplesPerPixel = P.Samples;
    p.Width = int(std::min<int64_t>(P.Width, INT32_MAX));
    p.Height = int(std::min<int64_t>(P.Height, INT32_MAX));
    p.TIFFImageCount = PageCount;
    p.SetTIFFOrientation(P.Orientation);
    p.TIFFCompression = CompressionCode(P.Compression, P.T4Options);
    if (P.Photometric >= 0 && P.Photometric <= 6)
        p.TIFFPhotometric = P.Photometric;
    else if (P.Photometric == 8)
        p.TIFFPhotometric = 7;
    p.TIFFPlanarConfig = P.Planar;
    GetTIFFTagString(Env, tagDocumentName, p.TIFFDocumentName);
    GetTIFFTagString(Env, tagImageDescription, p.TIFFImageDescription);
    GetTIFFTagString(Env, tagPageName, p.TIFFPageName);
    p.TIFFPageNumber = int(GetTIFFTagElement(Env, tagPageNumber, 0));
    p.TIFFPageCount = int(GetTIFFTagElement(Env, tagPageNumber, 1));
    p.ColorMap = P.ColorMap;
    p.ColorMapCount = int(P.ColorMap.size());
    const double unit = GetTIFFTagInt(Env, tagResolutionUnit, 2) == 3 ? 2.54 : 1;
    const double xres = GetTIFFTagRational(Env, tagXResolution), yres = GetTIFFTagRational(Env, tagYResolution);
    const int dpiX = int(std::clamp(xres * unit, 0.0, 1e6)), dpiY = int(std::clamp(yres * unit, 0.0, 1e6));
    p.SetDPIX(dpiX ? dpiX : DefaultDPIX);
    p.SetDPIY(dpiY ? dpiY : DefaultDPIY);
    p.TIFFXPosition = int(std::clamp(GetTIFFTagRational(Env, tagXPosition) * unit, -1e9, 1e9));
    p.TIFFYPosition = int(std::clamp(GetTIFFTagRational(Env, tagYPosition) * unit, -1e9, 1e9));
}

} // namespace

namespace {
// Associated alpha (extra sample 1) stores colours already multiplied by their alpha; the bitmap
// keeps straight colours, as every other reader gives them.
void Unpremultiply(TPxBitmap &Bitmap, TPxBitmap &Alpha) {
    const TPxPixelFormat format = Bitmap.PixelFormat();
    const int channels = format == px24RGB ? 3 : format == px8g ? 1 : 0;
    if (channels == 0)
        return;
    for (int y = 0; y < Bitmap.Height(); ++y) {
        auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
        const auto *a = static_cast<const uint8_t *>(Alpha.ScanLine(y));
        for (int x = 0; x < Bitmap.Width(); ++x) {
            const int k = a[x];
            if (k == 255)
                continue;
            for (int c = 0; c < channels; ++c) {
                uint8_t &v = row[x * channels + c];
                v = k == 0 ? 0 : uint8_t(std::min(255, (v * 255 + k / 2) / k));
            }
        }
    }
}
} // namespace

void ReadTIFFStream(TPxBitmap *Bitmap, TStream &Stream, int &PageCount, bool ThumbnailMode, bool NoAlpha,
                    bool HeaderAtPosition, bool ParamsOnly, TProgressRecord &Progress, TIOParamsVals *Params) {
    PageCount = 0;
    const int64_t base = HeaderAtPosition ? Stream.Position() : 0;
    uint8_t head[8];
    if (Stream.Read(head, 8) != 8 || !((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'))) {
        Progress.Fail("No TIFF header");
        return;
    }
    TIFFTagEnvironment env;
    env.Intel = head[0] == 'I';
    env.Stream = &Stream;
    env.Base = base;
    const int64_t first = U32At(head, 4, env.Intel);
    if (first == 0)
        return;
    if (!ReadIFDChain(Params ? Params->TIFFImageIndex : -1, first, env, PageCount))
        return;

    if (Params) {
        // The EXIF data of the structure (its reader walks from the same header); the page's own tags
        // read next take precedence.
        Params->ResetEXIF();
        if (GetTIFFTagInt(env, tagExifIFD, 0) > 0) {
            const int64_t at = Stream.Position();
            Stream.SetPosition(base);
            LoadEXIFFromTIFFStream(Stream, *Params);
            Stream.SetPosition(at);
        }
    }
    TPage page;
    bool badBits = false;
    ReadTags(env, page, Params, PageCount, badBits);
    if (badBits) {
        Progress.Fail("The page's bits per sample are not supported");
        return;
    }
    if ((page.Width == 0 || page.Height == 0) && !ThumbnailMode) {
        Progress.Fail("The page has no width or no height");
        return;
    }
    if (page.Compression == tcLZW) {
        page.LZW = Params && Params->TIFFLZWDecoder ? Params->TIFFLZWDecoder : TIFFDecodeProc;
        if (!page.LZW) {
            Progress.Fail("No LZW decoder is installed");
            return;
        }
    }
    if (ParamsOnly || !Bitmap || !Params)
        return;
    switch (page.Compression) {
    case tcNone:
    case tcCCITTRLE:
    case tcCCITTFax3:
    case tcCCITTFax4:
    case tcLZW:
    case tcOldJPEG:
    case tcJPEG:
    case tcPackBits:
        break;
    default: // Deflate and the rest: said, rather than a load that ends with no reason
        Progress.Fail("The page's compression is not supported");
        return;
    }
    TIOParamsVals &params = *Params;
    TPxBitmap &bitmap = *Bitmap;
    TPxRowAccessScope access(bitmap, pxaWrite);
    if (page.Compression == tcOldJPEG && page.JPEGProcess < 2 && page.JPEGInterchange > 0) {
        ReadOldJPEG(page, bitmap, Stream, base, Progress);
        // The interchange stream knows the picture's size better than the page's tags.
        params.Width = bitmap.Width();
        params.Height = bitmap.Height();
    } else {
        if (page.Width <= 0 || page.Height <= 0 ||
            (ThumbnailMode && (page.Width > ThumbnailSide || page.Height > ThumbnailSide)) || page.Samples < 1 ||
            page.Bits < 1 || page.Bits > 16) {
            Progress.Fail("The page's size or samples are not supported");
            return;
        }
        try {
            pximage::CheckImageSize(page.Width, page.Height, 8);
            pximage::CheckImageSize(page.Width, 1, int64_t(page.Samples) * page.Bits);
            if (page.TileWidth > 0 && page.TileLength > 0)
                pximage::CheckImageSize(page.TileWidth, page.TileLength, int64_t(page.Samples) * page.Bits);
            if (!WithinData(page, Stream.Size() - base)) {
                Progress.Fail("The page's data lies outside the file");
                return;
            }
            const TPxPixelFormat format = ChooseFormat(page, params.NativePixelFormat);
            if (!Convertible(page, format)) {
                Progress.Fail("The page's colour layout is not supported");
                return;
            }
            bitmap.RemoveAlphaChannel();
            bitmap.Allocate(int(page.Width), int(page.Height), format);
            if (format == px8p) {
                for (size_t i = 0; i < page.ColorMap.size(); ++i)
                    bitmap.SetPaletteColor(int(i), PackRGB(page.ColorMap[i]));
            }
            // Missing or short strips leave rows as allocated: start from black, not from garbage.
            for (int y = 0; y < bitmap.Height(); ++y)
                std::memset(bitmap.ScanLine(y), 0, size_t(bitmap.RowLength()));
            TPxBitmap *alpha = nullptr;
            const bool hasAlpha = (page.Samples == 4 && (page.ExtraSamples == 2 || page.Photometric == 2)) ||
                                  (page.Samples == 2 && (page.Bits == 8 || page.Bits == 16));
            if (!NoAlpha && hasAlpha && format != pxCMYK) {
                alpha = bitmap.AlphaChannel();
                alpha->Fill(255);
            }
            TTIFFReader reader(page, bitmap, alpha, Stream, base, Progress);
            Progress.Counter = 0;
            if (page.TileOffsets.empty() && page.StripOffsets.empty()) {
                // Nothing says where the pixels are: no picture, rather than a black one.
                Progress.Fail("The page has no image data");
                return;
            }
            if (page.TileWidth > 0 || page.TileLength > 0) {
                if (!page.TileOffsets.empty())
                    reader.ReadTiles(page.TileOffsets, page.TileCounts);
                else
                    reader.ReadTiles(page.StripOffsets, page.StripCounts);
            } else if (!page.StripOffsets.empty()) {
                reader.ReadStrips();
            }
            if (alpha && page.ExtraSamples == 1)
                Unpremultiply(bitmap, *alpha);
            if (alpha)
                alpha->UpdateOpaqueFlag();
        } catch (const EPxImageLimit &e) {
            Progress.Fail(e.Message());
            return;
        }
    }
    if (params.TIFFEnableAdjustOrientation && !Progress.Aborted())
        ApplyEXIFOrientation(bitmap, page.Orientation);
}

int CountTIFFPages(TStream &Stream) {
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    int pages = 0;
    const int64_t start = Stream.Position();
    ReadTIFFStream(nullptr, Stream, pages, false, true, true, true, progress, nullptr);
    Stream.SetPosition(start);
    return pages;
}
