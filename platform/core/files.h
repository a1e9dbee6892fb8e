// Files and folders: existence, creation and removal, enumeration with attributes, dates and
// sizes, the current folder, the executable's own path, temporary files made safely and the
// atomic write every save of the program goes through.
#pragma once

#include "platform/core/datetime.h"
#include "platform/core/streams.h"

#include <cstdint>
#include <memory>
#include <string_view>

// Regular file (or a link to one); false for folders.
bool FileExists(const AnsiString &FileName);
bool DirectoryExists(const AnsiString &Directory);
// One level; false when it exists already or the parent is missing.
bool CreateDir(const AnsiString &Dir, unsigned Mode = 0777);
// Every missing level; true when the folder exists afterwards. An empty name raises EInOutError.
bool ForceDirectories(const AnsiString &Dir, unsigned Mode = 0777);
// Only an empty folder.
bool RemoveDir(const AnsiString &Dir);
bool DeleteFile(const AnsiString &FileName);
bool RenameFile(const AnsiString &OldName, const AnsiString &NewName);

// Modification time in seconds since 1970 (UTC), -1 when the file is missing.
int64_t FileAge(const AnsiString &FileName);
// Modification time as a local date and time; false when the file is missing.
bool FileAge(const AnsiString &FileName, TDateTime &FileDateTime);
int64_t FileGetDate(int Handle);
TDateTime FileDateToDateTime(int64_t FileDate);
// Size in bytes, -1 when the file is missing.
int64_t FileSize(const AnsiString &FileName);

// Attributes of TSearchRec. faHidden stands for a name starting with "."; faSymLink is reported
// only when asked for in the mask.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faSymLink = 0x40;
constexpr int faAnyFile = 0x3F;

namespace core {
struct SearchState;
}

struct TSearchRec {
    TSearchRec();
    ~TSearchRec();
    TSearchRec(const TSearchRec &) = delete;
    TSearchRec &operator=(const TSearchRec &) = delete;

    int64_t Time = 0; // modification time, seconds since 1970
    int64_t Size = 0;
    int Attr = 0;
    AnsiString Name;
    int ExcludeAttr = 0;
    std::unique_ptr<core::SearchState> State;
};

// Path is a folder plus a name mask ("dir/*.txt"); "*" and "?" are wild cards and "*.*" matches
// every name. Entries whose faHidden, faSysFile, faDirectory or faSymLink attribute is not in Attr
// are skipped. Returns 0 on a match, otherwise an errno value (ENOENT when nothing matches).
int FindFirst(const AnsiString &Path, int Attr, TSearchRec &F);
int FindNext(TSearchRec &F);
void FindClose(TSearchRec &F);
// The mask match FindFirst uses.
bool MatchesMask(std::string_view Name, std::string_view Mask);

AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString &Dir);

// ParamStr(0) is the executable's full path (from /proc/self/exe); 1.. are the arguments.
AnsiString ParamStr(int Index);
int ParamCount();

// The system's temporary folder ($TMPDIR or /tmp) with a trailing "/".
AnsiString GetTempDir();
// Creates a new empty file of mode 0600 named Prefix + random characters in Folder (the system
// temporary folder when empty) and returns its path. When Handle is given the file stays open and
// its descriptor is stored there; the caller closes it. Failure raises EFCreateError.
AnsiString CreateTempFile(const AnsiString &Folder = AnsiString(), const AnsiString &Prefix = "tmp",
                          int *Handle = nullptr);

// How ReadWholeFile went: Missing when there is no such file; Unusable when it is no regular file, a
// symbolic link that was refused, larger than allowed, or could not be read.
enum class TFileRead { Read, Missing, Unusable };
enum class TLinks { Follow, Refuse };
constexpr std::int64_t NoSizeLimit = -1;

// Reads the whole of FileName into Bytes (emptied first, and left empty unless Read). A file past
// MaxBytes is not read at all. With Error, the errno-style cause of a failure is stored there.
TFileRead ReadWholeFile(const AnsiString &FileName, std::string &Bytes, std::int64_t MaxBytes = NoSizeLimit,
                        TLinks Links = TLinks::Follow, int *Error = nullptr);

// Mode -1 means: that of the file being replaced, or 0666 less the umask for a new file.
constexpr int KeepFileMode = -1;

// Replaces FileName with Bytes so that the file holds either its old or its new contents whatever
// happens: the bytes go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. Failures raise EFCreateError or EWriteError and leave
// the old file untouched.
void WriteFileAtomic(const AnsiString &FileName, std::string_view Bytes, int Mode = KeepFileMode);

// A file stream for the same purpose: written like any stream, Commit makes it the file; a stream
// destroyed without Commit removes its temporary file and leaves the target as it was.
class TAtomicFileStream : public THandleStream {
  public:
    explicit TAtomicFileStream(const AnsiString &FileName, int Mode = KeepFileMode);
    ~TAtomicFileStream() override;
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    void Commit();

  private:
    AnsiString FFileName;
    AnsiString FTempName;
    int FMode;
};
