#include "controls/shell/shell_folder_dialog.h"
#include "controls/shell/shell_tree.h"
#include "controls/tests/form_fixture.h"
#include "platform/graphics/canvas.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class FolderDialogTest : public StyledFormTest {
  protected:
    void SetUp() override {
        StyledFormTest::SetUp();
        char tmpl[] = "/tmp/folderdialog.XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        fs::create_directories(Dir / "sites" / "shop");
    }
    void TearDown() override {
        fs::remove_all(Dir);
        StyledFormTest::TearDown();
    }
    void InWindow(std::function<void(TSxSelectFolderForm *)> Step) {
        Display.Enqueue([Step] {
            auto *w = dynamic_cast<TSxSelectFolderForm *>(Screen->ActiveForm());
            ASSERT_NE(w, nullptr) << "the folder window is showing";
            Step(w);
        });
    }
    fs::path Dir;
};

TEST(FolderDialogText, LongPathsLoseFoldersFromTheLeft) {
    TCanvas canvas;
    const int wide = 10000;
    const AnsiString path = "/home/owner/sites/shop/images";
    EXPECT_EQ(ShortenPathText(path, &canvas, wide), path);
    // Each step drops one more folder, then the name stands alone.
    std::vector<AnsiString> steps;
    for (int width = canvas.TextWidth(path); width > 0; width -= 4) {
        const AnsiString s = ShortenPathText(path, &canvas, width);
        if (steps.empty() || steps.back() != s)
            steps.push_back(s);
    }
    EXPECT_EQ(steps, (std::vector<AnsiString>{path, "/.../owner/sites/shop/images", "/.../sites/shop/images",
                                              "/.../shop/images", "/.../images", "images"}));
}

TEST_F(FolderDialogTest, PicksAFolderAndMakesANewOne) {
    TSxSelectFolderDialog dialog(Form);
    dialog.SetOptions({sfdoCreateDeleteButtons, sfdoShowHidden});
    ASSERT_TRUE(dialog.SelectedFolder().SetPathName((Dir / "sites").string()));
    InWindow([&](TSxSelectFolderForm *W) {
        EXPECT_EQ(W->Caption(), "Browse for Folder");
        ASSERT_NE(W->ShellTree()->Selected(), nullptr);
        EXPECT_EQ(W->ShellTree()->Selected()->Text(), "sites") << "the chosen folder is preselected";
        EXPECT_EQ(W->StatusText(), (Dir / "sites").string());
        Display.SaveSnapshot(W->Handle(), TEST_BINARY_DIR "/folder_window.png");
        Display.ClickControl(W, "BtnNewFolder");
        EXPECT_EQ(W->ShellTree()->Selected()->Text(), "New Folder");
        Display.ClickControl(W, "OkBtn");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.SelectedPathName(), (Dir / "sites" / "New Folder").string());
    EXPECT_TRUE(fs::is_directory(Dir / "sites" / "New Folder"));

    // Cancel keeps the previous choice; without the option the buttons are hidden.
    dialog.SetOptions({});
    InWindow([&](TSxSelectFolderForm *W) {
        EXPECT_FALSE(dynamic_cast<TControl *>(W->FindComponent("BtnNewFolder"))->Visible());
        EXPECT_EQ(W->ShellTree()->Top(), 8);
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.SelectedPathName(), (Dir / "sites" / "New Folder").string());
}

} // namespace
