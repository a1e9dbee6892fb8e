// 32-bit pixel surfaces. A pixel is a uint32_t $AARRGGBB in native byte order (blue first in memory).
// TSurfaceView borrows any such buffer (a window's screen area, a bitmap's rows, a display texture);
// the stride may be negative, which is how bottom-up bitmap rows are drawn in place.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/page_warmer.h"
#include "platform/graphics/types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct TPendingFill;

struct TSurfaceView {
    uint32_t *Pixels = nullptr; // first pixel of the top row
    int Width = 0;
    int Height = 0;
    ptrdiff_t Stride = 0; // pixels from one row to the next (negative for bottom-up storage)
    TPendingFill *Pending = nullptr; // of the surface this view shows whole, when it has one

    bool IsEmpty() const { return Pixels == nullptr || Width <= 0 || Height <= 0; }
    uint32_t *Row(int y) const { return Pixels + ptrdiff_t(y) * Stride; }
    TRect Bounds() const { return {0, 0, Width, Height}; }
};

// An owning top-down 32-bit buffer. Its rows may also live in memory lent by someone else (a
// display's shared image), which the surface then never frees.
class TSurface {
  public:
    TSurface();
    TSurface(int Width, int Height, uint32_t Fill = 0xFF000000u);
    // The warming of a reserve stays with the buffer it warms: it ends before that buffer is handed
    // on or freed. A copy owns its pixels.
    TSurface(const TSurface &Other);
    TSurface(TSurface &&Other) noexcept;
    TSurface &operator=(const TSurface &Other);
    TSurface &operator=(TSurface &&Other) noexcept;
    ~TSurface();

    // Resizes, keeping the overlapping content; new pixels get Fill.
    void SetSize(int Width, int Height, uint32_t Fill = 0xFF000000u);
    // Resizes for a repaint of every pixel: nothing is kept or filled now; each pixel takes Fill
    // when it is first drawn on or read without having been painted (see pending_fill.h).
    void SetSizeForRepaint(int Width, int Height, uint32_t Fill);
    // Gives every pending pixel its fill.
    void Settle();
    // Large one-colour fills are kept pending (see TPendingFill::Solids): for a window's surface,
    // whose display shows them without the pixels.
    void TakeSolids();
    // Room for Width x Height pixels without a new buffer; memory the pixels never reach is not
    // touched.
    void Reserve(int Width, int Height);
    // Brings the whole room into memory from a thread while the surface is in use, so that growing
    // into it later touches no new page; WaitForReserve waits for that thread.
    void WarmReserve();
    void WaitForReserve() { FWarmer.Wait(); }
    void Fill(uint32_t Pixel);
    // Moves the pixels into Memory (room for Capacity pixels, at least the current ones) and keeps
    // them there until a size needs more room or Reclaim is called; the lender frees Memory only
    // after Reclaim.
    void Borrow(uint32_t *Memory, size_t Capacity);
    // Back into a buffer of the surface's own, when the pixels live in Memory.
    void Reclaim(const uint32_t *Memory);
    bool Borrowed() const { return FData && !FOwn; }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    uint32_t *Pixels() { return FData; }
    const uint32_t *Pixels() const { return FData; }
    uint32_t Pixel(int x, int y) const { return FData[size_t(y) * size_t(FWidth) + size_t(x)]; }
    TSurfaceView View() { return {FData, FWidth, FHeight, FWidth, FPending.get()}; }

  private:
    size_t Count() const { return size_t(FWidth) * size_t(FHeight); }
    // A buffer of our own with room for Capacity pixels, holding the current ones.
    void Own(size_t Capacity);
    int FWidth = 0;
    int FHeight = 0;
    std::unique_ptr<uint32_t[]> FOwn; // null while the rows live in lent memory
    uint32_t *FData = nullptr;
    size_t FCapacity = 0; // pixels
    std::unique_ptr<TPendingFill> FPending; // made by the first SetSizeForRepaint
    TPageWarmer FWarmer;
};

enum class TPngAlpha { Opaque, Keep };

// Writes the surface as an 8-bit RGB (or RGBA with TPngAlpha::Keep) PNG file, through a temporary
// name renamed over the target. Raises Exception naming the file on failure.
void SaveSurfaceToPng(const AnsiString &FileName, const TSurfaceView &Surface, TPngAlpha Alpha = TPngAlpha::Opaque);
// Reads a PNG file into Out as $AARRGGBB pixels with straight alpha. False (Out untouched) for a
// file that cannot be read, is not a PNG, or is wider or taller than MaxSide pixels.
bool LoadSurfaceFromPng(const AnsiString &FileName, TSurface &Out, int MaxSide = 4096);
