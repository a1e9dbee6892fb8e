// Drop-downs: a hidden panel holds the controls to show and lends them to a borderless top-level
// window placed at a control and kept inside the work area. The window never takes activation; a
// local loop runs until a choice, Escape, a click elsewhere or deactivation ends it. The pop-up is
// freed by the panel after the loop has returned, never inside its own message handler.
#pragma once

#include "controls/sx_panels.h"

#include <memory>

// Posted to a pop-up to end its loop.
constexpr unsigned CM_CLOSEPOPUP = 0x2423;

class TSxCustomPopup : public TSxPanel {
  public:
    explicit TSxCustomPopup(TComponent *AOwner);
};

class TSxPopup;

class TSxPopupPanel : public TSxCustomPopup {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxPopupPanel(TComponent *AOwner);
    ~TSxPopupPanel() override;

    // Shows the children next to Control until the pop-up ends; true when it ended by acceptance
    // (ClosePopup). False at once when a pop-up is already open.
    bool PopupBelow(TControl *Control);
    // Ends an open pop-up with acceptance.
    void ClosePopup();
    // The open pop-up (nullptr when none).
    TSxPopup *Popup() const { return FPopup; }
    // The pop-up takes the size of the children (plus the border) each time it opens.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { FAutoSize = Value; }

    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;

  private:
    TControl *FPopupControl = nullptr;
    TSxPopup *FPopup = nullptr;
    bool FAutoSize = true;
};

class TSxPopup : public TSxCustomPopup {
  public:
    explicit TSxPopup(TSxPopupPanel *Panel);
    ~TSxPopup() override;

    // Places, shows and runs the pop-up at Control; true when not cancelled.
    bool Popup(TControl *Control, TAlignment Alignment);
    // The bounds the pop-up takes at a control's screen rectangle inside a work area.
    static TRect PlaceAt(const TRect &Control, TSize Size, TAlignment Alignment, const TRect &WorkArea);
    // Where the pop-up opens before the work area moves it: below the control, aligned to it.
    static TPoint PlaceOrigin(const TRect &Control, TSize Size, TAlignment Alignment);
    bool Cancelled() const { return FCancel; }
    void SetCancelled(bool Value) { FCancel = Value; }

  protected:
    void CreateParams(TCreateParams &Params) override;
    bool ParentShowing() const override { return true; }
    void WndProc(TMessage &Message) override;

  private:
    void RunLoop();
    void MoveChildren(TWinControl *From, TWinControl *To);
    TSxPopupPanel *FPanel;
    TWinControl *FTarget = nullptr;
    bool FCancel = true;
    bool FClosed = false;
};
