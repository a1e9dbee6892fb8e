#include "editor/control/background.h"

#include "editor/control/font_manager.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

TControlBackground::TControlBackground(TControl *Owner)
    : FOwner(Owner), FPicture(std::make_unique<TBitmap>()), FRendered(std::make_unique<TBitmap>()) {
    FPicture->OnChange = [this](TObject *) { Changed(); };
}

void TControlBackground::SetBkgndOption(TBkgndOption Value) {
    if (Value == FOption)
        return;
    FOption = Value;
    Changed();
    if (FOwner)
        FOwner->Invalidate();
}

void TControlBackground::SetGradientBeginColor(TColor Value) {
    if (Value != FBegin) {
        FBegin = Value;
        Changed();
    }
}

void TControlBackground::SetGradientEndColor(TColor Value) {
    if (Value != FEnd) {
        FEnd = Value;
        Changed();
    }
}

void TControlBackground::Assign(const TControlBackground &Source) {
    SetBackground(Source.FPicture.get());
    SetBkgndOption(Source.FOption);
    SetGradientBeginColor(Source.FBegin);
    SetGradientEndColor(Source.FEnd);
}

void TControlBackground::Changed() {
    if (CanDraw())
        Render();
}

TRect TControlBackground::GetArea() const {
    auto *w = dynamic_cast<TWinControl *>(FOwner);
    if (!FOwner || (w && !w->HandleAllocated()))
        return {};
    return FOwner->ClientRect();
}

bool TControlBackground::CanDraw() const {
    const TRect a = GetArea();
    if (a.Width() <= 0 || a.Height() <= 0 || FOption == boNone)
        return false;
    if (FOption == boHorzGradient || FOption == boVertGradient)
        return true;
    return FPicture->Width() > 0 && FPicture->Height() > 0;
}

void TControlBackground::Render() {
    if (!CanDraw())
        return;
    const TRect a = GetArea();
    const int w = a.Width(), h = a.Height();
    FRendered->SetSize(w, h);
    TCanvas &c = *FRendered->Canvas();
    const int pw = FPicture->Width(), ph = FPicture->Height();
    switch (FOption) {
    case boStretch:
        c.StretchDraw({0, 0, w, h}, FPicture.get());
        break;
    case boCenter:
        if (const TBrush *b = GetBrush())
            c.Brush()->Assign(b);
        else
            c.Brush()->SetColor(FOwner ? FOwner->Color() : clWindow);
        c.FillRect({0, 0, w, h});
        c.Brush()->SetStyle(bsSolid);
        c.Draw((w - pw) / 2, (h - ph) / 2, FPicture.get());
        break;
    case boTile: {
        const int cols = (w + pw - 1) / pw, rows = (h + ph - 1) / ph;
        for (int col = 0; col <= cols; ++col)
            for (int row = 0; row <= rows; ++row)
                c.Draw(col * pw, row * ph, FPicture.get());
        break;
    }
    case boHorzGradient:
    case boVertGradient:
        GradientFill(c, w, h, FOption == boVertGradient, FBegin, FEnd);
        break;
    case boNone:
        break;
    }
    if (FOwner)
        FOwner->Invalidate();
}

void GradientFill(TCanvas &C, int Width, int Height, bool Vertical, TColor Start, TColor End) {
    if (Width <= 0 || Height <= 0)
        return;
    const TColorRef s = ColorToRGB(Start), e = ColorToRGB(End);
    const int sr = GetRValue(s), sg = GetGValue(s), sb = GetBValue(s);
    const int dr = GetRValue(e) - sr, dg = GetGValue(e) - sg, db = GetBValue(e) - sb;
    const int steps = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    const int bands = steps + 1;
    const int extent = Vertical ? Height : Width;
    const int band = extent / bands + 1;
    const TColor saved = C.Brush()->Color();
    int pos = 0;
    for (int i = 0; i <= steps && pos < extent; ++i) {
        auto channel = [&](int start, int d) {
            return static_cast<uint8_t>(
                std::clamp(start + static_cast<int>(static_cast<long long>(i) * band * d / extent), 0, 255));
        };
        C.Brush()->SetColor(static_cast<TColor>(RGB(channel(sr, dr), channel(sg, dg), channel(sb, db))));
        C.FillRect(Vertical ? TRect{0, pos, Width, pos + band} : TRect{pos, 0, pos + band, Height});
        pos += band;
    }
    C.Brush()->SetColor(saved);
}

