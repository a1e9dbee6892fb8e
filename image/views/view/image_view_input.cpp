// Mouse, wheel, keys and cursors of the image view: the interaction modes and the rules that keep
// incompatible ones apart, drag scrolling, click zoom with its step table, the wheel, scrolling
// while a drag leaves the picture, and the keys the view claims from dialog navigation.
#include "image/views/view/image_view.h"

#include "image/core/util/utility.h"
#include "image/formats/capture.h"

#include "platform/ui/forms.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cmath>

namespace {

// The view cursors stand for these display shapes.
struct TCursorShape {
    int Number;
    TCursor Shape;
};
constexpr TCursorShape CursorShapes[] = {
    {1778, crSizeAll}, {1779, crSizeAll}, {1780, crCross},    {1781, crCross},  {1782, crHandPoint}, {1783, crCross},
    {1784, crCross},   {1785, crCross},   {1786, crSizeNWSE}, {1787, crSizeNS}, {1788, crSizeNESW},  {1789, crSizeWE},
    {1790, crSizeAll}, {1791, crCross},   {1792, crCross},    {1793, crCross},  {1794, crCross},
};

constexpr double ZoomSteps[] = {2, 5, 10, 25, 33, 50, 75, 100};

TPxMouseInteract Only(std::initializer_list<TPxMouseInteractItem> Items) {
    TPxMouseInteract s;
    for (auto i : Items)
        s.Include(i);
    return s;
}

} // namespace

TCursor ViewCursorShape(int Number) {
    for (const TCursorShape &c : CursorShapes)
        if (c.Number == Number)
            return c.Shape;
    return Number >= 1778 && Number <= 1810 ? crCross : TCursor(Number);
}

void TPxImageView::SetViewCursor(int Number) {
    FCursorNumber = Number;
    SetTempCursor(Number);
}

void TPxImageView::SetTempCursor(int Number) {
    if (!FHadOwner)
        return;
    FTempCursor = Number;
    SetCursor(ViewCursorShape(Number));
    if (Screen && Screen->Cursor() == crDefault && HandleAllocated() && (GetCaptureControl() == this))
        ::SetCursor(HCURSOR(ViewCursorShape(Number)));
}

void TPxImageView::SetMouseInteract(TPxMouseInteract Value) {
    if (Value == FMouseInteract)
        return;
    if (FDrawingPolygon && FMouseInteract.Contains(miSelectPolygon)) {
        // Changing the mode closes the polygon being drawn.
        FMask.Clear();
        SelectionChanged();
        FDrawingPolygon = FDrawingLasso = false;
        Invalidate();
    }
    // The first newly added item decides what may stay beside it.
    struct TRule {
        TPxMouseInteractItem Added;
        TPxMouseInteract Keep;
        bool RemoveListed;
    };
    const TRule rules[] = {
        {miScroll, Only({miZoom, miScroll}), false},
        {miSelect, Only({miZoom, miSelect}), false},
        {miSelectPolygon, Only({miSelectPolygon}), false},
        {miSelectCircle, Only({miZoom, miSelectCircle}), false},
        {miSelectLasso, Only({miZoom, miSelectLasso}), false},
        {miSelectZoom, Only({miZoom, miSelectZoom}), false},
        {miZoom, Only({miSelectPolygon, miSelectMagicWand, miMoveLayers, miResizeLayers}), true},
        {miSelectMagicWand, Only({miSelectMagicWand}), false},
    };
    bool matched = false;
    for (const TRule &r : rules) {
        if (!Value.Contains(r.Added) || FMouseInteract.Contains(r.Added))
            continue;
        if (r.RemoveListed)
            Value = Value - r.Keep;
        else
            Value = Value * r.Keep;
        matched = true;
        break;
    }
    if (!matched && (Value.Contains(miMoveLayers) || Value.Contains(miResizeLayers)))
        Value = Value * Only({miMoveLayers, miResizeLayers});
    // Layer boxes and grips show only in the layer modes.
    const auto layerModes = [](TPxMouseInteract M) { return M.Contains(miMoveLayers) || M.Contains(miResizeLayers); };
    const bool redraw = !LayersSameSize && (layerModes(Value) != layerModes(FMouseInteract) ||
                                            Value.Contains(miResizeLayers) != FMouseInteract.Contains(miResizeLayers));
    FMouseInteract = Value;
    if (redraw) {
        FDirty = true;
        Invalidate();
    }
}

