#include "app/windows/upload_window.h"

#include "app/document/flash_movie.h"
#include "app/publish/server_profiles.h"
#include "app/windows/sites_window.h"
#include "platform/core/datetime.h"
#include "platform/core/properties.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/net/ftp_control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "controls/sx_pages.h"

#include <algorithm>
#include <cmath>

const char *const AnonymousPassword = "Ferrowmint42@";

TwinFTP *winFTP = nullptr;

namespace {

// What a refused login says, whichever kind of server refused it.
const char *const LoginErrorText =
    "Login Error: The Username and/or Password supplied are incorrect.\n\rPlease check your server settings and try "
    "again.";

// Two decimals with the thousands grouping of FormatSettings ("1,234.50").
AnsiString GroupedTwoDecimals(double Value) {
    const long long cents = std::llround(Value * 100.0);
    AnsiString whole = IntToStr(cents / 100);
    AnsiString grouped;
    const int n = static_cast<int>(whole.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += FormatSettings.ThousandSeparator;
        grouped += whole[static_cast<size_t>(i)];
    }
    const int frac = static_cast<int>(cents % 100);
    return grouped + FormatSettings.DecimalSeparator + static_cast<char>('0' + frac / 10) +
           static_cast<char>('0' + frac % 10);
}

} // namespace

AnsiString FormatTransferSize(std::int64_t Bytes) {
    if (Bytes <= 0)
        return "0";
    if (Bytes < 1024)
        return IntToStr(Bytes) + " Bytes";
    if (Bytes <= 1048575)
        return IntToStr(Bytes / 1024) + " KB";
    if (Bytes <= 1073741823)
        return GroupedTwoDecimals(static_cast<double>(Bytes) / 1048576.0) + " MB";
    return GroupedTwoDecimals(static_cast<double>(Bytes) / 1073741824.0) + " GB";
}

int ProgressUnits(std::int64_t Bytes) {
    const std::int64_t units = Bytes / 1000;
    if (units < 0)
        return 0;
    return units > INT32_MAX ? INT32_MAX : static_cast<int>(units);
}

// ---- window -----------------------------------------------------------------------------------------

const TMetaClass TwinFTP::StaticClass("TwinFTP", &TForm::StaticClass, &TwinFTP::Publish, &ComponentFactory<TwinFTP>);

void TwinFTP::Publish(TPropertyTable &Table) {
    TPublisher<TwinFTP> p(Table);
    p.Field("Label1", &TwinFTP::Label1);
    p.Field("Label2", &TwinFTP::Label2);
    p.Field("Label3", &TwinFTP::Label3);
    p.Field("PageControl1", &TwinFTP::PageControl1);
    p.Field("fileProgress", &TwinFTP::fileProgress);
    p.Field("FolderView", &TwinFTP::FolderView);
    p.Field("loglistview", &TwinFTP::loglistview);
    p.Field("SxBitBtn1", &TwinFTP::SxBitBtn1);
    p.Field("SxBitBtn2", &TwinFTP::SxBitBtn2);
    p.Method("SxBitBtn1Click", &TwinFTP::SxBitBtn1Click);
    p.Method("SxBitBtn2Click", &TwinFTP::SxBitBtn2Click);
    p.Method("FormShow", &TwinFTP::FormShow);
    p.Method("FormClose", &TwinFTP::FormClose);
}

