// The desktop display under a window manager, as a user meets it: a private Xvfb with twm, the
// program's windows opened in this process through the desktop display, input through the X
// server (xdotool). Skipped only when Xvfb itself cannot start.
#include "platform/core/files.h"
#include "platform/display/sdl_display.h"
#include "platform/display/xdnd_engine.h"
#include "platform/system/thread_dispatcher.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include "platform/display/testing/desktop_suite.h"
#include "platform/display/testing/queued_reports.h"
#include "platform/display/testing/recording_drop_target.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

using xtest::WaitUntil;
// The server's focus "wherever the pointer is" (the X protocol's PointerRoot).
const xtest::XWindowId PointerRootWindow = 1;

class DesktopSession : public xtest::TDesktopDisplaySuite {
  protected:
    static void SetUpTestSuite() {
        StartSessionWithDisplay(ScratchFolder(std::string(TEST_BINARY_DIR) + "/desktop_session"));
    }

    static TForm *ShowForm(const AnsiString &Caption, TRect Bounds, TFormBorderStyle Border = bsSizeable) {
        auto *form = new TForm(Application);
        form->SetBorderStyle(Border);
        return Shown(form, Caption, Bounds);
    }
    // The program's main window, shown.
    static TForm *ShowMainForm(const AnsiString &Caption, TRect Bounds) {
        TForm *main = nullptr;
        Application->CreateForm(main);
        return Shown(main, Caption, Bounds);
    }
    static TForm *Shown(TForm *Form, const AnsiString &Caption, TRect Bounds) {
        Form->SetCaption(Caption);
        Form->SetBoundsRect(Bounds);
        Form->Show();
        EXPECT_TRUE(Pump([&] { return Session->Find(Caption.c_str()).Mapped; })) << Caption << " never showed";
        return Form;
    }
    // A window with an edit that has the focus, and a Paste command for it; no window when the focus
    // never came.
    struct TPaster {
        TForm *Form;
        TEdit *Edit;
        TEditPaste *Paste;
    };
    static TPaster ShowPaster() {
        TForm *form = ShowForm("Paster", Bounds(140, 140, 320, 160));
        auto *edit = Place<TEdit>(form, Bounds(10, 10, 200, 24));
        auto *paste = new TEditPaste(form);
        form->SetActiveControl(edit);
        if (!Pump([&] { return GetActiveWindow() == form->Handle() && GetFocus() == edit->Handle(); })) {
            delete form;
            return {nullptr, nullptr, nullptr};
        }
        return {form, edit, paste};
    }
    // A dialog-framed window, not yet shown (to be shown modally).
    static TForm *MakeBox(const AnsiString &Caption, TRect Bounds) {
        auto *box = new TForm(Application);
        box->SetBorderStyle(bsDialog);
        box->SetCaption(Caption);
        box->SetBoundsRect(Bounds);
        return box;
    }
    // A control of the form at Bounds (in its client area).
    template <class T> static T *Place(TForm *Form, TRect Bounds) {
        auto *control = new T(Form);
        control->SetParent(Form);
        control->SetBoundsRect(Bounds);
        return control;
    }
    static xtest::XWindowId ClientOf(const AnsiString &Caption) {
        return Session->Client(Session->Find(Caption.c_str()).Id);
    }
    static TRect XRectOf(const AnsiString &Caption) { return Session->ScreenRect(ClientOf(Caption)); }
    // The centre of a control on the screen, as the program sees it.
    static TPoint CentreOf(TControl *Control) {
        return Control->ClientToScreen({Control->Width() / 2, Control->Height() / 2});
    }

    // How long one WaitForEvents takes (ms). A wait still going after five seconds is ended by a
    // watchdog (wake-ups, and changes to one of our windows should those go unheard too), so that a
    // lost wake-up fails the test instead of hanging it.
    static double WaitMs(int TimeoutMs, xtest::XWindowId Window) {
        std::promise<void> ended;
        std::thread watchdog([Ended = ended.get_future(), Window] {
            if (Ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
                return;
            do {
                Display->Wake();
                Session->Xdotool({"set_window", "--classname", "watchdog", std::to_string(Window)});
            } while (Ended.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready);
        });
        const auto start = std::chrono::steady_clock::now();
        Display->WaitForEvents(TimeoutMs);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ended.set_value();
        watchdog.join();
        return ms;
    }
    // Runs the loop until a wait sleeps its whole time: nothing left over from earlier steps.
    static bool Settle(xtest::XWindowId Window) {
        for (int i = 0; i < 100; ++i) {
            Application->ProcessMessages();
            if (WaitMs(50, Window) >= 45)
                return true;
        }
        return false;
    }
    // A window shown, painted and settled, for the tests that lay size reports into its queue; its
    // rectangle on the server in Server.
    static TForm *ShowSettled(const AnsiString &Caption, TRect &Server) {
        TForm *form = ShowForm(Caption, Bounds(60, 60, 300, 200));
        form->SetColor(clTeal);
        EXPECT_TRUE(Pump([&] { return PixelsAmiss(form->Handle()) == 0; }));
        EXPECT_TRUE(Settle(ClientOf(Caption)));
        Server = XRectOf(Caption);
        return form;
    }
    // The window ends at the size the server gives it, painted there.
    static void EndsAtServersSize(TForm *Form, TRect Server) {
        TRect r;
        EXPECT_TRUE(Pump([&] {
            GetWindowRect(Form->Handle(), r);
            return r.Width() == Server.Width() && r.Height() == Server.Height() && PixelsAmiss(Form->Handle()) == 0;
        })) << "left at " << r.Width() << "x" << r.Height() << ", a size the server no longer gives it";
    }
    // Has another program ask for a new size of the window and waits, without running the loop,
    // until the server gives the window a size other than the one it had: the server's report is
    // then on its way to the display. The window's rectangle on the server.
    static TRect ResizedFromOutside(const AnsiString &Caption, int Width, int Height) {
        const TRect was = XRectOf(Caption);
        EXPECT_TRUE(Session->Xdotool(
            {"windowsize", std::to_string(ClientOf(Caption)), std::to_string(Width), std::to_string(Height)}));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        TRect now;
        while ((now = XRectOf(Caption)).Width() == was.Width() && now.Height() == was.Height() &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return now;
    }
    // A wait of 100 ms sleeps its time (one of three tries, should the server send something).
    static bool SleepsItsTime(xtest::XWindowId Window) {
        for (int i = 0; i < 3; ++i)
            if (WaitMs(100, Window) >= 90)
                return true;
        return false;
    }
};

// Other threads end the loop's wait at once: a wake-up sent while it sleeps without a time limit,
// and one sent before the wait began. Once taken, a wait sleeps its time again (no spinning).
TEST_F(DesktopSession, WakeFromAnotherThreadEndsTheWait) {
    ShowForm("Wake", Bounds(100, 100, 200, 120));
    const xtest::XWindowId window = ClientOf("Wake");
    ASSERT_TRUE(Settle(window));

    // Before the wait, many at once as busy workers send them.
    std::thread([] {
        for (int i = 0; i < 100; ++i)
            Display->Wake();
    }).join();
    EXPECT_LT(WaitMs(-1, window), 1000);
    EXPECT_TRUE(SleepsItsTime(window));

    // During a wait without limit.
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Display->Wake();
    });
    EXPECT_LT(WaitMs(-1, window), 1000);
    waker.join();
    EXPECT_TRUE(SleepsItsTime(window));
}

