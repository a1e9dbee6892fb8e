// The standard scroll bars of a window (WS_HSCROLL / WS_VSCROLL in the non-client area) and the caret.
// A bar shows itself when its range exceeds its page and hides otherwise, changing the client area,
// as the classic bars do; holding the left button on a bar sends the scroll requests (repeated on a
// timer for arrows and page areas, positions while the thumb is dragged).
#include "platform/ui/wm_internal.h"

#include "platform/graphics/canvas.h"

#include <algorithm>

namespace ui {

namespace {

constexpr std::uintptr_t ScrollRepeatTimerId = 0xFFFF5C01;
constexpr std::uintptr_t CaretBlinkTimerId = 0xFFFFCA12;
constexpr int ScrollRepeatDelay = 400;
constexpr int ScrollRepeatInterval = 50;
constexpr int CaretBlinkTime = 530;
constexpr int MinThumb = 8;

TScrollBarState &BarState(TWindow *W, int Bar) { return W->Bars[Bar == SB_VERT ? 1 : 0]; }

int MaxPos(const TScrollBarState &B) { return std::max(B.Min, B.Max - std::max(B.Page - 1, 0)); }

bool Scrollable(const TScrollBarState &B) { return B.Max > B.Min && (B.Page == 0 || B.Page <= B.Max - B.Min); }

// Along the bar: arrow size, track start and end, thumb start and length (bar coordinates).
struct TBarLayout {
    int Arrow = 16;
    int TrackStart = 0, TrackEnd = 0;
    int ThumbStart = 0, ThumbLen = 0;
};

TBarLayout Layout(const TRect &R, bool Vertical, const TScrollBarState &B) {
    TBarLayout l;
    int length = Vertical ? R.Height() : R.Width();
    l.Arrow = std::min(16, length / 2);
    l.TrackStart = l.Arrow;
    l.TrackEnd = length - l.Arrow;
    int track = l.TrackEnd - l.TrackStart;
    int range = B.Max - B.Min + 1;
    if (track < MinThumb || range <= 1 || !Scrollable(B))
        return l;
    l.ThumbLen = B.Page > 0 ? std::max(MinThumb, int(std::int64_t(track) * B.Page / range)) : 16;
    l.ThumbLen = std::min(l.ThumbLen, track);
    int span = MaxPos(B) - B.Min;
    int pos = B.Tracking ? B.TrackPos : B.Pos;
    l.ThumbStart = l.TrackStart + (span > 0 ? int(std::int64_t(track - l.ThumbLen) * (pos - B.Min) / span) : 0);
    return l;
}

void SendScroll(HWND Wnd, int Bar, int Code, int Pos = 0) {
    SendMessage(Wnd, Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(Code, Pos), 0);
}

// Which request a point (window coordinates) on the bar makes.
int PartAt(TWindow *W, int Bar, TPoint P, TBarLayout &L) {
    TRect r = ScrollBarRect(W, Bar);
    bool vertical = Bar == SB_VERT;
    L = Layout(r, vertical, BarState(W, Bar));
    int along = vertical ? P.y - r.Top : P.x - r.Left;
    unsigned disabled = BarState(W, Bar).DisabledArrows;
    if (along < L.TrackStart)
        return (disabled & ESB_DISABLE_LTUP) ? -1 : SB_LINEUP;
    if (along >= L.TrackEnd)
        return (disabled & ESB_DISABLE_RTDN) ? -1 : SB_LINEDOWN;
    if (L.ThumbLen == 0)
        return -1;
    if (along < L.ThumbStart)
        return SB_PAGEUP;
    if (along >= L.ThumbStart + L.ThumbLen)
        return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

void RedrawBars(TWindow *W) {
    W->NcDirty = true;
    InvalidateArea(W, TRegion(WindowRectInTop(W)), false, true, false);
}

void RepeatScroll(HWND Wnd, UINT, std::uintptr_t, std::int64_t) {
    TScrollTrack &t = State().Track;
    if (t.Wnd != Wnd || t.Part == SB_THUMBTRACK) {
        KillTimer(Wnd, ScrollRepeatTimerId);
        return;
    }
    SetTimer(Wnd, ScrollRepeatTimerId, ScrollRepeatInterval, &RepeatScroll);
    SendScroll(Wnd, t.Bar, t.Part);
}

void BlinkCaret(HWND, UINT, std::uintptr_t, std::int64_t) { FireCaretBlink(); }

} // namespace

TRect ScrollBarRect(const TWindow *W, int Bar) {
    int size = GetSystemMetrics(SM_CXVSCROLL);
    if (Bar == SB_VERT && (W->Style & WS_VSCROLL))
        return {W->Client.Right, W->Client.Top, W->Client.Right + size, W->Client.Bottom};
    if (Bar == SB_HORZ && (W->Style & WS_HSCROLL))
        return {W->Client.Left, W->Client.Bottom, W->Client.Right, W->Client.Bottom + size};
    return {};
}

void PaintScrollBars(TWindow *W, HDC WindowDc) {
    for (int bar : {SB_HORZ, SB_VERT}) {
        TRect r = ScrollBarRect(W, bar);
        if (r.IsEmpty())
            continue;
        bool vertical = bar == SB_VERT;
        const TScrollBarState &b = BarState(W, bar);
        TBarLayout l = Layout(r, vertical, b);
        bool enabled = Scrollable(b) && !(W->Style & WS_DISABLED);
        TRect first = vertical ? Bounds(r.Left, r.Top, r.Width(), l.Arrow) : Bounds(r.Left, r.Top, l.Arrow, r.Height());
        TRect last = vertical ? TRect{r.Left, r.Bottom - l.Arrow, r.Right, r.Bottom}
                              : TRect{r.Right - l.Arrow, r.Top, r.Right, r.Bottom};
        unsigned firstState = enabled && !(b.DisabledArrows & ESB_DISABLE_LTUP) ? 0u : unsigned(DFCS_INACTIVE);
        unsigned lastState = enabled && !(b.DisabledArrows & ESB_DISABLE_RTDN) ? 0u : unsigned(DFCS_INACTIVE);
        DrawFrameControl(WindowDc, first, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | firstState);
        DrawFrameControl(WindowDc, last, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | lastState);
        TRect track = vertical ? TRect{r.Left, r.Top + l.TrackStart, r.Right, r.Top + l.TrackEnd}
                               : TRect{r.Left + l.TrackStart, r.Top, r.Left + l.TrackEnd, r.Bottom};
        // The classic track: a fine check of the bar colour and the highlight, so that it stands
        // apart from the thumb, which has the bar's own colour.
        FillChecked(WindowDc, track, clBtnHighlight, clScrollBar);
        if (enabled && l.ThumbLen > 0) {
            TRect thumb = vertical ? Bounds(r.Left, r.Top + l.ThumbStart, r.Width(), l.ThumbLen)
                                   : Bounds(r.Left + l.ThumbStart, r.Top, l.ThumbLen, r.Height());
            FillDCRect(WindowDc, thumb, clBtnFace);
            DrawEdge(WindowDc, thumb, EDGE_RAISED, BF_RECT);
        }
    }
    if ((W->Style & WS_VSCROLL) && (W->Style & WS_HSCROLL)) {
        int size = GetSystemMetrics(SM_CXVSCROLL);
        FillDCRect(WindowDc, Bounds(W->Client.Right, W->Client.Bottom, size, size), clBtnFace);
    }
}

bool StartScrollTrack(HWND Wnd, int Bar, TPoint Screen) {
    TWindow *w = Find(Wnd);
    if (!w || (w->Style & WS_DISABLED))
        return false;
    TRect wr;
    GetWindowRect(Wnd, wr);
    TBarLayout l;
    TPoint p{Screen.x - wr.Left, Screen.y - wr.Top};
    int part = PartAt(w, Bar, p, l);
    if (part < 0 || !Scrollable(BarState(w, Bar)))
        return false;
    TScrollTrack &t = State().Track;
    t = {Wnd, Bar, part, 0};
    if (part == SB_THUMBTRACK) {
        TRect r = ScrollBarRect(w, Bar);
        t.GrabOffset = (Bar == SB_VERT ? p.y - r.Top : p.x - r.Left) - l.ThumbStart;
        TScrollBarState &b = BarState(w, Bar);
        b.Tracking = true;
        b.TrackPos = b.Pos;
        return true;
    }
    SendScroll(Wnd, Bar, part);
    if (IsWindow(Wnd) && State().Track.Wnd == Wnd)
        SetTimer(Wnd, ScrollRepeatTimerId, ScrollRepeatDelay, &RepeatScroll);
    return true;
}

void ContinueScrollTrack(TPoint Screen) {
    TScrollTrack t = State().Track;
    TWindow *w = Find(t.Wnd);
    if (!w || t.Part != SB_THUMBTRACK)
        return;
    TRect wr;
    GetWindowRect(t.Wnd, wr);
    TRect r = ScrollBarRect(w, t.Bar);
    TScrollBarState &b = BarState(w, t.Bar);
    TBarLayout l = Layout(r, t.Bar == SB_VERT, b);
    int along = t.Bar == SB_VERT ? Screen.y - wr.Top - r.Top : Screen.x - wr.Left - r.Left;
    int room = l.TrackEnd - l.TrackStart - l.ThumbLen;
    int start = std::clamp(along - t.GrabOffset - l.TrackStart, 0, std::max(0, room));
    int pos = b.Min + (room > 0 ? int(std::int64_t(start) * (MaxPos(b) - b.Min) / room) : 0);
    if (pos == b.TrackPos)
        return;
    b.TrackPos = pos;
    RedrawBars(w);
    SendScroll(t.Wnd, t.Bar, SB_THUMBTRACK, pos);
}

void EndScrollTrack(TPoint) {
    TScrollTrack t = State().Track;
    State().Track = {};
    TWindow *w = Find(t.Wnd);
    if (!w)
        return;
    KillTimer(t.Wnd, ScrollRepeatTimerId);
    if (t.Part == SB_THUMBTRACK) {
        TScrollBarState &b = BarState(w, t.Bar);
        int pos = b.TrackPos;
        SendScroll(t.Wnd, t.Bar, SB_THUMBPOSITION, pos);
        if ((w = Find(t.Wnd))) {
            BarState(w, t.Bar).Tracking = false;
            RedrawBars(w);
        }
    }
    if (IsWindow(t.Wnd))
        SendScroll(t.Wnd, t.Bar, SB_ENDSCROLL);
}

void CaretWindowGone(HWND Wnd) {
    if (State().Caret.Owner == Wnd)
        DestroyCaret();
}

void InvalidateCaret() {
    TCaretState &c = State().Caret;
    TWindow *w = Find(c.Owner);
    if (!w)
        return;
    TPoint o = ClientOrigin(w);
    NotifyPainted(TopOf(w), Bounds(o.x + c.Pos.x, o.y + c.Pos.y, c.Width, c.Height));
    FlushPresents();
}

void FireCaretBlink() {
    TCaretState &c = State().Caret;
    c.BlinkOn = !c.BlinkOn;
    if (c.HideCount == 0)
        InvalidateCaret();
}

} // namespace ui

using namespace ui;

int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO &Info, bool Redraw) {
    TWindow *w = Find(Wnd);
    if (!w || (Bar != SB_HORZ && Bar != SB_VERT))
        return 0;
    TScrollBarState &b = BarState(w, Bar);
    if (Info.fMask & SIF_RANGE) {
        b.Min = Info.nMin;
        b.Max = std::max(Info.nMin, Info.nMax);
    }
    if (Info.fMask & SIF_PAGE)
        b.Page = int(std::min<UINT>(Info.nPage, UINT(b.Max - b.Min + 1)));
    if (Info.fMask & SIF_POS)
        b.Pos = Info.nPos;
    b.Pos = std::clamp(b.Pos, b.Min, MaxPos(b));
    int pos = b.Pos;
    if (Info.fMask & (SIF_RANGE | SIF_PAGE)) {
        DWORD flag = Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        bool want = Scrollable(b) || (Info.fMask & SIF_DISABLENOSCROLL);
        if (want != bool(w->Style & flag)) {
            ShowScrollBar(Wnd, Bar, want);
            return pos;
        }
    }
    if (Redraw && (w->Style & (Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
        RedrawBars(w);
    return pos;
}

bool GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO &Info) {
    TWindow *w = Find(Wnd);
    if (!w || (Bar != SB_HORZ && Bar != SB_VERT))
        return false;
    const TScrollBarState &b = BarState(w, Bar);
    if (Info.fMask & SIF_RANGE) {
        Info.nMin = b.Min;
        Info.nMax = b.Max;
    }
    if (Info.fMask & SIF_PAGE)
        Info.nPage = UINT(b.Page);
    if (Info.fMask & SIF_POS)
        Info.nPos = b.Pos;
    if (Info.fMask & SIF_TRACKPOS)
        Info.nTrackPos = b.Tracking ? b.TrackPos : b.Pos;
    return true;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw) {
    int old = GetScrollPos(Wnd, Bar);
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = Pos;
    SetScrollInfo(Wnd, Bar, si, Redraw);
    return old;
}

int GetScrollPos(HWND Wnd, int Bar) {
    SCROLLINFO si;
    si.fMask = SIF_POS;
    return GetScrollInfo(Wnd, Bar, si) ? si.nPos : 0;
}

bool SetScrollRange(HWND Wnd, int Bar, int Min, int Max, bool Redraw) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = Min;
    si.nMax = Max;
    SetScrollInfo(Wnd, Bar, si, Redraw);
    return IsWindow(Wnd);
}

bool GetScrollRange(HWND Wnd, int Bar, int &Min, int &Max) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    if (!GetScrollInfo(Wnd, Bar, si))
        return false;
    Min = si.nMin;
    Max = si.nMax;
    return true;
}

