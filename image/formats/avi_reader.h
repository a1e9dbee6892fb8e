// Video frames of AVI files, read by our own RIFF parser: the first video stream's header and format,
// its frames from the idx1 index (or, without one, from the movi lists of every RIFF segment), and
// decoding of uncompressed frames (1, 4, 8, 16, 24 and 32 bits), of Motion-JPEG frames through the
// JPEG codec and of MS Video 1, MS-RLE and Cinepak through TPxVideoDecoder. Every offset and size from the file is checked against the file before it is used.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPxBitmap;
class TPxVideoDecoder;

class EPxAVIError : public Exception {
  public:
    using Exception::Exception;
};

// Most frames an index may list; far above any file a desktop program shows frame by frame.
constexpr int64_t MaxAVIFrames = int64_t(1) << 24;

class TPxAVIReader {
  public:
    // Opens and parses the file; a file that is not a readable AVI with a video stream we can decode,
    // or that is cut short, raises EPxAVIError (or the file's own open error).
    explicit TPxAVIReader(const AnsiString &FileName);
    // The same over a stream the caller keeps alive.
    explicit TPxAVIReader(TStream &Stream);
    ~TPxAVIReader();
    TPxAVIReader(const TPxAVIReader &) = delete;
    TPxAVIReader &operator=(const TPxAVIReader &) = delete;

    uint32_t FrameCount() const { return uint32_t(FFrames.size()); }
    uint32_t Rate() const { return FRate; }
    uint32_t Scale() const { return FScale; }
    // Milliseconds per frame, Trunc(1000 / (rate / scale)); 0 when the header gives no rate.
    int FrameDelay() const;
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The format's bit count (24 for Motion-JPEG).
    int BitCount() const { return FBitCount; }
    bool IsMJPEG() const { return FMJPEG; }

    // Decodes frame Index into Bitmap (px24RGB, px1g for 1-bit frames). False when the frame cannot be
    // read or decoded; Bitmap is then unchanged.
    bool ReadFrame(uint32_t Index, TPxBitmap &Bitmap);

  private:
    struct Frame {
        int64_t Offset; // of the data
        uint32_t Size;
    };
    std::unique_ptr<TStream> FOwned;
    TStream *FStream;
    int64_t FFileSize = 0;
    uint32_t FRate = 0, FScale = 0;
    int FWidth = 0, FHeight = 0, FBitCount = 0;
    bool FTopDown = false, FMJPEG = false;
    uint32_t FCompression = 0;
    std::vector<uint8_t> FPalette; // 256 entries of blue, green, red, reserved; zero-filled
    std::vector<Frame> FFrames;
    // Palette changes ("NNpc" chunks), each applying to the frames from Frame on.
    struct PaletteChange {
        uint32_t Frame;
        int64_t Offset;
        uint32_t Size;
    };
    std::vector<PaletteChange> FPaletteChanges;
    // The palette in force for frame Index: the format's, with the changes before it applied.
    std::vector<uint8_t> PaletteFor(uint32_t Index);
    int FVideoIndex = -1;
    // Compressed codings: decoded in order, the last picture kept for the frames that build on it.
    std::unique_ptr<TPxVideoDecoder> FDecoder;
    std::unique_ptr<TPxBitmap> FDecoded;
    int64_t FDecodedUpTo = -1;
    bool ReadCompressedFrame(uint32_t Index, TPxBitmap &Bitmap);
    bool ReadChunk(const Frame &F, std::vector<uint8_t> &Data);

    void Parse();
    bool DecodeRaw(const std::vector<uint8_t> &Data, const std::vector<uint8_t> &Palette, TPxBitmap &Bitmap);
};