TEST_F(DesktopSession, WindowManagerMovesAndSizesAreFollowed) {
    TForm *form = ShowForm("Follow", Bounds(100, 100, 300, 200));
    // Placement by the window manager (twm puts its title bar above) is followed from the start.
    ASSERT_TRUE(Pump([&] {
        TRect r;
        GetWindowRect(form->Handle(), r);
        return r == XRectOf("Follow");
    })) << "the program's idea of the window and the server's differ";

    // The user moves the window.
    xtest::XWindowId client = ClientOf("Follow");
    ASSERT_TRUE(Session->Xdotool({"windowmove", std::to_string(client), "420", "310"}));
    ASSERT_TRUE(Pump([&] { return XRectOf("Follow").Left != 100 && form->Left() == XRectOf("Follow").Left; }));
    TRect moved = XRectOf("Follow");
    EXPECT_EQ(form->Top(), moved.Top);

    // The program's own resize keeps the window where the user put it.
    form->SetBounds(form->Left(), form->Top(), 340, 220);
    ASSERT_TRUE(Pump([&] { return XRectOf("Follow").Width() == 340 && XRectOf("Follow").Height() == 220; }));
    EXPECT_EQ(XRectOf("Follow").TopLeft(), moved.TopLeft());

    // A resize from the desktop gives exactly the size asked for.
    ASSERT_TRUE(Session->Xdotool({"windowsize", std::to_string(client), "360", "260"}));
    ASSERT_TRUE(Pump([&] { return form->Width() == 360 && form->Height() == 260; }))
        << form->Width() << "x" << form->Height();
    Pump([] { return false; }, 200);
    EXPECT_EQ(XRectOf("Follow").Width(), 360);
    EXPECT_EQ(XRectOf("Follow").Height(), 260);
}

// A new place and a new size asked at once (as a resize from the top left corner gives them): twm
// tells the window only of its new size within its frame, nothing of the frame's move. The program's
// idea of the window follows both, and so does what it places from it (a drop-down under a control).
TEST_F(DesktopSession, AMoveAndResizeAtOnceIsFollowed) {
    TForm *form = ShowForm("Both ways", Bounds(100, 100, 300, 200));
    auto followed = [&](TRect &Program, TRect &Server) {
        GetWindowRect(form->Handle(), Program);
        Server = XRectOf("Both ways");
        return Program == Server;
    };
    TRect program, server;
    ASSERT_TRUE(Pump([&] { return followed(program, server); }));
    const xtest::XWindowId client = ClientOf("Both ways");
    for (TRect to : {Bounds(60, 70, 360, 240), Bounds(220, 160, 280, 180), Bounds(40, 50, 420, 300)}) {
        const TRect was = server;
        Session->MoveResize(client, to);
        EXPECT_TRUE(Pump([&] { return followed(program, server) && server.Width() == to.Width(); }))
            << "the program has " << program.Left << "," << program.Top << " " << program.Width() << "x"
            << program.Height() << ", the server " << server.Left << "," << server.Top << " " << server.Width()
            << "x" << server.Height();
        EXPECT_NE(server.TopLeft(), was.TopLeft()) << "the window did not move";
        Pump([] { return false; }, 100);
        EXPECT_TRUE(followed(program, server)) << "a later notice took the program elsewhere";
    }
    auto *combo = Place<TComboBox>(form, Bounds(20, 20, 150, 24));
    combo->Items()->Add("One");
    combo->Items()->Add("Two");
    ASSERT_TRUE(Pump([&] { return PixelsAmiss(form->Handle()) == 0; }));
    combo->SetDroppedDown(true);
    // Under the box as the server shows the window.
    const TPoint inside = combo->ClientToScreen({0, combo->Height()});
    const TPoint under{server.Left + inside.x - program.Left, server.Top + inside.y - program.Top};
    xtest::TXWindow list;
    EXPECT_TRUE(Pump([&] {
        list = Session->Stack().front();
        return list.Mapped && list.OverrideRedirect && list.Rect.TopLeft() == under;
    })) << "the list is at " << list.Rect.Left << "," << list.Rect.Top << ", the box's foot at " << under.x << ","
        << under.y;
    combo->SetDroppedDown(false);
    delete form;
}

// Resizes from the desktop that arrive while the loop sleeps (the program takes the size from the
// server's event before SDL reports it), one at a time and several in a burst: each ends with the
// window at the size the server gave and the screen showing its painted pixels over all of it,
// the areas it grew into included.
TEST_F(DesktopSession, DesktopResizesArePaintedAtTheirSize) {
    TForm *form = ShowForm("Grown", Bounds(80, 80, 240, 160));
    form->SetColor(clYellow);
    auto *label = Place<TLabel>(form, Bounds(0, 0, 10, 10));
    label->SetAlign(alBottom);
    label->SetCaption("Bottom edge");
    ASSERT_TRUE(Pump([&] { return PixelsAmiss(form->Handle()) == 0; }));
    const xtest::XWindowId client = ClientOf("Grown");
    ASSERT_TRUE(Settle(client));
    auto resizeWhileAsleep = [&](std::vector<int> Sides) {
        std::thread desktop([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            for (int side : Sides)
                Session->Xdotool({"windowsize", std::to_string(client), std::to_string(side), std::to_string(side)});
        });
        WaitMs(2000, client);
        desktop.join();
    };
    auto shownAt = [&](int Side) {
        return Pump([&] {
            TRect r;
            GetWindowRect(form->Handle(), r);
            return XRectOf("Grown").Width() == Side && XRectOf("Grown").Height() == Side && r.Width() == Side &&
                   r.Height() == Side && PixelsAmiss(form->Handle()) == 0;
        });
    };
    resizeWhileAsleep({420});
    EXPECT_TRUE(shownAt(420)) << "grown once";
    ASSERT_TRUE(Settle(client));
    resizeWhileAsleep({300});
    EXPECT_TRUE(shownAt(300)) << "shrunk once";
    ASSERT_TRUE(Settle(client));
    resizeWhileAsleep({500, 260, 460});
    EXPECT_TRUE(shownAt(460)) << "after a burst";
    EXPECT_EQ(label->Top() + label->Height(), form->ClientHeight()) << "the bottom-aligned label followed";
    // A window laid over it and taken away later: that exposure came after the early frames and is
    // painted again.
    TRect grown = XRectOf("Grown");
    TForm *cover = ShowForm("Cover", Bounds(grown.Left + 40, grown.Top + 40, 200, 150), bsDialog);
    cover->SetColor(clNavy);
    ASSERT_TRUE(Pump([&] { return PixelsAmiss(cover->Handle()) == 0; }));
    delete cover;
    EXPECT_TRUE(Pump([&] { return !Session->Find("Cover").Mapped && PixelsAmiss(form->Handle()) == 0; }))
        << "the area the other window left shows stale pixels";
    delete form;
}

