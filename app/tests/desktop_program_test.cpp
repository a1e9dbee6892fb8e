// The program itself on a desktop with a window manager (a private Xvfb with twm): its windows at
// start-up, its drop-down lists and menus, and how signals end it. The program runs from a folder
// of its own (a hard link of the built executable) with its own home and runtime folders.
#include "app/publish/server_profiles.h"
#include "platform/display/testing/desktop_suite.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/surface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using xtest::WaitUntil;

const char MainCaption[] = "Quillvane Flash Farrowdex 4.0";
const char InformationCaption[] = "Quillvane Farrowdex";
const char TipsCaption[] = "Quick Tips";

class DesktopProgram : public xtest::TDesktopSuite {
  protected:
    static void SetUpTestSuite() { StartSession(ScratchFolder(fs::path(TEST_BINARY_DIR) / "desktop_program")); }
    void SetUp() override {
        TDesktopSuite::SetUp();
        if (!Ready())
            return;
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        Folder = ScratchFolder(fs::path(TEST_BINARY_DIR) / "desktop_program") / info->name();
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
        // Ended as a desktop session ends a program: one killed outright just after its window
        // showed may be in the middle of making the window's shared-memory segment, and leave it
        // behind on the machine.
        if (Program > 0) {
            kill(Program, SIGTERM);
            if (xtest::WaitExit(Program, 5000) < 0) {
                kill(Program, SIGKILL);
                xtest::WaitExit(Program, 5000);
            }
        }
    }

