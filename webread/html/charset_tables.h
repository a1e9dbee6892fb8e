// Two global lookup tables of the Unicode and HTML layer: charset names and aliases to the decoder
// that reads them (case-insensitive), and UTF-16 characters to their HTML entity names (the
// reverse of the entity table). Both start empty and are filled once at program start.
#pragma once

#include "webread/unicode/unicode_reader.h"

class TWrHash;
class TWrWideStringHash;
class TWrItemHandler;
class TWrKeyHandler;

// Items of 3 routine addresses (a TWrDecoder); a new item is all zero.
TWrItemHandler *CharsetItemHandler();
TWrHash *CharsetNameTable();
void BuildCharsetNameTable();
// The decoder registered under Name, or nullptr.
const TWrDecoder *FindCharsetDecoder(std::u16string_view Name);

TWrWideStringHash *EntityCharTable();
void BuildEntityCharTable();
// The entity name (without '&' and ';') of C, or nullptr.
const WideString *FindEntityNameOfChar(char16_t C);