TwinFTP::TwinFTP(TComponent *AOwner) : TForm(AOwner) {
    FtpControl1 = new TFtpControl(this);
    FtpControl1->SetName("FtpControl1");
    FtpControl1->OnConnected = [this](TObject *S, int C, const WideString &T) { FtpControl1Connected(S, C, T); };
    FtpControl1->OnDisconnected = [this](TObject *S) { FtpControl1Disconnected(S); };
    FtpControl1->OnProgress = [this](TObject *S, std::int64_t P, std::int64_t T) { FtpControl1Progress(S, P, T); };
    FtpControl1->OnListItems = [this](TObject *S, const WideString &I) { FtpControl1ListItems(S, I); };
    FtpControl1->OnDone = [this](TObject *S, int C, const WideString &T) { FtpControl1Done(S, C, T); };
    FtpControl1->OnFTPReply = [this](TObject *S, const WideString &C, short R, const WideString &T) {
        FtpControl1FTPReply(S, C, R, T);
    };
    FtpControl1->OnPreTranslateCommand = [this](TObject *S, WideString &C) { FtpControl1PreTranslateCommand(S, C); };
    OnCreate = [this](TObject *) {
        loglistview->SetReadOnly(true);
        loglistview->SetScrollBars(ssVertical);
        // Its controls are laid out for its designed size: smaller, the buttons would be cut off.
        Constraints()->SetMinWidth(Width());
        Constraints()->SetMinHeight(Height());
    };
}

TwinFTP::~TwinFTP() {
    // The component stops its worker before the window's controls go.
    FtpControl1->OnDone = nullptr;
    FtpControl1->OnDisconnected = nullptr;
    FtpControl1->OnProgress = nullptr;
    FtpControl1->OnListItems = nullptr;
    FtpControl1->OnFTPReply = nullptr;
    FtpControl1->OnPreTranslateCommand = nullptr;
    FtpControl1->OnConnected = nullptr;
    FtpControl1->Disconnect();
    if (winFTP == this)
        winFTP = nullptr;
}

void TwinFTP::Log(const AnsiString &Line, TColor Color) {
    if (!loglistview)
        return;
    loglistview->SelAttributes()->SetColor(Color);
    loglistview->Lines()->Add(Line);
    // Keep the newest line in view.
    loglistview->SetSelStart(static_cast<int>(loglistview->Text().size()));
}

namespace {

// Raised for a scope, lowered on every way out of it.
class TScopedFlag {
  public:
    explicit TScopedFlag(bool &Flag) : FFlag(Flag) { FFlag = true; }
    ~TScopedFlag() { FFlag = false; }
    TScopedFlag(const TScopedFlag &) = delete;
    TScopedFlag &operator=(const TScopedFlag &) = delete;

  private:
    bool &FFlag;
};

// The name of the first profile value that holds a control character (as the sites window labels
// it), or empty. Such a value cannot go into an FTP command.
AnsiString ValueWithControlCharacter(const AnsiString &Host, const AnsiString &User, const AnsiString &Password,
                                     const QuorServerData *Profile) {
    auto bad = [](const AnsiString &Text) {
        for (unsigned char c : Text)
            if (c < 0x20 || c == 0x7F)
                return true;
        return false;
    };
    if (bad(Host))
        return "Host Name";
    if (!(Profile && Profile->Anonymous)) {
        if (bad(User))
            return "Username";
        if (bad(Password))
            return "Password";
    }
    if (Profile && bad(Profile->HostDirName))
        return "Initial Host Folder";
    return AnsiString();
}

// A refusal of a data connection without TLS, in the words servers use for it: 521, 522 and 534 by
// their codes; otherwise an error naming SSL, TLS, PROT or encryption (one server answers 550).
bool RefusesPlainData(int Code, const AnsiString &Text) {
    if (Code == 521 || Code == 522 || Code == 534)
        return true;
    if (Code < 500 || Code > 599)
        return false;
    const AnsiString upper = UpperCase(Text);
    for (const char *word : {"SSL", "TLS", "PROT", "ENCRYPT"})
        if (upper.find(word) != AnsiString::npos)
            return true;
    return false;
}

} // namespace

