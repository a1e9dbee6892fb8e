#include "image/formats/capture_writer.h"

#include "image/core/bitmap/px_bitmap.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int64_t UnitsPerSecond = 10'000'000; // 100-ns units

struct TOutStream {
    AVStream *Stream = nullptr;
    AVCodecContext *Codec = nullptr;
    AVFrame *Frame = nullptr;
    int64_t Next = 0; // the next frame's time stamp, in the codec's time base

    ~TOutStream() {
        av_frame_free(&Frame);
        avcodec_free_context(&Codec);
    }
};

} // namespace

AnsiString CaptureContainer(const AnsiString &FileName) {
    const size_t dot = FileName.rfind('.');
    if (dot == AnsiString::npos || FileName.find('/', dot) != AnsiString::npos)
        return "";
    AnsiString ext = FileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    return ext == "avi" || ext == "asf" ? ext : "";
}

struct TCaptureWriter::Impl {
    std::mutex Lock;
    AVFormatContext *Format = nullptr;
    AVPacket *Packet = nullptr;
    TOutStream Video, Audio;
    SwsContext *Scaler = nullptr;
    std::vector<uint8_t> Rows;
    std::vector<int16_t> Pending; // sound waiting for a whole encoder frame
    bool HeaderWritten = false, Finished = false, Failed = false;

    ~Impl() {
        sws_freeContext(Scaler);
        av_packet_free(&Packet);
        if (Format) {
            if (!(Format->oformat->flags & AVFMT_NOFILE))
                avio_closep(&Format->pb);
            avformat_free_context(Format);
        }
    }

