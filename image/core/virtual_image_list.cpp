#include "image/core/virtual_image_list.h"

#include "image/core/util/image_limits.h"

#include <algorithm>
#include <cstring>

namespace {

int64_t RowLength(int Width, int Bits) { return pximage::RowBytes64(Width, Bits); }

int64_t ImageSize(int Width, int Height, int Bits, bool Alpha) {
    return int64_t(Height) * RowLength(Width, Bits) + (Alpha ? RowLength(Width, 8) * Height + 1 : 0);
}

} // namespace

TPxVirtualImageList::TPxVirtualImageList() { ResetFile(); }

TPxVirtualImageList::~TPxVirtualImageList() { ClearAll(); }

void TPxVirtualImageList::ResetFile() {
    FFreeSpaces.clear();
    if (FFile.IsAllocated()) {
        UnmapAllImages();
        FFile.SetFileSize(FPlannedSize);
    } else {
        ClearAll();
        if (!FFile.AllocateFile(AnsiString(), FPlannedSize))
            throw EPxImageLimit("Cannot create the temporary file of the image list");
    }
}

void TPxVirtualImageList::ClearAll() {
    while (!FImages.empty())
        DeleteImageRecord(0);
    FMapped.clear();
    FMappedCount = 0;
    FFreeSpaces.clear();
    FInUse.clear();
    FFile.Close();
    FNextOffset = 0;
}

void TPxVirtualImageList::DeleteImageRecord(size_t Index) {
    TPxImageRecord *image = FImages[Index].get();
    FInUse.erase(std::remove_if(FInUse.begin(), FInUse.end(), [&](const TInUse &u) { return u.Image == image; }),
                 FInUse.end());
    UnmapImage(image);
    FImages.erase(FImages.begin() + std::ptrdiff_t(Index));
}

void TPxVirtualImageList::MapImage(TPxImageRecord *Image, TPxAccess Access) {
    if (Image->Data != nullptr && Image->Access != Access)
        UnmapImage(Image);
    if (Image->Data == nullptr) {
        while (FMappedCount + 1 > std::max(MappedLimit, 1) && !FMapped.empty())
            UnmapImage(FMapped.front());
        Image->Data = FFile.MapView(Access, Image->MapLength, Image->Offset);
        ++FMappedCount;
        FMapped.push_back(Image);
        Image->Access = Access;
    } else {
        FMapped.erase(std::find(FMapped.begin(), FMapped.end(), Image));
        FMapped.push_back(Image);
    }
}

void TPxVirtualImageList::UnmapImage(TPxImageRecord *Image) {
    if (Image->Data == nullptr)
        return;
    FFile.UnmapView(Image->Data);
    FMapped.erase(std::find(FMapped.begin(), FMapped.end(), Image));
    --FMappedCount;
    Image->Data = nullptr;
}

void TPxVirtualImageList::UnmapAllImages() {
    while (!FMapped.empty())
        UnmapImage(FMapped.front());
}

void TPxVirtualImageList::AllocateImage(TPxImageRecord *Image, int Width, int Height, int BitCount,
                                        TPxPixelFormat Format, bool Alpha) {
    pximage::CheckImageSize(Width, Height, BitCount);
    const int64_t size = ImageSize(Width, Height, BitCount, Alpha);
    auto fit = std::find_if(FFreeSpaces.begin(), FFreeSpaces.end(), [&](const TFree &f) { return f.Size >= size; });
    int64_t offset;
    if (fit != FFreeSpaces.end()) {
        offset = fit->Offset;
        FFreeSpaces.erase(fit);
    } else {
        if (FGrowStep < size)
            FGrowStep = int(std::min<int64_t>(FLastAllocSize + size, INT32_MAX));
        FLastAllocSize = size;
        if (FNextOffset + size > FPlannedSize) {
            FPlannedSize += std::max<int64_t>(FGrowStep, FNextOffset + size - FPlannedSize);
            ResetFile();
        }
        offset = FNextOffset;
        FNextOffset += size;
    }
    *Image = TPxImageRecord{};
    Image->Offset = offset;
    Image->Size = Image->MapLength = size;
    Image->OriginalWidth = Width;
    Image->OriginalHeight = Height;
    Image->HasAlpha = Alpha;
    Image->Width = Width;
    Image->Height = Height;
    Image->BitCount = BitCount;
    Image->PixelFormat = Format;
    MapImage(Image, pxaWrite);
}

