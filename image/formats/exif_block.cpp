#include "image/formats/exif_block.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/meta/tiff_tags.h"
#include "image/core/proc/geometry.h"
#include "image/core/util/utility.h"
#include "image/formats/io_params.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/progress.h"
#include "platform/core/byte_io.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr int MaxThumbnailSide = 300;

void ReadRationals(const TIFFTagEnvironment &Env, int Tag, double *Out, int Count) {
    for (int i = 0; i < Count; ++i)
        Out[i] = GetTIFFTagRationalAt(Env, Tag, i);
}

// Rationals are stored as two LONGs; a signed type reads its numerator as signed already.
double Rational(const TIFFTagEnvironment &Env, int Tag) { return GetTIFFTagRational(Env, Tag); }

// The JPEG thumbnail of directory 1, when it decodes and is at most 300 x 300 pixels.
void ReadThumbnail(TIFFTagEnvironment &Env, int64_t FirstOffset, TPxBitmap &Thumbnail) {
    int pages = 0;
    if (!ReadIFDChain(1, FirstOffset, Env, pages))
        return;
    const int64_t offset = GetTIFFTagInt(Env, tagJPEGInterchangeFormat, 0);
    const int64_t length = GetTIFFTagInt(Env, tagJPEGInterchangeFormatLength, 0);
    if (offset <= 0 || length <= 0 || Env.Base + offset > Env.Stream->Size() - length)
        return;
    TMemoryStream data;
    data.SetSize(length);
    Env.Stream->Seek(Env.Base + offset, soBeginning);
    if (Env.Stream->Read(data.Memory(), length) != length)
        return;
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    TIOParamsVals params;
    TPxBitmap bitmap;
    data.SetPosition(0);
    ReadJPEGStream(data, nullptr, bitmap, false, false, true, progress, params);
    if (aborting || params.Width <= 0 || params.Height <= 0 || params.Width > MaxThumbnailSide ||
        params.Height > MaxThumbnailSide)
        return;
    data.SetPosition(0);
    ReadJPEGStream(data, nullptr, bitmap, false, false, false, progress, params);
    if (!aborting)
        bitmap.MoveContentTo(Thumbnail);
}