    // Starts the program, its temporary files in Temp when given (a folder of their own, to be
    // counted).
    pid_t Spawn(const std::string &Log, const fs::path &Temp = {}) {
        const char *old = std::getenv("TMPDIR");
        const std::string saved = old ? old : "";
        if (!Temp.empty()) {
            fs::create_directories(Temp);
            ::setenv("TMPDIR", Temp.c_str(), 1);
        }
        const pid_t pid = xtest::Spawn({(Folder / "farrowdex").string()}, (Folder / Log).string());
        if (old)
            ::setenv("TMPDIR", saved.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        return pid;
    }
    static std::vector<std::string> FilesIn(const fs::path &Temp) {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(Temp))
            names.push_back(e.path().filename().string());
        return names;
    }
    void Start(const fs::path &Temp = {}) {
        Program = Spawn("program.log", Temp);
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
    bool FocusForKeys(const char *Caption) { return FocusForKeys(Session->Client(Session->Find(Caption).Id)); }
    bool FocusForKeys(xtest::XWindowId client) {
        if (!Session->Xdotool({"windowfocus", "--sync", std::to_string(client)}))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return Session->KeyboardFocus() == client;
    }
    // The information window of a first start, closed with its "Close".
    void CloseInformationWindow() {
        ASSERT_TRUE(WaitUntil([&] { return Session->Find(InformationCaption).Mapped; }));
        // Some window managers place a window after mapping it: click where it came to rest.
        TRect info = ClientRect(InformationCaption);
        WaitUntil([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const TRect now = ClientRect(InformationCaption);
            const bool still =
                now.Left == info.Left && now.Top == info.Top && now.Right == info.Right && now.Bottom == info.Bottom;
            info = now;
            return still;
        });
        const TPoint close{info.Left + 408, info.Top + 304};
        ASSERT_TRUE(ClickAfterPointing(close));
        if (WaitUntil([&] { return !Session->Find(InformationCaption).Mapped; }))
            return;
        // What the screen showed, to tell a click that missed from one the program did not take.
        Snapshot("desktop_information_not_closed.png");
        const TRect now = ClientRect(InformationCaption);
        FAIL() << "the information window stayed open after a click at " << close.x << "," << close.y
               << "; its client area was at " << info.Left << "," << info.Top << " and is now at " << now.Left << ","
               << now.Top << " (" << now.Width() << "x" << now.Height() << ")";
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

    // The client of the top mapped window the window manager manages (pop-ups aside).
    xtest::XWindowId TopClient() {
        for (const xtest::TXWindow &w : Session->Stack())
            if (w.Mapped && !w.OverrideRedirect)
                return Session->Client(w.Id);
        return 0;
    }
    // A box of the program's own title (a plain message box) over the main window: the newest
    // mapped one that is not the main window itself.
    xtest::XWindowId MessageBoxOverMain(xtest::XWindowId Main) {
        xtest::XWindowId box = 0;
        WaitUntil([&] {
            for (const xtest::TXWindow &w : Session->Stack())
                if (w.Mapped && w.Name == MainCaption && Session->Client(w.Id) != Main) {
                    box = Session->Client(w.Id);
                    return true;
                }
            return false;
        });
        return box;
    }
    // Plain message boxes (titled as the main window was at the start) other than the main window.
    int BoxesOverMain(xtest::XWindowId Main) {
        int n = 0;
        for (const xtest::TXWindow &w : Session->Stack())
            n += w.Mapped && w.Name == MainCaption && Session->Client(w.Id) != Main;
        return n;
    }
    // A spot inside Area that none of Covers hides, a few pixels in from one of its corners.
    static TPoint SpotOutside(const TRect &Area, const std::vector<TRect> &Covers) {
        for (TPoint p : {TPoint{Area.Left + 6, Area.Bottom - 6}, TPoint{Area.Right - 6, Area.Bottom - 6},
                         TPoint{Area.Left + 6, Area.Top + 6}, TPoint{Area.Right - 6, Area.Top + 6}}) {
            bool hidden = false;
            for (const TRect &c : Covers)
                hidden = hidden || c.Contains(p);
            if (!hidden)
                return p;
        }
        return {-1, -1};
    }
    // A spot of the window Raiser that no window above it covers; {-1, -1} for none.
    TPoint UncoveredSpot(xtest::XWindowId Raiser) {
        // Whatever stands above the window hides that part of it from the click.
        std::vector<TRect> above;
        for (const xtest::TXWindow &w : Session->Stack()) {
            if (!w.Mapped)
                continue;
            if (Session->Client(w.Id) == Raiser)
                break;
            above.push_back(w.Rect);
        }
        return SpotOutside(Session->ScreenRect(Raiser), above);
    }
    // A click on the window Raiser where nothing covers it; Box is on top again once the window
    // manager has had time to answer the click (a transient window that went under comes back).
    void ClickBesideAndExpectOnTop(xtest::XWindowId Raiser, xtest::XWindowId Box) {
        SCOPED_TRACE(Raiser);
        const TPoint spot = UncoveredSpot(Raiser);
        ASSERT_GE(spot.x, 0) << "the box hides the whole window";
        ASSERT_TRUE(ClickAfterPointing(spot));
        const auto clicked = std::chrono::steady_clock::now();
        EXPECT_TRUE(WaitUntil([&] {
            return std::chrono::steady_clock::now() - clicked > std::chrono::milliseconds(600) && TopClient() == Box;
        })) << "the box went under; top is "
            << TopClient() << ", box " << Box;
    }
    // Closes Box by Keys with the pointer resting on Raiser (under twm the keyboard follows the
    // pointer, and it should not take the keyboard anywhere else); Raiser gets the keyboard back.
    void CloseByKeysAndExpectKeyboardBack(xtest::XWindowId Box, const char *Keys, xtest::XWindowId Raiser) {
        const TPoint spot = UncoveredSpot(Raiser);
        ASSERT_GE(spot.x, 0);
        ASSERT_TRUE(Session->Xdotool({"mousemove", std::to_string(spot.x), std::to_string(spot.y)}));
        ASSERT_TRUE(FocusForKeys(Box)) << "the box did not take the keyboard";
        ASSERT_TRUE(Session->Xdotool({"key", Keys}));
        ASSERT_TRUE(WaitUntil([&] {
            for (const xtest::TXWindow &w : Session->Stack())
                if (w.Mapped && Session->Client(w.Id) == Box)
                    return false;
            return true;
        })) << Keys
            << " left the box open";
        EXPECT_TRUE(WaitUntil([&] { return Session->KeyboardFocus() == Raiser; }))
            << "the keyboard went to " << Session->KeyboardFocus() << ", not " << Raiser;
    }
    // Box is transient for Raiser, stays on top after a click on Raiser and on Main, and hands the
    // keyboard back to Raiser when Keys close it.
    void BelongsToAndStaysAbove(xtest::XWindowId Box, xtest::XWindowId Raiser, xtest::XWindowId Main, const char *Keys,
                                const char *SnapshotName = nullptr) {
        EXPECT_EQ(Session->TransientFor(Box), Raiser);
        ClickBesideAndExpectOnTop(Raiser, Box);
        ClickBesideAndExpectOnTop(Main, Box);
        if (SnapshotName)
            Snapshot(SnapshotName);
        CloseByKeysAndExpectKeyboardBack(Box, Keys, Raiser);
    }
    // Saves the new project under the proposed name as the upload road asks, up to My Sites.
    void OpenMySites() {
        ASSERT_TRUE(TypeInto(MainCaption, "ctrl+u"));
        for (int step = 0; step < 5 && !Session->Find("My Sites").Mapped; ++step) {
            WaitUntil([&] {
                return Session->Find("Website Scan").Mapped || Session->Find("Save As").Mapped ||
                       Session->Find("Files to Upload").Mapped || Session->Find("My Sites").Mapped;
            });
            if (Session->Find("Website Scan").Mapped) {
                ASSERT_TRUE(TypeInto("Website Scan", "n"));
                ASSERT_TRUE(Gone("Website Scan"));
            } else if (Session->Find("Save As").Mapped) {
                ASSERT_TRUE(TypeInto("Save As", "Return"));
                ASSERT_TRUE(Gone("Save As"));
            } else if (Session->Find("Files to Upload").Mapped) {
                const TRect files = ClientRect("Files to Upload");
                ASSERT_TRUE(ClickAfterPointing({files.Left + 450, files.Top + 495})); // "Upload Now"
                ASSERT_TRUE(Gone("Files to Upload"));
            }
        }
        if (!Shows("My Sites"))
            Snapshot("desktop_upload_road.png");
        ASSERT_TRUE(Session->Find("My Sites").Mapped) << "the upload road did not reach My Sites";
    }
    // One site profile in the program's registry file, on a loopback port nothing listens on.
    void OneProfileOnARefusedPort(const char *Name) {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr *>(&a), &length), 0);
        ::close(s); // bound, never listened on, closed: a connect there is refused
        TServerProfiles list;
        list.Load();
        QuorServerData *p = list.Add();
        p->ItemName = Name;
        p->HostName = "127.0.0.1";
        p->Username = "owner";
        p->Password = "secret";
        p->SavePassword = true;
        p->Port = ntohs(a.sin_port);
        ASSERT_TRUE(list.Save().empty());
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
    })) << "stack: information "
        << Session->StackIndex(InformationCaption) << ", tips " << Session->StackIndex(TipsCaption) << ", main "
        << Session->StackIndex(MainCaption);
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
    })) << "open "
        << Session->StackIndex("Open File") << ", information " << Session->StackIndex(InformationCaption) << ", main "
        << Session->StackIndex(MainCaption);
    xtest::XWindowId box = Session->Client(Session->Find("Open File").Id);
    EXPECT_EQ(Session->TransientFor(box), Session->Client(Session->Find(MainCaption).Id));
    // The information window (disabled while the box runs) brought forward, as a click-to-focus
    // window manager does on a click: the box comes back on top.
    xtest::XWindowId info = Session->Client(Session->Find(InformationCaption).Id);
    ASSERT_TRUE(Session->Xdotool({"windowraise", std::to_string(Session->Find(InformationCaption).Id)}));
    ASSERT_TRUE(Session->Xdotool({"windowfocus", std::to_string(info)}));
    EXPECT_TRUE(WaitUntil([&] { return Session->StackIndex("Open File") == 0; }))
        << "open " << Session->StackIndex("Open File") << ", information " << Session->StackIndex(InformationCaption);
    Snapshot("desktop_box_over_information.png");
}

