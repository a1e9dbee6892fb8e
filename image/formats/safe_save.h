// A file save that cannot destroy the previous file: the bytes go to a temporary file beside the
// target, which replaces the target only when everything was written.
#pragma once

#include "platform/core/streams.h"

#include <memory>

class TSafeSaveFile {
  public:
    // Raises EFCreateError when the temporary file cannot be made.
    explicit TSafeSaveFile(const AnsiString &FileName);
    ~TSafeSaveFile();
    TSafeSaveFile(const TSafeSaveFile &) = delete;
    TSafeSaveFile &operator=(const TSafeSaveFile &) = delete;

    TStream &Stream() { return *FStream; }
    // Closes and renames over the target; raises EWriteError when that fails (the target is untouched).
    void Commit();

  private:
    AnsiString FTarget, FTemp;
    int FHandle = -1;
    std::unique_ptr<THandleStream> FStream;
};
