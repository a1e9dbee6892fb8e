// TPxVirtualImageList: the thumbnail view's image store. Every image lives in one temporary file
// (bottom-up rows, then the alpha channel's opaque flag and rows); at most MappedLimit of them are
// held in memory, the least recently used going back to the file first. Freed space is reused
// first-fit; the file grows in steps.
#pragma once

#include "image/core/bitmap/px_bitmap.h"

#include <memory>
#include <vector>

struct TPxImageRecord {
    int64_t Offset = 0, Size = 0, MapLength = 0;
    uint8_t *Data = nullptr;
    bool InUse = false;
    int OriginalWidth = 0, OriginalHeight = 0;
    bool HasAlpha = false;
    TPxAccess Access = 0;
    int Width = 0, Height = 0, BitCount = 0;
    TPxPixelFormat PixelFormat = pxNone;
};

class TPxVirtualImageList : public TObject {
  public:
    TPxVirtualImageList();
    ~TPxVirtualImageList() override;

    int MappedLimit = 10;

    // Reserves file space for Count more images of that size.
    void AllocateSpace(int Width, int Height, int BitCount, int Count);
    TPxImageRecord *AddBitmap(TPxBitmap &Bitmap);
    // A bitmap holding the image; the same one while it is handed out. Give it back with
    // ReleaseBitmap (Changed: its pixels are stored again).
    TPxBitmap *GetBitmap(TPxImageRecord *Image);
    void ReleaseBitmap(TPxBitmap *Bitmap, bool Changed);
    void ReleaseBitmapOfImage(TPxImageRecord *Image, bool Changed);
    int ImageWidth(TPxImageRecord *Image);
    int ImageHeight(TPxImageRecord *Image);
    int ImageBitCount(TPxImageRecord *Image);
    TPxPixelFormat ImagePixelFormat(TPxImageRecord *Image);
    // The stored rows, bottom row first (the handed-out bitmap's while one is in use).
    uint8_t *ImageBits(TPxImageRecord *Image);
    // The stored alpha rows, or null when there are none or they are fully opaque.
    uint8_t *ImageAlphaBits(TPxImageRecord *Image);
    void SetOriginalWidth(TPxImageRecord *Image, int Value) { Image->OriginalWidth = Value; }
    void SetOriginalHeight(TPxImageRecord *Image, int Value) { Image->OriginalHeight = Value; }
    void Delete(TPxImageRecord *Image);

    int Count() const { return int(FImages.size()); }
    int MappedCount() const { return FMappedCount; }
    int64_t PlannedSize() const { return FPlannedSize; }
    int GrowStep() const { return FGrowStep; }
    const TPxFileBuffer &FileBuffer() const { return FFile; }

  private:
    struct TInUse {
        TPxImageRecord *Image;
        std::unique_ptr<TPxBitmap> Bitmap;
        int Count;
    };
    struct TFree {
        int64_t Offset;
        int64_t Size;
    };
    TPxFileBuffer FFile;
    int64_t FPlannedSize = 262144;
    std::vector<std::unique_ptr<TPxImageRecord>> FImages;
    std::vector<TPxImageRecord *> FMapped; // least recently used first
    std::vector<TFree> FFreeSpaces;
    int64_t FNextOffset = 0;
    int FGrowStep = 262144;
    int FMappedCount = 0;
    std::vector<TInUse> FInUse;
    int64_t FLastAllocSize = 0;

    void ResetFile();
    void ClearAll();
    void DeleteImageRecord(size_t Index);
    void MapImage(TPxImageRecord *Image, TPxAccess Access);
    void UnmapImage(TPxImageRecord *Image);
    void UnmapAllImages();
    void AllocateImage(TPxImageRecord *Image, int Width, int Height, int BitCount, TPxPixelFormat Format, bool Alpha);
    void WriteImage(TPxImageRecord *Image, TPxBitmap &Bitmap);
    void CopyImageToBitmap(TPxImageRecord *Image, TPxBitmap &Bitmap);
    void UpdateImage(TPxImageRecord *Image, TPxBitmap &Bitmap);
    TInUse *InUseOf(TPxImageRecord *Image);
};
