// A panel split into two panes by a bar that the user drags: side by side (orHorizontal, Position
// is the left pane's width) or one above the other (orVertical). The bar keeps to its margins,
// can follow a percentage of the length, stays with either pane when the splitter is resized, and
// can carry a hot spot that collapses a pane with a click and restores it with another.
#pragma once

#include "controls/sx_panels.h"

#include <memory>

class TSxSplitter;

class TSxSplitterPane : public TSxPanel {
  public:
    TSxSplitterPane(TComponent *AOwner, TSxSplitter *Splitter);
    TSxSplitter *Splitter() const { return FSplitter; }
    void WndProc(TMessage &Message) override;

  private:
    TSxSplitter *FSplitter;
};

// The published face of one pane (the splitter's UpperLeft and LowerRight): every value reads
// and writes the pane's own.
class TSxPaneData : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxPaneData(TSxSplitterPane *Pane) : FPane(Pane) {}
    TSxSplitterPane *Pane() const { return FPane; }
    void Assign(const TPersistent *Source) override;

  private:
    TSxSplitterPane *FPane;
};

enum TFixedPane { fpUpperLeft, fpLowerRight };
extern const TEnumInfo FixedPaneInfo;
extern const TEnumInfo HotSpotDirectionInfo;
extern const TEnumInfo SplitterStyleInfo;
extern const TEnumInfo GroupBarGradientPathInfo;
enum THotSpotDirection { hsdMin, hsdMax, hsdBoth };
// How the bar is drawn: the panel's face, two grooves, two ridges, or a group bar's gradient.
enum TSplitterStyle { ssStandard, ssGroove, ssBump, ssGroupBar };
using TPositionChangingEvent = std::function<void(TObject *Sender, int NewPos, bool &AllowChange)>;

class TSxSplitter : public TSxPanel {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxSplitter(TComponent *AOwner);
    // The panes as forms name them (1: upper or left, 2: lower or right); setting copies the values.
    TSxPaneData *GetPaneData(int Index) const;
    void SetPaneData(int Index, const TSxPaneData *Value);

    TOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TOrientation Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    // SetPosition, remembering the result as the position the user chose.
    void SetPositionAndRemember(int Value);
    int Percent() const { return FPercent; }
    void SetPercent(int Value);
    bool UsePercent() const { return FUsePercent; }
    void SetUsePercent(bool Value);
    int PercentMin() const { return FPercentMin; }
    void SetPercentMin(int Value);
    int PercentMax() const { return FPercentMax; }
    void SetPercentMax(int Value);
    int MarginMin() const { return FMarginMin; }
    void SetMarginMin(int Value);
    int MarginMax() const { return FMarginMax; }
    void SetMarginMax(int Value);
    TFixedPane FixedPane() const { return FFixedPane; }
    void SetFixedPane(TFixedPane Value);
    int SplitterWidth() const { return FSplitterWidth; }
    void SetSplitterWidth(int Value);
    bool RealTimeDrag() const { return FRealTimeDrag; }
    void SetRealTimeDrag(bool Value) { FRealTimeDrag = Value; }
    bool LockBar() const { return FLockBar; }
    void SetLockBar(bool Value) { FLockBar = Value; }
    bool HotSpotVisible() const { return FHotSpotVisible; }
    void SetHotSpotVisible(bool Value);
    THotSpotDirection HotSpotDirection() const { return FHotSpotDirection; }
    void SetHotSpotDirection(THotSpotDirection Value);
    int HotSpotSizePercent() const { return FHotSpotSizePercent; }
    void SetHotSpotSizePercent(int Value);
    TColor HotSpotHighlight() const { return FHotSpotHighlight; }
    void SetHotSpotHighlight(TColor Value) {
        FHotSpotHighlight = Value;
        Invalidate();
    }
    // Whether the hot spot is drawn lit (the mouse is over it).
    bool HotSpotHot() const { return FHotHighlight; }
    bool HotSpotIgnoreMargins() const { return FHotSpotIgnoreMargins; }
    void SetHotSpotIgnoreMargins(bool Value) { FHotSpotIgnoreMargins = Value; }
    bool HotSpotClosed() const { return FClosed; }
    TSplitterStyle SplitterStyle() const { return FSplitterStyle; }
    // A drawn style needs a bar of at least 6 pixels; the width grows to it.
    void SetSplitterStyle(TSplitterStyle Value);
    bool UseGradients() const { return FUseGradients; }
    void SetUseGradients(bool Value);
    int GradientColorAdjustment() const { return FGradientColorAdjustment; }
    void SetGradientColorAdjustment(int Value);
    TSxGroupBarGradientPath GradientPath() const { return FGradientPath; }
    void SetGradientPath(TSxGroupBarGradientPath Value);

