// Selections of the image view: rectangles and polygons in bitmap points, kept as records and
// rasterised into the 1-bit mask that processing works on; moving them; the selection stack and
// the stream the processing component saves them in.
#include "image/views/view/image_view.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/image_proc.h"
#include "image/core/proc/region_select.h"
#include "image/core/util/utility.h"
#include "platform/core/streams.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TPxImageProc *TPxImageView::GetProc() {
    if (!FProc) {
        FProc = new TPxImageProc(nullptr);
        FProc->SetAttachedPxImage(this);
        FProc->OnProgress = FOnProgress;
    }
    return FProc;
}

void TPxImageView::SetSelectionOptions(TPxSelectionOptions Value) {
    FSelectionOptions = Value;
    FSelections[0].Animated = Value.Contains(pxsoAnimated);
    FSelections[0].ShowGrips = Value.Contains(pxsoSizeable);
    Update();
}

void TPxImageView::SetSelectionAspect(double Value) {
    if (Value == FSelectionAspect)
        return;
    FSelectionAspect = Value;
    TPxSelectionOptions o = FSelectionOptions;
    if (Value != 0)
        o.Include(pxsoSizeable);
    else
        o.Exclude(pxsoSizeable);
    SetSelectionOptions(o);
}

bool TPxImageView::SelectRectCore(int X1, int Y1, int X2, int Y2, bool Add, bool Constrain, bool KeepInside) {
    if (X1 == X2 || Y1 == Y2)
        return false;
    if (SelectionBase == pxsbClientArea) {
        X1 = ScreenToBitmapX(X1);
        Y1 = ScreenToBitmapY(Y1);
        X2 = ScreenToBitmapX(X2);
        Y2 = ScreenToBitmapY(Y2);
    }
    const int w = FImage->Width(), h = FImage->Height();
    if (w < 1 || h < 1)
        return false;
    FSelectionPresent = true;
    TPxSelectionRecord &rec = FSelections[0];
    if (Add && rec.PointCount() > 0)
        rec.AddSeparator();
    else
        rec.ClearPoints();
    if (!Add)
        FMask.Clear();
    if (Constrain && FSelectionAspect == -1) {
        Y2 = X2 + Y1 - X1;
    } else if (FSelectionAspect > 0) {
        const double a = FSelectionAspect;
        Y2 = int(std::nearbyint(a * (X2 - X1))) + Y1;
        if (Y2 >= h)
            X2 = int(std::nearbyint((h - Y1 - 1 + X1 * a) / a));
        if (Y2 < 0)
            X2 = int(std::nearbyint((X1 * a - Y1) / a));
    }
    if (KeepInside) {
        // Slide the rectangle back into the image whole, so it keeps its size where it fits.
        auto shift = [](int &A, int &B, int Limit) {
            const int lo = std::min(A, B), hi = std::max(A, B);
            const int d = lo < 0 ? -lo : (hi > Limit - 1 ? Limit - 1 - hi : 0);
            A += d;
            B += d;
        };
        shift(X1, X2, w);
        shift(Y1, Y2, h);
    }
    X1 = std::clamp(X1, 0, w - 1);
    X2 = std::clamp(X2, 0, w - 1);
    Y1 = std::clamp(Y1, 0, h - 1);
    Y2 = std::clamp(Y2, 0, h - 1);
    OrderRect(X1, Y1, X2, Y2);
    ++X2;
    ++Y2;
    rec.AddPoint(X1, Y1);
    rec.AddPoint(X2, Y1);
    rec.AddPoint(X2, Y2);
    rec.AddPoint(X1, Y2);
    rec.Visible = true;
    return true;
}

void TPxImageView::SelectRect(int X1, int Y1, int X2, int Y2, bool Add) {
    if (!SelectRectCore(X1, Y1, X2, Y2, Add, false))
        return;
    SelectionChanged();
    FDirty = true;
    Invalidate();
}

void TPxImageView::SelectPolygon(int X, int Y) {
    if (SelectionBase == pxsbClientArea) {
        X = ScreenToBitmapX(X);
        Y = ScreenToBitmapY(Y);
    }
    // Points may lie on the far edges (the polygon's right and bottom are exclusive).
    X = std::clamp(X, 0, FImage->Width());
    Y = std::clamp(Y, 0, FImage->Height());
    FSelections[0].AddPoint(X, Y);
    FSelections[0].Visible = true;
    FSelectionPresent = true;
    if (GetSelectionPointCount() >= 3) {
        FMask.Clear();
        SelectionChanged();
    }
    FDirty = true;
    Invalidate();
}

