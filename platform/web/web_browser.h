// The web browser control of the program: there is no browser engine inside, so the control hands
// the page to the desktop's browser (through ShellOpen: an argument vector, never a shell) and
// shows, in its own area, the address it handed over, how that went, and a button that opens the
// page again.
#pragma once

#include "platform/system/shell.h"
#include "platform/ui/controls.h"

class TWebBrowser : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TWebBrowser(TComponent *AOwner);

    // Opens the address or local file in the desktop's browser and remembers it.
    void Navigate(const WideString &Url);
    // The address last navigated to (empty before the first).
    const WideString &LocationURL() const { return FLocation; }
    // How the last hand-over went, and how many were made.
    TShellOpenResult LastResult() const { return FLastResult; }
    int NavigateCount() const { return FNavigateCount; }
    // The "Open Again" button, in client coordinates.
    TRect OpenAgainRect() const;

  protected:
    void Paint() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    void Open();
    WideString FLocation;
    TShellOpenResult FLastResult = sorOpened;
    int FNavigateCount = 0;
};