bool TwinFTP::ConnectToProfile(const AnsiString &Host, const AnsiString &User, const AnsiString &Password,
                               QuorServerData *Profile, int Port, bool Secure) {
    (void)Secure;
    if (FConnecting || FUploading)
        return false;
    FRemoteFolder = Profile ? Profile->HostDirName : AnsiString();
    FProfileName = Profile ? Profile->ItemName : AnsiString();
    FStopping = false;
    FPlainDataRefused = false;
    if (FtpControl1->State() != fstDisconnected)
        FtpControl1->Disconnect();
    UpdateUploadButton();
    Label2->SetCaption("Connecting to " + Host);
    loglistview->Lines()->Clear();
    // Nothing of the last connection stays: its folder, its path and its profile's name.
    FolderView->Items()->Clear();
    Label1->SetCaption("Remote Path:");
    SetCaption("Remote Server");
    Log("Connecting to " + Host + "         " + FormatDateTime("c", Now()), clWindowText);

    const AnsiString badValue = ValueWithControlCharacter(Host, User, Password, Profile);
    if (!badValue.empty()) {
        const AnsiString text = "The profile's \"" + badValue +
                                "\" holds a control character, which cannot be sent to the server. Correct it in "
                                "My Sites and connect again.";
        Label2->SetCaption("Error Connecting");
        Log(text, clRed);
        ShowMessage(text);
        return false;
    }

    FtpControl1->SetHostname(Utf8ToWide(Trim(Host)));
    if (Profile && Profile->Anonymous) {
        FtpControl1->SetLogin(u"anonymous");
        FtpControl1->SetPassword(Utf8ToWide(AnonymousPassword));
    } else {
        FtpControl1->SetLogin(Utf8ToWide(Trim(User)));
        FtpControl1->SetPassword(Utf8ToWide(Password));
    }
    FtpControl1->SetProtocol(static_cast<TFtpProtocol>(Profile ? std::clamp(Profile->Protocol, 0, 4) : 0));
    FtpControl1->SetPort(Port);
    FtpControl1->SetPassive(Profile ? Profile->PassiveMode : true);
    FtpControl1->SetExtraCertificateFile(ExtraCertificateFileSetting());

    // The connect runs on the component's worker; the window keeps painting and "Close" can stop it.
    FConnectDone = false;
    FConnectError = feNone;
    FConnectErrorText.clear();
    {
        TScopedFlag connecting(FConnecting);
        UpdateUploadButton();
        try {
            FtpControl1->BeginConnect();
            while (!FConnectDone && !Application->Terminated())
                Application->HandleMessage();
        } catch (const EFtpError &E) {
            FConnectDone = true;
            FConnectError = E.ErrorCode;
            FConnectErrorText = E.Message();
        }
    }
    UpdateUploadButton();
    if (FStopping || Application->Terminated())
        return false; // closed while connecting: nothing to report
    if (FConnectError != feNone) {
        FtpControl1->Disconnect();
        Label2->SetCaption("Error Connecting");
        Log(FConnectErrorText, clRed);
        if (FtpControl1->ErrorText(FConnectError) == u"Host not found.")
            ShowMessage("Site not found. Make sure you are connected to the internet and your hostname is spelled "
                        "correctly.");
        // An FTP server's refusal comes with its 530 reply, which says so; an SSH server has no such reply.
        if (FConnectError == feLoginDenied && FtpControl1->Protocol() == fpSftp)
            ShowMessage(LoginErrorText);
        return false;
    }
    SetCaption("Remote Server - " + FProfileName);
    UpdateUploadButton();
    Label2->SetCaption("Connected");
    Log("Connected.", clWindowText);
    // The first listing tells whether the profile's folder is there, and names the folder also
    // when it is empty (its path is otherwise shown with its first line).
    WaitWhileBusy();
    if (!FStopping && FtpControl1->State() != fstDisconnected) {
        if (!RemoteFolderOpen()) {
            Label2->SetCaption("Connected, but the folder \"" + FRemoteFolder + "\" could not be opened");
            Log(FolderRefusedText(""), clRed);
        } else if (const WideString path = FtpControl1->RemotePath(); !path.empty()) {
            Label1->SetCaption("Remote Path: " + WideToUtf8(path));
        }
    }
    return true;
}

