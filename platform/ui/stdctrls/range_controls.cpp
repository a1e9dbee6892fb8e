#include "platform/ui/stdctrls/range_controls.h"

#include "platform/core/properties.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <memory>

const TEnumInfo ScrollBarKindInfo("TScrollBarKind", {"sbHorizontal", "sbVertical"});
const TEnumInfo TrackBarOrientationInfo("TTrackBarOrientation", {"trHorizontal", "trVertical"});
const TEnumInfo TickStyleInfo("TTickStyle", {"tsNone", "tsAuto"});
const TEnumInfo ProgressBarOrientationInfo("TProgressBarOrientation", {"pbHorizontal", "pbVertical"});
const TEnumInfo UDOrientationInfo("TUDOrientation", {"udHorizontal", "udVertical"});
const TEnumInfo UDAlignButtonInfo("TUDAlignButton", {"udLeft", "udRight"});
const TEnumInfo ResizeStyleInfo("TResizeStyle", {"rsNone", "rsLine", "rsUpdate", "rsPattern"});

namespace {
constexpr int ThumbLength = 11; // along a track bar
constexpr int ThumbDepth = 20;  // across it
constexpr int ChannelMargin = 8;
} // namespace

// --- TScrollBar -------------------------------------------------------------------------------------

const TMetaClass TScrollBar::StaticClass("TScrollBar", &TCustomControl::StaticClass, &TScrollBar::Publish,
                                         &ComponentFactory<TScrollBar>);

