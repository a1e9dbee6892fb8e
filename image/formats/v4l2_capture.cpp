#include "image/formats/v4l2_capture.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/io_params.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/progress.h"
#include "image/formats/video_decoder.h"
#include "platform/core/streams.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// ioctl that retries when a signal interrupts it.
int Xioctl(int Fd, unsigned long Request, void *Arg) {
    int r;
    do
        r = ::ioctl(Fd, Request, Arg);
    while (r < 0 && errno == EINTR);
    return r;
}

struct TFormatInfo {
    uint32_t PixelFormat;
    const char *Name;          // media subtype name ("" none)
    AVPixelFormat Converted;   // AV_PIX_FMT_NONE: not converted through the scaler
    int Rank;                  // preference when choosing, lower first; 0 not chosen
};

const TFormatInfo Formats[] = {
    {V4L2_PIX_FMT_BGR24, "RGB24", AV_PIX_FMT_BGR24, 1},
    {V4L2_PIX_FMT_RGB24, "", AV_PIX_FMT_RGB24, 2},
    {V4L2_PIX_FMT_YUYV, "YUY2", AV_PIX_FMT_YUYV422, 3},
    {V4L2_PIX_FMT_UYVY, "UYVY", AV_PIX_FMT_UYVY422, 4},
    {V4L2_PIX_FMT_YVYU, "YVYU", AV_PIX_FMT_YVYU422, 5},
    {V4L2_PIX_FMT_NV12, "", AV_PIX_FMT_NV12, 6},
    {V4L2_PIX_FMT_YUV420, "IYUV", AV_PIX_FMT_YUV420P, 7},
    {V4L2_PIX_FMT_RGB565, "RGB565", AV_PIX_FMT_RGB565LE, 8},
    {V4L2_PIX_FMT_RGB555, "RGB555", AV_PIX_FMT_RGB555LE, 9},
    {V4L2_PIX_FMT_XBGR32, "RGB32", AV_PIX_FMT_BGR0, 10},
    {V4L2_PIX_FMT_BGR32, "RGB32", AV_PIX_FMT_BGR0, 11},
    {V4L2_PIX_FMT_GREY, "", AV_PIX_FMT_GRAY8, 12},
    {V4L2_PIX_FMT_MJPEG, "MJPG", AV_PIX_FMT_NONE, 13},
    {V4L2_PIX_FMT_JPEG, "", AV_PIX_FMT_NONE, 14},
    {V4L2_PIX_FMT_YVU420, "YV12", AV_PIX_FMT_NONE, 0},
    {V4L2_PIX_FMT_Y41P, "Y41P", AV_PIX_FMT_NONE, 0},
    {V4L2_PIX_FMT_YVU410, "YVU9", AV_PIX_FMT_NONE, 0},
    {V4L2_PIX_FMT_ABGR32, "ARGB32", AV_PIX_FMT_NONE, 0},
    {V4L2_PIX_FMT_ARGB555, "ARGB1555", AV_PIX_FMT_NONE, 0},
    {V4L2_PIX_FMT_ARGB444, "ARGB4444", AV_PIX_FMT_NONE, 0},
    {V4L2_PIX_FMT_AYUV32, "AYUV", AV_PIX_FMT_NONE, 0},
    {V4L2_PIX_FMT_DV, "DVSD", AV_PIX_FMT_NONE, 0},
};

const TFormatInfo *Info(uint32_t PixelFormat) {
    for (const TFormatInfo &f : Formats)
        if (f.PixelFormat == PixelFormat)
            return &f;
    return nullptr;
}

bool IsJPEGFormat(uint32_t PixelFormat) {
    return PixelFormat == V4L2_PIX_FMT_MJPEG || PixelFormat == V4L2_PIX_FMT_JPEG;
}

} // namespace

AnsiString CaptureSubtypeName(uint32_t PixelFormat) {
    const TFormatInfo *f = Info(PixelFormat);
    return f ? f->Name : "";
}

AnsiString VideoStandardNames(uint64_t Standards) {
    static const struct {
        uint64_t Bit;
        const char *Name;
    } names[] = {
        {V4L2_STD_NTSC_M, "NTSC_M"},     {V4L2_STD_NTSC_M_JP, "NTSC_M_J"}, {V4L2_STD_NTSC_443, "NTSC_433"},
        {V4L2_STD_PAL_B, "PAL_B"},       {V4L2_STD_PAL_D, "PAL_D"},        {V4L2_STD_PAL_H, "PAL_H"},
        {V4L2_STD_PAL_I, "PAL_I"},       {V4L2_STD_PAL_M, "PAL_M"},        {V4L2_STD_PAL_N, "PAL_N"},
        {V4L2_STD_PAL_60, "PAL_60"},     {V4L2_STD_SECAM_B, "SECAM_B"},    {V4L2_STD_SECAM_D, "SECAM_D"},
        {V4L2_STD_SECAM_G, "SECAM_G"},   {V4L2_STD_SECAM_H, "SECAM_H"},    {V4L2_STD_SECAM_K, "SECAM_K"},
        {V4L2_STD_SECAM_K1, "SECAM_K1"}, {V4L2_STD_SECAM_L, "SECAM_L"},    {V4L2_STD_SECAM_LC, "SECAM_L1"},
        {V4L2_STD_PAL_Nc, "PAL_N_COMBO"},
    };
    AnsiString out;
    for (const auto &n : names)
        if (Standards & n.Bit)
            out += AnsiString(n.Name) + " ";
    if (!out.empty())
        out.pop_back();
    return out;
}

