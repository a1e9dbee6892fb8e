// Scripted editing on the headless display: keys through each key map, mouse selection, drag of a
// selection, the wheel and the clipboard keys, compared with the same edits made on a bare text
// model.
#include "memo_fixture.h"

#include "editor/dialogs/print_dialogs.h"
#include "editor/dialogs/search_dialogs.h"
#include "platform/ui/messages.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/menus.h"
#include "editor/dialogs/history_edit.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/tab_controls.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace {

const TShiftState Ctrl{ssCtrl}, Shift{ssShift}, CtrlShift{ssCtrl, ssShift};

// "0\n1\n..." up to N - 1: a text taller than the memo, each line its own number.
std::string NumberLines(int N) {
    std::string text;
    for (int i = 0; i < N; ++i)
        text += std::to_string(i) + "\n";
    return text;
}

struct MapScript {
    const char *Map;
    std::function<void(THeadlessDisplay &)> Keys;
};

TEST_F(MemoTest, EachKeyMapEditsAsTheModelDoes) {
    // The expected text: the same steps on a bare model.
    TMemoSource model(nullptr);
    model.SetTextUtf8("");
    for (char32_t c : std::u32string_view(U"hello world"))
        model.InsertText(std::u32string(1, c)), model.CharRight();
    model.LineStart();
    model.SelectWordRight();
    model.CopyToClipboard();
    model.FileEnd();
    model.LineEnd();
    model.NewLine();
    model.PasteFromClipboard();
    model.WordLeft();
    model.Backspace();
    model.Undo();
    model.CharLeft();
    model.DeleteForward();
    const std::string expected = EdToUtf8(model.GetText());

    // The Default and Visual Studio maps share the common desktop keys.
    const auto windowsKeys = [](THeadlessDisplay &d) {
        d.Type("hello world");
        d.PressKey(VK_HOME);
        d.PressKey(VK_RIGHT, CtrlShift);
        d.PressKey('C', Ctrl);
        d.PressKey(VK_END, Ctrl);
        d.PressKey(VK_END);
        d.PressKey(VK_RETURN);
        d.PressKey('V', Ctrl);
        d.PressKey(VK_LEFT, Ctrl);
        d.PressKey(VK_BACK);
        d.PressKey('Z', Ctrl);
        d.PressKey(VK_LEFT);
        d.PressKey(VK_DELETE);
    };
    const MapScript scripts[] = {
        {"Default", windowsKeys},
        {"Classic",
         [](THeadlessDisplay &d) {
             d.Type("hello world");
             d.PressKey('Q', Ctrl); // Ctrl+Q, S: line start
             d.PressKey('S', Ctrl);
             d.PressKey(VK_RIGHT, CtrlShift);
             d.PressKey(VK_INSERT, Ctrl);
             d.PressKey(VK_NEXT, Ctrl);
             d.PressKey('Q', Ctrl); // Ctrl+Q, D: line end
             d.PressKey('D', Ctrl);
             d.PressKey('N', Ctrl);
             d.PressKey(VK_INSERT, Shift);
             d.PressKey(VK_LEFT, Ctrl);
             d.PressKey('H', Ctrl);
             d.PressKey(VK_BACK, TShiftState{ssAlt});
             d.PressKey('S', Ctrl);
             d.PressKey('G', Ctrl);
         }},
        {"Brief",
         [](THeadlessDisplay &d) {
             d.Type("hello world");
             d.PressKey(VK_HOME);
             d.PressKey(VK_ESCAPE); // ends the Home, Home sequence
             d.PressKey(VK_RIGHT, CtrlShift);
             d.PressKey(VK_ADD);
             d.PressKey(VK_NEXT, Ctrl);
             d.PressKey(VK_END);
             d.PressKey(VK_ESCAPE);
             d.PressKey(VK_RETURN);
             d.PressKey(VK_INSERT);
             d.PressKey(VK_LEFT, Ctrl);
             d.PressKey(VK_BACK);
             d.PressKey(VK_MULTIPLY);
             d.PressKey(VK_LEFT);
             d.PressKey(VK_DELETE);
         }},
        {"Epsilon",
         [](THeadlessDisplay &d) {
             d.Type("hello world");
             d.PressKey('A', Ctrl);
             d.PressKey(VK_RIGHT, CtrlShift);
             d.PressKey('W', TShiftState{ssAlt});
             d.PressKey(VK_END, Ctrl);
             d.PressKey('E', Ctrl);
             d.PressKey('M', Ctrl);
             d.PressKey('Y', Ctrl);
             d.PressKey(VK_LEFT, Ctrl);
             d.PressKey('H', Ctrl);
             d.PressKey('X', Ctrl);
             d.PressKey('U', Ctrl);
             d.PressKey('B', Ctrl);
             d.PressKey('D', Ctrl);
         }},
        {"Visual Studio", windowsKeys},
    };
    for (const MapScript &s : scripts) {
        SCOPED_TRACE(s.Map);
        Memo->SetText("");
        Memo->SetKeyMapping(s.Map);
        Memo->Source()->ClearUndo();
        Display.SetClipboardText("");
        s.Keys(Display);
        Display.ProcessMessages();
        EXPECT_EQ(Text(), expected);
        EXPECT_EQ(Display.ClipboardText(), "hello ");
    }
}

