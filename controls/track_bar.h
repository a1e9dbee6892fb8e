// TTrackBar: a slider over a range of integers, moved by the mouse (click or drag on the channel)
// and by the keyboard (arrows by one, Page Up and Page Down by PageSize, Home and End to the
// ends). The results-page window picks its results per page with one.
#pragma once

#include "controls/sx_framing.h"
#include "platform/ui/controls.h"

class TTrackBar : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TTrackBar(TComponent *AOwner);

    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const { return FPosition; }
    // Kept inside Min..Max; OnChange fires when it moves.
    void SetPosition(int Value);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int Value) { FPageSize = Value; }
    int Frequency() const { return FFrequency; }
    void SetFrequency(int Value);
    TOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TOrientation Value);

    TNotifyEvent OnChange;
    void WndProc(TMessage &Message) override;

  protected:
    void Paint() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Loaded() override;

  private:
    TRect Channel() const;
    int PositionAt(int X, int Y) const;
    int ThumbCentre() const;
    int FMin = 0, FMax = 10, FPosition = 0, FPageSize = 2, FFrequency = 1;
    TOrientation FOrientation = orHorizontal;
    bool FDragging = false;
};
