#include "platform/display/xdnd_engine.h"

#include "platform/display/x_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// Xlib's macros would clash with the program's names.
constexpr unsigned long XNone = None;
#undef None
#undef Status

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr long Version = 5;
// A type of our own for the items as an id-list array.
constexpr const char *IdListType = "application/x-item-id-list-array";

using TClock = std::chrono::steady_clock;


} // namespace

struct TXdndEngine::TImpl {
    Display *X = nullptr;
    ::Window Own = 0;
    Atom AtAware, AtProxy, AtEnter, AtPosition, AtStatus, AtLeaveMsg, AtDropMsg, AtFinished, AtSelection, AtTypeList,
        AtActionCopy, AtActionMove, AtActionAsk, AtUriList, AtIdList, AtTargets, AtIncr, AtPayload;

    // --- source ---
    TOutgoingDrag Offer;
    ::Window Target = 0, TargetProxy = 0;
    long TargetVersion = 0;
    bool AwaitingStatus = false, Accepted = false, DropWaitsForStatus = false, DropSent = false;
    TDropAction Answer = TDropAction::None, Asked = TDropAction::Copy;
    std::optional<TPoint> PendingPosition;
    TPoint Last{};
    Time Stamp = CurrentTime;
    // The keyboard is ours while the drag is outside (for Escape); taken once per stint.
    bool Grabbed = false, GrabTried = false;
    std::optional<TClock::time_point> FinishDeadline;

    // --- target ---
    ::Window Source = 0, OverWindow = 0;
    long SourceVersion = 0;
    bool SourceOffersUris = false, Entered = false;
    TPoint Point{};
    TDropAction Proposed = TDropAction::None, Answered = TDropAction::None;
    std::optional<TClock::time_point> DataDeadline;
    // Cleared when the engine goes, so that a late answer from a drop menu sends nothing.
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

    Atom Intern(const char *Name) { return XInternAtom(X, Name, False); }
    Atom ActionAtom(TDropAction A) const {
        switch (A) {
        case TDropAction::Copy:
            return AtActionCopy;
        case TDropAction::Move:
            return AtActionMove;
        case TDropAction::Ask:
            return AtActionAsk;
        default:
            return XNone;
        }
    }
    TDropAction ActionOf(Atom A) const {
        if (A == AtActionCopy)
            return TDropAction::Copy;
        if (A == AtActionMove)
            return TDropAction::Move;
        if (A == AtActionAsk)
            return TDropAction::Ask;
        return TDropAction::None;
    }

    void Send(::Window To, ::Window About, Atom Type, long L0, long L1, long L2, long L3, long L4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = X;
        e.xclient.window = About;
        e.xclient.message_type = Type;
        e.xclient.format = 32;
        long *l = e.xclient.data.l;
        l[0] = L0, l[1] = L1, l[2] = L2, l[3] = L3, l[4] = L4;
        XSendEvent(X, To, False, NoEventMask, &e);
        XFlush(X);
    }

    // A window property of 32-bit items; empty when absent.
    std::vector<unsigned long> Longs(::Window W, Atom Property, Atom Type) {
        Atom type = XNone;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        std::vector<unsigned long> out;
        if (XGetWindowProperty(X, W, Property, 0, 64, False, Type, &type, &format, &count, &after, &data) == Success &&
            data && type == Type && format == 32)
            out.assign(reinterpret_cast<unsigned long *>(data), reinterpret_cast<unsigned long *>(data) + count);
        if (data)
            XFree(data);
        return out;
    }

    // The server's time now, from a property change of our own.
    Time ServerTime() {
        XChangeProperty(X, Own, AtPayload, XA_ATOM, 32, PropModeAppend, nullptr, 0);
        XEvent e;
        XIfEvent(
            X, &e,
            [](Display *, XEvent *E, XPointer Self) {
                return Bool(E->type == PropertyNotify && E->xproperty.window == reinterpret_cast<TImpl *>(Self)->Own);
            },
            reinterpret_cast<XPointer>(this));
        return e.xproperty.time;
    }

    std::vector<unsigned long> WindowsAt(TPoint Root) {
        std::vector<unsigned long> chain;
        const ::Window root = DefaultRootWindow(X);
        ::Window w = root;
        for (int depth = 0; depth < 32; ++depth) {
            int x = 0, y = 0;
            ::Window child = 0;
            if (!XTranslateCoordinates(X, root, w, Root.x, Root.y, &x, &y, &child) || !child)
                break;
            chain.push_back(w = child);
        }
        return chain;
    }

