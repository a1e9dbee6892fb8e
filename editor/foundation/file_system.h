// The editor suite's file-system abstraction, on the local (POSIX) file system. Modules whose
// resources serve as files are not supported on this platform.
#pragma once

#include "platform/core/component.h"

#include <cstdint>
#include <memory>

class TStream;

class TFileSystem : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TFileSystem(TComponent *AOwner) : TComponent(AOwner) {}

    // Raises "Can't rename file %s to file %s".
    virtual void RenameFileOrRaise(const AnsiString &OldName, const AnsiString &NewName);
    // Raises "Can't delete file %s" when the file exists and cannot be deleted.
    virtual void DeleteFileOrRaise(const AnsiString &Name);
    virtual AnsiString GetCurrentDir() { return {}; }
    virtual bool SetCurrentDir(const AnsiString &) { return false; }
    virtual std::unique_ptr<TStream> OpenStream(const AnsiString &Name, std::uint16_t Mode) = 0;
    // Modification time in seconds since the epoch; -1 when missing (0 in the base).
    virtual std::int64_t FileAge(const AnsiString &) { return 0; }
    virtual bool RenameFile(const AnsiString &, const AnsiString &) { return true; }
    virtual bool IsReadOnly(const AnsiString &) { return false; }
    virtual bool DeleteFile(const AnsiString &) { return true; }
    virtual bool FileExists(const AnsiString &Name) = 0;
    virtual AnsiString GetTempFileName(const AnsiString &Name) { return Name; }
    virtual AnsiString GetBackupFileName(const AnsiString &Name);
    virtual bool IsResourceBased() { return false; }
    virtual AnsiString ChangeFileExt(const AnsiString &Name, const AnsiString &Extension);
};

// Files on the disk.
class TDiskFileSystem : public TFileSystem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TDiskFileSystem(TComponent *AOwner) : TFileSystem(AOwner) {}

    AnsiString GetCurrentDir() override;
    bool SetCurrentDir(const AnsiString &Folder) override;
    std::unique_ptr<TStream> OpenStream(const AnsiString &Name, std::uint16_t Mode) override;
    std::int64_t FileAge(const AnsiString &Name) override;
    bool RenameFile(const AnsiString &OldName, const AnsiString &NewName) override;
    // Not writable by this user.
    bool IsReadOnly(const AnsiString &Name) override;
    bool DeleteFile(const AnsiString &Name) override;
    bool FileExists(const AnsiString &Name) override;
    // A new, empty, uniquely named file (mode 0600) in the folder of Name, named after it; raises
    // "Can't create temporary filename" when none can be made.
    AnsiString GetTempFileName(const AnsiString &Name) override;
};
