#include "image/core/bitmap/px_bitmap.h"
#include "image/core/meta/tiff_tags.h"
#include "image/core/proc/colour_reduce.h"
#include "image/core/proc/quantizer.h"
#include "image/core/util/utility.h"
#include "image/formats/color_row_converter.h"
#include "image/formats/exif_block.h"
#include "image/formats/fax_coding.h"
#include "image/formats/io_params.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/progress.h"
#include "image/formats/tiff_codec.h"
#include "image/formats/tiff_packbits.h"
#include "platform/core/byte_io.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int64_t StripBytes = 524288;

enum class TKind { WhiteIsZero, BlackIsZero, Palette, RGB, CMYK, YCbCr, Lab };

struct TEntry {
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint32_t Value = 0; // the value field, little-endian, or the position of the values
};

// The pending directory. Values that do not fit the entry go to the stream as they are added.
class TDirectory {
  public:
    TDirectory(TStream &Stream, bool &Abort) : S(Stream), FAbort(Abort) {}

    void Long(uint16_t Tag, uint32_t V) { FEntries[Tag] = {tiffLong, 1, V}; }
    void Short(uint16_t Tag, uint32_t V) { FEntries[Tag] = {tiffShort, 1, V & 0xFFFF}; }
    void Shorts(uint16_t Tag, const std::vector<uint32_t> &V) {
        if (V.size() <= 2) {
            FEntries[Tag] = {tiffShort, uint32_t(V.size()),
                             (V.empty() ? 0 : V[0] & 0xFFFF) | (V.size() > 1 ? V[1] << 16 : 0)};
            return;
        }
        TByteWriter b;
        for (uint32_t v : V)
            b.Le16(v);
        FEntries[Tag] = {tiffShort, uint32_t(V.size()), Put(b.Bytes)};
    }
    void Longs(uint16_t Tag, const std::vector<uint32_t> &V) {
        if (V.size() == 1) {
            Long(Tag, V[0]);
            return;
        }
        TByteWriter b;
        for (uint32_t v : V)
            b.Le32(v);
        FEntries[Tag] = {tiffLong, uint32_t(V.size()), Put(b.Bytes)};
    }
    void Rationals(uint16_t Tag, const double *V, int N) {
        TByteWriter b;
        for (int k = 0; k < N; ++k) {
            int32_t num, den;
            DoubleToTIFFRational(V[k], num, den);
            b.Le32(uint32_t(num));
            b.Le32(uint32_t(den));
        }
        FEntries[Tag] = {tiffRational, uint32_t(N), Put(b.Bytes)};
    }
    void Rational(uint16_t Tag, double V) { Rationals(Tag, &V, 1); }
    void ASCII(uint16_t Tag, const AnsiString &Text) {
        if (Text.empty())
            return;
        std::vector<uint8_t> b(Text.begin(), Text.end());
        b.push_back(0);
        Bytes(Tag, tiffAscii, b, uint32_t(b.size()));
    }
    void Bytes(uint16_t Tag, uint16_t Type, const std::vector<uint8_t> &B, uint32_t Count) {
        if (B.empty())
            return;
        if (B.size() <= 4) {
            FEntries[Tag] = {Type, Count, Le32At(B, 0)}; // the bytes in the value field
            return;
        }
        FEntries[Tag] = {Type, Count, Put(B)};
    }
    void Set(uint16_t Tag, const TEntry &E) { FEntries[Tag] = E; }

    // Writes the directory at the current position (made even); returns its position.
    uint32_t Write() {
        if (S.Position() % 2)
            Raw({0});
        const auto at = uint32_t(S.Position());
        TByteWriter b;
        b.Le16(uint32_t(FEntries.size()));
        for (const auto &[tag, e] : FEntries) {
            b.Le16(tag);
            b.Le16(e.Type);
            b.Le32(e.Count);
            b.Le32(e.Value);
        }
        b.Le32(0); // no next directory yet
        Raw(b.Bytes);
        return at;
    }

