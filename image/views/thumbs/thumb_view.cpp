#include "image/views/thumbs/thumb_view.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/image_proc.h"
#include "image/core/proc/render.h"
#include "image/core/proc/resample.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/utility.h"
#include "image/formats/image_io.h"
#include "image/formats/multi_image.h"
#include "image/views/effects/transition_effects.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const TMetaClass TPxImageMView::StaticClass("TPxImageMView", &TPxView::StaticClass, nullptr,
                                            &ComponentFactory<TPxImageMView>);

TPxImageMView::TPxImageMView(TComponent *AOwner) : TPxView(AOwner) {
    SetSelf(this);
    SetTabStop(true);
    SetBounds(Left(), Top(), 180, 90);
    FStore = std::make_unique<TPxVirtualImageList>();
    FStore->MappedLimit = FImageCacheSize;
    FDrawCache = std::make_unique<TPxVirtualImageList>();
    FTransition = std::make_unique<TPxTransitionEffects>(this, TPxTransitionEffects::WindowLink(
                                                                   this, [this] { return Background(); },
                                                                   [this] { LockUpdate(); },
                                                                   [this] { UnlockUpdateEx(); }, [this] { Update(); }));
}

TPxImageMView::~TPxImageMView() {
    // The processing component detaches itself from the view: while the view is whole.
    FProc.reset();
    // The engine's timer and callbacks reach into the view: it goes first.
    FTransition.reset();
    NotifyDestroying(this);
    FDestroying = true;
    // Every worker is joined before the items it was loading for go away.
    FLoader.reset();
    if (FTimerSet && HandleAllocated())
        KillTimer(Handle(), 1);
    // The component follows the view: it goes first, while the items still exist.
    FMIO.reset();
    ReturnBorrowed(false);
    FItems.clear();
    // Closing the stores deletes their temporary files.
    FDrawCache.reset();
    FStore.reset();
}

void TPxImageMView::NotifyAttached() {
    TPxView::NotifyAttached();
    FLastChange = icNone;
}

void TPxImageMView::SetBackground(TColor Value) {
    TPxView::SetBackground(Value);
    Update();
}

TPxBitmap *TPxImageMView::GetImageBitmap() {
    if (!Valid(FSelected) || !FItems[size_t(FSelected)]->Image)
        return nullptr;
    TItem &item = *FItems[size_t(FSelected)];
    if (FSelectedBitmap.Image != item.Image) {
        ForgetBorrowed(FSelectedBitmap.Image);
        FSelectedBitmap = {item.Image, Borrow(item)};
    }
    return FSelectedBitmap.Bitmap;
}

// --- image store --------------------------------------------------------------------------------

TPxBitmap *TPxImageMView::Borrow(TItem &Item) {
    TPxBitmap *b = FStore->GetBitmap(Item.Image);
    if (!Item.Palette.empty() && b->PixelFormat() == px8p && b->Palette())
        std::copy_n(Item.Palette.begin(), std::min<size_t>(Item.Palette.size(), size_t(b->PaletteCount())),
                    b->Palette());
    return b;
}

void TPxImageMView::ReturnBorrowed(bool Changed) {
    for (TBorrowed *b : {&FSelectedBitmap, &FItemBitmap}) {
        if (b->Bitmap && FStore)
            FStore->ReleaseBitmap(b->Bitmap, Changed);
        *b = {};
    }
}

void TPxImageMView::ForgetBorrowed(const TPxImageRecord *Image) {
    if (!Image)
        return;
    for (TBorrowed *b : {&FSelectedBitmap, &FItemBitmap})
        if (b->Image == Image) {
            FStore->ReleaseBitmap(b->Bitmap, false);
            *b = {};
        }
}

void TPxImageMView::ReturnSelectedBitmap() {
    if (FSelectedBitmap.Bitmap)
        FStore->ReleaseBitmap(FSelectedBitmap.Bitmap, true);
    FSelectedBitmap = {};
}

void TPxImageMView::DropCache(TItem &Item) {
    if (Item.Cache)
        FDrawCache->Delete(Item.Cache);
    Item.Cache = nullptr;
}

void TPxImageMView::DeleteStored(TItem &Item) {
    DropCache(Item);
    if (Item.Image) {
        ForgetBorrowed(Item.Image);
        FStore->Delete(Item.Image);
    }
    Item.Image = nullptr;
    Item.Palette.clear();
}

