#include "controls/sx_pages.h"

#include "controls/sx_common.h"
#include "platform/core/properties.h"
#include "platform/core/sysutils.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>
#include <cstdlib>

namespace sxcontrols {
namespace {
const TEnumInfo TabStyleInfo("TSxTabStyle", {"tsClassic", "tsModern", "tsFlat", "tsTransitional"});
} // namespace
} // namespace sxcontrols

const TMetaClass TSxTabSheet::StaticClass("TSxTabSheet", &TTabSheet::StaticClass, &TSxTabSheet::Publish,
                                          &ComponentFactory<TSxTabSheet>);

void TSxTabSheet::Publish(TPropertyTable &Table) {
    TPublisher<TSxTabSheet> p(Table);
    p.Integer("DisabledIndex", &TSxTabSheet::DisabledIndex, &TSxTabSheet::SetDisabledIndex).Default(-1);
    p.Boolean("TabEnabled", &TSxTabSheet::TabEnabled, &TSxTabSheet::SetTabEnabled).Default(true);
}

TSxTabSheet::TSxTabSheet(TComponent *AOwner) : TTabSheet(AOwner) {}

const TMetaClass TSxPageControl::StaticClass("TSxPageControl", &TPageControl::StaticClass, &TSxPageControl::Publish,
                                             &ComponentFactory<TSxPageControl>);

void TSxPageControl::Publish(TPropertyTable &Table) {
    TPublisher<TSxPageControl> p(Table);
    using T = TSxPageControl;
    p.Enumeration("TabStyle", sxcontrols::TabStyleInfo, &T::TabStyle, &T::SetTabStyle).Default(tsModern);
    p.Boolean("HotTrack", &T::HotTrack, &T::SetHotTrack).Default(false);
    p.Boolean("ShowShadow", &T::ShowShadow, &T::SetShowShadow).Default(true);
    p.Boolean("MultiLine", &T::MultiLine, &T::SetMultiLine).Default(false);
    p.Integer("TabHeight", &T::TabHeight, &T::SetTabHeight).Default(0);
    p.Integer("TabWidth", &T::TabWidth, &T::SetTabWidth).Default(0);
    p.Boolean("SaveResources", &T::SaveResources, &T::SetSaveResources).Default(false);
}

TSxPageControl::TSxPageControl(TComponent *AOwner) : TPageControl(AOwner) { SetHeight(150); }

void TSxPageControl::SetTabStyle(TSxTabStyle Value) {
    if (FTabStyle == Value)
        return;
    FTabStyle = Value;
    Invalidate();
}

// Geometry changes lay the tabs out again and give the pages their new room.
void TSxPageControl::SetMultiLine(bool Value) {
    if (FMultiLine == Value)
        return;
    FMultiLine = Value;
    TabsChanged();
}

void TSxPageControl::SetTabHeight(int Value) {
    if (Value < 0 || FTabHeight == Value)
        return;
    FTabHeight = Value;
    TabsChanged();
}

void TSxPageControl::SetTabWidth(int Value) {
    if (Value < 0 || FTabWidth == Value)
        return;
    FTabWidth = Value;
    TabsChanged();
}

// --- tab sheet position -----------------------------------------------------------------------------

void TSxTabSheet::SetPageIndex(int Value) {
    if (!PageControl())
        return;
    const int last = PageControl()->PageCount() - 1;
    if (Value < 0 || Value > last)
        throw EListError(Format("%d is an invalid PageIndex value. PageIndex must be between 0 and %d", {Value, last}));
    TTabSheet::SetPageIndex(Value);
}

// --- tab strip layout ---------------------------------------------------------------------------------

namespace sxcontrols {
namespace {
constexpr int StripTop = 2;      // the strip starts this far down
constexpr int ScrollButton = 16; // each arrow of the scroller
} // namespace
} // namespace sxcontrols

void TSxPageControl::Layout(TSxTabLayoutInput &In, TSxTabLayout &Out) const {
    TCanvas &c = *const_cast<TSxPageControl *>(this)->Canvas();
    c.SetFont(Font());
    const int h = std::abs(c.TextHeight("Ag"));
    In.FixedDimension = FTabHeight > 0 ? FTabHeight : h + 6;
    const bool slanted = FTabStyle != tsClassic;
    In.Slant = slanted ? In.FixedDimension / 2 : -1;
    In.StripLength = Width() - 1;
    In.MultiLine = FMultiLine;
    In.ScrollButtonSize = sxcontrols::ScrollButton;
    In.Lengths.clear();
    for (int i = 0; i < TabCount(); ++i) {
        int w = c.TextWidth(stdctrls::StripAccelerator(TabCaption(i)));
        if (Images() && TabImage(i) >= 0)
            w += Images()->Width() + 2;
        const int length = slanted ? 2 * ((h + 6) / 2) + w + 6 : w + 16;
        In.Lengths.push_back(FTabWidth > 0 ? FTabWidth : length);
    }
    Out = LayoutTabs(In);
    if (FMultiLine)
        BringRowForward(Out, SelectedTab());
}

int TSxPageControl::RowCount() const {
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    return out.RowCount;
}

bool TSxPageControl::ScrollingNeeded() const {
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    return out.ScrollingNeeded;
}

int TSxPageControl::RowHeight() const {
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    return out.StripDepth + sxcontrols::StripTop;
}

