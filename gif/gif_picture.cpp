// TGIFPicture: loading, saving, palette, assignment, clipboard, drawing and painter control.
#include "gif/gif_picture.h"

#include "gif/gif_extensions.h"
#include "gif/gif_painter.h"
#include "gif/gif_quantize.h"
#include "platform/core/scope_guard.h"
#include "platform/core/streams.h"
#include "platform/graphics/canvas.h"
#include "platform/system/clipboard_formats.h"
#include "platform/system/thread_dispatcher.h"

#include <algorithm>

TGIFPaintOptions DefaultPaintOptions = TGIFPaintOptions::FromInt(0x060F);
TColorReduction DefaultReductionMethod = rdColorCube;
int DefaultReductionDepth = 8;
TDitherMode DefaultDitherMethod = dtNearest;
TGIFEncoderKind DefaultEncoderKind = ekLZW;
int DefaultSpeedPercent = 100;
bool ScreenNeedsDither = false; // every display here shows 24-bit colour
bool RenderFramesOnLoad = false;
bool OptimizeOnDataWrite = false;
unsigned GIFClipboardFormat = 0;

TGIFPicture::TGIFPicture()
    : FImages(this), FHeader(this), FPaintOptions(DefaultPaintOptions), FReductionMethod(DefaultReductionMethod),
      FReductionDepth(DefaultReductionDepth), FDitherMethod(DefaultDitherMethod), FEncoderKind(DefaultEncoderKind),
      FSpeedPercent(DefaultSpeedPercent) {}

TGIFPicture::~TGIFPicture() {
    OnWarn = nullptr;
    OnProgress = nullptr;
    OnChange = nullptr;
    StopPainters();
    FImages.Clear();
}

void TGIFPicture::Clear() {
    StopPainters();
    FBitmap.reset();
    FImages.Clear();
    FHeader.ColorMap().Clear();
    FHeader.SetWidth(0);
    FHeader.SetHeight(0);
    FHeader.PrepareDescriptor();
    FPalette.clear();
}

void TGIFPicture::SetWidth(int Value) { SetScreenSide(TScreenSide::Width, Value); }

void TGIFPicture::SetHeight(int Value) { SetScreenSide(TScreenSide::Height, Value); }

void TGIFPicture::SetScreenSide(TScreenSide Side, int Value) {
    const bool horizontal = Side == TScreenSide::Width;
    for (int i = 0; i < FImages.Count(); ++i) {
        const TGIFSubImage *f = FImages[i];
        if ((horizontal ? f->Left() + f->Width() : f->Top() + f->Height()) > Value)
            RaiseGIFError(horizontal ? "Image width too small for contained frames"
                                     : "Image height too small for contained frames");
    }
    if (Value == (horizontal ? Width() : Height()))
        return;
    if (horizontal)
        FHeader.SetWidth(Value);
    else
        FHeader.SetHeight(Value);
    FreeImageBitmap();
    Changed();
}

void TGIFPicture::DoWarning(TObject *Sender, int Severity, const AnsiString &Message) {
    if (OnWarn)
        OnWarn(Sender, Severity, Message);
}

void TGIFPicture::Progress(TProgressStage Stage, int Percent, bool Redraw, const AnsiString &Text) {
    if (OnProgress)
        OnProgress(this, Stage, Percent, Redraw, Text);
}

// --- load and save --------------------------------------------------------------------------------

void TGIFPicture::LoadFromStream(TStream *Stream) {
    Progress(psStarting, 0, false, "Loading...");
    Clear();
    const int64_t start = Stream->Position();
    try {
        FHeader.LoadFromStream(Stream);
        FImages.LoadItems(Stream, this);
        TGIFTrailer trailer(this);
        trailer.LoadFromStream(Stream);
    } catch (...) {
        Stream->SetPosition(start);
        Progress(psEnding, 0, false, "Loading...");
        throw;
    }
    Progress(psEnding, 100, true, "Loading...");
    Changed();
}

void TGIFPicture::SaveToStream(TStream *Stream) {
    Progress(psStarting, 0, false, "Saving...");
    try {
        FHeader.SaveToStream(Stream);
        FImages.SaveItems(Stream);
        TGIFTrailer trailer(this);
        trailer.SaveToStream(Stream);
    } catch (...) {
        Progress(psEnding, 0, false, "Saving...");
        throw;
    }
    Progress(psEnding, 100, true, "Saving...");
}

