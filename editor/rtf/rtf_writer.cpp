#include "editor/rtf/rtf_writer.h"

#include "editor/rtf/code_page.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <cmath>

namespace {

void Put(TStream *Stream, std::string_view S) {
    if (!S.empty())
        Stream->WriteBuffer(S.data(), static_cast<int64_t>(S.size()));
}

// Backslash before "\", "{" and "}"; optionally tabs as "\tab ".
AnsiString Escape(std::string_view S, bool Tabs) {
    AnsiString R;
    R.reserve(S.size() + 8);
    for (char C : S) {
        if (Tabs && C == '\t') {
            R += "\\tab ";
            continue;
        }
        if (C == '\\' || C == '{' || C == '}')
            R += '\\';
        R += C;
    }
    return R;
}

// UTF-8 to RTF: code-page characters as their byte in hex (\'E9), the rest as \uN?.
AnsiString ToRtfBytes(std::string_view S) {
    AnsiString R;
    R.reserve(S.size());
    for (std::size_t I = 0; I < S.size();) {
        const auto B = static_cast<std::uint8_t>(S[I]);
        if (B < 0x80) {
            R += static_cast<char>(B);
            ++I;
            continue;
        }
        const char32_t Ch = edrtf::NextUtf8(S, I);
        const int Byte = edrtf::CharToCodePage(Ch);
        if (Byte >= 0) {
            // Written as \'XX: other readers take raw 8-bit bytes for UTF-8 or Latin-1.
            static constexpr char Hex[] = "0123456789ABCDEF";
            R += "\\'";
            R += Hex[Byte >> 4];
            R += Hex[Byte & 15];
        } else {
            auto Unit = [&R](unsigned U) { R += "\\u" + IntToStr(static_cast<std::int16_t>(U)) + "?"; };
            if (Ch >= 0x10000) {
                Unit(0xD800 + ((Ch - 0x10000) >> 10));
                Unit(0xDC00 + ((Ch - 0x10000) & 0x3FF));
            } else {
                Unit(Ch);
            }
        }
    }
    return R;
}

[[noreturn]] void Abstract() { throw EAbstractError(); }

} // namespace

// ---- TEdExporter: the abstract operations raise the abstract-method error.

