#include "controls/sx_splitter.h"

#include "controls/sx_common.h"
#include "platform/core/properties.h"
#include "platform/core/scope_guard.h"
#include "platform/core/text_form.h"
#include "platform/ui/forms.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sxcontrols {
namespace {
// Above 0 while a splitter finishes loading: no splitter aligns its panes meanwhile.
int SplittersLoading = 0;
// Rounded to the nearest integer, halves to the even neighbour.
int RoundEven(double X) { return int(std::nearbyint(X)); }
const TEnumInfo FixedPaneInfo("TFixedPane", {"fpUpperLeft", "fpLowerRight"});
const TEnumInfo SelectedPaneInfo("TSelectedPane", {"spUpperLeft", "spLowerRight"});
const TEnumInfo HotSpotDirectionInfo("THotSpotDirection", {"hsdMin", "hsdMax", "hsdBoth"});
const TEnumInfo SplitterStyleInfo("TSplitterStyle", {"ssStandard", "ssGroove", "ssBump", "ssGroupBar"});
const TEnumInfo GradientPathInfo("TSxGroupBarGradientPath", {"gpTopToBottom", "gpBottomToTop"});
} // namespace
} // namespace sxcontrols

// --- TSxSplitterPane ----------------------------------------------------------------------------------

TSxSplitterPane::TSxSplitterPane(TComponent *AOwner, TSxSplitter *Splitter) : TSxPanel(AOwner), FSplitter(Splitter) {
    SetBorderOuter(fsNone);
    FControlStyle.Include(csAcceptsControls);
    SetTabStop(false);
}

void TSxSplitterPane::WndProc(TMessage &Message) {
    // The splitter takes the mouse over a bare pane, unless the pane is a dock site (or in a
    // designer) and must see the mouse itself; controls on the pane still take it.
    if (Message.Msg == WM_NCHITTEST && !DockSite() && !ComponentState().Contains(csDesigning)) {
        Message.Result = HTTRANSPARENT;
        return;
    }
    TSxPanel::WndProc(Message);
    // Showing or hiding a pane gives the other one the room.
    if (Message.Msg == CM_VISIBLECHANGED && FSplitter)
        FSplitter->UpdatePanes();
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE)
        Invalidate();
}

// --- TSxPaneData ----------------------------------------------------------------------------------

const TMetaClass TSxPaneData::StaticClass("TSxPaneData", &TPersistent::StaticClass, &TSxPaneData::Publish);

void TSxPaneData::Publish(TPropertyTable &Table) {
    TPublisher<TSxPaneData> p(Table);
    using T = TSxPaneData;
    p.Integer("BorderColor", &T::BorderColor, &T::SetBorderColor).Default(clBtnFace).Idents(ColorIdentMap());
    p.Enumeration("BorderInner", FrameStyleInfo, &T::BorderInner, &T::SetBorderInner).Default(fsNone);
    p.Enumeration("BorderOuter", FrameStyleInfo, &T::BorderOuter, &T::SetBorderOuter).Default(fsNone);
    p.Integer("BorderWidth", &T::BorderWidth, &T::SetBorderWidth).Default(0);
    p.Integer("Color", &T::Color, &T::SetColor).Default(clBtnFace).Idents(ColorIdentMap());
    p.Integer("FlatColor", &T::FlatColor, &T::SetFlatColor).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Integer("FlatColorAdjustment", &T::FlatColorAdjustment, &T::SetFlatColorAdjustment).Default(30);
    p.Boolean("DockSite", &T::DockSite, &T::SetDockSite).Default(false);
    p.Boolean("ShowDockClientCaptions", &T::ShowDockClientCaptions, &T::SetShowDockClientCaptions).Default(true);
    p.Boolean("Visible", &T::Visible, &T::SetVisible).Default(true);
    p.Boolean("TabStop", &T::TabStop, &T::SetTabStop).Default(false);
    p.Event("OnContextPopup", &T::OnContextPopup);
}

TSxPaneData::TSxPaneData(TSxSplitterPane *Pane) : FPane(Pane) {
    // A context click on a control of the pane that does not handle it reaches the pane.
    FPane->OnContextPopup = [this](TObject *, TPoint MousePos, bool &Handled) {
        if (OnContextPopup)
            OnContextPopup(FPane, MousePos, Handled);
    };
}

void TSxPaneData::Assign(const TPersistent *Source) {
    const auto *other = dynamic_cast<const TSxPaneData *>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    SetBorderColor(other->BorderColor());
    SetBorderInner(other->BorderInner());
    SetBorderOuter(other->BorderOuter());
    SetBorderWidth(other->BorderWidth());
    SetColor(other->Color());
    SetFlatColor(other->FlatColor());
    SetFlatColorAdjustment(other->FlatColorAdjustment());
    SetDockSite(other->DockSite());
    SetShowDockClientCaptions(other->ShowDockClientCaptions());
    SetVisible(other->Visible());
    SetTabStop(other->TabStop());
}