// The main window tells the desktop how small it may get, and a second start brings the first
// forward from under another program's window, leaving its files alone and none of its own.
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
    // The first's preview, which the second start must leave alone.
    const fs::path preview = Folder / "run" / "farrowdex" / "temp" / "temp.html";
    ASSERT_TRUE(fs::is_directory(preview.parent_path()));
    std::ofstream(preview) << "<html></html>";
    const pid_t second = Spawn("second.log", Folder / "second-temp");
    ASSERT_GT(second, 0);
    EXPECT_EQ(xtest::WaitExit(second, 15000), 0) << "the second start did not end";
    const std::vector<std::string> left = FilesIn(Folder / "second-temp");
    EXPECT_TRUE(left.empty()) << "the second start left " << left.size() << " files, the first "
                              << (left.empty() ? "" : left.front());
    EXPECT_TRUE(fs::exists(preview)) << "the second start emptied the first's preview folder";
    EXPECT_TRUE(WaitUntil([&] {
        int top = std::min(Session->StackIndex(MainCaption), Session->StackIndex(InformationCaption));
        return top >= 0 && top < Session->StackIndex("Cover");
    })) << "main "
        << Session->StackIndex(MainCaption) << ", cover " << Session->StackIndex("Cover");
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

// Every box belongs to the window that raised it (the scan window's Add Page and message box, My
// Sites' question), stays above every window of the program when the user clicks the raiser or
// the main window, and hands the keyboard back to its raiser when it closes.
TEST_F(DesktopProgram, BoxesBelongToTheWindowThatRaisedThemAndStayAboveTheProgram) {
    ProvideTemplates();
    OneProfileOnARefusedPort("Home");
    Start();
    CloseInformationWindow();
    const xtest::XWindowId main = Session->Client(Session->Find(MainCaption).Id);

    ASSERT_TRUE(TypeInto(MainCaption, "ctrl+b"));
    ASSERT_TRUE(Shows("Build Search"));
    const xtest::XWindowId scan = Session->Client(Session->Find("Build Search").Id);
    EXPECT_EQ(Session->TransientFor(scan), main);
    {
        SCOPED_TRACE("Add Page");
        const TRect r = Session->ScreenRect(scan);
        ASSERT_TRUE(ClickAfterPointing({r.Left + 52, r.Top + 318}));
        ASSERT_TRUE(Shows("Add Page")) << "no Add Page window";
        const xtest::XWindowId box = Session->Client(Session->Find("Add Page").Id);
        BelongsToAndStaysAbove(box, scan, main, "Escape", "desktop_add_page_over_scan.png");
    }
    {
        SCOPED_TRACE("the scan window's message box");
        const TRect r = Session->ScreenRect(scan);
        ASSERT_TRUE(ClickAfterPointing({r.Left + 452, r.Top + 52})); // "Scan" with no site address
        const xtest::XWindowId box = MessageBoxOverMain(main);
        ASSERT_NE(box, 0u) << "no message box";
        BelongsToAndStaysAbove(box, scan, main, "Return");
    }
    ASSERT_TRUE(TypeInto("Build Search", "Escape"));
    ASSERT_TRUE(Gone("Build Search"));

    ASSERT_NO_FATAL_FAILURE(OpenMySites());
    const xtest::XWindowId sites = Session->Client(Session->Find("My Sites").Id);
    EXPECT_EQ(Session->TransientFor(sites), main);
    {
        SCOPED_TRACE("My Sites' question");
        const TRect r = Session->ScreenRect(sites);
        ASSERT_TRUE(ClickAfterPointing({r.Left + 139, r.Top + 352})); // "Delete"
        ASSERT_TRUE(Shows("Confirm")) << "Delete asked nothing";
        const xtest::XWindowId box = Session->Client(Session->Find("Confirm").Id);
        BelongsToAndStaysAbove(box, sites, main, "n", "desktop_question_over_my_sites.png");
    }
}

