// Who is docked where is kept here rather than in every control: a small watcher component hears
// of each client's destruction, so no entry outlives its control, and sites say when they go.
#include "platform/ui/docking.h"

#include "platform/ui/forms.h"
#include "platform/ui/window_manager.h"

#include <cstdlib>
#include <map>
#include <optional>

namespace {

constexpr int DragThreshold = 5; // pixels the mouse moves before a press on a grip becomes a drag

// The window a floating client lives in; it goes when its client leaves it.
class TFloatingDockForm : public TForm {
  public:
    using TForm::TForm;
};

class TDockWatcher : public TComponent {
  public:
    TDockWatcher() : TComponent(nullptr) {}
    struct TEntry {
        IDockSite *Site = nullptr;
        TCustomForm *Float = nullptr;
        std::optional<TWndMethod> Own; // the client's handler while its site follows it
    };
    std::map<const TControl *, TEntry> Clients;
    TControl *DragControl = nullptr;
    TDragDockObject DragObject; // what the client's start-dock handler is given
    TPoint DragFrom{};
    bool DragStarted = false;
    bool SelfDrag = false; // the drag was armed by a press on the control itself (dkDock)

    void Watch(TControl *Client) { Client->FreeNotification(this); }
    void Notification(TComponent *AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation != opRemove)
            return;
        for (auto it = Clients.begin(); it != Clients.end();)
            if (it->first == AComponent || it->second.Float == AComponent) {
                if (it->first == AComponent && it->second.Float)
                    it->second.Float->Release();
                it = Clients.erase(it);
            } else
                ++it;
        if (DragControl == AComponent) {
            DragControl = nullptr;
            SelfDrag = false;
        }
    }
};

TDockWatcher &Watcher() {
    // Controls that outlive it are told to forget it when it goes (TComponent's free notification).
    static TDockWatcher watcher;
    return watcher;
}

void Unfollow(TControl *Client, TDockWatcher::TEntry &Entry) {
    if (Entry.Own) {
        Client->SetWindowProc(*Entry.Own);
        Entry.Own.reset();
    }
}

// Takes Client off its site or out of its floating window, asking the site first.
bool Leave(TControl *Client, TWinControl *NewTarget) {
    auto &clients = Watcher().Clients;
    auto it = clients.find(Client);
    if (it == clients.end())
        return true;
    if (IDockSite *site = it->second.Site) {
        if (!site->AllowUndock(Client, NewTarget))
            return false;
        Unfollow(Client, it->second);
        it->second.Site = nullptr;
        site->RemoveDockClient(Client);
    }
    if (TCustomForm *host = it->second.Float) {
        it->second.Float = nullptr;
        host->Release();
    }
    clients.erase(Client);
    return true;
}

// The client's end-dock event: the site it landed on, or none.
void TellEnded(TControl *Client, TWinControl *Target, TPoint Screen) {
    if (!Client->OnEndDock)
        return;
    const TPoint p = Target ? Target->ScreenToClient(Screen) : Screen;
    Client->OnEndDock(Client, Target, p.x, p.y);
}

} // namespace

bool IDockSite::AskDock(TDragDockObject &Source, TPoint Screen) {
    TWinControl *site = SiteControl();
    const TPoint p = site->ScreenToClient(Screen);
    bool canDock = true;
    TRect influence = Source.DockRect;
    if (OnGetSiteInfo)
        OnGetSiteInfo(site, Source.Control, influence, p, canDock);
    if (!canDock)
        return false;
    bool accept = true;
    if (OnDockOver)
        OnDockOver(site, &Source, p.x, p.y, dsDragMove, accept);
    return accept;
}

void IDockSite::TellDropped(TDragDockObject &Source, TPoint Screen) {
    if (!OnDockDrop)
        return;
    const TPoint p = SiteControl()->ScreenToClient(Screen);
    OnDockDrop(SiteControl(), &Source, p.x, p.y);
}

bool IDockSite::AskUndock(TControl *Client, TWinControl *NewTarget) {
    bool allow = true;
    if (OnUnDock)
        OnUnDock(SiteControl(), Client, NewTarget, allow);
    return allow;
}

