// TImageList: a row of equally sized pictures that menus, tool bars, trees and lists draw by index.
#pragma once

#include "platform/core/component.h"
#include "platform/core/string_list.h"
#include "platform/graphics/colors.h"

#include <memory>
#include <vector>

class TBitmap;
class TCanvas;
class TSurface;
class TCustomImageList;

// One follower of an image list: several controls can show the same list, each with its own
// link. The link leaves its list when destroyed; the list detaches its links when it goes first.
class TChangeLink {
  public:
    TChangeLink() = default;
    TChangeLink(const TChangeLink &) = delete;
    TChangeLink &operator=(const TChangeLink &) = delete;
    ~TChangeLink();
    TCustomImageList *Sender() const { return FSender; }
    // Leaves the old list (if any) and follows Value (nullptr: none).
    void SetSender(TCustomImageList *Value);
    void Change();
    TNotifyEvent OnChange;
    void RegisterChanges(TChangeLink *Link);
    void UnRegisterChanges(TChangeLink *Link);

  private:
    friend class TCustomImageList;
    TCustomImageList *FSender = nullptr;
};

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
    // Adds one picture with its own alpha (sized to the list); drawn blended over what is below.
    int AddAlpha(const TSurface &Image);
    void Delete(int Index);
    void Clear();
    // Draws an image; a disabled one is greyed.
    void Draw(TCanvas *Canvas, int X, int Y, int Index, bool Enabled = true) const;
    // Copies an image into Image (sized to the list's width and height).
    bool GetBitmap(int Index, TBitmap *Image) const;
    TNotifyEvent OnChange;
    void RegisterChanges(TChangeLink *Link);
    void UnRegisterChanges(TChangeLink *Link);

  private:
    struct TEntry {
        std::unique_ptr<TBitmap> Bitmap;
        TColor Transparent;
        std::vector<uint32_t> Alpha;  // $AARRGGBB, straight alpha; empty for the masked kind
        std::vector<uint32_t> Pixels; // the masked kind's picture, as drawn
    };
    void Changed();
    std::vector<TEntry> FImages;
    std::vector<TChangeLink *> FLinks;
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
