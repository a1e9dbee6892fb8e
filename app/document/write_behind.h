// Starts the disk writing of what a long save has written so far, a few megabytes at a time, while
// it goes on making the rest: the fsync that ends the save then waits for the last part only, not
// for the whole file (the kernel starts on its own only when a tenth of the memory is waiting).
// The fsync stays: this changes when the bytes reach the disk, not whether the save waits for them.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>

namespace document {

class TWriteBehind {
  public:
    explicit TWriteBehind(int Fd) : FFd(Fd) {}
    // Bytes more have been written to the file, after those before.
    void Written(std::size_t Bytes) {
        FWritten += Bytes;
        if (FWritten - FStarted < Step)
            return;
        // Only a start: it does not wait for the disk, and a failure shows in the fsync.
        ::sync_file_range(FFd, static_cast<off64_t>(FStarted), static_cast<off64_t>(FWritten - FStarted),
                          SYNC_FILE_RANGE_WRITE);
        FStarted = FWritten;
    }

  private:
    static constexpr std::uint64_t Step = 8u << 20;
    int FFd;
    std::uint64_t FWritten = 0;
    std::uint64_t FStarted = 0;
};

} // namespace document
