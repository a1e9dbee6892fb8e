// The data encoders of the PostScript and PDF writers: ASCII85 text (the ASCII85Decode filter) and
// run-length data (the RunLengthDecode filter).
#pragma once

#include <cstdint>

// One group of Count (0..4) bytes: a full group of zeros gives "z", otherwise Count + 1 characters of
// the base-85 digits (a short group as if padded with zeros). Advances both positions; returns the
// characters written.
int ASCII85EncodeGroup(const uint8_t *&Source, int Count, char *&Dest);

// Room ASCII85EncodeBuffer needs for Count bytes: five characters per group, a line break at least
// every 75 characters, and the end marker.
constexpr int64_t ASCII85EncodedMax(int64_t Count) {
    return (Count + 3) / 4 * 5 + ((Count + 3) / 4 * 5 / 75 + 1) * 2 + 4;
}

// The whole buffer in groups, CR LF once a line holds 75 or more characters, then "~>" CR LF. Returns
// the bytes written; adds the group characters alone to RunningCount.
int64_t ASCII85EncodeBuffer(const uint8_t *&Source, int64_t Count, char *&Dest, int64_t &RunningCount);

// RunLengthDecode data for Length bytes, end byte included; Dest must hold 2 x Length + 1 bytes.
// Returns the bytes written.
int64_t RunLengthEncode(const uint8_t *Source, int64_t Length, uint8_t *Dest);