void TPxImageView::SelectionChanged() {
    const TPxSelectionRecord &rec = FSelections[0];
    if (rec.PointCount() > 0)
        FMask.DrawPolygons(1, rec.Points.data(), rec.PointCount());
    if (FMask.IsEmpty()) {
        FSelectionPresent = false;
        FSelections[0].ClearPoints();
    }
}

void TPxImageView::Deselect() {
    if (FSelectionPresent) {
        FSelectionPresent = false;
        FSelections[0].Visible = false;
    }
    FSelections[0].ClearPoints();
    FMask.Clear();
    FDrawingRect = false;
    RestoreCursor();
    Update();
}

void TPxImageView::ZoomToSelection() {
    if (!FSelectionPresent && !FDrawingRect)
        return;
    const int l = GetSelectionLeft(), t = GetSelectionTop();
    if (l < 0 || t < 0)
        return;
    const int w = GetSelectionRight() + 1 - l, h = GetSelectionBottom() + 1 - t;
    if (w < 2 || h < 2)
        return;
    Deselect();
    SetZoom(std::min(Height() / (h / 100.0), Width() / (w / 100.0)));
    const double f = FZoom / 100;
    SetViewXY(int(std::trunc(l * f)) - (ClientWidth() - int(std::trunc(w * f))) / 2,
              int(std::trunc(t * f)) - (ClientHeight() - int(std::trunc(h * f))) / 2);
}

void TPxImageView::MoveSelection(int Dx, int Dy) {
    const int w = FImage->Width(), h = FImage->Height();
    FMask.Translate(Dx, Dy, FSelectionOptions.Contains(pxsoCutBorders));
    TPxSelectionRecord &rec = FSelections[0];
    if ((Dx == 0 && Dy == 0) || rec.Points.empty())
        return;
    // Never past the picture's edges: the move is shortened, and a box that would leave the
    // picture completely does not move at all.
    auto limit = [](int &D, int Low, int High, int Size) {
        if (Low + D < 0)
            D = -Low;
        if (High + D > Size)
            D = Size - High;
    };
    const bool cut = FSelectionOptions.Contains(pxsoCutBorders);
    const bool leaves =
        rec.BoxLeft + Dx >= w || rec.BoxTop + Dy >= h || rec.BoxRight + Dx <= 0 || rec.BoxBottom + Dy <= 0;
    if (!cut || leaves) {
        limit(Dx, rec.BoxLeft, rec.BoxRight, w);
        limit(Dy, rec.BoxTop, rec.BoxBottom, h);
    }
    rec.BoxLeft = std::clamp(rec.BoxLeft + Dx, 0, w);
    rec.BoxRight = std::clamp(rec.BoxRight + Dx, 0, w);
    rec.BoxTop = std::clamp(rec.BoxTop + Dy, 0, h);
    rec.BoxBottom = std::clamp(rec.BoxBottom + Dy, 0, h);
    for (TPoint &p : rec.Points)
        if (!IsSeparator(p))
            p = {std::clamp(p.x + Dx, 0, w), std::clamp(p.y + Dy, 0, h)};
    FDirty = true;
    Invalidate();
}

int TPxImageView::GetSelectionLeft() const { return FDrawingRect ? FSelections[0].BoxLeft : FMask.X1; }
int TPxImageView::GetSelectionTop() const { return FDrawingRect ? FSelections[0].BoxTop : FMask.Y1; }
int TPxImageView::GetSelectionRight() const { return FDrawingRect ? FSelections[0].BoxRight - 1 : FMask.X2; }
int TPxImageView::GetSelectionBottom() const { return FDrawingRect ? FSelections[0].BoxBottom - 1 : FMask.Y2; }

void TPxImageView::SaveSelectionToStream(TMemoryStream *Stream) {
    if (!Stream)
        return;
    const TPxSelectionRecord &rec = FSelections[0];
    TPxSelectionState s;
    s.Width = FMask.Width;
    s.Height = FMask.Height;
    s.Points = rec.Points;
    s.BoxLeft = rec.BoxLeft;
    s.BoxTop = rec.BoxTop;
    s.BoxRight = rec.BoxRight;
    s.BoxBottom = rec.BoxBottom;
    s.Present = FSelectionPresent;
    s.BitsPerPixel = FMask.BitsPerPixel == 8 ? 8 : 1;
    s.MaskX1 = FMask.X1;
    s.MaskY1 = FMask.Y1;
    s.MaskX2 = FMask.X2;
    s.MaskY2 = FMask.Y2;
    s.Full = FMask.Full;
    if (FMask.Bits())
        s.Rows.assign(FMask.Bits(), FMask.Bits() + size_t(FMask.RowLength) * size_t(FMask.Height));
    WriteSelectionState(*Stream, s);
}