TPoint TPxImageView::ClampToImage(int X, int Y) const {
    return {std::clamp(X, FOffsetX, FOffsetX + FExtentX), std::clamp(Y, FOffsetY, FOffsetY + FExtentY)};
}

bool TPxImageView::CanScroll() {
    int mx, my;
    GetMaxViewXY(mx, my);
    return mx > 0 || my > 0;
}

double TPxImageView::ClickZoom(bool In) const {
    if (In) {
        if (FZoom >= 100)
            return FZoom + 100;
        for (double s : ZoomSteps)
            if (s > FZoom)
                return s;
        return 100;
    }
    if (FZoom >= 200)
        return FZoom - 100;
    double result = 2;
    for (double s : ZoomSteps)
        if (s < FZoom)
            result = s;
    return result;
}

void TPxImageView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A view that drags itself away does nothing else with the press; it takes the focus so that
    // Escape reaches it.
    if (DragMouseDown(Button)) {
        if (CanFocus() && HandleAllocated())
            SetFocus();
        return;
    }
    TPxView::MouseDown(Button, Shift, X, Y);
    if (CanFocus() && HandleAllocated())
        SetFocus();
    FRestoreFilter = FZoomFilter;
    if ((Button == mbRight && Shift.Contains(ssLeft)) || (Button != mbLeft && !FMouseInteract.Contains(miZoom)))
        return;
    if (!FMouseInteract.Contains(miScroll) && DelayZoomFilter)
        FZoomFilter = rfNone;
    FRawDown = {X, Y};
    FDown = FDragStart = FLastPoint = ClampToImage(X, Y);
    FStartOrigin = {FViewX, FViewY};
    if (Button == mbLeft && FMouseInteract.Contains(miScroll) && CanScroll())
        SetTempCursor(pxcHand);
    FPointsAtDown = GetSelectionPointCount();
    const bool polygonMode = FMouseInteract.Contains(miSelectPolygon) || FMouseInteract.Contains(miSelectLasso);
    if (Button == mbLeft &&
        (polygonMode || FMouseInteract.Contains(miSelectCircle) || FMouseInteract.Contains(miSelectMagicWand))) {
        if (OnBeforeSelectionChange)
            OnBeforeSelectionChange(this);
        if (!FDrawingPolygon && HitSelection(X, Y, Shift) == 0) {
            FMovingSelection = true;
            return;
        }
        const TPxSelectionBase base = SelectionBase;
        SelectionBase = pxsbClientArea;
        if (polygonMode) {
            if (!FDrawingPolygon) {
                if (Shift.Contains(ssShift) && MultiSelect) {
                    FSelections[0].AddSeparator();
                } else {
                    FSelections[0].ClearPoints();
                    FMask.Clear();
                    FSelectionPresent = false;
                }
            }
            SelectPolygon(FDown.x, FDown.y);
            FDrawingPolygon = true;
            FDrawingLasso = FMouseInteract.Contains(miSelectLasso);
        } else if (FMouseInteract.Contains(miSelectCircle)) {
            FDrawingCircle = true;
            if (FSelectionAspect == 0)
                DrawEllipseTo(FDown.x, FDown.y, Shift);
        }
        SelectionBase = base;
        if (OnSelectionChanging)
            OnSelectionChanging(this);
        return;
    }
    if (Button == mbLeft && FMouseInteract.Contains(miSelectZoom)) {
        // A zoom rectangle: drawn like a selection, which is put back once the zoom is done.
        FDrawingRect = FZoomRect = true;
        if (OnSelectionChanging)
            OnSelectionChanging(this);
        PushSelection();
        return;
    }
    if (Button == mbLeft && FMouseInteract.Contains(miSelect)) {
        if (OnBeforeSelectionChange)
            OnBeforeSelectionChange(this);
        if (!Shift.Contains(ssShift) && (FDraggedGrip = GripHitTest(X, Y, Shift)) != pxNoGrip) {
            const TPxSelectionRecord &rec = FSelections[0];
            FGripBase = TRect(rec.BoxLeft, rec.BoxTop, rec.BoxRight, rec.BoxBottom);
            return;
        }
        if (HitSelection(X, Y, Shift) == 0) {
            // A press on the selection moves it.
            FMovingSelection = true;
            return;
        }
        FDrawingRect = true;
        if (FSelectionAspect == 0) {
            // Fixed size: the rectangle is placed at once, centred on the point.
            const TPxSelectionBase base = SelectionBase;
            SelectionBase = pxsbClientArea;
            RectangleGesture(FDown.x, FDown.y, Shift);
            SelectionBase = base;
        } else if (OnSelectionChanging) {
            OnSelectionChanging(this);
        }
        return;
    }
    if (Button == mbLeft && FMouseInteract.Contains(miResizeLayers) && (FLayerGrip = LayerGripAt(X, Y)) != pxNoGrip)
        return;
    if (Button == mbLeft && FMouseInteract.Contains(miMoveLayers)) {
        const int i = LayerAt(X, Y);
        if (i < 0)
            return;
        SetCurrentLayer(i);
        if (!FLayers[size_t(i)]->Locked) {
            FMovingLayer = i;
            SetTempCursor(pxcMove);
        }
    }
}

