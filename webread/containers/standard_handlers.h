// The standard item and key handlers and the item layouts they manage. Handlers are made once
// on first use and live until the process ends, because containers in static tables may outlive
// any ordinary owner.
#pragma once

#include "webread/containers/handlers.h"

#include <cstdint>

// A wide string stored inside container memory: one owned pointer, nullptr for the empty string.
// Items are moved with memcpy when a block grows or compacts, which a std::u16string (with its
// inline buffer) would not survive; this pointer form does. Zeroed memory is a valid empty
// string; Clear must run before the memory is dropped.
class TWrWideStr {
  public:
    const WideString &Get() const;
    void Set(std::u16string_view Text);
    void Clear();
    bool Empty() const { return FText == nullptr || FText->empty(); }

  private:
    WideString *FText;
};

struct TWrWideString2CardinalItem {
    TWrWideStr Name;
    TWrWideStr Value;
    std::uint32_t Number;
};

// Sizes written into stream headers: the fixed sizes of the stored format (a wide string counts
// 4 bytes there), whatever the items take in memory.
constexpr int WideStringItemStreamSize = 4;
constexpr int WideString2CardinalItemStreamSize = 12;
constexpr int CardinalItemStreamSize = 4;

TWrItemHandler *WideStringItemHandler();
TWrItemHandler *WideString2CardinalItemHandler();
TWrItemHandler *CardinalItemHandler();

// Keys passed to Find / InsertIfAbsent and friends point at a WideString (wide-string keys), a
// std::uint32_t (cardinal keys) or a char16_t (wide-character keys); buffer forms take a
// char16_t pointer and a unit count.
TWrKeyHandler *CardinalKeyHandler();
TWrKeyHandler *WideStringKeyHandlerCS();
TWrKeyHandler *WideStringKeyHandlerCI();
TWrKeyHandler *WideCharKeyHandler();

std::uint32_t HashWideStringCS(const char16_t *P, int Count);
std::uint32_t HashWideStringCI(const char16_t *P, int Count);
std::uint32_t HashCardinal(std::uint32_t Key);
std::uint32_t HashWideChar(char16_t Key);
