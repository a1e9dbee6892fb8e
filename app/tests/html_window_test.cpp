// The code window: "Get Code" on a saved project shows the snippet in a read-only editor and
// "Copy HTML to Clipboard" puts exactly that text on the clipboard.
#include "app/document/flash_movie.h"
#include "app/windows/html_window.h"
#include "controls/sx_buttons.h"
#include "controls/sx_toolbar.h"
#include "editor/control/ed_memo.h"
#include "editor/dialogs/history_edit.h"
#include "editor/dialogs/search_dialogs.h"
#include "main_window_fixture.h"
#include "platform/graphics/surface.h"
#include "platform/ui/stdctrls/menus.h"

namespace {

class HtmlWindowTest : public MainWindowTest {
  protected:
    ThtmlWindow *OpenWindow() {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto *w = dynamic_cast<ThtmlWindow *>(Screen->Forms(i)))
                return w;
        return nullptr;
    }
    // "Get Code" from the Advanced menu, as the user reaches it.
    void GetCodeFromMenu() {
        Click(Main->btnAdvanced);
        ASSERT_TRUE(stdctrls::MenuTracking());
        const TRect item = stdctrls::MenuItemRect(0);
        Display.Click({item.Left + 5, item.Top + item.Height() / 2});
        Display.ProcessMessages();
    }
};

TEST_F(HtmlWindowTest, SavedProjectShowsTheSnippetAndCopyPutsItOnTheClipboard) {
    CloseInformationWindow();
    SavePath = Root + "project/site.xml";
    Answer("No"); // no scan before the save
    ASSERT_TRUE(CurrentDocument->SaveAs());
    Display.ProcessMessages();
    GetCodeFromMenu();
    ThtmlWindow *w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Caption(), "HTML");
    const AnsiString snippet = CurrentDocument->Snippet("site.swf");
    EXPECT_EQ(w->EdMemo1->GetText(), snippet);
    EXPECT_TRUE(w->EdMemo1->ReadOnly());
    Display.SaveSnapshot(w->Handle(), TEST_BINARY_DIR "/code_window.png");
    Display.SetClipboardText("old");
    Click(w->btnCopy);
    EXPECT_EQ(Display.ClipboardText(), snippet);
    // Typing into the read-only memo changes nothing.
    w->EdMemo1->SetFocus();
    Display.Type("x");
    Display.PressKey(VK_RETURN);
    EXPECT_EQ(w->EdMemo1->GetText(), snippet);
    // Close releases the window; the next opening makes a fresh one.
    TControlGuard first(w);
    Click(w->btnClose);
    EXPECT_FALSE(first.Alive());
    EXPECT_EQ(OpenWindow(), nullptr);
    Main->GetCodeClick(nullptr);
    Display.ProcessMessages();
    ASSERT_NE(OpenWindow(), nullptr);
    EXPECT_EQ(OpenWindow()->EdMemo1->GetText(), snippet);
}

TEST_F(HtmlWindowTest, UnsavedProjectShowsNoWindow) {
    CloseInformationWindow();
    AnsiString text;
    Answer("No"); // no scan, which leaves the project unsaved
    Answer("OK", &text);
    GetCodeFromMenu();
    EXPECT_EQ(text, "You must save your flash to see the HTML!");
    EXPECT_EQ(OpenWindow(), nullptr);
}

TEST_F(HtmlWindowTest, CopyTakesTheWholeSnippetWhateverTheViewAndKeepsBlanksAndTabs) {
    auto *w = new ThtmlWindow(Application);
    w->Show();
    Display.ProcessMessages();
    // Trailing blanks and tab characters survive the memo and the copy.
    const AnsiString text = "<p>  \r\n\t<b>x</b>\t\r\n   \r\nend \t";
    w->EdMemo1->SetText(text);
    EXPECT_EQ(w->EdMemo1->GetText(), text);
    Click(w->btnCopy);
    EXPECT_EQ(Display.ClipboardText(), text);
    // The copy joins lines with CR LF whatever breaks the snippet came with.
    w->EdMemo1->SetText("<object>\n<embed/>\r</object>");
    Click(w->btnCopy);
    EXPECT_EQ(Display.ClipboardText(), "<object>\r\n<embed/>\r\n</object>");
    // Lines longer and more than the memo shows: each copy takes all of it, after a second click,
    // in a smaller window and scrolled down and right.
    AnsiString many;
    for (int i = 0; i < 40; ++i)
        many += (i ? "\r\n" : "") + AnsiString("<param name=\"line\" value=\"") + std::to_string(i) +
                "\" a=\"a long attribute that runs past the right edge of the memo\"/>";
    w->EdMemo1->SetText(many);
    const auto copied = [&] {
        Display.SetClipboardText("old");
        Click(w->btnCopy);
        Display.ProcessMessages();
        return Display.ClipboardText();
    };
    EXPECT_EQ(copied(), many);
    EXPECT_EQ(copied(), many);
    w->SetBounds(w->Left(), w->Top(), 220, 240);
    Display.ProcessMessages();
    EXPECT_EQ(copied(), many);
    w->EdMemo1->SetTopRow(5);
    w->EdMemo1->SetLeftColumn(12);
    Display.ProcessMessages();
    EXPECT_EQ(copied(), many);
    // The copy leaves the view where the owner scrolled it.
    EXPECT_EQ(w->EdMemo1->TopRow(), 5);
    EXPECT_EQ(w->EdMemo1->LeftColumn(), 12);
    w->Close();
    Display.ProcessMessages();
}

