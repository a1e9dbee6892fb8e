// TTimer: fires OnTimer every Interval milliseconds while Enabled, through a hidden window's
// WM_TIMER (so on the headless display it follows the virtual clock).
#pragma once

#include "platform/ui/controls.h"

class TTimer : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TTimer(TComponent *AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned Value);
    TNotifyEvent OnTimer;
    // Re-arms the timer after OnTimer was assigned or changed.
    void SetOnTimer(TNotifyEvent Value);

  protected:
    void Loaded() override;
    virtual void Timer();

  private:
    void UpdateTimer();
    HWND FWindow = nullptr;
    bool FEnabled = true;
    unsigned FInterval = 1000;
};
