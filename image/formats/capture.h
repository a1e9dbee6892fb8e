// TPxDirectShow: frames of a media file or of capture devices as 24-bit images. A media file is played
// by FFmpeg (libavformat and libavcodec): Connect opens it, the time format chooses how positions count
// (frames, fields, bytes or 100-ns units), SetPosition decodes up to a frame and GetBitmap hands it over. Without a file, Connect
// opens the capture inputs: a video source (VideoCaptureFilter, else the V4L2 device VideoCaptureDevice
// or the first one found) whose formats and inputs fill VideoFormats and InputPins, and a sound source
// (AudioCaptureFilter, else the ALSA device AudioCaptureDevice). With an ".avi" or ".asf" OutputFile the
// running object writes what it takes into that file. Run starts a streaming thread: while it runs,
// every frame taken posts the new-frame message to the notification window and the events it meets
// (end of the file, a failed device) post the event message; both carry the object as their LParam
// and are handled on the window's thread.
#pragma once

#include "platform/core/object.h"
#include "platform/core/strings.h"
#include "platform/ui/messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TAudioCaptureSource;
class TAudioOutput;
class TCaptureWriter;
class TPxBitmap;
class TStringList;
class TVideoCaptureSource;

// The messages an image view hears from the object GetDirectShow gives its I/O component.
constexpr unsigned PXM_DSHOWNEWFRAME = 8025, PXM_DSHOWEVENT = 8026;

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
    TPxDirectShow(const TPxDirectShow &) = delete;
    TPxDirectShow &operator=(const TPxDirectShow &) = delete;

    // Inputs of Connect.
    AnsiString FileInput;
    // A video source in place of a device; when nil, the V4L2 device VideoCaptureDevice ("/dev/video0";
    // empty: the first device found) is opened, unless sound alone is asked for.
    std::shared_ptr<TVideoCaptureSource> VideoCaptureFilter;
    AnsiString VideoCaptureDevice;
    // A sound source in place of a device; when nil, the ALSA device AudioCaptureDevice is opened when named.
    std::shared_ptr<TAudioCaptureSource> AudioCaptureFilter;
    AnsiString AudioCaptureDevice;
    // FFmpeg encoder names for the output file; empty: uncompressed. A video codec takes the place of
    // the frame grabber, so GetBitmap and the new-frame message stay silent with one.
    AnsiString VideoCodec, AudioCodec;
    AnsiString OutputFile;
    bool GrabFrames = false;
    // Plays a media file's sound on the default sound device while it runs. Its sound also goes into
    // the output file, when an audio codec is named.
    bool RenderAudio = false;

    std::vector<std::unique_ptr<TPxVideoFormat>> VideoFormats;
    std::unique_ptr<TStringList> InputPins;
    // Why the last Connect built nothing, or why its output file is not written.
    AnsiString LastError;

    // The event codes the event message announces (GetEvent).
    static constexpr int EC_COMPLETE = 1, EC_ERRORABORT = 3, EC_PAUSED = 14;

    void SetNotifyWindow(HWND Window, unsigned NewFrameMessage, unsigned EventMessage);
    HWND NotifyWindow() const { return FNotifyWindow; }
    void Connect();
    void Disconnect();
    bool GetConnected() const { return FConnected; }
    // Starts the streaming thread: a media file plays from its position at its frame rate; capture
    // sources deliver their frames and sound (into the output file when there is one).
    void Run();
    // Stops the streaming thread, keeping the position.
    void Pause();
    // 0 stopped, 1 paused, 2 running.
    uint8_t GetState() const { return FState; }
    // The oldest event not yet taken; false when there is none.
    bool GetEvent(int &Code);
    void SetTimeFormat(int Kind);
    // In the time format: frames (a video sample is one), fields, bytes of the file, or 100-ns units; 0
    // when no file is connected.
    int64_t GetDuration() const;
    void SetPosition(int64_t Position);
    // The average time per frame, 100-ns units; 0 when nothing is connected or the source does not say.
    int64_t GetFrameTime() const;
    // Buffer (when given) is a bottom-up 24-bit frame of the connected size: it is taken as the frame;
    // without, the last frame the running object took, or the frame at the position. Leaves Bitmap as
    // it is when no video sample is available.
    void GetSample(const uint8_t *Buffer, size_t Size, TPxBitmap &Bitmap);
    void GetBitmap(TPxBitmap &Bitmap) { GetSample(nullptr, 0, Bitmap); }
    void FillVideoFormats();
    void FillInputPins();
    void ClearVideoFormats();

    // Whether a message's LParam still names an object that exists: the object may be gone by the time
    // its message is handled.
    static bool IsLive(const TPxDirectShow *Object);

  private:
    bool Grabbing() const { return GrabFrames && VideoCodec.empty(); }
    void OpenOutput();
    void StopStreaming();
    void StreamVideo();
    void StreamMedia();
    void StreamAudio();
    // What the streaming threads do with a frame: into the output file and to the frame grabber.
    bool Deliver(TPxBitmap &Frame, int64_t At = -1);
    // How long the capture has run, over every Run so far, in 100-ns units.
    int64_t CaptureTime() const;
    void PostEvent(int Code);
    void PostNewFrame();

    HWND FNotifyWindow = nullptr;
    unsigned FNewFrameMessage = 0, FEventMessage = 0;
    bool FConnected = false;
    uint8_t FState = 0;
    int FTimeFormat = 5; // media time
    struct TMedia;
    std::unique_ptr<TMedia> FMedia;
    std::shared_ptr<TVideoCaptureSource> FVideo;
    std::shared_ptr<TAudioCaptureSource> FAudio;
    std::unique_ptr<TCaptureWriter> FWriter;
    std::unique_ptr<TAudioOutput> FSpeaker; // the file's sound played, with RenderAudio

    std::thread FVideoThread, FAudioThread;
    std::chrono::steady_clock::time_point FRunStart;
    int64_t FRunBefore = 0; // capture time of the runs before this one
    std::atomic<bool> FStop{false};
    std::mutex FWaitLock;
    std::condition_variable FWake;
    std::mutex FFrameLock;
    std::unique_ptr<TPxBitmap> FLatest; // the last frame the streaming thread took
    std::mutex FEventLock;
    std::deque<int> FEvents;
};
