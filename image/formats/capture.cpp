#include "image/formats/capture.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/acquisition.h"
#include "image/formats/v4l2_capture.h"
#include "image/formats/video_decoder.h"
#include "platform/core/string_list.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

namespace {
constexpr int TimeFormatFrame = 1, TimeFormatMediaTime = 5;
constexpr int64_t UnitsPerSecond = 10'000'000; // media time counts 100-ns units
} // namespace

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

    ~TMedia() {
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
            while ((got = av_read_frame(Format, Packet)) >= 0 && Packet->stream_index != Stream)
                av_packet_unref(Packet);
            if (got < 0) {
                Ended = true;
                avcodec_send_packet(Codec, nullptr); // drain what the decoder holds
            } else {
                const int sent = avcodec_send_packet(Codec, Packet);
                av_packet_unref(Packet);
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    return false;
            }
        }
    }

    bool Convert() { return AVFrameToBitmap(Frame, Scaler, Current); }

    // Decodes up to frame Index (from the start again when it lies behind).
    void Seek(int64_t Index) {
        if (Index < 0)
            Index = 0;
        if (Index < Decoded) {
            av_seek_frame(Format, Stream, 0, AVSEEK_FLAG_BACKWARD);
            avcodec_flush_buffers(Codec);
            Decoded = -1;
            Ended = false;
        }
        while (Decoded < Index && Next()) {
        }
    }
};

TPxDirectShow::TPxDirectShow() : InputPins(std::make_unique<TStringList>()) { PxImageOleInitialize(); }

TPxDirectShow::~TPxDirectShow() {
    Disconnect();
    ClearVideoFormats();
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
        AnsiString device = VideoCaptureDevice;
        if (device.empty()) {
            const std::vector<TCaptureDevice> devices = ListCaptureDevices();
            if (!devices.empty())
                device = devices.front().Path;
        }
        if (device.empty()) {
            LastError = "No video capture device is present.";
        } else if ((FCapture = TCaptureStream::Open(device, LastError))) {
            FConnected = true;
        }
    } else {
        auto media = std::make_unique<TMedia>();
        if (media->Open(FileInput)) {
            FMedia = std::move(media);
            FConnected = true;
        } else {
            LastError = "The media file \"" + FileInput + "\" cannot be played.";
        }
    }
    FillVideoFormats();
    FillInputPins();
}

void TPxDirectShow::Disconnect() {
    FState = 0;
    FConnected = false;
    FMedia.reset();
    FCapture.reset();
}

void TPxDirectShow::Pause() {
    if (FConnected)
        FState = 1;
}

void TPxDirectShow::SetTimeFormat(int Kind) {
    // Only frames and media time can be counted in a file here; other formats leave the choice as it was.
    Kind &= 0x7F;
    if (FMedia && (Kind == TimeFormatFrame || Kind == TimeFormatMediaTime))
        FTimeFormat = Kind;
}

int64_t TPxDirectShow::GetDuration() const {
    if (!FMedia)
        return 0;
    return FTimeFormat == TimeFormatFrame ? FMedia->Frames : FMedia->Duration;
}

int64_t TPxDirectShow::GetFrameTime() const { return FMedia ? FMedia->FrameTime : 0; }

void TPxDirectShow::SetPosition(int64_t Position) {
    if (!FMedia)
        return;
    if (FTimeFormat == TimeFormatFrame)
        FMedia->Seek(Position);
    else if (FMedia->FrameTime > 0)
        FMedia->Seek(Position / FMedia->FrameTime);
}

void TPxDirectShow::GetSample(const uint8_t *Buffer, size_t Size, TPxBitmap &Bitmap) {
    if (FCapture && !Buffer) {
        FCapture->Grab(Bitmap, 2000);
        return;
    }
    int w = 0, h = 0;
    if (FCapture) {
        w = FCapture->Width();
        h = FCapture->Height();
    } else if (FMedia) {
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
    if (!FCapture)
        return;
    for (const TCaptureFormat &f : FCapture->Formats()) {
        auto v = std::make_unique<TPxVideoFormat>();
        v->Format = CaptureSubtypeName(f.PixelFormat);
        v->VideoStandards = VideoStandardNames(FCapture->Standards());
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
    if (FCapture)
        for (const AnsiString &name : FCapture->Inputs())
            InputPins->Add(name);
}

void TPxDirectShow::ClearVideoFormats() { VideoFormats.clear(); }
