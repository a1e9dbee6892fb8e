// The web browser control of the program: there is no browser engine inside, so the control hands
// the page to the desktop's browser (through ShellOpen: an argument vector, never a shell) and
// shows, in its own area, the address it handed over, which program the desktop opens it with (or
// that it failed), and a button that opens the page again. When that program is no web browser, or
// none is known, it offers the page's folder, so that the user can open the page with a browser.
#pragma once

#include "platform/system/desktop_applications.h"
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
    // The program the desktop opens the last address with (an empty Id when it knows none).
    const TDesktopApplication &OpenedWith() const { return FOpenedWith; }
    // The line that tells the user how the last hand-over went.
    AnsiString StatusText() const;
    // True when the page is a local file that no known web browser showed.
    bool OffersFolder() const;
    // The "Open Again" and "Open Folder" buttons, in client coordinates.
    TRect OpenAgainRect() const;
    TRect OpenFolderRect() const;
    // How opening the folder went the last time (sorOpened before the first).
    TShellOpenResult FolderResult() const { return FFolderResult; }
    // The width the control's lines of text need, margins included, so that its window can make
    // room for a message rather than cut it.
    int WidthNeeded() const;

  protected:
    void Paint() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    void Open();
    void DrawButton(TCanvas *C, const TRect &R, const AnsiString &Caption);
    AnsiString Folder() const;
    AnsiString FolderResultText() const;
    WideString FLocation;
    TDesktopApplication FOpenedWith;
    TShellOpenResult FLastResult = sorOpened;
    TShellOpenResult FFolderResult = sorOpened;
    int FNavigateCount = 0;
};
