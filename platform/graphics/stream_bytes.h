// Whole-stream reads and writes for the picture classes, which parse and build files in memory.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <vector>

class TStream;

namespace graphics {

// Reads the rest of the stream; raises EInvalidGraphic with TooLarge once more than Limit bytes came.
std::vector<uint8_t> ReadRest(TStream *Stream, uint64_t Limit, const AnsiString &TooLarge);
// Writes all bytes or raises EInvalidGraphic with Failed.
void WriteAll(TStream *Stream, const std::vector<uint8_t> &Data, const AnsiString &Failed);

} // namespace graphics