bool TwinFTP::RemoteFolderOpen() const {
    return FRemoteFolder.empty() || WideToUtf8(FtpControl1->RemotePath()) == FRemoteFolder;
}

AnsiString TwinFTP::FolderRefusedText(const AnsiString &Outcome) const {
    // A server that keeps its data connections encrypted refuses the listing of "FTP + SSL", which
    // protects only the commands: the folder may well be there.
    if (FPlainDataRefused && FtpControl1->Protocol() == fpFtpSsl)
        return "The server refused to list the folder \"" + FRemoteFolder +
               "\" over a data connection without encryption" + Outcome +
               ". Choose the connection type \"FTP + SSL + Data\" for this site in My Sites.";
    return "The folder \"" + FRemoteFolder + "\" could not be opened on the server" + Outcome +
           ". Check the profile's Initial Host Folder.";
}

void TwinFTP::prepareWait() {
    FTransferDone = false;
    FTransferError = feNone;
    FTransferErrorText.clear();
}

void TwinFTP::doFTPwait() {
    while (!FTransferDone && !Application->Terminated())
        Application->HandleMessage();
}

bool TwinFTP::uploadFile(const AnsiString &RemoteName, const AnsiString &LocalFile) {
    Label2->SetCaption("Uploading " + LocalFile + "...");
    Log("UPLOADING: " + LocalFile, clGreen);
    WaitWhileBusy();
    prepareWait();
    try {
        FtpControl1->PutFile(Utf8ToWide(LocalFile), Utf8ToWide(RemoteName));
    } catch (const EFtpError &E) {
        Log(E.Message(), clRed);
        return false;
    }
    doFTPwait();
    if (FTransferError != feNone) {
        Log(FTransferErrorText, clRed);
        return false;
    }
    return !FStopping;
}

void TwinFTP::SxBitBtn1Click(TObject *) {
    if (FUploading)
        return;
    if (!PendingUploads || PendingUploads->Count() == 0) {
        ShowMessage("There are no files to upload!");
        return;
    }
    // A copy: closing the window releases the pending list while this loop still runs.
    std::vector<AnsiString> entries;
    for (int i = 0; i < PendingUploads->Count(); ++i)
        entries.push_back(PendingUploads->Strings(i));
    const AnsiString folder = CurrentDocument ? CurrentDocument->ProjectFolder() : AnsiString();

    FFailed.clear();
    FStopping = false;
    bool connected = FtpControl1->State() != fstDisconnected;
    // Files go into the profile's folder or nowhere: never into the login folder in its place.
    WaitWhileBusy();
    if (connected && !RemoteFolderOpen()) {
        FFailed = entries;
        Label2->SetCaption("Upload failed.");
        const AnsiString text = FolderRefusedText(", so nothing was uploaded");
        Log(text, clRed);
        MessageDlg(text, mtError, {mbOK});
        return;
    }
    if (connected) {
        FUploading = true;
        SxBitBtn1->SetEnabled(false);
        fileProgress->SetPosition(0);
        fileProgress->Show();
        for (const AnsiString &entry : entries) {
            if (FStopping ||
                !uploadFile(ExtractFileName(entry), entry.find('/') == AnsiString::npos ? folder + entry : entry))
                FFailed.push_back(entry);
        }
        FUploading = false;
        UpdateUploadButton();
        fileProgress->Hide();
        connected = FtpControl1->State() != fstDisconnected;
        if (connected && !FStopping && !FFailed.empty())
            ListRemoteFolder(); // show what reached the server
    } else {
        FFailed = entries;
    }
    if (FStopping)
        return; // closed by the user: the window is gone already
    if (FFailed.empty()) {
        Label2->SetCaption("Done.");
        Log("Done.", clGreen);
        Close();
        return;
    }
    Label2->SetCaption("Upload failed.");
    AnsiString names;
    for (const AnsiString &f : FFailed) {
        Log("NOT UPLOADED: " + f, clRed);
        names += "\r\n" + f;
    }
    MessageDlg((connected ? "The upload did not finish. These files were not uploaded:"
                          : "Not connected to the server. These files were not uploaded:") +
                   names,
               mtError, {mbOK});
}

