// Pictures on demand for the thumbnail view: synchronous loads, the background loader's results,
// the placeholder of an unreadable picture, and playback of the items as animation frames.
#include "image/views/thumbs/thumb_view.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/image_io.h"
#include "image/formats/multi_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/window_manager.h"

#include <algorithm>

void TPxImageMView::SetImageFileName(int Index, const std::string &FileName) {
    if (Valid(Index))
        FItems[size_t(Index)]->FileName = FileName;
}

void TPxImageMView::SetImageID(int Index, int32_t Id) {
    if (Valid(Index))
        FItems[size_t(Index)]->ImageId = Id;
}

void TPxImageMView::SetThreadPoolSize(int Value) {
    FThreadPoolSize = std::clamp(Value, 0, 64);
    if (FLoader)
        FLoader->SetPoolSize(FThreadPoolSize);
}

bool TPxImageMView::ItemVisible(int Index) const {
    const TPxThumbCell &c = FItems[size_t(Index)]->Cell;
    const int x = c.Left - FViewX, y = c.Top - FViewY;
    return x <= Width() - 1 && y <= Height() - 1 && x + ThumbWidth() > 0 && y + ThumbHeight() > 0;
}

void TPxImageMView::StoreLoad(int Index, TPxThumbResult &Result) {
    TItem &item = *FItems[size_t(Index)];
    if (Result.Failed || !Result.Bitmap) {
        Result.Bitmap = std::make_unique<TPxBitmap>();
        DrawBrokenImage(*Result.Bitmap, Index);
    }
    if (Result.Params) {
        if (TIOParamsVals *params = GetMIO()->GetParams(Index))
            params->Assign(*Result.Params);
    }
    SetImageBitmap(Index, Result.Bitmap.get());
    item.Background = Result.Background;
    if (!Result.Failed) {
        item.OriginalWidth = Result.FullWidth;
        item.OriginalHeight = Result.FullHeight;
    }
}

bool TPxImageMView::LoadItemNow(int Index) {
    if (!Valid(Index))
        return true;
    TItem &item = *FItems[size_t(Index)];
    if (item.ImageId >= 0 && OnImageIDRequest) {
        TBitmap *bitmap = nullptr;
        OnImageIDRequest(this, item.ImageId, bitmap);
        SetImageLegacyBitmap(Index, bitmap);
        return true;
    }
    if (item.ImageId >= 0 && OnImageIDRequestEx) {
        TPxBitmap *bitmap = nullptr;
        OnImageIDRequestEx(this, item.ImageId, bitmap);
        SetImageBitmap(Index, bitmap);
        return true;
    }
    return item.FileName.empty() || LoadFileNow(Index, item.FileName);
}

TPxThumbJob TPxImageMView::MakeJob(int Index, const std::string &FileName) const {
    TPxThumbJob job;
    job.Id = FItems[size_t(Index)]->Id;
    job.FileName = FileName;
    job.Background = FItems[size_t(Index)]->Background;
    if (StoreType == pxtThumb) {
        job.ThumbWidth = ThumbWidth();
        job.ThumbHeight = ThumbHeight();
    }
    return job;
}

bool TPxImageMView::LoadFileNow(int Index, const std::string &FileName) {
    TPxImageIO io(nullptr);
    io.OnProgress = OnIOProgress;
    TPxThumbResult result = TPxThumbLoader::Decode(MakeJob(Index, FileName), io);
    StoreLoad(Index, result);
    return !result.Failed;
}

bool TPxImageMView::RequestLoad(int Index) {
    if (!Valid(Index))
        return false;
    TItem &item = *FItems[size_t(Index)];
    if (item.Image)
        return true;
    if (FLoader && FLoader->Pending(item.Id))
        return true;
    if ((item.ImageId >= 0 && (OnImageIDRequest || OnImageIDRequestEx)) || item.FileName.empty())
        return false;
    // Results come back as a message to the window: without one, the caller loads now.
    if (FThreadPoolSize <= 0 || !HandleAllocated())
        return false;
    if (!FLoader) {
        const HWND wnd = Handle();
        FLoader = std::make_unique<TPxThumbLoader>([wnd] { PostMessage(wnd, PXM_THUMBLOADED); });
        FLoader->SetPoolSize(FThreadPoolSize);
    }
    FLoader->Request(MakeJob(Index, item.FileName));
    return true;
}