// Reads the TIFF structure whose header is at Base of Stream into Params. False when there is no
// readable header and main directory.
bool ReadEXIFStructure(TStream &Stream, int64_t Base, TIOParamsVals &Params, bool WithThumbnail) {
    uint8_t head[8];
    if (Base < 0 || Base > Stream.Size() - 8)
        return false;
    Stream.Seek(Base, soBeginning);
    if (Stream.Read(head, 8) != 8)
        return false;
    const bool intel = head[0] == 'I' && head[1] == 'I';
    if (!intel && !(head[0] == 'M' && head[1] == 'M'))
        return false;
    TIFFTagEnvironment env;
    env.Intel = intel;
    env.Stream = &Stream;
    env.Base = Base;
    const int64_t first = U32At(head, 4, intel);
    int pages = 0;
    if (!ReadIFDChain(0, first, env, pages))
        return false;

    TIOParamsVals &p = Params;
    GetTIFFTagString(env, tagImageDescription, p.EXIFImageDescription);
    GetTIFFTagString(env, tagMake, p.EXIFMake);
    GetTIFFTagString(env, tagModel, p.EXIFModel);
    p.SetEXIFOrientation(int(GetTIFFTagInt(env, tagOrientation, 1)));
    p.SetEXIFXResolution(Rational(env, tagXResolution));
    p.SetEXIFYResolution(Rational(env, tagYResolution));
    p.EXIFResolutionUnit = int(GetTIFFTagInt(env, tagResolutionUnit, 0));
    GetTIFFTagString(env, tagSoftware, p.EXIFSoftware);
    GetTIFFTagString(env, tagDateTime, p.EXIFDateTime);
    ReadRationals(env, tagWhitePoint, p.EXIFWhitePoint, 2);
    ReadRationals(env, tagPrimaryChromaticities, p.EXIFPrimaryChromaticities, 6);
    ReadRationals(env, tagYCbCrCoefficients, p.EXIFYCbCrCoefficients, 3);
    p.EXIFYCbCrPositioning = int(GetTIFFTagInt(env, tagYCbCrPositioning, 0));
    ReadRationals(env, tagReferenceBlackWhite, p.EXIFReferenceBlackWhite, 6);
    GetTIFFTagString(env, tagCopyright, p.EXIFCopyright);

    const int64_t exifOffset = GetTIFFTagInt(env, tagExifIFD, 0);
    TIFFTagEnvironment ex;
    ex.Intel = intel;
    ex.Stream = &Stream;
    ex.Base = Base;
    if (exifOffset > 0 && ReadTIFFDirectory(ex, exifOffset)) {
        p.EXIFExposureTime = Rational(ex, tagExposureTime);
        p.EXIFFNumber = Rational(ex, tagFNumber);
        p.EXIFExposureProgram = int(GetTIFFTagInt(ex, tagExposureProgram, 0));
        p.EXIFISOSpeedRatings[0] = int(GetTIFFTagElement(ex, tagISOSpeedRatings, 0));
        p.EXIFISOSpeedRatings[1] = int(GetTIFFTagElement(ex, tagISOSpeedRatings, 1));
        GetTIFFTagInlineString(ex, tagExifVersion, p.EXIFExifVersion);
        GetTIFFTagString(ex, tagDateTimeOriginal, p.EXIFDateTimeOriginal);
        GetTIFFTagString(ex, tagDateTimeDigitized, p.EXIFDateTimeDigitized);
        p.EXIFCompressedBitsPerPixel = Rational(ex, tagCompressedBitsPerPixel);
        p.EXIFShutterSpeedValue = Rational(ex, tagShutterSpeedValue);
        p.EXIFApertureValue = Rational(ex, tagApertureValue);
        p.EXIFBrightnessValue = Rational(ex, tagBrightnessValue);
        p.EXIFExposureBiasValue = Rational(ex, tagExposureBiasValue);
        p.EXIFMaxApertureValue = Rational(ex, tagMaxApertureValue);
        p.EXIFSubjectDistance = Rational(ex, tagSubjectDistance);
        p.EXIFMeteringMode = int(GetTIFFTagInt(ex, tagMeteringMode, 0));
        p.EXIFLightSource = int(GetTIFFTagInt(ex, tagLightSource, 0));
        p.EXIFFlash = int(GetTIFFTagInt(ex, tagFlash, 0));
        p.EXIFFocalLength = Rational(ex, tagFocalLength);
        GetTIFFTagString(ex, tagSubsecTime, p.EXIFSubsecTime);
        GetTIFFTagString(ex, tagSubsecTimeOriginal, p.EXIFSubsecTimeOriginal);
        GetTIFFTagString(ex, tagSubsecTimeDigitized, p.EXIFSubsecTimeDigitized);
        GetTIFFTagInlineString(ex, tagFlashpixVersion, p.EXIFFlashPixVersion);
        p.EXIFColorSpace = int(GetTIFFTagInt(ex, tagColorSpace, 0));
        p.EXIFExifImageWidth = int(GetTIFFTagInt(ex, tagPixelXDimension, 0));
        p.EXIFExifImageHeight = int(GetTIFFTagInt(ex, tagPixelYDimension, 0));
        GetTIFFTagString(ex, tagRelatedSoundFile, p.EXIFRelatedSoundFile);
        p.EXIFFocalPlaneXResolution = Rational(ex, tagFocalPlaneXResolution);
        p.EXIFFocalPlaneYResolution = Rational(ex, tagFocalPlaneYResolution);
        p.EXIFFocalPlaneResolutionUnit = int(GetTIFFTagInt(ex, tagFocalPlaneResolutionUnit, 0));
        p.EXIFExposureIndex = Rational(ex, tagExposureIndex);
        p.EXIFSensingMethod = int(GetTIFFTagInt(ex, tagSensingMethod, 0));
        p.EXIFFileSource = int(GetTIFFTagInt(ex, tagFileSource, 0));
        p.EXIFSceneType = int(GetTIFFTagInt(ex, tagSceneType, 0));
        // The comment is UNDEFINED data, not a terminated string: its 8-byte code, then the text.
        std::vector<uint8_t> comment = GetTIFFTagData(ex, tagUserComment);
        while (!comment.empty() && (comment.back() == 0 || comment.back() == ' '))
            comment.pop_back();
        if (comment.size() > 8) {
            p.EXIFUserCommentCode.assign(comment.begin(), comment.begin() + 8);
            p.EXIFUserComment.assign(comment.begin() + 8, comment.end());
        }
        CopyMakerNoteToTags(ex, tagMakerNote, *p.EXIFMakerNote);
    }
    if (WithThumbnail && p.EXIFThumbnail)
        ReadThumbnail(env, first, *p.EXIFThumbnail);
    return true;
}

