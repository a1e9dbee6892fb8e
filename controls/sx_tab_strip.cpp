// The tab strip's geometry (where each tab, the scroller and the close button go, for every side
// and sequence) and its painting (tabs, cards, images, captions, the scroller and close button).
#include "controls/sx_tab_control.h"

#include "controls/gradient.h"
#include "controls/parent_background.h"
#include "controls/sx_common.h"
#include "controls/sx_tab_geometry.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>
#include <cstdlib>

// --- tab sheet position -----------------------------------------------------------------------------
// --- tab strip geometry -------------------------------------------------------------------------------
//
// The layout works in strip coordinates: x runs along the strip from its start, y runs inwards
// from the outer edge (row 0 lies next to the card at the greatest y). One mapping per side turns
// them into client coordinates: tabs run left to right on top and bottom, top to bottom on the
// right and bottom to top on the left, so that turned captions read the way the strip runs.

namespace sxcontrols {
namespace {
constexpr int StripTop = 2; // the strip starts this far in from the control's edge

// How far consecutive tabs of a style overlap, plus one.
int SlantOf(TSxTabStyle Style, int X) {
    switch (Style) {
    case tsSingleSlant:
        return X / 2;
    case tsDoubleSlant:
        return X;
    default:
        return -1;
    }
}

// The size of a tab around content of size (W, H).
TSize TabSize(TSxTabStyle Style, bool SideTabs, bool VerticalText, int W, int H, int TabHeight, int Cut) {
    switch (Style) {
    case tsSingleSlant:
        return SideTabs ? TSize{W + 6, H + 6 + 2 * SlantOf(Style, W + 6) + TabHeight / 2}
                        : TSize{2 * SlantOf(Style, H + 6) + W + 6 + TabHeight / 2, H + 6};
    case tsDoubleSlant:
        return SideTabs ? TSize{W + 6, H + 6 + 2 * (W + 2) + TabHeight} : TSize{2 * (H + 2) + W + 6 + TabHeight, H + 6};
    case tsCutCorner:
        if (VerticalText)
            return SideTabs ? TSize{W + 7, H + 2 * Cut + 8} : TSize{W + 10, H + Cut + 7};
        return SideTabs ? TSize{W + Cut + 7, H + 10} : TSize{W + 2 * Cut + 8, H + 7};
    case tsRoundCorners:
        return VerticalText ? TSize{W + 6, H + 16} : TSize{W + 16, H + 6};
    }
    return {W, H};
}

std::vector<AnsiString> CaptionLines(const AnsiString &Caption) {
    std::vector<AnsiString> lines;
    size_t from = 0;
    for (;;) {
        const size_t at = Caption.find("\r\n", from);
        lines.push_back(stdctrls::StripAccelerator(Caption.substr(from, at == AnsiString::npos ? at : at - from)));
        if (at == AnsiString::npos)
            return lines;
        from = at + 2;
    }
}
} // namespace
} // namespace sxcontrols


void TSxCustomTabControl::Layout(TSxTabLayoutInput &In, TSxTabLayout &Out) const {
    using namespace sxcontrols;
    TCanvas &c = *const_cast<TSxCustomTabControl *>(this)->Canvas();
    // With a bold current tab every tab is measured bold, so that none changes size on selection.
    c.SetFont(TabFont(FBoldCurrentTab));
    const bool side = FTabOrientation == toLeft || FTabOrientation == toRight;
    const bool vertical = FTextOrientation == orVertical;
    const int cut = FCutCornerSize;
    const bool image = Images() != nullptr;
    // Content sizes: the caption's lines stacked (side by side for turned text) and the image beside.
    std::vector<TSize> content;
    TSize largest{0, 0};
    const int lineHeight = std::abs(c.TextHeight("Ag"));
    const TSize minimum = vertical ? TSize{lineHeight, c.TextWidth(FTabStyle == tsRoundCorners ? "AAA" : "A")}
                                   : TSize{c.TextWidth(FTabStyle == tsRoundCorners ? "AAA" : "A"), lineHeight};
    for (int i = 0; i < TabCount(); ++i) {
        int across = 0, along = 0;
        for (const AnsiString &line : CaptionLines(TabCaption(i))) {
            along = std::max(along, c.TextWidth(line));
            across += lineHeight;
        }
        TSize sz = vertical ? TSize{across, along} : TSize{along, across};
        if (image && TabImage(i) >= 0) {
            const int iw = Images()->Width(), ih = Images()->Height();
            switch (FImagePosition) {
            case ipLeft:
            case ipRight:
                sz = {FImageMargin + iw + sz.cx, std::max(sz.cy, ih)};
                break;
            case ipTop:
            case ipBottom:
                sz = {std::max(sz.cx, iw), FImageMargin + ih + sz.cy};
                break;
            case ipBack:
                sz = {std::max(sz.cx, iw), std::max(sz.cy, ih)};
                break;
            case ipStretch:
                break;
            }
        }
        if (FTabWidth == 0)
            sz.cx = std::max(sz.cx, minimum.cx);
        if (FTabHeight == 0)
            sz.cy = std::max(sz.cy, minimum.cy);
        largest.cx = std::max(largest.cx, sz.cx);
        largest.cy = std::max(largest.cy, sz.cy);
        content.push_back(sz);
    }
    // The depth of a row comes from the largest tab; every tab takes the largest content depth.
    auto sized = [&](TSize Content) {
        TSize t = TabSize(FTabStyle, side, vertical, Content.cx, Content.cy, FTabHeight, cut);
        if (FTabWidth > 0)
            t.cx = FTabWidth;
        if (FTabHeight > 0)
            t.cy = FTabHeight;
        return t;
    };
    int depth = 0;
    In.Lengths.clear();
    for (TSize sz : content) {
        const TSize own = sized(sz);
        depth = std::max(depth, side ? own.cx : own.cy);
        if (side)
            sz.cx = largest.cx;
        else
            sz.cy = largest.cy;
        const TSize t = sized(sz);
        In.Lengths.push_back(side ? t.cy : t.cx);
    }
    if (content.empty())
        depth = sized(minimum).cy;
    In.FixedDimension = depth;
    In.Slant = SlantOf(FTabStyle, depth);
    In.StripLength = (side ? Height() : Width()) - 1 - (FTabOrientation == toTop && FShowShadow ? 2 : 0);
    In.MultiLine = FMultiLine;
    In.Margin = FMargin;
    In.RowIndent = FRowIndent;
    In.RowOverlap = FRowOverlap;
    // Rows are only stretched when the tabs take their lengths from their captions.
    In.AlignTabs = FAlignTabs && (side ? FTabHeight : FTabWidth) == 0;
    In.RoundCorners = FTabStyle == tsRoundCorners;
    // The scroller's buttons are as tall as a line of text, within the row.
    c.SetFont(Font());
    const int button = std::abs(c.TextHeight("A")) + 4 + (vertical ? 2 : 0);
    In.ScrollButtonSize =
        (side ? FTabWidth : FTabHeight) > 0 ? std::max(button, depth - 2) : std::min(button, depth - 2);
    In.CloseButtonSize = FShowCloseButton && TabCount() > 0 ? In.ScrollButtonSize : 0;
    Out = LayoutTabs(In);
    if (FTabStyle == tsRoundCorners)
        Out.StripDepth += 3;
    c.SetFont(Font());
    if (FMultiLine)
        BringRowForward(Out, SelectedTab(), In.RowIndent);
}

