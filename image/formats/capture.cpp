#include "image/formats/capture.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/acquisition.h"
#include "image/formats/audio_capture.h"
#include "image/formats/capture_writer.h"
#include "image/formats/v4l2_capture.h"
#include "image/formats/video_decoder.h"
#include "platform/core/string_list.h"
#include "platform/ui/window_manager.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <unordered_set>
#include <vector>

namespace {
constexpr int TimeFormatFrame = 1, TimeFormatSample = 2, TimeFormatField = 3, TimeFormatByte = 4,
              TimeFormatMediaTime = 5;
constexpr int64_t UnitsPerSecond = 10'000'000; // media time counts 100-ns units
constexpr int GrabTimeoutMs = 200; // how long a streaming thread waits before it looks at its stop flag

std::mutex LiveLock;
std::unordered_set<const TPxDirectShow *> &Live() {
    static std::unordered_set<const TPxDirectShow *> objects;
    return objects;
}
} // namespace

// The sound of a media file, decoded to interleaved 16-bit samples for the output file and the speakers.
struct TFileSound {
    AVCodecContext *Codec = nullptr;
    AVFrame *Frame = nullptr;
    SwrContext *Resampler = nullptr;
    int Stream = -1;
    std::vector<int16_t> Samples;
    // Where the decoded sound goes; empty: it is dropped.
    std::function<void(const int16_t *Samples, int Frames)> Sink;

    ~TFileSound() {
        swr_free(&Resampler);
        av_frame_free(&Frame);
        avcodec_free_context(&Codec);
    }
    int Rate() const { return Codec->sample_rate; }
    int Channels() const { return Codec->ch_layout.nb_channels; }

    bool Open(AVFormatContext *Format) {
        const AVCodec *decoder = nullptr;
        Stream = av_find_best_stream(Format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (Stream < 0 || !decoder || !(Codec = avcodec_alloc_context3(decoder)) || !(Frame = av_frame_alloc()) ||
            avcodec_parameters_to_context(Codec, Format->streams[Stream]->codecpar) < 0 ||
            avcodec_open2(Codec, decoder, nullptr) < 0 || Codec->sample_rate <= 0 || Channels() <= 0)
            return false;
        AVChannelLayout out;
        av_channel_layout_default(&out, Channels());
        const bool ok = swr_alloc_set_opts2(&Resampler, &out, AV_SAMPLE_FMT_S16, Codec->sample_rate, &Codec->ch_layout,
                                            Codec->sample_fmt, Codec->sample_rate, 0, nullptr) == 0 &&
                        swr_init(Resampler) == 0;
        av_channel_layout_uninit(&out);
        return ok;
    }

    // Decodes a packet of the sound's stream (nil: what the decoder still holds) and hands the samples on.
    void Decode(const AVPacket *Packet) {
        if (avcodec_send_packet(Codec, Packet) < 0)
            return;
        while (avcodec_receive_frame(Codec, Frame) == 0) {
            const int room = swr_get_out_samples(Resampler, Frame->nb_samples);
            Samples.resize(size_t(std::max(room, 0)) * size_t(Channels()));
            uint8_t *out[1] = {reinterpret_cast<uint8_t *>(Samples.data())};
            const int got = swr_convert(Resampler, out, room, const_cast<const uint8_t **>(Frame->extended_data),
                                        Frame->nb_samples);
            if (got > 0 && Sink)
                Sink(Samples.data(), got);
            av_frame_unref(Frame);
        }
    }
};

// One open media file: its first video stream and the last frame decoded.
struct TPxDirectShow::TMedia {
    AVFormatContext *Format = nullptr;
    AVCodecContext *Codec = nullptr;
    AVFrame *Frame = nullptr;
    AVPacket *Packet = nullptr;
    SwsContext *Scaler = nullptr;
    int Stream = -1;
    int64_t Frames = 0, FrameTime = 0, Duration = 0;
    int64_t Decoded = -1; // index of the frame in Current
    bool Ended = false;
    TPxBitmap Current;
    std::unique_ptr<TFileSound> Sound; // opened when the sound is wanted

    ~TMedia() {
        Sound.reset();
        sws_freeContext(Scaler);
        av_packet_free(&Packet);
        av_frame_free(&Frame);
        avcodec_free_context(&Codec);
        avformat_close_input(&Format);
    }

