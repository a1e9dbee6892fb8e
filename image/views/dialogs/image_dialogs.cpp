#include "image/views/dialogs/image_dialogs.h"

#include "image/core/view_services.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/formats/multi_image.h"
#include "image/views/dialogs/dialog_texts.h"
#include "image/views/dialogs/save_params_dialog.h"
#include "image/views/thumbs/thumb_view.h"
#include "image/views/view/image_view.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The host window is our own: its controls have fixed names.
// A control of the window the dialog runs in: the suite's open/save window names its file-name box
// "FileNameEdt", the platform's file dialog "FileNameEdit".
TControl *HostControl(const TCommonDialog *Dialog, std::initializer_list<const char *> Names) {
    TForm *form = Dialog->Form();
    if (!form)
        return nullptr;
    for (const char *name : Names)
        if (auto *c = dynamic_cast<TControl *>(form->FindComponent(name)))
            return c;
    return nullptr;
}

// Width of the picture panel and height of the information panel beside the host's controls.
constexpr int PicturePanelWidth = 200;
constexpr int InfoPanelHeight = 60;

} // namespace

// --- the open dialog -------------------------------------------------------------------------------------

const TMetaClass TOpenPxImageDialog::StaticClass("TOpenPxImageDialog", &TSxOpenDialog::StaticClass, nullptr,
                                                 &ComponentFactory<TOpenPxImageDialog>);

TOpenPxImageDialog::TOpenPxImageDialog(TComponent *AOwner)
    : TSxOpenDialog(AOwner), FPanels(new TPxPreviewPanels(this)) {
    SetFilter(BuildImageFilter(false, FLanguage));
}

TOpenPxImageDialog::~TOpenPxImageDialog() = default;

void TOpenPxImageDialog::SetMsgLanguage(TMsgLanguage Value) {
    FLanguage = Value;
    FPanels->SetCaptions(Value);
}

void TOpenPxImageDialog::SetAlwaysAnimate(bool Value) {
    FAlwaysAnimate = Value;
    if (Value)
        ShowAllFrames = true;
}

TResampleFilter TOpenPxImageDialog::ZoomFilter() const { return FPanels->View->ZoomFilter(); }
void TOpenPxImageDialog::SetZoomFilter(TResampleFilter Value) { FPanels->View->SetZoomFilter(Value); }

void TOpenPxImageDialog::SetInitialDir(const AnsiString &Value) { TSxOpenDialog::SetInitialDir(TrimInitialDir(Value)); }

AnsiString TOpenPxImageDialog::GetFileSpec() const {
    if (auto *edit = dynamic_cast<TEdit *>(HostControl(this, {"FileNameEdt", "FileNameEdit"})))
        return edit->Text();
    return FileName();
}

AnsiString TOpenPxImageDialog::LiveFileName() const {
    auto *edit = dynamic_cast<TEdit *>(HostControl(this, {"FileNameEdt", "FileNameEdit"}));
    auto *folder = dynamic_cast<TEdit *>(HostControl(this, {"FolderEdit"}));
    if (!edit || !folder)
        return FileName();
    AnsiString name = Trim(edit->Text());
    if (name.empty())
        return AnsiString();
    fs::path p(name);
    if (p.is_relative())
        p = fs::path(folder->Text()) / p;
    return p.lexically_normal().string();
}

bool TOpenPxImageDialog::Execute() {
    FPanels->SetCaptions(FLanguage);
    FPanels->PreviewCheck->SetVisible(true);
    if (AutoSetFilter)
        SetFilter(BuildImageFilter(false, FLanguage));
    FShowPreview = true;
    return RunDialog();
}

bool TOpenPxImageDialog::RunDialog() {
    FPanels->PlayButton->SetVisible(!FAlwaysAnimate);
    if (FilterIndex() == 0)
        SetFilterIndex(FilterIndexFromFileName(Filter(), FileName()));
    // The caller's handlers run after ours; the dialog's own stay in place only while it runs.
    FUserShow = OnShow;
    FUserClose = OnClose;
    FUserSelection = OnSelectionChange;
    FUserTypeChange = OnTypeChange;
    const AnsiString defaultExt = DefaultExt();
    if (defaultExt.empty()) {
        AnsiString pattern = FilterPattern(Filter(), FilterIndex());
        SetDefaultExt(FirstPatternExtension(pattern));
    }
    OnShow = [this](TObject *) { DoShow(); };
    OnClose = [this](TObject *) { DoClose(); };
    OnSelectionChange = [this](TObject *) { SelectionChange(); };
    OnTypeChange = [this](TObject *) { TypeChange(); };
    struct TRestore {
        TOpenPxImageDialog &D;
        AnsiString Ext, Folder;
        ~TRestore() {
            D.OnShow = D.FUserShow;
            D.OnClose = D.FUserClose;
            D.OnSelectionChange = D.FUserSelection;
            D.OnTypeChange = D.FUserTypeChange;
            D.SetDefaultExt(Ext);
            D.TSxOpenDialog::SetInitialDir(Folder);
        }
    } restore{*this, defaultExt, InitialDir()};
    const AnsiString fileName = FileName();
    // As the system's file dialog does: a name with a folder of its own, such as the picture chosen
    // the last time, opens in that folder with the name alone, whatever the initial folder.
    if (const fs::path named(fileName);
        named.has_parent_path() && named.has_filename() && DirectoryExists(named.parent_path().string())) {
        TSxOpenDialog::SetInitialDir(named.parent_path().string());
        SetFileName(named.filename().string());
    }
    const int filterIndex = FilterIndex();
    const TOpenOptions options = Options();
    if (TSxOpenDialog::Execute())
        return true;
    // The suite's window empties the name on cancel; a picture dialog keeps what it had.
    SetFileName(fileName);
    SetFilterIndex(filterIndex);
    SetOptions(options);
    return false;
}