void TEdExporter::WriteString(const AnsiString &S) { Put(FStream, S); }
AnsiString TEdExporter::EscapeText(const AnsiString &) { Abstract(); }
void TEdExporter::BeginParagraph(TEdParagraphAlign) { Abstract(); }
void TEdExporter::EndParagraph() { Abstract(); }
void TEdExporter::BeginNonScrolling() { Abstract(); }
void TEdExporter::EndNonScrolling() { Abstract(); }
void TEdExporter::WriteLineBreak() { Abstract(); }
void TEdExporter::BeginFont(const AnsiString &) { Abstract(); }
void TEdExporter::BeginFontCharset(const AnsiString &, std::uint8_t) { Abstract(); }
void TEdExporter::EndFont() { Abstract(); }
void TEdExporter::BeginBigger() { Abstract(); }
void TEdExporter::EndBigger() { Abstract(); }
void TEdExporter::BeginSmaller() { Abstract(); }
void TEdExporter::EndSmaller() { Abstract(); }
void TEdExporter::BeginFontSize(int) { Abstract(); }
void TEdExporter::EndFontSize() { Abstract(); }
void TEdExporter::BeginItalic() { Abstract(); }
void TEdExporter::EndItalic() { Abstract(); }
void TEdExporter::BeginBold() { Abstract(); }
void TEdExporter::EndBold() { Abstract(); }
void TEdExporter::BeginUnderline() { Abstract(); }
void TEdExporter::EndUnderline() { Abstract(); }
void TEdExporter::BeginStrikeOut() { Abstract(); }
void TEdExporter::EndStrikeOut() { Abstract(); }
void TEdExporter::BeginNumberedList() { Abstract(); }
void TEdExporter::EndNumberedList() { Abstract(); }
void TEdExporter::BeginBulletList() { Abstract(); }
void TEdExporter::EndBulletList() { Abstract(); }
void TEdExporter::BeginBulletItem() { Abstract(); }
void TEdExporter::EndBulletItem() { Abstract(); }
void TEdExporter::BeginNumberedItem() { Abstract(); }
void TEdExporter::EndNumberedItem() { Abstract(); }
void TEdExporter::BeginIndent() { Abstract(); }
void TEdExporter::EndIndent() { Abstract(); }
void TEdExporter::BeginSubscript() { Abstract(); }
void TEdExporter::EndSubscript() { Abstract(); }
void TEdExporter::BeginSuperscript() { Abstract(); }
void TEdExporter::EndSuperscript() { Abstract(); }
void TEdExporter::BeginColor(TColor) { Abstract(); }
void TEdExporter::EndColor() { Abstract(); }
void TEdExporter::BeginBackground(TColor) { Abstract(); }
void TEdExporter::EndBackground() { Abstract(); }
void TEdExporter::BeginHighlight(TColor) { Abstract(); }
void TEdExporter::EndHighlight() { Abstract(); }
void TEdExporter::BeginLink(const AnsiString &, TEdLinkKind) { Abstract(); }
void TEdExporter::EndLink() { Abstract(); }
void TEdExporter::BeginTable(const TEdTableDescription &) { Abstract(); }
void TEdExporter::EndTable() { Abstract(); }
void TEdExporter::BeginTableRow() { Abstract(); }
void TEdExporter::EndTableRow() { Abstract(); }
void TEdExporter::BeginTableCell(int) { Abstract(); }
void TEdExporter::EndTableCell() { Abstract(); }
void TEdExporter::BeginDocument(const AnsiString &) { Abstract(); }
void TEdExporter::EndDocument() { Abstract(); }
void TEdExporter::BeginPage(const AnsiString &) { Abstract(); }
void TEdExporter::EndPage() { Abstract(); }
void TEdExporter::WriteSpaces(int) { Abstract(); }
void TEdExporter::WriteBitmap(const AnsiString &) { Abstract(); }
bool TEdExporter::SupportsTabs() { Abstract(); }
void TEdExporter::WriteHorizontalRule() { Abstract(); }
void TEdExporter::WriteHelpJump(const AnsiString &, const AnsiString &) { Abstract(); }

// ---- Writer objects

void TWriterObject::WriteToStream(TStream *Stream, const AnsiString &S) { Put(Stream, S); }
void TWriterObject::WriteLine(TStream *Stream, const AnsiString &S) {
    WriteToStream(Stream, S);
    WriteToStream(Stream, "\r\n");
}

TWriterFontObject::TWriterFontObject() { Fonts.push_back({"\\fnil Times New Roman", 1}); }

int TWriterFontObject::FontIndex(const AnsiString &Name, std::uint8_t Charset) {
    for (std::size_t I = 0; I < Fonts.size(); ++I)
        if (AnsiSameText(Fonts[I].Name, Name))
            return static_cast<int>(I);
    Fonts.push_back({Name, Charset});
    return static_cast<int>(Fonts.size() - 1);
}

void TWriterFontObject::SaveToStream(TStream *Stream) {
    if (Fonts.empty())
        return;
    WriteLine(Stream, "{\\fonttbl");
    for (std::size_t I = 0; I < Fonts.size(); ++I) {
        // Entry 0 carries its own font-family word; names given by callers are escaped.
        const AnsiString Name = I == 0 ? Fonts[I].Name : ToRtfBytes(Escape(Fonts[I].Name, false));
        WriteLine(Stream, "{\\f" + IntToStr(static_cast<int64_t>(I)) + "\\fcharset" + IntToStr(Fonts[I].Charset) +
                              " " + Name + ";}");
    }
    WriteLine(Stream, "}");
}

int TWriterColorObject::ColorIndex(TColor Color) {
    const TColorRef Rgb = ColorToRGB(Color);
    const AnsiString Entry = "red" + IntToStr(Rgb & 0xFF) + "\\green" + IntToStr((Rgb >> 8) & 0xFF) + "\\blue" +
                             IntToStr((Rgb >> 16) & 0xFF);
    for (std::size_t I = 0; I < Colors.size(); ++I)
        if (SameText(Colors[I], Entry))
            return static_cast<int>(I);
    Colors.push_back(Entry);
    return static_cast<int>(Colors.size() - 1);
}

