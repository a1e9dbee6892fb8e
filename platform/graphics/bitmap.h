// TBitmap: a device-independent bitmap in any of the class library's pixel formats, with rows in the
// bottom-up layout of BMP files (ScanLine(0) is the top row, the next row lies *below* it in memory),
// each row padded to 4 bytes, a palette for 1, 4 and 8 bits, and a canvas on every format.
//
// 32-bit and device bitmaps are drawn in place. For the other formats the canvas draws into a 32-bit
// work copy; the two are converted lazily when the other side is next used, so code that mixes
// ScanLine and Canvas sees one picture.
#pragma once

#include "platform/graphics/colors.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/surface.h"

#include <cstdint>
#include <memory>
#include <vector>

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
enum TBitmapHandleType { bmDIB, bmDDB };

struct TPaletteEntry {
    uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
    friend bool operator==(const TPaletteEntry &, const TPaletteEntry &) = default;
};

// Bits per pixel of a format (pfDevice counts as 32).
int PixelFormatBits(TPixelFormat Format);

class TBitmap : public TGraphic {
  public:
    TBitmap();
    TBitmap(int Width, int Height, TPixelFormat Format = pfDevice);
    ~TBitmap() override;
    AnsiString ClassName() const override { return "TBitmap"; }
    void Assign(const TPersistent *Source) override;

    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void SetWidth(int Value) override { SetSize(Value, FHeight); }
    void SetHeight(int Value) override { SetSize(FWidth, Value); }
    // Keeps the overlapping content; new pixels are white (palette index 0 would be black).
    void SetSize(int Width, int Height);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Converts the content; entering a paletted format creates its default palette.
    void SetPixelFormat(TPixelFormat Value);
    bool Monochrome() const { return FPixelFormat == pf1bit; }
    void SetMonochrome(bool Value);
    TBitmapHandleType HandleType() const { return FPixelFormat == pfDevice ? bmDDB : bmDIB; }
    void SetHandleType(TBitmapHandleType Value);

    // The palette of a 1, 4 or 8-bit bitmap (empty otherwise).
    const std::vector<TPaletteEntry> &Palette() const { return FPalette; }
    // Replaces the colour table; the pixel indexes stay.
    void SetPalette(const std::vector<TPaletteEntry> &Value);

    // Row Row's first byte (0 = top row). Raises EInvalidGraphic for a row outside the bitmap.
    void *ScanLine(int Row);
    int BytesPerScanLine() const;

    TCanvas *Canvas();
    // A view of the 32-bit pixels (work copy for the formats that have one), top row first.
    TSurfaceView SurfaceView();

    // The transparent colour: with tmAuto the bottom-left pixel, with tmFixed the one set.
    TColor TransparentColor();
    void SetTransparentColor(TColor Value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);

    void Draw(TCanvas *ACanvas, const TRect &R) override;
    void LoadFromStream(TStream *Stream) override;
    void SaveToStream(TStream *Stream) override;
    // BMP files from memory, and to memory (the stream routines are built on these).
    void LoadFromBytes(const uint8_t *Data, size_t Size);
    std::vector<uint8_t> SaveToBytes();
    void SaveToPngFile(const AnsiString &FileName);
    // Turns the bitmap into a 1-bit mask: white where the pixel is TransparentColor, black elsewhere.
    void Mask(TColor TransparentColor);
    void FreeImage() {}
    void Dormant() {}

  protected:
    void Changed() override;

  private:
    enum class TSide { Both, Native, Work };
    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    std::vector<uint8_t> FBits; // bottom-up rows
    std::vector<TPaletteEntry> FPalette;
    std::vector<uint32_t> FWork; // top-down 32-bit copy for non-32-bit formats
    std::vector<TSide> FSides; // per row, top-down: which side is newer
    std::unique_ptr<TCanvas> FCanvas;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;

    void Allocate(int Width, int Height, TPixelFormat Format);
    void NativeToWork(int Top, int Bottom);
    void WorkToNative(int Top, int Bottom);
    void MarkRows(TSide Side, int Top, int Bottom);
    template <class F> void SyncRuns(TSide Side, F Convert);
    void SyncNative();
    void SyncWork();
    void AttachCanvas();
    bool HasWork() const { return FPixelFormat != pf32bit && FPixelFormat != pfDevice; }
};
