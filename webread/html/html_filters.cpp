#include "webread/html/html_filters.h"

#include <algorithm>

using namespace webread::html;

TWrFilter FilterFromBits(std::uint8_t Bits) {
    if (Bits & bitShow)
        return fiShow;
    if (Bits & bitLocal)
        return fiShowLocal;
    if (Bits & bitShowShown)
        return fiShowShown;
    if (Bits & bitShowHidden)
        return fiShowHidden;
    return fiHide;
}

void TWrTagFilter::SetStartTags(TWrFilter Value) {
    if (Value == FStartTags)
        return;
    FStartTags = Value;
    if (OnChange)
        OnChange();
}

void TWrTagFilter::SetEndTags(TWrFilter Value) {
    if (Value == FEndTags)
        return;
    FEndTags = Value;
    if (OnChange)
        OnChange();
}

void TWrTagFilter::Assign(const TPersistent *Source) {
    auto *other = dynamic_cast<const TWrTagFilter *>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    FStartTags = other->FStartTags;
    FEndTags = other->FEndTags;
    if (OnChange)
        OnChange();
}

TWrTagFilters::~TWrTagFilters() {
    // Listeners may remove themselves while being told; work on a copy.
    std::vector<TListener> listeners = FListeners;
    for (const auto &l : listeners)
        l.Listener->TagFiltersReleased(this);
}

void TWrTagFilters::AddListener(TagFiltersListener *Listener) {
    for (auto &l : FListeners)
        if (l.Listener == Listener) {
            ++l.UseCount;
            return;
        }
    FListeners.insert(FListeners.begin(), TListener{Listener, 1});
}

void TWrTagFilters::RemoveListener(TagFiltersListener *Listener) {
    auto it =
        std::find_if(FListeners.begin(), FListeners.end(), [&](const TListener &l) { return l.Listener == Listener; });
    if (it != FListeners.end() && --it->UseCount <= 0)
        FListeners.erase(it);
}

void TWrTagFilters::SetStartTagFilter(std::uint32_t TagID, TWrFilter Filter) {
    if (TagID == 0)
        return;
    std::uint16_t &entry = FEntries[TagID];
    std::uint16_t updated = static_cast<std::uint16_t>((entry & 0xFF00) | TagFiltersRow[Filter]);
    if (updated == entry)
        return;
    entry = updated;
    NotifyListeners(TagID);
}

void TWrTagFilters::SetStartTagFilters(const std::vector<std::uint32_t> &TagIDs, TWrFilter Filter) {
    for (std::uint32_t id : TagIDs)
        SetStartTagFilter(id, Filter);
}

void TWrTagFilters::SetTagFilterBoth(std::uint32_t TagID, TWrFilter Filter) {
    SetStartEndTagFilters(TagID, Filter, Filter);
}

void TWrTagFilters::SetStartEndTagFilters(std::uint32_t TagID, TWrFilter StartFilter, TWrFilter EndFilter) {
    if (TagID == 0)
        return;
    std::uint16_t updated = static_cast<std::uint16_t>(TagFiltersRow[StartFilter] | (TagFiltersRow[EndFilter] << 8));
    auto [it, inserted] = FEntries.try_emplace(TagID, updated);
    if (!inserted) {
        if (it->second == updated)
            return;
        it->second = updated;
    }
    NotifyListeners(TagID);
}

void TWrTagFilters::RemoveTag(std::uint32_t TagID) {
    if (TagID == 0 || FEntries.erase(TagID) == 0)
        return;
    NotifyListeners(TagID);
}

void TWrTagFilters::NotifyListeners(std::uint32_t TagID) {
    std::vector<TListener> listeners = FListeners;
    for (const auto &l : listeners)
        l.Listener->TagFilterChanged(this, TagID);
}

std::uint16_t TWrTagFilters::EntryOf(std::uint32_t TagID) const {
    auto it = FEntries.find(TagID);
    return it == FEntries.end() ? 0 : it->second;
}

std::vector<std::uint32_t> TWrTagFilters::TagIDs() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(FEntries.size());
    for (const auto &[id, entry] : FEntries)
        ids.push_back(id);
    return ids;
}

void webread::html::SwapTagFilterSet(TWrTagFilters *&Slot, TWrTagFilters *Set, TagFiltersListener *Listener,
                                     const std::function<void(std::uint32_t)> &Merge) {
    if (Slot == Set)
        return;
    if (TWrTagFilters *old = Slot) {
        old->RemoveListener(Listener);
        Slot = nullptr;
        for (auto id : old->TagIDs())
            Merge(id);
    }
    if (Set) {
        Set->AddListener(Listener);
        Slot = Set;
        for (auto id : Set->TagIDs())
            Merge(id);
    }
}
