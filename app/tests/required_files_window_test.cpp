#include "main_window_fixture.h"

#include "app/windows/sites_window.h"
#include "controls/sx_buttons.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <algorithm>
#include <filesystem>

namespace {

class RequiredFilesWindowTest : public MainWindowTest {};

TEST_F(RequiredFilesWindowTest, ListsTheSavedFilesCopiesTheSnippetAndUploads) {
    CloseInformationWindow();
    SavePath = Root + "project/shop.xml";
    // The project folder holds more than the project: only its files are listed.
    WriteFile(Root + "project/unrelated.txt", "x");
    std::filesystem::create_directories(Root + "project/old");
    std::vector<AnsiString> listed;
    AnsiString snippet, copied;
    Answer("No"); // no scan now
    Display.Enqueue([&] {
        auto *w = ActiveAs<TwinReqFiles>();
        ASSERT_NE(w, nullptr) << "the files-to-upload window follows the save";
        for (int i = 0; i < w->SxShellList1->Items()->Count(); ++i)
            listed.push_back(w->SxShellList1->Items()->Item(i)->Caption());
        Display.SaveSnapshot(w->Handle(), TEST_BINARY_DIR "/files_to_upload_window.png");
        // Copy takes the whole snippet whatever was selected.
        snippet = w->Memo1->Text();
        w->Memo1->SetSelStart(3);
        w->Memo1->SetSelLength(2);
        Display.ClickControl(w->SxBitBtn2);
        copied = Display.ClipboardText();
        Display.ClickControl(w->SxButton3);
    });
    // With no site profile yet, the sites window starts the profile wizard: not now.
    AnsiString wizard;
    CancelActiveWindow(&wizard);
    Main->actionSaveAs->Execute();
    Display.ProcessMessages();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<AnsiString>{"shop.html", "shop.php", "shop.swf", "shop.txt", "shop.xml"}));
    EXPECT_FALSE(snippet.empty());
    EXPECT_EQ(copied, snippet);
    EXPECT_EQ(wizard, "TwinServerWizard");
    ASSERT_NE(PendingUploads, nullptr) << "Upload Now hands the files to the sites window";
    EXPECT_EQ(PendingUploads->Count(), 5);
    ASSERT_NE(winServers, nullptr);
    EXPECT_TRUE(winServers->Visible());
    EXPECT_EQ(Display.PendingSteps(), 0u);
}

// The window has no Close button: Escape closes it, wherever the focus is, and uploads nothing.
TEST_F(RequiredFilesWindowTest, EscapeClosesTheWindowWhereverTheFocusIs) {
    CloseInformationWindow();
    PendingUploads.reset(); // an earlier test's upload
    int run = 0;
    for (const char *focus : {"", "Memo1", "SxShellList1", "SxBitBtn2"}) {
        SCOPED_TRACE(focus);
        SavePath = Root + "project/shop" + IntToStr(++run) + ".xml";
        Answer("No"); // no scan now
        Display.Enqueue([&] {
            auto *w = ActiveAs<TwinReqFiles>();
            ASSERT_NE(w, nullptr);
            if (*focus)
                static_cast<TWinControl *>(w->FindComponent(focus))->SetFocus();
            Display.PressKey(VK_ESCAPE);
        });
        // A key that left the window open would leave its loop with no step: the display throws.
        Main->actionSaveAs->Execute();
        Display.ProcessMessages();
        EXPECT_EQ(ActiveAs<TwinReqFiles>(), nullptr);
        EXPECT_EQ(Screen->ActiveForm(), Main);
        EXPECT_EQ(PendingUploads, nullptr);
        EXPECT_EQ(Display.PendingSteps(), 0u);
    }
}

// Save As cancelled on a saved, unchanged project: the save did nothing, so no files follow.
TEST_F(RequiredFilesWindowTest, CancelledSaveAsOfASavedProjectShowsNoFiles) {
    CloseInformationWindow();
    SavePath = Root + "project/kept.xml";
    Answer("No"); // no scan now
    Display.Enqueue([&] {
        ASSERT_NE(ActiveAs<TwinReqFiles>(), nullptr);
        Display.PressKey(VK_ESCAPE);
    });
    Main->actionSaveAs->Execute();
    Display.ProcessMessages();
    ASSERT_FALSE(CurrentDocument->AnyModified());

    SavePath.clear(); // the save window cancelled
    Answer("No");
    bool filesShown = false;
    Display.Enqueue([&] {
        filesShown = ActiveAs<TwinReqFiles>() != nullptr;
        if (filesShown)
            Display.PressKey(VK_ESCAPE);
    });
    Main->actionSaveAs->Execute();
    Display.ProcessMessages();
    EXPECT_FALSE(filesShown);
    EXPECT_EQ(Display.PendingSteps(), 1u) << "nothing modal followed the cancelled save";
}

} // namespace