TEST_F(MemoTest, KeySequencesAndModes) {
    Memo->SetText("one\ntwo\nthree\nfour");
    // Brief: Alt+A starts stream marking, arrows extend it, Esc drops it; Home, Home goes to the
    // line start, then to the text start.
    Memo->SetKeyMapping("Brief");
    Display.PressKey('A', TShiftState{ssAlt});
    Display.PressKey(VK_DOWN);
    Display.PressKey(VK_DOWN);
    EXPECT_EQ(Memo->KeyState(), 6);
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "one\r\ntwo\r\n");
    Display.PressKey(VK_ESCAPE);
    EXPECT_FALSE(Memo->Source()->HasSelection());
    EXPECT_EQ(Memo->KeyState(), 0);
    Memo->Source()->SetCaretPos(3, 2);
    Display.PressKey(VK_HOME);
    EXPECT_EQ(Caret(), (TMemoPoint{0, 2}));
    Display.PressKey(VK_HOME);
    EXPECT_EQ(Caret(), (TMemoPoint{0, 0}));
    // Epsilon: Ctrl+X, Ctrl+0 ends the sequence and does nothing else.
    Memo->SetKeyMapping("Epsilon");
    Display.PressKey('X', Ctrl);
    Display.PressKey('0', Ctrl);
    EXPECT_EQ(Memo->KeyState(), 0);
    EXPECT_EQ(Text(), "one\r\ntwo\r\nthree\r\nfour");
    Display.Type("z");
    EXPECT_EQ(Text(), "zone\r\ntwo\r\nthree\r\nfour");
    // Default: Ctrl+K, B marks the block start, Ctrl+K, K its end (blocks that stay while the
    // caret moves).
    Memo->SetKeyMapping("Default");
    Memo->SetStringsOptions(Memo->StringsOptions() + TStringsOptions{soPersistentBlocks});
    Memo->Source()->SetCaretPos(1, 1);
    Display.PressKey('K', Ctrl);
    Display.PressKey('B');
    Memo->Source()->SetCaretPos(2, 2);
    Display.PressKey('K', Ctrl);
    Display.PressKey('K');
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "wo\r\nth");
    EXPECT_EQ(Text(), "zone\r\ntwo\r\nthree\r\nfour") << "the second key of a sequence types nothing";
    // Classic: Ctrl+A selects all (the edit keys come after the map's own Ctrl+A).
    Memo->SetKeyMapping("Classic");
    Display.PressKey('A', Ctrl);
    EXPECT_EQ(Memo->Source()->SelectedText(), Memo->Source()->GetText());
    // Visual Studio: Ctrl+K, Ctrl+F upper-cases the word at the caret (the block keys win).
    Memo->SetKeyMapping("Visual Studio");
    Memo->Source()->ClearSelection();
    Memo->Source()->SetCaretPos(1, 3);
    Display.PressKey('K', Ctrl);
    Display.PressKey('F', Ctrl);
    EXPECT_EQ(Memo->Lines()->Get(3), "FOUR");
}

TEST_F(MemoTest, GoToLineAsksForTheNumber) {
    Memo->SetText("a\nb\nc\nd\ne");
    Memo->SetKeyMapping("Visual Studio");
    std::vector<AnsiString> shown;
    Memo->OnCreateDialog = [&](TObject *Sender, TCustomForm *Dialog) {
        EXPECT_EQ(Sender, Memo);
        shown.push_back(Dialog->ClassName() + ": " + Dialog->Caption());
    };
    Display.Enqueue([] {
        auto *f = dynamic_cast<TInputLineForm *>(Screen->ActiveForm());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->PropEdit->Text(), "1") << "the caret's line";
        f->PropEdit->SetText("4");
        f->OkBut->Click();
    });
    Display.PressKey('G', TShiftState{ssAlt});
    Display.ProcessMessages();
    EXPECT_EQ(Caret(), (TMemoPoint{0, 3}));
    EXPECT_EQ(shown, (std::vector<AnsiString>{"TInputLineForm: Go to line Number"}));
    // The print forms are made for the application and shown to the same event.
    std::unique_ptr<TMemoPrintForm> print(Memo->CreatePrintForm());
    std::unique_ptr<TMemoPrintProgress> progress(Memo->CreatePrintProgress());
    EXPECT_EQ(print->Owner(), Application);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].substr(0, 15), "TMemoPrintForm:");
    EXPECT_EQ(shown[2].substr(0, 19), "TMemoPrintProgress:");
    // A number past the end goes to the last line; a cancelled question moves nothing.
    Memo->OnGoToLineQuery = [](int &Line) {
        Line = 99;
        return true;
    };
    Memo->GoToLineDialog();
    EXPECT_EQ(Caret().Line, 4);
    Memo->OnGoToLineQuery = [](int &) { return false; };
    Memo->GoToLineDialog();
    EXPECT_EQ(Caret().Line, 4);
}