uint32_t ChooseCaptureFormat(const std::vector<uint32_t> &Offered) {
    uint32_t best = 0;
    int bestRank = 0;
    for (uint32_t f : Offered)
        if (const TFormatInfo *i = Info(f); i && i->Rank > 0 && (bestRank == 0 || i->Rank < bestRank)) {
            best = f;
            bestRank = i->Rank;
        }
    return best;
}

bool CapturedFrameToBitmap(uint32_t PixelFormat, int Width, int Height, int BytesPerLine, const uint8_t *Data,
                           size_t Size, TPxBitmap &Out) {
    if (Width <= 0 || Height <= 0 || !Data)
        return false;
    if (IsJPEGFormat(PixelFormat)) {
        TPxMemStream s(const_cast<uint8_t *>(Data), int64_t(Size));
        TIOParamsVals params;
        std::atomic<bool> abort{false};
        TProgressRecord progress;
        progress.Aborting = &abort;
        TPxBitmap decoded;
        ReadJPEGStream(s, nullptr, decoded, false, false, false, progress, params);
        if (abort || decoded.Width() != Width || decoded.Height() != Height)
            return false;
        if (decoded.PixelFormat() != px24RGB)
            decoded.ConvertTo(px24RGB);
        Out.Assign(&decoded);
        return true;
    }
    const TFormatInfo *info = Info(PixelFormat);
    if (!info || info->Converted == AV_PIX_FMT_NONE)
        return false;
    // Plane layout as V4L2 gives it: one buffer, the chroma planes following the luma plane.
    const uint8_t *planes[4] = {Data, nullptr, nullptr, nullptr};
    int strides[4] = {BytesPerLine, 0, 0, 0};
    size_t needed = size_t(BytesPerLine) * size_t(Height);
    if (PixelFormat == V4L2_PIX_FMT_NV12) {
        planes[1] = Data + needed;
        strides[1] = BytesPerLine;
        needed += size_t(BytesPerLine) * size_t((Height + 1) / 2);
    } else if (PixelFormat == V4L2_PIX_FMT_YUV420) {
        const size_t chroma = size_t(BytesPerLine / 2) * size_t((Height + 1) / 2);
        planes[1] = Data + needed;
        planes[2] = Data + needed + chroma;
        strides[1] = strides[2] = BytesPerLine / 2;
        needed += 2 * chroma;
    }
    if (BytesPerLine <= 0 || Size < needed)
        return false;
    SwsContext *scaler = nullptr;
    const bool ok = PlanesToBitmap(planes, strides, info->Converted, Width, Height, scaler, Out);
    sws_freeContext(scaler);
    return ok;
}

std::vector<TCaptureDevice> ListCaptureDevices() {
    std::vector<TCaptureDevice> devices;
    DIR *d = ::opendir("/dev");
    if (!d)
        return devices;
    while (dirent *e = ::readdir(d)) {
        if (std::strncmp(e->d_name, "video", 5) != 0)
            continue;
        const AnsiString path = AnsiString("/dev/") + e->d_name;
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability cap{};
        if (Xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
            const uint32_t caps = cap.capabilities & V4L2_CAP_DEVICE_CAPS ? cap.device_caps : cap.capabilities;
            if (caps & V4L2_CAP_VIDEO_CAPTURE)
                devices.push_back({path, AnsiString(reinterpret_cast<const char *>(cap.card))});
        }
        ::close(fd);
    }
    ::closedir(d);
    std::sort(devices.begin(), devices.end(),
              [](const TCaptureDevice &A, const TCaptureDevice &B) { return A.Path < B.Path; });
    return devices;
}