    void Raw(const std::vector<uint8_t> &B) {
        if (!B.empty() && S.Write(B.data(), int64_t(B.size())) != int64_t(B.size()))
            FAbort = true;
    }

  private:
    TStream &S;
    bool &FAbort;
    std::map<uint16_t, TEntry> FEntries;

    uint32_t Put(const std::vector<uint8_t> &B) {
        if (S.Position() % 2)
            Raw({0});
        const auto at = uint32_t(S.Position());
        Raw(B);
        return at;
    }
};

// The EXIF tags of the main directory and the EXIF directory (its position in the EXIF directory tag).
void WriteTIFFTags(TDirectory &Main, TStream &Stream, const TIOParamsVals &P, bool &Abort) {
    Main.ASCII(tagImageDescription, P.EXIFImageDescription);
    if (std::trunc(P.EXIFXResolution) != 0)
        Main.Rational(tagXResolution, std::trunc(P.EXIFXResolution));
    if (std::trunc(P.EXIFYResolution) != 0)
        Main.Rational(tagYResolution, std::trunc(P.EXIFYResolution));
    Main.Short(tagOrientation, uint32_t(P.TIFFOrientation));
    Main.Short(tagResolutionUnit, 2);
    Main.ASCII(tagSoftware, P.EXIFSoftware);
    Main.ASCII(tagMake, P.EXIFMake);
    Main.ASCII(tagModel, P.EXIFModel);
    Main.ASCII(tagDateTime, P.EXIFDateTime);
    Main.Rationals(tagWhitePoint, P.EXIFWhitePoint, 2);
    Main.Short(tagYCbCrPositioning, uint32_t(P.EXIFYCbCrPositioning));
    Main.Rationals(tagPrimaryChromaticities, P.EXIFPrimaryChromaticities, 6);
    Main.Rationals(tagYCbCrCoefficients, P.EXIFYCbCrCoefficients, 3);
    Main.Rationals(tagReferenceBlackWhite, P.EXIFReferenceBlackWhite, 6);
    Main.ASCII(tagCopyright, P.EXIFCopyright);

    TDirectory ex(Stream, Abort);
    ex.Rational(tagExposureTime, P.EXIFExposureTime);
    ex.Rational(tagFNumber, P.EXIFFNumber);
    ex.Short(tagExposureProgram, uint32_t(P.EXIFExposureProgram));
    ex.Shorts(tagISOSpeedRatings, {uint32_t(P.EXIFISOSpeedRatings[0]), uint32_t(P.EXIFISOSpeedRatings[1])});
    auto version = [&](uint16_t Tag, const AnsiString &Text) {
        const AnsiString v = Text.substr(0, 4);
        ex.Bytes(Tag, tiffUndefined, std::vector<uint8_t>(v.begin(), v.end()), uint32_t(v.size()));
    };
    version(tagExifVersion, P.EXIFExifVersion);
    ex.ASCII(tagDateTimeOriginal, P.EXIFDateTimeOriginal);
    ex.ASCII(tagDateTimeDigitized, P.EXIFDateTimeDigitized);
    const double rationals[] = {P.EXIFCompressedBitsPerPixel, P.EXIFShutterSpeedValue, P.EXIFApertureValue,
                                P.EXIFBrightnessValue,        P.EXIFExposureBiasValue, P.EXIFMaxApertureValue,
                                P.EXIFSubjectDistance};
    const uint16_t rationalTags[] = {tagCompressedBitsPerPixel, tagShutterSpeedValue, tagApertureValue,
                                     tagBrightnessValue,        tagExposureBiasValue, tagMaxApertureValue,
                                     tagSubjectDistance};
    for (int i = 0; i < 7; ++i)
        ex.Rational(rationalTags[i], rationals[i]);
    ex.Short(tagMeteringMode, uint32_t(P.EXIFMeteringMode));
    ex.Short(tagLightSource, uint32_t(P.EXIFLightSource));
    ex.Short(tagFlash, uint32_t(P.EXIFFlash));
    ex.Rational(tagFocalLength, P.EXIFFocalLength);
    ex.ASCII(tagSubsecTime, P.EXIFSubsecTime);
    ex.ASCII(tagSubsecTimeOriginal, P.EXIFSubsecTimeOriginal);
    ex.ASCII(tagSubsecTimeDigitized, P.EXIFSubsecTimeDigitized);
    version(tagFlashpixVersion, P.EXIFFlashPixVersion);
    ex.Short(tagColorSpace, uint32_t(P.EXIFColorSpace));
    ex.Short(tagPixelXDimension, uint32_t(P.EXIFExifImageWidth));
    ex.Short(tagPixelYDimension, uint32_t(P.EXIFExifImageHeight));
    ex.ASCII(tagRelatedSoundFile, P.EXIFRelatedSoundFile);
    ex.Rational(tagFocalPlaneXResolution, P.EXIFFocalPlaneXResolution);
    ex.Rational(tagFocalPlaneYResolution, P.EXIFFocalPlaneYResolution);
    ex.Short(tagFocalPlaneResolutionUnit, uint32_t(P.EXIFFocalPlaneResolutionUnit));
    ex.Rational(tagExposureIndex, P.EXIFExposureIndex);
    ex.Short(tagSensingMethod, uint32_t(P.EXIFSensingMethod));
    ex.Short(tagFileSource, uint32_t(P.EXIFFileSource));
    ex.Short(tagSceneType, uint32_t(P.EXIFSceneType));
    if (!P.EXIFUserComment.empty()) {
        AnsiString code = P.EXIFUserCommentCode;
        code.resize(8, '\0');
        ex.ASCII(tagUserComment, code + P.EXIFUserComment);
    }
    // The maker note block: its offsets count from its own start, so they move by its position.
    TMemoryStream &note = *P.EXIFMakerNote->Data();
    if (note.Size() >= 12) {
        std::vector<uint8_t> b(static_cast<const uint8_t *>(note.Memory()),
                               static_cast<const uint8_t *>(note.Memory()) + note.Size());
        if (Stream.Position() % 2)
            ex.Raw({0});
        const auto at = uint32_t(Stream.Position());
        RelocateTagBlock(b, at);
        ex.Raw(b);
        ex.Set(tagMakerNote, TEntry{tiffUndefined, uint32_t(b.size()), at});
    }
    Main.Long(tagExifIFD, ex.Write());
}

