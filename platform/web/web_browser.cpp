#include "platform/web/web_browser.h"

#include "platform/graphics/bitmap.h"

#include <algorithm>

const TMetaClass TWebBrowser::StaticClass{"TWebBrowser", &TCustomControl::StaticClass, nullptr,
                                          &ComponentFactory<TWebBrowser>};

namespace web {
namespace {
constexpr int Margin = 12;
constexpr int LineHeight = 20;
constexpr int ButtonWidth = 110;
constexpr int ButtonHeight = 26;
constexpr int ButtonGap = 8;
const char *const FolderHint = "Open its folder to show the page in a web browser.";

void SetTextFont(TFont &Font) {
    Font.SetName("DejaVu Sans");
    Font.SetSize(9);
    Font.SetColor(clBlack);
}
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
    const AnsiString target = WideToUtf8(FLocation);
    FLastResult = ShellOpen(target);
    // What the opener started is the desktop's choice for this kind of page: read it back so that
    // the user is told, rather than assured of a browser that may not be there.
    FOpenedWith = FLastResult == sorOpened ? DefaultDesktopApplication(DesktopMimeTypeOf(target)) : TDesktopApplication{};
    Invalidate();
}

AnsiString TWebBrowser::StatusText() const {
    if (FLocation.empty())
        return "No page yet.";
    if (FLastResult != sorOpened)
        return "Could not open the page: " + ShellOpenResultText(FLastResult);
    if (FOpenedWith.Id.empty())
        return "Handed to the desktop, which names no web browser for it:";
    if (!FOpenedWith.WebBrowser)
        return "Opened with " + FOpenedWith.Name + ", which is not a web browser:";
    return "Shown in " + FOpenedWith.Name + ":";
}

AnsiString TWebBrowser::Folder() const {
    const AnsiString path = WideToUtf8(FLocation);
    const size_t slash = path.rfind('/');
    return slash == AnsiString::npos ? AnsiString(".") : slash == 0 ? AnsiString("/") : path.substr(0, slash);
}

bool TWebBrowser::OffersFolder() const {
    if (FLocation.empty() || (FLastResult == sorOpened && FOpenedWith.WebBrowser))
        return false;
    // Only a local file has a folder to offer.
    const AnsiString target = WideToUtf8(FLocation);
    return target.find("://") == AnsiString::npos && target.rfind("mailto:", 0) != 0;
}

TRect TWebBrowser::OpenAgainRect() const {
    return Bounds(web::Margin, web::Margin + 2 * web::LineHeight + 8, web::ButtonWidth, web::ButtonHeight);
}

TRect TWebBrowser::OpenFolderRect() const {
    const TRect again = OpenAgainRect();
    return Bounds(again.Right + web::ButtonGap, again.Top, web::ButtonWidth, web::ButtonHeight);
}

void TWebBrowser::DrawButton(TCanvas *C, const TRect &R, const AnsiString &Caption) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clBtnFace);
    C->Pen()->SetColor(clGrayText);
    C->Rectangle(R);
    C->Brush()->SetStyle(bsClear);
    TSize e = C->TextExtent(Caption);
    C->TextOut(R.Left + (R.Width() - e.cx) / 2, R.Top + (R.Height() - e.cy) / 2, Caption);
}

void TWebBrowser::Paint() {
    TCanvas *c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    web::SetTextFont(*c->Font());
    c->Brush()->SetStyle(bsClear);
    c->TextOut(web::Margin, web::Margin, StatusText());
    c->TextOut(web::Margin, web::Margin + web::LineHeight, WideToUtf8(FLocation));
    if (FLocation.empty())
        return;
    DrawButton(c, OpenAgainRect(), "Open Again");
    if (!OffersFolder())
        return;
    DrawButton(c, OpenFolderRect(), "Open Folder");
    const int hint = OpenAgainRect().Bottom + 10;
    c->Brush()->SetStyle(bsClear);
    c->TextOut(web::Margin, hint, web::FolderHint);
    if (FFolderResult != sorOpened)
        c->TextOut(web::Margin, hint + web::LineHeight, FolderResultText());
}

AnsiString TWebBrowser::FolderResultText() const {
    return FFolderResult == sorOpened ? AnsiString() : "Could not open the folder: " + ShellOpenResultText(FFolderResult);
}

int TWebBrowser::WidthNeeded() const {
    TBitmap measure;
    measure.SetSize(1, 1);
    TCanvas *c = measure.Canvas();
    web::SetTextFont(*c->Font());
    int widest = 2 * web::ButtonWidth + web::ButtonGap;
    for (const AnsiString &line : {StatusText(), WideToUtf8(FLocation), AnsiString(web::FolderHint), FolderResultText()})
        widest = std::max(widest, c->TextWidth(line));
    return widest + 2 * web::Margin;
}

void TWebBrowser::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || FLocation.empty())
        return;
    if (OpenAgainRect().Contains({X, Y})) {
        Open();
    } else if (OffersFolder() && OpenFolderRect().Contains({X, Y})) {
        FFolderResult = ShellOpenFolder(Folder());
        Invalidate();
    }
}