// My Sites as a new user meets it with one profile: that profile selected and no name editor
// open; a click on a field raises no box; the Enter that closes a box raised from My Sites stays
// in the box (no connect follows); after a refused connect, "Upload Files Here" stays disabled.
TEST_F(DesktopProgram, MySitesSelectsTheOneProfileAndConnectsOnlyWhenAsked) {
    ProvideTemplates();
    OneProfileOnARefusedPort("Home");
    Start();
    CloseInformationWindow();
    const xtest::XWindowId main = Session->Client(Session->Find(MainCaption).Id);
    ASSERT_NO_FATAL_FAILURE(OpenMySites());
    const xtest::XWindowId sites = Session->Client(Session->Find("My Sites").Id);
    ASSERT_TRUE(FocusForKeys(sites));
    const TRect r = Session->ScreenRect(sites);
    // The profile's row in the tree: the selection's colour behind its name, and the tree's own
    // background beyond it, where an open name editor would draw its frame.
    struct TRow {
        int Selected = 0, Beyond = 0;
    };
    auto row = [&] {
        const uint32_t selection = ColorToPixel(clHighlight) & 0xFFFFFF;
        const uint32_t background = ColorToPixel(clWindow) & 0xFFFFFF;
        TSurface screen = Session->Screenshot();
        TRow counts;
        int end = 0;
        for (int y = r.Top + 11; y < r.Top + 28; ++y)
            for (int x = r.Left + 9; x < r.Left + 179; ++x)
                if ((screen.Pixel(x, y) & 0xFFFFFF) == selection) {
                    ++counts.Selected;
                    end = std::max(end, x);
                }
        for (int y = r.Top + 11; y < r.Top + 28; ++y)
            for (int x = end + 4; x < end + 50; ++x)
                counts.Beyond += (screen.Pixel(x, y) & 0xFFFFFF) != background;
        return counts;
    };
    EXPECT_TRUE(WaitUntil([&] { return row().Selected >= 60; }))
        << row().Selected << " pixels of the selection's colour in the profile's row";
    // The editor of a rename would open a moment after the window.
    EXPECT_FALSE(WaitUntil([&] { return row().Beyond > 0; }, 1000))
        << "a name editor is open: " << row().Beyond << " pixels beside the name";
    Snapshot("desktop_my_sites.png");

    // A click on the Comment field.
    ASSERT_TRUE(ClickAfterPointing({r.Left + 420, r.Top + 325}));
    EXPECT_FALSE(WaitUntil([&] { return BoxesOverMain(main) > 0; }, 1500)) << "a click on a field raised a box";

    // A refused name raises a box from My Sites; the Enter that closes it presses nothing below.
    ASSERT_TRUE(ClickAfterPointing({r.Left + 40, r.Top + 18}));
    ASSERT_TRUE(TypeInto("My Sites", "F2"));
    ASSERT_TRUE(Session->Xdotool({"key", "a", "slash", "b", "Return"}));
    const xtest::XWindowId box = MessageBoxOverMain(main);
    ASSERT_NE(box, 0u) << "the refused name raised no box";
    EXPECT_EQ(Session->TransientFor(box), sites);
    ASSERT_TRUE(FocusForKeys(box));
    ASSERT_TRUE(Session->Xdotool({"key", "Return"}));
    ASSERT_TRUE(WaitUntil([&] { return BoxesOverMain(main) == 0; })) << "Return left the box open";
    EXPECT_FALSE(WaitUntil([&] { return Session->Find("Remote Server").Mapped; }, 1500))
        << "the Enter that closed the box pressed Connect";
    EXPECT_TRUE(Session->Find("My Sites").Mapped);
    ASSERT_TRUE(TypeInto("My Sites", "Escape")); // the name editor the refusal reopened

    // Connect: the server refuses, and there is nowhere to upload to.
    ASSERT_TRUE(ClickAfterPointing({r.Left + 468, r.Top + 387}));
    ASSERT_TRUE(Shows("Remote Server")) << "Connect opened no upload window";
    const xtest::XWindowId upload = Session->Client(Session->Find("Remote Server").Id);
    // The button's caption in the disabled grey, never in the text colour of an enabled button.
    auto textPixels = [&] {
        const TRect u = Session->ScreenRect(upload);
        TSurface screen = Session->Screenshot();
        const uint32_t text = ColorToPixel(clBtnText) & 0xFFFFFF;
        int n = 0;
        for (int y = u.Top + 394 + 6; y < u.Top + 394 + 21; ++y)
            for (int x = u.Left + 300 + 6; x < u.Left + 420 - 6; ++x)
                n += (screen.Pixel(x, y) & 0xFFFFFF) == text;
        return n;
    };
    // The refusal comes at once; the button stays as it is through and after it.
    EXPECT_FALSE(WaitUntil([&] { return textPixels() > 0; }, 2000))
        << "\"Upload Files Here\" is enabled without a connection";
    EXPECT_EQ(BoxesOverMain(main), 0) << "a refused connect is told in the log, not by a box";
    Snapshot("desktop_upload_refused.png");
}

