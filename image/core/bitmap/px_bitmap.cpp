#include "image/core/bitmap/px_bitmap.h"

#include "image/core/util/image_limits.h"
#include "platform/graphics/bitmap.h"
#include "platform/system/heap_pages.h"

#include <algorithm>
#include <cstring>
#include <vector>

int64_t DefaultMemoryThreshold = -1;
std::recursive_mutex PxGlobalLock;

int PxFormatBits(TPxPixelFormat Format) {
    static constexpr int bits[] = {0, 1, 8, 8, 16, 24, 32, 32, 48};
    return Format <= pxRGB48 ? bits[Format] : 0;
}

const char *PxFormatName(TPxPixelFormat Format) {
    static constexpr const char *names[] = {"none",    "px1g",  "px8p",   "px8g",   "px16g",
                                            "px24RGB", "px32f", "pxCMYK", "pxRGB48"};
    return Format <= pxRGB48 ? names[Format] : "unknown";
}

namespace {

TPixelFormat TBitmapFormatOf(TPxPixelFormat f) {
    switch (f) {
    case px1g:
        return pf1bit;
    case px8p:
    case px8g:
    case px16g:
        return pf8bit;
    default:
        return pf24bit;
    }
}

void RefuseAtTBitmap(TPxPixelFormat f) {
    if (f == px32f || f == pxCMYK || f == pxRGB48)
        throw Exception(AnsiString(PxFormatName(f)) + " pixel format not allowed when Location=pxTBitmap");
}

// Blocks of photo size are mapped on their own and made present in one call: a fresh picture then
// costs one trip out of the program instead of a page fault for every 4 KiB it writes. Ordinary
// pages (see heap_pages.h): in huge ones, a 6000 x 4000 PNG opened after a few seconds' rest took
// 570 to 690 ms on a virtual machine that hands free memory back to its host, in ordinary ones 330
// to 430 ms.
void *AllocateBlock(size_t bytes) {
    try {
        return heap_pages::TTableBlockAllocator<uint8_t>().allocate(bytes);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void FreeBlock(void *block, size_t bytes) {
    if (block != nullptr)
        heap_pages::TTableBlockAllocator<uint8_t>().deallocate(static_cast<uint8_t *>(block), bytes);
}

std::vector<TPaletteEntry> GreyPalette() {
    std::vector<TPaletteEntry> p(256);
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return p;
}

} // namespace

TPxBitmap::TPxBitmap() : FFileBuffer(std::make_unique<TPxFileBuffer>()) {
    if (DefaultMemoryThreshold != -1)
        FMemoryThreshold = DefaultMemoryThreshold;
    else {
        const int64_t avail = AvailablePhysicalMemory() / 2;
        FMemoryThreshold = avail != 0 ? avail : 33554432;
    }
}

TPxBitmap::~TPxBitmap() {
    ReleaseImage(true);
    FreeSpareBlock();
}

std::unique_ptr<TPxBitmap> TPxBitmap::CreateAlpha(int Width, int Height, TPxLocation Location) {
    auto a = std::make_unique<TPxBitmap>();
    a->FIsAlpha = true;
    a->FLocation = Location == pxTBitmap ? pxMemory : Location;
    a->Allocate(Width, Height, px8g);
    a->Fill(255);
    return a;
}

void TPxBitmap::RecomputeRow() {
    FBitsPerPixel = PxFormatBits(FPixelFormat);
    FRowLength = int(pximage::RowBytes64(FWidth, FBitsPerPixel, FAlignment));
}

void TPxBitmap::FreeMemoryBlock() {
    FWarmer.Stop();
    if (!FMemoryNotOwned)
        FreeBlock(FMemory, size_t(FMemoryBytes));
    FMemory = nullptr;
    FPixelStart = nullptr;
    FMemoryBytes = 0;
}

void TPxBitmap::KeepBlock() {
    FreeSpareBlock();
    if (FMemory == nullptr || FMemoryNotOwned || FLocation != pxMemory)
        return;
    FSpare = FMemory;
    FSpareBytes = FMemoryBytes;
    FMemory = nullptr;
    FPixelStart = nullptr;
    FMemoryBytes = 0;
}

void TPxBitmap::FreeSpareBlock() {
    if (FSpare != nullptr)
        FWarmer.Stop(); // it may still be on the block that became the spare
    FreeBlock(FSpare, size_t(FSpareBytes));
    FSpare = nullptr;
    FSpareBytes = 0;
}

void TPxBitmap::FreeTBitmap() {
    if (FTBitmap != nullptr && !FTBitmapNotOwned)
        delete FTBitmap;
    FTBitmap = nullptr;
}

void TPxBitmap::ReleaseImage(bool WithAlpha) {
    if (WithAlpha)
        FAlpha.reset();
    FPalette.reset();
    UnmapAllRows();
    FFileBuffer->Close();
    FreeMemoryBlock();
    FreeTBitmap();
    FPaletteCount = FWidth = FHeight = FRowLength = FBitsPerPixel = 0;
    FOpaque = FTBitmapNotOwned = FMemoryNotOwned = false;
}

void TPxBitmap::SetupTBitmap() {
    if (FTBitmap == nullptr)
        FTBitmap = new TBitmap();
    FTBitmap->SetSize(1, 1);
    if (FPixelFormat == px16g)
        FPixelFormat = px8g; // a TBitmap holds 16-bit grey as 8-bit
    FTBitmap->SetPixelFormat(TBitmapFormatOf(FPixelFormat));
    if (FPixelFormat == px8g)
        FTBitmap->SetPalette(GreyPalette());
    FTBitmap->SetSize(FWidth, FHeight);
    RecomputeRow();
}

void TPxBitmap::AllocatePixels() {
    // A block kept from the previous picture serves when it fits without wasting half of it.
    struct TSpareGuard {
        TPxBitmap &B;
        ~TSpareGuard() { B.FreeSpareBlock(); }
    } spareGuard{*this};
    if (FWidth <= 0 || FHeight <= 0 || FPixelFormat == pxNone)
        return;
    const int64_t size = pximage::CheckImageSize(FWidth, FHeight, PxFormatBits(FPixelFormat));
    if (FPixelFormat == px8p) {
        FPalette.reset(new TRGB[256]());
        FPaletteCount = 256;
    }
    RecomputeRow();
    if (FLocation == pxFile && FMemoryThreshold > size)
        FLocation = pxMemory;
    else if (FLocation == pxMemory && size > FMemoryThreshold)
        FLocation = pxFile;
    if (FLocation == pxFile && !FFileBuffer->AllocateFile(AnsiString(), size)) {
        FFileBuffer->Close();
        FLocation = pxMemory;
    }
    if (FLocation == pxMemory) {
        const int64_t bytes = size + 32;
        if (FSpare != nullptr && FSpareBytes >= bytes && FSpareBytes / 2 <= bytes) {
            FMemory = FSpare;
            FMemoryBytes = FSpareBytes;
            FSpare = nullptr;
            FSpareBytes = 0;
        } else {
            FMemory = AllocateBlock(size_t(bytes));
            FMemoryBytes = bytes;
            // A fresh block of a large picture is present but, on some machines (a virtual one
            // whose host took the memory back), the first write to each page still costs some
            // microseconds: 36 MB of them took 50 ms. Those writes are taken on a thread of their
            // own while the reader or the filter that asked for the picture gets on with it.
            if (FMemory != nullptr && size_t(bytes) >= heap_pages::TableBlockMinimum)
                FWarmer.Start(FMemory, size_t(bytes), TWarmMemory::Populated);
        }
        if (FMemory == nullptr)
            throw EOutOfMemory();
        FPixelStart = reinterpret_cast<uint8_t *>((reinterpret_cast<uintptr_t>(FMemory) + 31) & ~uintptr_t(31));
    } else if (FLocation == pxTBitmap) {
        RefuseAtTBitmap(FPixelFormat);
        SetupTBitmap();
    }
    FOpaque = false;
}

void TPxBitmap::Allocate(int Width, int Height, TPxPixelFormat Format) {
    // Refuse before anything is released: a bad request leaves the old picture as it was.
    pximage::CheckImageSize(Width, Height, PxFormatBits(Format));
    if (FTBitmap != nullptr && FTBitmapNotOwned) {
        FAlpha.reset();
    } else {
        KeepBlock();
        ReleaseImage(true);
    }
    FWidth = Width;
    FHeight = Height;
    FPixelFormat = Format;
    AllocatePixels();
}

void *TPxBitmap::ScanLine(int Row) {
    switch (FLocation) {
    case pxMemory:
        return FPixelStart == nullptr ? nullptr : FPixelStart + size_t(FRowLength) * size_t(FHeight - Row - 1);
    case pxFile:
        if (FCurrentView != nullptr) {
            uint8_t *v = FCurrentView;
            FCurrentView = nullptr;
            FFileBuffer->UnmapView(v);
        }
        if (!FFileBuffer->IsAllocated())
            return nullptr;
        // The view carries the access in force now: write-only views skip the read.
        {
            const auto &buf = FFileBuffer;
            FCurrentView = buf->MapView(RowAccess, FRowLength, int64_t(Row) * FRowLength);
        }
        return FCurrentView;
    case pxTBitmap:
        return FTBitmap == nullptr ? nullptr : FTBitmap->ScanLine(Row);
    }
    return nullptr;
}

void TPxBitmap::UnmapAllRows() {
    if (FCurrentView != nullptr) {
        uint8_t *v = FCurrentView;
        FCurrentView = nullptr;
        FFileBuffer->UnmapView(v);
    }
}

void TPxBitmap::SyncFromTBitmap() {
    if (FLocation != pxTBitmap || FTBitmap == nullptr)
        return;
    TPixelFormat pf = FTBitmap->PixelFormat();
    if (pf != pf1bit && pf != pf8bit && pf != pf24bit) {
        // Rows of another depth would be misread as 24-bit pixels: bring the TBitmap to 24 bits.
        FTBitmap->SetPixelFormat(pf24bit);
        pf = pf24bit;
    }
    const TPxPixelFormat f = pf == pf1bit ? px1g : pf == pf8bit ? (FIsAlpha ? px8g : px8p) : px24RGB;
    if (FTBitmap->Width() != FWidth || FTBitmap->Height() != FHeight || f != FPixelFormat) {
        FWidth = FTBitmap->Width();
        FHeight = FTBitmap->Height();
        FPixelFormat = f;
        RecomputeRow();
        if (FAlpha && (FAlpha->FWidth != FWidth || FAlpha->FHeight != FHeight))
            FAlpha->Allocate(FWidth, FHeight, px8g);
        if (f == px8p && !FPalette) {
            // The TBitmap's colour table becomes the palette, so the picture looks the same.
            FPalette.reset(new TRGB[256]());
            FPaletteCount = 256;
            const auto &pal = FTBitmap->Palette();
            for (size_t i = 0; i < pal.size() && i < 256; ++i)
                FPalette[i] = MakeRGB(pal[i].Red, pal[i].Green, pal[i].Blue);
        }
    }
}

int TPxBitmap::BitCount() {
    SyncFromTBitmap();
    return FBitsPerPixel;
}
int TPxBitmap::Height() {
    SyncFromTBitmap();
    return FHeight;
}
int TPxBitmap::Width() {
    SyncFromTBitmap();
    return FWidth;
}
TPxPixelFormat TPxBitmap::PixelFormat() {
    SyncFromTBitmap();
    return FPixelFormat;
}
int TPxBitmap::RowLength() {
    SyncFromTBitmap();
    return FRowLength;
}

bool TPxBitmap::IsEmpty() { return Width() == 0 || Height() == 0 || RowLength() == 0 || BitCount() == 0; }

void TPxBitmap::SetPixelFormat(TPxPixelFormat Format) {
    if (Format != PixelFormat())
        ConvertTo(Format);
}

void TPxBitmap::CopyRowsFrom(TPxBitmap &Source) {
    TPxRowAccessScope readSrc(Source, pxaRead);
    TPxRowAccessScope writeDst(*this, pxaWrite);
    const int n = std::min(RowLength(), Source.RowLength());
    const int h = std::min(Height(), Source.Height());
    if (FLocation == pxMemory && Source.FLocation == pxMemory && FPixelStart && Source.FPixelStart &&
        FRowLength == Source.FRowLength && FHeight == Source.FHeight) {
        // Same layout in two blocks: one copy of the whole block.
        std::memcpy(FPixelStart, Source.FPixelStart, size_t(FRowLength) * size_t(FHeight));
        return;
    }
    // 16-bit grey held as 8-bit (in a TBitmap) keeps the high byte of each value.
    const bool narrow = Source.FPixelFormat == px16g && FBitsPerPixel == 8;
    for (int y = 0; y < h; ++y) {
        const auto *s = static_cast<const uint8_t *>(Source.ScanLine(y));
        auto *d = static_cast<uint8_t *>(ScanLine(y));
        if (s == nullptr || d == nullptr)
            continue;
        if (narrow)
            for (int x = 0; x < FWidth; ++x)
                d[x] = s[2 * x + 1];
        else
            std::memcpy(d, s, size_t(n));
    }
    Source.UnmapAllRows();
    UnmapAllRows();
}

void TPxBitmap::CopyPaletteFrom(const TPxBitmap &Source) {
    if (!Source.FPalette || !FPalette)
        return;
    const int n = std::min(FPaletteCount, Source.FPaletteCount);
    std::copy_n(Source.FPalette.get(), n, FPalette.get());
}

void TPxBitmap::SetLocation(TPxLocation Location) {
    if (Location == FLocation)
        return;
    TPxBitmap temp;
    MoveContentTo(temp);
    FLocation = Location;
    try {
        Allocate(temp.FWidth, temp.FHeight, temp.FPixelFormat);
    } catch (...) {
        // Refused (a format a TBitmap cannot hold): the picture stays where it was.
        FLocation = temp.FLocation;
        temp.MoveContentTo(*this);
        throw;
    }
    CopyRowsFrom(temp);
    CopyPaletteFrom(temp);
    UpdateTBitmapPalette();
    FAlpha = std::move(temp.FAlpha);
    FOpaque = false;
}

TBitmap *TPxBitmap::AsTBitmap() {
    SetLocation(pxTBitmap);
    return FTBitmap;
}

TCanvas *TPxBitmap::Canvas() {
    if (FLocation != pxTBitmap)
        SetLocation(pxTBitmap);
    return FTBitmap == nullptr ? nullptr : FTBitmap->Canvas();
}

TPxBitmap *TPxBitmap::AlphaChannel() {
    if (FIsAlpha)
        return nullptr;
    if (!FAlpha)
        FAlpha = CreateAlpha(FWidth, FHeight, FLocation);
    return FAlpha.get();
}

void TPxBitmap::RemoveAlphaChannel() {
    if (!FIsAlpha)
        FAlpha.reset();
}

void TPxBitmap::MoveContentTo(TPxBitmap &Destination) {
    if (&Destination == this)
        return;
    FWarmer.Stop(); // the block goes to Destination, which may free it
    Destination.ReleaseImage(true);
    Destination.FWidth = FWidth;
    Destination.FHeight = FHeight;
    Destination.FBitsPerPixel = FBitsPerPixel;
    Destination.FCurrentView = FCurrentView;
    Destination.FRowLength = FRowLength;
    Destination.FPixelFormat = FPixelFormat;
    Destination.FPalette = std::move(FPalette);
    Destination.FPaletteCount = FPaletteCount;
    Destination.FAlpha = std::move(FAlpha);
    Destination.FIsAlpha = FIsAlpha;
    Destination.FPixelStart = FPixelStart;
    Destination.FMemory = FMemory;
    Destination.FMemoryBytes = FMemoryBytes;
    Destination.FTBitmap = FTBitmap;
    Destination.FLocation = FLocation;
    Destination.FOpaque = FOpaque;
    Destination.FTBitmapNotOwned = FTBitmapNotOwned;
    Destination.FMemoryNotOwned = FMemoryNotOwned;
    Destination.FFileBuffer = std::move(FFileBuffer);
    Destination.BWConversionMethod = BWConversionMethod;
    Destination.FAlignment = FAlignment;

    FFileBuffer = std::make_unique<TPxFileBuffer>();
    FCurrentView = nullptr;
    FPaletteCount = FWidth = FHeight = FRowLength = FBitsPerPixel = 0;
    FPixelFormat = pxNone;
    FPixelStart = nullptr;
    FMemory = nullptr;
    FMemoryBytes = 0;
    FTBitmap = nullptr;
    FOpaque = FTBitmapNotOwned = FMemoryNotOwned = false;
}

void TPxBitmap::WrapTBitmap(TBitmap *Bitmap, bool Release) {
    if (Release)
        ReleaseImage(true);
    if (Bitmap == nullptr)
        return;
    if (FTBitmap != Bitmap)
        FreeTBitmap();
    FTBitmap = Bitmap;
    FWidth = Bitmap->Width();
    FHeight = Bitmap->Height();
    if (Bitmap->PixelFormat() == pf1bit)
        FPixelFormat = px1g;
    else if (Bitmap->PixelFormat() == pf24bit)
        FPixelFormat = px24RGB;
    RecomputeRow();
    FLocation = pxTBitmap;
    FTBitmapNotOwned = true;
    SyncFromTBitmap();
}

void TPxBitmap::WrapMemory(void *Data, int Width, int Height, TPxPixelFormat Format, bool Release) {
    pximage::CheckImageSize(Width, Height, PxFormatBits(Format));
    if (Release)
        ReleaseImage(true);
    if (Data == nullptr)
        return;
    FreeMemoryBlock();
    FWidth = Width;
    FHeight = Height;
    FPixelFormat = Format;
    RecomputeRow();
    FLocation = pxMemory;
    FMemoryNotOwned = true;
    FMemory = Data;
    FPixelStart = static_cast<uint8_t *>(Data);
}

void TPxBitmap::Assign(TObject *Source) {
    if (auto *tb = dynamic_cast<TBitmap *>(Source)) {
        LoadFromTBitmap(tb);
        return;
    }
    auto *src = dynamic_cast<TPxBitmap *>(Source);
    if (src == nullptr || src == this)
        return;
    if (FLocation == pxTBitmap) {
        if (src->IsEmpty())
            return;
        const TPxPixelFormat f = src->PixelFormat();
        RefuseAtTBitmap(f);
        pximage::CheckImageSize(src->Width(), src->Height(), PxFormatBits(f));
        FAlpha.reset();
        FWidth = src->FWidth;
        FHeight = src->FHeight;
        FPixelFormat = f;
        FAlignment = src->FAlignment;
        SetupTBitmap();
        if (FPixelFormat == px8p && !FPalette) {
            FPalette.reset(new TRGB[256]());
            FPaletteCount = 256;
        }
        FOpaque = src->FOpaque;
    } else {
        pximage::CheckImageSize(src->Width(), src->Height(), PxFormatBits(src->PixelFormat()));
        KeepBlock();
        ReleaseImage(true);
        FWidth = src->FWidth;
        FHeight = src->FHeight;
        FPixelFormat = src->FPixelFormat;
        FAlignment = src->FAlignment;
        AllocatePixels();
        FOpaque = src->FOpaque;
    }
    if (FLocation == pxFile && src->FLocation == pxFile && FFileBuffer->IsAllocated() &&
        src->FFileBuffer->IsAllocated()) {
        UnmapAllRows();
        src->UnmapAllRows();
        src->FFileBuffer->CopyTo(*FFileBuffer, int64_t(FRowLength) * FHeight, 0);
    } else {
        CopyRowsFrom(*src);
    }
    if (!FIsAlpha) {
        if (src->FAlpha) {
            if (!FAlpha)
                FAlpha = CreateAlpha(FWidth, FHeight, FLocation);
            FAlpha->Assign(src->FAlpha.get());
        } else {
            FAlpha.reset();
        }
    }
    CopyPaletteFrom(*src);
    UpdateTBitmapPalette();
    BWConversionMethod = src->BWConversionMethod;
}

void TPxBitmap::AssignImage(TPxBitmap &Source) {
    if (&Source == this || Source.IsEmpty())
        return;
    const TPxPixelFormat f = Source.PixelFormat();
    pximage::CheckImageSize(Source.Width(), Source.Height(), PxFormatBits(f));
    if (FLocation == pxTBitmap) {
        RefuseAtTBitmap(f);
        FWidth = Source.FWidth;
        FHeight = Source.FHeight;
        FPixelFormat = f;
        FAlignment = Source.FAlignment;
        SetupTBitmap();
        if (FPixelFormat == px8p && !FPalette) {
            FPalette.reset(new TRGB[256]());
            FPaletteCount = 256;
        }
    } else {
        KeepBlock();
        ReleaseImage(false);
        FWidth = Source.FWidth;
        FHeight = Source.FHeight;
        FPixelFormat = f;
        FAlignment = Source.FAlignment;
        AllocatePixels();
    }
    FOpaque = false;
    if (FLocation == pxFile && Source.FLocation == pxFile && FFileBuffer->IsAllocated() &&
        Source.FFileBuffer->IsAllocated()) {
        UnmapAllRows();
        Source.UnmapAllRows();
        Source.FFileBuffer->CopyTo(*FFileBuffer, int64_t(FRowLength) * FHeight, 0);
    } else {
        CopyRowsFrom(Source);
    }
    CopyPaletteFrom(Source);
    UpdateTBitmapPalette();
}

void TPxBitmap::GetPaletteColor(int Index, TRGB &Value) const {
    if (Index >= 0 && Index < FPaletteCount && FPalette)
        Value = FPalette[size_t(Index)];
}

void TPxBitmap::SetPaletteColor(int Index, uint32_t Value) {
    if (Index < 0 || Index >= FPaletteCount || !FPalette)
        return;
    FPalette[size_t(Index)] = UnpackRGB(Value);
    UpdateTBitmapPalette();
}

void TPxBitmap::UpdateTBitmapPalette() {
    if (FLocation != pxTBitmap || FTBitmap == nullptr || FPaletteCount < 1 || !FPalette)
        return;
    std::vector<TPaletteEntry> pal = FTBitmap->Palette();
    if (pal.empty())
        return;
    for (int i = 0; i < FPaletteCount && size_t(i) < pal.size(); ++i)
        pal[size_t(i)] = {FPalette[size_t(i)].r, FPalette[size_t(i)].g, FPalette[size_t(i)].b, 0};
    FTBitmap->SetPalette(pal);
}
