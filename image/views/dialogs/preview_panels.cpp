#include "image/views/dialogs/preview_panels.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/utility.h"
#include "image/formats/codec_table.h"
#include "image/formats/format_registry.h"
#include "image/formats/gif_codec.h"
#include "image/formats/ico_codec.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/formats/multi_image.h"
#include "image/formats/pcx_codec.h"
#include "image/formats/tiff_codec.h"
#include "image/views/dialogs/dialog_texts.h"
#include "image/views/thumbs/thumb_view.h"
#include "image/views/view/image_view.h"
#include "platform/core/files.h"
#include "platform/core/streams.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <array>

namespace {

// The preview check box's place in the strip, from the window's left edge.
constexpr int PreviewCheckLeft = 195;

// The frames view's cells: 100 x 109 with 4-pixel borders, or while playing one frame filling the view.
void SetFrameThumbs(TPxImageMView &MView, bool Playing) {
    if (Playing) {
        MView.SetThumbWidth(MView.Width() - 2 * GetSystemMetrics(SM_CXEDGE));
        MView.SetThumbHeight(MView.Height() - 2 * GetSystemMetrics(SM_CYEDGE));
        MView.SetHorizBorder(0);
        MView.SetVertBorder(0);
    } else {
        MView.SetThumbWidth(100);
        MView.SetThumbHeight(109);
        MView.SetHorizBorder(4);
        MView.SetVertBorder(4);
    }
}

// Frames or pages a file holds, for the formats that hold several (1 for the rest or on failure).
int FramesOf(const AnsiString &Name, int Code) {
    try {
        return std::max(CountPagesInFile(Name, Code), 1);
    } catch (const std::exception &) {
        return 1;
    }
}

template <class T> T *Make(TComponent *Owner, const char *Name, int Left, int Top, int Width, int Height) {
    auto *c = new T(Owner);
    c->SetName(Name);
    c->SetBounds(Left, Top, Width, Height);
    return c;
}

// The 16 x 16 glyphs of the preview and play buttons: a small picture frame and a play triangle.
std::unique_ptr<TBitmap> MakeGlyph(bool Play) {
    auto b = std::make_unique<TBitmap>(16, 16, pf24bit);
    TCanvas *c = b->Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, 16, 16));
    c->Pen()->SetColor(clBlack);
    if (Play) {
        c->Brush()->SetColor(clGreen);
        const TPoint tri[] = {{5, 3}, {12, 8}, {5, 13}};
        c->Polygon(tri);
    } else {
        c->Brush()->SetColor(clWhite);
        c->Rectangle(2, 3, 14, 13);
        c->Brush()->SetColor(clNavy);
        c->FillRect(TRect(4, 8, 12, 11));
    }
    return b;
}

constexpr std::array<std::pair<const char *, int>, 11> ZoomChoices = {{{"Fit", 0},
                                                                       {"25%", 25},
                                                                       {"50%", 50},
                                                                       {"75%", 75},
                                                                       {"100%", 100},
                                                                       {"125%", 125},
                                                                       {"150%", 150},
                                                                       {"175%", 175},
                                                                       {"200%", 200},
                                                                       {"300%", 300},
                                                                       {"400%", 400}}};

} // namespace

TPxPreviewPanels::TPxPreviewPanels(TComponent *AOwner) : TComponent(AOwner) { Build(); }

void TPxPreviewPanels::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || ComponentState().Contains(csDestroying))
        return;
    TComponent *parts[] = {PicturePanel,   InfoPanel,    InfoLabel1,  InfoLabel2,    PicLabel1,
                           PicLabel2,      PicLabel3,    ZoomCombo,   PreviewButton, PlayButton,
                           AdvancedButton, PreviewCheck, ProgressBar, View,       MView};
    if (std::find(std::begin(parts), std::end(parts), AComponent) == std::end(parts))
        return;
    FLost = true;
    auto drop = [AComponent](auto *&Field) {
        if (Field == AComponent)
            Field = nullptr;
    };
    drop(PicturePanel);
    drop(InfoPanel);
    drop(InfoLabel1);
    drop(InfoLabel2);
    drop(PicLabel1);
    drop(PicLabel2);
    drop(PicLabel3);
    drop(ZoomCombo);
    drop(PreviewButton);
    drop(PlayButton);
    drop(AdvancedButton);
    drop(PreviewCheck);
    drop(ProgressBar);
    drop(View);
    drop(MView);
}