void TPxImageMView::SetImageCacheSize(int Value) {
    FImageCacheSize = std::max(Value, 1);
    FStore->MappedLimit = FImageCacheSize;
}

void TPxImageMView::ReserveImageSpace(int Width, int Height, int BitCount, int Count) {
    if (Width <= 0 || Height <= 0 || Count <= 0 || BitCount <= 0)
        return;
    try {
        // The file is sparse until written, but the sum must still lie where the store can address it.
        pximage::CheckedProduct(Count, pximage::CheckImageSize(Width, Height, BitCount),
                                pximage::MaxImageBytes - FStore->PlannedSize());
        FStore->AllocateSpace(Width, Height, BitCount, Count);
    } catch (const EPxImageLimit &) {
    }
}

TPxImageMIO *TPxImageMView::GetMIO() {
    if (!FMIO) {
        FMIO = std::make_unique<TPxImageMIO>(nullptr);
        FMIO->SetAttachedMView(this);
        FMIO->OnProgress = FOnProgress;
    }
    return FMIO.get();
}

TPxImageProc *TPxImageMView::GetProc() {
    if (!FProc) {
        FProc = std::make_unique<TPxImageProc>(nullptr);
        FProc->SetAttachedPxImage(this);
        FProc->OnProgress = FOnProgress;
    }
    return FProc.get();
}

void TPxImageMView::SetOnProgress(std::function<void(TObject *Sender, int Percent)> Value) {
    FOnProgress = std::move(Value);
    if (FMIO)
        FMIO->OnProgress = FOnProgress;
    if (FProc)
        FProc->OnProgress = FOnProgress;
}

// --- list ---------------------------------------------------------------------------------------

void TPxImageMView::InsertImage(int Index) {
    if (Index < 0)
        return;
    SetPlaying(false);
    auto item = std::make_unique<TItem>();
    item->Id = FNextId++;
    item->Background = Background();
    for (TText &caption : item->Captions)
        caption.Background = Background();
    Index = std::min(Index, GetImageCount());
    FItems.insert(FItems.begin() + Index, std::move(item));
    // Indices at or after the insertion move up one.
    if (FSelected >= Index)
        ++FSelected;
    for (int &i : FMultiSelected)
        if (i >= Index)
            ++i;
    FLastChange = icInsert;
    FLastChangeIndex = Index;
    NotifyAttached();
    UpdateView();
}

void TPxImageMView::DeleteImage(int Index) {
    if (RemoveImageItem(Index))
        UpdateView();
}

bool TPxImageMView::RemoveImageItem(int Index) {
    SetPlaying(false);
    if (!Valid(Index))
        return false;
    if (FLoader) {
        const uint64_t gone = FItems[size_t(Index)]->Id;
        FLoader->Retain([gone](uint64_t Id) { return Id != gone; });
    }
    const int selected = FSelected;
    Deselect();
    DeleteStored(*FItems[size_t(Index)]);
    FItems.erase(FItems.begin() + Index);
    const int next = SelectionAfterDelete(selected, Index, GetImageCount());
    if (next >= 0)
        SelectItem(next);
    FLastChange = icDelete;
    FLastChangeIndex = Index;
    NotifyAttached();
    return true;
}

void TPxImageMView::SetImageBitmap(int Index, TPxBitmap *Bitmap) {
    if (!Bitmap || !Valid(Index))
        return;
    TItem &item = *FItems[size_t(Index)];
    auto stored = std::make_unique<TPxBitmap>();
    const int w = Bitmap->Width(), h = Bitmap->Height();
    if (StoreType == pxtThumb && w > 0 && h > 0) {
        int tw = 0, th = 0;
        FitSizeInBox(w, h, ThumbWidth(), ThumbHeight(), tw, th);
        if (tw == w && th == h) {
            stored->Assign(Bitmap);
        } else {
            stored->Allocate(tw, th, px24RGB);
            ResampleWithAlpha(*Bitmap, *stored, rfFastLinear, nullptr, nullptr);
        }
    } else {
        stored->Assign(Bitmap);
    }
    TPxImageRecord *record = FStore->AddBitmap(*stored);
    // The old picture goes only once the new one is safely stored.
    DeleteStored(item);
    item.Image = record;
    if (stored->PixelFormat() == px8p && stored->Palette())
        item.Palette.assign(stored->Palette(), stored->Palette() + stored->PaletteCount());
    item.OriginalWidth = w;
    item.OriginalHeight = h;
    if (Index == FSelected)
        NotifyAttached();
    Invalidate();
}

