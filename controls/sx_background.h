// A window-less control painting a decorative background from up to three layers: a tiled texture,
// a gradient and a picture placed by a style, with an optional frame.
#pragma once

#include "controls/gradient.h"
#include "controls/sx_framing.h"
#include "platform/ui/controls.h"

#include <memory>

class TPicture;

enum TImageStyle { isCenter, isClip, isFill, isStretch, isTiled };

class TSxBackground : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxBackground(TComponent *AOwner);
    ~TSxBackground() override;

    bool Active() const { return FActive; }
    void SetActive(bool Value) { Change(FActive, Value); }
    bool ShowGradient() const { return FShowGradient; }
    void SetShowGradient(bool Value);
    bool ShowTexture() const { return FShowTexture; }
    void SetShowTexture(bool Value);
    bool ShowImage() const { return FShowImage; }
    void SetShowImage(bool Value) { Change(FShowImage, Value); }
    TColor GradientColorStart() const { return FGradientColorStart; }
    void SetGradientColorStart(TColor Value) { Change(FGradientColorStart, Value); }
    TColor GradientColorStop() const { return FGradientColorStop; }
    void SetGradientColorStop(TColor Value) { Change(FGradientColorStop, Value); }
    TGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(TGradientDirection Value) { Change(FGradientDirection, Value); }
    int GradientSmoothFactor() const { return FGradientSmoothFactor; }
    void SetGradientSmoothFactor(int Value) { Change(FGradientSmoothFactor, Value); }
    TPicture *Image() const { return FImage.get(); }
    void SetImage(const TPicture *Value);
    TImageStyle ImageStyle() const { return FImageStyle; }
    void SetImageStyle(TImageStyle Value);
    TPicture *Texture() const { return FTexture.get(); }
    void SetTexture(const TPicture *Value);
    TFrameStyle FrameStyle() const { return FFrameStyle; }
    void SetFrameStyle(TFrameStyle Value) { Change(FFrameStyle, Value); }
    TColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor Value) { Change(FFrameColor, Value); }

  protected:
    void Paint() override;
    void PaintGradientLayer(TCanvas *Canvas);
    // Whether the gradient layer is drawn when shown: it covers the whole area when it is.
    bool GradientLayerDrawn() const;
    void PaintImageLayer(TCanvas *Canvas, TPicture *Picture);
    void PaintTextureLayer(TCanvas *Canvas, TPicture *Picture);

  private:
    template <class V> void Change(V &Field, V Value) {
        if (Field == Value)
            return;
        Field = Value;
        if (!ComponentState().Contains(csLoading))
            Invalidate();
    }
    bool FActive = true, FShowGradient = true, FShowTexture = false, FShowImage = false;
    TColor FGradientColorStart = clHotLight, FGradientColorStop = clActiveCaption;
    TGradientDirection FGradientDirection = gdHorizontalEnd;
    int FGradientSmoothFactor = 1;
    std::unique_ptr<TPicture> FImage, FTexture;
    TImageStyle FImageStyle = isCenter;
    TFrameStyle FFrameStyle = fsNone;
    TColor FFrameColor = clBtnShadow;
};