// Reads the structure at Base into a scratch record and takes its EXIF fields over into Params.
void LoadInto(TStream &Stream, int64_t Base, TIOParamsVals &Params) {
    // No owner: the scratch record's setters must not reach the attached view.
    TIOParamsVals scratch;
    scratch.EXIFThumbnail = std::make_unique<TPxBitmap>();
    if (!Params.EXIFThumbnail)
        Params.EXIFThumbnail = std::make_unique<TPxBitmap>();
    Params.EXIFThumbnail->ReleaseImage(true);
    if (!ReadEXIFStructure(Stream, Base, scratch, true))
        return;
    CopyEXIFParams(scratch, Params);
    Params.EXIFPresent = true;
    if (!scratch.EXIFThumbnail->IsEmpty()) {
        scratch.EXIFThumbnail->MoveContentTo(*Params.EXIFThumbnail);
        ApplyEXIFOrientation(*Params.EXIFThumbnail, Params.TIFFOrientation);
    }
}

// --- building a little-endian TIFF structure ---

struct Entry {
    uint16_t Type = 0;
    uint32_t Count = 0;
    std::vector<uint8_t> Bytes;
    bool MakerNote = false; // a tag block whose offsets count from its own start
};
using Directory = std::map<uint16_t, Entry>;

// Numerator and denominator that give Value closely (continued fraction, denominators up to 10^6).
void DoubleToTIFFRational(double Value, int64_t &Num, int64_t &Den) {
    const bool negative = Value < 0;
    double x = std::fabs(Value);
    if (!std::isfinite(x) || x > 2147483647.0) {
        Num = 0, Den = 1;
        return;
    }
    int64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    double f = x;
    for (int i = 0; i < 32; ++i) {
        const int64_t a = int64_t(std::floor(f));
        const int64_t h2 = a * h1 + h0, k2 = a * k1 + k0;
        if (k2 > 1000000 || h2 > 2147483647)
            break;
        h0 = h1, h1 = h2, k0 = k1, k1 = k2;
        const double frac = f - double(a);
        if (frac < 1e-12 || std::fabs(double(h1) / double(k1) - x) < 1e-12 * x)
            break;
        f = 1.0 / frac;
    }
    if (k1 == 0)
        h1 = 0, k1 = 1;
    Num = negative ? -h1 : h1;
    Den = k1;
}

void AddText(Directory &D, uint16_t Tag, const AnsiString &Text) {
    if (Text.empty())
        return;
    Entry e{tiffAscii, uint32_t(Text.size() + 1), std::vector<uint8_t>(Text.begin(), Text.end())};
    e.Bytes.push_back(0);
    D[Tag] = std::move(e);
}
void AddShort(Directory &D, uint16_t Tag, int Value) {
    if (Value == 0)
        return;
    TByteWriter w;
    w.Le16(uint32_t(Value));
    D[Tag] = Entry{tiffShort, 1, std::move(w.Bytes)};
}
void AddUndefinedByte(Directory &D, uint16_t Tag, int Value) {
    if (Value != 0)
        D[Tag] = Entry{tiffUndefined, 1, {uint8_t(Value)}};
}
void AddRationals(Directory &D, uint16_t Tag, const double *Values, int Count, bool Signed = false) {
    if (std::all_of(Values, Values + Count, [](double v) { return v == 0; }))
        return;
    TByteWriter w;
    for (int i = 0; i < Count; ++i) {
        int64_t num, den;
        DoubleToTIFFRational(Values[i], num, den);
        w.Le32(uint32_t(num));
        w.Le32(uint32_t(den));
    }
    D[Tag] = Entry{Signed ? tiffSRational : tiffRational, uint32_t(Count), std::move(w.Bytes)};
}
void AddRational(Directory &D, uint16_t Tag, double Value, bool Signed = false) {
    AddRationals(D, Tag, &Value, 1, Signed);
}
void AddVersion(Directory &D, uint16_t Tag, const AnsiString &Text) {
    if (!Text.empty())
        D[Tag] = Entry{tiffUndefined, uint32_t(Text.size()), std::vector<uint8_t>(Text.begin(), Text.end())};
}

