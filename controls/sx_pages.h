// The suite's page control and its tab sheets as the program's windows use them: the standard
// page control with the suite's tab strip, which may run along any side, lights the tab under the
// mouse, carries a close button for the current page and lets pages be reordered by dragging tabs.
#pragma once

#include "controls/sx_common.h"
#include "controls/sx_tab_layout.h"
#include "platform/ui/stdctrls/tab_controls.h"

// A small set of named colours the tab strip draws with; any change is reported through OnChange.
class TSxTabColorSet : public TPersistent {
  public:
    void Assign(const TPersistent *Source) override;
    std::function<void()> OnChange;

  protected:
    explicit TSxTabColorSet(std::initializer_list<TColor> Defaults) : FColors(Defaults) {}
    TColor Get(size_t Index) const { return FColors[Index]; }
    void Set(size_t Index, TColor Value);

  private:
    std::vector<TColor> FColors;
};

// The fills of the tabs: the current tab's bar, and the gradient of the others.
class TSxTabColors : public TSxTabColorSet {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    TSxTabColors() : TSxTabColorSet({clHighlight, clBtnFace, clWindow}) {}
    TColor HighlightBar() const { return Get(0); }
    void SetHighlightBar(TColor Value) { Set(0, Value); }
    TColor Shadow() const { return Get(1); }
    void SetShadow(TColor Value) { Set(1, Value); }
    TColor Unselected() const { return Get(2); }
    void SetUnselected(TColor Value) { Set(2, Value); }
};

// The caption colours; a disabled tab's caption is embossed in the two disabled ones.
class TSxTextColors : public TSxTabColorSet {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    TSxTextColors() : TSxTabColorSet({clBtnHighlight, clBtnShadow, clBtnText, clBtnText}) {}
    TColor DisabledHighlight() const { return Get(0); }
    void SetDisabledHighlight(TColor Value) { Set(0, Value); }
    TColor DisabledShadow() const { return Get(1); }
    void SetDisabledShadow(TColor Value) { Set(1, Value); }
    TColor Selected() const { return Get(2); }
    void SetSelected(TColor Value) { Set(2, Value); }
    TColor Unselected() const { return Get(3); }
    void SetUnselected(TColor Value) { Set(3, Value); }
};

class TSxTabSheet : public TTabSheet {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxTabSheet(TComponent *AOwner);

    int DisabledIndex() const { return FDisabledIndex; }
    void SetDisabledIndex(int Value) { FDisabledIndex = Value; }
    bool TabEnabled() const { return FTabEnabled; }
    void SetTabEnabled(bool Value);
    // A page coloured unlike its page control turns that control's coloured tabs on.
    void SetColor(TColor Value) override;
    // Moves the page to position Value; a position outside the pages is refused with EListError.
    void SetPageIndex(int Value);

  private:
    int FDisabledIndex = -1;
    bool FTabEnabled = true;
};

enum TSxTabStyle { tsSingleSlant, tsDoubleSlant, tsCutCorner, tsRoundCorners };
// The side of the control the tabs run along.
enum TSxTabOrientation { toTop, toLeft, toBottom, toRight };
// Tabs from the start of their side, or from its end.
enum TSxTabSequence { tsStandard, tsReverse };
// A hot tab gets a coloured bar, or only a coloured caption.
enum TSxHotTrackStyle { htsTab, htsText };
using TSxTabCloseEvent = std::function<void(TObject *Sender, bool &AllowClose)>;