bool TPxImageView::LoadSelectionFrom(TStream &Stream) {
    TPxSelectionState s;
    if (!ReadSelectionState(Stream, s))
        return false;
    TPxSelectionRecord &rec = FSelections[0];
    rec.Points = std::move(s.Points);
    rec.BoxLeft = s.BoxLeft;
    rec.BoxTop = s.BoxTop;
    rec.BoxRight = s.BoxRight;
    rec.BoxBottom = s.BoxBottom;
    FSelectionPresent = s.Present;
    FMask.AllocateMask(s.Width, s.Height, s.BitsPerPixel);
    if (!s.Rows.empty())
        std::memcpy(FMask.Bits(), s.Rows.data(), s.Rows.size());
    FMask.X1 = s.MaskX1;
    FMask.Y1 = s.MaskY1;
    FMask.X2 = s.MaskX2;
    FMask.Y2 = s.MaskY2;
    FMask.Full = s.Full;
    rec.Visible = true;
    Update();
    const int w = FImage->Width(), h = FImage->Height();
    if (w != s.Width || h != s.Height) {
        if (w < s.Width && !FMask.IsEmpty())
            MoveSelection(w - 1 - FMask.X2, 0);
        if (h < s.Height && !FMask.IsEmpty())
            MoveSelection(0, h - 1 - FMask.Y2);
        FMask.Resize(w, h);
    }
    return true;
}

void TPxImageView::PushSelection() {
    auto s = std::make_unique<TMemoryStream>();
    SaveSelectionToStream(s.get());
    FSelectionStack.push_back(std::move(s));
}

bool TPxImageView::PopSelection() {
    if (FSelectionStack.empty())
        return false;
    std::unique_ptr<TMemoryStream> s = std::move(FSelectionStack.back());
    FSelectionStack.pop_back();
    s->SetPosition(0);
    return LoadSelectionFrom(*s);
}

void TPxImageView::DrawSelectionOverlays(TBitmap &Target) {
    if (!FSelectionPresent || FMask.IsEmpty() || FMask.Width != FBitmapWidth || FMask.Height != FBitmapHeight)
        return;
    if (FSelectionOptions.Contains(pxsoFilled))
        FMask.StretchDraw(Target.Canvas(), FOffsetX, FOffsetY, FVisibleWidth, FVisibleHeight, FFirstCol, FFirstRow,
                          FColCount, FRowCount);
    if (FSelectionOptions.Contains(pxsoMarkOuter))
        FMask.DrawToBitmap(&Target, FOffsetX, FOffsetY, FVisibleWidth, FVisibleHeight, FFirstCol, FFirstRow, FColCount,
                           FRowCount);
}

void TPxImageView::DrawRubberBand(TBitmap &Target) {
    const std::vector<TPoint> &points = FSelections[0].Points;
    if (!FRubberBand || !FDrawingPolygon || FDrawingLasso || points.empty() || IsSeparator(points.back()))
        return;
    TCanvas *c = Target.Canvas();
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetMode(pmNot);
    c->MoveTo(BitmapToScreenX(points.back().x), BitmapToScreenY(points.back().y));
    c->LineTo(FRubberEnd.x, FRubberEnd.y);
    c->Pen()->SetMode(pmCopy);
}

int TPxImageView::HitSelection(int X, int Y, TShiftState Shift) const {
    if (Shift.Contains(ssShift) || FMask.IsEmpty() || FDrawingRect)
        return -1;
    const int bx = ScreenToBitmapX(X), by = ScreenToBitmapY(Y);
    if (bx < 0 || by < 0 || bx >= FMask.Width || by >= FMask.Height || !FMask.IsPointInside(bx, by))
        return -1;
    return FSelectionOptions.Contains(pxsoMoveable) ? 0 : -1;
}

// --- navigator ------------------------------------------------------------------------------------------

