// Code-template completion through Ctrl+J and the popup list it opens.
#include "editor/model/code_templates.h"
#include "memo_fixture.h"

#include "platform/ui/messages.h"

namespace {

void FillTestTemplates(TMemoCodeTemplates &T) {
    T.Clear();
    AddTemplate(T, "begin", "block", "begin|end");
    AddTemplate(T, "for", "loop", "for (;;) {\r\n    |\r\n}");
    AddTemplate(T, "fortune", "cookie", "fortune");
}

class CompletionTest : public MemoTest {
  protected:
    void SetUp() override {
        MemoTest::SetUp();
        RegisterTemplateSet("Control tests", &FillTestTemplates);
        Memo->SetTemplatesType("Control tests");
        ASSERT_EQ(Memo->TemplatesType(), "Control tests");
    }
    void TypeAndComplete(const char *Text) {
        Display.Type(Text);
        Display.PressKey('J', TShiftState{ssCtrl});
    }
};

TEST_F(CompletionTest, ExactNameInsertsAtOnceWithTheCaretAtTheMark) {
    TypeAndComplete("abc begin");
    EXPECT_EQ(Text(), "abc beginend");
    EXPECT_EQ(Caret(), (TMemoPoint{9, 0}));
    EXPECT_EQ(Memo->PopupList(), nullptr);
    // Later lines are indented to the caret column; the mark may sit on a later line (whose
    // blanks the text does not keep).
    Memo->SetText("");
    TypeAndComplete("  for");
    EXPECT_EQ(Text(), "  for (;;) {\r\n\r\n  }");
    EXPECT_EQ(Caret(), (TMemoPoint{6, 1}));
}

TEST_F(CompletionTest, SeveralMatchesOpenAListAtTheCaret) {
    TypeAndComplete("fo");
    ASSERT_NE(Memo->PopupList(), nullptr);
    TEdPopupListBox &p = *Memo->PopupList();
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(p.Items()->Count(), 2);
    Display.ProcessMessages();
    Display.SaveSnapshot(p.Handle(), TEST_BINARY_DIR "/completion_popup.png");
    const TPoint caret = Memo->CaretPixel();
    const TPoint origin = Memo->ClientOrigin();
    EXPECT_EQ(p.BoundsRect().Left, origin.x + caret.x);
    EXPECT_EQ(p.BoundsRect().Top, origin.y + caret.y + Memo->LineHeight());
    // The editor keeps the focus and hands the list its keys.
    EXPECT_TRUE(Memo->Focused());
    Display.PressKey(VK_DOWN);
    EXPECT_EQ(p.ItemIndex(), 1);
    Display.PressKey(VK_RETURN);
    EXPECT_FALSE(p.Visible());
    EXPECT_EQ(Text(), "fortune");
    // Escape closes the list, inserts nothing and drops the selected name.
    Memo->SetText("");
    TypeAndComplete("fo");
    Display.PressKey(VK_ESCAPE);
    EXPECT_FALSE(Memo->PopupList()->Visible());
    EXPECT_EQ(Text(), "fo");
    EXPECT_FALSE(Memo->Source()->HasSelection());
    // A click on a list row picks it: "for" replaces the name.
    TypeAndComplete("");
    ASSERT_TRUE(Memo->PopupList()->Visible());
    const TRect b = Memo->PopupList()->BoundsRect();
    Display.Click({b.Left + 5, b.Top + 1 + Memo->PopupList()->ItemHeight() / 2});
    EXPECT_FALSE(Memo->PopupList()->Visible());
    EXPECT_EQ(Text(), "for (;;) {\r\n\r\n}");
}

TEST_F(CompletionTest, InsideAWordEveryTemplateIsListedAndAClickElsewhereCloses) {
    Memo->SetText("xyz");
    Memo->Source()->SetCaretPos(1, 0);
    Display.PressKey('J', TShiftState{ssCtrl});
    ASSERT_NE(Memo->PopupList(), nullptr);
    EXPECT_EQ(Memo->PopupList()->Items()->Count(), 3);
    Display.Click(ScreenAt({0, 0}));
    EXPECT_FALSE(Memo->PopupList()->Visible());
    EXPECT_EQ(Text(), "xyz");
    // So does the program losing the activation.
    Memo->SetFocus();
    Memo->Source()->SetCaretPos(1, 0);
    Display.PressKey('J', TShiftState{ssCtrl});
    ASSERT_TRUE(Memo->PopupList()->Visible());
    SetActiveWindow(nullptr);
    EXPECT_FALSE(Memo->PopupList()->Visible());
    EXPECT_EQ(Text(), "xyz");
}

TEST_F(CompletionTest, NoneSwitchesCompletionOff) {
    Memo->SetTemplatesType("None");
    TypeAndComplete("begin");
    EXPECT_EQ(Text(), "begin");
    EXPECT_EQ(Memo->PopupList(), nullptr);
}

TEST(PopupList, ColumnsBoldStretchRowsAndPlacement) {
    const TRichText t = ParseRichText("b~c~d");
    EXPECT_EQ(t.Before, "b");
    EXPECT_EQ(t.Bold, "c");
    EXPECT_EQ(t.After, "d");
    EXPECT_EQ(ParseRichText("x~rest").Bold, "rest");
    THeadlessDisplay display(800, 600);
    TEdPopupListBox p;
    p.SetColumns({lrLeftJustify, lrLeftJustify});
    p.SetItems({"a|b~c~d"});
    ASSERT_EQ(p.ColumnWidths().size(), 2u);
    const int second = p.ColumnWidths()[1];
    // Widths never shrink when items go.
    p.SetItems({"a|b~c~d", "a|x"});
    p.DeleteItem(0);
    EXPECT_EQ(p.ColumnWidths()[1], second);
    // Seven rows at most, one row when empty.
    std::vector<AnsiString> many(9, "item");
    p.SetItems(many);
    p.ShowAt(10, 10);
    EXPECT_EQ(p.BoundsRect().Height(), 7 * p.ItemHeight() + 2);
    // Beside the scroll bar the columns still have their room.
    int columns = 8;
    for (const int w : p.ColumnWidths())
        columns += w;
    EXPECT_GE(p.ClientWidth(), columns);
    display.ProcessMessages();
    display.SaveSnapshot(p.Handle(), TEST_BINARY_DIR "/completion_popup_scrolling.png");
    p.SetItems({});
    p.ShowAt(10, 10);
    EXPECT_EQ(p.BoundsRect().Height(), p.ItemHeight() + 2);
    // Near the bottom-right corner it opens above and to the left of the point.
    p.SetItems({"one", "two"});
    p.ShowAt(790, 590);
    EXPECT_EQ(p.BoundsRect().Right, 790);
    EXPECT_EQ(p.BoundsRect().Bottom, 590);
    // On a second monitor it keeps to that monitor's work area.
    display.SetMonitors({{{0, 0, 800, 600}, {0, 0, 800, 600}}, {{800, 0, 1600, 500}, {800, 0, 1600, 476}}});
    p.ShowAt(1000, 100);
    EXPECT_EQ(p.BoundsRect().TopLeft(), (TPoint{1000, 100}));
    p.ShowAt(1590, 470);
    EXPECT_EQ(p.BoundsRect().Right, 1590);
    EXPECT_EQ(p.BoundsRect().Bottom, 470);
    int picked = -2;
    p.OnPick = [&](TEdPopupListBox *, int i) { picked = i; };
    p.HandleKey(VK_RETURN, {});
    EXPECT_EQ(picked, 0);
}

} // namespace

