#include "image/core/util/containers.h"

#include "image/core/util/image_limits.h"

#include <algorithm>
#include <cstring>

void TPxList::SetCount(int N) {
    const int64_t bytes = pximage::CheckedProduct(N, FItemSize);
    std::unique_ptr<uint8_t[]> data(bytes > 0 ? new uint8_t[size_t(bytes)] : nullptr);
    if (FData && data)
        std::memcpy(data.get(), FData.get(), size_t(std::min(FCount, N)) * size_t(FItemSize));
    FData = std::move(data);
    FCount = N;
    FChanged = true;
}

int TPxList::Add(const void *Item) {
    const int index = FCount;
    SetCount(FCount + 1);
    std::memcpy(GetItem(index), Item, size_t(FItemSize));
    FChanged = true;
    return index;
}

void TPxList::Delete(int Index) {
    if (Index < 0 || Index >= FCount)
        return;
    const size_t size = size_t(FItemSize);
    std::unique_ptr<uint8_t[]> data(FCount > 1 ? new uint8_t[size * size_t(FCount - 1)] : nullptr);
    if (data) {
        std::memcpy(data.get(), FData.get(), size * size_t(Index));
        std::memcpy(data.get() + size * size_t(Index), FData.get() + size * size_t(Index + 1),
                    size * size_t(FCount - Index - 1));
    }
    FData = std::move(data);
    --FCount;
    FChanged = true;
}

void TPxList::Clear() {
    FCount = 0;
    FData.reset();
    FChanged = false;
}

void TPxList::Assign(const TPxList *Source) {
    if (Source == nullptr || Source == this)
        return;
    FCount = Source->FCount;
    FItemSize = Source->FItemSize;
    FChanged = Source->FChanged;
    const size_t bytes = size_t(FCount) * size_t(FItemSize);
    FData.reset(bytes > 0 ? new uint8_t[bytes] : nullptr);
    if (bytes > 0)
        std::memcpy(FData.get(), Source->FData.get(), bytes);
}

template <typename T> void TPxValueList<T>::Clear() {
    TPxList::Clear();
    std::fill_n(Extra, 4, T());
    FItemSize = sizeof(T);
}

template <typename T> void TPxValueList<T>::Assign(const TPxList *Source) {
    if (Source == nullptr)
        return;
    TPxList::Assign(Source);
    auto *src = dynamic_cast<const TPxValueList<T> *>(Source);
    if (src == nullptr)
        throw EConvertError("Invalid class typecast");
    std::copy_n(src->Extra, 4, Extra);
}

template class TPxValueList<int32_t>;
template class TPxValueList<double>;

TPxByteArray::TPxByteArray() : FCapacity(8192), FData(new uint8_t[8192]) {}

void TPxByteArray::Reallocate(int Capacity, int Keep) {
    std::unique_ptr<uint8_t[]> data(new uint8_t[size_t(Capacity)]);
    std::memcpy(data.get(), FData.get(), size_t(Keep));
    FData = std::move(data);
    FCapacity = Capacity;
}

void TPxByteArray::SetSize(int N) {
    // N + growth block must stay a 32-bit size.
    pximage::CheckBlockSize(N, INT32_MAX - FGrowth);
    if (N > FSize) {
        if (N > FCapacity)
            Reallocate(N + FGrowth, FSize);
    } else if (N < FCapacity - FGrowth) {
        // More than one growth block would lie unused.
        Reallocate(N + FGrowth, N);
    }
    FSize = N;
}

void TPxByteArray::AppendByte(uint8_t B) {
    SetSize(FSize + 1);
    FData[size_t(FSize - 1)] = B;
}

int64_t TPxByteArray::AppendFromStream(TStream *Stream, int N) {
    const int old = FSize;
    SetSize(FSize + N);
    const int64_t got = Stream->Read(FData.get() + old, N);
    if (got < N)
        SetSize(old + int(std::max<int64_t>(got, 0)));
    return got;
}

int64_t TNulStream::Read(void *, int64_t Count) {
    FPosition += Count;
    FExtent = std::max(FExtent, FPosition);
    return Count;
}

int64_t TNulStream::Write(const void *, int64_t Count) {
    FPosition += Count;
    FExtent = std::max(FExtent, FPosition);
    return Count;
}

int64_t TNulStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soBeginning:
        FPosition = Offset;
        FExtent = std::max(FExtent, FPosition);
        break;
    case soCurrent:
        FPosition += Offset;
        FExtent = std::max(FExtent, FPosition);
        break;
    case soEnd:
        FPosition = FExtent - Offset;
        break;
    }
    return FPosition;
}

THash1::THash1(int Bits) : FBucketCount(1 << std::clamp(Bits, 0, 24)), FBuckets(size_t(FBucketCount)) {}

bool THash1::Insert(uint32_t Key, int &Bucket) {
    Bucket = KeyToBucket(Key);
    auto &chain = FBuckets[size_t(Bucket)];
    if (std::find(chain.begin(), chain.end(), Key) != chain.end())
        return false;
    chain.push_back(Key);
    ++FCount;
    return true;
}