TColor TSxPaneData::BorderColor() const { return FPane->BorderColor(); }
void TSxPaneData::SetBorderColor(TColor Value) { FPane->SetBorderColor(Value); }
TFrameStyleEx TSxPaneData::BorderInner() const { return FPane->BorderInner(); }
void TSxPaneData::SetBorderInner(TFrameStyleEx Value) { FPane->SetBorderInner(Value); }
TFrameStyleEx TSxPaneData::BorderOuter() const { return FPane->BorderOuter(); }
void TSxPaneData::SetBorderOuter(TFrameStyleEx Value) { FPane->SetBorderOuter(Value); }
int TSxPaneData::BorderWidth() const { return FPane->BorderWidth(); }
void TSxPaneData::SetBorderWidth(int Value) { FPane->SetBorderWidth(Value); }
TColor TSxPaneData::Color() const { return FPane->Color(); }
void TSxPaneData::SetColor(TColor Value) { FPane->SetColor(Value); }
TColor TSxPaneData::FlatColor() const { return FPane->FlatColor(); }
void TSxPaneData::SetFlatColor(TColor Value) { FPane->SetFlatColor(Value); }
int TSxPaneData::FlatColorAdjustment() const { return FPane->FlatColorAdjustment(); }
void TSxPaneData::SetFlatColorAdjustment(int Value) { FPane->SetFlatColorAdjustment(Value); }
bool TSxPaneData::DockSite() const { return FPane->DockSite(); }
void TSxPaneData::SetDockSite(bool Value) { FPane->SetDockSite(Value); }
bool TSxPaneData::ShowDockClientCaptions() const { return FPane->ShowDockClientCaptions(); }
void TSxPaneData::SetShowDockClientCaptions(bool Value) { FPane->SetShowDockClientCaptions(Value); }
bool TSxPaneData::Visible() const { return FPane->Visible(); }
void TSxPaneData::SetVisible(bool Value) { FPane->SetVisible(Value); }
bool TSxPaneData::TabStop() const { return FPane->TabStop(); }
void TSxPaneData::SetTabStop(bool Value) { FPane->SetTabStop(Value); }

// --- TSxSplitter: published face ----------------------------------------------------------------------

const TMetaClass TSxSplitter::StaticClass("TSxSplitter", &TSxPanel::StaticClass, &TSxSplitter::Publish,
                                          &ComponentFactory<TSxSplitter>);