bool ShowScrollBar(HWND Wnd, int Bar, bool Show) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    DWORD flags = Bar == SB_VERT ? WS_VSCROLL : Bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
    DWORD style = Show ? (w->Style | flags) : (w->Style & ~flags);
    if (style == w->Style)
        return true;
    w->Style = style;
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return true;
}

bool EnableScrollBar(HWND Wnd, int Bar, unsigned Arrows) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    bool changed = false;
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (Bar != bar && Bar != SB_BOTH)
            continue;
        TScrollBarState &b = BarState(w, bar);
        if (b.DisabledArrows != (Arrows & ESB_DISABLE_BOTH)) {
            b.DisabledArrows = Arrows & ESB_DISABLE_BOTH;
            changed = true;
        }
    }
    if (changed)
        RedrawBars(w);
    return changed;
}

bool CreateCaret(HWND Wnd, int Width, int Height) {
    if (!IsWindow(Wnd))
        return false;
    DestroyCaret();
    TCaretState &c = State().Caret;
    c = {};
    c.Owner = Wnd;
    c.Width = std::max(1, Width);
    c.Height = std::max(1, Height);
    SetTimer(Wnd, CaretBlinkTimerId, CaretBlinkTime, &BlinkCaret);
    return true;
}

bool DestroyCaret() {
    TCaretState &c = State().Caret;
    if (!c.Owner)
        return false;
    if (c.HideCount == 0)
        InvalidateCaret();
    KillTimer(c.Owner, CaretBlinkTimerId);
    c = {};
    c.Owner = nullptr;
    return true;
}

