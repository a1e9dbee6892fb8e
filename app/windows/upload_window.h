// The "Remote Server" window: connects the FTP component with one site profile, shows the remote
// folder and a log of the conversation, and puts the pending files one after the other.
//
// An upload runs inside the click of "Upload Files Here": each file waits for the component's
// OnDone while the window keeps handling messages, so progress shows and "Close" stays live.
// "Close" during an upload disconnects, which ends the running transfer cooperatively; the loop
// then stops. The window says "Done." only when every file went up, and otherwise names the files
// that did not.
#pragma once

#include "platform/ui/forms.h"

#include <cstdint>
#include <vector>

class QuorServerData;
class TButton;
class TFtpControl;
class TLabel;
class TListBox;
class TSxPageControl;
class TProgressBar;
class TRichEdit;

class TwinFTP : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TwinFTP(TComponent *AOwner);
    ~TwinFTP() override;

    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label3 = nullptr;
    TSxPageControl *PageControl1 = nullptr;
    // The component's view of the remote folder: one line per entry of the last listing.
    TListBox *FolderView = nullptr;
    TRichEdit *loglistview = nullptr;
    TButton *SxBitBtn1 = nullptr;
    TButton *SxBitBtn2 = nullptr;
    TProgressBar *fileProgress = nullptr;
    TFtpControl *FtpControl1 = nullptr;

    // Login and password are always both taken from the arguments (an anonymous profile logs in as
    // "anonymous"), so one site's credentials never reach another host. Secure is not used: the
    // profile's connection type decides.
    bool ConnectToProfile(const AnsiString &Host, const AnsiString &User, const AnsiString &Password,
                          QuorServerData *Profile, int Port, bool Secure);
    // True when the put and the wait ended without an error.
    bool uploadFile(const AnsiString &RemoteName, const AnsiString &LocalFile);
    void prepareWait();
    void doFTPwait();

    // The files of the last upload that did not go up, in list order.
    const std::vector<AnsiString> &FailedFiles() const { return FFailed; }
    bool Uploading() const { return FUploading; }
    bool Connecting() const { return FConnecting; }

    void SxBitBtn1Click(TObject *Sender);
    void SxBitBtn2Click(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FtpControl1Connected(TObject *Sender, int ErrorCode, const WideString &ErrorText);
    void FtpControl1Disconnected(TObject *Sender);
    void FtpControl1Progress(TObject *Sender, std::int64_t Position, std::int64_t Total);
    void FtpControl1ListItems(TObject *Sender, const WideString &FileInfo);
    void FtpControl1Done(TObject *Sender, int ErrorCode, const WideString &ErrorText);
    void FtpControl1FTPReply(TObject *Sender, const WideString &Command, short ReplyCode, const WideString &ReplyText);
    void FtpControl1PreTranslateCommand(TObject *Sender, WideString &Command);

  private:
    void Log(const AnsiString &Line, TColor Color);
    void StopTransfers();
    void WaitWhileBusy();
    void UpdateUploadButton();
    // Lists the profile's folder (the login folder when it has none) into FolderView.
    void ListRemoteFolder();
    // Whether the control shows the profile's folder (always, when the profile names none).
    bool RemoteFolderOpen() const;
    // Why the profile's folder is not shown, with Outcome (", so nothing was uploaded") after the
    // reason.
    AnsiString FolderRefusedText(const AnsiString &Outcome) const;
    AnsiString FRemoteFolder;
    AnsiString FProfileName;
    bool FTransferDone = false;
    int FTransferError = 0;
    AnsiString FTransferErrorText;
    bool FUploading = false;
    bool FStopping = false;
    // The server refused a data connection without TLS on this connection.
    bool FPlainDataRefused = false;
    bool FConnecting = false;
    bool FConnectDone = false;
    int FConnectError = 0;
    AnsiString FConnectErrorText;
    std::vector<AnsiString> FFailed;
};

// The one upload window, made at the first connect and kept.
extern TwinFTP *winFTP;

// The anonymous password an anonymous profile logs in with.
extern const char *const AnonymousPassword;

// "0", "n Bytes", "n KB", "n.nn MB", "n.nn GB" (MB and GB with thousands separators).
AnsiString FormatTransferSize(std::int64_t Bytes);
// Bytes in the progress bar's units: thousands, never negative.
int ProgressUnits(std::int64_t Bytes);
