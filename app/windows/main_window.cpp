#include "app/windows/main_window.h"
#include "app/windows/html_window.h"
#include "app/windows/preview_window.h"
#include "app/windows/required_files_window.h"

#include "app/windows/tool_icons.h"

#include "app/common/folders.h"
#include "app/common/helpers.h"
#include "app/common/program_folders.h"
#include "app/document/document_settings.h"
#include "app/document/picked_image.h"
#include "app/windows/scan_window.h"
#include "app/windows/search_page_windows.h"
#include "app/windows/sites_window.h"
#include "app/windows/small_windows.h"
#include "controls/sx_buttons.h"
#include "controls/sx_combos.h"
#include "controls/sx_dialogs.h"
#include "controls/sx_edits.h"
#include "controls/sx_pages.h"
#include "controls/sx_toolbar.h"
#include "image/formats/image_io.h"
#include "image/views/dialogs/image_dialogs.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/graphics/bitmap.h"
#include "platform/system/thread_dispatcher.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/menus.h"
#include "support/form_settings.h"
#include "support/single_instance.h"

#include <algorithm>
#include <climits>
#include <cmath>

TwMain *wMain = nullptr;

const TMetaClass TwMain::StaticClass("TwMain", &TForm::StaticClass, &TwMain::Publish, &ComponentFactory<TwMain>);

void TwMain::Publish(TPropertyTable &Table) {
    TPublisher<TwMain> p(Table);
#define MAIN_FIELD(Name) p.Field(#Name, &TwMain::Name)
    MAIN_FIELD(SxToolbar3);
    MAIN_FIELD(btnAdBrite);
    MAIN_FIELD(btnAdvanced);
    MAIN_FIELD(moviePanel);
    MAIN_FIELD(SxPageControl2);
    MAIN_FIELD(TabSheet2);
    MAIN_FIELD(mainPanel);
    MAIN_FIELD(tfPanel);
    MAIN_FIELD(buttonPanel);
    MAIN_FIELD(SxSpinEdit4);
    MAIN_FIELD(SxSpinEdit5);
    MAIN_FIELD(ComboBox2);
    MAIN_FIELD(Panel5);
    MAIN_FIELD(Panel6);
    MAIN_FIELD(imgPanel);
    MAIN_FIELD(SxColorEdit10);
    MAIN_FIELD(SxColorEdit11);
    MAIN_FIELD(SxColorEdit12);
    MAIN_FIELD(SxCheckBox2);
    MAIN_FIELD(SxCheckBox3);
    MAIN_FIELD(SxColorEdit8);
    MAIN_FIELD(BitBtn1);
    MAIN_FIELD(SxFontComboBox2);
    MAIN_FIELD(SxColorEdit4);
    MAIN_FIELD(SxComboBox4j);
    MAIN_FIELD(SxColorEdit5);
    MAIN_FIELD(SxEdit1);
    MAIN_FIELD(SxFontComboBox3);
    MAIN_FIELD(SxColorEdit6);
    MAIN_FIELD(SxComboBox5);
    MAIN_FIELD(SxComboBox6);
    MAIN_FIELD(BitBtn2);
    MAIN_FIELD(BitBtn3);
    MAIN_FIELD(SpeedButton2);
    MAIN_FIELD(SpeedButton3);
    MAIN_FIELD(Image2);
    MAIN_FIELD(Image3);
    MAIN_FIELD(Image4);
    MAIN_FIELD(Image5);
    MAIN_FIELD(ActionList1);
    MAIN_FIELD(actionNew);
    MAIN_FIELD(actionOpen);
    MAIN_FIELD(actionSaveAs);
    MAIN_FIELD(actionPublish);
    MAIN_FIELD(actionPreview);
    MAIN_FIELD(actionSpider);
    MAIN_FIELD(actionHTMLSettings);
    MAIN_FIELD(actionHelp);
    MAIN_FIELD(actionOnlineHelp);
    MAIN_FIELD(actionContactUs);
    MAIN_FIELD(actionAbout);
    MAIN_FIELD(actionExit);
    MAIN_FIELD(MainMenu1);
    MAIN_FIELD(ShowTipsOnStartup);
    MAIN_FIELD(AdvancedMenu);
    MAIN_FIELD(openXMLdialog);
    MAIN_FIELD(saveXMLdialog);
    MAIN_FIELD(ToolImages);
    MAIN_FIELD(PAppSettings1);
    MAIN_FIELD(SingleInstance1);
#undef MAIN_FIELD
#define MAIN_METHOD(Name) p.Method(#Name, &TwMain::Name)
    MAIN_METHOD(FormCreate);
    MAIN_METHOD(FormShow);
    MAIN_METHOD(FormCloseQuery);
    MAIN_METHOD(FormClose);
    MAIN_METHOD(FormResize);
    MAIN_METHOD(actionNewExecute);
    MAIN_METHOD(actionOpenExecute);
    MAIN_METHOD(actionSaveAsExecute);
    MAIN_METHOD(actionPublishExecute);
    MAIN_METHOD(actionPreviewExecute);
    MAIN_METHOD(actionSpiderExecute);
    MAIN_METHOD(actionHTMLSettingsExecute);
    MAIN_METHOD(actionHelpExecute);
    MAIN_METHOD(actionOnlineHelpExecute);
    MAIN_METHOD(actionContactUsExecute);
    MAIN_METHOD(actionAboutExecute);
    MAIN_METHOD(actionExitExecute);
    MAIN_METHOD(AdBriteClick);
    MAIN_METHOD(GetCodeClick);
    MAIN_METHOD(ShowTipsOnStartupClick);
    MAIN_METHOD(WidthChange);
    MAIN_METHOD(HeightChange);
    MAIN_METHOD(StyleChange);
    MAIN_METHOD(SolidColorChange);
    MAIN_METHOD(GradientColor1Change);
    MAIN_METHOD(GradientColor2Change);
    MAIN_METHOD(ShowBorderClick);
    MAIN_METHOD(DashedClick);
    MAIN_METHOD(BorderColorChange);
    MAIN_METHOD(BackgroundImageClick);
    MAIN_METHOD(TextFieldFontChange);
    MAIN_METHOD(TextFieldFontColorChange);
    MAIN_METHOD(TextFieldStyleChange);
    MAIN_METHOD(TextFieldBackColorChange);
    MAIN_METHOD(ButtonLabelChange);
    MAIN_METHOD(ButtonFontChange);
    MAIN_METHOD(ButtonFontColorChange);
    MAIN_METHOD(ButtonFontSizeChange);
    MAIN_METHOD(ButtonStyleChange);
    MAIN_METHOD(ButtonImageClick);
    MAIN_METHOD(ButtonSoundClick);
    MAIN_METHOD(ClearImageClick);
    MAIN_METHOD(ClearSoundClick);
#undef MAIN_METHOD
}

