// Abstract containers of raw, fixed-size items. Items are plain memory handled only through the
// container's item handler, so a container may move them with memcpy when its block changes size.
#pragma once

#include "webread/containers/handlers.h"

#include <cstdint>

class TStream;

// Test and visit routines of the walking operations.
using TWrTestItemFunc = bool (*)(const void *Item, void *Data);
using TWrIterateProc = void (*)(void *Data, void *Item);

// Bits of the flags byte of ReadFromStream / WriteToStream.
enum : std::uint8_t {
    wsfMarker = 1,  // 4-byte container marker
    wsfVersion = 2, // format version (1)
    wsfHeader = 4,  // the item handler's header
    wsfAll = 7,
};

// Room a container of Count items keeps: exact at powers of two, otherwise rounded up to steps of
// 2 (below 8) or a quarter of the power of two below, so growth reallocates about four times per
// doubling and shrinking gives memory back at the same points.
int VectorCapacityFor(int Count);

class TWrContainer : public TWrErrorObject {
  public:
    explicit TWrContainer(TWrItemHandler *ItemHandler);
    ~TWrContainer() override;
    AnsiString ClassName() const override { return "TWrContainer"; }

    TWrItemHandler *ItemHandler() const { return FItemHandler; }
    int Count() const { return FCount; }

    virtual void Clear() = 0;
    virtual bool ExistsForward(void *Data, TWrTestItemFunc Test) = 0;
    virtual bool ExistsBackward(void *Data, TWrTestItemFunc Test) = 0;
    virtual void Iterate(TWrIterateProc Routine, void *Data) = 0;
    virtual void *FindForward(void *Data, TWrTestItemFunc Test) = 0;
    virtual void *FindBackward(void *Data, TWrTestItemFunc Test) = 0;
    virtual void ReadFromStream(TWrBinaryReader *Reader, std::uint8_t Flags, void *UserData) = 0;
    virtual void WriteToStream(TWrBinaryWriter *Writer, std::uint8_t Flags, void *UserData) = 0;

    // The container as carried in component streams: the container stream with every header
    // part, through 4096-byte filers. A missing stream raises "Stream is nil".
    void LoadFromStream(TStream *Stream);
    void SaveToStream(TStream *Stream);
    // Carries the container in component streams as a binary property named after its class,
    // written only when it holds items.
    void DefineProperties(TFiler *Filer) override;

  protected:
    // Marker, version and item header as Flags asks; a wrong marker or version raises
    // "Invalid stream format" before the container changes.
    void WriteStreamHeader(TWrBinaryWriter *Writer, std::uint8_t Flags, const char *Marker, void *UserData);
    void ReadStreamHeader(TWrBinaryReader *Reader, std::uint8_t Flags, const char *Marker, void *UserData);

    // The block of Data holds room for VectorCapacityFor(Count) entries of Stride bytes;
    // reallocated only when that room changes. Entries are plain memory, so realloc may move them.
    static void ResizeItemBlock(unsigned char *&Data, int &Capacity, int Count, std::size_t Stride);
    // The copy routine for assigning from Source; raises when Source has another item handler
    // or the handler cannot copy.
    TWrCopyItemProc CopyRoutineFor(const TWrContainer *Source) const;

    TWrItemHandler *FItemHandler;
    int FCount = 0;
};

class TWrLinearContainer : public TWrContainer {
  public:
    using TWrContainer::TWrContainer;
    AnsiString ClassName() const override { return "TWrLinearContainer"; }

    // Each insert returns the new item; the Raw forms skip OnInitItem.
    virtual void *InsertFirst() = 0;
    virtual void *InsertFirstRaw() = 0;
    virtual void *InsertLast() = 0;
    virtual void *InsertLastRaw() = 0;
    virtual void *First() = 0;
    virtual void *Last() = 0;
};