// Appends directory D at the end of Out (made even first): count, entries sorted by tag, next offset 0,
// then the values that do not fit. Returns the directory's offset.
uint32_t WriteDirectory(TByteWriter &Out, const Directory &D) {
    if (Out.Pos() % 2)
        Out.U8(0);
    const size_t start = Out.Pos();
    Out.Le16(uint32_t(D.size()));
    size_t entry = Out.Pos();
    Out.Zeros(12 * D.size() + 4);
    for (const auto &[tag, e] : D) {
        Out.PatchLe16(entry, tag);
        Out.PatchLe16(entry + 2, e.Type);
        Out.PatchLe32(entry + 4, e.Count);
        if (e.Bytes.size() <= 4) {
            std::copy(e.Bytes.begin(), e.Bytes.end(), Out.Bytes.begin() + std::ptrdiff_t(entry + 8));
        } else {
            if (Out.Pos() % 2)
                Out.U8(0);
            const size_t at = Out.Pos();
            if (e.MakerNote) {
                std::vector<uint8_t> note = e.Bytes;
                RelocateTagBlock(note, uint32_t(at));
                Out.Put(note.data(), note.size());
            } else {
                Out.Put(e.Bytes.data(), e.Bytes.size());
            }
            Out.PatchLe32(entry + 8, uint32_t(at));
        }
        entry += 12;
    }
    return uint32_t(start);
}

} // namespace

void CopyEXIFFields(const TIOParamsVals &S, TIOParamsVals &T, bool ThroughSetters) {
    T.EXIFImageDescription = S.EXIFImageDescription;
    T.EXIFMake = S.EXIFMake;
    T.EXIFModel = S.EXIFModel;
    if (ThroughSetters) {
        T.SetEXIFOrientation(S.EXIFOrientation);
        T.SetEXIFXResolution(S.EXIFXResolution);
        T.SetEXIFYResolution(S.EXIFYResolution);
    } else {
        T.EXIFOrientation = S.EXIFOrientation;
        T.EXIFXResolution = S.EXIFXResolution;
        T.EXIFYResolution = S.EXIFYResolution;
    }
    T.EXIFResolutionUnit = S.EXIFResolutionUnit;
    T.EXIFSoftware = S.EXIFSoftware;
    T.EXIFDateTime = S.EXIFDateTime;
    std::copy(std::begin(S.EXIFWhitePoint), std::end(S.EXIFWhitePoint), T.EXIFWhitePoint);
    std::copy(std::begin(S.EXIFPrimaryChromaticities), std::end(S.EXIFPrimaryChromaticities),
              T.EXIFPrimaryChromaticities);
    std::copy(std::begin(S.EXIFYCbCrCoefficients), std::end(S.EXIFYCbCrCoefficients), T.EXIFYCbCrCoefficients);
    T.EXIFYCbCrPositioning = S.EXIFYCbCrPositioning;
    std::copy(std::begin(S.EXIFReferenceBlackWhite), std::end(S.EXIFReferenceBlackWhite), T.EXIFReferenceBlackWhite);
    T.EXIFCopyright = S.EXIFCopyright;
    T.EXIFExposureTime = S.EXIFExposureTime;
    T.EXIFFNumber = S.EXIFFNumber;
    T.EXIFExposureProgram = S.EXIFExposureProgram;
    T.EXIFISOSpeedRatings[0] = S.EXIFISOSpeedRatings[0];
    T.EXIFISOSpeedRatings[1] = S.EXIFISOSpeedRatings[1];
    T.EXIFExifVersion = S.EXIFExifVersion;
    T.EXIFDateTimeOriginal = S.EXIFDateTimeOriginal;
    T.EXIFDateTimeDigitized = S.EXIFDateTimeDigitized;
    T.EXIFCompressedBitsPerPixel = S.EXIFCompressedBitsPerPixel;
    T.EXIFShutterSpeedValue = S.EXIFShutterSpeedValue;
    T.EXIFApertureValue = S.EXIFApertureValue;
    T.EXIFBrightnessValue = S.EXIFBrightnessValue;
    T.EXIFExposureBiasValue = S.EXIFExposureBiasValue;
    T.EXIFMaxApertureValue = S.EXIFMaxApertureValue;
    T.EXIFSubjectDistance = S.EXIFSubjectDistance;
    T.EXIFMeteringMode = S.EXIFMeteringMode;
    T.EXIFLightSource = S.EXIFLightSource;
    T.EXIFFlash = S.EXIFFlash;
    T.EXIFFocalLength = S.EXIFFocalLength;
    T.EXIFSubsecTime = S.EXIFSubsecTime;
    T.EXIFSubsecTimeOriginal = S.EXIFSubsecTimeOriginal;
    T.EXIFSubsecTimeDigitized = S.EXIFSubsecTimeDigitized;
    T.EXIFFlashPixVersion = S.EXIFFlashPixVersion;
    T.EXIFColorSpace = S.EXIFColorSpace;
    T.EXIFExifImageWidth = S.EXIFExifImageWidth;
    T.EXIFExifImageHeight = S.EXIFExifImageHeight;
    T.EXIFRelatedSoundFile = S.EXIFRelatedSoundFile;
    T.EXIFFocalPlaneXResolution = S.EXIFFocalPlaneXResolution;
    T.EXIFFocalPlaneYResolution = S.EXIFFocalPlaneYResolution;
    T.EXIFFocalPlaneResolutionUnit = S.EXIFFocalPlaneResolutionUnit;
    T.EXIFExposureIndex = S.EXIFExposureIndex;
    T.EXIFSensingMethod = S.EXIFSensingMethod;
    T.EXIFFileSource = S.EXIFFileSource;
    T.EXIFSceneType = S.EXIFSceneType;
    T.EXIFUserComment = S.EXIFUserComment;
    T.EXIFUserCommentCode = S.EXIFUserCommentCode;
    TMemoryStream &target = *T.EXIFMakerNote->Data();
    target.Clear();
    TMemoryStream &source = *S.EXIFMakerNote->Data();
    if (source.Size() > 0)
        target.WriteBuffer(source.Memory(), source.Size());
    T.EXIFMakerNote->ReadIFD();
}

