#include "controls/track_bar.h"

#include "platform/ui/stdctrls/std_common.h"

#include <algorithm>

const TMetaClass TTrackBar::StaticClass("TTrackBar", &TCustomControl::StaticClass, &TTrackBar::Publish,
                                        &ComponentFactory<TTrackBar>);

void TTrackBar::Publish(TPropertyTable &Table) {
    TPublisher<TTrackBar> p(Table);
    using T = TTrackBar;
    p.Integer("Min", &T::Min, &T::SetMin).Default(0);
    p.Integer("Max", &T::Max, &T::SetMax).Default(10);
    p.Integer("Position", &T::Position, &T::SetPosition).Default(0);
    p.Integer("PageSize", &T::PageSize, &T::SetPageSize).Default(2);
    p.Integer("Frequency", &T::Frequency, &T::SetFrequency).Default(1);
    p.Enumeration("Orientation", OrientationInfo, &T::Orientation, &T::SetOrientation).Default(orHorizontal);
    p.Event("OnChange", &T::OnChange);
}

namespace sxcontrols {
namespace {
// Half the thumb's width along the channel, and the channel's inset from the ends.
constexpr int ThumbHalf = 5;
constexpr int Inset = 8;
} // namespace
} // namespace sxcontrols

TTrackBar::TTrackBar(TComponent *AOwner) : TCustomControl(AOwner) {
    FTabStop = true;
    FColor = clBtnFace;
    FParentColor = true;
    SetBounds(Left(), Top(), 150, 45);
}

void TTrackBar::SetMin(int Value) {
    FMin = Value;
    if (!ComponentState().Contains(csLoading)) {
        FMax = std::max(FMax, FMin);
        SetPosition(FPosition);
    }
    Invalidate();
}

void TTrackBar::SetMax(int Value) {
    FMax = Value;
    if (!ComponentState().Contains(csLoading)) {
        FMin = std::min(FMin, FMax);
        SetPosition(FPosition);
    }
    Invalidate();
}

void TTrackBar::Loaded() {
    TCustomControl::Loaded();
    FMax = std::max(FMax, FMin);
    FPosition = std::clamp(FPosition, FMin, FMax);
}

void TTrackBar::SetPosition(int Value) {
    if (!ComponentState().Contains(csLoading))
        Value = std::clamp(Value, FMin, FMax);
    if (Value == FPosition)
        return;
    FPosition = Value;
    Invalidate();
    if (OnChange && !ComponentState().Contains(csLoading))
        OnChange(this);
}

void TTrackBar::SetFrequency(int Value) {
    FFrequency = std::max(1, Value);
    Invalidate();
}

void TTrackBar::SetOrientation(TOrientation Value) {
    FOrientation = Value;
    Invalidate();
}

TRect TTrackBar::Channel() const {
    if (FOrientation == orHorizontal)
        return {sxcontrols::Inset, 8, Width() - sxcontrols::Inset, 12};
    return {8, sxcontrols::Inset, 12, Height() - sxcontrols::Inset};
}

int TTrackBar::ThumbCentre() const {
    TRect c = Channel();
    const int span = FOrientation == orHorizontal ? c.Width() : c.Height();
    const int start = FOrientation == orHorizontal ? c.Left : c.Top;
    if (FMax == FMin)
        return start;
    return start + int(int64_t(FPosition - FMin) * span / (FMax - FMin));
}

int TTrackBar::PositionAt(int X, int Y) const {
    TRect c = Channel();
    const int span = std::max(1, FOrientation == orHorizontal ? c.Width() : c.Height());
    const int offset = FOrientation == orHorizontal ? X - c.Left : Y - c.Top;
    const int64_t range = int64_t(FMax) - FMin;
    return FMin + int((std::clamp(offset, 0, span) * range + span / 2) / span);
}

void TTrackBar::Paint() {
    TCanvas *c = Canvas();
    stdctrls::FillBackground(c, ClientRect(), Color());
    TRect ch = Channel();
    TRect edge = ch;
    DrawEdge(c, edge, EDGE_SUNKEN, BF_RECT);
    // Ticks every Frequency steps below (or beside) the channel.
    c->Pen()->SetColor(clBtnShadow);
    for (int v = FMin; FMax > FMin && v <= FMax; v += FFrequency) {
        const int at = FOrientation == orHorizontal ? ch.Left + int(int64_t(v - FMin) * ch.Width() / (FMax - FMin))
                                                    : ch.Top + int(int64_t(v - FMin) * ch.Height() / (FMax - FMin));
        if (FOrientation == orHorizontal) {
            c->MoveTo(at, 24);
            c->LineTo(at, 28);
        } else {
            c->MoveTo(24, at);
            c->LineTo(28, at);
        }
    }
    const int t = ThumbCentre();
    TRect thumb = FOrientation == orHorizontal ? TRect{t - sxcontrols::ThumbHalf, 2, t + sxcontrols::ThumbHalf, 20}
                                               : TRect{2, t - sxcontrols::ThumbHalf, 20, t + sxcontrols::ThumbHalf};
    stdctrls::FillBackground(c, thumb, clBtnFace);
    DrawEdge(c, thumb, EDGE_RAISED, BF_RECT);
}

void TTrackBar::WndProc(TMessage &Message) {
    // The arrows move the thumb rather than the focus.
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TCustomControl::WndProc(Message);
}

void TTrackBar::KeyDown(unsigned short &Key, TShiftState Shift) {
    switch (Key) {
    case VK_LEFT:
    case VK_UP:
        SetPosition(FPosition - 1);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        SetPosition(FPosition + 1);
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
    if (Button == mbLeft) {
        if (CanFocus())
            SetFocus();
        FDragging = true;
        SetPosition(PositionAt(X, Y));
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
    if (FDragging)
        SetPosition(PositionAt(X, Y));
    TCustomControl::MouseMove(Shift, X, Y);
}

void TTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft)
        FDragging = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}
