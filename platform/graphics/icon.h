// TIcon: an icon image as the class library's icons are used here: loaded from an .ico file (the
// largest image), drawn with its transparency, assignable from and to a bitmap.
#pragma once

#include "platform/graphics/bitmap.h"

class TIcon : public TGraphic {
  public:
    TIcon();
    ~TIcon() override;
    AnsiString ClassName() const override { return "TIcon"; }
    void Assign(const TPersistent *Source) override;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    void Draw(TCanvas *ACanvas, const TRect &R) override;
    void LoadFromStream(TStream *Stream) override;
    void SaveToStream(TStream *Stream) override;
    void LoadFromBytes(const uint8_t *Data, size_t Size);

    // The colour image with its per-pixel alpha (pf32bit).
    TBitmap *Image() const { return FImage.get(); }

  protected:
    void AssignTo(TPersistent *Dest) const override;

  private:
    std::unique_ptr<TBitmap> FImage;
};
