#include "editor/rtf/rtf_reader.h"

#include "editor/rtf/code_page.h"
#include "platform/core/streams.h"
#include "platform/graphics/graphics_objects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

void TEdImporter::DoImport(const AnsiString &Text, TFont *Font, TColor BackColor) {
    if (OnImportText)
        OnImportText(this, Text, Font, BackColor);
}

bool TEdRtfImporter::CanImport(TStream *Stream) {
    Stream->SetPosition(0);
    if (Stream->Size() < 5)
        return false;
    char Head[5];
    const auto Got = Stream->Read(Head, 5);
    Stream->SetPosition(0);
    return Got == 5 && std::memcmp(Head, "{\\rtf", 5) == 0;
}

namespace {

enum TStyleBit : std::uint8_t { sbBold = 1, sbItalic = 2, sbUnderline = 4, sbStrikeOut = 8 };

// One group's attribute changes; -1 and empty mean "not set here".
struct TImportRecord {
    int FontIndex = -1; // into the font table
    std::uint8_t StylesOn = 0, StylesOff = 0;
    bool StylesSet = false;
    bool Plain = false; // \plain: font back to the table's first entry
    int Color = -1;
    int Size = -1;
    int Highlight = -1;
    bool HighlightSet = false;
    int UnicodeSkip = -1;
    bool Hidden = false; // inside an embedded object: only its result is text
};

struct TFontEntry {
    AnsiString Name;
    std::uint8_t Charset = 1;
    int CodePage = 0; // of its text; 0: the document's
};

// A control word's name and its optional parameter.
struct TControl {
    std::string_view Word;
    bool HasParam = false;
    bool BadParam = false; // digits present but out of the 32-bit range
    std::int32_t Param = 0;
};

class TRtfImporter {
  public:
    TRtfImporter(TEdRtfImporter &Owner, std::string_view Text) : FOwner(Owner), S(Text) {}
    void Run();

  private:
    // ---- Scanning
    bool AtEnd() const { return P >= S.size(); }
    TControl ReadControlWord();
    int ReadHex();
    void SkipBinary(const TControl &C);
    void SkipGroup();
    void SkipFallback(int Count);

    // ---- Tables
    void ReadFontTable();
    void ReadColorTable();

    // ---- Attributes and output
    TImportRecord &Top();
    void PushGroup();
    bool Hide() const { return !FStack.empty() && FStack.back().Hidden; }
    void PopGroup();
    void Changed() {
        Flush();
        FDirty = true;
        FCodePage = nullptr;
    }
    void SetStyle(std::uint8_t Bit, bool On);
    void SetHighlight(int N);
    void HandleWord(const TControl &C);
    void AddChar(char32_t Ch);
    void AddUnit(std::uint32_t Unit);
    void Piece(const char *Text);
    void Flush();
    void BuildFont();
    const TFontEntry *CurrentFont() const;
    int UnicodeSkip() const;

