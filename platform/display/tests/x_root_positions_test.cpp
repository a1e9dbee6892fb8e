// A window's place on the screen as told to SDL from the server's notices, without asking the server:
// the notices as a window manager's frames and moves produce them.
// gtest first: Xlib's macros (None, Bool) would change its declarations.
#include <gtest/gtest.h>

#include "platform/display/x_root_positions.h"

#include <X11/Xlib.h>

namespace {

constexpr unsigned long Root = 0x100, Window = 0x2000001, Frame = 0x400010, OtherFrame = 0x400020;

XEvent Configure(unsigned long Of, int X, int Y, int Width, int Height, bool Synthetic = false, int Border = 0) {
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = e.xconfigure.window = Of;
    e.xconfigure.x = X;
    e.xconfigure.y = Y;
    e.xconfigure.width = Width;
    e.xconfigure.height = Height;
    e.xconfigure.border_width = Border;
    e.xconfigure.above = 0x777;
    e.xconfigure.send_event = Synthetic;
    return e;
}

XEvent Reparent(unsigned long Of, unsigned long Parent, int X, int Y) {
    XEvent e{};
    e.xreparent.type = ReparentNotify;
    e.xreparent.event = e.xreparent.window = Of;
    e.xreparent.parent = Parent;
    e.xreparent.x = X;
    e.xreparent.y = Y;
    return e;
}

// What SDL is handed for an event: its window, whether it says the place on the screen, where, and
// at which size; Dropped when it does not reach SDL.
struct TTold {
    bool Dropped = false;
    unsigned long Window = 0;
    bool Synthetic = false;
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const TTold &) const = default;
};
std::ostream &operator<<(std::ostream &Out, const TTold &T) {
    if (T.Dropped)
        return Out << "dropped";
    return Out << std::hex << T.Window << std::dec << (T.Synthetic ? " synthetic " : " real ") << T.X << "," << T.Y
               << " " << T.Width << "x" << T.Height;
}

TTold Tell(xroot::TRootPositions &Positions, XEvent E) {
    if (!Positions.Mend(E))
        return {true};
    return {false, E.xconfigure.window, E.xconfigure.send_event != 0, E.xconfigure.x, E.xconfigure.y,
            E.xconfigure.width,         E.xconfigure.height};
}

// A window the manager put into a frame at 300,200 (border 1), 4,22 within it, 400x300.
xroot::TRootPositions Framed() {
    xroot::TRootPositions p;
    p.Track(Window, Root);
    Tell(p, Reparent(Window, Frame, 4, 22));
    EXPECT_TRUE(p.Unlearned());
    p.FrameFound(Frame, true, 300, 200, 1);
    Tell(p, Configure(Window, 4, 22, 400, 300));
    return p;
}

TEST(RootPositions, AWindowInTheRootIsWhereItsNoticeSays) {
    xroot::TRootPositions p;
    p.Track(Window, Root);
    EXPECT_EQ(Tell(p, Configure(Window, 50, 60, 200, 100)), (TTold{false, Window, true, 50, 60, 200, 100}));
    // A window of another program's, and a notice about a child, are left as they are.
    EXPECT_EQ(Tell(p, Configure(0x3000001, 5, 6, 7, 8)), (TTold{false, 0x3000001, false, 5, 6, 7, 8}));
    XEvent child = Configure(Window, 1, 2, 3, 4);
    child.xconfigure.window = 0x2000002;
    EXPECT_FALSE(Tell(p, child).Synthetic);
    EXPECT_FALSE(p.Unlearned());
}

TEST(RootPositions, AWindowInAKnownFrameLiesAtTheFramesPlacePlusItsPlaceInside) {
    xroot::TRootPositions p = Framed();
    // Resized within the frame (a drag of the bottom right corner), then the frame's decorations
    // changed so that it sits elsewhere inside.
    EXPECT_EQ(Tell(p, Configure(Window, 4, 22, 420, 310)), (TTold{false, Window, true, 305, 223, 420, 310}));
    EXPECT_EQ(Tell(p, Configure(Window, 0, 0, 420, 310)), (TTold{false, Window, true, 301, 201, 420, 310}));
    // The manager's own synthetic notice is its word.
    EXPECT_EQ(Tell(p, Configure(Window, 900, 900, 420, 310, true)), (TTold{false, Window, true, 900, 900, 420, 310}));
}

