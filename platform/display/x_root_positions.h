// Where the program's top-level windows are on the screen, kept from the server's events as they are
// read. A real notice of a window's new size or place gives the place within its parent, and SDL
// answers each by asking the server twice (the window tree, then the place on the screen), a wait
// behind whatever the window manager has the server do meanwhile, at every step of a resize. Once
// the parent's own place is known, the notice is made to say the place on the screen, as a window
// manager's synthetic notice does, and SDL asks nothing: a window in the root is where its notice
// says; a window in a frame of the manager's lies at the frame's place plus its place in the frame,
// and the frame's moves (followed through its own notices) become notices of the window's new place.
// Frames inside other frames are left to SDL's questions.
#pragma once

#include <map>
#include <utility>
#include <vector>

union _XEvent;
struct _XDisplay;

namespace xroot {

class TRootPositions {
  public:
    // A window of ours, Root's child when made (as SDL makes its windows).
    void Track(unsigned long Window, unsigned long Root);
    void Forget(unsigned long Window);
    // Each event as read, before it queues; it may be changed. False: nobody has a use for it (a
    // frame's notice that leaves the window inside where it was), and it is dropped.
    bool Mend(_XEvent &Event);
    // Whether frames were met whose place is not known yet.
    bool Unlearned() const { return !FToLearn.empty(); }
    // Asks the server about them and follows their moves from now on. Never while the connection
    // is being read (the events read meanwhile pass through Mend).
    void LearnFrames(_XDisplay *X);
    // What the server told about a frame: whether it is the root's child, and its place there.
    void FrameFound(unsigned long Frame, bool InRoot, int X, int Y, int Border);

  private:
    struct TClient {
        unsigned long Parent = 0;
        int X = 0, Y = 0; // within the parent
        int Width = 0, Height = 0, Border = 0;
        bool Sized = false; // a notice of its size was seen
    };
    struct TFrame {
        unsigned long Client = 0;
        bool Known = false; // the root's child, at X, Y
        int X = 0, Y = 0, Border = 0;
    };
    bool InKnownFrame(const TClient &Client) const;
    std::pair<int, int> OnScreen(const TClient &Client) const;

    unsigned long FRoot = 0;
    std::map<unsigned long, TClient> FClients;
    std::map<unsigned long, TFrame> FFrames;
    std::vector<unsigned long> FToLearn;
};

} // namespace xroot
