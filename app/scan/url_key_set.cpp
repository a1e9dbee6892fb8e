#include "app/scan/url_key_set.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {
std::uint32_t HashOf(std::string_view Key) {
    const std::size_t h = std::hash<std::string_view>()(Key);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}
} // namespace

std::string_view TUrlKeySet::KeyOf(const TSlot &Slot) const {
    const std::size_t size = Slot.Used - 1;
    return size <= InlineBytes ? std::string_view(Slot.Bytes, size) : std::string_view(FLong).substr(Slot.At, size);
}

std::size_t TUrlKeySet::Find(std::string_view Key, std::uint32_t Hash) const {
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t at = Hash & mask;; at = (at + 1) & mask) {
        const TSlot &slot = FSlots[at];
        if (slot.Used == 0 || (slot.Hash == Hash && slot.Used == Key.size() + 1 && KeyOf(slot) == Key))
            return at;
    }
}

bool TUrlKeySet::Contains(std::string_view Key) const {
    return !FSlots.empty() && FSlots[Find(Key, HashOf(Key))].Used != 0;
}

bool TUrlKeySet::Insert(std::string_view Key) {
    if (Key.size() >= UINT32_MAX - 1 || FCount >= UINT32_MAX - 1)
        throw std::length_error("too many addresses");
    // At most half full, so that a look-up ends after a few neighbouring slots.
    if (2 * (FCount + 1) > FSlots.size())
        Grow();
    const std::uint32_t hash = HashOf(Key);
    TSlot &slot = FSlots[Find(Key, hash)];
    if (slot.Used != 0)
        return false;
    slot.Hash = hash;
    slot.Used = static_cast<std::uint32_t>(Key.size() + 1);
    if (Key.size() <= InlineBytes) {
        std::memcpy(slot.Bytes, Key.data(), Key.size());
    } else {
        slot.At = FLong.size();
        FLong.append(Key);
    }
    ++FCount;
    return true;
}

void TUrlKeySet::Grow() {
    // The hashes are kept: the keys themselves are not read again.
    decltype(FSlots) old(std::max<std::size_t>(64, 2 * FSlots.size()));
    old.swap(FSlots);
    const std::size_t mask = FSlots.size() - 1;
    for (const TSlot &slot : old) {
        if (slot.Used == 0)
            continue;
        std::size_t at = slot.Hash & mask;
        while (FSlots[at].Used != 0)
            at = (at + 1) & mask;
        FSlots[at] = slot;
    }
}

void TUrlKeySet::Clear() {
    FSlots.clear();
    FLong.clear();
    FCount = 0;
}
