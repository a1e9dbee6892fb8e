// Owned surfaces and PNG snapshots (libpng's simplified writer).
#include "platform/graphics/surface.h"

#include "platform/core/exceptions.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

void TSurface::SetSize(int Width, int Height, uint32_t FillPixel) {
    Width = std::max(0, Width);
    Height = std::max(0, Height);
    std::vector<uint32_t> grown(size_t(Width) * size_t(Height), FillPixel);
    for (int y = 0; y < std::min(Height, FHeight); ++y)
        std::copy_n(FPixels.begin() + ptrdiff_t(y) * FWidth, std::min(Width, FWidth),
                    grown.begin() + ptrdiff_t(y) * Width);
    FPixels = std::move(grown);
    FWidth = Width;
    FHeight = Height;
}

void TSurface::Fill(uint32_t Pixel) { std::fill(FPixels.begin(), FPixels.end(), Pixel); }

void SaveSurfaceToPng(const AnsiString &FileName, const TSurfaceView &Surface, TPngAlpha Alpha) {
    if (Surface.IsEmpty())
        throw Exception("Cannot save an empty image to " + FileName);
    const int channels = Alpha == TPngAlpha::Keep ? 4 : 3;
    std::vector<uint8_t> rgb(size_t(Surface.Width) * size_t(Surface.Height) * size_t(channels));
    uint8_t *out = rgb.data();
    for (int y = 0; y < Surface.Height; ++y) {
        const uint32_t *row = Surface.Row(y);
        for (int x = 0; x < Surface.Width; ++x) {
            uint32_t p = row[x];
            *out++ = uint8_t(p >> 16);
            *out++ = uint8_t(p >> 8);
            *out++ = uint8_t(p);
            if (channels == 4)
                *out++ = uint8_t(p >> 24);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(Surface.Width);
    image.height = png_uint_32(Surface.Height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Written beside the target and renamed over it, so a failed write keeps the old file.
    const AnsiString temp = FileName + ".tmp" + std::to_string(getpid());
    if (!png_image_write_to_file(&image, temp.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::remove(temp.c_str());
        throw Exception("Cannot write " + FileName + ": " + image.message);
    }
    if (std::rename(temp.c_str(), FileName.c_str()) != 0) {
        std::remove(temp.c_str());
        throw Exception("Cannot write " + FileName);
    }
}
