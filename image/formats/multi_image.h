// TPxImageMIO: loads every frame or page of a multi-image file into a thumbnail view, one item per
// image, and keeps one parameter record per item in the view's order (the view's change notifications
// keep both lists aligned). Animated GIF frames are composed as the animation shows them; AVI frames
// come from our RIFF reader; TIFF, ICO and DCX pages from their codecs, one item per page. Any other
// file becomes one item that the view loads itself.
#pragma once

#include "image/formats/progress.h"
#include "platform/core/component.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class IPxImageMView;
class IPxView;
class TPxBitmap;
class TPxWia;
class TPxTWainParams;
class TStream;
class TFont;
struct TIOParamsVals;
struct TCodec;
enum TMsgLanguage : uint8_t;

class TPxImageMIO : public TComponent {
  public:
    explicit TPxImageMIO(TComponent *AOwner = nullptr);
    ~TPxImageMIO() override;

    IPxImageMView *AttachedMView() const { return FView; }
    // Follows View's item list; records are appended until there is one per item.
    void SetAttachedMView(IPxImageMView *View);

    TPxProgressEvent OnProgress;
    std::function<void(TObject *Sender)> OnFinishWork;
    std::function<void(TObject *Sender, TPxBitmap *ABitmap, bool &Handled)> OnAcquireBitmap;
    bool AutoAdjustDPI = false;
    bool FilteredAdjustDPI = false;
    bool SimplifiedParamsDialogs = true;
    TPxDialogsMeasureUnit DialogsMeasureUnit = pxduInches;
    // Bits 1 << ioppDefaultLockPreview and 1 << ioppApplyButton.
    unsigned PreviewsParams = 0;
    TFont *PreviewFont() const { return FPreviewFont.get(); }
    void SetPreviewFont(TFont *Value);
    uint8_t MonoConversion = 1;
    TMsgLanguage MsgLanguage;
    // Set to stop a load; tested after each frame.
    std::atomic<bool> Aborting{false};
    // Where the next acquired image goes.
    int AcquireIndex = 0;

    // The record of item Index, nil outside the list.
    TIOParamsVals *GetParams(int Index) const;
    int GetParamsCount() const { return int(FParams.size()); }
    void InsertParams(int Index);
    void DeleteParams(int Index);
    void MoveParams(int Index, int NewIndex);
    void SwapParams(int Index1, int Index2);
    // Every record after the first takes the first one's format settings.
    void DuplicateParams();

    void LoadFromFile(const AnsiString &FileName);
    void LoadFromFileGIF(const AnsiString &FileName);
    void LoadFromFileTIFF(const AnsiString &FileName);
    void LoadFromFileAVI(const AnsiString &FileName);
    void LoadFromFileICO(const AnsiString &FileName);
    void LoadFromFileDCX(const AnsiString &FileName);
    void LoadFromFileMedia(const AnsiString &FileName);
    void DoLoadGIF(TStream &Stream);

    // An acquired image becomes a new item at AcquireIndex; Params receives its record.
    virtual void ReceiveBitmap(TPxBitmap *Bitmap, TIOParamsVals *&Params);
    // Shows the save-parameters dialog for item Index (all items when negative); true on OK.
    bool DoPreviews(int Index, unsigned Pages);
    TPxWia *GetWia();
    TPxTWainParams *TWainParams() const { return FTWainParams.get(); }
    void UpdateView();
    void ApplyDefaultDPI(TIOParamsVals &Params);

  protected:
    virtual void DoFinishWork();

  private:
    IPxImageMView *FView = nullptr;
    intptr_t FViewLink = -1;
    std::vector<std::unique_ptr<TIOParamsVals>> FParams;
    std::unique_ptr<TPxTWainParams> FTWainParams;
    std::unique_ptr<TFont> FPreviewFont;
    std::unique_ptr<TPxWia> FWia;

    void ViewChanged(IPxView *View, bool Destroying);
    void DetachView();
    void Renumber();
    // The view's selected item, or its item count when none is selected.
    int InsertionIndex() const;
    // Loads every page of a file whose codec reads one page per call: the row's page counter gives the
    // pages, its reader the page named by the record's page fields.
    void LoadPagesOf(const AnsiString &FileName, const TCodec &Codec);
    // Takes Frame (adjusted when asked) into the item at Index with its delay.
    void PutFrame(int Index, TPxBitmap &Frame, TIOParamsVals &Params, int Delay, bool Adjust);
};