void TPxImageMView::SetImageDelay(int Index, int Milliseconds) {
    if (Valid(Index))
        FItems[size_t(Index)]->Delay = Milliseconds;
}

int TPxImageMView::GetImageDelay(int Index) const { return Valid(Index) ? FItems[size_t(Index)]->Delay : 0; }

void TPxImageMView::SetImageBackground(int Index, TColor Colour) {
    if (!Valid(Index))
        return;
    FItems[size_t(Index)]->Background = Colour;
    DropCache(*FItems[size_t(Index)]);
    UpdateView();
}

TColor TPxImageMView::GetImageBackground(int Index) const {
    return Valid(Index) ? FItems[size_t(Index)]->Background : Background();
}

bool TPxImageMView::LoadImageItem(int Index, const std::string &FileName) {
    if (!Valid(Index))
        return false;
    const bool loaded = LoadFileNow(Index, FileName);
    DropCache(*FItems[size_t(Index)]);
    UpdateView();
    return loaded;
}

void TPxImageMView::SetImageLegacyBitmap(int Index, TBitmap *Bitmap) {
    if (!Bitmap)
        return;
    TPxBitmap wrapped;
    wrapped.WrapTBitmap(Bitmap, false);
    SetImageBitmap(Index, &wrapped);
}

TPxBitmap *TPxImageMView::GetItemBitmap(int Index) {
    if (!Valid(Index))
        return nullptr;
    if (!FItems[size_t(Index)]->Image)
        LoadItemNow(Index);
    if (!Valid(Index) || !FItems[size_t(Index)]->Image)
        return nullptr;
    TItem &item = *FItems[size_t(Index)];
    if (FItemBitmap.Image != item.Image) {
        // The previous one goes back with whatever the caller changed in it.
        if (FItemBitmap.Bitmap) {
            FStore->ReleaseBitmap(FItemBitmap.Bitmap, true);
            for (auto &other : FItems)
                if (other->Image == FItemBitmap.Image)
                    DropCache(*other);
        }
        FItemBitmap = {item.Image, Borrow(item)};
    }
    return FItemBitmap.Bitmap;
}
int TPxImageMView::GetImageOriginalWidth(int Index) const {
    return Valid(Index) ? FItems[size_t(Index)]->OriginalWidth : 0;
}
int TPxImageMView::GetImageOriginalHeight(int Index) const {
    return Valid(Index) ? FItems[size_t(Index)]->OriginalHeight : 0;
}
void TPxImageMView::SetImageOriginalWidth(int Index, int Value) {
    if (Valid(Index) && FItems[size_t(Index)]->Image)
        FItems[size_t(Index)]->OriginalWidth = Value;
}
void TPxImageMView::SetImageOriginalHeight(int Index, int Value) {
    if (Valid(Index) && FItems[size_t(Index)]->Image)
        FItems[size_t(Index)]->OriginalHeight = Value;
}
int TPxImageMView::GetImageRow(int Index) const { return Valid(Index) ? FItems[size_t(Index)]->Cell.Row : 0; }
int TPxImageMView::GetImageColumn(int Index) const { return Valid(Index) ? FItems[size_t(Index)]->Cell.Column : 0; }
TPoint TPxImageMView::GetImagePosition(int Index) const {
    return Valid(Index) ? TPoint{FItems[size_t(Index)]->Cell.Left, FItems[size_t(Index)]->Cell.Top} : TPoint{0, 0};
}
uint64_t TPxImageMView::GetImageId(int Index) const { return Valid(Index) ? FItems[size_t(Index)]->Id : 0; }

int TPxImageMView::IndexOfId(uint64_t Id) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Id == Id)
            return int(i);
    return -1;
}

void TPxImageMView::SetImageTopText(int Index, const std::string &Text) {
    if (Valid(Index))
        FItems[size_t(Index)]->Captions[0].Text = Text;
}
void TPxImageMView::SetImageBottomText(int Index, const std::string &Text) {
    if (Valid(Index))
        FItems[size_t(Index)]->Captions[1].Text = Text;
}
void TPxImageMView::SetImageInfoText(int Index, const std::string &Text) {
    if (Valid(Index))
        FItems[size_t(Index)]->Captions[2].Text = Text;
}

