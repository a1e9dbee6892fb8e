// The controller writes its values through the controls' published properties, so a control that
// has no property of a name (no drop buttons, say) simply does not take that value.
#include "controls/sx_frame_controller.h"

#include "controls/sx_common.h"

#include "platform/core/properties.h"
#include "platform/ui/controls.h"

#include <algorithm>

const TMetaClass TSxFrameController::StaticClass("TSxFrameController", &TComponent::StaticClass,
                                                 &TSxFrameController::Publish, &ComponentFactory<TSxFrameController>);

void TSxFrameController::Publish(TPropertyTable &Table) {
    TPublisher<TSxFrameController> p(Table);
    using T = TSxFrameController;
    p.Integer("Color", &T::Color, &T::SetColor).Default(clWindow).Idents(ColorIdentMap());
    p.Integer("DisabledColor", &T::DisabledColor, &T::SetDisabledColor).Default(clBtnFace).Idents(ColorIdentMap());
    p.Integer("FlatButtonColor", &T::FlatButtonColor, &T::SetFlatButtonColor)
        .Default(clBtnFace)
        .Idents(ColorIdentMap());
    p.Boolean("FlatButtons", &T::FlatButtons, &T::SetFlatButtons).Default(true);
    p.Integer("FocusColor", &T::FocusColor, &T::SetFocusColor).Default(clWindow).Idents(ColorIdentMap());
    p.Integer("FrameColor", &T::FrameColor, &T::SetFrameColor).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Integer("FrameHotColor", &T::FrameHotColor, &T::SetFrameHotColor).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Enumeration("FrameHotStyle", FrameStyleInfo, &T::FrameHotStyle, &T::SetFrameHotStyle).Default(fsFlatBold);
    p.Boolean("FrameHotTrack", &T::FrameHotTrack, &T::SetFrameHotTrack).Default(false);
    p.Set("FrameSides", SideInfo, &T::FrameSides, &T::SetFrameSides).Default(TSides{sdLeft, sdTop, sdRight, sdBottom});
    p.Enumeration("FrameStyle", FrameStyleInfo, &T::FrameStyle, &T::SetFrameStyle).Default(fsFlat);
    p.Boolean("FrameVisible", &T::FrameVisible, &T::SetFrameVisible).Default(false);
    p.Enumeration("FramingPreference", FramingPreferenceInfo, &T::FramingPreference, &T::SetFramingPreference)
        .Default(fpXPThemes);
    p.Boolean("ParentColor", &T::ParentColor, &T::SetParentColor).Default(false);
    p.Object("RegIniFile", &T::RegIniFile, &T::SetRegIniFile);
}

TSxFrameController::TSxFrameController(TComponent *AOwner) : TComponent(AOwner) {}

TSxFrameController::~TSxFrameController() = default;

void TSxFrameController::SetColor(TColor Value) {
    if (FColor == Value)
        return;
    // A focus colour that was the same as the colour moves along with it.
    if (FValues.FocusColor == FColor)
        FValues.FocusColor = Value;
    FColor = Value;
    FParentColor = false;
    PushSettings(fpiColor);
}

void TSxFrameController::SetParentColor(bool Value) {
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    PushSettings(fpiParentColor);
    if (!Value)
        PushSettings(fpiColor);
}

void TSxFrameController::SetFlatButtonColor(TColor Value) { Store(FFlatButtonColor, Value, fpiFlatButtonColor); }
void TSxFrameController::SetFlatButtons(bool Value) { Store(FFlatButtons, Value, fpiFlatButtons); }
void TSxFrameController::SetDisabledColor(TColor Value) { Store(FValues.DisabledColor, Value, fpiDisabledColor); }
void TSxFrameController::SetFocusColor(TColor Value) { Store(FValues.FocusColor, Value, fpiFocusColor); }
void TSxFrameController::SetFrameColor(TColor Value) { Store(FValues.FrameColor, Value, fpiFrameColor); }
void TSxFrameController::SetFrameHotColor(TColor Value) { Store(FValues.FrameHotColor, Value, fpiFrameHotColor); }
void TSxFrameController::SetFrameHotStyle(TFrameStyle Value) { Store(FValues.FrameHotStyle, Value, fpiFrameHotStyle); }
void TSxFrameController::SetFrameSides(TSides Value) { Store(FValues.FrameSides, Value, fpiFrameSides); }
void TSxFrameController::SetFrameStyle(TFrameStyle Value) { Store(FValues.FrameStyle, Value, fpiFrameStyle); }
void TSxFrameController::SetFrameVisible(bool Value) { Store(FValues.FrameVisible, Value, fpiFrameVisible); }
void TSxFrameController::SetFramingPreference(TFramingPreference Value) {
    Store(FValues.FramingPreference, Value, fpiFramingPreference);
}

void TSxFrameController::SetFrameHotTrack(bool Value) {
    if (FValues.FrameHotTrack == Value)
        return;
    FValues.FrameHotTrack = Value;
    if (Value) {
        SetFrameVisible(true);
        if (!ComponentState().Contains(csLoading))
            FValues.FrameSides = TSides{sdLeft, sdTop, sdRight, sdBottom};
    }
    PushSettings(fpiFrameHotTrack);
}

void TSxFrameController::RegisterControl(TControl *Control) {
    if (!Control || std::find(FControls.begin(), FControls.end(), Control) != FControls.end())
        return;
    FControls.push_back(Control);
    ApplyToControl(Control, fpiAll);
}

