// The object model of a GIF file: colour tables, the header with its logical screen descriptor, frames
// with their image descriptor, pixels and extensions, the item lists, the trailer and the sub-block
// writer. Multi-byte numbers in the stream are little-endian (GIF89a).
#pragma once

#include "gif/gif_common.h"
#include "gif/gif_frame_memory.h"
#include "platform/core/object.h"
#include "platform/graphics/colors.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TStream;
class TBitmap;
class TCanvas;
class TGIFPicture;
class TGIFSubImage;
class TGIFGraphicControlExtension;

class TGIFItem : public TPersistent {
  public:
    explicit TGIFItem(TGIFPicture *Image) : FImage(Image) {}
    TGIFPicture *Image() const { return FImage; }
    // 1 for "87a", 2 for "89a".
    virtual int RequiredVersion() const { return 1; }
    virtual void Warn(int Severity, const AnsiString &Message);
    virtual void SaveToStream(TStream *Stream) = 0;
    virtual void LoadFromStream(TStream *Stream) = 0;
    void SaveToFileName(const AnsiString &FileName);
    void LoadFromFileName(const AnsiString &FileName);

  protected:
    TGIFPicture *FImage;
};

// The usage of one table colour while sorting: (use count, colour index).
struct TUsageEntry {
    int64_t Count = 0;
    int Index = 0;
};
using TColorUsage = std::array<TUsageEntry, 256>;

class TGIFColorMap : public TPersistent {
  public:
    struct TRGB {
        uint8_t Red = 0, Green = 0, Blue = 0;
    };
    void Assign(const TPersistent *Source) override;

    void Clear();
    void ReadTable(TStream *Stream, int Count);
    void WriteTable(TStream *Stream) const;
    int BitsPerPixel() const { return BitsForColors(FCount); }
    void SetCapacity(int N);
    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }
    bool Sorted() const { return FSorted; }
    const TRGB &Data(int Index) const { return FColors[size_t(Index)]; }
    int FindColor(TColor Color) const;
    int AppendColor(TColor Color);
    int AppendUnique(TColor Color);
    void DeleteColor(int Index);
    TColor ColorAt(int Index);
    void ImportPalette(const TGIFPalette &Palette);
    // Quads stored blue, green, red, reserved.
    void ImportQuads(const uint8_t *Quads, int Count);
    TGIFPalette ExportPalette() const;
    // Sorts by decreasing use and drops colours no pixel uses; true when the table changed.
    bool SortAndCompact();

    virtual void Warn(int Severity, const AnsiString &Message) = 0;
    virtual void CountColorUse(TColorUsage &Usage) = 0;
    virtual void RemapPixels(const std::array<uint8_t, 256> &Map) = 0;
    virtual bool Compact() { return SortAndCompact(); }
    virtual void MapChanged() = 0;

  protected:
    std::vector<TRGB> FColors;
    int FCount = 0;
    int FCapacity = 0;
    bool FSorted = false;
};

class TGIFGlobalColorMap : public TGIFColorMap {
  public:
    explicit TGIFGlobalColorMap(TGIFPicture *Image) : FImage(Image) {}
    void Warn(int Severity, const AnsiString &Message) override;
    void CountColorUse(TColorUsage &Usage) override;
    void RemapPixels(const std::array<uint8_t, 256> &Map) override;
    bool Compact() override;
    void MapChanged() override;

  private:
    TGIFPicture *FImage;
};

class TGIFLocalColorMap : public TGIFColorMap {
  public:
    explicit TGIFLocalColorMap(TGIFSubImage *Frame) : FFrame(Frame) {}
    void Warn(int Severity, const AnsiString &Message) override;
    void CountColorUse(TColorUsage &Usage) override;
    void RemapPixels(const std::array<uint8_t, 256> &Map) override;
    void MapChanged() override;

  private:
    TGIFSubImage *FFrame;
};

class TGIFHeader : public TGIFItem {
  public:
    explicit TGIFHeader(TGIFPicture *Image);
    void Assign(const TPersistent *Source) override;
    void Clear();
    void LoadFromStream(TStream *Stream) override;
    void SaveToStream(TStream *Stream) override;
    void PrepareDescriptor();