    TSxSplitterPane *UpperLeft() const { return FPanes[0]; }
    TSxSplitterPane *LowerRight() const { return FPanes[1]; }
    TRect BarRect() const { return FBar; }
    TRect HotSpotRect() const { return FHotSpot; }
    // The cursors over the bar: across a side-by-side split or an over-and-under one, plain or
    // over the hot spot.
    static constexpr TCursor SplitHorzCursor = crHSplit, SplitHorzHotSpotCursor = crSizeWE;
    static constexpr TCursor SplitVertCursor = crVSplit, SplitVertHotSpotCursor = crSizeNS;
    // The cursor the splitter shows at a client point (crDefault: the usual one).
    TCursor CursorAt(TPoint P) const;
    // The length the bar moves along, and the part the percentages refer to.
    int Length() const;
    int UsableLength() const;
    int BorderSize() const;
    void ClampPosition(int &Position) const;
    void UpdatePanes();
    // The drag in progress (the bar's position while it follows the mouse), or -1.
    int DragPosition() const { return FDragging ? FDragPos : -1; }

    TNotifyEvent OnChange;
    TPositionChangingEvent OnChanging;
    TNotifyEvent OnHotSpotClick;

  protected:
    void Paint() override;
    void Resize() override;
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void WndProc(TMessage &Message) override;

  private:
    int Along(int X, int Y) const { return FOrientation == orHorizontal ? X : Y; }
    void RememberUserPosition(int Position);
    void RememberFixedSize();
    void ApplyPercentMargins();
    void UpdateHotSpotRect();
    void HotSpotClick(TPoint P);
    bool BothVisible() const;
    void PaintBar(TCanvas *Canvas);
    void PaintHotSpot(TCanvas *Canvas, bool Highlight, TPoint Point);
    void SetHotHighlight(bool Value, TPoint Point);
    TSxSplitterPane *FPanes[2];
    TSplitterStyle FSplitterStyle = ssStandard;
    bool FUseGradients = true;
    int FGradientColorAdjustment = 30;
    TSxGroupBarGradientPath FGradientPath = gpTopToBottom;
    TOrientation FOrientation = orHorizontal;
    int FPosition = 100, FPercent = 50, FPercentMin = 0, FPercentMax = 100;
    int FMarginMin = 0, FMarginMax = 0, FSplitterWidth = 4, FHotSpotSizePercent = 40;
    bool FUsePercent = false, FRealTimeDrag = false, FLockBar = false, FHotSpotVisible = false;
    bool FHotSpotIgnoreMargins = true;
    TColor FHotSpotHighlight = clWindow;
    bool FHotHighlight = false;
    TPoint FHotPoint{-1, -1};
    THotSpotDirection FHotSpotDirection = hsdMin;
    TFixedPane FFixedPane = fpUpperLeft;
    TRect FBar, FHotSpot;
    bool FClosed = false, FClosedToMin = false, FClosedToMax = false, FHotSpotPressed = false;
    int FRestorePosition = 100;
    bool FDragging = false;
    int FDragStart = 0, FMouseStart = 0, FDragPos = 0;
    int FUserPosition = 100, FFixedSize = 100;
    bool FResizing = false;
    mutable std::unique_ptr<TSxPaneData> FPaneData[2];
};
