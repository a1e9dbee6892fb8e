// TPxImageMView: a list of pictures shown as a grid of equal thumbnail cells (or one at a time), with
// single or multiple selection, scrolling by the wheel and the keyboard, and the list operations the
// multi-image component drives. Each item carries a stable id. Pictures live in a temporary file
// (the image store) with only ImageCacheSize of them held in memory; the scaled thumbnails last drawn
// live in a second such store (the draw cache), dropped whenever the picture, the cell size or the
// item's selection changes.
#pragma once

#include "image/core/view_drawing.h"
#include "image/core/virtual_image_list.h"
#include "image/views/effects/transition_types.h"
#include "image/views/thumbs/thumb_grid.h"
#include "image/views/thumbs/thumb_loader.h"
#include "image/views/view/image_view.h"
#include "image/views/view/px_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPxBitmap;
class TFont;
class TPxImageMIO;
class TPxImageIO;
class TPxImageProc;
class TPxTransitionEffects;
class TPicture;

enum TPxMMouseInteractItem : uint8_t { mmiScroll, mmiSelect };
using TPxMMouseInteract = TSet<TPxMMouseInteractItem>;
enum TPxMKeyInteractItem : uint8_t { mkiMoveSelected };
using TPxMKeyInteract = TSet<TPxMKeyInteractItem>;
enum TPxMDisplayMode : uint8_t { mdGrid, mdSingle };
enum TPxStoreType : uint8_t { pxtNormal, pxtThumb };
enum TPxMStyle : uint8_t { pxmsFlat, pxmsACD };
enum TPxSStyle : uint8_t { pxssAround, pxssACD };
enum TPxMultiSelectionOption : uint8_t { pxmoRegion, pxmoSelectOnMouseUp };
using TPxMultiSelectionOptions = TSet<TPxMultiSelectionOption>;

// Kinds for MoveSelection.
enum TPxMoveKind { pxmPrevious, pxmNext, pxmRowUp, pxmRowDown, pxmFirst, pxmLast, pxmPageDown, pxmPageUp };

enum TPxWallPaperStyle : uint8_t { pxwoNormal, pxwoStretch, pxwoTile };

using TPxImageSelectEvent = std::function<void(TObject *Sender, int Index)>;
// Fired around the drawing of each cell, with the cell's corner in client pixels.
using TPxImageDrawEvent = std::function<void(TObject *Sender, int Index, int Left, int Top, TCanvas *Canvas)>;
// Fired before a cell is drawn; the handler may move and resize the cell's rectangle (0, 0, W, H).
using TPxImageDrawEventEx =
    std::function<void(TObject *Sender, int Index, int Left, int Top, TBitmap *Dest, TRect &ThumbRect)>;
using TPxMProgressEvent = std::function<void(TObject *Sender, int Percent, int Index)>;

// Soft-shadow settings kept with the thumbnail view for its users; its own drawing casts no shadow.
struct TPxVSoftShadow {
    bool Enabled = false;
    double Radius = 3.0;
    int OffsetX = 3, OffsetY = 3;
};

class TPxImageMView : public TPxView, public IPxImageMView {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TPxImageMView(TComponent *AOwner);
    ~TPxImageMView() override;

    // --- what attached components see ---
    TPxLinkHandle AttachComponent(TPxViewCallback Callback, TObject *Component) override {
        return TPxView::AttachComponent(std::move(Callback), Component);
    }
    void DetachComponent(TPxLinkHandle Handle) override { TPxView::DetachComponent(Handle); }
    void NotifyAttached() override;
    void SetDpiX(int Value) override { TPxView::SetDpiX(Value); }
    void SetDpiY(int Value) override { TPxView::SetDpiY(Value); }
    using TPxView::SetDpi;
    int DpiX() const override { return TPxView::DpiX(); }
    int DpiY() const override { return TPxView::DpiY(); }
    void PostUpdate() override { TPxView::PostUpdate(); }
    void ImageChange() override {}
    TColor Background() const override { return TPxView::Background(); }
    void SetBackground(TColor Value) override;
    // The selected item's picture, or nil.
    TPxBitmap *GetImageBitmap() override;
    TBitmap *GetLegacyBitmap() override { return nullptr; }
    // Recomputes the layout with the thumbnail caches dropped, and repaints.
    void Update() override { UpdateView(true); }