// Resizes that the desktop sent while the program was busy (a drag faster than its frames) reach
// SDL one behind the other: the window goes straight to the last size, with no frame for the sizes
// it no longer has, and shows its pixels at that size.
TEST_F(DesktopSession, ResizesQueuedWhileBusyArePaintedOnlyAtTheLastSize) {
    TForm *form = ShowForm("Dragged", Bounds(80, 80, 240, 160));
    form->SetColor(clTeal);
    std::vector<int> widths;
    form->OnResize = [&](TObject *) { widths.push_back(form->Width()); };
    ASSERT_TRUE(Pump([&] { return PixelsAmiss(form->Handle()) == 0; }));
    const xtest::XWindowId client = ClientOf("Dragged");
    ASSERT_TRUE(Settle(client));
    widths.clear();
    // The program does not look at its events meanwhile: all five sizes wait for it.
    for (int side : {300, 320, 340, 360, 380})
        Session->Xdotool({"windowsize", std::to_string(client), std::to_string(side), std::to_string(side)});
    ASSERT_TRUE(WaitUntil([&] { return XRectOf("Dragged").Width() == 380; }, 5000));
    // Taken without a wait first, as when the loop is still busy: SDL reads them.
    for (int i = 0; i < 20; ++i)
        Application->ProcessMessages();
    EXPECT_TRUE(Pump([&] {
        TRect r;
        GetWindowRect(form->Handle(), r);
        return r.Width() == 380 && r.Height() == 380 && PixelsAmiss(form->Handle()) == 0;
    })) << "not shown at the last size";
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths.back(), 380);
    EXPECT_EQ(std::count_if(widths.begin(), widths.end(), [](int W) { return W != 380; }), 0)
        << "laid out at sizes the window no longer had: " << ::testing::PrintToString(widths);
    delete form;
}

// Reports of sizes can reach the window out of the server's order (those held back behind a resize
// are given back after ones read meanwhile): a size passed over because another waited behind it,
// and that other one older. Once nothing more comes in, the window is at the size the server gives it
// and painted there, not at the size reported last. The reports are laid into the window's queue as
// they would stand: the newer size first, the older one behind it, neither the server's.
TEST_F(DesktopSession, SizesReportedOutOfOrderEndAtTheServersSize) {
    TRect server;
    TForm *form = ShowSettled("Out of order", server);
    ASSERT_TRUE(xtest::QueueSizeReports(ClientOf("Out of order"), server.Left, server.Top, {{420, 290}, {340, 230}}));
    EndsAtServersSize(form, server);
    delete form;
}

// The other way sizes come out of order: SDL handles a newer size while an older one is held back
// behind the resize before it, and SDL keeps one size report per window, so the older one, given
// back and read before the program took the newer, takes its place. Nothing then waits behind the
// older size; the window must still end at the size the server gives it. (In its own pumps the
// display holds back what SDL reads meanwhile; SDL pumping elsewhere does not.)
TEST_F(DesktopSession, ASizeReportTakenOverByAnOlderOneEndsAtTheServersSize) {
    TRect server;
    TForm *form = ShowSettled("Taken over", server);
    const xtest::XWindowId client = ClientOf("Taken over");
    // A resize with an older size behind it: SDL handles the first, the display holds the other back.
    ASSERT_TRUE(xtest::QueueSizeReports(client, server.Left, server.Top, {{420, 290}, {340, 230}}));
    xtest::PumpDisplay();
    // Then the server's own size, the newest, read and handled by SDL while the older one is held.
    ASSERT_TRUE(xtest::QueueSizeReports(client, server.Left, server.Top, {{server.Width(), server.Height()}}));
    xtest::PumpDisplay();
    // The program's loop comes round only once the hold has run out.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EndsAtServersSize(form, server);
    delete form;
}

// Keys typed while the window is resized from outside, a key ahead of the resize not handled yet (so
// the window cannot be resized at once): the display holds back what is queued behind the resize
// until the frame at the new size is put, and SDL, asking the server about the new size, reads what
// came in meanwhile. A key held back and one typed after it, read during SDL's question,
// must still reach the window in the order typed.
TEST_F(DesktopSession, KeysTypedAsTheWindowIsResizedKeepTheirOrder) {
    TRect server;
    TForm *form = ShowSettled("Keys", server);
    auto *edit = Place<TEdit>(form, Bounds(10, 10, 200, 24));
    form->SetActiveControl(edit);
    ASSERT_TRUE(Pump([&] { return GetActiveWindow() == form->Handle() && GetFocus() == edit->Handle(); }));
    const xtest::XWindowId client = ClientOf("Keys");
    ASSERT_TRUE(Settle(client));
    // A new size with "a" behind it in the queue; "b" typed while SDL asks about the size.
    xtest::TWhenSdlTakesASize typed(client, [&](int, int) {
        xtest::SendKeyFromOutside(client, 'b');
        return true;
    });
    ASSERT_TRUE(xtest::QueueKeyPress(client, 'a'));
    ASSERT_TRUE(xtest::QueueSizeReports(client, server.Left, server.Top, {{420, 290}}));
    // A key typed before the resize, not handled yet: the window is resized only after it.
    ASSERT_TRUE(xtest::QueueKeyPress(client, 'x'));
    Display->WaitForEvents(0); // the loop's own wait reads them
    EXPECT_TRUE(Pump([&] { return edit->Text().size() >= 3; }));
    EXPECT_EQ(edit->Text(), "xab");
    delete form;
}

// A window resized from outside: SDL asks the server about a new size before it reports it, each
// question a wait behind whatever the window manager has the server draw meanwhile. When the loop
// reads the server's report, the window is laid out, painted and shown at the new size before SDL
// goes on to handle it. A handler's look for a few kinds of message, which reads the report as
// well, runs no layout or painting in the handler's midst: the window follows once the loop comes.
TEST_F(DesktopSession, AWindowResizedFromOutsideShowsItsNewSizeBeforeSdlHandlesIt) {
    TRect server;
    TForm *form = ShowSettled("Ahead", server);
    const xtest::XWindowId client = ClientOf("Ahead");
    struct TCase {
        int Width, Height;
        UINT Look; // what the look asks for (0: the whole queue, as the loop does)
        bool Ahead;
    };
    for (const TCase c : {TCase{420, 290, WM_QUIT, false}, TCase{500, 330, 0, true}}) {
        SCOPED_TRACE(c.Look ? "a handler's look" : "the loop's look");
        const TRect before = server;
        TRect laid;
        int amiss = -1;
        xtest::TWhenSdlTakesASize look(client, [&](int Width, int Height) {
            if (Width == before.Width() && Height == before.Height())
                return false;
            GetWindowRect(form->Handle(), laid);
            amiss = PixelsAmiss(form->Handle());
            return true;
        });
        server = ResizedFromOutside("Ahead", c.Width, c.Height);
        ASSERT_NE(server.Width(), before.Width()) << "the window manager did not resize the window";
        MSG m;
        PeekMessage(m, nullptr, c.Look, c.Look, PM_NOREMOVE);
        ASSERT_GE(amiss, 0) << "SDL handled no report of the new size";
        const TRect expected = c.Ahead ? server : before;
        EXPECT_EQ(laid.Width(), expected.Width());
        EXPECT_EQ(laid.Height(), expected.Height());
        if (c.Ahead) {
            EXPECT_EQ(amiss, 0) << "the window not yet shown at its new size when SDL handles it";
        }
        EndsAtServersSize(form, server);
    }
    delete form;
}

// What a handler throws while the window is laid out and painted from within SDL's pump comes out
// of the loop's look, as from any message, and SDL is left able to go on.
TEST_F(DesktopSession, AHandlerThrowingAsTheWindowIsResizedFromOutsideReachesTheLoop) {
    TRect server;
    TForm *form = ShowSettled("Throws", server);
    bool thrown = false;
    form->OnResize = [&](TObject *) {
        if (!std::exchange(thrown, true))
            throw std::runtime_error("resize handler");
    };
    server = ResizedFromOutside("Throws", 420, 290);
    MSG m;
    EXPECT_THROW(PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE), std::runtime_error);
    EXPECT_TRUE(thrown);
    form->OnResize = nullptr;
    EndsAtServersSize(form, server);
    delete form;
}