void TScrollBar::Publish(TPropertyTable &Table) {
    TPublisher<TScrollBar> p(Table);
    p.Enumeration("Kind", ScrollBarKindInfo, &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal);
    p.Integer("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1);
    p.Integer("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
    p.Integer("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
    p.Integer("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0);
    p.Integer("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
    p.Integer("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1);
    p.Event("OnChange", &TScrollBar::OnChange);
    p.Event("OnScroll", &TScrollBar::OnScroll);
}

TScrollBar::TScrollBar(TComponent *AOwner) : TCustomControl(AOwner) {
    FWidth = 121;
    FHeight = GetSystemMetrics(SM_CYHSCROLL);
    FTabStop = true;
    FColor = clBtnFace;
}

void TScrollBar::CreateParams(TCreateParams &Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= FKind == sbHorizontal ? WS_HSCROLL : WS_VSCROLL;
}

// The window's bar learns the range the properties set before it existed.
void TScrollBar::CreateWnd() {
    TCustomControl::CreateWnd();
    UpdateBar();
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (FKind == Value)
        return;
    FKind = Value;
    if (!ComponentState().Contains(csLoading))
        SetBounds(FLeft, FTop, FHeight, FWidth);
    if (HandleAllocated())
        RecreateWnd();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    if (AMax < AMin)
        throw EInvalidOperation("Scroll bar property out of range");
    APosition = std::clamp(APosition, AMin, std::max(AMin, AMax - std::max(0, FPageSize - 1)));
    bool changed = APosition != FPosition;
    FMin = AMin;
    FMax = AMax;
    FPosition = APosition;
    UpdateBar();
    if (changed && OnChange && !ComponentState().Contains(csLoading))
        OnChange(this);
}

void TScrollBar::SetPageSize(int Value) {
    FPageSize = std::max(0, Value);
    SetParams(FPosition, FMin, FMax);
}

void TScrollBar::UpdateBar() {
    if (!HandleAllocated())
        return;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = FMin;
    si.nMax = FMax;
    si.nPage = UINT(FPageSize);
    si.nPos = FPosition;
    SetScrollInfo(FHandle, FKind == sbHorizontal ? SB_HORZ : SB_VERT, si, true);
}

void TScrollBar::Scroll(TScrollCode Code, int Pos) {
    if (OnScroll)
        OnScroll(this, Code, Pos);
    SetPosition(Pos);
}

void TScrollBar::KeyDown(unsigned short &Key, TShiftState Shift) {
    bool back = FKind == sbHorizontal ? Key == VK_LEFT : Key == VK_UP;
    bool forward = FKind == sbHorizontal ? Key == VK_RIGHT : Key == VK_DOWN;
    if (back || forward) {
        Scroll(back ? scLineUp : scLineDown, FPosition + (back ? -FSmallChange : FSmallChange));
    } else if (Key == VK_PRIOR || Key == VK_NEXT) {
        Scroll(Key == VK_PRIOR ? scPageUp : scPageDown, FPosition + (Key == VK_PRIOR ? -FLargeChange : FLargeChange));
    } else if (Key == VK_HOME || Key == VK_END) {
        Scroll(Key == VK_HOME ? scTop : scBottom, Key == VK_HOME ? FMin : FMax);
    } else {
        TCustomControl::KeyDown(Key, Shift);
        return;
    }
    Key = 0;
}

void TScrollBar::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS;
        return;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(FHandle, FKind == sbHorizontal ? SB_HORZ : SB_VERT, si);
        switch (LOWORD(LPARAM(Message.WParam))) {
        case SB_LINEUP:
            Scroll(scLineUp, FPosition - FSmallChange);
            break;
        case SB_LINEDOWN:
            Scroll(scLineDown, FPosition + FSmallChange);
            break;
        case SB_PAGEUP:
            Scroll(scPageUp, FPosition - FLargeChange);
            break;
        case SB_PAGEDOWN:
            Scroll(scPageDown, FPosition + FLargeChange);
            break;
        case SB_THUMBTRACK:
            Scroll(scTrack, si.nTrackPos);
            break;
        case SB_THUMBPOSITION:
            Scroll(scPosition, si.nTrackPos);
            break;
        case SB_ENDSCROLL: {
            int pos = FPosition;
            if (OnScroll)
                OnScroll(this, scEndScroll, pos);
            break;
        }
        }
        return;
    }
    case CM_SHOWINGCHANGED:
        TCustomControl::WndProc(Message);
        UpdateBar();
        return;
    }
    TCustomControl::WndProc(Message);
}

// --- TTrackBar --------------------------------------------------------------------------------------

const TMetaClass TTrackBar::StaticClass("TTrackBar", &TCustomControl::StaticClass, &TTrackBar::Publish,
                                        &ComponentFactory<TTrackBar>);

void TTrackBar::Publish(TPropertyTable &Table) {
    TPublisher<TTrackBar> p(Table);
    p.Integer("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency).Default(1);
    p.Integer("LineSize", &TTrackBar::LineSize, &TTrackBar::SetLineSize).Default(1);
    p.Integer("Max", &TTrackBar::Max, &TTrackBar::SetMax).Default(10);
    p.Integer("Min", &TTrackBar::Min, &TTrackBar::SetMin).Default(0);
    p.Enumeration("Orientation", TrackBarOrientationInfo, &TTrackBar::Orientation, &TTrackBar::SetOrientation)
        .Default(trHorizontal);
    p.Integer("PageSize", &TTrackBar::PageSize, &TTrackBar::SetPageSize).Default(2);
    p.Integer("Position", &TTrackBar::Position, &TTrackBar::SetPosition).Default(0);
    p.Enumeration("TickStyle", TickStyleInfo, &TTrackBar::TickStyle, &TTrackBar::SetTickStyle).Default(tsAuto);
    p.Event("OnChange", &TTrackBar::OnChange);
}

TTrackBar::TTrackBar(TComponent *AOwner) : TCustomControl(AOwner) {
    FWidth = 150;
    FHeight = 45;
    FTabStop = true;
    FParentColor = true;
    FColor = clBtnFace;
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
    if (FOrientation == Value)
        return;
    FOrientation = Value;
    if (!ComponentState().Contains(csLoading))
        SetBounds(FLeft, FTop, FHeight, FWidth);
    Invalidate();
}

void TTrackBar::SetMin(int Value) {
    FMin = Value;
    FMax = std::max(FMax, FMin);
    SetPosition(FPosition);
    Invalidate();
}

void TTrackBar::SetMax(int Value) {
    FMax = Value;
    FMin = std::min(FMin, FMax);
    SetPosition(FPosition);
    Invalidate();
}

void TTrackBar::SetPosition(int Value) {
    if (!ComponentState().Contains(csLoading))
        Value = std::clamp(Value, FMin, FMax);
    if (FPosition == Value)
        return;
    FPosition = Value;
    Invalidate();
    if (OnChange && !ComponentState().Contains(csLoading))
        OnChange(this);
}

void TTrackBar::SetFrequency(int Value) {
    FFrequency = Value;
    Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle Value) {
    FTickStyle = Value;
    Invalidate();
}

int TTrackBar::TrackStart() const { return ChannelMargin + ThumbLength / 2; }

int TTrackBar::TrackLength() const {
    int along = FOrientation == trHorizontal ? ClientWidth() : ClientHeight();
    return std::max(1, along - 2 * TrackStart());
}

TRect TTrackBar::ThumbRect() const {
    int span = std::max(1, FMax - FMin);
    int centre = TrackStart() + int((long long)(FPosition - FMin) * TrackLength() / span);
    if (FOrientation == trHorizontal)
        return {centre - ThumbLength / 2, 8, centre - ThumbLength / 2 + ThumbLength, 8 + ThumbDepth};
    return {8, centre - ThumbLength / 2, 8 + ThumbDepth, centre - ThumbLength / 2 + ThumbLength};
}

int TTrackBar::PositionAt(int X, int Y) const {
    int along = (FOrientation == trHorizontal ? X : Y) - TrackStart();
    int span = FMax - FMin;
    int pos = FMin + int(((long long)along * span + TrackLength() / 2) / TrackLength());
    return std::clamp(pos, FMin, FMax);
}

void TTrackBar::Paint() {
    TCanvas *c = Canvas();
    TRect client = ClientRect();
    stdctrls::FillBackground(c, client, Color());
    bool horizontal = FOrientation == trHorizontal;
    int start = TrackStart(), length = TrackLength();
    TRect channel = horizontal ? TRect{start - 2, 8 + ThumbDepth / 2 - 2, start + length + 2, 8 + ThumbDepth / 2 + 2}
                               : TRect{8 + ThumbDepth / 2 - 2, start - 2, 8 + ThumbDepth / 2 + 2, start + length + 2};
    DrawEdge(c, channel, EDGE_SUNKEN, BF_RECT);
    if (FTickStyle == tsAuto && FFrequency > 0) {
        c->Pen()->SetColor(clBtnText);
        int span = std::max(1, FMax - FMin);
        for (int v = FMin; v <= FMax; v += FFrequency) {
            int p = start + int((long long)(v - FMin) * length / span);
            if (horizontal) {
                c->MoveTo(p, 8 + ThumbDepth + 3);
                c->LineTo(p, 8 + ThumbDepth + 7);
            } else {
                c->MoveTo(8 + ThumbDepth + 3, p);
                c->LineTo(8 + ThumbDepth + 7, p);
            }
        }
    }
    TRect thumb = ThumbRect();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(thumb);
    DrawEdge(c, thumb, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // A disabled slider's thumb is greyed with the fine check, as the classic control shows it.
    if (!Enabled())
        FillChecked(c, thumb, clBtnHighlight, clBtnFace);
    if (Focused()) {
        TRect f = client;
        c->DrawFocusRect(f);
    }
}

void TTrackBar::KeyDown(unsigned short &Key, TShiftState Shift) {
    switch (Key) {
    case VK_LEFT:
    case VK_UP:
        SetPosition(FPosition - FLineSize);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        SetPosition(FPosition + FLineSize);
        break;
    case VK_PRIOR:
        SetPosition(FPosition - FPageSize);
        break;
    case VK_NEXT:
        SetPosition(FPosition + FPageSize);
        break;
    case VK_HOME:
        SetPosition(FMin);
        break;
    case VK_END:
        SetPosition(FMax);
        break;
    default:
        TCustomControl::KeyDown(Key, Shift);
        return;
    }
    Key = 0;
}

void TTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlGuard guard(this);
    if (CanFocus() && !Focused())
        SetFocus();
    if (!guard)
        return;
    if (Button == mbLeft) {
        if (PtInRect(ThumbRect(), {X, Y})) {
            FDragging = true;
        } else {
            // A press beside the thumb moves a page towards the press.
            int target = PositionAt(X, Y);
            SetPosition(target < FPosition ? std::max(target, FPosition - FPageSize)
                                           : std::min(target, FPosition + FPageSize));
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
    if (FDragging)
        SetPosition(PositionAt(X, Y));
    TCustomControl::MouseMove(Shift, X, Y);
}

void TTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FDragging = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TTrackBar::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS;
        return;
    case WM_MOUSEWHEEL: {
        // As the system's track bar: a line a notch, towards the start for a turn away from the user;
        // the turn goes no further up.
        if (!WheelHandled(Message) && Enabled())
            SetPosition(FPosition - WheelNotches(GET_WHEEL_DELTA_WPARAM(Message.WParam)) * FLineSize);
        Message.Result = 1;
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();
        break;
    }
    TCustomControl::WndProc(Message);
}

// --- TProgressBar -----------------------------------------------------------------------------------

const TMetaClass TProgressBar::StaticClass("TProgressBar", &TCustomControl::StaticClass, &TProgressBar::Publish,
                                           &ComponentFactory<TProgressBar>);

void TProgressBar::Publish(TPropertyTable &Table) {
    TPublisher<TProgressBar> p(Table);
    p.Integer("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
    p.Integer("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
    p.Enumeration("Orientation", ProgressBarOrientationInfo, &TProgressBar::Orientation, &TProgressBar::SetOrientation)
        .Default(pbHorizontal);
    p.Integer("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
    p.Boolean("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(false);
    p.Integer("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}

TProgressBar::TProgressBar(TComponent *AOwner) : TCustomControl(AOwner) {
    FWidth = 150;
    FHeight = 16;
    FParentColor = true;
    FColor = clBtnFace;
}

void TProgressBar::SetMin(int Value) {
    FMin = Value;
    FMax = std::max(FMax, FMin);
    SetPosition(FPosition);
    Invalidate();
}

void TProgressBar::SetMax(int Value) {
    FMax = Value;
    FMin = std::min(FMin, FMax);
    SetPosition(FPosition);
    Invalidate();
}

void TProgressBar::SetPosition(int Value) {
    if (!ComponentState().Contains(csLoading))
        Value = std::clamp(Value, FMin, FMax);
    if (FPosition == Value)
        return;
    FPosition = Value;
    Invalidate();
}

void TProgressBar::SetSmooth(bool Value) {
    FSmooth = Value;
    Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
    if (FOrientation == Value)
        return;
    FOrientation = Value;
    if (!ComponentState().Contains(csLoading))
        SetBounds(FLeft, FTop, FHeight, FWidth);
    Invalidate();
}

// Stepping past the end starts over, as the classic bar does.
void TProgressBar::StepBy(int Delta) {
    int next = FPosition + Delta;
    if (next > FMax)
        next = FMin + (next - FMax) % std::max(1, FMax - FMin);
    SetPosition(next);
}

void TProgressBar::StepIt() { StepBy(FStep); }

TRect TProgressBar::BarRect() const {
    TRect r = ClientRect();
    InflateRect(r, -2, -2);
    int span = std::max(1, FMax - FMin);
    if (FOrientation == pbHorizontal)
        r.Right = r.Left + int((long long)(FPosition - FMin) * r.Width() / span);
    else
        r.Top = r.Bottom - int((long long)(FPosition - FMin) * r.Height() / span);
    return r;
}

void TProgressBar::Paint() {
    TCanvas *c = Canvas();
    TRect client = ClientRect();
    stdctrls::FillBackground(c, client, Color());
    TRect edge = client;
    DrawEdge(c, edge, BDR_SUNKENOUTER, BF_RECT);
    TRect bar = BarRect();
    if (bar.IsEmpty())
        return;
    c->Brush()->SetColor(clHighlight);
    if (FSmooth) {
        c->FillRect(bar);
        return;
    }
    // Blocks with a gap between them.
    bool horizontal = FOrientation == pbHorizontal;
    int block = std::max(4, (horizontal ? bar.Height() : bar.Width()) * 2 / 3);
    if (horizontal)
        for (int x = bar.Left; x < bar.Right; x += block + 2)
            c->FillRect({x, bar.Top, std::min(x + block, bar.Right), bar.Bottom});
    else
        for (int y = bar.Bottom; y > bar.Top; y -= block + 2)
            c->FillRect({bar.Left, std::max(y - block, bar.Top), bar.Right, y});
}

// --- TUpDown ----------------------------------------------------------------------------------------

const TMetaClass TUpDown::StaticClass("TUpDown", &TCustomControl::StaticClass, &TUpDown::Publish,
                                      &ComponentFactory<TUpDown>);

void TUpDown::Publish(TPropertyTable &Table) {
    TPublisher<TUpDown> p(Table);
    p.Enumeration("AlignButton", UDAlignButtonInfo, &TUpDown::AlignButton, &TUpDown::SetAlignButton).Default(udRight);
    p.Object("Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
    p.Integer("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
    p.Integer("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
    p.Integer("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
    p.Enumeration("Orientation", UDOrientationInfo, &TUpDown::Orientation, &TUpDown::SetOrientation)
        .Default(udVertical);
    p.Integer("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
    p.Boolean("ArrowKeys", &TUpDown::ArrowKeys, &TUpDown::SetArrowKeys).Default(true);
    p.Boolean("Thousands", &TUpDown::Thousands, &TUpDown::SetThousands).Default(true);
    p.Boolean("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(false);
    p.Event("OnChanging", &TUpDown::OnChanging);
    p.Event("OnClick", &TUpDown::OnClick);
}

TUpDown::TUpDown(TComponent *AOwner) : TCustomControl(AOwner) {
    FWidth = 17;
    FHeight = 21;
    FParentColor = true;
    FColor = clBtnFace;
}

void TUpDown::SetAssociate(TWinControl *Value) {
    if (Value == this)
        return;
    if (stdctrls::SetReference<TWinControl>(this, FAssociate, Value) && !ComponentState().Contains(csLoading)) {
        PlaceBesideAssociate();
        UpdateAssociate();
        HookAssociateKeys();
    }
}

// The associate's window procedure gets a step in front that takes Up and Down while this up-down
// is alive and still associated; it stays in place afterwards and then only passes messages on.
void TUpDown::HookAssociateKeys() {
    TWinControl *assoc = FAssociate;
    if (!assoc || std::find(FHooked.begin(), FHooked.end(), assoc) != FHooked.end())
        return;
    FHooked.push_back(assoc);
    auto guard = std::make_shared<TControlGuard>(this);
    TWndMethod old = assoc->WindowProc();
    assoc->SetWindowProc([this, guard, assoc, old](TMessage &Message) {
        if (Message.Msg == WM_KEYDOWN && (Message.WParam == VK_UP || Message.WParam == VK_DOWN) && guard->Alive() &&
            FAssociate == assoc && FArrowKeys && Enabled()) {
            ClickButton(Message.WParam == VK_UP ? btNext : btPrev);
            return;
        }
        old(Message);
    });
}

void TUpDown::Notification(TComponent *AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FAssociate)
        FAssociate = nullptr;
}

void TUpDown::Loaded() {
    TCustomControl::Loaded();
    FPosition = std::clamp(FPosition, std::min(FMin, FMax), std::max(FMin, FMax));
    PlaceBesideAssociate();
    UpdateAssociate();
    HookAssociateKeys();
}

void TUpDown::SetAlignButton(TUDAlignButton Value) {
    FAlignButton = Value;
    PlaceBesideAssociate();
}

void TUpDown::SetOrientation(TUDOrientation Value) {
    FOrientation = Value;
    Invalidate();
}

void TUpDown::SetMin(int Value) {
    FMin = Value;
    if (!ComponentState().Contains(csLoading))
        SetPosition(FPosition);
}

void TUpDown::SetMax(int Value) {
    FMax = Value;
    if (!ComponentState().Contains(csLoading))
        SetPosition(FPosition);
}

void TUpDown::SetThousands(bool Value) {
    FThousands = Value;
    UpdateAssociate();
}

// The associate's text is the truth while it holds a number, as the user may have typed one.
int TUpDown::Position() const {
    if (FAssociate) {
        AnsiString text = FAssociate->Text();
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
        int value = 0;
        if (TryStrToInt(text, value))
            return std::clamp(value, std::min(FMin, FMax), std::max(FMin, FMax));
    }
    return FPosition;
}

void TUpDown::SetPosition(int Value) {
    if (!ComponentState().Contains(csLoading))
        Value = std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
    FPosition = Value;
    UpdateAssociate();
}

void TUpDown::UpdateAssociate() {
    if (!FAssociate || ComponentState().Contains(csLoading))
        return;
    AnsiString digits = IntToStr(std::abs(FPosition));
    if (FThousands)
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(size_t(i), ",");
    FAssociate->SetText((FPosition < 0 ? "-" : "") + digits);
}

void TUpDown::PlaceBesideAssociate() {
    if (!FAssociate || FAssociate->Parent() != Parent() || ComponentState().Contains(csLoading))
        return;
    TRect a = FAssociate->BoundsRect();
    if (FAlignButton == udRight)
        SetBounds(a.Right, a.Top, FWidth, a.Height());
    else
        SetBounds(a.Left - FWidth, a.Top, FWidth, a.Height());
}

void TUpDown::ClickButton(TUDBtnType Button) {
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    // Min above Max turns the arrows round.
    int step = (Button == btNext) == (FMin <= FMax) ? FIncrement : -FIncrement;
    int next = Position() + step;
    if (next > hi)
        next = FWrap ? lo : hi;
    else if (next < lo)
        next = FWrap ? hi : lo;
    SetPosition(next);
    if (OnClick)
        OnClick(this, Button);
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && Enabled()) {
        bool first = FOrientation == udVertical ? Y < ClientHeight() / 2 : X < ClientWidth() / 2;
        // The upper (or the right) arrow steps forward.
        FPressed = FOrientation == udVertical ? (first ? btNext : btPrev) : (first ? btPrev : btNext);
        Invalidate();
        TControlGuard guard(this);
        ClickButton(TUDBtnType(FPressed));
        if (!guard)
            return;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TUpDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FPressed = -1;
    Invalidate();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TUpDown::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    bool vertical = FOrientation == udVertical;
    TRect first = vertical ? TRect{r.Left, r.Top, r.Right, r.Top + r.Height() / 2}
                           : TRect{r.Left, r.Top, r.Left + r.Width() / 2, r.Bottom};
    TRect second =
        vertical ? TRect{r.Left, first.Bottom, r.Right, r.Bottom} : TRect{first.Right, r.Top, r.Right, r.Bottom};
    unsigned inactive = Enabled() ? 0u : unsigned(DFCS_INACTIVE);
    int firstButton = vertical ? btNext : btPrev;
    DrawFrameControl(c, first, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive |
                         (FPressed == firstButton ? unsigned(DFCS_PUSHED) : 0u));
    DrawFrameControl(c, second, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive |
                         (FPressed >= 0 && FPressed != firstButton ? unsigned(DFCS_PUSHED) : 0u));
}

// --- TSplitter --------------------------------------------------------------------------------------

const TMetaClass TSplitter::StaticClass("TSplitter", &TGraphicControl::StaticClass, &TSplitter::Publish,
                                        &ComponentFactory<TSplitter>);

void TSplitter::Publish(TPropertyTable &Table) {
    TPublisher<TSplitter> p(Table);
    p.Boolean("AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap).Default(true);
    p.Integer("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
    p.Enumeration("ResizeStyle", ResizeStyleInfo, &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle)
        .Default(rsUpdate);
    p.Event("OnCanResize", &TSplitter::OnCanResize);
    p.Event("OnMoved", &TSplitter::OnMoved);
}

TSplitter::TSplitter(TComponent *AOwner) : TGraphicControl(AOwner) {
    FWidth = 3;
    FHeight = 100;
    FAlign = alLeft;
    FCursor = crHSplit;
}

void TSplitter::Loaded() {
    TGraphicControl::Loaded();
    UpdateCursor();
}

void TSplitter::UpdateCursor() {
    if (FCursor == crHSplit || FCursor == crVSplit)
        SetCursor(FAlign == alTop || FAlign == alBottom ? crVSplit : crHSplit);
}

TControl *TSplitter::FindControl() const {
    TWinControl *parent = Parent();
    if (!parent)
        return nullptr;
    TRect me = BoundsRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl *c = parent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != FAlign)
            continue;
        TRect r = c->BoundsRect();
        bool touches = (FAlign == alLeft && r.Right == me.Left) || (FAlign == alRight && r.Left == me.Right) ||
                       (FAlign == alTop && r.Bottom == me.Top) || (FAlign == alBottom && r.Top == me.Bottom);
        if (touches)
            return c;
    }
    return nullptr;
}

void TSplitter::Paint() { stdctrls::FillBackground(Canvas(), ClientRect(), clBtnFace); }

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        UpdateCursor();
        FControl = FindControl();
        FDownPos = ClientToScreen({X, Y});
        if (FControl)
            FStartSize = FAlign == alLeft || FAlign == alRight ? FControl->Width() : FControl->Height();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    if (FControl && Shift.Contains(ssLeft) && FResizeStyle != rsNone) {
        TPoint p = ClientToScreen({X, Y});
        bool horizontal = FAlign == alLeft || FAlign == alRight;
        int delta = horizontal ? p.x - FDownPos.x : p.y - FDownPos.y;
        if (FAlign == alRight || FAlign == alBottom)
            delta = -delta;
        int size = FStartSize + delta;
        // Room left for the rest of the parent, then the smallest size.
        TWinControl *parent = Parent();
        int room = horizontal ? parent->ClientWidth() : parent->ClientHeight();
        int others = 0;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl *c = parent->Controls(i);
            if (c != FControl && c->Visible() && c->Align() != alNone && c->Align() != alClient &&
                (c->Align() == alLeft || c->Align() == alRight) == horizontal)
                others += horizontal ? c->Width() : c->Height();
        }
        size = std::min(size, room - others - FMinSize);
        size = std::max(size, FMinSize);
        bool accept = true;
        if (OnCanResize)
            OnCanResize(this, size, accept);
        if (accept && size != (horizontal ? FControl->Width() : FControl->Height())) {
            if (horizontal)
                FControl->SetWidth(size);
            else
                FControl->SetHeight(size);
        }
    }
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    bool moved = FControl != nullptr;
    FControl = nullptr;
    TControlGuard guard(this);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (moved && guard && OnMoved)
        OnMoved(this);
}
