// TPxImageView: the control that shows one picture, zoomed and scrolled.
//
// Three coordinate spaces meet here: client pixels of the control, zoomed pixels (the picture
// scaled by the zoom, origin at its top-left corner) and bitmap pixels (columns and rows of the
// picture). The view keeps an origin in zoomed pixels (ViewX, ViewY), a centring offset, and four
// lookup tables that map zoomed x/y to bitmap columns/rows and back, rebuilt only when the zoom or
// the visible size changes; scrolling only moves windows into them. Painting renders into a back
// buffer of the client size only when something changed, then presents it with one copy.
//
// The geometry works without a window (GetViewWidth is then 50 x 50, no scroll bars), which the
// tests and the off-screen users rely on. Zoom is bounded: a zoom that would make a side of the
// zoomed picture longer than MaxZoomedSide pixels is ignored, so the tables stay small.
#pragma once

#include "image/core/proc/resample.h"
#include "image/core/view_drawing.h"
#include "image/views/view/px_view.h"
#include "image/views/view/selection.h"
#include "platform/ui/control_drag.h"
#include "platform/ui/stdctrls/std_common.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TPxBitmap;
class TPxImageIO;
class TBitmap;
class TTimer;
class TMemoryStream;
class TPxImageProc;
class TPxTransitionEffects;

enum TPxMouseInteractItem : uint8_t {
    miZoom,
    miScroll,
    miSelect,
    miSelectPolygon,
    miSelectCircle,
    miSelectZoom,
    miSelectMagicWand,
    miSelectLasso,
    miMoveLayers,
    miResizeLayers
};
using TPxMouseInteract = TSet<TPxMouseInteractItem>;

enum TPxBackgroundStyle : uint8_t {
    pxbsSolid,
    pxbsHorizontal,
    pxbsVertical,
    pxbsFDiagonal,
    pxbsBDiagonal,
    pxbsCross,
    pxbsDiagCross,
    pxbsChessboard,
    pxbsDiagonals,
    pxbsCropped,
    pxbsCropShadow,
    pxbsGradient
};

enum TPxSelectionBase : uint8_t { pxsbClientArea, pxsbBitmap };
enum TPxSelectionOption : uint8_t {
    pxsoAnimated,
    pxsoSizeable,
    pxsoMoveable,
    pxsoFilled,
    pxsoCutBorders,
    pxsoMarkOuter,
    pxsoCanScroll
};
using TPxSelectionOptions = TSet<TPxSelectionOption>;
enum TPxGrip : uint8_t {
    // pxNone names the empty pixel format: the grip enumeration says pxNoGrip.
    pxNoGrip,
    pxTopLeft,
    pxTopRight,
    pxBottomRight,
    pxBottomLeft,
    pxLeftSide,
    pxRightSide,
    pxTopSide,
    pxBottomSide
};
enum TPxLayerEvent : uint8_t { pxlSelected, pxlMoved, pxlResized, pxlMoving, pxlResizing };

using TViewChangeEvent = std::function<void(TObject *Sender, int Change)>;
using TPxZoomEvent = std::function<void(TObject *Sender, double &NewZoom)>;
using TPxSpecialKeyEvent = std::function<void(TObject *Sender, uint16_t CharCode, bool &Handled)>;
using TPxLayerNotify = std::function<void(TObject *Sender, int Layer, TPxLayerEvent Event)>;

// Paints a background style into (Left, Top, Left + Width, Top + Height) of Canvas; the image
// rectangle is used by the cropped styles. Shared with the thumbnail view.
void PxDrawBackground(TCanvas *Canvas, TPxBackgroundStyle Style, TColor Colour, int Left, int Top, int Width,
                      int Height, int ImageLeft, int ImageTop, int ImageRight, int ImageBottom, int SquareSize,
                      TBrushStyle SquareStyle, TColor GradientEnd);
// A vertical (or horizontal) linear gradient from Colour1 to Colour2 over R.
bool DrawGradientRect(const TRect &R, TCanvas *Canvas, TColor Colour1, bool Vertical, TColor Colour2);

