// Reading and writing the blocks of a GIF file: colour tables, header, frames, the block loop and the
// trailer. Pixel compression is in gif_lzw.cpp, extensions in gif_extensions.cpp.
#include "gif/gif_image.h"

#include "gif/gif_blocks.h"
#include "gif/gif_extensions.h"
#include "gif/gif_picture.h"
#include "platform/core/streams.h"
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// --- items ----------------------------------------------------------------------------------------

void TGIFItem::Warn(int Severity, const AnsiString &Message) {
    if (FImage)
        FImage->DoWarning(this, Severity, Message);
}

void TGIFItem::SaveToFileName(const AnsiString &FileName) {
    TMemoryStream s;
    SaveToStream(&s);
    s.SaveToFile(FileName);
}

void TGIFItem::LoadFromFileName(const AnsiString &FileName) {
    TMemoryStream s;
    s.LoadFromFile(FileName);
    LoadFromStream(&s);
}

// --- colour tables --------------------------------------------------------------------------------

void TGIFColorMap::Assign(const TPersistent *Source) {
    if (auto m = dynamic_cast<const TGIFColorMap *>(Source)) {
        if (m == this)
            return;
        FColors = m->FColors;
        FCapacity = m->FCapacity;
        FCount = m->FCount;
        FSorted = m->FSorted;
        MapChanged();
        return;
    }
    TPersistent::Assign(Source);
}

void TGIFColorMap::Clear() {
    FColors.clear();
    FCount = 0;
    FCapacity = 0;
    FSorted = false;
}

void TGIFColorMap::ReadTable(TStream *Stream, int Count) {
    Clear();
    Count = std::clamp(Count, 0, 256);
    SetCapacity(Count);
    std::vector<uint8_t> bytes(size_t(Count) * 3);
    ReadExact(Stream, bytes.data(), int64_t(bytes.size()));
    for (int i = 0; i < Count; ++i)
        FColors[size_t(i)] = {bytes[size_t(i) * 3], bytes[size_t(i) * 3 + 1], bytes[size_t(i) * 3 + 2]};
    FCount = Count;
}

