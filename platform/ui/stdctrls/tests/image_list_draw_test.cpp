// An image list's drawing against the earlier drawing, a canvas call per pixel: the same pixels for
// blended and masked pictures, enabled and greyed, at an origin, under a clip and off the edge.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/stdctrls/image_list.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The earlier drawing, kept as the reference.
void DrawPixelByPixel(TCanvas *Canvas, int X, int Y, const TSurface *Alpha, TBitmap *Masked, TColor Transparent,
                      int W, int H, bool Enabled) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (Alpha) {
                const uint32_t p = Alpha->Pixel(x, y);
                unsigned a = p >> 24;
                if (a == 0)
                    continue;
                unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (!Enabled) {
                    r = g = b = 128 + (r * 3 + g * 6 + b) / 20;
                    a /= 2;
                }
                if (a < 255) {
                    const TColor under = ColorToRGB(Canvas->Pixels(X + x, Y + y));
                    auto mix = [a](unsigned C, unsigned U) { return (C * a + U * (255 - a) + 127) / 255; };
                    r = mix(r, GetRValue(under));
                    g = mix(g, GetGValue(under));
                    b = mix(b, GetBValue(under));
                }
                Canvas->SetPixels(X + x, Y + y, RGB(uint8_t(r), uint8_t(g), uint8_t(b)));
                continue;
            }
            TColor c = Masked->Canvas()->Pixels(x, y);
            if (Transparent != clNone && ColorToRGB(c) == ColorToRGB(Transparent))
                continue;
            if (!Enabled) {
                int lum = (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10;
                lum = 128 + lum / 2;
                c = RGB(uint8_t(lum), uint8_t(lum), uint8_t(lum));
            }
            Canvas->SetPixels(X + x, Y + y, c);
        }
}

struct TTarget {
    TSurface Surface;
    TCanvas Canvas;
    TTarget(TPoint Origin, const std::optional<TRect> &Clip) : Surface(30, 20), Canvas(Surface.View()) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                Surface.View().Row(y)[x] = 0xFF000000u | uint32_t(x * 8421 + y * 130307) % 0xFFFFFFu;
        Canvas.SetOrigin(Origin);
        if (Clip)
            Canvas.IntersectClipRect(*Clip);
    }
};

} // namespace

TEST(ImageListDraw, EveryKindOfPictureMatchesThePixelByPixelDrawing) {
    const int w = 7, h = 5;
    // Every alpha from clear to opaque, and a picture with its key colour in places.
    TSurface alpha(w, h);
    TBitmap masked(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = uint32_t(x * 42 + y * 11) % 256;
            alpha.View().Row(y)[x] = (a << 24) | uint32_t(x * 36 + y * 9000 + 77);
            masked.Canvas()->SetPixels(x, y, (x + y) % 3 ? TColor(RGB(uint8_t(x * 30), uint8_t(y * 50), 90)) : clFuchsia);
        }
    TImageList images(nullptr);
    images.SetWidth(w);
    images.SetHeight(h);
    ASSERT_EQ(images.AddAlpha(alpha), 0);
    ASSERT_EQ(images.AddMasked(&masked, clFuchsia), 1);
    ASSERT_EQ(images.AddMasked(&masked, clNone), 2);
    struct Case {
        TPoint Origin;
        std::optional<TRect> Clip;
        TPoint At;
    } cases[] = {
        {{0, 0}, std::nullopt, {3, 4}},
        {{5, -2}, std::nullopt, {1, 6}},
        {{0, 0}, TRect{5, 6, 8, 12}, {3, 4}}, // clipped through the picture
        {{0, 0}, std::nullopt, {26, -2}},     // off the right and top edges
        {{-3, 0}, TRect{0, 0, 4, 20}, {-2, 17}},
    };
    for (const Case &c : cases)
        for (int index : {0, 1, 2})
            for (bool enabled : {true, false}) {
                TTarget drawn(c.Origin, c.Clip), reference(c.Origin, c.Clip);
                images.Draw(&drawn.Canvas, c.At.x, c.At.y, index, enabled);
                DrawPixelByPixel(&reference.Canvas, c.At.x, c.At.y, index == 0 ? &alpha : nullptr, &masked,
                                 index == 1 ? clFuchsia : clNone, w, h, enabled);
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 30; ++x)
                        ASSERT_EQ(drawn.Surface.Pixel(x, y), reference.Surface.Pixel(x, y))
                            << "image " << index << " enabled " << enabled << " at " << c.At.x << "," << c.At.y
                            << " pixel " << x << "," << y;
            }
}