std::array<TPoint, 8> TPxImageView::LayerGripPoints(const TRect &R) {
    const int mx = (R.Left + R.Right) / 2, my = (R.Top + R.Bottom) / 2;
    return {{{R.Left, R.Top},
             {R.Right, R.Top},
             {R.Right, R.Bottom},
             {R.Left, R.Bottom},
             {R.Left, my},
             {R.Right, my},
             {mx, R.Top},
             {mx, R.Bottom}}};
}

int TPxImageView::LayerAt(int X, int Y) const {
    for (int i = LayerCount() - 1; i >= 0; --i) {
        const TRect &r = FLayers[size_t(i)]->ClientRect;
        if (X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom)
            return i;
    }
    return -1;
}

TPxGrip TPxImageView::LayerGripAt(int X, int Y) const {
    const TPxLayer &layer = *FLayers[size_t(FCurrentLayer)];
    if (layer.Locked)
        return pxNoGrip;
    const auto points = LayerGripPoints(layer.ClientRect);
    for (size_t i = 0; i < points.size(); ++i)
        if (std::abs(X - points[i].x) <= LayerGripSize && std::abs(Y - points[i].y) <= LayerGripSize)
            return TPxGrip(i + 1);
    return pxNoGrip;
}

void TPxImageView::ResizeLayerByGrip(int X, int Y, TShiftState Shift) {
    TPxLayer &layer = *FLayers[size_t(FCurrentLayer)];
    const int iw = layer.Bitmap->Width(), ih = layer.Bitmap->Height();
    int x = ScreenToBitmapX(X), y = ScreenToBitmapY(Y);
    const int x0 = ScreenToBitmapX(FRawDown.x), y0 = ScreenToBitmapY(FRawDown.y);
    const int w = layer.Width > 0 ? layer.Width : iw, h = layer.Height > 0 ? layer.Height : ih;
    const int dx = x - x0;
    TPxGrip g = FLayerGrip;
    if ((Shift.Contains(ssAlt) || ConstrainShapes) && iw > 0 &&
        (g == pxBottomRight || g == pxRightSide || g == pxBottomSide)) {
        // The layer keeps its picture's proportions.
        g = pxBottomRight;
        y = layer.PosY + int(std::trunc(double(ih) / iw * (x - layer.PosX)));
    }
    auto size = [](int V) { return std::max(V, 1); };
    switch (g) {
    case pxTopLeft:
        layer.Width = size(w - dx);
        layer.Height = size(h + y0 - y);
        if (layer.Width > 1)
            layer.PosX += dx;
        if (layer.Height >= 2)
            layer.PosY += y - y0;
        break;
    case pxTopRight:
        layer.Width = size(w + dx);
        layer.Height = size(h + y0 - y);
        if (layer.Height >= 2)
            layer.PosY += y - y0;
        break;
    case pxBottomRight:
        layer.Width = size(x - layer.PosX);
        layer.Height = size(y - layer.PosY);
        break;
    case pxBottomLeft:
        layer.Width = size(w - dx);
        layer.Height = size(h + y - y0);
        if (layer.Width >= 2)
            layer.PosX += dx;
        break;
    case pxLeftSide:
        layer.Width = size(w - dx);
        if (layer.Width >= 2)
            layer.PosX += dx;
        break;
    case pxRightSide:
        layer.Width = size(x - layer.PosX);
        break;
    case pxTopSide:
        layer.Height = size(h + y0 - y);
        if (layer.Height >= 2)
            layer.PosY += y - y0;
        break;
    case pxBottomSide:
        layer.Height = size(h + y - y0);
        break;
    default:
        return;
    }
    Update();
    LayerNotify(FCurrentLayer, pxlResizing);
}