void TSxSplitter::Publish(TPropertyTable &Table) {
    TPublisher<TSxSplitter> p(Table);
    using T = TSxSplitter;
    using namespace sxcontrols;
    p.Enumeration("BorderOuter", FrameStyleInfo, &T::BorderOuter, &T::SetBorderOuter).Default(fsNone);
    p.Boolean("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
    p.Boolean("ParentColor", &T::ParentColor, &T::SetParentColor).Default(false);
    p.Integer("Width", &T::Width, &T::SetWidth).Default(200);
    p.Integer("Height", &T::Height, &T::SetHeight).Default(100);
    p.Enumeration("Orientation", OrientationInfo, &T::Orientation, &T::SetOrientation).Default(orHorizontal);
    p.Integer("Position", &T::Position, &T::SetPosition).Default(100);
    p.Integer("Percent", &T::Percent, &T::SetPercent).Default(50);
    p.Boolean("UsePercent", &T::UsePercent, &T::SetUsePercent).Default(false);
    p.Integer("PercentMin", &T::PercentMin, &T::SetPercentMin).Default(0);
    p.Integer("PercentMax", &T::PercentMax, &T::SetPercentMax).Default(100);
    p.Integer("MarginMin", &T::MarginMin, &T::SetMarginMin).Default(0);
    p.Integer("MarginMax", &T::MarginMax, &T::SetMarginMax).Default(0);
    p.Enumeration("FixedPane", FixedPaneInfo, &T::FixedPane, &T::SetFixedPane).Default(fpUpperLeft);
    p.Integer("SplitterWidth", &T::SplitterWidth, &T::SetSplitterWidth).Default(4);
    p.Enumeration("SplitterStyle", SplitterStyleInfo, &T::SplitterStyle, &T::SetSplitterStyle).Default(ssStandard);
    p.Boolean("RealTimeDrag", &T::RealTimeDrag, &T::SetRealTimeDrag).Default(false);
    p.Boolean("LockBar", &T::LockBar, &T::SetLockBar).Default(false);
    p.Boolean("HotSpotVisible", &T::HotSpotVisible, &T::SetHotSpotVisible).Default(false);
    p.Enumeration("HotSpotDirection", HotSpotDirectionInfo, &T::HotSpotDirection, &T::SetHotSpotDirection)
        .Default(hsdMin);
    p.Integer("HotSpotHighlight", &T::HotSpotHighlight, &T::SetHotSpotHighlight)
        .Default(clWindow)
        .Idents(ColorIdentMap());
    p.Integer("HotSpotSizePercent", &T::HotSpotSizePercent, &T::SetHotSpotSizePercent).Default(40);
    p.Boolean("HotSpotIgnoreMargins", &T::HotSpotIgnoreMargins, &T::SetHotSpotIgnoreMargins).Default(true);
    p.Boolean("UseGradients", &T::UseGradients, &T::SetUseGradients).Default(true);
    p.Integer("GradientColorAdjustment", &T::GradientColorAdjustment, &T::SetGradientColorAdjustment).Default(30);
    p.Enumeration("GradientPath", GradientPathInfo, &T::GradientPath, &T::SetGradientPath).Default(gpTopToBottom);
    p.Enumeration("SelectedPane", SelectedPaneInfo, &T::SelectedPane, &T::SetSelectedPane)
        .Default(spUpperLeft)
        .Stored(false);
    p.Object("UpperLeft", [](T *Self) { return Self->GetPaneData(1); },
             [](T *Self, TSxPaneData *Value) { Self->SetPaneData(1, Value); });
    p.Object("LowerRight", [](T *Self) { return Self->GetPaneData(2); },
             [](T *Self, TSxPaneData *Value) { Self->SetPaneData(2, Value); });
    p.Event("OnChange", &T::OnChange);
    p.Event("OnChanging", &T::OnChanging);
    p.Event("OnHotSpotClick", &T::OnHotSpotClick);
    p.Event("OnULGetSiteInfo", &T::OnULGetSiteInfo);
    p.Event("OnULDockOver", &T::OnULDockOver);
    p.Event("OnULDockDrop", &T::OnULDockDrop);
    p.Event("OnULUnDock", &T::OnULUnDock);
    p.Event("OnLRGetSiteInfo", &T::OnLRGetSiteInfo);
    p.Event("OnLRDockOver", &T::OnLRDockOver);
    p.Event("OnLRDockDrop", &T::OnLRDockDrop);
    p.Event("OnLRUnDock", &T::OnLRUnDock);
}

// Each pane's docking events reach the splitter's handlers, told that the splitter sent them.
void TSxSplitter::ForwardDockEvents(TSxSplitterPane *Pane, TGetSiteInfoEvent TSxSplitter::*Info,
                                    TDockOverEvent TSxSplitter::*Over, TDockDropEvent TSxSplitter::*Drop,
                                    TUnDockEvent TSxSplitter::*UnDock) {
    Pane->OnGetSiteInfo = [this, Info](TObject *, TControl *Client, TRect &Influence, TPoint At, bool &CanDock) {
        if (this->*Info)
            (this->*Info)(this, Client, Influence, At, CanDock);
    };
    Pane->OnDockOver = [this, Over](TObject *, TDragDockObject *Source, int X, int Y, TDragState State,
                                    bool &Accept) {
        if (this->*Over)
            (this->*Over)(this, Source, X, Y, State, Accept);
    };
    Pane->OnDockDrop = [this, Drop](TObject *, TDragDockObject *Source, int X, int Y) {
        if (this->*Drop)
            (this->*Drop)(this, Source, X, Y);
    };
    Pane->OnUnDock = [this, UnDock](TObject *, TControl *Client, TWinControl *Target, bool &Allow) {
        if (this->*UnDock)
            (this->*UnDock)(this, Client, Target, Allow);
    };
}

TSxSplitter::~TSxSplitter() = default;

// --- TSxSplitter: geometry ----------------------------------------------------------------------------

TSxSplitter::TSxSplitter(TComponent *AOwner) : TSxPanel(AOwner) {
    FPanes[0] = FPanes[1] = nullptr;
    SetBorderOuter(fsNone);
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csOpaque);
    for (TSxSplitterPane *&pane : FPanes) {
        pane = new TSxSplitterPane(this, this);
        pane->SetParent(this);
    }
    FPaneData[0] = std::make_unique<TSxPaneData>(FPanes[0]);
    FPaneData[1] = std::make_unique<TSxPaneData>(FPanes[1]);
    ForwardDockEvents(FPanes[0], &TSxSplitter::OnULGetSiteInfo, &TSxSplitter::OnULDockOver, &TSxSplitter::OnULDockDrop, &TSxSplitter::OnULUnDock);
    ForwardDockEvents(FPanes[1], &TSxSplitter::OnLRGetSiteInfo, &TSxSplitter::OnLRDockOver, &TSxSplitter::OnLRDockDrop, &TSxSplitter::OnLRUnDock);
    SetBounds(Left(), Top(), 200, 100);
    UpdatePanes();
}

int TSxSplitter::Length() const { return FOrientation == orHorizontal ? Width() : Height(); }

int TSxSplitter::UsableLength() const { return Length() - FSplitterWidth / 2; }

int TSxSplitter::BorderSize() const {
    auto thickness = [this](TFrameStyleEx Style) {
        switch (Style) {
        case fsFlat:
            return 1;
        case fsStatus:
        case fsPopup:
            return BorderLook().BevelWidth;
        case fsGroove:
        case fsBump:
        case fsLowered:
        case fsButtonDown:
        case fsRaised:
        case fsButtonUp:
            return 2;
        default:
            return 0;
        }
    };
    const int frame = thickness(BorderOuter()) + thickness(BorderInner());
    int b = BorderWidth();
    if (BorderSides().Contains(sdLeft))
        b += frame;
    if (BorderSides().Contains(sdTop))
        b += frame;
    return b;
}

bool TSxSplitter::BothVisible() const { return FPanes[0]->Visible() && FPanes[1]->Visible(); }

void TSxSplitter::ClampPosition(int &Position) const {
    if (!BothVisible())
        return;
    const bool free = FClosed && FHotSpotIgnoreMargins;
    const int low = free ? 0 : FMarginMin;
    const int high = Length() - (free ? 0 : FMarginMax) - FSplitterWidth - 2 * BorderSize();
    Position = std::max(low, std::min(Position, high));
}