void TPxImageMView::DropHiddenLoads() {
    // Loads of items scrolled out of view are dropped.
    if (FLoader)
        FLoader->Retain([this](uint64_t Id) {
            const int i = IndexOfId(Id);
            return i >= 0 && ItemVisible(i);
        });
}

void TPxImageMView::RequestVisibleLoads() {
    // The items in view start decoding as soon as they are laid out or scrolled to, not at the next
    // paint, and in the order the paint would ask for them. The paint still loads what this leaves
    // (the selected item, pictures asked for by id, views without a loader).
    if (FDisplayMode != mdGrid || FPlaying || FLockCount > 0 || FThreadPoolSize <= 0 || !HandleAllocated())
        return;
    DropHiddenLoads();
    for (int i = 0; i < GetImageCount(); ++i)
        if (i != FSelected && !FItems[size_t(i)]->Image && ItemVisible(i))
            RequestLoad(i);
}

void TPxImageMView::TakeLoaded() {
    if (!FLoader)
        return;
    bool stored = false;
    for (TPxThumbResult &r : FLoader->TakeResults()) {
        // The item may have moved, or gone: the id finds it, or nothing.
        const int index = IndexOfId(r.Id);
        if (index < 0 || FItems[size_t(index)]->Image)
            continue;
        StoreLoad(index, r);
        stored = true;
    }
    if (stored)
        Invalidate();
}

void TPxImageMView::CancelLoads() {
    if (FLoader)
        FLoader->CancelAll();
}

void TPxImageMView::DrawBrokenImage(TPxBitmap &Bitmap, int Index) {
    const int w = ThumbWidth(), h = ThumbHeight();
    if (OnWrongImage) {
        Bitmap.Allocate(w, h, px24RGB);
        bool handled = false;
        OnWrongImage(this, &Bitmap, Index, handled);
        if (handled)
            return;
    }
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(w, h);
    TCanvas *c = picture.Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, w, h));
    c->Font()->SetName("Arial");
    c->Font()->SetStyle(TFontStyles{fsBold});
    c->Font()->SetSize(h);
    const TSize size = c->TextExtent("?");
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(TColor(0x808080));
    c->TextOut((w - size.cx) / 2 + 3, (h - size.cy) / 2 + 3, "?");
    c->Font()->SetColor(TColor(0xFF0000));
    c->TextOut((w - size.cx) / 2, (h - size.cy) / 2, "?");
    TPxBitmap wrapped;
    wrapped.WrapTBitmap(&picture, false);
    Bitmap.Assign(&wrapped);
}

// --- playback ------------------------------------------------------------------------------------

void TPxImageMView::SetPlaying(bool Value) {
    if (Value == FPlaying)
        return;
    if (Value) {
        FPlayMode = FDisplayMode;
        FPlaySelected = FSelected;
        Deselect();
        UpdateView();
        FPlaying = true;
        PlayStep();
    } else {
        FPlaying = false;
        PlayStep();
        SetDisplayMode(FPlayMode);
        SetSelectedImage(FPlaySelected);
    }
}

void TPxImageMView::PlayStep() {
    if (FInStep || FDestroying)
        return;
    FInStep = true;
    if (FTimerSet && HandleAllocated())
        KillTimer(Handle(), 1);
    FTimerSet = false;
    if (FPlaying) {
        if (FDisplayMode != mdSingle) {
            FDisplayMode = mdSingle;
            Update();
        }
        const int count = GetImageCount();
        FCurrentFrame = std::min(FCurrentFrame, count - 1);
        if (count > 0) {
            FShownFrame = FCurrentFrame;
            if (HandleAllocated()) {
                Invalidate();
                TPxView::Update();
            }
            const int delay = FItems[size_t(FShownFrame)]->Delay;
            // Looping: after the last frame the attached components hear of the wrap.
            if (FCurrentFrame == count - 1) {
                FCurrentFrame = 0;
                NotifyAttached();
            } else {
                ++FCurrentFrame;
            }
            if (HandleAllocated())
                FTimerSet = SetTimer(Handle(), 1, UINT(std::max(delay, 10))) != 0;
        }
    }
    FInStep = false;
}