TEST_F(DesktopSession, DropDownListIsAPopupClosedFromOutside) {
    TForm *form = ShowForm("Combo", Bounds(150, 120, 320, 240));
    auto *combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetStyle(csDropDownList);
    combo->SetBounds(20, 20, 150, 24);
    for (const char *item : {"Solid", "Gradient", "Image"})
        combo->Items()->Add(item);
    ASSERT_TRUE(Pump([&] { return GetActiveWindow() == form->Handle(); }));

    TPoint arrow = combo->ClientToScreen({combo->Width() - 6, combo->Height() / 2});
    ASSERT_TRUE(Session->Click(arrow));
    ASSERT_TRUE(Pump([&] { return combo->DroppedDown(); }));
    xtest::TXWindow list;
    ASSERT_TRUE(Pump([&] {
        list = Session->Stack().front();
        return list.Mapped && list.OverrideRedirect;
    })) << "the list is a managed window: "
        << Session->Stack().front().Name;
    // Right under the combo box, with no title bar of the window manager.
    TPoint below = combo->ClientToScreen({0, combo->Height()});
    EXPECT_EQ(list.Rect.TopLeft(), below);
    EXPECT_EQ(GetActiveWindow(), form->Handle()) << "the list took the activation";

    // A click elsewhere in the window closes it; the keyboard stays with the window.
    ASSERT_TRUE(Session->Click(form->ClientToScreen({250, 180})));
    ASSERT_TRUE(Pump([&] { return !combo->DroppedDown(); }));
    EXPECT_TRUE(Pump([&] { return Session->Stack().front().Id != list.Id || !Session->Stack().front().Mapped; }));
    EXPECT_EQ(Session->KeyboardFocus(), ClientOf("Combo"));

    // The window losing the activation to another program closes the list too.
    combo->SetDroppedDown(true);
    ASSERT_TRUE(Pump([&] { return Session->Stack().front().OverrideRedirect && Session->Stack().front().Mapped; }));
    xtest::XWindowId other = Session->OpenForeignWindow("Other program", Bounds(600, 500, 100, 80));
    ASSERT_TRUE(Pump([&] { return Session->Find("Other program").Mapped; }));
    Session->Focus(Session->Client(Session->Find("Other program").Id));
    EXPECT_TRUE(Pump([&] { return !combo->DroppedDown(); })) << "the list stayed open";
    EXPECT_EQ(GetActiveWindow(), nullptr);
    Session->CloseForeignWindow(other);
}

// A wait on the UI thread that must run nothing else (the desktop's opener deciding on a page): what
// another program's window uncovered is painted again meanwhile, while a click waits its turn.
TEST_F(DesktopSession, AWaitThatRunsNothingElseStillRepaintsWhatWasUncovered) {
    TForm *form = ShowForm("Repainted", Bounds(200, 150, 300, 200));
    form->SetColor(clRed);
    int clicks = 0;
    form->OnClick = [&](TObject *) { ++clicks; };
    const TPoint spot = form->ClientToScreen({150, 100});
    auto redAt = [&](TPoint At) { return (Session->Screenshot().Pixel(At.x, At.y) & 0xFFFFFF) == 0xFF0000; };
    ASSERT_TRUE(Pump([&] { return redAt(spot); })) << "the window never showed its colour";
    const xtest::XWindowId cover = Session->OpenForeignWindow("Cover", Bounds(spot.x - 40, spot.y - 30, 80, 60));
    ASSERT_TRUE(Pump([&] { return Session->Find("Cover").Mapped; }));
    // Where the window manager placed it is its own choice: it is moved over the spot.
    Session->Xdotool({"windowmove", std::to_string(cover), std::to_string(spot.x - 40), std::to_string(spot.y - 30)});
    ASSERT_TRUE(Pump([&] { return !redAt(spot); })) << "nothing covered the window";

    ASSERT_TRUE(Session->Click(form->ClientToScreen({20, 20})));
    Session->CloseForeignWindow(cover);
    Session->Stack(); // the server has it
    bool repainted = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
         !repainted && std::chrono::steady_clock::now() < until;) {
        TThreadDispatcher::RepaintWhileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        repainted = redAt(spot);
    }
    EXPECT_TRUE(repainted) << "what the other window uncovered stayed unpainted through the wait";
    EXPECT_EQ(clicks, 0) << "the click was handled inside the wait";
    EXPECT_TRUE(Pump([&] { return clicks == 1; })) << "the click was lost";
    delete form;
}

TEST_F(DesktopSession, FirstClickIntoAnInactiveWindowActivatesAndActs) {
    TForm *left = ShowForm("Left", Bounds(40, 60, 260, 160));
    auto *first = Place<TEdit>(left, Bounds(20, 20, 200, 24));
    auto *target = Place<TEdit>(left, Bounds(20, 80, 200, 24));
    left->SetActiveControl(first);
    TForm *right = ShowForm("Right", Bounds(420, 60, 260, 160));
    auto *other = Place<TEdit>(right, Bounds(20, 40, 200, 24));
    right->SetActiveControl(other);

    // The pointer rests on the target while the other window has the keyboard; then, as a
    // click-to-focus window manager does it, the click arrives right behind the focus change.
    TPoint at = CentreOf(target);
    ASSERT_TRUE(Session->Xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y)}));
    std::string leftId = std::to_string(ClientOf("Left")), rightId = std::to_string(ClientOf("Right"));
    ASSERT_TRUE(Session->Xdotool({"windowfocus", "--sync", rightId}));
    ASSERT_TRUE(Pump([&] { return GetActiveWindow() == right->Handle() && GetFocus() == other->Handle(); }));
    ASSERT_TRUE(Session->Xdotool({"windowfocus", leftId, "click", "1", "type", "ab"}));

    // One click: the window activates and the edit under the pointer takes the keyboard.
    ASSERT_TRUE(Pump([&] { return GetActiveWindow() == left->Handle(); }));
    EXPECT_TRUE(Pump([&] { return target->Text() == "ab"; })) << "the click was dropped";
    EXPECT_EQ(GetFocus(), target->Handle());
    EXPECT_EQ(first->Text(), "");
    EXPECT_EQ(other->Text(), "");
}

// Under a window manager whose keyboard follows the pointer (twm), the server's focus goes to the
// pointer's root while the pointer rests in a window of ours: the keys still come to it. The window
// stays active, and a click under way when that happens is not cancelled.
TEST_F(DesktopSession, KeyboardFollowingThePointerKeepsTheWindowActiveAndItsClick) {
    if (Session->ManagerName() != "twm")
        GTEST_SKIP() << Session->ManagerName() << " takes the focus back from the pointer's root";
    TForm *form = ShowForm("Pointer", Bounds(60, 80, 300, 180));
    auto *edit = Place<TEdit>(form, Bounds(20, 20, 200, 24));
    auto *button = Place<TButton>(form, Bounds(20, 80, 100, 28));
    int clicks = 0;
    button->OnClick = [&](TObject *) { ++clicks; };
    form->SetActiveControl(edit);
    ASSERT_TRUE(Pump([&] { return GetActiveWindow() == form->Handle() && GetFocus() == edit->Handle(); }));

    const TPoint at = CentreOf(button);
    ASSERT_TRUE(Session->Xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "mousedown", "1"}));
    ASSERT_TRUE(Pump([&] { return GetCapture() == button->Handle(); })) << "the press did not reach the button";
    Session->Focus(PointerRootWindow);
    // SDL tells a focus loss only after it has settled (200 ms).
    Pump([] { return false; }, 600);
    EXPECT_EQ(GetActiveWindow(), form->Handle()) << "the window lost the activation";
    ASSERT_TRUE(Session->Xdotool({"mouseup", "1"}));
    EXPECT_TRUE(Pump([&] { return clicks == 1; })) << "the click was cancelled";
    EXPECT_EQ(Session->KeyboardFocus(), PointerRootWindow);
    edit->SetFocus();
    ASSERT_TRUE(Session->Xdotool({"type", "ab"}));
    EXPECT_TRUE(Pump([&] { return edit->Text() == "ab"; })) << "the keys went nowhere";
}