void TSxSplitter::SetPosition(int Value) {
    if (!FPanes[0] || (Value == FPosition && !FResizing))
        return;
    ClampPosition(Value);
    bool allow = true;
    if (OnChanging)
        OnChanging(this, Value, allow);
    if (!allow)
        return;
    FPosition = Value;
    const int u = UsableLength();
    FPercent = u == 0 ? 0 : sxcontrols::RoundEven(double(Value) / u * 100);
    UpdatePanes();
    RememberFixedSize();
    if (OnChange)
        OnChange(this);
}

void TSxSplitter::SetPositionAndRemember(int Value) {
    if (Value == FPosition)
        return;
    SetPosition(Value);
    RememberUserPosition(FPosition);
}

void TSxSplitter::RememberUserPosition(int Position) {
    FUserPosition = FFixedPane == fpLowerRight ? Length() - Position : Position;
}

void TSxSplitter::RememberFixedSize() { FFixedSize = FFixedPane == fpLowerRight ? Length() - FPosition : FPosition; }

void TSxSplitter::ApplyPercentMargins() {
    if (!FUsePercent || ComponentState().Contains(csLoading))
        return;
    const int u = UsableLength();
    FMarginMin = sxcontrols::RoundEven(FPercentMin / 100.0 * u);
    FMarginMax = u - sxcontrols::RoundEven(FPercentMax / 100.0 * u);
}

void TSxSplitter::SetOrientation(TOrientation Value) {
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    if (FUsePercent) {
        ApplyPercentMargins();
        FResizing = true;
        SetPosition(sxcontrols::RoundEven(FPercent / 100.0 * UsableLength()));
        FResizing = false;
    } else
        UpdatePanes();
    Invalidate();
}

void TSxSplitter::SetFixedPane(TFixedPane Value) {
    FFixedPane = Value;
    if (Value == fpLowerRight)
        FUsePercent = false;
    RememberUserPosition(FPosition);
    RememberFixedSize();
}

void TSxSplitter::SetUsePercent(bool Value) {
    FUsePercent = Value;
    if (Value) {
        FFixedPane = fpUpperLeft;
        ApplyPercentMargins();
    }
    FResizing = true;
    SetPosition(FPosition);
    FResizing = false;
}

void TSxSplitter::SetPercent(int Value) {
    FPercent = Value;
    if (ComponentState().Contains(csLoading))
        return;
    FUsePercent = true;
    FFixedPane = fpUpperLeft;
    ApplyPercentMargins();
    SetPosition(sxcontrols::RoundEven(Value / 100.0 * UsableLength()));
}

void TSxSplitter::SetPercentMin(int Value) {
    FPercentMin = std::max(0, Value);
    ApplyPercentMargins();
}

void TSxSplitter::SetPercentMax(int Value) {
    FPercentMax = std::min(100, Value);
    ApplyPercentMargins();
}

void TSxSplitter::SetMarginMin(int Value) {
    Value = std::max(0, Value);
    FMarginMin = std::min(Value, std::max(0, Length() - FMarginMax));
}

void TSxSplitter::SetMarginMax(int Value) {
    Value = std::max(0, Value);
    FMarginMax = std::min(Value, std::max(0, Length() - FMarginMin));
}

void TSxSplitter::SetSplitterWidth(int Value) {
    FSplitterWidth = std::max(0, Value);
    UpdatePanes();
    Invalidate();
}

void TSxSplitter::SetSplitterStyle(TSplitterStyle Value) {
    if (FSplitterStyle == Value)
        return;
    FSplitterStyle = Value;
    if (Value != ssStandard && FSplitterWidth < 6)
        SetSplitterWidth(6);
    Invalidate();
}

void TSxSplitter::SetUseGradients(bool Value) {
    if (FUseGradients == Value)
        return;
    FUseGradients = Value;
    Invalidate();
}

void TSxSplitter::SetGradientColorAdjustment(int Value) {
    if (FGradientColorAdjustment == Value)
        return;
    FGradientColorAdjustment = Value;
    Invalidate();
}

void TSxSplitter::SetGradientPath(TSxGroupBarGradientPath Value) {
    if (FGradientPath == Value)
        return;
    FGradientPath = Value;
    Invalidate();
}

void TSxSplitter::SetHotSpotVisible(bool Value) {
    FHotSpotVisible = Value;
    if (Value && FSplitterWidth < 7)
        SetSplitterWidth(7);
    Invalidate();
}

void TSxSplitter::SetHotSpotDirection(THotSpotDirection Value) {
    FHotSpotDirection = Value;
    Invalidate();
}

void TSxSplitter::SetHotSpotSizePercent(int Value) {
    FHotSpotSizePercent = std::clamp(Value, 0, 100);
    UpdateHotSpotRect();
    Invalidate();
}

void TSxSplitter::AlignControls(TControl *AControl, TRect &Rect) {
    if (sxcontrols::SplittersLoading > 0)
        return;
    TSxPanel::AlignControls(AControl, Rect);
    UpdatePanes();
}