    bool OpenCodec(TOutStream &S, AVCodecContext *C, const AVCodec *Codec) {
        if (Format->oformat->flags & AVFMT_GLOBALHEADER)
            C->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(C, Codec, nullptr) < 0)
            return false;
        S.Stream = avformat_new_stream(Format, nullptr);
        if (!S.Stream || avcodec_parameters_from_context(S.Stream->codecpar, C) < 0)
            return false;
        S.Stream->time_base = C->time_base;
        S.Frame = av_frame_alloc();
        return S.Frame != nullptr;
    }

    bool AddVideo(const TCaptureFileSetup &Setup, const AnsiString &Container, AnsiString &Error) {
        // ASF carries no uncompressed pictures: its own Windows Media coding stands in for "none".
        const AnsiString name = !Setup.VideoCodec.empty() ? Setup.VideoCodec : Container == "asf" ? "wmv2" : "";
        const AVCodec *codec = name.empty() ? avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO)
                                            : avcodec_find_encoder_by_name(name.c_str());
        if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) {
            Error = "The video codec \"" + Setup.VideoCodec + "\" is not available.";
            return false;
        }
        AVCodecContext *c = Video.Codec = avcodec_alloc_context3(codec);
        if (!c)
            return false;
        c->width = Setup.Width;
        c->height = Setup.Height;
        const int64_t frameTime = Setup.FrameTime > 0 ? Setup.FrameTime : UnitsPerSecond / 25;
        av_reduce(&c->time_base.num, &c->time_base.den, frameTime, UnitsPerSecond, INT32_MAX);
        c->framerate = av_inv_q(c->time_base);
        // Uncompressed frames go in as the 24-bit pictures a bitmap header of depth 24 describes.
        c->pix_fmt = codec->id == AV_CODEC_ID_RAWVIDEO ? AV_PIX_FMT_BGR24
                     : codec->pix_fmts                ? codec->pix_fmts[0]
                                                      : AV_PIX_FMT_YUV420P;
        c->gop_size = 12;
        if (!OpenCodec(Video, c, codec)) {
            Error = "The video codec \"" + AnsiString(codec->name) + "\" does not take these pictures.";
            return false;
        }
        Video.Frame->format = c->pix_fmt;
        Video.Frame->width = c->width;
        Video.Frame->height = c->height;
        return av_frame_get_buffer(Video.Frame, 0) >= 0;
    }

    bool AddAudio(const TCaptureFileSetup &Setup, AnsiString &Error) {
        const AVCodec *codec = Setup.AudioCodec.empty() ? avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE)
                                                        : avcodec_find_encoder_by_name(Setup.AudioCodec.c_str());
        bool takesS16 = codec && codec->type == AVMEDIA_TYPE_AUDIO && !codec->sample_fmts;
        for (const AVSampleFormat *f = codec && codec->type == AVMEDIA_TYPE_AUDIO ? codec->sample_fmts : nullptr;
             f && *f != AV_SAMPLE_FMT_NONE; ++f)
            takesS16 = takesS16 || *f == AV_SAMPLE_FMT_S16;
        if (!takesS16) {
            Error = "The audio codec \"" + Setup.AudioCodec + "\" is not available for 16-bit sound.";
            return false;
        }
        AVCodecContext *c = Audio.Codec = avcodec_alloc_context3(codec);
        if (!c)
            return false;
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        c->sample_rate = Setup.SampleRate;
        av_channel_layout_default(&c->ch_layout, Setup.Channels);
        c->time_base = AVRational{1, Setup.SampleRate};
        if (!OpenCodec(Audio, c, codec)) {
            Error = "The audio codec \"" + AnsiString(codec->name) + "\" does not take this sound.";
            return false;
        }
        return true;
    }

    // Sends a frame (nil: flush) and writes what the encoder gives back.
    bool Encode(TOutStream &S, AVFrame *F) {
        if (avcodec_send_frame(S.Codec, F) < 0)
            return false;
        for (;;) {
            const int r = avcodec_receive_packet(S.Codec, Packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            av_packet_rescale_ts(Packet, S.Codec->time_base, S.Stream->time_base);
            Packet->stream_index = S.Stream->index;
            if (av_interleaved_write_frame(Format, Packet) < 0)
                return false;
        }
    }

    bool EncodeAudio(const int16_t *Samples, int Frames) {
        AVCodecContext *c = Audio.Codec;
        AVFrame *f = Audio.Frame;
        av_frame_unref(f);
        f->format = c->sample_fmt;
        f->sample_rate = c->sample_rate;
        f->nb_samples = Frames;
        if (av_channel_layout_copy(&f->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(f, 0) < 0)
            return false;
        std::memcpy(f->data[0], Samples, size_t(Frames) * size_t(c->ch_layout.nb_channels) * sizeof(int16_t));
        f->pts = Audio.Next;
        Audio.Next += Frames;
        return Encode(Audio, f);
    }
};

TCaptureWriter::TCaptureWriter(std::unique_ptr<Impl> I) : FImpl(std::move(I)) {}

TCaptureWriter::~TCaptureWriter() { Finish(); }

std::unique_ptr<TCaptureWriter> TCaptureWriter::Open(const AnsiString &FileName, const TCaptureFileSetup &Setup,
                                                     AnsiString &Error) {
    const AnsiString container = CaptureContainer(FileName);
    if (container.empty()) {
        Error = "The capture file \"" + FileName + "\" is neither an AVI nor an ASF file.";
        return nullptr;
    }
    const bool video = Setup.Width > 0 && Setup.Height > 0, audio = Setup.SampleRate > 0 && Setup.Channels > 0;
    if (!video && !audio) {
        Error = "There is nothing to write into \"" + FileName + "\".";
        return nullptr;
    }
    av_log_set_level(AV_LOG_QUIET);
    auto d = std::make_unique<Impl>();
    if (avformat_alloc_output_context2(&d->Format, nullptr, container.c_str(), FileName.c_str()) < 0 || !d->Format ||
        !(d->Packet = av_packet_alloc()))
        return nullptr;
    if ((video && !d->AddVideo(Setup, container, Error)) || (audio && !d->AddAudio(Setup, Error))) {
        if (Error.empty())
            Error = "The capture file \"" + FileName + "\" cannot be set up.";
        return nullptr;
    }
    if (avio_open(&d->Format->pb, FileName.c_str(), AVIO_FLAG_WRITE) < 0) {
        Error = "The capture file \"" + FileName + "\" cannot be created.";
        return nullptr;
    }
    if (avformat_write_header(d->Format, nullptr) < 0) {
        Error = "The capture file \"" + FileName + "\" cannot take these streams.";
        return nullptr;
    }
    d->HeaderWritten = true;
    return std::unique_ptr<TCaptureWriter>(new TCaptureWriter(std::move(d)));
}

bool TCaptureWriter::WriteVideo(TPxBitmap &Frame, int64_t At) {
    Impl &d = *FImpl;
    std::lock_guard<std::mutex> hold(d.Lock);
    if (d.Finished || d.Failed || !d.Video.Codec || Frame.Width() <= 0 || Frame.Height() <= 0)
        return false;
    if (Frame.PixelFormat() != px24RGB)
        Frame.ConvertTo(px24RGB);
    const int w = Frame.Width(), h = Frame.Height();
    d.Rows.resize(size_t(w) * 3 * size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(d.Rows.data() + size_t(y) * w * 3, Frame.ScanLine(y), size_t(w) * 3);
    AVCodecContext *c = d.Video.Codec;
    AVFrame *f = d.Video.Frame;
    d.Scaler = sws_getCachedContext(d.Scaler, w, h, AV_PIX_FMT_BGR24, c->width, c->height, c->pix_fmt, SWS_BICUBIC,
                                    nullptr, nullptr, nullptr);
    if (!d.Scaler || av_frame_make_writable(f) < 0)
        return !(d.Failed = true);
    const uint8_t *src[4] = {d.Rows.data(), nullptr, nullptr, nullptr};
    const int stride[4] = {w * 3, 0, 0, 0};
    sws_scale(d.Scaler, src, stride, 0, h, f->data, f->linesize);
    if (At >= 0) // the frame's slot, rounded to the nearest; never before the one after the last
        d.Video.Next = std::max(d.Video.Next, av_rescale_q_rnd(At, AVRational{1, int(UnitsPerSecond)}, c->time_base,
                                                               AV_ROUND_NEAR_INF));
    f->pts = d.Video.Next++;
    if (!d.Encode(d.Video, f))
        d.Failed = true;
    return !d.Failed;
}

bool TCaptureWriter::WriteAudio(const int16_t *Samples, int Frames) {
    Impl &d = *FImpl;
    std::lock_guard<std::mutex> hold(d.Lock);
    if (d.Finished || d.Failed || !d.Audio.Codec || Frames <= 0)
        return false;
    AVCodecContext *c = d.Audio.Codec;
    const int channels = c->ch_layout.nb_channels;
    const bool anySize = c->frame_size == 0 || (c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    if (anySize) {
        d.Failed = !d.EncodeAudio(Samples, Frames);
        return !d.Failed;
    }
    // The encoder takes frames of exactly frame_size: what is left over waits for the next call.
    d.Pending.insert(d.Pending.end(), Samples, Samples + size_t(Frames) * channels);
    const size_t chunk = size_t(c->frame_size) * channels;
    size_t used = 0;
    while (!d.Failed && d.Pending.size() - used >= chunk) {
        d.Failed = !d.EncodeAudio(d.Pending.data() + used, c->frame_size);
        used += chunk;
    }
    d.Pending.erase(d.Pending.begin(), d.Pending.begin() + std::ptrdiff_t(used));
    return !d.Failed;
}

bool TCaptureWriter::Finish() {
    Impl &d = *FImpl;
    std::lock_guard<std::mutex> hold(d.Lock);
    if (d.Finished)
        return !d.Failed;
    d.Finished = true;
    if (!d.HeaderWritten)
        return false;
    bool ok = !d.Failed;
    if (ok && d.Audio.Codec && !d.Pending.empty()) {
        // The last sound, short of a whole encoder frame: padded with silence unless the encoder takes it short.
        AVCodecContext *c = d.Audio.Codec;
        const size_t channels = size_t(c->ch_layout.nb_channels);
        int frames = int(d.Pending.size() / channels);
        if (!(c->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
            d.Pending.resize(size_t(c->frame_size) * channels, 0);
            frames = c->frame_size;
        }
        ok = d.EncodeAudio(d.Pending.data(), frames);
        d.Pending.clear();
    }
    if (d.Video.Codec)
        ok = d.Encode(d.Video, nullptr) && ok;
    if (d.Audio.Codec)
        ok = d.Encode(d.Audio, nullptr) && ok;
    ok = av_write_trailer(d.Format) >= 0 && ok;
    ok = avio_closep(&d.Format->pb) >= 0 && ok;
    d.Failed = !ok;
    return ok;
}
