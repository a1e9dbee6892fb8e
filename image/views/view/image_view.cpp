// The image view's state, its picture (layer 0) and the zoom/scroll geometry.
#include "image/views/view/image_view.h"

#include "image/views/effects/transition_effects.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/image_proc.h"
#include "image/core/util/utility.h"
#include "image/formats/image_io.h"
#include "platform/graphics/bitmap.h"
#include "platform/system/clipboard_formats.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cmath>

namespace {

// Trunc toward zero and Round halves-to-even, as the geometry names them.
int Trunc(double V) { return int(std::trunc(V)); }
int Round(double V) { return int(std::nearbyint(V)); }

} // namespace

// --- layers --------------------------------------------------------------------------------------

TPxLayer::TPxLayer(TPxBitmap *ABitmap, bool Owns) : Bitmap(ABitmap), OwnsBitmap(Owns) {}

TPxLayer::~TPxLayer() {
    if (OwnsBitmap)
        delete Bitmap;
}

// --- construction ----------------------------------------------------------------------------------

// The vector objects' clipboard format, registered when the program starts.
const unsigned CF_PXVECT = RegisterClipboardFormat("PXIMAGE VECT");

const TMetaClass TPxImageView::StaticClass("TPxImageView", &TPxView::StaticClass, nullptr,
                                           &ComponentFactory<TPxImageView>);

TPxImageView::TPxImageView(TComponent *AOwner)
    : TPxView(AOwner), TDragClient(this), FScrollBars(ssBoth), FChessStyle(bsSolid) {
    ++FCreationLock;
    SetSelf(this);
    FHadOwner = AOwner != nullptr;
    FMask.AllocateMask(0, 0, 1);
    auto *image = new TPxBitmap();
    image->SetLocation(pxMemory);
    image->Allocate(0, 0, px24RGB);
    FLayers.push_back(std::make_unique<TPxLayer>(image, true));
    FImage = image;
    FLegacyBitmapOn = false;
    SetBounds(Left(), Top(), 105, 105);
    FDpiX = FDpiY = 300;
    SetViewCursor(pxcDefault);
    FDelayTimer = std::make_unique<TTimer>(nullptr);
    FDelayTimer->SetEnabled(false);
    FDelayTimer->SetInterval(210);
    FDelayTimer->OnTimer = [this](TObject *) { DelayTick(); };
    FTransition = std::make_unique<TPxTransitionEffects>(
        this, TPxTransitionEffects::WindowLink(
                  this, [this] { return Background(); }, [this] { LockUpdate(); }, [this] { UnlockUpdateNoRefresh(); },
                  [this] { Update(); }));
    --FCreationLock;
    Update();
}

TPxImageView::~TPxImageView() {
    // The engine's timer and callbacks reach into the view: it goes first.
    FTransition.reset();
    NotifyDestroying(this);
    SetNavigator(nullptr);
    FDelayTimer.reset();
    delete FIO;
    FIO = nullptr;
    delete FProc;
    FProc = nullptr;
}

// --- image ------------------------------------------------------------------------------------------

TPxImageIO *TPxImageView::GetIO() {
    if (!FIO) {
        FIO = new TPxImageIO(nullptr);
        FIO->SetAttachedPxImage(this);
        FIO->OnProgress = FOnProgress;
    }
    return FIO;
}

void TPxImageView::SetOnProgress(std::function<void(TObject *Sender, int Percent)> Value) {
    FOnProgress = std::move(Value);
    if (FIO)
        FIO->OnProgress = FOnProgress;
    if (FProc)
        FProc->OnProgress = FOnProgress;
}

TPxBitmap *TPxImageView::GetAlphaChannel() { return FImage->AlphaChannel(); }

bool TPxImageView::HasAlphaChannel() { return FImage->HasAlphaChannel(); }

