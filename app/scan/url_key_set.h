// The addresses a scan has seen, kept for a look-up per link found. A scan of a large site does
// several of those per page against a set as large as the site: the set is one flat table whose
// slots hold a short hash and the key itself where it is short (most keys, the addresses behind the
// site's), so a look-up reads one slot and nothing else; a longer key lies in one block of them all.
#pragma once

#include "platform/system/heap_pages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TUrlKeySet {
  public:
    bool Contains(std::string_view Key) const;
    // False when Key was there already.
    bool Insert(std::string_view Key);
    std::size_t Size() const { return FCount; }
    void Clear();

  private:
    static constexpr std::size_t InlineBytes = 24;
    // Two to a cache line, none across two.
    struct alignas(32) TSlot {
        std::uint32_t Hash = 0;
        std::uint32_t Used = 0; // the key's length plus one; 0: empty
        union {
            char Bytes[InlineBytes] = {}; // a key of up to InlineBytes
            std::uint64_t At;             // where a longer key starts in FLong
        };
    };
    static_assert(sizeof(TSlot) == 32);
    std::string_view KeyOf(const TSlot &Slot) const;
    // The slot that holds Key, or the empty one where it would go.
    std::size_t Find(std::string_view Key, std::uint32_t Hash) const;
    void Grow();
    // Doubled at once as the site grows: 8 MiB for 100,000 addresses, written all over in the
    // doubling.
    std::vector<TSlot, heap_pages::TTableBlockAllocator<TSlot>> FSlots;
    std::string FLong;
    std::size_t FCount = 0;
};