void TPxVirtualImageList::WriteImage(TPxImageRecord *Image, TPxBitmap &Bitmap) {
    const int64_t len = RowLength(Image->Width, Image->BitCount);
    uint8_t *d = Image->Data;
    TPxRowAccessScope access(Bitmap, pxaRead);
    for (int y = Image->Height - 1; y >= 0; --y, d += len)
        std::memcpy(d, Bitmap.ScanLine(y), size_t(std::min<int64_t>(len, Bitmap.RowLength())));
    if (Image->HasAlpha) {
        TPxBitmap &a = *Bitmap.AlphaChannel();
        *d++ = a.Opaque() ? 1 : 0;
        const int64_t alen = RowLength(Image->Width, 8);
        for (int y = Image->Height - 1; y >= 0; --y, d += alen)
            std::memcpy(d, a.ScanLine(y), size_t(alen));
        a.UnmapAllRows();
    }
    Bitmap.UnmapAllRows();
}

TPxImageRecord *TPxVirtualImageList::AddBitmap(TPxBitmap &Bitmap) {
    auto image = std::make_unique<TPxImageRecord>();
    AllocateImage(image.get(), Bitmap.Width(), Bitmap.Height(), Bitmap.BitCount(), Bitmap.PixelFormat(),
                  Bitmap.HasAlphaChannel());
    WriteImage(image.get(), Bitmap);
    FImages.push_back(std::move(image));
    return FImages.back().get();
}

void TPxVirtualImageList::AllocateSpace(int Width, int Height, int BitCount, int Count) {
    FPlannedSize += RowLength(Width, BitCount) * Height * std::max(Count, 0);
    ResetFile();
}

void TPxVirtualImageList::CopyImageToBitmap(TPxImageRecord *Image, TPxBitmap &Bitmap) {
    MapImage(Image, pxaRead);
    // Stored in its own format, so every format comes back as it went in (palettes are not kept).
    if (Bitmap.Width() != Image->Width || Bitmap.Height() != Image->Height ||
        Bitmap.PixelFormat() != Image->PixelFormat)
        Bitmap.Allocate(Image->Width, Image->Height, Image->PixelFormat);
    const int64_t len = RowLength(Image->Width, Image->BitCount);
    const uint8_t *s = Image->Data;
    for (int y = Image->Height - 1; y >= 0; --y, s += len)
        std::memcpy(Bitmap.ScanLine(y), s, size_t(len));
    if (!Image->HasAlpha || *s != 0) {
        Bitmap.RemoveAlphaChannel();
    } else {
        ++s;
        TPxBitmap &a = *Bitmap.AlphaChannel();
        a.SetOpaque(false);
        const int64_t alen = RowLength(Image->Width, 8);
        for (int y = Image->Height - 1; y >= 0; --y, s += alen)
            std::memcpy(a.ScanLine(y), s, size_t(alen));
        a.UnmapAllRows();
    }
    Bitmap.UnmapAllRows();
}

TPxVirtualImageList::TInUse *TPxVirtualImageList::InUseOf(TPxImageRecord *Image) {
    for (TInUse &u : FInUse)
        if (u.Image == Image)
            return &u;
    return nullptr;
}

TPxBitmap *TPxVirtualImageList::GetBitmap(TPxImageRecord *Image) {
    MapImage(Image, pxaRead);
    if (TInUse *u = InUseOf(Image)) {
        ++u->Count;
        return u->Bitmap.get();
    }
    auto b = std::make_unique<TPxBitmap>();
    CopyImageToBitmap(Image, *b);
    FInUse.push_back({Image, std::move(b), 1});
    Image->InUse = true;
    return FInUse.back().Bitmap.get();
}

