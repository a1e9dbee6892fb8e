// The layers are composed off-screen in their fixed order (texture, gradient, image) and copied in
// one blit inside the frame. Forms here have no MDI client window, so the background always paints
// itself as a plain control.
#include "controls/sx_background.h"

#include "controls/bitmap_routines.h"
#include "controls/sx_common.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"

#include <cmath>

namespace sxcontrols {
namespace {
const TEnumInfo ImageStyleInfo("TImageStyle", {"isCenter", "isClip", "isFill", "isStretch", "isTiled"});
const TEnumInfo GradientDirectionInfo("TGradientDirection",
                                      {"gdDiagonalUp", "gdDiagonalDown", "gdHorizontalEnd", "gdHorizontalCenter",
                                       "gdHorizontalBox", "gdVerticalEnd", "gdVerticalCenter", "gdVerticalBox",
                                       "gdSquareBox", "gdBigSquareBox"});

} // namespace
} // namespace sxcontrols

const TMetaClass TSxBackground::StaticClass("TSxBackground", &TGraphicControl::StaticClass, &TSxBackground::Publish,
                                            &ComponentFactory<TSxBackground>);

void TSxBackground::Publish(TPropertyTable &Table) {
    TPublisher<TSxBackground> p(Table);
    using T = TSxBackground;
    p.Boolean("Active", &T::Active, &T::SetActive).Default(true);
    p.Boolean("ShowGradient", &T::ShowGradient, &T::SetShowGradient).Default(true);
    p.Boolean("ShowTexture", &T::ShowTexture, &T::SetShowTexture).Default(false);
    p.Boolean("ShowImage", &T::ShowImage, &T::SetShowImage).Default(false);
    p.Integer("GradientColorStart", &T::GradientColorStart, &T::SetGradientColorStart)
        .Default(clHotLight)
        .Idents(ColorIdentMap());
    p.Integer("GradientColorStop", &T::GradientColorStop, &T::SetGradientColorStop)
        .Default(clActiveCaption)
        .Idents(ColorIdentMap());
    p.Enumeration("GradientDirection", sxcontrols::GradientDirectionInfo, &T::GradientDirection,
                  &T::SetGradientDirection)
        .Default(gdHorizontalEnd);
    p.Integer("GradientSmoothFactor", &T::GradientSmoothFactor, &T::SetGradientSmoothFactor).Default(1);
    p.Object("Image", &T::Image, &T::SetImage);
    p.Enumeration("ImageStyle", sxcontrols::ImageStyleInfo, &T::ImageStyle, &T::SetImageStyle).Default(isCenter);
    p.Object("Texture", &T::Texture, &T::SetTexture);
    p.Enumeration("FrameStyle", FrameStyleInfo, &T::FrameStyle, &T::SetFrameStyle).Default(fsNone);
    p.Integer("FrameColor", &T::FrameColor, &T::SetFrameColor).Default(clBtnShadow).Idents(ColorIdentMap());
}

TSxBackground::TSxBackground(TComponent *AOwner)
    : TGraphicControl(AOwner), FImage(std::make_unique<TPicture>()), FTexture(std::make_unique<TPicture>()) {
    FControlStyle.Exclude(csOpaque);
    SetBounds(Left(), Top(), 200, 100);
}

TSxBackground::~TSxBackground() = default;

// Texture and gradient exclude each other, unless both are off while an image shows.
void TSxBackground::SetShowGradient(bool Value) {
    FShowGradient = Value;
    FShowTexture = !Value && !FShowImage;
    Invalidate();
}

void TSxBackground::SetShowTexture(bool Value) {
    FShowTexture = Value;
    FShowGradient = !Value;
    Invalidate();
}

void TSxBackground::SetImage(const TPicture *Value) {
    FImage->Assign(Value);
    if (FShowImage)
        Invalidate();
}

void TSxBackground::SetTexture(const TPicture *Value) {
    FTexture->Assign(Value);
    if (FShowTexture)
        Invalidate();
}

void TSxBackground::SetImageStyle(TImageStyle Value) {
    if (FImageStyle == Value)
        return;
    FImageStyle = Value;
    if (FShowImage)
        Invalidate();
}

bool TSxBackground::GradientLayerDrawn() const {
    return FActive && !(FShowImage && (FImageStyle == isStretch || FImageStyle == isTiled));
}

