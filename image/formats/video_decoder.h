// Frames of the compressed AVI codings a desktop decodes out of the box (MS Video 1, MS-RLE, Cinepak),
// decoded by FFmpeg's libavcodec from the chunks our own RIFF reader finds. Each of them may build a
// frame on the one before, so frames go in order from a key frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TPxBitmap;
struct AVFrame;
struct SwsContext;

class TPxVideoDecoder {
  public:
    // Null when the compression (the format's biCompression) is none of these.
    static std::unique_ptr<TPxVideoDecoder> Create(uint32_t Compression, int Width, int Height, int BitCount);
    ~TPxVideoDecoder();
    TPxVideoDecoder(const TPxVideoDecoder &) = delete;
    TPxVideoDecoder &operator=(const TPxVideoDecoder &) = delete;

    // Forgets the frames decoded so far: the next chunk must start a picture afresh.
    void Reset();
    // Decodes the next chunk; Palette is 256 entries of blue, green, red, reserved (used at 8 bits and
    // below). Out becomes px24RGB. False when the chunk does not decode.
    bool Decode(const std::vector<uint8_t> &Data, const std::vector<uint8_t> &Palette, TPxBitmap &Out);

  private:
    struct Impl;
    explicit TPxVideoDecoder(std::unique_ptr<Impl> I);
    std::unique_ptr<Impl> FImpl;
};

// Whether a biCompression value is one TPxVideoDecoder takes.
bool IsDecodableVideoCompression(uint32_t Compression, int BitCount);

// A decoded FFmpeg frame as a px24RGB picture (the frame is released); Scaler is the caller's cached
// converter. False when the frame's format cannot be converted.
bool AVFrameToBitmap(AVFrame *Frame, SwsContext *&Scaler, TPxBitmap &Out);
// Picture planes of an FFmpeg pixel format (an AVPixelFormat value) as a px24RGB picture, through the
// caller's cached converter.
bool PlanesToBitmap(const uint8_t *const Planes[4], const int Strides[4], int Format, int Width, int Height,
                    SwsContext *&Scaler, TPxBitmap &Out);