TRect TSxPageControl::TabRect(int Index) const {
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    const int first = std::clamp(FFirstShown, 0, std::max(0, int(out.Rects.size()) - 1));
    if (!TabInView(in, out, out.ScrollingNeeded ? first : 0, Index))
        return {};
    TRect r = out.Rects[size_t(Index)];
    const int shift = out.ScrollingNeeded ? out.Rects[size_t(first)].Left - in.Margin : 0;
    return {r.Left - shift, r.Top + sxcontrols::StripTop, r.Right - shift, r.Bottom + sxcontrols::StripTop};
}

int TSxPageControl::IndexOfTabAt(int X, int Y) const {
    if (PtInRect(ScrollerRect(), {X, Y}))
        return -1;
    const int sel = SelectedTab();
    if (sel >= 0 && PtInRect(TabRect(sel), {X, Y}))
        return sel;
    for (int i = 0; i < TabCount(); ++i)
        if (PtInRect(TabRect(i), {X, Y}))
            return i;
    return -1;
}

TRect TSxPageControl::ScrollerRect() const {
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    if (!out.ScrollingNeeded)
        return {};
    const int right = Width() - 1 - in.Margin;
    const int top = sxcontrols::StripTop + out.StripDepth - in.FixedDimension;
    return {right - 2 * sxcontrols::ScrollButton, top, right, top + in.FixedDimension - 1};
}

void TSxPageControl::ScrollTabs(bool Forward) {
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    if (!out.ScrollingNeeded)
        return;
    const int last = int(out.Rects.size()) - 1;
    if (Forward) {
        if (!TabInView(in, out, FFirstShown, last))
            ++FFirstShown;
    } else if (FFirstShown > 0)
        --FFirstShown;
    Invalidate();
}

void TSxPageControl::SelectTab(int Index) {
    TPageControl::SelectTab(Index);
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    FFirstShown = ScrollToShow(in, out, FFirstShown, Index);
    Realign();
    Invalidate();
}

void TSxPageControl::Resize() {
    TPageControl::Resize();
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    FFirstShown = ScrollToShow(in, out, std::min(FFirstShown, SelectedTab() < 0 ? 0 : SelectedTab()), SelectedTab());
}

void TSxPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const TRect s = ScrollerRect();
    if (Button == mbLeft && PtInRect(s, {X, Y})) {
        // The left arrow scrolls back towards the first tab, the right one forward.
        ScrollTabs(X >= s.Left + sxcontrols::ScrollButton);
        return;
    }
    TPageControl::MouseDown(Button, Shift, X, Y);
}

void TSxPageControl::Paint() {
    TCanvas *c = Canvas();
    const TRect client = ClientRect();
    stdctrls::FillBackground(c, client, Parent() ? Parent()->Color() : Color());
    TSxTabLayoutInput in;
    TSxTabLayout out;
    Layout(in, out);
    const int strip = sxcontrols::StripTop + out.StripDepth;
    TRect card{client.Left, strip, client.Right, client.Bottom};
    stdctrls::FillBackground(c, card, Color());
    TRect frame = card;
    DrawEdge(c, frame, EDGE_RAISED, BF_RECT | BF_SOFT);
    c->SetFont(Font());
    const int sel = SelectedTab();
    const int s = std::max(0, in.Slant);
    auto drawTab = [&](int i) {
        TRect r = TabRect(i);
        if (r.Right <= r.Left)
            return;
        const bool selected = i == sel;
        // The outline: slanted sides for the modern styles, straight ones for the classic style.
        std::vector<TPoint> outline{
            {r.Left, r.Bottom}, {r.Left + s / 2, r.Top}, {r.Right - 1 - s / 2, r.Top}, {r.Right - 1, r.Bottom}};
        c->Brush()->SetColor(selected ? Color() : clWindow);
        c->Pen()->SetColor(clBtnShadow);
        c->Polygon(outline);
        if (selected) {
            c->Pen()->SetColor(Color());
            c->MoveTo(r.Left + 1, r.Bottom);
            c->LineTo(r.Right - 1, r.Bottom);
        }
        TRect text{r.Left + s / 2 + 3, r.Top + 1, r.Right - s / 2 - 3, r.Bottom};
        if (Images() && TabImage(i) >= 0) {
            Images()->Draw(c, text.Left, text.Top + (text.Height() - Images()->Height()) / 2, TabImage(i), Enabled());
            text.Left += Images()->Width() + 2;
        }
        stdctrls::DrawCaption(c, TabCaption(i), text, DT_SINGLELINE | DT_VCENTER | DT_CENTER, Enabled());
        if (selected && Focused()) {
            TRect f = text;
            InflateRect(f, 1, -2);
            c->DrawFocusRect(f);
        }
    };
    for (int i = TabCount() - 1; i >= 0; --i)
        if (i != sel)
            drawTab(i);
    if (sel >= 0)
        drawTab(sel);
    const TRect scroller = ScrollerRect();
    if (scroller.Right > scroller.Left) {
        const int last = TabCount() - 1;
        for (int half = 0; half < 2; ++half) {
            TRect b{scroller.Left + half * sxcontrols::ScrollButton, scroller.Top,
                    scroller.Left + (half + 1) * sxcontrols::ScrollButton, scroller.Bottom};
            stdctrls::FillBackground(c, b, clBtnFace);
            TRect e = b;
            DrawEdge(c, e, EDGE_RAISED, BF_RECT);
            const bool enabled = half == 0 ? FFirstShown > 0 : !TabInView(in, out, FFirstShown, last);
            PaintDirectionArrow(c, b, false, half == 0 ? 2 : 3, false, enabled);
        }
    }
}
