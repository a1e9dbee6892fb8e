// Owned surfaces, PNG snapshots and small PNG pictures (libpng's simplified writer and reader).
#include "platform/graphics/surface.h"

#include "platform/graphics/pending_fill.h"
#include "platform/graphics/raster.h"

#include "platform/core/exceptions.h"

#include <png.h>

#include <utility>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// A window's surface follows every step of a resize drag: the buffer is reused in place while it
// has room and grows geometrically when it has not, so that a resize costs row moves rather than a
// fresh allocation whose every page faults in.
void TSurface::SetSize(int Width, int Height, uint32_t FillPixel) {
    Width = std::max(0, Width);
    Height = std::max(0, Height);
    const size_t need = size_t(Width) * size_t(Height);
    const int keepRows = std::min(Height, FHeight);
    const int keepCols = std::min(Width, FWidth);
    if (need > FCapacity) {
        FWarmer.Stop(); // the old buffer goes
        const size_t room = std::max(need, FCapacity + FCapacity / 2);
        auto grown = std::make_unique_for_overwrite<uint32_t[]>(room);
        graphics::FillPixels(grown.get(), need, FillPixel);
        for (int y = 0; y < keepRows; ++y)
            std::copy_n(FData + ptrdiff_t(y) * FWidth, keepCols, grown.get() + ptrdiff_t(y) * Width);
        FOwn = std::move(grown);
        FData = FOwn.get();
        FCapacity = room;
    } else if (Width != FWidth) {
        uint32_t *p = FData;
        // Rows move towards the start when they narrow and towards the end when they widen; the
        // order of the moves keeps each source row intact until it is read.
        if (Width < FWidth) {
            for (int y = 1; y < keepRows; ++y)
                std::memmove(p + size_t(y) * size_t(Width), p + size_t(y) * size_t(FWidth),
                             size_t(keepCols) * sizeof(uint32_t));
        } else {
            for (int y = keepRows - 1; y >= 0; --y) {
                std::memmove(p + size_t(y) * size_t(Width), p + size_t(y) * size_t(FWidth),
                             size_t(keepCols) * sizeof(uint32_t));
                graphics::FillPixels(p + size_t(y) * size_t(Width) + keepCols, size_t(Width - keepCols), FillPixel);
            }
        }
    }
    // Rows of the same width stay where they are; only rows below the kept ones are filled.
    if (need <= FCapacity && Height > keepRows)
        graphics::FillPixels(FData + ptrdiff_t(keepRows) * Width, need - size_t(keepRows) * size_t(Width), FillPixel);
    FWidth = Width;
    FHeight = Height;
    // Kept pixels keep their place, so what was pending among them still is.
    if (FPending)
        FPending->ClipTo(TRect{0, 0, Width, Height});
}

void TSurface::SetSizeForRepaint(int Width, int Height, uint32_t FillPixel) {
    Width = std::max(0, Width);
    Height = std::max(0, Height);
    const size_t need = size_t(Width) * size_t(Height);
    if (need > FCapacity) {
        FWarmer.Stop();
        const size_t room = std::max(need, FCapacity + FCapacity / 2);
        FOwn = std::make_unique_for_overwrite<uint32_t[]>(room);
        FData = FOwn.get();
        FCapacity = room;
    }
    FWidth = Width;
    FHeight = Height;
    if (!FPending)
        FPending = std::make_unique<TPendingFill>();
    FPending->Area = TRegion(TRect{0, 0, Width, Height});
    FPending->Pixel = FillPixel;
    FPending->Solids.clear();
    ++FPending->Generation;
}

void TSurface::TakeSolids() {
    if (!FPending)
        FPending = std::make_unique<TPendingFill>();
    FPending->TakesSolids = true;
}

void TPendingFill::AddSolid(const TRegion &R, uint32_t SolidPixel) {
    if (R.Empty())
        return;
    TRegion::Combine(Area, Area, R, RGN_DIFF);
    bool merged = false;
    for (auto it = Solids.begin(); it != Solids.end();) {
        if (it->Pixel == SolidPixel) {
            TRegion::Combine(it->Area, it->Area, R, RGN_OR);
            merged = true;
        } else {
            TRegion::Combine(it->Area, it->Area, R, RGN_DIFF);
        }
        it = it->Area.Empty() ? Solids.erase(it) : it + 1;
    }
    if (!merged)
        Solids.push_back({R, SolidPixel});
    ++Generation;
}

void TPendingFill::ClipTo(const TRect &Bounds) {
    if (!Area.Empty())
        TRegion::Combine(Area, Area, Bounds, RGN_AND);
    for (auto it = Solids.begin(); it != Solids.end();) {
        TRegion::Combine(it->Area, it->Area, Bounds, RGN_AND);
        it = it->Area.Empty() ? Solids.erase(it) : it + 1;
    }
}

void TSurface::Settle() { SettlePending(View(), nullptr); }