TEST_F(MemoTest, UnknownKeyMapFallsBackToDefault) {
    Memo->SetKeyMapping("No such map");
    Display.Type("ab");
    Display.PressKey('A', Ctrl);
    Display.PressKey('C', Ctrl);
    EXPECT_EQ(Display.ClipboardText(), "ab");
}

TEST_F(MemoTest, TypedCharactersCoverUnicodeButNotControls) {
    Display.Type("\xd0\x96\xe6\xbc\xa2\xf0\x9f\x98\x80");
    EXPECT_EQ(Caret(), (TMemoPoint{3, 0}));
    char32_t ch = 7;
    Memo->Perform(WM_CHAR, ch, 0);
    EXPECT_EQ(Text(), "\xd0\x96\xe6\xbc\xa2\xf0\x9f\x98\x80");
    // A read-only text takes no typing but the caret keys still work.
    Memo->SetReadOnly(true);
    Display.Type("x");
    Display.PressKey(VK_HOME);
    EXPECT_EQ(Text(), "\xd0\x96\xe6\xbc\xa2\xf0\x9f\x98\x80");
    EXPECT_EQ(Caret(), (TMemoPoint{0, 0}));
}

TEST_F(MemoTest, ShiftArrowsAndBlockSelection) {
    Memo->SetText("abcdef\nghijkl\nmnopqr");
    Memo->Source()->SetCaretPos(1, 0);
    Display.PressKey(VK_RIGHT, Shift);
    Display.PressKey(VK_RIGHT, Shift);
    Display.PressKey(VK_DOWN, Shift);
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "bcdef\r\nghi");
    Display.PressKey(VK_LEFT, Shift);
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "bcdef\r\ngh");
    Display.PressKey(VK_UP, Shift); // back above the anchor: the selection flips
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "b");
    EXPECT_EQ(Caret(), (TMemoPoint{2, 0}));
    Memo->Source()->ClearSelection();
    Display.PressKey(VK_DOWN, TShiftState{ssShift, ssAlt});
    Display.PressKey(VK_RIGHT, TShiftState{ssShift, ssAlt});
    EXPECT_EQ(Memo->Source()->SelectionType(), stBlockSel);
    TMemoSource model(nullptr);
    model.SetTextUtf8("abcdef\nghijkl\nmnopqr");
    model.SetCaretPos(2, 0);
    model.BlockSelectLineDown();
    model.BlockSelectCharRight();
    EXPECT_EQ(Memo->Source()->SelectedText(), model.SelectedText());
    EXPECT_EQ(Memo->Source()->GetSelectionRect(), model.GetSelectionRect());
}

TEST_F(MemoTest, VerticalMovesKeepTheColumn) {
    // A short line in between cuts the column when the caret cannot stand past a line's end;
    // soRetainColumn brings it back on the next long line.
    const struct {
        TStringsOptions Extra;
        TMemoPoint Middle, End;
    } cases[] = {
        {{}, {6, 1}, {6, 2}},
        {{soLimitEOL}, {2, 1}, {2, 2}},
        {{soLimitEOL, soRetainColumn}, {2, 1}, {6, 2}},
    };
    const TStringsOptions base = Memo->StringsOptions();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Extra.Contains(soRetainColumn) ? "retain" : c.Extra.Contains(soLimitEOL) ? "limit" : "free");
        Memo->SetStringsOptions(base + c.Extra);
        Memo->SetText("abcdefgh\nab\nabcdefgh");
        Memo->Source()->SetCaretPos(6, 0);
        Display.PressKey(VK_DOWN);
        EXPECT_EQ(Caret(), c.Middle);
        Display.PressKey(VK_DOWN);
        EXPECT_EQ(Caret(), c.End);
    }
}

TEST_F(MemoTest, HiddenCaretTurnsTheArrowsIntoScrolling) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += std::string(120, char('a' + i % 26)) + "\n";
    Memo->SetText(text);
    Memo->SetHideCaret(true);
    Memo->Source()->SetCaretPos(3, 2);
    Display.PressKey(VK_DOWN);
    Display.PressKey(VK_DOWN);
    EXPECT_EQ(Memo->TopRow(), 2);
    Display.PressKey(VK_UP);
    EXPECT_EQ(Memo->TopRow(), 1);
    Display.PressKey(VK_RIGHT);
    Display.PressKey(VK_RIGHT);
    Display.PressKey(VK_RIGHT);
    Display.PressKey(VK_LEFT);
    EXPECT_EQ(Memo->LeftColumn(), 2);
    EXPECT_EQ(Caret(), (TMemoPoint{3, 2})) << "the caret stays";
    Display.PressKey(VK_HOME);
    EXPECT_EQ(Memo->LeftColumn(), 0);
    // With the caret shown the same keys move it.
    Memo->SetHideCaret(false);
    Display.PressKey(VK_DOWN);
    EXPECT_EQ(Caret().Line, 3);
}

