// Row decompression of TIFF strips and tiles: one row at a time from a strip's bytes, in any of the
// compressions the reader takes apart from JPEG (none, modified Huffman, Group 3, Group 4, LZW,
// PackBits), then unpacked to the layout the row conversion expects: 4-bit samples to one byte each
// (high nibble first), 2, 3, 5, 6 and 7-bit samples to one byte each, the LZW predictor undone, and
// 4-bit grey scaled to 0..240. Bilevel rows stay packed, as the fax decoders give them (1 = white).
#pragma once

#include "image/core/meta/tiff_tags.h"
#include "image/formats/tiff_lzw.h"
#include "image/formats/tiff_packbits.h"

#include <cstdint>
#include <memory>
#include <vector>

class TFaxDecoder2D;

// What the row decompression needs to know of a page.
struct TTIFFVars {
    int Width = 0;
    int BitsPerSample = 1;
    int SamplesPerPixel = 1; // 1 for one plane of a planar page
    int Compression = tcNone;
    int Photometric = 0;
    int FillOrder = 1;
    int T4Options = 0;
    int Predictor = 1;
    TTIFFDecodeProc LZWDecoder = nullptr;
};

// The decompression state of one strip (or tile, or plane of a planar strip).
class TTIFFStripDecoder {
  public:
    // Data must stay valid while rows are read. Raises EPxImageLimit for rows beyond the limits.
    TTIFFStripDecoder(const TTIFFVars &Vars, const uint8_t *Data, int64_t Length);
    ~TTIFFStripDecoder();
    // Bytes of one row as stored: ceil(samples x width x bits / 8).
    int64_t StoredRowLength() const { return FStored; }
    // The next row, unpacked; null when it cannot be decoded (an LZW error or an unknown compression).
    // Rows past the end of the data come back as zeros (or white, for the fax codings).
    const uint8_t *DecompressTIFFRow();

  private:
    TTIFFVars FVars;
    const uint8_t *FData;
    int64_t FLength;
    int64_t FStored = 0;
    int64_t FPosition = 0; // bytes, or bits for Group 3 and Group 4
    std::vector<uint8_t> FRow;
    std::unique_ptr<TFaxDecoder2D> FFax2D; // Group 3 2-D and Group 4
    TTIFFLZWDecoderState FLZW;
};