TEST_F(DesktopSession, DialogsStayAboveTheirOwner) {
    TForm *main = ShowMainForm("Owner", Bounds(60, 60, 500, 380));
    TForm *dialog = ShowForm("Dialog", Bounds(160, 140, 240, 140), bsDialog);
    ASSERT_EQ(GetParent(dialog->Handle()), main->Handle());
    EXPECT_EQ(Session->TransientFor(ClientOf("Dialog")), ClientOf("Owner"));

    // Clicking into the owner brings it forward, and the dialog with it.
    ASSERT_TRUE(Session->Click(main->ClientToScreen({20, 300})));
    ASSERT_TRUE(Pump([&] { return GetActiveWindow() == main->Handle(); }));
    EXPECT_TRUE(Pump([&] { return Session->StackIndex("Dialog") < Session->StackIndex("Owner"); }))
        << "the dialog went behind its owner";
}

// A modal box belongs to the window that raised it (not to the main window), is dialog-typed, and
// stays above every other window of the program: above one that stays on top, and above the one a
// click (or the window manager) brought forward.
TEST_F(DesktopSession, ModalBoxesBelongToTheWindowThatRaisedThemAndStayOnTop) {
    ShowMainForm("Main", Bounds(40, 40, 560, 420));
    auto *tool = new TForm(Application);
    tool->SetBorderStyle(bsDialog);
    tool->SetFormStyle(fsStayOnTop);
    tool->SetCaption("Tool");
    tool->SetBoundsRect(Bounds(200, 120, 300, 220));
    tool->Show();
    ASSERT_TRUE(Pump([&] { return Session->Find("Tool").Mapped && GetActiveWindow() == tool->Handle(); }));

    TForm *box = MakeBox("Box", Bounds(240, 160, 260, 140));
    auto *step = new TTimer(box);
    step->SetInterval(20);
    bool checked = false;
    auto check = [&] {
        ASSERT_TRUE(Pump([&] { return Session->Find("Box").Mapped; }));
        xtest::XWindowId boxId = ClientOf("Box");
        EXPECT_EQ(GetParent(box->Handle()), tool->Handle());
        EXPECT_EQ(Session->TransientFor(boxId), ClientOf("Tool"));
        std::vector<std::string> type = Session->AtomNames(boxId, "_NET_WM_WINDOW_TYPE");
        EXPECT_EQ(type, std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
        std::vector<long> motif = Session->LongItems(boxId, "_MOTIF_WM_HINTS");
        ASSERT_EQ(motif.size(), 5u);
        EXPECT_EQ(motif[1] & (8 | 16), 0) << "the box offers minimise or maximise";
        EXPECT_TRUE(Pump([&] {
            return Session->StackIndex("Box") < Session->StackIndex("Tool") &&
                   Session->StackIndex("Tool") < Session->StackIndex("Main");
        })) << "box " << Session->StackIndex("Box") << ", tool " << Session->StackIndex("Tool");
        // The user brings the window below forward, as a click-to-raise window manager does.
        for (const char *below : {"Tool", "Main"}) {
            SCOPED_TRACE(below);
            ASSERT_TRUE(Session->Xdotool({"windowraise", std::to_string(Session->Find(below).Id)}));
            ASSERT_TRUE(Session->Xdotool({"windowfocus", std::to_string(ClientOf(below))}));
            EXPECT_TRUE(Pump([&] {
                return Session->StackIndex("Box") == 0 && Session->StackIndex("Box") < Session->StackIndex(below);
            })) << "box " << Session->StackIndex("Box") << ", " << below << " " << Session->StackIndex(below);
            EXPECT_EQ(GetActiveWindow(), box->Handle());
        }
        checked = true;
    };
    // The box always closes, also when a check failed.
    step->SetOnTimer([&](TObject *) {
        step->SetEnabled(false);
        check();
        box->SetModalResult(mrOk);
    });
    const HWND firstOwner = GetParent(box->Handle());
    EXPECT_EQ(box->ShowModal(), mrOk);
    EXPECT_TRUE(checked);
    EXPECT_EQ(GetParent(box->Handle()), firstOwner) << "kept for later, it goes back to its first owner";
}

// The list of a combo box in a modal window opens above that window: keeping the modal window on
// top must not put it over its own drop-down (a window manager that honours every raise, as twm
// does, stacked the window's frame over the list, which then opened unseen).
TEST_F(DesktopSession, AListDroppedInAModalWindowOpensAboveIt) {
    ShowMainForm("Owner", Bounds(40, 40, 520, 400));
    TForm *box = MakeBox("Settings", Bounds(120, 100, 300, 220));
    auto *combo = Place<TComboBox>(box, Bounds(20, 20, 150, 24));
    combo->SetStyle(csDropDownList);
    for (const char *item : {"8", "10", "12", "14"})
        combo->Items()->Add(item);
    auto *step = new TTimer(box);
    step->SetInterval(20);
    bool checked = false;
    auto check = [&] {
        ASSERT_TRUE(Pump([&] { return Session->Find("Settings").Mapped && GetActiveWindow() == box->Handle(); }));
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time);
            ASSERT_TRUE(Session->Click(combo->ClientToScreen({combo->Width() - 6, combo->Height() / 2})));
            ASSERT_TRUE(Pump([&] { return combo->DroppedDown(); }));
            const TPoint below = combo->ClientToScreen({0, combo->Height()});
            EXPECT_TRUE(Pump([&] {
                const xtest::TXWindow top = Session->Stack().front();
                return top.Mapped && top.OverrideRedirect && top.Rect.TopLeft() == below;
            })) << "on top: "
                << Session->Stack().front().Name;
            combo->SetDroppedDown(false);
            ASSERT_TRUE(Pump([&] { return !combo->DroppedDown(); }));
        }
        checked = true;
    };
    step->SetOnTimer([&](TObject *) {
        step->SetEnabled(false);
        check();
        box->SetModalResult(mrOk);
    });
    EXPECT_EQ(box->ShowModal(), mrOk);
    EXPECT_TRUE(checked);
}

TEST_F(DesktopSession, WindowsCarryTheProgramsIcon) {
    TSurface icon(16, 16, 0xFF2060C0u);
    Display->SetApplicationIcon(icon.View());
    ShowForm("Iconic", Bounds(80, 80, 200, 120));
    // _NET_WM_ICON: width, height, then one item per pixel.
    EXPECT_EQ(Session->PropertyLength(ClientOf("Iconic"), "_NET_WM_ICON"), 2u + 16u * 16u);
}