void TPxPreviewPanels::Build() {
    InfoPanel = Make<TPanel>(this, "InfoPanel", 204, 5, 169, 200);
    InfoPanel->SetCaption("");
    InfoPanel->SetBevelOuter(bvNone);
    InfoPanel->SetBorderWidth(6);
    InfoLabel1 = Make<TLabel>(this, "InfoLabel1", 6, 6, 157, 23);
    InfoLabel2 = Make<TLabel>(this, "InfoLabel2", 6, 29, 157, 23);
    AdvancedButton = Make<TButton>(this, "AdvancedButton", 474, 0, 75, 23);
    AdvancedButton->SetVisible(false);
    AdvancedButton->OnClick = [this](TObject *) {
        if (OnAdvanced)
            OnAdvanced(this);
    };
    PreviewCheck = Make<TCheckBox>(this, "PreviewCheck", PreviewCheckLeft, 24, 130, 23);
    PreviewCheck->SetChecked(true);
    PreviewCheck->SetVisible(false);
    PreviewCheck->OnClick = [this](TObject *) { PreviewCheckClick(); };
    for (TControl *c : std::initializer_list<TControl *>{InfoLabel1, InfoLabel2, AdvancedButton, PreviewCheck})
        c->SetParent(InfoPanel);
    InfoLabel1->SetAutoSize(true);
    InfoLabel2->SetAutoSize(true);
    // The panels follow the window as it is resized: the picture at the right edge, the strip at
    // the bottom, and the view between the buttons and the labels.
    InfoPanel->SetAnchors({akLeft, akRight, akBottom});
    AdvancedButton->SetAnchors({akTop, akRight});

    PicturePanel = Make<TPanel>(this, "PicturePanel", 204, 5, 169, 200);
    PicturePanel->SetCaption("");
    PicturePanel->SetBevelOuter(bvNone);
    PicturePanel->SetBorderWidth(6);
    PicLabel1 = Make<TLabel>(this, "PicLabel1", 6, 180, 157, 23);
    PicLabel2 = Make<TLabel>(this, "PicLabel2", 6, 203, 157, 23);
    PicLabel3 = Make<TLabel>(this, "PicLabel3", 6, 226, 157, 23);
    ZoomCombo = Make<TComboBox>(this, "ZoomCombo", 6, 5, 60, 21);
    ZoomCombo->SetStyle(csDropDownList);
    ZoomCombo->SetHint("Zoom");
    ZoomCombo->SetShowHint(true);
    for (auto [text, value] : ZoomChoices)
        ZoomCombo->Items()->Add(text);
    ZoomCombo->SetItemIndex(0);
    ZoomCombo->OnChange = [this](TObject *) { ApplyZoomChoice(); };
    PreviewButton = Make<TSpeedButton>(this, "PreviewButton", 70, 5, 23, 22);
    PreviewButton->SetFlat(true);
    PreviewButton->SetEnabled(false);
    PreviewButton->SetGlyph(MakeGlyph(false).get());
    PreviewButton->SetShowHint(true);
    PreviewButton->OnClick = [this](TObject *) { OpenPreviewWindow(); };
    PlayButton = Make<TSpeedButton>(this, "PlayButton", 95, 5, 23, 22);
    PlayButton->SetFlat(true);
    PlayButton->SetEnabled(false);
    PlayButton->SetGroupIndex(1);
    PlayButton->SetAllowAllUp(true);
    PlayButton->SetGlyph(MakeGlyph(true).get());
    PlayButton->SetShowHint(true);
    PlayButton->OnClick = [this](TObject *) { PlayClick(); };
    View = Make<TPxImageView>(this, "PxImageView", 6, 36, 133, 139);
    View->SetMouseInteract(TPxMouseInteract{miScroll});
    View->SetBackground(clWhite);
    View->SetBackgroundStyle(pxbsChessboard);
    View->SetChessboardStyle(12, bsSolid);
    View->SetCenter(true);
    View->SetZoomFilter(rfFastLinear);
    View->DelayZoomFilter = false;
    View->SetEnableAlphaChannel(true);
    View->OnDblClick = [this](TObject *) { OpenPreviewWindow(); };
    MView = Make<TPxImageMView>(this, "PxImageMView", 6, 36, 133, 139);
    MView->SetVisible(false);
    MView->MouseInteract = TPxMMouseInteract{mmiScroll, mmiSelect};
    MView->KeyInteract = TPxMKeyInteract{mkiMoveSelected};
    MView->SetScrollBars(ssHorizontal);
    SetFrameThumbs(*MView, false);
    MView->SetBackground(clWhite);
    MView->BackgroundStyle = pxbsChessboard;
    MView->Style = pxmsFlat;
    MView->OnImageSelect = [this](TObject *, int Index) { SelectedFrame = std::max(Index, 0); };
    ProgressBar = Make<TProgressBar>(this, "ProgressBar", 0, 55, 127, 19);
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    ProgressBar->SetVisible(false);
    for (TControl *c : std::initializer_list<TControl *>{PicLabel1, PicLabel2, PicLabel3, ZoomCombo, PreviewButton,
                                                         PlayButton, View, MView, ProgressBar})
        c->SetParent(PicturePanel);
    for (TLabel *l : {PicLabel1, PicLabel2, PicLabel3})
        l->SetAutoSize(true);
    PicturePanel->SetAnchors({akTop, akRight, akBottom});
    // The two views take turns in one place.
    View->SetAnchors({akLeft, akTop, akRight, akBottom});
    MView->SetAnchors({akLeft, akTop, akRight, akBottom});
    for (TLabel *l : {PicLabel1, PicLabel2, PicLabel3})
        l->SetAnchors({akLeft, akBottom});
    View->GetIO()->OnProgress = [this](TObject *, int Percent) { ProgressBar->SetPosition(Percent); };
    SetCaptions(Language);
}