    bool Open(const AnsiString &FileName) {
        // The library's own messages would go to standard error; failures reach LastError instead.
        av_log_set_level(AV_LOG_QUIET);
        if (avformat_open_input(&Format, FileName.c_str(), nullptr, nullptr) < 0)
            return false;
        if (avformat_find_stream_info(Format, nullptr) < 0)
            return false;
        const AVCodec *decoder = nullptr;
        Stream = av_find_best_stream(Format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (Stream < 0 || !decoder)
            return false;
        AVStream *s = Format->streams[Stream];
        Codec = avcodec_alloc_context3(decoder);
        Frame = av_frame_alloc();
        Packet = av_packet_alloc();
        if (!Codec || !Frame || !Packet || avcodec_parameters_to_context(Codec, s->codecpar) < 0)
            return false;
        Codec->thread_count = 1;
        if (avcodec_open2(Codec, decoder, nullptr) < 0)
            return false;
        const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            FrameTime = av_rescale(UnitsPerSecond, rate.den, rate.num);
        if (s->duration > 0 && s->duration != AV_NOPTS_VALUE)
            Duration = av_rescale_q(s->duration, s->time_base, AVRational{1, int(UnitsPerSecond)});
        else if (Format->duration > 0)
            Duration = av_rescale(Format->duration, UnitsPerSecond, AV_TIME_BASE);
        Frames = s->nb_frames > 0 ? s->nb_frames : (FrameTime > 0 ? Duration / FrameTime : 0);
        return Codec->width > 0 && Codec->height > 0;
    }

    // The next decoded frame into Current; false at the end or on an error.
    bool Next() {
        for (;;) {
            const int r = avcodec_receive_frame(Codec, Frame);
            if (r == 0) {
                ++Decoded;
                return Convert();
            }
            if (r != AVERROR(EAGAIN) || Ended)
                return false;
            int got;
            while ((got = av_read_frame(Format, Packet)) >= 0 && Packet->stream_index != Stream) {
                if (Sound && Packet->stream_index == Sound->Stream)
                    Sound->Decode(Packet);
                av_packet_unref(Packet);
            }
            if (got < 0) {
                Ended = true;
                avcodec_send_packet(Codec, nullptr); // drain what the decoder holds
                if (Sound)
                    Sound->Decode(nullptr);
            } else {
                const int sent = avcodec_send_packet(Codec, Packet);
                av_packet_unref(Packet);
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    return false;
            }
        }
    }

    bool Convert() { return AVFrameToBitmap(Frame, Scaler, Current); }

    // Where each frame's data starts in the file, found by reading the file through once; empty when the
    // file does not say.
    std::vector<int64_t> FrameOffsets;
    bool IndexBytes() {
        if (!FrameOffsets.empty())
            return true;
        std::vector<int64_t> offsets;
        const int64_t at = Decoded;
        av_seek_frame(Format, Stream, 0, AVSEEK_FLAG_BACKWARD);
        while (av_read_frame(Format, Packet) >= 0) {
            if (Packet->stream_index == Stream)
                offsets.push_back(Packet->pos);
            av_packet_unref(Packet);
        }
        Rewind();
        if (at >= 0)
            Seek(at); // back where it was
        if (offsets.empty() || std::find(offsets.begin(), offsets.end(), -1) != offsets.end())
            return false;
        FrameOffsets = std::move(offsets);
        FileBytes = Format->pb ? avio_size(Format->pb) : 0;
        return true;
    }
    int64_t FileBytes = 0; // taken with the frames' places, while nothing else reads the file
    // The frame whose data holds the byte at Offset (the last one that starts at or before it).
    int64_t FrameAtByte(int64_t Offset) const {
        const auto after = std::upper_bound(FrameOffsets.begin(), FrameOffsets.end(), Offset);
        return after == FrameOffsets.begin() ? 0 : int64_t(after - FrameOffsets.begin()) - 1;
    }

    // Reading starts again from the top of the file.
    void Rewind() {
        av_seek_frame(Format, Stream, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(Codec);
        if (Sound)
            avcodec_flush_buffers(Sound->Codec);
        Decoded = -1;
        Ended = false;
    }

    // Decodes up to frame Index (from the start again when it lies behind).
    void Seek(int64_t Index) {
        if (Index < 0)
            Index = 0;
        if (Index < Decoded)
            Rewind();
        while (Decoded < Index && Next()) {
        }
    }
};

TPxDirectShow::TPxDirectShow() : InputPins(std::make_unique<TStringList>()) {
    PxImageOleInitialize();
    std::lock_guard<std::mutex> hold(LiveLock);
    Live().insert(this);
}

TPxDirectShow::~TPxDirectShow() {
    {
        std::lock_guard<std::mutex> hold(LiveLock);
        Live().erase(this);
    }
    Disconnect();
    ClearVideoFormats();
}

bool TPxDirectShow::IsLive(const TPxDirectShow *Object) {
    std::lock_guard<std::mutex> hold(LiveLock);
    return Object && Live().count(Object) != 0;
}

void TPxDirectShow::SetNotifyWindow(HWND Window, unsigned NewFrameMessage, unsigned EventMessage) {
    FNotifyWindow = Window;
    FNewFrameMessage = NewFrameMessage;
    FEventMessage = EventMessage;
}

void TPxDirectShow::Connect() {
    Disconnect();
    LastError.clear();
    if (FileInput.empty()) {
        // Sound alone is asked for by naming a sound input and no video input.
        const bool video = VideoCaptureFilter || !VideoCaptureDevice.empty() ||
                           (!AudioCaptureFilter && AudioCaptureDevice.empty());
        FAudio = AudioCaptureFilter;
        if (!FAudio && !AudioCaptureDevice.empty())
            FAudio = OpenAudioCaptureDevice(AudioCaptureDevice, LastError);
        FVideo = VideoCaptureFilter;
        if (!FVideo && video) {
            AnsiString device = VideoCaptureDevice;
            if (device.empty()) {
                const std::vector<TCaptureDevice> devices = ListCaptureDevices();
                if (!devices.empty())
                    device = devices.front().Path;
            }
            if (device.empty())
                LastError = "No video capture device is present.";
            else
                FVideo = TCaptureStream::Open(device, LastError);
        }
        FConnected = FVideo || FAudio;
    } else {
        auto media = std::make_unique<TMedia>();
        if (media->Open(FileInput)) {
            // The file's sound goes to the output file through an audio codec, and to the speakers.
            if (RenderAudio || (!OutputFile.empty() && !AudioCodec.empty())) {
                media->Sound = std::make_unique<TFileSound>();
                if (!media->Sound->Open(media->Format))
                    media->Sound.reset();
            }
            FMedia = std::move(media);
            FConnected = true;
        } else {
            LastError = "The media file \"" + FileInput + "\" cannot be played.";
        }
    }
    if (FConnected)
        OpenOutput();
    if (FMedia && FMedia->Sound && RenderAudio) {
        AnsiString error;
        FSpeaker = OpenAudioOutput("default", FMedia->Sound->Rate(), FMedia->Sound->Channels(), error);
        if (!FSpeaker && LastError.empty())
            LastError = error;
    }
    FillVideoFormats();
    FillInputPins();
}

void TPxDirectShow::OpenOutput() {
    // Another extension adds no output, as a name the multiplexers do not know.
    if (OutputFile.empty() || CaptureContainer(OutputFile).empty())
        return;
    TCaptureFileSetup setup;
    if (FMedia) {
        setup.Width = FMedia->Codec->width;
        setup.Height = FMedia->Codec->height;
        setup.FrameTime = FMedia->FrameTime;
        if (FMedia->Sound && !AudioCodec.empty()) {
            setup.SampleRate = FMedia->Sound->Rate();
            setup.Channels = FMedia->Sound->Channels();
        }
    } else if (FVideo) {
        setup.Width = FVideo->Width();
        setup.Height = FVideo->Height();
        setup.FrameTime = FVideo->FrameTime();
    }
    if (FAudio) {
        setup.SampleRate = FAudio->SampleRate();
        setup.Channels = FAudio->Channels();
    }
    setup.VideoCodec = VideoCodec;
    setup.AudioCodec = AudioCodec;
    AnsiString error;
    FWriter = TCaptureWriter::Open(OutputFile, setup, error);
    if (!FWriter)
        LastError = error;
}

void TPxDirectShow::Disconnect() {
    StopStreaming();
    if (FWriter && !FWriter->Finish() && LastError.empty())
        LastError = "The capture file \"" + OutputFile + "\" could not be completed.";
    FWriter.reset();
    FSpeaker.reset();
    FState = 0;
    FRunBefore = 0;
    FConnected = false;
    FMedia.reset();
    FVideo.reset();
    FAudio.reset();
    std::lock_guard<std::mutex> hold(FFrameLock);
    FLatest.reset();
}

void TPxDirectShow::StopStreaming() {
    {
        std::lock_guard<std::mutex> hold(FWaitLock);
        FStop = true;
    }
    FWake.notify_all();
    if (FVideoThread.joinable())
        FVideoThread.join();
    if (FAudioThread.joinable())
        FAudioThread.join();
    FStop = false;
    if (FMedia && FMedia->Sound)
        FMedia->Sound->Sink = nullptr; // sound decoded while seeking is not heard or written
}

void TPxDirectShow::Run() {
    if (!FConnected || FState == 2)
        return;
    StopStreaming();
    FState = 2;
    FRunStart = std::chrono::steady_clock::now();
    if (FMedia && FMedia->Sound && (FSpeaker || (FWriter && !AudioCodec.empty())))
        FMedia->Sound->Sink = [this](const int16_t *Samples, int Frames) {
            if (FWriter && !AudioCodec.empty())
                FWriter->WriteAudio(Samples, Frames);
            if (FSpeaker)
                FSpeaker->Write(Samples, Frames);
        };
    if (FMedia)
        FVideoThread = std::thread([this] { StreamMedia(); });
    if (FVideo)
        FVideoThread = std::thread([this] { StreamVideo(); });
    if (FAudio)
        FAudioThread = std::thread([this] { StreamAudio(); });
}

void TPxDirectShow::Pause() {
    if (!FConnected)
        return;
    const int64_t ran = FState == 2 ? CaptureTime() : FRunBefore;
    StopStreaming();
    FRunBefore = ran;
    FState = 1;
    PostEvent(EC_PAUSED);
}

int64_t TPxDirectShow::CaptureTime() const {
    const auto ran = std::chrono::steady_clock::now() - FRunStart;
    return FRunBefore + std::chrono::duration_cast<std::chrono::nanoseconds>(ran).count() / 100;
}

bool TPxDirectShow::Deliver(TPxBitmap &Frame, int64_t At) {
    bool ok = true;
    if (FWriter)
        ok = FWriter->WriteVideo(Frame, At);
    if (Grabbing()) {
        {
            std::lock_guard<std::mutex> hold(FFrameLock);
            if (!FLatest)
                FLatest = std::make_unique<TPxBitmap>();
            FLatest->Assign(&Frame);
        }
        PostNewFrame();
    }
    return ok;
}

void TPxDirectShow::StreamVideo() {
    TPxBitmap frame;
    while (!FStop) {
        const int got = FVideo->Next(frame, GrabTimeoutMs);
        if (got < 0 || (got > 0 && !Deliver(frame, CaptureTime()))) {
            PostEvent(EC_ERRORABORT);
            return;
        }
    }
}

void TPxDirectShow::StreamMedia() {
    // Frames keep their pace from the moment playing starts.
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; !FStop; ++i) {
        const auto due = start + std::chrono::microseconds(i * FMedia->FrameTime / 10);
        {
            std::unique_lock<std::mutex> hold(FWaitLock);
            FWake.wait_until(hold, due, [this] { return FStop.load(); });
        }
        if (FStop)
            return;
        if (!FMedia->Next()) {
            PostEvent(EC_COMPLETE);
            return;
        }
        if (!Deliver(FMedia->Current)) {
            PostEvent(EC_ERRORABORT);
            return;
        }
    }
}

void TPxDirectShow::StreamAudio() {
    const int channels = FAudio->Channels();
    std::vector<int16_t> samples(size_t(1024) * size_t(channels > 0 ? channels : 1));
    while (!FStop) {
        const int got = FAudio->Read(samples.data(), 1024, GrabTimeoutMs);
        if (got < 0 || (got > 0 && FWriter && !FWriter->WriteAudio(samples.data(), got))) {
            PostEvent(EC_ERRORABORT);
            return;
        }
    }
}

void TPxDirectShow::PostNewFrame() {
    if (FNotifyWindow)
        PostMessage(FNotifyWindow, FNewFrameMessage, 0, LPARAM(this));
}

void TPxDirectShow::PostEvent(int Code) {
    {
        std::lock_guard<std::mutex> hold(FEventLock);
        FEvents.push_back(Code);
    }
    if (FNotifyWindow)
        PostMessage(FNotifyWindow, FEventMessage, 0, LPARAM(this));
}

bool TPxDirectShow::GetEvent(int &Code) {
    std::lock_guard<std::mutex> hold(FEventLock);
    if (FEvents.empty())
        return false;
    Code = FEvents.front();
    FEvents.pop_front();
    return true;
}

void TPxDirectShow::SetTimeFormat(int Kind) {
    // A video sample is one frame and a frame two fields. Bytes need the frames' places in the file: a
    // file that does not give them, like the "none" format, leaves the choice as it was.
    Kind &= 0x7F;
    if (!FMedia || Kind < TimeFormatFrame || Kind > TimeFormatMediaTime)
        return;
    if (Kind == TimeFormatByte && (FState == 2 || !FMedia->IndexBytes()))
        return;
    FTimeFormat = Kind;
}

int64_t TPxDirectShow::GetDuration() const {
    if (!FMedia)
        return 0;
    switch (FTimeFormat) {
    case TimeFormatFrame:
    case TimeFormatSample:
        return FMedia->Frames;
    case TimeFormatField:
        return 2 * FMedia->Frames;
    case TimeFormatByte:
        return FMedia->FileBytes;
    default:
        return FMedia->Duration;
    }
}

int64_t TPxDirectShow::GetFrameTime() const {
    if (FMedia)
        return FMedia->FrameTime;
    return FVideo ? FVideo->FrameTime() : 0;
}

void TPxDirectShow::SetPosition(int64_t Position) {
    if (!FMedia)
        return;
    // The streaming thread decodes from the same file: it stops, and starts again from the new position.
    const bool running = FState == 2;
    StopStreaming();
    const int64_t before = FMedia->Decoded;
    if (FTimeFormat == TimeFormatFrame || FTimeFormat == TimeFormatSample)
        FMedia->Seek(Position);
    else if (FTimeFormat == TimeFormatField)
        FMedia->Seek(Position / 2);
    else if (FTimeFormat == TimeFormatByte)
        FMedia->Seek(FMedia->FrameAtByte(Position));
    else if (FMedia->FrameTime > 0)
        FMedia->Seek(Position / FMedia->FrameTime);
    if (FMedia->Decoded != before && FMedia->Decoded >= 0 && Grabbing()) {
        {
            std::lock_guard<std::mutex> hold(FFrameLock);
            FLatest.reset(); // the frame at the position is the one to show
        }
        PostNewFrame();
    }
    if (running) {
        FState = 0;
        Run();
    }
}

void TPxDirectShow::GetSample(const uint8_t *Buffer, size_t Size, TPxBitmap &Bitmap) {
    if (!Grabbing())
        return;
    if (!Buffer) {
        std::lock_guard<std::mutex> hold(FFrameLock);
        if (FLatest) {
            Bitmap.Assign(FLatest.get());
            return;
        }
    }
    if (FVideo && !Buffer) {
        if (FState != 2)
            FVideo->Next(Bitmap, 2000);
        return;
    }
    int w = 0, h = 0;
    if (FVideo) {
        w = FVideo->Width();
        h = FVideo->Height();
    } else if (FMedia && Buffer) {
        w = FMedia->Codec->width;
        h = FMedia->Codec->height;
    } else if (FMedia) {
        if (FState == 2)
            return; // the streaming thread owns the decoder and has not taken a frame yet
        if (FMedia->Decoded < 0)
            FMedia->Seek(0);
        if (FMedia->Decoded < 0)
            return;
        w = FMedia->Current.Width();
        h = FMedia->Current.Height();
    } else {
        return;
    }
    if (Buffer) {
        // A bottom-up block of 24-bit rows of the connected size.
        const size_t row = size_t(w) * 3;
        if (Size != row * size_t(h))
            return;
        if (Bitmap.Width() != w || Bitmap.Height() != h || Bitmap.PixelFormat() != px24RGB)
            Bitmap.Allocate(w, h, px24RGB);
        for (int y = 0; y < h; ++y)
            std::memcpy(Bitmap.ScanLine(y), Buffer + size_t(h - 1 - y) * row, row);
        return;
    }
    Bitmap.Assign(&FMedia->Current);
}

void TPxDirectShow::FillVideoFormats() {
    ClearVideoFormats();
    if (!FVideo)
        return;
    const AnsiString standards = VideoStandardNames(FVideo->Standards());
    for (const TCaptureFormat &f : FVideo->Formats()) {
        auto v = std::make_unique<TPxVideoFormat>();
        v->Format = CaptureSubtypeName(f.PixelFormat);
        v->BitRate = f.BitRate;
        v->VideoStandards = standards;
        v->MinWidth = f.MinWidth;
        v->MinHeight = f.MinHeight;
        v->MaxWidth = f.MaxWidth;
        v->MaxHeight = f.MaxHeight;
        v->GranularityX = f.StepWidth;
        v->GranularityY = f.StepHeight;
        VideoFormats.push_back(std::move(v));
    }
}

void TPxDirectShow::FillInputPins() {
    InputPins->Clear();
    if (FVideo)
        for (const AnsiString &name : FVideo->Inputs())
            InputPins->Add(name);
}

void TPxDirectShow::ClearVideoFormats() { VideoFormats.clear(); }