void TWriterColorObject::SaveToStream(TStream *Stream) {
    if (Colors.empty())
        return;
    WriteLine(Stream, "{\\colortbl");
    for (const auto &C : Colors)
        WriteLine(Stream, "\\" + C + ";");
    WriteLine(Stream, "}");
}

void TWriterTableObject::BeginKeyword(const AnsiString &W) {
    if (W == "\\trowd\\") {
        AddRow();
    } else if (W == "cell") {
        int Width = 0;
        if (const auto *N = std::get_if<std::int64_t>(&Param))
            Width = static_cast<int>(std::clamp<std::int64_t>(*N, INT32_MIN, INT32_MAX));
        AddCell(Width);
    }
}

void TWriterTableObject::AddCell(int Width) {
    if (Rows.empty())
        return;
    Rows.back().push_back(IntToStr(Width == 0 ? 250 : Width) + "=");
}

bool TWriterTableObject::AppendText(const AnsiString &S) {
    if (!Rows.empty() && !Rows.back().empty())
        Rows.back().back() += S;
    return true;
}

int CellWidthToTwips(int Width) { return static_cast<int>(std::nearbyint(Width * 56.7 / 2)); }

void TWriterTableObject::SaveToStream(TStream *Stream) {
    if (Rows.empty()) {
        WriteToStream(Stream, "{");
        return;
    }
    static const char *const Borders[] = {"void",
                                          "trbrdrt",
                                          "trbrdrb",
                                          "trbrdrh",
                                          "trbrdrl",
                                          "trbrdrr",
                                          "trbrdrv",
                                          "trbrdrt\\trbrdrb\\trbrdrh\\trbrdrl\\trbrdrr\\trbrdrv",
                                          "trbrdrt\\trbrdrb\\trbrdrh\\trbrdrl\\trbrdrr\\trbrdrv"};
    const unsigned Frame = static_cast<unsigned>(Description.Frame) & 0xFF;
    WriteLine(Stream, "{\\par");
    for (const auto &Row : Rows) {
        WriteLine(Stream, AnsiString("{\\trowd\\") + (Frame < 9 ? Borders[Frame] : ""));
        std::int64_t Sum = 0;
        for (const auto &Cell : Row) {
            Sum += StrToIntDef(Cell.substr(0, Cell.find('=')), 0);
            WriteLine(Stream, "\\cellx" + IntToStr(CellWidthToTwips(static_cast<int>(Sum))));
        }
        for (const auto &Cell : Row)
            WriteLine(Stream, "\\pard \\intbl " + Cell.substr(Cell.find('=') + 1) + "\\cell");
        WriteLine(Stream, "\\row\\pard}");
    }
}

// ---- Document list

TRTFWriterList::TRTFWriterList() = default;
TRTFWriterList::~TRTFWriterList() = default;

void TRTFWriterList::AddText(const AnsiString &S) {
    if (S.empty())
        return;
    if (!FStack.empty() && FStack.back()->AppendText(S))
        return;
    FEntries.push_back({S, nullptr});
}

void TRTFWriterList::AddWriterObject(std::unique_ptr<TWriterObject> Obj) {
    FStack.push_back(Obj.get());
    FEntries.push_back({AnsiString(), std::move(Obj)});
}

void TRTFWriterList::PopWriterObject() {
    if (!FStack.empty())
        FStack.pop_back();
}

void TRTFWriterList::BeginGroup(const AnsiString &Word) {
    if (FFonts.HandlesKeyword(Word)) {
        const auto *Name = std::get_if<AnsiString>(&Param);
        AddText("{\\" + Word + IntToStr(FFonts.FontIndex(Name ? *Name : AnsiString(), Charset)) + " ");
        return;
    }
    if (FColors.HandlesKeyword(Word)) {
        const auto *C = std::get_if<std::int64_t>(&Param);
        AddText("{\\" + Word + IntToStr(FColors.ColorIndex(C ? static_cast<TColor>(*C) : 0)) + " ");
        return;
    }
    for (auto It = FStack.rbegin(); It != FStack.rend(); ++It) {
        if ((*It)->HandlesKeyword(Word)) {
            (*It)->Param = Param;
            (*It)->BeginKeyword(Word);
            return;
        }
    }
    AddText(Word.empty() ? AnsiString("{") : "{\\" + Word + " ");
    AddText("\r\n");
}

