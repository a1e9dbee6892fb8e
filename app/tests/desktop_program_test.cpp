// The program itself on a desktop with a window manager (a private Xvfb with twm): its windows at
// start-up, its drop-down lists and menus, and how signals end it. The program runs from a folder
// of its own (a hard link of the built executable) with its own home and runtime folders.
#include "platform/display/testing/desktop_suite.h"
#include "platform/graphics/surface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using xtest::WaitUntil;

const char MainCaption[] = "Quillvane Flash Farrowdex 4.0";
const char InformationCaption[] = "Quillvane Farrowdex";
const char TipsCaption[] = "Quick Tips";

class DesktopProgram : public xtest::TDesktopSuite {
  protected:
    static void SetUpTestSuite() { StartSession(fs::path(TEST_BINARY_DIR) / "desktop_program"); }
    void SetUp() override {
        TDesktopSuite::SetUp();
        if (!Ready())
            return;
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        Folder = fs::path(TEST_BINARY_DIR) / "desktop_program" / info->name();
        fs::remove_all(Folder);
        fs::create_directories(Folder / "home");
        fs::create_directories(Folder / "run");
        fs::permissions(Folder / "run", fs::perms::owner_all, fs::perm_options::replace);
        fs::path exe = fs::path(TEST_BINARY_DIR) / "farrowdex";
        ASSERT_TRUE(fs::exists(exe));
        std::error_code error;
        fs::create_hard_link(exe, Folder / "farrowdex", error);
        if (error)
            fs::copy_file(exe, Folder / "farrowdex");
        setenv("HOME", (Folder / "home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (Folder / "run").c_str(), 1);
        setenv("FARROWDEX_REGISTRY_FILE", (Folder / "home" / "registry").c_str(), 1);
    }
    void TearDown() override {
        if (Program > 0) {
            kill(Program, SIGKILL);
            xtest::WaitExit(Program, 5000);
        }
    }

    void Start() {
        Program = xtest::Spawn({(Folder / "farrowdex").string()}, (Folder / "program.log").string());
        ASSERT_GT(Program, 0);
        ASSERT_TRUE(WaitUntil([&] { return Session->Find(MainCaption).Mapped; }, 15000))
            << "the main window never showed";
    }
    // Screen rectangle of the client area of a program window.
    TRect ClientRect(const char *Caption) { return Session->ScreenRect(Session->Client(Session->Find(Caption).Id)); }
    TPoint InMain(int X, int Y) {
        TRect r = ClientRect(MainCaption);
        return {r.Left + X, r.Top + Y};
    }
    // The top of the stack once it is a mapped pop-up (override-redirect) window.
    bool PopupOnTop(xtest::TXWindow &Popup) {
        return WaitUntil([&] {
            for (const xtest::TXWindow &w : Session->Stack())
                if (w.Mapped) {
                    Popup = w;
                    return w.OverrideRedirect;
                }
            return false;
        });
    }
    void Snapshot(const char *Name) {
        TSurface screen = Session->Screenshot();
        SaveSurfaceToPng((fs::path(TEST_BINARY_DIR) / Name).string(), screen.View());
    }
    // Gives a program window the keyboard. SDL counts a window focused only 200 ms after the server
    // says so (it lets focus changes settle) and drops keys before that: the wait is its own.
    bool FocusForKeys(const char *Caption) {
        const xtest::XWindowId client = Session->Client(Session->Find(Caption).Id);
        if (!Session->Xdotool({"windowfocus", "--sync", std::to_string(client)}))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return Session->KeyboardFocus() == client;
    }
    // The information window of a first start, closed with its "Close".
    void CloseInformationWindow() {
        ASSERT_TRUE(WaitUntil([&] { return Session->Find(InformationCaption).Mapped; }));
        const TRect info = ClientRect(InformationCaption);
        ASSERT_TRUE(ClickAfterPointing({info.Left + 408, info.Top + 304}));
        ASSERT_TRUE(WaitUntil([&] { return !Session->Find(InformationCaption).Mapped; }));
    }
    // A click as a hand makes it: the pointer comes to rest on the spot before the button goes
    // down. Under twm the keyboard follows the pointer, and a press in the very instant the
    // pointer arrives races the focus change it causes (the window is deactivated mid-click).
    bool ClickAfterPointing(TPoint Screen) {
        if (!Session->Xdotool({"mousemove", std::to_string(Screen.x), std::to_string(Screen.y)}))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return Session->Xdotool({"click", "1"});
    }
    // Keys typed into a program window as xdotool names them ("ctrl+s", "alt+n").
    bool TypeInto(const char *Caption, const char *Keys) {
        return FocusForKeys(Caption) && Session->Xdotool({"key", Keys});
    }
    bool Shows(const char *Caption) {
        return WaitUntil([&] { return Session->Find(Caption).Mapped; });
    }
    bool Gone(const char *Caption) {
        return WaitUntil([&] { return !Session->Find(Caption).Mapped; });
    }
    // The movie template and search script a save and a preview copy, in the user's data folder.
    void ProvideTemplates() {
        const fs::path data = Folder / "home" / ".local" / "share" / "farrowdex";
        fs::create_directories(data / "swf");
        fs::create_directories(data / "php");
        std::ofstream(data / "swf" / "sitesearch.swf") << "FWS-movie-template";
        std::ofstream(data / "php" / "qfsearch.php") << "<?php // search ?>";
    }
    bool SocketLeft() {
        for (const auto &entry : fs::directory_iterator(Folder / "run"))
            if (entry.is_socket())
                return true;
        return false;
    }

    fs::path Folder;
    pid_t Program = -1;
};

TEST_F(DesktopProgram, StartUpWindowsComeUpAboveTheMainWindowInOrder) {
    std::ofstream(Folder / "TIPS.TXT") << "First tip\nSecond tip\n";
    Start();
    ASSERT_TRUE(WaitUntil([&] {
        return Session->Find(TipsCaption).Mapped && Session->Find(InformationCaption).Mapped;
    })) << "the tips and information windows did not both show";
    // The tips first, then the information window over them; both over the main window. The window
    // manager restacks after mapping, so the order is awaited (bounded) rather than read at once.
    EXPECT_TRUE(WaitUntil([&] {
        return Session->StackIndex(InformationCaption) < Session->StackIndex(TipsCaption) &&
               Session->StackIndex(TipsCaption) < Session->StackIndex(MainCaption);
    })) << "stack: information " << Session->StackIndex(InformationCaption) << ", tips "
        << Session->StackIndex(TipsCaption) << ", main " << Session->StackIndex(MainCaption);
    xtest::XWindowId main = Session->Client(Session->Find(MainCaption).Id);
    EXPECT_EQ(Session->TransientFor(Session->Client(Session->Find(InformationCaption).Id)), main);
    // The program's icon: width, height and one item per pixel.
    EXPECT_EQ(Session->PropertyLength(main, "_NET_WM_ICON"), 2u + 32u * 32u);
}

TEST_F(DesktopProgram, ComboListAndMenuOpenAsPopupsWhereTheyBelong) {
    Start();
    CloseInformationWindow();

    // The user moves the main window first: lists must follow it.
    xtest::XWindowId main = Session->Client(Session->Find(MainCaption).Id);
    ASSERT_TRUE(Session->Xdotool({"windowmove", std::to_string(main), "220", "130"}));
    // The window manager moves its frame there, the window inside within the frame's border.
    ASSERT_TRUE(WaitUntil([&] { return std::abs(ClientRect(MainCaption).Left - 220) <= 8; }));

    // The "Style:" combo box of the settings page.
    ASSERT_TRUE(Session->Click(InMain(697, 201)));
    xtest::TXWindow list;
    ASSERT_TRUE(PopupOnTop(list)) << "no pop-up list";
    TPoint combo = InMain(578, 190);
    EXPECT_NEAR(list.Rect.Left, combo.x, 4);
    EXPECT_NEAR(list.Rect.Top, combo.y + 22, 6);
    Snapshot("desktop_combo_list.png");
    ASSERT_TRUE(Session->Click(InMain(300, 400)));
    EXPECT_TRUE(WaitUntil([&] {
        for (const xtest::TXWindow &w : Session->Stack())
            if (w.Mapped)
                return !w.OverrideRedirect;
        return false;
    })) << "the list stayed open";

    // The "File" menu opens under the menu bar.
    ASSERT_TRUE(Session->Click(InMain(15, 9)));
    xtest::TXWindow menu;
    ASSERT_TRUE(PopupOnTop(menu)) << "no pop-up menu";
    EXPECT_NEAR(menu.Rect.Left, InMain(0, 0).x, 12);
    EXPECT_NEAR(menu.Rect.Top, InMain(0, 19).y, 6);
    Snapshot("desktop_file_menu.png");
}

// At the first start the information window stays on top of the main window; a toolbar command
// still opens its box above both, belonging to the main window that raised it.
TEST_F(DesktopProgram, ABoxRaisedFromTheToolbarOpensAboveTheInformationWindow) {
    Start();
    ASSERT_TRUE(WaitUntil([&] { return Session->Find(InformationCaption).Mapped; }));
    ASSERT_TRUE(Session->Click(InMain(90, 50))); // "Open"
    ASSERT_TRUE(WaitUntil([&] { return Session->Find("Open File").Mapped; })) << "no open window";
    EXPECT_TRUE(WaitUntil([&] {
        return Session->StackIndex("Open File") < Session->StackIndex(InformationCaption) &&
               Session->StackIndex(InformationCaption) < Session->StackIndex(MainCaption);
    })) << "open " << Session->StackIndex("Open File") << ", information "
        << Session->StackIndex(InformationCaption) << ", main " << Session->StackIndex(MainCaption);
    xtest::XWindowId box = Session->Client(Session->Find("Open File").Id);
    EXPECT_EQ(Session->TransientFor(box), Session->Client(Session->Find(MainCaption).Id));
    // The information window (disabled while the box runs) brought forward, as a click-to-focus
    // window manager does on a click: the box comes back on top.
    xtest::XWindowId info = Session->Client(Session->Find(InformationCaption).Id);
    ASSERT_TRUE(Session->Xdotool({"windowraise", std::to_string(Session->Find(InformationCaption).Id)}));
    ASSERT_TRUE(Session->Xdotool({"windowfocus", std::to_string(info)}));
    EXPECT_TRUE(WaitUntil([&] { return Session->StackIndex("Open File") == 0; }))
        << "open " << Session->StackIndex("Open File") << ", information "
        << Session->StackIndex(InformationCaption);
    Snapshot("desktop_box_over_information.png");
}

// The main window tells the desktop how small it may get, and a second start brings the first
// forward from under another program's window.
TEST_F(DesktopProgram, MainWindowHasAMinimumSizeAndASecondStartBringsItForward) {
    Start();
    xtest::XWindowId main = Session->Client(Session->Find(MainCaption).Id);
    std::vector<long> hints = Session->LongItems(main, "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 7u);
    EXPECT_TRUE(hints[0] & (1 << 4)) << "no minimum size";
    EXPECT_EQ(hints[5], 722);
    EXPECT_EQ(hints[6], 600);

    TRect r = Session->ScreenRect(Session->Find(MainCaption).Id);
    xtest::XWindowId cover = Session->OpenForeignWindow("Cover", Bounds(r.Left, r.Top, r.Width(), r.Height()));
    ASSERT_TRUE(WaitUntil([&] {
        return Session->StackIndex("Cover") >= 0 && Session->StackIndex("Cover") < Session->StackIndex(MainCaption);
    }));
    pid_t second = xtest::Spawn({(Folder / "farrowdex").string()}, (Folder / "second.log").string());
    ASSERT_GT(second, 0);
    EXPECT_EQ(xtest::WaitExit(second, 15000), 0) << "the second start did not end";
    EXPECT_TRUE(WaitUntil([&] {
        int top = std::min(Session->StackIndex(MainCaption), Session->StackIndex(InformationCaption));
        return top >= 0 && top < Session->StackIndex("Cover");
    })) << "main " << Session->StackIndex(MainCaption) << ", cover " << Session->StackIndex("Cover");
    Session->CloseForeignWindow(cover);
}

// The main window belongs to no other window: the window manager frames it with a title bar (twm
// leaves a transient window without one).
TEST_F(DesktopProgram, TheMainWindowComesInAFrameWithATitleBar) {
    Start();
    const xtest::TXWindow frame = Session->Find(MainCaption);
    const xtest::XWindowId main = Session->Client(frame.Id);
    EXPECT_EQ(Session->TransientFor(main), 0u);
    ASSERT_NE(main, frame.Id) << "the window manager did not frame the main window";
    EXPECT_GE(Session->ScreenRect(main).Top - frame.Rect.Top, 12) << "no title bar above the main window";
    if (Session->ManagerName() == "openbox") {
        std::vector<long> extents = Session->LongItems(main, "_NET_FRAME_EXTENTS");
        ASSERT_EQ(extents.size(), 4u);
        EXPECT_GE(extents[2], 12) << "no title bar in the frame extents";
    }
}

// The first start as a new user meets it: the information window, painted, over the main window.
TEST_F(DesktopProgram, FirstStartShowsTheInformationWindowOverTheMainWindow) {
    Start();
    ASSERT_TRUE(WaitUntil([&] { return Session->StackIndex(InformationCaption) == 0; }));
    const TRect info = ClientRect(InformationCaption);
    // Mapped comes before painted: the window's face is awaited, as a user's eye would.
    EXPECT_TRUE(WaitUntil([&] {
        TSurface screen = Session->Screenshot();
        return (screen.Pixel(info.Left + info.Width() / 2, info.Bottom - 10) & 0xFFFFFF) != 0;
    })) << "the information window stays unpainted";
    Snapshot("desktop_first_start.png");
}

// Alt+F4 (the desktop's close) on a modeless window: the Alt release then lands in the main
// window, and around the focus changes SDL tells an Alt press and release of its own there. None
// of them may arm the main window's menu bar, or its next shortcut would be swallowed.
TEST_F(DesktopProgram, AltF4OnAModelessWindowLeavesTheMainWindowsShortcutsWorking) {
    setenv("FARROWDEX_OPENER", "/bin/true", 1); // the preview's hand-over to the desktop
    ProvideTemplates();
    Start();
    CloseInformationWindow();
    ASSERT_TRUE(FocusForKeys(MainCaption));
    ASSERT_TRUE(Session->Xdotool({"key", "ctrl+p"}));
    ASSERT_TRUE(WaitUntil([&] { return Session->Find("Preview").Mapped; })) << "no preview window";
    ASSERT_TRUE(FocusForKeys("Preview"));
    ASSERT_TRUE(Session->Xdotool({"key", "alt+F4"}));
    EXPECT_TRUE(WaitUntil([&] { return !Session->Find("Preview").Mapped; })) << "Alt+F4 left the preview open";
    ASSERT_TRUE(FocusForKeys(MainCaption));
    ASSERT_TRUE(Session->Xdotool({"key", "ctrl+b"}));
    EXPECT_TRUE(WaitUntil([&] { return Session->Find("Build Search").Mapped; })) << "the shortcut was swallowed";
    unsetenv("FARROWDEX_OPENER");
}

// The keyboard as a user meets it: About closes on Escape and on Enter, the letters of a message
// box press its buttons, and Files to Upload closes on Escape.
TEST_F(DesktopProgram, KeysCloseAboutAnswerMessageBoxesAndCloseFilesToUpload) {
    ProvideTemplates();
    Start();
    CloseInformationWindow();
    for (const char *key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        // Help > About by the keyboard: About is the menu's last item. The arrow waits until the menu
        // has had time to open; on a loaded machine a second try follows a menu that opened late.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            ASSERT_TRUE(TypeInto(MainCaption, "alt+h"));
            std::this_thread::sleep_for(std::chrono::milliseconds(300 * (attempt + 1)));
            ASSERT_TRUE(Session->Xdotool({"key", "Up", "Return"}));
            opened = Shows("About");
            if (!opened)
                Session->Xdotool({"key", "Escape", "Escape"});
        }
        ASSERT_TRUE(opened) << "About did not open";
        ASSERT_TRUE(TypeInto("About", key));
        EXPECT_TRUE(Gone("About")) << "About stayed open";
    }
    EXPECT_TRUE(Shows(MainCaption)) << "a key that closed About changed the project";

    // Save As asks about scanning first: No (N, then Alt+N) goes on to the save window.
    for (const char *no : {"n", "alt+n"}) {
        SCOPED_TRACE(no);
        ASSERT_TRUE(TypeInto(MainCaption, "ctrl+s"));
        ASSERT_TRUE(Shows("Website Scan"));
        ASSERT_TRUE(TypeInto("Website Scan", no));
        EXPECT_TRUE(Gone("Website Scan"));
        ASSERT_TRUE(Shows("Save As")) << "No did not go on to the save window";
        ASSERT_TRUE(TypeInto("Save As", "Escape"));
        ASSERT_TRUE(Gone("Save As"));
    }
    // Enter saves under the proposed name; Files to Upload follows and closes on Escape.
    ASSERT_TRUE(TypeInto(MainCaption, "ctrl+s"));
    ASSERT_TRUE(Shows("Website Scan"));
    ASSERT_TRUE(TypeInto("Website Scan", "n"));
    ASSERT_TRUE(Shows("Save As"));
    ASSERT_TRUE(TypeInto("Save As", "Return"));
    ASSERT_TRUE(Shows("Files to Upload")) << "the save showed no files";
    EXPECT_TRUE(fs::exists(Folder / "home" / "search.xml"));
    const char *savedCaption = "search - Quillvane Flash Farrowdex 4.0";
    ASSERT_TRUE(TypeInto("Files to Upload", "Escape"));
    EXPECT_TRUE(Gone("Files to Upload")) << "Escape left Files to Upload open";
    // Yes runs the scan.
    ASSERT_TRUE(TypeInto(savedCaption, "ctrl+s"));
    ASSERT_TRUE(Shows("Website Scan"));
    ASSERT_TRUE(TypeInto("Website Scan", "y"));
    EXPECT_TRUE(Gone("Website Scan"));
    EXPECT_TRUE(Shows("Build Search")) << "Yes did not start the scan";
}

// A box closed by its key gives the keyboard back to the window that raised it: under twm the
// server's focus was left on nothing, and the next keys went nowhere.
TEST_F(DesktopProgram, KeysTypedAfterABoxClosesOnEnterReachTheWindowBelow) {
    Start();
    CloseInformationWindow();
    const xtest::XWindowId main = Session->Client(Session->Find(MainCaption).Id);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(TypeInto(MainCaption, "F1"));
        ASSERT_TRUE(Shows("Information")) << "F1 raised no box";
        ASSERT_TRUE(TypeInto("Information", "Return"));
        ASSERT_TRUE(Gone("Information"));
        EXPECT_TRUE(WaitUntil([&] { return Session->KeyboardFocus() == main; }))
            << "the keyboard focus went to " << Session->KeyboardFocus() << ", not the main window " << main;
    }
    // Typed with no window named: the keys go wherever the server's focus is.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(Session->Xdotool({"key", "ctrl+b"}));
    EXPECT_TRUE(Shows("Build Search")) << "the keys after the box were lost";
}

// A picture dialog used over and over keeps the size it was stored with, whole on the screen.
TEST_F(DesktopProgram, ThePictureDialogKeepsItsSizeOnTheScreenUseAfterUse) {
    Start();
    CloseInformationWindow();
    TRect first;
    for (int use = 0; use < 5; ++use) {
        SCOPED_TRACE(use);
        ASSERT_TRUE(ClickAfterPointing(InMain(611, 496))); // "Button Image: Browse"
        ASSERT_TRUE(Shows("Open")) << "no picture dialog";
        const TRect frame = Session->Find("Open").Rect;
        const TRect client = ClientRect("Open");
        if (use == 0)
            first = client;
        EXPECT_EQ(client.Width(), first.Width());
        EXPECT_EQ(client.Height(), first.Height());
        EXPECT_GE(frame.Left, 0);
        EXPECT_GE(frame.Top, 0);
        EXPECT_LE(frame.Right, 1024);
        EXPECT_LE(frame.Bottom, 768);
        if (use == 4)
            Snapshot("desktop_picture_dialog.png");
        ASSERT_TRUE(TypeInto("Open", "Escape"));
        ASSERT_TRUE(Gone("Open"));
    }
}

struct SignalCase {
    int Signal;
    const char *Name;
};

class DesktopProgramSignals : public DesktopProgram, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(DesktopProgramSignals, EndTheProgramPromptlyAndCleanly) {
    Start();
    ASSERT_TRUE(WaitUntil([&] { return SocketLeft(); })) << "no single-instance socket";
    auto start = std::chrono::steady_clock::now();
    kill(Program, GetParam().Signal);
    int code = xtest::WaitExit(Program, 5000);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    Program = -1;
    EXPECT_EQ(code, 128 + GetParam().Signal);
    // The bound is about a hang, not a figure: a loaded machine or a sanitizer build stops several times slower.
    EXPECT_LT(took.count(), 4000);
    EXPECT_FALSE(SocketLeft()) << "the single-instance socket stayed";
    // The lock is free: a new start shows its own main window.
    Start();
}

INSTANTIATE_TEST_SUITE_P(Signals, DesktopProgramSignals,
                         ::testing::Values(SignalCase{SIGTERM, "TERM"}, SignalCase{SIGINT, "INT"},
                                           SignalCase{SIGHUP, "HUP"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
