// Dragging from a shell list into another program on a real X server with a window manager, as a
// user does it: the pointer and keys go through the server (xdotool), and "another program" is a
// plain window on a connection of its own, made a drop target by a second drag-and-drop engine
// that records what reaches it.
#include "controls/register_styled_controls.h"
#include "controls/shell/shell_list.h"
#include "platform/display/sdl_display.h"
#include "platform/display/xdnd_engine.h"
#include "platform/ui/forms.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>

#include "platform/display/testing/desktop_suite.h"
#include "platform/display/testing/recording_drop_target.h"
#include "platform/testing/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

class ShellDesktopDrag : public xtest::TDesktopDisplaySuite {
  protected:
    static void SetUpTestSuite() { StartSessionWithDisplay(std::string(TEST_BINARY_DIR) + "/shell_desktop_drag"); }
    void SetUp() override {
        TDesktopDisplaySuite::SetUp();
        if (!Ready())
            return;
        RegisterStyledControls();
        const char *home = std::getenv("HOME");
        SavedHome = home ? std::optional<std::string>(home) : std::nullopt;
        Dir = Scratch.Path();
        ::setenv("HOME", Dir.c_str(), 1);
        Site = Dir / "site";
        fs::create_directories(Site / "images");
        for (const char *name : {"a.txt", "b.txt"})
            std::ofstream(Site / name) << "text";

        Form = new TForm(Application);
        Form->SetCaption("Shell drag");
        Form->SetBounds(40, 40, 360, 260);
        List = new TSxShellList(Form);
        List->SetParent(Form);
        List->SetAlign(alClient);
        List->SetViewStyle(vsReport);
        ASSERT_TRUE(List->Folder().SetPathName(Site.string()));
        Form->Show();
        // Shown, and where the window manager put it.
        ASSERT_TRUE(Pump([&] {
            const xtest::TXWindow frame = Session->Find("Shell drag");
            TRect r;
            GetWindowRect(Form->Handle(), r);
            return frame.Mapped && r == Session->ScreenRect(Session->Client(frame.Id));
        }));
        Other = std::make_unique<TXdndEngine>(Session->Name().c_str());
        ASSERT_TRUE(Other->Ok());
        Other->SetTarget(&Sink);
    }
    void TearDown() override {
        if (!Session || !Session->Ok())
            return;
        // Nothing stays held for the next test, whatever this one left.
        Session->Xdotool({"keyup", "shift", "ctrl", "mouseup", "1"});
        Session->UngrabKeyboard();
        if (Foreign)
            Session->CloseForeignWindow(Foreign);
        Other.reset();
        delete Form;
        TDesktopDisplaySuite::TearDown();
        if (SavedHome)
            ::setenv("HOME", SavedHome->c_str(), 1);
    }

