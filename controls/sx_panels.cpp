#include "controls/sx_panels.h"

const TEnumInfo AlignmentVerticalInfo("TAlignmentVertical", {"avTop", "avCenter", "avBottom"});

namespace sxcontrols {
namespace {
const TEnumInfo GroupStyleInfo("TSxGroupBoxStyle", {"gsStandard", "gsCustom", "gsTopLine", "gsFlat"});

// The nearest classic bevel of a frame style.
TBevelCut BevelOf(TFrameStyle Style) {
    switch (Style) {
    case fsNone:
        return bvNone;
    case fsLowered:
    case fsButtonDown:
    case fsStatus:
    case fsGroove:
        return bvLowered;
    default:
        return bvRaised;
    }
}
} // namespace
} // namespace sxcontrols

// --- TSxPanel ---------------------------------------------------------------------------------------

const TMetaClass TSxPanel::StaticClass("TSxPanel", &TPanel::StaticClass, &TSxPanel::Publish,
                                       &ComponentFactory<TSxPanel>);

void TSxPanel::Publish(TPropertyTable &Table) {
    TPublisher<TSxPanel> p(Table);
    using T = TSxPanel;
    p.Enumeration("BorderOuter", FrameStyleInfo, &T::BorderOuter, &T::SetBorderOuter).Default(fsRaised);
    p.Enumeration("BorderInner", FrameStyleInfo, &T::BorderInner, &T::SetBorderInner).Default(fsNone);
    p.Set("BorderSides", SideInfo, &T::BorderSides, &T::SetBorderSides)
        .Default(TSides{sdLeft, sdTop, sdRight, sdBottom});
    p.Integer("FlatColor", &T::FlatColor, &T::SetFlatColor).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Enumeration("AlignmentVertical", AlignmentVerticalInfo, &T::AlignmentVertical, &T::SetAlignmentVertical)
        .Default(avCenter);
    p.Boolean("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
    p.Boolean("ThemeAware", &T::ThemeAware, &T::SetThemeAware).Default(true);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
    p.Event("OnPaint", &T::OnPaint);
}

TSxPanel::TSxPanel(TComponent *AOwner) : TPanel(AOwner) {
    FControlStyle.Exclude(csSetCaption);
    SetBevelOuter(sxcontrols::BevelOf(FBorderOuter));
}

void TSxPanel::SetBorderOuter(TFrameStyle Value) {
    if (FBorderOuter == Value)
        return;
    FBorderOuter = Value;
    SetBevelOuter(sxcontrols::BevelOf(Value));
}

void TSxPanel::SetBorderInner(TFrameStyle Value) {
    if (FBorderInner == Value)
        return;
    FBorderInner = Value;
    SetBevelInner(sxcontrols::BevelOf(Value));
}

void TSxPanel::SetBorderSides(TSides Value) {
    if (FBorderSides == Value)
        return;
    FBorderSides = Value;
    Invalidate();
}

void TSxPanel::SetFlatColor(TColor Value) {
    if (FFlatColor == Value)
        return;
    FFlatColor = Value;
    Invalidate();
}

void TSxPanel::SetAlignmentVertical(TAlignmentVertical Value) {
    if (FAlignmentVertical == Value)
        return;
    FAlignmentVertical = Value;
    Invalidate();
}

void TSxPanel::SetTransparent(bool Value) {
    if (FTransparent == Value)
        return;
    FTransparent = Value;
    Invalidate();
}

void TSxPanel::Paint() {
    TPanel::Paint();
    if (OnPaint)
        OnPaint(this);
}

// --- TSxGroupBox ------------------------------------------------------------------------------------

const TMetaClass TSxGroupBox::StaticClass("TSxGroupBox", &TGroupBox::StaticClass, &TSxGroupBox::Publish,
                                          &ComponentFactory<TSxGroupBox>);

void TSxGroupBox::Publish(TPropertyTable &Table) {
    TPublisher<TSxGroupBox> p(Table);
    using T = TSxGroupBox;
    p.Enumeration("GroupStyle", sxcontrols::GroupStyleInfo, &T::GroupStyle, &T::SetGroupStyle).Default(T::gsFlat);
    p.Boolean("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
    p.Boolean("ThemeAware", &T::ThemeAware, &T::SetThemeAware).Default(true);
}

TSxGroupBox::TSxGroupBox(TComponent *AOwner) : TGroupBox(AOwner) { SetHeight(105); }

void TSxGroupBox::SetGroupStyle(TGroupStyle Value) {
    if (FGroupStyle == Value)
        return;
    FGroupStyle = Value;
    Invalidate();
}

// --- TSxLabel ---------------------------------------------------------------------------------------

const TMetaClass TSxLabel::StaticClass("TSxLabel", &TLabel::StaticClass, &TSxLabel::Publish,
                                       &ComponentFactory<TSxLabel>);

void TSxLabel::Publish(TPropertyTable &Table) {
    TPublisher<TSxLabel> p(Table);
    p.Event("OnMouseEnter", &TSxLabel::OnMouseEnter);
    p.Event("OnMouseLeave", &TSxLabel::OnMouseLeave);
}

TSxLabel::TSxLabel(TComponent *AOwner) : TLabel(AOwner) {}
