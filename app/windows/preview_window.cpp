#include "app/windows/preview_window.h"

#include "platform/web/web_browser.h"

#include <algorithm>

const TMetaClass TpreviewWindow::StaticClass{"TpreviewWindow", &TForm::StaticClass, nullptr,
                                             &ComponentFactory<TpreviewWindow>};

TpreviewWindow *previewWindow = nullptr;

TpreviewWindow::TpreviewWindow(TComponent *AOwner) : TForm(AOwner) {
    SetCaption("Preview");
    SetPosition(poOwnerFormCenter);
    Constraints()->SetMinWidth(400);
    Constraints()->SetMinHeight(200);
    WebBrowser1 = new TWebBrowser(this);
    WebBrowser1->SetName("WebBrowser1");
    WebBrowser1->SetParent(this);
    WebBrowser1->SetAlign(alClient);
}

TpreviewWindow::~TpreviewWindow() {
    if (previewWindow == this)
        previewWindow = nullptr;
}

void TpreviewWindow::ShowOnScreen() {
    Show();
    KeepOnScreen();
}

void ShowPreviewWindow(const AnsiString &Path, int Width, int Height) {
    if (!previewWindow)
        previewWindow = new TpreviewWindow(Application);
    previewWindow->WebBrowser1->Navigate(Utf8ToWide(Path));
    // A message about the hand-over (no program to open the page with) is never cut off.
    previewWindow->SetClientWidth(std::max(Width + 80, previewWindow->WebBrowser1->WidthNeeded()));
    previewWindow->SetClientHeight(Height + 55);
    previewWindow->ShowOnScreen();
}
