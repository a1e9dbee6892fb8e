// Invalidation and painting: update regions per window, device contexts clipped to what is visible
// of a window (parents, siblings above it and its own children cut away), the default non-client
// frame, and handing painted areas to the display.
#include "platform/ui/wm_internal.h"

#include "platform/core/scope_guard.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/window_dc.h"

#include <algorithm>
#include <utility>

namespace ui {

HDC MakeDC(TWindow *W, bool WholeWindow, const TRegion *Restrict) {
    TWindow *top = TopOf(W);
    TRegion clip;
    if (WholeWindow) {
        clip = VisibleWindowRegion(W);
        // A child shows only inside the client area: a child larger than it (scrolled content) does
        // not cover the frame or the scroll bars.
        const TRect client = ClientRectInTop(W);
        for (const TWindow *c : W->Children) {
            TRect shown;
            if ((c->Style & WS_VISIBLE) && IntersectRect(shown, WindowRectInTop(c), client))
                TRegion::Combine(clip, clip, shown, RGN_DIFF);
        }
    } else {
        clip = VisibleClientRegion(W);
    }
    if (Restrict)
        TRegion::Combine(clip, clip, *Restrict, RGN_AND);
    return new TWindowDC(top->Surface->View(), WholeWindow ? WindowOrigin(W) : ClientOrigin(W), std::move(clip));
}

void FillDCRect(HDC Dc, const TRect &Rect, TColor Color) { FillRect(Dc, Rect, Color); }

namespace {

bool ClipEmpty(HDC Dc) { return Dc->ClipRect().IsEmpty(); }

int GPaintDepth = 0;

void FrameLines(HDC Dc, const TRect &R, TColor TopLeft, TColor BottomRight) {
    if (R.IsEmpty())
        return;
    FillDCRect(Dc, {R.Left, R.Top, R.Right - 1, R.Top + 1}, TopLeft);
    FillDCRect(Dc, {R.Left, R.Top, R.Left + 1, R.Bottom - 1}, TopLeft);
    FillDCRect(Dc, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, BottomRight);
    FillDCRect(Dc, {R.Right - 1, R.Top, R.Right, R.Bottom}, BottomRight);
}

void Shrink(TRect &R, int N) { InflateRect(R, -N, -N); }

TRect CaptionRect(const TWindow *W) {
    if ((W->Style & WS_CAPTION) != WS_CAPTION)
        return {};
    if (FramedByDesktop(W))
        return {};
    TRect r = Bounds(0, 0, W->Rect.Width(), W->Rect.Height());
    int frame = (W->Style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
    Shrink(r, frame);
    r.Bottom = r.Top + GetSystemMetrics(SM_CYCAPTION) - 1;
    return r;
}

TRect CloseBoxRect(const TWindow *W) {
    TRect cap = CaptionRect(W);
    if (cap.IsEmpty() || !(W->Style & WS_SYSMENU))
        return {};
    return {cap.Right - 18, cap.Top + 2, cap.Right - 2, cap.Bottom - 2};
}

} // namespace

void InvalidateArea(TWindow *W, const TRegion &Area, bool Erase, bool Frame, bool Children) {
    if (Area.Empty())
        return;
    TRect client = ClientRectInTop(W);
    TRegion part(client);
    TRegion::Combine(part, part, Area, RGN_AND);
    if (!part.Empty()) {
        part.Offset(-client.Left, -client.Top);
        TRegion::Combine(W->Update, W->Update, part, RGN_OR);
        if (Erase)
            W->Erase = true;
    }
    if (Frame && W->Client != Bounds(0, 0, W->Rect.Width(), W->Rect.Height())) {
        // Only the frame itself: the ring between the window's edge and its client area.
        TRegion ring(WindowRectInTop(W));
        TRegion::Combine(ring, ring, client, RGN_DIFF);
        TRegion::Combine(ring, ring, Area, RGN_AND);
        if (!ring.Empty())
            W->NcDirty = true;
    }
    if (Children) {
        TRect box = Area.BoundingBox();
        for (TWindow *c : W->Children) {
            TRect overlap;
            if ((c->Style & WS_VISIBLE) && IntersectRect(overlap, WindowRectInTop(c), box))
                InvalidateArea(c, Area, Erase, Frame, true);
        }
    }
}

void NotifyPainted(TWindow *Top, const TRect &Rect) {
    if (!Top)
        return;
    TRect u;
    UnionRect(u, Top->Dirty, Rect);
    Top->Dirty = u;
}

void FlushPresents() {
    for (TWindow *t : std::vector<TWindow *>(State().TopLevels)) {
        if (t->Dirty.IsEmpty())
            continue;
        TRect d = t->Dirty;
        t->Dirty = {};
        if (t->Style & WS_VISIBLE)
            Display().Present(t->Handle, d);
    }
}

namespace {

TWindow *FirstPending(TWindow *W) {
    if (!(W->Style & WS_VISIBLE))
        return nullptr;
    if (W->NcDirty || !W->Update.Empty())
        return W;
    // Bottom of the z-order first, so that what is painted later is what lies on top.
    for (auto it = W->Children.rbegin(); it != W->Children.rend(); ++it)
        if (TWindow *p = FirstPending(*it))
            return p;
    return nullptr;
}

} // namespace

TWindow *NextToPaint() {
    auto &tops = State().TopLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (TWindow *p = FirstPending(*it))
            return p;
    return nullptr;
}

bool HasPendingPaint() { return NextToPaint() != nullptr; }

// Runs the painting of one window: its frame, then its client area.
void PaintOne(HWND Wnd) {
    TWindow *w = Find(Wnd);
    if (!w)
        return;
    if (w->NcDirty) {
        w->NcDirty = false;
        if (w->Client != Bounds(0, 0, w->Rect.Width(), w->Rect.Height()))
            SendMessage(Wnd, WM_NCPAINT, 1, 0);
    }
    if ((w = Find(Wnd)) && !w->Update.Empty()) {
        SendMessage(Wnd, WM_PAINT, 0, 0);
        // A window that did not validate would be asked forever.
        if ((w = Find(Wnd))) {
            w->Update = {};
            w->Erase = false;
        }
    }
}

void PaintTree(TWindow *W) {
    HWND h = W->Handle;
    ++GPaintDepth;
    TScopeExit depth([] { --GPaintDepth; });
    PaintOne(h);
    TWindow *w = Find(h);
    if (!w || !(w->Style & WS_VISIBLE))
        return;
    std::vector<HWND> kids;
    for (auto it = w->Children.rbegin(); it != w->Children.rend(); ++it)
        kids.push_back((*it)->Handle);
    for (HWND k : kids)
        if (TWindow *c = Find(k); c && (c->Style & WS_VISIBLE))
            PaintTree(c);
}

void PaintNonClient(TWindow *W) {
    HDC dc = GetWindowDC(W->Handle);
    if (!dc)
        return;
    // Nothing here draws inside the client area; kept out of the clip, it is not filled ahead of
    // the window's own erase after a resize.
    dc->ExcludeClipRect(W->Client);
    TRect r = Bounds(0, 0, W->Rect.Width(), W->Rect.Height());
    if (!FramedByDesktop(W)) {
        if ((W->Style & WS_THICKFRAME) || (W->Style & WS_DLGFRAME) || (W->ExStyle & WS_EX_DLGMODALFRAME)) {
            int n = (W->Style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
            FrameLines(dc, r, cl3DLight, cl3DDkShadow);
            Shrink(r, 1);
            FrameLines(dc, r, clBtnHighlight, clBtnShadow);
            Shrink(r, 1);
            for (int i = 2; i < n; ++i) {
                FrameLines(dc, r, clBtnFace, clBtnFace);
                Shrink(r, 1);
            }
        } else if (W->Style & WS_BORDER) {
            FrameLines(dc, r, clWindowFrame, clWindowFrame);
            Shrink(r, 1);
        }
        TRect cap = CaptionRect(W);
        if (!cap.IsEmpty()) {
            bool active = State().Active == W->Handle;
            FillDCRect(dc, cap, active ? clActiveCaption : clInactiveCaption);
            FillDCRect(dc, {cap.Left, cap.Bottom, cap.Right, cap.Bottom + 1}, clBtnFace);
            TRect close = CloseBoxRect(W);
            TRect textRect = cap;
            textRect.Left += 4;
            if (!close.IsEmpty()) {
                textRect.Right = close.Left - 2;
                FillDCRect(dc, close, clBtnFace);
                FrameLines(dc, close, clBtnHighlight, cl3DDkShadow);
                // The cross of the close box.
                int cx = (close.Left + close.Right) / 2, cy = (close.Top + close.Bottom) / 2;
                for (int i = -3; i <= 3; ++i) {
                    FillDCRect(dc, Bounds(cx + i - 1, cy + i, 2, 1), clBtnText);
                    FillDCRect(dc, Bounds(cx - i - 1, cy + i, 2, 1), clBtnText);
                }
            }
            dc->Brush()->SetStyle(bsClear);
            dc->Font()->SetStyle({fsBold});
            dc->Font()->SetColor(active ? clCaptionText : clInactiveCaptionText);
            DrawText(dc, W->Text, textRect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            r.Top = cap.Bottom + 1;
        }
    }
    if (W->ExStyle & WS_EX_CLIENTEDGE) {
        FrameLines(dc, r, clBtnShadow, clBtnHighlight);
        Shrink(r, 1);
        FrameLines(dc, r, cl3DDkShadow, cl3DLight);
        Shrink(r, 1);
    }
    if (W->ExStyle & WS_EX_STATICEDGE) {
        FrameLines(dc, r, clBtnShadow, clBtnHighlight);
        Shrink(r, 1);
    }
    PaintScrollBars(W, dc);
    ReleaseDC(W->Handle, dc);
}

int NonClientHitTest(TWindow *W, TPoint Screen) {
    TRect wr;
    GetWindowRect(W->Handle, wr);
    if (!wr.Contains(Screen))
        return HTNOWHERE;
    TPoint p{Screen.x - wr.Left, Screen.y - wr.Top};
    if (W->Client.Contains(p))
        return HTCLIENT;
    if (ScrollBarRect(W, SB_VERT).Contains(p))
        return HTVSCROLL;
    if (ScrollBarRect(W, SB_HORZ).Contains(p))
        return HTHSCROLL;
    if (CloseBoxRect(W).Contains(p))
        return HTCLOSE;
    if (CaptionRect(W).Contains(p))
        return HTCAPTION;
    if ((W->Style & WS_THICKFRAME) && !FramedByDesktop(W)) {
        int n = GetSystemMetrics(SM_CXFRAME), w = W->Rect.Width(), h = W->Rect.Height();
        bool left = p.x < n, right = p.x >= w - n, top = p.y < n, bottom = p.y >= h - n;
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    return HTBORDER;
}

} // namespace ui

using namespace ui;

bool InvalidateRect(HWND Wnd, const TRect *Rect, bool Erase) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    TRect client = ClientRectInTop(w);
    TRect area = client;
    if (Rect) {
        area = *Rect;
        OffsetRect(area, client.Left, client.Top);
    }
    InvalidateArea(w, TRegion(area), Erase, false, false);
    return true;
}

bool InvalidateRgn(HWND Wnd, const TRegion *Region, bool Erase) {
    if (!Region)
        return InvalidateRect(Wnd, nullptr, Erase);
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    TRect client = ClientRectInTop(w);
    TRegion area = *Region;
    area.Offset(client.Left, client.Top);
    InvalidateArea(w, area, Erase, false, false);
    return true;
}

bool ValidateRect(HWND Wnd, const TRect *Rect) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    if (!Rect) {
        w->Update = {};
        w->Erase = false;
    } else {
        TRegion::Combine(w->Update, w->Update, *Rect, RGN_DIFF);
    }
    return true;
}

bool RedrawWindow(HWND Wnd, const TRect *Rect, const TRegion *Region, UINT Flags) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    if (Flags & RDW_INVALIDATE) {
        TRegion area;
        TRect client = ClientRectInTop(w);
        if (Region) {
            area = *Region;
            area.Offset(client.Left, client.Top);
        } else if (Rect) {
            TRect r = *Rect;
            OffsetRect(r, client.Left, client.Top);
            area = TRegion(r);
        } else {
            area = TRegion((Flags & RDW_FRAME) ? WindowRectInTop(w) : client);
        }
        bool children = (Flags & RDW_ALLCHILDREN) != 0;
        InvalidateArea(w, area, (Flags & RDW_ERASE) || !(Flags & RDW_NOERASE), (Flags & RDW_FRAME) != 0, children);
        if (Flags & RDW_FRAME)
            w->NcDirty = true;
    }
    if (Flags & RDW_VALIDATE)
        ValidateRect(Wnd, nullptr);
    if (Flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow(Wnd);
    return true;
}

bool UpdateWindow(HWND Wnd) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    if (IsShowing(w))
        PaintTree(w);
    if (GPaintDepth == 0)
        FlushPresents();
    return true;
}

bool GetUpdateRect(HWND Wnd, TRect *Rect, bool Erase) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    if (Rect)
        *Rect = w->Update.BoundingBox();
    if (Erase && w->Erase && !w->Update.Empty()) {
        HDC dc = GetDC(Wnd);
        TRegion clip = w->Update; // client coordinates, the DC's logical ones
        dc->SelectClipRgn(&clip);
        w->Erase = false;
        SendMessage(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(Wnd, dc);
    }
    return !w->Update.Empty();
}

HDC BeginPaint(HWND Wnd, PAINTSTRUCT &Paint) {
    TWindow *w = Find(Wnd);
    Paint = {};
    if (!w)
        return nullptr;
    if (w->NcDirty) {
        w->NcDirty = false;
        if (w->Client != Bounds(0, 0, w->Rect.Width(), w->Rect.Height()))
            SendMessage(Wnd, WM_NCPAINT, 1, 0);
        if (!(w = Find(Wnd)))
            return nullptr;
    }
    TRegion update = w->Update;
    bool erase = w->Erase;
    w->Update = {};
    w->Erase = false;
    TPoint o = ClientOrigin(w);
    TRegion clip = update;
    clip.Offset(o.x, o.y);
    HDC dc = MakeDC(w, false, &clip);
    Paint.hdc = dc;
    Paint.rcPaint = update.BoundingBox();
    if (erase && !ClipEmpty(dc))
        Paint.fErase = SendMessage(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

bool EndPaint(HWND Wnd, const PAINTSTRUCT &Paint) {
    if (Paint.hdc)
        ReleaseDC(Wnd, Paint.hdc);
    return true;
}

HDC GetDC(HWND Wnd) {
    TWindow *w = Find(Wnd);
    return w ? MakeDC(w, false, nullptr) : nullptr;
}

HDC GetWindowDC(HWND Wnd) {
    TWindow *w = Find(Wnd);
    return w ? MakeDC(w, true, nullptr) : nullptr;
}

int ReleaseDC(HWND Wnd, HDC Dc) {
    if (!Dc)
        return 0;
    TWindow *w = Find(Wnd);
    if (w && !ClipEmpty(Dc)) {
        TRect painted = Dc->ClipRect();
        OffsetRect(painted, Dc->Origin().x, Dc->Origin().y);
        NotifyPainted(TopOf(w), painted);
        if (GPaintDepth == 0)
            FlushPresents();
    }
    delete Dc;
    return 1;
}

bool ScrollWindow(HWND Wnd, int Dx, int Dy) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    for (TWindow *c : w->Children)
        OffsetRect(c->Rect, Dx, Dy);
    if (IsShowing(w))
        InvalidateArea(w, TRegion(ClientRectInTop(w)), true, false, true);
    for (TWindow *c : std::vector<TWindow *>(w->Children))
        SendMessage(c->Handle, WM_MOVE, 0, MAKELPARAM(c->Rect.Left + c->Client.Left, c->Rect.Top + c->Client.Top));
    return true;
}

TSurfaceView GetWindowSurface(HWND TopLevel) {
    TWindow *w = Find(TopLevel);
    if (!w || !w->Surface)
        return {};
    w->Surface->Settle(); // what is shown or read holds no leftover memory
    return w->Surface->View();
}

TSurfaceView PeekWindowSurface(HWND TopLevel) {
    TWindow *w = Find(TopLevel);
    return w && w->Surface ? w->Surface->View() : TSurfaceView{};
}

void WarmWindowSurface(HWND TopLevel) {
    if (TWindow *w = Find(TopLevel); w && w->Surface)
        w->Surface->WarmReserve();
}

void LendWindowSurface(HWND TopLevel, uint32_t *Memory, size_t Capacity) {
    if (TWindow *w = Find(TopLevel); w && w->Surface)
        w->Surface->Borrow(Memory, Capacity);
}

void ReclaimWindowSurface(HWND TopLevel, const uint32_t *Memory) {
    if (TWindow *w = Find(TopLevel); w && w->Surface)
        w->Surface->Reclaim(Memory);
}