struct TWriter {
    TWriter(TIOParamsVals &P, TProgressRecord &R) : Params(P), Progress(R) {}
    TIOParamsVals &Params;
    TProgressRecord &Progress;
    bool Abort = false;
    int Compression = tcNone;
    bool Predictor = false;
    bool T4TwoD = false;
    TKind Kind = TKind::RGB;
    int Bits = 8;
    // RGB rows carry a fourth, unassociated alpha sample.
    bool Alpha = false;
    std::vector<TRGB> Palette;
    std::unique_ptr<TPxQuantizer> Quantizer;
    TTIFFEncodeProc LZW = nullptr;
};

} // namespace

namespace {

// Row Y of the image as the file stores it (before compression).
void StoredRow(TWriter &W, TPxBitmap &B, int Y, std::vector<uint8_t> &Out) {
    const int w = B.Width();
    const auto *row = static_cast<const uint8_t *>(B.ScanLine(Y));
    switch (B.PixelFormat()) {
    case px1g:
        Out.assign(row, row + (w + 7) / 8);
        if (W.Kind == TKind::WhiteIsZero)
            for (uint8_t &b : Out)
                b = uint8_t(~b);
        return;
    case pxRGB48:
        Out.assign(row, row + size_t(w) * 6);
        return;
    default:
        break;
    }
    if (W.Kind == TKind::CMYK) {
        // The converter counts ink down from 255; TIFF counts it up from 0.
        Out.resize(size_t(w) * 4);
        ColorRowConverter(const_cast<uint8_t *>(row), crkBGR, Out.data(), crkCMYK, w, nullptr);
        for (uint8_t &v : Out)
            v = uint8_t(255 - v);
        return;
    }
    if (W.Kind == TKind::Lab) {
        Out.resize(size_t(w) * 3);
        ColorRowConverter(const_cast<uint8_t *>(row), crkBGR, Out.data(), crkCIELab, w, nullptr);
        return;
    }
    if (W.Kind == TKind::BlackIsZero || W.Kind == TKind::Palette) {
        const int bits = W.Bits;
        Out.assign(size_t((int64_t(w) * bits + 7) / 8), 0);
        for (int x = 0; x < w; ++x) {
            const uint8_t *p = row + 3 * x;
            const int i = std::max(0, W.Quantizer->RGBToIndex(uint32_t(p[2]) << 16 | p[1] << 8 | p[0]));
            if (bits == 8)
                Out[size_t(x)] = uint8_t(i);
            else if (bits == 16)
                Out[size_t(2 * x)] = 0, Out[size_t(2 * x + 1)] = uint8_t(i); // i x 256, little-endian
            else
                for (int k = 0; k < bits; ++k)
                    if (i >> (bits - 1 - k) & 1) {
                        const int64_t bit = int64_t(x) * bits + k;
                        Out[size_t(bit >> 3)] |= uint8_t(0x80 >> (bit & 7));
                    }
        }
        return;
    }
    const size_t n = W.Alpha ? 4 : 3;
    const auto *alpha = W.Alpha ? static_cast<const uint8_t *>(B.AlphaChannel()->ScanLine(Y)) : nullptr;
    Out.resize(size_t(w) * n);
    for (int x = 0; x < w; ++x) {
        uint8_t *o = &Out[size_t(x) * n];
        o[0] = row[3 * x + 2], o[1] = row[3 * x + 1], o[2] = row[3 * x];
        if (alpha)
            o[3] = alpha[x];
    }
    if (W.Predictor)
        for (size_t i = Out.size(); i-- > n;)
            Out[i] = uint8_t(Out[i] - Out[i - n]);
}

// The coders of one strip.
struct TStripCoder {
    TWriter &W;
    TStream &S;
    TTIFFLZWEncoderState LZW;
    std::vector<uint8_t> Reference;
    int PendingBits = 0;
    uint8_t PendingByte = 0;

