// What the buttons and the check buttons publish alike: their look's colours and text style.
#pragma once

#include "controls/sx_buttons.h"
#include "platform/core/text_form.h"

namespace sxcontrols {

inline const TEnumInfo SxAlignmentVerticalInfo("TAlignmentVertical", {"avTop", "avCenter", "avBottom"});

template <class T> void PublishLook(TPublisher<T> &p) {
    auto look = [](auto Member) {
        return std::make_pair([Member](T *Self) { return Self->Look().*Member; },
                              [Member](T *Self, auto Value) {
                                  if (Self->Look().*Member == Value)
                                      return;
                                  Self->Look().*Member = Value;
                                  Self->Invalidate();
                              });
    };
    auto color = [&](const char *Name, TColor TSxButtonLook::*Member, TColor Default) {
        auto [get, set_] = look(Member);
        p.Integer(Name, get, [set = set_](T *Self, TColor V) { set(Self, V); })
            .Default(Default)
            .Idents(ColorIdentMap());
    };
    color("HighlightColor", &TSxButtonLook::HighlightColor, clHighlight);
    color("HotTrackColor", &TSxButtonLook::HotTrackColor, clHighlight);
    color("TextHighlightColor", &TSxButtonLook::TextHighlightColor, clBtnHighlight);
    color("TextShadowColor", &TSxButtonLook::TextShadowColor, clBtnShadow);
    {
        auto [get, set_] = look(&TSxButtonLook::HotTrackColorType);
        p.Enumeration("HotTrackColorType", HotTrackColorTypeInfo, get, [set = set_](T *Self, TSxHotTrackColorType V) {
             set(Self, V);
         }).Default(htctComplement);
    }
    {
        auto [get, set_] = look(&TSxButtonLook::LightTextStyle);
        p.Boolean("LightTextStyle", get, [set = set_](T *Self, bool V) { set(Self, V); }).Default(false);
    }
    {
        auto [get, set_] = look(&TSxButtonLook::TextShadowDepth);
        p.Integer("TextShadowDepth", get, [set = set_](T *Self, int V) { set(Self, V); }).Default(2);
    }
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}

} // namespace sxcontrols