TEST_F(MemoTest, NotepadLeftWrapsToTheLineAbove) {
    Memo->SetText("first\nsecond");
    Memo->Source()->SetCaretPos(0, 1);
    Display.PressKey(VK_LEFT);
    EXPECT_EQ(Caret(), (TMemoPoint{0, 1})) << "without the option Left stops at the line's start";
    Memo->SetOptions(Memo->Options() + TMemoOptions{moNotePadCursorStyle});
    Display.PressKey(VK_LEFT);
    EXPECT_EQ(Caret(), (TMemoPoint{5, 0}));
    Display.PressKey(VK_DOWN);
    Display.PressKey(VK_HOME);
    Display.PressKey(VK_LEFT, Shift); // Shift+Left selects across the break
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "\r\n");
}

TEST_F(MemoTest, GoToLineCentresTheLine) {
    Memo->SetText(NumberLines(200));
    const int half = Memo->LastVisibleRow() / 2;
    for (const int value : {120, 5, 0}) {
        SCOPED_TRACE(value);
        Memo->OnGoToLineQuery = [value](int &Line) {
            Line = value;
            return true;
        };
        Display.PressKey('O', Ctrl); // the Default map's go-to-line: Ctrl+O, Ctrl+G
        Display.PressKey('G', Ctrl);
        const int line = std::max(value, 1) - 1;
        EXPECT_EQ(Caret(), (TMemoPoint{0, line}));
        EXPECT_EQ(Memo->TopRow(), std::max(0, line - half));
    }
}

TEST_F(MemoTest, FindAndReplaceKeysOpenTheDialogsPrefilled) {
    Memo->SetText("alpha beta\ngamma");
    Memo->SetStringsOptions(Memo->StringsOptions() + TStringsOptions{soFindTextAtCursor});
    GetSearchOptions().TextToFind = EdStr("old");
    Memo->Source()->SetCaretPos(7, 0); // in "beta"
    // Each map's keys for the dialogs: the Default map's, the Edit group's Ctrl+Q prefix, Brief's.
    const struct {
        const char *Map;
        std::vector<std::pair<int, TShiftState>> Keys;
        const char *Dialog;
    } cases[] = {
        {"Default", {{'F', Ctrl}}, "TSrchDialog"},
        {"Default", {{'R', Ctrl}}, "TReplDialog"},
        {"Default", {{'Q', Ctrl}, {'F', Ctrl}}, "TSrchDialog"},
        {"Brief", {{VK_F6, {}}}, "TReplDialog"},
        {"Visual Studio", {{'H', Ctrl}}, "TReplDialog"},
        {"Epsilon", {{'S', TShiftState{ssCtrl, ssAlt}}}, "TSrchDialog"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Map) + " " + c.Dialog);
        Memo->SetKeyMapping(c.Map);
        AnsiString shown, prefilled;
        Display.Enqueue([&] {
            TCustomForm *f = Screen->ActiveForm();
            ASSERT_NE(f, nullptr);
            shown = f->ClassName();
            if (auto *d = dynamic_cast<TSrchDialog *>(f))
                prefilled = d->SearText->GetText();
            if (auto *d = dynamic_cast<TReplDialog *>(f))
                prefilled = d->SearText->GetText();
            f->SetModalResult(mrCancel);
        });
        for (const auto &[key, shift] : c.Keys)
            Display.PressKey(key, shift);
        Display.ProcessMessages();
        EXPECT_EQ(shown, c.Dialog);
        EXPECT_EQ(prefilled, "beta") << "the word at the caret";
        EXPECT_EQ(Text(), "alpha beta\r\ngamma");
    }
    Memo->SetKeyMapping("Default");
}

TEST_F(MemoTest, WithModelessSearchTheKeysOpenTheSharedWindow) {
    Memo->SetText("one two\nthree");
    Memo->Source()->SetCaretPos(5, 0);
    Memo->SetStringsOptions(Memo->StringsOptions() + TStringsOptions{soFindTextAtCursor});
    SetModalSearchDialogs(false);
    Display.PressKey('R', Ctrl);
    Display.ProcessMessages();
    TFrmSearRepl *f = SearchReplaceForm();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->PageControl->ActivePageIndex(), 1) << "the replace page";
    EXPECT_EQ(f->SearText1->GetText(), "two");
    EXPECT_EQ(f->LineEd->Text(), "1");
    EXPECT_EQ(ActiveMemoSource(), Memo->Source());
    Memo->SetFocus(); // the window took the focus
    Display.ProcessMessages();
    Display.PressKey('F', Ctrl);
    EXPECT_EQ(f->PageControl->ActivePageIndex(), 0);
    SetModalSearchDialogs(true);
    f->Close();
    Display.ProcessMessages();
}

