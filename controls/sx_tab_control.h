// The suite's tab strip: a list of tabs in one of four shapes along any side of the control, in one
// row that scrolls or in several rows, with images, hot tracking, hints, a close button and tab
// dragging, and a card below the tabs in which children are aligned. The page control fills the
// tab list from its pages; TSxTabControl is the strip on its own, holding whatever tabs it is given.
#pragma once

#include "controls/sx_common.h"
#include "controls/sx_tab_layout.h"
#include "platform/graphics/region.h"
#include "platform/ui/stdctrls/tab_controls.h"

#include <memory>
#include <vector>

class TBitmap;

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

enum TSxTabStyle { tsSingleSlant, tsDoubleSlant, tsCutCorner, tsRoundCorners };
// The side of the control the tabs run along.
enum TSxTabOrientation { toTop, toLeft, toBottom, toRight };
// Tabs from the start of their side, or from its end.
enum TSxTabSequence { tsStandard, tsReverse };
// A hot tab gets a coloured bar, or only a coloured caption.
enum TSxHotTrackStyle { htsTab, htsText };
enum TSxHorizontalAlignment { haLeft, haCenter, haRight };
enum TSxVerticalAlignment { vaTop, vaCenter, vaBottom };
// Where a tab's image sits against its caption; ipBack and ipStretch put it behind the caption.
enum TSxImagePosition { ipLeft, ipTop, ipRight, ipBottom, ipBack, ipStretch };
// Which caption colour OnGetTextColor is asked for.
enum TSxTextStyle { tsHotTrack, tsSelected, tsUnselected, tsDisabledHighlight, tsDisabledShadow };

using TSxTabChangingEvent = std::function<void(TObject *Sender, int NewIndex, bool &AllowChange)>;
using TSxTabCloseEvent = std::function<void(TObject *Sender, bool &AllowClose)>;
using TSxGetTextColorEvent =
    std::function<void(TObject *Sender, int ATabIndex, TSxTextStyle AStyle, TColor &AColor, bool &Handled)>;
using TSxPaintBackgroundEvent =
    std::function<void(TObject *Sender, TCanvas *ACanvas, const TRect &ARect, bool &Handled)>;
using TSxPaintCardBackgroundEvent =
    std::function<void(TObject *Sender, TCanvas *ACanvas, int ARow, const TRect &ARect, bool &Handled)>;
using TSxPaintTabBackgroundEvent =
    std::function<void(TObject *Sender, TCanvas *ACanvas, int ATabIndex, const TRect &ARect, bool &Handled)>;

// One tab as the strip shows it. Rect and Row are the layout's, in strip coordinates.
class TSxTabData : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    // Copies what the tab shows, not where the layout put it.
    void Assign(const TPersistent *Source) override;

    AnsiString Caption;
    TColor Color = clBtnFace;
    int DisabledIndex = -1;
    bool Enabled = true;
    AnsiString Hint;
    int ImageIndex = -1;
    TRect Rect{};
    bool Visible = true;
    int Row = 0;
};

class TSxTabDataList : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    int Count() const { return int(FItems.size()); }
    TSxTabData *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    // Replaces item Index; the old one is freed.
    void SetItems(int Index, std::unique_ptr<TSxTabData> Value);
    TSxTabData *Add();
    void Clear() { FItems.clear(); }
    void Assign(const TPersistent *Source) override;

  private:
    std::vector<std::unique_ptr<TSxTabData>> FItems;
};

// The outline regions of the tabs, keyed by the tab's rectangle, most recently used first, so that
// hit tests and repaints do not rebuild a polygon region each time.
class TSxTabRegionCache {
  public:
    // -1 keeps every region; otherwise at least 1.
    int Capacity() const { return FCapacity; }
    void SetCapacity(int Value);
    // Moves the entry for Rect to the front, or adds one holding Region there.
    void TouchOrAdd(const TRect &Rect, TRegion Region);
    const TRegion *FindRegion(const TRect &Rect) const;
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }

  private:
    struct TItem {
        TRect Rect{-1, -1, -1, -1};
        TRegion Region;
    };
    void Trim();
    std::vector<std::unique_ptr<TItem>> FItems;
    int FCapacity = 1;
};

class TSxCustomTabControl;

// A small button of the strip, framed in the outline colour: pressed while the mouse that went
// down on it stays over the part it went down on; released there, it fires.
class TSxTabStripButton : public TCustomControl {
  public:
    TColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor Value);
    bool Pressed() const { return FPressed; }

  protected:
    TSxTabStripButton(TSxCustomTabControl *AOwner);
    // The part of the button a press at P went down on.
    virtual TRect PressArea(TPoint P) const = 0;
    virtual void Fire() = 0;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    TSxCustomTabControl *FTabs;
    TRect FArea{};

  private:
    TColor FFrameColor = clBtnShadow;
    bool FPressed = false, FDown = false;
};

