#include "image/core/proc/image_proc.h"

#include "image/core/mask/px_mask.h"
#include "image/core/proc/black_white.h"
#include "image/core/proc/colour_reduce.h"
#include "platform/core/streams.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/stdctrls/panels.h"

#include <algorithm>
#include <cstdlib>

TPxImageProc::TPxImageProc(TComponent *AOwner)
    : TComponent(AOwner), FOwnBitmap(std::make_unique<TPxBitmap>()), FPreviewFont(std::make_unique<TFont>()) {
    FBitmap = FOwnBitmap.get();
}

void TPxImageProc::SetPreviewFont(const TFont *Value) {
    if (Value != nullptr)
        FPreviewFont->Assign(Value);
}

TPxImageProc::~TPxImageProc() {
    DetachView();
    if (FAttachedTImage != nullptr)
        FAttachedTImage->RemoveFreeNotification(this);
}

void TPxImageProc::DetachView() {
    if (FView != nullptr)
        FView->DetachComponent(FLink);
    FLink = -1;
    FView = nullptr;
}

void TPxImageProc::ForgetTImage() {
    if (FAttachedTImage != nullptr)
        FAttachedTImage->RemoveFreeNotification(this);
    FAttachedTImage = nullptr;
}

void TPxImageProc::SetAttachedPxImage(IPxView *View) {
    DetachView();
    FAttachedBitmap = nullptr;
    FView = View;
    if (View == nullptr) {
        FOwnBitmap = std::make_unique<TPxBitmap>();
        FBitmap = FOwnBitmap.get();
        return;
    }
    ForgetTImage();
    FOwnBitmap.reset();
    FBitmap = View->GetImageBitmap();
    if (FBitmap == nullptr) {
        // A view holding only a class-library bitmap: work on a wrapper of it.
        FAttachedBitmap = View->GetLegacyBitmap();
        FOwnBitmap = std::make_unique<TPxBitmap>();
        FOwnBitmap->WrapTBitmap(FAttachedBitmap, true);
        FBitmap = FOwnBitmap.get();
    }
    FLink = View->AttachComponent([this](TObject *, IPxView *v, bool destroying) { ViewChanged(v, destroying); }, this);
}

void TPxImageProc::SetAttachedTImage(TImage *Image) {
    if (Image == FAttachedTImage)
        return;
    ForgetTImage();
    if (FView != nullptr) {
        // Wrap the control's bitmap in a bitmap of our own, never in the view's.
        DetachView();
        FOwnBitmap = std::make_unique<TPxBitmap>();
        FBitmap = FOwnBitmap.get();
    }
    FAttachedTImage = Image;
    if (Image == nullptr) {
        FAttachedBitmap = nullptr;
        FBitmap->ReleaseImage(true);
        return;
    }
    FAttachedBitmap = Image->Picture()->Bitmap();
    FBitmap->WrapTBitmap(FAttachedBitmap, true);
    Image->FreeNotification(this);
}

void TPxImageProc::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent == nullptr)
        return;
    if (AComponent == FAttachedTImage) {
        // The control and its bitmap are going: the wrapper must not keep pointing at them.
        FAttachedTImage = nullptr;
        FAttachedBitmap = nullptr;
        FBitmap->ReleaseImage(true);
    } else if (FView != nullptr && dynamic_cast<TComponent *>(FView) == AComponent) {
        SetAttachedPxImage(nullptr);
    }
}

void TPxImageProc::ViewChanged(IPxView *View, bool Destroying) {
    if (Destroying) {
        // The view and its bitmap are going: work on an empty bitmap of our own from now on.
        FLink = -1;
        FView = nullptr;
        FAttachedBitmap = nullptr;
        FOwnBitmap = std::make_unique<TPxBitmap>();
        FBitmap = FOwnBitmap.get();
        return;
    }
    FAttachedBitmap = View->GetLegacyBitmap();
    if (FOwnBitmap) {
        FOwnBitmap->WrapTBitmap(FAttachedBitmap, true);
    } else if (TPxBitmap *b = View->GetImageBitmap()) {
        FBitmap = b;
        FAttachedBitmap = nullptr;
    }
}

void TPxImageProc::RereadAttachedBitmap() {
    if (FAttachedBitmap != nullptr && FBitmap != nullptr)
        FBitmap->WrapTBitmap(FAttachedBitmap, false);
}

