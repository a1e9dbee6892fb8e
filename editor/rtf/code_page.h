// The single-byte code page of RTF text here: Windows Latin (1252), with the five unassigned bytes
// mapped to the C1 code points of the same value, so that every byte has a character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace edrtf {

char32_t CodePageToChar(std::uint8_t Byte);
// The byte for a character, or -1 when the code page has none.
int CharToCodePage(char32_t Ch);
void AppendUtf8(std::string &Out, char32_t Ch);
// Decodes one UTF-8 character at I (advancing I); an invalid byte is taken as a code-page byte.
char32_t NextUtf8(std::string_view S, std::size_t &I);

// The Windows code page of an RTF font charset (\fcharsetN); 0 for the charsets that mean "the
// document's code page" (ANSI, default, symbol) and for unknown ones.
int CharsetCodePage(int Charset);

// One Windows code page as RTF names it (\ansicpgN, \cpgN, a font's charset): its single bytes and,
// for the double-byte pages (932, 936, 949, 950, 1361), its lead bytes and pairs. The tables come
// from the C library's iconv once per code page; a code page it does not know reads as 1252.
class TCodePage {
  public:
    // Shared and never freed; safe from any thread.
    static const TCodePage &Get(int CodePage);
    int Number() const { return FNumber; }
    bool DoubleByte() const { return !FPairs.empty(); }
    bool IsLead(std::uint8_t B) const { return FLead[B]; }
    // U+FFFD for a byte the code page does not define.
    char32_t Byte(std::uint8_t B) const { return FSingle[B]; }
    // 0 when the two bytes are not a character.
    char32_t Pair(std::uint8_t Lead, std::uint8_t Trail) const { return FPairs[Lead * 256u + Trail]; }
    // Decodes a whole byte string (a font name); a lead byte without its trail is U+FFFD.
    void Decode(std::string_view Bytes, std::string &Utf8) const;

  private:
    explicit TCodePage(int CodePage);
    int FNumber;
    char32_t FSingle[256];
    bool FLead[256] = {};
    std::vector<char32_t> FPairs;
};

} // namespace edrtf
