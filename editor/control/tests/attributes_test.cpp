// Character attributes on the control: the selection attributes applied to the text through the
// attribute parser's entry table, their undo, the table's limits, painting, and styled text moved
// through RTF (clipboard, drag, import).
#include "memo_fixture.h"

#include "editor/rtf/memo_rtf.h"
#include "editor/tests/rtf_helpers.h"
#include "platform/core/streams.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/surface.h"
#include "platform/system/clipboard_formats.h"
#include "platform/ui/stdctrls/std_common.h"

namespace {

class AttributesTest : public MemoTest {
  protected:
    void SetUp() override {
        MemoTest::SetUp();
        Memo->SetClipboardType(cbRtf); // brings the attribute parser into use
        Parser = dynamic_cast<TAttributeParser *>(Memo->Source()->SyntaxParser());
        ASSERT_NE(Parser, nullptr);
    }
    void Select(int L, int T, int R, int B) { Memo->Source()->SetSelection(stStreamSel, L, T, R, B); }
    // The look of the character at (Char, Line).
    const TMemoAttributes &At(TEdMemo *M, int Char, int Line) {
        auto *p = dynamic_cast<TAttributeParser *>(M->Source()->SyntaxParser());
        const std::string &st = M->Source()->GetLineItem(Line)->Style;
        return p->EntryFor(Char < static_cast<int>(st.size()) ? static_cast<std::uint8_t>(st[Char]) : 0);
    }
    const TMemoAttributes &At(int Char, int Line) { return At(Memo, Char, Line); }
    std::string Bytes(int Line) { return Memo->Source()->GetLineStyle(Line); }
    TAttributeParser *Parser = nullptr;
};

TEST_F(AttributesTest, BoldOverDifferentlyColouredWordsKeepsEachColour) {
    Memo->SetStringsOptions(Memo->StringsOptions() >> soGroupUndo); // one undo step per change
    Memo->SetText("red green blue");
    const TColor colours[] = {clRed, clGreen, clBlue};
    const int starts[] = {0, 4, 10}, ends[] = {3, 9, 14};
    for (int i = 0; i < 3; ++i) {
        Select(starts[i], 0, ends[i], 0);
        Memo->SelAttributes()->SetColor(colours[i]);
    }
    Select(0, 0, 14, 0);
    Memo->SelAttributes()->SetStyle({fsBold});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(At(starts[i], 0).Color(), colours[i]) << i;
        EXPECT_TRUE(At(starts[i], 0).Style().Contains(fsBold)) << i;
    }
    EXPECT_TRUE(At(3, 0).Style().Contains(fsBold)) << "the spaces between are bold too";
    EXPECT_EQ(At(3, 0).Color(), Memo->Font()->Color());

    // One undo step takes the bold away again, colours stay.
    Memo->Source()->Undo();
    EXPECT_FALSE(At(4, 0).Style().Contains(fsBold));
    EXPECT_EQ(At(4, 0).Color(), clGreen);
    EXPECT_EQ(Text(), "red green blue");
}

TEST_F(AttributesTest, WithoutSelectionOnlyTheTextTypedNextChanges) {
    Memo->SetText("abc");
    Memo->Source()->SetCaretPos(3, 0);
    Memo->SelAttributes()->SetColor(clRed);
    EXPECT_EQ(Bytes(0), std::string(3, '\0'));
    Memo->Source()->InsertText(U"de");
    EXPECT_EQ(Text(), "abcde");
    EXPECT_EQ(At(3, 0).Color(), clRed);
    EXPECT_EQ(At(4, 0).Color(), clRed);
    EXPECT_EQ(At(2, 0).Color(), Memo->Font()->Color());
    // Typing on continues the look; elsewhere the text takes the look before it.
    Memo->Source()->SetCaretPos(5, 0);
    Memo->Source()->InsertText(U"f");
    EXPECT_EQ(At(5, 0).Color(), clRed);
    Memo->Source()->SetCaretPos(1, 0);
    Memo->Source()->InsertText(U"x");
    EXPECT_EQ(Text(), "axbcdef");
    EXPECT_EQ(At(1, 0).Color(), Memo->Font()->Color());
    // A line break carries the look of the line's end onto the new line.
    Memo->Source()->SetCaretPos(7, 0);
    Memo->Source()->NewLine();
    Memo->Source()->InsertText(U"g");
    EXPECT_EQ(At(0, 1).Color(), clRed);
}