void TGIFPicture::WriteData(TStream *Stream) {
    if (OptimizeOnDataWrite)
        ApplyOptimizations({opTrimFrames, opMergeFrames, opCleanup, opSortColorTables, opReduceColors}, rdNone, 8,
                           dtNearest);
    SaveToStream(Stream);
}

int TGIFPicture::RequiredVersion() const {
    int version = 0;
    for (int i = 0; i < FImages.Count(); ++i) {
        version = std::max(version, FImages[i]->RequiredVersion());
        if (version == 2)
            break;
    }
    return version;
}

int TGIFPicture::BitsPerPixel() const {
    int bits = FHeader.BitsPerPixel();
    for (int i = 0; i < FImages.Count(); ++i)
        bits = std::max(bits, FImages[i]->BitsPerPixel());
    return bits;
}

int TGIFPicture::ColorResolution() const {
    int res = FHeader.ColorResolution();
    for (int i = 0; i < FImages.Count(); ++i)
        res = std::max(res, FImages[i]->ColorResolution());
    return res;
}

bool TGIFPicture::DoDither() const {
    if (!FPaintOptions.Contains(poDither))
        return false;
    if (FPaintOptions.Contains(poDitherAuto))
        return ScreenNeedsDither;
    return true;
}

// --- palette --------------------------------------------------------------------------------------

TGIFPalette TGIFPicture::GetPalette() {
    if (FGettingPalette)
        RaiseGIFError("No global or local color table defined");
    FGettingPalette = true;
    TScopeExit reset([this] { FGettingPalette = false; });
    if (FBitmap && !FBitmap->Palette().empty())
        return FBitmap->Palette();
    if (!FPalette.empty())
        return FPalette;
    if (DoDither()) {
        FPalette = ColorCubePalette();
        return FPalette;
    }
    if (GlobalColorMap().Count() > 0) {
        FPalette = GlobalColorMap().ExportPalette();
        return FPalette;
    }
    if (FImages.Count() > 0)
        return FImages[0]->GetFramePalette();
    return {};
}

void TGIFPicture::SetPalette(const TGIFPalette &Value) {
    if (Value == FPalette)
        return;
    FPalette = Value;
    if (FBitmap && FBitmap->Palette() != Value) {
        FreeImageBitmap();
        FPaletteModified = true;
        Changed();
    }
}

// --- assignment -----------------------------------------------------------------------------------

int TGIFPicture::AddFrame(std::unique_ptr<TGIFSubImage> Frame) {
    const int index = FImages.Add(std::move(Frame));
    FreeImageBitmap();
    Changed();
    return index;
}

int TGIFPicture::AddFrame(TPersistent *Source) {
    if (auto frame = dynamic_cast<TGIFSubImage *>(Source)) {
        // Taken over as it is: the caller hands the frame to the image.
        return AddFrame(std::unique_ptr<TGIFSubImage>(frame));
    }
    if (!dynamic_cast<TGraphic *>(Source))
        RaiseGIFError("Object type not supported for operation");
    auto frame = std::make_unique<TGIFSubImage>(this);
    frame->Assign(Source);
    return AddFrame(std::move(frame));
}

void TGIFPicture::Assign(const TPersistent *Source) {
    if (Source == this)
        return;
    if (!Source) {
        Clear();
        return;
    }
    if (auto src = dynamic_cast<const TGIFPicture *>(Source)) {
        Clear();
        auto *from = const_cast<TGIFPicture *>(src);
        OnProgress = from->OnProgress;
        OnWarn = from->OnWarn;
        struct TDrop {
            TGIFPicture *Self;
            ~TDrop() {
                Self->OnProgress = nullptr;
                Self->OnWarn = nullptr;
            }
        } drop{this};
        Progress(psStarting, 0, false, "Copying...");
        FBackColor = src->FBackColor;
        FPaintOptions = src->FPaintOptions;
        FReductionMethod = src->FReductionMethod;
        FDitherMethod = src->FDitherMethod;
        CopyFrames(*from, true);
        Progress(psEnding, 100, false, "Copying...");
        return;
    }
    // Another kind of picture is converted into a picture of its own first, so that a conversion that
    // fails (too many colours, say) leaves this one as it was.
    TGIFPicture aside;
    aside.FReductionMethod = FReductionMethod;
    aside.FReductionDepth = FReductionDepth;
    aside.FDitherMethod = FDitherMethod;
    aside.OnWarn = OnWarn;
    aside.OnProgress = OnProgress;
    auto frame = std::make_unique<TGIFSubImage>(&aside);
    try {
        frame->Assign(Source);
    } catch (const EConvertError &) {
        TGraphic::Assign(Source);
        return;
    }
    aside.AddFrame(std::move(frame));
    Clear();
    CopyFrames(aside, false);
}

