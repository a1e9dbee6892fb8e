// Document-imaging annotation marks (TIFF tag 32932) and the ICC profile holder. Nothing here draws
// the marks or converts colours: the marks travel from a loaded TIFF file to a saved one, the profile
// bytes are kept for whoever needs them.
//
// Tag data: an 8-byte header (4 bytes, then the integer-size flag), then blocks of type (4 bytes),
// size (4 bytes) and content: 2 a default named block, 5 a 164-byte mark attribute record that starts
// a new mark, 6 a named block of the current mark. A named block holds an 8-byte name, the data size
// (plus 4 more bytes when the integer-size flag is 0) and the data. All integers are little-endian.
#pragma once

#include "platform/core/object.h"
#include "platform/core/strings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct TPxAnnotPoint {
    int32_t X = 0, Y = 0;
    bool operator==(const TPxAnnotPoint &) const = default;
};

class TPxImagingObject : public TObject {
  public:
    static constexpr int AttributeSize = 164;
    // The mark's attribute record as the file holds it: bytes 0..3 the mark type, 48..51 the font
    // height of text marks; every other byte is kept as it is.
    uint8_t Attributes[AttributeSize] = {};
    // Marks of type 3 and 4.
    std::vector<TPxAnnotPoint> Points;
    // Marks of type 7 to 10.
    std::optional<AnsiString> Text;
    // Marks of type 1: the embedded picture as the packed device-independent bitmap the file holds.
    std::vector<uint8_t> DIB;

    int32_t MarkType() const;
    int32_t PointCount() const { return int32_t(Points.size()); }
};

class TPxImagingAnnot : public TObject {
  public:
    int Count() const { return int(FObjects.size()); }
    TPxImagingObject *operator[](int Index) const { return FObjects[size_t(Index)].get(); }
    void Add(std::unique_ptr<TPxImagingObject> Object) { FObjects.push_back(std::move(Object)); }

    void Clear() { FObjects.clear(); }
    // Deep copies of the source's marks in place of these.
    void Assign(const TPxImagingAnnot &Source);
    // Appends the marks of tag data (the owner clears the list first). Reads only within Length:
    // a block that would run past the end ends the parse, keeping the marks made so far.
    void LoadFromTIFFData(const uint8_t *Data, int64_t Length);
    // The list as tag data; empty for an empty list (no tag is written then).
    std::vector<uint8_t> SaveToTIFFData() const;

  private:
    std::vector<std::unique_ptr<TPxImagingObject>> FObjects;
};

// The raw bytes of an ICC colour profile.
class TIEICC : public TObject {
  public:
    const uint8_t *Profile() const { return FProfile.empty() ? nullptr : FProfile.data(); }
    int Length() const { return int(FProfile.size()); }
    // A copy of Length bytes (refused above the block limit).
    void LoadFromBuffer(const void *Data, int64_t Length);
    void Assign(const TIEICC &Source);
    void Clear() { std::vector<uint8_t>().swap(FProfile); }
    void FreeProfile() { Clear(); }
    // No colour-management engine is part of the program: nothing to update.
    void Update() {}

  private:
    std::vector<uint8_t> FProfile;
};