TFont *TSxCustomTabControl::TabFont(bool Bold) const {
    FTabFont.Assign(Font());
    TFontStyles style = FTabFont.Style();
    if (Bold)
        style.Include(fsBold);
    FTabFont.SetStyle(style);
    return &FTabFont;
}

TSxCustomTabControl::TGeometry TSxCustomTabControl::Geometry() const {
    TGeometry g;
    Layout(g.In, g.Out);
    g.Side = FTabOrientation == toLeft || FTabOrientation == toRight;
    g.Depth = sxcontrols::StripTop + g.Out.StripDepth;
    if (g.Out.ScrollingNeeded && !g.Out.Rects.empty()) {
        g.First = std::clamp(FFirstShown, 0, int(g.Out.Rects.size()) - 1);
        g.Shift = g.Out.Rects[size_t(g.First)].Left - g.In.Margin;
    }
    // The tab list keeps where its tabs went.
    for (size_t i = 0; i < g.Out.Rects.size(); ++i) {
        auto *tab = const_cast<TSxTabData *>(ShownTab(int(i)));
        tab->Rect = g.Out.Rects[i];
        tab->Row = g.Out.Rows[i];
    }
    return g;
}

TPoint TSxCustomTabControl::MapPoint(const TGeometry &G, TPoint P) const {
    // A reversed sequence runs the same strip from its other end.
    const int along = P.x - G.Shift;
    const int x = FTabSequence == tsReverse ? G.In.StripLength - along : along, y = P.y + sxcontrols::StripTop;
    switch (FTabOrientation) {
    case toTop:
        return {x, y};
    case toBottom:
        return {x, Height() - 1 - y};
    case toLeft:
        return {y, Height() - 1 - x};
    case toRight:
        return {Width() - 1 - y, x};
    }
    return {x, y};
}

