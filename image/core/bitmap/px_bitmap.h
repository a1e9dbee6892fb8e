// TPxBitmap: the image buffer of the image library. It holds a width, a height, one of eight pixel
// formats, rows padded to 32 bits, a 256-entry palette for indexed pictures and an optional 8-bit
// alpha channel, and keeps its rows in one of three places:
//   pxMemory  - one 32-byte aligned block, rows bottom-up;
//   pxFile    - a temporary file (TPxFileBuffer), rows top-down, one row in memory at a time;
//   pxTBitmap - a class-library TBitmap, its own rows.
// A picture larger than the memory threshold (half the free physical memory unless
// DefaultMemoryThreshold says otherwise) moves to the file by itself, a smaller one to memory.
// Every pixel access goes through ScanLine, which returns the address of a row wherever it lives;
// at pxFile the address returned is valid only until the next ScanLine call on the same bitmap.
//
// Sizes are checked against the image limits (util/image_limits.h) before anything is allocated.
#pragma once

#include "image/core/bitmap/file_buffer.h"
#include "image/core/util/pixel_helpers.h"
#include "platform/core/object.h"
#include "platform/graphics/page_warmer.h"

#include <cstdint>
#include <memory>
#include <mutex>

class TBitmap;
class TCanvas;
class TPxMask;
class TPxDibbitmap;

enum TPxPixelFormat : uint8_t { pxNone = 0, px1g, px8p, px8g, px16g, px24RGB, px32f, pxCMYK, pxRGB48 };
enum TPxLocation : uint8_t { pxMemory = 0, pxFile = 1, pxTBitmap = 2 };

// Bits per pixel of a format: 0, 1, 8, 8, 16, 24, 32, 32, 48.
int PxFormatBits(TPxPixelFormat Format);
// The name used in messages ("px24RGB").
const char *PxFormatName(TPxPixelFormat Format);

// -1: no threshold imposed, every new bitmap takes half the available physical memory.
extern int64_t DefaultMemoryThreshold;
// The library-wide lock of the code that hands bitmaps between threads.
extern std::recursive_mutex PxGlobalLock;

// The abstract image buffer shared by TPxBitmap and TPxDibbitmap.
class TPxBaseBitmap : public TObject {
  public:
    // Whether a row view at pxFile is filled from the file (read) and written back (write).
    TPxAccess RowAccess = pxaReadWrite;

    virtual void *ScanLine(int Row) = 0;
    virtual int BitCount() = 0;
    virtual int Height() = 0;
    virtual int Width() = 0;
    virtual TPxPixelFormat PixelFormat() = 0;
    virtual int RowLength() = 0;
    virtual void Allocate(int Width, int Height, TPxPixelFormat Format) = 0;
    virtual void Assign(TObject *Source) = 0;
};

// Sets RowAccess for a scope and restores it afterwards.
class TPxRowAccessScope {
  public:
    TPxRowAccessScope(TPxBaseBitmap &Bitmap, TPxAccess Access) : FBitmap(Bitmap), FOld(Bitmap.RowAccess) {
        Bitmap.RowAccess = Access;
    }
    ~TPxRowAccessScope() { FBitmap.RowAccess = FOld; }
    TPxRowAccessScope(const TPxRowAccessScope &) = delete;
    TPxRowAccessScope &operator=(const TPxRowAccessScope &) = delete;

  private:
    TPxBaseBitmap &FBitmap;
    TPxAccess FOld;
};

class TPxBitmap : public TPxBaseBitmap {
  public:
    TPxBitmap();
    ~TPxBitmap() override;
    // An alpha channel: px8g, every byte 255, opaque. pxTBitmap becomes pxMemory.
    static std::unique_ptr<TPxBitmap> CreateAlpha(int Width, int Height, TPxLocation Location);

    // --- the eight base operations ---
    void *ScanLine(int Row) override;
    int BitCount() override;
    int Height() override;
    int Width() override;
    TPxPixelFormat PixelFormat() override;
    int RowLength() override;
    // Discards the image and allocates a new one (contents undefined). A negative or oversized
    // request raises EPxImageLimit and leaves the old image; a side of 0 gives an empty bitmap.
    void Allocate(int Width, int Height, TPxPixelFormat Format) override;
    // Copies a TPxBitmap (size, format, pixels, palette, alpha channel) or a TBitmap.
    void Assign(TObject *Source) override;

    // --- storage ---
    void ReleaseImage(bool WithAlpha);
    bool IsEmpty();
    void SetPixelFormat(TPxPixelFormat Format);
    TPxLocation Location() const { return FLocation; }
    void SetLocation(TPxLocation Location);
    TBitmap *AsTBitmap();
    TCanvas *Canvas();
    TPxBitmap *AlphaChannel();
    bool HasAlphaChannel() const { return FAlpha != nullptr; }
    void RemoveAlphaChannel();
    void MoveContentTo(TPxBitmap &Destination);
    void WrapTBitmap(TBitmap *Bitmap, bool Release);
    void WrapMemory(void *Data, int Width, int Height, TPxPixelFormat Format, bool Release);
    void AssignImage(TPxBitmap &Source);
    // Leaves Value unchanged for an index outside the palette.
    void GetPaletteColor(int Index, TRGB &Value) const;
    // Packed: blue in the low byte, red in the third.
    void SetPaletteColor(int Index, uint32_t Value);
    void UpdateTBitmapPalette();
    void UnmapAllRows();
    void SyncFromTBitmap();