void TSxBackground::PaintGradientLayer(TCanvas *Canvas) {
    if (!GradientLayerDrawn())
        return;
    FillGradientArea(Canvas, {0, 0, Width(), Height()}, FGradientDirection, FGradientColorStop, FGradientColorStart,
                     uint8_t(std::clamp(FGradientSmoothFactor, 0, 255)));
}

void TSxBackground::PaintImageLayer(TCanvas *Canvas, TPicture *Picture) {
    TGraphic *g = Picture->Graphic();
    if (!g || g->Empty())
        return;
    const int w = Width(), h = Height(), pw = g->Width(), ph = g->Height();
    switch (FImageStyle) {
    case isCenter:
        Canvas->Draw((w - pw) / 2, (h - ph) / 2, g);
        break;
    case isClip:
        Canvas->Draw(0, 0, g);
        break;
    case isFill:
        if (pw > 0 && ph > 0 && w > 0 && h > 0) {
            // Keep the aspect ratio, fitted at the top-left.
            const double a = double(ph) / pw;
            if (a <= double(h) / w)
                Canvas->StretchDraw({0, 0, w, int(std::lround(w * a))}, g);
            else
                Canvas->StretchDraw({0, 0, int(std::lround(h / a)), h}, g);
        }
        break;
    case isStretch:
        Canvas->StretchDraw({0, 0, w, h}, g);
        break;
    case isTiled:
        Canvas->Draw(0, 0, g);
        ReplicateStrip(Canvas, 0, 0, SRCCOPY, ph, pw, h, w);
        break;
    }
}

void TSxBackground::PaintTextureLayer(TCanvas *Canvas, TPicture *Picture) {
    TGraphic *g = Picture->Graphic();
    if (!g || g->Empty())
        return;
    if (auto *bitmap = dynamic_cast<TBitmap *>(g)) {
        TileBitmap(Canvas, bitmap, {0, 0, Width(), Height()});
        return;
    }
    Canvas->Draw(0, 0, g);
    ReplicateStrip(Canvas, 0, 0, SRCCOPY, g->Height(), g->Width(), Height(), Width());
}

void TSxBackground::Paint() {
    if (Width() < 5 || Height() < 5)
        SetBounds(Left(), Top(), std::max(Width(), 5), std::max(Height(), 5));
    const int w = Width(), h = Height();
    const int f = FrameStyleWidth(FFrameStyle, 1); // a one-pixel bevel for status and popup frames
    // The layers are laid out for the whole w x h area and shown from (f, f), cut at the frame.
    // A gradient covers every pixel: the colour beneath it would only be painted over.
    const bool covered = FShowGradient && GradientLayerDrawn();
    auto layers = [&](TCanvas *c) {
        if (!covered)
            FillRect(c, {0, 0, w, h}, Color());
        if (FShowTexture)
            PaintTextureLayer(c, FTexture.get());
        if (FShowGradient)
            PaintGradientLayer(c);
        if (FShowImage)
            PaintImageLayer(c, FImage.get());
    };
    // A texture that is not a bitmap, and a tiled picture, are replicated by copying what is already
    // drawn; under a partial repaint's clip that would copy stale pixels, so they are drawn apart.
    // Every other layer is drawn in place: no area-sized bitmap, whose fresh memory at each new size
    // made the first repaint after a resize slow.
    const bool copiesItself = (FShowTexture && !dynamic_cast<TBitmap *>(FTexture->Graphic())) ||
                              (FShowImage && FImageStyle == isTiled);
    TCanvas *c = Canvas();
    if (copiesItself) {
        TBitmap work(w, h, pfDevice);
        layers(work.Canvas());
        BitBlt(c, f, f, w - 2 * f, h - 2 * f, work.Canvas(), 0, 0, SRCCOPY);
    } else {
        const int saved = c->SaveState();
        const TPoint origin = c->Origin();
        c->SetOrigin({origin.x + f, origin.y + f});
        c->IntersectClipRect({0, 0, w - 2 * f, h - 2 * f});
        layers(c);
        c->RestoreState(saved);
    }
    if (FFrameStyle == fsFlat)
        PaintSides(Canvas(), {0, 0, w, h}, FFrameColor, FFrameColor, AllSides);
    else if (FFrameStyle != fsNone)
        PaintFrameStyle(Canvas(), {0, 0, w, h}, FFrameStyle);
}