TPxPreviewPanels::~TPxPreviewPanels() = default;

void TPxPreviewPanels::SetCaptions(TMsgLanguage Lang) {
    Language = Lang;
    PreviewButton->SetHint(GetDialogWord(0, Lang));
    PreviewCheck->SetCaption(GetDialogWord(0, Lang));
    AdvancedButton->SetCaption(GetDialogWord(45, Lang) + "...");
    PlayButton->SetHint(GetDialogWord(87, Lang));
}

void TPxPreviewPanels::SetPreviewBorderStyle(TPxDBorderStyle Value) {
    static constexpr TPxBackgroundStyle styles[] = {pxbsSolid, pxbsCropped, pxbsCropShadow};
    View->SetBackgroundStyle(styles[Value]);
    View->SetSingleBorder(Value == pxpsDefault);
}

void TPxPreviewPanels::Place(TWinControl *Host, const TRect &Standard, const TRect &Client, bool ShowPicture,
                             bool Extended) {
    if (FLost) {
        // Whatever survived goes too, and the panels start over.
        for (TControl *c : std::initializer_list<TControl *>{View, ProgressBar, PicturePanel, InfoPanel})
            delete c;
        View = nullptr;
        ProgressBar = nullptr;
        PicturePanel = InfoPanel = nullptr;
        FLost = false;
        Build();
    }
    if (ShowPicture) {
        PicturePanel->SetParent(Host);
        PicturePanel->SetBounds(Standard.Right, Standard.Top, Client.Right - Standard.Right, Standard.Height());
        // The view fills the panel between the buttons and the three labels, the last label
        // (23 high) ending inside the panel's border.
        const int w = PicturePanel->Width(), h = PicturePanel->Height();
        View->SetBounds(6, 36, std::max(w - 12, 20), std::max(h - 36 - 4 - 40 - 23 - 6, 20));
        MView->SetBoundsRect(View->BoundsRect());
        const int labels = View->Top() + View->Height() + 4;
        PicLabel1->SetTop(labels);
        PicLabel2->SetTop(labels + 20);
        PicLabel3->SetTop(labels + 40);
        ZoomCombo->SetItemIndex(0);
        View->SetBackground(clWhite);
        View->SetCenter(true);
        // An empty view shows its chessboard.
        if (View->GetImageBitmap()->Width() == 0)
            View->Blank();
        PlayButton->SetDown(false);
        MView->SetPlaying(false);
        PlayButton->SetEnabled(false);
    }
    if (Extended) {
        // A places bar down the window's left edge runs on to the bottom; the strip starts beside it.
        int inset = 0;
        for (int i = 0; i < Host->ControlCount(); ++i) {
            const TControl *c = Host->Controls(i);
            if (c != PicturePanel && c != InfoPanel && c->Visible() && c->Left() == Standard.Left &&
                c->Top() == Standard.Top && c->Top() + c->Height() >= Standard.Bottom && c->Width() < Standard.Width() / 2)
                inset = std::max(inset, c->Width());
        }
        InfoPanel->SetParent(Host);
        InfoPanel->SetBounds(Standard.Left + inset, Standard.Bottom, Client.Right - inset, Client.Bottom - Standard.Bottom);
        // The Preview box keeps its place beside the size texts, which move with the strip; the
        // Advanced button keeps its place in the window, under the dialog's own buttons.
        PreviewCheck->SetLeft(PreviewCheckLeft);
        AdvancedButton->SetLeft(std::max(6, AdvancedLeft - inset));
    } else {
        for (TControl *c : std::initializer_list<TControl *>{PicLabel1, PicLabel2, PicLabel3, ZoomCombo})
            c->SetVisible(false);
    }
}

