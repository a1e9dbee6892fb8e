// The code window: "Get Code" on a saved project shows the snippet in a read-only editor and
// "Copy HTML to Clipboard" puts exactly that text on the clipboard.
#include "app/document/flash_movie.h"
#include "app/windows/html_window.h"
#include "controls/sx_buttons.h"
#include "controls/sx_toolbar.h"
#include "editor/control/ed_memo.h"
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

TEST_F(HtmlWindowTest, CopyTakesWhatTheMemoShowsAndKeepsBlanksAndTabs) {
    auto *w = new ThtmlWindow(Application);
    w->Show();
    Display.ProcessMessages();
    // Trailing blanks and tab characters survive the memo and the copy.
    const AnsiString text = "<p>  \r\n\t<b>x</b>\t\r\n   \r\nend \t";
    w->EdMemo1->SetText(text);
    EXPECT_EQ(w->EdMemo1->GetText(), text);
    Click(w->btnCopy);
    EXPECT_EQ(Display.ClipboardText(), text);
    // Scrolled so that its first lines are out of view, it copies from the first visible line on.
    AnsiString many;
    for (int i = 0; i < 40; ++i)
        many += (i ? "\r\n" : "") + AnsiString("line ") + std::to_string(i);
    w->EdMemo1->SetText(many);
    w->EdMemo1->SetTopRow(5);
    Click(w->btnCopy);
    const AnsiString got = Display.ClipboardText();
    EXPECT_EQ(got.substr(0, 6), "line 5");
    const int last = 5 + w->EdMemo1->LastVisibleRow();
    EXPECT_EQ(got.substr(got.size() - std::to_string(last).size() - 5), "line " + std::to_string(last));
    w->Close();
    Display.ProcessMessages();
}

} // namespace
