#include "platform/display/x_selection.h"

#include "platform/core/sysutils.h"

#include <X11/Xatom.h>

#include <cerrno>
#include <chrono>
#include <poll.h>

namespace xselection {

namespace {

using Clock = std::chrono::steady_clock;

// The next event of type Type for W that Match takes (the others of that type are passed over),
// waiting until Until; false when none came by then.
template <class M> bool NextEvent(Display *X, Window W, int Type, M &&Match, Clock::time_point Until, XEvent &Event) {
    for (;;) {
        while (XCheckTypedWindowEvent(X, W, Type, &Event))
            if (Match(Event))
                return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd ready{ConnectionNumber(X), POLLIN, 0};
        if (poll(&ready, 1, int(left)) < 0 && errno != EINTR)
            return false;
    }
}

struct TValue {
    Atom Type = None;
    int Format = 0;
    std::string Bytes;
};

// Reads the whole of Property and deletes it; the deletion is what asks an owner for the next piece.
bool Take(Display *X, Window W, Atom Property, TValue &Value) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units: all of any text in one reply.
    if (XGetWindowProperty(X, W, Property, 0, 0x1fffffff, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success)
        return false;
    Value.Type = type;
    Value.Format = format;
    if (data) {
        const std::size_t unit = format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long);
        Value.Bytes.assign(reinterpret_cast<const char *>(data), count * unit);
        XFree(data);
    }
    return true;
}

} // namespace

std::optional<std::string> ReadText(Display *X, Atom Selection, int WaitMs) {
    if (XGetSelectionOwner(X, Selection) == None)
        return std::nullopt;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window asker = XCreateWindow(X, DefaultRootWindow(X), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                       CopyFromParent, CWEventMask, &attributes);
    struct TGone {
        Display *X;
        Window W;
        ~TGone() {
            XDestroyWindow(X, W);
            XFlush(X);
        }
    } gone{X, asker};
    const Atom property = XInternAtom(X, "FARROWDEX_SELECTION", False);
    const Atom incr = XInternAtom(X, "INCR", False);
    const auto wait = std::chrono::milliseconds(WaitMs);
    for (const Atom target : {XInternAtom(X, "UTF8_STRING", False), Atom(XA_STRING)}) {
        XConvertSelection(X, Selection, target, property, asker, CurrentTime);
        XEvent event;
        const bool answered = NextEvent(
            X, asker, SelectionNotify, [&](const XEvent &E) { return E.xselection.selection == Selection; },
            Clock::now() + wait, event);
        if (!answered)
            return std::string();
        // The owner has no text of this kind.
        if (event.xselection.property == None)
            continue;
        TValue value;
        if (!Take(X, asker, property, value))
            return std::string();
        std::string text;
        if (value.Type == incr) {
            // The announcement taken, the pieces follow, each once the last is taken; an empty one ends.
            // A notice of a value taken already (the announcement's own) finds nothing there.
            for (;;) {
                const bool more = NextEvent(
                    X, asker, PropertyNotify,
                    [&](const XEvent &E) {
                        return E.xproperty.atom == property && E.xproperty.state == PropertyNewValue;
                    },
                    Clock::now() + wait, event);
                TValue piece;
                if (!more || !Take(X, asker, property, piece))
                    return std::string();
                if (piece.Type == None)
                    continue;
                if (piece.Bytes.empty())
                    break;
                text += piece.Bytes;
            }
        } else if (value.Format == 8) {
            text = std::move(value.Bytes);
        }
        return target == XA_STRING ? Latin1ToUtf8(text) : text;
    }
    return std::string();
}

} // namespace xselection
