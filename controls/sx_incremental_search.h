// Typing to find an item in a list: the letters typed within 1500 ms of each other add up to a
// prefix, and the first item with that prefix is chosen. Backspace takes the last letter back.
#pragma once

#include "platform/core/strings.h"

#include <functional>
#include <memory>

class TStrings;
class TTimer;

class TSxIncrementalSearch {
  public:
    static constexpr unsigned ResetMs = 1500;
    TSxIncrementalSearch();
    ~TSxIncrementalSearch();

    // Chooses the first item starting with the text; false (and nothing chosen) when none does.
    std::function<bool(const AnsiString &Text)> Match;
    // Chooses the first item, once the typed letters are all taken back.
    std::function<void()> SelectFirst;
    std::function<void()> InvalidKey;

    // The first of Items starting with Text, case ignored (-1 when none).
    static int FindItemPrefix(const TStrings *Items, const AnsiString &Text);
    // Keys that move in the list and so start the typing over.
    static bool ResetsSearch(unsigned short Key);

    // Backspace and the characters from space on; false for a character left to the control.
    bool HandleChar(char32_t Key);
    void Clear() { FText.clear(); }
    const AnsiString &Text() const { return FText; }

  private:
    void TryMatch(const AnsiString &Text);
    void Expired();
    AnsiString FText;
    std::unique_ptr<TTimer> FTimer;
    bool FKeyInProgress = false;
};
