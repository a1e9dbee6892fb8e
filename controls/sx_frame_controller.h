// One set of framing values pushed to every control that names the controller: edits, lists and
// combos take them through their published properties, labels, panels and glyph buttons through
// IFrameControllerClient. Changes between LockUpdates and UnlockUpdates are pushed once.
#pragma once

#include "controls/sx_framing.h"
#include "controls/sx_reg_ini_file.h"
#include "platform/core/component.h"

#include <vector>

class TControl;

// A control that takes from its controller only what it uses itself.
class IFrameControllerClient {
  public:
    virtual ~IFrameControllerClient() = default;
    virtual void ApplyFrameController() = 0;
};

class TSxFrameController;
namespace sxcontrols {
// Moves Control from its old controller to Value (which gives it every value at once).
void LinkFrameController(TControl *Control, TSxFrameController *&Field, TSxFrameController *Value);
// What labels and panels take from a controller that shows its frame: the frame as their outer
// border, the controller's colours, and border shades derived from the colour. False (nothing taken)
// when there is no controller or its frame is hidden.
bool TakeControllerBorder(const TSxFrameController *Controller, TControl *Control, TFrameStyle &Outer, TSides &Sides,
                          TColor &FlatColor, int &FlatColorAdjustment, TColor &Highlight, TColor &Shadow);
} // namespace sxcontrols

class TSxFrameController : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxFrameController(TComponent *AOwner);
    ~TSxFrameController() override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TColor FlatButtonColor() const { return FFlatButtonColor; }
    void SetFlatButtonColor(TColor Value);
    bool FlatButtons() const { return FFlatButtons; }
    void SetFlatButtons(bool Value);
    const TSxFraming &Values() const { return FValues; }
    TColor DisabledColor() const { return FValues.DisabledColor; }
    void SetDisabledColor(TColor Value);
    TColor FocusColor() const { return FValues.FocusColor; }
    void SetFocusColor(TColor Value);
    TColor FrameColor() const { return FValues.FrameColor; }
    void SetFrameColor(TColor Value);
    TColor FrameHotColor() const { return FValues.FrameHotColor; }
    void SetFrameHotColor(TColor Value);
    bool FrameHotTrack() const { return FValues.FrameHotTrack; }
    void SetFrameHotTrack(bool Value);
    TFrameStyle FrameHotStyle() const { return FValues.FrameHotStyle; }
    void SetFrameHotStyle(TFrameStyle Value);
    TSides FrameSides() const { return FValues.FrameSides; }
    void SetFrameSides(TSides Value);
    TFrameStyle FrameStyle() const { return FValues.FrameStyle; }
    void SetFrameStyle(TFrameStyle Value);
    bool FrameVisible() const { return FValues.FrameVisible; }
    void SetFrameVisible(bool Value);
    TFramingPreference FramingPreference() const { return FValues.FramingPreference; }
    void SetFramingPreference(TFramingPreference Value);
    // A storage link only: cleared when the storage component is freed.
    TSxRegIniFile *RegIniFile() const { return FRegIniFile; }
    void SetRegIniFile(TSxRegIniFile *Value) { sxcontrols::LinkRegIniFile(this, FRegIniFile, Value); }

    // Adds the control (once) and gives it every value at once.
    void RegisterControl(TControl *Control);
    void UnregisterControl(TControl *Control);
    int ControlCount() const { return int(FControls.size()); }
    void LockUpdates();
    void UnlockUpdates();
    int UpdateCount() const { return FUpdateCount; }
    virtual void ApplyToControl(TControl *Control, int PropertyIndex);
    virtual void PushSettings(int PropertyIndex);
    void Assign(const TPersistent *Source) override;

  protected:
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    template <class V> void Store(V &Field, V Value, int Index) {
        if (Field == Value)
            return;
        Field = Value;
        PushSettings(Index);
    }
    TSxFraming FValues;
    TColor FColor = clWindow;
    bool FParentColor = false;
    TColor FFlatButtonColor = clBtnFace;
    bool FFlatButtons = true;
    int FUpdateCount = 0;
    std::vector<TControl *> FControls;
    TSxRegIniFile *FRegIniFile = nullptr;
};