namespace windows {
namespace {
const char *const OnlineHelpAddress = "https://www.quillvane.com/farrowdex/help/";
const char *const ContactAddress = "https://www.quillvane.com/contact/";
// Gap between the panels of the Settings tab.
constexpr int PanelLeft = 4;
constexpr int PanelTop = 5;
constexpr int PanelGap = 4;
} // namespace
} // namespace windows

TwMain::TwMain(TComponent *AOwner) : TForm(AOwner) {
    if (!wMain)
        wMain = this;
}

TwMain::~TwMain() {
    if (Application)
        Application->OnIdle = nullptr; // it names this window
    if (EditorHost == this)
        EditorHost = nullptr;
    if (wMain == this)
        wMain = nullptr;
}

void ApplyStyleIndex(FflashLabelBase &Widget, int Index) {
    static const char *const weights[] = {"normal", "bold", "normal", "bold"};
    static const char *const styles[] = {"normal", "normal", "italic", "italic"};
    if (Index < 0 || Index > 3)
        return;
    Widget.SetFontWeight(weights[Index]);
    Widget.SetFontStyle(styles[Index]);
}

// --- window events ---------------------------------------------------------------------------------

AnsiString TwMain::TitleText() const {
    if (!CurrentDocument)
        return ProgramTitle;
    const bool modified = CurrentDocument->AnyModified();
    const AnsiString &name = CurrentDocument->ProjectName();
    if (name.empty() && !modified)
        return ProgramTitle;
    return (name.empty() ? AnsiString("Untitled") : name) + (modified ? "*" : "") + " - " + ProgramTitle;
}

