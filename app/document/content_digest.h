// A quick 64-bit fingerprint of a file's bytes, fed in pieces of any size. The project file keeps
// the fingerprint of the page database it was saved with, so that a pair whose halves come from
// different saves is noticed when it is opened. It guards against accidents, not against forgery.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace document {

class TContentDigest {
  public:
    void Add(std::string_view Bytes);
    // Sixteen lower-case hex digits; the digest can still be fed afterwards.
    AnsiString Hex() const;

  private:
    std::uint64_t FState = 0x6a09e667f3bcc908ull;
    std::uint64_t FLength = 0;
    unsigned char FTail[8] = {};
    unsigned FTailSize = 0;
    void Mix(std::uint64_t Word);
};

// The digest of the file at Path, or nullopt when it cannot be read.
std::optional<AnsiString> FileDigest(const AnsiString &Path);

} // namespace document
