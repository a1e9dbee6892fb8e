// LZW coding of frame pixels: the decoder, and two encoders that write streams every decoder reads: a
// dictionary LZW encoder and a run-length encoder that only uses codes a decoder's table already holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TStream;
class TGIFWriter;

// Open-addressed string table of the LZW encoder: 8009 entries of (key << 12) | code.
class THashTable {
  public:
    THashTable() { Clear(); }
    void Clear();
    void Insert(uint32_t Key, int Code);
    int Lookup(uint32_t Key) const;

  private:
    static constexpr int Size = 8009;
    std::vector<uint32_t> FTable = std::vector<uint32_t>(Size);
};

class TGIFEncoder {
  public:
    virtual ~TGIFEncoder();
    // Writes minimum code size, sub-blocks and the terminator for the pixels.
    void EncodeImage(TStream *Stream, int BitsPerPixel, int Width, int Height, bool Interlaced, const uint8_t *Pixels,
                     int MaxColor);

  protected:
    virtual void EmitCode(int Code);
    virtual void ResetCodes();
    virtual void EncodeAll() = 0;
    // Moves to the next pixel in stream order; false after the last one.
    bool BumpPixel();
    int NextPixelChecked();

    int FMaxColor = 0;
    int FInitCodeSize = 0;
    TStream *FStream = nullptr;
    int FWidth = 0, FHeight = 0;
    bool FInterlaced = false;
    const uint8_t *FPixels = nullptr;
    uint32_t FBucket = 0;
    int FBucketBits = 0;
    int FBitsPerCode = 0;
    std::unique_ptr<TGIFWriter> FWriter;
    int FInitBits = 0;
    int FMaxCode = 0;
    int FClearCode = 0, FEOFCode = 0, FBaseCode = 0;
    const uint8_t *FPixel = nullptr;
    int64_t FRest = 0;
    int FRow = 0, FPass = 0;
    bool FClearFlag = false;
};

class TLZWEncoder : public TGIFEncoder {
  protected:
    void EmitCode(int Code) override;
    void ResetCodes() override;
    void EncodeAll() override;

  private:
    int FFreeCode = 0;
    std::unique_ptr<THashTable> FTable;
};

class TRLEEncoder : public TGIFEncoder {
  protected:
    void ResetCodes() override;
    void EncodeAll() override;

  private:
    int FOutBump = 0, FOutBumpInit = 0;
    int FOutClear = 0, FOutClearInit = 0;
    int FOutCount = 0;
    int FMaxOCodes = 0;
    int FTableMax = 0;
    int FTablePixel = -1;
    int FPixelValue = -1;
    void Output(int Code);
    void Flush(int N);
    void FlushFromClear(int N);
    void FlushClearOrRepeat(int N);
    void FlushWithTable(int N);
    void RestoreClearPoint();
};

// Codes needed to write a run of N pixels from a fresh table with Budget codes per table.
int64_t TriangleCost(int64_t N, int64_t Budget);

// Decodes one frame's LZW data from the stream positioned at the minimum code size byte into Pixels
// (Width x Height, already holding the fill value). Warn receives warnings; returns false when the data
// was corrupt (decoding stopped early). The stream is left after the zero-length sub-block.
struct TLZWDecodeResult {
    bool Corrupt = false;
};
using TWarnSink = void (*)(void *Context, const char *Message);
TLZWDecodeResult DecodeLZW(TStream *Stream, uint8_t *Pixels, int Width, int Height, bool Interlaced, TWarnSink Warn,
                           void *Context);
