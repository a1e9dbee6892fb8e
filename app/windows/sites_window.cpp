#include "app/windows/sites_window.h"

#include "app/document/flash_movie.h"
#include "app/windows/profile_wizard.h"
#include "app/windows/proxy_window.h"
#include "app/windows/upload_window.h"
#include "controls/shell/shell_folder_dialog.h"
#include "platform/core/properties.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/common_dialogs.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "controls/sx_pages.h"
#include "platform/ui/stdctrls/tree_view.h"
#include "platform/ui/timer.h"

#include <algorithm>

std::unique_ptr<TStringList> PendingUploads;
TwinServers *winServers = nullptr;

void UploadEntry(std::unique_ptr<TStringList> Files) {
    if (!CurrentDocument || CurrentDocument->ProjectFolder().empty() || CurrentDocument->AnyModified())
        return;
    if (!winServers)
        winServers = CreateForm<TwinServers>(Application);
    PendingUploads = std::move(Files);
    winServers->Show();
}

const TMetaClass TwinServers::StaticClass("TwinServers", &TForm::StaticClass, &TwinServers::Publish,
                                          &ComponentFactory<TwinServers>);

void TwinServers::Publish(TPropertyTable &Table) {
    TPublisher<TwinServers> p(Table);
    p.Field("tvServers", &TwinServers::tvServers);
    p.Field("btnAdd", &TwinServers::btnAdd);
    p.Field("btnDelete", &TwinServers::btnDelete);
    p.Field("SettingsBox", &TwinServers::SettingsBox);
    p.Field("txtHostName", &TwinServers::txtHostName);
    p.Field("txtUsername", &TwinServers::txtUsername);
    p.Field("txtPassword", &TwinServers::txtPassword);
    p.Field("chkAnonymous", &TwinServers::chkAnonymous);
    p.Field("chkPassiveMode", &TwinServers::chkPassiveMode);
    p.Field("chkSavePassword", &TwinServers::chkSavePassword);
    p.Field("PasswordNote", &TwinServers::PasswordNote);
    p.Field("noop", &TwinServers::noop);
    p.Field("txtPort", &TwinServers::txtPort);
    p.Field("txtTimeout", &TwinServers::txtTimeout);
    p.Field("protocolDrop", &TwinServers::protocolDrop);
    p.Field("txtHostDirName", &TwinServers::txtHostDirName);
    p.Field("txtLocalDirName", &TwinServers::txtLocalDirName);
    p.Field("SpeedButton1", &TwinServers::SpeedButton1);
    p.Field("txtComment", &TwinServers::txtComment);
    p.Field("btnOk", &TwinServers::btnOk);
    p.Field("Button2", &TwinServers::Button2);
    p.Field("SxSelectFolderDialog1", &TwinServers::SxSelectFolderDialog1);
    p.Field("button12", &TwinServers::button12);
    p.Field("btnApply", &TwinServers::btnApply);
    p.Method("FormCreate", &TwinServers::FormCreate);
    p.Method("FormShow", &TwinServers::FormShow);
    p.Method("tvServersChange", &TwinServers::tvServersChange);
    p.Method("tvServersKeyUp", &TwinServers::tvServersKeyUp);
    p.Method("tvServersEdited", &TwinServers::tvServersEdited);
    p.Method("button1Click", &TwinServers::button1Click);
    p.Method("btnOkClick", &TwinServers::btnOkClick);
    p.Method("Button2Click", &TwinServers::Button2Click);
    p.Method("btnApplyClick", &TwinServers::btnApplyClick);
    p.Method("btnAddClick", &TwinServers::btnAddClick);
    p.Method("btnDeleteClick", &TwinServers::btnDeleteClick);
    p.Method("button12Click", &TwinServers::button12Click);
    p.Method("EditorChange", &TwinServers::EditorChange);
    p.Method("protocolDropChange", &TwinServers::protocolDropChange);
    p.Method("SpeedButton1Click", &TwinServers::SpeedButton1Click);
    p.Method("txtHostNameKeyUp", &TwinServers::txtHostNameKeyUp);
}

