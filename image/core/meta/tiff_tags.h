// TIFF directories as the readers of TIFF structures (TIFF files, EXIF blocks, camera RAW files) see
// them: a tag environment over a stream, the routines that read tag values from it, the walk along
// the directory chain, and TPxTagsHandler, a self-contained little-endian tag block in memory (the EXIF
// maker note is rebuilt into one).
//
// Everything read from outside is bounded: a value is read only when base + offset + size lies inside
// the stream, a directory chain ends at a directory seen before or after a page cap, and strings and
// arrays have named size limits.
#pragma once

#include "platform/core/object.h"
#include "platform/core/strings.h"

#include <cstdint>
#include <memory>
#include <vector>

class TStream;
class TMemoryStream;

namespace pximage {
// Most directories walked in one chain: far beyond real multi-page files, and it ends forged chains
// that never repeat an offset.
constexpr int MaxTIFFPages = 65536;
// Longest string or data block a tag may give (the reader's traditional limit of 1 MiB - 1).
constexpr int64_t MaxTIFFTagBytes = 1048575;
} // namespace pximage

// The tags the library reads or writes, by their numbers in the TIFF and EXIF directories.
enum TTIFFTag : uint16_t {
    tagNewSubfileType = 254,
    tagImageWidth = 256,
    tagImageLength = 257,
    tagBitsPerSample = 258,
    tagCompression = 259,
    tagPhotometric = 262,
    tagFillOrder = 266,
    tagDocumentName = 269,
    tagImageDescription = 270,
    tagMake = 271,
    tagModel = 272,
    tagStripOffsets = 273,
    tagOrientation = 274,
    tagSamplesPerPixel = 277,
    tagRowsPerStrip = 278,
    tagStripByteCounts = 279,
    tagXResolution = 282,
    tagYResolution = 283,
    tagPlanarConfiguration = 284,
    tagPageName = 285,
    tagXPosition = 286,
    tagYPosition = 287,
    tagT4Options = 292,
    tagT6Options = 293,
    tagResolutionUnit = 296,
    tagPageNumber = 297,
    tagSoftware = 305,
    tagDateTime = 306,
    tagPredictor = 317,
    tagWhitePoint = 318,
    tagPrimaryChromaticities = 319,
    tagColorMap = 320,
    tagTileWidth = 322,
    tagTileLength = 323,
    tagTileOffsets = 324,
    tagTileByteCounts = 325,
    tagCleanFaxData = 327,
    tagExtraSamples = 338,
    tagJPEGTables = 347,
    tagJPEGProc = 512,
    tagJPEGInterchangeFormat = 513,
    tagJPEGInterchangeFormatLength = 514,
    tagYCbCrCoefficients = 529,
    tagYCbCrPositioning = 531,
    tagReferenceBlackWhite = 532,
    tagImagingAnnotation = 32932,
    tagCopyright = 33432,
    tagExposureTime = 33434,
    tagFNumber = 33437,
    tagIPTC = 33723,
    tagExifIFD = 34665,
    tagICCProfile = 34675,
    tagExposureProgram = 34850,
    tagISOSpeedRatings = 34855,
    tagExifVersion = 36864,
    tagDateTimeOriginal = 36867,
    tagDateTimeDigitized = 36868,
    tagCompressedBitsPerPixel = 37122,
    tagShutterSpeedValue = 37377,
    tagApertureValue = 37378,
    tagBrightnessValue = 37379,
    tagExposureBiasValue = 37380,
    tagMaxApertureValue = 37381,
    tagSubjectDistance = 37382,
    tagMeteringMode = 37383,
    tagLightSource = 37384,
    tagFlash = 37385,
    tagFocalLength = 37386,
    tagMakerNote = 37500,
    tagUserComment = 37510,
    tagSubsecTime = 37520,
    tagSubsecTimeOriginal = 37521,
    tagSubsecTimeDigitized = 37522,
    tagFlashpixVersion = 40960,
    tagColorSpace = 40961,
    tagPixelXDimension = 40962,
    tagPixelYDimension = 40963,
    tagRelatedSoundFile = 40964,
    tagFocalPlaneXResolution = 41486,
    tagFocalPlaneYResolution = 41487,
    tagFocalPlaneResolutionUnit = 41488,
    tagExposureIndex = 41493,
    tagSensingMethod = 41495,
    tagFileSource = 41728,
    tagSceneType = 41729,
};