// Entry 0 is the memo's own look: it follows the memo font and Color.
TEST_F(AttributesTest, DefaultEntryFollowsTheMemoLook) {
    Memo->SetColor(clCream);
    EXPECT_EQ(Parser->EntryFor(0).BkColor(), clCream);
    Memo->Font()->SetName("DejaVu Sans Mono");
    Memo->Font()->SetSize(12);
    EXPECT_EQ(Parser->EntryFor(0).Name(), "DejaVu Sans Mono");
    EXPECT_EQ(Parser->EntryFor(0).Size(), 12);
}

TEST_F(AttributesTest, ConsistentMaskTellsWhatIsUniformOverTheSelection) {
    Memo->SetText("bold plain");
    Select(0, 0, 4, 0);
    Memo->SelAttributes()->SetStyle({fsBold});
    Select(0, 0, 4, 0);
    Memo->SelAttributes()->UseStored = false;
    std::uint16_t m = Memo->SelAttributes()->ConsistentMask();
    EXPECT_EQ(m & (maBold | maStyle), maBold | maStyle);
    Select(0, 0, 10, 0);
    m = Memo->SelAttributes()->ConsistentMask(); // the selection change dropped the cached mask
    EXPECT_EQ(m & (maBold | maStyle), 0);
    EXPECT_EQ(m & (maColor | maName | maSize), maColor | maName | maSize);
}

TEST_F(AttributesTest, EntryTableKeepsIndexTwelveForUrlsAndStopsAtItsSize) {
    TMemoAttributes a(nullptr);
    a.AssignQuiet(*Memo->SelAttributes());
    std::vector<int> indexes;
    for (int i = 1; i < 300; ++i) {
        a.LoadFont(*Memo->Font(), static_cast<TColor>(i));
        indexes.push_back(Parser->AddEntry(a));
    }
    EXPECT_EQ(Parser->EntryCount(), TAttributeParser::MaxEntries);
    EXPECT_EQ(std::count(indexes.begin(), indexes.end(), TAttributeParser::UrlIndex), 0);
    EXPECT_EQ(indexes[10], 11);
    EXPECT_EQ(indexes[11], 13) << "12 is skipped";
    // A full table with undo on and no reset: a new look falls back to the default entry.
    EXPECT_EQ(indexes.back(), 0);
    // A known look is found again.
    a.LoadFont(*Memo->Font(), static_cast<TColor>(5));
    EXPECT_EQ(Parser->AddEntry(a), 5);

    // With ResetOnOverFlow an index no text uses is reused, and the undo history goes.
    Memo->SetText("x");
    Select(0, 0, 1, 0);
    Memo->SelAttributes()->SetBkColor(static_cast<TColor>(7)); // an existing look: index 7
    ASSERT_EQ(static_cast<std::uint8_t>(Bytes(0)[0]), 7);
    Parser->SetResetOnOverFlow(true);
    a.LoadFont(*Memo->Font(), static_cast<TColor>(0x123456));
    const int reused = Parser->AddEntry(a);
    EXPECT_EQ(reused, 1);
    EXPECT_EQ(Parser->EntryFor(reused).BkColor(), static_cast<TColor>(0x123456));
    EXPECT_FALSE(Memo->Source()->CanUndo());
    EXPECT_EQ(Parser->EntryFor(7).BkColor(), static_cast<TColor>(7)) << "a used entry is kept";
}

