#include "controls/sx_pages.h"

#include "platform/core/properties.h"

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