    // The drop-aware window under a root point, the window its messages go to, and its version;
    // nothing when there is none.
    struct TFound {
        ::Window Window = 0, SendTo = 0;
        long Version = 0;
    };
    TFound FindTarget(TPoint Root) {
        for (const ::Window w : WindowsAt(Root)) {
            ::Window sendTo = w;
            std::vector<unsigned long> proxy = Longs(w, AtProxy, XA_WINDOW);
            // A proxy counts only when it names itself as its own proxy.
            if (!proxy.empty()) {
                std::vector<unsigned long> self = Longs(proxy[0], AtProxy, XA_WINDOW);
                if (!self.empty() && self[0] == proxy[0])
                    sendTo = proxy[0];
            }
            std::vector<unsigned long> aware = Longs(sendTo, AtAware, XA_ATOM);
            if (aware.empty() && sendTo != w)
                aware = Longs(w, AtAware, XA_ATOM);
            if (!aware.empty())
                return aware[0] >= 3 ? TFound{w, sendTo, long(std::min<unsigned long>(aware[0], Version))} : TFound{};
        }
        return {};
    }

    // Another client holding the keyboard leaves the drag without Escape, nothing worse.
    void GrabKeyboard() {
        if (GrabTried)
            return;
        GrabTried = true;
        Grabbed = XGrabKeyboard(X, DefaultRootWindow(X), False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                  GrabSuccess;
    }
    void ReleaseKeyboard() {
        if (Grabbed) {
            XUngrabKeyboard(X, CurrentTime);
            XFlush(X);
        }
        Grabbed = GrabTried = false;
    }

    void SendPosition(TPoint Root) {
        Send(TargetProxy, Target, AtPosition, long(Own), 0, (long(Root.x) << 16) | (Root.y & 0xFFFF), long(Stamp),
             long(ActionAtom(Asked)));
        AwaitingStatus = true;
        PendingPosition.reset();
    }
    void SendLeave() {
        if (Target)
            Send(TargetProxy, Target, AtLeaveMsg, long(Own), 0, 0, 0, 0);
        ResetSource();
    }
    void ResetSource() {
        Target = TargetProxy = 0;
        AwaitingStatus = Accepted = DropWaitsForStatus = DropSent = false;
        Answer = TDropAction::None;
        PendingPosition.reset();
        FinishDeadline.reset();
    }
    void SendDrop(std::chrono::milliseconds Timeout) {
        Send(TargetProxy, Target, AtDropMsg, long(Own), 0, long(Stamp), 0, 0);
        DropSent = true;
        DropWaitsForStatus = false;
        FinishDeadline = TClock::now() + Timeout;
    }
    void Finish(TDropAction Performed) {
        std::function<void(TDropAction)> finished = std::move(Offer.Finished);
        Offer = {};
        ResetSource();
        if (finished)
            finished(Performed);
    }

    // --- target ---
    void ResetTarget() {
        Source = OverWindow = 0;
        Entered = SourceOffersUris = false;
        Answered = TDropAction::None;
        DataDeadline.reset();
    }
    void SendFinished(::Window To, ::Window About, long ToVersion, TDropAction Performed) {
        const bool accepted = Performed != TDropAction::None;
        Send(To, To, AtFinished, long(About), ToVersion >= 5 && accepted ? 1 : 0,
             ToVersion >= 5 ? long(ActionAtom(Performed)) : 0, 0, 0);
    }
};

TXdndEngine::TXdndEngine(const char *DisplayName) : FImpl(std::make_unique<TImpl>()) {
    TImpl &m = *FImpl;
    m.X = XOpenDisplay(DisplayName);
    if (!m.X)
        return;
    // Errors on this connection come from windows of other programs that went away; they end nothing.
    xerrors::PassOverErrorsOf(m.X);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.event_mask = PropertyChangeMask;
    m.Own = XCreateWindow(m.X, DefaultRootWindow(m.X), -100, -100, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                          CWOverrideRedirect | CWEventMask, &a);
    m.AtAware = m.Intern("XdndAware");
    m.AtProxy = m.Intern("XdndProxy");
    m.AtEnter = m.Intern("XdndEnter");
    m.AtPosition = m.Intern("XdndPosition");
    m.AtStatus = m.Intern("XdndStatus");
    m.AtLeaveMsg = m.Intern("XdndLeave");
    m.AtDropMsg = m.Intern("XdndDrop");
    m.AtFinished = m.Intern("XdndFinished");
    m.AtSelection = m.Intern("XdndSelection");
    m.AtTypeList = m.Intern("XdndTypeList");
    m.AtActionCopy = m.Intern("XdndActionCopy");
    m.AtActionMove = m.Intern("XdndActionMove");
    m.AtActionAsk = m.Intern("XdndActionAsk");
    m.AtUriList = m.Intern("text/uri-list");
    m.AtIdList = m.Intern(IdListType);
    m.AtTargets = m.Intern("TARGETS");
    m.AtIncr = m.Intern("INCR");
    m.AtPayload = m.Intern("_DROP_PAYLOAD");
    // The hidden window is its own proxy, as the protocol asks, and says which version it speaks.
    MarkWindow(m.Own);
    XFlush(m.X);
}

TXdndEngine::~TXdndEngine() {
    TImpl &m = *FImpl;
    *m.Alive = false;
    if (!m.X)
        return;
    m.ReleaseKeyboard();
    if (m.Target)
        m.SendLeave();
    XDestroyWindow(m.X, m.Own);
    XCloseDisplay(m.X);
    xerrors::StopPassingOverErrorsOf(m.X);
}

bool TXdndEngine::Ok() const { return FImpl->X != nullptr; }

int TXdndEngine::Fd() const { return FImpl->X ? ConnectionNumber(FImpl->X) : -1; }

unsigned long TXdndEngine::Window() const { return FImpl->Own; }

void TXdndEngine::MarkWindow(unsigned long TopLevel) {
    TImpl &m = *FImpl;
    if (!m.X)
        return;
    const long version = Version;
    const ::Window proxy = m.Own;
    XChangeProperty(m.X, TopLevel, m.AtAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&version), 1);
    XChangeProperty(m.X, TopLevel, m.AtProxy, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&proxy), 1);
    XFlush(m.X);
}