void TPxImageView::MouseMove(TShiftState Shift, int X, int Y) {
    if (DragMouseMove(ClientToScreen({X, Y})))
        return;
    TPxView::MouseMove(Shift, X, Y);
    TPoint p = ClampToImage(X, Y);
    const bool captured = GetCaptureControl() == this;
    if (captured && FMouseInteract.Contains(miScroll) && Shift.Contains(ssLeft)) {
        SetViewXY(FStartOrigin.x - (X - FDragStart.x), FStartOrigin.y - (Y - FDragStart.y));
    } else if (captured && FDraggedGrip != pxNoGrip) {
        AutoScrollToMouse();
        ResizeByGrip(X, Y, Shift.Contains(ssAlt) || ConstrainShapes || FSelectionAspect > 0);
        if (OnSelectionChanging)
            OnSelectionChanging(this);
    } else if (captured && FDrawingLasso) {
        if (AutoScrollToMouse())
            p = ClampToImage(X, Y);
        // A lasso collects every point the mouse passes.
        const TPxSelectionBase base = SelectionBase;
        SelectionBase = pxsbClientArea;
        SelectPolygon(p.x, p.y);
        SelectionBase = base;
        if (OnSelectionChanging)
            OnSelectionChanging(this);
    } else if (captured && FDrawingCircle) {
        AutoScrollToMouse();
        DrawEllipseTo(X, Y, Shift);
        if (OnSelectionChanging)
            OnSelectionChanging(this);
    } else if (captured && FMovingSelection) {
        if (FSelectionOptions.Contains(pxsoCanScroll))
            AutoScrollToMouse();
        MoveSelection(ScreenToBitmapX(p.x) - ScreenToBitmapX(FLastPoint.x),
                      ScreenToBitmapY(p.y) - ScreenToBitmapY(FLastPoint.y));
        if (OnSelectionChanging)
            OnSelectionChanging(this);
    } else if (captured && FMovingLayer >= 0) {
        TPxLayer &layer = *FLayers[size_t(FMovingLayer)];
        layer.PosX += ScreenToBitmapX(X) - ScreenToBitmapX(FRawDown.x);
        layer.PosY += ScreenToBitmapY(Y) - ScreenToBitmapY(FRawDown.y);
        Update();
        LayerNotify(FMovingLayer, pxlMoving);
    } else if (captured && FLayerGrip != pxNoGrip) {
        ResizeLayerByGrip(X, Y, Shift);
    } else if (captured && FDrawingRect) {
        // Held beyond the picture's edge, the view scrolls and the rectangle grows with it.
        if (AutoScrollToMouse())
            p = ClampToImage(X, Y);
        // The rectangle follows the mouse in client coordinates, whatever the application's base.
        const TPxSelectionBase base = SelectionBase;
        SelectionBase = pxsbClientArea;
        RectangleGesture(p.x, p.y, Shift);
        SelectionBase = base;
    }
    static constexpr int gripCursor[] = {0,
                                         pxcGripDiagonal1,
                                         pxcGripDiagonal2,
                                         pxcGripDiagonal1,
                                         pxcGripDiagonal2,
                                         pxcGripHorizontal,
                                         pxcGripHorizontal,
                                         pxcGripVertical,
                                         pxcGripVertical};
    if (!captured && FDrawingPolygon && !FDrawingLasso) {
        // The rubber band follows the mouse from the polygon's last point.
        FRubberEnd = {X, Y};
        const std::vector<TPoint> &points = FSelections[0].Points;
        if ((Shift.Contains(ssAlt) || ConstrainShapes) && !points.empty() && !IsSeparator(points.back()))
            SnapToAxis(BitmapToScreenX(points.back().x), BitmapToScreenY(points.back().y), FRubberEnd.x, FRubberEnd.y);
        FRubberBand = true;
        FDirty = true;
        Invalidate();
    }
    if (!captured && (FMouseInteract.Contains(miMoveLayers) || FMouseInteract.Contains(miResizeLayers))) {
        const TPxGrip g = FMouseInteract.Contains(miResizeLayers) ? LayerGripAt(X, Y) : pxNoGrip;
        const int under = LayerAt(X, Y);
        if (g != pxNoGrip)
            SetTempCursor(gripCursor[g]);
        else if (under >= 0 && !FLayers[size_t(under)]->Locked && FMouseInteract.Contains(miMoveLayers))
            SetTempCursor(pxcMove);
        else
            RestoreCursor();
    }
    if (!captured && (FMouseInteract.Contains(miSelect) || FMouseInteract.Contains(miSelectPolygon) ||
                      FMouseInteract.Contains(miSelectCircle) || FMouseInteract.Contains(miSelectMagicWand) ||
                      FMouseInteract.Contains(miSelectLasso))) {
        // Hover feedback: grip cursors on a sizeable rectangle, the move cursor over a selection.
        const TPxGrip g = GripHitTest(X, Y, Shift);
        if (OnMouseInResizingGrip)
            OnMouseInResizingGrip(this, g);
        if (g != pxNoGrip)
            SetTempCursor(gripCursor[g]);
        else if (HitSelection(X, Y, Shift) == 0)
            SetTempCursor(pxcMove);
        else
            RestoreCursor();
    }
    if (OnMouseInSel && !FMask.IsEmpty()) {
        const int bx = ScreenToBitmapX(X), by = ScreenToBitmapY(Y);
        if (bx >= 0 && by >= 0 && bx < FMask.Width && by < FMask.Height && FMask.IsPointInside(bx, by))
            OnMouseInSel(this);
    }
    FLastPoint = p;
    FRawDown = {X, Y};
}