    // --- list operations (an index outside the list does nothing) ---
    int GetImageCount() const override { return int(FItems.size()); }
    int SelectedImage() const override { return FSelected; }
    void InsertImage(int Index) override;
    void DeleteImage(int Index) override;
    bool RemoveImageItem(int Index);
    void SetImageBitmap(int Index, TPxBitmap *Bitmap) override;
    void SetImageDelay(int Index, int Milliseconds) override;
    int GetImageDelay(int Index) const;
    void SetImageBackground(int Index, TColor Colour) override;
    TColor GetImageBackground(int Index) const;
    // Loads the file into the item now (the file name is not recorded); false when it could not be
    // read, and the item then shows the placeholder of an unreadable picture.
    void SetImageFromFile(int Index, const std::string &FileName) override { LoadImageItem(Index, FileName); }
    bool LoadImageItem(int Index, const std::string &FileName);
    // Wraps the class-library bitmap and stores a copy; nil does nothing.
    void SetImageLegacyBitmap(int Index, TBitmap *Bitmap);
    // Prepares the image store's file for Count more pictures of that size (the frames of a video);
    // sizes the library refuses reserve nothing.
    void ReserveImageSpace(int Width, int Height, int BitCount, int Count) override;
    void SetSelectedImage(int Index) override;
    TPxImageMIO *GetMIO() override;
    // A processing component working on the selected item's picture, made on first use.
    TPxImageProc *GetProc();
    // Progress of the multi-image and processing components: handed to them, now and when made.
    const std::function<void(TObject *Sender, int Percent)> &GetOnProgress() const { return FOnProgress; }
    void SetOnProgress(std::function<void(TObject *Sender, int Percent)> Value);
    // Progress of an item's picture loaded on the spot (background loads report nothing).
    std::function<void(TObject *Sender, int Percent)> OnIOProgress;
    int ImageCacheSize() const override { return FImageCacheSize; }
    void SetImageCacheSize(int Value) override;
    // The item's picture, loaded first when it has none (nil when there still is none). It stays valid
    // until the next call, a change of that picture or the item's removal; edits to it are kept.
    TPxBitmap *GetItemBitmap(int Index);
    const TPxVirtualImageList &ImageStore() const { return *FStore; }
    const TPxVirtualImageList &DrawCache() const { return *FDrawCache; }
    int GetImageOriginalWidth(int Index) const;
    int GetImageOriginalHeight(int Index) const;
    // The full-size values kept for an item; nothing for an item without a picture.
    void SetImageOriginalWidth(int Index, int Value);
    void SetImageOriginalHeight(int Index, int Value);
    int GetImageRow(int Index) const;
    int GetImageColumn(int Index) const;
    TPoint GetImagePosition(int Index) const;
    uint64_t GetImageId(int Index) const;
    // Index of the item with this id, -1 when it is gone.
    int IndexOfId(uint64_t Id) const;
    void SetImageTopText(int Index, const std::string &Text);
    void SetImageBottomText(int Index, const std::string &Text);
    void SetImageInfoText(int Index, const std::string &Text);
    // A caption's own font and background (Position 0 top, 1 bottom, 2 info). The font is a copy of
    // the view's, made when first asked for (until then the view's font draws); the background is
    // the view's background when the item was inserted. Nil and clBtnFace outside the list.
    TFont *ImageCaptionFont(int Index, int Position);
    TColor ImageCaptionBackground(int Index, int Position) const;
    void SetImageCaptionBackground(int Index, int Position, TColor Value);
    void Clear();

    // --- loading on demand: items named by a file or an id get their picture when first shown ---
    void SetImageFileName(int Index, const std::string &FileName);
    void SetImageID(int Index, int32_t Id);
    // Loads an item that has no picture yet; false when its file could not be read.
    bool LoadItemNow(int Index);
    // True when the item has a picture or will get one from the background loader.
    bool RequestLoad(int Index);
    virtual void CancelLoads();
    // Fills Bitmap with the placeholder of an unreadable picture.
    virtual void DrawBrokenImage(TPxBitmap &Bitmap, int Index);
    int ThreadPoolSize() const { return FThreadPoolSize; }
    void SetThreadPoolSize(int Value);
    // Items whose file cannot be read are removed when they come to be drawn.
    bool RemoveCorrupted = false;
    // The id request events answer with a bitmap the caller keeps; the view stores a copy.
    std::function<void(TObject *Sender, int Id, TBitmap *&Bitmap)> OnImageIDRequest;
    std::function<void(TObject *Sender, int Id, TPxBitmap *&Bitmap)> OnImageIDRequestEx;
    std::function<void(TObject *Sender, TPxBitmap *OutBitmap, int Index, bool &Handled)> OnWrongImage;
    // Background loads not yet stored (queued, running or waiting for this thread).
    int OutstandingLoads() const { return FLoader ? FLoader->Outstanding() : 0; }
    static constexpr UINT PXM_THUMBLOADED = 8025;

    // --- playback: the items shown one at a time as the frames of an animation ---
    bool Playing() const { return FPlaying; }
    void SetPlaying(bool Value);
    void PlayStep();
    // The frame the last step showed.
    int ShownFrame() const { return FShownFrame; }

