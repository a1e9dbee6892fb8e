// TControl: placement, alignment requests, anchors, constraints, appearance, text, mouse handling
// and the message entry point; also TSizeConstraints, TControlCanvas and the guarded reference.
#include "platform/ui/controls.h"

#include "platform/core/properties.h"
#include "platform/ui/forms.h"
#include "platform/ui/window_dc.h"

#include <algorithm>

const TEnumInfo BiDiModeInfo("TBiDiMode",
                             {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
const TEnumInfo AlignInfo("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
const TEnumInfo AnchorKindInfo("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
const TEnumInfo DragKindInfo("TDragKind", {"dkDrag", "dkDock"});

namespace {

TControl *GCaptureControl = nullptr;
TPopupMenuHandler GPopupHandler = nullptr;

void PublishConstraints(TPropertyTable &Table) {
    TPublisher<TSizeConstraints> p(Table);
    p.Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    p.Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    p.Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    p.Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

} // namespace

const TMetaClass TSizeConstraints::StaticClass("TSizeConstraints", &TPersistent::StaticClass, &PublishConstraints);

void TSizeConstraints::Assign(const TPersistent *Source) {
    if (auto *s = dynamic_cast<const TSizeConstraints *>(Source)) {
        FMinWidth = s->FMinWidth;
        FMinHeight = s->FMinHeight;
        FMaxWidth = s->FMaxWidth;
        FMaxHeight = s->FMaxHeight;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

#define CONSTRAINT_SETTER(Name)                                                                                        \
    void TSizeConstraints::Set##Name(int Value) {                                                                      \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = std::max(0, Value);                                                                                  \
        Changed();                                                                                                     \
    }
CONSTRAINT_SETTER(MinWidth)
CONSTRAINT_SETTER(MinHeight)
CONSTRAINT_SETTER(MaxWidth)
CONSTRAINT_SETTER(MaxHeight)
#undef CONSTRAINT_SETTER

void TSizeConstraints::Changed() {
    if (FControl)
        FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
    if (OnChange)
        OnChange(this);
}

// --- TControlCanvas --------------------------------------------------------------------------------

void TControlCanvas::SetHandle(HDC Dc) {
    if (Dc == FDc)
        return;
    if (FOwnDc && Dc != FOwnDc)
        FreeHandle();
    FDc = Dc;
    if (!Dc) {
        SetSurface({});
        return;
    }
    SetSurface(Dc->Surface());
    SetOrigin(Dc->Origin());
    TRect clip = Dc->ClipRect();
    OffsetRect(clip, Dc->Origin().x, Dc->Origin().y);
    if (auto *window = dynamic_cast<ui::TWindowDC *>(Dc)) {
        TRegion region;
        TRegion::Combine(region, window->DeviceClip(), clip, RGN_AND);
        SetDeviceClip(std::move(region));
    } else {
        SetDeviceClip(clip);
    }
}

void TControlCanvas::HandleNeeded() {
    if (FDc || !FControl)
        return;
    HWND wnd = nullptr;
    if (auto *w = dynamic_cast<TWinControl *>(FControl))
        wnd = w->Handle();
    else if (FControl->Parent())
        wnd = FControl->Parent()->Handle();
    if (!wnd)
        return;
    HDC dc = GetDC(wnd);
    FOwnDc = dc;
    FOwnWnd = wnd;
    SetHandle(dc);
    if (!dynamic_cast<TWinControl *>(FControl)) {
        // A graphic control draws relative to itself, clipped to its bounds on the parent.
        SetOrigin({Origin().x + FControl->Left(), Origin().y + FControl->Top()});
        IntersectClipRect(Bounds(0, 0, FControl->Width(), FControl->Height()));
    }
}

void TControlCanvas::FreeHandle() {
    if (FOwnDc) {
        HDC dc = FOwnDc;
        FOwnDc = nullptr;
        FDc = nullptr;
        SetSurface({});
        ReleaseDC(FOwnWnd, dc);
    }
}

TControlGuard::TControlGuard(const TControl *Control) {
    if (Control)
        FToken = Control->LifeToken();
}

// --- TControl --------------------------------------------------------------------------------------

namespace {

void PublishControl(TPropertyTable &Table) {
    TPublisher<TControl> p(Table);
    p.Integer("Left", &TControl::Left, &TControl::SetLeft).NoDefault();
    p.Integer("Top", &TControl::Top, &TControl::SetTop).NoDefault();
    p.Integer("Width", &TControl::Width, &TControl::SetWidth).NoDefault();
    p.Integer("Height", &TControl::Height, &TControl::SetHeight).NoDefault();
    p.Enumeration("Align", AlignInfo, &TControl::Align, &TControl::SetAlign).Default(alNone);
    p.Set("Anchors", AnchorKindInfo, &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop});
    p.Object("Constraints", &TControl::Constraints, &TControl::SetConstraints);
    p.String("Caption", &TControl::Caption, &TControl::SetCaption);
    p.Integer("Color", &TControl::Color, &TControl::SetColor)
        .Idents(ColorIdentMap())
        .Default(clWindow)
        .Stored([](TControl *c) { return !c->ParentColor(); });
    p.Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
    p.Enumeration("BiDiMode", BiDiModeInfo, &TControl::BiDiMode, &TControl::SetBiDiMode)
        .Default(bdLeftToRight)
        .Stored([](TControl *c) { return !c->ParentBiDiMode(); });
    p.Boolean("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    p.Object("Font", &TControl::Font, &TControl::SetFont);
    p.Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    p.Boolean("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    p.Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    p.String("Hint", &TControl::Hint, &TControl::SetHint);
    p.Boolean("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
    p.Boolean("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    p.Integer("Cursor", &TControl::Cursor, &TControl::SetCursor).Idents(CursorIdentMap()).Default(crDefault);
    p.Object("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    p.Event("OnClick", &TControl::OnClick);
    p.Event("OnDblClick", &TControl::OnDblClick);
    p.Event("OnResize", &TControl::OnResize);
    p.Event("OnMouseDown", &TControl::OnMouseDown);
    p.Event("OnMouseUp", &TControl::OnMouseUp);
    p.Event("OnMouseMove", &TControl::OnMouseMove);
    p.Event("OnContextPopup", &TControl::OnContextPopup);
}

} // namespace

const TMetaClass TControl::StaticClass("TControl", &TComponent::StaticClass, &PublishControl);
void TControl::Publish(TPropertyTable &Table) { PublishControl(Table); }

TControl::TControl(TComponent *AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FConstraints(std::make_unique<TSizeConstraints>(nullptr)),
      FLifeToken(std::make_shared<int>(0)) {
    FWindowProc = [this](TMessage &M) { WndProc(M); };
    FFont->OnChange = [this](TObject *) { FontChanged(); };
    FConstraints = std::make_unique<TSizeConstraints>(this);
}

TControl::~TControl() {
    FLifeToken.reset();
    if (GCaptureControl == this)
        GCaptureControl = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl *AParent) {
    if (FParent == AParent)
        return;
    if (AParent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

TComponent *TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent *Value) {
    if (auto *w = dynamic_cast<TWinControl *>(Value))
        SetParent(w);
}

bool TControl::CanResize(int &, int &) { return true; }

TBiDiMode TControl::BiDiMode() const {
    if (FParentBiDiMode && Parent())
        return Parent()->BiDiMode();
    return FBiDiMode;
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    const TBiDiMode old = BiDiMode();
    FBiDiMode = Value;
    FParentBiDiMode = false;
    if (old != Value)
        Invalidate();
}

void TControl::SetParentBiDiMode(bool Value) {
    if (FParentBiDiMode == Value)
        return;
    const TBiDiMode old = BiDiMode();
    FParentBiDiMode = Value;
    if (old != BiDiMode())
        Invalidate();
}

void TControl::ChangeScale(int M, int D) {
    if (M == D || D == 0)
        return;
    auto scale = [M, D](int V) { return int(int64_t(V) * M / D); };
    SetBounds(scale(FLeft), scale(FTop), scale(FWidth), scale(FHeight));
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (FConstraints) {
        const TSizeConstraints &c = *FConstraints;
        if (c.MaxWidth() > 0)
            AWidth = std::min(AWidth, c.MaxWidth());
        if (c.MaxHeight() > 0)
            AHeight = std::min(AHeight, c.MaxHeight());
        AWidth = std::max(AWidth, c.MinWidth());
        AHeight = std::max(AHeight, c.MinHeight());
    }
    if (!CanResize(AWidth, AHeight)) {
        AWidth = FWidth;
        AHeight = FHeight;
    }
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    InvalidateControl(Visible(), false);
    bool sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateAnchorRules();
    Invalidate();
    Perform(WM_WINDOWPOSCHANGED);
    RequestAlign();
    if (sized && !ComponentState().Contains(csLoading))
        Resize();
}

TRect TControl::ClientRect() const { return Bounds(0, 0, FWidth, FHeight); }

void TControl::SetClientSize(int AWidth, int AHeight) {
    TRect c = ClientRect();
    SetBounds(FLeft, FTop, FWidth - c.Width() + AWidth, FHeight - c.Height() + AHeight);
}

TPoint TControl::ClientOrigin() const {
    if (!FParent)
        return {FLeft, FTop};
    TPoint p = FParent->ClientOrigin();
    return {p.x + FLeft, p.y + FTop};
}

TPoint TControl::ClientToScreen(TPoint P) const {
    TPoint o = ClientOrigin();
    return {P.x + o.x, P.y + o.y};
}

TPoint TControl::ScreenToClient(TPoint P) const {
    TPoint o = ClientOrigin();
    return {P.x - o.x, P.y - o.y};
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value)
        return;
    TAlign old = FAlign;
    FAlign = Value;
    FAnchors = (Value == alNone || Value == alCustom) ? TAnchors{akLeft, akTop}
               : Value == alTop                       ? TAnchors{akLeft, akTop, akRight}
               : Value == alBottom                    ? TAnchors{akLeft, akRight, akBottom}
               : Value == alLeft                      ? TAnchors{akLeft, akTop, akBottom}
               : Value == alRight                     ? TAnchors{akRight, akTop, akBottom}
                                                      : TAnchors{akLeft, akTop, akRight, akBottom};
    if (old != alNone || Value != alNone)
        RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (FAnchors == Value)
        return;
    FAnchors = Value;
    UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
    if (!FParent || FParent->FInAlign)
        return;
    TRect pc = FParent->ClientRect();
    FAnchorRules = {pc.Width() - (FLeft + FWidth), pc.Height() - (FTop + FHeight)};
    FAnchorsValid = true;
}

void TControl::AnchorsToParent(int ParentWidth, int ParentHeight) {
    if (!FAnchorsValid || FAlign != alNone)
        return;
    int left = FLeft, top = FTop, width = FWidth, height = FHeight;
    if (FAnchors.Contains(akRight)) {
        if (FAnchors.Contains(akLeft))
            width = std::max(0, ParentWidth - FAnchorRules.x - left);
        else
            left = ParentWidth - FAnchorRules.x - width;
    }
    if (FAnchors.Contains(akBottom)) {
        if (FAnchors.Contains(akTop))
            height = std::max(0, ParentHeight - FAnchorRules.y - top);
        else
            top = ParentHeight - FAnchorRules.y - height;
    }
    if (left != FLeft || top != FTop || width != FWidth || height != FHeight) {
        TPoint rules = FAnchorRules;
        SetBounds(left, top, width, height);
        FAnchorRules = rules;
    }
}

void TControl::RequestAlign() {
    if (FParent && (FAlign != alNone || FParent->ControlCount() > 0))
        FParent->Realign();
}

void TControl::BringToFront() {
    if (!FParent)
        return;
    auto &list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    if (auto *w = dynamic_cast<TWinControl *>(this); w && w->HandleAllocated())
        SetWindowPos(w->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        Invalidate();
}

void TControl::SendToBack() {
    if (!FParent)
        return;
    auto &list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
    if (auto *w = dynamic_cast<TWinControl *>(this); w && w->HandleAllocated())
        SetWindowPos(w->FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        Invalidate();
}

void TControl::SetVisible(bool Value) {
    if (FVisible == Value)
        return;
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value);
    RequestAlign();
}

void TControl::Show() {
    if (FParent)
        FParent->ShowControl(this);
    SetVisible(true);
}

bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::FontChanged() {
    if (FUpdatingFont)
        return;
    FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool Value) {
    if (FParentFont == Value)
        return;
    FParentFont = Value;
    if (FParent && Value)
        Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor Value) {
    if (FColor == Value)
        return;
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    if (FParent && Value)
        Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetShowHint(bool Value) {
    FShowHint = Value;
    FParentShowHint = false;
}

void TControl::SetParentShowHint(bool Value) {
    FParentShowHint = Value;
    if (Value && FParent)
        FShowHint = FParent->ShowHint();
}

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value)
        return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetPopupMenu(TComponent *Value) {
    if (FPopupMenu == Value)
        return;
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

AnsiString TControl::GetText() const { return FText; }

void TControl::SetText(const AnsiString &Value) {
    if (FText == Value)
        return;
    FText = Value;
    Perform(CM_TEXTCHANGED);
}

TCustomForm *TControl::ParentForm() const { return GetParentForm(this); }

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    (void)IsOpaque;
    if (IsVisible && FParent && FParent->HandleAllocated()) {
        TRect r = BoundsRect();
        InvalidateRect(FParent->FHandle, &r, true);
    }
}

void TControl::Invalidate() { InvalidateControl(Visible(), FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
    if (FParent)
        FParent->Update();
}

void TControl::Repaint() {
    if (!Visible() || !FParent || !FParent->HandleAllocated())
        return;
    Invalidate();
    Update();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m{Msg, WParam, LParam, 0};
    FWindowProc(m);
    return m.Result;
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::Resize() {
    if (OnResize)
        OnResize(this);
}

void TControl::Loaded() {
    TComponent::Loaded();
    UpdateAnchorRules();
    if (FParent && FParentFont) {
        FUpdatingFont = true;
        FFont->Assign(FParent->Font());
        FUpdatingFont = false;
    }
    if (FParent && FParentColor)
        FColor = FParent->Color();
    RequestAlign();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::SendCancelMode() {
    if (TCustomForm *f = ParentForm())
        f->SendCancelMode(this);
}

void TControl::HandleMouseButton(TMessage &Message, TMouseButton Button, bool Down, bool Double) {
    int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
    TShiftState shift = KeysToShiftState(unsigned(Message.WParam));
    TControlGuard guard(this);
    if (Down) {
        if (Button == mbLeft) {
            if (FControlStyle.Contains(csCaptureMouse))
                SetCaptureControl(this);
            if (FControlStyle.Contains(csClickEvents))
                FControlState.Include(csClicked);
            if (Double) {
                shift.Include(ssDouble);
                if (FControlStyle.Contains(csClickEvents))
                    DblClick();
                if (!guard)
                    return;
            }
        }
        MouseDown(Button, shift, x, y);
        return;
    }
    if (Button == mbLeft) {
        if (GetCaptureControl() == this)
            SetCaptureControl(nullptr);
        if (FControlState.Contains(csClicked)) {
            FControlState.Exclude(csClicked);
            if (ClientRect().Contains({x, y}))
                Click();
            if (!guard)
                return;
        }
    }
    MouseUp(Button, shift, x, y);
}

void TControl::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        HandleMouseButton(Message, mbLeft, true, Message.Msg == WM_LBUTTONDBLCLK);
        return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        HandleMouseButton(Message, mbRight, true, false);
        return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        HandleMouseButton(Message, mbMiddle, true, false);
        return;
    case WM_LBUTTONUP:
        HandleMouseButton(Message, mbLeft, false, false);
        return;
    case WM_RBUTTONUP:
        HandleMouseButton(Message, mbRight, false, false);
        return;
    case WM_MBUTTONUP:
        HandleMouseButton(Message, mbMiddle, false, false);
        return;
    case WM_MOUSEMOVE:
        MouseMove(KeysToShiftState(unsigned(Message.WParam)), GET_X_LPARAM(Message.LParam),
                  GET_Y_LPARAM(Message.LParam));
        return;
    case WM_CONTEXTMENU: {
        TPoint screen{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        // From the keyboard (no point): at the control's corner.
        if (screen.x == -1 && screen.y == -1)
            screen = ClientToScreen({0, 0});
        bool handled = false;
        if (OnContextPopup)
            OnContextPopup(this, ScreenToClient(screen), handled);
        if (!handled && FPopupMenu && GPopupHandler) {
            GPopupHandler(FPopupMenu, this, screen);
            handled = true;
        }
        if (handled) {
            Message.Result = 1;
            return;
        }
        if (FParent) {
            Message.Result = FParent->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
            return;
        }
        break;
    }
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
        if (Message.Msg == CM_VISIBLECHANGED)
            InvalidateControl(true, false);
        else
            Invalidate();
        return;
    case CM_PARENTFONTCHANGED:
        if (FParentFont && FParent) {
            FUpdatingFont = true;
            FFont->Assign(FParent->Font());
            FUpdatingFont = false;
            Perform(CM_FONTCHANGED);
        }
        return;
    case CM_PARENTCOLORCHANGED:
        if (FParentColor && FParent) {
            FColor = FParent->Color();
            Perform(CM_COLORCHANGED);
            FParentColor = true;
        }
        return;
    case CM_PARENTSHOWHINTCHANGED:
        if (FParentShowHint && FParent)
            FShowHint = FParent->ShowHint();
        return;
    case CM_HITTEST:
        Message.Result = 1; // HTCLIENT
        return;
    }
    DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETTEXT:
        *reinterpret_cast<AnsiString *>(Message.LParam) = FText;
        Message.Result = LRESULT(FText.size());
        return;
    case WM_GETTEXTLENGTH:
        Message.Result = LRESULT(FText.size());
        return;
    case WM_SETTEXT:
        FText = Message.LParam ? reinterpret_cast<const char *>(Message.LParam) : "";
        Message.Result = 1;
        return;
    }
}

bool TControl::IsControlMouseMsg(TMessage &Message) {
    (void)Message;
    return false;
}

// --- free functions --------------------------------------------------------------------------------

TControl *GetCaptureControl() { return GCaptureControl; }

void SetCaptureControl(TControl *Control) {
    if (!Control) {
        GCaptureControl = nullptr;
        ReleaseCapture();
        return;
    }
    GCaptureControl = Control;
    TWinControl *w = dynamic_cast<TWinControl *>(Control);
    if (!w)
        w = Control->Parent();
    if (w && w->HandleAllocated())
        SetCapture(w->Handle());
}

TShiftState KeysToShiftState(unsigned Keys) {
    TShiftState s;
    if (Keys & MK_SHIFT)
        s.Include(ssShift);
    if (Keys & MK_CONTROL)
        s.Include(ssCtrl);
    if (Keys & MK_LBUTTON)
        s.Include(ssLeft);
    if (Keys & MK_RBUTTON)
        s.Include(ssRight);
    if (Keys & MK_MBUTTON)
        s.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0)
        s.Include(ssAlt);
    return s;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0)
        s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        s.Include(ssCtrl);
    if (KeyData & KF_ALTDOWN_LPARAM)
        s.Include(ssAlt);
    return s;
}

AnsiString GetShortHint(const AnsiString &Hint) {
    auto bar = Hint.find('|');
    return bar == AnsiString::npos ? Hint : Hint.substr(0, bar);
}

AnsiString GetLongHint(const AnsiString &Hint) {
    auto bar = Hint.find('|');
    return bar == AnsiString::npos ? Hint : Hint.substr(bar + 1);
}

TCustomForm *GetParentForm(const TControl *Control) {
    const TControl *c = Control;
    while (c && c->Parent())
        c = c->Parent();
    return dynamic_cast<TCustomForm *>(const_cast<TControl *>(c));
}

void SetPopupMenuHandler(TPopupMenuHandler Handler) { GPopupHandler = Handler; }

TControl *FindDragTarget(TPoint ScreenPos, bool AllowDisabled) {
    HWND wnd = WindowFromPoint(ScreenPos);
    TWinControl *w = nullptr;
    while (wnd && !(w = FindControl(wnd)))
        wnd = GetParent(wnd);
    if (!w)
        return nullptr;
    TControl *c = w->ControlAtPos(w->ScreenToClient(ScreenPos), AllowDisabled);
    return c ? c : w;
}

const TIdentMap &CursorIdentMap() {
    static const TIdentMap map(
        "TCursor", {{crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
                    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
                    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
                    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
                    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
                    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
                    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
                    {crSizeAll, "crSizeAll"}});
    return map;
}
