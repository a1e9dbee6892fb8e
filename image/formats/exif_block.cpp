#include "image/formats/exif_block.h"
#include "image/formats/le_bytes.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/meta/tiff_tags.h"
#include "image/core/proc/geometry.h"
#include "image/core/util/utility.h"
#include "image/formats/io_params.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/progress.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr int ExifIFDTag = 34665;
constexpr int MakerNoteTag = 37500;
constexpr int UserCommentTag = 37510;
constexpr int MaxThumbnailSide = 300;

uint32_t Get16(const uint8_t *P, bool Intel) { return Intel ? P[0] | P[1] << 8 : P[0] << 8 | P[1]; }
uint32_t Get32(const uint8_t *P, bool Intel) {
    return Intel ? Get16(P, true) | Get16(P + 2, true) << 16 : Get16(P, false) << 16 | Get16(P + 2, false);
}

void ReadRationals(const TIFFTagEnvironment &Env, int Tag, double *Out, int Count) {
    for (int i = 0; i < Count; ++i)
        Out[i] = GetTIFFTagRationalAt(Env, Tag, i);
}

// Rationals are stored as two LONGs; a signed type reads its numerator as signed already.
double Rational(const TIFFTagEnvironment &Env, int Tag) { return GetTIFFTagRational(Env, Tag); }

