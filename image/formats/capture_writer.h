// The capture file: video frames and sound written into an AVI or ASF file through FFmpeg's muxers.
// Without a codec name, video goes in as uncompressed 24-bit pictures (in ASF, which cannot hold them, as
// Windows Media Video 8) and sound as 16-bit PCM; a codec name is an FFmpeg encoder ("mjpeg", "wmv2",
// "mp2", ...). Safe to feed from two threads.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <memory>

class TPxBitmap;

struct TCaptureFileSetup {
    int Width = 0, Height = 0; // 0: no video stream
    int64_t FrameTime = 0;     // 100-ns units; 0 counts as 25 frames a second
    int SampleRate = 0, Channels = 0; // 0: no audio stream
    AnsiString VideoCodec, AudioCodec;
};

// The container an output file name asks for: "avi" or "asf" by its extension (any case), else empty.
AnsiString CaptureContainer(const AnsiString &FileName);

class TCaptureWriter {
  public:
    // Null with Error saying why: another extension, an unknown codec, a file that cannot be created.
    static std::unique_ptr<TCaptureWriter> Open(const AnsiString &FileName, const TCaptureFileSetup &Setup,
                                                AnsiString &Error);
    // Finishes the file (Finish) when that was not done.
    ~TCaptureWriter();
    TCaptureWriter(const TCaptureWriter &) = delete;
    TCaptureWriter &operator=(const TCaptureWriter &) = delete;

    // A picture of the set size (another size is scaled to it); false when it could not be written. At is
    // when it was taken (100-ns units from the start of the file): a picture that comes late leaves a gap
    // of the frames it missed, so that the pictures keep time with the sound. Without, it follows the last.
    bool WriteVideo(TPxBitmap &Frame, int64_t At = -1);
    // Interleaved signed 16-bit samples, Frames of them per channel.
    bool WriteAudio(const int16_t *Samples, int Frames);
    // Flushes the encoders and writes the file's index; false when the file could not be completed.
    bool Finish();

  private:
    struct Impl;
    explicit TCaptureWriter(std::unique_ptr<Impl> I);
    std::unique_ptr<Impl> FImpl;
};
