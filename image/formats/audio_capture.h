// Sound devices: where captured sound comes from (an ALSA capture device, or anything that delivers
// samples in its place), and where played sound goes, as interleaved signed 16-bit samples.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <memory>

class TAudioCaptureSource {
  public:
    virtual ~TAudioCaptureSource() = default;
    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0;
    // Waits up to TimeoutMs and reads at most Frames frames (a frame is one sample per channel) into
    // Samples: the number read, 0 when none came in time, -1 when the source failed or ended.
    virtual int Read(int16_t *Samples, int Frames, int TimeoutMs) = 0;
};

// Opens an ALSA capture device ("default", "hw:0", ...) at 44,100 Hz, two channels (or what the device
// comes nearest to). Null with Error saying why when it cannot be opened, as on a machine without sound.
std::unique_ptr<TAudioCaptureSource> OpenAudioCaptureDevice(const AnsiString &Device, AnsiString &Error);

class TAudioOutput {
  public:
    virtual ~TAudioOutput() = default;
    // Waits while the device's buffer is full; false when the device failed.
    virtual bool Write(const int16_t *Samples, int Frames) = 0;
};

// Opens an ALSA playback device for sound of that rate and channel count; null with Error saying why.
std::unique_ptr<TAudioOutput> OpenAudioOutput(const AnsiString &Device, int Rate, int Channels, AnsiString &Error);
