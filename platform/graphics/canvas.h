// TCanvas: the class library's drawing surface. It is a thin front end that holds the pen, brush,
// font, origin and clip state and hands spans to a software raster writing into any 32-bit surface
// (a window area of the screen, a bitmap's rows, an owned TSurface). A canvas is reusable: the
// window layer points it at another surface, origin and clip between paints.
//
// Coordinates are logical: device = logical + Origin. Rectangles exclude their right and bottom
// edges, lines exclude their end point. HDC is simply a canvas pointer, so the system-style free
// functions below (BitBlt, DrawEdge, DrawText ...) take the canvas they draw on.
#pragma once

#include "platform/graphics/graphics_objects.h"
#include "platform/graphics/region.h"
#include "platform/graphics/surface.h"
#include "platform/graphics/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TGraphic;
class TBitmap;
class TCanvas;
using HDC = TCanvas *;

// Ternary raster operations (low byte of the high word is the truth table over P=F0, S=CC, D=AA).
using TCopyMode = uint32_t;
constexpr TCopyMode BLACKNESS = 0x00000042;
constexpr TCopyMode NOTSRCERASE = 0x001100A6;
constexpr TCopyMode NOTSRCCOPY = 0x00330008;
constexpr TCopyMode SRCERASE = 0x00440328;
constexpr TCopyMode DSTINVERT = 0x00550009;
constexpr TCopyMode PATINVERT = 0x005A0049;
constexpr TCopyMode SRCINVERT = 0x00660046;
constexpr TCopyMode SRCAND = 0x008800C6;
constexpr TCopyMode MERGEPAINT = 0x00BB0226;
constexpr TCopyMode MERGECOPY = 0x00C000CA;
constexpr TCopyMode SRCCOPY = 0x00CC0020;
constexpr TCopyMode SRCPAINT = 0x00EE0086;
constexpr TCopyMode PATCOPY = 0x00F00021;
constexpr TCopyMode PATPAINT = 0x00FB0A09;
constexpr TCopyMode WHITENESS = 0x00FF0062;
// Leaves the destination as it is (the foreground of a mask blit that copies only where the mask is 0).
constexpr TCopyMode DSTCOPY = 0x00AA0029;
// A four-operand code for MaskBlt: Fore where the mask bit is 1, Back where it is 0.
constexpr uint32_t MAKEROP4(TCopyMode Fore, TCopyMode Back) { return ((Back << 8) & 0xFF000000u) | Fore; }

// DrawText formats.
enum : unsigned {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_TABSTOP = 0x80,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_INTERNAL = 0x1000,
    DT_EDITCONTROL = 0x2000,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_MODIFYSTRING = 0x10000,
    DT_RTLREADING = 0x20000,
    DT_WORD_ELLIPSIS = 0x40000,
    DT_HIDEPREFIX = 0x100000,
    DT_PREFIXONLY = 0x200000,
};

// DrawEdge edges and flags.
enum : unsigned {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    BDR_OUTER = 0x3,
    BDR_INNER = 0xC,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,

    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_TOPLEFT = BF_TOP | BF_LEFT,
    BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
    BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
    BF_MIDDLE = 0x800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};

// DrawFrameControl types and states.
enum : unsigned {
    DFC_CAPTION = 1,
    DFC_MENU = 2,
    DFC_SCROLL = 3,
    DFC_BUTTON = 4,

    DFCS_CAPTIONCLOSE = 0x0,
    DFCS_CAPTIONMIN = 0x1,
    DFCS_CAPTIONMAX = 0x2,
    DFCS_CAPTIONRESTORE = 0x3,
    DFCS_CAPTIONHELP = 0x4,

    DFCS_MENUARROW = 0x0,
    DFCS_MENUCHECK = 0x1,
    DFCS_MENUBULLET = 0x2,

    DFCS_SCROLLUP = 0x0,
    DFCS_SCROLLDOWN = 0x1,
    DFCS_SCROLLLEFT = 0x2,
    DFCS_SCROLLRIGHT = 0x3,
    DFCS_SCROLLCOMBOBOX = 0x5,
    DFCS_SCROLLSIZEGRIP = 0x8,

    DFCS_BUTTONCHECK = 0x0,
    DFCS_BUTTONRADIO = 0x4,
    DFCS_BUTTON3STATE = 0x8,
    DFCS_BUTTONPUSH = 0x10,

    DFCS_INACTIVE = 0x100,
    DFCS_PUSHED = 0x200,
    DFCS_CHECKED = 0x400,
    DFCS_TRANSPARENT = 0x800,
    DFCS_HOT = 0x1000,
    DFCS_ADJUSTRECT = 0x2000,
    DFCS_FLAT = 0x4000,
    DFCS_MONO = 0x8000,
};