    // Opens the other program's window, which takes drops, about Where (the window manager adds
    // its frame); the window's place on the screen is then ScreenRect(Foreign).
    void OpenOtherProgram(TRect Where) {
        Foreign = Session->OpenForeignWindow("Other program", Where);
        Other->MarkWindow(Foreign);
        ASSERT_TRUE(Pump([&] { return Session->Find("Other program").Mapped; }));
        ASSERT_TRUE(Xdo({"windowmove", "--sync", Num(long(Foreign)), Num(Where.Left), Num(Where.Top)}));
        ASSERT_TRUE(Pump([&] {
            const TPoint at = Session->ScreenRect(Foreign).TopLeft();
            return std::abs(at.x - Where.Left) <= 40 && std::abs(at.y - Where.Top) <= 40;
        })) << "the window manager kept the window elsewhere";
    }
    // Runs our loop and the other program's until Condition holds.
    bool PumpBoth(const std::function<bool()> &Condition) {
        return Pump(
            [&] {
                Other->Pump();
                return Condition();
            },
            10000);
    }
    bool Xdo(std::vector<std::string> Args) { return Session->Xdotool(Args); }
    static std::string Num(long N) { return std::to_string(N); }
    TPoint ItemCentre(const char *Caption) {
        TListItem *item = List->FindItem(Caption);
        EXPECT_NE(item, nullptr) << Caption;
        const TRect r = item ? item->DisplayRect() : TRect{};
        return List->ClientToScreen({r.Left + 20, (r.Top + r.Bottom) / 2});
    }
    // Presses the left button on an item and moves until the list drags it. KeyboardElsewhere:
    // the other program has the keyboard all along, as under desktops that do not hand it over
    // on a click.
    void StartDrag(const char *Caption, bool KeyboardElsewhere = false) {
        const TPoint from = ItemCentre(Caption);
        ASSERT_TRUE(Xdo({"mousemove", Num(from.x), Num(from.y)}));
        if (KeyboardElsewhere) {
            ASSERT_TRUE(Pump([&] {
                Session->Focus(Foreign);
                return Session->KeyboardFocus() == Foreign;
            }));
        }
        ASSERT_TRUE(Xdo({"mousedown", "1"}));
        ASSERT_TRUE(Pump([&] { return List->Selected() && List->Selected()->Caption() == Caption; }));
        ASSERT_TRUE(Xdo({"mousemove", Num(from.x + 12), Num(from.y)}));
        ASSERT_TRUE(Pump([&] { return List->Dragging(); }));
    }
    // Moves the drag to a point of the other program's window, where it is offered.
    void MoveOut(TPoint To) {
        ASSERT_TRUE(Xdo({"mousemove", Num(To.x), Num(To.y)}));
        ASSERT_TRUE(PumpBoth([&] { return Sink.Overs > 0 && Sink.Over == To; })) << "never offered";
    }
    void DragOut(const char *Caption, TPoint To, bool KeyboardElsewhere = false) {
        StartDrag(Caption, KeyboardElsewhere);
        if (!HasFatalFailure())
            MoveOut(To);
    }
    // The client area's point of the other program's window, at an offset from its top left.
    TPoint InOther(int X, int Y) {
        const TRect r = Session->ScreenRect(Foreign);
        return {r.Left + X, r.Top + Y};
    }
    AnsiString PathOf(const char *Name) { return (Site / Name).string(); }
    void KeysChangeTheOfferedAction();

    std::optional<std::string> SavedHome;
    testsupport::TScratchFolder Scratch{"shelldesktop"};
    fs::path Dir, Site;
    TForm *Form = nullptr;
    TSxShellList *List = nullptr;
    std::unique_ptr<TXdndEngine> Other;
    xtest::TRecordingDropTarget Sink;
    xtest::XWindowId Foreign = 0;
};

// Over another program, Escape gives the drag up even though that program has the keyboard: it
// hears that the drag left, the keyboard is free again, and the button let go after coming back
// over a folder of ours drops nothing anywhere.
TEST_F(ShellDesktopDrag, EscapeOverAnotherProgramGivesTheDragUp) {
    const TRect form = Session->ScreenRect(Session->Client(Session->Find("Shell drag").Id));
    OpenOtherProgram(Bounds(form.Right + 40, form.Top, 300, 200));
    const TPoint over = InOther(150, 100);
    ASSERT_NO_FATAL_FAILURE(DragOut("a.txt", over, true));
    const bool keyboardFree = Session->GrabKeyboard();
    if (keyboardFree)
        Session->UngrabKeyboard();
    EXPECT_FALSE(keyboardFree) << "the drag does not hold the keyboard while it is out there";
    ASSERT_TRUE(Xdo({"key", "Escape"}));
    ASSERT_TRUE(PumpBoth([&] { return Sink.Leaves == 1 && !List->Dragging(); })) << "Escape never reached the drag";
    EXPECT_TRUE(Session->GrabKeyboard()) << "the keyboard was kept after the drag ended";
    Session->UngrabKeyboard();
    const TPoint folder = ItemCentre("images");
    ASSERT_TRUE(Xdo({"mousemove", Num(folder.x), Num(folder.y), "mouseup", "1"}));
    Pump([] { return false; }, 300);
    Other->Pump();
    EXPECT_EQ(Sink.Drops, 0);
    EXPECT_EQ(Sink.Leaves, 1);
    EXPECT_TRUE(fs::exists(Site / "a.txt"));
    EXPECT_FALSE(fs::exists(Site / "images" / "a.txt"));
    EXPECT_FALSE(List->Dragging());
}

