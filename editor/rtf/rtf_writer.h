// The document writer: an abstract set of formatting scopes and text writes, and its one concrete
// form that produces Rich Text Format.
//
// The RTF writer does not stream as it goes: every operation appends pieces to a document list, and
// only EndDocument writes the list, inserting the font and colour tables (known only at the end)
// after the header. Text is UTF-8; WriteString turns it into 7-bit RTF: characters of the Windows
// Latin code page pass as their bytes (255 as \'FF), everything else becomes \uN? (N signed 16-bit,
// a surrogate pair for characters beyond the basic plane).
#pragma once

#include "platform/core/object.h"
#include "platform/core/strings.h"
#include "platform/graphics/colors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class TStream;

enum TEdParagraphAlign : std::uint8_t { paLeft, paCenter, paRight, paJustify };
enum TEdFrameKind : std::uint8_t { fkVoid, fkAbove, fkBelow, fkHSides, fkLhs, fkRhs, fkVSides, fkBox, fkBorder };
enum TEdRulesKind : std::uint8_t { rkNone, rkGroups, rkRows, rkCols, rkAll };
enum TEdLinkKind : std::uint8_t { lkMain, lkPopup, lkSecond };

struct TEdTableDescription {
    std::int32_t Field1 = 0;
    std::int32_t Field2 = 0;
    std::int32_t Frame = 0; // low byte: TEdFrameKind
    std::int32_t Field4 = 0;
    std::int32_t Field5 = 0;
};

// The pending parameter of a font, colour or cell group.
using TWriterParam = std::variant<std::monostate, AnsiString, std::int64_t>;

class TEdExporter : public TObject {
  public:
    explicit TEdExporter(TStream *AStream) : FStream(AStream) {}
    ~TEdExporter() override = default;

    virtual void WriteString(const AnsiString &S);
    virtual AnsiString EscapeText(const AnsiString &S);
    virtual void BeginParagraph(TEdParagraphAlign);
    virtual void EndParagraph();
    virtual void BeginNonScrolling();
    virtual void EndNonScrolling();
    virtual void WriteLineBreak();
    virtual void BeginFont(const AnsiString &);
    virtual void BeginFontCharset(const AnsiString &, std::uint8_t);
    virtual void EndFont();
    virtual void BeginBigger();
    virtual void EndBigger();
    virtual void BeginSmaller();
    virtual void EndSmaller();
    virtual void BeginFontSize(int);
    virtual void EndFontSize();
    virtual void BeginItalic();
    virtual void EndItalic();
    virtual void BeginBold();
    virtual void EndBold();
    virtual void BeginUnderline();
    virtual void EndUnderline();
    virtual void BeginStrikeOut();
    virtual void EndStrikeOut();
    virtual void BeginNumberedList();
    virtual void EndNumberedList();
    virtual void BeginBulletList();
    virtual void EndBulletList();
    virtual void BeginBulletItem();
    virtual void EndBulletItem();
    virtual void BeginNumberedItem();
    virtual void EndNumberedItem();
    virtual void BeginIndent();
    virtual void EndIndent();
    virtual void BeginSubscript();
    virtual void EndSubscript();
    virtual void BeginSuperscript();
    virtual void EndSuperscript();
    virtual void BeginColor(TColor);
    virtual void EndColor();
    virtual void BeginBackground(TColor);
    virtual void EndBackground();
    virtual void BeginHighlight(TColor);
    virtual void EndHighlight();
    virtual void BeginLink(const AnsiString &, TEdLinkKind);
    virtual void EndLink();
    virtual void BeginTable(const TEdTableDescription &);
    virtual void EndTable();
    virtual void BeginTableRow();
    virtual void EndTableRow();
    virtual void BeginTableCell(int);
    virtual void EndTableCell();
    virtual void BeginDocument(const AnsiString &);
    virtual void EndDocument();
    virtual void BeginPage(const AnsiString &);
    virtual void EndPage();
    virtual void WriteSpaces(int);
    virtual void WriteBitmap(const AnsiString &);
    virtual bool SupportsTabs();
    virtual void WriteHorizontalRule();
    virtual void WriteHelpJump(const AnsiString &, const AnsiString &);

    TStream *Stream() const { return FStream; }
    int ParSpacingBefore = 0; // twips
    int ParSpacingAfter = 0;

  private:
    TStream *FStream;
};

class TWriterObject {
  public:
    virtual ~TWriterObject() = default;
    virtual void BeginKeyword(const AnsiString &) {}
    virtual void EndKeyword(const AnsiString &) {}
    virtual bool HandlesKeyword(const AnsiString &) const { return false; }
    virtual void WriteToStream(TStream *Stream, const AnsiString &S);
    virtual void SaveToStream(TStream *) {}
    virtual bool AppendText(const AnsiString &) { return false; }
    void WriteLine(TStream *Stream, const AnsiString &S);
    TWriterParam Param;
};

class TWriterFontObject : public TWriterObject {
  public:
    TWriterFontObject();
    bool HandlesKeyword(const AnsiString &W) const override { return W == "f"; }
    int FontIndex(const AnsiString &Name, std::uint8_t Charset);
    void SaveToStream(TStream *Stream) override;
    struct Entry {
        AnsiString Name;
        std::uint8_t Charset;
    };
    std::vector<Entry> Fonts;
};