void TPxImageView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (DragMouseUp(ClientToScreen({X, Y})))
        return;
    TPxView::MouseUp(Button, Shift, X, Y);
    TPoint up{X, Y};
    if (FMouseInteract.Contains(miZoom) && up == FDragStart && !IsEmpty()) {
        if (Button == mbLeft) {
            if (FMouseInteract.Contains(miScroll))
                RestoreCursor();
            double z = ClickZoom(true);
            if (OnZoomIn)
                OnZoomIn(this, z);
            if (z != FZoom)
                ZoomAt(X, Y, false, z);
        } else if (Button == mbRight) {
            double z = ClickZoom(false);
            if (OnZoomOut)
                OnZoomOut(this, z);
            if (z != FZoom)
                ZoomAt(X, Y, false, z);
        }
    } else if (Button == mbLeft && FMouseInteract.Contains(miScroll) && CanScroll()) {
        SetViewXY(FStartOrigin.x - (X - FDragStart.x), FStartOrigin.y - (Y - FDragStart.y));
        RestoreCursor();
    } else if (Button == mbLeft && FDrawingRect && FZoomRect) {
        FZoomRect = false;
        ZoomToSelection();
        FDrawingRect = false;
        PopSelection();
    } else if (Button == mbLeft && FDrawingRect) {
        FDrawingRect = false;
        // A click draws nothing, except in fixed-size mode, where it placed the rectangle.
        if (ClampToImage(X, Y) == FDragStart && FSelectionAspect != 0) {
            Deselect();
        } else {
            if (!(Shift.Contains(ssShift) && MultiSelect))
                FMask.Clear();
            SelectionChanged();
            Update();
        }
        if (OnSelectionChange)
            OnSelectionChange(this);
    }
    const bool clicked = ClampToImage(X, Y) == FDragStart;
    const bool add = Shift.Contains(ssShift) && MultiSelect;
    if (Button == mbLeft && !FMovingSelection && (FDrawingCircle || FDrawingLasso)) {
        // A click without a drag drops the selection; a drawn shape is rasterised.
        const bool circle = FDrawingCircle;
        FDrawingCircle = false;
        if (clicked && (!circle || FSelectionAspect != 0)) {
            FDrawingPolygon = FDrawingLasso = false;
            Deselect();
        } else if (!FDrawingLasso) {
            if (!add)
                FMask.Clear();
            SelectionChanged();
            Update();
        } else {
            FDrawingPolygon = FDrawingLasso = false;
            if (!add)
                FMask.Clear();
            SelectionChanged();
            Update();
        }
        if (OnSelectionChange)
            OnSelectionChange(this);
    } else if (Button == mbLeft && !FMovingSelection && FMouseInteract.Contains(miSelectMagicWand)) {
        const TPxSelectionBase base = SelectionBase;
        SelectionBase = pxsbClientArea;
        TCursor old = Screen ? Screen->Cursor() : crDefault;
        if (Screen)
            Screen->SetCursor(crHourGlass);
        MagicWand(X, Y, add);
        if (Screen)
            Screen->SetCursor(old);
        SelectionBase = base;
        Update();
        if (OnSelectionChange)
            OnSelectionChange(this);
    }
    if (Button == mbLeft && FMovingLayer >= 0) {
        FMovingLayer = -1;
        RestoreCursor();
        LayerNotify(FCurrentLayer, pxlMoved);
    }
    if (Button == mbLeft && FLayerGrip != pxNoGrip) {
        FLayerGrip = pxNoGrip;
        LayerNotify(FCurrentLayer, pxlResized);
    }
    if (Button == mbLeft && FDraggedGrip != pxNoGrip) {
        FDraggedGrip = pxNoGrip;
        FMask.Clear();
        SelectionChanged();
        Update();
        if (OnSelectionChange)
            OnSelectionChange(this);
    }
    if (Button == mbLeft && FMovingSelection) {
        // A moved rectangle is rasterised again where it now lies.
        if (IsRectangle(FSelections[0].Points)) {
            FMask.Clear();
            SelectionChanged();
        }
        FDirty = true;
        Invalidate();
    }
    FMovingSelection = false;
    FDrawingRect = false;
    FZoomFilter = FRestoreFilter;
}

