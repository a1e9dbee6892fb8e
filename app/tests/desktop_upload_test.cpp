// The main window on the desktop display under a window manager (Xvfb + twm, in this process) while
// the upload window is open over it and after it closed: what the screen shows of the menu bar is
// what the program painted.
#include "main_window_fixture.h"
#include "publish_fixture.h"

#include "platform/display/sdl_display.h"
#include "platform/display/testing/desktop_suite.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/window_manager.h"

namespace {

using xtest::WaitUntil;

class DesktopUpload : public xtest::TDesktopSuite {
  protected:
    static void SetUpTestSuite() { StartSession(ScratchFolder(std::string(TEST_BINARY_DIR) + "/desktop_upload")); }
    void SetUp() override {
        TDesktopSuite::SetUp();
        if (!Ready())
            return;
        AnsiString why;
        Display = OpenDesktopDisplay(why);
        ASSERT_NE(Display, nullptr) << why;
    }
    void TearDown() override {
        Application->DestroyComponents();
        Application->SetMainForm(nullptr);
        CurrentDocument = nullptr;
        Display.reset();
    }
    std::unique_ptr<TDisplay> Display;
};

TEST_F(DesktopUpload, MainWindowMenuBarShowsWhileAndAfterTheUploadWindowIsOpen) {
    if (!TLoopbackFtp::Available())
        GTEST_SKIP() << "python3-pyftpdlib is not installed";
    namespace fs = std::filesystem;
    const std::string root = ScratchFolder(std::string(TEST_BINARY_DIR) + "/desktop_upload").string() + "/run/";
    fs::remove_all(root);
    fs::create_directories(root + "program");
    fs::create_directories(root + "project");
    ::setenv("FARROWDEX_REGISTRY_FILE", (root + "registry.reg").c_str(), 1);
    TLoopbackFtp server(root + "server");
    ASSERT_GT(server.Port, 0);
    {
        TServerProfiles list;
        list.Load();
        QuorServerData *p = list.Add();
        p->ItemName = "Loopback";
        p->HostName = "127.0.0.1";
        p->Username = TLoopbackFtp::User;
        p->Password = TLoopbackFtp::Secret;
        p->SavePassword = true;
        p->Port = server.Port;
        ASSERT_TRUE(list.Save().empty());
    }
    RegisterProgramClasses();
    Application->Initialize();
    // Its single-instance lock goes in a runtime folder of its own, which goes with the test's folder.
    fs::create_directories(root + "runtime");
    fs::permissions(root + "runtime", fs::perms::owner_all, fs::perm_options::replace);
    testsupport::TScopedEnv runtime("XDG_RUNTIME_DIR", (root + "runtime").c_str());
    Application->SetTitle("desktop-upload-" + std::to_string(::getpid()));
    PrepareProgramFolders(root + "program");
    std::ofstream(ProgramFolder + "swf/sitesearch.swf") << "FWS";
    std::ofstream(ProgramFolder + "php/qfsearch.php") << "<?php ?>";
    TwMain *main = nullptr;
    Application->CreateForm(main);
    main->Show();
    const char *mainCaption = "Quillvane Flash Farrowdex 4.0";
    ASSERT_TRUE(Pump([&] { return Session->Find(mainCaption).Mapped; }));
    // The information window of a first start goes.
    ASSERT_TRUE(Pump([] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->ClassName() == "TwinStupid" && Screen->Forms(i)->Visible()) {
                Screen->Forms(i)->Close();
                return true;
            }
        return false;
    }));
    // A saved project; with no editor host the save shows no files window, and the test opens the upload road itself.
    CurrentDocument->OnChooseSaveFile = [&](const AnsiString &, const AnsiString &, AnsiString &Chosen) {
        Chosen = root + "project/shop.xml";
        return true;
    };
    FflashEditorHost *host = EditorHost;
    EditorHost = nullptr;
    ASSERT_TRUE(CurrentDocument->SaveAndShowFiles());
    EditorHost = host;

    // The main window lower down, so that the upload window opens over its menu bar.
    xtest::XWindowId mainX = Session->Client(Session->Find(mainCaption).Id);
    ASSERT_TRUE(Session->Xdotool({"windowmove", std::to_string(mainX), "100", "250"}));
    ASSERT_TRUE(Pump([&] { return main->Top() == Session->ScreenRect(mainX).Top && main->Top() > 200; }));
    UploadEntry(CurrentDocument->GetUploadFiles());
    ASSERT_NE(winServers, nullptr);
    ASSERT_TRUE(Pump([&] { return Session->Find("My Sites").Mapped; }));
    winServers->tvServers->SetSelected(winServers->tvServers->Items()->Root(0));
    winServers->btnOk->Click();
    ASSERT_NE(winFTP, nullptr);
    ASSERT_EQ(winFTP->Label2->Caption(), "Connected");
    ASSERT_TRUE(Pump([&] { return Session->Find("Remote Server - Loopback").Mapped; }));
    // With the window manager's border round it.
    TRect upload = Session->Find("Remote Server - Loopback").Rect;
    InflateRect(upload, 4, 4);
    TRect overlap;
    ASSERT_TRUE(IntersectRect(overlap, upload, stdctrls::MenuBarRect(main))) << "the upload window missed the bar";

    EXPECT_TRUE(Pump([&] { return PixelsAmiss(main->Handle(), stdctrls::MenuBarRect(main), upload) == 0; }, 2000))
        << PixelsAmiss(main->Handle(), stdctrls::MenuBarRect(main), upload)
        << " pixels of the bar amiss beside the upload window";
    SaveSurfaceToPng(TEST_BINARY_DIR "/desktop_upload_open.png", Session->Screenshot().View());
    // The upload runs, ends in "Done." and closes the window.
    winFTP->SxBitBtn1->Click();
    ASSERT_FALSE(winFTP->Visible());
    EXPECT_TRUE(Pump([&] { return PixelsAmiss(main->Handle(), stdctrls::MenuBarRect(main)) == 0; }, 2000))
        << PixelsAmiss(main->Handle(), stdctrls::MenuBarRect(main))
        << " pixels of the bar amiss after the upload window closed";
    SaveSurfaceToPng(TEST_BINARY_DIR "/desktop_upload_closed.png", Session->Screenshot().View());
}

} // namespace
