// Metadata that travels from a JPEG load to the next save: the file's APPn/COM markers as raw blocks,
// and IPTC datasets with their conversion to and from the IPTC block stored in APP13.
#pragma once

#include <cstdint>
#include <vector>

class TPxMarkerList {
  public:
    int Count() const { return int(FMarkers.size()); }
    uint8_t MarkerType(int Index) const { return At(Index).Type; }
    const uint8_t *MarkerData(int Index) const { return At(Index).Data.data(); }
    int MarkerLength(int Index) const { return int(At(Index).Data.size()); }
    int IndexOf(uint8_t Type) const;
    // Length is a 16-bit quantity: JPEG limits a marker's payload to 65533 bytes.
    void AddMarker(uint8_t Type, const void *Data, int Length);
    void SetMarker(int Index, uint8_t Type, const void *Data, int Length);
    void DeleteMarker(int Index);
    void Clear() { FMarkers.clear(); }
    void Assign(const TPxMarkerList *Source);

  private:
    struct Marker {
        uint8_t Type;
        std::vector<uint8_t> Data;
    };
    std::vector<Marker> FMarkers;
    const Marker &At(int Index) const;
    static Marker Make(uint8_t Type, const void *Data, int Length);
};

class TPxIPTCInfoList {
  public:
    int Count() const { return int(FEntries.size()); }
    int RecordNumberAt(int Index) const { return At(Index).Record; }
    int DatasetNumberAt(int Index) const { return At(Index).Dataset; }
    int DataLengthAt(int Index) const { return int(At(Index).Data.size()); }
    const uint8_t *DataAt(int Index) const { return At(Index).Data.data(); }
    int AddRecord(int Record, int Dataset, const void *Data, int Length);
    void Clear();
    void Assign(const TPxIPTCInfoList *Source);
    // The IPTC block, with or without the 26-byte "Photoshop 3.0"/8BIM header; empty for an empty list.
    std::vector<uint8_t> SaveToBuffer(bool WithHeader) const;
    // Replaces the content by the datasets found in Data; never reads past Length.
    void LoadFromBuffer(const void *Data, int64_t Length);
    bool Edited = false;

  private:
    struct Entry {
        int Record, Dataset;
        std::vector<uint8_t> Data;
    };
    std::vector<Entry> FEntries;
    const Entry &At(int Index) const;
};
