// The suite's layout pieces as the program's windows use them: the panel, the group box and the
// label. The panel's outer and inner border map onto the standard panel's bevels.
#pragma once

#include "controls/sx_framing.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_label.h"

enum TAlignmentVertical { avTop, avCenter, avBottom };
extern const TEnumInfo AlignmentVerticalInfo;

class TSxPanel : public TPanel {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxPanel(TComponent *AOwner);

    TFrameStyle BorderOuter() const { return FBorderOuter; }
    void SetBorderOuter(TFrameStyle Value);
    TFrameStyle BorderInner() const { return FBorderInner; }
    void SetBorderInner(TFrameStyle Value);
    TSides BorderSides() const { return FBorderSides; }
    void SetBorderSides(TSides Value);
    TColor FlatColor() const { return FFlatColor; }
    void SetFlatColor(TColor Value);
    TAlignmentVertical AlignmentVertical() const { return FAlignmentVertical; }
    void SetAlignmentVertical(TAlignmentVertical Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool ThemeAware() const { return FThemeAware; }
    void SetThemeAware(bool Value) { FThemeAware = Value; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnPaint;

  protected:
    void Paint() override;

  private:
    TFrameStyle FBorderOuter = fsRaised;
    TFrameStyle FBorderInner = fsNone;
    TSides FBorderSides{sdLeft, sdTop, sdRight, sdBottom};
    TColor FFlatColor = clBtnShadow;
    TAlignmentVertical FAlignmentVertical = avCenter;
    bool FTransparent = false;
    bool FThemeAware = true;
};

class TSxGroupBox : public TGroupBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxGroupBox(TComponent *AOwner);

    enum TGroupStyle { gsStandard, gsCustom, gsTopLine, gsFlat };
    TGroupStyle GroupStyle() const { return FGroupStyle; }
    void SetGroupStyle(TGroupStyle Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    bool ThemeAware() const { return FThemeAware; }
    void SetThemeAware(bool Value) { FThemeAware = Value; }

  private:
    TGroupStyle FGroupStyle = gsFlat;
    bool FTransparent = false;
    bool FThemeAware = true;
};

class TSxLabel : public TLabel {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxLabel(TComponent *AOwner);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
};