    void Row(const std::vector<uint8_t> &R, int Width) {
        switch (W.Compression) {
        case tcCCITTRLE:
            CCITTEncodeRowMH(R.data(), Width, &S, W.Abort);
            break;
        case tcCCITTFax3:
            if (W.T4TwoD)
                CCITTEncodeRowG3_2D(R.data(), Width, &S, W.Abort, Reference, PendingBits, PendingByte);
            else
                CCITTEncodeRowG3(R.data(), Width, &S, W.Abort, PendingBits, PendingByte);
            break;
        case tcCCITTFax4:
            CCITTEncodeRowG4(R.data(), Width, &S, W.Abort, Reference, PendingBits, PendingByte);
            break;
        case tcLZW:
            W.LZW(R.data(), int64_t(R.size()), &S, LZW);
            break;
        case tcPackBits:
            PackBitsEncode(R.data(), int64_t(R.size()), &S, W.Abort);
            break;
        default:
            if (S.Write(R.data(), int64_t(R.size())) != int64_t(R.size()))
                W.Abort = true;
            break;
        }
    }

    void FinishTIFFStrip(int Width) {
        switch (W.Compression) {
        case tcCCITTFax3:
            if (W.T4TwoD)
                CCITTEncodeRowG3_2D(nullptr, Width, &S, W.Abort, Reference, PendingBits, PendingByte);
            else
                CCITTEncodeRowG3(nullptr, Width, &S, W.Abort, PendingBits, PendingByte);
            break;
        case tcCCITTFax4:
            CCITTEncodeRowG4(nullptr, Width, &S, W.Abort, Reference, PendingBits, PendingByte);
            break;
        case tcLZW:
            if (LZW)
                W.LZW(nullptr, 0, &S, LZW);
            break;
        default:
            break;
        }
        Reference.clear();
        PendingBits = 0, PendingByte = 0;
    }
};

void WriteTIFFImage(TStream &S, TPxBitmap &B, TDirectory &Dir, TWriter &W) {
    const int h = B.Height(), w = B.Width();
    if (W.Compression == tcJPEG) {
        TIOParamsVals jpeg;
        jpeg.JPEGQuality = W.Params.TIFFJPEGQuality;
        jpeg.JPEGColorSpace = W.Params.TIFFJPEGColorSpace;
        const auto at = uint32_t(S.Position());
        WriteJPEGStream(S, B, jpeg, W.Progress);
        Dir.Long(tagRowsPerStrip, uint32_t(h));
        Dir.Long(tagStripOffsets, at);
        Dir.Long(tagStripByteCounts, uint32_t(S.Position() - at));
        return;
    }
    const int64_t rowLength = B.RowLength();
    const int strips = int(std::clamp<int64_t>(int64_t(h) * rowLength / StripBytes, 1, std::max(h, 1)));
    const int rowsPerStrip = std::max(1, h / strips);
    std::vector<uint32_t> offsets, counts;
    std::vector<uint8_t> row;
    TStripCoder coder{W, S, {}, {}, 0, 0};
    int64_t start = S.Position();
    for (int y = 0; y < h; ++y) {
        if (W.Progress.OnProgress)
            W.Progress.OnProgress(W.Progress.Sender, int(int64_t(y) * 100 / h));
        StoredRow(W, B, y, row);
        coder.Row(row, w);
        if (W.Abort || W.Progress.Aborted()) {
            W.Abort = true;
            return;
        }
        if ((y + 1) % rowsPerStrip == 0 || y + 1 == h) {
            coder.FinishTIFFStrip(w);
            offsets.push_back(uint32_t(start));
            counts.push_back(uint32_t(S.Position() - start));
            start = S.Position();
        }
    }
    Dir.Long(tagRowsPerStrip, uint32_t(rowsPerStrip));
    Dir.Longs(tagStripOffsets, offsets);
    Dir.Longs(tagStripByteCounts, counts);
}

} // namespace