namespace docking {

IDockSite *HostDockSite(const TControl *Client) {
    auto &clients = Watcher().Clients;
    auto it = clients.find(Client);
    return it == clients.end() ? nullptr : it->second.Site;
}

TCustomForm *FloatingHost(const TControl *Client) {
    auto &clients = Watcher().Clients;
    auto it = clients.find(Client);
    return it == clients.end() ? nullptr : it->second.Float;
}

bool Floating(const TControl *Client) { return FloatingHost(Client) != nullptr; }

IDockSite *SiteAt(TPoint Screen, const TControl *Client) {
    TControl *c = FindDragTarget(Screen, true);
    // Down to the innermost visible control there, windowed or not, by bounds alone: a site
    // may answer hit tests for its children.
    while (auto *w = dynamic_cast<TWinControl *>(c)) {
        const TPoint p = w->ScreenToClient(Screen);
        TControl *child = nullptr;
        for (int i = w->ControlCount() - 1; i >= 0 && !child; --i)
            if (w->Controls(i)->Visible() && w->Controls(i)->BoundsRect().Contains(p))
                child = w->Controls(i);
        if (!child)
            break;
        c = child;
    }
    for (; c; c = c->Parent()) {
        if (c == Client)
            return nullptr; // never onto itself or into its own children
        auto *site = dynamic_cast<IDockSite *>(c);
        if (site && site->IsDockSite())
            return site;
    }
    return nullptr;
}

bool ManualDock(TControl *Client, IDockSite *Site, TPoint Screen) {
    if (!Client || !Site || !Site->IsDockSite())
        return false;
    if (HostDockSite(Client) == Site)
        return false; // already docked here
    TDragDockObject source;
    source.Control = Client;
    TWinControl *site = Site->SiteControl();
    const TPoint origin = site->ClientToScreen({0, 0});
    source.DockRect = {origin.x, origin.y, origin.x + site->Width(), origin.y + site->Height()};
    if (!Site->AcceptsDock(source, Screen))
        return false;
    if (!Leave(Client, site))
        return false;
    Watcher().Watch(Client);
    Watcher().Clients[Client].Site = Site;
    Site->DockDrop(source, Screen);
    return true;
}

TCustomForm *ManualFloat(TControl *Client, const TRect &ScreenRect) {
    if (!Client)
        return nullptr;
    if (TCustomForm *host = FloatingHost(Client))
        return host;
    if (!Leave(Client, nullptr))
        return nullptr;
    auto *form = new TFloatingDockForm(Application);
    form->SetBorderStyle(bsSizeToolWin);
    form->SetCaption(Client->Caption());
    form->SetBounds(ScreenRect.Left, ScreenRect.Top, ScreenRect.Width(), ScreenRect.Height());
    Client->SetAlign(alClient);
    Client->SetParent(form);
    Client->SetVisible(true);
    Watcher().Watch(Client);
    form->FreeNotification(&Watcher());
    Watcher().Clients[Client].Float = form;
    form->Show();
    return form;
}

void ForgetSite(IDockSite *Site) {
    for (auto &[client, entry] : Watcher().Clients)
        if (entry.Site == Site) {
            Unfollow(const_cast<TControl *>(client), entry);
            entry.Site = nullptr;
        }
}

void FollowClient(TControl *Client, std::function<void(TMessage &)> After) {
    auto it = Watcher().Clients.find(Client);
    if (it == Watcher().Clients.end() || !it->second.Site)
        return;
    Unfollow(Client, it->second);
    TWndMethod own = Client->WindowProc();
    it->second.Own = own;
    Client->SetWindowProc([own, After = std::move(After)](TMessage &Message) {
        own(Message);
        After(Message);
    });
}

void BeginDrag(TControl *Client, TPoint Screen) {
    TDockWatcher &w = Watcher();
    w.DragControl = Client;
    w.DragFrom = Screen;
    w.DragStarted = false;
    w.SelfDrag = false;
    if (Client)
        w.Watch(Client);
}

bool DragPending() { return Watcher().DragControl != nullptr; }
bool Dragging() { return Watcher().DragControl && Watcher().DragStarted; }
TControl *DragClient() { return Watcher().DragControl; }

bool DragMove(TPoint Screen) {
    TDockWatcher &w = Watcher();
    if (!w.DragControl)
        return false;
    if (!w.DragStarted && (std::abs(Screen.x - w.DragFrom.x) >= DragThreshold ||
                           std::abs(Screen.y - w.DragFrom.y) >= DragThreshold)) {
        w.DragStarted = true;
        TControl *client = w.DragControl;
        if (client->OnStartDock) {
            w.DragObject = TDragDockObject{client};
            TDragDockObject *given = &w.DragObject;
            client->OnStartDock(client, given); // the handler may free the client: the watcher hears of it
        }
    }
    return w.DragStarted && w.DragControl;
}

bool EndDrag(TPoint Screen) {
    TDockWatcher &w = Watcher();
    DragMove(Screen);
    TControl *client = w.DragControl;
    const bool started = w.DragStarted;
    w.DragControl = nullptr;
    w.DragStarted = false;
    w.SelfDrag = false;
    if (!client || !started)
        return false;
    TWinControl *target = nullptr;
    if (IDockSite *site = SiteAt(Screen, client)) {
        if (site != HostDockSite(client) && ManualDock(client, site, Screen))
            target = site->SiteControl();
    } else {
        // Dropped where nothing takes it: it floats there, at its own size.
        const int w0 = std::max(client->Width(), 80), h0 = std::max(client->Height(), 60);
        ManualFloat(client, {Screen.x, Screen.y, Screen.x + w0, Screen.y + h0});
    }
    TellEnded(client, target, Screen);
    return true;
}

void CancelDrag() {
    TDockWatcher &w = Watcher();
    TControl *client = w.DragStarted ? w.DragControl : nullptr;
    w.DragControl = nullptr;
    w.DragStarted = false;
    w.SelfDrag = false;
    if (client)
        TellEnded(client, nullptr, {});
}

bool SelfDragMouse(TControl *Control, TMessage &Message) {
    TDockWatcher &w = Watcher();
    const bool mine = w.SelfDrag && w.DragControl == Control;
    const bool press = Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK;
    if (!press && !mine)
        return false;
    const TPoint screen = Control->ClientToScreen({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (Control->DragKind() != dkDock || w.DragControl)
            return false;
        BeginDrag(Control, screen);
        w.SelfDrag = true;
        // The moves must come here even when the control does not take the mouse itself.
        SetCaptureControl(Control);
        return false;
    case WM_MOUSEMOVE:
        if (!(Message.WParam & MK_LBUTTON)) {
            CancelDrag(); // the release went elsewhere
            return false;
        }
        return DragMove(screen);
    case WM_LBUTTONUP: {
        const bool dragged = DragMove(screen);
        if (GetCaptureControl() == Control)
            SetCaptureControl(nullptr);
        if (!dragged) {
            CancelDrag(); // a click: the control has it
            return false;
        }
        EndDrag(screen);
        return true;
    }
    default:
        return false;
    }
}

} // namespace docking