TwinServers::TwinServers(TComponent *AOwner) : TForm(AOwner) {
    Timer1 = new TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->SetInterval(100);
    Timer1->SetOnTimer([this](TObject *S) { Timer1Timer(S); });
    Timer2 = new TTimer(this);
    Timer2->SetEnabled(false);
    Timer2->SetInterval(100);
    Timer2->SetOnTimer([this](TObject *S) { Timer2Timer(S); });
}

TwinServers::~TwinServers() {
    if (winServers == this)
        winServers = nullptr;
}

QuorServerData *TwinServers::SelectedProfile() const {
    return FSelected >= 0 && FSelected < FProfiles.Count() ? FProfiles.Items(FSelected) : nullptr;
}

// ---- store --------------------------------------------------------------------------------------------

void TwinServers::SaveProfiles() {
    std::vector<AnsiString> skipped;
    try {
        skipped = FProfiles.Save();
    } catch (const EProfileStore &E) {
        ShowMessage(E.Message());
        return;
    }
    if (skipped.empty())
        return;
    AnsiString names;
    for (const AnsiString &s : skipped)
        names += "\r\n" + s;
    ShowMessage("These site profiles could not be saved:" + names);
}

void TwinServers::LoadProfiles() {
    std::vector<AnsiString> warnings;
    AnsiString failure;
    try {
        FProfiles.Load(&warnings);
    } catch (const Exception &E) {
        failure = E.Message();
    }
    tvServers->Items()->Clear();
    for (int i = 0; i < FProfiles.Count(); ++i)
        tvServers->Items()->Add(nullptr, FProfiles.Items(i)->ItemName);
    if (!failure.empty())
        ShowMessage(failure);
    for (const AnsiString &w : warnings)
        ShowMessage(w);
}

// ---- editors ----------------------------------------------------------------------------------------

void TwinServers::SetEditorsEnabled(bool Enabled) {
    for (TControl *c : std::initializer_list<TControl *>{
             txtHostName, txtUsername, txtPassword, chkAnonymous, chkPassiveMode, chkSavePassword, noop, txtPort,
             txtTimeout, protocolDrop, txtHostDirName, txtLocalDirName, SpeedButton1, txtComment, btnDelete, btnOk})
        c->SetEnabled(Enabled);
    // The captions of the editors sit in the settings box with them.
    for (int i = 0; i < SettingsBox->ControlCount(); ++i)
        if (dynamic_cast<TLabel *>(SettingsBox->Controls(i)))
            SettingsBox->Controls(i)->SetEnabled(Enabled);
}

void TwinServers::EnableProfileEditors() { SetEditorsEnabled(true); }
void TwinServers::DisableProfileEditors() { SetEditorsEnabled(false); }

void TwinServers::ShowProfile(int Position) {
    FSelected = Position >= 0 ? Position : tvServers->Selected() ? tvServers->Selected()->Index() : -1;
    QuorServerData *p = SelectedProfile();
    if (!p) {
        FSelected = -1;
        DisableProfileEditors();
        return;
    }
    EnableProfileEditors();
    FReplacedLogin = {};
    FShowing = true;
    try {
        txtHostName->SetText(p->HostName);
        txtUsername->SetText(p->Username);
        txtPassword->SetText(p->Password);
        chkAnonymous->SetChecked(p->Anonymous);
        chkPassiveMode->SetChecked(p->PassiveMode);
        chkSavePassword->SetChecked(p->SavePassword);
        noop->SetChecked(p->UseNoop);
        txtPort->SetText(IntToStr(p->Port));
        txtTimeout->SetText(IntToStr(p->Timeout));
        protocolDrop->SetItemIndex(p->Secure ? ctSftp : std::clamp(p->Protocol, 0, 4));
        txtHostDirName->SetText(p->HostDirName);
        txtLocalDirName->SetText(p->LocalDirName);
        txtComment->SetText(p->Comment);
    } catch (const Exception &) {
        DisableProfileEditors();
    }
    FShowing = false;
}