void TPxImageView::MergeAlphaWithBackground(bool Merge) {
    if (Merge && FImage->PixelFormat() == px24RGB && FImage->HasAlphaChannel()) {
        TRGB b = TColorToRGB(FBackground);
        TPxBitmap *alpha = FImage->AlphaChannel();
        for (int y = 0; y < FImage->Height(); ++y) {
            auto *row = static_cast<TRGB *>(FImage->ScanLine(y));
            auto *a = static_cast<const uint8_t *>(alpha->ScanLine(y));
            for (int x = 0; x < FImage->Width(); ++x) {
                int64_t k = int64_t(a[x]) * 1024;
                row[x].r = uint8_t(b.r + (int64_t(row[x].r) - b.r) * k / 262144);
                row[x].g = uint8_t(b.g + (int64_t(row[x].g) - b.g) * k / 262144);
                row[x].b = uint8_t(b.b + (int64_t(row[x].b) - b.b) * k / 262144);
            }
        }
    }
    FImage->RemoveAlphaChannel();
}

void TPxImageView::SetLegacyBitmap(bool Value) {
    if (Value == FLegacyBitmapOn)
        return;
    if (Value) {
        FImage->SetLocation(pxTBitmap);
        FImage->SetTBitmapNotOwned(false);
        FLegacyBitmap = FImage->AsTBitmap();
    } else {
        FImage->SetLocation(pxMemory);
        FLegacyBitmap = nullptr;
    }
    FLegacyBitmapOn = Value;
    NotifyAttached();
    Update();
}

void TPxImageView::ImageChange() {
    if (OnImageChange)
        OnImageChange(this);
}

void TPxImageView::Clear() {
    FImage->Fill(double(ColorToRGB(FBackground)));
    MergeAlphaWithBackground(false);
    Update();
}

void TPxImageView::StopTransitionAndUpdate() {
    FTransition->Stop();
    Update();
}

void TPxImageView::Blank() {
    FTransition->Stop();
    FImage->SetWidth(1);
    FImage->SetHeight(1);
    Clear();
}

bool TPxImageView::IsEmpty() { return FImage->Width() <= 1 && FImage->Height() <= 1; }

void TPxImageView::Assign(const TPersistent *Source) {
    if (!Source) {
        Clear();
        return;
    }
    if (auto *view = dynamic_cast<TPxImageView *>(const_cast<TPersistent *>(Source))) {
        FImage->Assign(view->GetImageBitmap());
        TPxView::SetBackground(view->Background());
        SetDpi(view->DpiX(), view->DpiY());
    } else if (auto *bitmap = dynamic_cast<TBitmap *>(const_cast<TPersistent *>(Source))) {
        FImage->LoadFromTBitmap(bitmap);
        if (FImage->PixelFormat() != px1g && FImage->PixelFormat() != px24RGB)
            FImage->ConvertTo(px24RGB);
    } else {
        return;
    }
    Update();
    ImageChange();
}

void TPxImageView::SetCurrentLayer(int Index) {
    if (Index < 0 || Index >= LayerCount() || Index == FCurrentLayer)
        return;
    FLayers[size_t(FCurrentLayer)]->Bitmap = FImage;
    FCurrentLayer = Index;
    FImage = FLayers[size_t(Index)]->Bitmap;
    FLegacyBitmap = FImage->Location() == pxTBitmap ? FImage->AsTBitmap() : nullptr;
    NotifyAttached();
    LayerNotify(Index, pxlSelected);
    Update();
}

int TPxImageView::AddLayer(TPxBitmap &Picture) {
    auto *copy = new TPxBitmap();
    copy->SetLocation(pxMemory);
    copy->Assign(&Picture);
    auto layer = std::make_unique<TPxLayer>(copy, true);
    layer->Locked = false;
    layer->VisibleBox = true;
    FLayers.push_back(std::move(layer));
    Update();
    return LayerCount() - 1;
}

void TPxImageView::LayerNotify(int Layer, TPxLayerEvent Event) {
    if (OnLayerNotify)
        OnLayerNotify(this, Layer, Event);
}

