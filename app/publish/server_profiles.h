// The FTP site profiles: one QuorServerData per site, kept in the current user's registry under
// ProfilesKey with one sub-key per profile, and the list the sites window works on. The windows
// stay thin: loading, saving, renaming and deleting live here.
//
// A profile's name becomes a registry key name, so it is checked first (ProfileNameProblem). A
// password reaches the store only in the form CryptoFix gives it, and only when the profile says
// to save it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/exceptions.h"
#include "platform/core/string_list.h"

#include <memory>
#include <vector>

extern const char *const ProfilesKey;

// Connection types, by their index in the profile and in the connection-type box.
enum TConnectionType { ctFtp = 0, ctSftp = 1, ctFtpSsl = 2, ctFtpSslData = 3, ctFtpSslImplicit = 4 };
extern const char *const ConnectionTypeNames[5];

class QuorServerData : public TComponent {
  public:
    explicit QuorServerData(TComponent *AOwner) : TComponent(AOwner) {}
    AnsiString ClassName() const override { return "QuorServerData"; }

    AnsiString HostName;
    AnsiString Username;
    AnsiString Password; // in clear, in memory only
    AnsiString HostDirName;
    AnsiString LocalDirName;
    AnsiString Comment;
    AnsiString ItemName;
    int Port = 0;
    int Protocol = ctFtp;
    int Timeout = 0;
    bool Anonymous = false;
    bool PassiveMode = true;
    bool SavePassword = false;
    bool Secure = false;
    bool UseNoop = false;
    TStringList Bookmarks;
};

// The store could not be opened or written; the message is the one the user sees.
class EProfileStore : public Exception {
  public:
    using Exception::Exception;
};

extern const char *const DuplicateProfileMessage;

// The certificate file FTP over TLS trusts besides the system's: the "ExtraCertificateFile" value
// of "Software\Quillvane Software\Internet"; empty when there is none.
AnsiString ExtraCertificateFileSetting();

// Empty when Name may become a profile key name; otherwise the text telling the user why not.
// Refused: "/", "\", NUL, control characters, "." and "..", more than 255 bytes.
AnsiString ProfileNameProblem(const AnsiString &Name);

// The sub-key a profile is stored under: its name, or "Untitled " and its position when unnamed.
AnsiString ProfileKeyName(const QuorServerData &Profile, int Position);

class TServerProfiles {
  public:
    int Count() const { return static_cast<int>(FItems.size()); }
    QuorServerData *Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    // Position of the profile with exactly this name (case-sensitive), -1 if none.
    int IndexOf(const AnsiString &Name) const;
    bool ProfileExists(const AnsiString &Name) const { return IndexOf(Name) >= 0; }
    QuorServerData *Add();
    void Clear() { FItems.clear(); }

    // Replaces the list by the stored profiles in the order the store lists them. A port, timeout
    // or protocol that is not a number raises EConvertError, keeping the profiles read before it.
    // A saved password that does not decrypt loads empty and adds a line to Warnings.
    void Load(std::vector<AnsiString> *Warnings = nullptr);
    // Writes every profile. Raises EProfileStore ("Error 1: ...") when the profiles key cannot be
    // opened or created. A profile that cannot be written (a refused name, a failed write) is
    // skipped and the others go on; the answer names the skipped ones.
    std::vector<AnsiString> Save();
    enum TRenameResult { rrRenamed, rrDuplicate, rrBadName, rrNotSaved };
    // Gives the profile a new name and saves all profiles, writing the new key before the old
    // one is erased. A name in use (the profile's own included) or refused leaves it unchanged;
    // so does a failed write of the new key (rrNotSaved), which leaves the old key in place.
    TRenameResult Rename(int Index, const AnsiString &NewName, std::vector<AnsiString> *Skipped = nullptr);
    // Erases the profile's key (unless another profile shares it) and drops the profile.
    void Delete(int Index);

  private:
    std::vector<std::unique_ptr<QuorServerData>> FItems;

    bool KeyShared(const AnsiString &KeyName, int Except) const;
};
