#include "image/formats/video_decoder.h"

#include "image/core/bitmap/px_bitmap.h"
#include "platform/graphics/dib_compression.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace {

constexpr uint32_t FourCC(char A, char B, char C, char D) {
    return uint32_t(uint8_t(A)) | uint32_t(uint8_t(B)) << 8 | uint32_t(uint8_t(C)) << 16 | uint32_t(uint8_t(D)) << 24;
}

AVCodecID CodecOf(uint32_t Compression, int BitCount) {
    switch (Compression) {
    case BiRLE8:
    case BiRLE4:
        return BitCount == 8 || BitCount == 4 ? AV_CODEC_ID_MSRLE : AV_CODEC_ID_NONE;
    case FourCC('m', 'r', 'l', 'e'):
        return AV_CODEC_ID_MSRLE;
    case FourCC('C', 'R', 'A', 'M'):
    case FourCC('c', 'r', 'a', 'm'):
    case FourCC('M', 'S', 'V', 'C'):
    case FourCC('m', 's', 'v', 'c'):
    case FourCC('W', 'H', 'A', 'M'):
    case FourCC('w', 'h', 'a', 'm'):
        return AV_CODEC_ID_MSVIDEO1;
    case FourCC('c', 'v', 'i', 'd'):
    case FourCC('C', 'V', 'I', 'D'):
        return AV_CODEC_ID_CINEPAK;
    default:
        return AV_CODEC_ID_NONE;
    }
}

} // namespace

struct TPxVideoDecoder::Impl {
    AVCodecContext *Context = nullptr;
    AVFrame *Frame = nullptr;
    AVPacket *Packet = nullptr;
    SwsContext *Scaler = nullptr;
    ~Impl() {
        sws_freeContext(Scaler);
        av_packet_free(&Packet);
        av_frame_free(&Frame);
        avcodec_free_context(&Context);
    }
};

bool IsDecodableVideoCompression(uint32_t Compression, int BitCount) {
    return CodecOf(Compression, BitCount) != AV_CODEC_ID_NONE;
}

std::unique_ptr<TPxVideoDecoder> TPxVideoDecoder::Create(uint32_t Compression, int Width, int Height, int BitCount) {
    const AVCodec *codec = avcodec_find_decoder(CodecOf(Compression, BitCount));
    if (!codec || Width <= 0 || Height <= 0)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->Context = avcodec_alloc_context3(codec);
    impl->Frame = av_frame_alloc();
    impl->Packet = av_packet_alloc();
    if (!impl->Context || !impl->Frame || !impl->Packet)
        return nullptr;
    impl->Context->width = Width;
    impl->Context->height = Height;
    impl->Context->bits_per_coded_sample = BitCount;
    impl->Context->codec_tag = Compression;
    impl->Context->thread_count = 1;
    if (avcodec_open2(impl->Context, codec, nullptr) < 0)
        return nullptr;
    return std::unique_ptr<TPxVideoDecoder>(new TPxVideoDecoder(std::move(impl)));
}

TPxVideoDecoder::TPxVideoDecoder(std::unique_ptr<Impl> I) : FImpl(std::move(I)) {}
TPxVideoDecoder::~TPxVideoDecoder() = default;

void TPxVideoDecoder::Reset() { avcodec_flush_buffers(FImpl->Context); }

bool TPxVideoDecoder::Decode(const std::vector<uint8_t> &Data, const std::vector<uint8_t> &Palette, TPxBitmap &Out) {
    Impl &d = *FImpl;
    av_packet_unref(d.Packet);
    if (av_new_packet(d.Packet, int(Data.size())) < 0)
        return false;
    if (!Data.empty())
        std::memcpy(d.Packet->data, Data.data(), Data.size());
    if (d.Context->bits_per_coded_sample <= 8 && Palette.size() >= AVPALETTE_SIZE) {
        // The decoders take the palette as native 32-bit values, alpha high: on this little-endian
        // machine the bytes blue, green, red, 255.
        uint8_t *pal = av_packet_new_side_data(d.Packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
        if (!pal)
            return false;
        for (int i = 0; i < 256; ++i) {
            std::memcpy(pal + 4 * i, Palette.data() + 4 * i, 3);
            pal[4 * i + 3] = 255;
        }
    }
    if (avcodec_send_packet(d.Context, d.Packet) < 0)
        return false;
    if (avcodec_receive_frame(d.Context, d.Frame) < 0)
        return false;
    TPxBitmap picture;
    if (!AVFrameToBitmap(d.Frame, d.Scaler, picture))
        return false;
    Out.Assign(&picture);
    return true;
}

bool AVFrameToBitmap(AVFrame *Frame, SwsContext *&Scaler, TPxBitmap &Out) {
    const bool ok = PlanesToBitmap(Frame->data, Frame->linesize, Frame->format, Frame->width, Frame->height, Scaler, Out);
    av_frame_unref(Frame);
    return ok;
}

bool PlanesToBitmap(const uint8_t *const Planes[4], const int Strides[4], int Format, int Width, int Height,
                    SwsContext *&Scaler, TPxBitmap &Out) {
    if (Width <= 0 || Height <= 0)
        return false;
    Scaler = sws_getCachedContext(Scaler, Width, Height, AVPixelFormat(Format), Width, Height, AV_PIX_FMT_BGR24,
                                  SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!Scaler)
        return false;
    // Converted into one block, then copied row by row: the bitmap's rows need not be one block.
    std::vector<uint8_t> rows(size_t(Width) * 3 * size_t(Height));
    uint8_t *dst[4] = {rows.data(), nullptr, nullptr, nullptr};
    int stride[4] = {Width * 3, 0, 0, 0};
    sws_scale(Scaler, Planes, Strides, 0, Height, dst, stride);
    if (Out.Width() != Width || Out.Height() != Height || Out.PixelFormat() != px24RGB)
        Out.Allocate(Width, Height, px24RGB);
    for (int y = 0; y < Height; ++y)
        std::memcpy(Out.ScanLine(y), rows.data() + size_t(y) * Width * 3, size_t(Width) * 3);
    return true;
}
