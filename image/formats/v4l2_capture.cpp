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
#include <climits>
#include <cstdint>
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
    int Bits;                  // per pixel; compressed formats count as their decoded 24 bits
};

const TFormatInfo Formats[] = {
    {V4L2_PIX_FMT_BGR24, "RGB24", AV_PIX_FMT_BGR24, 1, 24},
    {V4L2_PIX_FMT_RGB24, "", AV_PIX_FMT_RGB24, 2, 24},
    {V4L2_PIX_FMT_YUYV, "YUY2", AV_PIX_FMT_YUYV422, 3, 16},
    {V4L2_PIX_FMT_UYVY, "UYVY", AV_PIX_FMT_UYVY422, 4, 16},
    {V4L2_PIX_FMT_YVYU, "YVYU", AV_PIX_FMT_YVYU422, 5, 16},
    {V4L2_PIX_FMT_NV12, "", AV_PIX_FMT_NV12, 6, 12},
    {V4L2_PIX_FMT_YUV420, "IYUV", AV_PIX_FMT_YUV420P, 7, 12},
    {V4L2_PIX_FMT_RGB565, "RGB565", AV_PIX_FMT_RGB565LE, 8, 16},
    {V4L2_PIX_FMT_RGB555, "RGB555", AV_PIX_FMT_RGB555LE, 9, 16},
    {V4L2_PIX_FMT_XBGR32, "RGB32", AV_PIX_FMT_BGR0, 10, 32},
    {V4L2_PIX_FMT_BGR32, "RGB32", AV_PIX_FMT_BGR0, 11, 32},
    {V4L2_PIX_FMT_GREY, "", AV_PIX_FMT_GRAY8, 12, 8},
    {V4L2_PIX_FMT_MJPEG, "MJPG", AV_PIX_FMT_NONE, 13, 24},
    {V4L2_PIX_FMT_JPEG, "", AV_PIX_FMT_NONE, 14, 24},
    {V4L2_PIX_FMT_YVU420, "YV12", AV_PIX_FMT_NONE, 0, 12},
    {V4L2_PIX_FMT_Y41P, "Y41P", AV_PIX_FMT_NONE, 0, 12},
    {V4L2_PIX_FMT_YVU410, "YVU9", AV_PIX_FMT_NONE, 0, 9},
    {V4L2_PIX_FMT_ABGR32, "ARGB32", AV_PIX_FMT_NONE, 0, 32},
    {V4L2_PIX_FMT_ARGB555, "ARGB1555", AV_PIX_FMT_NONE, 0, 16},
    {V4L2_PIX_FMT_ARGB444, "ARGB4444", AV_PIX_FMT_NONE, 0, 16},
    {V4L2_PIX_FMT_AYUV32, "AYUV", AV_PIX_FMT_NONE, 0, 32},
    {V4L2_PIX_FMT_DV, "DVSD", AV_PIX_FMT_NONE, 0, 24},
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

// The bit rate of the format at its largest size and the shortest frame interval the device offers there.
int FastestBitRate(TV4L2Device &Device, const TCaptureFormat &F) {
    v4l2_frmivalenum iv{};
    iv.pixel_format = F.PixelFormat;
    iv.width = uint32_t(F.MaxWidth);
    iv.height = uint32_t(F.MaxHeight);
    uint32_t num = 0, den = 0;
    for (iv.index = 0; iv.index < 256 && Device.Ioctl(VIDIOC_ENUM_FRAMEINTERVALS, &iv) == 0; ++iv.index) {
        const v4l2_fract t = iv.type == V4L2_FRMIVAL_TYPE_DISCRETE ? iv.discrete : iv.stepwise.min;
        if (t.numerator && t.denominator && (num == 0 || uint64_t(t.numerator) * den < uint64_t(num) * t.denominator))
            num = t.numerator, den = t.denominator;
        if (iv.type != V4L2_FRMIVAL_TYPE_DISCRETE)
            break;
    }
    return CaptureBitRate(F.PixelFormat, F.MaxWidth, F.MaxHeight, num, den);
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

int CaptureBitRate(uint32_t PixelFormat, int Width, int Height, uint32_t IntervalNum, uint32_t IntervalDen) {
    const TFormatInfo *f = Info(PixelFormat);
    if (!f || Width <= 0 || Height <= 0 || IntervalNum == 0 || IntervalDen == 0)
        return 0;
    const uint64_t bits = uint64_t(Width) * uint64_t(Height) * uint64_t(f->Bits) * IntervalDen / IntervalNum;
    return int(std::min<uint64_t>(bits, INT32_MAX));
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

namespace {

class TV4L2Node : public TV4L2Device {
  public:
    explicit TV4L2Node(int Fd) : FFd(Fd) {}
    ~TV4L2Node() override { ::close(FFd); }
    int Ioctl(unsigned long Request, void *Arg) override { return Xioctl(FFd, Request, Arg); }
    void *Map(size_t Length, int64_t Offset) override {
        void *p = ::mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_SHARED, FFd, off_t(Offset));
        return p == MAP_FAILED ? nullptr : p;
    }
    void Unmap(void *Start, size_t Length) override { ::munmap(Start, Length); }
    int Wait(int TimeoutMs) override {
        pollfd p{FFd, POLLIN, 0};
        const int ready = ::poll(&p, 1, TimeoutMs);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return 0;
        return ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) ? -1 : 1;
    }

  private:
    int FFd;
};

} // namespace

std::unique_ptr<TV4L2Device> OpenV4L2Device(const AnsiString &Path) {
    const int fd = ::open(Path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TV4L2Node>(fd);
}

std::unique_ptr<TCaptureStream> TCaptureStream::Open(const AnsiString &Path, AnsiString &Error) {
    std::unique_ptr<TV4L2Device> device = OpenV4L2Device(Path);
    if (!device) {
        Error = "The capture device \"" + Path + "\" cannot be opened.";
        return nullptr;
    }
    return Open(std::move(device), Path, Error);
}

std::unique_ptr<TCaptureStream> TCaptureStream::Open(std::unique_ptr<TV4L2Device> Device, const AnsiString &Name,
                                                     AnsiString &Error) {
    std::unique_ptr<TCaptureStream> s(new TCaptureStream());
    s->FDevice = std::move(Device);
    TV4L2Device &device = *s->FDevice;
    std::vector<uint32_t> offered;
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (desc.index = 0; desc.index < 256 && device.Ioctl(VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
        TCaptureFormat f;
        f.PixelFormat = desc.pixelformat;
        offered.push_back(desc.pixelformat);
        v4l2_frmsizeenum size{};
        size.pixel_format = desc.pixelformat;
        for (size.index = 0; size.index < 256 && device.Ioctl(VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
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
        f.BitRate = FastestBitRate(device, f);
        s->FFormats.push_back(f);
    }
    v4l2_input input{};
    for (input.index = 0; input.index < 64 && device.Ioctl(VIDIOC_ENUMINPUT, &input) == 0; ++input.index) {
        s->FInputs.push_back(AnsiString(reinterpret_cast<const char *>(input.name)));
        s->FStandards |= input.std;
    }
    s->FPixelFormat = ChooseCaptureFormat(offered);
    if (s->FPixelFormat == 0) {
        Error = "The capture device \"" + Name + "\" offers no picture format this program reads.";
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
    if (FDevice->Ioctl(VIDIOC_S_FMT, &fmt) < 0 || fmt.fmt.pix.pixelformat != FPixelFormat) {
        Error = "The capture device refused the picture format.";
        return false;
    }
    FWidth = int(fmt.fmt.pix.width);
    FHeight = int(fmt.fmt.pix.height);
    FBytesPerLine = int(fmt.fmt.pix.bytesperline);
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (FDevice->Ioctl(VIDIOC_G_PARM, &parm) == 0 && parm.parm.capture.timeperframe.denominator)
        FFrameTime = int64_t(parm.parm.capture.timeperframe.numerator) * 10'000'000 /
                     parm.parm.capture.timeperframe.denominator;
    if (FBytesPerLine == 0 && !IsJPEGFormat(FPixelFormat))
        FBytesPerLine = FWidth * (FPixelFormat == V4L2_PIX_FMT_BGR24 || FPixelFormat == V4L2_PIX_FMT_RGB24 ? 3 : 2);
    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (FDevice->Ioctl(VIDIOC_REQBUFS, &req) < 0 || req.count == 0) {
        Error = "The capture device does not stream.";
        return false;
    }
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = i;
        if (FDevice->Ioctl(VIDIOC_QUERYBUF, &b) < 0)
            return false;
        void *p = FDevice->Map(b.length, b.m.offset);
        if (!p)
            return false;
        FBuffers.push_back({p, b.length});
        if (FDevice->Ioctl(VIDIOC_QBUF, &b) < 0)
            return false;
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (FDevice->Ioctl(VIDIOC_STREAMON, &type) < 0) {
        Error = "The capture device does not start.";
        return false;
    }
    FStreaming = true;
    return true;
}

int TCaptureStream::Next(TPxBitmap &Out, int TimeoutMs) {
    if (!FStreaming)
        return -1;
    const int ready = FDevice->Wait(TimeoutMs);
    if (ready <= 0)
        return ready; // nothing yet, or the device went away
    v4l2_buffer b{};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    if (FDevice->Ioctl(VIDIOC_DQBUF, &b) < 0)
        return errno == EAGAIN ? 0 : -1;
    if (b.index >= FBuffers.size())
        return -1;
    const Buffer &buf = FBuffers[b.index];
    const bool ok = CapturedFrameToBitmap(FPixelFormat, FWidth, FHeight, FBytesPerLine,
                                          static_cast<const uint8_t *>(buf.Start),
                                          std::min<size_t>(b.bytesused, buf.Length), Out);
    FDevice->Ioctl(VIDIOC_QBUF, &b);
    return ok ? 1 : 0; // a frame that does not convert is skipped
}

TCaptureStream::~TCaptureStream() {
    if (FStreaming) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        FDevice->Ioctl(VIDIOC_STREAMOFF, &type);
    }
    for (const Buffer &b : FBuffers)
        FDevice->Unmap(b.Start, b.Length);
}