bool TPxImageView::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = TPxView::DoMouseWheel(Shift, WheelDelta, MousePos);
    const TMouseWheelUpDownEvent &turned = WheelDelta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
    if (!handled && turned)
        turned(this, Shift, MousePos, handled);
    return handled;
}

void TPxImageView::MouseWheelAction(int Delta, int X, int Y, bool Horizontal) {
    const TPxMouseWheelParams &p = MouseWheelParams;
    if (p.Action == 0 || AutoFit)
        return;
    int d = Delta > 0 ? -1 : 1;
    if (p.InvertDirection)
        d = -d;
    if (p.Action == 1) {
        int mx, my;
        GetMaxViewXY(mx, my);
        bool horizontal = Horizontal || (mx > 0 && my == 0);
        int client = horizontal ? GetViewWidth() : GetViewHeight();
        int step = p.Variation == 0 ? d * p.Value * std::max(int(std::trunc(FZoomFactor)), 1)
                                    : d * std::max(int(std::nearbyint(client * p.Value / 100.0)), 1);
        if (horizontal)
            SetViewX(FViewX + step);
        else
            SetViewY(FViewY + step);
        return;
    }
    if (p.Action != 2)
        return;
    double z =
        p.Variation == 0 ? FZoom + d * p.Value : FZoom + d * std::max(int(std::nearbyint(p.Value * FZoom / 100)), 1);
    if (z > FZoom && OnZoomIn)
        OnZoomIn(this, z);
    if (z < FZoom && OnZoomOut)
        OnZoomOut(this, z);
    if (p.ZoomPosition == 0)
        SetZoom(z);
    else
        ZoomAt(X, Y, false, z);
}