void TPxImageView::ShareImage(TPxImageView *Navigator, TPxBitmap *Image) {
    TPxLayer &layer = *Navigator->FLayers[size_t(Navigator->FCurrentLayer)];
    if (!Image) {
        auto *own = new TPxBitmap();
        own->SetLocation(pxMemory);
        own->Allocate(1, 1, px24RGB);
        if (layer.OwnsBitmap)
            delete layer.Bitmap;
        layer.Bitmap = own;
        layer.OwnsBitmap = true;
    } else {
        if (layer.OwnsBitmap && layer.Bitmap != Image)
            delete layer.Bitmap;
        layer.Bitmap = Image;
        layer.OwnsBitmap = false;
    }
    Navigator->FImage = layer.Bitmap;
    Navigator->FLegacyBitmap = nullptr;
    Navigator->NotifyAttached();
    Navigator->Update();
}

void TPxImageView::SetNavigator(TPxImageView *Value) {
    if (Value == FNavigator || Value == this)
        return;
    if (FNavigator) {
        FNavigator->OnSelectionChanging = nullptr;
        FNavigator->RemoveFreeNotification(this);
        ShareImage(FNavigator, nullptr);
    }
    FNavigator = Value;
    if (!Value)
        return;
    Value->AutoFit = true;
    Value->SetMouseInteract(TPxMouseInteract{miSelect});
    Value->SelectionBase = pxsbBitmap;
    Value->SetSelectionOptions(TPxSelectionOptions{pxsoMoveable, pxsoCanScroll});
    ShareImage(Value, FImage);
    Value->OnSelectionChanging = [this](TObject *) {
        // The navigator's rectangle was dragged: this view follows.
        if (FNavigatorGuard || !FNavigator)
            return;
        FNavigatorGuard = true;
        SetViewXY(int(std::nearbyint(FNavigator->GetSelectionLeft() * FZoom / 100)),
                  int(std::nearbyint(FNavigator->GetSelectionTop() * FZoom / 100)));
        FNavigatorGuard = false;
    };
    Value->FreeNotification(this);
    RefreshNavigator();
}

void TPxImageView::RefreshNavigator() {
    if (!FNavigator || FNavigatorGuard)
        return;
    FNavigatorGuard = true;
    const int l = ScreenToBitmapX(FOffsetX), t = ScreenToBitmapY(FOffsetY);
    const int r = ScreenToBitmapX(FOffsetX + FExtentX), b = ScreenToBitmapY(FOffsetY + FExtentY);
    FNavigator->FFixedSelectionWidth = r - l;
    FNavigator->FFixedSelectionHeight = b - t;
    FNavigator->SetSelectionAspect(0);
    FNavigator->SelectRect(l, t, r, b, false);
    FNavigatorGuard = false;
}

void TPxImageView::Notification(TComponent *AComponent, TOperation Operation) {
    TPxView::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FNavigator)
        FNavigator = nullptr;
}

TPxGrip TPxImageView::GripHitTest(int X, int Y, TShiftState Shift) const {
    const TPxSelectionRecord &rec = FSelections[0];
    if (Shift.Contains(ssShift) || !rec.Visible || !rec.ShowGrips || !IsRectangle(rec.Points) || FDrawingRect)
        return pxNoGrip;
    TPoint corner[4];
    for (int i = 0; i < 4; ++i) {
        corner[i] = {BitmapToScreenX(rec.Points[size_t(i)].x), BitmapToScreenY(rec.Points[size_t(i)].y)};
        if (std::abs(corner[i].x - X) <= GripSize && std::abs(corner[i].y - Y) <= GripSize)
            return TPxGrip(i + 1);
    }
    // Left, right, top, bottom: the stored corners run top-left, top-right, bottom-right, bottom-left.
    const std::pair<int, int> sides[] = {{0, 3}, {1, 2}, {0, 1}, {3, 2}};
    for (int i = 0; i < 4; ++i) {
        const TPoint a = corner[sides[i].first], b = corner[sides[i].second];
        if (PointSegmentDistance(X, Y, a.x, a.y, b.x, b.y) < 3)
            return TPxGrip(pxLeftSide + i);
    }
    return pxNoGrip;
}

void TPxImageView::DrawGrips() {
    const TPxSelectionRecord &rec = FSelections[0];
    if (!FSelectionPresent || !rec.Visible || !rec.ShowGrips || !IsRectangle(rec.Points) || FDrawingRect ||
        FMovingSelection)
        return;
    TCanvas *c = Canvas();
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetMode(pmCopy);
    c->Brush()->SetColor(clWhite);
    c->Brush()->SetStyle(bsSolid);
    const int l = BitmapToScreenX(rec.Points[0].x), t = BitmapToScreenY(rec.Points[0].y);
    const int r = BitmapToScreenX(rec.Points[2].x), b = BitmapToScreenY(rec.Points[2].y);
    const TPoint at[] = {{l, t},           {r, t},           {r, b},           {l, b},
                         {l, (t + b) / 2}, {r, (t + b) / 2}, {(l + r) / 2, t}, {(l + r) / 2, b}};
    for (TPoint p : at)
        c->Rectangle(p.x - GripSize, p.y - GripSize, p.x + GripSize, p.y + GripSize);
}