TEST_F(AttributesTest, PaintsEachCharacterInItsOwnLook) {
    Memo->SetText("plain red\nbold italic serif big");
    Select(6, 0, 9, 0);
    Memo->SelAttributes()->BeginUpdate();
    Memo->SelAttributes()->SetColor(clRed);
    Memo->SelAttributes()->SetBkColor(clYellow);
    Memo->SelAttributes()->EndUpdate();
    // Second line: each word in another look, for the snapshot.
    Select(0, 1, 4, 1);
    Memo->SelAttributes()->SetStyle({fsBold});
    Select(5, 1, 11, 1);
    Memo->SelAttributes()->SetStyle({fsItalic});
    Select(12, 1, 17, 1);
    Memo->SelAttributes()->SetName("DejaVu Serif");
    Select(18, 1, 21, 1);
    Memo->SelAttributes()->SetSize(14);
    Memo->Source()->ClearSelection();
    Display.ProcessMessages();
    TSurface s = Display.Snapshot(Memo->Handle());
    const auto within = [&](TMemoPoint P, TColor C) {
        const TPoint p = Memo->TextPosToPixel(P);
        for (int y = p.y; y < p.y + Memo->LineHeight(); ++y)
            for (int x = p.x; x < p.x + Memo->CharWidth(); ++x)
                if (s.Pixel(x, y) == ColorToPixel(C))
                    return true;
        return false;
    };
    EXPECT_TRUE(within({6, 0}, clYellow));
    EXPECT_TRUE(within({6, 0}, clRed));
    EXPECT_FALSE(within({1, 0}, clYellow));
    EXPECT_FALSE(within({1, 0}, clRed));
    SaveSurfaceToPng(TEST_BINARY_DIR "/memo_attributes.png", s.View());
}

TEST_F(AttributesTest, CopyAndPasteCarryTheLookThroughRtf) {
    Memo->SetText("one two three");
    Select(4, 0, 7, 0);
    Memo->SelAttributes()->BeginUpdate();
    Memo->SelAttributes()->SetColor(clRed);
    Memo->SelAttributes()->SetStyle({fsBold, fsItalic});
    Memo->SelAttributes()->EndUpdate();
    Select(2, 0, 9, 0); // "e two t"
    Memo->CopyToClipboard();
    EXPECT_EQ(ClipboardText(), "e two t");
    ASSERT_TRUE(TCustomEdMemo::HasRtfOnClipboard());

    auto *other = new TEdMemo(Form);
    other->SetParent(Form);
    other->SetClipboardType(cbRtf);
    other->SetText("[]");
    other->Source()->SetCaretPos(1, 0);
    other->PasteFromClipboard();
    EXPECT_EQ(other->GetText(), "[e two t]");
    const TMemoAttributes &two = At(other, 3, 0);
    EXPECT_EQ(two.Color(), clRed);
    EXPECT_EQ(two.Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(At(other, 1, 0).Color(), other->Font()->Color());
    EXPECT_TRUE(At(other, 1, 0).Style().Empty());
    EXPECT_EQ(other->Source()->GetLineItem(0)->Style[0], 0) << "text in the memo look takes no entry";

    // Text copied since (here by hand) makes the RTF a leftover: the plain text is pasted.
    SetClipboardText("plain");
    EXPECT_FALSE(TCustomEdMemo::HasRtfOnClipboard());
    other->Source()->SetCaretPos(0, 0);
    other->PasteFromClipboard();
    EXPECT_EQ(other->GetText(), "plain[e two t]");
}

TEST_F(AttributesTest, NormalClipboardPutsOnlyText) {
    EmptyClipboard();
    Memo->SetClipboardType(cbNormal);
    Memo->SetText("abc");
    Select(0, 0, 2, 0);
    Memo->CopyToClipboard();
    EXPECT_EQ(ClipboardText(), "ab");
    EXPECT_FALSE(IsClipboardFormatAvailable(RtfClipboardFormat()));
    EXPECT_TRUE(Memo->PlainText());
}

TEST_F(AttributesTest, DroppedSelectionKeepsItsLook) {
    Memo->SetText("move here");
    Select(0, 0, 4, 0);
    Memo->SelAttributes()->SetColor(clBlue);
    Select(0, 0, 4, 0);
    Memo->Source()->SetCaretPos(9, 0);
    Select(0, 0, 4, 0);
    ASSERT_TRUE(Memo->DropSelection(true));
    EXPECT_EQ(Text(), " heremove");
    EXPECT_EQ(At(5, 0).Color(), clBlue);
    EXPECT_EQ(At(1, 0).Color(), Memo->Font()->Color());
    // The move is one undo step.
    Memo->Source()->Undo();
    EXPECT_EQ(Text(), "move here");
}

TEST_F(AttributesTest, ImportStylesOnlyForeignFontsAndInsertsPlainTextAsLines) {
    Memo->SetText("");
    TStringStream rtf("{\\rtf1{\\fonttbl{\\f0 Courier New;}{\\f1 DejaVu Serif;}}{\\colortbl;\\red0\\green128\\blue0;}"
                      "\\f0\\fs20 a\\par {\\f1\\cf1 b}c}");
    Memo->ImportFromStream(&rtf);
    EXPECT_EQ(Text(), "a\r\nbc");
    EXPECT_EQ(At(0, 1).Name(), "DejaVu Serif");
    EXPECT_EQ(At(0, 1).Color(), static_cast<TColor>(0x008000));
    EXPECT_EQ(Bytes(0), std::string(1, '\0'));
    EXPECT_EQ(static_cast<std::uint8_t>(Bytes(1)[1]), 0);

    TStringStream plain("not rtf\r\nsecond");
    Memo->Source()->SetCaretPos(0, 0);
    Memo->ImportFromStream(&plain);
    EXPECT_EQ(Text(), "not rtf\r\nseconda\r\nbc");
}

// Export from the control: attribute runs carry their look; with URL marking alone plain text keeps
// the memo look and the URL its text style; a tab stays a tab.
TEST_F(AttributesTest, ExportWritesEachRunInItsLook) {
    Memo->SetStringsOptions(Memo->StringsOptions() << soUseTabCharacter);
    Memo->SetText("plain\tbold");
    const int end = Memo->Source()->DisplayLength(0); // the tab is wider than one column
    Select(end - 4, 0, end, 0);
    Memo->SelAttributes()->SetStyle({fsBold});
    Memo->Source()->ClearSelection();
    TStringStream out;
    Memo->ExportToStream(&out, false);
    const std::string rtf = out.DataString();
    EXPECT_NE(rtf.find("\\tab "), std::string::npos) << rtf;
    EXPECT_EQ(ImportPlain(rtf), "plain\tbold");
    for (const ImportedPiece &p : ImportPieces(rtf))
        EXPECT_EQ(p.Bold, p.Text == "bold") << p.Text;

    auto *urls = new TEdMemo(Form);
    urls->SetParent(Form);
    urls->Source()->SetHighlightUrls(true);
    urls->SetText("see http://example.org now");
    TStringStream linked;
    urls->ExportToStream(&linked, false);
    const auto parts = ImportPieces(linked.DataString());
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].Text, "http://example.org");
    EXPECT_TRUE(parts[1].Underline);
    EXPECT_EQ(parts[1].Color, clBlue);
    EXPECT_FALSE(parts[0].Underline);
    EXPECT_EQ(parts[0].Font, urls->Font()->Name());
    EXPECT_EQ(ImportPlain(linked.DataString()), "see http://example.org now");
}

