#include "app/windows/small_windows.h"

#include "app/common/helpers.h"
#include "app/common/program_folders.h"
#include "app/windows/main_window.h"
#include "app/windows/tool_icons.h"
#include "controls/sx_buttons.h"
#include "controls/sx_edits.h"
#include "platform/core/files.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/window_manager.h"
#include "support/form_settings.h"

#include <random>

TwinTips *winTips = nullptr;
TwinFilePrompt *winFilePrompt = nullptr;

namespace windows {
namespace {

// The tips file of the program's folder under Name, compared without regard to case; empty when
// there is none.
AnsiString FindTipsFile(const AnsiString &Name) {
    TSearchRec rec;
    AnsiString found;
    if (FindFirst(ProgramFolder + "*", 0, rec) == 0) {
        do {
            if (LowerCase(rec.Name) == LowerCase(Name)) {
                found = ProgramFolder + rec.Name;
                break;
            }
        } while (FindNext(rec) == 0);
        FindClose(rec);
    }
    return found;
}

// Renames the tips file; a target that exists already, or any failure, leaves both names.
void RenameTipsFile(const AnsiString &From, const AnsiString &To) {
    AnsiString source = FindTipsFile(From);
    if (source.empty() || !FindTipsFile(To).empty())
        return;
    RenameFile(source, ProgramFolder + To);
}

} // namespace
} // namespace windows

// --- TwinTips ----------------------------------------------------------------------------------------

const TMetaClass TwinTips::StaticClass("TwinTips", &TForm::StaticClass, &TwinTips::Publish,
                                       &ComponentFactory<TwinTips>);

void TwinTips::Publish(TPropertyTable &Table) {
    TPublisher<TwinTips> p(Table);
    p.Field("lblTip", &TwinTips::lblTip);
    p.Field("CheckBox1", &TwinTips::CheckBox1);
    p.Field("btnPrevious", &TwinTips::btnPrevious);
    p.Field("btnNext", &TwinTips::btnNext);
    p.Field("btnClose", &TwinTips::btnClose);
    p.Method("NextClick", &TwinTips::NextClick);
    p.Method("PreviousClick", &TwinTips::PreviousClick);
    p.Method("CloseClick", &TwinTips::CloseClick);
    p.Method("CheckBox1Click", &TwinTips::CheckBox1Click);
    p.Method("FormClose", &TwinTips::FormClose);
}

TwinTips::TwinTips(TComponent *AOwner) : TForm(AOwner), FTips(std::make_unique<TStringList>()) {}

TwinTips::~TwinTips() {
    if (winTips == this)
        winTips = nullptr;
}

void TwinTips::LoadTips(const AnsiString &Path) {
    FPath = Path;
    FTips->LoadFromFile(Path);
}

void TwinTips::ShowTip(int Index) {
    if (FTips->Count() == 0)
        return;
    // Every line takes part, the last one included.
    const int n = FTips->Count();
    FIndex = ((Index % n) + n) % n;
    lblTip->SetCaption(FTips->Strings(FIndex));
}

void TwinTips::NextClick(TObject *) { ShowTip(FIndex + 1); }
void TwinTips::PreviousClick(TObject *) { ShowTip(FIndex - 1); }
void TwinTips::CloseClick(TObject *) { Close(); }

void TwinTips::CheckBox1Click(TObject *) {
    if (FMenuItem)
        FMenuItem->SetChecked(CheckBox1->Checked());
}

void TwinTips::FormClose(TObject *, TCloseAction &Action) {
    FTips->Clear();
    if (!CheckBox1->Checked())
        windows::RenameTipsFile("tips.txt", "tips2.txt");
    Action = caFree;
}

void ShowTips(TMenuItem *MenuItem) {
    AnsiString path = windows::FindTipsFile("TIPS.TXT");
    if (path.empty()) {
        if (MenuItem)
            MenuItem->SetChecked(false);
        return;
    }
    auto *window = CreateForm<TwinTips>(Application);
    winTips = window;
    window->SetMenuItem(MenuItem);
    try {
        window->LoadTips(path);
    } catch (...) {
        window->Release();
        throw;
    }
    const int n = window->Tips()->Count();
    if (n == 0) {
        window->Release();
        return;
    }
    static std::mt19937 random{std::random_device{}()};
    window->ShowTip(std::uniform_int_distribution<int>(0, n - 1)(random));
    window->Show();
}

void ToggleTipsOnStartup(TMenuItem *MenuItem) {
    if (!MenuItem)
        return;
    if (MenuItem->Checked()) {
        MenuItem->SetChecked(false);
        windows::RenameTipsFile("tips.txt", "tips2.txt");
    } else {
        MenuItem->SetChecked(true);
        windows::RenameTipsFile("tips2.txt", "tips.txt");
    }
}

// --- TwinStupid --------------------------------------------------------------------------------------

const TMetaClass TwinStupid::StaticClass("TwinStupid", &TForm::StaticClass, &TwinStupid::Publish,
                                         &ComponentFactory<TwinStupid>);

