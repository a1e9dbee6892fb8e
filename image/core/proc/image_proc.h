// TPxImageProc: applies image operations to its own TPxBitmap or to the image of an attached view,
// with bounded undo and redo stacks of captioned states (full copies of the image in temporary
// files, or the view's selection), and restricts an operation to the view's selection.
#pragma once

#include "image/core/proc/geometry.h"
#include "image/core/proc/resample.h"
#include "image/core/view_services.h"
#include "image/core/words/dialog_words.h"
#include "platform/core/component.h"
#include "platform/core/set.h"

#include <memory>
#include <string>
#include <vector>

class TPxMask;
class TFont;

enum TPRPreviewsParamsItems : uint8_t { prppDefaultLockPreview };
using TPRPreviewsParams = TSet<TPRPreviewsParamsItems>;
class TImage;
class TBitmap;

class TPxImageProc : public TComponent {
  public:
    explicit TPxImageProc(TComponent *AOwner);
    ~TPxImageProc() override;

    bool AutoUndo = true;
    TPxProgressEvent OnProgress;
    // Settings kept for the preview dialogs of the views.
    TMsgLanguage MsgLanguage = msSystem;
    TPRPreviewsParams PreviewsParams;
    std::function<void(TObject *Sender)> OnPreview;
    TFont *PreviewFont() const { return FPreviewFont.get(); }
    // Copies the font; the caller keeps its own.
    void SetPreviewFont(const TFont *Value);

    IPxView *AttachedPxImage() const { return FView; }
    void SetAttachedPxImage(IPxView *View);
    TImage *AttachedTImage() const { return FAttachedTImage; }
    // Works on the picture bitmap of a class-library image control (nil: lets it go).
    void SetAttachedTImage(TImage *Image);
    TPxBitmap *Bitmap() const { return FBitmap; }
    TColor Background() const;
    void SetBackground(TColor Value);
    int UndoLimit() const { return FUndoLimit; }
    void SetUndoLimit(int Value) { FUndoLimit = std::max(1, Value); }

    // False without a bitmap; true for an empty set; else whether the format is in the set.
    bool CanProcess(std::initializer_list<TPxPixelFormat> Allowed = {});

    // Kind 1: a copy of the image (at least 2 x 2); kind 2: the attached image view's selection.
    virtual void SaveUndo(int Kind);
    virtual void SaveRedo(int Kind);
    void SaveUndoCaptioned(const std::string &Caption, int Kind);
    void Undo() { UndoStep(0); }
    void Redo() { RedoStep(0); }
    // N counts from the newest entry; the entry stays in its list.
    virtual void UndoStep(int N);
    virtual void RedoStep(int N);
    void ClearUndo() { FUndo.clear(); }
    void ClearRedo() { FRedo.clear(); }
    virtual void DropLastRedo();
    int UndoCount() const { return int(FUndo.size()); }
    int RedoCount() const { return int(FRedo.size()); }
    std::string UndoCaption(int Index) const { return FUndo.at(size_t(Index)).Caption; }
    std::string RedoCaption(int Index) const { return FRedo.at(size_t(Index)).Caption; }

    // After an operation: the view recomputes and hears of the change, or the class-library bitmap
    // reports itself modified.
    void Update();
    bool GetViewSelection(int &X1, int &Y1, int &X2, int &Y2, TPxMask *&Mask);
    // The work bitmap is the image, or a copy of the selection's bounding box; the rectangle is
    // where the operation works (X2, Y2 exclusive).
    bool BeginImageProcessing(std::initializer_list<TPxPixelFormat> Allowed, const std::string &Caption,
                              TPxBitmap *&Work, int &X1, int &Y1, int &X2, int &Y2, TPxMask *&Mask);
    void EndImageProcessing(TPxBitmap *Work, TPxMask *Mask);

    void ConvertToGray();
    // N < 3: black and white (method 0 dither, else threshold); up to 1024: N colours.
    void ConvertTo(int N, uint8_t Method);
    void ConvertToPalette(int N, TRGB *Palette, uint8_t Method);
    void Resample(int Width, int Height, TResampleFilter Filter);
    // Width -1: kept in proportion to Height; 0: unchanged; otherwise its absolute value (the same
    // for Height); nothing when both are negative.
    void ResampleTo(TPxBitmap &Target, int Width, int Height, TResampleFilter Filter);

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    struct TEntry {
        std::unique_ptr<TPxBitmap> Image;
        std::unique_ptr<TMemoryStream> Selection;
        std::string Caption;
    };
    IPxView *FView = nullptr;
    TPxLinkHandle FLink = -1;
    TImage *FAttachedTImage = nullptr;
    // The class-library bitmap the image lives in, when it comes from a TImage or a view without a TPxBitmap.
    TBitmap *FAttachedBitmap = nullptr;
    TPxBitmap *FBitmap = nullptr;
    std::unique_ptr<TPxBitmap> FOwnBitmap;
    TColor FBackground = 0;
    std::unique_ptr<TFont> FPreviewFont;
    int FUndoLimit = 1;
    std::vector<TEntry> FUndo, FRedo;

    bool Save(std::vector<TEntry> &List, int Kind);
    void Restore(std::vector<TEntry> &List, int N);
    void ViewChanged(IPxView *View, bool Destroying);
    IPxImageView *ImageView() const { return dynamic_cast<IPxImageView *>(FView); }
    void BlackAndWhite(uint8_t Method);
    void DetachView();
    void ForgetTImage();
    // The attached class-library bitmap may have changed size or format since the last operation.
    void RereadAttachedBitmap();
};