TColor TPxImageProc::Background() const { return FView != nullptr ? FView->Background() : FBackground; }

void TPxImageProc::SetBackground(TColor Value) {
    if (FView != nullptr)
        FView->SetBackground(Value);
    else
        FBackground = Value;
}

bool TPxImageProc::CanProcess(std::initializer_list<TPxPixelFormat> Allowed) {
    if (FBitmap == nullptr)
        return false;
    RereadAttachedBitmap();
    if (Allowed.size() == 0)
        return true;
    return std::find(Allowed.begin(), Allowed.end(), FBitmap->PixelFormat()) != Allowed.end();
}

bool TPxImageProc::Save(std::vector<TEntry> &List, int Kind) {
    TEntry e;
    if (Kind == 1) {
        if (!CanProcess() || FBitmap->Width() < 2 || FBitmap->Height() < 2)
            return false;
        // Undo copies live in temporary files.
        e.Image = std::make_unique<TPxBitmap>();
        e.Image->SetMemoryThreshold(0);
        e.Image->SetLocation(pxFile);
        e.Image->Assign(FBitmap);
    } else if (Kind == 2 && ImageView() != nullptr) {
        e.Selection = std::make_unique<TMemoryStream>();
        ImageView()->SaveSelectionToStream(e.Selection.get());
    } else {
        return false;
    }
    while (!List.empty() && int(List.size()) >= FUndoLimit)
        List.erase(List.begin());
    List.push_back(std::move(e));
    return true;
}

void TPxImageProc::SaveUndo(int Kind) { Save(FUndo, Kind); }
void TPxImageProc::SaveRedo(int Kind) { Save(FRedo, Kind); }

void TPxImageProc::SaveUndoCaptioned(const std::string &Caption, int Kind) {
    if (!CanProcess() || FBitmap->Width() < 2 || FBitmap->Height() < 2)
        return;
    if (Save(FUndo, Kind))
        FUndo.back().Caption = Caption;
}

void TPxImageProc::Restore(std::vector<TEntry> &List, int N) {
    if (!CanProcess() || N < 0 || N >= int(List.size()))
        return;
    TEntry &e = List[List.size() - size_t(N) - 1];
    if (e.Image) {
        FBitmap->Assign(e.Image.get());
        Update();
    } else if (e.Selection) {
        e.Selection->Seek(0, soBeginning);
        if (ImageView() != nullptr)
            ImageView()->LoadSelectionFromStream(e.Selection.get());
    }
}

void TPxImageProc::UndoStep(int N) { Restore(FUndo, N); }
void TPxImageProc::RedoStep(int N) { Restore(FRedo, N); }

void TPxImageProc::DropLastRedo() {
    if (!FRedo.empty())
        FRedo.pop_back();
}

void TPxImageProc::Update() {
    if (FAttachedBitmap != nullptr)
        FBitmap->RemoveAlphaChannel();
    if (FView != nullptr) {
        FView->Update();
        FView->ImageChange();
    } else if (FAttachedBitmap != nullptr) {
        FAttachedBitmap->SetModified(true);
    }
}

bool TPxImageProc::GetViewSelection(int &X1, int &Y1, int &X2, int &Y2, TPxMask *&Mask) {
    RereadAttachedBitmap();
    X1 = Y1 = 0;
    X2 = FBitmap != nullptr ? FBitmap->Width() : 0;
    Y2 = FBitmap != nullptr ? FBitmap->Height() : 0;
    Mask = nullptr;
    IPxImageView *v = ImageView();
    if (v == nullptr)
        return false;
    Mask = v->SelectionMask();
    if (!v->SelectionActive())
        return false;
    if (Mask != nullptr && !Mask->IsEmpty()) {
        X1 = Mask->X1;
        Y1 = Mask->Y1;
        X2 = Mask->X2 + 1;
        Y2 = Mask->Y2 + 1;
    }
    return true;
}

