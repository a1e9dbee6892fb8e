// The dock manager of a panel that is a dock site: it lays the docked controls out in bands, each
// under a caption bar (beside a grabber on panels aligned to the top or bottom) that carries the
// control's caption and a close button, and is the grip by which the control is dragged away.
#pragma once

#include "platform/graphics/types.h"

#include <memory>

class TCanvas;
class TControl;
class TFont;
class TSxPanel;

class TSxPanelDockManager {
  public:
    static constexpr int GrabberSize = 14;
    explicit TSxPanelDockManager(TSxPanel *Site);
    ~TSxPanelDockManager();

    TFont *CaptionFont() const { return FCaptionFont.get(); }
    TFont *ButtonFont() const { return FButtonFont.get(); }
    // Gives each docked control its band.
    void ResetBounds();
    // The caption bar (or grabber) of a docked control, and its close button, in the site's client
    // coordinates.
    TRect GrabberRect(const TControl *Client) const;
    TRect CloseRect(const TControl *Client) const;
    // The docked control whose grabber holds P, or none.
    TControl *ClientAtGrabber(TPoint P) const;
    void PaintSite(TCanvas *Canvas) const;

  private:
    // Grabbers on the left for panels along the top or bottom edge.
    bool VerticalGrabber() const;
    TSxPanel *FSite;
    std::unique_ptr<TFont> FCaptionFont, FButtonFont;
};
