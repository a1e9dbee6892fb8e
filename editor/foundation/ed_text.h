// Text of the editor suite. Lines are held as code points (UTF-32), so a character beyond Latin-1
// (Cyrillic, CJK, an emoji) is one character for the caret, the columns and the style bytes, and
// nothing is lost between the model and the UTF-8 the rest of the program speaks.
#pragma once

#include "platform/core/strings.h"

#include <bitset>
#include <string>
#include <string_view>

using EdChar = char32_t;
using EdString = std::u32string;
using EdStringView = std::u32string_view;

// UTF-8 -> code points (malformed bytes become U+FFFD) and back; ASCII runs are copied in bulk.
EdString Utf8ToEd(std::string_view Text);
void Utf8ToEd(std::string_view Text, EdString &Out);
AnsiString EdToUtf8(EdStringView Text);
// Files are read without loss: a byte that is not valid UTF-8 is kept as the lone surrogate
// U+DC80 + byte, which no valid text holds, and EdToBytes writes it back as that byte. Returns
// the number of such bytes.
constexpr EdChar KeptByteBase = 0xDC00;
inline bool IsKeptByte(EdChar C) { return C >= 0xDC80 && C <= 0xDCFF; }
std::size_t Utf8ToEdKeepingBytes(std::string_view Text, EdString &Out);
// What decoding the bytes would give, without decoding them: the number of characters, and the
// bytes that are not UTF-8 (the first one's offset, when there is one).
struct TUtf8Scan {
    std::size_t Units = 0;
    std::size_t Invalid = 0;
    std::size_t FirstInvalid = 0;
};
TUtf8Scan ScanUtf8(std::string_view Text);
// UTF-8 of the text with kept bytes written back as themselves; appended to Out.
void EdToBytes(EdStringView Text, std::string &Out);
inline EdString EdStr(const char *Ascii) { return Utf8ToEd(Ascii); }

// Simple one-to-one case mapping for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic; other
// characters map to themselves. The process locale is never consulted.
EdChar EdUpCase(EdChar C);
EdChar EdLowCase(EdChar C);
EdString EdUpperCase(EdStringView S);
EdString EdLowerCase(EdStringView S);

// A set of 256 character codes; code points above 255 are never members.
class TCharSet {
  public:
    bool Contains(EdChar C) const { return C < 256 && FBits[C]; }
    void Include(EdChar C) {
        if (C < 256)
            FBits.set(C);
    }
    void Exclude(EdChar C) {
        if (C < 256)
            FBits.reset(C);
    }
    void IncludeRange(EdChar First, EdChar Last) {
        for (EdChar c = First; c <= Last && c < 256; ++c)
            FBits.set(c);
    }
    bool operator==(const TCharSet &) const = default;

  private:
    std::bitset<256> FBits;
};