void TSxFrameController::UnregisterControl(TControl *Control) {
    FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
}

void TSxFrameController::LockUpdates() { ++FUpdateCount; }

void TSxFrameController::UnlockUpdates() {
    if (--FUpdateCount <= 0) {
        FUpdateCount = 0;
        PushSettings(fpiAll);
    }
}

namespace {
// Writes one value through the control's published property of that name, when it has one.
void WriteProperty(TControl *Control, const char *Name, const TPropValue &Value) {
    const TPropInfo *info = GetPropInfo(Control, Name);
    if (info && info->Set)
        info->Set(Control, Value);
}
} // namespace

void TSxFrameController::ApplyToControl(TControl *Control, int PropertyIndex) {
    if (!Control)
        return;
    if (auto *client = dynamic_cast<IFrameControllerClient *>(Control)) {
        client->ApplyFrameController();
        return;
    }
    auto one = [&](int index) {
        switch (index) {
        case fpiColor:
            WriteProperty(Control, "Color", int64_t(FColor));
            break;
        case fpiFocusColor:
            WriteProperty(Control, "FocusColor", int64_t(FValues.FocusColor));
            break;
        case fpiDisabledColor:
            WriteProperty(Control, "DisabledColor", int64_t(FValues.DisabledColor));
            break;
        case fpiParentColor:
            WriteProperty(Control, "ParentColor", FParentColor);
            break;
        case fpiFlatButtonColor:
            WriteProperty(Control, "FlatButtonColor", int64_t(FFlatButtonColor));
            break;
        case fpiFlatButtons:
            WriteProperty(Control, "FlatButtons", FFlatButtons);
            break;
        case fpiFrameColor:
            WriteProperty(Control, "FrameColor", int64_t(FValues.FrameColor));
            break;
        case fpiFrameHotColor:
            WriteProperty(Control, "FrameHotColor", int64_t(FValues.FrameHotColor));
            break;
        case fpiFrameHotTrack:
            WriteProperty(Control, "FrameHotTrack", FValues.FrameHotTrack);
            break;
        case fpiFrameHotStyle:
            WriteProperty(Control, "FrameHotStyle", int64_t(FValues.FrameHotStyle));
            break;
        case fpiFrameSides:
            WriteProperty(Control, "FrameSides", int64_t(FValues.FrameSides.ToInt()));
            break;
        case fpiFrameStyle:
            WriteProperty(Control, "FrameStyle", int64_t(FValues.FrameStyle));
            break;
        case fpiFrameVisible:
            WriteProperty(Control, "FrameVisible", FValues.FrameVisible);
            break;
        case fpiFramingPreference:
            WriteProperty(Control, "FramingPreference", int64_t(FValues.FramingPreference));
            break;
        default:
            break;
        }
    };
    if (PropertyIndex != fpiAll) {
        one(PropertyIndex);
        return;
    }
    one(fpiParentColor);
    if (!FParentColor)
        one(fpiColor);
    for (int i :
         {fpiDisabledColor, fpiFocusColor, fpiFlatButtonColor, fpiFlatButtons, fpiFrameColor, fpiFrameHotColor,
          fpiFrameHotTrack, fpiFrameHotStyle, fpiFrameSides, fpiFrameStyle, fpiFrameVisible, fpiFramingPreference})
        one(i);
}

void TSxFrameController::PushSettings(int PropertyIndex) {
    if (FUpdateCount > 0 || FControls.empty())
        return;
    const std::vector<TControl *> controls = FControls;
    for (TControl *c : controls)
        ApplyToControl(c, PropertyIndex);
}

void TSxFrameController::Assign(const TPersistent *Source) {
    auto *other = dynamic_cast<const TSxFrameController *>(Source);
    if (!other) {
        TComponent::Assign(Source);
        return;
    }
    LockUpdates();
    FColor = other->FColor;
    FParentColor = other->FParentColor;
    FFlatButtonColor = other->FFlatButtonColor;
    FFlatButtons = other->FFlatButtons;
    FValues = other->FValues;
    UnlockUpdates();
}

void TSxFrameController::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FRegIniFile)
        FRegIniFile = nullptr;
}

void TSxFrameController::Loaded() {
    TComponent::Loaded();
    PushSettings(fpiAll);
}

void sxcontrols::LinkFrameController(TControl *Control, TSxFrameController *&Field, TSxFrameController *Value) {
    if (Field == Value)
        return;
    if (Field) {
        Field->UnregisterControl(Control);
        Field->RemoveFreeNotification(Control);
    }
    Field = Value;
    if (Value) {
        Value->FreeNotification(Control);
        Value->RegisterControl(Control);
    }
}

bool sxcontrols::TakeControllerBorder(const TSxFrameController *Controller, TControl *Control, TFrameStyle &Outer,
                                      TSides &Sides, TColor &FlatColor, int &FlatColorAdjustment, TColor &Highlight,
                                      TColor &Shadow) {
    if (!Controller || !Controller->FrameVisible())
        return false;
    Outer = Controller->FrameStyle();
    Sides = Controller->FrameSides();
    FlatColor = Controller->FrameColor();
    FlatColorAdjustment = 0;
    Control->SetColor(Controller->Color());
    Control->SetParentColor(Controller->ParentColor());
    Highlight = LightenColor(Control->Color(), 100);
    Shadow = DarkenColor(Control->Color(), 50);
    return true;
}