bool SetCaretPos(int X, int Y) {
    TCaretState &c = State().Caret;
    if (!c.Owner)
        return false;
    if (c.HideCount == 0)
        InvalidateCaret();
    c.Pos = {X, Y};
    c.BlinkOn = true;
    if (c.HideCount == 0)
        InvalidateCaret();
    return true;
}

bool GetCaretPos(TPoint &Point) {
    Point = State().Caret.Pos;
    return State().Caret.Owner != nullptr;
}

bool ShowCaret(HWND Wnd) {
    TCaretState &c = State().Caret;
    if (!c.Owner || (Wnd && Wnd != c.Owner) || c.HideCount == 0)
        return false;
    if (--c.HideCount == 0) {
        c.BlinkOn = true;
        InvalidateCaret();
    }
    return true;
}

bool HideCaret(HWND Wnd) {
    TCaretState &c = State().Caret;
    if (!c.Owner || (Wnd && Wnd != c.Owner))
        return false;
    if (c.HideCount++ == 0)
        InvalidateCaret();
    return true;
}

bool GetCaretOverlay(HWND &TopLevel, TRect &Rect) {
    TCaretState &c = State().Caret;
    TWindow *w = Find(c.Owner);
    if (!w || c.HideCount != 0 || !c.BlinkOn || !IsShowing(w))
        return false;
    TPoint o = ClientOrigin(w);
    TRect r = Bounds(o.x + c.Pos.x, o.y + c.Pos.y, c.Width, c.Height);
    if (!IntersectRect(Rect, r, VisibleClientRegion(w).BoundingBox()))
        return false;
    TopLevel = TopOf(w)->Handle;
    return true;
}