void TPxImageView::SyncLayers() {
    FLayers[size_t(FCurrentLayer)]->Bitmap = FImage;
    FBitmapWidth = FLayers[0]->Bitmap->Width();
    FBitmapHeight = FLayers[0]->Bitmap->Height();
    // Layers that keep their own place and size leave the first layer's size to the view.
    if (FLayers.size() < 2 || !LayersSameSize)
        return;
    for (auto &layer : FLayers) {
        FBitmapWidth = std::max(FBitmapWidth, layer->Bitmap->Width());
        FBitmapHeight = std::max(FBitmapHeight, layer->Bitmap->Height());
    }
    double fill = double(ColorToRGB(FBackground));
    for (auto &layer : FLayers) {
        TPxBitmap *b = layer->Bitmap;
        if (b->Width() != FBitmapWidth || b->Height() != FBitmapHeight)
            b->Resize(FBitmapWidth, FBitmapHeight, fill, 0, 0, 0);
    }
}

void TPxImageView::SetBackground(TColor Value) {
    TPxView::SetBackground(Value);
    FDirty = true;
    Update();
    ImageChange();
}

// --- geometry ---------------------------------------------------------------------------------------

bool TPxImageView::HasParentWindow() const { return Parent() != nullptr || ParentWindow() != nullptr; }

int TPxImageView::GetViewWidth() const { return HasParentWindow() ? ClientWidth() : 50; }

int TPxImageView::GetViewHeight() const { return HasParentWindow() ? ClientHeight() : 50; }

void TPxImageView::ViewChange(int Kind) {
    if (OnViewChange)
        OnViewChange(this, Kind);
    RefreshNavigator();
}

void TPxImageView::GetMaxViewXY(int &MaxX, int &MaxY) {
    int cw = GetViewWidth(), ch = GetViewHeight();
    int64_t w = int64_t(FBitmapWidth * FZoomFactor);
    int64_t h = int64_t(FBitmapHeight * FZoomFactor);
    if (w > cw + 10 || h > ch + 10) {
        w = int64_t((FBitmapWidth + FMaxOriginMargin) * FZoomFactor);
        h = int64_t((FBitmapHeight + FMaxOriginMargin) * FZoomFactor);
    }
    MaxX = MaxY = 0;
    if (w <= 0 || h <= 0)
        return;
    MaxX = int(w - cw);
    MaxY = int(h - ch);
    if (MaxX < 0 || ScreenToBitmapX(MaxX) == 0)
        MaxX = 0;
    if (MaxY < 0 || ScreenToBitmapY(MaxY) == 0)
        MaxY = 0;
    if (w <= Width() && h <= Height())
        MaxX = MaxY = 0;
}

void TPxImageView::SetDelayCounters(double ZoomForTest) {
    if (DelayZoomFilter && FZoomFilter != rfNone && ZoomForTest != 100)
        FFilterDelay = 4;
    FOutlineDelay = 2;
    if ((FFilterDelay > 0 || FOutlineDelay > 0) && HasParentWindow())
        FDelayTimer->SetEnabled(true);
}

void TPxImageView::DelayTick() {
    if (FSelectionPresent && FSelections[0].Animated && !FDrawingRect) {
        FAntsPhase = (FAntsPhase + 1) % 10;
        Invalidate();
    }
    if (FOutlineDelay > 0 && --FOutlineDelay == 0 && FSelectionPresent)
        Invalidate();
    if (FFilterDelay > 0 && --FFilterDelay == 0)
        Update();
    if (FFilterDelay <= 0 && FOutlineDelay <= 0 && !(FSelectionPresent && FSelections[0].Animated))
        FDelayTimer->SetEnabled(false);
}

void TPxImageView::SetViewXY(int X, int Y) {
    if (X == FViewX && Y == FViewY)
        return;
    int maxX, maxY;
    GetMaxViewXY(maxX, maxY);
    X = X > maxX ? maxX : std::max(X, 0);
    Y = Y > maxY ? maxY : std::max(Y, 0);
    if (X == FViewX && Y == FViewY)
        return;
    FViewX = X;
    FViewY = Y;
    // The table windows follow the origin at once, so conversions are right before the next paint.
    ComputeVisibleArea();
    BuildZoomTables();
    SetDelayCounters(FZoom);
    FDirty = FFullRepaint = true;
    Invalidate();
    ViewChange(0);
    if (HandleAllocated()) {
        if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
            SetScrollPos(Handle(), SB_HORZ, Trunc(FViewX / FHorzDivisor), true);
        if (FScrollBars == ssVertical || FScrollBars == ssBoth)
            SetScrollPos(Handle(), SB_VERT, Trunc(FViewY / FVertDivisor), true);
    }
}

