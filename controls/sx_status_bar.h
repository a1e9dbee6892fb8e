// The suite's status bar: a bottom-aligned panel with a size grip for its form, a simple mode that
// hides the panes and shows one caption, and panes that can scale with the bar's width.
#pragma once

#include "controls/sx_panels.h"

class TSxStatusBar : public TSxPanel {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxStatusBar(TComponent *AOwner);

    bool AutoStyle() const { return FAutoStyle; }
    void SetAutoStyle(bool Value) { FAutoStyle = Value; }
    bool AutoScalePanes() const { return FAutoScalePanes; }
    void SetAutoScalePanes(bool Value) { FAutoScalePanes = Value; }
    bool ShowSizeGrip() const { return FShowSizeGrip; }
    void SetShowSizeGrip(bool Value);
    bool SimpleStatus() const { return FSimpleStatus; }
    void SetSimpleStatus(bool Value);
    AnsiString SimpleCaption() const { return FSimpleCaption; }
    void SetSimpleCaption(const AnsiString &Value);
    TFrameStyle SimpleFrameStyle() const { return FSimpleFrameStyle; }
    void SetSimpleFrameStyle(TFrameStyle Value);

    // The parent form can be sized by the grip: sizeable border and not maximized.
    bool GripValid();
    TRect GripRect() const { return {Width() - 13, 0, Width(), Height()}; }
    void ApplyStatusStyle();

  protected:
    void BorderSetByHand() override { FAutoStyle = false; }
    void Loaded() override;
    void Paint() override;
    void Resize() override;
    void AdjustClientRect(TRect &Rect) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void PaintSimpleFrame(TRect Rect);

  private:
    bool FAutoStyle = true, FAutoScalePanes = false, FShowSizeGrip = true, FSimpleStatus = false;
    AnsiString FSimpleCaption;
    TFrameStyle FSimpleFrameStyle = fsFlat;
    bool FFirstResize = true;
    int FLastWidth = 0;
};
