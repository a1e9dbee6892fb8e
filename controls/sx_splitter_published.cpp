// What a form may say of a splitter and of its two panes.
#include "controls/sx_splitter.h"

const TEnumInfo FixedPaneInfo("TFixedPane", {"fpUpperLeft", "fpLowerRight"});
const TEnumInfo HotSpotDirectionInfo("THotSpotDirection", {"hsdMin", "hsdMax", "hsdBoth"});
const TEnumInfo SplitterStyleInfo("TSplitterStyle", {"ssStandard", "ssGroove", "ssBump", "ssGroupBar"});
const TEnumInfo GroupBarGradientPathInfo("TSxGroupBarGradientPath", {"gpTopToBottom", "gpBottomToTop"});

const TMetaClass TSxPaneData::StaticClass("TSxPaneData", &TPersistent::StaticClass, &TSxPaneData::Publish);

void TSxPaneData::Publish(TPropertyTable &Table) {
    TPublisher<TSxPaneData> p(Table);
    using T = TSxPaneData;
    auto pane = [](T *Self) { return Self->FPane; };
    p.Integer(
         "BorderColor", [=](T *s) { return pane(s)->BorderColor(); },
         [=](T *s, TColor v) { pane(s)->SetBorderColor(v); })
        .Default(clBtnFace)
        .Idents(ColorIdentMap());
    p.Enumeration(
         "BorderInner", FrameStyleInfo, [=](T *s) { return pane(s)->BorderInner(); },
         [=](T *s, TFrameStyleEx v) { pane(s)->SetBorderInner(v); })
        .Default(fsNone);
    p.Enumeration(
         "BorderOuter", FrameStyleInfo, [=](T *s) { return pane(s)->BorderOuter(); },
         [=](T *s, TFrameStyleEx v) { pane(s)->SetBorderOuter(v); })
        .Default(fsNone);
    p.Integer(
         "BorderWidth", [=](T *s) { return pane(s)->BorderWidth(); }, [=](T *s, int v) { pane(s)->SetBorderWidth(v); })
        .Default(0);
    p.Integer(
         "Color", [=](T *s) { return pane(s)->Color(); }, [=](T *s, TColor v) { pane(s)->SetColor(v); })
        .Default(clBtnFace)
        .Idents(ColorIdentMap());
    p.Integer(
         "FlatColor", [=](T *s) { return pane(s)->FlatColor(); }, [=](T *s, TColor v) { pane(s)->SetFlatColor(v); })
        .Default(clBtnShadow)
        .Idents(ColorIdentMap());
    p.Integer(
         "FlatColorAdjustment", [=](T *s) { return pane(s)->FlatColorAdjustment(); },
         [=](T *s, int v) { pane(s)->SetFlatColorAdjustment(v); })
        .Default(30);
    p.Boolean(
         "Visible", [=](T *s) { return pane(s)->Visible(); }, [=](T *s, bool v) { pane(s)->SetVisible(v); })
        .Default(true);
}

void TSxPaneData::Assign(const TPersistent *Source) {
    const auto *from = dynamic_cast<const TSxPaneData *>(Source);
    if (!from) {
        TPersistent::Assign(Source);
        return;
    }
    TSxSplitterPane *a = FPane, *b = from->FPane;
    a->SetBorderColor(b->BorderColor());
    a->SetBorderInner(b->BorderInner());
    a->SetBorderOuter(b->BorderOuter());
    a->SetBorderWidth(b->BorderWidth());
    a->SetColor(b->Color());
    a->SetFlatColor(b->FlatColor());
    a->SetFlatColorAdjustment(b->FlatColorAdjustment());
    a->SetVisible(b->Visible());
}

const TMetaClass TSxSplitter::StaticClass("TSxSplitter", &TSxPanel::StaticClass, &TSxSplitter::Publish,
                                          &ComponentFactory<TSxSplitter>);

void TSxSplitter::Publish(TPropertyTable &Table) {
    TPublisher<TSxSplitter> p(Table);
    using T = TSxSplitter;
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
    p.Enumeration("GradientPath", GroupBarGradientPathInfo, &T::GradientPath, &T::SetGradientPath)
        .Default(gpTopToBottom);
    p.Boolean("ThemeAware", &T::ThemeAware, &T::SetThemeAware).Default(true);
    p.Object(
        "UpperLeft", [](T *s) { return s->GetPaneData(1); }, [](T *s, TSxPaneData *v) { s->SetPaneData(1, v); });
    p.Object(
        "LowerRight", [](T *s) { return s->GetPaneData(2); }, [](T *s, TSxPaneData *v) { s->SetPaneData(2, v); });
    p.Event("OnChange", &T::OnChange);
    p.Event("OnChanging", &T::OnChanging);
    p.Event("OnHotSpotClick", &T::OnHotSpotClick);
}

TSxPaneData *TSxSplitter::GetPaneData(int Index) const {
    const int i = Index == 2 ? 1 : 0;
    if (!FPaneData[i])
        FPaneData[i] = std::make_unique<TSxPaneData>(FPanes[i]);
    return FPaneData[i].get();
}

void TSxSplitter::SetPaneData(int Index, const TSxPaneData *Value) {
    if (Value)
        GetPaneData(Index)->Assign(Value);
}