// The desktop goes away under the program (its X server ends, a forwarded display drops): the
// program ends, and the changes it had not saved are kept in the recovery copy that the next start
// offers, as when a signal ends it. On a desktop of its own, so that the suite's goes on.
// A start that cannot make the program's folders says why on the desktop, where a user who started
// the program from a menu sees it, not on the error output alone; no main window comes up.
TEST_F(DesktopProgram, AStartThatCannotMakeItsFoldersSaysWhyOnTheDesktop) {
    const fs::path share = Folder / "home" / ".local" / "share";
    fs::create_directories(share);
    std::ofstream(share / "farrowdex") << "a file where the folder goes";
    Program = xtest::Spawn({(Folder / "farrowdex").string()}, (Folder / "program.log").string());
    ASSERT_GT(Program, 0);
    ASSERT_TRUE(WaitUntil([&] { return Session->Find("Error").Mapped; }, 15000)) << "nothing on the desktop said why";
    EXPECT_FALSE(Session->Find(MainCaption).Mapped);
    ASSERT_TRUE(TypeInto("Error", "Return"));
    EXPECT_EQ(xtest::WaitExit(Program, 10000), 1);
    Program = -1;
    std::ifstream in(Folder / "program.log");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("Cannot create folder"), std::string::npos) << log;
}