void TPxImageView::SetViewX(int X) { SetViewXY(X, FViewY); }
void TPxImageView::SetViewY(int Y) { SetViewXY(FViewX, Y); }

void TPxImageView::ScrollCommand(bool Horizontal, int Command, int Value) {
    const TPxScrollBarParams &p = Horizontal ? HorzScrollBarParams : VertScrollBarParams;
    int client = Horizontal ? GetViewWidth() : GetViewHeight();
    int origin = Horizontal ? FViewX : FViewY;
    int unit = std::max(Trunc(FZoomFactor), 1);
    int maxX, maxY;
    int v = origin;
    switch (Command) {
    case 0:
        v = Value;
        break;
    case 1:
        GetMaxViewXY(maxX, maxY);
        v = Horizontal ? maxX : maxY;
        break;
    case 2:
        v = 0;
        break;
    case 3:
        v = origin + (p.LineStep == -1 ? unit : unit * p.LineStep);
        break;
    case 4:
        v = origin - (p.LineStep == -1 ? unit : unit * p.LineStep);
        break;
    case 5:
        v = origin + (p.PageStep == -1 ? client : unit * p.PageStep);
        break;
    case 6:
        v = origin - (p.PageStep == -1 ? client : unit * p.PageStep);
        break;
    }
    if (Horizontal)
        SetViewX(v);
    else
        SetViewY(v);
}

bool TPxImageView::ZoomAllowed(double Value) const {
    if (!(Value > 0) || !std::isfinite(Value))
        return false;
    // Bounded zoom: the tables grow with the zoomed size.
    double f = Value / 100;
    return double(FBitmapWidth) * f <= double(MaxZoomedSide) && double(FBitmapHeight) * f <= double(MaxZoomedSide);
}

void TPxImageView::ApplyZoom(double Value) {
    double f = Value / 100;
    int cx = GetViewWidth() / 2, cy = GetViewHeight() / 2;
    int bx = Round((cx + FViewX - FOffsetX) * FInverseZoom);
    int by = Round((cy + FViewY - FOffsetY) * FInverseZoom);
    int nx = Trunc(bx * f - cx), ny = Trunc(by * f - cy);
    // The maximum of the new zoom, so that the centre is kept also when zooming into a picture that
    // fitted the view before.
    double oldZoom = FZoom, oldFactor = FZoomFactor, oldInverse = FInverseZoom;
    FZoom = Value;
    FZoomFactor = f;
    FInverseZoom = 100 / Value;
    int maxX, maxY;
    FTableKey = {};
    ComputeExtents();
    ComputeVisibleArea();
    BuildZoomTables();
    GetMaxViewXY(maxX, maxY);
    (void)oldZoom;
    (void)oldFactor;
    (void)oldInverse;
    FViewX = nx > maxX ? maxX : std::max(nx, 0);
    FViewY = ny > maxY ? maxY : std::max(ny, 0);
}

void TPxImageView::SetZoom(double Value) {
    if (Value <= 0 || Value == FZoom || !ZoomAllowed(Value))
        return;
    SetDelayCounters(FZoom);
    LockUpdate();
    ApplyZoom(Value);
    Update();
    ComputeVisibleArea();
    BuildZoomTables();
    UnlockUpdateNoRefresh();
    Invalidate();
    ViewChange(1);
}

void TPxImageView::ZoomAt(int X, int Y, bool Centre, double Value) {
    if (!ZoomAllowed(Value))
        return;
    LockUpdate();
    int bx = ScreenToBitmapX(X), by = ScreenToBitmapY(Y);
    SetZoom(Value);
    double f = FZoom / 100;
    int nx, ny;
    if (Centre) {
        nx = Trunc(bx * f - GetViewWidth() / 2);
        ny = Trunc(by * f - GetViewHeight() / 2);
    } else {
        nx = Trunc(bx * f - X + f);
        ny = Trunc(by * f - Y + f);
    }
    SetViewXY(nx, ny);
    UnlockUpdate();
    ComputeVisibleArea();
    BuildZoomTables();
    ViewChange(1);
}