void TOpenPxImageDialog::DoShow() {
    FCurrentPattern = FilterPattern(Filter(), FilterIndex());
    FPanels->AlwaysAnimate = FAlwaysAnimate;
    FPanels->ShowAllFrames = ShowAllFrames;
    if (TForm *form = Form()) {
        const TRect standard(0, 0, form->ClientWidth(), form->ClientHeight());
        form->SetClientWidth(standard.Right + (FShowPreview ? PicturePanelWidth : 0));
        form->SetClientHeight(standard.Bottom + (ExtendedDialog ? InfoPanelHeight : 0));
        const TRect client(0, 0, form->ClientWidth(), form->ClientHeight());
        FGrownWidth = client.Right - standard.Right;
        FGrownHeight = client.Bottom - standard.Bottom;
        FPanels->AdvancedLeft = ShowPlacesBar ? 474 : 333;
        FPanels->Place(form, standard, client, FShowPreview, ExtendedDialog);
    }
    if (FUserShow)
        FUserShow(this);
}

void TOpenPxImageDialog::DoClose() {
    if (FUserClose)
        FUserClose(this);
    FPanels->Unplace();
    if (TForm *form = Form(); form && form->WindowState() == wsNormal) {
        form->SetClientWidth(form->ClientWidth() - FGrownWidth);
        form->SetClientHeight(form->ClientHeight() - FGrownHeight);
    }
    FGrownWidth = FGrownHeight = 0;
}

void TOpenPxImageDialog::SelectionChange() {
    if (FShowPreview)
        FPanels->SelectionChange(LiveFileName());
    if (FUserSelection)
        FUserSelection(this);
}

void TOpenPxImageDialog::TypeChange() {
    FCurrentPattern = FilterPattern(Filter(), FilterIndex());
    if (FUserTypeChange)
        FUserTypeChange(this);
}

// --- the save dialog ---------------------------------------------------------------------------------------

const TMetaClass TSavePxImageDialog::StaticClass("TSavePxImageDialog", &TOpenPxImageDialog::StaticClass, nullptr,
                                                 &ComponentFactory<TSavePxImageDialog>);

TSavePxImageDialog::TSavePxImageDialog(TComponent *AOwner) : TOpenPxImageDialog(AOwner) {
    SetFilter(FixedSaveFilter());
    if (!PreviewsDialogFactory)
        PreviewsDialogFactory = MakeIOPreviews;
    FPanels->OnAdvanced = [this](TObject *) { AdvancedClick(); };
}

TSavePxImageDialog::~TSavePxImageDialog() {
    if (FAttached)
        FAttached->RemoveFreeNotification(this);
}

void TSavePxImageDialog::SetAttachedPxImageIO(TComponent *Value) {
    if (!Value || Value == FAttached)
        return;
    auto *io = dynamic_cast<TPxImageIO *>(Value);
    auto *mio = dynamic_cast<TPxImageMIO *>(Value);
    if (!io && !mio && !dynamic_cast<TPxImageMView *>(Value) && !dynamic_cast<TPxImageView *>(Value))
        return;
    if (FAttached)
        FAttached->RemoveFreeNotification(this);
    FAttached = Value;
    FAttached->FreeNotification(this);
    if (io)
        SetMsgLanguage(io->MsgLanguage());
    else if (mio)
        SetMsgLanguage(mio->MsgLanguage);
}

namespace {
// The multi-image component behind an attached multi-image component or thumbnail view.
TPxImageMIO *AttachedMIO(TComponent *C) {
    if (auto *mio = dynamic_cast<TPxImageMIO *>(C))
        return mio;
    if (auto *mview = dynamic_cast<TPxImageMView *>(C))
        return mview->GetMIO();
    return nullptr;
}
// The single-image I/O component behind an attached I/O component or image view.
TPxImageIO *AttachedIO(TComponent *C) {
    if (auto *io = dynamic_cast<TPxImageIO *>(C))
        return io;
    if (auto *view = dynamic_cast<TPxImageView *>(C))
        return view->GetIO();
    return nullptr;
}
} // namespace