TEST(RootPositions, TheFramesMovesBecomeNoticesOfTheWindowsNewPlace) {
    xroot::TRootPositions p = Framed();
    // A drag of the top left corner: the frame moves and grows, then the window inside grows.
    EXPECT_EQ(Tell(p, Configure(Frame, 280, 190, 428, 332, false, 1)), (TTold{false, Window, true, 285, 213, 400, 300}));
    EXPECT_EQ(Tell(p, Configure(Window, 4, 22, 420, 310)), (TTold{false, Window, true, 285, 213, 420, 310}));
    // The window grown first: the frame's move carries the newest size.
    EXPECT_EQ(Tell(p, Configure(Window, 4, 22, 440, 320)), (TTold{false, Window, true, 285, 213, 440, 320}));
    EXPECT_EQ(Tell(p, Configure(Frame, 260, 180, 448, 342, false, 1)), (TTold{false, Window, true, 265, 203, 440, 320}));
    // A frame resized or restacked in its place changes nothing for the window.
    EXPECT_TRUE(Tell(p, Configure(Frame, 260, 180, 500, 400, false, 1)).Dropped);
    // The size of a synthetic notice is the window's newest too.
    Tell(p, Configure(Window, 265, 203, 450, 330, true));
    EXPECT_EQ(Tell(p, Configure(Frame, 10, 20, 448, 342, false, 1)), (TTold{false, Window, true, 15, 43, 450, 330}));
}

TEST(RootPositions, UntilTheFramesPlaceIsKnownSdlAsksTheServer) {
    xroot::TRootPositions p;
    p.Track(Window, Root);
    Tell(p, Reparent(Window, Frame, 4, 22));
    EXPECT_EQ(Tell(p, Configure(Window, 4, 22, 400, 300)), (TTold{false, Window, false, 4, 22, 400, 300}));
    EXPECT_EQ(Tell(p, Configure(Frame, 30, 40, 408, 326)), (TTold{false, Frame, false, 30, 40, 408, 326}));
    // A frame inside another window (a manager's nested frames) stays unknown.
    p.FrameFound(Frame, false, 0, 0, 0);
    EXPECT_EQ(Tell(p, Configure(Window, 4, 22, 410, 300)), (TTold{false, Window, false, 4, 22, 410, 300}));
    EXPECT_EQ(Tell(p, Configure(Frame, 30, 40, 418, 326)), (TTold{false, Frame, false, 30, 40, 418, 326}));
    // The frame itself reparented: learned again, and nothing is told from it meanwhile.
    p.FrameFound(Frame, true, 30, 40, 0);
    Tell(p, Reparent(Frame, 0x500000, 0, 0));
    EXPECT_TRUE(p.Unlearned());
    EXPECT_FALSE(Tell(p, Configure(Window, 4, 22, 420, 300)).Synthetic);
}

TEST(RootPositions, AWindowTakenOutOfItsFrameFollowsItsNewParent) {
    xroot::TRootPositions p = Framed();
    // Withdrawn by the manager, back into the root: its notices say the screen again, and the old
    // frame's are no longer its own.
    Tell(p, Reparent(Window, Root, 305, 223));
    EXPECT_EQ(Tell(p, Configure(Window, 305, 223, 400, 300)), (TTold{false, Window, true, 305, 223, 400, 300}));
    EXPECT_EQ(Tell(p, Configure(Frame, 0, 0, 10, 10)), (TTold{false, Frame, false, 0, 0, 10, 10}));
    // Into another frame while the first was being learned: what the server says of the first
    // comes too late to count.
    Tell(p, Reparent(Window, Frame, 4, 22));
    Tell(p, Reparent(Window, OtherFrame, 2, 2));
    p.FrameFound(Frame, true, 300, 200, 1);
    EXPECT_FALSE(Tell(p, Configure(Window, 2, 2, 400, 300)).Synthetic);
    p.FrameFound(OtherFrame, true, 50, 50, 0);
    EXPECT_EQ(Tell(p, Configure(Window, 2, 2, 400, 300)), (TTold{false, Window, true, 52, 52, 400, 300}));
    // Forgotten (destroyed): nothing of it is mended any more.
    p.Forget(Window);
    EXPECT_FALSE(Tell(p, Configure(Window, 2, 2, 400, 300)).Synthetic);
    EXPECT_FALSE(Tell(p, Configure(OtherFrame, 9, 9, 400, 300)).Synthetic);
}

} // namespace
