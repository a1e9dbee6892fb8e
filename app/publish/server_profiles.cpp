#include "app/publish/server_profiles.h"

#include "app/publish/crypto_fix.h"
#include "platform/core/sysutils.h"
#include "platform/system/registry.h"
#include "platform/system/text_checks.h"

#include <algorithm>

const char *const ProfilesKey = "Software\\Quillvane Software\\Internet\\Profiles";
const char *const ConnectionTypeNames[5] = {"FTP", "SFTP", "FTP + SSL", "FTP + SSL + Data", "FTP + SSL Implicit"};
const char *const DuplicateProfileMessage = "A site with that name already exists, please choose another one.";

namespace publish {
namespace {

AnsiString Flag(bool Value) { return Value ? "1" : "0"; }

AnsiString BookmarkName(int Index) { return "Bookmark " + IntToStr(Index); }

std::unique_ptr<TRegistry> OpenProfiles(bool Create) {
    auto reg = std::make_unique<TRegistry>();
    reg->SetRootKey(HKEY_CURRENT_USER);
    const AnsiString path = AnsiString("\\") + ProfilesKey;
    if (!(Create ? reg->OpenKey(path, true) : reg->OpenKeyReadOnly(path)))
        return nullptr;
    return reg;
}

// Missing and empty values take the default; anything else must be a whole number.
int ReadNumber(TRegistry &Reg, const AnsiString &Name, int Default) {
    const AnsiString text = Reg.ReadString(Name);
    return text.empty() ? Default : StrToInt(text);
}

void WriteProfile(TRegistry &Reg, const QuorServerData &P, const AnsiString &KeyName, const AnsiString &Key) {
    const AnsiString base = AnsiString("\\") + ProfilesKey;
    if (!Reg.OpenKey(base + "\\" + KeyName, true))
        throw EProfileStore("The profile's key could not be created.");
    for (int i = 0; !Reg.ReadString(BookmarkName(i)).empty(); ++i)
        Reg.DeleteValue(BookmarkName(i));
    // The order the values have always been written in; "LocalDirName" twice on purpose.
    Reg.WriteString("ItemName", P.ItemName);
    Reg.WriteString("HostName", P.HostName);
    Reg.WriteString("Username", P.Username);
    Reg.WriteString("Port", IntToStr(P.Port));
    Reg.WriteString("Timeout", IntToStr(P.Timeout));
    Reg.WriteString("LocalDirName", P.LocalDirName);
    Reg.WriteString("HostDirName", P.HostDirName);
    Reg.WriteString("Anonymous", Flag(P.Anonymous));
    Reg.WriteString("PassiveMode", Flag(P.PassiveMode));
    Reg.WriteString("SavePassword", Flag(P.SavePassword));
    Reg.WriteString("Secure", Flag(P.Secure));
    Reg.WriteString("LocalDirName", P.LocalDirName);
    Reg.WriteString("Comment", P.Comment);
    Reg.WriteString("UseNoop", Flag(P.UseNoop));
    Reg.WriteString("Protocol", IntToStr(P.Protocol));
    Reg.WriteString("Password", P.SavePassword ? CryptoFix(P.Password, Key, 1) : AnsiString());
    for (int i = 0; i < P.Bookmarks.Count(); ++i)
        Reg.WriteString(BookmarkName(i), P.Bookmarks.Strings(i));
}

} // namespace
} // namespace publish

AnsiString ExtraCertificateFileSetting() {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly("\\Software\\Quillvane Software\\Internet") ||
        reg.GetDataType("ExtraCertificateFile") != rdString)
        return {};
    return reg.ReadString("ExtraCertificateFile");
}

AnsiString ProfileNameProblem(const AnsiString &Name) {
    // Registry key names are bare names as well: longer ones are refused, never cut. An empty name
    // is stored as "Untitled N".
    const bool bad = !Name.empty() && !sys::IsBareName(Name);
    if (!bad)
        return {};
    return "A site name may not be \".\" or \"..\", hold \"/\", \"\\\" or control characters, or be longer than 255 "
           "bytes; please choose another one.";
}

AnsiString ProfileKeyName(const QuorServerData &Profile, int Position) {
    return Profile.ItemName.empty() ? "Untitled " + IntToStr(Position) : Profile.ItemName;
}

int TServerProfiles::IndexOf(const AnsiString &Name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->ItemName == Name)
            return static_cast<int>(i);
    return -1;
}

QuorServerData *TServerProfiles::Add() {
    FItems.push_back(std::make_unique<QuorServerData>(nullptr));
    return FItems.back().get();
}