// Shift and Ctrl pressed while the drag rests over another program change what it is offered at
// once: Shift alone moves, anything else copies; letting go drops what was offered last.
void ShellDesktopDrag::KeysChangeTheOfferedAction() {
    const struct {
        const char *Keys;
        std::vector<std::string> Xdo;
        TDropAction Offered;
    } steps[] = {
        {"Shift", {"keydown", "shift"}, TDropAction::Move},
        {"Shift+Ctrl", {"keydown", "ctrl"}, TDropAction::Copy},
        {"Shift", {"keyup", "ctrl"}, TDropAction::Move},
        {"none", {"keyup", "shift"}, TDropAction::Copy},
        {"Shift", {"keydown", "shift"}, TDropAction::Move},
    };
    const TRect form = Session->ScreenRect(Session->Client(Session->Find("Shell drag").Id));
    ASSERT_NO_FATAL_FAILURE(OpenOtherProgram(Bounds(form.Right + 40, form.Top, 300, 200)));
    ASSERT_NO_FATAL_FAILURE(DragOut("a.txt", InOther(150, 100)));
    EXPECT_EQ(Sink.Proposed, TDropAction::Copy);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Keys);
        Sink.Answer = step.Offered;
        ASSERT_TRUE(Xdo(step.Xdo));
        EXPECT_TRUE(PumpBoth([&] { return Sink.Proposed == step.Offered; }))
            << "offered " << int(Sink.Proposed) << " with the pointer at rest";
    }
    ASSERT_TRUE(Xdo({"mouseup", "1"}));
    ASSERT_TRUE(PumpBoth([&] { return Sink.Drops == 1; }));
    EXPECT_EQ(Sink.DropAction, TDropAction::Move);
    EXPECT_EQ(Sink.Dropped, std::vector<AnsiString>{PathOf("a.txt")});
}

TEST_F(ShellDesktopDrag, ShiftAndCtrlOverAnotherProgramChangeTheOfferedAction) { KeysChangeTheOfferedAction(); }

// Another program's window lying over ours takes the drag where it covers our list; the list
// beneath has no say.
TEST_F(ShellDesktopDrag, AnotherProgramsWindowOverOursTakesTheDrag) {
    const TPoint topLeft = List->ClientToScreen({0, 0});
    const TRect list = Bounds(topLeft.x, topLeft.y, List->ClientWidth(), List->ClientHeight());
    OpenOtherProgram(Bounds(list.Left + list.Width() / 2, list.Top + 40, 300, 200));
    // Over the other window and over our list alike.
    TRect both;
    ASSERT_TRUE(IntersectRect(both, list, Session->ScreenRect(Foreign)));
    const TPoint over{(both.Left + both.Right) / 2, (both.Top + both.Bottom) / 2};
    ASSERT_NE(WindowFromPoint(over), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartDrag("a.txt"));
    // The other window is on top while the drag goes on (pressing in ours may have raised ours).
    ASSERT_TRUE(Xdo({"windowraise", Num(long(Foreign))}));
    ASSERT_TRUE(Pump([&] { return Session->StackIndex("Other program") < Session->StackIndex("Shell drag"); }));
    ASSERT_NO_FATAL_FAILURE(MoveOut(over));
    ASSERT_TRUE(Xdo({"mouseup", "1"}));
    ASSERT_TRUE(PumpBoth([&] { return Sink.Drops == 1; })) << "the drop went to our list beneath";
    EXPECT_EQ(Sink.Dropped, std::vector<AnsiString>{PathOf("a.txt")});
    EXPECT_EQ(Sink.Over, over);
    EXPECT_TRUE(fs::exists(Site / "a.txt"));
}

// Another client holding the keyboard leaves the drag without Escape; it goes on all the same,
// and the keys still count.
TEST_F(ShellDesktopDrag, KeyboardHeldElsewhereLeavesTheDragGoingOn) {
    ASSERT_TRUE(Session->GrabKeyboard());
    KeysChangeTheOfferedAction();
}

} // namespace