// The values of the compression tag.
enum TTIFFCompression : int {
    tcNone = 1,
    tcCCITTRLE = 2,
    tcCCITTFax3 = 3,
    tcCCITTFax4 = 4,
    tcLZW = 5,
    tcOldJPEG = 6,
    tcJPEG = 7,
    tcPackBits = 32773,
};

// The value types of a directory entry.
enum TTIFFType : uint16_t {
    tiffByte = 1,
    tiffAscii = 2,
    tiffShort = 3,
    tiffLong = 4,
    tiffRational = 5,
    tiffUndefined = 7,
    tiffSRational = 10,
};

// Bytes of one value of a TIFF type (types 0..12); 0 for unknown types.
int TIFFTypeSize(int Type);

struct TIFFTagEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;  // the value field as a 32-bit number in the file's byte order
    uint8_t Raw[4] = {}; // the value field's bytes as stored
};

struct TIFFTagEnvironment {
    bool Intel = true; // "II"; false: "MM"
    TStream *Stream = nullptr;
    std::vector<TIFFTagEntry> Entries;
    int64_t Base = 0; // added to every offset
};

int FindTIFFTag(const TIFFTagEnvironment &Env, int Tag);
int64_t GetTIFFTagInt(const TIFFTagEnvironment &Env, int Tag, int64_t Default);
double GetTIFFTagRational(const TIFFTagEnvironment &Env, int Tag);
double GetTIFFTagRationalAt(const TIFFTagEnvironment &Env, int Tag, int Index);
int64_t GetTIFFTagElement(const TIFFTagEnvironment &Env, int Tag, int Index);
std::vector<int64_t> GetTIFFTagArray(const TIFFTagEnvironment &Env, int Tag);
// Count bytes of the tag (from the value field when they fit in it); empty when missing or unreadable.
std::vector<uint8_t> GetTIFFTagData(const TIFFTagEnvironment &Env, int Tag);
// Count - 1 characters; Text is left unchanged when the tag is missing, unreadable or too long.
void GetTIFFTagString(const TIFFTagEnvironment &Env, int Tag, AnsiString &Text);
// The count's bytes (at most 4) from the value field: the version tags.
void GetTIFFTagInlineString(const TIFFTagEnvironment &Env, int Tag, AnsiString &Text);

// Reads the directory at Offset (+ base) into Env. False when it cannot be read.
bool ReadTIFFDirectory(TIFFTagEnvironment &Env, int64_t Offset);
// Walks the chain from FirstOffset, counting the directories into PageCount, and loads the entries of
// directory PageIndex (-1: none). The walk ends at a next offset of 0, below 8, outside the stream,
// at a directory already walked, or after MaxTIFFPages. True when the wanted directory was loaded.
bool ReadIFDChain(int PageIndex, int64_t FirstOffset, TIFFTagEnvironment &Env, int &PageCount);

// Offset, from the current position, of the first TIFF header among the next 131,072 bytes, or -1.
// The position is left unchanged.
int64_t FindTIFFHeaderInStream(TStream *Stream);

// A little-endian tag block (count, 12-byte entries) counts its offsets from its own start; placed at
// At of a TIFF structure, whose offsets count from its header, every offset field moves by At.
void RelocateTagBlock(std::vector<uint8_t> &Block, uint32_t At);

// A tag block in memory: count, 12-byte entries, then the values, little-endian, offsets from the
// block's start.
class TPxTagsHandler : public TObject {
  public:
    TPxTagsHandler();
    ~TPxTagsHandler() override;
    TMemoryStream *Data() const { return FData.get(); }
    const TIFFTagEnvironment &Environment() const { return FEnv; }
    // Reads the entries from the block (none when it is empty or too short).
    void ReadIFD();

  private:
    std::unique_ptr<TMemoryStream> FData;
    TIFFTagEnvironment FEnv;
};

// Rebuilds the maker note (tag 37500 of the EXIF directory in Env) as a tag block in Handler: entries
// whose values lie outside the stream are left out; a note that is too short, claims more than 256
// entries or has an entry of unknown type leaves the block empty.
void CopyMakerNoteToTags(const TIFFTagEnvironment &Env, int Tag, TPxTagsHandler &Handler);