namespace {

TEST_F(MemoTest, HintPopupListCompletesWhatIsTyped) {
    Memo->OnHintPopup = [](TObject *, TStrings *Items, bool &Allow, TPopupType &Type) {
        Items->Add("Length");
        Items->Add("Lines");
        Items->Add("Left");
        Allow = true;
        Type = ptListBox;
    };
    Display.Type("x.");
    EXPECT_EQ(Memo->PopupList(), nullptr);
    Display.AdvanceTime(500); // the hint pause
    ASSERT_NE(Memo->PopupList(), nullptr);
    ASSERT_TRUE(Memo->PopupList()->Visible());
    EXPECT_EQ(Memo->HintPos(), (TMemoPoint{2, 0}));
    // Typing goes on into the text and selects the first item that starts with it.
    Display.Type("li");
    EXPECT_TRUE(Memo->PopupList()->Visible());
    EXPECT_EQ(Memo->PopupList()->ItemIndex(), 1);
    // Space picks: the typed text is replaced by the item.
    Display.PressKey(VK_SPACE);
    EXPECT_FALSE(Memo->PopupList()->Visible());
    EXPECT_EQ(Text(), "x.Lines");
    // Backspace before the hint's column closes the list.
    Memo->SetText("");
    Display.Type("y.");
    Display.AdvanceTime(500);
    ASSERT_TRUE(Memo->PopupList()->Visible());
    Display.PressKey(VK_BACK);
    EXPECT_FALSE(Memo->PopupList()->Visible());
    EXPECT_EQ(Text(), "y");
    // A handler of its own finds the item: here by the last typed letter.
    std::vector<AnsiString> asked;
    Memo->OnFindStringInPopup = [&](TObject *, TStrings *Items, const AnsiString &S, int &Index, bool &Handled) {
        asked.push_back(S);
        for (int i = 0; i < Items->Count(); ++i)
            if (!S.empty() && Items->Strings(i).back() == S.back())
                Index = i;
        Handled = true;
    };
    Memo->SetText("");
    Display.Type("z.");
    Display.AdvanceTime(500);
    ASSERT_TRUE(Memo->PopupList()->Visible());
    Display.Type("ft");
    EXPECT_EQ(asked, (std::vector<AnsiString>{"f", "ft"}));
    EXPECT_EQ(Memo->PopupList()->ItemIndex(), 2) << "\"Left\" ends in t";
}

TEST_F(MemoTest, HintPopupShowsTheFirstLineBelowTheCaret) {
    Memo->OnHintPopup = [](TObject *, TStrings *Items, bool &Allow, TPopupType &Type) {
        Items->Add("function ~Width~: Integer");
        Allow = true;
        Type = ptHint;
    };
    Display.Type("w");
    Display.AdvanceTime(500);
    ASSERT_NE(Memo->PopupHint(), nullptr);
    EXPECT_TRUE(Memo->PopupHint()->Visible());
    const TPoint c = Memo->CaretPixel(), o = Memo->ClientOrigin();
    EXPECT_EQ(Memo->PopupHint()->Window().BoundsRect().TopLeft(), (TPoint{o.x + c.x, o.y + c.y + Memo->LineHeight()}));
    // The next key hides it; moving the caret first means no popup at all.
    Display.PressKey(VK_LEFT);
    EXPECT_FALSE(Memo->PopupHint()->Visible());
    Display.Type("v");
    Display.PressKey(VK_RIGHT);
    Display.AdvanceTime(500);
    EXPECT_FALSE(Memo->PopupHint()->Visible());
}

} // namespace