TRect TSxCustomTabControl::MapRect(const TGeometry &G, const TRect &R) const {
    const TPoint a = MapPoint(G, {R.Left, R.Top}), b = MapPoint(G, {R.Right - 1, R.Bottom - 1});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

TRect TSxCustomTabControl::StripRect(const TGeometry &G) const {
    const int w = Width(), h = Height();
    switch (FTabOrientation) {
    case toTop:
        return {0, 0, w - 1 - (FShowShadow ? 2 : 0), G.Depth};
    case toLeft:
        return {0, 0, G.Depth, h - 1};
    case toBottom:
        return {0, h - 1 - G.Depth, w - 1, h - 1};
    case toRight:
        return {w - 1 - G.Depth, 0, w - 1, h - 1};
    }
    return {};
}

int TSxCustomTabControl::RowCount() const {
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    return out.RowCount;
}

int TSxCustomTabControl::FixedDimension() const {
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    return in.FixedDimension;
}

bool TSxCustomTabControl::ScrollingNeeded() const { return Geometry().Out.ScrollingNeeded; }

int TSxCustomTabControl::RowHeight() const { return Geometry().Depth; }

TRect TSxCustomTabControl::CardRect(const TGeometry &G, int Row) const {
    const int r = Width() - 1, b = Height() - 1;
    int d = TabCount() > 0 ? G.Depth : 0;
    int start = 0, end = 0;
    if (Row > 0) {
        // A back row's card lies under that row, set in along the strip as the row is.
        d -= Row * (G.In.FixedDimension - FRowOverlap);
        start = Row * FRowIndent;
        end = (G.Out.RowCount - 1 - Row) * FRowIndent;
        if (FTabSequence == tsReverse)
            std::swap(start, end);
    }
    // Without the card the frame is pushed out of sight on the three sides away from the tabs.
    const int out = FLayoutOption ? 0 : 2;
    TRect card{-out, -out, r + out, b + out};
    switch (FTabOrientation) {
    case toTop:
        card = {card.Left + start, d, card.Right - end, card.Bottom};
        break;
    case toBottom:
        card = {card.Left + start, card.Top, card.Right - end, b - d};
        break;
    case toLeft:
        card = {d, card.Top + end, card.Right, card.Bottom - start};
        break;
    case toRight:
        card = {card.Left, card.Top + start, r - d, card.Bottom - end};
        break;
    }
    return card.Right < card.Left || card.Bottom < card.Top ? TRect{} : card;
}

// The pages fill the card inside its frame; the card's corners are inclusive, so the right and
// bottom edges move out by one where no frame line lies there.
void TSxCustomTabControl::AdjustClientRect(TRect &Rect) {
    if (!FLayoutOption) {
        Rect = {-2, -2, -1, -1};
        return;
    }
    Rect = CardRect(Geometry());
    if (Rect.IsEmpty())
        return;
    if (FShowCardFrame && FShowFullFrame) {
        ++Rect.Left;
        ++Rect.Top;
        if (FShowShadow && FTabOrientation == toTop && FTabSequence == tsStandard) {
            Rect.Right -= 2;
            Rect.Bottom -= 2;
        }
        return;
    }
    ++Rect.Right;
    ++Rect.Bottom;
    if (!FShowCardFrame)
        return;
    // Only the side along the tabs is framed.
    switch (FTabOrientation) {
    case toTop:
        ++Rect.Top;
        break;
    case toBottom:
        --Rect.Bottom;
        break;
    case toLeft:
        ++Rect.Left;
        break;
    case toRight:
        --Rect.Right;
        break;
    }
}

TRect TSxCustomTabControl::TabRect(int Index) const {
    const TGeometry g = Geometry();
    if (!TabInView(g.In, g.Out, g.Out.ScrollingNeeded ? g.First : 0, Index))
        return {};
    return MapRect(g, g.Out.Rects[size_t(Index)]);
}

// The outline of tab Index in client coordinates; Shown receives its rectangle.
std::vector<TPoint> TSxCustomTabControl::Outline(const TGeometry &G, int Index, TRect &Shown) const {
    TRect r = G.Out.Rects[size_t(Index)];
    if (FTabStyle == tsRoundCorners && Index == SelectedTab()) {
        InflateRect(r, 2, 0);
        r.Top -= 2;
    }
    Shown = MapRect(G, r);
    // Inclusive corners in strip coordinates; B lies on the card's edge.
    const int L = r.Left, T = r.Top, R = r.Right - 1, B = r.Bottom - 1, h = B - T, C = FCutCornerSize;
    std::vector<TPoint> p;
    switch (FTabStyle) {
    case tsSingleSlant:
        p = {{L, B}, {L, T + 2}, {L + 2, T}, {R - h, T}, {R, B}};
        break;
    case tsDoubleSlant:
        p = {{L, B}, {L + h, T}, {R - h, T}, {R, B}};
        break;
    case tsCutCorner:
        p = {{L, B}, {L, T}, {R - C, T}, {R, T + C}, {R, B}};
        break;
    case tsRoundCorners:
        p = {{L, B}, {L, T + 2}, {L + 2, T}, {R - 2, T}, {R, T + 2}, {R, B}};
        break;
    }
    for (TPoint &q : p)
        q = MapPoint(G, q);
    return p;
}

const TRegion &TSxCustomTabControl::TabRegion(const TRect &Shown, const std::vector<TPoint> &Outline) const {
    if (const TRegion *cached = FRegionCache.FindRegion(Shown)) {
        FRegionCache.TouchOrAdd(Shown, {});
        return *cached;
    }
    if (Outline.size() < 3)
        FRegionCache.TouchOrAdd(Shown, {});
    else
        FRegionCache.TouchOrAdd(Shown, TRegion::FromPolygon(Outline));
    return *FRegionCache.FindRegion(Shown);
}

int TSxCustomTabControl::IndexOfTabAt(int X, int Y) const {
    if (PtInRect(ScrollerRect(), {X, Y}) || PtInRect(CloseButtonRect(), {X, Y}))
        return -1;
    const TGeometry g = Geometry();
    const int n = int(g.Out.Rects.size());
    auto hit = [&](int i) {
        if (i < 0 || i >= n || !TabInView(g.In, g.Out, g.Out.ScrollingNeeded ? g.First : 0, i))
            return false;
        TRect shown;
        const std::vector<TPoint> outline = Outline(g, i, shown);
        if (!PtInRect(shown, {X, Y}))
            return false;
        // Inside the outline, edges included: the slanted corners belong to the neighbours.
        const TRegion &region = TabRegion(shown, outline);
        for (const TPoint &q : outline)
            if (q.x == X && q.y == Y)
                return true;
        return region.Contains({X, Y});
    };
    // The current tab lies over its neighbours; the rest from the first shown, wrapping round.
    if (hit(SelectedTab()))
        return SelectedTab();
    for (int k = 0; k < n; ++k) {
        const int i = (g.First + k) % n;
        if (i != SelectedTab() && hit(i))
            return i;
    }
    return -1;
}

TRect TSxCustomTabControl::ScrollerRect() const {
    const TGeometry g = Geometry();
    if (!g.Out.ScrollingNeeded)
        return {};
    const TRect r = StripRect(g);
    const int s = g.In.ScrollButtonSize, close = g.In.CloseButtonSize;
    const int margin = g.In.Margin, q = close > 0 ? close + margin + 2 : margin;
    const int w = g.Side ? s : 2 * s - 1, h = g.Side ? 2 * s - 1 : s;
    TPoint at;
    const bool reverse = FTabSequence == tsReverse;
    // At the end of the strip, before the close button; at its start for a reversed sequence.
    switch (FTabOrientation) {
    case toTop:
        at = reverse ? TPoint{r.Left + q, r.Bottom - s - 2}
                     : TPoint{r.Right - w - 1 + (ShowShadow() ? 0 : 2) - q, r.Bottom - s - 2};
        break;
    case toLeft:
        at = {r.Right - s - 2, reverse ? r.Bottom - h + 1 - q : r.Top + q};
        break;
    case toBottom:
        at = reverse ? TPoint{r.Left + q, r.Top + 2}
                     : TPoint{close > 0 ? r.Right - w - close - margin - 1 : r.Right - w - margin + 1, r.Top + 2};
        break;
    case toRight:
        at = {r.Left + 2, reverse ? r.Top + q : r.Bottom - h + 1 - q};
        break;
    }
    return {at.x, at.y, at.x + w, at.y + h};
}

TRect TSxCustomTabControl::ScrollBackRect() const {
    const TRect s = ScrollerRect();
    if (s.IsEmpty())
        return s;
    // The half towards the first tab: the left or bottom half; right-hand tabs run downwards, so
    // their back half is the top one. A reversed sequence starts at the other end.
    const TRect first = FTabOrientation == toTop || FTabOrientation == toBottom
                            ? TRect{s.Left, s.Top, s.Left + s.Width() / 2, s.Bottom}
                            : TRect{s.Left, s.Top + s.Height() / 2, s.Right, s.Bottom};
    const TRect second = FTabOrientation == toTop || FTabOrientation == toBottom
                             ? TRect{first.Right, s.Top, s.Right, s.Bottom}
                             : TRect{s.Left, s.Top, s.Right, first.Top};
    return (FTabOrientation == toRight) != (FTabSequence == tsReverse) ? second : first;
}

TRect TSxCustomTabControl::CloseButtonRect() const {
    if (!FShowCloseButton || TabCount() == 0)
        return {};
    const TGeometry g = Geometry();
    const TRect r = StripRect(g);
    const int s = g.In.CloseButtonSize, margin = g.In.Margin;
    TPoint at;
    const bool reverse = FTabSequence == tsReverse;
    switch (FTabOrientation) {
    case toTop:
        at = {reverse ? r.Left + margin : r.Right - s - margin - 1 + (ShowShadow() ? 0 : 2), r.Bottom - s - 2};
        break;
    case toLeft:
        at = {r.Right - s - 2, reverse ? r.Bottom - s - margin + 1 : r.Top + margin};
        break;
    case toBottom:
        at = {reverse ? r.Left + margin : r.Right - s - margin + 1, r.Top + 2};
        break;
    case toRight:
        at = {r.Left + 2, reverse ? r.Top + margin : r.Bottom - s - margin + 1};
        break;
    }
    return {at.x, at.y, at.x + s, at.y + s};
}

void TSxCustomTabControl::ScrollTabs(bool Forward) {
    const TGeometry g = Geometry();
    if (!g.Out.ScrollingNeeded)
        return;
    const int last = int(g.Out.Rects.size()) - 1;
    if (Forward) {
        if (!TabInView(g.In, g.Out, FFirstShown, last))
            ++FFirstShown;
    } else if (FFirstShown > 0)
        --FFirstShown;
    SetHotTab(-1);
    Invalidate();
}

void TSxCustomTabControl::Resize() {
    TCustomTabControl::Resize();
    FRegionCache.Clear();
    if (HandleAllocated())
        PlaceButtons();
    const TGeometry g = Geometry();
    FFirstShown =
        ScrollToShow(g.In, g.Out, std::min(FFirstShown, SelectedTab() < 0 ? 0 : SelectedTab()), SelectedTab());
    InvalidateLayout();
}

void TSxCustomTabControl::CreateParams(TCreateParams &Params) {
    TCustomTabControl::CreateParams(Params);
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

// --- painting -----------------------------------------------------------------------------------------

void TSxCustomTabControl::DrawTabCaption(TCanvas *C, int Index, TRect Text, TColor Color) {
    C->SetFont(TabFont(FBoldCurrentTab && Index == SelectedTab()));
    if (FTextOrientation == orHorizontal) {
        C->Font()->SetColor(Color);
        const unsigned align = FTextAlignment == haLeft ? DT_LEFT : FTextAlignment == haRight ? DT_RIGHT : DT_CENTER;
        if (TabCaption(Index).find("\r\n") == AnsiString::npos) {
            stdctrls::DrawCaption(C, TabCaption(Index), Text, DT_VCENTER | DT_SINGLELINE | align, true);
            return;
        }
        // Several lines: centred as a block across the strip.
        TRect measure = Text;
        const int lines = int(sxcontrols::CaptionLines(TabCaption(Index)).size());
        const int h = lines * std::abs(C->TextHeight("Ag"));
        measure.Top += (Text.Height() - h) / 2;
        stdctrls::DrawCaption(C, TabCaption(Index), measure, align, true);
        return;
    }
    // Turned text: a quarter turn upwards, downwards on right-hand tabs; lines side by side.
    const bool down = FTabOrientation == toRight;
    TFont turned;
    turned.Assign(C->Font());
    turned.SetOrientation(down ? 2700 : 900);
    turned.SetColor(Color);
    C->SetFont(&turned);
    C->Brush()->SetStyle(bsClear);
    const std::vector<AnsiString> lines = sxcontrols::CaptionLines(TabCaption(Index));
    const int lh = std::abs(C->TextHeight("Ag"));
    int x = (Text.Left + Text.Right) / 2 - lh * int(lines.size()) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int len = C->TextWidth(lines[i]);
        // Where the line starts along the turned direction: its top end for vaTop.
        const int top = FTextAlignmentVertical == vaTop      ? Text.Top
                        : FTextAlignmentVertical == vaBottom ? Text.Bottom - len
                                                             : (Text.Top + Text.Bottom) / 2 - len / 2;
        const int line = down ? int(lines.size() - 1 - i) : int(i);
        const int left = x + line * lh;
        if (down)
            C->TextOut(left + lh, top, lines[i]);
        else
            C->TextOut(left, top + len, lines[i]);
    }
    C->Brush()->SetStyle(bsSolid);
    C->SetFont(Font());
}

TColor TSxCustomTabControl::CaptionColor(int Index, TSxTextStyle Style, TColor Default) {
    bool handled = false;
    TColor color = Default;
    FireGetTextColor(ListIndexOf(Index), Style, color, handled);
    return handled ? color : Default;
}

void TSxCustomTabControl::DrawCard(TCanvas *C, const TRect &Corners, TColor Fill, int Row) {
    const bool shadow = FShowCardFrame && FShowShadow && FTabOrientation == toTop && FTabSequence == tsStandard;
    // The frame's own corners: with a shadow the right and bottom edges lie two pixels inside.
    const int l = Corners.Left, t = Corners.Top, r = Corners.Right - (shadow ? 2 : 0),
              b = Corners.Bottom - (shadow ? 2 : 0);
    bool handled = false;
    FirePaintCardBackground(C, Row, {l, t, r + 1, b + 1}, handled);
    if (!handled) {
        C->Brush()->SetColor(Fill);
        C->FillRect({l, t, r + 1, b + 1});
    }
    if (!FShowCardFrame)
        return;
    C->Brush()->SetColor(OutlineColor());
    auto line = [&](int X0, int Y0, int X1, int Y1) { C->FillRect({X0, Y0, X1 + 1, Y1 + 1}); };
    const bool full = FShowFullFrame;
    if (full || FTabOrientation == toTop)
        line(l, t, r, t);
    if (full || FTabOrientation == toBottom)
        line(l, b, r, b);
    if (full || FTabOrientation == toLeft)
        line(l, t, l, b);
    if (full || FTabOrientation == toRight)
        line(r, t, r, b);
    if (!shadow)
        return;
    const TColor parent = Parent() ? Parent()->Color() : Color();
    for (const auto &[offset, alpha] : {std::pair{1, 30}, std::pair{2, 15}}) {
        C->Brush()->SetColor(MixColors(clBlack, parent, uint8_t(alpha)));
        line(r + offset, t + 2, r + offset, b + offset);
        line(l + 2, b + offset, r + offset, b + offset);
    }
}

void TSxCustomTabControl::DrawTab(TCanvas *C, const TGeometry &G, int Index) {
    TRect shown;
    const std::vector<TPoint> outline = Outline(G, Index, shown);
    const bool selected = Index == SelectedTab();
    const TSxTabData *data = ShownTab(Index);
    // A disabled tab shows no hot bar or hot caption.
    const bool enabled = Enabled() && TabAcceptable(Index);
    const bool hot = enabled && FHotTrack && Index == FHotTab;
    const TRegion &region = TabRegion(shown, outline);
    C->SaveState();
    C->SelectClipRgn(&region);
    const TColor own = FUseColoredTabs ? data->Color : Color();
    const TColor unselected = FUseColoredTabs ? own : FTabColors->Unselected();
    const TColor shadow = FUseColoredTabs ? DarkenColor(own, 30) : FTabColors->Shadow();
    bool handled = false;
    FirePaintTabBackground(C, ListIndexOf(Index), shown, handled);
    if (handled) {
    } else if (!selected && FUseGradients && HasFullColorDisplay()) {
        // Darker towards the outer edge, lighter towards the card.
        const bool acrossRows = FTabOrientation == toTop || FTabOrientation == toBottom;
        const bool fromShadow = FTabOrientation == toTop || FTabOrientation == toLeft;
        FillGradientArea(C, shown, acrossRows ? gdHorizontalEnd : gdVerticalEnd, fromShadow ? shadow : unselected,
                         fromShadow ? unselected : shadow, 1);
    } else {
        C->Brush()->SetColor(selected ? own : unselected);
        C->FillRect(shown);
    }
    // The bar along the outer edge, only while tabs are hot-tracked: the current tab's, or the hot
    // tab's in its own colour.
    if ((selected || hot) && FHotTrack && FHotTrackStyle == htsTab) {
        TRect bar = shown;
        InflateRect(bar, 1, 1);
        const int depth = FTabOrientation == toTop || FTabOrientation == toLeft ? 6 : 4;
        switch (FTabOrientation) {
        case toTop:
            bar.Bottom = bar.Top + depth;
            break;
        case toBottom:
            bar.Top = bar.Bottom - depth;
            break;
        case toLeft:
            bar.Right = bar.Left + depth;
            break;
        case toRight:
            bar.Left = bar.Right - depth;
            break;
        }
        C->Brush()->SetColor(hot && !selected ? HotBarColor() : FTabColors->HighlightBar());
        C->FillRect(bar);
    }
    // The content, in strip coordinates: clear of the slanted or cut end, the outer bar and the card.
    const TRect sr = G.Out.Rects[size_t(Index)];
    const int h = sr.Bottom - sr.Top;
    TRect content;
    switch (FTabStyle) {
    case tsSingleSlant:
        content = {sr.Left + 5, sr.Top + 3, sr.Right - h, sr.Bottom - 2};
        break;
    case tsDoubleSlant:
        content = {sr.Left + h + 1, sr.Top + 3, sr.Right - h - 1, sr.Bottom - 2};
        break;
    case tsCutCorner:
        content = {sr.Left + 4, sr.Top + 3, sr.Right - FCutCornerSize - 4, sr.Bottom - 2};
        break;
    case tsRoundCorners:
        content = {sr.Left + 5, sr.Top + 3, sr.Right - 5, sr.Bottom - 3};
        break;
    }
    TRect text = MapRect(G, content);
    const TRect whole = text;
    DrawTabImage(C, Index, enabled, text);
    if (!enabled) {
        // Embossed: a highlight copy one pixel down and right under the shadow copy.
        TRect lit = text;
        OffsetRect(lit, 1, 1);
        DrawTabCaption(C, Index, lit, CaptionColor(Index, tsDisabledHighlight, FTextColors->DisabledHighlight()));
        DrawTabCaption(C, Index, text, CaptionColor(Index, tsDisabledShadow, FTextColors->DisabledShadow()));
    } else {
        const TColor caption =
            hot ? CaptionColor(Index, tsHotTrack, FHotTrackStyle == htsText ? FHotTrackColor : FTextColors->Selected())
            : selected ? CaptionColor(Index, tsSelected, FTextColors->Selected())
                       : CaptionColor(Index, tsUnselected, FTextColors->Unselected());
        DrawTabCaption(C, Index, text, caption);
    }
    C->RestoreState(-1);
    C->Pen()->SetColor(OutlineColor());
    for (size_t i = 1; i < outline.size(); ++i) {
        C->MoveTo(outline[i - 1].x, outline[i - 1].y);
        C->LineTo(outline[i].x, outline[i].y);
    }
    C->SetPixels(outline.back().x, outline.back().y, OutlineColor());
    if (selected && FShowFocusRect && Focused()) {
        TRect f = FImagePosition == ipBack || FImagePosition == ipStretch ? whole : text;
        InflateRect(f, 1, 1);
        C->DrawFocusRect(f);
    }
}

// The image takes its side of the content by ImagePosition (turned with the caption for turned
// text) and is aligned there; Text keeps what is left for the caption.
void TSxCustomTabControl::DrawTabImage(TCanvas *C, int Index, bool Enabled, TRect &Text) {
    const TSxTabData *data = ShownTab(Index);
    if (!Images() || data->ImageIndex < 0)
        return;
    // A disabled tab shows its own picture when it has one, else the greyed normal one.
    const int image = !Enabled && data->DisabledIndex >= 0 ? data->DisabledIndex : data->ImageIndex;
    const bool greyed = !Enabled && data->DisabledIndex < 0;
    const int iw = Images()->Width(), ih = Images()->Height();
    TSxImagePosition pos = FImagePosition;
    if (FTextOrientation == orVertical) {
        // Reading upwards the caption's start is at the bottom; on right-hand tabs at the top.
        const bool down = FTabOrientation == toRight;
        static const TSxImagePosition up[] = {ipBottom, ipLeft, ipTop, ipRight};
        static const TSxImagePosition dn[] = {ipTop, ipRight, ipBottom, ipLeft};
        if (pos <= ipBottom)
            pos = (down ? dn : up)[pos];
    }
    TRect area = Text;
    switch (pos) {
    case ipLeft:
        area.Right = area.Left + iw;
        Text.Left += iw + FImageMargin;
        break;
    case ipRight:
        area.Left = area.Right - iw;
        Text.Right -= iw + FImageMargin;
        break;
    case ipTop:
        area.Bottom = area.Top + ih;
        Text.Top += ih + FImageMargin;
        break;
    case ipBottom:
        area.Top = area.Bottom - ih;
        Text.Bottom -= ih + FImageMargin;
        break;
    case ipBack:
    case ipStretch:
        break;
    }
    if (pos == ipStretch) {
        TBitmap picture;
        if (Images()->GetBitmap(image, &picture))
            C->StretchDraw(area, &picture);
        return;
    }
    const int x = FImageAlignment == haLeft    ? area.Left
                  : FImageAlignment == haRight ? area.Right - iw
                                               : area.Left + (area.Width() - iw) / 2;
    const int y = FImageAlignmentVertical == vaTop      ? area.Top
                  : FImageAlignmentVertical == vaBottom ? area.Bottom - ih
                                                        : area.Top + (area.Height() - ih) / 2;
    Images()->Draw(C, x, y, image, !greyed);
}

// A triangle pointing across the target's outer edge into it, at the edge the page would go to.
void TSxCustomTabControl::DrawDragMarker(TCanvas *C, const TGeometry &G) {
    if (FDragTarget < 0 || FDragTarget >= int(G.Out.Rects.size()))
        return;
    const TRect r = G.Out.Rects[size_t(FDragTarget)];
    const bool before = FDragTarget < SelectedTab();
    int x = before ? r.Left : r.Right - 1;
    if (FTabStyle == tsDoubleSlant)
        x += before ? G.In.FixedDimension / 2 : -G.In.FixedDimension / 2;
    const TPoint p[3] = {MapPoint(G, {x - 7, r.Top - 2}), MapPoint(G, {x + 7, r.Top - 2}), MapPoint(G, {x, r.Top + 6})};
    C->Brush()->SetColor(clBtnShadow);
    C->Pen()->SetColor(clBtnShadow);
    C->Polygon(p);
}

// Painted in place: the window's pixels reach the screen only once the whole paint is done, so the
// layers never show one by one, and a control-sized bitmap would pay fresh memory at each new size.
void TSxCustomTabControl::Paint() {
    PlaceButtons();
    PaintTo(Canvas());
}

void TSxCustomTabControl::PaintTo(TCanvas *c) {
    const TRect client = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    bool handled = false;
    FirePaintBackground(c, client, handled);
    if (!handled) {
        if (FTransparent && Parent())
            PaintParentBackground(this, c, false);
        else
            stdctrls::FillBackground(c, client,
                                     FParentBackgroundColor && Parent() ? Parent()->Color() : FBackgroundColor);
    }
    const TGeometry g = Geometry();
    const int sel = SelectedTab();
    // With coloured tabs the card is the current tab's colour, so that it runs on from its tab.
    const TColor cardColor = FUseColoredTabs && sel >= 0 && sel < TabCount() ? ShownTab(sel)->Color : Color();
    c->SetFont(Font());
    const int n = int(g.Out.Rects.size());
    auto inView = [&](int i) { return TabInView(g.In, g.Out, g.Out.ScrollingNeeded ? g.First : 0, i); };
    auto card = [&](int Row) {
        const TRect corners = CardRect(g, Row);
        if (!corners.IsEmpty())
            DrawCard(c, corners, cardColor, Row);
    };
    // Back rows first, each row's card over the rows behind it, so that rows nearer the card
    // overlap them; the current tab and the page's own card last of all.
    for (int row = g.Out.RowCount - 1; row >= 0; --row) {
        if (row > 0)
            card(row);
        for (int i = n - 1; i >= 0; --i)
            if (i != sel && g.Out.Rows[size_t(i)] == row && inView(i))
                DrawTab(c, g, i);
    }
    card(0);
    if (sel >= 0 && sel < n && inView(sel)) {
        DrawTab(c, g, sel);
        // The current tab opens into the card: no line between them.
        TRect shown;
        const std::vector<TPoint> o = Outline(g, sel, shown);
        c->Pen()->SetColor(cardColor);
        c->MoveTo(o.front().x, o.front().y);
        c->LineTo(o.back().x, o.back().y);
        const TPoint inward = MapPoint(g, {0, 1});
        const TPoint origin = MapPoint(g, {0, 0});
        const int dx = inward.x - origin.x, dy = inward.y - origin.y;
        TRect gap{std::min(o.front().x, o.back().x) + (dy != 0 ? 1 : 0),
                  std::min(o.front().y, o.back().y) + (dx != 0 ? 1 : 0),
                  std::max(o.front().x, o.back().x) + (dy != 0 ? 0 : 1),
                  std::max(o.front().y, o.back().y) + (dx != 0 ? 0 : 1)};
        OffsetRect(gap, dx, dy);
        c->Brush()->SetColor(cardColor);
        c->FillRect(gap);
    }
    DrawDragMarker(c, g);
}

// --- scroller and close button ------------------------------------------------------------------------

bool TSxCustomTabControl::FirstHalfScrollsBack() const {
    // The first half is the left or bottom one; right-hand tabs run downwards, so their back half
    // is the top one. A reversed sequence starts at the other end.
    return (FTabOrientation == toRight) == (FTabSequence == tsReverse);
}

void TSxCustomTabControl::ScrollerHalfLook(int Half, int &Direction, bool &Enabled) const {
    const bool back = (Half == 0) == FirstHalfScrollsBack();
    const TGeometry g = Geometry();
    const int n = int(g.Out.Rects.size());
    Enabled = back ? FFirstShown > 0 : n > 0 && !TabInView(g.In, g.Out, FFirstShown, n - 1);
    const bool horizontal = FTabOrientation == toTop || FTabOrientation == toBottom;
    Direction = horizontal ? (Half == 0 ? 2 : 3) : (Half == 0 ? 1 : 0);
}

void TSxCustomTabControl::PlaceButtons() {
    if (ComponentState().Contains(csDestroying))
        return;
    const TRect scroller = ScrollerRect(), close = CloseButtonRect();
    // A button that moves uncovers strip that this paint, clipped around the old place, missed.
    bool moved = false;
    if (!scroller.IsEmpty() && !FScroller) {
        FScroller = new TSxTabScroller(this);
        FScroller->SetParent(this);
    }
    if (!close.IsEmpty() && !FCloseButton) {
        FCloseButton = new TSxTabCloseButton(this);
        FCloseButton->SetParent(this);
    }
    if (FScroller) {
        FScroller->SetOrientation(FTabOrientation == toTop || FTabOrientation == toBottom ? 0 : 1);
        FScroller->SetFrameColor(OutlineColor());
        FScroller->OnFirstHalf = [this](TObject *) { ScrollTabs(!FirstHalfScrollsBack()); };
        FScroller->OnSecondHalf = [this](TObject *) { ScrollTabs(FirstHalfScrollsBack()); };
        if (!scroller.IsEmpty() && FScroller->BoundsRect() != scroller) {
            FScroller->SetBoundsRect(scroller);
            moved = true;
        }
        if (FScroller->Visible() != !scroller.IsEmpty()) {
            FScroller->SetVisible(!scroller.IsEmpty());
            moved = true;
        }
        FScroller->Invalidate();
    }
    if (FCloseButton) {
        FCloseButton->SetFrameColor(OutlineColor());
        FCloseButton->OnButtonClick = [this](TObject *) { CloseClicked(); };
        if (!close.IsEmpty() && FCloseButton->BoundsRect() != close) {
            FCloseButton->SetBoundsRect(close);
            moved = true;
        }
        if (FCloseButton->Visible() != !close.IsEmpty()) {
            FCloseButton->SetVisible(!close.IsEmpty());
            moved = true;
        }
        FCloseButton->Invalidate();
    }
    if (moved)
        Invalidate();
}

// Nothing is closed unless a handler allows it and a tab is current.
void TSxCustomTabControl::CloseClicked() {
    bool allow = false;
    TControlGuard guard(this);
    if (OnClose)
        OnClose(this, allow);
    if (guard && allow && SelectedTab() >= 0)
        RemoveActiveTab();
}

// The scroller and the close button belong to the strip: a form never stores them.
void TSxCustomTabControl::GetChildren(const TGetChildProc &Proc, TComponent *Root) {
    TCustomTabControl::GetChildren(
        [&](TComponent *Child) {
            if (Child != FScroller && Child != FCloseButton)
                Proc(Child);
        },
        Root);
}

TSxTabStripButton::TSxTabStripButton(TSxCustomTabControl *AOwner) : TCustomControl(AOwner), FTabs(AOwner) {
    FControlStyle.Include(csOpaque);
    SetTabStop(false);
}

void TSxTabStripButton::SetFrameColor(TColor Value) {
    if (FFrameColor == Value)
        return;
    FFrameColor = Value;
    Invalidate();
}

void TSxTabStripButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    FArea = PressArea({X, Y});
    FDown = FPressed = true;
    Invalidate();
}