void TPxImageView::ResizeByGrip(int X, int Y, bool KeepAspect) {
    TPxSelectionRecord &rec = FSelections[0];
    if (FDraggedGrip == pxNoGrip || rec.Points.size() != 4)
        return;
    int x = ScreenToBitmapX(X), y = ScreenToBitmapY(Y);
    TPxGrip g = FDraggedGrip;
    double ratio = 0;
    if (KeepAspect) {
        // One coordinate follows from the other through the proportions of the box at mouse-down;
        // side grips then act as corners.
        const int bl = FGripBase.Left, bt = FGripBase.Top, br = FGripBase.Right, bb = FGripBase.Bottom;
        if (bb - bt + 1 == 0)
            return;
        ratio = FSelectionAspect > 0 ? 1 / FSelectionAspect : double(br - bl + 1) / (bb - bt + 1);
        auto round = [](double V) { return int(std::nearbyint(V)); };
        switch (g) {
        case pxTopLeft:
        case pxLeftSide:
            y = round(bb + 1 + (x - br - 1) / ratio);
            g = pxTopLeft;
            break;
        case pxTopRight:
            y = round(bb + (bl - x - 1) / ratio);
            break;
        case pxBottomRight:
        case pxRightSide:
            y = round(bt - 1 + (x - bl + 1) / ratio);
            g = pxBottomRight;
            break;
        case pxBottomLeft:
            y = round(bt + 1 + (br - x + 1) / ratio);
            break;
        case pxTopSide:
            x = round(ratio * (y - bb - 1) + br + 1);
            g = pxTopLeft;
            break;
        case pxBottomSide:
            x = round(ratio * (y - bt + 1) + bl - 1);
            g = pxBottomRight;
            break;
        default:
            break;
        }
    }
    const bool right = g == pxTopRight || g == pxBottomRight || g == pxRightSide;
    const bool left = g == pxTopLeft || g == pxBottomLeft || g == pxLeftSide;
    const bool top = g == pxTopLeft || g == pxTopRight || g == pxTopSide;
    const bool bottom = g == pxBottomRight || g == pxBottomLeft || g == pxBottomSide;
    // Right and bottom are exclusive.
    if (right)
        ++x;
    if (bottom)
        ++y;
    int l = rec.BoxLeft, t = rec.BoxTop, r = rec.BoxRight, b = rec.BoxBottom;
    if (right)
        r = x == l ? x + 1 : x;
    if (left)
        l = x == r ? x - 1 : x;
    if (top)
        t = y == b ? y - 1 : y;
    if (bottom)
        b = y == t ? y + 1 : y;
    // An edge dragged past the opposite one turns the grip into its mirror image.
    static constexpr TPxGrip mirrorX[] = {pxNoGrip,    pxTopRight, pxTopLeft, pxBottomLeft, pxBottomRight,
                                          pxRightSide, pxLeftSide, pxTopSide, pxBottomSide};
    static constexpr TPxGrip mirrorY[] = {pxNoGrip,   pxBottomLeft, pxBottomRight, pxTopRight, pxTopLeft,
                                          pxLeftSide, pxRightSide,  pxBottomSide,  pxTopSide};
    if (r < l)
        FDraggedGrip = mirrorX[FDraggedGrip];
    if (b < t)
        FDraggedGrip = mirrorY[FDraggedGrip];
    OrderRect(l, t, r, b);
    const int w = FImage->Width(), h = FImage->Height();
    if (KeepAspect && (l < 0 || t < 0 || r > w || b > h) && r > l && b > t) {
        // Pulled back inside the picture toward the corner that stays, proportions kept.
        const bool movedRight = x >= r, movedBottom = y >= b;
        const double room =
            std::min(double(movedRight ? w - l : r) / (r - l), double(movedBottom ? h - t : b) / (b - t));
        if (room > 0 && room < 1) {
            const int nw = int(std::trunc((r - l) * room)), nh = int(std::trunc((b - t) * room));
            if (movedRight)
                r = l + nw;
            else
                l = r - nw;
            if (movedBottom)
                b = t + nh;
            else
                t = b - nh;
        }
    }
    l = std::clamp(l, 0, w);
    r = std::clamp(r, 0, w);
    t = std::clamp(t, 0, h);
    b = std::clamp(b, 0, h);
    rec.ClearPoints();
    rec.AddPoint(l, t);
    rec.AddPoint(r, t);
    rec.AddPoint(r, b);
    rec.AddPoint(l, b);
    rec.Visible = true;
    FDirty = true;
    Invalidate();
}