void TwinServers::EditorChange(TObject *Sender) {
    QuorServerData *p = SelectedProfile();
    if (FShowing || !p)
        return;
    int number = 0;
    if (Sender == txtHostName)
        p->HostName = txtHostName->Text();
    else if (Sender == txtUsername)
        p->Username = txtUsername->Text();
    else if (Sender == txtPassword)
        p->Password = txtPassword->Text();
    else if (Sender == txtPort) {
        if (TryStrToInt(txtPort->Text(), number))
            p->Port = number;
    } else if (Sender == txtTimeout) {
        if (TryStrToInt(txtTimeout->Text(), number))
            p->Timeout = number;
    } else if (Sender == txtHostDirName)
        p->HostDirName = txtHostDirName->Text();
    else if (Sender == txtLocalDirName)
        p->LocalDirName = txtLocalDirName->Text();
    else if (Sender == txtComment)
        p->Comment = txtComment->Text();
    else if (Sender == chkPassiveMode)
        p->PassiveMode = chkPassiveMode->Checked();
    else if (Sender == chkSavePassword)
        p->SavePassword = chkSavePassword->Checked();
    else if (Sender == noop)
        p->UseNoop = noop->Checked();
    else if (Sender == chkAnonymous) {
        p->Anonymous = chkAnonymous->Checked();
        // Through the boxes, so the profile takes them as typed values.
        if (p->Anonymous) {
            FReplacedLogin = {true, p->Username, p->Password};
            txtUsername->SetText("anonymous");
            txtPassword->SetText(AnonymousPassword);
        } else if (FReplacedLogin.Held && txtUsername->Text() == "anonymous" &&
                   txtPassword->Text() == AnonymousPassword) {
            // Unchecked again: the owner's own login comes back rather than being lost to the
            // anonymous one. A login typed meanwhile stays.
            const TReplacedLogin replaced = FReplacedLogin;
            txtUsername->SetText(replaced.Username);
            txtPassword->SetText(replaced.Password);
        }
        if (!p->Anonymous)
            FReplacedLogin = {};
    }
}

void TwinServers::protocolDropChange(TObject *) {
    QuorServerData *p = SelectedProfile();
    if (FShowing || !p || protocolDrop->ItemIndex() < 0)
        return;
    p->Protocol = protocolDrop->ItemIndex();
    p->Secure = false;
    txtPort->SetText(p->Protocol == ctSftp ? "22" : "21");
}

void TwinServers::SpeedButton1Click(TObject *) {
    TSxSelectFolderDialog &dialog = *SxSelectFolderDialog1;
    if (!txtLocalDirName->Text().empty())
        dialog.SelectedFolder().SetPathName(txtLocalDirName->Text());
    // A folder without a path (the desktop's virtual items) is no local folder.
    if (dialog.Execute() && !dialog.SelectedPathName().empty())
        txtLocalDirName->SetText(dialog.SelectedPathName());
}

void TwinServers::txtHostNameKeyUp(TObject *, unsigned short &Key, TShiftState) {
    if (Key == VK_RETURN)
        btnOkClick(this);
}

// ---- list -------------------------------------------------------------------------------------------

void TwinServers::tvServersChange(TObject *, TTreeNode *) { ShowProfile(-1); }

void TwinServers::tvServersKeyUp(TObject *, unsigned short &Key, TShiftState) {
    if (Key == VK_DELETE && !tvServers->IsEditing())
        btnDeleteClick(this);
}

void TwinServers::BeginRename() {
    if (TTreeNode *node = tvServers->Selected())
        node->EditText();
}

void TwinServers::tvServersEdited(TObject *, TTreeNode *, AnsiString &S) {
    if (FShowing || FSelected < 0)
        return;
    const AnsiString oldName = FProfiles.Items(FSelected)->ItemName;
    // The name left as it was is no rename, and no clash with itself.
    if (S == oldName)
        return;
    TServerProfiles::TRenameResult result;
    try {
        result = FProfiles.Rename(FSelected, S);
    } catch (const EProfileStore &E) {
        S = oldName;
        ShowMessage(E.Message());
        return;
    }
    if (result == TServerProfiles::rrRenamed)
        return;
    // The label goes back to the name the profile keeps.
    const AnsiString refused = S;
    S = oldName;
    switch (result) {
    case TServerProfiles::rrDuplicate:
        ShowMessage(DuplicateProfileMessage);
        break;
    case TServerProfiles::rrBadName:
        ShowMessage(ProfileNameProblem(refused));
        break;
    default:
        ShowMessage("Error 1: Could not save the server profiles.");
        return;
    }
    Timer1->SetEnabled(true);
}

