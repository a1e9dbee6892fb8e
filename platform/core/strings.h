// Text types of the program. 8-bit text is UTF-8 (this platform's code page), so nothing is lost
// between AnsiString and WideString; wide text is UTF-16 as the components expect.
#pragma once

#include <string>
#include <string_view>

using AnsiString = std::string;
using WideString = std::u16string;

// UTF-8 -> UTF-16. Malformed bytes become U+FFFD.
WideString Utf8ToWide(std::string_view text);
// UTF-16 -> UTF-8. A lone surrogate becomes U+FFFD.
AnsiString WideToUtf8(std::u16string_view text);
// The same, appended to Out (no string of its own for a piece of a longer text).
void AppendWideAsUtf8(AnsiString &Out, std::u16string_view text);
// The same with each line break (CR, LF or CR LF) as one blank.
void AppendWideLinesAsUtf8(AnsiString &Out, std::u16string_view text);

// True when Text is UTF-8 as WideToUtf8 writes it: shortest forms, no surrogates, nothing past U+10FFFF.
bool IsWellFormedUtf8(std::string_view Text);

inline WideString AnsiToWide(std::string_view text) { return Utf8ToWide(text); }
inline AnsiString WideToAnsi(std::u16string_view text) { return WideToUtf8(text); }
