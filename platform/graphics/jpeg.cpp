// JPEG pictures on libjpeg. libjpeg reports errors through a longjmp; each decode and encode runs
// in one function whose locals are plain data, and the error text becomes our exception after the
// jump, so no C++ object is skipped over.
#include "platform/graphics/jpeg.h"

#include "platform/core/streams.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/stream_bytes.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

struct TJpegError {
    jpeg_error_mgr Manager;
    jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto *err = reinterpret_cast<TJpegError *>(info->err);
    err->Manager.format_message(info, err->Message);
    longjmp(err->Jump, 1);
}

// Pictures up to this many pixels; more is a corrupt or hostile header.
constexpr uint64_t MaxPixels = uint64_t(1) << 28;

struct TDecoded {
    int Width = 0, Height = 0;
    bool Progressive = false;
    bool Gray = false;
};

// Reads the header only (Pixels null) or the whole picture into 24-bit BGR rows, top row first.
bool Decode(const uint8_t *data, size_t size, int scaleDenom, bool gray, TDecoded &out, std::vector<uint8_t> *pixels,
            char *message) {
    jpeg_decompress_struct info;
    TJpegError err;
    info.err = jpeg_std_error(&err.Manager);
    err.Manager.error_exit = OnError;
    err.Message[0] = 0;
    if (setjmp(err.Jump)) {
        std::strncpy(message, err.Message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    out.Progressive = jpeg_has_multiple_scans(&info);
    out.Gray = info.jpeg_color_space == JCS_GRAYSCALE;
    info.scale_num = 1;
    info.scale_denom = unsigned(scaleDenom);
    info.out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    out.Width = int(info.output_width);
    out.Height = int(info.output_height);
    if (uint64_t(out.Width) * uint64_t(out.Height) > MaxPixels || out.Width == 0 || out.Height == 0) {
        std::snprintf(message, JMSG_LENGTH_MAX, "JPEG image too large");
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    pixels->assign(size_t(out.Width) * size_t(out.Height) * 3, 0);
    jpeg_start_decompress(&info);
    std::vector<uint8_t> line(size_t(out.Width) * size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = line.data();
        const size_t y = info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
        uint8_t *dst = pixels->data() + y * size_t(out.Width) * 3;
        for (int x = 0; x < out.Width; ++x) {
            const uint8_t *s = line.data() + size_t(x) * size_t(info.output_components);
            dst[3 * x] = info.output_components == 1 ? s[0] : s[2];
            dst[3 * x + 1] = info.output_components == 1 ? s[0] : s[1];
            dst[3 * x + 2] = s[0];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool Encode(const std::vector<uint8_t> &bgr, int width, int height, int quality, bool progressive, bool gray,
            std::vector<uint8_t> &out, char *message) {
    jpeg_compress_struct info;
    TJpegError err;
    info.err = jpeg_std_error(&err.Manager);
    err.Manager.error_exit = OnError;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.Jump)) {
        std::strncpy(message, err.Message, JMSG_LENGTH_MAX);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (gray)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> line(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        const uint8_t *src = bgr.data() + size_t(info.next_scanline) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            line[3 * x] = src[3 * x + 2];
            line[3 * x + 1] = src[3 * x + 1];
            line[3 * x + 2] = src[3 * x];
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

int ScaleDenominator(TJPEGScale s) { return s == jsHalf ? 2 : s == jsQuarter ? 4 : s == jsEighth ? 8 : 1; }

} // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

bool TJPEGImage::Empty() const { return FData.empty() && !FBitmap; }
int TJPEGImage::Width() const { return FBitmap ? FBitmap->Width() : FWidth; }
int TJPEGImage::Height() const { return FBitmap ? FBitmap->Height() : FHeight; }

void TJPEGImage::SetCompressionQuality(int Value) { FQuality = std::clamp(Value, 1, 100); }

void TJPEGImage::SetGrayscale(bool Value) {
    if (Value == FGrayscale)
        return;
    FGrayscale = Value;
    if (!FData.empty())
        FBitmap.reset();
    Changed();
}

void TJPEGImage::SetScale(TJPEGScale Value) {
    if (Value == FScale)
        return;
    FScale = Value;
    if (!FData.empty()) {
        FBitmap.reset();
        ReadHeader();
    }
    Changed();
}

void TJPEGImage::ReadHeader() {
    TDecoded d;
    char message[JMSG_LENGTH_MAX] = {};
    if (!Decode(FData.data(), FData.size(), ScaleDenominator(FScale), FGrayscale, d, nullptr, message))
        throw EJPEG(AnsiString("JPEG error: ") + message);
    FWidth = d.Width;
    FHeight = d.Height;
    FProgressive = d.Progressive;
}

void TJPEGImage::LoadFromBytes(const uint8_t *Data, size_t Size) {
    std::vector<uint8_t> data(Data, Data + Size);
    std::swap(FData, data);
    try {
        ReadHeader();
    } catch (...) {
        std::swap(FData, data);
        throw;
    }
    FBitmap.reset();
    Changed();
}

TBitmap *TJPEGImage::Bitmap() {
    if (FBitmap || FData.empty()) {
        if (!FBitmap)
            FBitmap = std::make_unique<TBitmap>(0, 0, pf24bit);
        return FBitmap.get();
    }
    TDecoded d;
    std::vector<uint8_t> pixels;
    char message[JMSG_LENGTH_MAX] = {};
    if (!Decode(FData.data(), FData.size(), ScaleDenominator(FScale), FGrayscale, d, &pixels, message))
        throw EJPEG(AnsiString("JPEG error: ") + message);
    auto bmp = std::make_unique<TBitmap>(d.Width, d.Height, pf24bit);
    for (int y = 0; y < d.Height; ++y)
        std::memcpy(bmp->ScanLine(y), pixels.data() + size_t(y) * size_t(d.Width) * 3, size_t(d.Width) * 3);
    FBitmap = std::move(bmp);
    return FBitmap.get();
}

void TJPEGImage::Compress() {
    if (!FBitmap || FBitmap->Empty())
        return;
    TBitmap work;
    work.Assign(FBitmap.get());
    work.SetPixelFormat(pf24bit);
    const int w = work.Width(), h = work.Height();
    std::vector<uint8_t> bgr(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        std::memcpy(bgr.data() + size_t(y) * size_t(w) * 3, work.ScanLine(y), size_t(w) * 3);
    std::vector<uint8_t> out;
    char message[JMSG_LENGTH_MAX] = {};
    if (!Encode(bgr, w, h, FQuality, FProgressiveEncoding, FGrayscale, out, message))
        throw EJPEG(AnsiString("JPEG error: ") + message);
    FData = std::move(out);
    FWidth = w;
    FHeight = h;
    FProgressive = FProgressiveEncoding;
}

void TJPEGImage::JPEGNeeded() {
    if (FData.empty())
        Compress();
}

std::vector<uint8_t> TJPEGImage::SaveToBytes() {
    JPEGNeeded();
    return FData;
}

void TJPEGImage::Assign(const TPersistent *Source) {
    if (auto j = dynamic_cast<const TJPEGImage *>(Source)) {
        if (j == this)
            return;
        FData = j->FData;
        FWidth = j->FWidth;
        FHeight = j->FHeight;
        FQuality = j->FQuality;
        FProgressive = j->FProgressive;
        FProgressiveEncoding = j->FProgressiveEncoding;
        FGrayscale = j->FGrayscale;
        FScale = j->FScale;
        FBitmap.reset();
        if (j->FBitmap && j->FData.empty()) {
            FBitmap = std::make_unique<TBitmap>();
            FBitmap->Assign(j->FBitmap.get());
        }
        Changed();
        return;
    }
    if (auto b = dynamic_cast<const TBitmap *>(Source)) {
        // Kept as pixels; compressed when saved.
        FData.clear();
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->Assign(b);
        FWidth = b->Width();
        FHeight = b->Height();
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent *Dest) const {
    if (auto b = dynamic_cast<TBitmap *>(Dest)) {
        b->Assign(const_cast<TJPEGImage *>(this)->Bitmap());
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TJPEGImage::Draw(TCanvas *ACanvas, const TRect &R) {
    if (ACanvas && !Empty())
        Bitmap()->Draw(ACanvas, R);
}

void TJPEGImage::LoadFromStream(TStream *Stream) {
    auto data = graphics::ReadRest(Stream, uint64_t(1) << 30, "JPEG error: file too large");
    LoadFromBytes(data.data(), data.size());
}

void TJPEGImage::SaveToStream(TStream *Stream) {
    graphics::WriteAll(Stream, SaveToBytes(), "JPEG error: cannot write the picture");
}