// A title past ASCII reaches the window manager as written, in the UTF-8 name it shows and, for
// those reading only the older name, as Latin-1 when it fits; a title with letters beyond Latin-1
// (Georgian, the Cyrillic "я") replaces the one before it rather than leaving it in the bar.
TEST_F(DesktopSession, TitlesPastAsciiReachTheWindowManagerAsWritten) {
    TForm *form = ShowForm("Titled", Bounds(100, 100, 220, 120));
    const xtest::XWindowId client = ClientOf("Titled");
    struct Case {
        const char *title;
        const char *olderType;
        std::string olderBytes; // "" where the older name is compound text, not compared
    } cases[] = {
        {"Café - Quillvane", "STRING", "Caf\xe9 - Quillvane"},
        {"café ქართული - Quillvane", "COMPOUND_TEXT", ""},
        {"Проект я", "COMPOUND_TEXT", ""},
        {"plain", "STRING", "plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        form->SetCaption(c.title);
        std::string type, older;
        EXPECT_TRUE(Pump([&] {
            std::string utf8Type;
            return Session->TextItems(client, "_NET_WM_NAME", utf8Type) == c.title && utf8Type == "UTF8_STRING";
        })) << "the bar shows \"" << Session->TextItems(client, "_NET_WM_NAME", type) << "\"";
        older = Session->TextItems(client, "WM_NAME", type);
        EXPECT_EQ(type, c.olderType);
        if (!c.olderBytes.empty()) {
            EXPECT_EQ(older, c.olderBytes);
        }
    }
    delete form;
}

// A window larger than the screen opens with its whole frame on it, the caption the manager draws
// above the window included, so that it can be moved and closed; so does one kept on the screen
// after it grew while open.
TEST_F(DesktopSession, AWindowLargerThanTheScreenKeepsItsFrameOnIt) {
    struct TKeptForm : TForm {
        using TForm::TForm;
        using TForm::KeepOnScreen;
    };
    const TRect screen = Bounds(0, 0, 1024, 768);
    auto onScreen = [&](const char *Caption) {
        const xtest::TXWindow frame = Session->Find(Caption);
        return frame.Mapped && frame.Rect.Left >= screen.Left && frame.Rect.Top >= screen.Top &&
               frame.Rect.Right <= screen.Right && frame.Rect.Bottom <= screen.Bottom;
    };
    auto describe = [&](const char *Caption) {
        const TRect r = Session->Find(Caption).Rect;
        return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) + "x" +
               std::to_string(r.Height());
    };
    ShowForm("Framed first", Bounds(60, 60, 200, 120));

    auto *huge = new TKeptForm(Application);
    huge->SetCaption("Huge");
    huge->SetBoundsRect(Bounds(-50, -40, 3000, 2000));
    huge->Show();
    EXPECT_TRUE(Pump([&] { return onScreen("Huge"); })) << describe("Huge");
    EXPECT_LT(XRectOf("Huge").Height(), screen.Height()) << "no room left for the caption";

    auto *grown = new TKeptForm(Application);
    grown->SetCaption("Grown");
    grown->SetBoundsRect(Bounds(200, 150, 300, 200));
    grown->Show();
    ASSERT_TRUE(Pump([&] { return Session->Find("Grown").Mapped; }));
    grown->SetBounds(grown->Left(), grown->Top(), 2500, 1800);
    grown->KeepOnScreen();
    EXPECT_TRUE(Pump([&] { return onScreen("Grown") && XRectOf("Grown").Width() > 900; })) << describe("Grown");
    delete huge;
    delete grown;
}

// Another program destroys one of the program's windows (a tool, a window manager): the form is
// asked to close as by its close box, what the program still sends to the window goes to the one
// that takes its place, and the program goes on.
TEST_F(DesktopSession, AWindowDestroyedByAnotherProgramDoesNotEndTheProgram) {
    // Alone on the screen first: no other window of the program has a frame to measure then.
    TForm *doomed = ShowForm("Doomed", Bounds(120, 120, 240, 160));
    xtest::XWindowId client = ClientOf("Doomed");
    const TRect before = XRectOf("Doomed");
    ASSERT_TRUE(Session->Xdotool({"windowclose", std::to_string(client)}));
    ASSERT_TRUE(Pump([&] { return !doomed->Visible(); })) << "the form was not closed with its window";
    EXPECT_FALSE(Session->Find("Doomed").Mapped);
    // Shown again, it comes back in a window of its own.
    doomed->Show();
    ASSERT_TRUE(Pump([&] { return Session->Find("Doomed").Mapped; })) << "the form never showed again";
    EXPECT_NE(ClientOf("Doomed"), client);
    EXPECT_EQ(XRectOf("Doomed"), before) << "the window came back elsewhere";
    EXPECT_TRUE(Pump([&] { return PixelsAmiss(doomed->Handle()) == 0; })) << "the new window shows no paint";

    // A form that will not close (changes to save, say) stays on the screen, where it was.
    TForm *other = ShowForm("Survivor", Bounds(420, 120, 240, 160));
    bool asked = false;
    doomed->OnCloseQuery = [&](TObject *, bool &CanClose) { asked = true, CanClose = false; };
    client = ClientOf("Doomed");
    ASSERT_TRUE(Session->Xdotool({"windowclose", std::to_string(client)}));
    ASSERT_TRUE(Pump([&] { return asked; })) << "the form was not asked to close";
    EXPECT_TRUE(Pump([&] { return Session->Find("Doomed").Mapped && ClientOf("Doomed") != client; }))
        << "the form left open lost its window";
    EXPECT_EQ(XRectOf("Doomed"), before) << "the window came back elsewhere";
    EXPECT_TRUE(doomed->Visible());
    doomed->OnCloseQuery = nullptr;

    // Gone again with the form hidden: requests on their way to the window it had.
    ASSERT_TRUE(Session->Xdotool({"windowclose", std::to_string(ClientOf("Doomed"))}));
    ASSERT_TRUE(Pump([&] { return !doomed->Visible(); }));
    // Requests on their way to the window that is gone: a paint, a title, a move, the keyboard.
    doomed->SetCaption("Doomed still");
    doomed->SetBounds(140, 140, 260, 170);
    doomed->Invalidate();
    doomed->SetFocus();
    Session->Click({doomed->Left() + 20, doomed->Top() + 20});
    Pump([] { return false; }, 300);
    delete doomed;
    Pump([] { return false; }, 100);
    // Still here, and the other window still answers.
    other->SetCaption("Survivor answers");
    EXPECT_TRUE(Pump([&] { return Session->Find("Survivor answers").Mapped; }));
    delete other;
}

const char ClipboardChildVariable[] = "DESKTOP_SESSION_CLIPBOARD_CHILD";
const char CopiedText[] = "<form action=\"search.php\">ü ქ</form>";

// What the program copied outlives it where the desktop runs a clipboard manager: as the program
// ends it asks the manager to keep a copy, and answers the manager's request for the text.
TEST_F(DesktopSession, WhatWasCopiedIsHandedToTheClipboardManagerAtTheEnd) {
    xtest::TClipboardManager manager(Session->Name());
    ASSERT_TRUE(manager.Owns());
    const AnsiString self = ParamStr(0);
    ASSERT_FALSE(self.empty());
    setenv(ClipboardChildVariable, "1", 1);
    const pid_t child = xtest::Spawn({self, "--gtest_filter=DesktopClipboardChild.*"},
                                     std::string(TEST_BINARY_DIR) + "/clipboard_child.log");
    unsetenv(ClipboardChildVariable);
    ASSERT_GT(child, 0);
    int status = 0;
    const bool ended = WaitUntil(
        [&] {
            manager.Serve();
            return waitpid(child, &status, WNOHANG) == child;
        },
        20000);
    std::ifstream log(std::string(TEST_BINARY_DIR) + "/clipboard_child.log");
    const std::string said((std::istreambuf_iterator<char>(log)), {});
    ASSERT_TRUE(ended) << said;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_TRUE(manager.Asked) << "the manager was not asked to keep the clipboard";
    EXPECT_TRUE(manager.Kept) << "the manager got no text";
    EXPECT_EQ(manager.Text, CopiedText);
}