    int Width() const { return FDescriptor[0] | FDescriptor[1] << 8; }
    int Height() const { return FDescriptor[2] | FDescriptor[3] << 8; }
    void SetWidth(int Value);
    void SetHeight(int Value);
    int BackgroundIndex() const { return FDescriptor[5]; }
    void SetBackgroundIndex(int Value) { FDescriptor[5] = uint8_t(Value); }
    TColor BackgroundColor() { return FColorMap.ColorAt(BackgroundIndex()); }
    int BitsPerPixel() const { return FColorMap.BitsPerPixel(); }
    int ColorResolution() const { return BitsPerPixel() - 1; }
    const std::array<uint8_t, 7> &Descriptor() const { return FDescriptor; }
    TGIFGlobalColorMap &ColorMap() { return FColorMap; }

  private:
    std::array<uint8_t, 7> FDescriptor{};
    TGIFGlobalColorMap FColorMap;
};

// A list that owns its items.
template <class T> class TGIFOwnedList {
  public:
    int Count() const { return int(FItems.size()); }
    T *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    T *operator[](int Index) const { return Items(Index); }
    int Add(std::unique_ptr<T> Item) {
        FItems.push_back(std::move(Item));
        return Count() - 1;
    }
    int IndexOf(const T *Item) const {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == Item)
                return int(i);
        return -1;
    }
    // Takes the item out without freeing it.
    std::unique_ptr<T> Extract(int Index) {
        std::unique_ptr<T> p = std::move(FItems.at(size_t(Index)));
        FItems.erase(FItems.begin() + Index);
        return p;
    }
    void Delete(int Index) { Extract(Index); }
    void Clear() {
        while (!FItems.empty())
            Delete(0);
    }

  protected:
    std::vector<std::unique_ptr<T>> FItems;
};

class TGIFExtension;

// What stands for a class of extension in the two registries.
struct TGIFExtensionClass {
    const char *Name;
    std::function<std::unique_ptr<TGIFExtension>(TGIFSubImage *Frame)> Create;
    // The class that should read the block in front of the stream (itself by default).
    std::function<const TGIFExtensionClass *(TStream *Stream)> FindSubClass;
};

class TGIFExtension : public TGIFItem {
  public:
    explicit TGIFExtension(TGIFSubImage *Frame);
    TGIFSubImage *SubImage() const { return FSubImage; }
    virtual uint8_t GetLabel() const = 0;
    int RequiredVersion() const override { return 2; }
    void SaveToStream(TStream *Stream) override;
    void LoadFromStream(TStream *Stream) override;

  protected:
    TGIFSubImage *FSubImage;
};

class TGIFExtensionList : public TGIFOwnedList<TGIFExtension> {
  public:
    explicit TGIFExtensionList(TGIFSubImage *Frame) : FFrame(Frame) {}
    ~TGIFExtensionList();
    void Warn(int Severity, const AnsiString &Message);
    void LoadItems(TStream *Stream, TGIFSubImage *Parent);
    void SaveItems(TStream *Stream);

  private:
    TGIFSubImage *FFrame;
};

class TGIFPictureList : public TGIFOwnedList<TGIFSubImage> {
  public:
    explicit TGIFPictureList(TGIFPicture *Image) : FImage(Image) {}
    ~TGIFPictureList();
    void Warn(int Severity, const AnsiString &Message);
    void LoadItems(TStream *Stream, TGIFPicture *Parent);
    void SaveItems(TStream *Stream);

  private:
    TGIFPicture *FImage;
};

class TGIFSubImage : public TGIFItem {
  public:
    explicit TGIFSubImage(TGIFPicture *Image);
    ~TGIFSubImage() override;
    void Assign(const TPersistent *Source) override;
    void Clear();
    void LoadFromStream(TStream *Stream) override;
    void SaveToStream(TStream *Stream) override;
    int RequiredVersion() const override;
    void PackDescriptor();