// The view cursors: numbers 1778 .. 1810 map to the display's shapes (see RegisterViewCursors).
enum : int {
    pxcZoomOut = 1778,
    pxcZoomIn = 1779,
    pxcHand = 1782,
    pxcDefault = 1785,
    pxcGripDiagonal1 = 1786,
    pxcGripVertical = 1787,
    pxcGripDiagonal2 = 1788,
    pxcGripHorizontal = 1789,
    pxcMove = 1790,
    pxcDefaultAdd = 1791,
    pxcCross2 = 1793,
    pxcCross2Add = 1794
};
// The display shape that stands for a view cursor number (the number itself outside the table).
TCursor ViewCursorShape(int Number);

// The clipboard format number of vector objects ("PXIMAGE VECT").
extern const unsigned CF_PXVECT;

// One layer of the view: the picture and how it is drawn. Layer 0 holds the view's image.
class TPxLayer : public TObject {
  public:
    explicit TPxLayer(TPxBitmap *Bitmap, bool Owns);
    ~TPxLayer() override;
    TPxBitmap *Bitmap = nullptr;
    bool OwnsBitmap = true;
    bool Visible = true;
    bool VisibleBox = false;
    int Transparency = 255;
    int PosX = 0, PosY = 0;
    bool Locked = true;
    // Display size in picture pixels; 0 takes the picture's own size.
    int Width = 0, Height = 0;
    // Where the layer was last drawn, in client coordinates.
    TRect ClientRect{};
    // Cut at the edges of the view's picture.
    bool Cropped = false;
    // Shows what lies beneath it, enlarged MagnifyRate times, as a rectangle (0) or an ellipse (1).
    bool Magnify = false;
    double MagnifyRate = 2.0;
    uint8_t MagnifyStyle = 0;
};

// The wheel turned toward the user (down) or away (up), after OnMouseWheel left it unhandled.
using TMouseWheelUpDownEvent = std::function<void(TObject *Sender, TShiftState Shift, TPoint MousePos, bool &Handled)>;

class TPxImageView : public TPxView, public IPxImageView, public TDragClient {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TPxImageView(TComponent *AOwner);
    ~TPxImageView() override;

    // A zoomed side above this is refused (2^24 pixels).
    static constexpr int64_t MaxZoomedSide = int64_t(1) << 24;

    // --- what the components attached to the view see ---
    TPxLinkHandle AttachComponent(TPxViewCallback Callback, TObject *Component) override {
        return TPxView::AttachComponent(std::move(Callback), Component);
    }
    void DetachComponent(TPxLinkHandle Handle) override { TPxView::DetachComponent(Handle); }
    void NotifyAttached() override { TPxView::NotifyAttached(); }
    void SetDpiX(int Value) override { TPxView::SetDpiX(Value); }
    void SetDpiY(int Value) override { TPxView::SetDpiY(Value); }
    using TPxView::SetDpi;
    int DpiX() const override { return TPxView::DpiX(); }
    int DpiY() const override { return TPxView::DpiY(); }
    void PostUpdate() override { TPxView::PostUpdate(); }
    TColor Background() const override { return TPxView::Background(); }

    // --- image ---
    TBitmap *GetLegacyBitmap() override { return FLegacyBitmap; }
    TPxBitmap *GetImageBitmap() override { return FImage; }
    TPxBitmap *GetAlphaChannel();
    bool HasAlphaChannel();
    void MergeAlphaWithBackground(bool Merge);
    bool LegacyBitmap() const { return FLegacyBitmapOn; }
    void SetLegacyBitmap(bool Value);
    void ImageChange() override;
    void Clear();
    void Blank() override;
    bool IsEmpty();
    // A view's picture, background and resolution; a TBitmap's picture (8-bit and others become 24-bit,
    // 1-bit stays); nil clears.
    void Assign(const TPersistent *Source) override;
    TPxImageIO *GetIO();
    TPxImageProc *GetProc() override;
    // Progress of loads and processing: handed to the I/O and processing components, now and when
    // they are made.
    const std::function<void(TObject *Sender, int Percent)> &GetOnProgress() const { return FOnProgress; }
    void SetOnProgress(std::function<void(TObject *Sender, int Percent)> Value);
    int LayerCount() const { return int(FLayers.size()); }
    TPxLayer *GetLayer(int Index) const { return FLayers.at(size_t(Index)).get(); }
    int CurrentLayerIndex() const { return FCurrentLayer; }
    // Appends a layer holding a copy of Picture; its index. Layers share one size: the largest.
    int AddLayer(TPxBitmap &Picture);
    void SetCurrentLayer(int Index);
    // Layers are stretched to one size (true) or drawn at their own position and size.
    bool LayersSameSize = true;
    bool ShowAllLayerBoxes = false;
    // The topmost layer whose last drawn rectangle holds the client point, or -1.
    int LayerAt(int X, int Y) const;
    // The current layer's grip under the client point.
    TPxGrip LayerGripAt(int X, int Y) const;
    static const char *PxImageVersion() { return "2.1.8"; }

