// TImageList: a row of equally sized pictures that menus, tool bars, trees and lists draw by index.
#pragma once

#include "platform/core/component.h"
#include "platform/core/string_list.h"
#include "platform/graphics/colors.h"

#include <memory>
#include <vector>

class TBitmap;
class TCanvas;

class TCustomImageList : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomImageList(TComponent *AOwner);
    ~TCustomImageList() override;

    int Width() const { return FWidth; }
    void SetWidth(int Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    int Count() const { return int(FImages.size()); }
    // Adds the pictures of a strip as wide as several images; returns the index of the first.
    // Mask is ignored here (pass nullptr); AddMasked makes one colour transparent.
    int Add(const TBitmap *Image, const TBitmap *Mask);
    int AddMasked(const TBitmap *Image, TColor MaskColor);
    void Delete(int Index);
    void Clear();
    // Draws an image; a disabled one is greyed.
    void Draw(TCanvas *Canvas, int X, int Y, int Index, bool Enabled = true) const;
    // Copies an image into Image (sized to the list's width and height).
    bool GetBitmap(int Index, TBitmap *Image) const;
    TNotifyEvent OnChange;

  private:
    struct TEntry {
        std::unique_ptr<TBitmap> Bitmap;
        TColor Transparent;
    };
    void Changed();
    std::vector<TEntry> FImages;
    int FWidth = 16;
    int FHeight = 16;
};

class TImageList : public TCustomImageList {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomImageList::TCustomImageList;
};