void DoubleToTIFFRational(double Value, int32_t &Numerator, int32_t &Denominator) {
    double d = 1000000;
    while (d >= 1 && d * std::fabs(Value) > 2147483640.0)
        d /= 10;
    if (d < 1 || !std::isfinite(Value)) {
        Numerator = 0, Denominator = 0;
        return;
    }
    Numerator = int32_t(std::nearbyint(d * Value));
    Denominator = int32_t(d);
}

int WriteTIFFStream(TStream &Stream, TPxBitmap *Bitmap, TProgressRecord &Progress, TIOParamsVals &Params) {
    TWriter w(Params, Progress);
    std::unique_ptr<TPxBitmap> temp;
    TPxBitmap *bmp = Bitmap;
    auto copyAs = [&](TPxPixelFormat Format) {
        auto copy = std::make_unique<TPxBitmap>();
        copy->Assign(bmp);
        copy->ConvertTo(Format);
        temp = std::move(copy);
        bmp = temp.get();
    };
    int &bits = Params.BitsPerSample, &spp = Params.SamplesPerPixel, &phot = Params.TIFFPhotometric;
    if (bmp && !bmp->IsEmpty()) {
        // Depths no layout here has: one sample goes to 8 bits, anything else to 8-bit colour.
        if (spp < 1 || bits < 1)
            spp = 3, bits = 8;
        if (spp == 1 && bits > 8 && bits != 16)
            bits = 8;
        if (!(bits == 1 && spp == 1)) {
            if (bmp->PixelFormat() != px24RGB && bmp->PixelFormat() != pxRGB48)
                copyAs(px24RGB);
        } else if (bmp->PixelFormat() != px1g) {
            if (bmp->PixelFormat() != px24RGB)
                copyAs(px24RGB);
            TRGB c0, c1;
            if (auto two = TwoColorsTo1Bit(*bmp, c0, c1)) {
                temp = std::move(two);
                bmp = temp.get();
            } else {
                copyAs(px1g);
            }
        }
        if (spp == 1 && ((bits >= 2 && bits <= 8) || bits == 16)) {
            if (bmp->PixelFormat() != px24RGB)
                copyAs(px24RGB);
            w.Palette.assign(256, TRGB{});
            w.Quantizer = std::make_unique<TPxQuantizer>(*bmp, w.Palette.data(), std::min(1 << bits, 256));
            if (Params.TIFFCompression != 5 && Params.TIFFCompression != 8)
                Params.TIFFCompression = 0;
            if (bmp->AllGray()) {
                phot = 1;
            } else {
                phot = 3;
                if (bits == 16)
                    bits = 8;
            }
        }
        if (phot == 3 && spp > 1)
            phot = 2;
        if (bmp->PixelFormat() == pxRGB48)
            spp = 3, bits = 16, phot = 2;
        else if (spp > 1 && bits != 8)
            spp = 3, bits = 8, phot = 2; // only 8-bit samples are written from 24-bit pictures
        if ((phot == 0 || phot == 1) && spp == 3 && bits == 8)
            phot = 2;
        if (phot == 2 && spp == 1 && bits == 1)
            phot = 1;
        if (phot == 6 && Params.TIFFCompression != 7)
            phot = 2;
        if (phot == 2 && spp != 3)
            spp = 3;
    }
    if (bmp && bmp->PixelFormat() == px24RGB && !w.Quantizer && (phot == 0 || phot == 1 || phot == 3))
        phot = 2, spp = 3, bits = 8; // grey and palette rows come from the quantizer only
    w.Kind = phot == 0 || phot == 1 ? TKind::BlackIsZero
             : phot == 3            ? TKind::Palette
             : phot == 5            ? TKind::CMYK
             : phot == 7            ? TKind::Lab
                                    : TKind::RGB;
    if (w.Kind == TKind::CMYK)
        spp = 4;
    if (w.Kind == TKind::Palette && !w.Quantizer)
        w.Kind = TKind::BlackIsZero; // a bilevel picture has no palette to write
    w.Bits = bits;
    switch (Params.TIFFCompression) {
    case 1:
    case 2:
    case 3:
    case 4:
        w.Compression = Params.TIFFCompression == 1   ? tcCCITTRLE
                        : Params.TIFFCompression == 4 ? tcCCITTFax4
                                                      : tcCCITTFax3;
        w.T4TwoD = Params.TIFFCompression == 3;
        w.Kind = TKind::WhiteIsZero;
        break;
    case 5:
        w.LZW = Params.TIFFLZWEncoder ? Params.TIFFLZWEncoder : TIFFEncodeProc;
        w.Compression = w.LZW ? tcLZW : tcNone;
        w.Predictor = w.LZW != nullptr;
        break;
    case 7:
        w.Compression = tcJPEG;
        switch (Params.TIFFJPEGColorSpace) {
        case jpegGrey:
            w.Kind = TKind::BlackIsZero;
            break;
        case jpegYCbCr:
            w.Kind = TKind::YCbCr;
            break;
        case jpegCMYK:
            w.Kind = TKind::CMYK;
            break;
        default:
            w.Kind = TKind::RGB;
            break;
        }
        break;
    case 8:
        w.Compression = tcPackBits;
        break;
    default:
        w.Compression = tcNone;
        break;
    }
    const bool ccitt = w.Compression >= tcCCITTRLE && w.Compression <= tcCCITTFax4;
    // Bilevel pictures are not JPEG coded: they go uncompressed.
    if (bmp && w.Compression == tcJPEG && bmp->PixelFormat() == px1g) {
        w.Compression = tcNone;
        w.Kind = TKind::BlackIsZero;
    }
    if (bmp && ccitt && bmp->PixelFormat() != px1g) {
        w.Compression = tcNone;
        w.Kind = TKind::BlackIsZero;
    }
    if (w.Compression == tcJPEG && bmp && bmp->PixelFormat() != px24RGB && bmp->PixelFormat() != px1g)
        copyAs(px24RGB);
    if (w.Compression == tcJPEG && bmp && bmp->PixelFormat() == px24RGB) {
        // The JPEG strip carries its own samples: grey, YCbCr, RGB or CMYK.
        spp = w.Kind == TKind::BlackIsZero ? 1 : w.Kind == TKind::CMYK ? 4 : 3;
        bits = 8;
        w.Bits = 8;
    }
    // Grey and palette rows of a colour picture come from the quantizer; without one they are RGB.
    if (bmp && bmp->PixelFormat() == px24RGB && w.Compression != tcJPEG && !w.Quantizer &&
        (w.Kind == TKind::BlackIsZero || w.Kind == TKind::Palette || w.Kind == TKind::WhiteIsZero)) {
        w.Kind = TKind::RGB;
        phot = 2, spp = 3, bits = w.Bits = 8;
    }
    w.Predictor = w.Predictor && bits == 8 && spp == 3 && w.Kind == TKind::RGB && bmp &&
                  bmp->PixelFormat() == px24RGB && w.Compression == tcLZW;
    // A picture with transparency keeps it (unassociated, as the bitmap holds straight colours).
    w.Alpha = bmp && bmp->PixelFormat() == px24RGB && bmp->HasAlphaChannel() && w.Kind == TKind::RGB &&
              (w.Compression == tcNone || w.Compression == tcLZW || w.Compression == tcPackBits);
    if (w.Alpha)
        spp = 4;

    const int64_t start = Stream.Position();
    TDirectory dir(Stream, w.Abort);
    dir.Raw(std::vector<uint8_t>(8, 0));
    if (Params.EXIFPresent) {
        WriteTIFFTags(dir, Stream, Params, w.Abort);
    } else {
        dir.ASCII(tagImageDescription, Params.TIFFImageDescription);
        // A resolution of 0 is not valid TIFF: the library's default stands in for a record without one.
        dir.Rational(tagXResolution, Params.DpiX > 0 ? Params.DpiX : DefaultDPIX);
        dir.Rational(tagYResolution, Params.DpiY > 0 ? Params.DpiY : DefaultDPIY);
        dir.Short(tagResolutionUnit, 2);
    }
    if (bmp && !bmp->IsEmpty()) {
        TPxBitmap &b = *bmp;
        const TPxPixelFormat f = b.PixelFormat();
        dir.Long(tagImageWidth, uint32_t(b.Width()));
        dir.Long(tagImageLength, uint32_t(b.Height()));
        int samples;
        if (f == px1g) {
            dir.Short(tagBitsPerSample, 1);
            samples = 1;
        } else if (f == pxRGB48) {
            dir.Shorts(tagBitsPerSample, {16, 16, 16});
            samples = 3;
        } else if (w.Kind == TKind::BlackIsZero || w.Kind == TKind::Palette) {
            dir.Short(tagBitsPerSample, uint32_t(bits));
            samples = 1;
        } else if (w.Kind == TKind::CMYK) {
            dir.Shorts(tagBitsPerSample, {8, 8, 8, 8});
            samples = 4;
        } else if (w.Alpha) {
            dir.Shorts(tagBitsPerSample, {8, 8, 8, 8});
            samples = 4;
        } else {
            dir.Shorts(tagBitsPerSample, {8, 8, 8});
            samples = 3;
        }
        dir.Short(tagCompression, uint32_t(w.Compression));
        if (f == px1g)
            dir.Short(tagPhotometric, w.Kind == TKind::WhiteIsZero ? 0 : 1);
        else
            dir.Short(tagPhotometric, w.Kind == TKind::BlackIsZero ? 1
                                      : w.Kind == TKind::Palette   ? 3
                                      : w.Kind == TKind::CMYK      ? 5
                                      : w.Kind == TKind::YCbCr     ? 6
                                      : w.Kind == TKind::Lab       ? 8
                                                                   : 2);
        dir.ASCII(tagDocumentName, Params.TIFFDocumentName);
        if (w.Compression >= tcCCITTRLE && w.Compression <= tcCCITTFax4) {
            dir.Short(tagFillOrder, 1);
            dir.Short(tagPlanarConfiguration, 1);
            dir.Short(tagCleanFaxData, 0);
        }
        {
            TPxRowAccessScope access(b, pxaRead);
            WriteTIFFImage(Stream, b, dir, w);
        }
        if (w.Abort || Progress.Aborted()) {
            Progress.Abort();
            return 1;
        }
        dir.Short(tagSamplesPerPixel, uint32_t(samples));
        if (w.Alpha)
            dir.Short(tagExtraSamples, 2);
        if (w.Predictor)
            dir.Short(tagPredictor, 2);
        dir.ASCII(tagPageName, Params.TIFFPageName);
        if (Params.TIFFXPosition)
            dir.Rational(tagXPosition, std::nearbyint(Params.TIFFXPosition * 10000.0) / 10000);
        if (Params.TIFFYPosition)
            dir.Rational(tagYPosition, std::nearbyint(Params.TIFFYPosition * 10000.0) / 10000);
        if (w.Compression == tcCCITTFax3)
            dir.Long(tagT4Options, w.T4TwoD ? 1 : 0);
        if (w.Compression == tcCCITTFax3 || w.Compression == tcCCITTFax4)
            dir.Long(tagT6Options, 0);
        dir.Long(tagNewSubfileType, 0);
        if (w.Kind == TKind::Palette) {
            const int n = 1 << bits;
            std::vector<uint32_t> map(size_t(n) * 3, 0);
            for (int i = 0; i < n && i < 256; ++i) {
                // 255 becomes 65535, so that readers that scale the values see full intensity
                map[size_t(i)] = uint32_t(w.Palette[size_t(i)].r) * 257;
                map[size_t(n + i)] = uint32_t(w.Palette[size_t(i)].g) * 257;
                map[size_t(2 * n + i)] = uint32_t(w.Palette[size_t(i)].b) * 257;
            }
            dir.Shorts(tagColorMap, map);
        }
        dir.Shorts(tagPageNumber, {uint32_t(Params.TIFFPageNumber), uint32_t(Params.TIFFPageCount)});
        const std::vector<uint8_t> annotations = Params.ImagingAnnotations.SaveToTIFFData();
        dir.Bytes(tagImagingAnnotation, 1, annotations, uint32_t(annotations.size()));
        if (const int icc = Params.InputICCProfile.Length(); icc > 0)
            dir.Bytes(tagICCProfile, 7,
                      std::vector<uint8_t>(Params.InputICCProfile.Profile(), Params.InputICCProfile.Profile() + icc),
                      uint32_t(icc));
        std::vector<uint8_t> iptc = Params.IPTCInfo.SaveToBuffer(false);
        if (!iptc.empty()) {
            const auto longs = uint32_t((iptc.size() + 3) / 4);
            iptc.resize(size_t(longs) * 4, 0);
            dir.Bytes(tagIPTC, 4, iptc, longs);
        }
    }
    const uint32_t at = dir.Write();
    const int64_t end = Stream.Position();
    Stream.SetPosition(start);
    dir.Raw({'I', 'I', 42, 0, uint8_t(at), uint8_t(at >> 8), uint8_t(at >> 16), uint8_t(at >> 24)});
    Stream.SetPosition(end);
    if (w.Abort)
        Progress.Abort();
    return 1;
}