void TSxSplitter::UpdatePanes() {
    if (!FPanes[0] || !FPanes[1] || ComponentState().Contains(csLoading) || FPlacingPanes)
        return;
    // Placing a pane realigns the splitter, which would place the panes again.
    FPlacingPanes = true;
    TScopeExit done([this] { FPlacingPanes = false; });
    // A dock site lays its panes over the whole client area, borders included.
    TRect c = DockSite() ? GetPanelRect() : AdjustRectForBorders(GetPanelRect(), true);
    const bool first = FPanes[0]->Visible(), second = FPanes[1]->Visible();
    const int cw = c.Width(), ch = c.Height(), w = FSplitterWidth, p = FPosition;
    if (FOrientation == orVertical) {
        if (first && !second)
            FPanes[0]->SetBounds(c.Left, c.Top, cw, ch);
        else
            FPanes[0]->SetBounds(c.Left, c.Top, cw, first ? p : 0);
        FBar = first && second ? TRect{c.Left, c.Top + p, c.Right, c.Top + p + w} : TRect{c.Left, c.Top, c.Left, c.Top};
        if (second && !first)
            FPanes[1]->SetBounds(c.Left, c.Top, cw, ch);
        else
            FPanes[1]->SetBounds(c.Left, c.Top + p + w, cw, second ? std::max(0, ch - p - w) : 0);
    } else {
        if (first && !second)
            FPanes[0]->SetBounds(c.Left, c.Top, cw, ch);
        else
            FPanes[0]->SetBounds(c.Left, c.Top, first ? p : 0, ch);
        FBar =
            first && second ? TRect{c.Left + p, c.Top, c.Left + p + w, c.Bottom} : TRect{c.Left, c.Top, c.Left, c.Top};
        if (second && !first)
            FPanes[1]->SetBounds(c.Left, c.Top, cw, ch);
        else
            FPanes[1]->SetBounds(c.Left + p + w, c.Top, second ? std::max(0, cw - p - w) : 0, ch);
    }
    UpdateHotSpotRect();
    Invalidate();
    // Following the mouse, the panes must show their new sizes at once, not after the drag.
    if (FRealTimeDrag)
        for (TSxSplitterPane *pane : FPanes)
            pane->Update();
}

void TSxSplitter::UpdateHotSpotRect() {
    const bool across = FOrientation == orHorizontal; // a vertical bar: the hot spot runs down it
    const int length = across ? FBar.Height() : FBar.Width();
    const int h = sxcontrols::RoundEven(FHotSpotSizePercent / 100.0 * length) / 2;
    const int cx = (FBar.Left + FBar.Right) / 2, cy = (FBar.Top + FBar.Bottom) / 2;
    FHotSpot = across ? TRect{FBar.Left, cy - h, FBar.Right, cy + h} : TRect{cx - h, FBar.Top, cx + h, FBar.Bottom};
}

void TSxSplitter::Resize() {
    TSxPanel::Resize();
    if (!FPanes[0] || ComponentState().Contains(csDestroying))
        return;
    FResizing = true;
    if (FFixedPane == fpUpperLeft && FUsePercent) {
        ApplyPercentMargins();
        SetPosition(FClosedToMin   ? 0
                    : FClosedToMax ? INT_MAX
                                   : sxcontrols::RoundEven(FPercent / 100.0 * UsableLength()));
    } else if (FFixedPane == fpUpperLeft) {
        SetPosition(FPosition);
        // A pane squeezed by a smaller splitter grows back to the size the user chose.
        if (FPosition < FUserPosition && !FClosed)
            SetPosition(FUserPosition);
    } else {
        SetPosition(Length() - FFixedSize);
        if (FPosition < Length() - FUserPosition && !FClosed)
            SetPosition(Length() - FUserPosition);
        if (FClosed)
            FRestorePosition = Length() - FUserPosition;
    }
    FResizing = false;
}

void TSxSplitter::Loaded() {
    // Splitters nested on panes would otherwise lay out again for every child moved below.
    ++sxcontrols::SplittersLoading;
    TScopeExit lowered([] { --sxcontrols::SplittersLoading; });
    TSxPanel::Loaded();
    // Moving a control to its pane takes it out of the form's active control; it comes back below.
    auto *form = dynamic_cast<TCustomForm *>(Owner());
    TWinControl *active = form ? form->ActiveControl() : nullptr;
    RememberUserPosition(FPosition);
    UpdatePanes();
    // Children were read onto the splitter itself; each goes to the pane it was written from. Their
    // order among the splitter's tab stops is the one the form gave them, and the panes keep it.
    std::vector<TWinControl *> readOrder;
    GetTabOrderList(readOrder);
    TComponent *owner = Owner();
    DisableAlign();
    TScopeExit aligned([this] { EnableAlign(); });
    for (int pane = 0; pane < 2 && owner; ++pane) {
        std::vector<TWinControl *> moved;
        for (const AnsiString &name : FPaneNames[pane])
            if (auto *c = dynamic_cast<TControl *>(owner->FindComponent(name))) {
                c->SetParent(FPanes[pane]);
                if (auto *w = dynamic_cast<TWinControl *>(c))
                    moved.push_back(w);
            }
        FPaneNames[pane].clear();
        auto rank = [&](TWinControl *w) { return std::find(readOrder.begin(), readOrder.end(), w) - readOrder.begin(); };
        std::stable_sort(moved.begin(), moved.end(), [&](TWinControl *a, TWinControl *b) { return rank(a) < rank(b); });
        for (size_t i = 0; i < moved.size(); ++i)
            moved[i]->SetTabOrder(int(i));
    }
    if (form && active && form->ContainsControl(active))
        form->SetActiveControl(active);
}