    TPxItemChange GetLastChangeKind() const override { return FLastChange; }
    int GetLastChangeIndex() const override { return FLastChangeIndex; }
    int GetLastChangeTarget() const override { return 0; }

    int LockUpdate() { return ++FLockCount; }
    int UnlockUpdate();
    int UnlockUpdateEx() { return FLockCount = std::max(FLockCount - 1, 0); }
    void UpdateView(bool DropCaches = false);

    // --- geometry and scrolling ---
    int ViewX() const { return FViewX; }
    int ViewY() const { return FViewY; }
    void SetViewX(int Value) { SetViewXY(Value, FViewY); }
    void SetViewY(int Value) { SetViewXY(FViewX, Value); }
    void SetViewXY(int X, int Y);
    TSize Extent() const { return FExtent; }
    int ImageAtPos(int X, int Y) const;

    // --- selection ---
    void SelectItem(int Index);
    void Deselect();
    void SelectAtPos(int X, int Y, TShiftState Shift);
    void MoveSelection(TPxMoveKind Kind);
    int MultiSelectedCount() const { return int(FMultiSelected.size()); }
    int MultiSelectedImage(int N) const { return FMultiSelected.at(size_t(N)); }
    bool IsSelected(int Index) const;

    // --- drawing ---
    // Renders the client area into Target (24 bits per pixel, resized to the client).
    void DrawTo(TBitmap *Target);
    // The picture behind the cells; nil when there is none. SetWallPaper copies it (nil empties it).
    TPicture *WallPaper() const { return FWallPaper.get(); }
    void SetWallPaper(const TPicture *Value);
    TPxWallPaperStyle WallPaperStyle() const { return FWallPaperStyle; }
    void SetWallPaperStyle(TPxWallPaperStyle Value);
    bool FlatScrollBars() const { return FFlatScrollBars; }
    void SetFlatScrollBars(bool Value);
    TPxVSoftShadow SoftShadow;
    // The transition engine that can play a picture change on this view's window. The view starts
    // none itself; the effect and duration are kept for whoever does.
    TPxTransitionEffects *TransitionEffects() const { return FTransition.get(); }
    TPxTransitionType TransitionEffect = pxttNone;
    int TransitionDuration = 1000;
    TPxMProgressEvent OnDrawProgress;
    TPxImageDrawEvent OnBeforeImageDraw, OnImageDraw;
    TPxImageDrawEventEx OnBeforeImageDrawEx;