void TwMain::UpdateTitle() {
    const AnsiString title = TitleText();
    if (Caption() != title)
        SetCaption(title);
}

namespace {

// A name that names no file is refused in the dialog, which stays open: what follows it would
// otherwise act on a file that is not there.
void RefuseMissingFiles(TOpenDialog &Dialog) {
    TOpenOptions options = Dialog.Options();
    options.Include(ofFileMustExist);
    Dialog.SetOptions(options);
}

} // namespace

void TwMain::FormCreate(TObject *) {
    SetCaption(ProgramTitle);
    Application->SetTitle(ProgramTitle);
    Application->OnIdle = [this](TObject *, bool &) { UpdateTitle(); };
    // Dates of scanned pages read the same whatever the system's language.
    FormatSettings.ShortDateFormat = "mmm dd, yyyy";
    FormatSettings.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    FormatSettings.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
    openXMLdialog->SetInitialDir(DocumentsFolder());
    // Once it closes, the project in the window is closed for the one chosen.
    RefuseMissingFiles(*openXMLdialog);
    UpdatingUI = false;
    EditorHost = this;
    // The menu bar takes its height from the window's area: start at the designed size, which is
    // also the smallest the window may get.
    SetBounds(Left(), Top(), Constraints()->MinWidth(), Constraints()->MinHeight());

    mainPanel->SetParent(TabSheet2);
    mainPanel->SetBounds(windows::PanelLeft, windows::PanelTop, mainPanel->Width(), mainPanel->Height());
    mainPanel->Show();
    const int widgetTop = windows::PanelTop + mainPanel->Height() + windows::PanelGap;
    for (TSxPanel *panel : {tfPanel, buttonPanel}) {
        panel->SetParent(TabSheet2);
        panel->SetBounds(windows::PanelLeft, widgetTop, panel->Width(), panel->Height());
        panel->Hide();
    }
    for (TSxPanel *panel : {mainPanel, tfPanel, buttonPanel})
        panel->SetBorderOuter(fsNone);
    MakeToolImages();
    MakePickers();
}

void TwMain::MakePickers() {
    OpenImage2 = new TOpenPxImageDialog(this);
    OpenImage2->SetName("OpenImage2");
    OpenImage2->SetInitialDir(BackgroundsFolder);
    openimage = new TOpenPxImageDialog(this);
    openimage->SetName("openimage");
    openimage->SetInitialDir(ButtonsFolder);
    SaveImageDialog = new TSavePxImageDialog(this);
    SaveImageDialog->SetName("SaveImageDialog");
    SaveImageDialog->SetFilter("JPEG Bitmap (JPG,JPEG)|*.jpg;*.jpeg");
    SaveImageDialog->AutoSetFilter = false;
    SaveImageDialog->ExOptions = {sdShowPreview, sdShowAdvanced};
    // The converted copy never replaces a file unasked.
    SaveImageDialog->SetOptions({ofHideReadOnly, ofOverwritePrompt, ofPathMustExist, ofEnableSizing});
    PxImageIO1 = new TPxImageIO(this);
    PxImageIO1->SetName("PxImageIO1");
    snddialog = new TSxOpenDialog(this);
    snddialog->SetName("snddialog");
    snddialog->SetFilter("MP3|*.mp3");
    snddialog->SetInitialDir(SoundsFolder);
    for (TOpenDialog *dialog : std::initializer_list<TOpenDialog *>{OpenImage2, openimage, snddialog})
        RefuseMissingFiles(*dialog);
}

bool TwMain::PickImage(TOpenPxImageDialog *Dialog, AnsiString &Result) {
    if (!Dialog->Execute())
        return false;
    const AnsiString picked = Dialog->FileName();
    PxImageIO1->ReadParamsFromFile(picked);
    if (PickedImageServesAsItIs(PxImageIO1->Params())) {
        Result = picked;
        return true;
    }
    MessageDlg("This image must be converted to work in Quillvane Flash Farrowdex\r\n"
               "Please choose where you want to save the converted version.",
               mtInformation, {mbOK});
    Result.clear();
    SaveImageDialog->SetFileName(ProposedConvertedName(picked));
    if (!SaveImageDialog->Execute())
        return true;
    AnsiString error;
    if (!ConvertPickedImage(*PxImageIO1, picked, SaveImageDialog->FileName(), error)) {
        // Nothing was written: the document keeps what it had.
        MessageDlg(error, mtError, {mbOK});
        return false;
    }
    Result = SaveImageDialog->FileName();
    return true;
}

