// The installed fonts as the program sees them: the family list for font pickers (the families the
// program's forms name, which map onto installed families, plus every installed family), and the
// mapping from a requested family to the file that draws it.
#pragma once

#include "platform/core/strings.h"

#include <vector>

// Sorted, case-insensitively unique family names.
std::vector<AnsiString> ScreenFontNames();
// A family with what a font picker shows of it: outline (scalable) faces, one fixed pitch for all
// its faces, symbols instead of basic Latin letters.
struct TFontFamilyInfo {
    AnsiString Name;
    bool TrueType = false;
    bool FixedPitch = false;
    bool Symbol = false;
};
// The families of ScreenFontNames, in the same order, with their kinds.
std::vector<TFontFamilyInfo> ScreenFontFamilies();
// True for fonts whose glyphs are symbols rather than letters ("Marlett", "Wingdings", ...).
bool IsSymbolFont(const AnsiString &Family);
// The installed family that stands in for Family ("Arial" -> "Liberation Sans").
AnsiString ResolveFontFamily(const AnsiString &Family);
// Greyscale anti-aliasing of text; off by default so that drawn text is pixel-exact.
void SetFontAntialiasing(bool Value);
bool FontAntialiasing();
