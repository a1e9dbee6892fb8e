// The bilevel fax codings of ITU-T T.4 and T.6: modified Huffman (1-D rows, each starting on a byte),
// Group 3 1-D and 2-D (rows introduced by an EOL, the 2-D variant with a tag bit after it) and Group 4
// (2-D rows without EOL, ended by EOFB).
//
// Row layout: ceil(width / 8) bytes, pixel x in bit 7 - (x mod 8) of byte x div 8. Decoded rows are
// 1 = white, 0 = black; rows given to the encoders are 0 = white, 1 = black.
//
// Decoders never fail: an unknown bit pattern is skipped one bit at a time, the end of the data acts as
// an EOL, runs are clipped to the width, and nothing is read past Length bytes. They keep no state: the
// caller holds the bit position and the reference row (all white, 0xFF bytes, at the start of a strip).
// Encoders keep their pending bits and reference row in the caller's variables until the end call (a
// null row), which pads the last byte with zero bits; a short stream write sets Abort.
#pragma once

#include <cstdint>
#include <vector>

class TStream;

// Fill order 1 reads each byte from its most significant bit, 2 from its least significant bit.
enum TFaxFillOrder { foMsbFirst = 1, foLsbFirst = 2 };

// One 1-D row starting at BitPosition; returns the bit position after it.
int64_t CCITTDecodeRow1D(uint8_t *Row, const uint8_t *Data, int64_t Length, TFaxFillOrder FillOrder,
                         int64_t BitPosition, int Width);
// One modified Huffman row from bit 0 of Data; returns the bytes it used (at most Length).
int64_t CCITTDecodeRowMH(uint8_t *Row, const uint8_t *Data, int64_t Length, TFaxFillOrder FillOrder, int Width);

enum TFaxMode { fmGroup4, fmGroup3 };
// One 2-D row against ReferenceRow, which then receives the decoded row; returns the bit position
// after it. In Group 3 mode each row starts with an EOL and a tag bit (1: the row is coded 1-D).
int64_t CCITTDecodeRow2D(uint8_t *Row, const uint8_t *Data, int64_t Length, TFaxMode Mode, TFaxFillOrder FillOrder,
                         int64_t BitPosition, uint8_t *ReferenceRow, int Width);

// The 2-D rows of one strip in turn, from bit 0 of Data, each decoded as CCITTDecodeRow2D does with
// the row before as its reference (all white for the first). The reference is kept as the changes
// recorded while its row was decoded, so no row is copied, compared or scanned again.
class TFaxDecoder2D {
  public:
    // Data must stay valid while rows are decoded.
    TFaxDecoder2D(const uint8_t *Data, int64_t Length, TFaxMode Mode, TFaxFillOrder FillOrder, int Width);
    ~TFaxDecoder2D();
    // The next row: ceil(Width / 8) bytes.
    void DecodeRow(uint8_t *Row);
    // The bit position after the rows decoded so far.
    int64_t BitPosition() const { return FPosition; }

  private:
    const uint8_t *FData;
    int64_t FLength;
    TFaxMode FMode;
    TFaxFillOrder FFillOrder;
    int FWidth;
    int64_t FPosition = 0;
    std::vector<int> FReference, FCoding;
    std::vector<uint64_t> FWords;
};

// One modified Huffman row, its last byte padded and written at once. A null Row writes nothing.
void CCITTEncodeRowMH(const uint8_t *Row, int Width, TStream *Stream, bool &Abort);
// One Group 3 1-D row: an EOL, then the row, continuing after the pending bits.
void CCITTEncodeRowG3(const uint8_t *Row, int Width, TStream *Stream, bool &Abort, int &PendingBits,
                      uint8_t &PendingByte);
// One Group 3 2-D row: EOL and tag 1 with the row 1-D when ReferenceRow is empty (the start of a
// strip), otherwise EOL and tag 0 with the row 2-D; the row becomes the reference. The end call writes
// an EOL and frees the reference row.
void CCITTEncodeRowG3_2D(const uint8_t *Row, int Width, TStream *Stream, bool &Abort,
                         std::vector<uint8_t> &ReferenceRow, int &PendingBits, uint8_t &PendingByte);
// One Group 4 row against the reference (all white for the first row); the end call writes EOFB.
void CCITTEncodeRowG4(const uint8_t *Row, int Width, TStream *Stream, bool &Abort, std::vector<uint8_t> &ReferenceRow,
                      int &PendingBits, uint8_t &PendingByte);