// The scroll arrows of a single row of tabs that does not fit: two halves along its orientation,
// the first on the left (orientation 0) or at the bottom (orientation 1).
class TSxTabScroller : public TSxTabStripButton {
  public:
    explicit TSxTabScroller(TSxCustomTabControl *AOwner) : TSxTabStripButton(AOwner) {}
    int Orientation() const { return FOrientation; }
    void SetOrientation(int Value);
    TRect HalfRect(int Half) const;
    // Installed by the tab control: a click on the first half, on the second.
    TNotifyEvent OnFirstHalf, OnSecondHalf;

  protected:
    void Paint() override;
    TRect PressArea(TPoint P) const override;
    void Fire() override;

  private:
    int PressedHalf() const { return FArea == HalfRect(0) ? 0 : 1; }
    int FOrientation = 0;
};

// The button that closes the current tab, at the end of the strip.
class TSxTabCloseButton : public TSxTabStripButton {
  public:
    explicit TSxTabCloseButton(TSxCustomTabControl *AOwner) : TSxTabStripButton(AOwner) {}
    // Installed by the tab control.
    TNotifyEvent OnButtonClick;

  protected:
    void Paint() override;
    TRect PressArea(TPoint P) const override {
        (void)P;
        return ClientRect();
    }
    void Fire() override {
        if (OnButtonClick)
            OnButtonClick(this);
    }
};