void TwinFTP::StopTransfers() {
    if (FUploading || FConnecting)
        FStopping = true;
    FtpControl1->Disconnect();
}

void TwinFTP::SxBitBtn2Click(TObject *) {
    StopTransfers();
    Close();
}

void TwinFTP::FormShow(TObject *) {
    Label3->SetCaption("");
    fileProgress->SetPosition(0);
    UpdateUploadButton();
}

void TwinFTP::FormClose(TObject *, TCloseAction &Action) {
    StopTransfers();
    PendingUploads.reset();
    Action = caHide;
}

void TwinFTP::WaitWhileBusy() {
    // The listing that follows a connect may still run; a put must wait for it, not fail.
    while (FtpControl1->State() == fstBusy && !FStopping && !Application->Terminated())
        Application->HandleMessage();
    // What the finished job said (its replies tell why a listing failed) is heard before its
    // outcome is looked at.
    FtpControl1->DeliverEvents();
}

void TwinFTP::ListRemoteFolder() {
    FolderView->Items()->Clear();
    // An empty folder lists the login folder.
    FtpControl1->OpenFolder(Utf8ToWide(FRemoteFolder));
}

void TwinFTP::FtpControl1Connected(TObject *, int ErrorCode, const WideString &ErrorText) {
    if (FConnecting) {
        FConnectDone = true;
        FConnectError = ErrorCode;
        FConnectErrorText = WideToUtf8(ErrorText);
    }
    if (ErrorCode == feNone && FtpControl1->State() != fstDisconnected)
        ListRemoteFolder();
}

void TwinFTP::FtpControl1Disconnected(TObject *) {
    Label2->SetCaption("Disconnected");
    UpdateUploadButton();
}

// "Upload Files Here" waits for a connection: before it there is nowhere to put the files.
void TwinFTP::UpdateUploadButton() {
    SxBitBtn1->SetEnabled(!FConnecting && !FUploading && FtpControl1->State() != fstDisconnected);
}

void TwinFTP::FtpControl1Progress(TObject *, std::int64_t Position, std::int64_t Total) {
    Label3->SetCaption(FormatTransferSize(Position) + " of " + FormatTransferSize(Total) + " complete");
    fileProgress->SetMax(ProgressUnits(Total));
    fileProgress->SetPosition(ProgressUnits(Position));
}

void TwinFTP::FtpControl1ListItems(TObject *, const WideString &FileInfo) {
    Label1->SetCaption("Remote Path: " + WideToUtf8(FtpControl1->RemotePath()));
    FolderView->Items()->Add(WideToUtf8(FileInfo));
}

void TwinFTP::FtpControl1Done(TObject *, int ErrorCode, const WideString &ErrorText) {
    FTransferDone = true;
    FTransferError = ErrorCode;
    FTransferErrorText = WideToUtf8(ErrorText);
    Log("", clWindowText);
}

void TwinFTP::FtpControl1FTPReply(TObject *, const WideString &, short ReplyCode, const WideString &ReplyText) {
    Log(WideToUtf8(ReplyText), clWindowText);
    if (RefusesPlainData(ReplyCode, WideToUtf8(ReplyText)))
        FPlainDataRefused = true;
    if (ReplyCode == 530)
        ShowMessage(LoginErrorText);
}

void TwinFTP::FtpControl1PreTranslateCommand(TObject *, WideString &Command) {
    // The component already masks the password; this keeps it so whatever it hands us.
    if (Command.rfind(u"PASS", 0) == 0)
        Log("PASS ****", clBlue);
    else
        Log(WideToUtf8(Command), clBlue);
}