void TPxPreviewPanels::Unplace() {
    ClearPreview();
    PicturePanel->SetParent(nullptr);
    InfoPanel->SetParent(nullptr);
}

void TPxPreviewPanels::ShowInfo(const TIOParamsVals *Params) {
    if (!Params) {
        for (TLabel *l : {PicLabel1, PicLabel3, PicLabel2, InfoLabel2, InfoLabel1})
            l->SetCaption("");
        return;
    }
    const bool jpeg = Params->FileType == ioJPEG && Params->JPEGOriginalWidth > 0;
    const int w = jpeg ? Params->JPEGOriginalWidth : Params->Width;
    const int h = jpeg ? Params->JPEGOriginalHeight : Params->Height;
    PicLabel1->SetCaption(PictureSizeText(w, h, FFrameCount));
    PicLabel3->SetCaption(ResolutionText(Params->DpiX, Params->DpiY));
    PicLabel2->SetCaption(ColourCountText(Params->SamplesPerPixel, Params->BitsPerSample, Language));
    InfoLabel2->SetCaption(
        FileMemoryText(FFileSize, w, h, Params->SamplesPerPixel, Params->BitsPerSample, FFrameCount, Language));
    InfoLabel1->SetCaption(Params->GetFormatDescription());
}

void TPxPreviewPanels::ApplyZoomChoice() {
    int i = ZoomCombo->ItemIndex();
    if (i < 0 || size_t(i) >= ZoomChoices.size())
        return;
    if (int z = ZoomChoices[size_t(i)].second) {
        View->AutoFit = false;
        View->SetZoom(z);
    } else {
        View->AutoFit = true;
        View->Update();
    }
}

