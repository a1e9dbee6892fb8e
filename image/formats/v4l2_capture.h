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

// What a device offers for one pixel format.
struct TCaptureFormat {
    uint32_t PixelFormat = 0;
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0, StepWidth = 0, StepHeight = 0;
};

class TCaptureStream {
  public:
    // Opens the device and asks for the preferred format at its largest size. Error tells why not.
    static std::unique_ptr<TCaptureStream> Open(const AnsiString &Path, AnsiString &Error);
    ~TCaptureStream();
    TCaptureStream(const TCaptureStream &) = delete;
    TCaptureStream &operator=(const TCaptureStream &) = delete;

    const std::vector<TCaptureFormat> &Formats() const { return FFormats; }
    const std::vector<AnsiString> &Inputs() const { return FInputs; }
    uint64_t Standards() const { return FStandards; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Waits up to TimeoutMs for the next frame and converts it.
    bool Grab(TPxBitmap &Out, int TimeoutMs);

  private:
    TCaptureStream() = default;
    bool Start(AnsiString &Error);
    int FHandle = -1;
    uint32_t FPixelFormat = 0;
    int FWidth = 0, FHeight = 0, FBytesPerLine = 0;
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
