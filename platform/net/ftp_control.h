// TFtpControl: the FTP client component the upload window drives. Plain FTP, FTP over TLS
// (explicit, for the commands alone or for commands and data; implicit) and SFTP, on libcurl.
//
// The properties carry the connection's values. BeginConnect() logs in on the worker and reports
// the outcome through OnConnected (ErrorCode feNone when connected), so a window stays live while a
// slow server is reached; Connect() does the same and waits, raising EFtpError with LastError set. PutFile and
// OpenFolder run on the component's own worker thread: a put ends with OnDone, a listing with one OnListItems per line.
// Every event is raised on the UI thread, in the order things happened; Connect() and Disconnect() deliver the events
// due so far before they return. Disconnect() stops a running transfer cooperatively (the transfer ends with OnDone and
// the "cancelled" error) and never kills a thread: the component's sockets are reset at once, so
// a server never takes a stopped upload for a finished one, and a connect in progress ends too.
//
// A protocol that cannot be served is refused, never downgraded: TLS is required for the TLS
// types, certificates are checked against the system's trusted ones plus ExtraCertificateFile,
// TLS is held to version 1.2, and SFTP host keys must match the known-hosts file. After every
// upload the remote size is compared with the local size. A transfer that makes no progress for
// StallTimeout milliseconds fails. Passwords never appear in an event: a PASS command is reported
// as "PASS ****".
#pragma once

#include "platform/core/component.h"
#include "platform/core/exceptions.h"
#include "platform/core/strings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Connection types in the order of the sites window's box.
enum TFtpProtocol { fpFtp = 0, fpSftp = 1, fpFtpSsl = 2, fpFtpSslData = 3, fpFtpSslImplicit = 4 };

// Not zero while connected.
enum TFtpState { fstDisconnected = 0, fstConnected = 1, fstBusy = 2 };

// Error codes of LastError, OnDone and OnConnected; ErrorText gives their words.
enum TFtpError {
    feNone = 0,
    feHostNotFound,
    feConnectFailed,
    feLoginDenied,
    feTlsRefused,
    feCertificate,
    feHostKey,
    feUnsupported,
    feStalled,
    feCancelled,
    feSizeMismatch,
    feLocalFile,
    feNotConnected,
    feBadName,
    feTransfer,
    feBusy,
    feRemote,
    feNoAnswer,
    feHostKeyChanged,
};

class EFtpError : public Exception {
  public:
    EFtpError(int Code, AnsiString Message) : Exception(std::move(Message)), ErrorCode(Code) {}
    int ErrorCode;
};

class TFtpControl : public TComponent {
  public:
    explicit TFtpControl(TComponent *AOwner);
    ~TFtpControl() override;
    AnsiString ClassName() const override { return "TFtpControl"; }

    WideString Hostname() const { return FHostname; }
    void SetHostname(const WideString &Value) { FHostname = Value; }
    WideString Login() const { return FLogin; }
    void SetLogin(const WideString &Value) { FLogin = Value; }
    WideString Password() const { return FPassword; }
    void SetPassword(const WideString &Value) { FPassword = Value; }
    // 0 takes the protocol's usual port (21, 22 for SFTP, 990 for implicit TLS).
    int Port() const { return FPort; }
    void SetPort(int Value) { FPort = Value; }
    TFtpProtocol Protocol() const { return FProtocol; }
    void SetProtocol(TFtpProtocol Value) { FProtocol = Value; }
    bool Passive() const { return FPassive; }
    void SetPassive(bool Value) { FPassive = Value; }
    // Milliseconds without a byte moved before a transfer fails (60 s unless changed).
    int StallTimeout() const { return FStallTimeout; }
    void SetStallTimeout(int Value) { FStallTimeout = Value; }
    // Milliseconds allowed for reaching the server and for each of its replies.
    int ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int Value) { FConnectTimeout = Value; }
    // A PEM file of certificates trusted besides the system's (empty: none).
    AnsiString ExtraCertificateFile() const { return FExtraCertificateFile; }
    void SetExtraCertificateFile(const AnsiString &Value) { FExtraCertificateFile = Value; }
    // The SFTP known-hosts file; empty means the user's ~/.ssh/known_hosts.
    AnsiString KnownHostsFile() const { return FKnownHostsFile; }
    void SetKnownHostsFile(const AnsiString &Value) { FKnownHostsFile = Value; }

    int LastError() const { return FLastError; }
    // The remote folder last opened (the login folder after connecting).
    WideString RemotePath() const;
    TFtpState State() const;

    void Connect();
    // Starts connecting and returns; OnConnected follows (also for a failure or a Disconnect in
    // the meantime). Settings that cannot work raise EFtpError at once.
    void BeginConnect();
    void Disconnect();
    // Uploads LocalFile as RemoteFile (a bare name) into the current remote folder; OnDone tells
    // how it ended. Raises EFtpError when not connected, busy, or for a name that is not bare.
    void PutFile(const WideString &LocalFile, const WideString &RemoteFile);
    // Makes Path the current remote folder and lists it.
    void OpenFolder(const WideString &Path);
    WideString ErrorText(int ErrorCode) const;
    // Raises now the events due so far, which otherwise come with the UI thread's next messages.
    // The state turns idle as soon as the worker is; the commands, replies and listing lines of
    // the job it finished may still wait to be raised.
    void DeliverEvents();

    std::function<void(TObject *Sender, int ErrorCode, const WideString &ErrorText)> OnConnected;
    std::function<void(TObject *Sender)> OnDisconnected;
    std::function<void(TObject *Sender, std::int64_t Position, std::int64_t Total)> OnProgress;
    std::function<void(TObject *Sender, const WideString &FileInfo)> OnListItems;
    std::function<void(TObject *Sender, int ErrorCode, const WideString &ErrorText)> OnDone;
    std::function<void(TObject *Sender, const WideString &Command, short ReplyCode, const WideString &ReplyText)>
        OnFTPReply;
    // The command as it goes out; changing it has no effect on what is sent.
    std::function<void(TObject *Sender, WideString &Command)> OnPreTranslateCommand;

    struct TImpl;

  private:
    WideString FHostname, FLogin, FPassword;
    int FPort = 0;
    TFtpProtocol FProtocol = fpFtp;
    bool FPassive = true;
    int FStallTimeout = 60 * 1000;
    int FConnectTimeout = 30 * 1000;
    AnsiString FExtraCertificateFile, FKnownHostsFile;
    int FLastError = feNone;
    std::shared_ptr<TImpl> FImpl;

    struct TConnectOutcome;
    std::shared_ptr<TConnectOutcome> StartConnect();
    void FinishConnect(TConnectOutcome &Outcome, int Code, const std::string &Detail);
    [[noreturn]] void Fail(int Code, const AnsiString &Detail);
};