void TGIFColorMap::WriteTable(TStream *Stream) const {
    if (FCount == 0)
        return;
    std::vector<uint8_t> bytes(size_t(1) << BitsPerPixel() << 0, 0);
    bytes.assign(size_t(3) << BitsPerPixel(), 0);
    for (int i = 0; i < FCount; ++i) {
        bytes[size_t(i) * 3] = FColors[size_t(i)].Red;
        bytes[size_t(i) * 3 + 1] = FColors[size_t(i)].Green;
        bytes[size_t(i) * 3 + 2] = FColors[size_t(i)].Blue;
    }
    Stream->WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void TGIFColorMap::SetCapacity(int N) {
    if (N < FCapacity)
        return;
    FCapacity = N <= 16 ? 16 : std::min(256, (N + 31) / 32 * 32);
    FColors.resize(size_t(FCapacity));
}

int TGIFColorMap::FindColor(TColor Color) const {
    const uint8_t r = uint8_t(Color), g = uint8_t(Color >> 8), b = uint8_t(Color >> 16);
    auto same = [&](int i) {
        const TRGB &c = FColors[size_t(i)];
        return c.Red == r && c.Green == g && c.Blue == b;
    };
    if (FSorted) {
        for (int i = 0; i < FCount; ++i)
            if (same(i))
                return i;
    } else {
        for (int i = FCount - 1; i >= 0; --i)
            if (same(i))
                return i;
    }
    return -1;
}

int TGIFColorMap::AppendColor(TColor Color) {
    if (FCount >= 256)
        RaiseGIFError("Color table overflow");
    if (FCount >= FCapacity)
        SetCapacity(FCount + 1);
    FColors[size_t(FCount)] = {uint8_t(Color), uint8_t(Color >> 8), uint8_t(Color >> 16)};
    FSorted = false;
    ++FCount;
    MapChanged();
    return FCount - 1;
}

int TGIFColorMap::AppendUnique(TColor Color) {
    const int i = FindColor(Color);
    return i >= 0 ? i : AppendColor(Color);
}

void TGIFColorMap::DeleteColor(int Index) {
    if (Index < 0 || Index >= FCount)
        RaiseGIFError("Invalid color index");
    FColors.erase(FColors.begin() + Index);
    FColors.push_back({});
    --FCount;
    FSorted = false;
    MapChanged();
}

TColor TGIFColorMap::ColorAt(int Index) {
    if (Index < 0 || Index >= FCount) {
        Warn(1, "Invalid color index");
        if (FCount == 0)
            RaiseGIFError("Color table is empty");
        Index = 0;
    }
    return GIFColor(FColors[size_t(Index)]);
}

void TGIFColorMap::ImportPalette(const TGIFPalette &Palette) {
    Clear();
    const int n = int(std::min<size_t>(Palette.size(), 256));
    SetCapacity(n);
    for (int i = 0; i < n; ++i)
        FColors[size_t(i)] = {Palette[size_t(i)].Red, Palette[size_t(i)].Green, Palette[size_t(i)].Blue};
    FCount = n;
    MapChanged();
}

void TGIFColorMap::ImportQuads(const uint8_t *Quads, int Count) {
    Clear();
    Count = std::clamp(Count, 0, 256);
    SetCapacity(Count);
    for (int i = 0; i < Count; ++i)
        FColors[size_t(i)] = {Quads[i * 4 + 2], Quads[i * 4 + 1], Quads[i * 4]};
    FCount = Count;
    MapChanged();
}

TGIFPalette TGIFColorMap::ExportPalette() const {
    TGIFPalette p;
    for (int i = 0; i < FCount; ++i)
        p.push_back({FColors[size_t(i)].Red, FColors[size_t(i)].Green, FColors[size_t(i)].Blue, 0});
    return p;
}

void TGIFGlobalColorMap::Warn(int Severity, const AnsiString &Message) {
    if (FImage)
        FImage->DoWarning(this, Severity, Message);
}

void TGIFGlobalColorMap::MapChanged() {
    if (FImage)
        FImage->SetPalette({});
}

void TGIFLocalColorMap::Warn(int Severity, const AnsiString &Message) {
    if (FFrame->Image())
        FFrame->Image()->DoWarning(this, Severity, Message);
}

void TGIFLocalColorMap::MapChanged() { FFrame->SetFramePalette({}); }

// --- header ---------------------------------------------------------------------------------------

TGIFHeader::TGIFHeader(TGIFPicture *Image) : TGIFItem(Image), FColorMap(Image) {}

void TGIFHeader::Assign(const TPersistent *Source) {
    if (auto h = dynamic_cast<const TGIFHeader *>(Source)) {
        if (h == this)
            return;
        FDescriptor = h->FDescriptor;
        FColorMap.Assign(&h->FColorMap);
        return;
    }
    if (auto m = dynamic_cast<const TGIFColorMap *>(Source)) {
        Clear();
        FColorMap.Assign(m);
        return;
    }
    TGIFItem::Assign(Source);
}

void TGIFHeader::Clear() {
    FColorMap.Clear();
    FDescriptor.fill(0);
}

void TGIFHeader::SetWidth(int Value) {
    FDescriptor[0] = uint8_t(Value);
    FDescriptor[1] = uint8_t(Value >> 8);
}

void TGIFHeader::SetHeight(int Value) {
    FDescriptor[2] = uint8_t(Value);
    FDescriptor[3] = uint8_t(Value >> 8);
}

namespace {
bool IsSignature(const uint8_t *b) {
    return std::toupper(b[0]) == 'G' && std::toupper(b[1]) == 'I' && std::toupper(b[2]) == 'F';
}
} // namespace

void TGIFHeader::LoadFromStream(TStream *Stream) {
    const int64_t start = Stream->Position();
    uint8_t sig[6];
    ReadExact(Stream, sig, 6);
    if (!IsSignature(sig)) {
        // Some writers put four bytes in front of the signature.
        Stream->SetPosition(start + 4);
        ReadExact(Stream, sig, 6);
        if (!IsSignature(sig))
            RaiseGIFError("Invalid GIF signature");
    }
    ReadExact(Stream, FDescriptor.data(), 7);
    gif::CheckPixelCount(uint64_t(Width()), uint64_t(Height()), gif::MaxScreenPixels, "Logical screen");
    if (FDescriptor[4] & 0x80)
        FColorMap.ReadTable(Stream, 2 << (FDescriptor[4] & 7));
    else
        FColorMap.Clear();
}

void TGIFHeader::SaveToStream(TStream *Stream) {
    const int version = FImage ? FImage->RequiredVersion() : 0;
    if (version == 0)
        RaiseGIFError("Unsupported GIF version");
    Stream->WriteBuffer(version == 1 ? "GIF87a" : "GIF89a", 6);
    PrepareDescriptor();
    Stream->WriteBuffer(FDescriptor.data(), 7);
    if (FDescriptor[4] & 0x80)
        FColorMap.WriteTable(Stream);
}

void TGIFHeader::PrepareDescriptor() {
    uint8_t packed = 0;
    if (FColorMap.Count() > 0) {
        packed = 0x80;
        if (FColorMap.Sorted())
            packed |= 0x08;
    }
    const int resolution = FImage ? FImage->ColorResolution() : ColorResolution();
    packed |= uint8_t((resolution << 4) & 0x70);
    packed |= uint8_t((FColorMap.BitsPerPixel() - 1) & 7);
    FDescriptor[4] = packed;
}

// --- lists ----------------------------------------------------------------------------------------

TGIFPictureList::~TGIFPictureList() { Clear(); }

void TGIFPictureList::Warn(int Severity, const AnsiString &Message) {
    if (FImage)
        FImage->DoWarning(nullptr, Severity, Message);
}

namespace {
// The next byte that is not 0 (blocks may be padded with zeros), or -1 at the end.
int NextNonZero(TStream *Stream) {
    int b;
    do
        b = ReadByteFromStream(Stream);
    while (b == 0);
    return b;
}
} // namespace

void TGIFPictureList::LoadItems(TStream *Stream, TGIFPicture *Parent) {
    int b = NextNonZero(Stream);
    if (b < 0)
        return;
    while (b != gif::Trailer) {
        Stream->Seek(-1, soCurrent);
        if (b != gif::ExtensionIntroducer && b != gif::ImageSeparator) {
            Warn(1, "Unknown GIF block type");
            return;
        }
        auto frame = std::make_unique<TGIFSubImage>(Parent);
        frame->LoadFromStream(Stream);
        Add(std::move(frame));
        const int64_t size = Stream->Size();
        Parent->Progress(psRunning, size > 0 ? int(Stream->Position() * 100 / size) : 0, RenderFramesOnLoad,
                         "Loading...");
        b = NextNonZero(Stream);
        if (b < 0)
            return;
    }
    Stream->Seek(-1, soCurrent);
}

void TGIFPictureList::SaveItems(TStream *Stream) {
    for (int i = 0; i < Count(); ++i) {
        Items(i)->SaveToStream(Stream);
        if (FImage)
            FImage->Progress(psRunning, (i + 1) * 100 / Count(), false, "Saving...");
    }
}

// --- frames ---------------------------------------------------------------------------------------

TGIFSubImage::TGIFSubImage(TGIFPicture *Image) : TGIFItem(Image), FColorMap(this), FExtensions(this) {
    FDescriptor[0] = gif::ImageSeparator;
}

TGIFSubImage::~TGIFSubImage() {
    FExtensions.Clear();
    FGCE = nullptr;
}

void TGIFSubImage::Clear() {
    FExtensions.Clear();
    FColorMap.Clear();
    FPixels.clear();
    FPixels.shrink_to_fit();
    std::fill(FDescriptor.begin() + 5, FDescriptor.begin() + 9, uint8_t(0));
    FTransparent = false;
    FGCE = nullptr;
    FreeBitmap();
    FPalette.clear();
}

void TGIFSubImage::FreeBitmap() {
    FBitmap.reset();
    FMask.reset();
    FNeedMask = true;
}

TGIFColorMap &TGIFSubImage::ActiveColorMap() {
    if (FColorMap.Count() > 0)
        return FColorMap;
    if (FImage && FImage->GlobalColorMap().Count() > 0)
        return FImage->GlobalColorMap();
    return FColorMap;
}

int TGIFSubImage::TransparentIndex() const { return FTransparent && FGCE ? FGCE->TransparentColorIndex() : -1; }

int TGIFSubImage::Delay() const { return FGCE ? FGCE->Delay() : 0; }

int TGIFSubImage::RequiredVersion() const { return FColorMap.Sorted() || FExtensions.Count() > 0 ? 2 : 1; }

void TGIFSubImage::SetInterlaced(bool Value) {
    FDescriptor[9] = uint8_t(Value ? FDescriptor[9] | 0x40 : FDescriptor[9] & ~0x40);
}

void TGIFSubImage::NewImage(uint8_t Fill) {
    FPixels.clear();
    const uint64_t n = uint64_t(Width()) * uint64_t(Height());
    gif::CheckPixelCount(uint64_t(Width()), uint64_t(Height()), gif::FramePixelCap, "Frame");
    FPixels.assign(size_t(n), Fill);
}

void TGIFSubImage::FreeImage() {
    FPixels.clear();
    FPixels.shrink_to_fit();
}

void TGIFSubImage::NeedImage() {
    if (FPixels.empty())
        NewImage();
    if (FPixels.empty())
        RaiseGIFError("Image is empty");
}

bool TGIFSubImage::Empty() const { return FPixels.empty() || Width() == 0 || Height() == 0; }

uint8_t *TGIFSubImage::Scanline(int Row) {
    if (Row < 0 || Row >= Height())
        RaiseGIFError("Invalid pixel coordinates");
    NeedImage();
    return FPixels.data() + size_t(Row) * size_t(Width());
}

uint8_t TGIFSubImage::PixelAt(int X, int Y) {
    if (X < 0 || X >= Width())
        RaiseGIFError("Invalid pixel coordinates");
    return Scanline(Y)[X];
}

void TGIFSubImage::SetFrameBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool resize = AWidth != Width() || AHeight != Height();
    auto put = [&](int at, int v) {
        FDescriptor[size_t(at)] = uint8_t(v);
        FDescriptor[size_t(at) + 1] = uint8_t(v >> 8);
    };
    put(1, ALeft);
    put(3, ATop);
    put(5, AWidth);
    put(7, AHeight);
    if (resize) {
        FreeBitmap();
        FreeImage();
        NewImage();
    }
    if (!FImage)
        return;
    bool overflow = false;
    if (FImage->Width() < ALeft + AWidth) {
        if (FImage->Width() > 0) {
            Warn(1, "Image width too small for contained frames");
            overflow = true;
        }
        FImage->Header().SetWidth(ALeft + AWidth);
    }
    if (FImage->Height() < ATop + AHeight) {
        if (FImage->Height() > 0) {
            Warn(1, "Image height too small for contained frames");
            overflow = true;
        }
        FImage->Header().SetHeight(ATop + AHeight);
    }
    if (overflow)
        Warn(1, "Image exceeds Logical Screen size");
}