TFont *TPxImageMView::ImageCaptionFont(int Index, int Position) {
    if (!Valid(Index) || Position < 0 || Position > 2)
        return nullptr;
    TText &caption = FItems[size_t(Index)]->Captions[Position];
    if (!caption.Font) {
        caption.Font = std::make_unique<TFont>();
        caption.Font->Assign(Font());
    }
    return caption.Font.get();
}

TColor TPxImageMView::ImageCaptionBackground(int Index, int Position) const {
    if (!Valid(Index) || Position < 0 || Position > 2)
        return clBtnFace;
    return FItems[size_t(Index)]->Captions[Position].Background;
}

void TPxImageMView::SetImageCaptionBackground(int Index, int Position, TColor Value) {
    if (Valid(Index) && Position >= 0 && Position <= 2)
        FItems[size_t(Index)]->Captions[Position].Background = Value;
}

void TPxImageMView::Clear() {
    Deselect();
    CancelLoads();
    ReturnBorrowed(false);
    FItems.clear();
    FMultiSelected.clear();
    FStore = std::make_unique<TPxVirtualImageList>();
    FStore->MappedLimit = FImageCacheSize;
    FDrawCache = std::make_unique<TPxVirtualImageList>();
    UpdateView();
}

int TPxImageMView::UnlockUpdate() {
    FLockCount = std::max(FLockCount - 1, 0);
    if (FLockCount == 0)
        Update();
    return FLockCount;
}

// --- layout and scrolling ------------------------------------------------------------------------

TSize TPxImageMView::ClientSizeNow() const { return {ClientWidth(), ClientHeight()}; }

void TPxImageMView::Layout() {
    FGrid.Single = FDisplayMode == mdSingle;
    FGrid.Layout(GetImageCount(), ClientWidth(), FCells, FExtent);
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->Cell = FCells[i];
}

TPoint TPxImageMView::MaxOrigin() const {
    return {std::max(FExtent.cx - ClientWidth(), 0), std::max(FExtent.cy - ClientHeight(), 0)};
}

void TPxImageMView::DropCaches() {
    for (auto &item : FItems)
        DropCache(*item);
}

void TPxImageMView::UpdateView(bool Drop) {
    if (FLockCount > 0 || FUpdating || FDestroying)
        return;
    FUpdating = true;
    if (Drop)
        DropCaches();
    Layout();
    // Showing or hiding a bar changes the client, which can change the columns: settle in a few passes.
    for (int pass = 0; pass < 9; ++pass) {
        const TSize before = ClientSizeNow();
        Layout();
        const TPoint max = MaxOrigin();
        const int x = std::clamp(FViewX, 0, max.x), y = std::clamp(FViewY, 0, max.y);
        if (x != FViewX || y != FViewY) {
            FViewX = x;
            FViewY = y;
            ViewChange(0);
        }
        UpdateScrollBars();
        const TSize after = ClientSizeNow();
        if (after.cx == before.cx && after.cy == before.cy)
            break;
    }
    NotifyAttached();
    FUpdating = false;
    RequestVisibleLoads();
    Invalidate();
}

void TPxImageMView::UpdateScrollBars() {
    if (!HandleAllocated())
        return;
    const TPoint max = MaxOrigin();
    auto bar = [&](int Bar, bool Wanted, int Client, int Max, int Origin, double &Divisor) {
        if (!Wanted || Max < 1) {
            ShowScrollBarEx(Handle(), Bar, false, FFlatScrollBars);
            return;
        }
        const double divisor = Divisor = (Client + Max - 1) / 65536.0;
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        info.nMin = 0;
        info.nMax = 65535;
        info.nPage = UINT(std::trunc(Client / divisor));
        info.nPos = int(std::trunc(Origin / divisor));
        SetScrollInfoEx(Handle(), Bar, info, true, FFlatScrollBars);
        EnableScrollBarEx(Handle(), Bar, ESB_ENABLE_BOTH, FFlatScrollBars);
        ShowScrollBarEx(Handle(), Bar, true, FFlatScrollBars);
    };
    bar(SB_HORZ, FScrollBars == ssHorizontal || FScrollBars == ssBoth, ClientWidth(), max.x, FViewX, FHorzDivisor);
    bar(SB_VERT, FScrollBars == ssVertical || FScrollBars == ssBoth, ClientHeight(), max.y, FViewY, FVertDivisor);
}