// The program of the test above: a window, text put on the clipboard, the end.
TEST(DesktopClipboardChild, CopyAndEnd) {
    if (!std::getenv(ClipboardChildVariable))
        GTEST_SKIP() << "only as the child of the clipboard test";
    AnsiString why;
    std::unique_ptr<TDisplay> display = OpenDesktopDisplay(why);
    ASSERT_TRUE(display) << why;
    Application->Initialize();
    auto *form = new TForm(Application);
    form->SetCaption("Copier");
    form->SetBounds(100, 100, 200, 120);
    form->Show();
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        display->WaitForEvents(10);
    }
    display->SetClipboardText(CopiedText);
    EXPECT_EQ(display->ClipboardText(), CopiedText);
    delete form;
    ui::ResetWindowManager();
    display.reset();
}

// A Paste command asks at every idle moment whether there is text to paste. Another program's
// clipboard is fetched for the answer once for each change the server tells of, not at every ask: a
// large one crossed the server at every move of the pointer, and one that does not answer held the
// program a second each time. What a paste brings is fetched afresh.
TEST_F(DesktopSession, AnotherProgramsClipboardIsFetchedOnceForEachChange) {
    const auto [form, edit, paste] = ShowPaster();
    ASSERT_NE(form, nullptr);
    auto asksSettle = [&](const xtest::TClipboardOwner &Owner) {
        int seen = -1;
        // Nothing more asked while the loop goes round and the command is updated again and again.
        Pump([&] {
            paste->Update();
            const bool still = Owner.Asks() == seen;
            seen = Owner.Asks();
            return still && seen > 0;
        });
        for (int i = 0; i < 20; ++i) {
            Pump([] { return false; }, 5);
            paste->Update();
        }
        return Owner.Asks();
    };
    {
        xtest::TClipboardOwner owner(Session->Name(), "from another program");
        ASSERT_TRUE(owner.Owns());
        ASSERT_TRUE(Pump([&] { return paste->Update(), paste->Enabled(); })) << "the text was not seen";
        const int asks = asksSettle(owner);
        EXPECT_LE(asks, 2) << "the owner was asked at every update";
        EXPECT_TRUE(paste->Enabled());
        EXPECT_TRUE(Display->ClipboardHasText());
        EXPECT_EQ(owner.Asks(), asks);
        // A paste fetches the text itself.
        edit->SetText("");
        EXPECT_TRUE(paste->Execute());
        EXPECT_EQ(edit->Text(), "from another program");
        EXPECT_GT(owner.Asks(), asks);
        // A new owner is a change: its empty clipboard leaves nothing to paste.
        xtest::TClipboardOwner empty(Session->Name(), "");
        ASSERT_TRUE(empty.Owns());
        EXPECT_TRUE(Pump([&] { return paste->Update(), !paste->Enabled(); })) << "the change was not seen";
        EXPECT_LE(asksSettle(empty), 2);
        EXPECT_FALSE(Display->ClipboardHasText());
    }
    // Owners gone: the text is what the root window's cut buffer holds, and a change of it is seen.
    Session->SetCutBuffer("cut buffer text");
    EXPECT_TRUE(Pump([&] { return Display->ClipboardHasText(); })) << "the cut buffer was not seen";
    Session->SetCutBuffer(nullptr);
    EXPECT_TRUE(Pump([&] { return !Display->ClipboardHasText(); })) << "the emptied cut buffer was not seen";
    // What the program copies itself is there at once.
    SetClipboardText("our own");
    EXPECT_TRUE(Display->ClipboardHasText());
    EXPECT_EQ(Display->ClipboardText(), "our own");
    delete form;
}

// Programs hand a large text over in pieces; only the first came through, and it names no text: a
// paste of anything past about a megabyte copied in another program did nothing.
TEST_F(DesktopSession, AnotherProgramsLargeClipboardPastesWhole) {
    const auto [form, edit, paste] = ShowPaster();
    ASSERT_NE(form, nullptr);
    std::string large;
    while (large.size() < (3u << 20))
        large += "caf\u00e9 \u65e5\u672c " + std::to_string(large.size()) + " ";
    xtest::TClipboardOwner owner(Session->Name(), large, {64 << 10});
    ASSERT_TRUE(owner.Owns());
    ASSERT_TRUE(Pump([&] { return paste->Update(), paste->Enabled(); })) << "the text was not seen";
    edit->SetText("");
    EXPECT_TRUE(paste->Execute());
    EXPECT_EQ(edit->Text().size(), large.size());
    EXPECT_TRUE(edit->Text() == large);
    delete form;
}

TEST_F(DesktopSession, WindowFirstAppearsWithItsPaintedFrame) {
    auto *form = new TForm(Application);
    form->SetCaption("Fresh");
    form->SetBounds(120, 90, 320, 200);
    auto *label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(20, 20, 200, 24);
    label->SetCaption("Painted before shown");
    // Looked at after every step of the loop: the first time the window is on the screen, the
    // screen shows what the program painted, never an empty or see-through window.
    int seenAmiss = -1;
    auto look = [&] {
        if (seenAmiss < 0 && Session->Find("Fresh").Mapped)
            seenAmiss = PixelsAmiss(form->Handle());
        return seenAmiss >= 0;
    };
    form->Show();
    look();
    ASSERT_TRUE(WaitUntil([&] {
        Application->ProcessMessages();
        if (look())
            return true;
        Display->WaitForEvents(5);
        return look();
    })) << "the window never showed";
    EXPECT_EQ(seenAmiss, 0) << "pixels of the first frame on the screen differ from the painted window";
}

// This process's shared-memory segments (the windows' images), by id: their sizes in bytes.
std::map<long, long long> OwnSegments() {
    std::map<long, long long> own;
    std::ifstream list("/proc/sysvipc/shm");
    std::string line;
    std::getline(list, line); // the column names
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, perms = 0, creator = 0;
        long long size = 0;
        if (fields >> key >> id >> perms >> size >> creator && creator == getpid())
            own[id] = size;
    }
    return own;
}

std::map<long, long long> Added(const std::map<long, long long> &Before, const std::map<long, long long> &After) {
    std::map<long, long long> added;
    for (const auto &[id, size] : After)
        if (!Before.contains(id))
            added[id] = size;
    return added;
}

// A session of its own: the images kept from windows of other tests would serve this one's.
class DesktopImages : public DesktopSession {
  protected:
    static void SetUpTestSuite() {
        StartSessionWithDisplay(ScratchFolder(std::string(TEST_BINARY_DIR) + "/desktop_images"));
    }
};

