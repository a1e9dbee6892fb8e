// TPxDirectShow: frames of a media file or a capture device as 24-bit images. A media file is played
// by FFmpeg (libavformat and libavcodec): Connect opens it, the time format chooses frames or media time
// (100-ns units), SetPosition decodes up to a frame and GetBitmap hands it over. Without a file, Connect
// opens a V4L2 capture device (VideoCaptureDevice, or the first one found): its formats and inputs fill
// VideoFormats and InputPins and GetBitmap grabs its next frame. With no device, LastError says so.
#pragma once

#include "platform/core/object.h"
#include "platform/core/strings.h"
#include "platform/ui/messages.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPxBitmap;
class TStringList;

class TPxVideoFormat : public TObject {
  public:
    AnsiString Format; // the media subtype's name
    int BitRate = 0;
    AnsiString VideoStandards; // analog standards' names separated by blanks
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    int GranularityX = 0, GranularityY = 0;
};

class TPxDirectShow : public TObject {
  public:
    TPxDirectShow();
    ~TPxDirectShow() override;

    // Inputs of Connect.
    AnsiString FileInput;
    AnsiString VideoCaptureDevice; // a device path ("/dev/video0"); empty: the first device found
    AnsiString OutputFile;
    bool GrabFrames = false;
    bool RenderAudio = false;

    std::vector<std::unique_ptr<TPxVideoFormat>> VideoFormats;
    std::unique_ptr<TStringList> InputPins;
    // Why the last Connect built no graph.
    AnsiString LastError;

    void SetNotifyWindow(HWND Window, unsigned NewFrameMessage, unsigned EventMessage);
    HWND NotifyWindow() const { return FNotifyWindow; }
    void Connect();
    void Disconnect();
    bool GetConnected() const { return FConnected; }
    void Pause();
    // 0 stopped, 1 paused, 2 running.
    uint8_t GetState() const { return FState; }
    void SetTimeFormat(int Kind);
    // In the time format: frames, or 100-ns units; 0 when nothing is connected (or another format).
    int64_t GetDuration() const;
    void SetPosition(int64_t Position);
    // The average time per frame, 100-ns units; 0 when nothing is connected.
    int64_t GetFrameTime() const;
    // Buffer (when given) is a bottom-up 24-bit frame of the connected size: it is taken as the frame;
    // without, the frame at the position is. Leaves Bitmap as it is when no video sample is available.
    void GetSample(const uint8_t *Buffer, size_t Size, TPxBitmap &Bitmap);
    void GetBitmap(TPxBitmap &Bitmap) { GetSample(nullptr, 0, Bitmap); }
    void FillVideoFormats();
    void FillInputPins();
    void ClearVideoFormats();

  private:
    HWND FNotifyWindow = nullptr;
    unsigned FNewFrameMessage = 0, FEventMessage = 0;
    bool FConnected = false;
    uint8_t FState = 0;
    int FTimeFormat = 5; // media time
    struct TMedia;
    std::unique_ptr<TMedia> FMedia;
    std::unique_ptr<class TCaptureStream> FCapture;
};