void CopyEXIFParams(const TIOParamsVals &Source, TIOParamsVals &Target) { CopyEXIFFields(Source, Target, true); }

bool LoadEXIFBlock(const void *Data, int64_t Length, TIOParamsVals &Params) {
    const auto *bytes = static_cast<const uint8_t *>(Data);
    if (!Data || Length < 6 || std::memcmp(bytes, "Exif", 5) != 0)
        return false;
    TMemoryStream stream;
    stream.WriteBuffer(bytes + 6, Length - 6);
    LoadInto(stream, 0, Params);
    return true;
}

std::vector<uint8_t> SaveEXIFBlock(const TIOParamsVals &P) {
    Directory main, exif;
    AddText(main, tagImageDescription, P.EXIFImageDescription);
    AddRational(main, tagXResolution, std::trunc(P.EXIFXResolution));
    AddRational(main, tagYResolution, std::trunc(P.EXIFYResolution));
    if (P.TIFFOrientation >= 1 && P.TIFFOrientation <= 8)
        AddShort(main, tagOrientation, P.TIFFOrientation);
    AddShort(main, tagResolutionUnit, 2);
    AddText(main, tagSoftware, P.EXIFSoftware);
    AddText(main, tagMake, P.EXIFMake);
    AddText(main, tagModel, P.EXIFModel);
    AddText(main, tagDateTime, P.EXIFDateTime);
    AddRationals(main, tagWhitePoint, P.EXIFWhitePoint, 2);
    AddShort(main, tagYCbCrPositioning, P.EXIFYCbCrPositioning);
    AddRationals(main, tagPrimaryChromaticities, P.EXIFPrimaryChromaticities, 6);
    AddRationals(main, tagYCbCrCoefficients, P.EXIFYCbCrCoefficients, 3);
    AddRationals(main, tagReferenceBlackWhite, P.EXIFReferenceBlackWhite, 6);
    AddText(main, tagCopyright, P.EXIFCopyright);

    AddRational(exif, tagExposureTime, P.EXIFExposureTime);
    AddRational(exif, tagFNumber, P.EXIFFNumber);
    AddShort(exif, tagExposureProgram, P.EXIFExposureProgram);
    if (P.EXIFISOSpeedRatings[0] || P.EXIFISOSpeedRatings[1]) {
        const uint32_t count = P.EXIFISOSpeedRatings[1] ? 2u : 1u;
        TByteWriter w;
        for (uint32_t i = 0; i < count; ++i)
            w.Le16(uint32_t(P.EXIFISOSpeedRatings[i]));
        exif[tagISOSpeedRatings] = Entry{tiffShort, count, std::move(w.Bytes)};
    }
    AddVersion(exif, tagExifVersion, P.EXIFExifVersion.empty() ? AnsiString("0230") : P.EXIFExifVersion);
    AddText(exif, tagDateTimeOriginal, P.EXIFDateTimeOriginal);
    AddText(exif, tagDateTimeDigitized, P.EXIFDateTimeDigitized);
    AddRational(exif, tagCompressedBitsPerPixel, P.EXIFCompressedBitsPerPixel);
    AddRational(exif, tagShutterSpeedValue, P.EXIFShutterSpeedValue, true);
    AddRational(exif, tagApertureValue, P.EXIFApertureValue);
    AddRational(exif, tagBrightnessValue, P.EXIFBrightnessValue, true);
    AddRational(exif, tagExposureBiasValue, P.EXIFExposureBiasValue, true);
    AddRational(exif, tagMaxApertureValue, P.EXIFMaxApertureValue);
    AddRational(exif, tagSubjectDistance, P.EXIFSubjectDistance);
    AddShort(exif, tagMeteringMode, P.EXIFMeteringMode);
    AddShort(exif, tagLightSource, P.EXIFLightSource);
    AddShort(exif, tagFlash, P.EXIFFlash);
    AddRational(exif, tagFocalLength, P.EXIFFocalLength);
    AddText(exif, tagSubsecTime, P.EXIFSubsecTime);
    AddText(exif, tagSubsecTimeOriginal, P.EXIFSubsecTimeOriginal);
    AddText(exif, tagSubsecTimeDigitized, P.EXIFSubsecTimeDigitized);
    AddVersion(exif, tagFlashpixVersion, P.EXIFFlashPixVersion);
    AddShort(exif, tagColorSpace, P.EXIFColorSpace);
    AddShort(exif, tagPixelXDimension, P.EXIFExifImageWidth);
    AddShort(exif, tagPixelYDimension, P.EXIFExifImageHeight);
    AddText(exif, tagRelatedSoundFile, P.EXIFRelatedSoundFile);
    AddRational(exif, tagFocalPlaneXResolution, P.EXIFFocalPlaneXResolution);
    AddRational(exif, tagFocalPlaneYResolution, P.EXIFFocalPlaneYResolution);
    AddShort(exif, tagFocalPlaneResolutionUnit, P.EXIFFocalPlaneResolutionUnit);
    AddRational(exif, tagExposureIndex, P.EXIFExposureIndex);
    AddShort(exif, tagSensingMethod, P.EXIFSensingMethod);
    AddUndefinedByte(exif, tagFileSource, P.EXIFFileSource);
    AddUndefinedByte(exif, tagSceneType, P.EXIFSceneType);
    if (!P.EXIFUserComment.empty()) {
        AnsiString code = P.EXIFUserCommentCode;
        code.resize(8, '\0');
        const AnsiString text = code + P.EXIFUserComment;
        exif[tagUserComment] =
            Entry{tiffUndefined, uint32_t(text.size()), std::vector<uint8_t>(text.begin(), text.end())};
    }
    TMemoryStream &note = *P.EXIFMakerNote->Data();
    if (note.Size() >= 2) {
        const auto *b = static_cast<const uint8_t *>(note.Memory());
        exif[tagMakerNote] =
            Entry{tiffUndefined, uint32_t(note.Size()), std::vector<uint8_t>(b, b + note.Size()), true};
    }

    // "Exif", two zero bytes, header, EXIF directory, main directory last (it points at the other).
    TByteWriter tiff;
    tiff.Put("II", 2);
    tiff.Le16(42);
    tiff.Le32(0); // the main directory's offset, known at the end
    const uint32_t exifAt = WriteDirectory(tiff, exif);
    TByteWriter pointer;
    pointer.Le32(exifAt);
    main[tagExifIFD] = Entry{tiffLong, 1, std::move(pointer.Bytes)};
    const uint32_t mainAt = WriteDirectory(tiff, main);
    tiff.PatchLe32(4, mainAt);
    std::vector<uint8_t> out(6 + tiff.Pos(), 0);
    std::memcpy(out.data(), "Exif", 4);
    std::copy(tiff.Bytes.begin(), tiff.Bytes.end(), out.begin() + 6);
    return out;
}

bool LoadEXIFFromTIFFStream(TStream &Stream, TIOParamsVals &Params) {
    const int64_t start = Stream.Position();
    LoadInto(Stream, start, Params);
    Stream.SetPosition(start);
    return true;
}
