// The preview window: the preview page of the file set in the web browser control. One window
// serves every preview; it is made on first use and kept.
#pragma once

#include "platform/ui/forms.h"

class TWebBrowser;

class TpreviewWindow : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TpreviewWindow(TComponent *AOwner);
    ~TpreviewWindow() override;

    TWebBrowser *WebBrowser1 = nullptr;
    // Shows the window, as much of it on the screen as fits: a window already open does not grow
    // past the screen for a larger widget either.
    void ShowOnScreen();
};

// The one preview window, or nullptr before the first preview.
extern TpreviewWindow *previewWindow;

// Makes the window when needed, navigates to Path, gives the client area Width + 80 by
// Height + 55 (no more than the screen holds) and shows it (not modal).
void ShowPreviewWindow(const AnsiString &Path, int Width, int Height);