// Copies the header and every frame of From (this picture has been cleared).
void TGIFPicture::CopyFrames(TGIFPicture &From, bool Report) {
    FHeader.Assign(&From.FHeader);
    const int n = From.FImages.Count();
    for (int i = 0; i < n; ++i) {
        auto frame = std::make_unique<TGIFSubImage>(this);
        frame->Assign(From.FImages[i]);
        AddFrame(std::move(frame));
        if (Report)
            Progress(psRunning, (i + 1) * 100 / n, false, "Copying...");
    }
}

void TGIFPicture::AssignTo(TPersistent *Dest) const {
    if (auto b = dynamic_cast<TBitmap *>(Dest)) {
        if (TBitmap *mine = const_cast<TGIFPicture *>(this)->GetImageBitmap())
            b->Assign(mine);
        return;
    }
    TGraphic::AssignTo(Dest);
}

// --- clipboard ------------------------------------------------------------------------------------

void TGIFPicture::LoadFromClipboardFormat(unsigned Format, const std::vector<uint8_t> *Data) {
    std::optional<std::vector<uint8_t>> fetched;
    if (!Data) {
        fetched = GetClipboardData(Format);
        Data = fetched ? &*fetched : nullptr;
    }
    if (!Data || (Format != GIFClipboardFormat && Format != CF_BITMAP) || GIFClipboardFormat == 0)
        RaiseGIFError("Unsupported clipboard format");
    if (Data->size() > gif::MaxClipboardBytes)
        RaiseGIFError("Clipboard data too large");
    if (Format == GIFClipboardFormat) {
        TMemoryStream s;
        s.WriteBuffer(Data->data(), int64_t(Data->size()));
        s.SetPosition(0);
        LoadFromStream(&s);
        return;
    }
    TBitmap bitmap;
    bitmap.LoadFromBytes(Data->data(), Data->size());
    Assign(&bitmap);
}

void TGIFPicture::SaveToClipboardFormat(unsigned &Format, std::vector<uint8_t> &Data) {
    if (Empty())
        return;
    if (TBitmap *b = GetImageBitmap()) {
        Format = CF_BITMAP;
        Data = b->SaveToBytes();
    }
    TMemoryStream s;
    SaveToStream(&s);
    const auto *p = static_cast<const uint8_t *>(s.Memory());
    AddClipboardData(GIFClipboardFormat, std::vector<uint8_t>(p, p + s.Size()));
}

// --- drawing and painters -------------------------------------------------------------------------

void TGIFPicture::Draw(TCanvas *ACanvas, const TRect &R) {
    if (FDrawing || Empty() || !ACanvas)
        return;
    FDrawing = true;
    TScopeExit reset([this] { FDrawing = false; });
    const bool tile = FPaintOptions.Contains(poTile);
    if (FImages.Count() == 1 || !FPaintOptions.Contains(poAnimate)) {
        FImages[0]->DrawFrame(ACanvas, R, tile, FPaintOptions.Contains(poTransparent));
        return;
    }
    if (!FBitmap) {
        StopDrawPainter();
        TBitmap *back = NewImageBitmap();
        // The animation starts over what the canvas shows under the rectangle.
        StretchBlt(back->Canvas(), 0, 0, back->Width(), back->Height(), ACanvas, R.Left, R.Top, R.Width(), R.Height(),
                   SRCCOPY);
        StartPainter(back->Canvas(), FPaintOptions, {0, 0, back->Width(), back->Height()});
        if (!FBitmap)
            return;
    }
    if (!tile) {
        StretchBlt(ACanvas, R.Left, R.Top, R.Width(), R.Height(), FBitmap->Canvas(), 0, 0, FBitmap->Width(),
                   FBitmap->Height(), SRCCOPY);
        return;
    }
    // Tiles at logical-screen size, clipped to the rectangle.
    const int level = ACanvas->SaveState();
    ACanvas->IntersectClipRect(R);
    for (int x = R.Left; x < R.Right; x += Width())
        for (int y = R.Top; y < R.Bottom; y += Height())
            BitBlt(ACanvas, x, y, Width(), Height(), FBitmap->Canvas(), 0, 0, SRCCOPY);
    ACanvas->RestoreState(level);
}

