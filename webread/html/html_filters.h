// Piece filters: for every piece kind (and for tags per tag ID, start and end apart) each party -
// the caller of the tokenizer and each attached plugin - states whether it wants the piece. The
// parser merges these wishes into one flag word per kind and per tag ID, so that reading a piece
// costs one lookup and one bit test.
#pragma once

#include "platform/core/object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

enum TWrFilter : std::uint8_t { fiHide, fiShowHidden, fiShowShown, fiShowLocal, fiShow };

// Filter bytes. The low five bits name the filter; 0x20: the party receives the piece; 0x40: it
// receives a tag with its attributes parsed; 0x80: an explicit per-tag entry. 0 means "not set".
namespace webread::html {
constexpr std::uint8_t PluginPieceRow[5] = {0x01, 0x02, 0x04, 0x28, 0x30};
constexpr std::uint8_t ParserRow[5] = {0x01, 0x02, 0x04, 0x68, 0x70};
constexpr std::uint8_t TagFiltersRow[5] = {0x81, 0x82, 0x84, 0xE8, 0xF0};
constexpr std::uint8_t bitHide = 0x01, bitShowHidden = 0x02, bitShowShown = 0x04, bitLocal = 0x08, bitShow = 0x10,
                       bitReceive = 0x20, bitAttribs = 0x40, bitEntry = 0x80;
} // namespace webread::html

// The filter a byte names; anything unrecognised reads as fiHide.
TWrFilter FilterFromBits(std::uint8_t Bits);

class TWrTagFilters;

// Told by a TWrTagFilters set when one of its entries changes or when the set goes away.
class TagFiltersListener {
  public:
    virtual void TagFilterChanged(TWrTagFilters *Set, std::uint32_t TagID) = 0;
    virtual void TagFiltersReleased(TWrTagFilters *Set) = 0;

  protected:
    ~TagFiltersListener() = default;
};

// Default start and end filters for one tag kind.
class TWrTagFilter : public TPersistent {
  public:
    AnsiString ClassName() const override { return "TWrTagFilter"; }

    TWrFilter StartTags() const { return FStartTags; }
    void SetStartTags(TWrFilter Value);
    TWrFilter EndTags() const { return FEndTags; }
    void SetEndTags(TWrFilter Value);
    // Copies both values from another TWrTagFilter and reports one change.
    void Assign(const TPersistent *Source) override;

    // The owner's change handler, called after a value changed.
    std::function<void()> OnChange;

  private:
    TWrFilter FStartTags = fiHide;
    TWrFilter FEndTags = fiHide;
};

// A per-tag-ID table of filter entries, shareable by several parsers and plugins. The creator owns
// it; listeners are told before it goes away.
class TWrTagFilters : public TObject {
  public:
    TWrTagFilters() = default;
    ~TWrTagFilters() override;
    AnsiString ClassName() const override { return "TWrTagFilters"; }

    void AddListener(TagFiltersListener *Listener);
    void RemoveListener(TagFiltersListener *Listener);

    void SetStartTagFilter(std::uint32_t TagID, TWrFilter Filter);
    void SetStartTagFilters(const std::vector<std::uint32_t> &TagIDs, TWrFilter Filter);
    void SetTagFilterBoth(std::uint32_t TagID, TWrFilter Filter);
    void SetStartEndTagFilters(std::uint32_t TagID, TWrFilter StartFilter, TWrFilter EndFilter);
    void RemoveTag(std::uint32_t TagID);
    void NotifyListeners(std::uint32_t TagID);

    // Byte 0: start entry, byte 1: end entry (TagFiltersRow bytes, 0 when not set); 0 when absent.
    std::uint16_t EntryOf(std::uint32_t TagID) const;
    std::vector<std::uint32_t> TagIDs() const;

  private:
    struct TListener {
        TagFiltersListener *Listener;
        int UseCount;
    };
    std::map<std::uint32_t, std::uint16_t> FEntries;
    std::vector<TListener> FListeners; // head first
};

namespace webread::html {
// Attaches Set in Slot for Listener (leaving the previous set first); Merge is called for every tag
// ID of the set left and of the set joined.
void SwapTagFilterSet(TWrTagFilters *&Slot, TWrTagFilters *Set, TagFiltersListener *Listener,
                      const std::function<void(std::uint32_t)> &Merge);
} // namespace webread::html