    void SetBackground(TColor Value) override;

    // --- geometry ---
    double Zoom() const { return FZoom; }
    void SetZoom(double Value);
    void ZoomAt(int X, int Y, bool Centre, double Value);
    // Zooms so that the selection box fills the control, and drops the selection.
    void ZoomToSelection();
    double ZoomFactor() const { return FZoomFactor; }
    int ViewX() const { return FViewX; }
    int ViewY() const { return FViewY; }
    void SetViewXY(int X, int Y);
    void SetViewX(int X);
    void SetViewY(int Y);
    void GetMaxViewXY(int &MaxX, int &MaxY);
    int OffsetX() const { return FOffsetX; }
    int OffsetY() const { return FOffsetY; }
    int ExtentX() const { return FExtentX; }
    int ExtentY() const { return FExtentY; }
    int ZoomedWidth() const { return FZoomedWidth; }
    int ZoomedHeight() const { return FZoomedHeight; }
    int BitmapWidth() const { return FBitmapWidth; }
    int BitmapHeight() const { return FBitmapHeight; }
    int FirstCol() const { return FFirstCol; }
    int FirstRow() const { return FFirstRow; }
    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    int VisibleWidth() const { return FVisibleWidth; }
    int VisibleHeight() const { return FVisibleHeight; }
    int ScreenToBitmapX(int X) const;
    int ScreenToBitmapY(int Y) const;
    int BitmapToScreenX(int Col) const;
    int BitmapToScreenY(int Row) const;
    int SnapX(int V) const;
    int SnapY(int V) const;
    double GetOptimalZoom();
    double FitZoom(int W, int H, bool Shrink, bool Stretch, int AvailHeight, int AvailWidth);
    void Fit();
    // Times the zoom tables were rebuilt (they are kept across scrolling).
    int TableBuilds() const { return FTableBuilds; }
    double HorzScrollDivisor() const { return FHorzDivisor; }
    double VertScrollDivisor() const { return FVertDivisor; }

    void Update() override;
    // The transition engine that plays picture changes on this view.
    TPxTransitionEffects *TransitionEffects() const { return FTransition.get(); }
    // Ends a running transition and repaints (after a resize).
    void StopTransitionAndUpdate();
    void LockUpdate() { ++FUpdateLock; }
    int UnlockUpdate();
    int UnlockUpdateNoRefresh();
    int GetViewWidth() const;
    int GetViewHeight() const;
    bool HasParentWindow() const;

    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool AutoFit = false;
    bool AutoStretch = false;
    bool AutoShrink = false;
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    // Switching it on resets both bars (full range, hidden) until the next Update shows what the
    // picture needs; the bar calls of the view then take the flat variant.
    bool FlatScrollBars() const { return FFlatScrollBars; }
    void SetFlatScrollBars(bool Value);
    // Kept for forms that set it; the view always paints through its back buffer.
    bool DoubleBuffer = true;
    bool ScrollBarsAlwaysVisible = false;
    TPxScrollBarParams HorzScrollBarParams, VertScrollBarParams;
    TPxMouseWheelParams MouseWheelParams;
    // Commands 0 absolute .. 6 page back on one axis.
    void ScrollCommand(bool Horizontal, int Command, int Value = 0);

