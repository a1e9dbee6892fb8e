// TPxDirectShow: frames of a media file or a capture device as 24-bit images. This platform has no media
// graph and no video capture devices, so Connect builds nothing: the object keeps its inputs, reports
// through LastError that no device is present, and every graph operation answers as for a missing graph
// (no duration, no frames, no formats, no pins).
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
    int64_t GetDuration() const { return 0; }
    void SetPosition(int64_t Position);
    int64_t GetFrameTime() const { return 0; }
    // Leaves Bitmap as it is when no video sample is available.
    void GetBitmap(TPxBitmap &Bitmap);
    void FillVideoFormats();
    void FillInputPins();
    void ClearVideoFormats();

  private:
    HWND FNotifyWindow = nullptr;
    unsigned FNewFrameMessage = 0, FEventMessage = 0;
    bool FConnected = false;
    uint8_t FState = 0;
};
