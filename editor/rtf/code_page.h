// The single-byte code page of RTF text here: Windows Latin (1252), with the five unassigned bytes
// mapped to the C1 code points of the same value, so that every byte has a character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace edrtf {

char32_t CodePageToChar(std::uint8_t Byte);
// The byte for a character, or -1 when the code page has none.
int CharToCodePage(char32_t Ch);
void AppendUtf8(std::string &Out, char32_t Ch);
// Decodes one UTF-8 character at I (advancing I); an invalid byte is taken as a code-page byte.
char32_t NextUtf8(std::string_view S, std::size_t &I);

} // namespace edrtf