void TServerProfiles::Load(std::vector<AnsiString> *Warnings) {
    FItems.clear();
    auto reg = publish::OpenProfiles(false);
    if (!reg)
        return;
    TStringList names;
    reg->GetKeyNames(&names);
    const AnsiString base = AnsiString("\\") + ProfilesKey + "\\";
    const AnsiString key = PasswordKey();
    for (int k = 0; k < names.Count(); ++k) {
        if (!reg->OpenKeyReadOnly(base + names.Strings(k)))
            continue;
        auto p = std::make_unique<QuorServerData>(nullptr);
        p->HostName = reg->ReadString("HostName");
        p->ItemName = reg->ValueExists("ItemName") ? reg->ReadString("ItemName") : p->HostName;
        try {
            p->Password = CryptoFix(reg->ReadString("Password"), key, 0);
        } catch (const ECryptoFix &) {
            if (Warnings)
                Warnings->push_back("The saved password of the site \"" + p->ItemName +
                                    "\" could not be read; please enter it again.");
        }
        p->HostDirName = reg->ReadString("HostDirName");
        p->LocalDirName = reg->ReadString("LocalDirName");
        p->Username = reg->ReadString("Username");
        p->Comment = reg->ReadString("Comment");
        p->Anonymous = reg->ReadString("Anonymous") == "1";
        p->PassiveMode = reg->ReadString("PassiveMode") == "1";
        p->SavePassword = reg->ReadString("SavePassword") == "1";
        p->Port = publish::ReadNumber(*reg, "port", 21);
        p->Timeout = publish::ReadNumber(*reg, "Timeout", 60);
        p->UseNoop = reg->ReadString("UseNoop") == "1";
        p->Secure = reg->ReadString("Secure") == "1";
        p->Protocol = publish::ReadNumber(*reg, "Protocol", ctFtp);
        for (int i = 0;; ++i) {
            const AnsiString mark = reg->ReadString(publish::BookmarkName(i));
            if (mark.empty())
                break;
            p->Bookmarks.Add(mark);
        }
        FItems.push_back(std::move(p));
    }
}

std::vector<AnsiString> TServerProfiles::Save() {
    auto reg = publish::OpenProfiles(true);
    if (!reg)
        throw EProfileStore("Error 1: Could not save the server profiles.");
    const AnsiString key = PasswordKey();
    std::vector<AnsiString> skipped;
    for (size_t i = 0; i < FItems.size(); ++i) {
        const AnsiString keyName = ProfileKeyName(*FItems[i], static_cast<int>(i));
        try {
            if (!ProfileNameProblem(keyName).empty())
                throw EProfileStore("refused name");
            publish::WriteProfile(*reg, *FItems[i], keyName, key);
        } catch (const Exception &) {
            skipped.push_back(keyName);
        }
    }
    return skipped;
}

bool TServerProfiles::KeyShared(const AnsiString &KeyName, int Except) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (static_cast<int>(i) != Except && SameText(ProfileKeyName(*FItems[i], static_cast<int>(i)), KeyName))
            return true;
    return false;
}

TServerProfiles::TRenameResult TServerProfiles::Rename(int Index, const AnsiString &NewName,
                                                       std::vector<AnsiString> *Skipped) {
    QuorServerData *p = Items(Index);
    if (ProfileExists(NewName))
        return rrDuplicate;
    if (!ProfileNameProblem(NewName).empty())
        return rrBadName;
    const AnsiString oldKey = ProfileKeyName(*p, Index);
    const AnsiString oldName = p->ItemName;
    p->ItemName = NewName;
    std::vector<AnsiString> skipped = Save();
    const AnsiString newKey = ProfileKeyName(*p, Index);
    const bool written = std::find(skipped.begin(), skipped.end(), newKey) == skipped.end();
    if (Skipped)
        *Skipped = skipped;
    if (!written) {
        // The old key still holds the profile; keep the name that matches it.
        p->ItemName = oldName;
        return rrNotSaved;
    }
    // A change of letter case alone keeps the same key (key names ignore case).
    if (!SameText(oldKey, newKey) && !KeyShared(oldKey, -1)) {
        if (auto reg = publish::OpenProfiles(true))
            reg->DeleteKey(oldKey);
    }
    return rrRenamed;
}

void TServerProfiles::Delete(int Index) {
    const AnsiString keyName = ProfileKeyName(*Items(Index), Index);
    const bool shared = KeyShared(keyName, Index);
    FItems.erase(FItems.begin() + Index);
    if (shared)
        return;
    try {
        if (auto reg = publish::OpenProfiles(true))
            reg->DeleteKey(keyName);
    } catch (const Exception &) {
        // Deleting is best effort: the profile is gone from the list either way.
    }
}
