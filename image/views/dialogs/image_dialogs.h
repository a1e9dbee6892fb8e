// The image open and save dialogs: the suite's file windows with a picture panel and an information
// panel grafted in (see preview_panels.h), a filter built from the format registry, and on the save
// side the writable formats and an "Advanced..." button for the chosen format's parameters.
//
// The host window reports its events (shown, selection, type, close); the dialogs answer them here,
// then pass each on to the handler the caller set, so a caller's OnSelectionChange still fires.
#pragma once

#include "controls/sx_dialogs.h"
#include "image/core/proc/resample.h"
#include "image/core/words/dialog_words.h"
#include "image/views/dialogs/preview_panels.h"

#include <memory>

class TPxImageIO;
class TPxImageMIO;
struct TIOParamsVals;

class TOpenPxImageDialog : public TSxOpenDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TOpenPxImageDialog(TComponent *AOwner);
    ~TOpenPxImageDialog() override;

    bool Execute() override;

    TMsgLanguage MsgLanguage() const { return FLanguage; }
    void SetMsgLanguage(TMsgLanguage Value);
    bool AutoSetFilter = true;
    bool ShowPlacesBar = true;
    bool ExtendedDialog = true;
    bool AlwaysAnimate() const { return FAlwaysAnimate; }
    void SetAlwaysAnimate(bool Value);
    bool ShowAllFrames = false;
    void SetPreviewBorderStyle(TPxDBorderStyle Value) { FPanels->SetPreviewBorderStyle(Value); }
    TResampleFilter ZoomFilter() const;
    void SetZoomFilter(TResampleFilter Value);
    // One trailing "/" is dropped ("/" itself stays).
    void SetInitialDir(const AnsiString &Value);
    void SetAutoAdjustDPI(bool Value) { FPanels->AutoAdjustDPI = Value; }
    void SetFilteredAdjustDPI(bool Value) { FPanels->FilteredAdjustDPI = Value; }

    TPxPreviewPanels *Panels() const { return FPanels; }
    // While the dialog runs: the full path of the name in the file-name field, else FileName.
    AnsiString LiveFileName() const;
    // While the dialog runs: the name typed in the file-name field, else FileName.
    AnsiString GetFileSpec() const;
    // The pattern of the filter entry the window shows.
    AnsiString CurrentFilterPattern() const { return FCurrentPattern; }

  protected:
    // Runs the host window with the panels wired in.
    bool RunDialog();
    virtual void DoShow();
    virtual void DoClose();
    virtual void SelectionChange();
    virtual void TypeChange();
    bool FShowPreview = true;
    TPxPreviewPanels *FPanels;
    AnsiString FCurrentPattern;
    TNotifyEvent FUserTypeChange;

  private:
    TMsgLanguage FLanguage = msSystem;
    bool FAlwaysAnimate = false;
    // What DoShow added to the window for the panels, taken off again at closing so the size
    // the window remembers is its own.
    int FGrownWidth = 0, FGrownHeight = 0;
    TNotifyEvent FUserShow, FUserClose, FUserSelection;
};

enum TPxSaveDlgOpt { sdShowPreview, sdShowAdvanced };
using TPxSaveDlgOpts = TSet<TPxSaveDlgOpt>;

class TSavePxImageDialog : public TOpenPxImageDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TSavePxImageDialog(TComponent *AOwner);
    ~TSavePxImageDialog() override;

    bool Execute() override;

    TPxSaveDlgOpts ExOptions{sdShowPreview, sdShowAdvanced};
    TComponent *AttachedPxImageIO() const { return FAttached; }
    // Takes a TPxImageIO, TPxImageMIO, TPxImageMView or TPxImageView; nil and anything else keep the
    // component attached before.
    void SetAttachedPxImageIO(TComponent *Value);
    // The page set and the format code of the extension typed (else the current pattern's).
    void GetChosenFormat(unsigned &Pages, int &Code) const;
    void UpdateAdvancedButton();
    void AdvancedClick();

  protected:
    bool IsSaveDialog() const override { return true; }
    void TypeChange() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // Rewrites the typed name's extension to the chosen entry's.
    void FilterTypeChanged();

  private:
    // The parameters the attached component saves with: an I/O component's, or image 0's of a
    // multi-image one (nil when it holds no image).
    TIOParamsVals *AttachedParams() const;
    TComponent *FAttached = nullptr;
    std::unique_ptr<TIOParamsVals> FSavedParams;
};
