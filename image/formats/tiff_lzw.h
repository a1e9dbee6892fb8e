// The LZW coding of TIFF strips (compression 5): codes most significant bit first, 9 to 12 bits wide,
// Clear 256, end of information 257, first free code 258, and the "early change" of the code width one
// code before the table needs it. Both coders keep a per-strip state in a variable the caller owns:
// the decoder hands the strip out one row at a time, the encoder takes rows one at a time, so the rows
// of a strip form one code stream.
#pragma once

#include <cstdint>
#include <memory>

class TStream;

struct TTIFFLZWDecoder;
struct TTIFFLZWEncoder;
struct TTIFFLZWDecoderFree {
    void operator()(TTIFFLZWDecoder *State) const;
};
struct TTIFFLZWEncoderFree {
    void operator()(TTIFFLZWEncoder *State) const;
};
using TTIFFLZWDecoderState = std::unique_ptr<TTIFFLZWDecoder, TTIFFLZWDecoderFree>;
using TTIFFLZWEncoderState = std::unique_ptr<TTIFFLZWEncoder, TTIFFLZWEncoderFree>;

// With State empty: starts a strip of Length compressed bytes at Data and returns its first row of
// RowLength bytes. With State set and Data not null: the next row (Data and Length are the strip's,
// as on the first call). With Data null: frees the state and returns null. The row stays valid until
// the next call; after the end of the data its missing bytes are zero. Returns null on a code beyond
// the table or a table overflow, and on every call after that.
const uint8_t *TIFFLZWDecompress(const uint8_t *Data, int64_t Length, int RowLength, TTIFFLZWDecoderState &State);

// With State empty: starts a code stream on Stream (writes Clear) and compresses Count bytes at Data.
// With State set and Data not null: compresses the next Count bytes. With Data null: writes the last
// string and end of information, pads the last byte and frees the state. Stream errors throw.
void TIFFLZWCompress(const uint8_t *Data, int64_t Count, TStream *Stream, TTIFFLZWEncoderState &State);

// The shape of the two procedures, for the parameter record's and the I/O unit's procedure variables.
using TTIFFDecodeProc = const uint8_t *(*)(const uint8_t *Data, int64_t Length, int RowLength,
                                           TTIFFLZWDecoderState &State);
using TTIFFEncodeProc = void (*)(const uint8_t *Data, int64_t Count, TStream *Stream, TTIFFLZWEncoderState &State);

// The coders every parameter record starts with: TIFFLZWDecompress and TIFFLZWCompress.
extern TTIFFDecodeProc TIFFDecodeProc;
extern TTIFFEncodeProc TIFFEncodeProc;