void DrawFoldButton(TCanvas &C, int X, int Y, bool Expanded, int Inset, int Size) {
    TRect r{X + Inset, Y + Inset, X + Size - Inset, Y + Size - Inset};
    DrawFrameControl(&C, r, DFC_BUTTON, DFCS_BUTTONPUSH);
    const int bw = Size - 2 * Inset;
    const int sign = bw <= 4 ? 1 : bw <= 6 ? 3 : 5;
    const int sx = X + Inset + (bw - sign) / 2, sy = Y + Inset + (bw - sign) / 2;
    C.Pen()->SetColor(clBlack);
    C.Pen()->SetStyle(psSolid);
    C.Pen()->SetWidth(1);
    C.MoveTo(sx, sy + sign / 2);
    C.LineTo(sx + sign, sy + sign / 2);
    if (!Expanded) {
        C.MoveTo(sx + sign / 2, sy);
        C.LineTo(sx + sign / 2, sy + sign);
    }
}

bool MaskedStretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int WidthSrc,
                      int HeightSrc, HDC Mask, int XMask, int YMask) {
    if (WidthSrc <= 0 || HeightSrc <= 0)
        return true;
    // The source with the masked pixels black, then: the destination cleared where the source shows
    // (AND with the mask) and the source laid in (XOR).
    TBitmap shown(WidthSrc, HeightSrc, pf32bit);
    BitBlt(shown.Canvas(), 0, 0, WidthSrc, HeightSrc, Mask, XMask, YMask, SRCCOPY);
    BitBlt(shown.Canvas(), 0, 0, WidthSrc, HeightSrc, Source, XSrc, YSrc, SRCERASE);
    StretchBlt(Dest, X, Y, Width, Height, Mask, XMask, YMask, WidthSrc, HeightSrc, SRCAND);
    StretchBlt(Dest, X, Y, Width, Height, shown.Canvas(), 0, 0, WidthSrc, HeightSrc, SRCINVERT);
    return true;
}

void DrawTransparent(HDC Dest, HDC Source, const TRect &SourceRect, TColor Transparent, const TRect &DestRect) {
    const int w = SourceRect.Width(), h = SourceRect.Height();
    if (w <= 0 || h <= 0)
        return;
    TBitmap mask(w, h, pf32bit);
    TCanvas &m = *mask.Canvas();
    const auto key = static_cast<TColor>(ColorToRGB(Transparent));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.SetPixels(x, y, Source->Pixels(SourceRect.Left + x, SourceRect.Top + y) == key ? clWhite : clBlack);
    MaskedStretchBlt(Dest, DestRect.Left, DestRect.Top, DestRect.Width(), DestRect.Height(), Source, SourceRect.Left,
                     SourceRect.Top, w, h, &m, 0, 0);
}

void GetFontMetrics(const TFont &Font, TTextMetric &Metrics) {
    TCanvas &c = MeasureCanvas();
    c.SetFont(&Font);
    Metrics = TTextMetric{};
    c.GetTextMetrics(Metrics);
}

namespace {
TTextMetric Metrics(const TFont &Font) {
    TTextMetric tm;
    GetFontMetrics(Font, tm);
    return tm;
}
int HeightOf(const TFont &Font, const char *Text) {
    TCanvas &c = MeasureCanvas();
    c.SetFont(&Font);
    return c.TextHeight(Text);
}
} // namespace

int AverageCharWidth(const TFont &Font) { return Metrics(Font).tmAveCharWidth; }
int TextHeightWg(const TFont &Font) { return HeightOf(Font, "Wg"); }
int TextHeightX(const TFont &Font) { return HeightOf(Font, "x"); }
bool IsFixedPitch(const TFont &Font) { return (Metrics(Font).tmPitchAndFamily & 1) == 0; }

int GetScrollTrackPos(HWND Wnd, int Bar) {
    SCROLLINFO si;
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(Wnd, Bar, si);
    return si.nTrackPos;
}

int SetScrollPosIfChanged(HWND Wnd, int Bar, int Pos) {
    const int old = GetScrollPos(Wnd, Bar);
    if (old != Pos)
        SetScrollPos(Wnd, Bar, Pos, true);
    return old;
}

void SetScrollRange(HWND Wnd, int Bar, int Min, int Max, int Page) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = Min;
    si.nMax = Max;
    si.nPage = static_cast<UINT>(std::max(0, Page));
    SetScrollInfo(Wnd, Bar, si, true);
}

void UpdateBorderStyle(TCreateParams &Params, TBorderStyle Style, bool Ctl3D) {
    if (Style != bsSingleBorder)
        return;
    if (Ctl3D) {
        Params.Style &= ~static_cast<DWORD>(WS_BORDER);
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    } else
        Params.Style |= WS_BORDER;
}