namespace {

// Takes the part of Area inside Clip (all of it when Clip is null) out of Area and gives those pixels
// Pixel, except the ones inside Covered.
void SettleArea(const TSurfaceView &View, TRegion &Area, uint32_t Pixel, const TRegion *Clip, const TRect *Covered) {
    if (Area.Empty())
        return;
    TRegion todo;
    if (Clip) {
        TRegion::Combine(todo, Area, *Clip, RGN_AND);
        if (todo.Empty())
            return;
        TRegion::Combine(Area, Area, todo, RGN_DIFF);
    } else {
        todo = std::move(Area);
        Area = TRegion();
    }
    if (Covered)
        TRegion::Combine(todo, todo, *Covered, RGN_DIFF);
    if (todo.Empty())
        return;
    // As a fill of the area would: a window-sized one goes past the caches.
    graphics::TPaint paint;
    paint.Pixel = Pixel;
    graphics::TRaster(View, todo).Rect(todo.BoundingBox(), paint);
}

} // namespace

void SettlePending(const TSurfaceView &View, const TRegion *Clip, const TRect *Covered) {
    TPendingFill *pending = View.Pending;
    if (!pending || pending->Empty())
        return;
    SettleArea(View, pending->Area, pending->Pixel, Clip, Covered);
    for (auto &solid : pending->Solids)
        SettleArea(View, solid.Area, solid.Pixel, Clip, Covered);
    std::erase_if(pending->Solids, [](const TPendingFill::TSolid &S) { return S.Area.Empty(); });
}

TSurface::TSurface() = default;

TSurface::TSurface(int Width, int Height, uint32_t Fill) { SetSize(Width, Height, Fill); }

TSurface::~TSurface() { FWarmer.Stop(); }

void TSurface::Own(size_t Capacity) {
    FWarmer.Stop();
    auto own = std::make_unique_for_overwrite<uint32_t[]>(std::max<size_t>(Capacity, 1));
    std::copy_n(FData, Count(), own.get());
    FOwn = std::move(own);
    FData = FOwn.get();
    FCapacity = Capacity;
}

TSurface::TSurface(const TSurface &Other) : FWidth(Other.FWidth), FHeight(Other.FHeight) {
    FOwn = std::make_unique_for_overwrite<uint32_t[]>(std::max<size_t>(Count(), 1));
    std::copy_n(Other.FData, Count(), FOwn.get());
    FData = FOwn.get();
    FCapacity = Count();
    if (Other.FPending) {
        FPending = std::make_unique<TPendingFill>(*Other.FPending);
        Settle();
    }
}

TSurface::TSurface(TSurface &&Other) noexcept : FWidth(Other.FWidth), FHeight(Other.FHeight) {
    Other.FWarmer.Stop();
    FOwn = std::move(Other.FOwn);
    FData = std::exchange(Other.FData, nullptr);
    FCapacity = std::exchange(Other.FCapacity, 0);
    FPending = std::move(Other.FPending);
    Other.FWidth = Other.FHeight = 0;
}

TSurface &TSurface::operator=(const TSurface &Other) {
    if (this != &Other)
        *this = TSurface(Other);
    return *this;
}

TSurface &TSurface::operator=(TSurface &&Other) noexcept {
    if (this != &Other) {
        FWarmer.Stop();
        Other.FWarmer.Stop();
        FWidth = std::exchange(Other.FWidth, 0);
        FHeight = std::exchange(Other.FHeight, 0);
        FOwn = std::move(Other.FOwn);
        FData = std::exchange(Other.FData, nullptr);
        FCapacity = std::exchange(Other.FCapacity, 0);
        FPending = std::move(Other.FPending);
    }
    return *this;
}

void TSurface::Reserve(int Width, int Height) {
    const size_t need = size_t(std::max(0, Width)) * size_t(std::max(0, Height));
    if (need > FCapacity)
        Own(need);
}

void TSurface::WarmReserve() {
    if (FOwn && FCapacity > Count())
        FWarmer.Start(FData, FCapacity * sizeof(uint32_t), TWarmMemory::Private);
}

void TSurface::Fill(uint32_t Pixel) {
    graphics::FillPixels(FData, Count(), Pixel);
    if (FPending) {
        FPending->Area = TRegion();
        FPending->Solids.clear();
    }
}

void TSurface::Borrow(uint32_t *Memory, size_t Capacity) {
    if (Memory == FData || Capacity < Count())
        return;
    FWarmer.Stop();
    std::copy_n(FData, Count(), Memory);
    FOwn.reset();
    FData = Memory;
    FCapacity = Capacity;
}

void TSurface::Reclaim(const uint32_t *Memory) {
    if (Borrowed() && FData == Memory)
        Own(FCapacity);
}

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

bool LoadSurfaceFromPng(const AnsiString &FileName, TSurface &Out, int MaxSide) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, FileName.c_str()))
        return false;
    // The header's size is checked before anything is allocated for the pixels.
    if (image.width == 0 || image.height == 0 || image.width > png_uint_32(MaxSide) ||
        image.height > png_uint_32(MaxSide)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA; // native $AARRGGBB on a little-endian machine
    std::vector<uint32_t> pixels(size_t(image.width) * size_t(image.height));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    Out.SetSize(int(image.width), int(image.height));
    std::copy(pixels.begin(), pixels.end(), Out.Pixels());
    return true;
}
