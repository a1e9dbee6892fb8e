// A panel split into two panes by a bar that the user drags: side by side (orHorizontal, Position
// is the left pane's width) or one above the other (orVertical). The bar keeps to its margins,
// can follow a percentage of the length, stays with either pane when the splitter is resized, and
// can carry a hot spot that collapses a pane with a click and restores it with another.
#pragma once

#include "controls/sx_panels.h"

class TSxSplitter;
class TSxSplitterPane;

// The published face of one pane: every property reads and writes the pane's own.
class TSxPaneData : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxPaneData(TSxSplitterPane *Pane);
    void Assign(const TPersistent *Source) override;

    TColor BorderColor() const;
    void SetBorderColor(TColor Value);
    TFrameStyleEx BorderInner() const;
    void SetBorderInner(TFrameStyleEx Value);
    TFrameStyleEx BorderOuter() const;
    void SetBorderOuter(TFrameStyleEx Value);
    int BorderWidth() const;
    void SetBorderWidth(int Value);
    TColor Color() const;
    void SetColor(TColor Value);
    TColor FlatColor() const;
    void SetFlatColor(TColor Value);
    int FlatColorAdjustment() const;
    void SetFlatColorAdjustment(int Value);
    bool DockSite() const;
    void SetDockSite(bool Value);
    bool ShowDockClientCaptions() const;
    void SetShowDockClientCaptions(bool Value);
    bool Visible() const;
    void SetVisible(bool Value);
    bool TabStop() const;
    void SetTabStop(bool Value);
    // The pane's context pop-up, with the pane as Sender.
    TContextPopupEvent OnContextPopup;

  private:
    TSxSplitterPane *FPane;
};

class TSxSplitterPane : public TSxPanel {
  public:
    TSxSplitterPane(TComponent *AOwner, TSxSplitter *Splitter);
    TSxSplitter *Splitter() const { return FSplitter; }
    void WndProc(TMessage &Message) override;

  private:
    TSxSplitter *FSplitter;
};

enum TFixedPane { fpUpperLeft, fpLowerRight };
// The pane a designer brings to the front; at run time the choice is only kept.
enum TSelectedPane { spUpperLeft, spLowerRight };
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
    ~TSxSplitter() override;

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

    TSelectedPane SelectedPane() const { return FSelectedPane; }
    void SetSelectedPane(TSelectedPane Value) { FSelectedPane = Value; }
    // A hidden pane asked to show: the focus leaves the splitter's inside first, then the pane shows.
    void ShowControl(TControl *AControl) override;
    // A dock site lays its panes out over its borders too.
    void SetDockSite(bool Value) override;

    TSxSplitterPane *UpperLeft() const { return FPanes[0]; }
    TSxSplitterPane *LowerRight() const { return FPanes[1]; }
    // The panes' published faces (index 1 upper/left, 2 lower/right); setting one assigns it.
    TSxPaneData *GetPaneData(int Index) const { return FPaneData[Index == 2 ? 1 : 0].get(); }
    void SetPaneData(int Index, const TSxPaneData *Value) { GetPaneData(Index)->Assign(Value); }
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
    // The panes' docking events, passed on with the splitter as Sender.
    TGetSiteInfoEvent OnULGetSiteInfo, OnLRGetSiteInfo;
    TDockOverEvent OnULDockOver, OnLRDockOver;
    TDockDropEvent OnULDockDrop, OnLRDockDrop;
    TUnDockEvent OnULUnDock, OnLRUnDock;

    // A transparent splitter has transparent panes, and one that takes its parent's colour passes
    // that on to them.
    void SetTransparent(bool Value);
    void SetParentColor(bool Value);
    // The streamed children: the splitter's own, then those on both panes.
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override;

  protected:
    void Paint() override;
    void Resize() override;
    void Loaded() override;
    // The bar, the hot spot's collapsed state and which pane each child sits on.
    void DefineProperties(TFiler *Filer) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void WndProc(TMessage &Message) override;
    // Border changes realign the splitter: the panes follow the new inside.
    void AlignControls(TControl *AControl, TRect &Rect) override;

  private:
    bool FPlacingPanes = false;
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
    std::unique_ptr<TSxPaneData> FPaneData[2];
    // Names of the children read for each pane, placed there once the form is loaded.
    std::vector<AnsiString> FPaneNames[2];
    void ForwardDockEvents(TSxSplitterPane *Pane, TGetSiteInfoEvent TSxSplitter::*Info,
                           TDockOverEvent TSxSplitter::*Over, TDockDropEvent TSxSplitter::*Drop,
                           TUnDockEvent TSxSplitter::*UnDock);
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
    TSelectedPane FSelectedPane = spUpperLeft;
    TRect FBar, FHotSpot;
    bool FClosed = false, FClosedToMin = false, FClosedToMax = false, FHotSpotPressed = false;
    int FRestorePosition = 100;
    bool FDragging = false;
    int FDragStart = 0, FMouseStart = 0, FDragPos = 0;
    int FUserPosition = 100, FFixedSize = 100;
    bool FResizing = false;
};
