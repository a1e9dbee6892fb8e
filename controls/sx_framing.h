// The framing block every framed styled control carries: frame style and colours for the normal
// and the hot (mouse-over or focused) look, which sides get a frame, and the colours for disabled
// and focused states. TSxFramed puts the block on a windowed control: it shows the state colour,
// paints the custom frame in the non-client area, and follows a TSxFrameController.
#pragma once

#include "platform/core/properties.h"
#include "platform/core/set.h"
#include "platform/graphics/colors.h"

#include <functional>

class TObject;

// Ordinals are stored in form files, so the order is fixed.
enum TFrameStyle {
    fsNone,
    fsFlat,
    fsGroove,
    fsBump,
    fsLowered,
    fsButtonDown,
    fsRaised,
    fsButtonUp,
    fsStatus,
    fsPopup,
    fsFlatBold,
    fsFlatRounded
};
enum TSide { sdLeft, sdTop, sdRight, sdBottom };
using TSides = TSet<TSide>;
enum TFramingPreference { fpCustomFraming, fpXPThemes };
enum TOrientation { orHorizontal, orVertical };

extern const TEnumInfo FrameStyleInfo;
extern const TEnumInfo SideInfo;
extern const TEnumInfo FramingPreferenceInfo;
extern const TEnumInfo OrientationInfo;

struct TSxFraming {
    TColor DisabledColor = clBtnFace;
    TColor FocusColor = clWindow;
    TColor FrameColor = clBtnShadow;
    TColor FrameHotColor = clBtnShadow;
    bool FrameHotTrack = false;
    TFrameStyle FrameHotStyle = fsFlatBold;
    TSides FrameSides{sdLeft, sdTop, sdRight, sdBottom};
    TFrameStyle FrameStyle = fsFlat;
    bool FrameVisible = false;
    TFramingPreference FramingPreference = fpXPThemes;
    bool TabOnEnter = false;
};

// Property indexes of the framing block, as a frame controller pushes them.
enum TSxFramingProperty {
    fpiAll,
    fpiColor,
    fpiFocusColor,
    fpiDisabledColor,
    fpiParentColor,
    fpiFlatButtonColor,
    fpiFlatButtons,
    fpiFrameColor,
    fpiFrameHotColor,
    fpiFrameHotTrack,
    fpiFrameHotStyle,
    fpiFrameSides,
    fpiFrameStyle,
    fpiFrameVisible,
    fpiFramingPreference
};