int TXdndEngine::NextTimeoutMs() const {
    std::optional<TClock::time_point> next = FImpl->FinishDeadline;
    if (FImpl->DataDeadline && (!next || *FImpl->DataDeadline < *next))
        next = FImpl->DataDeadline;
    if (!next)
        return -1;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*next - TClock::now()).count();
    return int(std::clamp<long long>(ms + 1, 0, 1 << 30));
}

bool TXdndEngine::QueryPointer(TPoint &Root, unsigned &Buttons, unsigned &Keys) const {
    Display *x = FImpl->X;
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!x || !XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rx, &ry, &wx, &wy, &mask))
        return false;
    Root = {rx, ry};
    Buttons = (mask & Button1Mask ? 1u : 0u) | (mask & Button2Mask ? 2u : 0u) | (mask & Button3Mask ? 4u : 0u);
    Keys = (mask & ShiftMask ? ShiftKey : 0u) | (mask & ControlMask ? CtrlKey : 0u);
    return true;
}

std::vector<unsigned long> TXdndEngine::WindowsAt(TPoint Root) const {
    return FImpl->X ? FImpl->WindowsAt(Root) : std::vector<unsigned long>{};
}

bool TXdndEngine::AwaitingFinish() const { return FImpl->DropSent || FImpl->DropWaitsForStatus; }

TDropAction TXdndEngine::DragTo(TPoint Root, const TOutgoingDrag &Drag, TDropAction Action) {
    TImpl &m = *FImpl;
    if (!m.X || AwaitingFinish())
        return TDropAction::None;
    m.Offer = Drag;
    m.Asked = Action;
    m.Last = Root;
    m.GrabKeyboard();
    const TImpl::TFound found = m.FindTarget(Root);
    // Our own windows are the program's business, not the protocol's.
    const bool ours = found.SendTo == m.Own;
    if (found.Window != m.Target || ours) {
        m.SendLeave();
        if (!found.Window || ours)
            return TDropAction::None;
        if (XGetSelectionOwner(m.X, m.AtSelection) != m.Own) {
            m.Stamp = m.ServerTime();
            XSetSelectionOwner(m.X, m.AtSelection, m.Own, m.Stamp);
        }
        m.Target = found.Window;
        m.TargetProxy = found.SendTo;
        m.TargetVersion = found.Version;
        const Atom types[] = {m.AtUriList, m.AtIdList};
        XChangeProperty(m.X, m.Own, m.AtTypeList, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(types), 2);
        m.Send(m.TargetProxy, m.Target, m.AtEnter, long(m.Own), m.TargetVersion << 24, long(types[0]), long(types[1]),
               0);
    }
    if (m.AwaitingStatus)
        m.PendingPosition = Root;
    else
        m.SendPosition(Root);
    return m.Answer;
}

