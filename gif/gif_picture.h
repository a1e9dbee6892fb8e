// TGIFPicture: the picture class for GIF files. The picture registry reaches it by the extension "gif"
// (RegisterGIFPicture, called once at start-up); it loads, saves, draws and animates single-frame and
// animated GIFs. Animation runs on the UI thread from a timer into the picture's own back bitmap; each
// new frame raises OnChange so that the owner repaints.
#pragma once

#include "gif/gif_image.h"
#include "platform/core/set.h"
#include "platform/graphics/graphic.h"

#include <functional>

class TGIFPainter;

enum TGIFPaintOption {
    poThreaded,
    poTransparent,
    poAnimate,
    poRepeat,
    poRepeatForever,
    poCheckCanvas,
    poNoBackBuffer,
    poClearFirstFrame,
    poTile,
    poDither,
    poDitherAuto
};
using TGIFPaintOptions = TSet<TGIFPaintOption>;

enum TColorReduction : uint8_t {
    rdNone,
    rdStockPalette,
    rdHalftone,
    rdFourGrays,
    rdMonochrome,
    rdGrayRamp,
    rdColorCube,
    rdOctree,
    rdOctreeSystem,
    rdCustomPalette
};
enum TDitherMode : uint8_t { dtNearest, dtFloydSteinberg, dtStucki, dtSierra, dtJaJuNi, dtSteveArche, dtBurkes };
enum TGIFEncoderKind : uint8_t { ekLZW, ekRunLength };

enum TGIFOptimizeOption { opTrimFrames, opMergeFrames, opCleanup, opSortColorTables, opReduceColors };
using TGIFOptimizeOptions = TSet<TGIFOptimizeOption>;

enum TProgressStage { psStarting, psRunning, psEnding };

// Module settings the program may change before creating pictures.
extern TGIFPaintOptions DefaultPaintOptions;
extern TColorReduction DefaultReductionMethod;
extern int DefaultReductionDepth;
extern TDitherMode DefaultDitherMethod;
extern TGIFEncoderKind DefaultEncoderKind;
extern int DefaultSpeedPercent;
extern bool ScreenNeedsDither;
extern bool RenderFramesOnLoad;
extern bool OptimizeOnDataWrite;
extern unsigned GIFClipboardFormat;

// BackColor value meaning "no colour set".
constexpr TColor GIFNoBackColor = TColor(0x1FFFFFFF);

class TGIFPicture : public TGraphic {
  public:
    TGIFPicture();
    ~TGIFPicture() override;
    AnsiString ClassName() const override { return "TGIFPicture"; }
    void Assign(const TPersistent *Source) override;

    bool Empty() const override { return FImages.Count() == 0; }
    int Width() const override { return FHeader.Width(); }
    int Height() const override { return FHeader.Height(); }
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    void Draw(TCanvas *ACanvas, const TRect &R) override;
    void LoadFromStream(TStream *Stream) override;
    void SaveToStream(TStream *Stream) override;
    // Optionally optimises, then saves (what the class library's data write stores).
    void WriteData(TStream *Stream);
    // The picture's own clipboard format, or a BMP image; other formats raise.
    void LoadFromClipboardFormat(unsigned Format, const std::vector<uint8_t> *Data);
    // Fills Data with the image as GIF bytes for GIFClipboardFormat; nothing for an empty image.
    void SaveToClipboardFormat(unsigned &Format, std::vector<uint8_t> &Data);

    void Clear();
    TGIFPictureList &Images() { return FImages; }
    TGIFHeader &Header() { return FHeader; }
    TGIFColorMap &GlobalColorMap() { return FHeader.ColorMap(); }
    int RequiredVersion() const;
    int BitsPerPixel() const;
    int ColorResolution() const;
    TColor BackgroundColor() { return FHeader.BackgroundColor(); }
    int AddFrame(TPersistent *Source);
    int AddFrame(std::unique_ptr<TGIFSubImage> Frame);

    TGIFPalette GetPalette();
    void SetPalette(const TGIFPalette &Value);
    bool PaletteModified() const { return FPaletteModified; }
    void SetPaletteModified(bool Value) { FPaletteModified = Value; }
    bool DoDither() const;

    TGIFPaintOptions PaintOptions() const { return FPaintOptions; }
    void SetPaintOptions(TGIFPaintOptions Value) { FPaintOptions = Value; }
    TColorReduction ReductionMethod() const { return FReductionMethod; }
    void SetReductionMethod(TColorReduction Value) { FReductionMethod = Value; }
    int ReductionDepth() const { return FReductionDepth; }
    void SetReductionDepth(int Value) { FReductionDepth = Value; }
    TDitherMode DitherMethod() const { return FDitherMethod; }
    void SetDitherMethod(TDitherMode Value) { FDitherMethod = Value; }
    TGIFEncoderKind EncoderKind() const { return FEncoderKind; }
    void SetEncoderKind(TGIFEncoderKind Value) { FEncoderKind = Value; }
    int SpeedPercent() const { return FSpeedPercent; }
    void SetSpeedPercent(int Value) { FSpeedPercent = Value; }
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor Value) { FBackColor = Value; }

    // Painters and the image bitmap (the whole logical screen, or the back bitmap an animation paints).
    TGIFPainter *StartPainter(TCanvas *ACanvas, TGIFPaintOptions Options, const TRect &ARect);
    void StopPainters();
    void StopDrawPainter();
    TGIFPainter *DrawPainter() const { return FDrawPainter; }
    TBitmap *GetImageBitmap();
    TBitmap *NewImageBitmap();
    void FreeImageBitmap();

    void ApplyOptimizations(TGIFOptimizeOptions Options, TColorReduction Method, int Depth, TDitherMode Dither);

    virtual void DoWarning(TObject *Sender, int Severity, const AnsiString &Message);
    void Progress(TProgressStage Stage, int Percent, bool Redraw, const AnsiString &Text);
    void SignalChange() { Changed(); }

    std::function<void(TObject *Sender, int Severity, const AnsiString &Message)> OnWarn;
    std::function<void(TObject *Sender, TProgressStage Stage, int Percent, bool Redraw, const AnsiString &Text)>
        OnProgress;
    std::function<void(TGIFPainter *Sender)> OnPaintStart, OnFramePaint, OnFramePainted, OnPaintLoop, OnPaintEnd;

  protected:
    void AssignTo(TPersistent *Dest) const override;

  private:
    friend class TGIFPainter;
    bool FDrawing = false;
    bool FGettingPalette = false;
    bool FPaletteModified = false;
    TGIFPictureList FImages;
    TGIFHeader FHeader;
    TGIFPalette FPalette;
    std::vector<std::unique_ptr<TGIFPainter>> FPainters;
    TGIFPaintOptions FPaintOptions;
    TColorReduction FReductionMethod;
    int FReductionDepth;
    TDitherMode FDitherMethod;
    TGIFEncoderKind FEncoderKind;
    std::unique_ptr<TBitmap> FBitmap;
    TGIFPainter *FDrawPainter = nullptr;
    int FSpeedPercent;
    TColor FBackColor = GIFNoBackColor;
    void FramePainted(TGIFPainter *Painter);
    void CopyFrames(TGIFPicture &From, bool Report);
    enum class TScreenSide { Width, Height };
    void SetScreenSide(TScreenSide Side, int Value);
    void DisposePainters();
};

// Registers the picture class for "gif" and the "GIF Image" clipboard format (counted; the first call
// does the work). UnregisterGIFPicture undoes it at the last call.
void RegisterGIFPicture();
void UnregisterGIFPicture();
