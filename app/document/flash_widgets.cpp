#include "app/document/flash_widgets.h"

#include "app/common/helpers.h"
#include "app/document/document_settings.h"
#include "app/document/flash_movie.h"
#include "platform/core/files.h"
#include "platform/graphics/graphic.h"

#include <algorithm>

const TMetaClass FflashObjectBaseClass::StaticClass{"FflashObjectBaseClass", &TCustomControl::StaticClass};
const TMetaClass FflashComponentBaseClass::StaticClass{"FflashComponentBaseClass", &FflashObjectBaseClass::StaticClass};
const TMetaClass FflashLabelBase::StaticClass{"FflashLabelBase", &FflashComponentBaseClass::StaticClass};
const TMetaClass FflashTextField::StaticClass{"FflashTextField", &FflashLabelBase::StaticClass};
const TMetaClass FflashButton::StaticClass{"FflashButton", &FflashTextField::StaticClass};

namespace document {
namespace {

constexpr int BorderZone = 5;

void Line(TCanvas *C, int X1, int Y1, int X2, int Y2, TColor Color) {
    C->Pen()->SetColor(Color);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

} // namespace
} // namespace document

AnsiString ExtractFileNamePart(const AnsiString &Path) {
    size_t p = Path.find_last_of("/\\");
    return p == AnsiString::npos ? Path : Path.substr(p + 1);
}

// --- FflashObjectBaseClass ------------------------------------------------------------------------

FflashObjectBaseClass::FflashObjectBaseClass(TComponent *AOwner) : TCustomControl(AOwner) {
    FControlStyle.Include(csOpaque);
}

FflashObjectBaseClass::~FflashObjectBaseClass() = default;

void FflashObjectBaseClass::SetSelected(bool Value) {
    FSelected = Value;
    Invalidate();
}

AnsiString FflashObjectBaseClass::BuildXml() { return AnsiString(); }

std::unique_ptr<TStringList> FflashObjectBaseClass::GetUploadFiles() { return nullptr; }

void FflashObjectBaseClass::Paint() {
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    PaintSelectionMark();
}

void FflashObjectBaseClass::PaintSelectionMark() {
    if (!FSelected)
        return;
    TCanvas *c = Canvas();
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(clWhite);
    c->Rectangle(0, 0, Width(), Height());
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetColor(clRed);
    c->Rectangle(0, 0, Width(), Height());
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetStyle(bsSolid);
}

int FflashObjectBaseClass::BorderHitTest(int X, int Y) const {
    const int w = Width(), h = Height(), z = document::BorderZone;
    if (X < z && Y < z)
        return HTTOPLEFT;
    if (X > w - z && Y < z)
        return HTTOPRIGHT;
    if (X > w - z && Y > h - z)
        return HTBOTTOMRIGHT;
    if (X < z && Y > h - z)
        return HTBOTTOMLEFT;
    if (X < z)
        return HTLEFT;
    if (Y < z)
        return HTTOP;
    if (X > w - z)
        return HTRIGHT;
    if (Y > h - z)
        return HTBOTTOM;
    return HTNOWHERE;
}

void FflashObjectBaseClass::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_NCHITTEST:
        if (FResizable && FTracking == trNone) {
            TPoint p = ScreenToClient({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
            int hit = BorderHitTest(p.x, p.y);
            if (hit != HTNOWHERE) {
                Message.Result = hit;
                return;
            }
        }
        break;
    case WM_NCLBUTTONDOWN:
        if (FResizable && Message.WParam >= HTLEFT && Message.WParam <= HTBOTTOMRIGHT) {
            FTracking = trSizing;
            FSizeZone = int(Message.WParam);
            FStartBounds = BoundsRect();
            FStartScreen = {GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            SetCapture(Handle());
            return;
        }
        break;
    case WM_MOUSEMOVE:
        if (FTracking == trSizing) {
            SizeMove(ClientToScreen({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}));
            return;
        }
        if ((FTracking == trPressed || FTracking == trMoving) && FDraggable && (Message.WParam & MK_LBUTTON)) {
            DragMove(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
            return;
        }
        break;
    case WM_LBUTTONDOWN:
        FTracking = trPressed;
        FGrab = {GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        break;
    case WM_LBUTTONUP:
        if (FTracking == trSizing) {
            FTracking = trNone;
            ReleaseCapture();
            return;
        }
        if (FTracking == trMoving) {
            FTracking = trNone;
            TControlGuard guard(this);
            TCustomControl::WndProc(Message);
            if (guard)
                EndDrag();
            return;
        }
        FTracking = trNone;
        break;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
        if (FTracking == trSizing && GetCapture() != Handle())
            FTracking = trNone;
        break;
    }
    TCustomControl::WndProc(Message);
}

// While a widget is moved or sized, the pointer is held within its parent's client area, as a
// child window's move and size loops hold it: the point it was taken by stays in sight, so a widget
// cannot be dragged out of the document where it could not be seen or taken again.
TPoint FflashObjectBaseClass::HeldInParent(TPoint Screen) const {
    if (!Parent())
        return Screen;
    const TPoint origin = Parent()->ClientToScreen({0, 0});
    return {std::clamp(Screen.x, origin.x, origin.x + std::max(0, Parent()->ClientWidth() - 1)),
            std::clamp(Screen.y, origin.y, origin.y + std::max(0, Parent()->ClientHeight() - 1))};
}

void FflashObjectBaseClass::DragMove(int X, int Y) {
    const TPoint at = ScreenToClient(HeldInParent(ClientToScreen({X, Y})));
    int dx = at.x - FGrab.x, dy = at.y - FGrab.y;
    if (FTracking == trPressed && dx == 0 && dy == 0)
        return;
    FTracking = trMoving;
    SetBounds(Left() + dx, Top() + dy, Width(), Height());
}

void FflashObjectBaseClass::EndDrag() {
    SendToBack();
    UpdatePosition();
    Invalidate();
    SelectSelf();
}

void FflashObjectBaseClass::SizeMove(TPoint Screen) {
    Screen = HeldInParent(Screen);
    const int dx = Screen.x - FStartScreen.x, dy = Screen.y - FStartScreen.y;
    TRect r = FStartBounds;
    switch (FSizeZone) {
    case HTLEFT:
    case HTTOPLEFT:
    case HTBOTTOMLEFT:
        r.Left = std::min(r.Left + dx, r.Right);
        break;
    case HTRIGHT:
    case HTTOPRIGHT:
    case HTBOTTOMRIGHT:
        r.Right = std::max(r.Right + dx, r.Left);
        break;
    }
    switch (FSizeZone) {
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
        r.Top = std::min(r.Top + dy, r.Bottom);
        break;
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        r.Bottom = std::max(r.Bottom + dy, r.Top);
        break;
    }
    SetBoundsRect(r);
}

// --- FflashComponentBaseClass ---------------------------------------------------------------------

FflashComponentBaseClass::FflashComponentBaseClass(TComponent *AOwner) : FflashObjectBaseClass(AOwner) {
    OnClick = [this](TObject *) {
        if (CurrentDocument)
            CurrentDocument->SelectWidget(this, true);
    };
}

void FflashComponentBaseClass::SelectSelf() {
    if (CurrentDocument)
        CurrentDocument->SelectWidget(this, true);
}

AnsiString FflashComponentBaseClass::BuildXml() {
    if (Modified() || FXmlCache.empty())
        FXmlCache = BuildBlock();
    return FXmlCache;
}

void FflashComponentBaseClass::Changed(bool Repaint) {
    SetModified(true);
    if (auto *doc = dynamic_cast<FflashMovie *>(Parent()))
        doc->SetModified(true);
    if (Repaint)
        Invalidate();
}

// --- FflashLabelBase ------------------------------------------------------------------------------

FflashLabelBase::FflashLabelBase(TComponent *AOwner)
    : FflashComponentBaseClass(AOwner), FWidgetFont(std::make_unique<TFont>()) {
    SetResizable(false);
    SetY(0);
    SetX(0);
    SetAlpha(100);
    SetText("Search");
    SetFontColor(clBlack);
    SetFontWeight("normal");
    SetFontStyle("normal");
    SetFontName("Arial");
    SetFontSize(10);
    SetModified(false);
}

FflashLabelBase::~FflashLabelBase() = default;

int FflashLabelBase::FontStyleIndex() const {
    TFontStyles s = FWidgetFont->Style();
    return (s.Contains(fsBold) ? 1 : 0) + (s.Contains(fsItalic) ? 2 : 0);
}

void FflashLabelBase::SetAlpha(int Value) {
    FAlpha = Value;
    Changed();
}

void FflashLabelBase::SetText(const AnsiString &Value) {
    FLabelText = Value;
    Changed();
}

void FflashLabelBase::SetFontName(const AnsiString &Value) {
    FFontName = Value;
    FWidgetFont->SetName(Value);
    Changed();
}

void FflashLabelBase::SetFontSize(int Value) {
    FFontSize = Value;
    FWidgetFont->SetSize(Value);
    Changed();
}

void FflashLabelBase::SetFontColor(TColor Value) {
    FFontColor = Value;
    FWidgetFont->SetColor(Value);
    Changed();
}

void FflashLabelBase::SetFontStyle(const AnsiString &Value) {
    FFontStyle = Value;
    TFontStyles s = FWidgetFont->Style();
    if (Value == "italic")
        s.Include(fsItalic);
    else
        s.Exclude(fsItalic);
    FWidgetFont->SetStyle(s);
    Changed();
}

void FflashLabelBase::SetFontWeight(const AnsiString &Value) {
    FFontWeight = Value;
    TFontStyles s = FWidgetFont->Style();
    if (Value == "bold")
        s.Include(fsBold);
    else
        s.Exclude(fsBold);
    FWidgetFont->SetStyle(s);
    Changed();
}

void FflashLabelBase::SetX(int Value) {
    FX = Value;
    if (Value != Left())
        SetLeft(Value);
    Changed();
}

void FflashLabelBase::SetY(int Value) {
    FY = Value;
    if (Value != Top())
        SetTop(Value);
    Changed();
}

void FflashLabelBase::UpdatePosition() {
    SetX(Left());
    SetY(Top());
}

// --- FflashTextField ------------------------------------------------------------------------------

FflashTextField::FflashTextField(TComponent *AOwner) : FflashLabelBase(AOwner) {
    SetResizable(true);
    SetBackColor(clWhite);
    // The stored size follows the control through its resize event once it has a window; before
    // that it is set here, so a document never shown still writes its real sizes.
    SetBounds(10, 10, 135, 20);
    SetWidth(135);
    SetHeight(20);
    UpdatePosition();
    SetModified(false);
}

void FflashTextField::SetBackColor(TColor Value) {
    FBackColor = Value;
    Changed();
}

void FflashTextField::SetMaxChars(int Value) {
    FMaxChars = Value;
    Changed();
}

void FflashTextField::SetWidth(int Value) {
    FFieldWidth = Value;
    if (Value != Width())
        SetBounds(Left(), Top(), Value, Height());
    Changed();
}

void FflashTextField::SetHeight(int Value) {
    FFieldHeight = Value;
    if (Value != Height())
        SetBounds(Left(), Top(), Width(), Value);
    Changed();
}

void FflashTextField::Resize() {
    if (Width() != FFieldWidth || Height() != FFieldHeight) {
        SetWidth(Width());
        SetHeight(Height());
    }
    FflashLabelBase::Resize();
}

void FflashTextField::PaintFieldBox() {
    TCanvas *c = Canvas();
    const int w = Width(), h = Height();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FBackColor);
    c->FillRect(ClientRect());
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    struct {
        int X1, Y1, X2, Y2;
        TColor Color;
    } const lines[] = {
        {0, 0, 0, h, TColor(RGB(153, 153, 145))},
        {w - 1, 0, w - 1, h, TColor(RGB(153, 153, 145))},
        {1, 2, 1, h - 1, TColor(RGB(221, 221, 213))},
        {w - 2, 1, w - 2, h - 1, TColor(RGB(221, 221, 213))},
        {1, h - 1, w - 1, h - 1, TColor(RGB(221, 221, 213))},
        {2, h - 2, w - 2, h - 2, TColor(RGB(238, 238, 238))},
        {1, 1, w - 2, 1, TColor(RGB(204, 204, 196))},
        {1, 0, w - 1, 0, TColor(RGB(119, 119, 111))},
    };
    for (const auto &l : lines)
        document::Line(c, l.X1, l.Y1, l.X2, l.Y2, l.Color);
}

void FflashTextField::Paint() {
    // The text itself is never drawn: the movie shows the field's text, the design view its box.
    PaintFieldBox();
    PaintSelectionMark();
}

AnsiString FflashTextField::BuildBlock() const {
    AnsiString out;
    document::WriteSettings(out, document::TextFieldSettings(), *this);
    return out;
}

void FflashTextField::LoadEditors() {
    TUpdatingUIGuard guard;
    if (EditorHost)
        EditorHost->LoadTextFieldEditors(*this);
}

// --- FflashButton ---------------------------------------------------------------------------------

FflashButton::FflashButton(TComponent *AOwner) : FflashTextField(AOwner) {
    SetBounds(150, 10, 75, Height());
    SetWidth(75);
    SetImageName("");
    SetFontSize(12);
    UpdatePosition();
    SetModified(false);
}

FflashButton::~FflashButton() = default;

void FflashButton::SetImageName(const AnsiString &Value) {
    FImageName = Value;
    Changed();
}

void FflashButton::SetImageFile(const AnsiString &Path) {
    FImageFile = Path;
    AnsiString name = ExtractFileNamePart(Path);
    if (name != FImageName)
        FImageName = name;
    if (FileExists(Path)) {
        if (!FImage) {
            FImage = std::make_unique<TPicture>();
            FImage->OnChange = [this](TObject *) { Invalidate(); };
        }
        FImage->LoadFromFile(Path);
        SetBounds(Left(), Top(), FImage->Width(), FImage->Height());
        SetResizable(false);
    } else {
        SetResizable(true);
    }
    Changed();
}

void FflashButton::SetSoundName(const AnsiString &Value) {
    FSoundName = Value;
    FSoundFile.clear();
    Changed(false);
}

void FflashButton::SetSoundFile(const AnsiString &Path) {
    FSoundFile = Path;
    AnsiString name = ExtractFileNamePart(Path);
    if (name != FSoundName)
        FSoundName = name;
    Changed(false);
}

int FflashButton::PaintingFontSize(int FontSize) {
    static constexpr int sizes[][2] = {{8, 6},   {9, 7},   {10, 8},  {11, 9},  {12, 11}, {13, 12}, {14, 13},
                                       {15, 14}, {16, 15}, {17, 16}, {18, 17}, {24, 23}, {36, 35}};
    for (const auto &s : sizes)
        if (s[0] == FontSize)
            return s[1];
    return FontSize;
}

void FflashButton::Paint() {
    TCanvas *c = Canvas();
    if (!FImageName.empty() && FImage && FImage->Graphic()) {
        c->Draw(0, 0, FImage->Graphic());
        PaintSelectionMark();
        return;
    }
    if (PaintingFontSize(FFontSize) != FFontSize)
        FWidgetFont->SetSize(PaintingFontSize(FFontSize));
    const int w = Width(), h = Height();
    const TColor frame = TColor(RGB(153, 153, 145));
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(clWhite);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(ClientRect());
    document::Line(c, 0, 3, 0, h - 3, frame);
    document::Line(c, w - 1, 3, w - 1, h - 4, frame);
    document::Line(c, 3, 0, w - 5, 0, frame);
    document::Line(c, 3, h - 1, w - 4, h - 1, frame);
    c->Pen()->SetColor(TColor(RGB(221, 221, 213)));
    c->Brush()->SetColor(TColor(RGB(248, 248, 248)));
    c->Rectangle(2, 2, w - 2, h - 2);
    // The rounded corners: the diagonal steps between the straight parts.
    const TPoint corners[] = {{1, 2},         {2, 1},         {w - 4, 1}, {w - 3, 1}, {w - 2, 2},
                              {w - 2, h - 3}, {w - 3, h - 2}, {2, h - 2}, {1, h - 3}};
    for (TPoint p : corners)
        c->SetPixels(p.x, p.y, frame);
    c->Brush()->SetStyle(bsClear);
    c->SetFont(FWidgetFont.get());
    TSize extent = c->TextExtent(FLabelText);
    c->TextOut((w - extent.cx) / 2 + 1, (h - extent.cy) / 2 + 1, FLabelText);
    c->Brush()->SetStyle(bsSolid);
    PaintSelectionMark();
}

AnsiString FflashButton::BuildBlock() const {
    AnsiString out;
    document::WriteSettings(out, document::ButtonSettings(), *this);
    return out;
}

void FflashButton::LoadEditors() {
    TUpdatingUIGuard guard;
    if (EditorHost)
        EditorHost->LoadButtonEditors(*this);
}