void TwinStupid::Publish(TPropertyTable &Table) {
    TPublisher<TwinStupid> p(Table);
    p.Field("Image1", &TwinStupid::Image1);
    p.Field("CheckBox1", &TwinStupid::CheckBox1);
    p.Field("btnClose", &TwinStupid::btnClose);
    p.Field("PFormSettings1", &TwinStupid::PFormSettings1);
    p.Method("CloseClick", &TwinStupid::CloseClick);
    p.Method("FormClose", &TwinStupid::FormClose);
}

// The picture: the scan, which is what the window explains.
void TwinStupid::Loaded() {
    TForm::Loaded();
    if (!Image1)
        return;
    TBitmap *bmp = Image1->Picture()->Bitmap();
    bmp->SetSize(Image1->Width(), Image1->Height());
    DrawToolIcon(bmp->Canvas(), TToolIcon::BuildSearch, Image1->Width());
    bmp->SetTransparentColor(ToolIconMask);
    bmp->SetTransparent(true);
}

void TwinStupid::CloseClick(TObject *) { Close(); }

void TwinStupid::FormClose(TObject *, TCloseAction &Action) { Action = caFree; }

void ShowInformationWindow(TPAppSettings *AppSettings) {
    auto *window = CreateForm<TwinStupid>(Application);
    if (AppSettings && window->PFormSettings1)
        window->PFormSettings1->SetAppSettingsCtrl(AppSettings);
    // The settings component restored the box while the form was read.
    if (window->CheckBox1->Checked()) {
        window->Release();
        return;
    }
    window->Show();
}

// --- TwinAbout ---------------------------------------------------------------------------------------

const TMetaClass TwinAbout::StaticClass("TwinAbout", &TForm::StaticClass, &TwinAbout::Publish,
                                        &ComponentFactory<TwinAbout>);

void TwinAbout::Publish(TPropertyTable &Table) {
    TPublisher<TwinAbout> p(Table);
    p.Field("lblProduct", &TwinAbout::lblProduct);
    p.Field("lblWeb", &TwinAbout::lblWeb);
    p.Field("btnClose", &TwinAbout::btnClose);
    p.Method("FormCreate", &TwinAbout::FormCreate);
    p.Method("FormClose", &TwinAbout::FormClose);
    p.Method("WebClick", &TwinAbout::WebClick);
}

void TwinAbout::FormCreate(TObject *) { lblProduct->SetCaption(ProgramTitle); }

void TwinAbout::FormClose(TObject *, TCloseAction &Action) { Action = caFree; }

void TwinAbout::WebClick(TObject *) { OpenAddressOrWarn(MakerWebSite); }

void OpenAddressOrWarn(const AnsiString &Address) {
    const TShellOpenResult result = OpenWithShell(Address);
    if (result != sorOpened)
        MessageDlg(ShellOpenResultText(result) + "\r\n" + Address, mtWarning, {mbOK});
}

void ShowAbout() {
    auto *window = CreateForm<TwinAbout>(Application);
    window->ShowModal();
    window->Release();
}

// --- TwinFilePrompt ----------------------------------------------------------------------------------

const TMetaClass TwinFilePrompt::StaticClass("TwinFilePrompt", &TForm::StaticClass, &TwinFilePrompt::Publish,
                                             &ComponentFactory<TwinFilePrompt>);

void TwinFilePrompt::Publish(TPropertyTable &Table) {
    TPublisher<TwinFilePrompt> p(Table);
    p.Field("Label1", &TwinFilePrompt::Label1);
    p.Field("SxEdit1", &TwinFilePrompt::SxEdit1);
    p.Field("btnOk", &TwinFilePrompt::btnOk);
    p.Field("btnCancel", &TwinFilePrompt::btnCancel);
    p.Method("OkClick", &TwinFilePrompt::OkClick);
    p.Method("CancelClick", &TwinFilePrompt::CancelClick);
}

TwinFilePrompt::~TwinFilePrompt() {
    if (winFilePrompt == this)
        winFilePrompt = nullptr;
}

void TwinFilePrompt::OkClick(TObject *) {
    OkPressed = true;
    Close();
}

void TwinFilePrompt::CancelClick(TObject *) { Close(); }

AnsiString PromptForText(const AnsiString &Question) {
    if (!winFilePrompt)
        winFilePrompt = CreateForm<TwinFilePrompt>(Application);
    TwinFilePrompt *window = winFilePrompt;
    window->OkPressed = false;
    window->SxEdit1->SetText("");
    window->Label1->SetCaption(Question);
    window->ShowModal();
    return window->OkPressed ? window->SxEdit1->Text() : AnsiString();
}

bool CloseOnEscape(TForm &Form, TMessage &Message) {
    if (Message.Msg != CM_DIALOGKEY || Message.WParam != VK_ESCAPE || GetKeyState(VK_MENU) < 0)
        return false;
    Form.Close();
    Message.Result = 1;
    return true;
}