void TGIFSubImage::LoadFromStream(TStream *Stream) {
    Clear();
    FExtensions.LoadItems(Stream, this);
    const int b = ReadByteFromStream(Stream);
    if (b < 0)
        return;
    Stream->Seek(-1, soCurrent);
    if (b == gif::Trailer || b == 0)
        return;
    ReadExact(Stream, FDescriptor.data(), 10);
    const int tableColors = FDescriptor[9] & 0x80 ? 2 << (FDescriptor[9] & 7) : 0;
    if (Width() == 0 || Height() == 0) {
        // An image with no area shows nothing. It keeps its zero size (taking the logical screen's size
        // would paint a screenful of colour 0); its table and data, when there are any, are skipped.
        Warn(1, "Image exceeds Logical Screen size");
        if (Stream->Size() - Stream->Position() < tableColors * 3) {
            Warn(1, "Premature end of data");
            return;
        }
        FColorMap.ReadTable(Stream, tableColors);
        const int m = ReadByteFromStream(Stream);
        if (m >= 1 && m <= 11) {
            for (int n = ReadByteFromStream(Stream); n > 0; n = ReadByteFromStream(Stream))
                Stream->Seek(std::min<int64_t>(n, Stream->Size() - Stream->Position()), soCurrent);
        } else if (m >= 0) {
            Stream->Seek(-1, soCurrent);
        }
        return;
    }
    if (tableColors > 0)
        FColorMap.ReadTable(Stream, tableColors);
    DecodePixels(Stream);
    if (RenderFramesOnLoad)
        GetFrameBitmap();
}