TEST_F(DesktopProgram, ChangesNotSavedWhenTheDesktopGoesAwayAreKept) {
    struct TOwnDesktop {
        xtest::TXSession *Suite = Session;
        std::string Display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        std::unique_ptr<xtest::TXSession> Own = std::make_unique<xtest::TXSession>();
        TOwnDesktop() { Session = Own.get(); }
        ~TOwnDesktop() {
            Session = Suite;
            setenv("DISPLAY", Display.c_str(), 1);
        }
    } desktop;
    if (!desktop.Own->Ok())
        GTEST_SKIP() << desktop.Own->Why();
    Start(Folder / "temp");
    ASSERT_FALSE(FilesIn(Folder / "temp").empty()) << "the windows' pictures keep no files: nothing to count";
    CloseInformationWindow();
    // The widget's width, typed into its box.
    ASSERT_TRUE(ClickAfterPointing(InMain(605, 147)));
    ASSERT_TRUE(FocusForKeys(MainCaption));
    ASSERT_TRUE(Session->Xdotool({"key", "ctrl+a", "3", "3", "3", "Tab"}));
    const fs::path data = Folder / "home" / ".local" / "share" / "farrowdex";
    // The change has reached the document once the widget is drawn at its new width.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    desktop.Own->EndServer();
    const int code = xtest::WaitExit(Program, 10000);
    Program = -1;
    EXPECT_GE(code, 0) << "the program did not end";
    ASSERT_TRUE(fs::exists(data / "recovery.lst")) << "no recovery copy was made";
    std::ifstream in(data / "Untitled-recovery.xml");
    const std::string copy((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(copy.find("width=\"333\""), std::string::npos) << copy.substr(0, 400);
    const std::vector<std::string> left = FilesIn(Folder / "temp");
    EXPECT_TRUE(left.empty()) << "the program left " << left.size() << " files in the temporary folder, the first "
                              << (left.empty() ? "" : left.front());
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
    auto log = [&] {
        std::ifstream in(Folder / "program.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(code, 128 + GetParam().Signal) << "the program said:\n" << log();
    // The bound is about a hang, not a figure: a loaded machine or a sanitizer build stops several times slower.
    EXPECT_LT(took.count(), 4000);
    EXPECT_FALSE(SocketLeft()) << "the single-instance socket stayed";
    // The lock is free: a new start shows its own main window.
    Start();
}

// A signal that comes while the program is still starting (before its display is open, while its
// main window is made) ends it as well: nothing may be left waiting for a request that was lost.
TEST_P(DesktopProgramSignals, EndTheProgramAtAnyMomentOfItsStart) {
    for (int delay = 0; delay <= 400; delay += 25) {
        SCOPED_TRACE("signal " + std::to_string(delay) + " ms after the start");
        Program = xtest::Spawn({(Folder / "farrowdex").string()}, (Folder / "program.log").string());
        ASSERT_GT(Program, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        kill(Program, GetParam().Signal);
        const int code = xtest::WaitExit(Program, 10000);
        if (code < 0)
            kill(Program, SIGKILL), xtest::WaitExit(Program, 5000);
        Program = -1;
        // A signal before the program blocks it ends it the system's way, with the same code.
        ASSERT_EQ(code, 128 + GetParam().Signal) << (code < 0 ? "the program did not end" : "");
        EXPECT_FALSE(SocketLeft()) << "the single-instance socket stayed";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, DesktopProgramSignals,
                         ::testing::Values(SignalCase{SIGTERM, "TERM"}, SignalCase{SIGINT, "INT"},
                                           SignalCase{SIGHUP, "HUP"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