void TPxPreviewPanels::ClearPreview() {
    FFileName.clear();
    FFileSize = 0;
    FFrameCount = 1;
    InfoLabel1->SetCaption("");
    InfoLabel2->SetCaption("");
    PreviewButton->SetEnabled(false);
    ZoomCombo->SetEnabled(false);
    View->Blank();
    for (TLabel *l : {PicLabel1, PicLabel2, PicLabel3})
        l->SetCaption("");
    MView->SetPlaying(false);
    MView->Clear();
    PlayButton->SetDown(false);
    PlayButton->SetEnabled(false);
}

void TPxPreviewPanels::PlayClick() {
    const bool playing = PlayButton->Down();
    SetFrameThumbs(*MView, playing);
    MView->SetPlaying(playing);
    PreviewButton->SetEnabled(!playing);
}

void TPxPreviewPanels::LoadPreview(const AnsiString &Name) {
    TPxImageIO *io = View->GetIO();
    FFileSize = PxFileSize(Name);
    FFrameCount = 1;
    if (!PreviewCheck->Checked()) {
        io->ReadParamsFromFile(Name);
        ShowInfo(io->Params().FileType != 0 ? &io->Params() : nullptr);
        FFileName = Name;
        return;
    }
    TBusyCursor busy;
    View->SetBackground(clWhite);
    View->Blank();
    View->Repaint();
    PlayButton->SetDown(false);
    PlayButton->SetEnabled(false);
    ZoomCombo->SetEnabled(true);
    int code = DetectFileFormat(Name, false);
    // Metafiles have no signature to detect: their extension names them.
    const AnsiString ext = ExtractFileExt(Name);
    if (const FormatRecord *r = ext.size() > 1 ? FindFormatByExtension(ext.substr(1)) : nullptr;
        code == 0 && r && (r->Code == ioWMF || r->Code == ioEMF))
        code = r->Code;
    // A declared size past the preview's cap is refused before anything is decoded. Videos have no
    // parameter reader: the frame reader checks their size itself.
    if (code != ioAVI) {
        if (code == ioWMF || code == ioEMF)
            io->ReadParamsFromFileOfType(Name, code);
        else
            io->ReadParamsFromFile(Name);
        if (io->Aborting || int64_t(io->Params().Width) * io->Params().Height > MaxPreviewPixels)
            throw EInvalidOperation("The picture is too large to preview");
    }
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
    struct THideProgress {
        TProgressBar *Bar;
        ~THideProgress() { Bar->SetVisible(false); }
    } hide{ProgressBar};
    MView->SetPlaying(false);
    MView->Clear();
    SetFrameThumbs(*MView, false);
    const int frames = FramesOf(Name, code);
    if (code == ioAVI || (code == ioGIF && frames > 1) || (code == ioTIFF && frames > 1) ||
        (code == ioDCX && ShowAllFrames)) {
        // Every frame in the frames view.
        ZoomCombo->SetEnabled(false);
        View->SetVisible(false);
        MView->SetVisible(true);
        ProgressBar->SetParent(MView);
        TPxImageMIO *mio = MView->GetMIO();
        mio->AutoAdjustDPI = AutoAdjustDPI;
        mio->FilteredAdjustDPI = FilteredAdjustDPI;
        mio->OnProgress = [this](TObject *, int Percent) { ProgressBar->SetPosition(Percent); };
        mio->LoadFromFile(Name);
        if (mio->Aborting || MView->GetImageCount() < 1 || !mio->GetParams(0))
            throw EInvalidOperation("The frames cannot be read");
        FFrameCount = MView->GetImageCount();
        MView->MoveSelection(pxmFirst);
        PlayButton->SetEnabled(true);
        PreviewButton->SetEnabled(true);
        ShowInfo(mio->GetParams(0));
        FFileName = Name;
        const AnsiString ext = LowerCase(ExtractFileExt(Name));
        if (AlwaysAnimate && (ext == ".avi" || ext == ".gif")) {
            PlayButton->SetDown(true);
            PlayClick();
        }
        return;
    }
    MView->SetVisible(false);
    View->SetVisible(true);
    ProgressBar->SetParent(View);
    FFrameCount = frames;
    io->Params().Width = View->Width();
    io->Params().Height = View->Height();
    io->Params().JPEGScale = 0;
    io->Params().JPEGOriginalWidth = io->Params().JPEGOriginalHeight = 0;
    // A preview needs no full-size decode: camera RAW at half size, embedded thumbnails where present.
    io->Params().RAWHalfSize = true;
    io->Params().RAWGetEXIFThumbnail = true;
    io->Params().JPEGGetEXIFThumbnail = true;
    io->LoadFromFileByContent(Name);
    if (io->Aborting || View->GetImageBitmap()->Width() < 1)
        throw EInvalidOperation("The picture cannot be read");
    View->Update();
    ShowInfo(&io->Params());
    PreviewButton->SetEnabled(true);
    ZoomCombo->SetEnabled(true);
    FFileName = Name;
    ApplyZoomChoice();
}