void TSxSplitter::SetDockSite(bool Value) {
    TSxPanel::SetDockSite(Value);
    UpdatePanes();
}

void TSxSplitter::ShowControl(TControl *AControl) {
    auto *pane = dynamic_cast<TSxSplitterPane *>(AControl);
    if (pane && pane->Splitter() == this && !pane->Visible() && !ComponentState().Contains(csLoading)) {
        // The focus leaves the panes first, as a relayout moves them.
        TCustomForm *form = GetParentForm(this);
        TWinControl *focused = form ? form->ActiveControl() : nullptr;
        if (focused && focused != this && ContainsControl(focused) && CanFocus())
            SetFocus();
        pane->SetVisible(true);
    }
    TSxPanel::ShowControl(AControl);
}

void TSxSplitter::SetTransparent(bool Value) {
    TSxPanel::SetTransparent(Value);
    for (TSxSplitterPane *pane : FPanes)
        pane->SetTransparent(Value);
}

void TSxSplitter::SetParentColor(bool Value) {
    TSxPanel::SetParentColor(Value);
    for (TSxSplitterPane *pane : FPanes)
        pane->SetParentColor(Value);
}

void TSxSplitter::GetChildren(const TGetChildProc &Proc, TComponent *Root) {
    TSxPanel::GetChildren(Proc, Root);
    for (TSxSplitterPane *pane : FPanes)
        for (int i = 0; i < pane->ControlCount(); ++i)
            if (pane->Controls(i)->Owner() == Owner())
                Proc(pane->Controls(i));
}

void TSxSplitter::DefineProperties(TFiler *Filer) {
    TSxPanel::DefineProperties(Filer);
    Filer->DefineProperty(
        "BarSize",
        [this](TReader *Reader) {
            Reader->ReadListBegin();
            int v[4] = {0, 0, 0, 0};
            for (int &x : v)
                if (!Reader->EndOfList())
                    x = Reader->ReadInteger();
            while (!Reader->EndOfList())
                Reader->ReadInteger();
            Reader->ReadListEnd();
            FBar = {v[0], v[1], v[2], v[3]};
            UpdateHotSpotRect();
        },
        [this](TWriter *Writer) {
            Writer->WriteListBegin();
            for (int x : {FBar.Left, FBar.Top, FBar.Right, FBar.Bottom})
                Writer->WriteInteger(x);
            Writer->WriteListEnd();
        },
        Filer->Ancestor() == nullptr);
    // The collapsed state, only while the hot spot has a pane collapsed.
    auto flag = [&](const char *Name, bool &Field) {
        Filer->DefineProperty(
            Name, [&Field](TReader *Reader) { Field = Reader->ReadBoolean(); },
            [&Field](TWriter *Writer) { Writer->WriteBoolean(Field); }, FClosed);
    };
    flag("HotSpotClosed", FClosed);
    flag("HotSpotClosedToMin", FClosedToMin);
    flag("HotSpotClosedToMax", FClosedToMax);
    Filer->DefineProperty(
        "HotSpotPosition", [this](TReader *Reader) { FRestorePosition = Reader->ReadInteger(); },
        [this](TWriter *Writer) { Writer->WriteInteger(FRestorePosition); }, FClosed);
    for (int pane = 0; pane < 2; ++pane) {
        std::vector<AnsiString> names;
        for (int i = 0; i < FPanes[pane]->ControlCount(); ++i)
            if (FPanes[pane]->Controls(i)->Owner() == Owner() && !FPanes[pane]->Controls(i)->Name().empty())
                names.push_back(FPanes[pane]->Controls(i)->Name());
        Filer->DefineProperty(
            pane == 0 ? "UpperLeftControls" : "LowerRightControls",
            [this, pane](TReader *Reader) {
                Reader->ReadListBegin();
                while (!Reader->EndOfList())
                    FPaneNames[pane].push_back(Reader->ReadIdent());
                Reader->ReadListEnd();
            },
            [names](TWriter *Writer) {
                Writer->WriteListBegin();
                for (const AnsiString &n : names)
                    Writer->WriteIdent(n);
                Writer->WriteListEnd();
            },
            !names.empty());
    }
    // Limits of an older version, now margins: read and dropped.
    for (const char *obsolete : {"PositionMin", "PositionMax"})
        Filer->DefineProperty(obsolete, [](TReader *Reader) { Reader->ReadInteger(); }, nullptr, false);
}

// --- TSxSplitter: mouse and keys ----------------------------------------------------------------------

void TSxSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSxPanel::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !PtInRect(FBar, {X, Y}))
        return;
    const bool onHotSpot = FHotSpotVisible && PtInRect(FHotSpot, {X, Y});
    if (!onHotSpot && FLockBar)
        return;
    if (!FRealTimeDrag && CanFocus())
        SetFocus();
    FDragging = true;
    FHotSpotPressed = onHotSpot;
    FDragStart = FPosition;
    FMouseStart = Along(X, Y);
    FDragPos = FPosition;
}

void TSxSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TSxPanel::MouseMove(Shift, X, Y);
    if (FHotSpotVisible)
        SetHotHighlight(PtInRect(FHotSpot, {X, Y}), {X, Y});
    if (!FDragging || (FHotSpotPressed && FLockBar))
        return;
    int p = FDragStart + (Along(X, Y) - FMouseStart);
    ClampPosition(p);
    bool allow = true;
    if (OnChanging)
        OnChanging(this, p, allow);
    if (!allow || p == FDragPos)
        return;
    FClosed = FClosedToMin = FClosedToMax = false;
    FHotSpotPressed = false;
    FDragPos = p;
    if (FRealTimeDrag) {
        SetPosition(p);
        RememberUserPosition(FPosition);
    }
    Invalidate(); // the bar shows where it would go
}

void TSxSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSxPanel::MouseUp(Button, Shift, X, Y);
    if (!FDragging || (Button != mbLeft && !FHotSpotPressed))
        return;
    FDragging = false;
    if (FHotSpotPressed) {
        FHotSpotPressed = false;
        if (PtInRect(FHotSpot, {X, Y}))
            HotSpotClick({X, Y});
        return;
    }
    if (!FRealTimeDrag) {
        SetPosition(FDragPos);
        RememberUserPosition(FPosition);
    }
    Invalidate();
}

void TSxSplitter::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (Key == VK_ESCAPE && FDragging) {
        // Cancelled: the bar stays where it was.
        FDragging = false;
        FHotSpotPressed = false;
        SetCaptureControl(nullptr);
        Invalidate();
        Key = 0;
        return;
    }
    TSxPanel::KeyDown(Key, Shift);
}

// The platform has no cursor images of our own: each of the four splitter cursors is the
// standard shape closest to it, a split arrow over the bar and a plain two-headed arrow over the
// hot spot, across the bar either way.
TCursor TSxSplitter::CursorAt(TPoint P) const {
    if (FLockBar || !PtInRect(FBar, P))
        return crDefault;
    const bool hotSpot = FHotSpotVisible && PtInRect(FHotSpot, P);
    if (FOrientation == orVertical)
        return hotSpot ? SplitVertHotSpotCursor : SplitVertCursor;
    return hotSpot ? SplitHorzHotSpotCursor : SplitHorzCursor;
}

void TSxSplitter::WndProc(TMessage &Message) {
    if (Message.Msg == WM_GETDLGCODE && FDragging) {
        Message.Result = DLGC_WANTALLKEYS;
        return;
    }
    if (Message.Msg == WM_SETCURSOR && static_cast<std::int16_t>(LOWORD(Message.LParam)) == HTCLIENT &&
        Cursor() == crDefault) {
        TPoint p;
        GetCursorPos(p);
        const TCursor cursor = CursorAt(ScreenToClient(p));
        if (cursor != crDefault) {
            ::SetCursor(Screen ? Screen->Cursors(cursor) : cursor);
            Message.Result = 1;
            return;
        }
    }
    if (Message.Msg == CM_MOUSELEAVE)
        SetHotHighlight(false, FHotPoint);
    TSxPanel::WndProc(Message);
    if (Message.Msg == WM_SHOWWINDOW)
        for (TSxSplitterPane *pane : FPanes)
            pane->Invalidate();
}

void TSxSplitter::HotSpotClick(TPoint P) {
    if (FClosed) {
        FClosed = FClosedToMin = FClosedToMax = false;
        SetPosition(FRestorePosition);
        RememberUserPosition(FPosition);
    } else {
        FRestorePosition = FPosition;
        const bool firstHalf = FOrientation == orVertical ? P.x < (FHotSpot.Left + FHotSpot.Right) / 2
                                                          : P.y < (FHotSpot.Top + FHotSpot.Bottom) / 2;
        FClosed = true;
        if (FHotSpotDirection == hsdMin || (FHotSpotDirection == hsdBoth && firstHalf)) {
            FClosedToMin = true;
            SetPosition(0);
        } else {
            FClosedToMax = true;
            SetPosition(INT_MAX);
        }
    }
    if (OnHotSpotClick)
        OnHotSpotClick(this);
}

// --- TSxSplitter: painting ----------------------------------------------------------------------------

void TSxSplitter::PaintBar(TCanvas *C) {
    if (FBar.IsEmpty())
        return;
    switch (FSplitterStyle) {
    case ssGroove:
    case ssBump: {
        C->Brush()->SetColor(Color());
        C->FillRect(FBar);
        // Two 3-pixel strips across the bar, the first ending on its centre line.
        const TFrameStyle style = FSplitterStyle == ssGroove ? fsStatus : fsPopup;
        for (int strip = 0; strip < 2; ++strip) {
            TRect r = FBar;
            if (FOrientation == orHorizontal) {
                r.Left = (FBar.Left + FBar.Right) / 2 - 3 + 3 * strip;
                r.Right = r.Left + 3;
            } else {
                r.Top = (FBar.Top + FBar.Bottom) / 2 - 3 + 3 * strip;
                r.Bottom = r.Top + 3;
            }
            PaintFrameStyle(C, r, style);
        }
        break;
    }
    case ssGroupBar:
        if (FUseGradients)
            PaintBarBackground(C, FBar, false, FGradientColorAdjustment, Color(), FGradientPath);
        break;
    case ssStandard:
        break;
    }
}