void TwMain::FormShow(TObject *) {
    if (!CurrentDocument)
        NewDocument(nullptr);
    // OnShow runs before this window appears; the tips and the information window wait until
    // it has, so that they come up in front of it rather than behind.
    if (FStartWindowsShown)
        return;
    FStartWindowsShown = true;
    TControlGuard alive(this);
    TThreadDispatcher::Post([this, alive] {
        if (!alive)
            return;
        // The changes a signal ended the last run with, once the first document has settled (its
        // making clears the modified flag a recovered copy must keep).
        if (CurrentDocument && !SpiderFolder.empty())
            CurrentDocument->OfferRecoveryCopies(RecoveryListFile());
        if (!alive)
            return;
        // A recovered copy may have another size: it is placed as an opened project is.
        FormResize(this);
        ShowTips(ShowTipsOnStartup);
        ShowInformationWindow(PAppSettings1);
    });
}

void TwMain::FormCloseQuery(TObject *, bool &CanClose) {
    if (CurrentDocument && CurrentDocument->AnyModified())
        CanClose = AskSaveChanges();
}

void TwMain::FormClose(TObject *, TCloseAction &) {
    CloseCurrentDocument();
    Hide();
}

void TwMain::FormResize(TObject *) {
    FflashMovie *doc = CurrentDocument;
    if (!doc || !moviePanel)
        return;
    // Placed from the box's origin: a scrolled box would count the place from where it was scrolled to.
    const TPoint scrolled = moviePanel->ScrollPos();
    moviePanel->ScrollBy(-scrolled.x, -scrolled.y);
    // The box's bars follow the place: a bar the old place called for (the widget stood further out
    // than the box now reaches) leaves once the widget is in the middle, and the middle is then
    // measured again without it.
    for (int pass = 0; pass < 3; ++pass) {
        const int width = moviePanel->ClientWidth(), height = moviePanel->ClientHeight();
        moviePanel->DisableAlign();
        const int left = std::max(0, (width - doc->Width()) / 2);
        const int top = std::max(0, (height - doc->Height()) / 2);
        doc->SetBounds(left, top, doc->Width(), doc->Height());
        doc->SendToBack();
        moviePanel->EnableAlign();
        moviePanel->Realign();
        if (moviePanel->ClientWidth() == width && moviePanel->ClientHeight() == height)
            break;
    }
}

// --- documents -------------------------------------------------------------------------------------

void TwMain::NewDocument(TObject *Sender) {
    if (CurrentDocument && CurrentDocument->AnyModified() && !AskSaveChanges())
        return;
    CloseCurrentDocument();
    {
        TUpdatingUIGuard updating;
        auto *doc = new FflashMovie(this);
        CurrentDocument = doc;
        doc->OnChooseSaveFile = [this](const AnsiString &Folder, const AnsiString &Name, AnsiString &Chosen) {
            return ChooseSaveFile(Folder, Name, Chosen);
        };
        // Out of sight while it settles.
        doc->SetTop(-1000);
        doc->SetParent(moviePanel);
        FormResize(this);
        Application->ProcessMessages();
        if (CurrentDocument != doc)
            return;
        doc->LoadEditors();
        doc->ShowEditorPanel();
        doc->ClearModified();
    }
    if (Sender)
        RunSiteScan();
}