void TPxImageView::RectangleGesture(int X, int Y, TShiftState Shift) {
    TPoint start = FDragStart, corner{X, Y};
    if (FSelectionAspect == 0) {
        const int hw = int(std::nearbyint(FFixedSelectionWidth * FZoomFactor)) / 2;
        const int hh = int(std::nearbyint(FFixedSelectionHeight * FZoomFactor)) / 2;
        start = {X - hw, Y - hh};
        corner = {X + hw - 1, Y + hh - 1};
    }
    const bool add = Shift.Contains(ssShift) && MultiSelect;
    if (add && GetSelectionPointCount() != FPointsAtDown)
        FSelections[0].TrimLastShape();
    SelectRectCore(start.x, start.y, corner.x, corner.y, add, Shift.Contains(ssAlt) || ConstrainShapes,
                   !FSelectionOptions.Contains(pxsoSizeable));
    FDirty = true;
    Invalidate();
    if (OnSelectionChanging)
        OnSelectionChanging(this);
}

bool TPxImageView::AutoScrollToMouse() {
    bool result = false;
    FAutoScrolling = true;
    struct TClear {
        bool &Flag;
        ~TClear() { Flag = false; }
    } clear{FAutoScrolling};
    TPoint p;
    for (int guard = 0; guard < 100000 && GetCursorPos(p) && HandleAllocated(); ++guard) {
        ::ScreenToClient(Handle(), p);
        int dx =
            p.x < FOffsetX ? p.x - FOffsetX : (p.x > FOffsetX + FExtentX - 1 ? p.x - (FOffsetX + FExtentX - 1) : 0);
        int dy =
            p.y < FOffsetY ? p.y - FOffsetY : (p.y > FOffsetY + FExtentY - 1 ? p.y - (FOffsetY + FExtentY - 1) : 0);
        if (dx == 0 && dy == 0)
            break;
        int ox = FViewX, oy = FViewY;
        SetViewXY(FViewX + dx, FViewY + dy);
        if (ox == FViewX && oy == FViewY)
            break;
        result = true;
        FDragStart.x += ox - FViewX;
        FDragStart.y += oy - FViewY;
        // By what the picture really moved: at an edge that is less than asked.
        OffsetSelection(FViewX - ox, FViewY - oy);
    }
    return result;
}

void TPxImageView::OffsetSelection(int DX, int DY) {
    for (TPoint *p : {&FLastPoint, &FDown, &FRawDown}) {
        p->x -= DX;
        p->y -= DY;
    }
}

