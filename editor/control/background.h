// A control's background rendered once into an off-screen bitmap (a picture stretched, centred or
// tiled, or a two-colour gradient), and the drawing helpers that go with it.
#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/ui/controls.h"
#include "platform/ui/stdctrls/std_common.h"

#include <functional>
#include <memory>

enum TBkgndOption { boNone, boStretch, boCenter, boTile, boHorzGradient, boVertGradient };

class TControlBackground {
  public:
    explicit TControlBackground(TControl *Owner);
    virtual ~TControlBackground() = default;

    TBitmap *Background() const { return FPicture.get(); }
    void SetBackground(const TBitmap *Value) { FPicture->Assign(Value); }
    TBkgndOption BkgndOption() const { return FOption; }
    void SetBkgndOption(TBkgndOption Value);
    TColor GradientBeginColor() const { return FBegin; }
    void SetGradientBeginColor(TColor Value);
    TColor GradientEndColor() const { return FEnd; }
    void SetGradientEndColor(TColor Value);
    void Assign(const TControlBackground &Source);

    bool CanDraw() const;
    // The background as drawn for the current area.
    TBitmap *Rendered() const { return FRendered.get(); }
    virtual TRect GetArea() const;
    // The brush around a centred picture; null: the owner's colour.
    virtual const TBrush *GetBrush() const { return nullptr; }
    virtual void Render();

  private:
    void Changed();
    TControl *FOwner;
    std::unique_ptr<TBitmap> FPicture, FRendered;
    TBkgndOption FOption = boNone;
    TColor FBegin = 0xFF0000, FEnd = 0;
};

class TCustomEdMemo;

// The picture or gradient behind an editor control's gutter; its two edge lines are drawn on it.
class TGutterBackground : public TControlBackground {
  public:
    explicit TGutterBackground(TCustomEdMemo *Owner);
    // The gutter strip while the window exists.
    TRect GetArea() const override;
    // The gutter's own brush.
    const TBrush *GetBrush() const override;
    void Render() override;
    // The gutter's size or edge colours changed since the picture was made.
    bool Stale() const;

  private:
    TCustomEdMemo *FMemo;
    TColor FEdgeBack = clNone, FEdgeLine = clNone;
};

// Bands of colour from Start (left or top) to End; one band per step of the largest channel change.
void GradientFill(TCanvas &C, int Width, int Height, bool Vertical, TColor Start, TColor End);
// The plus/minus button of a collapsible block.
void DrawFoldButton(TCanvas &C, int X, int Y, bool Expanded, int Inset, int Size);
// Copies the source rectangle, stretched, to the destination except where the mask is white (its
// 1 bits); the mask lies at (XMask, YMask) in source pixels and is black (0) where the source shows.
bool MaskedStretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int WidthSrc,
                      int HeightSrc, HDC Mask, int XMask, int YMask);
// The source rectangle stretched onto the destination rectangle, leaving out the pixels of the
// transparent colour.
void DrawTransparent(HDC Dest, HDC Source, const TRect &SourceRect, TColor Transparent, const TRect &DestRect);
// Font measures on an off-screen canvas.
void GetFontMetrics(const TFont &Font, TTextMetric &Metrics);
int AverageCharWidth(const TFont &Font);
int TextHeightWg(const TFont &Font);
int TextHeightX(const TFont &Font);
bool IsFixedPitch(const TFont &Font);

// Scroll-bar shortcuts: the thumb's track position; a position set (and redrawn) only when it
// differs, answering the previous one; range and page in one call, redrawn.
int GetScrollTrackPos(HWND Wnd, int Bar);
int SetScrollPosIfChanged(HWND Wnd, int Bar, int Pos);
void SetScrollRange(HWND Wnd, int Bar, int Min, int Max, int Page);
// The border of an edit-like control: a single border with the 3D look is a client edge, without
// it a window border; other styles change nothing.
void UpdateBorderStyle(TCreateParams &Params, TBorderStyle Style, bool Ctl3D);
