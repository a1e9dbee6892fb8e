// The addresses a scan has seen, kept for a look-up per link found. A scan of a large site does
// several of those per page against a set as large as the site: the set is two flat arrays (a
// table of short hashes and the keys in the order they came), so a look-up reads two places in
// memory, not a chain of nodes spread over the heap among the pages' texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TUrlKeySet {
  public:
    bool Contains(std::string_view Key) const;
    // False when Key was there already.
    bool Insert(std::string_view Key);
    std::size_t Size() const { return FKeys.size(); }
    void Clear();

  private:
    struct TSlot {
        std::uint32_t Hash = 0;
        std::uint32_t Key = 0; // position in FKeys plus one; 0: empty
    };
    // The slot that holds Key, or the empty one where it would go.
    std::size_t Find(std::string_view Key, std::uint32_t Hash) const;
    void Grow();
    std::vector<TSlot> FSlots;
    std::vector<std::string> FKeys;
};