void TwinServers::Timer1Timer(TObject *) {
    Timer1->SetEnabled(false);
    BeginRename();
}

// ---- adding and deleting -----------------------------------------------------------------------------

void TwinServers::btnAddClick(TObject *) {
    std::unique_ptr<TwinServerWizard> wizard(CreateForm<TwinServerWizard>(Application));
    wizard->Sites = this;
    wizard->ShowModal();
}

void TwinServers::SetWizardProfile(const AnsiString &Name, const AnsiString &Host, const AnsiString &User,
                                   const AnsiString &Password, const AnsiString &HostDir, bool Anonymous,
                                   bool SavePassword, int Port) {
    FWizard = {Name, Host, User, Password, HostDir, Anonymous, SavePassword, Port};
    Timer2->SetEnabled(true);
}

void TwinServers::Timer2Timer(TObject *) {
    Timer2->SetEnabled(false);
    AddProfileFromWizard();
}

void TwinServers::AddProfileFromWizard() {
    QuorServerData *p = FProfiles.Add();
    p->ItemName = FWizard.Name;
    p->HostName = FWizard.Host;
    p->Username = FWizard.User;
    p->Password = FWizard.Password;
    p->Anonymous = FWizard.Anonymous;
    p->SavePassword = FWizard.SavePassword;
    p->HostDirName = FWizard.HostDir;
    p->Port = FWizard.Port;
    p->Timeout = 120;
    p->PassiveMode = true;
    FWizard.Password.clear();
    tvServers->SetSelected(tvServers->Items()->Add(nullptr, p->ItemName));
    ShowProfile(FProfiles.Count() - 1);
}

void TwinServers::btnDeleteClick(TObject *) {
    QuorServerData *p = SelectedProfile();
    if (!p)
        return;
    if (MessageDlg("Are you sure you want to delete the site profile " + p->ItemName + "?", mtConfirmation,
                   {mbYes, mbNo}) == mrNo)
        return;
    const int index = FSelected;
    FProfiles.Delete(index);
    tvServers->Items()->Delete(tvServers->Items()->Root(index));
    tvServers->SetSelected(nullptr);
    ShowProfile(-1);
}

// ---- connecting and the other buttons ------------------------------------------------------------------

void TwinServers::button1Click(TObject *) {
    Hide();
    QuorServerData *p = SelectedProfile();
    if (!p)
        return;
    try {
        if (!winFTP)
            winFTP = CreateForm<TwinFTP>(Application);
        winFTP->Show();
        Application->ProcessMessages();
        winFTP->ConnectToProfile(p->HostName, p->Username, p->Password, p, p->Port, p->Secure);
    } catch (const Exception &E) {
        ShowMessage(E.Message());
    }
}

void TwinServers::btnOkClick(TObject *Sender) {
    button1Click(Sender);
    SaveProfiles();
    Close();
}

void TwinServers::Button2Click(TObject *) {
    SaveProfiles();
    Close();
}

void TwinServers::btnApplyClick(TObject *) { SaveProfiles(); }

void TwinServers::button12Click(TObject *) { ShowProxyWindow(); }

void TwinServers::FormCreate(TObject *) {
    FSelected = -1;
    LoadProfiles();
    ShowProfile(-1);
}

void TwinServers::FormShow(TObject *) {
    if (FProfiles.Count() == 0) {
        btnAddClick(this);
        return;
    }
    // A profile is there to connect with at once: the first, when none is chosen yet.
    if (!tvServers->Selected())
        tvServers->SetSelected(tvServers->Items()->Root(0));
}