void TPxImageMView::ScrollMessage(bool Horizontal, int Code, unsigned Position) {
    const TPxScrollBarParams &p = Horizontal ? HorzScrollBarParams : VertScrollBarParams;
    const int v = Horizontal ? FViewX : FViewY;
    const int line = p.LineStep >= 0 ? p.LineStep
                     : Horizontal    ? ThumbWidth() + HorizBorder()
                                     : ThumbHeight() + VertBorder();
    const int page = p.PageStep >= 0 ? p.PageStep : Horizontal ? ClientWidth() : ClientHeight();
    int to = v;
    switch (Code) {
    case SB_LINEUP:
        to = v - line;
        break;
    case SB_LINEDOWN:
        to = v + line;
        break;
    case SB_PAGEUP:
        to = v - page;
        break;
    case SB_PAGEDOWN:
        to = v + page;
        break;
    case SB_THUMBTRACK:
        if (!p.Tracking)
            break;
        [[fallthrough]];
    case SB_THUMBPOSITION:
        to = int(std::trunc(Position * (Horizontal ? FHorzDivisor : FVertDivisor)));
        break;
    case SB_TOP:
        to = 0;
        break;
    case SB_BOTTOM:
        to = Horizontal ? MaxOrigin().x : MaxOrigin().y;
        break;
    default:
        break;
    }
    if (Horizontal)
        SetViewX(to);
    else
        SetViewY(to);
}

void TPxImageMView::SetViewXY(int X, int Y) {
    const TPoint max = MaxOrigin();
    X = std::clamp(X, 0, max.x);
    Y = std::clamp(Y, 0, max.y);
    if (X == FViewX && Y == FViewY)
        return;
    FViewX = X;
    FViewY = Y;
    UpdateScrollBars();
    RequestVisibleLoads();
    Invalidate();
}

void TPxImageMView::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    UpdateView();
}

// --- properties ---------------------------------------------------------------------------------

void TPxImageMView::SetThumbWidth(int Value) {
    FGrid.SetThumbWidth(Value);
    Update();
}
void TPxImageMView::SetThumbHeight(int Value) {
    FGrid.SetThumbHeight(Value);
    Update();
}
void TPxImageMView::SetHorizBorder(int Value) {
    FGrid.SetHorizBorder(Value);
    Update();
}
void TPxImageMView::SetVertBorder(int Value) {
    FGrid.SetVertBorder(Value);
    Update();
}
void TPxImageMView::SetGridWidth(int Value) {
    FGrid.SetGridWidth(Value);
    Update();
}
void TPxImageMView::SetDisplayMode(TPxMDisplayMode Value) {
    // While playing, the mode takes effect when playback stops.
    if (FPlaying) {
        FPlayMode = Value;
        return;
    }
    FDisplayMode = Value;
    Update();
}
void TPxImageMView::SetUpperGap(int Value) {
    FUpperGap = std::max(Value, 0);
    Update();
}
void TPxImageMView::SetBottomGap(int Value) {
    FBottomGap = std::max(Value, 0);
    Update();
}
void TPxImageMView::SetThumbnailsBorderWidth(int Value) {
    // A frame wider than a border costs a full rectangle per pixel: keep it to something drawable.
    Value = std::clamp(Value, 0, 64);
    if (Value == FBorderWidth)
        return;
    FBorderWidth = Value;
    Update();
}
void TPxImageMView::SetWallPaper(const TPicture *Value) {
    if (Value && Value->Graphic()) {
        if (!FWallPaper)
            FWallPaper = std::make_unique<TPicture>();
        FWallPaper->Assign(Value);
    } else {
        FWallPaper.reset();
    }
    Update();
}
void TPxImageMView::SetWallPaperStyle(TPxWallPaperStyle Value) {
    if (Value == FWallPaperStyle)
        return;
    FWallPaperStyle = Value;
    Update();
}
void TPxImageMView::SetFlatScrollBars(bool Value) {
    if (Value == FFlatScrollBars)
        return;
    FFlatScrollBars = Value;
    if (Value)
        ResetFlatScrollBars();
}
void TPxImageMView::SetEnableMultiSelect(bool Value) {
    if (Value == FEnableMultiSelect)
        return;
    FEnableMultiSelect = Value;
    Update();
}

void TPxImageMView::ViewChange(int Change) {
    if (OnViewChange)
        OnViewChange(this, Change);
}

void TPxImageMView::ImageSelected() {
    if (OnImageSelect)
        OnImageSelect(this, FSelected);
}
