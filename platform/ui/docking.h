// Docking: a control is dragged by its grip onto a window that takes docked controls (a dock site),
// or out of one into a floating window of its own. A dock site is a windowed control that
// implements IDockSite; the site that shows the grip starts the drag and feeds it the mouse while
// it holds the capture. A control whose DragKind is dkDock is also dragged by itself (SelfDragMouse,
// which the window layer asks before the control sees its mouse). The drag follows the mouse only:
// nothing is drawn while it runs.
#pragma once

#include "platform/ui/control_drag.h" // TDragState
#include "platform/ui/controls.h"

#include <functional>

class TCustomForm;

// What is being docked, and where it would go.
struct TDragDockObject {
    TControl *Control = nullptr;
    TRect DockRect{};                   // screen coordinates
    TWinControl *DropOnControl = nullptr; // the site's control under the mouse
};

using TGetSiteInfoEvent = std::function<void(TObject *Sender, TControl *DockClient, TRect &InfluenceRect,
                                             TPoint MousePos, bool &CanDock)>;
using TDockOverEvent =
    std::function<void(TObject *Sender, TDragDockObject *Source, int X, int Y, TDragState State, bool &Accept)>;
using TDockDropEvent = std::function<void(TObject *Sender, TDragDockObject *Source, int X, int Y)>;
using TUnDockEvent = std::function<void(TObject *Sender, TControl *Client, TWinControl *NewTarget, bool &Allow)>;

class IDockSite {
  public:
    virtual ~IDockSite() = default;
    virtual TWinControl *SiteControl() = 0;
    // The DockSite property: only a site that says so takes clients.
    virtual bool IsDockSite() const = 0;
    // Whether the site takes Source dropped at a screen point (its site-info and dock-over events).
    virtual bool AcceptsDock(TDragDockObject &Source, TPoint Screen) = 0;
    // Places the client on the site and fires the dock-drop event.
    virtual void DockDrop(TDragDockObject &Source, TPoint Screen) = 0;
    // Whether Client may leave for NewTarget (none: floating); the un-dock event decides.
    virtual bool AllowUndock(TControl *Client, TWinControl *NewTarget) = 0;
    // Client has left the site.
    virtual void RemoveDockClient(TControl *Client) = 0;

    // The class library's docking events, fired with the site as Sender.
    TGetSiteInfoEvent OnGetSiteInfo;
    TDockOverEvent OnDockOver;
    TDockDropEvent OnDockDrop;
    TUnDockEvent OnUnDock;

  protected:
    // OnGetSiteInfo, then OnDockOver: whether Source may land at the screen point.
    bool AskDock(TDragDockObject &Source, TPoint Screen);
    void TellDropped(TDragDockObject &Source, TPoint Screen);
    bool AskUndock(TControl *Client, TWinControl *NewTarget);
};

namespace docking {
// The site Client is docked on, or none (floating, or never docked).
IDockSite *HostDockSite(const TControl *Client);
// Whether Client sits in a floating window made for it.
bool Floating(const TControl *Client);
// The floating window that holds Client, or none.
TCustomForm *FloatingHost(const TControl *Client);
// The dock site under a screen point that could take Client (never Client itself or inside it).
IDockSite *SiteAt(TPoint Screen, const TControl *Client);
// Docks Client on Site; false when the old site keeps it or the new one refuses.
bool ManualDock(TControl *Client, IDockSite *Site, TPoint Screen);
// Takes Client out of its site into a floating window over ScreenRect; none when the site keeps it.
TCustomForm *ManualFloat(TControl *Client, const TRect &ScreenRect);
// A site going away: its clients forget it (and stop being followed).
void ForgetSite(IDockSite *Site);
// Lets the site follow its docked Client: After runs on each message the client has handled, until
// the client leaves the site, the site goes, or the client is freed.
void FollowClient(TControl *Client, std::function<void(TMessage &)> After);

// The drag that a grip starts. It becomes a drag only once the mouse has moved a few pixels, so a
// plain click on a grip (a tab, say) stays a click.
void BeginDrag(TControl *Client, TPoint Screen);
bool DragPending();
bool Dragging();
TControl *DragClient();
// Feeds the mouse; true once the drag is under way.
bool DragMove(TPoint Screen);
// Drops: docks on the site under the point when it takes the client, else floats the client
// there. True when a drag had started (the press was not a click).
bool EndDrag(TPoint Screen);
void CancelDrag();

// The mouse of a control whose DragKind is dkDock, before the control has it: a left press arms a
// drag of the control itself (the control still has the press), and once the mouse has moved a few
// pixels the moves and the release belong to the drag. True when the control must not have the
// message.
bool SelfDragMouse(TControl *Control, TMessage &Message);
} // namespace docking