TIOParamsVals *TSavePxImageDialog::AttachedParams() const {
    if (TPxImageIO *io = AttachedIO(FAttached))
        return &io->Params();
    if (TPxImageMIO *mio = AttachedMIO(FAttached))
        return mio->GetParamsCount() > 0 ? mio->GetParams(0) : nullptr;
    return nullptr;
}

void TSavePxImageDialog::Notification(TComponent *AComponent, TOperation Operation) {
    TOpenPxImageDialog::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FAttached)
        FAttached = nullptr;
}

void TSavePxImageDialog::GetChosenFormat(unsigned &Pages, int &Code) const {
    auto lookup = [](AnsiString Ext, unsigned &P, int &C) {
        Ext = LowerCase(Ext);
        if (!Ext.empty() && Ext[0] == '.')
            Ext.erase(0, 1);
        const FormatRecord *r = Ext.empty() ? nullptr : FindFormatByExtension(Ext);
        P = r ? r->DialogPages : 0;
        C = r ? r->Code : 0;
    };
    AnsiString ext = ExtractFileExt(GetFileSpec());
    if (ext.empty())
        ext = DefaultExt();
    lookup(ext, Pages, Code);
    if (Pages == 0 && !FCurrentPattern.empty()) {
        size_t dot = FCurrentPattern.rfind('.');
        if (dot != AnsiString::npos)
            lookup(FCurrentPattern.substr(dot), Pages, Code);
    }
}

void TSavePxImageDialog::UpdateAdvancedButton() {
    unsigned pages;
    int code;
    GetChosenFormat(pages, code);
    if (TPxImageIO *io = dynamic_cast<TPxImageIO *>(FAttached))
        io->Params().FileType = code;
    // With nothing attached there are no parameters to edit.
    FPanels->AdvancedButton->SetEnabled(pages != 0 && FAttached != nullptr);
}

void TSavePxImageDialog::AdvancedClick() {
    unsigned pages;
    int code;
    GetChosenFormat(pages, code);
    if (pages == 0 || !FAttached)
        return;
    if (TPxImageIO *io = AttachedIO(FAttached)) {
        io->Params().FileType = code;
        io->SetMsgLanguage(MsgLanguage());
        io->DoPreviews(pages);
    } else if (TPxImageMIO *mio = AttachedMIO(FAttached)) {
        mio->DoPreviews(-1, pages);
    }
}

void TSavePxImageDialog::FilterTypeChanged() {
    auto *edit = dynamic_cast<TEdit *>(HostControl(this, {"FileNameEdt", "FileNameEdit"}));
    if (!edit)
        return;
    AnsiString name = edit->Text();
    size_t dot = name.find('.');
    if (dot != AnsiString::npos)
        name.erase(dot);
    edit->SetText(name + FirstPatternExtension(FCurrentPattern));
}

void TSavePxImageDialog::TypeChange() {
    FCurrentPattern = FilterPattern(Filter(), FilterIndex());
    SetDefaultExt(FirstPatternExtension(FCurrentPattern));
    FilterTypeChanged();
    UpdateAdvancedButton();
    if (FUserTypeChange)
        FUserTypeChange(this);
}

bool TSavePxImageDialog::Execute() {
    FShowPreview = ExOptions.Contains(sdShowPreview);
    if (AutoSetFilter)
        SetFilter(BuildImageFilter(true, MsgLanguage()));
    FPanels->SetCaptions(MsgLanguage());
    FPanels->AdvancedButton->SetVisible(ExOptions.Contains(sdShowAdvanced));
    FPanels->AdvancedButton->SetBounds(ShowPlacesBar ? 474 : 333, 0, 75, 23);
    FPanels->PreviewCheck->SetVisible(FShowPreview);
    TIOParamsVals *params = AttachedParams();
    // A multi-image component without images has nothing to save.
    if (FAttached && !params)
        return false;
    if (params) {
        FSavedParams = std::make_unique<TIOParamsVals>();
        FSavedParams->Assign(*params);
    }
    FCurrentPattern = FilterPattern(Filter(), FilterIndex() == 0 ? 1 : FilterIndex());
    UpdateAdvancedButton();
    bool ok = RunDialog();
    if (!ok && FSavedParams)
        if (TIOParamsVals *target = AttachedParams())
            target->Assign(*FSavedParams);
    FSavedParams.reset();
    if (!FileName().empty() && ExtractFileExt(FileName()).empty())
        SetFileName(FileName() + FirstPatternExtension(FCurrentPattern));
    return ok;
}