    // --- painting ---
    TResampleFilter ZoomFilter() const { return FZoomFilter; }
    void SetZoomFilter(TResampleFilter Value);
    bool DelayZoomFilter = false;
    TPxBackgroundStyle BackgroundStyle() const { return FBackgroundStyle; }
    void SetBackgroundStyle(TPxBackgroundStyle Value);
    bool EnableAlphaChannel() const { return FEnableAlpha; }
    void SetEnableAlphaChannel(bool Value);
    bool DrawVersion() const { return FDrawVersion; }
    void SetDrawVersion(bool Value);
    void SetChessboardStyle(int Size, TBrushStyle Style);
    TColor GradientEndColor = TColor(0xFF0000);
    bool ShowPixelGrid = false;
    int MinLayerSize = 2;
    // Renders the view into Target (resized to the client size, 32 bits per pixel) without a window.
    void DrawTo(TBitmap *Target);
    // The back buffer as last presented (nil before the first paint).
    TBitmap *BackBuffer() const { return FBackBuffer.get(); }
    bool Dirty() const { return FDirty; }
    int FilterDelay() const { return FFilterDelay; }
    // One pass of the delayed-filter countdown (what the 210 ms timer does).
    void DelayTick();

    // --- selections ---
    // Whether the coordinates given to the selection operations are client or bitmap pixels.
    TPxSelectionBase SelectionBase = pxsbClientArea;
    TPxSelectionOptions SelectionOptions() const { return FSelectionOptions; }
    void SetSelectionOptions(TPxSelectionOptions Value);
    double SelectionAspect() const { return FSelectionAspect; }
    // -1 free, 0 the fixed size, above 0 height = width x aspect.
    void SetSelectionAspect(double Value);
    bool SelectionPresent() const { return FSelectionPresent; }
    bool SelectionActive() const override { return FSelectionPresent; }
    void SelectRect(int X1, int Y1, int X2, int Y2, bool Add);
    void SelectPolygon(int X, int Y);
    // Rasterises the main record's polygons into the mask.
    void SelectionChanged();
    void Deselect();
    void MoveSelection(int Dx, int Dy);
    int GetSelectionLeft() const;
    int GetSelectionTop() const;
    int GetSelectionRight() const;
    int GetSelectionBottom() const;
    TPxMask *SelectionMask() override { return &FMask; }
    const TPoint *GetSelectionPoints() const override { return FSelections[0].Points.data(); }
    int GetSelectionPointCount() const override { return FSelections[0].PointCount(); }
    const TPxSelectionRecord &MainSelection() const { return FSelections[0]; }
    void SaveSelectionToStream(TMemoryStream *Stream) override;
    void LoadSelectionFromStream(TStream *Stream) override {
        if (Stream)
            LoadSelectionFrom(*Stream);
    }
    // False, and the selection unchanged, for a stream that is cut short or does not add up.
    bool LoadSelectionFrom(TStream &Stream);
    void PushSelection();
    bool PopSelection();
    TNotifyEvent OnSelectionChange, OnSelectionChanging, OnBeforeSelectionChange;
    // The polygon being drawn is closed and rasterised (added to the selection with Add).
    void EndPolygon(bool Add);
    // The region around (X, Y): 0 its traced outline, 1 flood fill into the mask, 2 every pixel of
    // similar colour. A point outside the picture does nothing.
    void MagicWand(int X, int Y, bool Add);
    int MagicWandMode = 0;
    int MagicWandTolerance = 15;
    bool MagicWandOption = false;
    // Shift adds to the selection; every drag acts as if Alt were held.
    bool MultiSelect = true;
    bool ConstrainShapes = false;
    // The grip of a rectangular selection under client point (X, Y): corners within the grip size,
    // then the sides within 3 pixels; pxNoGrip with Shift held or without a sizeable rectangle.
    TPxGrip GripHitTest(int X, int Y, TShiftState Shift) const;
    // 0 when (X, Y) lies on a selected pixel of a moveable selection (a drag there moves it), else -1.
    int HitSelection(int X, int Y, TShiftState Shift) const;

    // --- navigator: a second view that shows this view's picture with the visible part as a
    // rectangle the user can drag ---
    TPxImageView *Navigator() const { return FNavigator; }
    void SetNavigator(TPxImageView *Value);
    void RefreshNavigator();

    // --- mouse and keys ---
    TPxMouseInteract MouseInteract() const { return FMouseInteract; }
    void SetMouseInteract(TPxMouseInteract Value);
    int ViewCursor() const { return FCursorNumber; }
    void SetViewCursor(int Number);
    int CurrentCursor() const { return FTempCursor; }
    void MouseWheelAction(int Delta, int X, int Y, bool Horizontal);
    bool AutoScrollToMouse();
    // True while AutoScrollToMouse runs: the selection outline is not drawn meanwhile.
    bool AutoScrolling() const { return FAutoScrolling; }
    // Moves the pending drag points (client coordinates) by -DX, -DY, as the picture moved under them.
    virtual void OffsetSelection(int DX, int DY);