void TGIFSubImage::PackDescriptor() {
    if (FColorMap.Count() == 0) {
        FDescriptor[9] &= 0x58;
        return;
    }
    uint8_t packed = uint8_t((FDescriptor[9] & 0x58) | 0x80);
    if (FColorMap.Sorted())
        packed |= 0x20;
    packed |= uint8_t((FColorMap.BitsPerPixel() - 1) & 7);
    FDescriptor[9] = packed;
}

void TGIFSubImage::SaveToStream(TStream *Stream) {
    FExtensions.SaveItems(Stream);
    if (Empty())
        return;
    PackDescriptor();
    Stream->WriteBuffer(FDescriptor.data(), 10);
    FColorMap.WriteTable(Stream);
    EncodePixels(Stream);
}

// --- trailer and sub-block writer ----------------------------------------------------------------

void TGIFTrailer::SaveToStream(TStream *Stream) { WriteByteToStream(Stream, gif::Trailer); }

void TGIFTrailer::LoadFromStream(TStream *Stream) {
    const int b = ReadByteFromStream(Stream);
    if (b >= 0 && b != gif::Trailer)
        Warn(1, "Invalid Image trailer");
}

TGIFWriter::~TGIFWriter() {
    try {
        if (FDirty)
            FlushBlock();
    } catch (...) {
        // The encoder flushes explicitly before it finishes; a failure here has been reported already.
    }
}

int TGIFWriter::Write(const uint8_t *Bytes, int N) {
    FDirty = true;
    for (int i = 0; i < N; ++i) {
        FBuffer[size_t(FPos++)] = Bytes[i];
        if (FPos > 255)
            FlushBlock();
    }
    return N;
}

void TGIFWriter::FlushBlock() {
    if (FPos > 1) {
        FBuffer[0] = uint8_t(FPos - 1);
        FStream->WriteBuffer(FBuffer.data(), FPos);
    }
    FPos = 1;
    FDirty = false;
}
