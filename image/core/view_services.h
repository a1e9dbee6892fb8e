// What the image library needs of the image views and dialogs built above it. The views implement
// these interfaces; the library's components hold only the interfaces, so the arrows keep pointing
// down. TPxViewLinks is the attachment list every view keeps for the components that follow it.
#pragma once

#include "platform/graphics/colors.h"
#include "platform/graphics/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TObject;
class TBitmap;
class TStream;
class TMemoryStream;
class TPxBitmap;
class TPxMask;
class TPxImageProc;
class TPxImageMIO;
class IPxView;
class TFont;
struct TIOParamsVals;
enum TMsgLanguage : uint8_t;

// Called with (component, view, destroying): false after the view's image or item list changed,
// true once when the view is destroyed (the link is gone afterwards).
using TPxViewCallback = std::function<void(TObject *Component, IPxView *View, bool Destroying)>;
using TPxLinkHandle = intptr_t;

class TPxViewLinks {
  public:
    TPxLinkHandle Attach(TPxViewCallback Callback, TObject *Component);
    // A negative handle or one not in the list is ignored.
    void Detach(TPxLinkHandle Handle);
    // Every callback with the flag; with Destroying the links are dropped afterwards. A callback may
    // detach itself (or another link) while it runs.
    void Notify(IPxView *View, bool Destroying);
    int Count() const { return int(FLinks.size()); }

  private:
    struct TLink {
        TPxLinkHandle Handle;
        TPxViewCallback Callback;
        TObject *Component;
    };
    std::vector<TLink> FLinks;
    TPxLinkHandle FNext = 1;
};

class IPxView {
  public:
    virtual ~IPxView() = default;
    virtual TPxLinkHandle AttachComponent(TPxViewCallback Callback, TObject *Component) = 0;
    virtual void DetachComponent(TPxLinkHandle Handle) = 0;
    virtual void NotifyAttached() = 0;
    // The view's image as a class-library bitmap, or nil.
    virtual TBitmap *GetLegacyBitmap() = 0;
    // The view's image buffer (owned by the view), or nil; components work on it directly.
    virtual TPxBitmap *GetImageBitmap() = 0;
    // 0 is ignored.
    virtual void SetDpiX(int Value) = 0;
    virtual void SetDpiY(int Value) = 0;
    void SetDpi(int X, int Y) {
        SetDpiX(X);
        SetDpiY(Y);
    }
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    virtual void ImageChange() = 0;
    // Recomputes and repaints; runs on the view's thread.
    virtual void Update() = 0;
    // Asks the view's thread to run Update (what the worker threads do instead of calling it).
    virtual void PostUpdate() = 0;
    virtual TColor Background() const = 0;
    virtual void SetBackground(TColor Value) = 0;
};

class IPxImageView : public IPxView {
  public:
    // The view's processing component, created on first use and owned by the view.
    virtual TPxImageProc *GetProc() = 0;
    // Makes the view's bitmap 1 x 1 and clears it.
    virtual void Blank() = 0;
    virtual void SaveSelectionToStream(TMemoryStream *Stream) = 0;
    virtual void LoadSelectionFromStream(TStream *Stream) = 0;
    // The selection mask (the image's size) and whether a selection is active.
    virtual TPxMask *SelectionMask() = 0;
    virtual bool SelectionActive() const = 0;
    virtual const TPoint *GetSelectionPoints() const = 0;
    virtual int GetSelectionPointCount() const = 0;
};

// Kinds of the last change of a thumbnail view's item list.
enum TPxItemChange { icNone = 0, icInsert = 1, icDelete = 2, icMove = 3, icSwap = 4 };

class IPxImageMView : public IPxView {
  public:
    virtual int GetImageCount() const = 0;
    // -1 when no item is selected.
    virtual int SelectedImage() const = 0;
    virtual void InsertImage(int Index) = 0;
    virtual void DeleteImage(int Index) = 0;
    virtual TPxItemChange GetLastChangeKind() const = 0;
    virtual int GetLastChangeIndex() const = 0;
    virtual int GetLastChangeTarget() const = 0;
    // Stores a copy; nil does nothing.
    virtual void SetImageBitmap(int Index, TPxBitmap *Bitmap) = 0;
    virtual void SetImageDelay(int Index, int Milliseconds) = 0;
    virtual void SetImageBackground(int Index, TColor Colour) = 0;
    virtual void SetImageFromFile(int Index, const std::string &FileName) = 0;
    virtual void ReserveImageSpace(int Width, int Height, int BitCount, int Count) = 0;
    virtual void SetSelectedImage(int Index) = 0;
    virtual TPxImageMIO *GetMIO() = 0;
    virtual int ImageCacheSize() const = 0;
    virtual void SetImageCacheSize(int Value) = 0;
};

// The save-parameters dialog ("Parameters preview").
class IPxPreviewsDialog {
  public:
    virtual ~IPxPreviewsDialog() = default;
    virtual void SetLanguage(TMsgLanguage Language) = 0;
    // False when no page remains to show.
    virtual bool SetPages(unsigned Pages) = 0;
    virtual void SetParams(TIOParamsVals *Params) = 0;
    virtual void SetPreviewImage(TPxBitmap *Image) = 0;
    // The components' dialog settings: preview locked at the start, Apply shown, the reduced layout,
    // and the font (nil keeps the dialog's own).
    virtual void SetOptions(bool LockPreview, bool ApplyButton, bool Simplified, TFont *Font) = 0;
    // 1 when closed with OK.
    virtual int ShowModal() = 0;
};

// What the I/O components ask of their parameters dialog.
enum TIOPreviewsParamsItem { ioppDefaultLockPreview, ioppApplyButton };
struct TPxPreviewsSetup {
    TMsgLanguage Language;
    unsigned PreviewsParams = 0; // bits 1 << TIOPreviewsParamsItem
    bool Simplified = true;
    TFont *Font = nullptr;
    TIOParamsVals *Params = nullptr;
    TPxBitmap *Image = nullptr;
};
// Makes the registered dialog with Owner, sets it up for Pages and shows it (BeforeShow runs with the
// set-up dialog first). True when it closes with OK; false when no page is left or no dialog exists.
bool RunPreviewsDialog(TObject *Owner, const TPxPreviewsSetup &Setup, unsigned Pages,
                       const std::function<void(IPxPreviewsDialog *)> &BeforeShow);

// Registered by the views; without one there is no preview dialog.
extern std::function<std::unique_ptr<IPxPreviewsDialog>(TObject *Owner)> PreviewsDialogFactory;

// The views' start-up: records the screen's depth and resolution, the remote-session and MMX tests,
// and 300 dpi as the default resolution.
void InitScreenMetrics(int BitsPerPixel, int DpiX, int DpiY);
