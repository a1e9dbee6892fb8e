#include "platform/display/x_root_positions.h"

#include <X11/Xlib.h>

#include <tuple>
#include <utility>

namespace xroot {

void TRootPositions::Track(unsigned long Window, unsigned long Root) {
    FRoot = Root;
    FClients[Window] = {Root};
}

void TRootPositions::Forget(unsigned long Window) {
    auto it = FClients.find(Window);
    if (it == FClients.end())
        return;
    auto frame = FFrames.find(it->second.Parent);
    if (frame != FFrames.end() && frame->second.Client == Window)
        FFrames.erase(frame);
    FClients.erase(it);
}

bool TRootPositions::InKnownFrame(const TClient &Client) const {
    auto frame = FFrames.find(Client.Parent);
    return frame != FFrames.end() && frame->second.Known;
}

// The outer corner of the window (its border included) on the screen, as the window manager's
// notices and SDL's own question give it.
std::pair<int, int> TRootPositions::OnScreen(const TClient &Client) const {
    if (Client.Parent == FRoot)
        return {Client.X, Client.Y};
    const TFrame &frame = FFrames.at(Client.Parent);
    return {frame.X + frame.Border + Client.X, frame.Y + frame.Border + Client.Y};
}

bool TRootPositions::Mend(XEvent &Event) {
    if (Event.type == ReparentNotify) {
        const XReparentEvent &r = Event.xreparent;
        if (r.event != r.window)
            return true;
        if (auto client = FClients.find(r.window); client != FClients.end()) {
            if (auto old = FFrames.find(client->second.Parent); old != FFrames.end() && old->second.Client == r.window)
                FFrames.erase(old);
            client->second.Parent = r.parent;
            client->second.X = r.x;
            client->second.Y = r.y;
            if (r.parent != FRoot) {
                FFrames[r.parent] = {r.window};
                FToLearn.push_back(r.parent);
            }
        } else if (auto frame = FFrames.find(r.window); frame != FFrames.end()) {
            // The frame went into another window: its place is learned again.
            frame->second.Known = false;
            FToLearn.push_back(r.window);
        }
        return true;
    }
    if (Event.type != ConfigureNotify)
        return true;
    XConfigureEvent &c = Event.xconfigure;
    if (c.event != c.window)
        return true;
    if (auto it = FClients.find(c.window); it != FClients.end()) {
        TClient &client = it->second;
        client.Width = c.width;
        client.Height = c.height;
        client.Border = c.border_width;
        client.Sized = true;
        // A synthetic notice gives the place on the screen already.
        if (c.send_event)
            return true;
        client.X = c.x;
        client.Y = c.y;
        if (client.Parent != FRoot && !InKnownFrame(client))
            return true;
        std::tie(c.x, c.y) = OnScreen(client);
        c.send_event = True;
        return true;
    }
    auto it = FFrames.find(c.window);
    if (it == FFrames.end() || !it->second.Known || c.send_event)
        return true;
    TFrame &frame = it->second;
    const bool moved = c.x != frame.X || c.y != frame.Y || c.border_width != frame.Border;
    frame.X = c.x;
    frame.Y = c.y;
    frame.Border = c.border_width;
    auto client = FClients.find(frame.Client);
    if (client == FClients.end() || client->second.Parent != c.window || !client->second.Sized)
        return true;
    if (!moved)
        return false;
    // The window moved with its frame: told as the manager's notice of its new place would be.
    const TClient &inside = client->second;
    c.event = c.window = frame.Client;
    std::tie(c.x, c.y) = OnScreen(inside);
    c.width = inside.Width;
    c.height = inside.Height;
    c.border_width = inside.Border;
    c.above = None;
    c.override_redirect = False;
    c.send_event = True;
    return true;
}

void TRootPositions::FrameFound(unsigned long Frame, bool InRoot, int X, int Y, int Border) {
    auto it = FFrames.find(Frame);
    if (it == FFrames.end())
        return;
    it->second.Known = InRoot;
    it->second.X = X;
    it->second.Y = Y;
    it->second.Border = Border;
}

void TRootPositions::LearnFrames(Display *X) {
    for (unsigned long frame : std::exchange(FToLearn, {})) {
        if (!FFrames.contains(frame))
            continue;
        ::Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        const bool listed = XQueryTree(X, frame, &root, &parent, &children, &count) != 0;
        if (children)
            XFree(children);
        if (!listed || parent != FRoot) {
            FrameFound(frame, false, 0, 0, 0);
            continue;
        }
        // Its moves from now on come as notices; its place now is asked after that, so that none
        // falls in between. A frame gone meanwhile answers nothing (its error is passed over).
        XSelectInput(X, frame, StructureNotifyMask);
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        const bool placed = XGetGeometry(X, frame, &root, &x, &y, &width, &height, &border, &depth) != 0;
        FrameFound(frame, placed, x, y, int(border));
    }
}

} // namespace xroot