void TPxPreviewPanels::SelectionChange(const AnsiString &Name) {
    if (FBusy)
        return;
    FBusy = true;
    struct TClearBusy {
        bool &Flag;
        ~TClearBusy() { Flag = false; }
    } clearBusy{FBusy};
    if (Name.empty() || !FileExists(Name) || DirectoryExists(Name)) {
        ClearPreview();
        return;
    }
    try {
        LoadPreview(Name);
    } catch (const std::exception &) {
        // Whatever went wrong with a merely selected file, the preview is just cleared.
        ClearPreview();
    }
}

void TPxPreviewPanels::PreviewCheckClick() {
    if (PreviewCheck->Checked()) {
        AnsiString name = FFileName;
        FFileName.clear();
        SelectionChange(name);
        return;
    }
    ShowInfo(nullptr);
    View->Blank();
    View->SetBackground(clWhite);
    View->SetZoom(100);
    PreviewButton->SetEnabled(false);
    ZoomCombo->SetEnabled(false);
}

void TPxPreviewPanels::OpenPreviewWindow() {
    // The single view's picture, or the frames view's current frame.
    TPxBitmap *shown = View->Visible() && !View->IsEmpty() ? View->GetImageBitmap()
                       : MView->Visible()                   ? MView->GetImageBitmap()
                                                            : nullptr;
    if (!shown || shown->Width() < 1)
        return;
    std::unique_ptr<TForm> form(new TForm(Application));
    form->SetName("PreviewForm");
    form->SetCaption(FFileName);
    form->SetBorderStyle(bsSizeToolWin);
    form->SetKeyPreview(true);
    form->SetPosition(poScreenCenter);
    auto *view = new TPxImageView(form.get());
    view->SetName("PxImageView");
    view->SetParent(form.get());
    view->SetAlign(alClient);
    view->SetMouseInteract(TPxMouseInteract{miZoom, miScroll});
    view->GetImageBitmap()->Assign(shown);
    view->SetBackground(clWhite);
    view->SetBackgroundStyle(pxbsChessboard);
    view->SetEnableAlphaChannel(true);
    view->SetCenter(true);
    view->SetScrollBars(ssBoth);
    view->Update();
    const int iw = shown->Width(), ih = shown->Height();
    const int sw = Screen ? Screen->Width() : 1024, sh = Screen ? Screen->Height() : 768;
    if (iw <= 100)
        form->SetWidth(100);
    else if (iw < sw)
        form->SetClientWidth(iw);
    else
        form->SetWidth(sw);
    if (ih <= 100)
        form->SetHeight(100);
    else if (ih < sh)
        form->SetClientHeight(ih);
    else
        form->SetHeight(sh);
    TForm *f = form.get();
    form->OnKeyPress = [f](TObject *, char32_t &Key) {
        if (Key == 27)
            f->Close();
    };
    form->ShowModal();
}