class TSxCustomTabControl : public TCustomTabControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    // The published face of the strip; the page control and the plain tab control both use it.
    static void Publish(TPropertyTable &Table);
    explicit TSxCustomTabControl(TComponent *AOwner);
    ~TSxCustomTabControl() override;

    TSxTabDataList *Tabs() const { return FTabs.get(); }
    // The current tab in the tab list, or -1.
    int TabIndex() const { return FTabIndex; }
    virtual void SetTabIndex(int Value);
    TSxTabStyle TabStyle() const { return FTabStyle; }
    void SetTabStyle(TSxTabStyle Value);
    TSxTabOrientation TabOrientation() const { return FTabOrientation; }
    void SetTabOrientation(TSxTabOrientation Value);
    TSxTabSequence TabSequence() const { return FTabSequence; }
    void SetTabSequence(TSxTabSequence Value);
    int CutCornerSize() const { return FCutCornerSize; }
    void SetCutCornerSize(int Value);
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
    // The hint over a tab is that tab's own hint.
    bool TabHints() const { return FTabHints; }
    void SetTabHints(bool Value);
    // Tabs other than the current one shaded from the shadow colour to the unselected one.
    bool UseGradients() const { return FUseGradients; }
    void SetUseGradients(bool Value);
    // Captions drawn turned a quarter (reading upwards, downwards on right-hand tabs).
    TOrientation TextOrientation() const { return FTextOrientation; }
    void SetTextOrientation(TOrientation Value);
    TSxHorizontalAlignment TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TSxHorizontalAlignment Value);
    TSxVerticalAlignment TextAlignmentVertical() const { return FTextAlignmentVertical; }
    void SetTextAlignmentVertical(TSxVerticalAlignment Value);
    TSxImagePosition ImagePosition() const { return FImagePosition; }
    void SetImagePosition(TSxImagePosition Value);
    TSxHorizontalAlignment ImageAlignment() const { return FImageAlignment; }
    void SetImageAlignment(TSxHorizontalAlignment Value);
    TSxVerticalAlignment ImageAlignmentVertical() const { return FImageAlignmentVertical; }
    void SetImageAlignmentVertical(TSxVerticalAlignment Value);
    // The gap between a tab's image and its caption.
    int ImageMargin() const { return FImageMargin; }
    void SetImageMargin(int Value);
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
    // Each tab, and the card under the current one, in its own colour.
    bool UseColoredTabs() const { return FUseColoredTabs; }
    virtual void SetUseColoredTabs(bool Value);
    // The card framed on every side, or only on the side along the tabs.
    bool ShowFullFrame() const { return FShowFullFrame; }
    void SetShowFullFrame(bool Value);
    // Without the card frame the card reaches the control's edges.
    bool ShowCardFrame() const { return FShowCardFrame; }
    void SetShowCardFrame(bool Value);
    bool ShowCloseButton() const { return FShowCloseButton; }
    void SetShowCloseButton(bool Value);
    bool ShowFocusRect() const { return FShowFocusRect; }
    void SetShowFocusRect(bool Value);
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
    // The parent shows through around the tabs.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // The area around the tabs; it follows the parent's colour while ParentBackgroundColor is on.
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value);
    bool ParentBackgroundColor() const { return FParentBackgroundColor; }
    void SetParentBackgroundColor(bool Value);
    // The outline colour is FlatColor shifted in lightness by FlatColorAdjustment.
    TColor FlatColor() const { return FFlatColor; }
    void SetFlatColor(TColor Value);
    int FlatColorAdjustment() const { return FFlatColorAdjustment; }
    void SetFlatColorAdjustment(int Value);
    TColor OutlineColor() const;
    // Off: the whole control is the strip, with no card and no room for children.
    bool LayoutOption() const { return FLayoutOption; }
    void SetLayoutOption(bool Value);
    int RegionCacheCapacity() const { return FRegionCache.Capacity(); }
    void SetRegionCacheCapacity(int Value);
    const TSxTabRegionCache &RegionCache() const { return FRegionCache; }

    // The tab under a client point, in the tab list, or -1.
    int TabAtPos(int X, int Y) const;
    // Whether tab Index may become current; asks OnChanging for another tab than the current one.
    bool CanChangeTo(int Index);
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
    bool CloseButtonPressed() const { return FCloseButton && FCloseButton->Pressed(); }
    // The two small controls the strip hosts, made when first needed.
    TSxTabScroller *Scroller() const { return FScroller; }
    TSxTabCloseButton *CloseButton() const { return FCloseButton; }
    // How the scroller draws a half: the arrow's way (0 up, 1 down, 2 left, 3 right) and whether
    // that way can be scrolled.
    void ScrollerHalfLook(int Half, int &Direction, bool &Enabled) const;
    // Whether the first half of the scroller scrolls back towards the first tab.
    bool FirstHalfScrollsBack() const;
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override;
    // The tab under the mouse, or -1.
    int HotTab() const { return FHotTab; }
    // The tab a dragged tab would be dropped on, or -1.
    int DragTarget() const { return FDragTarget; }
    // The colour of the hot tab's bar.
    TColor HotBarColor() const;
    // Tabs hidden or shown all at once; the page control does it through its pages.
    virtual void HideAllTabs() {}
    virtual void ShowAllTabs() {}

    // Fired by the close button; nothing is closed unless a handler sets AllowClose.
    TSxTabCloseEvent OnClose;
    TSxTabChangingEvent OnChanging;
    TNotifyEvent OnTabClick;
    TSxGetTextColorEvent OnGetTextColor;
    TSxPaintBackgroundEvent OnPaintBackground;
    TSxPaintCardBackgroundEvent OnPaintCardBackground;
    TSxPaintTabBackgroundEvent OnPaintTabBackground;

  protected:
    virtual void FireChanging(int NewIndex, bool &AllowChange);
    virtual void FireGetTextColor(int Index, TSxTextStyle Style, TColor &Color, bool &Handled);
    // The tabs changed in a way that moves them: lay out again at the next paint.
    virtual void RequestLayout();
    virtual void FireTabClick();
    // Only the look changed.
    virtual void InvalidateLayout();
    virtual void FirePaintBackground(TCanvas *C, const TRect &R, bool &Handled);
    virtual void FirePaintCardBackground(TCanvas *C, int Row, const TRect &R, bool &Handled);
    virtual void FirePaintTabBackground(TCanvas *C, int Index, const TRect &R, bool &Handled);
    virtual void FireChange();
    // The close button's work once OnClose allowed it; the strip alone has nothing to close.
    virtual void RemoveActiveTab() {}
    // A dragged tab dropped on tab Target (in the tab list).
    virtual void MoveActiveTab(int Target) { (void)Target; }

    int TabCount() const override;
    AnsiString TabCaption(int Index) const override;
    int TabImage(int Index) const override;
    int SelectedTab() const override;
    void SelectTab(int Index) override;
    // The hint shown over tab Index of the list.
    virtual AnsiString TabHint(int Index) const;
    // Tab Index among the shown tabs.
    const TSxTabData *ShownTab(int Index) const;
    int ListIndexOf(int Shown) const;
    int ShownIndexOf(int ListIndex) const;
    int RowHeight() const override;
    void AdjustClientRect(TRect &Rect) override;
    void Paint() override;
    void Loaded() override;
    void DefineProperties(TFiler *Filer) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void WndProc(TMessage &Message) override;
    // A new size lays the tabs out again, so the control repaints itself whole on resize; its
    // window class asks for no repaint of its own.
    void Resize() override;
    void CreateParams(TCreateParams &Params) override;
    void TabsChanged() override;
    // Makes tab Index (in the tab list) current without asking OnChanging again.
    void SelectWithoutCheck(int Index);

  private:
    struct TGeometry;
    // A current tab that was hidden or disabled hands the selection on: to the first acceptable
    // tab after it, else the nearest one before it.
    void KeepCurrentTabAcceptable();
    // The card of row Row, in inclusive corners (its frame runs through them).
    TRect CardRect(const TGeometry &G, int Row = 0) const;
    void Layout(TSxTabLayoutInput &In, TSxTabLayout &Out) const;
    TGeometry Geometry() const;
    TPoint MapPoint(const TGeometry &G, TPoint Strip) const;
    TRect MapRect(const TGeometry &G, const TRect &Strip) const;
    TRect StripRect(const TGeometry &G) const;
    std::vector<TPoint> Outline(const TGeometry &G, int Index, TRect &Shown) const;
    // The region inside a tab's outline, from the cache when it was made before.
    const TRegion &TabRegion(const TRect &Shown, const std::vector<TPoint> &Outline) const;
    void DrawCard(TCanvas *C, const TRect &Corners, TColor Fill, int Row);
    void PaintTo(TCanvas *C);
    void DrawTab(TCanvas *C, const TGeometry &G, int Index);
    void DrawTabCaption(TCanvas *C, int Index, TRect Text, TColor Color);
    void DrawTabImage(TCanvas *C, int Index, bool Enabled, TRect &Text);
    void DrawDragMarker(TCanvas *C, const TGeometry &G);
    // Places (making them when needed) or hides the scroller and the close button.
    void PlaceButtons();
    void CloseClicked();
    TColor CaptionColor(int Index, TSxTextStyle Style, TColor Default);
    void SetHotTab(int Index);
    void ShowTabHint(int Index);
    // Home, End and the arrow keys: the first tab from Start stepping by Step, wrapping round,
    // that may become current; -1 when the walk comes back to the current tab.
    int NextAcceptableTab(int Start, int Step, bool FromCurrent);
    // Whether shown tab Index may be chosen at all: it is visible and enabled.
    bool TabAcceptable(int Index) const;
    // The control's font, bold when asked.
    TFont *TabFont(bool Bold) const;
    void EndTabDrag();
    void FollowParentColor();
    std::unique_ptr<TSxTabDataList> FTabs;
    int FTabIndex = -1;
    int FLoadedTabIndex = -1;
    bool FSkipChangeCheck = false;
    int FFirstShown = 0;
    TSxTabStyle FTabStyle = tsSingleSlant;
    TSxTabOrientation FTabOrientation = toTop;
    TSxTabSequence FTabSequence = tsStandard;
    int FCutCornerSize = 6;
    int FMargin = 0, FRowIndent = 5, FRowOverlap = 5;
    bool FAlignTabs = false, FBoldCurrentTab = false, FTabHints = false, FUseGradients = true;
    bool FHintSwapped = false;
    AnsiString FOwnHint;
    mutable TFont FTabFont;
    TOrientation FTextOrientation = orHorizontal;
    TSxHorizontalAlignment FTextAlignment = haCenter, FImageAlignment = haCenter;
    TSxVerticalAlignment FTextAlignmentVertical = vaCenter, FImageAlignmentVertical = vaCenter;
    TSxImagePosition FImagePosition = ipLeft;
    int FImageMargin = 2;
    bool FHotTrack = true;
    TColor FHotTrackColor = clHighlight;
    TSxHotTrackColorType FHotTrackColorType = htctComplement;
    TSxHotTrackStyle FHotTrackStyle = htsTab;
    std::unique_ptr<TSxTabColors> FTabColors;
    std::unique_ptr<TSxTextColors> FTextColors;
    bool FUseColoredTabs = false, FShowFullFrame = true, FShowCardFrame = true;
    bool FShowCloseButton = false, FShowFocusRect = true;
    bool FAllowTabDragging = false;
    bool FTransparent = false;
    TColor FBackgroundColor = clBtnFace;
    bool FParentBackgroundColor = true;
    TColor FFlatColor = clBtnShadow;
    int FFlatColorAdjustment = 0;
    bool FLayoutOption = true;
    int FHotTab = -1;
    bool FHotTimer = false;
    TSxTabScroller *FScroller = nullptr;
    TSxTabCloseButton *FCloseButton = nullptr;
    int FDragFrom = -1, FDragTarget = -1;
    bool FTabDragging = false;
    bool FShowShadow = true;
    bool FMultiLine = false;
    int FTabHeight = 0;
    int FTabWidth = 0;
    mutable TSxTabRegionCache FRegionCache;
};

// The tab strip on its own: tabs are added through Tabs(), and the card is left to its children.
class TSxTabControl : public TSxCustomTabControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TSxCustomTabControl::TSxCustomTabControl;
    // Code that changed Tabs() says so, and the strip is laid out again.
    using TSxCustomTabControl::RequestLayout;
};
