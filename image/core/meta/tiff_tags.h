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