void TRTFWriterList::EndGroup(const AnsiString &Word) {
    for (auto It = FStack.rbegin(); It != FStack.rend(); ++It) {
        if ((*It)->HandlesKeyword(Word)) {
            (*It)->EndKeyword(Word);
            return;
        }
    }
    AddText(Word.empty() ? AnsiString("}") : "\\" + Word + "}");
}

void TRTFWriterList::WriteTopicFootnotes(TStream *Stream, const AnsiString &Topic) {
    auto Footnote = [Stream](const AnsiString &Text, const char *Mark) {
        Put(Stream, AnsiString("\\super") + Mark + "{\\footnote {\\super" + Mark + " }" + Text + "}");
    };
    Footnote(Topic, " #");
    AnsiString NoDigits;
    for (char C : Topic)
        if (C < '0' || C > '9')
            NoDigits += C;
    Footnote(NoDigits, " $");
    std::vector<AnsiString> Sorted = IndexList;
    std::sort(Sorted.begin(), Sorted.end(), [](const AnsiString &A, const AnsiString &B) {
        return AnsiCompareText(A, B) < 0;
    });
    AnsiString Keys;
    for (const auto &E : Sorted) {
        const auto Bang = E.find('!');
        if (Bang == AnsiString::npos || E.substr(0, Bang) != Topic)
            continue;
        if (!Keys.empty())
            Keys += ";";
        Keys += E.substr(Bang + 1);
    }
    if (!Keys.empty())
        Footnote("{" + Keys + "}", " K");
    Footnote(Topic, " A");
}

void TRTFWriterList::SaveToStream(TStream *Stream) {
    for (auto &E : FEntries) {
        if (E.Object) {
            E.Object->SaveToStream(Stream);
        } else if (E.Text.find("rtf1\\ansi") != AnsiString::npos) {
            Put(Stream, E.Text);
            FFonts.SaveToStream(Stream);
            FColors.SaveToStream(Stream);
        } else if (const auto P = E.Text.find("_page"); P != AnsiString::npos) {
            Put(Stream, "{\\page}");
            AnsiString Topic;
            const auto Start = E.Text.find("_page\\", P);
            if (Start != AnsiString::npos)
                for (char C : E.Text.substr(Start + 6))
                    if (C != '{' && C != '}')
                        Topic += C;
            WriteTopicFootnotes(Stream, Topic);
        } else {
            Put(Stream, E.Text);
        }
    }
}

// ---- TEdRTFExporter

TEdRTFExporter::TEdRTFExporter(TStream *AStream)
    : TEdExporter(AStream), FList(std::make_unique<TRTFWriterList>()) {}
TEdRTFExporter::~TEdRTFExporter() = default;

void TEdRTFExporter::WriteString(const AnsiString &S) { FList->AddText(ToRtfBytes(S)); }

AnsiString TEdRTFExporter::EscapeText(const AnsiString &S) { return Escape(S, true); }

void TEdRTFExporter::WriteGroup(const AnsiString &Word) {
    WriteString("{\\" + Word + "}");
    WriteString("\r\n");
}

void TEdRTFExporter::BeginListItem() {
    Group(AnsiString());
    WriteGroup("pntext");
}