// Without a control the table has no text to protect: a full table reuses its entries in turn.
TEST(AttributeParser, WithoutControlAFullTableReusesEntries) {
    TAttributeParser parser(nullptr);
    EXPECT_EQ(parser.EntryFor(0).Memo(), nullptr);
    EXPECT_EQ(parser.GetStyleFont(5), nullptr);
    TFont font;
    TMemoAttributes a(nullptr);
    std::vector<int> got;
    for (int i = 0; i < 258; ++i) {
        a.LoadFont(font, static_cast<TColor>(0x100 + i));
        got.push_back(parser.AddEntry(a));
    }
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[12], 13) << "12 stays the URL placeholder";
    EXPECT_EQ(got[254], 255) << "the table is full";
    EXPECT_EQ(got[255], 1) << "the first index no text uses";
    EXPECT_EQ(got[256], 2);
    EXPECT_EQ(parser.EntryFor(1).BkColor(), static_cast<TColor>(0x100 + 255));
    // The reused entry is found by its new look, not its old one.
    a.LoadFont(font, static_cast<TColor>(0x100 + 255));
    EXPECT_EQ(parser.AddEntry(a), 1);
    a.LoadFont(font, static_cast<TColor>(0x100 + 1));
    EXPECT_EQ(parser.AddEntry(a), 4) << "the old look of entry 1 went with it: a new index";
}

} // namespace