double TPxImageView::GetOptimalZoom() {
    int mx = 0, my = 0;
    if (FBackgroundStyle == pxbsCropped) {
        mx = GetSystemMetrics(SM_CXEDGE);
        my = GetSystemMetrics(SM_CYEDGE);
    } else if (FBackgroundStyle == pxbsCropShadow) {
        mx = my = 5;
    } else if (SingleBorder()) {
        mx = GetSystemMetrics(Ctl3D() ? SM_CXEDGE : SM_CXBORDER);
        my = GetSystemMetrics(Ctl3D() ? SM_CYEDGE : SM_CYBORDER);
    }
    return std::min((Height() - 2.0 * my) / (FBitmapHeight / 100.0), (Width() - 2.0 * mx) / (FBitmapWidth / 100.0));
}

double TPxImageView::FitZoom(int W, int H, bool Shrink, bool Stretch, int AvailHeight, int AvailWidth) {
    if (AvailWidth <= 0 || AvailHeight <= 0 || W == 0 || H == 0)
        return 100;
    bool flag;
    if (double(W) / AvailWidth > double(H) / AvailHeight)
        flag = AvailWidth < W ? Shrink : Stretch;
    else
        flag = AvailHeight < H ? Shrink : Stretch;
    if (!flag)
        return 100;
    double z = GetOptimalZoom();
    return std::isfinite(z) ? z : 100;
}

void TPxImageView::Fit() {
    if (HandleAllocated()) {
        if (FHorzBarShown)
            ShowScrollBarEx(Handle(), SB_HORZ, false, FFlatScrollBars);
        if (FVertBarShown)
            ShowScrollBarEx(Handle(), SB_VERT, false, FFlatScrollBars);
    }
    FHorzBarShown = FVertBarShown = false;
    if (FBitmapWidth != 0 && FBitmapHeight != 0)
        SetZoom(GetOptimalZoom());
}

int TPxImageView::UnlockUpdate() {
    if (FUpdateLock > 0)
        --FUpdateLock;
    if (FUpdateLock == 0)
        Update();
    return FUpdateLock;
}

int TPxImageView::UnlockUpdateNoRefresh() {
    if (FUpdateLock > 0)
        --FUpdateLock;
    return FUpdateLock;
}

void TPxImageView::SetCenter(bool Value) {
    if (Value == FCenter)
        return;
    FCenter = Value;
    Update();
}

void TPxImageView::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    if (HandleAllocated()) {
        if (Value != ssVertical && Value != ssBoth)
            ShowScrollBarEx(Handle(), SB_VERT, false, FFlatScrollBars);
        if (Value != ssHorizontal && Value != ssBoth)
            ShowScrollBarEx(Handle(), SB_HORZ, false, FFlatScrollBars);
    }
    Update();
}

void TPxImageView::SetFlatScrollBars(bool Value) {
    if (Value == FFlatScrollBars)
        return;
    FFlatScrollBars = Value;
    if (Value)
        ResetFlatScrollBars();
}

void TPxImageView::ComputeExtents() {
    int cw = GetViewWidth(), ch = GetViewHeight();
    FZoomedWidth = Round(FBitmapWidth * FZoomFactor);
    FZoomedHeight = Round(FZoomFactor * FBitmapHeight);
    FOffsetX = FOffsetY = 0;
    FExtentX = std::min(FZoomedWidth, cw);
    FExtentY = std::min(FZoomedHeight, ch);
    if (FCenter) {
        if (FExtentX < cw)
            FOffsetX = (cw - FExtentX) / 2;
        if (FExtentY < ch)
            FOffsetY = (ch - FExtentY) / 2;
    }
}

