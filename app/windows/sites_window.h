// The "My Sites" window: the owner's FTP site profiles, edited in place, renamed, deleted, added
// through the profile wizard, and the door to the upload window. The profiles live in memory in
// TServerProfiles and reach the registry on "Close", "Connect", "Apply" and after a rename.
//
#pragma once

#include "app/publish/server_profiles.h"
#include "platform/ui/forms.h"

#include <memory>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TSxTabSheet;
class TLabel;
class TSpeedButton;
class TSxSelectFolderDialog;
class TStringList;
class TTimer;
class TTreeNode;
class TTreeView;

// The files waiting for upload: set by UploadEntry, released when the upload window closes.
extern std::unique_ptr<TStringList> PendingUploads;

// Opens the sites window (not modally) with Files as the pending uploads when the document has a
// project folder and no unsaved changes; otherwise nothing happens and Files is dropped.
void UploadEntry(std::unique_ptr<TStringList> Files);

class TwinServers : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TwinServers(TComponent *AOwner);
    ~TwinServers() override;

    TTreeView *tvServers = nullptr;
    TButton *btnAdd = nullptr;
    TButton *btnDelete = nullptr;
    TSxTabSheet *SettingsBox = nullptr;
    TEdit *txtHostName = nullptr;
    TEdit *txtUsername = nullptr;
    TEdit *txtPassword = nullptr;
    TCheckBox *chkAnonymous = nullptr;
    TCheckBox *chkPassiveMode = nullptr;
    TCheckBox *chkSavePassword = nullptr;
    TLabel *PasswordNote = nullptr;
    TCheckBox *noop = nullptr;
    TEdit *txtPort = nullptr;
    TEdit *txtTimeout = nullptr;
    TComboBox *protocolDrop = nullptr;
    TEdit *txtHostDirName = nullptr;
    TEdit *txtLocalDirName = nullptr;
    TSpeedButton *SpeedButton1 = nullptr;
    TEdit *txtComment = nullptr;
    TButton *btnOk = nullptr;
    TButton *Button2 = nullptr;
    TSxSelectFolderDialog *SxSelectFolderDialog1 = nullptr;
    TButton *button12 = nullptr;
    TButton *btnApply = nullptr;
    TTimer *Timer1 = nullptr;
    TTimer *Timer2 = nullptr;

    TServerProfiles &ServerProfiles() { return FProfiles; }
    // The selected profile's position, -1 for none.
    int Selected() const { return FSelected; }

    void SaveProfiles();
    void LoadProfiles();
    // Position, or -1 for the selected entry.
    void ShowProfile(int Position);
    void AddProfileFromWizard();
    bool ProfileExists(const AnsiString &Name) const { return FProfiles.ProfileExists(Name); }
    int getserver(const AnsiString &Name) const { return FProfiles.IndexOf(Name); }
    void EnableProfileEditors();
    void DisableProfileEditors();
    // Takes the wizard's new profile and starts the timer that adds it.
    void SetWizardProfile(const AnsiString &Name, const AnsiString &Host, const AnsiString &User,
                          const AnsiString &Password, const AnsiString &HostDir, bool Anonymous, bool SavePassword,
                          int Port = 21);
    // Starts editing the selected name in place (as F2 does).
    void BeginRename();

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void tvServersChange(TObject *Sender, TTreeNode *Node);
    void tvServersEdited(TObject *Sender, TTreeNode *Node, AnsiString &S);
    void tvServersKeyUp(TObject *Sender, unsigned short &Key, TShiftState Shift);
    void button1Click(TObject *Sender);
    void btnOkClick(TObject *Sender);
    void Button2Click(TObject *Sender);
    void btnApplyClick(TObject *Sender);
    void btnAddClick(TObject *Sender);
    void btnDeleteClick(TObject *Sender);
    void button12Click(TObject *Sender);
    void EditorChange(TObject *Sender);
    void protocolDropChange(TObject *Sender);
    void SpeedButton1Click(TObject *Sender);
    void txtHostNameKeyUp(TObject *Sender, unsigned short &Key, TShiftState Shift);
    void Timer1Timer(TObject *Sender);
    void Timer2Timer(TObject *Sender);

  private:
    void SetEditorsEnabled(bool Enabled);
    QuorServerData *SelectedProfile() const;
    TServerProfiles FProfiles;
    int FSelected = -1;
    bool FShowing = false; // raised while ShowProfile fills the editors
    // The login that checking "Anonymous" replaced in the profile shown, given back when the box is
    // unchecked again while the boxes still hold the anonymous login.
    struct TReplacedLogin {
        bool Held = false;
        AnsiString Username, Password;
    } FReplacedLogin;
    struct TWizardProfile {
        AnsiString Name, Host, User, Password, HostDir;
        bool Anonymous = false, SavePassword = true;
        int Port = 21;
    } FWizard;
};

// The one sites window, made by UploadEntry and kept.
extern TwinServers *winServers;