namespace sxcontrols {

// Points a component reference at Value, moving the free notification that clears it with it.
// False when nothing changed.
template <class C> bool SetWatchedReference(TComponent *Watcher, C *&Field, C *Value) {
    if (Field == Value)
        return false;
    if (Field)
        Field->RemoveFreeNotification(Watcher);
    Field = Value;
    if (Field)
        Field->FreeNotification(Watcher);
    return true;
}

// Publishes the block for a class T that has a `TSxFraming FFraming` member reachable through
// `Framing()`. Kept as a template because each control class needs its own typed accessors.
template <class T> void PublishFraming(TPublisher<T> &p) {
    auto field = [](auto Member) {
        return std::make_pair([Member](T *Self) { return Self->Framing().*Member; },
                              [Member](T *Self, auto Value) {
                                  if constexpr (requires { Self->SetFramingValue(Member, Value); }) {
                                      Self->SetFramingValue(Member, Value);
                                  } else {
                                      if (Self->Framing().*Member == Value)
                                          return;
                                      Self->Framing().*Member = Value;
                                      Self->Invalidate();
                                  }
                              });
    };
    // While a controller is attached it supplies the block at load: the form does not store it.
    auto guarded = [](auto &&Builder) {
        if constexpr (requires(T * Self) { Self->FrameController(); })
            Builder.Stored([](T *Self) { return Self->FrameController() == nullptr; });
    };
    auto color = [&](const char *Name, TColor TSxFraming::*Member, TColor Default) {
        auto [get, set_] = field(Member);
        guarded(p.Integer(Name, get, [set = set_](T *Self, TColor V) { set(Self, V); })
                    .Default(Default)
                    .Idents(ColorIdentMap()));
    };
    // Color is redeclared: the controller supplies it at load, and a disabled control shows its
    // disabled colour in Color, which must not be written over the user's colour.
    if constexpr (requires(T * Self) { Self->FrameController(); })
        p.Integer("Color", &T::Color, &T::SetColor).Idents(ColorIdentMap()).Default(clWindow).Stored([](T *Self) {
            return !Self->ParentColor() && !Self->FrameController() && Self->Enabled();
        });
    color("DisabledColor", &TSxFraming::DisabledColor, clBtnFace);
    {
        auto [get, set_] = field(&TSxFraming::FocusColor);
        auto builder = p.Integer("FocusColor", get, [set = set_](T *Self, TColor V) { set(Self, V); })
                           .Default(clWindow)
                           .Idents(ColorIdentMap());
        // Stored only when it was set apart from Color (and no controller supplies it).
        if constexpr (requires(T * Self) { Self->NormalColor(); })
            builder.Stored([](T *Self) {
                return !Self->FrameController() &&
                       ColorToRGB(Self->Framing().FocusColor) != ColorToRGB(Self->NormalColor());
            });
    }
    color("FrameColor", &TSxFraming::FrameColor, clBtnShadow);
    color("FrameHotColor", &TSxFraming::FrameHotColor, clBtnShadow);
    auto flag = [&](const char *Name, bool TSxFraming::*Member) {
        auto [get, set_] = field(Member);
        return p.Boolean(Name, get, [set = set_](T *Self, bool V) { set(Self, V); }).Default(false);
    };
    guarded(flag("FrameHotTrack", &TSxFraming::FrameHotTrack));
    guarded(flag("FrameVisible", &TSxFraming::FrameVisible));
    flag("TabOnEnter", &TSxFraming::TabOnEnter);
    auto style = [&](const char *Name, TFrameStyle TSxFraming::*Member, TFrameStyle Default) {
        auto [get, set_] = field(Member);
        guarded(p.Enumeration(Name, FrameStyleInfo, get, [set = set_](T *Self, TFrameStyle V) {
                     set(Self, V);
                 }).Default(Default));
    };
    style("FrameHotStyle", &TSxFraming::FrameHotStyle, fsFlatBold);
    style("FrameStyle", &TSxFraming::FrameStyle, fsFlat);
    {
        auto [get, set_] = field(&TSxFraming::FrameSides);
        guarded(p.Set("FrameSides", SideInfo, get, [set = set_](T *Self, TSides V) {
                     set(Self, V);
                 }).Default(TSides{sdLeft, sdTop, sdRight, sdBottom}));
    }
    {
        auto [get, set_] = field(&TSxFraming::FramingPreference);
        p.Enumeration("FramingPreference", FramingPreferenceInfo, get, [set = set_](T *Self, TFramingPreference V) {
             set(Self, V);
         }).Default(fpXPThemes);
    }
    if constexpr (requires(T * Self) { Self->SetFrameController(nullptr); }) {
        p.Object("FrameController", &T::FrameController, &T::SetFrameController);
    }
    if constexpr (requires(T * Self, bool V) { Self->SetFramingValue(&TSxFraming::FrameHotTrack, V); }) {
        // Names older forms stored: read and mapped, never written.
        p.Boolean(
             "FrameFlat", [](T *) { return false; },
             [](T *Self, bool V) {
                 Self->SetFramingValue(&TSxFraming::FrameHotTrack, V);
                 if (V) {
                     Self->SetFramingValue(&TSxFraming::FrameStyle, fsStatus);
                     Self->SetFramingValue(&TSxFraming::FrameHotStyle, fsLowered);
                 }
             })
            .Stored(false);
        p.Enumeration(
             "FrameFocusStyle", FrameStyleInfo, [](T *Self) { return Self->Framing().FrameHotStyle; },
             [](T *Self, TFrameStyle V) { Self->SetFramingValue(&TSxFraming::FrameHotStyle, V); })
            .Stored(false);
    }
}

} // namespace sxcontrols
