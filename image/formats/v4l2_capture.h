// Video capture devices through V4L2: the device list, the formats and inputs a device offers, and
// frames grabbed from it (memory-mapped streaming) as 24-bit pictures. The naming and conversion
// helpers work without a device.
#pragma once

#include "platform/core/strings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TPxBitmap;

struct TCaptureDevice {
    AnsiString Path; // "/dev/videoN"
    AnsiString Name; // the driver's card name
};

// The devices under /dev that capture video, in name order; empty on a machine without one.
std::vector<TCaptureDevice> ListCaptureDevices();

// The media subtype name of a V4L2 pixel format ("YUY2" for YUYV, "MJPG", "RGB24", ...); empty for a
// format without a name in the list.
AnsiString CaptureSubtypeName(uint32_t PixelFormat);
// The analog standard names of a V4L2 standard mask, each followed by a blank, the whole trimmed.
AnsiString VideoStandardNames(uint64_t Standards);
// The pixel format to ask a device for among those it offers: the first it has of the ones we
// convert, in order of preference; 0 when none is.
uint32_t ChooseCaptureFormat(const std::vector<uint32_t> &Offered);
// One captured frame (rows of BytesPerLine bytes; the size for compressed formats) as px24RGB. False
// for a format we do not convert or a buffer too short for the picture.
bool CapturedFrameToBitmap(uint32_t PixelFormat, int Width, int Height, int BytesPerLine, const uint8_t *Data,
                           size_t Size, TPxBitmap &Out);

// The bit rate of an uncompressed stream of the format at a size and a frame interval (seconds
// IntervalNum / IntervalDen), bits per second as a picture header gives it; 0 when the interval is not
// known. A compressed format (MJPEG) counts as the 24-bit pictures it decodes to, the most it can need.
int CaptureBitRate(uint32_t PixelFormat, int Width, int Height, uint32_t IntervalNum, uint32_t IntervalDen);

// What a device offers for one pixel format.
struct TCaptureFormat {
    uint32_t PixelFormat = 0;
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0, StepWidth = 0, StepHeight = 0;
    int BitRate = 0; // at the largest size and the fastest frame rate offered for it
};

// Where captured video frames come from: a V4L2 device, or anything that delivers frames in its place.
class TVideoCaptureSource {
  public:
    virtual ~TVideoCaptureSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The time between frames in 100-ns units; 0 when the source does not say.
    virtual int64_t FrameTime() const { return 0; }
    virtual std::vector<TCaptureFormat> Formats() const { return {}; }
    virtual std::vector<AnsiString> Inputs() const { return {}; }
    virtual uint64_t Standards() const { return 0; }
    // Waits up to TimeoutMs for the next frame and converts it: 1 a frame, 0 none in that time,
    // -1 the source failed or ended.
    virtual int Next(TPxBitmap &Out, int TimeoutMs) = 0;
};

// The calls a capture stream makes of a V4L2 device: a device node, or a stand-in that answers them.
class TV4L2Device {
  public:
    virtual ~TV4L2Device() = default;
    // An ioctl request; -1 with errno set when it fails.
    virtual int Ioctl(unsigned long Request, void *Arg) = 0;
    // Maps a buffer the device gave (its length and offset); null when it cannot.
    virtual void *Map(size_t Length, int64_t Offset) = 0;
    virtual void Unmap(void *Start, size_t Length) = 0;
    // Waits for a filled buffer: 1 one is ready, 0 none in that time, -1 the device failed or went away.
    virtual int Wait(int TimeoutMs) = 0;
};

// The device node at Path; null when it cannot be opened.
std::unique_ptr<TV4L2Device> OpenV4L2Device(const AnsiString &Path);

class TCaptureStream : public TVideoCaptureSource {
  public:
    // Opens the device and asks for the preferred format at its largest size. Error tells why not.
    static std::unique_ptr<TCaptureStream> Open(const AnsiString &Path, AnsiString &Error);
    static std::unique_ptr<TCaptureStream> Open(std::unique_ptr<TV4L2Device> Device, const AnsiString &Name,
                                                AnsiString &Error);
    ~TCaptureStream();
    TCaptureStream(const TCaptureStream &) = delete;
    TCaptureStream &operator=(const TCaptureStream &) = delete;

    std::vector<TCaptureFormat> Formats() const override { return FFormats; }
    std::vector<AnsiString> Inputs() const override { return FInputs; }
    uint64_t Standards() const override { return FStandards; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    int64_t FrameTime() const override { return FFrameTime; }
    int Next(TPxBitmap &Out, int TimeoutMs) override;

  private:
    TCaptureStream() = default;
    bool Start(AnsiString &Error);
    std::unique_ptr<TV4L2Device> FDevice;
    uint32_t FPixelFormat = 0;
    int FWidth = 0, FHeight = 0, FBytesPerLine = 0;
    int64_t FFrameTime = 0;
    bool FStreaming = false;
    struct Buffer {
        void *Start = nullptr;
        size_t Length = 0;
    };
    std::vector<Buffer> FBuffers;
    std::vector<TCaptureFormat> FFormats;
    std::vector<AnsiString> FInputs;
    uint64_t FStandards = 0;
};
