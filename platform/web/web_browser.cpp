#include "platform/web/web_browser.h"

const TMetaClass TWebBrowser::StaticClass{"TWebBrowser", &TCustomControl::StaticClass, nullptr,
                                          &ComponentFactory<TWebBrowser>};

namespace web {
namespace {
constexpr int Margin = 12;
constexpr int ButtonWidth = 110;
constexpr int ButtonHeight = 26;
} // namespace
} // namespace web

TWebBrowser::TWebBrowser(TComponent *AOwner) : TCustomControl(AOwner) {
    FControlStyle.Include(csOpaque);
    SetColor(clWhite);
}

void TWebBrowser::Navigate(const WideString &Url) {
    FLocation = Url;
    Open();
}

void TWebBrowser::Open() {
    ++FNavigateCount;
    FLastResult = ShellOpen(WideToUtf8(FLocation));
    Invalidate();
}

TRect TWebBrowser::OpenAgainRect() const {
    return Bounds(web::Margin, web::Margin + 48, web::ButtonWidth, web::ButtonHeight);
}

void TWebBrowser::Paint() {
    TCanvas *c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    c->Font()->SetName("DejaVu Sans");
    c->Font()->SetSize(9);
    c->Font()->SetColor(clBlack);
    c->Brush()->SetStyle(bsClear);
    AnsiString status = FLocation.empty()          ? AnsiString("No page yet.")
                        : FLastResult == sorOpened ? AnsiString("Shown in your web browser:")
                                                   : "Could not open the page: " + ShellOpenResultText(FLastResult);
    c->TextOut(web::Margin, web::Margin, status);
    c->TextOut(web::Margin, web::Margin + 20, WideToUtf8(FLocation));
    if (FLocation.empty())
        return;
    TRect b = OpenAgainRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->Pen()->SetColor(clGrayText);
    c->Rectangle(b);
    c->Brush()->SetStyle(bsClear);
    const AnsiString caption = "Open Again";
    TSize e = c->TextExtent(caption);
    c->TextOut(b.Left + (b.Width() - e.cx) / 2, b.Top + (b.Height() - e.cy) / 2, caption);
}

void TWebBrowser::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft && !FLocation.empty() && OpenAgainRect().Contains({X, Y}))
        Open();
}