// The JPEG thumbnail of directory 1 (compressed data at tag 513, length 514), when it decodes and is at
// most 300 x 300 pixels.
void ReadThumbnail(TIFFTagEnvironment &Env, int64_t FirstOffset, TPxBitmap &Thumbnail) {
    int pages = 0;
    if (!ReadIFDChain(1, FirstOffset, Env, pages))
        return;
    const int64_t offset = GetTIFFTagInt(Env, 513, 0);
    const int64_t length = GetTIFFTagInt(Env, 514, 0);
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
    const int64_t first = Get32(head + 4, intel);
    int pages = 0;
    if (!ReadIFDChain(0, first, env, pages))
        return false;

    TIOParamsVals &p = Params;
    GetTIFFTagString(env, 270, p.EXIFImageDescription);
    GetTIFFTagString(env, 271, p.EXIFMake);
    GetTIFFTagString(env, 272, p.EXIFModel);
    p.SetEXIFOrientation(int(GetTIFFTagInt(env, 274, 1)));
    p.SetEXIFXResolution(Rational(env, 282));
    p.SetEXIFYResolution(Rational(env, 283));
    p.EXIFResolutionUnit = int(GetTIFFTagInt(env, 296, 0));
    GetTIFFTagString(env, 305, p.EXIFSoftware);
    GetTIFFTagString(env, 306, p.EXIFDateTime);
    ReadRationals(env, 318, p.EXIFWhitePoint, 2);
    ReadRationals(env, 319, p.EXIFPrimaryChromaticities, 6);
    ReadRationals(env, 529, p.EXIFYCbCrCoefficients, 3);
    p.EXIFYCbCrPositioning = int(GetTIFFTagInt(env, 531, 0));
    ReadRationals(env, 532, p.EXIFReferenceBlackWhite, 6);
    GetTIFFTagString(env, 33432, p.EXIFCopyright);

    const int64_t exifOffset = GetTIFFTagInt(env, ExifIFDTag, 0);
    TIFFTagEnvironment ex;
    ex.Intel = intel;
    ex.Stream = &Stream;
    ex.Base = Base;
    if (exifOffset > 0 && ReadTIFFDirectory(ex, exifOffset)) {
        p.EXIFExposureTime = Rational(ex, 33434);
        p.EXIFFNumber = Rational(ex, 33437);
        p.EXIFExposureProgram = int(GetTIFFTagInt(ex, 34850, 0));
        p.EXIFISOSpeedRatings[0] = int(GetTIFFTagElement(ex, 34855, 0));
        p.EXIFISOSpeedRatings[1] = int(GetTIFFTagElement(ex, 34855, 1));
        GetTIFFTagInlineString(ex, 36864, p.EXIFExifVersion);
        GetTIFFTagString(ex, 36867, p.EXIFDateTimeOriginal);
        GetTIFFTagString(ex, 36868, p.EXIFDateTimeDigitized);
        p.EXIFCompressedBitsPerPixel = Rational(ex, 37122);
        p.EXIFShutterSpeedValue = Rational(ex, 37377);
        p.EXIFApertureValue = Rational(ex, 37378);
        p.EXIFBrightnessValue = Rational(ex, 37379);
        p.EXIFExposureBiasValue = Rational(ex, 37380);
        p.EXIFMaxApertureValue = Rational(ex, 37381);
        p.EXIFSubjectDistance = Rational(ex, 37382);
        p.EXIFMeteringMode = int(GetTIFFTagInt(ex, 37383, 0));
        p.EXIFLightSource = int(GetTIFFTagInt(ex, 37384, 0));
        p.EXIFFlash = int(GetTIFFTagInt(ex, 37385, 0));
        p.EXIFFocalLength = Rational(ex, 37386);
        GetTIFFTagString(ex, 37520, p.EXIFSubsecTime);
        GetTIFFTagString(ex, 37521, p.EXIFSubsecTimeOriginal);
        GetTIFFTagString(ex, 37522, p.EXIFSubsecTimeDigitized);
        GetTIFFTagInlineString(ex, 40960, p.EXIFFlashPixVersion);
        p.EXIFColorSpace = int(GetTIFFTagInt(ex, 40961, 0));
        p.EXIFExifImageWidth = int(GetTIFFTagInt(ex, 40962, 0));
        p.EXIFExifImageHeight = int(GetTIFFTagInt(ex, 40963, 0));
        GetTIFFTagString(ex, 40964, p.EXIFRelatedSoundFile);
        p.EXIFFocalPlaneXResolution = Rational(ex, 41486);
        p.EXIFFocalPlaneYResolution = Rational(ex, 41487);
        p.EXIFFocalPlaneResolutionUnit = int(GetTIFFTagInt(ex, 41488, 0));
        p.EXIFExposureIndex = Rational(ex, 41493);
        p.EXIFSensingMethod = int(GetTIFFTagInt(ex, 41495, 0));
        p.EXIFFileSource = int(GetTIFFTagInt(ex, 41728, 0));
        p.EXIFSceneType = int(GetTIFFTagInt(ex, 41729, 0));
        // The comment is UNDEFINED data, not a terminated string: its 8-byte code, then the text.
        std::vector<uint8_t> comment = GetTIFFTagData(ex, UserCommentTag);
        while (!comment.empty() && (comment.back() == 0 || comment.back() == ' '))
            comment.pop_back();
        if (comment.size() > 8) {
            p.EXIFUserCommentCode.assign(comment.begin(), comment.begin() + 8);
            p.EXIFUserComment.assign(comment.begin() + 8, comment.end());
        }
        CopyMakerNoteToTags(ex, MakerNoteTag, *p.EXIFMakerNote);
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

void Set32(std::vector<uint8_t> &Out, size_t At, uint32_t V) {
    for (int i = 0; i < 4; ++i)
        Out[At + i] = uint8_t(V >> (8 * i));
}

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
    Entry e{2, uint32_t(Text.size() + 1), std::vector<uint8_t>(Text.begin(), Text.end())};
    e.Bytes.push_back(0);
    D[Tag] = std::move(e);
}
void AddShort(Directory &D, uint16_t Tag, int Value) {
    if (Value == 0)
        return;
    Entry e{3, 1, {}};
    Put16(e.Bytes, uint32_t(Value));
    D[Tag] = std::move(e);
}
void AddUndefinedByte(Directory &D, uint16_t Tag, int Value) {
    if (Value != 0)
        D[Tag] = Entry{7, 1, {uint8_t(Value)}};
}
void AddRationals(Directory &D, uint16_t Tag, const double *Values, int Count, bool Signed = false) {
    if (std::all_of(Values, Values + Count, [](double v) { return v == 0; }))
        return;
    Entry e{uint16_t(Signed ? 10 : 5), uint32_t(Count), {}};
    for (int i = 0; i < Count; ++i) {
        int64_t num, den;
        DoubleToTIFFRational(Values[i], num, den);
        Put32(e.Bytes, uint32_t(num));
        Put32(e.Bytes, uint32_t(den));
    }
    D[Tag] = std::move(e);
}
void AddRational(Directory &D, uint16_t Tag, double Value, bool Signed = false) {
    AddRationals(D, Tag, &Value, 1, Signed);
}
void AddVersion(Directory &D, uint16_t Tag, const AnsiString &Text) {
    if (!Text.empty())
        D[Tag] = Entry{7, uint32_t(Text.size()), std::vector<uint8_t>(Text.begin(), Text.end())};
}

// Appends directory D at the end of Out (made even first): count, entries sorted by tag, next offset 0,
// then the values that do not fit. Returns the directory's offset.
uint32_t WriteDirectory(std::vector<uint8_t> &Out, const Directory &D) {
    if (Out.size() % 2)
        Out.push_back(0);
    const size_t start = Out.size();
    Put16(Out, uint32_t(D.size()));
    size_t entry = Out.size();
    Out.resize(Out.size() + 12 * D.size() + 4, 0);
    for (const auto &[tag, e] : D) {
        std::vector<uint8_t> field(4, 0);
        if (e.Bytes.size() <= 4) {
            std::copy(e.Bytes.begin(), e.Bytes.end(), field.begin());
        } else {
            if (Out.size() % 2)
                Out.push_back(0);
            const size_t at = Out.size();
            Out.insert(Out.end(), e.Bytes.begin(), e.Bytes.end());
            if (e.MakerNote) {
                // The block's own offsets become offsets from the TIFF header.
                const size_t n = Get16(&Out[at], true);
                for (size_t i = 0; i < n && at + 2 + 12 * i + 12 <= Out.size(); ++i) {
                    const uint8_t *p = &Out[at + 2 + 12 * i];
                    const int64_t size = int64_t(Get32(p + 4, true)) * TIFFTypeSize(int(Get16(p + 2, true)));
                    if (size > 4)
                        Set32(Out, at + 2 + 12 * i + 8, uint32_t(Get32(p + 8, true) + at));
                }
            }
            Set32(field, 0, uint32_t(at));
        }
        Out[entry] = uint8_t(tag), Out[entry + 1] = uint8_t(tag >> 8);
        Out[entry + 2] = uint8_t(e.Type), Out[entry + 3] = uint8_t(e.Type >> 8);
        Set32(Out, entry + 4, e.Count);
        std::copy(field.begin(), field.end(), Out.begin() + std::ptrdiff_t(entry + 8));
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
    AddText(main, 270, P.EXIFImageDescription);
    AddRational(main, 282, std::trunc(P.EXIFXResolution));
    AddRational(main, 283, std::trunc(P.EXIFYResolution));
    if (P.TIFFOrientation >= 1 && P.TIFFOrientation <= 8)
        AddShort(main, 274, P.TIFFOrientation);
    AddShort(main, 296, 2);
    AddText(main, 305, P.EXIFSoftware);
    AddText(main, 271, P.EXIFMake);
    AddText(main, 272, P.EXIFModel);
    AddText(main, 306, P.EXIFDateTime);
    AddRationals(main, 318, P.EXIFWhitePoint, 2);
    AddShort(main, 531, P.EXIFYCbCrPositioning);
    AddRationals(main, 319, P.EXIFPrimaryChromaticities, 6);
    AddRationals(main, 529, P.EXIFYCbCrCoefficients, 3);
    AddRationals(main, 532, P.EXIFReferenceBlackWhite, 6);
    AddText(main, 33432, P.EXIFCopyright);

    AddRational(exif, 33434, P.EXIFExposureTime);
    AddRational(exif, 33437, P.EXIFFNumber);
    AddShort(exif, 34850, P.EXIFExposureProgram);
    if (P.EXIFISOSpeedRatings[0] || P.EXIFISOSpeedRatings[1]) {
        Entry e{3, P.EXIFISOSpeedRatings[1] ? 2u : 1u, {}};
        for (uint32_t i = 0; i < e.Count; ++i)
            Put16(e.Bytes, uint32_t(P.EXIFISOSpeedRatings[i]));
        exif[34855] = std::move(e);
    }
    AddVersion(exif, 36864, P.EXIFExifVersion.empty() ? AnsiString("0230") : P.EXIFExifVersion);
    AddText(exif, 36867, P.EXIFDateTimeOriginal);
    AddText(exif, 36868, P.EXIFDateTimeDigitized);
    AddRational(exif, 37122, P.EXIFCompressedBitsPerPixel);
    AddRational(exif, 37377, P.EXIFShutterSpeedValue, true);
    AddRational(exif, 37378, P.EXIFApertureValue);
    AddRational(exif, 37379, P.EXIFBrightnessValue, true);
    AddRational(exif, 37380, P.EXIFExposureBiasValue, true);
    AddRational(exif, 37381, P.EXIFMaxApertureValue);
    AddRational(exif, 37382, P.EXIFSubjectDistance);
    AddShort(exif, 37383, P.EXIFMeteringMode);
    AddShort(exif, 37384, P.EXIFLightSource);
    AddShort(exif, 37385, P.EXIFFlash);
    AddRational(exif, 37386, P.EXIFFocalLength);
    AddText(exif, 37520, P.EXIFSubsecTime);
    AddText(exif, 37521, P.EXIFSubsecTimeOriginal);
    AddText(exif, 37522, P.EXIFSubsecTimeDigitized);
    AddVersion(exif, 40960, P.EXIFFlashPixVersion);
    AddShort(exif, 40961, P.EXIFColorSpace);
    AddShort(exif, 40962, P.EXIFExifImageWidth);
    AddShort(exif, 40963, P.EXIFExifImageHeight);
    AddText(exif, 40964, P.EXIFRelatedSoundFile);
    AddRational(exif, 41486, P.EXIFFocalPlaneXResolution);
    AddRational(exif, 41487, P.EXIFFocalPlaneYResolution);
    AddShort(exif, 41488, P.EXIFFocalPlaneResolutionUnit);
    AddRational(exif, 41493, P.EXIFExposureIndex);
    AddShort(exif, 41495, P.EXIFSensingMethod);
    AddUndefinedByte(exif, 41728, P.EXIFFileSource);
    AddUndefinedByte(exif, 41729, P.EXIFSceneType);
    if (!P.EXIFUserComment.empty()) {
        AnsiString code = P.EXIFUserCommentCode;
        code.resize(8, '\0');
        const AnsiString text = code + P.EXIFUserComment;
        exif[UserCommentTag] = Entry{7, uint32_t(text.size()), std::vector<uint8_t>(text.begin(), text.end())};
    }
    TMemoryStream &note = *P.EXIFMakerNote->Data();
    if (note.Size() >= 2) {
        const auto *b = static_cast<const uint8_t *>(note.Memory());
        exif[MakerNoteTag] = Entry{7, uint32_t(note.Size()), std::vector<uint8_t>(b, b + note.Size()), true};
    }

    // "Exif", two zero bytes, header, EXIF directory, main directory last (it points at the other).
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 0, 0, 0, 0};
    const uint32_t exifAt = WriteDirectory(tiff, exif);
    Entry pointer{4, 1, {}};
    Put32(pointer.Bytes, exifAt);
    main[ExifIFDTag] = std::move(pointer);
    const uint32_t mainAt = WriteDirectory(tiff, main);
    Set32(tiff, 4, mainAt);
    std::vector<uint8_t> out(6 + tiff.size(), 0);
    std::memcpy(out.data(), "Exif", 4);
    std::copy(tiff.begin(), tiff.end(), out.begin() + 6);
    return out;
}

bool LoadEXIFFromTIFFStream(TStream &Stream, TIOParamsVals &Params) {
    const int64_t start = Stream.Position();
    LoadInto(Stream, start, Params);
    Stream.SetPosition(start);
    return true;
}
