// PackBits, the run-length coding of TIFF compression 32773.
#pragma once

#include <cstdint>

class TStream;

// n = 0..127 copies n + 1 bytes, n = -127..-1 repeats the next byte 1 - n times, -128 is skipped.
// Writes at most Count bytes to Out (the rest of a run is dropped); returns the input bytes used.
int64_t PackBitsDecode(const uint8_t *Data, int64_t Length, uint8_t *Out, int64_t Count);

// Codes Length bytes to Stream: runs of 4 to 128 equal bytes as 1 - run and the byte, everything else
// in literals of up to 128 bytes. A short write sets Abort.
void PackBitsEncode(const uint8_t *Data, int64_t Length, TStream *Stream, bool &Abort);