void TPxImageView::ComputeVisibleArea() {
    FFirstCol = FColCount = FFirstRow = FRowCount = 0;
    if (FZoomedWidth != 0) {
        double rx = double(FBitmapWidth) / FZoomedWidth;
        FFirstCol = Round(SnapX(FViewX) * rx);
        FColCount = Round(FExtentX * rx);
        if (FFirstCol + FColCount > FBitmapWidth)
            --FColCount;
    }
    if (FZoomedHeight != 0) {
        double ry = double(FBitmapHeight) / FZoomedHeight;
        FFirstRow = Round(SnapY(FViewY) * ry);
        FRowCount = Round(FExtentY * ry);
        if (FFirstRow + FRowCount > FBitmapHeight)
            --FRowCount;
    }
    if (FZoom <= 100) {
        FVisibleWidth = FExtentX;
        FVisibleHeight = FExtentY;
        return;
    }
    FVisibleWidth = Trunc(FColCount * FZoomFactor);
    if (FVisibleWidth < FExtentX && FFirstCol + FColCount + 1 <= FBitmapWidth) {
        ++FColCount;
        FVisibleWidth = Trunc(FColCount * FZoomFactor);
    }
    FVisibleHeight = Trunc(FRowCount * FZoomFactor);
    if (FVisibleHeight < FExtentY && FFirstRow + FRowCount + 1 <= FBitmapHeight) {
        ++FRowCount;
        FVisibleHeight = Trunc(FRowCount * FZoomFactor);
    }
}

namespace {

// One axis of the tables: zoomed position -> bitmap index and back.
void BuildAxis(int Zoomed, int Visible, int BitmapSize, double Zoom, double Factor, double Inverse,
               std::vector<int> &ScreenToBitmap, std::vector<int> &BitmapToScreen) {
    int n = Zoomed + Visible + 1;
    int m = Trunc(n * Inverse) + 1;
    ScreenToBitmap.assign(size_t(n) + 1, 0);
    BitmapToScreen.assign(size_t(m) + 1, 0);
    int last = std::max(BitmapSize - 1, 0);
    if (Zoom > 100) {
        for (int j = n - 1; j >= 0; --j) {
            int c = Trunc(j * Inverse);
            if (c <= m)
                BitmapToScreen[size_t(c)] = j;
            ScreenToBitmap[size_t(j)] = std::min(c, last);
        }
    } else {
        for (int k = m - 1; k >= 0; --k) {
            int x = Trunc(k * Factor);
            BitmapToScreen[size_t(k)] = x;
            if (x <= n)
                ScreenToBitmap[size_t(x)] = std::min(k, last);
        }
    }
}

} // namespace

void TPxImageView::BuildZoomTables() {
    TTableKey key{FZoom, FVisibleWidth, FVisibleHeight, FBitmapWidth, FBitmapHeight};
    if (!(key == FTableKey)) {
        FScreenToBitmapCols.clear();
        FScreenToBitmapRows.clear();
        FBitmapToScreenCols.clear();
        FBitmapToScreenRows.clear();
        FS2BColWindow = FS2BRowWindow = FB2SColWindow = FB2SRowWindow = 0;
        FScreenColCount = FScreenRowCount = FBitmapColCount = FBitmapRowCount = 0;
        FTableKey = key;
        if (FVisibleWidth == 0 || FVisibleHeight == 0 || FBitmapWidth == 0 || FBitmapHeight == 0)
            return;
        ++FTableBuilds;
        FScreenColCount = FVisibleWidth;
        FScreenRowCount = FVisibleHeight;
        FBitmapColCount = Trunc(FVisibleWidth * FInverseZoom);
        FBitmapRowCount = Trunc(FVisibleHeight * FInverseZoom);
        BuildAxis(FZoomedWidth, FVisibleWidth, FBitmapWidth, FZoom, FZoomFactor, FInverseZoom, FScreenToBitmapCols,
                  FBitmapToScreenCols);
        BuildAxis(FZoomedHeight, FVisibleHeight, FBitmapHeight, FZoom, FZoomFactor, FInverseZoom, FScreenToBitmapRows,
                  FBitmapToScreenRows);
    }
    if (FScreenToBitmapCols.empty())
        return;
    int sx = std::clamp(SnapX(FViewX), 0, int(FScreenToBitmapCols.size()) - 1);
    int sy = std::clamp(SnapY(FViewY), 0, int(FScreenToBitmapRows.size()) - 1);
    FS2BColWindow = sx;
    FS2BRowWindow = sy;
    int c = std::max(0, FScreenToBitmapCols[size_t(sx)] - FFirstCol);
    int r = std::max(0, FScreenToBitmapRows[size_t(sy)] - FFirstRow);
    FB2SColWindow = std::min(c, int(FBitmapToScreenCols.size()) - 1);
    FB2SRowWindow = std::min(r, int(FBitmapToScreenRows.size()) - 1);
}