void TSxTabStripButton::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FDown)
        return;
    const bool pressed = PtInRect(FArea, {X, Y});
    if (pressed != FPressed) {
        FPressed = pressed;
        Invalidate();
    }
}

void TSxTabStripButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !FDown)
        return;
    FDown = false;
    const bool fire = FPressed && PtInRect(FArea, {X, Y});
    FPressed = false;
    Invalidate();
    if (fire)
        Fire();
}

void TSxTabScroller::SetOrientation(int Value) {
    if (FOrientation == Value)
        return;
    FOrientation = Value;
    Invalidate();
}

TRect TSxTabScroller::HalfRect(int Half) const {
    const int w = Width(), h = Height();
    if (FOrientation == 0)
        return Half == 0 ? TRect{0, 0, w / 2 + 1, h} : TRect{w / 2, 0, w, h};
    return Half == 0 ? TRect{0, h / 2, w, h} : TRect{0, 0, w, h / 2 + 1};
}

TRect TSxTabScroller::PressArea(TPoint P) const {
    return PtInRect(HalfRect(1), P) ? HalfRect(1) : HalfRect(0);
}

void TSxTabScroller::Fire() {
    const TNotifyEvent &event = PressedHalf() == 0 ? OnFirstHalf : OnSecondHalf;
    if (event)
        event(this);
}