    // --- properties ---
    int ThumbWidth() const { return FGrid.ThumbWidth(); }
    int ThumbHeight() const { return FGrid.ThumbHeight(); }
    void SetThumbWidth(int Value);
    void SetThumbHeight(int Value);
    int HorizBorder() const { return FGrid.HorizBorder(); }
    int VertBorder() const { return FGrid.VertBorder(); }
    void SetHorizBorder(int Value);
    void SetVertBorder(int Value);
    int GridWidth() const { return FGrid.GridWidth(); }
    void SetGridWidth(int Value);
    TPxMDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(TPxMDisplayMode Value);
    int UpperGap() const { return FUpperGap; }
    int BottomGap() const { return FBottomGap; }
    void SetUpperGap(int Value);
    void SetBottomGap(int Value);
    TPxStoreType StoreType = pxtNormal;
    TPxMMouseInteract MouseInteract = TPxMMouseInteract{mmiSelect};
    TPxMKeyInteract KeyInteract = TPxMKeyInteract{mkiMoveSelected};
    TPxMultiSelectionOptions MultiSelectionOptions;
    bool EnableMultiSelect() const { return FEnableMultiSelect; }
    void SetEnableMultiSelect(bool Value);
    // Drawing settings: call Update after changing them.
    bool VisibleSelection = true;
    int SelectionWidth = 3;
    TColor SelectionColor = TColor(0x0000FF);
    TPxMStyle Style = pxmsACD;
    TPxSStyle SelectionStyle = pxssAround;
    TColor ThumbnailsBackground = clBtnFace;
    TPxBackgroundStyle BackgroundStyle = pxbsSolid;
    TPxBackgroundStyle ThumbnailsBackgroundStyle = pxbsSolid;
    bool DrawImageBackground = false;
    bool FillThumbnail = true;
    bool EnableAlphaChannel = true;
    int ThumbnailsBorderWidth() const { return FBorderWidth; }
    void SetThumbnailsBorderWidth(int Value);
    TColor ThumbnailsBorderColor = clBtnFace;
    bool ThumbnailsInternalBorder = false;
    TColor ThumbnailsInternalBorderColor = clBlack;
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);

    TPxScrollBarParams HorzScrollBarParams, VertScrollBarParams;

    TViewChangeEvent OnViewChange;
    TPxImageSelectEvent OnImageSelect;

  protected:
    void Paint() override;
    void WndProc(TMessage &Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    virtual void ViewChange(int Change);
    virtual void ImageSelected();

  private:
    struct TText {
        std::string Text;
        std::unique_ptr<TFont> Font;
        TColor Background = clBtnFace;
    };
    struct TItem {
        uint64_t Id = 0;
        // Records in the image store and the draw cache; nil when there is none.
        TPxImageRecord *Image = nullptr;
        TPxImageRecord *Cache = nullptr;
        // The colours of a palette picture: the store keeps the indices only.
        std::vector<TRGB> Palette;
        int OriginalWidth = 0, OriginalHeight = 0;
        TPxThumbCell Cell;
        TColor Background = clBtnFace;
        std::string FileName;
        int32_t ImageId = -1;
        int Delay = 0;
        TText Captions[3];
        TRect ImageRect;
    };
    bool Valid(int Index) const { return Index >= 0 && size_t(Index) < FItems.size(); }
    void Layout();
    TSize ClientSizeNow() const;
    TPoint MaxOrigin() const;
    void UpdateScrollBars();
    void ScrollMessage(bool Horizontal, int Code, unsigned Position);
    void DropCaches();
    void DropCache(TItem &Item);
    // Gives back the bitmaps lent out of the image store: all of them, or those of one record.
    void ReturnBorrowed(bool Changed);
    void ForgetBorrowed(const TPxImageRecord *Image);
    // The selection moves on: the selected picture goes back to the store with the caller's edits.
    void ReturnSelectedBitmap();
    void DeleteStored(TItem &Item);
    // The item's picture lent out of the image store (give it back with ReleaseBitmap).
    TPxBitmap *Borrow(TItem &Item);
    void DrawBackdrop(TBitmap &Target, int Width, int Height);
    void DrawItem(TBitmap &Target, TItem &Item, int Index, bool Selected);
    bool CellFullyVisible(int Index) const;
    bool ItemVisible(int Index) const;
    void DropHiddenLoads();
    void RequestVisibleLoads();
    void StoreLoad(int Index, TPxThumbResult &Result);
    TPxThumbJob MakeJob(int Index, const std::string &FileName) const;
    bool LoadFileNow(int Index, const std::string &FileName);
    void TakeLoaded();
    void ScrollRowIntoView(int Index, bool Down);

    std::vector<std::unique_ptr<TItem>> FItems;
    uint64_t FNextId = 1;
    TPxThumbGrid FGrid;
    std::vector<TPxThumbCell> FCells;
    TSize FExtent{0, 0};
    int FViewX = 0, FViewY = 0;
    double FHorzDivisor = 1, FVertDivisor = 1;
    int FSelected = -1;
    std::vector<int> FMultiSelected;
    bool FEnableMultiSelect = false;
    bool FExtend = false, FKeepSelection = false;
    int FLockCount = 0;
    bool FUpdating = false, FDestroying = false;
    TPxItemChange FLastChange = icNone;
    int FLastChangeIndex = 0;
    TPxMDisplayMode FDisplayMode = mdGrid;
    int FUpperGap = 0, FBottomGap = 0, FBorderWidth = 0;
    int FImageCacheSize = 10;
    TScrollStyle FScrollBars = ssBoth;
    // Mouse state of the current click.
    TPoint FDownPoint{0, 0}, FDownOrigin{0, 0};
    int FDownIndex = -1, FDragIndex = -1;
    bool FDragged = false, FButtonDown = false, FClickChanged = false;
    std::unique_ptr<TBitmap> FBackBuffer;
    std::unique_ptr<TPxVirtualImageList> FStore, FDrawCache;
    // Lent out of the image store: the selected item's picture, and the last GetItemBitmap result.
    struct TBorrowed {
        TPxImageRecord *Image = nullptr;
        TPxBitmap *Bitmap = nullptr;
    } FSelectedBitmap, FItemBitmap;
    std::unique_ptr<TPicture> FWallPaper;
    TPxWallPaperStyle FWallPaperStyle = pxwoNormal;
    bool FFlatScrollBars = false;
    std::unique_ptr<TPxTransitionEffects> FTransition;
    std::unique_ptr<TPxImageMIO> FMIO;
    std::unique_ptr<TPxImageProc> FProc;
    std::function<void(TObject *Sender, int Percent)> FOnProgress;
    int FThreadPoolSize = 5;
    std::unique_ptr<TPxThumbLoader> FLoader;
    // Playback.
    bool FPlaying = false, FInStep = false, FTimerSet = false;
    int FCurrentFrame = 0, FShownFrame = -1, FPlaySelected = -1;
    TPxMDisplayMode FPlayMode = mdGrid;
};
