// The two panels an image dialog adds beside its file list: a picture panel right of the list (the
// preview of the selected file, a zoom choice, a button for a full-size preview window and a play
// button) and an information panel below it (format, file and memory size, the preview switch and
// the save dialog's "Advanced..." button). The panels do not know the host window: the dialog gives
// them a parent and the rectangles to fill, and tells them which file is selected.
//
// A selected file is decoded at once. Whatever it holds, the preview swallows the failure: a
// broken, missing or unreadable file clears the preview and the labels, and no message appears.
#pragma once

#include "image/core/words/dialog_words.h"
#include "platform/core/component.h"
#include "platform/core/string_list.h"
#include "platform/graphics/types.h"

#include <cstdint>

class TPanel;
class TLabel;
class TComboBox;
class TSpeedButton;
class TButton;
class TCheckBox;
class TProgressBar;
class TWinControl;
class TPxImageView;
class TPxImageMView;
struct TIOParamsVals;

enum TPxDBorderStyle : uint8_t { pxpsDefault, pxpsCropped, pxpsCropShadow };

class TPxPreviewPanels : public TComponent {
  public:
    explicit TPxPreviewPanels(TComponent *AOwner);
    ~TPxPreviewPanels() override;

    // Puts the picture panel right of Standard (up to Client's right) and, with Extended, the
    // information panel below it, both on Host.
    void Place(TWinControl *Host, const TRect &Standard, const TRect &Client, bool ShowPicture, bool Extended);
    // Takes the panels off their host (before the host goes away).
    void Unplace();
    // Shows FileName in the preview; "" or anything that is not a readable file clears it. Ignored
    // while a previous call is still running.
    void SelectionChange(const AnsiString &FileName);
    // Fills the five labels from Params (nil clears them).
    void ShowInfo(const TIOParamsVals *Params);
    void ApplyZoomChoice();
    // Clears the preview and the labels.
    void ClearPreview();
    // The modal "PreviewForm" with the previewed picture at full size.
    void OpenPreviewWindow();
    void SetCaptions(TMsgLanguage Language);
    void SetPreviewBorderStyle(TPxDBorderStyle Value);

    TMsgLanguage Language = msSystem;
    // The "Advanced..." button's click.
    TNotifyEvent OnAdvanced;
    bool AutoAdjustDPI = false;
    bool FilteredAdjustDPI = false;
    // Animations start playing when previewed; multi-page PCX (DCX) files preview every page.
    bool AlwaysAnimate = false;
    bool ShowAllFrames = false;
    // The play button's click: the frames view plays while the button is down.
    void PlayClick();
    // The preview never decodes more than this many pixels (declared sizes above are refused).
    static constexpr int64_t MaxPreviewPixels = int64_t(1) << 28;

    TPanel *PicturePanel = nullptr;
    TPanel *InfoPanel = nullptr;
    TLabel *InfoLabel1 = nullptr, *InfoLabel2 = nullptr;
    TLabel *PicLabel1 = nullptr, *PicLabel2 = nullptr, *PicLabel3 = nullptr;
    TComboBox *ZoomCombo = nullptr;
    TSpeedButton *PreviewButton = nullptr, *PlayButton = nullptr;
    TButton *AdvancedButton = nullptr;
    // Where the Advanced button stands in the strip, from the window's left edge.
    int AdvancedLeft = 474;
    TCheckBox *PreviewCheck = nullptr;
    TProgressBar *ProgressBar = nullptr;
    TPxImageView *View = nullptr;
    // The frames of a multi-frame file (animations, multi-page files), in place of View.
    TPxImageMView *MView = nullptr;
    int SelectedFrame = 0;

    // The file shown (empty when cleared), its size in bytes and its frame count.
    AnsiString FileName() const { return FFileName; }
    int64_t FileSize() const { return FFileSize; }
    int FrameCount() const { return FFrameCount; }

  protected:
    // A host window that went away without taking the panels off first (an error inside the modal
    // run) took the controls with it: the pointers are dropped and Place builds them anew.
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    bool FBusy = false;
    bool FLost = false;
    void Build();
    AnsiString FFileName;
    int64_t FFileSize = 0;
    int FFrameCount = 1;

    void LoadPreview(const AnsiString &FileName);
    void PreviewCheckClick();
};