TGIFPainter *TGIFPicture::StartPainter(TCanvas *ACanvas, TGIFPaintOptions Options, const TRect &ARect) {
    if (Empty() || ARect.IsEmpty())
        return nullptr;
    if (FImages.Count() == 1)
        Options.Exclude(poThreaded).Exclude(poAnimate);
    DisposePainters();
    auto painter = std::make_unique<TGIFPainter>(this, Options, ARect, ACanvas);
    painter->OnPaintStart = OnPaintStart;
    painter->OnFramePaint = OnFramePaint;
    painter->OnFramePainted = OnFramePainted;
    painter->OnPaintLoop = OnPaintLoop;
    painter->OnPaintEnd = OnPaintEnd;
    TGIFPainter *p = painter.get();
    FPainters.push_back(std::move(painter));
    if (FBitmap && ACanvas == FBitmap->Canvas())
        FDrawPainter = p;
    p->Start();
    return p;
}

void TGIFPicture::FramePainted(TGIFPainter *) {
    // The frame painted inside Draw is shown by that Draw; later ones make the owner repaint.
    if (!FDrawing)
        Changed();
}

// Painters are never freed while one of them runs a step: a handler may clear or free the image
// from inside a painter event. Those are detached now and freed once the UI queue comes round.
void TGIFPicture::DisposePainters() {
    for (auto &p : FPainters)
        p->Detach();
    if (GIFPainterBusy()) {
        for (auto &p : FPainters)
            TThreadDispatcher::Post([raw = p.release()] { delete raw; });
    }
    FPainters.clear();
    FDrawPainter = nullptr;
}

void TGIFPicture::StopPainters() {
    DisposePainters();
    FBitmap.reset();
}

void TGIFPicture::StopDrawPainter() {
    if (FDrawPainter)
        FDrawPainter->Stop();
    FDrawPainter = nullptr;
    DisposePainters();
    FBitmap.reset();
}

TBitmap *TGIFPicture::GetImageBitmap() {
    if (Empty())
        return nullptr;
    if (FBitmap)
        return FBitmap.get();
    FBitmap = std::make_unique<TBitmap>(std::max(1, Width()), std::max(1, Height()), pf32bit);
    TGIFSubImage *first = FImages[0];
    if (first->Width() == Width() && first->Height() == Height() && first->GetFrameBitmap()) {
        FBitmap->Assign(first->GetFrameBitmap());
    } else {
        first->DrawFrame(FBitmap->Canvas(), {0, 0, Width(), Height()}, false, false);
    }
    return FBitmap.get();
}

TBitmap *TGIFPicture::NewImageBitmap() {
    if (!FBitmap)
        FBitmap = std::make_unique<TBitmap>(std::max(1, Width()), std::max(1, Height()), pf32bit);
    return FBitmap.get();
}

void TGIFPicture::FreeImageBitmap() {
    if (FDrawPainter) {
        DisposePainters();
    }
    FBitmap.reset();
}

// --- module start ---------------------------------------------------------------------------------

namespace {
int RegisterCount = 0;
}

void RegisterGIFPicture() {
    if (RegisterCount++ > 0)
        return;
    RegisterFileFormat("gif", "GIF Image", "TGIFPicture", [] { return std::unique_ptr<TGraphic>(new TGIFPicture); });
    GIFClipboardFormat = RegisterClipboardFormat("GIF Image");
}

void UnregisterGIFPicture() {
    if (RegisterCount == 0 || --RegisterCount > 0)
        return;
    UnregisterGraphicClass("TGIFPicture");
}