bool TPxImageProc::BeginImageProcessing(std::initializer_list<TPxPixelFormat> Allowed, const std::string &Caption,
                                        TPxBitmap *&Work, int &X1, int &Y1, int &X2, int &Y2, TPxMask *&Mask) {
    Work = nullptr;
    Mask = nullptr;
    if (!CanProcess(Allowed))
        return false;
    if (AutoUndo)
        SaveUndoCaptioned(Caption, 1);
    GetViewSelection(X1, Y1, X2, Y2, Mask);
    if (Mask == nullptr || Mask->IsEmpty()) {
        Work = FBitmap;
        return true;
    }
    const int w = Mask->X2 - Mask->X1 + 1, h = Mask->Y2 - Mask->Y1 + 1;
    Work = new TPxBitmap();
    Work->Allocate(w, h, FBitmap->PixelFormat());
    FBitmap->CopyRectInto(*Work, Mask->X1, Mask->Y1, 0, 0, w, h);
    X1 = Y1 = 0;
    X2 = w;
    Y2 = h;
    return true;
}

void TPxImageProc::EndImageProcessing(TPxBitmap *Work, TPxMask *Mask) {
    if (Work != nullptr && Work != FBitmap) {
        std::unique_ptr<TPxBitmap> owned(Work);
        if (Mask != nullptr) {
            Mask->CopyThroughMask(*FBitmap, *Work, false, true, false);
            if (Work->HasAlphaChannel() && !Work->AlphaChannel()->Opaque()) {
                Mask->CopyAlphaThroughMask(*FBitmap, *Work, false, true);
                FBitmap->AlphaChannel()->SetOpaque(false);
            }
        }
    }
    Update();
}

void TPxImageProc::ConvertToGray() {
    TPxBitmap *work;
    int x1, y1, x2, y2;
    TPxMask *mask;
    if (!BeginImageProcessing({}, "ConvertToGray", work, x1, y1, x2, y2, mask))
        return;
    ConvertToGray24(*work, x1, y1, x2, y2, this, OnProgress);
    EndImageProcessing(work, mask);
}

void TPxImageProc::BlackAndWhite(uint8_t Method) {
    if (Method == 0)
        BitmapToBWOrdered(*FBitmap);
    else
        BitmapToBWThreshold(*FBitmap, -1);
}

void TPxImageProc::ConvertTo(int N, uint8_t Method) {
    if (!CanProcess({px24RGB}))
        return;
    if (AutoUndo)
        SaveUndoCaptioned("ConvertTo " + std::to_string(N), 1);
    if (N < 3)
        BlackAndWhite(Method);
    else if (N <= 1024)
        ReduceColors24(*FBitmap, N, nullptr, this, OnProgress);
    Update();
}

void TPxImageProc::ConvertToPalette(int N, TRGB *Palette, uint8_t Method) {
    if (N == 0 || !CanProcess({px24RGB}))
        return;
    if (AutoUndo)
        SaveUndoCaptioned("ConvertToPalette", 1);
    if (N < 3) {
        BlackAndWhite(Method);
        Palette[0] = MakeRGB(0, 0, 0);
        Palette[1] = MakeRGB(255, 255, 255);
    } else if (N <= 1024) {
        ReduceColors24(*FBitmap, N, Palette, this, OnProgress);
    }
    Update();
}

void TPxImageProc::Resample(int Width, int Height, TResampleFilter Filter) {
    if (FBitmap == nullptr || FBitmap->Width() == 0 || FBitmap->Height() == 0)
        return;
    TPxBitmap target;
    ResampleTo(target, Width, Height, Filter);
    if (!target.IsEmpty())
        FBitmap->Assign(&target);
    Update();
}

void TPxImageProc::ResampleTo(TPxBitmap &Target, int Width, int Height, TResampleFilter Filter) {
    if (!CanProcess() || FBitmap->Width() == 0 || FBitmap->Height() == 0)
        return;
    if (AutoUndo)
        SaveUndoCaptioned("Resample " + std::to_string(Width) + "," + std::to_string(Height), 1);
    if (Width < 0 && Height < 0)
        return;
    const int64_t sw = FBitmap->Width(), sh = FBitmap->Height();
    int64_t w = Width == -1 ? sw * Height / sh : (Width == 0 ? sw : std::abs(int64_t(Width)));
    w = std::max<int64_t>(w, 1);
    int64_t h = Height == -1 ? sh * w / sw : (Height == 0 ? sh : std::abs(int64_t(Height)));
    h = std::max<int64_t>(h, 1);
    Target.Allocate(int(std::min<int64_t>(w, INT32_MAX)), int(std::min<int64_t>(h, INT32_MAX)), FBitmap->PixelFormat());
    ResampleWithAlpha(*FBitmap, Target, Filter, this, OnProgress);
}
