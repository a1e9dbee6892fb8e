#include "image/formats/marker_list.h"

#include "platform/core/byte_io.h"
#include "platform/core/exceptions.h"

#include <algorithm>
#include <cstring>

namespace {
[[noreturn]] void IndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}
} // namespace

const TPxMarkerList::Marker &TPxMarkerList::At(int Index) const {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return FMarkers[size_t(Index)];
}

TPxMarkerList::Marker TPxMarkerList::Make(uint8_t Type, const void *Data, int Length) {
    Length = Length < 0 ? 0 : (Length > 65535 ? 65535 : Length);
    const auto *p = static_cast<const uint8_t *>(Data);
    return {Type, p ? std::vector<uint8_t>(p, p + Length) : std::vector<uint8_t>()};
}

int TPxMarkerList::IndexOf(uint8_t Type) const {
    for (int i = 0; i < Count(); ++i)
        if (FMarkers[size_t(i)].Type == Type)
            return i;
    return -1;
}

void TPxMarkerList::AddMarker(uint8_t Type, const void *Data, int Length) {
    FMarkers.push_back(Make(Type, Data, Length));
}

void TPxMarkerList::SetMarker(int Index, uint8_t Type, const void *Data, int Length) {
    At(Index);
    FMarkers[size_t(Index)] = Make(Type, Data, Length);
}

void TPxMarkerList::DeleteMarker(int Index) {
    At(Index);
    FMarkers.erase(FMarkers.begin() + Index);
}

void TPxMarkerList::Assign(const TPxMarkerList *Source) {
    if (Source && Source != this)
        FMarkers = Source->FMarkers;
}

const TPxIPTCInfoList::Entry &TPxIPTCInfoList::At(int Index) const {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return FEntries[size_t(Index)];
}

int TPxIPTCInfoList::AddRecord(int Record, int Dataset, const void *Data, int Length) {
    const auto *p = static_cast<const uint8_t *>(Data);
    FEntries.push_back(
        {Record, Dataset, (p && Length > 0) ? std::vector<uint8_t>(p, p + Length) : std::vector<uint8_t>()});
    Edited = true;
    return Count() - 1;
}

void TPxIPTCInfoList::Clear() {
    FEntries.clear();
    Edited = true;
}

void TPxIPTCInfoList::Assign(const TPxIPTCInfoList *Source) {
    if (!Source)
        return;
    if (Source != this) {
        auto copy = Source->FEntries;
        FEntries = std::move(copy);
    }
    Edited = true;
}

std::vector<uint8_t> TPxIPTCInfoList::SaveToBuffer(bool WithHeader) const {
    std::vector<uint8_t> out;
    if (FEntries.empty())
        return out;
    size_t total64 = 26 + 1; // header and pad byte
    for (const Entry &e : FEntries)
        total64 += 9 + e.Data.size();
    out.reserve(total64);
    auto put = [&out](std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            out.push_back(b);
    };
    if (WithHeader) // "Photoshop 3.0", 0, "8BIM", resource 0x0404, empty name, size (filled in below)
        put({'P', 'h', 'o', 't', 'o', 's',  'h',  'o', 'p', ' ', '3', '.', '0',
             0,   '8', 'B', 'I', 'M', 0x04, 0x04, 0,   0,   0,   0,   0,   0});
    else // the record version dataset: record 2, dataset 0, length 2, version 2
        put({0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02});
    uint32_t total = 0;
    for (const Entry &e : FEntries) {
        const size_t len = e.Data.size();
        if (len == 0 || (e.Record == 2 && e.Dataset == 0))
            continue;
        put({0x1C, uint8_t(e.Record), uint8_t(e.Dataset)});
        if (len <= 0x7FFF) {
            put({uint8_t(len >> 8), uint8_t(len)});
            total += uint32_t(5 + len);
        } else {
            put({0x80, 0x04, uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len)});
            total += uint32_t(9 + len);
        }
        for (uint8_t b : e.Data)
            out.push_back(b);
    }
    if (out.size() % 2)
        out.push_back(0);
    if (WithHeader) {
        out[22] = uint8_t(total >> 24);
        out[23] = uint8_t(total >> 16);
        out[24] = uint8_t(total >> 8);
        out[25] = uint8_t(total);
    }
    return out;
}

void TPxIPTCInfoList::LoadFromBuffer(const void *Data, int64_t Length) {
    FEntries.clear();
    const auto *p = static_cast<const uint8_t *>(Data);
    const std::span<const uint8_t> records(p, p ? size_t(std::max<int64_t>(Length, 0)) : 0);
    int64_t pos = 0;
    while (p && pos < Length && p[pos] != 0x1C)
        ++pos;
    while (p && pos < Length) {
        if (p[pos] != 0x1C || pos + 5 >= Length)
            break;
        const int record = p[pos + 1], dataset = p[pos + 2];
        int64_t len, head;
        if (p[pos + 3] & 0x80) {
            head = 9;
            if (pos + head > Length)
                break;
            len = Be32At(records, size_t(pos) + 5);
        } else {
            head = 5;
            len = Be16At(records, size_t(pos) + 3);
        }
        if (len > Length - pos - head || (len == 0 && pos + head >= Length))
            break;
        AddRecord(record, dataset, p + pos + head, int(len));
        pos += head + len;
    }
    Edited = false;
}