void TPxImageView::KeyDown(unsigned short &Key, TShiftState Shift) {
    TPxView::KeyDown(Key, Shift);
    if (Key == VK_ESCAPE && Dragging()) {
        CancelDrag();
        return;
    }
    if (Shift.Contains(ssShift)) {
        if (FTempCursor == pxcDefault)
            SetTempCursor(pxcDefaultAdd);
        else if (FTempCursor == pxcCross2)
            SetTempCursor(pxcCross2Add);
    }
}

void TPxImageView::KeyUp(unsigned short &Key, TShiftState Shift) {
    TPxView::KeyUp(Key, Shift);
    if (!Shift.Contains(ssShift))
        RestoreCursor();
}

void TPxImageView::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case PXM_DSHOWNEWFRAME:
    case PXM_DSHOWEVENT: {
        // Posted from a streaming thread: by now the object may be disconnected or gone.
        const auto *media = reinterpret_cast<const TPxDirectShow *>(Message.LParam);
        if (TPxDirectShow::IsLive(media) && media->GetConnected()) {
            const TNotifyEvent &event = Message.Msg == PXM_DSHOWNEWFRAME ? OnDShowNewFrame : OnDShowEvent;
            if (event)
                event(this);
        }
        return;
    }
    case WM_LBUTTONDBLCLK:
        // The press of the double click added a point where the polygon ends: it goes again.
        TPxView::WndProc(Message);
        if (FDrawingPolygon && !FDrawingLasso)
            EndPolygon((Message.WParam & MK_SHIFT) != 0);
        return;
    case WM_ERASEBKGND:
        Message.Result = 0;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TPxView::WndProc(Message);
        Invalidate();
        return;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        TPxView::WndProc(Message);
        bool horizontal = Message.Msg == WM_HSCROLL;
        const TPxScrollBarParams &p = horizontal ? HorzScrollBarParams : VertScrollBarParams;
        int code = LOWORD(LPARAM(Message.WParam));
        unsigned pos = HIWORD(LPARAM(Message.WParam));
        double divisor = horizontal ? FHorzDivisor : FVertDivisor;
        switch (code) {
        case SB_LINEUP:
            ScrollCommand(horizontal, 4);
            break;
        case SB_LINEDOWN:
            ScrollCommand(horizontal, 3);
            break;
        case SB_PAGEUP:
            ScrollCommand(horizontal, 6);
            break;
        case SB_PAGEDOWN:
            ScrollCommand(horizontal, 5);
            break;
        case SB_TOP:
            ScrollCommand(horizontal, 2);
            break;
        case SB_BOTTOM:
            ScrollCommand(horizontal, 1);
            break;
        case SB_THUMBTRACK:
            if (!p.Tracking)
                break;
            [[fallthrough]];
        case SB_THUMBPOSITION:
            ScrollCommand(horizontal, 0, int(std::trunc(pos * divisor)));
            break;
        default:
            break;
        }
        return;
    }
    case WM_MOUSEWHEEL: {
        TPxView::WndProc(Message);
        TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        if (HandleAllocated())
            ::ScreenToClient(Handle(), p);
        bool ctrl = (LOWORD(LPARAM(Message.WParam)) & MK_CONTROL) != 0;
        MouseWheelAction(GET_WHEEL_DELTA_WPARAM(Message.WParam), p.x, p.y, ctrl);
        Message.Result = 1;
        return;
    }
    case CM_WANTSPECIALKEY: {
        TPxView::WndProc(Message);
        bool handled = false;
        uint16_t code = uint16_t(Message.WParam);
        if (OnSpecialKey)
            OnSpecialKey(this, code, handled);
        if (handled) {
            Message.Result = 1;
        } else if (code >= 33 && code <= 40) {
            Message.Result = 1;
            unsigned short key = code;
            TShiftState shift = KeyDataToShiftState(Message.LParam);
            KeyUp(key, shift);
        }
        return;
    }
    default:
        TPxView::WndProc(Message);
    }
}