class TSxPageControl : public TPageControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxPageControl(TComponent *AOwner);

    TSxTabStyle TabStyle() const { return FTabStyle; }
    void SetTabStyle(TSxTabStyle Value);
    TSxTabOrientation TabOrientation() const { return FTabOrientation; }
    void SetTabOrientation(TSxTabOrientation Value);
    TSxTabSequence TabSequence() const { return FTabSequence; }
    void SetTabSequence(TSxTabSequence Value);
    // Room before the first tab and after the last.
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    // In several rows, each further row starts and ends RowIndent further in and overlaps the one
    // before by RowOverlap; AlignTabs stretches every row to the full length.
    int RowIndent() const { return FRowIndent; }
    void SetRowIndent(int Value);
    int RowOverlap() const { return FRowOverlap; }
    void SetRowOverlap(int Value);
    bool AlignTabs() const { return FAlignTabs; }
    void SetAlignTabs(bool Value);
    bool BoldCurrentTab() const { return FBoldCurrentTab; }
    void SetBoldCurrentTab(bool Value);
    // The hint over a tab is that page's own hint.
    bool TabHints() const { return FTabHints; }
    void SetTabHints(bool Value);
    // Tabs other than the current one shaded from the shadow colour to the unselected one.
    bool UseGradients() const { return FUseGradients; }
    void SetUseGradients(bool Value);
    // Captions drawn turned a quarter (reading upwards, downwards on right-hand tabs).
    TOrientation TextOrientation() const { return FTextOrientation; }
    void SetTextOrientation(TOrientation Value);
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value);
    TColor HotTrackColor() const { return FHotTrackColor; }
    void SetHotTrackColor(TColor Value);
    TSxHotTrackColorType HotTrackColorType() const { return FHotTrackColorType; }
    void SetHotTrackColorType(TSxHotTrackColorType Value);
    TSxHotTrackStyle HotTrackStyle() const { return FHotTrackStyle; }
    void SetHotTrackStyle(TSxHotTrackStyle Value);
    TSxTabColors *TabColors() const { return FTabColors.get(); }
    void SetTabColors(const TSxTabColors *Value) { FTabColors->Assign(Value); }
    TSxTextColors *TextColors() const { return FTextColors.get(); }
    void SetTextColors(const TSxTextColors *Value) { FTextColors->Assign(Value); }
    // Each tab, and the card under the current one, in its own page's colour.
    bool UseColoredTabs() const { return FUseColoredTabs; }
    void SetUseColoredTabs(bool Value);
    // The card framed on every side, or only on the side along the tabs.
    bool ShowFullFrame() const { return FShowFullFrame; }
    void SetShowFullFrame(bool Value);
    // Without the card frame the pages reach the control's edges.
    bool ShowCardFrame() const { return FShowCardFrame; }
    void SetShowCardFrame(bool Value);
    bool ShowCloseButton() const { return FShowCloseButton; }
    void SetShowCloseButton(bool Value);
    bool AllowTabDragging() const { return FAllowTabDragging; }
    void SetAllowTabDragging(bool Value) { FAllowTabDragging = Value; }
    bool ShowShadow() const { return FShowShadow; }
    void SetShowShadow(bool Value);
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int Value);
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int Value);
    bool SaveResources() const { return FSaveResources; }
    void SetSaveResources(bool Value) { FSaveResources = Value; }

    TRect TabRect(int Index) const override;
    int IndexOfTabAt(int X, int Y) const override;
    // Single-row scrolling: the first tab shown, and the scroller at the strip's end.
    int FirstShownTab() const { return FFirstShown; }
    bool ScrollingNeeded() const;
    TRect ScrollerRect() const;
    // The scroller's half that scrolls back towards the first tab.
    TRect ScrollBackRect() const;
    // Steps the first shown tab back or forward as the scroller's arrows do.
    void ScrollTabs(bool Forward);
    int RowCount() const;
    // The depth of one row of tabs.
    int FixedDimension() const;
    // The close button at the end of the strip (empty when not shown).
    TRect CloseButtonRect() const;
    bool CloseButtonPressed() const { return FClosePressed; }
    // The tab under the mouse, or -1.
    int HotTab() const { return FHotTab; }
    // The tab a dragged tab would be dropped on, or -1.
    int DragTarget() const { return FDragTarget; }
    // The colour of the hot tab's bar.
    TColor HotBarColor() const;

    // Fired by the close button; nothing is closed unless a handler sets AllowClose.
    TSxTabCloseEvent OnClose;

  protected:
    int RowHeight() const override;
    void AdjustClientRect(TRect &Rect) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void WndProc(TMessage &Message) override;
    void SelectTab(int Index) override;
    void Resize() override;
    void TabsChanged() override;
    // The close button's work once OnClose allowed it: the current page goes.
    virtual void RemoveActiveTab();
    // A dragged tab dropped on tab Target: the current page moves to that tab's place.
    virtual void MoveActiveTab(int Target);

  private:
    friend class TSxTabSheet;
    struct TGeometry;
    // A current tab that was hidden or disabled hands the selection on: to the first acceptable
    // tab after it, else the nearest one before it.
    void KeepCurrentTabAcceptable();
    // The card under the tabs, in inclusive corners (its frame runs through them).
    TRect CardRect(const TGeometry &G) const;
    void Layout(TSxTabLayoutInput &In, TSxTabLayout &Out) const;
    TGeometry Geometry() const;
    TPoint MapPoint(const TGeometry &G, TPoint Strip) const;
    TRect MapRect(const TGeometry &G, const TRect &Strip) const;
    TRect StripRect(const TGeometry &G) const;
    std::vector<TPoint> Outline(const TGeometry &G, int Index, TRect &Shown) const;
    // The card in its colour, its frame through Corners and, on top tabs, the shadow.
    void DrawCard(TCanvas *C, const TRect &Corners, TColor Fill);
    void DrawTab(TCanvas *C, const TGeometry &G, int Index);
    void DrawTabCaption(TCanvas *C, const TGeometry &G, int Index, TRect Text, TColor Color);
    void DrawDragMarker(TCanvas *C, const TGeometry &G);
    void DrawCloseButton(TCanvas *C);
    void SetHotTab(int Index);
    void ShowTabHint(int Index);
    // Home, End and the arrow keys: the first tab from Start stepping by Step, wrapping round,
    // that may become current; -1 when the walk comes back to the current tab.
    int NextAcceptableTab(int Start, int Step, bool FromCurrent);
    // Whether tab Index may be chosen at all: its page's tab is enabled.
    bool TabAcceptable(int Index) const;
    // The control's font, bold when asked.
    TFont *TabFont(bool Bold) const;
    void EndTabDrag();
    void PagesTakeColor();
    int FFirstShown = 0;
    TSxTabStyle FTabStyle = tsSingleSlant;
    TSxTabOrientation FTabOrientation = toTop;
    TSxTabSequence FTabSequence = tsStandard;
    int FMargin = 0, FRowIndent = 5, FRowOverlap = 5;
    bool FAlignTabs = false, FBoldCurrentTab = false, FTabHints = false, FUseGradients = true;
    bool FHintSwapped = false;
    AnsiString FOwnHint;
    mutable TFont FTabFont;
    TOrientation FTextOrientation = orHorizontal;
    bool FHotTrack = true;
    TColor FHotTrackColor = clHighlight;
    TSxHotTrackColorType FHotTrackColorType = htctComplement;
    TSxHotTrackStyle FHotTrackStyle = htsTab;
    std::unique_ptr<TSxTabColors> FTabColors;
    std::unique_ptr<TSxTextColors> FTextColors;
    bool FUseColoredTabs = false, FShowFullFrame = true, FShowCardFrame = true;
    bool FShowCloseButton = false;
    bool FAllowTabDragging = false;
    int FHotTab = -1;
    bool FHotTimer = false;
    bool FCloseDown = false, FClosePressed = false;
    bool FScrollDown = false, FScrollPressed = false, FScrollForward = false;
    int FDragFrom = -1, FDragTarget = -1;
    bool FTabDragging = false;
    bool FShowShadow = true;
    bool FMultiLine = false;
    int FTabHeight = 0;
    int FTabWidth = 0;
    bool FSaveResources = false;
};