// ExtTextOut options.
enum : unsigned { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4 };

enum TFillStyle { fsSurface, fsBorder };

struct TTextMetric {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 400;
    uint8_t tmItalic = 0;
    uint8_t tmUnderlined = 0;
    uint8_t tmStruckOut = 0;
    uint8_t tmPitchAndFamily = 0; // TMPF_* bits
    uint8_t tmCharSet = 0;
};
constexpr uint8_t TMPF_FIXED_PITCH = 0x01; // set for variable pitch, as the system has it
constexpr uint8_t TMPF_VECTOR = 0x02;
constexpr uint8_t TMPF_TRUETYPE = 0x04;

// AlphaBlend's blend function: constant alpha, and AC_SRC_ALPHA to use the source's own
// (premultiplied) alpha as well.
struct TBlendFunction {
    uint8_t SourceConstantAlpha = 255;
    uint8_t AlphaFormat = 0;
};
constexpr uint8_t AC_SRC_ALPHA = 0x01;

// GradientFill vertices (16-bit colour channels as the system takes them) and modes.
struct TTriVertex {
    int x = 0;
    int y = 0;
    uint16_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
};
enum TGradientFillMode { GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1 };

class TCanvas : public TPersistent {
  public:
    TCanvas();
    explicit TCanvas(const TSurfaceView &Surface);
    ~TCanvas() override;
    AnsiString ClassName() const override { return "TCanvas"; }

    // --- target -----------------------------------------------------------------------------
    // Points the canvas at a surface; origin and clips are reset.
    void SetSurface(const TSurfaceView &Surface);
    const TSurfaceView &Surface() const { return FSurface; }
    bool HandleAllocated() const { return !FSurface.IsEmpty(); }
    HDC Handle() { return this; }
    // Where logical (0, 0) lies on the surface.
    TPoint Origin() const { return FOrigin; }
    void SetOrigin(TPoint Value) { FOrigin = Value; }
    // The owner's clip in surface coordinates (a window's visible area); cleared with ClearDeviceClip.
    void SetDeviceClip(TRegion Region);
    void SetDeviceClip(const TRect &R) { SetDeviceClip(TRegion(R)); }
    void ClearDeviceClip();

    // --- clipping in logical coordinates ----------------------------------------------------------
    // The bounding box of what can be drawn, in logical coordinates.
    TRect ClipRect() const;
    // Replaces the drawing code's clip (nullptr removes it); the region is in logical coordinates.
    void SelectClipRgn(const TRegion *Region);
    void IntersectClipRect(const TRect &R);
    void ExcludeClipRect(const TRect &R);
    bool PtVisible(TPoint p) const;

    // Saves pen, brush, font, pen position, origin, clip and copy mode; returns the level (1-based).
    int SaveState();
    // Restores to a level returned by SaveState (negative: relative, -1 = the last one).
    bool RestoreState(int Level);

    // --- tools ---------------------------------------------------------------------------------
    TPen *Pen() { return FPen.get(); }
    TBrush *Brush() { return FBrush.get(); }
    TFont *Font() { return FFont.get(); }
    void SetPen(const TPen *Value) { FPen->Assign(Value); }
    void SetBrush(const TBrush *Value) { FBrush->Assign(Value); }
    void SetFont(const TFont *Value) { FFont->Assign(Value); }
    TCopyMode CopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(TPoint Value) { FPenPos = Value; }
    // Brush hatch and pattern alignment, in device coordinates.
    TPoint BrushOrigin() const { return FBrushOrigin; }
    void SetBrushOrigin(TPoint Value) { FBrushOrigin = Value; }

    // Fired before anything changes the pixels, and after (for bitmaps that track their canvas).
    std::function<void(TObject *Sender)> OnChanging;
    std::function<void(TObject *Sender)> OnChange;

