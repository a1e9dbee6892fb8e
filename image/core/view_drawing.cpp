#include "image/core/view_drawing.h"

#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cmath>

namespace {

TColor Grey(int g) { return TColor(g + 256 * g + 65536 * g); }
int Ramp(double t) { return int(std::trunc(255 * std::exp(t) / std::exp(1.0))); }
int Falloff(int j, int h) { return std::clamp(int(std::trunc(255 * std::exp(-3.0 * j / h))), 0, 255); }

void SolidPen(TCanvas *Canvas) {
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetMode(pmCopy);
}

} // namespace

void Draw3DFrame(TCanvas *Canvas, int Left, int Top, int Right, int Bottom, TColor Light, TColor Shadow) {
    SolidPen(Canvas);
    Canvas->Pen()->SetColor(Light);
    Canvas->MoveTo(Left, Bottom);
    Canvas->LineTo(Left, Top);
    Canvas->LineTo(Right, Top);
    Canvas->Pen()->SetColor(Shadow);
    Canvas->MoveTo(Left, Bottom);
    Canvas->LineTo(Right, Bottom);
    Canvas->LineTo(Right, Top);
}

void DrawShadowRightEdge(TCanvas *Canvas, int X1, int Y1, int X2, int Y2, int Kind) {
    if (Kind != 2)
        return;
    const int w = X2 - X1 + 1, h = Y2 - Y1 + 1;
    if (w <= 0 || h <= 0)
        return;
    Canvas->FillRect(TRect{X1, Y1 + w, X2, Y2 + 1});
    SolidPen(Canvas);
    for (int i = 0; i < w; ++i) {
        Canvas->Pen()->SetColor(Grey(Ramp(double(i) / w)));
        Canvas->MoveTo(X1 + i, Y1 + w);
        Canvas->LineTo(X1 + i, Y2 - w + i + 3);
    }
    int s = 0;
    for (int j = 0; j <= h; ++j) {
        if (j > h - w + 1)
            ++s;
        const int g = Falloff(j, h);
        for (int k = s; k <= w; ++k)
            Canvas->SetPixels(X1 + k, Y1 + j, Grey(std::max(Ramp(double(k) / w), g)));
    }
}

void DrawShadowBottomEdge(TCanvas *Canvas, int X1, int Y1, int X2, int Y2, int Kind) {
    if (Kind != 2)
        return;
    const int w = X2 - X1 + 1, h = Y2 - Y1 + 1;
    if (w <= 0 || h <= 0)
        return;
    Canvas->FillRect(TRect{X1 + h, Y1, X2 + 1, Y2});
    SolidPen(Canvas);
    for (int i = 0; i < h; ++i) {
        Canvas->Pen()->SetColor(Grey(Ramp(double(i) / h)));
        Canvas->MoveTo(X1 + h, Y1 + i);
        Canvas->LineTo(X2 - h + i + 3, Y1 + i);
    }
    int s = 0;
    for (int j = 0; j <= w; ++j) {
        if (j > w - h + 1)
            ++s;
        const int g = Falloff(j, w);
        for (int k = s; k <= h; ++k)
            Canvas->SetPixels(X1 + j, Y1 + k, Grey(std::max(Ramp(double(k) / h), g)));
    }
}