    TViewChangeEvent OnViewChange;
    TNotifyEvent OnImageChange;
    TNotifyEvent OnPaint;
    TNotifyEvent OnDrawBackBuffer;
    TPxZoomEvent OnZoomIn, OnZoomOut;
    TPxSpecialKeyEvent OnSpecialKey;
    std::function<void(TObject *Sender, TPxGrip Grip)> OnMouseInResizingGrip;
    TNotifyEvent OnMouseInSel;
    TPxLayerNotify OnLayerNotify;
    TMouseWheelUpDownEvent OnMouseWheelDown, OnMouseWheelUp;
    // A new frame or a graph event of the media object GetIO()->GetDirectShow() gave; fired only while
    // that object is connected.
    TNotifyEvent OnDShowNewFrame, OnDShowEvent;

  protected:
    void Paint() override;
    void WndProc(TMessage &Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyUp(unsigned short &Key, TShiftState Shift) override;
    void Resize() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

    virtual void ViewChange(int Kind);
    void ApplyZoom(double Value);
    void ComputeExtents();
    void ComputeVisibleArea();
    void BuildZoomTables();
    void SyncLayers();
    void LayerNotify(int Layer, TPxLayerEvent Event);
    void PresentBackBuffer(const TRect &Area);
    void RenderTo(TBitmap &Target);

  private:
    // Layers and image.
    std::vector<std::unique_ptr<TPxLayer>> FLayers;
    int FCurrentLayer = 0;
    TPxBitmap *FImage = nullptr;
    std::unique_ptr<TBitmap> FCreationBitmap;
    TBitmap *FLegacyBitmap = nullptr;
    bool FLegacyBitmapOn = true;
    TPxImageIO *FIO = nullptr;

    // Geometry.
    double FZoom = 100, FZoomFactor = 1, FInverseZoom = 1;
    int FViewX = 0, FViewY = 0, FOffsetX = 0, FOffsetY = 0, FExtentX = 0, FExtentY = 0;
    int FZoomedWidth = 0, FZoomedHeight = 0, FBitmapWidth = 0, FBitmapHeight = 0;
    int FFirstCol = 0, FFirstRow = 0, FColCount = 0, FRowCount = 0, FVisibleWidth = 0, FVisibleHeight = 0;
    double FMaxOriginMargin = 0.5;
    double FHorzDivisor = 1, FVertDivisor = 1;
    bool FHorzBarShown = false, FVertBarShown = false;
    int FUpdateLock = 0, FCreationLock = 0;
    int FLastImageWidth = 0, FLastImageHeight = 0;
    int FUpdateDepth = 0;
    bool FCenter = true;
    TScrollStyle FScrollBars;

    // The zoom tables and their windows (offsets into them).
    std::vector<int> FScreenToBitmapCols, FScreenToBitmapRows, FBitmapToScreenCols, FBitmapToScreenRows;
    int FS2BColWindow = 0, FS2BRowWindow = 0, FB2SColWindow = 0, FB2SRowWindow = 0;
    int FScreenColCount = 0, FScreenRowCount = 0, FBitmapColCount = 0, FBitmapRowCount = 0;
    struct TTableKey {
        double Zoom = -1;
        int VisibleWidth = -1, VisibleHeight = -1, BitmapWidth = -1, BitmapHeight = -1;
        bool operator==(const TTableKey &) const = default;
    } FTableKey;
    int FTableBuilds = 0;

    // Painting.
    std::unique_ptr<TBitmap> FBackBuffer;
    bool FDirty = true, FFullRepaint = true;
    TResampleFilter FZoomFilter = rfNone, FRestoreFilter = rfNone;
    TPxBackgroundStyle FBackgroundStyle = pxbsSolid;
    bool FEnableAlpha = false, FDrawVersion = false;
    int FChessSize = 16;
    TBrushStyle FChessStyle;
    int FFilterDelay = 0, FOutlineDelay = 0;
    std::unique_ptr<TTimer> FDelayTimer;
    std::unique_ptr<TPxTransitionEffects> FTransition;

    // Selections: the main record first.
    std::vector<TPxSelectionRecord> FSelections{1};
    TPxMask FMask;
    bool FSelectionPresent = false;
    TPxSelectionOptions FSelectionOptions{pxsoAnimated, pxsoSizeable, pxsoMoveable, pxsoCanScroll};
    double FSelectionAspect = -1;
    int FFixedSelectionWidth = 100, FFixedSelectionHeight = 100;
    std::vector<std::unique_ptr<TMemoryStream>> FSelectionStack;
    TPxImageProc *FProc = nullptr;
    std::function<void(TObject *Sender, int Percent)> FOnProgress;
    bool FFlatScrollBars = false;
    bool FDrawingRect = false;
    // The rectangle being drawn is a zoom rectangle (miSelectZoom), not a selection.
    bool FZoomRect = false;
    bool FMovingSelection = false;
    bool FAutoScrolling = false;
    int FMovingLayer = -1;
    TPxGrip FLayerGrip = pxNoGrip;
    // The polygon's rubber band runs from its last point to here (client), while it is drawn.
    bool FRubberBand = false;
    TPoint FRubberEnd{};
    // The selection box when a grip drag began: the base of an aspect-keeping resize.
    TRect FGripBase{};
    TPxGrip FDraggedGrip = pxNoGrip;
    bool FDrawingPolygon = false, FDrawingLasso = false, FDrawingCircle = false;
    int FPointsAtDown = 0;
    // The ellipse from the drag start to client point (X, Y).
    void DrawEllipseTo(int X, int Y, TShiftState Shift);
    // Drags a grip of the rectangle to client point (X, Y); the grip may flip when an edge passes
    // the opposite one.
    void ResizeByGrip(int X, int Y, bool KeepAspect);
    TPxImageView *FNavigator = nullptr;
    bool FNavigatorGuard = false;
    // Shows Image (nil: a picture of its own again) in Navigator.
    static void ShareImage(TPxImageView *Navigator, TPxBitmap *Image);
    int FAntsPhase = 0;
    // False when the rectangle has no width or height (nothing changes then).
    bool SelectRectCore(int X1, int Y1, int X2, int Y2, bool Add, bool Constrain, bool KeepInside = false);
    // The rectangle drawn with the mouse, to the client point (X, Y); in fixed-size mode centred there.
    void RectangleGesture(int X, int Y, TShiftState Shift);
    void DrawSelectionOverlays(TBitmap &Target);
    void DrawLayerPositioned(TPxLayer &Layer, TBitmap &Target, size_t Index);
    void MagnifyLayer(TPxLayer &Layer, TBitmap &Target);
    void DrawLayerBox(TPxLayer &Layer, TBitmap &Target, bool Current);
    void ResizeLayerByGrip(int X, int Y, TShiftState Shift);
    void DrawRubberBand(TBitmap &Target);
    // The eight grip centres around a layer: corners clockwise from top-left, then the middles of
    // the left, right, top and bottom sides (index + 1 is the grip).
    static std::array<TPoint, 8> LayerGripPoints(const TRect &R);
    static constexpr int LayerGripSize = 4;
    // The grip squares of a sizeable rectangle, on the control's canvas.
    void DrawGrips();
    static constexpr int GripSize = 5;

    // Mouse.
    TPxMouseInteract FMouseInteract;
    int FCursorNumber = pxcDefault, FTempCursor = pxcDefault;
    bool FHadOwner = false;
    TPoint FRawDown, FDown, FDragStart, FLastPoint, FStartOrigin;

    void DrawBackgroundArea(TBitmap &Target, bool Forced);
    void DrawLayerMapped(TPxLayer &Layer, TBitmap &Target, bool FirstLayer);
    void DrawPixelGrid(TBitmap &Target);
    void DrawVersionText();
    void SetDelayCounters(double ZoomForTest);
    void UpdateScrollBars(int MaxX, int MaxY);
    void SetTempCursor(int Number);
    void RestoreCursor() { SetTempCursor(FCursorNumber); }
    TPoint ClampToImage(int X, int Y) const;
    bool CanScroll();
    double ClickZoom(bool In) const;
    bool ZoomAllowed(double Value) const;
};