bool TwMain::AskSaveChanges() {
    if (!CurrentDocument)
        return true;
    int answer = MessageBox(Handle(), "Save changes to your file?", "Save", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        // A save that did not happen (dialog cancelled, a write failed) keeps the changes: the
        // caller must not go on and drop them.
        return CurrentDocument->SaveAs();
    return true;
}

void TwMain::OpenProject() {
    if (CurrentDocument && CurrentDocument->AnyModified() && !AskSaveChanges())
        return;
    AnsiString path;
    if (!ChooseProjectFile(path))
        return;
    OpenProjectFile(path);
}

void TwMain::OpenProjectFile(const AnsiString &Path) {
    CloseCurrentDocument();
    NewDocument(nullptr);
    if (!CurrentDocument)
        return;
    CurrentDocument->LoadFromFile(Path);
    FormResize(this);
}

bool TwMain::ChooseProjectFile(AnsiString &Path) {
    if (OnChooseProjectFile)
        return OnChooseProjectFile(Path);
    if (!openXMLdialog->Execute())
        return false;
    Path = openXMLdialog->FileName();
    return !Path.empty();
}

bool TwMain::ChooseSaveFile(const AnsiString &InitialFolder, const AnsiString &FileName, AnsiString &Chosen) {
    if (OnChooseSaveFile)
        return OnChooseSaveFile(InitialFolder, FileName, Chosen);
    saveXMLdialog->SetInitialDir(InitialFolder);
    saveXMLdialog->SetFileName(FileName);
    if (!saveXMLdialog->Execute())
        return false;
    Chosen = saveXMLdialog->FileName();
    return !Chosen.empty();
}

// --- FflashEditorHost -------------------------------------------------------------------------------

void TwMain::ShowFillPanel(const FflashMovie &Document) {
    Panel5->SetVisible(Document.SolidFill());
    Panel6->SetVisible(Document.GradientFill());
    imgPanel->SetVisible(Document.ImageFill());
}

namespace windows {
namespace {

// The box being typed in keeps what is typed while it stands for the same value: the document took
// it within the box's limits, which the box itself applies when it is left.
void ShowNumber(TSxSpinEdit *Spin, int Value) {
    if (!Spin->Focused() || Spin->ClampValue(Spin->Value()) != Spin->ClampValue(Value))
        Spin->SetValue(Value);
}

// Shows a setting in one of its editors, by the kind of editor the form has under its name.
template <class W> void ShowSetting(TComponent *Editor, const document::TSetting<W> &S, const W &Object) {
    if (auto *color = dynamic_cast<TSxColorEdit *>(Editor))
        color->SetSelectedColor(S.GetInt(Object));
    else if (auto *spin = dynamic_cast<TSxSpinEdit *>(Editor))
        ShowNumber(spin, S.GetInt(Object));
    else if (auto *check = dynamic_cast<TSxCheckBox *>(Editor))
        check->SetChecked((S.GetInt(Object) != 0) != S.EditorInverted);
    else if (auto *font = dynamic_cast<TSxFontComboBox *>(Editor))
        font->SetFontName(S.GetText(Object));
    else if (auto *list = dynamic_cast<TSxComboBox *>(Editor)) // a list of sizes
        list->SetItemIndex(list->Items()->IndexOf(IntToStr(S.GetInt(Object))));
    else if (auto *edit = dynamic_cast<TSxEdit *>(Editor))
        edit->SetText(S.GetText(Object));
}

// Takes an editor's value into the setting it shows. A number still being typed may lie past the
// limits that the editor applies only when it is left, or past what the project file takes: the
// setting gets it within both at once.
template <class W> void TakeSetting(const TComponent *Editor, const document::TSetting<W> &S, W &Object) {
    auto takeNumber = [&](double Value) {
        if (S.Max > S.Min)
            Value = std::clamp(Value, double(S.Min), double(S.Max));
        S.SetInt(Object, int(std::lround(std::clamp(Value, double(INT_MIN), double(INT_MAX)))));
    };
    if (auto *color = dynamic_cast<const TSxColorEdit *>(Editor)) {
        S.SetInt(Object, color->SelectedColor());
    } else if (auto *spin = dynamic_cast<const TSxSpinEdit *>(Editor)) {
        takeNumber(spin->ClampValue(spin->Value()));
    } else if (auto *check = dynamic_cast<const TSxCheckBox *>(Editor)) {
        S.SetInt(Object, check->Checked() != S.EditorInverted);
    } else if (auto *font = dynamic_cast<const TSxFontComboBox *>(Editor)) {
        S.SetText(Object, font->FontName());
    } else if (auto *list = dynamic_cast<const TSxComboBox *>(Editor)) {
        // The list holds sizes only; anything else leaves the setting as it is.
        int size = 0;
        if (TryStrToInt(list->Text(), size))
            takeNumber(size);
    } else if (auto *edit = dynamic_cast<const TSxEdit *>(Editor)) {
        S.SetText(Object, edit->Text());
    }
}

} // namespace
} // namespace windows

template <class W> void TwMain::LoadSettingEditors(const document::TSettingTable<W> &Table, const W &Object) {
    for (const document::TSetting<W> &s : Table.Settings)
        for (const char *name : s.Editors)
            if (TComponent *editor = FindComponent(name))
                windows::ShowSetting(editor, s, Object);
}

template <class W>
void TwMain::TakeSettingEditor(const document::TSettingTable<W> &Table, W &Object, const TComponent *Editor) {
    if (const document::TSetting<W> *s = Table.FindByEditor(Editor->Name()))
        windows::TakeSetting(Editor, *s, Object);
}

void TwMain::LoadDocumentEditors(FflashMovie &Document) {
    TUpdatingUIGuard updating;
    LoadSettingEditors(document::DocumentSettings(), Document);
    // The fill kind is three flags shown as one choice.
    ComboBox2->SetItemIndex(Document.SolidFill() ? 0 : Document.GradientFill() ? 1 : Document.ImageFill() ? 2 : -1);
    ShowFillPanel(Document);
}

void TwMain::LoadTextFieldEditors(FflashTextField &Field) {
    TUpdatingUIGuard updating;
    LoadSettingEditors(document::TextFieldSettings(), Field);
    // The style choice is the weight and the style together.
    SxComboBox4j->SetItemIndex(Field.FontStyleIndex());
}

void TwMain::LoadButtonEditors(FflashButton &Button) {
    TUpdatingUIGuard updating;
    LoadSettingEditors(document::ButtonSettings(), Button);
    SxComboBox6->SetItemIndex(Button.FontStyleIndex());
}

void TwMain::ShowWidgetPanel(TWidgetPanel Panel) {
    tfPanel->SetVisible(Panel == wpTextField);
    buttonPanel->SetVisible(Panel == wpButton);
}

void TwMain::RunSiteScan() { ShowSiteScan(); }

void TwMain::ShowFilesToUpload() { ShowRequiredFiles(CurrentDocument); }

// Each document gets a scan window of its own: the next Build Search makes a new one rather than
// taking the old one for the same document (a new document may sit where the old one was). The
// old window, hidden and owned by the application, goes when the program ends.
void TwMain::RenewScanWindow() { winSpider = nullptr; }

void TwMain::ShowPreview(const AnsiString &PageFile, int Width, int Height) {
    ShowPreviewWindow(PageFile, Width, Height);
}

void TwMain::CloseCurrentDocument() {
    if (!CurrentDocument)
        return;
    CurrentDocument->CloseDocument();
    CurrentDocument = nullptr;
}

// --- actions ---------------------------------------------------------------------------------------

void TwMain::actionNewExecute(TObject *Sender) { NewDocument(Sender); }

void TwMain::actionOpenExecute(TObject *) { OpenProject(); }

void TwMain::actionSaveAsExecute(TObject *) {
    if (!CurrentDocument)
        return;
    // A cancelled or failed save leaves a saved project unmodified and named: that is no reason to
    // offer its files.
    if (CurrentDocument->SaveAs() && CurrentDocument && !CurrentDocument->AnyModified() &&
        !CurrentDocument->ProjectName().empty())
        ShowFilesToUpload();
}

void TwMain::actionPublishExecute(TObject *) {
    if (!CurrentDocument)
        return;
    // An unsaved project is saved first; the sites window takes the files of a saved one.
    if (std::unique_ptr<TStringList> files = CurrentDocument->GetUploadFiles())
        UploadEntry(std::move(files));
}

void TwMain::actionPreviewExecute(TObject *) {
    if (CurrentDocument)
        CurrentDocument->Preview();
}

void TwMain::actionSpiderExecute(TObject *) {
    if (CurrentDocument)
        RunSiteScan();
}

void TwMain::actionHTMLSettingsExecute(TObject *) { ShowSearchPageSettings(); }

// F1: the help file where it is installed; else say so plainly instead of naming a missing file.
void TwMain::actionHelpExecute(TObject *) {
    const AnsiString help = ProgramFolder + "Farrowdex.chm";
    if (!FileExists(help)) {
        MessageDlg(AnsiString("No help file is installed with this copy of the program. Help > Online Help shows the "
                              "help on the web."),
                   mtInformation, {mbOK});
        return;
    }
    OpenAddressOrWarn(help);
}
void TwMain::actionOnlineHelpExecute(TObject *) { OpenAddressOrWarn(windows::OnlineHelpAddress); }
void TwMain::actionContactUsExecute(TObject *) { OpenAddressOrWarn(windows::ContactAddress); }
void TwMain::actionAboutExecute(TObject *) { ShowAbout(); }

// Exit asks the same question as closing the window: leaving by the menu must not lose changes.
void TwMain::actionExitExecute(TObject *) { Close(); }

void TwMain::AdBriteClick(TObject *) { ShowAdvertising(); }

void TwMain::GetCodeClick(TObject *) { ShowHtmlWindow(CurrentDocument); }

void TwMain::ShowTipsOnStartupClick(TObject *) { ToggleTipsOnStartup(ShowTipsOnStartup); }

// --- editors -----------------------------------------------------------------------------------------

FflashMovie *TwMain::EditableDocument() const { return UpdatingUI ? nullptr : CurrentDocument; }

template <class W> W *TwMain::SelectedAs() const {
    FflashMovie *doc = EditableDocument();
    return doc ? dynamic_cast<W *>(doc->SelectedWidget()) : nullptr;
}

void TwMain::WidthChange(TObject *) {
    if (FflashMovie *doc = EditableDocument()) {
        TakeSettingEditor(document::DocumentSettings(), *doc, SxSpinEdit4);
        FormResize(this);
    }
}

void TwMain::HeightChange(TObject *) {
    if (FflashMovie *doc = EditableDocument()) {
        TakeSettingEditor(document::DocumentSettings(), *doc, SxSpinEdit5);
        FormResize(this);
    }
}

void TwMain::StyleChange(TObject *) {
    FflashMovie *doc = EditableDocument();
    if (!doc)
        return;
    switch (ComboBox2->ItemIndex()) {
    case 0:
        doc->SetSolidFill(true);
        break;
    case 1:
        doc->SetGradientFill(true);
        break;
    case 2:
        doc->SetImageFill(true);
        break;
    default:
        return;
    }
    doc->LoadEditors();
    Repaint();
}

void TwMain::SolidColorChange(TObject *) {
    if (FflashMovie *doc = EditableDocument())
        TakeSettingEditor(document::DocumentSettings(), *doc, SxColorEdit10);
}

void TwMain::GradientColor1Change(TObject *) {
    if (FflashMovie *doc = EditableDocument())
        TakeSettingEditor(document::DocumentSettings(), *doc, SxColorEdit11);
}

void TwMain::GradientColor2Change(TObject *) {
    if (FflashMovie *doc = EditableDocument())
        TakeSettingEditor(document::DocumentSettings(), *doc, SxColorEdit12);
}

void TwMain::ShowBorderClick(TObject *) {
    if (FflashMovie *doc = EditableDocument())
        TakeSettingEditor(document::DocumentSettings(), *doc, SxCheckBox2);
}

void TwMain::DashedClick(TObject *) {
    if (FflashMovie *doc = EditableDocument())
        TakeSettingEditor(document::DocumentSettings(), *doc, SxCheckBox3);
}

void TwMain::BorderColorChange(TObject *) {
    if (FflashMovie *doc = EditableDocument())
        TakeSettingEditor(document::DocumentSettings(), *doc, SxColorEdit8);
}

void TwMain::BackgroundImageClick(TObject *) {
    if (!CurrentDocument)
        return;
    AnsiString file;
    if (!PickImage(OpenImage2, file) || !CurrentDocument)
        return;
    // A cancelled conversion on a background already without a picture changes nothing: the
    // project stays unmodified.
    if (file.empty() && CurrentDocument->ImageFill() && CurrentDocument->BackgroundImageName().empty())
        return;
    CurrentDocument->SetImageFill(true);
    CurrentDocument->SetBackgroundImage(file);
}

void TwMain::TextFieldFontChange(TObject *) {
    // The button is a text field too: these editors act on the search box alone.
    auto *field = SelectedAs<FflashTextField>();
    if (field && !dynamic_cast<FflashButton *>(field))
        TakeSettingEditor(document::TextFieldSettings(), *field, SxFontComboBox2);
}

void TwMain::TextFieldFontColorChange(TObject *) {
    auto *field = SelectedAs<FflashTextField>();
    if (field && !dynamic_cast<FflashButton *>(field))
        TakeSettingEditor(document::TextFieldSettings(), *field, SxColorEdit4);
}

void TwMain::TextFieldStyleChange(TObject *) {
    auto *field = SelectedAs<FflashTextField>();
    if (field && !dynamic_cast<FflashButton *>(field))
        ApplyStyleIndex(*field, SxComboBox4j->ItemIndex());
}

void TwMain::TextFieldBackColorChange(TObject *) {
    auto *field = SelectedAs<FflashTextField>();
    if (field && !dynamic_cast<FflashButton *>(field))
        TakeSettingEditor(document::TextFieldSettings(), *field, SxColorEdit5);
}

void TwMain::ButtonLabelChange(TObject *) {
    if (auto *button = SelectedAs<FflashButton>())
        TakeSettingEditor(document::ButtonSettings(), *button, SxEdit1);
}

void TwMain::ButtonFontChange(TObject *) {
    if (auto *button = SelectedAs<FflashButton>())
        TakeSettingEditor(document::ButtonSettings(), *button, SxFontComboBox3);
}

void TwMain::ButtonFontColorChange(TObject *) {
    if (auto *button = SelectedAs<FflashButton>())
        TakeSettingEditor(document::ButtonSettings(), *button, SxColorEdit6);
}

void TwMain::ButtonFontSizeChange(TObject *) {
    if (auto *button = SelectedAs<FflashButton>())
        TakeSettingEditor(document::ButtonSettings(), *button, SxComboBox5);
}

void TwMain::ButtonStyleChange(TObject *) {
    if (auto *button = SelectedAs<FflashButton>())
        ApplyStyleIndex(*button, SxComboBox6->ItemIndex());
}

void TwMain::ButtonImageClick(TObject *) {
    if (!CurrentDocument)
        return;
    AnsiString file;
    if (!PickImage(openimage, file) || !CurrentDocument)
        return;
    // Likewise a cancelled conversion for a button that has no picture.
    if (file.empty() && CurrentDocument->Button()->ImageName().empty())
        return;
    CurrentDocument->Button()->SetImageFile(file);
}

void TwMain::ButtonSoundClick(TObject *) {
    if (CurrentDocument && snddialog->Execute() && CurrentDocument)
        CurrentDocument->Button()->SetSoundFile(snddialog->FileName());
}

namespace {

// The question before something is taken off the button: true for Yes.
bool ConfirmRemoval(HWND Owner, const char *Question, const char *Caption) {
    return MessageBox(Owner, Question, Caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

} // namespace

void TwMain::ClearImageClick(TObject *) {
    FflashButton *button = CurrentDocument ? CurrentDocument->Button() : nullptr;
    if (!button || button->ImageName().empty() ||
        !ConfirmRemoval(Handle(), "Are you sure you want to remove the image from your button?", "Image"))
        return;
    button->SetImageFile("");
    button->SetImageName("");
}

void TwMain::ClearSoundClick(TObject *) {
    FflashButton *button = CurrentDocument ? CurrentDocument->Button() : nullptr;
    if (!button || button->SoundName().empty() ||
        !ConfirmRemoval(Handle(), "Are you sure you want to remove this sound from your search?", "Sound"))
        return;
    button->SetSoundFile("");
    button->SetSoundName("");
}

// --- tool bar pictures -------------------------------------------------------------------------------

void TwMain::MakeToolImages() {
    if (!ToolImages)
        return;
    ToolImages->Clear();
    for (int i = 0; i < ToolIconCount; ++i) {
        TBitmap bmp;
        bmp.SetSize(ToolImages->Width(), ToolImages->Height());
        DrawToolIcon(bmp.Canvas(), TToolIcon(i), ToolImages->Width());
        ToolImages->AddMasked(&bmp, ToolIconMask);
    }
}