class TWriterColorObject : public TWriterObject {
  public:
    bool HandlesKeyword(const AnsiString &W) const override { return W == "cf" || W == "highlight"; }
    int ColorIndex(TColor Color);
    void SaveToStream(TStream *Stream) override;
    std::vector<AnsiString> Colors;
};

class TWriterTableObject : public TWriterObject {
  public:
    explicit TWriterTableObject(const TEdTableDescription &D) : Description(D) {}
    bool HandlesKeyword(const AnsiString &W) const override { return W == "\\trowd\\" || W == "cell"; }
    void BeginKeyword(const AnsiString &W) override;
    bool AppendText(const AnsiString &S) override;
    void SaveToStream(TStream *Stream) override;
    void AddRow() { Rows.emplace_back(); }
    void AddCell(int Width);
    TEdTableDescription Description;
    std::vector<std::vector<AnsiString>> Rows; // cells: width "=" text
};

// Twips for a cell width: w x 56.7 / 2, halves to the even neighbour.
int CellWidthToTwips(int Width);

class TRTFWriterList {
  public:
    TRTFWriterList();
    ~TRTFWriterList();
    void AddText(const AnsiString &S);
    void AddWriterObject(std::unique_ptr<TWriterObject> Obj);
    void PopWriterObject();
    void BeginGroup(const AnsiString &Word);
    void EndGroup(const AnsiString &Word);
    void SaveToStream(TStream *Stream);

    TWriterParam Param;
    std::uint8_t Charset = DEFAULT_CHARSET_BYTE;
    std::vector<AnsiString> IndexList; // sorted "topic!keyword"; nothing fills it

    static constexpr std::uint8_t DEFAULT_CHARSET_BYTE = 1;

  private:
    struct Entry {
        AnsiString Text;
        std::unique_ptr<TWriterObject> Object;
    };
    void WriteTopicFootnotes(TStream *Stream, const AnsiString &Topic);
    std::vector<Entry> FEntries;
    std::vector<TWriterObject *> FStack;
    TWriterFontObject FFonts;
    TWriterColorObject FColors;
};

class TEdRTFExporter : public TEdExporter {
  public:
    explicit TEdRTFExporter(TStream *AStream);
    ~TEdRTFExporter() override;

    void WriteString(const AnsiString &S) override;
    AnsiString EscapeText(const AnsiString &S) override;
    void BeginParagraph(TEdParagraphAlign A) override;
    void EndParagraph() override;
    void BeginNonScrolling() override;
    void EndNonScrolling() override;
    void WriteLineBreak() override;
    void BeginFont(const AnsiString &Name) override;
    void BeginFontCharset(const AnsiString &Name, std::uint8_t Charset) override;
    void EndFont() override { Close(); }
    void BeginBigger() override;
    void EndBigger() override;
    void BeginSmaller() override;
    void EndSmaller() override;
    void BeginFontSize(int Points) override;
    void EndFontSize() override { Close(); }
    void BeginItalic() override { Group("i"); }
    void EndItalic() override { Close(); }
    void BeginBold() override { Group("b"); }
    void EndBold() override { Close(); }
    void BeginUnderline() override { Group("ul"); }
    void EndUnderline() override { Close(); }
    void BeginStrikeOut() override { Group("strike"); }
    void EndStrikeOut() override { Close(); }
    void BeginNumberedList() override;
    void EndNumberedList() override { Close(); }
    void BeginBulletList() override;
    void EndBulletList() override { Close(); }
    void BeginBulletItem() override;
    void EndBulletItem() override { FList->EndGroup("par"); }
    void BeginNumberedItem() override;
    void EndNumberedItem() override { FList->EndGroup("par"); }
    void BeginIndent() override { Group("pard\\li500"); }
    void EndIndent() override { FList->EndGroup("par"); }
    void BeginSubscript() override { Group("sub"); }
    void EndSubscript() override { Close(); }
    void BeginSuperscript() override { Group("super"); }
    void EndSuperscript() override { Close(); }
    void BeginColor(TColor C) override;
    void EndColor() override { Close(); }
    void BeginBackground(TColor) override {}
    void EndBackground() override {}
    void BeginHighlight(TColor C) override;
    void EndHighlight() override { Close(); }
    void BeginLink(const AnsiString &Ref, TEdLinkKind Kind) override;
    void EndLink() override;
    void BeginTable(const TEdTableDescription &D) override;
    void EndTable() override;
    void BeginTableRow() override { FList->BeginGroup("\\trowd\\"); }
    void EndTableRow() override { FList->EndGroup("\\trowd\\"); }
    void BeginTableCell(int Width) override;
    void EndTableCell() override { FList->EndGroup("cell"); }
    void BeginDocument(const AnsiString &Title) override;
    void EndDocument() override;
    void BeginPage(const AnsiString &Topic) override;
    void EndPage() override { Close(); }
    void WriteSpaces(int Count) override;
    void WriteBitmap(const AnsiString &Name) override;
    bool SupportsTabs() override { return true; }
    void WriteHorizontalRule() override;
    void WriteHelpJump(const AnsiString &Caption, const AnsiString &File) override;

    void WriteGroup(const AnsiString &Word);
    void BeginListItem();
    int RunningSize() const { return FSize; }

  private:
    void Group(const AnsiString &Word) { FList->BeginGroup(Word); }
    void Close() { FList->EndGroup(AnsiString()); }
    int FSize = 24;
    TEdLinkKind FLinkKind = lkMain;
    AnsiString FLinkRef;
    std::unique_ptr<TRTFWriterList> FList;
};