int TPxImageView::SnapX(int V) const {
    if (V < 0)
        return 0;
    if (V < FZoomedWidth && !FScreenToBitmapCols.empty() && size_t(V) < FScreenToBitmapCols.size()) {
        size_t c = size_t(FScreenToBitmapCols[size_t(V)]);
        if (c < FBitmapToScreenCols.size())
            return FBitmapToScreenCols[c];
    }
    return V;
}

int TPxImageView::SnapY(int V) const {
    if (V < 0)
        return 0;
    if (V < FZoomedHeight && !FScreenToBitmapRows.empty() && size_t(V) < FScreenToBitmapRows.size()) {
        size_t r = size_t(FScreenToBitmapRows[size_t(V)]);
        if (r < FBitmapToScreenRows.size())
            return FBitmapToScreenRows[r];
    }
    return V;
}

int TPxImageView::ScreenToBitmapX(int X) const {
    int d = X - FOffsetX;
    if (d >= 0 && d < FScreenColCount && size_t(FS2BColWindow + d) < FScreenToBitmapCols.size())
        return FScreenToBitmapCols[size_t(FS2BColWindow + d)];
    return Trunc(d * FInverseZoom + FFirstCol);
}

int TPxImageView::ScreenToBitmapY(int Y) const {
    int d = Y - FOffsetY;
    if (d >= 0 && d < FScreenRowCount && size_t(FS2BRowWindow + d) < FScreenToBitmapRows.size())
        return FScreenToBitmapRows[size_t(FS2BRowWindow + d)];
    return Trunc(d * FInverseZoom + FFirstRow);
}

int TPxImageView::BitmapToScreenX(int Col) const {
    int d = Col - FFirstCol;
    if (d >= 0 && d < FBitmapColCount && size_t(FB2SColWindow + d) < FBitmapToScreenCols.size())
        return FBitmapToScreenCols[size_t(FB2SColWindow + d)] + FOffsetX;
    int s = SnapX(FViewX);
    int t = Round(-s * FInverseZoom) + Col;
    return Round(t * FZoomFactor + FOffsetX);
}

int TPxImageView::BitmapToScreenY(int Row) const {
    int d = Row - FFirstRow;
    if (d >= 0 && d < FBitmapRowCount && size_t(FB2SRowWindow + d) < FBitmapToScreenRows.size())
        return FBitmapToScreenRows[size_t(FB2SRowWindow + d)] + FOffsetY;
    int s = SnapY(FViewY);
    int t = Round(-s * FInverseZoom) + Row;
    return Round(t * FZoomFactor + FOffsetY);
}

void TPxImageView::UpdateScrollBars(int MaxX, int MaxY) {
    HWND h = Handle();
    auto one = [&](int Bar, int Max, int Client, int Origin, bool &Shown, double &Divisor) {
        if (Max < 1) {
            if (ScrollBarsAlwaysVisible) {
                Shown = true;
                EnableScrollBarEx(h, Bar, ESB_DISABLE_BOTH, FFlatScrollBars);
                ShowScrollBarEx(h, Bar, true, FFlatScrollBars);
            } else if (Shown) {
                ShowScrollBarEx(h, Bar, false, FFlatScrollBars);
                Shown = false;
            }
            return;
        }
        Shown = true;
        Divisor = (Client + Max) / 65536.0;
        SetScrollRangeEx(h, Bar, 0, 65535, false, FFlatScrollBars);
        SCROLLINFO si;
        si.fMask = SIF_PAGE;
        si.nPage = unsigned(Trunc(Client / Divisor));
        SetScrollInfoEx(h, Bar, si, false, FFlatScrollBars);
        SetScrollPosEx(h, Bar, Trunc(Origin / Divisor), false, FFlatScrollBars);
        EnableScrollBarEx(h, Bar, ESB_ENABLE_BOTH, FFlatScrollBars);
        ShowScrollBarEx(h, Bar, true, FFlatScrollBars);
    };
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
        one(SB_HORZ, MaxX, GetViewWidth(), FViewX, FHorzBarShown, FHorzDivisor);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        one(SB_VERT, MaxY, GetViewHeight(), FViewY, FVertBarShown, FVertDivisor);
}