std::unique_ptr<TCaptureStream> TCaptureStream::Open(const AnsiString &Path, AnsiString &Error) {
    std::unique_ptr<TCaptureStream> s(new TCaptureStream());
    s->FHandle = ::open(Path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (s->FHandle < 0) {
        Error = "The capture device \"" + Path + "\" cannot be opened.";
        return nullptr;
    }
    const int fd = s->FHandle;
    std::vector<uint32_t> offered;
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (desc.index = 0; desc.index < 256 && Xioctl(fd, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
        TCaptureFormat f;
        f.PixelFormat = desc.pixelformat;
        offered.push_back(desc.pixelformat);
        v4l2_frmsizeenum size{};
        size.pixel_format = desc.pixelformat;
        for (size.index = 0; size.index < 256 && Xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                const int w = int(size.discrete.width), h = int(size.discrete.height);
                if (f.MinWidth == 0 || int64_t(w) * h < int64_t(f.MinWidth) * f.MinHeight)
                    f.MinWidth = w, f.MinHeight = h;
                if (int64_t(w) * h > int64_t(f.MaxWidth) * f.MaxHeight)
                    f.MaxWidth = w, f.MaxHeight = h;
            } else {
                f.MinWidth = int(size.stepwise.min_width);
                f.MinHeight = int(size.stepwise.min_height);
                f.MaxWidth = int(size.stepwise.max_width);
                f.MaxHeight = int(size.stepwise.max_height);
                f.StepWidth = int(size.stepwise.step_width);
                f.StepHeight = int(size.stepwise.step_height);
                break;
            }
        }
        s->FFormats.push_back(f);
    }
    v4l2_input input{};
    for (input.index = 0; input.index < 64 && Xioctl(fd, VIDIOC_ENUMINPUT, &input) == 0; ++input.index) {
        s->FInputs.push_back(AnsiString(reinterpret_cast<const char *>(input.name)));
        s->FStandards |= input.std;
    }
    s->FPixelFormat = ChooseCaptureFormat(offered);
    if (s->FPixelFormat == 0) {
        Error = "The capture device \"" + Path + "\" offers no picture format this program reads.";
        return nullptr;
    }
    if (!s->Start(Error))
        return nullptr;
    return s;
}

bool TCaptureStream::Start(AnsiString &Error) {
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (const TCaptureFormat &f : FFormats)
        if (f.PixelFormat == FPixelFormat) {
            fmt.fmt.pix.width = uint32_t(f.MaxWidth);
            fmt.fmt.pix.height = uint32_t(f.MaxHeight);
        }
    fmt.fmt.pix.pixelformat = FPixelFormat;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (Xioctl(FHandle, VIDIOC_S_FMT, &fmt) < 0 || fmt.fmt.pix.pixelformat != FPixelFormat) {
        Error = "The capture device refused the picture format.";
        return false;
    }
    FWidth = int(fmt.fmt.pix.width);
    FHeight = int(fmt.fmt.pix.height);
    FBytesPerLine = int(fmt.fmt.pix.bytesperline);
    if (FBytesPerLine == 0 && !IsJPEGFormat(FPixelFormat))
        FBytesPerLine = FWidth * (FPixelFormat == V4L2_PIX_FMT_BGR24 || FPixelFormat == V4L2_PIX_FMT_RGB24 ? 3 : 2);
    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(FHandle, VIDIOC_REQBUFS, &req) < 0 || req.count == 0) {
        Error = "The capture device does not stream.";
        return false;
    }
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = i;
        if (Xioctl(FHandle, VIDIOC_QUERYBUF, &b) < 0)
            return false;
        void *p = ::mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, FHandle, b.m.offset);
        if (p == MAP_FAILED)
            return false;
        FBuffers.push_back({p, b.length});
        if (Xioctl(FHandle, VIDIOC_QBUF, &b) < 0)
            return false;
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(FHandle, VIDIOC_STREAMON, &type) < 0) {
        Error = "The capture device does not start.";
        return false;
    }
    FStreaming = true;
    return true;
}

bool TCaptureStream::Grab(TPxBitmap &Out, int TimeoutMs) {
    if (!FStreaming)
        return false;
    pollfd p{FHandle, POLLIN, 0};
    if (::poll(&p, 1, TimeoutMs) <= 0)
        return false;
    v4l2_buffer b{};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(FHandle, VIDIOC_DQBUF, &b) < 0 || b.index >= FBuffers.size())
        return false;
    const Buffer &buf = FBuffers[b.index];
    const bool ok = CapturedFrameToBitmap(FPixelFormat, FWidth, FHeight, FBytesPerLine,
                                          static_cast<const uint8_t *>(buf.Start),
                                          std::min<size_t>(b.bytesused, buf.Length), Out);
    Xioctl(FHandle, VIDIOC_QBUF, &b);
    return ok;
}

TCaptureStream::~TCaptureStream() {
    if (FStreaming) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Xioctl(FHandle, VIDIOC_STREAMOFF, &type);
    }
    for (const Buffer &b : FBuffers)
        ::munmap(b.Start, b.Length);
    if (FHandle >= 0)
        ::close(FHandle);
}