    TEdRtfImporter &FOwner;
    std::string_view S;
    std::size_t P = 0;
    std::vector<TImportRecord> FStack;
    int FOverflow = 0; // groups opened beyond MaxRtfGroupDepth
    std::map<int, TFontEntry> FFonts;
    std::vector<int> FColors;
    AnsiString FPending;
    char16_t FHighSurrogate = 0;
    // Bytes of text are read in the code page of the current font's charset, else the document's
    // (\ansicpgN, \mac, \pc, \pca); a double-byte lead waits for its trail byte.
    int FDocCodePage = 1252;
    const edrtf::TCodePage *FCodePage = nullptr; // of the current font; null: not known yet
    std::uint8_t FLead = 0;
    const edrtf::TCodePage &CodePage();
    void AddByte(std::uint8_t B);
    void Append(char32_t Ch);
    // A high surrogate that something else interrupts stands for a character lost.
    void SettleSurrogate() {
        if (FHighSurrogate) {
            FHighSurrogate = 0;
            edrtf::AppendUtf8(FPending, 0xFFFD);
        }
    }
    bool FDirty = true;
    TFont FFont;
    TColor FBack = -1;
};

TControl TRtfImporter::ReadControlWord() {
    // P is on the first letter after the backslash.
    TControl C;
    const std::size_t Start = P;
    while (!AtEnd() && ((S[P] >= 'a' && S[P] <= 'z') || (S[P] >= 'A' && S[P] <= 'Z')))
        ++P;
    C.Word = S.substr(Start, P - Start);
    bool Neg = false;
    if (!AtEnd() && S[P] == '-' && P + 1 < S.size() && S[P + 1] >= '0' && S[P + 1] <= '9') {
        Neg = true;
        ++P;
    }
    std::int64_t V = 0;
    while (!AtEnd() && S[P] >= '0' && S[P] <= '9') {
        C.HasParam = true;
        if (V <= INT32_MAX)
            V = V * 10 + (S[P] - '0');
        ++P;
    }
    if (Neg)
        V = -V;
    if (V > INT32_MAX || V < INT32_MIN)
        C.BadParam = true;
    else
        C.Param = static_cast<std::int32_t>(V);
    if (!AtEnd() && S[P] == ' ')
        ++P;
    return C;
}

int TRtfImporter::ReadHex() {
    // P is after the quote; up to two hex digits.
    auto Digit = [](char Ch) {
        if (Ch >= '0' && Ch <= '9')
            return Ch - '0';
        if (Ch >= 'a' && Ch <= 'f')
            return Ch - 'a' + 10;
        if (Ch >= 'A' && Ch <= 'F')
            return Ch - 'A' + 10;
        return -1;
    };
    int V = -1;
    for (int k = 0; k < 2 && !AtEnd(); ++k) {
        const int D = Digit(S[P]);
        if (D < 0)
            break;
        V = V < 0 ? D : V * 16 + D;
        ++P;
    }
    return V;
}

void TRtfImporter::SkipBinary(const TControl &C) {
    if (C.HasParam && !C.BadParam && C.Param > 0)
        P += std::min<std::size_t>(static_cast<std::size_t>(C.Param), S.size() - P);
}

// Skips to the "}" that closes the current group (the "{" is already read).
void TRtfImporter::SkipGroup() {
    int Depth = 1;
    while (!AtEnd()) {
        const char Ch = S[P++];
        if (Ch == '{') {
            ++Depth;
        } else if (Ch == '}') {
            if (--Depth == 0)
                return;
        } else if (Ch == '\\' && !AtEnd()) {
            if ((S[P] >= 'a' && S[P] <= 'z') || (S[P] >= 'A' && S[P] <= 'Z')) {
                const TControl C = ReadControlWord();
                if (C.Word == "bin")
                    SkipBinary(C);
            } else {
                ++P; // escaped brace or backslash, or a control symbol
            }
        }
    }
}

// Skips the fallback characters after \u: text characters, hex escapes and control words each
// count one; a brace ends the skip.
void TRtfImporter::SkipFallback(int Count) {
    while (Count > 0 && !AtEnd()) {
        const char Ch = S[P];
        if (Ch == '{' || Ch == '}')
            return;
        if (Ch == '\r' || Ch == '\n') {
            ++P;
            continue;
        }
        if (Ch == '\\') {
            if (P + 1 >= S.size())
                return;
            const char N = S[P + 1];
            if (N == '\'') {
                P += 2;
                ReadHex();
            } else if ((N >= 'a' && N <= 'z') || (N >= 'A' && N <= 'Z')) {
                ++P;
                const TControl C = ReadControlWord();
                if (C.Word == "bin")
                    SkipBinary(C);
            } else {
                P += 2;
            }
        } else {
            ++P;
        }
        --Count;
    }
}

TImportRecord &TRtfImporter::Top() {
    if (FStack.empty())
        FStack.emplace_back();
    return FStack.back();
}

void TRtfImporter::PushGroup() {
    if (static_cast<int>(FStack.size()) >= MaxRtfGroupDepth) {
        ++FOverflow;
        return;
    }
    const bool Hidden = Hide();
    FStack.emplace_back().Hidden = Hidden;
}

void TRtfImporter::PopGroup() {
    if (FOverflow > 0) {
        --FOverflow;
        return;
    }
    if (FStack.empty())
        return; // an unbalanced "}" closes nothing
    const auto &R = FStack.back();
    const bool Changes = R.FontIndex >= 0 || R.StylesSet || R.Plain || R.Color >= 0 || R.Size >= 0 || R.HighlightSet;
    if (Changes)
        Changed();
    FStack.pop_back();
}

int TRtfImporter::UnicodeSkip() const {
    for (auto It = FStack.rbegin(); It != FStack.rend(); ++It)
        if (It->UnicodeSkip >= 0)
            return It->UnicodeSkip;
    return 1;
}

void TRtfImporter::SetStyle(std::uint8_t Bit, bool On) {
    Changed();
    auto &R = Top();
    R.StylesSet = true;
    if (On) {
        R.StylesOff &= ~Bit;
        R.StylesOn |= Bit;
    } else {
        R.StylesOn &= ~Bit;
        R.StylesOff |= Bit;
    }
}

// Entry 0 of colour 0 (the automatic colour) means no highlight.
void TRtfImporter::SetHighlight(int N) {
    const int Col = N >= 0 && N < static_cast<int>(FColors.size()) ? FColors[N] : -1;
    Changed();
    Top().Highlight = (N == 0 && Col == 0) ? -1 : Col;
    Top().HighlightSet = true;
}

// The font table entry in force: the innermost \f since the last \plain, else the first entry.
const TFontEntry *TRtfImporter::CurrentFont() const {
    int Font = -1;
    for (const auto &R : FStack) {
        if (R.Plain)
            Font = -1;
        if (R.FontIndex >= 0)
            Font = R.FontIndex;
    }
    if (auto It = FFonts.find(Font); Font >= 0 && It != FFonts.end())
        return &It->second;
    return FFonts.empty() ? nullptr : &FFonts.begin()->second;
}

void TRtfImporter::BuildFont() {
    if (!FDirty)
        return;
    FDirty = false;
    int Size = -1, Color = -1, Highlight = -1;
    std::uint8_t Styles = 0;
    for (const auto &R : FStack) {
        if (R.Size >= 0)
            Size = R.Size;
        if (R.Color >= 0)
            Color = R.Color;
        if (R.StylesSet)
            Styles = static_cast<std::uint8_t>((Styles | R.StylesOn) & ~R.StylesOff);
        if (R.HighlightSet)
            Highlight = R.Highlight;
    }
    const TFontEntry *Entry = CurrentFont();
    FFont.SetName(Entry ? Entry->Name : FOwner.DefaultFontName);
    FFont.SetCharset(Entry ? Entry->Charset : 1);
    FFont.SetSize(Size < 0 ? 12 : Size);
    FFont.SetColor(Color < 0 ? 0 : Color);
    TFontStyles St;
    if (Styles & sbBold)
        St.Include(fsBold);
    if (Styles & sbItalic)
        St.Include(fsItalic);
    if (Styles & sbUnderline)
        St.Include(fsUnderline);
    if (Styles & sbStrikeOut)
        St.Include(fsStrikeOut);
    FFont.SetStyle(St);
    FBack = Highlight;
}

void TRtfImporter::Flush() {
    if (FLead) {
        FLead = 0;
        edrtf::AppendUtf8(FPending, 0xFFFD);
    }
    SettleSurrogate();
    if (FPending.empty())
        return;
    BuildFont();
    FOwner.DoImport(FPending, &FFont, FBack);
    FPending.clear();
}

void TRtfImporter::Piece(const char *Text) {
    if (Hide())
        return;
    Flush();
    BuildFont();
    FOwner.DoImport(Text, &FFont, FBack);
}

void TRtfImporter::AddChar(char32_t Ch) {
    if (Hide())
        return;
    Append(Ch);
}

// A lead byte that something else interrupts stands for a character lost, too.
void TRtfImporter::Append(char32_t Ch) {
    if (FLead) {
        FLead = 0;
        edrtf::AppendUtf8(FPending, 0xFFFD);
    }
    SettleSurrogate();
    edrtf::AppendUtf8(FPending, Ch);
}

const edrtf::TCodePage &TRtfImporter::CodePage() {
    if (FCodePage)
        return *FCodePage;
    const TFontEntry *Entry = CurrentFont();
    const int Cp = Entry && Entry->CodePage ? Entry->CodePage : FDocCodePage;
    FCodePage = &edrtf::TCodePage::Get(Cp);
    return *FCodePage;
}

void TRtfImporter::AddByte(std::uint8_t B) {
    if (Hide())
        return;
    const edrtf::TCodePage &Cp = CodePage();
    if (FLead) {
        const std::uint8_t Lead = FLead;
        FLead = 0;
        if (const char32_t Ch = Cp.DoubleByte() ? Cp.Pair(Lead, B) : 0)
            return Append(Ch);
        Append(0xFFFD); // the lead alone; this byte starts afresh
    }
    if (B >= 0x80 && Cp.DoubleByte() && Cp.IsLead(B)) {
        SettleSurrogate();
        FLead = B;
        return;
    }
    Append(B < 0x80 ? char32_t(B) : Cp.Byte(B));
}

void TRtfImporter::AddUnit(std::uint32_t Unit) {
    if (Hide())
        return;
    if (Unit >= 0xDC00 && Unit < 0xE000 && FHighSurrogate) {
        const char32_t Ch = 0x10000 + ((char32_t(FHighSurrogate) - 0xD800) << 10) + (Unit - 0xDC00);
        FHighSurrogate = 0;
        edrtf::AppendUtf8(FPending, Ch);
        return;
    }
    if (Unit >= 0xD800 && Unit < 0xDC00) {
        if (FHighSurrogate)
            edrtf::AppendUtf8(FPending, 0xFFFD);
        FHighSurrogate = static_cast<char16_t>(Unit);
        return;
    }
    AddChar(Unit >= 0xDC00 && Unit < 0xE000 ? 0xFFFD : Unit);
}

// {\fonttbl {\f0\fcharset0 Name;} ...} or the entries without their own groups; the "{\fonttbl"
// is already read.
void TRtfImporter::ReadFontTable() {
    int Depth = 0, Number = -1, Charset = 1, CodePage = 0;
    std::string Bytes; // the name in the entry's own code page
    AnsiString Name;
    auto Commit = [&] {
        const int Cp = CodePage ? CodePage : edrtf::CharsetCodePage(Charset);
        Name.clear();
        edrtf::TCodePage::Get(Cp ? Cp : FDocCodePage).Decode(Bytes, Name);
        Bytes.clear();
        while (!Name.empty() && Name.back() == ' ')
            Name.pop_back();
        std::size_t Lead = Name.find_first_not_of(' ');
        Name.erase(0, Lead == AnsiString::npos ? Name.size() : Lead);
        if (!Name.empty() && static_cast<int>(FFonts.size()) < MaxRtfTableEntries) {
            // An entry without a number follows the last one; past the largest number it is dropped.
            const std::int64_t Key = Number >= 0 ? Number : (FFonts.empty() ? 0 : FFonts.rbegin()->first + std::int64_t(1));
            if (Key <= INT32_MAX)
                FFonts[static_cast<int>(Key)] = {Name, static_cast<std::uint8_t>(Charset), Cp};
        }
        Name.clear();
        Number = -1;
        Charset = 1;
        CodePage = 0;
    };
    while (!AtEnd()) {
        const char Ch = S[P++];
        if (Ch == '{') {
            if (P + 1 < S.size() && S[P] == '\\' && S[P + 1] == '*') {
                SkipGroup(); // alternative names, panose
                continue;
            }
            ++Depth;
        } else if (Ch == '}') {
            if (Depth == 0)
                break;
            if (Depth == 1 && !Bytes.empty())
                Commit();
            --Depth;
        } else if (Ch == '\\') {
            if (AtEnd())
                break;
            if (S[P] == '\'') {
                ++P;
                const int V = ReadHex();
                if (V >= 0)
                    Bytes += static_cast<char>(V);
            } else if ((S[P] >= 'a' && S[P] <= 'z') || (S[P] >= 'A' && S[P] <= 'Z')) {
                const TControl C = ReadControlWord();
                if (C.Word == "f" && C.HasParam && !C.BadParam && C.Param >= 0)
                    Number = C.Param;
                else if (C.Word == "fcharset" && !C.BadParam)
                    Charset = std::clamp(C.Param, 0, 255);
                else if (C.Word == "cpg" && C.HasParam && !C.BadParam && C.Param > 0)
                    CodePage = C.Param;
                else if (C.Word == "bin")
                    SkipBinary(C);
            } else {
                Bytes += S[P++];
            }
        } else if (Ch == ';') {
            Commit();
        } else if (static_cast<std::uint8_t>(Ch) >= 0x20) {
            Bytes += Ch;
        }
    }
    Changed();
}

// {\colortbl;\red255\green0\blue0;...}: each entry on its own; an empty entry is colour 0.
void TRtfImporter::ReadColorTable() {
    int Depth = 0;
    int Red = 0, Green = 0, Blue = 0;
    auto Part = [](const TControl &C) { return C.BadParam ? 0 : std::clamp(C.Param, 0, 255); };
    while (!AtEnd()) {
        const char Ch = S[P++];
        if (Ch == '{') {
            ++Depth;
        } else if (Ch == '}') {
            if (Depth-- == 0)
                break;
        } else if (Ch == ';') {
            if (static_cast<int>(FColors.size()) < MaxRtfTableEntries)
                FColors.push_back(Red | (Green << 8) | (Blue << 16));
            Red = Green = Blue = 0;
        } else if (Ch == '\\' && !AtEnd()) {
            if ((S[P] >= 'a' && S[P] <= 'z') || (S[P] >= 'A' && S[P] <= 'Z')) {
                const TControl C = ReadControlWord();
                if (C.Word == "red")
                    Red = Part(C);
                else if (C.Word == "green")
                    Green = Part(C);
                else if (C.Word == "blue")
                    Blue = Part(C);
                else if (C.Word == "bin")
                    SkipBinary(C);
            } else {
                ++P;
            }
        }
    }
    Changed();
}

bool IsSkippedDestination(std::string_view W) {
    static constexpr std::array<std::string_view, 25> Names = {
        "stylesheet", "pntxta",     "pntxtb",   "propname", "staticval", "title",   "author",
        "operator",   "pict",       "info",     "header",   "footer",    "headerl", "headerr", "headerf",
        "footerl",    "footerr",    "footerf",  "listtable", "listoverridetable", "revtbl", "rsidtbl", "xmlnstbl",
        // Old field instructions without \*, and footnotes, are not body text.
        "fldinst", "footnote"};
    return std::find(Names.begin(), Names.end(), W) != Names.end();
}

void TRtfImporter::HandleWord(const TControl &C) {
    const auto W = C.Word;
    const bool On = !C.HasParam || C.Param != 0;
    auto Valid = [&C] { return C.HasParam && !C.BadParam; };
    switch (W.size() > 0 ? W[0] : 0) {
    case 'a':
        if (W == "ansi" || (W == "ansicpg" && Valid() && C.Param > 0)) {
            FDocCodePage = W == "ansi" ? 1252 : C.Param;
            FCodePage = nullptr;
        }
        return;
    case 'm':
        if (W == "mac") {
            FDocCodePage = 10000;
            FCodePage = nullptr;
        }
        return;
    case 'b':
        if (W == "b")
            return SetStyle(sbBold, On);
        if (W == "bin")
            return SkipBinary(C);
        if (W == "bullet")
            return AddChar(U'\u2022');
        break;
    case 'c':
        if (W == "cf" && Valid()) {
            if (C.Param >= 0 && C.Param < static_cast<int>(FColors.size())) {
                Changed();
                Top().Color = FColors[C.Param];
            }
            return;
        }
        if (W == "cell")
            return Piece("\t");
        // Character shading and background, as other word processors write highlighting.
        if ((W == "chcbpat" || W == "cb") && Valid())
            return SetHighlight(C.Param);
        break;
    case 'e':
        if (W == "endash" || W == "emdash")
            return AddChar(W == "endash" ? U'\u2013' : U'\u2014');
        if (W == "emspace" || W == "enspace")
            return AddChar(W == "emspace" ? U'\u2003' : U'\u2002');
        break;
    case 'f':
        if (W == "f" && Valid()) {
            if (FFonts.count(C.Param)) {
                Changed();
                Top().FontIndex = C.Param;
            }
            return;
        }
        if (W == "fs" && !C.BadParam) {
            Changed();
            Top().Size = C.HasParam ? std::max(C.Param / 2, 1) : 12;
            return;
        }
        break;
    case 'h':
        if (W == "highlight" && Valid())
            return SetHighlight(C.Param);
        break;
    case 'i':
        if (W == "i")
            return SetStyle(sbItalic, On);
        break;
    case 'l':
        if (W == "line")
            return Piece("\r\n");
        if (W == "lquote")
            return AddChar(U'\u2018');
        if (W == "ldblquote")
            return AddChar(U'\u201C');
        if (W == "ltrmark")
            return AddChar(U'\u200E');
        break;
    case 'p':
        if (W == "par" || W == "page")
            return Piece("\r\n");
        if (W == "plain") {
            Changed();
            auto &R = Top();
            R.Plain = true;
            R.FontIndex = -1;
            R.Size = 12;
            R.Color = 0;
            R.StylesOn = R.StylesOff = 0;
            R.StylesSet = true;
            R.Highlight = -1;
            R.HighlightSet = false;
            return;
        }
        if (W == "pc" || W == "pca") {
            FDocCodePage = W == "pc" ? 437 : 850;
            FCodePage = nullptr;
            return;
        }
        if (W == "pnf" && Valid()) {
            if (FFonts.count(C.Param)) {
                Changed();
                Top().FontIndex = C.Param;
            }
            return;
        }
        break;
    case 'r':
        if (W == "row")
            return Piece("\r\n");
        if (W == "rquote")
            return AddChar(U'\u2019');
        if (W == "rdblquote")
            return AddChar(U'\u201D');
        if (W == "rtlmark")
            return AddChar(U'\u200F');
        break;
    case 'q':
        if (W == "qmspace")
            return AddChar(U'\u2005');
        break;
    case 'z':
        if (W == "zwj" || W == "zwnj")
            return AddChar(W == "zwj" ? U'\u200D' : U'\u200C');
        break;
    case 's':
        if (W == "strike")
            return SetStyle(sbStrikeOut, On);
        if (W == "sect")
            return Piece("\r\n");
        break;
    case 't':
        if (W == "tab")
            return Piece("\t");
        break;
    case 'u':
        if (W == "u") {
            if (Valid() && C.Param >= -32768 && C.Param <= 65535)
                AddUnit(static_cast<std::uint16_t>(C.Param));
            SkipFallback(UnicodeSkip());
            return;
        }
        if (W == "uc") {
            if (Valid() && C.Param >= 0 && C.Param <= 16)
                Top().UnicodeSkip = C.Param;
            return;
        }
        if (W == "ul")
            return SetStyle(sbUnderline, On);
        if (W == "ulnone")
            return SetStyle(sbUnderline, false);
        break;
    default:
        break;
    }
}

void TRtfImporter::Run() {
    while (!AtEnd()) {
        const char Ch = S[P];
        if (Ch == '{') {
            ++P;
            // Destinations this reader reads or skips are known from their first word.
            if (P + 1 < S.size() && S[P] == '\\') {
                if (S[P + 1] == '*') {
                    SkipGroup();
                    continue;
                }
                std::size_t E = P + 1;
                while (E < S.size() && ((S[E] >= 'a' && S[E] <= 'z') || (S[E] >= 'A' && S[E] <= 'Z')))
                    ++E;
                const auto W = S.substr(P + 1, E - P - 1);
                if (W == "fonttbl" || W == "colortbl") {
                    P = E;
                    if (W == "fonttbl")
                        ReadFontTable();
                    else
                        ReadColorTable();
                    continue;
                }
                if (IsSkippedDestination(W)) {
                    SkipGroup();
                    continue;
                }
                // An embedded object shows as its result: the rest of the object is not text.
                if (W == "object" || W == "result") {
                    PushGroup();
                    if (!FOverflow)
                        Top().Hidden = W == "object";
                    continue;
                }
            }
            PushGroup();
        } else if (Ch == '}') {
            ++P;
            PopGroup();
        } else if (Ch == '\\') {
            ++P;
            if (AtEnd())
                break;
            const char N = S[P];
            if ((N >= 'a' && N <= 'z') || (N >= 'A' && N <= 'Z')) {
                HandleWord(ReadControlWord());
            } else if (N == '\'') {
                ++P;
                const int V = ReadHex();
                if (V >= 0)
                    AddByte(static_cast<std::uint8_t>(V));
            } else {
                ++P;
                switch (N) {
                case '\\':
                case '{':
                case '}':
                    AddChar(static_cast<unsigned char>(N));
                    break;
                case '~':
                    AddChar(U'\u00A0'); // no-break space
                    break;
                case '_':
                    AddChar(U'\u2011'); // non-breaking hyphen
                    break;
                case '-':
                    AddChar(U'\u00AD'); // soft hyphen
                    break;
                case '\r':
                case '\n':
                    Piece("\r\n");
                    break;
                default:
                    break; // \| \: and unknown symbols
                }
            }
        } else if (Ch == '\t') {
            ++P;
            Piece("\t");
        } else if (static_cast<std::uint8_t>(Ch) < 0x20) {
            ++P; // source line breaks and other control characters are not text
        } else {
            // A run of plain text up to the next delimiter.
            std::size_t E = P;
            while (E < S.size() && S[E] != '\\' && S[E] != '{' && S[E] != '}' &&
                   static_cast<std::uint8_t>(S[E]) >= 0x20)
                ++E;
            if (Hide()) {
                P = E;
                continue;
            }
            SettleSurrogate();
            for (std::size_t I = P; I < E; ++I) {
                const auto B = static_cast<std::uint8_t>(S[I]);
                if (B < 0x80 && !FLead)
                    FPending += static_cast<char>(B);
                else
                    AddByte(B);
            }
            P = E;
        }
    }
    Flush();
    FStack.clear();
}

} // namespace

void TEdRtfImporter::Import(std::string_view Text) {
    if (static_cast<std::int64_t>(Text.size()) > MaxRtfImportSize)
        throw ERtfImportError("The RTF text is too large to import");
    TRtfImporter(*this, Text).Run();
}