// A window the user cannot resize has an image of its own size, not the screen's; code that makes
// it larger gets a larger one; once it is gone its image serves the next window, which shows its
// own pixels, not the last one's. A window the user can resize still spans the screen.
TEST_F(DesktopImages, FixedWindowsHaveImagesOfTheirSizeWhichTheNextWindowTakesOver) {
    const auto before = OwnSegments();
    TForm *box = ShowForm("Fixed", Bounds(100, 100, 300, 200), bsDialog);
    Place<TLabel>(box, Bounds(10, 10, 200, 20))->SetCaption("First box");
    ASSERT_TRUE(Pump([&] { return PixelsAmiss(box->Handle()) == 0; })) << "the box never showed its pixels";
    auto made = Added(before, OwnSegments());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.begin()->second, 4ll * box->ClientWidth() * box->ClientHeight());

    box->SetBounds(100, 100, 460, 330);
    ASSERT_TRUE(Pump([&] {
        return XRectOf("Fixed").Width() == box->ClientWidth() && PixelsAmiss(box->Handle()) == 0;
    })) << "the larger box never showed its pixels";
    const auto grown = OwnSegments();
    made = Added(before, grown);
    ASSERT_FALSE(made.empty());
    EXPECT_GE(made.rbegin()->second, 4ll * box->ClientWidth() * box->ClientHeight());

    delete box;
    Pump([] { return false; }, 100);
    TForm *next = ShowForm("Next", Bounds(140, 120, 280, 180), bsDialog);
    next->SetColor(clYellow);
    Place<TLabel>(next, Bounds(20, 30, 200, 20))->SetCaption("Second box");
    EXPECT_TRUE(Pump([&] { return PixelsAmiss(next->Handle()) == 0; })) << "the next box shows other pixels";
    EXPECT_TRUE(Added(grown, OwnSegments()).empty()) << "the next box made an image of its own";
    delete next;

    const auto fixedOnes = OwnSegments();
    TForm *sizeable = ShowForm("Sizeable", Bounds(60, 60, 300, 200));
    ASSERT_TRUE(Pump([&] { return PixelsAmiss(sizeable->Handle()) == 0; }));
    made = Added(fixedOnes, OwnSegments());
    ASSERT_EQ(made.size(), 1u);
    const TRect screen = Display->Monitors().front().Bounds;
    EXPECT_EQ(made.begin()->second, 4ll * screen.Width() * screen.Height());
    delete sizeable;
}

// A window the user can resize goes before its image was warm, and the memory that described it is
// used again for other things; the next such window takes the image over and shows its pixels
// through it, warming included, with no request the server refuses (which would end the program).
TEST_F(DesktopImages, AnImageTakenOverServesItsNewWindowAfterTheOldOnesMemoryIsReused) {
    xtest::TServerErrors errors;
    TForm *went = ShowForm("Went", Bounds(60, 60, 300, 200));
    ASSERT_TRUE(Pump([&] { return PixelsAmiss(went->Handle()) == 0; }));
    delete went;
    std::vector<std::unique_ptr<char[]>> reused;
    for (std::size_t size = 16; size <= 2048; size += 16)
        for (int i = 0; i < 32; ++i) {
            reused.emplace_back(new char[size]);
            std::memset(reused.back().get(), 0, size);
        }
    TForm *next = ShowForm("Took over", Bounds(80, 80, 320, 220));
    next->SetColor(clYellow);
    Place<TLabel>(next, Bounds(20, 30, 200, 20))->SetCaption("Taken over");
    EXPECT_TRUE(Pump([&] { return PixelsAmiss(next->Handle()) == 0; })) << "the window shows other pixels";
    for (int i = 0; i < 10; ++i) // quiet moments, in which the server's side of the image is warmed
        Display->WaitForEvents(100);
    next->SetBounds(80, 80, 420, 300);
    EXPECT_TRUE(Pump([&] {
        return XRectOf("Took over").Width() == next->ClientWidth() && PixelsAmiss(next->Handle()) == 0;
    })) << "the resized window shows other pixels";
    delete next;
    for (const std::string &e : errors.Seen())
        EXPECT_EQ(e.rfind("BadShmSeg", 0), std::string::npos) << e;
}

} // namespace

// Another program drags files over one of our windows: the window says it takes drops through our
// own connection, and the drop reaches the program's drop target on the UI thread.
TEST_F(DesktopSession, OtherProgramsDropOntoTheProgramsWindows) {
    TForm *form = ShowForm("Drop", Bounds(200, 150, 300, 200));
    const xtest::XWindowId client = ClientOf("Drop");
    EXPECT_EQ(Session->PropertyLength(client, "XdndAware"), 1u);
    EXPECT_EQ(Session->PropertyLength(client, "XdndProxy"), 1u);
    xtest::TRecordingDropTarget sink;
    sink.Answer = sink.Performs = TDropAction::Move;
    SetForeignDropTarget(&sink);
    TXdndEngine other(Session->Name().c_str());
    std::optional<TDropAction> finished;
    TOutgoingDrag drag;
    drag.Paths = {"/tmp/a file", "/tmp/b"};
    drag.Finished = [&](TDropAction A) { finished = A; };
    const TPoint at = CentreOf(form);
    // What the other program sends while the loop sleeps ends the wait by itself.
    ASSERT_TRUE(Settle(client));
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.DragTo(at, drag, TDropAction::Move);
    });
    EXPECT_LT(WaitMs(-1, client), 1000);
    sender.join();
    ASSERT_TRUE(Pump([&] {
        other.Pump();
        return other.DragTo(at, drag, TDropAction::Move) == TDropAction::Move;
    }));
    EXPECT_EQ(sink.Over, at);
    ASSERT_TRUE(other.Drop());
    ASSERT_TRUE(Pump([&] {
        other.Pump();
        return finished.has_value();
    }));
    EXPECT_EQ(*finished, TDropAction::Move);
    EXPECT_EQ(sink.Dropped, drag.Paths);
    SetForeignDropTarget(nullptr);
}

// A button held down in a window keeps the pointer with the program outside its windows (a drag
// may go on into another program), and its release out there reaches the window it began in.
TEST_F(DesktopSession, HeldButtonFollowsThePointerOutsideTheWindows) {
    TForm *form = ShowForm("Held", Bounds(100, 100, 300, 200));
    std::vector<TPoint> moves;
    std::optional<TPoint> released;
    bool pressed = false;
    TPoint pressedAt{};
    form->OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int X, int Y) {
        pressed = true;
        pressedAt = form->ClientToScreen({X, Y});
    };
    form->OnMouseMove = [&](TObject *, TShiftState, int X, int Y) { moves.push_back(form->ClientToScreen({X, Y})); };
    form->OnMouseUp = [&](TObject *, TMouseButton, TShiftState, int X, int Y) {
        released = form->ClientToScreen({X, Y});
    };
    const TPoint inside = CentreOf(form);
    const TPoint far{700, 600};
    // The keyboard is with another program, as under a desktop that does not hand it over on a
    // click: SDL then keeps the pointer within the window.
    const xtest::XWindowId other = Session->OpenForeignWindow("Other", Bounds(600, 100, 200, 100));
    ASSERT_TRUE(Pump([&] {
        Session->Focus(other);
        return Session->KeyboardFocus() == other;
    }));
    ASSERT_TRUE(Session->Xdotool({"mousemove", std::to_string(inside.x), std::to_string(inside.y), "mousedown", "1"}));
    ASSERT_TRUE(Pump([&] { return pressed; }));
    ASSERT_TRUE(
        Session->Xdotool({"mousemove", "650", "560", "mousemove", std::to_string(far.x), std::to_string(far.y)}));
    ASSERT_TRUE(Pump([&] { return !moves.empty() && moves.back() == far; })) << moves.size();
    ASSERT_TRUE(Session->Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(Pump([&] { return released.has_value(); }));
    EXPECT_EQ(*released, far);
    // The release out there was heard by the window system too: the next click in the window counts.
    pressed = false;
    released.reset();
    ASSERT_TRUE(Session->Xdotool({"mousemove", std::to_string(inside.x), std::to_string(inside.y), "click", "1"}));
    EXPECT_TRUE(Pump([&] { return pressed && released.has_value(); }));
    EXPECT_EQ(pressedAt, inside) << "the press is where it happened";
    Session->CloseForeignWindow(other);
}