    // --- conversion ---
    void ConvertTo(TPxPixelFormat Format);

    // --- editing and exchange ---
    void SetWidth(int NewWidth);
    void SetHeight(int NewHeight);
    void Resize(int NewWidth, int NewHeight, double FillValue, double AlphaFillValue, int HorizAlign, int VertAlign);
    void MoveRect(int X1, int Y1, int X2, int Y2, int DestX, int DestY, double FillValue);
    void CopyRectInto(TPxBitmap &Destination, int SourceX, int SourceY, int DestX, int DestY, int W, int H);
    void CopyAlphaRectInto(TPxBitmap &Destination, int SourceX, int SourceY, int DestX, int DestY, int W, int H);
    void Fill(double Value);
    void FillRect(int X1, int Y1, int X2, int Y2, double Value);
    uint8_t GetByte(int X, int Y);
    void SetByte(int X, int Y, uint8_t Value);
    uint8_t GetAlpha(int X, int Y);
    void SetAlpha(int X, int Y, uint8_t Value);
    TRGB GetPixelRGB(int X, int Y);
    void LoadFromTBitmap(TBitmap *Bitmap);
    void LoadFromMask(TPxMask *Mask);
    void SaveToMask(TPxMask &Mask);
    void LoadFromDibbitmap(TPxDibbitmap *Dib);
    void UpdateOpaqueFlag();
    bool AllGray();

    // --- fields the other parts of the library read and set ---
    TRGB *Palette() { return FPalette.get(); }
    const TRGB *Palette() const { return FPalette.get(); }
    int PaletteCount() const { return FPaletteCount; }
    bool IsAlphaChannel() const { return FIsAlpha; }
    // True when every value is at its maximum (read on alpha channels: no blending needed).
    bool Opaque() const { return FOpaque; }
    void SetOpaque(bool Value) { FOpaque = Value; }
    bool TBitmapNotOwned() const { return FTBitmapNotOwned; }
    void SetTBitmapNotOwned(bool Value) { FTBitmapNotOwned = Value; }
    bool MemoryNotOwned() const { return FMemoryNotOwned; }
    int64_t MemoryThreshold() const { return FMemoryThreshold; }
    void SetMemoryThreshold(int64_t Value) { FMemoryThreshold = Value; }
    const TPxFileBuffer &FileBuffer() const { return *FFileBuffer; }
    int Alignment() const { return FAlignment; }

    // 0 = ordered dither with the 8 x 8 matrix, 1 = automatic threshold (conversion to px1g).
    uint8_t BWConversionMethod = 1;
    // Colours when converting to px8p.
    int PaletteSizeForConversion = 256;
    // Rendering settings.
    double DisplayRangeMin = 0, DisplayRangeMax = 0;
    int RedOffset = 0, GreenOffset = 0, BlueOffset = 0;
    uint8_t RenderFlag = 0;
    int Contrast = 0;

  private:
    std::unique_ptr<TPxFileBuffer> FFileBuffer;
    uint8_t *FCurrentView = nullptr;
    std::unique_ptr<TRGB[]> FPalette;
    int FPaletteCount = 0;
    std::unique_ptr<TPxBitmap> FAlpha;
    uint8_t *FPixelStart = nullptr;
    void *FMemory = nullptr;
    int64_t FMemoryBytes = 0;
    // The block of the picture just released, offered to the next allocation.
    void *FSpare = nullptr;
    int64_t FSpareBytes = 0;
    // Takes the first writes to a fresh block's pages while the picture is being made (see
    // AllocatePixels); stopped before the block is freed or handed to another bitmap.
    TPageWarmer FWarmer;
    TBitmap *FTBitmap = nullptr;
    int FWidth = 0, FHeight = 0, FBitsPerPixel = 0, FRowLength = 0;
    TPxPixelFormat FPixelFormat = pxNone;
    bool FIsAlpha = false;
    TPxLocation FLocation = pxFile;
    bool FOpaque = false;
    bool FTBitmapNotOwned = false;
    bool FMemoryNotOwned = false;
    int64_t FMemoryThreshold = 0;
    int FAlignment = 32;

    void AllocatePixels();
    void ChangeSize(int NewWidth, int NewHeight);
    void SetupTBitmap();
    void RecomputeRow();
    void FreeMemoryBlock();
    void KeepBlock();
    void FreeSpareBlock();
    void FreeTBitmap();
    void CopyRowsFrom(TPxBitmap &Source);
    void CopyPaletteFrom(const TPxBitmap &Source);
    void ConvertTBitmap(TPxPixelFormat Format);
    void ConvertRows(TPxBitmap &Source, TPxPixelFormat Format);
};