void TSxTabScroller::Paint() {
    TCanvas *c = Canvas();
    for (int half = 0; half < 2; ++half) {
        const TRect b = HalfRect(half);
        int direction = 0;
        bool enabled = true;
        FTabs->ScrollerHalfLook(half, direction, enabled);
        stdctrls::FillBackground(c, b, clBtnFace);
        c->Brush()->SetColor(FrameColor());
        c->FrameRect(b);
        PaintDirectionArrow(c, b, false, direction, Pressed() && PressedHalf() == half, enabled);
    }
}

// A cross, one pixel further down and right while pressed; greyed while no tab is current.
void TSxTabCloseButton::Paint() {
    TCanvas *c = Canvas();
    const TRect r = ClientRect();
    const bool enabled = FTabs->TabIndex() >= 0;
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    c->Brush()->SetColor(FrameColor());
    c->FrameRect(r);
    const int d = Pressed() ? 1 : 0, inset = std::max(3, r.Width() / 4);
    c->Pen()->SetColor(enabled ? clBtnText : clBtnShadow);
    for (int t = 0; t < 2; ++t) {
        c->MoveTo(r.Left + inset + d + t, r.Top + inset + d);
        c->LineTo(r.Right - inset + d + t, r.Bottom - inset + d);
        c->MoveTo(r.Right - inset - 1 + d - t, r.Top + inset + d);
        c->LineTo(r.Left + inset - 1 + d - t, r.Bottom - inset + d);
    }
    if (Pressed()) {
        TRect e = r;
        DrawEdge(c, e, BDR_SUNKENOUTER, BF_RECT);
    }
}