TEST_F(HtmlWindowTest, MemoScrollsWhatItCannotShowAndTabLeavesIt) {
    auto *w = new ThtmlWindow(Application);
    w->Show();
    Display.ProcessMessages();
    const auto bar = [&](DWORD Flag) { return (GetWindowLongPtr(w->EdMemo1->Handle(), GWL_STYLE) & Flag) != 0; };
    w->EdMemo1->SetText("<p>short</p>");
    Display.ProcessMessages();
    EXPECT_FALSE(bar(WS_VSCROLL));
    EXPECT_FALSE(bar(WS_HSCROLL));
    AnsiString many;
    for (int i = 0; i < 40; ++i)
        many += (i ? "\r\n" : "") + AnsiString(80, 'a' + i % 26);
    w->EdMemo1->SetText(many);
    Display.ProcessMessages();
    EXPECT_TRUE(bar(WS_VSCROLL)) << "forty lines do not fit";
    EXPECT_TRUE(bar(WS_HSCROLL)) << "eighty columns do not fit";
    Display.SaveSnapshot(w->Handle(), TEST_BINARY_DIR "/code_window_scrolled.png");
    // Tab moves on to the copy button and types nothing.
    w->EdMemo1->SetFocus();
    Display.ProcessMessages();
    Display.PressKey(VK_TAB);
    Display.ProcessMessages();
    EXPECT_FALSE(w->EdMemo1->Focused());
    EXPECT_EQ(w->ActiveControl(), w->btnCopy);
    EXPECT_EQ(w->EdMemo1->GetText(), many);
    w->Close();
    Display.ProcessMessages();
}

TEST_F(HtmlWindowTest, CtrlFInTheMemoOpensTheFindDialog) {
    auto *w = new ThtmlWindow(Application);
    w->Show();
    Display.ProcessMessages();
    w->EdMemo1->SetText("<object width=\"235\">\r\n</object>");
    w->EdMemo1->SetFocus();
    Display.ProcessMessages();
    AnsiString shown;
    Display.Enqueue([&] {
        TCustomForm *f = Screen->ActiveForm();
        ASSERT_NE(f, nullptr);
        shown = f->ClassName();
        Display.SaveSnapshot(f->Handle(), TEST_BINARY_DIR "/code_window_find.png");
        f->SetModalResult(mrCancel);
    });
    Display.PressKey('F', TShiftState{ssCtrl});
    Display.ProcessMessages();
    EXPECT_EQ(shown, "TSrchDialog");
    // Replace has nothing to do in a read-only memo: no dialog, the text unchanged.
    shown.clear();
    Display.PressKey('R', TShiftState{ssCtrl});
    Display.ProcessMessages();
    EXPECT_EQ(Screen->ActiveForm(), w);
    EXPECT_EQ(w->EdMemo1->GetText(), "<object width=\"235\">\r\n</object>");
    w->Close();
    Display.ProcessMessages();
}

// Ctrl+F on a snippet scrolled to the right: what the dialog finds comes into view, marked.
TEST_F(HtmlWindowTest, WhatTheFindDialogFindsComesIntoViewMarked) {
    auto *w = new ThtmlWindow(Application);
    w->SetBounds(w->Left(), w->Top(), 300, 260);
    w->Show();
    Display.ProcessMessages();
    AnsiString text;
    for (int i = 0; i < 30; ++i)
        text += AnsiString("<param name=\"line") + IntToStr(i) + "\" value=\"" + AnsiString(60, 'v') + "\"/>\r\n";
    text += " pluginspage=\"" + AnsiString(100, 'x') + "\"";
    w->EdMemo1->SetText(text);
    w->EdMemo1->SetFocus();
    w->EdMemo1->SetLeftColumn(60);
    Display.ProcessMessages();
    Display.Enqueue([&] {
        auto *f = dynamic_cast<TSrchDialog *>(Screen->ActiveForm());
        ASSERT_NE(f, nullptr);
        f->SearText->SetText("pluginspage");
        Display.PressKey(VK_RETURN);
    });
    Display.PressKey('F', TShiftState{ssCtrl});
    Display.ProcessMessages();
    EXPECT_EQ(w->EdMemo1->Source()->FoundRect(), (TMemoRect{1, 30, 12, 31}));
    EXPECT_LE(w->EdMemo1->LeftColumn(), 1) << "the word's start is in view";
    // Marked in the match colours: lime on black.
    const TSurface shown = Display.Snapshot(w->EdMemo1->Handle());
    const TPoint from = w->EdMemo1->TextPosToPixel({1, 30}), to = w->EdMemo1->TextPosToPixel({12, 30});
    int black = 0, lime = 0;
    for (int y = from.y; y < from.y + w->EdMemo1->LineHeight(); ++y)
        for (int x = from.x; x < to.x; ++x) {
            black += shown.Pixel(x, y) == ColorToPixel(clBlack);
            lime += shown.Pixel(x, y) == ColorToPixel(clLime);
        }
    EXPECT_GT(black, (to.x - from.x) * w->EdMemo1->LineHeight() / 2);
    EXPECT_GT(lime, 0);
    w->Close();
    Display.ProcessMessages();
}

} // namespace