void TPxImageView::EndPolygon(bool Add) {
    FRubberBand = false;
    if (!FDrawingPolygon)
        return;
    FSelections[0].RemoveLastPoint();
    if (!(Add && MultiSelect))
        FMask.Clear();
    SelectionChanged();
    FDrawingPolygon = FDrawingLasso = false;
    Update();
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TPxImageView::MagicWand(int X, int Y, bool Add) {
    if (SelectionBase == pxsbClientArea) {
        X = ScreenToBitmapX(X);
        Y = ScreenToBitmapY(Y);
    }
    const int w = FImage->Width(), h = FImage->Height();
    // Only seeds on a pixel of the picture (its width and height themselves are outside).
    if (X < 0 || Y < 0 || X >= w || Y >= h)
        return;
    TPxSelectionRecord &rec = FSelections[0];
    if (MagicWandMode == 1 || MagicWandMode == 2) {
        if (!Add) {
            rec.ClearPoints();
            FMask.Clear();
        }
        if (MagicWandMode == 1)
            FloodFillToMask(*FImage, X, Y, 1, FMask, MagicWandTolerance, MagicWandOption);
        else
            SelectSimilarColors(*FImage, X, Y, 1, FMask, MagicWandTolerance);
        FSelectionPresent = !FMask.IsEmpty();
    } else {
        std::vector<TPoint> contour = TraceContour(*FImage, X, Y, MagicWandOption, MagicWandTolerance);
        if (!contour.empty()) {
            FSelectionPresent = true;
            if (Add && rec.PointCount() > 0) {
                rec.AddSeparator();
            } else {
                rec.ClearPoints();
                FMask.Clear();
            }
            for (const TPoint &p : contour)
                rec.AddPoint(std::clamp(p.x, 0, w), std::clamp(p.y, 0, h));
            if (!Add)
                FMask.Clear();
            SelectionChanged();
        }
    }
    rec.Visible = true;
    FDirty = true;
    Invalidate();
}

void TPxImageView::DrawEllipseTo(int X, int Y, TShiftState Shift) {
    TPxSelectionRecord &rec = FSelections[0];
    if (Shift.Contains(ssShift) && MultiSelect) {
        if (rec.PointCount() != FPointsAtDown)
            rec.TrimLastShape();
        rec.AddSeparator();
    } else {
        rec.ClearPoints();
    }
    int horizontal = std::abs(FDragStart.x - X), vertical = std::abs(FDragStart.y - Y);
    if (FSelectionAspect == 0) {
        // Fixed size: the ellipse of the fixed box, centred on the point.
        FDragStart = {X, Y};
        horizontal = int(std::nearbyint(FFixedSelectionWidth * FZoomFactor)) / 2;
        vertical = int(std::nearbyint(FFixedSelectionHeight * FZoomFactor)) / 2;
    } else if ((Shift.Contains(ssAlt) || ConstrainShapes) && FSelectionAspect == -1) {
        horizontal = vertical = std::max(horizontal, vertical);
    } else if (FSelectionAspect > 0) {
        horizontal = std::max(horizontal, vertical);
        vertical = int(std::nearbyint(horizontal * FSelectionAspect));
    }
    const int rx = int(std::trunc(horizontal * FInverseZoom)), ry = int(std::trunc(vertical * FInverseZoom));
    const int n = std::max(50, int(std::trunc(std::min(rx, ry) * 2 * M_PI)));
    const int cx = ScreenToBitmapX(FDragStart.x), cy = ScreenToBitmapY(FDragStart.y);
    const int w = FImage->Width(), h = FImage->Height();
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * M_PI / n * i;
        rec.AddPoint(std::clamp(cx + int(std::nearbyint(std::cos(angle) * rx)), 0, w),
                     std::clamp(cy + int(std::nearbyint(std::sin(angle) * ry)), 0, h));
    }
    FSelectionPresent = true;
    rec.Visible = true;
    FDirty = true;
    Invalidate();
}
