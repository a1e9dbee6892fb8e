// Routines on UTF-16 text shared by the tokenizer, the containers' key handlers and the URI code:
// simple case folding, comparisons, searches, character classes and growable buffers.
// Positions are 1-based like the rest of the component family; 0 means "not found". Everything
// works on UTF-16 units: a surrogate pair is two units.
#pragma once

#include "platform/core/strings.h"

#include <string_view>

using TWrWideCharPredicate = bool (*)(char16_t C);

// C folded by the simple case folding of Unicode 4.0 (statuses C and S, Basic Multilingual Plane).
char16_t FoldCaseWideChar(char16_t C);
// The same result for every unit, with ASCII folded without a table look-up: names of tags and
// attributes are nearly all ASCII.
inline char16_t FoldCaseWideCharFast(char16_t C) {
    if (C >= 0x80)
        return FoldCaseWideChar(C);
    return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C;
}

bool SameWideString(std::u16string_view A, std::u16string_view B);
// Equal length and every pair of units equal, directly or after folding.
bool SameTextWide(std::u16string_view A, std::u16string_view B);
bool BufferEqualsWideString(const char16_t *P, int Count, std::u16string_view S);
bool BufferEqualsWideStringCI(const char16_t *P, int Count, std::u16string_view S);

// First C at or after Start; 0 for an empty S, Start 0 or past the end, or no C.
int PosOfWideChar(std::u16string_view S, char16_t C, int Start = 1);
// Last C at or before Pos (Pos 0 searches from the end); 0 for an empty S, Pos past the end, or no C.
int LastPosOfWideChar(std::u16string_view S, char16_t C, int Pos = 0);
// First occurrence of Sub in S at or after Start; 0 when either is empty, Start is 0, or none.
int PosOfWideText(std::u16string_view Sub, std::u16string_view S, int Start = 1);

// The first unit in [From, To) that is A or B, else To. Several units are tested at a time: texts
// are long runs without either.
const char16_t *FindEitherWideChar(const char16_t *From, const char16_t *To, char16_t A, char16_t B);

// Every unit from Start to the end satisfies Predicate; False for an empty S or Start outside it.
bool AllCharsMatch(std::u16string_view S, TWrWideCharPredicate Predicate, int Start = 1);
bool AllCharsSatisfy(const char16_t *P, int Count, TWrWideCharPredicate Predicate);  // True when empty
bool AnyCharSatisfies(const char16_t *P, int Count, TWrWideCharPredicate Predicate); // False when empty

// 0-15 for a hexadecimal digit, negative for anything else.
int HexDigitValue(char16_t C);

inline bool IsBlankChar(char16_t C) { return C <= 0x20; }
inline bool IsDigitChar(char16_t C) { return C >= u'0' && C <= u'9'; }
inline bool IsHexDigitChar(char16_t C) { return HexDigitValue(C) >= 0; }
inline bool IsBlankOrGt(char16_t C) { return C <= 0x20 || C == u'>'; }
inline bool IsBlankOrDashOrGt(char16_t C) { return C <= 0x20 || C == u'-' || C == u'>'; }

// A WideString used as a buffer whose used length is kept in Length; the string's own size is
// the capacity. These grow it in steps so that appending one unit at a time stays cheap.
void AppendToWideBuffer(char16_t C, WideString &Buffer, int &Length);
void AppendCharsToWideBuffer(const char16_t *P, int Count, WideString &Buffer, int &Length);
void AppendWideStringToBuffer(std::u16string_view S, WideString &Buffer, int &Length);