void TEdRTFExporter::BeginParagraph(TEdParagraphAlign A) {
    static const char *const Words[] = {"ql", "qc", "qr", "qj"};
    Group(AnsiString("par \\") + Words[A & 3]);
}
void TEdRTFExporter::EndParagraph() { FList->EndGroup("par\\pard"); }
void TEdRTFExporter::BeginNonScrolling() { Group(AnsiString()); }
void TEdRTFExporter::EndNonScrolling() {
    WriteGroup("keepn\\par");
    Close();
}
void TEdRTFExporter::WriteLineBreak() {
    Group("line");
    Close();
}
void TEdRTFExporter::BeginFont(const AnsiString &Name) { BeginFontCharset(Name, 1); }
void TEdRTFExporter::BeginFontCharset(const AnsiString &Name, std::uint8_t Charset) {
    FList->Param = Name;
    FList->Charset = Charset;
    Group("f");
}
void TEdRTFExporter::BeginBigger() {
    FSize += 6;
    Group("fs" + IntToStr(FSize));
}
void TEdRTFExporter::EndBigger() {
    FSize -= 6;
    Close();
}
void TEdRTFExporter::BeginSmaller() {
    FSize -= 6;
    Group(FSize > 0 ? "fs" + IntToStr(FSize) : AnsiString("fs1"));
}
void TEdRTFExporter::EndSmaller() {
    FSize += 6;
    Close();
}
void TEdRTFExporter::BeginFontSize(int Points) { Group("fs" + IntToStr(static_cast<int64_t>(Points) * 2)); }
void TEdRTFExporter::BeginNumberedList() {
    Group(AnsiString());
    WriteGroup("par");
    WriteGroup("pntext");
    WriteGroup("pn\\pnlvlbody\\pnstart1{\\pntxta .}");
}
void TEdRTFExporter::BeginBulletList() {
    Group(AnsiString());
    WriteGroup("par");
    WriteGroup("pntext");
    WriteGroup("pn\\pnlvlblt");
}
void TEdRTFExporter::BeginBulletItem() {
    BeginListItem();
    WriteGroup("pntxtb\\'b7");
}
void TEdRTFExporter::BeginNumberedItem() {
    BeginListItem();
    WriteGroup("pntxtb\\pndec");
}
void TEdRTFExporter::BeginColor(TColor C) {
    FList->Param = static_cast<std::int64_t>(C);
    Group("cf");
}
void TEdRTFExporter::BeginHighlight(TColor C) {
    FList->Param = static_cast<std::int64_t>(C);
    Group("highlight");
}
void TEdRTFExporter::BeginLink(const AnsiString &Ref, TEdLinkKind Kind) {
    Group(Kind == lkPopup ? "ul" : "uldb");
    FLinkKind = Kind;
    FLinkRef = Ref;
}
void TEdRTFExporter::EndLink() {
    if (FLinkKind == lkPopup)
        WriteGroup("v " + FLinkRef);
    else
        WriteGroup("v " + FLinkRef + ">" + (FLinkKind == lkMain ? "main" : "second"));
    Close();
}
void TEdRTFExporter::BeginTable(const TEdTableDescription &D) {
    FList->AddWriterObject(std::make_unique<TWriterTableObject>(D));
}
void TEdRTFExporter::EndTable() {
    FList->PopWriterObject();
    Close();
}
void TEdRTFExporter::BeginTableCell(int Width) {
    FList->Param = static_cast<std::int64_t>(Width);
    FList->BeginGroup("cell");
}
void TEdRTFExporter::BeginDocument(const AnsiString &) {
    Group("rtf1\\ansi");
    AnsiString Plain = "plain";
    if (ParSpacingBefore > 0)
        Plain += "\\sb" + IntToStr(ParSpacingBefore);
    if (ParSpacingAfter > 0)
        Plain += "\\sa" + IntToStr(ParSpacingAfter);
    Group(Plain);
}
void TEdRTFExporter::EndDocument() {
    Close();
    Close();
    FList->SaveToStream(Stream());
}
void TEdRTFExporter::BeginPage(const AnsiString &Topic) {
    Group(AnsiString());
    WriteGroup("_page\\" + Topic);
}
void TEdRTFExporter::WriteSpaces(int Count) {
    if (Count > 0)
        WriteString(AnsiString(static_cast<std::size_t>(Count), ' '));
}
void TEdRTFExporter::WriteBitmap(const AnsiString &Name) { WriteString(" \\{bmc " + Name + "\\}"); }
void TEdRTFExporter::WriteHorizontalRule() { WriteString("\\par\\pard\\brdrt\\brdrs{\\f0\\fs2\\cf0  }\\par\\pard "); }
void TEdRTFExporter::WriteHelpJump(const AnsiString &Caption, const AnsiString &File) {
    WriteString("{\\uldb " + Caption + "}{\\v *!ExecFile('" + File + "')}");
}
