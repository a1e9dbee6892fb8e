#include "webread/containers/container.h"

#include "webread/containers/filers.h"

#include "platform/core/streams.h"
#include "platform/core/text_form.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

int VectorCapacityFor(int Count) {
    if (Count <= 0)
        return 0;
    const auto N = static_cast<unsigned>(Count);
    if (std::has_single_bit(N))
        return Count;
    const unsigned Quantum = N < 8 ? 2u : std::bit_floor(N) / 4;
    return static_cast<int>((N + Quantum - 1) / Quantum * Quantum);
}

TWrContainer::TWrContainer(TWrItemHandler *ItemHandler) : FItemHandler(ItemHandler) {
    if (ItemHandler == nullptr)
        RaiseContainerError("ItemHandler is nil");
    FItemHandler->AddUse();
}

TWrContainer::~TWrContainer() { FItemHandler->ReleaseUse(); }

void TWrContainer::WriteStreamHeader(TWrBinaryWriter *Writer, std::uint8_t Flags, const char *Marker, void *UserData) {
    if (Flags & wsfMarker)
        Writer->Write(Marker, 4);
    if (Flags & wsfVersion)
        Writer->WriteCardinal(1);
    if ((Flags & wsfHeader) && FItemHandler->OnWriteHeader() != nullptr)
        FItemHandler->OnWriteHeader()(this, Writer, UserData);
}

void TWrContainer::ReadStreamHeader(TWrBinaryReader *Reader, std::uint8_t Flags, const char *Marker, void *UserData) {
    if (Flags & wsfMarker) {
        char Found[4];
        Reader->Read(Found, 4);
        if (std::memcmp(Found, Marker, 4) != 0)
            RaiseContainerError("Invalid stream format");
    }
    if ((Flags & wsfVersion) && Reader->ReadCardinal() != 1)
        RaiseContainerError("Invalid stream format");
    if ((Flags & wsfHeader) && FItemHandler->OnReadHeader() != nullptr)
        FItemHandler->OnReadHeader()(this, Reader, UserData);
}

void TWrContainer::LoadFromStream(TStream *Stream) {
    if (Stream == nullptr)
        RaiseContainerError("Stream is nil");
    TWrBinaryReader Reader(Stream, 4096);
    ReadFromStream(&Reader, wsfAll, nullptr);
}

void TWrContainer::SaveToStream(TStream *Stream) {
    if (Stream == nullptr)
        RaiseContainerError("Stream is nil");
    TWrBinaryWriter Writer(Stream, 4096);
    WriteToStream(&Writer, wsfAll, nullptr);
    Writer.FlushBuffer();
}

void TWrContainer::DefineProperties(TFiler *Filer) {
    TWrErrorObject::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        ClassName(), [this](TStream *Stream) { LoadFromStream(Stream); },
        [this](TStream *Stream) { SaveToStream(Stream); }, FCount != 0);
}

void TWrContainer::ResizeItemBlock(unsigned char *&Data, int &Capacity, int Count, std::size_t Stride) {
    const int NewCapacity = VectorCapacityFor(Count);
    if (NewCapacity == Capacity)
        return;
    if (NewCapacity == 0) {
        std::free(Data);
        Data = nullptr;
    } else {
        void *Block = std::realloc(Data, static_cast<std::size_t>(NewCapacity) * Stride);
        if (Block == nullptr)
            throw std::bad_alloc();
        Data = static_cast<unsigned char *>(Block);
    }
    Capacity = NewCapacity;
}

TWrCopyItemProc TWrContainer::CopyRoutineFor(const TWrContainer *Source) const {
    if (Source->ItemHandler() != FItemHandler)
        RaiseContainerError("Itemhandlers do not match");
    if (FItemHandler->OnCopyItem() == nullptr)
        RaiseContainerError("OnCopyItems not assigned");
    return FItemHandler->OnCopyItem();
}