void TPxImageView::Update() {
    if (FCreationLock > 0)
        return;
    // A bar that appears or vanishes changes the client size, which calls for one more pass; two
    // are enough, as the second sees the bars as they stay.
    for (int pass = 0; pass < 3; ++pass) {
        SyncLayers();
        if ((AutoStretch || AutoShrink || AutoFit) && FBitmapWidth != 0 && FBitmapHeight != 0) {
            int mx, my;
            if (FBackgroundStyle == pxbsCropped) {
                mx = GetSystemMetrics(SM_CXEDGE);
                my = GetSystemMetrics(SM_CYEDGE);
            } else if (FBackgroundStyle == pxbsCropShadow) {
                mx = my = 5;
            } else {
                mx = (Width() - ClientWidth()) / 2;
                my = (Height() - ClientHeight()) / 2;
            }
            double z = 100;
            if (FBitmapWidth > 1 || FBitmapHeight > 1)
                z = FitZoom(FBitmapWidth, FBitmapHeight, AutoShrink || AutoFit, AutoStretch || AutoFit,
                            GetViewHeight() - 2 * my, GetViewWidth() - 2 * mx);
            if (z < 1)
                z = 1;
            if (ZoomAllowed(z)) {
                FZoom = z;
                FZoomFactor = z / 100;
                FInverseZoom = 100 / z;
            }
            ComputeExtents();
            ComputeVisibleArea();
            BuildZoomTables();
            ViewChange(1);
            FFilterDelay = FOutlineDelay = 0;
        }
        if (FImage->Width() != FLastImageWidth || FImage->Height() != FLastImageHeight) {
            FLastImageWidth = FImage->Width();
            FLastImageHeight = FImage->Height();
            // A selection belongs to one picture size.
            FSelectionPresent = false;
            FSelections[0].ClearPoints();
            FMask.AllocateMask(FImage->Width(), FImage->Height(), 1);
            if (FImage->HasAlphaChannel()) {
                TPxBitmap *alpha = FImage->AlphaChannel();
                if (alpha->Width() != FImage->Width() || alpha->Height() != FImage->Height()) {
                    alpha->Allocate(FImage->Width(), FImage->Height(), px8g);
                    alpha->Fill(255);
                }
            }
        }
        int cw = GetViewWidth(), ch = GetViewHeight();
        ComputeExtents();
        int maxX, maxY;
        GetMaxViewXY(maxX, maxY);
        bool moved = false;
        if (FViewX > maxX) {
            FViewX = maxX;
            moved = true;
        }
        if (FViewY > maxY) {
            FViewY = maxY;
            moved = true;
        }
        if (moved)
            ViewChange(0);
        if (HasParentWindow() && HandleAllocated()) {
            try {
                UpdateScrollBars(maxX, maxY);
            } catch (const Exception &) {
                // A bar that cannot be set leaves the view usable.
            }
        }
        if (GetViewWidth() == cw && GetViewHeight() == ch)
            break;
    }
    ComputeExtents();
    ComputeVisibleArea();
    BuildZoomTables();
    FDirty = FFullRepaint = true;
    if (HasParentWindow())
        Invalidate();
    RefreshNavigator();
}

void TPxImageView::Resize() {
    TPxView::Resize();
    if (FTransition && FTransition->Running())
        FTransition->Stop();
    Update();
}