void TPxVirtualImageList::UpdateImage(TPxImageRecord *Image, TPxBitmap &Bitmap) {
    MapImage(Image, pxaReadWrite);
    if (Bitmap.Width() != Image->Width || Bitmap.Height() != Image->Height || Bitmap.BitCount() != Image->BitCount ||
        Bitmap.HasAlphaChannel() != Image->HasAlpha) {
        UnmapImage(Image);
        const int ow = Image->OriginalWidth, oh = Image->OriginalHeight;
        AllocateImage(Image, Bitmap.Width(), Bitmap.Height(), Bitmap.BitCount(), Bitmap.PixelFormat(),
                      Bitmap.HasAlphaChannel());
        Image->OriginalWidth = ow;
        Image->OriginalHeight = oh;
        Image->InUse = true;
    }
    WriteImage(Image, Bitmap);
}

void TPxVirtualImageList::ReleaseBitmap(TPxBitmap *Bitmap, bool Changed) {
    if (Bitmap == nullptr)
        return;
    if (Bitmap->Location() == pxTBitmap)
        Bitmap->SyncFromTBitmap();
    auto it = std::find_if(FInUse.begin(), FInUse.end(), [&](const TInUse &u) { return u.Bitmap.get() == Bitmap; });
    if (it == FInUse.end())
        return;
    --it->Count;
    if (Changed)
        UpdateImage(it->Image, *Bitmap);
    if (it->Count <= 0) {
        it->Image->InUse = false;
        FInUse.erase(it);
    }
}

void TPxVirtualImageList::ReleaseBitmapOfImage(TPxImageRecord *Image, bool Changed) {
    if (TInUse *u = InUseOf(Image))
        ReleaseBitmap(u->Bitmap.get(), Changed);
}

int TPxVirtualImageList::ImageWidth(TPxImageRecord *Image) {
    TInUse *u = Image->InUse ? InUseOf(Image) : nullptr;
    return u ? u->Bitmap->Width() : Image->Width;
}
int TPxVirtualImageList::ImageHeight(TPxImageRecord *Image) {
    TInUse *u = Image->InUse ? InUseOf(Image) : nullptr;
    return u ? u->Bitmap->Height() : Image->Height;
}
int TPxVirtualImageList::ImageBitCount(TPxImageRecord *Image) {
    TInUse *u = Image->InUse ? InUseOf(Image) : nullptr;
    return u ? u->Bitmap->BitCount() : Image->BitCount;
}
TPxPixelFormat TPxVirtualImageList::ImagePixelFormat(TPxImageRecord *Image) {
    TInUse *u = Image->InUse ? InUseOf(Image) : nullptr;
    return u ? u->Bitmap->PixelFormat() : Image->PixelFormat;
}

uint8_t *TPxVirtualImageList::ImageBits(TPxImageRecord *Image) {
    if (Image->InUse) {
        TInUse *u = InUseOf(Image);
        return u ? static_cast<uint8_t *>(u->Bitmap->ScanLine(u->Bitmap->Height() - 1)) : nullptr;
    }
    MapImage(Image, pxaRead);
    return Image->Data;
}

uint8_t *TPxVirtualImageList::ImageAlphaBits(TPxImageRecord *Image) {
    if (!Image->HasAlpha)
        return nullptr;
    if (Image->InUse) {
        TInUse *u = InUseOf(Image);
        if (u == nullptr || !u->Bitmap->HasAlphaChannel())
            return nullptr;
        TPxBitmap *a = u->Bitmap->AlphaChannel();
        return static_cast<uint8_t *>(a->ScanLine(a->Height() - 1));
    }
    MapImage(Image, pxaRead);
    uint8_t *flag = Image->Data + int64_t(Image->Height) * RowLength(Image->Width, Image->BitCount);
    return *flag == 0 ? flag + 1 : nullptr;
}

void TPxVirtualImageList::Delete(TPxImageRecord *Image) {
    auto it = std::find_if(FImages.begin(), FImages.end(), [&](const auto &p) { return p.get() == Image; });
    if (it == FImages.end())
        return;
    FFreeSpaces.push_back({Image->Offset, Image->MapLength});
    DeleteImageRecord(size_t(it - FImages.begin()));
    if (FImages.empty()) {
        FPlannedSize = FGrowStep;
        FNextOffset = 0;
        ResetFile();
    }
}