TEST_F(MemoTest, MouseSelectsDoubleClicksWordsAndDragsText) {
    Memo->SetText("alpha beta gamma\nsecond line");
    // Press at "beta", drag to the end of "gamma".
    Display.Drag(ScreenAt({6, 0}), ScreenAt({16, 0}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "beta gamma");
    EXPECT_EQ(Caret(), (TMemoPoint{16, 0}));
    // Shift+click extends from the anchor.
    Display.Click(ScreenAt({3, 1}), 0, Shift);
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "beta gamma\r\nsec");
    Display.DoubleClick(ScreenAt({2, 1}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "second");
    // Drag the selected word to the start of the text: it moves.
    Display.AdvanceTime(1000); // not a third click
    Display.Drag(ScreenAt({2, 1}), ScreenAt({0, 0}));
    EXPECT_EQ(Text(), "secondalpha beta gamma\r\n line");
    // A click without a drag inside a selection just places the caret.
    Memo->Source()->SelectAll();
    Display.Click(ScreenAt({4, 0}));
    EXPECT_FALSE(Memo->Source()->HasSelection());
    EXPECT_EQ(Caret(), (TMemoPoint{4, 0}));
}

TEST_F(MemoTest, RightClickMovesTheCaretAndKeepsTheSelection) {
    Memo->SetText("alpha beta gamma\nsecond line");
    Memo->Source()->SetSelection(stStreamSel, 0, 0, 5, 0);
    Display.Click(ScreenAt({8, 1}), 1);
    EXPECT_EQ(Caret(), (TMemoPoint{8, 1}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "alpha") << "the selection stays for the menu";
    Memo->SetOptions(Memo->Options() + TMemoOptions{moDisableRightClickMove});
    Display.Click(ScreenAt({2, 0}), 1);
    EXPECT_EQ(Caret(), (TMemoPoint{8, 1}));
}

TEST_F(MemoTest, AltDragSelectsABlock) {
    Memo->SetText("abcdefgh\nijklmnop\nqrstuvwx");
    Display.KeyDown(VK_MENU);
    Display.Drag(ScreenAt({2, 0}), ScreenAt({5, 2}));
    Display.KeyUp(VK_MENU);
    EXPECT_EQ(Memo->Source()->SelectionType(), stBlockSel);
    const TMemoRect r = Memo->Source()->GetSelectionRect();
    EXPECT_EQ((TMemoRect{r.Left, r.Top, r.Right, r.Bottom}), (TMemoRect{2, 0, 5, 2}));
    // Without Alt the same drag is a stream.
    Display.AdvanceTime(1000);
    Display.Click(ScreenAt({0, 0}));
    Display.Drag(ScreenAt({2, 0}), ScreenAt({5, 2}));
    EXPECT_EQ(Memo->Source()->SelectionType(), stStreamSel);
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "cdefgh\r\nijklmnop\r\nqrstu");
}

TEST_F(MemoTest, ExtendedSelectionTakesWholeWords) {
    Memo->SetText("alpha beta gamma delta");
    Memo->SetOptions(Memo->Options() + TMemoOptions{moExtendedSel});
    // From inside "beta" into "gamma": both words whole.
    Display.Drag(ScreenAt({7, 0}), ScreenAt({13, 0}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "beta gamma");
    // Backwards from inside "gamma" into "alpha".
    Display.AdvanceTime(1000);
    Display.Click(ScreenAt({0, 0}));
    Display.Drag(ScreenAt({13, 0}), ScreenAt({2, 0}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "alpha beta gamma");
    // Within one word it selects characters.
    Display.AdvanceTime(1000);
    Display.Click(ScreenAt({0, 0}));
    Display.Drag(ScreenAt({17, 0}), ScreenAt({20, 0}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "del");
    // Once widened, the anchor stays at its word's start when the mouse comes back into that word,
    // which then goes by characters again.
    Display.AdvanceTime(1000);
    Display.Click(ScreenAt({0, 0}));
    Display.MouseDown(ScreenAt({8, 0}));
    Display.MouseMove(ScreenAt({13, 0}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "beta gamma");
    Display.MouseMove(ScreenAt({9, 0}));
    Display.MouseUp(ScreenAt({9, 0}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "bet");
}

TEST_F(MemoTest, TabMovesTheFocusUnlessTheMemoWantsTabs) {
    auto *next = new TButton(Form);
    next->SetParent(Form);
    next->SetBounds(0, 300, 80, 20);
    Memo->SetText("ab");
    Display.ProcessMessages();
    EXPECT_FALSE(Memo->WantTabs()) << "the default";
    Display.PressKey(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(Text(), "ab");
    Memo->SetWantTabs(true);
    Memo->SetFocus();
    Display.ProcessMessages();
    Display.PressKey(VK_TAB);
    EXPECT_TRUE(Memo->Focused());
    EXPECT_EQ(Text(), "         ab"); // to the first default stop, column 9
}

TEST_F(MemoTest, OnlyTheSourcesActiveControlFollowsTheCaret) {
    Memo->SetText(NumberLines(100));
    auto *other = new TEdMemo(Form);
    other->SetParent(Form);
    other->SetBounds(0, 0, 200, 100);
    other->SetMemoSource(Memo->Source());
    Display.ProcessMessages();
    Memo->SetFocus();
    Display.ProcessMessages();
    ASSERT_TRUE(Memo->IsActiveMemo());
    EXPECT_FALSE(other->IsActiveMemo());
    Memo->Source()->SetCaretPos(0, 80);
    EXPECT_GT(Memo->TopRow(), 0);
    EXPECT_EQ(other->TopRow(), 0) << "the other view stays";
    other->SetFocus();
    Display.ProcessMessages();
    EXPECT_TRUE(other->IsActiveMemo());
    Memo->Source()->SetCaretPos(0, 50);
    EXPECT_GT(other->TopRow(), 0);
    delete other;
    Memo->SetFocus();
    Display.ProcessMessages();
    EXPECT_TRUE(Memo->IsActiveMemo());
}

TEST_F(MemoTest, BookmarksCentreWithTheOption) {
    Memo->SetText(NumberLines(200));
    Memo->Source()->SetCaretPos(0, 150);
    Memo->Source()->SetBookmark(1);
    Memo->Source()->SetCaretPos(0, 0);
    Memo->Source()->GotoBookmark(1);
    EXPECT_EQ(Memo->TopRow(), 150 - Memo->LastVisibleRow()) << "just brought into view";
    Memo->SetOptions(Memo->Options() + TMemoOptions{moCenterOnBookmark});
    Memo->Source()->SetCaretPos(0, 0);
    Memo->Source()->GotoBookmark(1);
    EXPECT_EQ(Memo->TopRow(), 150 - Memo->LastVisibleRow() / 2);
}

TEST_F(MemoTest, WheelScrollsThreeRowsPerNotch) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    Memo->SetText(text);
    const TPoint at = THeadlessDisplay::CenterOf(Memo);
    Display.Wheel(at, -120);
    EXPECT_EQ(Memo->TopRow(), 3);
    Display.Wheel(at, -60);
    EXPECT_EQ(Memo->TopRow(), 3); // half a notch waits for the other half
    Display.Wheel(at, -60);
    EXPECT_EQ(Memo->TopRow(), 6);
    Display.Wheel(at, 720);
    EXPECT_EQ(Memo->TopRow(), 0);
    // A click on a scrolled view lands on the line shown there.
    Display.Wheel(at, -240);
    Display.Click(ScreenAt({0, 8}));
    EXPECT_EQ(Caret().Line, 8);
}

TEST_F(MemoTest, CaretKeysScrollTheViewAndPageMovesByAWindow) {
    Memo->SetText(NumberLines(200));
    const int page = Memo->LastVisibleRow();
    ASSERT_GT(page, 3);
    Display.PressKey(VK_NEXT);
    EXPECT_EQ(Memo->TopRow(), page);
    EXPECT_EQ(Caret().Line, page);
    Display.PressKey(VK_END, Ctrl);
    const int last = Memo->Source()->GetLineCount() - 1;
    EXPECT_EQ(Caret().Line, last);
    EXPECT_GE(last, Memo->TopRow());
    EXPECT_LE(last, Memo->TopRow() + page);
    Display.PressKey(VK_PRIOR, Ctrl);
    EXPECT_EQ(Caret().Line, Memo->TopRow());
    const int top = Memo->TopRow(), line = Caret().Line;
    Display.PressKey(VK_UP, Ctrl); // the view scrolls, the caret stays
    EXPECT_EQ(Memo->TopRow(), top - 1);
    EXPECT_EQ(Caret().Line, line);
}

} // namespace

namespace {

TEST_F(MemoTest, TextTransferAndEditMessages) {
    Memo->SetText("ab\ncde\nf\n");
    EXPECT_EQ(Text(), "ab\r\ncde\r\nf");
    EXPECT_EQ(Memo->Perform(EM_GETLINECOUNT), 3);
    const int index[] = {0, 4, 9};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Memo->Perform(EM_LINEINDEX, static_cast<WPARAM>(i)), index[i]);
    Memo->Source()->SetCaretPos(0, 1);
    EXPECT_EQ(Memo->Perform(EM_LINEINDEX, static_cast<WPARAM>(-1)), 4);
    EXPECT_EQ(Memo->Perform(WM_GETTEXTLENGTH), 10);
    char buffer[8] = {};
    const std::uint16_t two = 2;
    std::memcpy(buffer, &two, sizeof two);
    EXPECT_EQ(Memo->Perform(EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 2), "cd");
    EXPECT_EQ(Memo->Perform(EM_GETLINE, 7, reinterpret_cast<LPARAM>(buffer)), 0);
    // Copy, cut, paste, undo and clear through the messages.
    Memo->Source()->SetSelection(stStreamSel, 0, 1, 3, 1);
    Memo->Perform(WM_CUT);
    EXPECT_EQ(Display.ClipboardText(), "cde");
    EXPECT_EQ(Text(), "ab\r\n\r\nf");
    EXPECT_EQ(Memo->Perform(EM_CANUNDO), 1);
    Memo->Perform(WM_UNDO);
    EXPECT_EQ(Text(), "ab\r\ncde\r\nf");
    Memo->Source()->SetCaretPos(1, 2);
    Memo->Perform(WM_PASTE);
    EXPECT_EQ(Text(), "ab\r\ncde\r\nfcde");
    Memo->Perform(EM_EMPTYUNDOBUFFER);
    EXPECT_EQ(Memo->Perform(EM_CANUNDO), 0);
    Memo->Perform(WM_CLEAR);
    EXPECT_EQ(Text(), "");
    // Read-only: cut copies and deletes nothing, paste does nothing.
    Memo->SetText("keep");
    Memo->SetReadOnly(true);
    Memo->Source()->SelectAll();
    Display.SetClipboardText("");
    Memo->Perform(WM_CUT);
    EXPECT_EQ(Display.ClipboardText(), "keep");
    EXPECT_EQ(Text(), "keep");
    Memo->Perform(WM_PASTE);
    EXPECT_EQ(Text(), "keep");
}

} // namespace

namespace {

TEST_F(MemoTest, ClickOnAUrlJumpsThroughTheHandler) {
    Memo->SetOptions({moColorSyntax});
    Memo->Source()->SetHighlightUrls(true);
    Memo->SetText("see http://example.org/x now\nwrite to someone@example.org today");
    std::vector<std::string> jumps;
    Memo->OnJumpToUrl = [&](TObject *, const AnsiString &Url, bool &Handled) {
        jumps.push_back(Url);
        Handled = true;
    };
    Display.MouseMove(ScreenAt({8, 0}));
    EXPECT_EQ(Memo->Cursor(), crHandPoint);
    Display.Click(ScreenAt({8, 0}));
    Display.AdvanceTime(1000);
    Display.Click(ScreenAt({12, 1}));
    Display.AdvanceTime(1000);
    Display.Click(ScreenAt({1, 0})); // plain text: no jump
    Display.MouseMove(ScreenAt({1, 0}));
    EXPECT_NE(Memo->Cursor(), crHandPoint);
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_EQ(jumps[0], "http://example.org/x");
    EXPECT_EQ(jumps[1], "mailto:someone@example.org");
}

} // namespace

namespace {

TEST_F(MemoTest, UnhandledUrlsOpenThroughTheDesktopRule) {
    const std::string dir = TEST_BINARY_DIR;
    const std::string script = dir + "/record_opener.sh", out = dir + "/opened.txt";
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << out << "'\n";
    }
    ::chmod(script.c_str(), 0755);
    std::remove(out.c_str());
    ::setenv("FARROWDEX_OPENER", script.c_str(), 1);
    Memo->JumpToUrl("www.example.org");
    Memo->JumpToUrl("mailto:a@example.org");
    Memo->JumpToUrl("file:///etc/passwd"); // refused: not an address the desktop rule passes on
    ::unsetenv("FARROWDEX_OPENER");
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "http://www.example.org\nmailto:a@example.org\n");
}

} // namespace

namespace {

TEST_F(MemoTest, ContextMenuOffersTheEditCommands) {
    Memo->SetText("alpha beta");
    Memo->Source()->SetSelection(stStreamSel, 0, 0, 5, 0);
    Display.SetClipboardText("");
    auto *menu = static_cast<TPopupMenu *>(Memo->GetDefaultMenu());
    ASSERT_EQ(menu->Items()->Count(), 8);
    EXPECT_EQ(menu->Items()->Items(3)->Caption(), "&Copy");
    // A right click opens the menu; an item is chosen with the left button.
    bool pasteEnabled = true, cutEnabled = false;
    auto choose = [&](int Index) {
        ASSERT_TRUE(stdctrls::MenuTracking());
        pasteEnabled = menu->Items()->Items(4)->Enabled();
        cutEnabled = menu->Items()->Items(2)->Enabled();
        const TRect r = stdctrls::MenuItemRect(Index);
        Display.Click({r.Left + 5, r.Top + r.Height() / 2});
    };
    Display.Click(ScreenAt({8, 0}), 1);
    choose(3);
    EXPECT_EQ(Display.ClipboardText(), "alpha");
    EXPECT_FALSE(pasteEnabled) << "nothing to paste";
    EXPECT_TRUE(cutEnabled);
    EXPECT_EQ(Memo->PopupMenu(), nullptr) << "the default menu is lent only while it opens";
    // On a read-only text Undo, Cut, Delete and Paste are off: undo does nothing there, though the
    // caret moves made it something to undo.
    Memo->SetReadOnly(true);
    ASSERT_TRUE(Memo->Source()->CanUndo());
    Memo->PrepareDefaultMenu();
    EXPECT_FALSE(menu->Items()->Items(0)->Enabled());
    EXPECT_FALSE(menu->Items()->Items(2)->Enabled());
    EXPECT_FALSE(menu->Items()->Items(5)->Enabled());
    EXPECT_FALSE(menu->Items()->Items(4)->Enabled());
    EXPECT_TRUE(menu->Items()->Items(3)->Enabled());
    Memo->SetPopupMenu(nullptr);
    // Select All through the menu.
    Memo->SetReadOnly(false);
    Memo->Source()->ClearSelection();
    Display.Click(ScreenAt({1, 0}), 1);
    choose(7);
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "alpha beta");
}

} // namespace

namespace {

TEST_F(MemoTest, DraggingPastTheEdgeScrollsAndExtendsTheSelection) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "row " + std::to_string(i) + "\n";
    Memo->SetText(text);
    const TPoint start = ScreenAt({0, 0});
    Display.MouseDown(start);
    const TPoint below = THeadlessDisplay::ClientToScreenPoint(Memo->Handle(), {5, Memo->ClientHeight() + 20});
    Display.MouseMove(below);
    const int top = Memo->TopRow();
    Display.AdvanceTime(300); // ten steps of 30 ms
    EXPECT_GE(Memo->TopRow(), top + 9);
    EXPECT_EQ(Caret().Line, Memo->TopRow() + Memo->LastVisibleRow());
    EXPECT_TRUE(Memo->Source()->HasSelection());
    Display.MouseUp(below);
    const int stopped = Memo->TopRow();
    Display.AdvanceTime(300);
    EXPECT_EQ(Memo->TopRow(), stopped);
    EXPECT_EQ(Memo->Source()->GetSelectionRect().Top, 0);
}

TEST_F(MemoTest, TripleClickSelectsTheLine) {
    Memo->SetText("one two three\nnext");
    Memo->SetOptions({moTripleClick});
    Display.DoubleClick(ScreenAt({5, 0}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "two");
    Display.Click(ScreenAt({5, 0}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "one two three\r\n");
    // Without the option the third click just places the caret.
    Memo->SetOptions({});
    Display.AdvanceTime(1000);
    Display.DoubleClick(ScreenAt({5, 0}));
    Display.Click(ScreenAt({5, 0}));
    EXPECT_FALSE(Memo->Source()->HasSelection());
}

// A click is a caret move of its own: the first Ctrl+Z after it takes the caret back (and the
// view with it), the next one undoes the typing over the selection as one step.
TEST_F(MemoTest, UndoAfterAClickFirstReturnsTheCaretThenTheTypedOverWord) {
    std::string text = "alpha beta gamma\n";
    for (int i = 1; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    Memo->SetText(text);
    Display.DoubleClick(ScreenAt({7, 0}));
    ASSERT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "beta");
    Display.AdvanceTime(1000);
    Display.Type("delta");
    const std::string typed = Text();
    ASSERT_EQ(typed.substr(0, 18), "alpha delta gamma\r");
    Display.Wheel(THeadlessDisplay::CenterOf(Memo), -120 * 15);
    ASSERT_GT(Memo->TopRow(), 40);
    Display.Click(ScreenAt({2, 50}));
    ASSERT_EQ(Caret(), (TMemoPoint{2, 50}));

    Display.PressKey('Z', Ctrl);
    EXPECT_EQ(Text(), typed);
    EXPECT_EQ(Caret(), (TMemoPoint{11, 0}));
    EXPECT_EQ(Memo->TopRow(), 0); // scrolled back to the caret
    TPoint shown;
    ASSERT_TRUE(GetCaretPos(shown));
    EXPECT_EQ(shown, Memo->TextPosToPixel(Caret()));

    Display.PressKey('Z', Ctrl);
    EXPECT_EQ(Text().substr(0, 17), "alpha beta gamma\r");
    EXPECT_FALSE(Memo->Source()->HasSelection());
    ASSERT_TRUE(GetCaretPos(shown));
    EXPECT_EQ(shown, Memo->TextPosToPixel(Caret()));
}

} // namespace