    int Left() const { return FDescriptor[1] | FDescriptor[2] << 8; }
    int Top() const { return FDescriptor[3] | FDescriptor[4] << 8; }
    int Width() const { return FDescriptor[5] | FDescriptor[6] << 8; }
    int Height() const { return FDescriptor[7] | FDescriptor[8] << 8; }
    TRect BoundsRect() const { return {Left(), Top(), Left() + Width(), Top() + Height()}; }
    void SetFrameBounds(int ALeft, int ATop, int AWidth, int AHeight);
    bool Interlaced() const { return (FDescriptor[9] & 0x40) != 0; }
    void SetInterlaced(bool Value);
    int BitsPerPixel() const { return FColorMap.BitsPerPixel(); }
    int ColorResolution() const { return BitsPerPixel() - 1; }
    const std::array<uint8_t, 10> &Descriptor() const { return FDescriptor; }

    void NewImage(uint8_t Fill = 0);
    void FreeImage();
    void NeedImage();
    bool Empty() const;
    uint8_t *Data() { return FPixels.empty() ? nullptr : FPixels.data(); }
    size_t DataSize() const { return FPixels.size(); }
    uint8_t *Scanline(int Row);
    uint8_t PixelAt(int X, int Y);

    TGIFLocalColorMap &ColorMap() { return FColorMap; }
    // The local table when it has colours, else the global one when it has, else the (empty) local one.
    TGIFColorMap &ActiveColorMap();
    TGIFExtensionList &Extensions() { return FExtensions; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    TGIFGraphicControlExtension *GraphicControlExtension() const { return FGCE; }
    void SetGraphicControlExtension(TGIFGraphicControlExtension *Value) { FGCE = Value; }
    // The transparent colour index of the graphic control, or -1.
    int TransparentIndex() const;
    // Hundredths of a second from the graphic control (0 without one).
    int Delay() const;

    // LZW coding of the pixels (gif_lzw.cpp).
    void DecodePixels(TStream *Stream);
    void EncodePixels(TStream *Stream);

    // Rendering (gif_render.cpp).
    TGIFPalette GetFramePalette();
    void SetFramePalette(const TGIFPalette &Palette);
    TBitmap *GetFrameBitmap();
    std::unique_ptr<TBitmap> RenderBitmap();
    std::unique_ptr<TBitmap> RenderDitheredBitmap();
    bool HasMask();
    TBitmap *Mask() const { return FMask.get(); }
    void DrawFrame(TCanvas *ACanvas, const TRect &ARect, bool DoTile, bool DoTransparent);
    void StretchDrawFrame(TCanvas *ACanvas, const TRect &ARect, bool DoTile, bool DoTransparent);
    TRect ScaleToTarget(const TRect &ARect) const;
    void FreeBitmap();

    // Optimisation (gif_optimize.cpp).
    void TrimTransparentBorder();
    void MergeWithPrevious(TGIFSubImage *Previous);

  protected:
    void AssignTo(TPersistent *Dest) const override;

  private:
    friend class TGIFLocalColorMap;
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TBitmap> FMask;
    bool FNeedMask = true;
    TGIFPalette FPalette;
    gif::TFramePixels FPixels;
    TGIFLocalColorMap FColorMap;
    std::array<uint8_t, 10> FDescriptor{};
    TGIFExtensionList FExtensions;
    bool FTransparent = false;
    TGIFGraphicControlExtension *FGCE = nullptr;

    void AssignFromBitmap(TBitmap *Source);
    void ImportMask(TBitmap *Mask);
};

class TGIFTrailer : public TGIFItem {
  public:
    using TGIFItem::TGIFItem;
    void SaveToStream(TStream *Stream) override;
    void LoadFromStream(TStream *Stream) override;
};

// Writes what it is given as data sub-blocks of at most 255 bytes; never the terminator.
class TGIFWriter {
  public:
    explicit TGIFWriter(TStream *Target) : FStream(Target) {}
    ~TGIFWriter();
    int Write(const uint8_t *Bytes, int N);
    void WriteByte(uint8_t Byte) { Write(&Byte, 1); }
    void FlushBlock();

  private:
    TStream *FStream;
    std::array<uint8_t, 256> FBuffer{};
    int FPos = 1;
    bool FDirty = false;
};

// Colour values (red in the low byte) and table entries.
inline TColor GIFColor(const TGIFColorMap::TRGB &c) { return TColor(c.Red | c.Green << 8 | c.Blue << 16); }
