#include "app/scan/url_key_set.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {
std::uint32_t HashOf(std::string_view Key) {
    const std::size_t h = std::hash<std::string_view>()(Key);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}
} // namespace

std::size_t TUrlKeySet::Find(std::string_view Key, std::uint32_t Hash) const {
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t at = Hash & mask;; at = (at + 1) & mask) {
        const TSlot &slot = FSlots[at];
        if (slot.Key == 0 || (slot.Hash == Hash && FKeys[slot.Key - 1] == Key))
            return at;
    }
}

bool TUrlKeySet::Contains(std::string_view Key) const {
    return !FSlots.empty() && FSlots[Find(Key, HashOf(Key))].Key != 0;
}

bool TUrlKeySet::Insert(std::string_view Key) {
    // At most half full, so that a look-up ends after a few neighbouring slots.
    if (2 * (FKeys.size() + 1) > FSlots.size())
        Grow();
    const std::uint32_t hash = HashOf(Key);
    TSlot &slot = FSlots[Find(Key, hash)];
    if (slot.Key != 0)
        return false;
    if (FKeys.size() >= UINT32_MAX - 1)
        throw std::length_error("too many addresses");
    FKeys.emplace_back(Key);
    slot = {hash, static_cast<std::uint32_t>(FKeys.size())};
    return true;
}

void TUrlKeySet::Grow() {
    // The hashes are kept: the keys themselves are not read again.
    std::vector<TSlot> old(std::max<std::size_t>(64, 2 * FSlots.size()));
    old.swap(FSlots);
    const std::size_t mask = FSlots.size() - 1;
    for (const TSlot &slot : old) {
        if (slot.Key == 0)
            continue;
        std::size_t at = slot.Hash & mask;
        while (FSlots[at].Key != 0)
            at = (at + 1) & mask;
        FSlots[at] = slot;
    }
}

void TUrlKeySet::Clear() {
    FSlots.clear();
    FKeys.clear();
}