bool TXdndEngine::Drop() {
    TImpl &m = *FImpl;
    if (m.X)
        m.ReleaseKeyboard();
    if (!m.Target || AwaitingFinish())
        return false;
    if (m.AwaitingStatus) {
        // The answer to the last position decides; it is on its way.
        m.DropWaitsForStatus = true;
        m.FinishDeadline = TClock::now() + FTimeout;
        return true;
    }
    if (!m.Accepted) {
        m.SendLeave();
        m.Offer = {};
        return false;
    }
    m.SendDrop(FTimeout);
    return true;
}

void TXdndEngine::Leave() {
    TImpl &m = *FImpl;
    if (m.X)
        m.ReleaseKeyboard();
    if (m.X && !AwaitingFinish()) {
        m.SendLeave();
        m.Offer = {};
    }
}

void TXdndEngine::Pump() {
    TImpl &m = *FImpl;
    if (!m.X)
        return;
    while (XPending(m.X)) {
        XEvent e;
        XNextEvent(m.X, &e);
        if (e.type == ClientMessage && e.xclient.format == 32) {
            const long *l = e.xclient.data.l;
            const Atom type = e.xclient.message_type;
            // --- answers to our drag ---
            if (type == m.AtStatus && m.Target && ::Window(l[0]) == m.Target) {
                m.AwaitingStatus = false;
                m.Accepted = (l[1] & 1) != 0;
                m.Answer = m.Accepted ? (m.TargetVersion >= 2 ? m.ActionOf(Atom(l[4])) : TDropAction::Copy)
                                      : TDropAction::None;
                if (m.Accepted && m.Answer == TDropAction::None)
                    m.Answer = TDropAction::Copy;
                if (m.DropWaitsForStatus) {
                    if (m.Accepted) {
                        m.SendDrop(FTimeout);
                    } else {
                        m.SendLeave();
                        m.Finish(TDropAction::None);
                    }
                } else if (m.PendingPosition) {
                    m.SendPosition(*m.PendingPosition);
                }
            } else if (type == m.AtFinished && m.DropSent && ::Window(l[0]) == m.Target) {
                const bool accepted = m.TargetVersion < 5 || (l[1] & 1);
                TDropAction performed = accepted ? m.ActionOf(Atom(l[2])) : TDropAction::None;
                if (accepted && (m.TargetVersion < 5 || performed == TDropAction::None))
                    performed = m.Answer;
                m.Finish(performed);
            }
            // --- another program's drag over our windows ---
            else if (type == m.AtEnter) {
                m.ResetTarget();
                m.Source = ::Window(l[0]);
                m.SourceVersion = (l[1] >> 24) & 0xFF;
                m.OverWindow = e.xclient.window;
                m.Entered = true;
                std::vector<unsigned long> types;
                if (l[1] & 1)
                    types = m.Longs(m.Source, m.AtTypeList, XA_ATOM);
                else
                    types.assign(l + 2, l + 5);
                m.SourceOffersUris = std::find(types.begin(), types.end(), m.AtUriList) != types.end();
            } else if (type == m.AtPosition && m.Entered && ::Window(l[0]) == m.Source) {
                m.Point = {int(short((l[2] >> 16) & 0xFFFF)), int(short(l[2] & 0xFFFF))};
                m.OverWindow = e.xclient.window;
                m.Proposed = m.SourceVersion >= 2 ? m.ActionOf(Atom(l[4])) : TDropAction::Copy;
                TForeignDropTarget *target = FTarget ? FTarget : ForeignDropTarget();
                m.Answered = m.SourceOffersUris && target && m.Proposed != TDropAction::None
                                 ? target->DragOver(m.Point, m.Proposed)
                                 : TDropAction::None;
                // Positions keep coming: the answer depends on the folder under the pointer.
                m.Send(m.Source, m.Source, m.AtStatus, long(m.OverWindow),
                       (m.Answered != TDropAction::None ? 1 : 0) | 2, 0, 0, long(m.ActionAtom(m.Answered)));
            } else if (type == m.AtLeaveMsg && m.Entered && ::Window(l[0]) == m.Source) {
                if (TForeignDropTarget *target = FTarget ? FTarget : ForeignDropTarget())
                    target->DragLeave();
                m.ResetTarget();
            } else if (type == m.AtDropMsg && m.Entered && ::Window(l[0]) == m.Source) {
                if (m.Answered == TDropAction::None) {
                    if (TForeignDropTarget *target = FTarget ? FTarget : ForeignDropTarget())
                        target->DragLeave();
                    m.SendFinished(m.Source, m.OverWindow, m.SourceVersion, TDropAction::None);
                    m.ResetTarget();
                } else {
                    XDeleteProperty(m.X, m.Own, m.AtPayload);
                    XConvertSelection(m.X, m.AtSelection, m.AtUriList, m.AtPayload, m.Own,
                                      m.SourceVersion >= 1 ? Time(l[2]) : CurrentTime);
                    XFlush(m.X);
                    m.DataDeadline = TClock::now() + std::min(FTimeout, std::chrono::milliseconds(10000));
                }
            }
        } else if (e.type == KeyPress && m.Grabbed) {
            // Escape gives the drag up where it is; no other key means anything out there.
            if (XLookupKeysym(&e.xkey, 0) == XK_Escape) {
                m.ReleaseKeyboard();
                m.SendLeave();
                m.Finish(TDropAction::None);
            }
        } else if (e.type == SelectionNotify && e.xselection.requestor == m.Own && m.DataDeadline) {
            // The dropped list: taken only whole and within the size limit.
            std::string text;
            bool whole = false;
            if (e.xselection.property != XNone) {
                Atom type = XNone;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char *data = nullptr;
                if (XGetWindowProperty(m.X, m.Own, m.AtPayload, 0, long(MaxUriListBytes / 4 + 1), True, AnyPropertyType,
                                       &type, &format, &count, &after, &data) == Success &&
                    data && type != m.AtIncr && format == 8 && after == 0 && count <= MaxUriListBytes) {
                    text.assign(reinterpret_cast<char *>(data), count);
                    whole = true;
                }
                if (data)
                    XFree(data);
            }
            const ::Window source = m.Source, over = m.OverWindow;
            const long version = m.SourceVersion;
            const TPoint point = m.Point;
            const TDropAction action = m.Proposed;
            m.ResetTarget();
            TForeignDropTarget *target = FTarget ? FTarget : ForeignDropTarget();
            std::weak_ptr<bool> alive = m.Alive;
            auto done = [this, alive, source, over, version](TDropAction Performed) {
                if (alive.lock() && *alive.lock())
                    FImpl->SendFinished(source, over, version, Performed);
            };
            if (!whole) {
                if (target)
                    target->DragLeave();
                done(TDropAction::None);
            } else {
                DeliverForeignDrop(target, point, action, text, done);
            }
        } else if (e.type == SelectionRequest && e.xselectionrequest.owner == m.Own) {
            const XSelectionRequestEvent &r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = m.X;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            reply.xselection.property = XNone;
            const Atom property = r.property ? r.property : r.target;
            if (r.selection == m.AtSelection && !m.Offer.Paths.empty()) {
                if (r.target == m.AtTargets) {
                    const Atom types[] = {m.AtTargets, m.AtUriList, m.AtIdList};
                    XChangeProperty(m.X, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(types), 3);
                    reply.xselection.property = property;
                } else if (r.target == m.AtUriList || (r.target == m.AtIdList && !m.Offer.IdListBlock.empty())) {
                    const std::string uris = r.target == m.AtUriList ? EncodeUriList(m.Offer.Paths) : std::string();
                    const unsigned char *bytes = r.target == m.AtUriList
                                                     ? reinterpret_cast<const unsigned char *>(uris.data())
                                                     : m.Offer.IdListBlock.data();
                    const size_t size = r.target == m.AtUriList ? uris.size() : m.Offer.IdListBlock.size();
                    // Data too large for one request is not offered piecewise.
                    const size_t room = std::max(XExtendedMaxRequestSize(m.X), XMaxRequestSize(m.X)) * 4 - 1024;
                    if (size <= room) {
                        XChangeProperty(m.X, r.requestor, property, r.target, 8, PropModeReplace, bytes, int(size));
                        reply.xselection.property = property;
                    }
                }
            }
            XSendEvent(m.X, r.requestor, False, NoEventMask, &reply);
            XFlush(m.X);
        }
    }
    const auto now = TClock::now();
    if (m.FinishDeadline && now >= *m.FinishDeadline) {
        // The other program never answered.
        if (m.DropWaitsForStatus)
            m.SendLeave();
        m.Finish(TDropAction::None);
    }
    if (m.DataDeadline && now >= *m.DataDeadline) {
        if (TForeignDropTarget *target = FTarget ? FTarget : ForeignDropTarget())
            target->DragLeave();
        m.SendFinished(m.Source, m.OverWindow, m.SourceVersion, TDropAction::None);
        m.ResetTarget();
    }
}