void TSxSplitter::Paint() {
    TSxPanel::Paint();
    TCanvas *c = Canvas();
    PaintBar(c);
    if (FDragging && FDragPos != FPosition) {
        // Where the bar goes when the button is released: a hatched block.
        TRect r = FBar;
        const int d = FDragPos - FPosition;
        if (FOrientation == orHorizontal)
            OffsetRect(r, d, 0);
        else
            OffsetRect(r, 0, d);
        c->Brush()->SetColor(clBtnShadow);
        c->FillRect(r);
    }
    if (FHotSpotVisible)
        PaintHotSpot(c, FHotHighlight || FHotSpotPressed, FHotPoint);
}

// The hot spot: framed, lit where the mouse is, with two arrows showing which way the bar will
// move on a click and a grip of dots along its middle.
void TSxSplitter::PaintHotSpot(TCanvas *C, bool Highlight, TPoint Point) {
    const TRect r = FHotSpot;
    if (r.Right - r.Left < 3 || r.Bottom - r.Top < 3)
        return;
    // Lengthwise along the hot spot: x for a horizontal bar (orVertical), y for a vertical one.
    const bool alongX = FOrientation == orVertical;
    const int start = alongX ? r.Left : r.Top, end = alongX ? r.Right : r.Bottom;
    const int centre = (start + end) / 2;
    const int acrossMid = alongX ? (r.Top + r.Bottom) / 2 : (r.Left + r.Right) / 2;
    auto span = [&](int From, int To) { // a part of the inside, lengthwise
        return alongX ? TRect{From, r.Top + 1, To, r.Bottom - 1} : TRect{r.Left + 1, From, r.Right - 1, To};
    };
    C->Brush()->SetColor(clBtnShadow);
    C->FrameRect(r);
    const TRect inside = span(start + 1, end - 1);
    C->Brush()->SetColor(Highlight && FHotSpotDirection != hsdBoth ? FHotSpotHighlight : clBtnFace);
    C->FillRect(inside);
    if (Highlight && FHotSpotDirection == hsdBoth) {
        C->Brush()->SetColor(FHotSpotHighlight);
        if (FClosed)
            C->FillRect(inside);
        else if ((alongX ? Point.x : Point.y) < centre)
            C->FillRect(span(start + 1, centre));
        else
            C->FillRect(span(centre, end - 1));
    }
    // Lit inner left and top edges; pressed, the shadow takes their place.
    C->Pen()->SetColor(FHotSpotPressed ? clBtnShadow : clBtnHighlight);
    C->MoveTo(inside.Left, inside.Bottom - 1);
    C->LineTo(inside.Left, inside.Top);
    C->LineTo(inside.Right, inside.Top);
    const bool openBoth = FHotSpotDirection == hsdBoth && !FClosed;
    if (openBoth) {
        const TRect divider = span(centre, centre + 1), lit = span(centre - 1, centre);
        C->Brush()->SetColor(clBtnShadow);
        C->FillRect(divider);
        C->Brush()->SetColor(clBtnHighlight);
        C->FillRect(lit);
    }
    // Arrows 8 pixels in from each end, 5 wide and 3 deep.
    bool firstToStart, secondToStart;
    switch (FHotSpotDirection) {
    case hsdMin:
        firstToStart = secondToStart = !FClosed;
        break;
    case hsdMax:
        firstToStart = secondToStart = FClosed;
        break;
    default:
        firstToStart = FClosedToMax || !FClosed;
        secondToStart = FClosedToMax;
        break;
    }
    auto arrow = [&](int From, bool ToStart) {
        for (int row = 0; row < 3; ++row) {
            // The point is the first row in the direction of travel.
            const int half = ToStart ? row : 2 - row;
            const int across = acrossMid - 1 + row;
            for (int i = 2 - half; i <= 2 + half; ++i) {
                if (alongX)
                    C->SetPixels(From + i, across, clHighlight);
                else
                    C->SetPixels(across, From + i, clHighlight);
            }
        }
    };
    arrow(start + 8, firstToStart);
    arrow(end - 8 - 5, secondToStart);
    // The grip: a light dot with a dark one below and to its right, every third pixel.
    const int dots = (end - start - 32) / 3 + 1;
    for (int d = 0; d < dots; ++d) {
        const int at = start + 15 + 3 * d;
        if (openBoth && std::abs(at - centre) <= 3)
            continue;
        const TPoint p = alongX ? TPoint{at, acrossMid} : TPoint{acrossMid, at};
        C->SetPixels(p.x, p.y, clHighlightText);
        C->SetPixels(p.x + 1, p.y + 1, clHighlight);
    }
}

void TSxSplitter::SetHotHighlight(bool Value, TPoint Point) {
    const bool moved = FHotSpotDirection == hsdBoth && Point != FHotPoint;
    if (Value == FHotHighlight && !(Value && moved))
        return;
    FHotHighlight = Value;
    FHotPoint = Point;
    Invalidate();
}