    // --- shapes ----------------------------------------------------------------------------------
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Polyline(std::span<const TPoint> Points);
    void Polygon(std::span<const TPoint> Points);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect &R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect &R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
    // Counter-clockwise from the ray towards (X3, Y3) to the ray towards (X4, Y4).
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void FillRect(const TRect &R);
    // The drawings that follow paint every pixel of R opaquely, in pieces (a gradient's bands): the
    // pixels of a resized window that still wait for their fill are not filled there first.
    void WillCover(const TRect &R);
    void FrameRect(const TRect &R);
    // A dotted rectangle drawn with xor, so drawing it twice restores the pixels.
    void DrawFocusRect(const TRect &R);
    void InvertRect(const TRect &R);
    void FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle);
    void FillRgn(const TRegion &Region, const TBrush *Brush = nullptr);
    void FrameRgn(const TRegion &Region, const TBrush *Brush, int Width, int Height);
    TColor Pixels(int X, int Y) const; // -1 outside the surface or the clip
    void SetPixels(int X, int Y, TColor Color);
    // Fills with the brush and the given ternary raster operation.
    void PatBlt(int X, int Y, int Width, int Height, TCopyMode Rop);
    void GradientFill(std::span<const TTriVertex> Vertices, std::span<const std::pair<int, int>> Rects,
                      TGradientFillMode Mode);

    // --- text ------------------------------------------------------------------------------------
    // Text is UTF-8. The brush colour fills the text cell unless the brush is clear.
    void TextOut(int X, int Y, const AnsiString &Text);
    void TextRect(const TRect &R, int X, int Y, const AnsiString &Text);
    // Each character advances by its entry in Dx (pixels) when Dx is given.
    void ExtTextOut(int X, int Y, unsigned Options, const TRect *R, const AnsiString &Text, const int *Dx = nullptr);
    int TextWidth(const AnsiString &Text);
    int TextHeight(const AnsiString &Text);
    TSize TextExtent(const AnsiString &Text);
    void GetTextMetrics(TTextMetric &Metric);
    // Returns the height of the text drawn; with DT_CALCRECT only measures and updates R.
    int DrawText(const AnsiString &Text, TRect &R, unsigned Format);

    // --- images and blits ------------------------------------------------------------------------
    void Draw(int X, int Y, TGraphic *Graphic);
    void Draw(int X, int Y, TGraphic *Graphic, uint8_t Opacity);
    void StretchDraw(const TRect &R, TGraphic *Graphic);
    // Copies with CopyMode, stretching when the sizes differ.
    void CopyRect(const TRect &Dest, TCanvas *Source, const TRect &SourceRect);
    void BrushCopy(const TRect &Dest, TBitmap *Bitmap, const TRect &Source, TColor Color);

  protected:
    // Called before pixels are written (Changing), after (Changed), and before they are read; a bitmap
    // overrides them to keep its own storage and the canvas's view in step.
    virtual void Changing();
    virtual void Changed();
    virtual void BeforeRead() {}

  private:
    struct TState;
    friend struct TCanvasInternals;
    mutable std::optional<TRegion> FClip; // effective clip in device coordinates, rebuilt when stale
    const TRegion &EffectiveClip() const;
    void ClipChanged() {
        FClip.reset();
        FSettledFor = nullptr;
    }
    TSurfaceView FSurface;
    // The pending pixels this canvas's clip has had filled, and when.
    const TPendingFill *FSettledFor = nullptr;
    unsigned FSettledGeneration = 0;
    TPoint FOrigin;
    std::optional<TRegion> FDeviceClip;
    std::optional<TRegion> FUserClip; // device coordinates
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TFont> FFont;
    TPoint FPenPos;
    TPoint FBrushOrigin;
    TCopyMode FCopyMode = SRCCOPY;
    std::vector<std::unique_ptr<TState>> FSaved;
};

// System-style drawing calls on a canvas. Coordinates are the canvas's logical ones.
bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, TCopyMode Rop);
// Negative extents mirror; sizes that differ stretch by nearest pixel.
bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int WidthSrc,
                int HeightSrc, TCopyMode Rop);
// Mask is a bitmap whose white (1) pixels select the foreground code of Rop4 and black (0) the background.
bool MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, TBitmap *Mask, int XMask,
             int YMask, uint32_t Rop4);
// Copies (stretching) every source pixel except those of the transparent colour.
bool TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int WidthSrc,
                    int HeightSrc, TColor Transparent);
bool AlphaBlend(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int WidthSrc,
                int HeightSrc, TBlendFunction Blend);
bool PatBlt(HDC Dest, int X, int Y, int Width, int Height, TCopyMode Rop);
// Draws a 3-D edge; with BF_ADJUST, R shrinks by what was drawn.
bool DrawEdge(HDC Dest, TRect &R, unsigned Edge, unsigned Flags);
bool DrawFrameControl(HDC Dest, TRect &R, unsigned Type, unsigned State);
int DrawText(HDC Dest, const AnsiString &Text, TRect &R, unsigned Format);
bool GetTextMetrics(HDC Dest, TTextMetric &Metric);
int SaveDC(HDC Dest);
bool RestoreDC(HDC Dest, int Level);
bool FillRect(HDC Dest, const TRect &R, TColor Color);
// The classic fine check of two colours (scroll bar tracks, greyed faces), First at R's top-left pixel.
void FillChecked(HDC Dest, const TRect &R, TColor First, TColor Second);
