#include "image/formats/image_io.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/geometry.h"
#include "image/core/proc/resample.h"
#include "image/core/util/utility.h"
#include "image/core/view_services.h"
#include "image/formats/acquisition.h"
#include "image/formats/avi_reader.h"
#include "image/formats/capture.h"
#include "image/formats/codec_support.h"
#include "image/formats/format_registry.h"
#include "image/formats/gif_codec.h"
#include "image/formats/ico_codec.h"
#include "image/formats/jp2_codec.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/metafile.h"
#include "image/formats/own_codecs.h"
#include "image/formats/pcx_codec.h"
#include "image/formats/png_codec.h"
#include "image/formats/raw_codec.h"
#include "image/formats/safe_save.h"
#include "image/formats/tiff_codec.h"
#include "image/formats/with_finish.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/stdctrls/panels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

AnsiString LowerExt(const AnsiString &FileName) { return LowerCase(ExtractFileExt(FileName)); }

bool IsJPEGExt(const AnsiString &e) { return e == ".jpg" || e == ".jpeg" || e == ".jpe"; }

bool IsRAWExt(const AnsiString &e) {
    const FormatRecord *r = e.size() > 1 ? FindFormatByExtension(e.substr(1)) : nullptr;
    return r && r->Code == ioRAW;
}

constexpr char JPEGStreamTag[4] = {'J', 'F', 'I', 'F'};
constexpr char TIFFStreamTag[4] = {'T', 'I', 'F', 'F'};

bool IsTIFFExt(const AnsiString &e) { return e == ".tif" || e == ".tiff" || e == ".fax" || e == ".g3n" || e == ".g3f"; }

// Reads the 12-byte stream header (tag, 4 zero bytes, data length) when the stream has one there;
// otherwise the position is kept. Returns the data length, or -1 without a header.
int64_t ReadStreamHeader(TStream &Stream, const char *Tag) {
    const int64_t start = Stream.Position();
    uint8_t header[12] = {};
    if (Stream.Read(header, 12) == 12 && std::memcmp(header, Tag, 4) == 0)
        return header[8] | (header[9] << 8) | (header[10] << 16) | (int64_t(header[11]) << 24);
    Stream.SetPosition(start);
    return -1;
}

// Writes Body behind a 12-byte stream header that receives the length afterwards.
template <class B> void WithStreamHeader(TStream &Stream, const char *Tag, B &&Body) {
    const int64_t start = Stream.Position();
    const uint8_t placeholder[12] = {};
    Stream.WriteBuffer(placeholder, 12);
    Body();
    const int64_t end = Stream.Position();
    const auto length = uint32_t(end - start - 12);
    const uint8_t header[12] = {
        uint8_t(Tag[0]), uint8_t(Tag[1]),      uint8_t(Tag[2]),       uint8_t(Tag[3]),      0, 0, 0, 0,
        uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    Stream.SetPosition(start);
    Stream.WriteBuffer(header, 12);
    Stream.SetPosition(end);
}

} // namespace

TPxImageIO::TPxImageIO(TComponent *AOwner)
    : TComponent(AOwner), FPreviewFont(std::make_unique<TFont>()), FPxBitmap(new TPxBitmap()),
      FParams(std::make_unique<TIOParamsVals>(this)) {}

TPxImageIO::~TPxImageIO() {
    WaitThreads(false);
    ClosePSFile();
    ClosePDFFile();
    {
        std::lock_guard lock(FThreadLock);
        FStopping = true;
        FQueueChanged.notify_one();
    }
    if (FWorker.joinable())
        FWorker.join();
    if (FAttachedPxImage)
        FAttachedPxImage->DetachComponent(FViewLink);
    if (FAttachedTImage)
        FAttachedTImage->RemoveFreeNotification(this);
    FParams.reset();
    if (FOwnsBitmap)
        delete FPxBitmap;
}

// --- attachment ---

void TPxImageIO::ViewChanged(IPxView *View, bool Destroying) {
    if (Destroying) {
        FAttachedPxImage = nullptr;
        FViewLink = -1;
        return;
    }
    if (TPxBitmap *shared = View->GetImageBitmap()) {
        if (FOwnsBitmap)
            delete FPxBitmap;
        FPxBitmap = shared;
        FOwnsBitmap = false;
        FAttachedBitmap = nullptr;
    } else if (TBitmap *legacy = View->GetLegacyBitmap()) {
        // A view that keeps its picture only as a class-library bitmap: work on that bitmap's pixels.
        if (!FOwnsBitmap || !FPxBitmap) {
            FPxBitmap = new TPxBitmap();
            FOwnsBitmap = true;
        }
        FAttachedBitmap = legacy;
        FPxBitmap->WrapTBitmap(legacy, true);
    }
    FParams->SetDPIX(View->DpiX());
    FParams->SetDPIY(View->DpiY());
}

void TPxImageIO::DetachView() {
    if (!FAttachedPxImage)
        return;
    FAttachedPxImage->DetachComponent(FViewLink);
    FAttachedPxImage = nullptr;
    FViewLink = -1;
}

void TPxImageIO::SetAttachedPxImage(IPxView *View) {
    if (View == FAttachedPxImage)
        return;
    if (FAttachedPxImage) {
        DetachView();
        // Back to a bitmap of the component's own, whatever the view lent it.
        if (FOwnsBitmap)
            delete FPxBitmap;
        FPxBitmap = new TPxBitmap();
        FOwnsBitmap = true;
        FAttachedBitmap = nullptr;
    }
    if (!View)
        return;
    if (FAttachedTImage) {
        FAttachedTImage->RemoveFreeNotification(this);
        FAttachedTImage = nullptr;
        FAttachedBitmap = nullptr;
        if (FPxBitmap)
            FPxBitmap->ReleaseImage(true);
    }
    FAttachedPxImage = View;
    FViewLink =
        View->AttachComponent([this](TObject *, IPxView *V, bool Destroying) { ViewChanged(V, Destroying); }, this);
    ViewChanged(View, false);
}

void TPxImageIO::SetAttachedTImage(TImage *Image) {
    if (Image == FAttachedTImage)
        return;
    DetachView();
    if (FAttachedTImage)
        FAttachedTImage->RemoveFreeNotification(this);
    FAttachedTImage = Image;
    if (!Image) {
        FAttachedBitmap = nullptr;
        if (FPxBitmap)
            FPxBitmap->ReleaseImage(true);
        return;
    }
    if (!FPxBitmap || !FOwnsBitmap) {
        FPxBitmap = new TPxBitmap();
        FOwnsBitmap = true;
    }
    FAttachedBitmap = Image->Picture()->Bitmap();
    FPxBitmap->WrapTBitmap(FAttachedBitmap, true);
    Image->FreeNotification(this);
}

void TPxImageIO::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent != FAttachedTImage)
        return;
    // The control and its bitmap are going: the wrapper must not keep pointing at them.
    FAttachedTImage = nullptr;
    FAttachedBitmap = nullptr;
    if (FPxBitmap)
        FPxBitmap->ReleaseImage(true);
}

void TPxImageIO::ReplaceBitmap(TPxBitmap *Bitmap) {
    FAttachedBitmap = nullptr;
    if (FOwnsBitmap)
        delete FPxBitmap;
    FPxBitmap = Bitmap;
    FOwnsBitmap = false;
}

void TPxImageIO::AttachPxBitmap(TPxBitmap *Bitmap) {
    const bool attached = FAttachedPxImage || FAttachedTImage;
    if (FAttachedPxImage) {
        FAttachedPxImage->DetachComponent(FViewLink);
        FViewLink = -1;
    }
    if (!Bitmap && attached)
        return;
    ReplaceBitmap(Bitmap);
    if (Bitmap) {
        FAttachedPxImage = nullptr;
        if (FAttachedTImage)
            FAttachedTImage->RemoveFreeNotification(this);
        FAttachedTImage = nullptr;
    }
}

TBitmap *TPxImageIO::GetTBitmap() {
    if (FPxBitmap && FPxBitmap->Location() == pxTBitmap)
        return FPxBitmap->AsTBitmap();
    return FAttachedBitmap;
}

void TPxImageIO::SetMonoConversion(uint8_t Value) {
    if (FPxBitmap)
        FPxBitmap->BWConversionMethod = Value;
    FMonoConversion = Value;
}

bool TPxImageIO::DoProgress(int Percent) {
    if (OnProgress)
        OnProgress(this, Percent);
    return !Aborting;
}

bool TPxImageIO::DoPreviews(unsigned Pages) {
    if (OnDoPreviews) {
        bool handled = false, result = false;
        OnDoPreviews(this, Pages, handled, result);
        if (handled)
            return result;
    }
    if (!FPxBitmap)
        return false;
    // The dialog previews 24-bit colour; one-bit pictures keep their depth.
    if (FPxBitmap->PixelFormat() != px24RGB && FPxBitmap->PixelFormat() != px1g && !FPxBitmap->IsEmpty())
        FPxBitmap->ConvertTo(px24RGB);
    TPxPreviewsSetup setup{FMsgLanguage, PreviewsParams, SimplifiedParamsDialogs, FPreviewFont.get(), FParams.get(),
                           FPxBitmap};
    return RunPreviewsDialog(this, setup, Pages, [this](IPxPreviewsDialog *Dialog) {
        if (OnIOPreview)
            OnIOPreview(this, Dialog);
    });
}

void TPxImageIO::SetPreviewFont(TFont *Value) {
    if (Value)
        FPreviewFont->Assign(Value);
}

void TPxImageIO::DoAcquireBitmap(TPxBitmap *Bitmap, bool &Handled) {
    if (OnAcquireBitmap)
        OnAcquireBitmap(this, Bitmap, Handled);
}

void TPxImageIO::ReceiveBitmap(TPxBitmap *Bitmap, TIOParamsVals *&Params) {
    if (!PrepareBitmap())
        return;
    bool handled = false;
    DoAcquireBitmap(Bitmap, handled);
    if (handled)
        return;
    Params = FParams.get();
    FPxBitmap->Assign(Bitmap);
    if (AutoAdjustDPI)
        AdjustDPI();
    UpdateView();
}

namespace {
// The size and resolution that make pixels square, or false when nothing is to be done. The shorter side
// takes the other side's resolution.
bool SquarePixelSize(TPxBitmap &Bitmap, TIOParamsVals &Params, int &W, int &H) {
    if (Params.DpiX == Params.DpiY || Params.DpiX <= 0 || Params.DpiY <= 0 || Bitmap.Width() <= 0 ||
        Bitmap.Height() <= 0)
        return false;
    W = Params.Width;
    H = Params.Height;
    if (H < W) {
        H = int(double(H) / Params.DpiY * Params.DpiX);
        Params.SetDPIY(Params.DpiX);
        Params.Height = H;
    } else {
        W = int(double(W) / Params.DpiX * Params.DpiY);
        Params.SetDPIX(Params.DpiY);
        Params.Width = W;
    }
    return true;
}

std::unique_ptr<TPxBitmap> StretchedCopy(TPxBitmap &Bitmap, int W, int H, bool Filtered) {
    auto target = std::make_unique<TPxBitmap>();
    if (Filtered) {
        target->Allocate(W, H, px24RGB);
        if (Bitmap.PixelFormat() != px24RGB)
            Bitmap.ConvertTo(px24RGB);
        Resample24bit(Bitmap, *target, rfFastLinear, nullptr, nullptr);
    } else {
        target->Allocate(W, H, Bitmap.PixelFormat());
        StretchNearest(Bitmap, *target, W, H, nullptr, nullptr);
    }
    return target;
}
} // namespace

TPxBitmap *AdjustBitmapDPI(TPxBitmap *Bitmap, TIOParamsVals &Params, bool Filtered) {
    int w = 0, h = 0;
    if (!Bitmap || !SquarePixelSize(*Bitmap, Params, w, h))
        return Bitmap;
    return StretchedCopy(*Bitmap, w, h, Filtered).release();
}

void TPxImageIO::AdjustDPI() {
    int w = 0, h = 0;
    if (!PrepareBitmap() || !SquarePixelSize(*FPxBitmap, *FParams, w, h))
        return;
    std::unique_ptr<TPxBitmap> alpha;
    if (FPxBitmap->HasAlphaChannel()) {
        alpha = std::make_unique<TPxBitmap>();
        alpha->Assign(FPxBitmap->AlphaChannel());
    }
    std::unique_ptr<TPxBitmap> target = StretchedCopy(*FPxBitmap, w, h, FilteredAdjustDPI);
    FPxBitmap->Assign(target.get());
    FPxBitmap->RemoveAlphaChannel();
    if (alpha) {
        TPxBitmap *channel = FPxBitmap->AlphaChannel();
        StretchNearest(*alpha, *channel, w, h, nullptr, nullptr);
    }
}

TColor TPxImageIO::Background() const { return FAttachedPxImage ? FAttachedPxImage->Background() : FBackground; }

void TPxImageIO::SetBackground(TColor Value) {
    if (!FAttachedPxImage)
        FBackground = Value;
}

// --- threads ---

bool TPxImageIO::InIOThread() {
    std::lock_guard lock(FThreadLock);
    return FWorker.joinable() && FWorkerId == std::this_thread::get_id();
}

bool TPxImageIO::Gate(std::function<void()> Call) {
    if (FOwnsBitmap || !AsyncMode || InIOThread())
        return false;
    StartWorker(std::move(Call));
    return true;
}

void TPxImageIO::StartWorker(std::function<void()> Call) {
    std::lock_guard lock(FThreadLock);
    FQueue.push_back(std::move(Call));
    if (!FWorker.joinable()) {
        FWorker = std::thread([this] { WorkerLoop(); });
        FWorkerId = FWorker.get_id();
    }
    FQueueChanged.notify_one();
}

void TPxImageIO::WorkerLoop() {
    std::unique_lock lock(FThreadLock);
    for (;;) {
        FQueueChanged.wait(lock, [this] { return !FQueue.empty() || FStopping; });
        if (FQueue.empty())
            return;
        std::function<void()> call = std::move(FQueue.front());
        FQueue.pop_front();
        FBusy = true;
        lock.unlock();
        try {
            call();
        } catch (...) { // the method has fired OnFinishWork; the caller learns of the failure from the flag
            std::fputs("Exception in TPxIOThread.Execute\n", stderr);
            Aborting = true;
        }
        lock.lock();
        FBusy = false;
        if (FQueue.empty())
            FIdle.notify_all();
    }
}

void TPxImageIO::WaitThreads(bool Abort) {
    if (Abort)
        Aborting = true;
    std::unique_lock lock(FThreadLock);
    if (FWorker.joinable() && FWorkerId == std::this_thread::get_id())
        return;
    FIdle.wait(lock, [this] { return FQueue.empty() && !FBusy; });
}

// --- the frame every operation shares ---

TProgressRecord TPxImageIO::MakeProgress() {
    TProgressRecord p;
    p.OnProgress = OnProgress;
    p.Sender = this;
    p.Aborting = &Aborting;
    return p;
}

bool TPxImageIO::PrepareBitmap(std::initializer_list<TPxPixelFormat> Allowed) {
    if (!FPxBitmap)
        return false;
    // The control's bitmap is the storage; its size or format may have changed since the last call.
    if (FAttachedBitmap && (FPxBitmap->Location() != pxTBitmap || FPxBitmap->AsTBitmap() != FAttachedBitmap))
        FPxBitmap->WrapTBitmap(FAttachedBitmap, true);
    else if (FAttachedBitmap)
        FPxBitmap->WrapTBitmap(FAttachedBitmap, false);
    return Allowed.size() == 0 || std::find(Allowed.begin(), Allowed.end(), FPxBitmap->PixelFormat()) != Allowed.end();
}

void TPxImageIO::DoFinishWork() {
    if (OnProgress)
        OnProgress(this, 100);
    if (OnFinishWork)
        OnFinishWork(this);
}

void TPxImageIO::UpdateView() {
    if (FAttachedBitmap && FPxBitmap)
        FPxBitmap->RemoveAlphaChannel();
    if (!FAttachedPxImage) {
        if (FAttachedBitmap)
            FAttachedBitmap->SetModified(true);
        return;
    }
    // A worker never touches the view: the view's own thread runs Update when it gets the message.
    if (InIOThread()) {
        FAttachedPxImage->PostUpdate();
    } else {
        FAttachedPxImage->Update();
        FAttachedPxImage->ImageChange();
    }
}

void TPxImageIO::ApplyDefaultDPI() {
    if (FParams->DpiX < 2)
        FParams->SetDPIX(DefaultDPIX);
    if (FParams->DpiY < 2)
        FParams->SetDPIY(DefaultDPIY);
}

void TPxImageIO::FinishLoad(int Code) {
    ApplyDefaultDPI();
    if (AutoAdjustDPI)
        AdjustDPI();
    FParams->FileName.clear();
    FParams->FileType = Code;
    if (FAttachedPxImage && !InIOThread())
        FAttachedPxImage->SetDpi(FParams->DpiX, FParams->DpiY);
    UpdateView();
}

// A format whose codec the library does not carry: nothing is loaded.
void TPxImageIO::UnsupportedLoad() {
    FParams->ResetInfo();
    FParams->FileName.clear();
    FParams->FileType = 0;
    Aborting = true;
    DoFinishWork();
}

void TPxImageIO::UnsupportedSave() {
    Aborting = true;
    DoFinishWork();
}


// --- JPEG ---

namespace {
void MakeSaveable(TPxBitmap &b) {
    if (b.PixelFormat() != px24RGB && b.PixelFormat() != px1g)
        b.ConvertTo(px24RGB);
}
} // namespace

void TPxImageIO::LoadFileWith(const AnsiString &FileName, const std::function<void(TStream &)> &Read) {
    Aborting = true;
    WithFinish(
        [&] {
            if (!PrepareBitmap())
                return;
            TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
            Aborting = false;
            Read(file);
            FParams->FileName = FileName;
        },
        [&] { DoFinishWork(); });
}

// Saves go to a temporary file beside the target, renamed over it only when the codec wrote everything.
void TPxImageIO::SaveFileWith(const AnsiString &FileName, bool Saveable24,
                              const std::function<void(TStream &)> &Write) {
    Aborting = true;
    WithFinish(
        [&] {
            if (!PrepareBitmap())
                return;
            if (Saveable24)
                MakeSaveable(*FPxBitmap);
            TSafeSaveFile file(FileName);
            Aborting = false;
            Write(file.Stream());
            if (Aborting)
                throw EWriteError("Cannot write file \"" + FileName + "\"");
            file.Commit();
        },
        [&] { DoFinishWork(); });
}

void TPxImageIO::SaveStreamWith(TStream &Stream, bool Saveable24, const char *HeaderTag,
                                const std::function<void(TStream &)> &Write) {
    Aborting = false;
    WithFinish(
        [&] {
            if (!PrepareBitmap())
                return;
            if (Saveable24)
                MakeSaveable(*FPxBitmap);
            if (StreamHeaders && HeaderTag)
                WithStreamHeader(Stream, HeaderTag, [&] { Write(Stream); });
            else
                Write(Stream);
        },
        [&] { DoFinishWork(); });
}

void TPxImageIO::LoadJPEG(TStream &Stream) {
    FParams->ResetInfo();
    FPxBitmap->RemoveAlphaChannel();
    TProgressRecord progress = MakeProgress();
    ReadJPEGStream(Stream, nullptr, *FPxBitmap, true, false, false, progress, *FParams);
    FinishLoad(ioJPEG);
}

void TPxImageIO::LoadFromFileJPEG(const AnsiString &FileName) {
    if (Gate([this, FileName] { LoadFromFileJPEG(FileName); }))
        return;
    LoadFileWith(FileName, [this](TStream &File) { LoadJPEG(File); });
}

void TPxImageIO::LoadFromStreamJPEG(TStream &Stream) {
    if (Gate([this, &Stream] { LoadFromStreamJPEG(Stream); }))
        return;
    Aborting = false;
    WithFinish(
        [&] {
            if (!PrepareBitmap())
                return;
            // A 12-byte "JFIF" stream header may precede the data whatever StreamHeaders says.
            const int64_t length = ReadStreamHeader(Stream, JPEGStreamTag);
            const int64_t start = Stream.Position();
            LoadJPEG(Stream);
            if (length >= 0)
                Stream.SetPosition(start + length);
        },
        [&] { DoFinishWork(); });
}

// A changed IPTC list replaces the file's APP13 marker before a save.
void TPxImageIO::PrepareJPEGMarkers() {
    TIOParamsVals &p = *FParams;
    constexpr uint8_t APP13 = 0xED;
    if (!(p.IPTCInfo.Edited || (p.IPTCInfo.Count() > 0 && p.JPEGMarkers.Count() == 0)))
        return;
    const std::vector<uint8_t> block = p.IPTCInfo.SaveToBuffer(true);
    const int index = p.JPEGMarkers.IndexOf(APP13);
    if (!block.empty()) {
        if (index >= 0)
            p.JPEGMarkers.SetMarker(index, APP13, block.data(), int(block.size()));
        else
            p.JPEGMarkers.AddMarker(APP13, block.data(), int(block.size()));
    } else if (index >= 0) {
        p.JPEGMarkers.DeleteMarker(index);
    }
}

void TPxImageIO::SaveJPEG(TStream &Stream) {
    PrepareJPEGMarkers();
    TProgressRecord progress = MakeProgress();
    WriteJPEGStream(Stream, *FPxBitmap, *FParams, progress);
}

void TPxImageIO::SaveToFileJPEG(const AnsiString &FileName) {
    if (Gate([this, FileName] { SaveToFileJPEG(FileName); }))
        return;
    SaveFileWith(FileName, true, [this](TStream &File) { SaveJPEG(File); });
}

void TPxImageIO::SaveToStreamJPEG(TStream &Stream) {
    if (Gate([this, &Stream] { SaveToStreamJPEG(Stream); }))
        return;
    SaveStreamWith(Stream, true, JPEGStreamTag, [this](TStream &S) { SaveJPEG(S); });
}

// --- TIFF ---

void TPxImageIO::LoadTIFF(TStream &Stream, bool HeaderAtPosition) {
    FParams->ResetInfo();
    FPxBitmap->RemoveAlphaChannel();
    TProgressRecord progress = MakeProgress();
    int pages = 0;
    ReadTIFFStream(FPxBitmap, Stream, pages, false, false, HeaderAtPosition, false, progress, FParams.get());
    FParams->TIFFImageCount = pages;
    FinishLoad(ioTIFF);
}

int TPxImageIO::LoadFromFileTIFF(const AnsiString &FileName) {
    if (Gate([this, FileName] { LoadFromFileTIFF(FileName); }))
        return 0;
    LoadFileWith(FileName, [this](TStream &File) { LoadTIFF(File, true); });
    return FParams->TIFFImageCount;
}

int TPxImageIO::LoadFromStreamTIFF(TStream &Stream) {
    if (Gate([this, &Stream] { LoadFromStreamTIFF(Stream); }))
        return 0;
    Aborting = false;
    WithFinish(
        [&] {
            if (!PrepareBitmap())
                return;
            // Behind a "TIFF" stream header the offsets count from the stream's start, as written.
            const int64_t length = ReadStreamHeader(Stream, TIFFStreamTag);
            const int64_t start = Stream.Position();
            LoadTIFF(Stream, length < 0);
            if (length >= 0)
                Stream.SetPosition(start + length);
        },
        [&] { DoFinishWork(); });
    return FParams->TIFFImageCount;
}

void TPxImageIO::SaveTIFF(TStream &Stream) {
    TProgressRecord progress = MakeProgress();
    WriteTIFFStream(Stream, FPxBitmap, progress, *FParams);
}

void TPxImageIO::SaveToFileTIFF(const AnsiString &FileName) {
    if (Gate([this, FileName] { SaveToFileTIFF(FileName); }))
        return;
    SaveFileWith(FileName, false, [this](TStream &File) { SaveTIFF(File); });
}

void TPxImageIO::SaveToStreamTIFF(TStream &Stream) {
    if (Gate([this, &Stream] { SaveToStreamTIFF(Stream); }))
        return;
    SaveStreamWith(Stream, false, TIFFStreamTag, [this](TStream &S) { SaveTIFF(S); });
}

// --- PostScript and PDF ---

// The PostScript and PDF writers share every road; Pdf tells them apart.
std::function<void(TStream &)> TPxImageIO::DocumentWriter(bool Pdf) {
    return [this, Pdf](TStream &Out) {
        TProgressRecord progress = MakeProgress();
        if (Pdf)
            WritePDFStream(Out, *FPxBitmap, *FParams, progress);
        else
            WritePSStream(Out, *FPxBitmap, *FParams, progress);
    };
}

void TPxImageIO::SaveToFilePS(const AnsiString &FileName) {
    if (Gate([this, FileName] { SaveToFilePS(FileName); }))
        return;
    SaveFileWith(FileName, true, DocumentWriter(false));
}

void TPxImageIO::SaveToStreamPS(TStream &Stream) {
    if (Gate([this, &Stream] { SaveToStreamPS(Stream); }))
        return;
    SaveStreamWith(Stream, true, nullptr, DocumentWriter(false));
}

void TPxImageIO::SaveToFilePDF(const AnsiString &FileName) {
    if (Gate([this, FileName] { SaveToFilePDF(FileName); }))
        return;
    SaveFileWith(FileName, true, DocumentWriter(true));
}

void TPxImageIO::SaveToStreamPDF(TStream &Stream) {
    if (Gate([this, &Stream] { SaveToStreamPDF(Stream); }))
        return;
    SaveStreamWith(Stream, true, nullptr, DocumentWriter(true));
}

void TPxImageIO::ClosePSFile() {
    if (PSDocument && PSStream)
        EndPSDocument(PSDocument, *PSStream);
    PSDocument.reset();
    PSStream.reset();
}

void TPxImageIO::ClosePDFFile() {
    if (PDFDocument && PDFStream)
        EndPDFDocument(PDFDocument, *PDFStream, *FParams);
    PDFDocument.reset();
    PDFStream.reset();
}

// --- PNG ---

void TPxImageIO::LoadPNG(TStream &Stream) {
    FParams->ResetInfo();
    FPxBitmap->RemoveAlphaChannel();
    TProgressRecord progress = MakeProgress();
    ReadPNGStream(Stream, *FPxBitmap, *FParams, false, false, progress);
    const TRGB bg = FParams->PNGBackground;
    SetBackground(TColor(bg.r | (bg.g << 8) | (bg.b << 16)));
    FinishLoad(ioPNG);
}

void TPxImageIO::LoadFromFilePNG(const AnsiString &FileName) {
    if (Gate([this, FileName] { LoadFromFilePNG(FileName); }))
        return;
    LoadFileWith(FileName, [this](TStream &File) {
        const TColor c = Background();
        FParams->PNGBackground = MakeRGB(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
        LoadPNG(File);
    });
}

void TPxImageIO::LoadFromStreamPNG(TStream &Stream) {
    if (Gate([this, &Stream] { LoadFromStreamPNG(Stream); }))
        return;
    Aborting = false;
    WithFinish(
        [&] {
            if (PrepareBitmap())
                LoadPNG(Stream);
        },
        [&] { DoFinishWork(); });
}

void TPxImageIO::SavePNG(TStream &Stream) {
    TProgressRecord progress = MakeProgress();
    WritePNGStream(Stream, *FPxBitmap, *FParams, progress);
}

void TPxImageIO::SaveToFilePNG(const AnsiString &FileName) {
    if (Gate([this, FileName] { SaveToFilePNG(FileName); }))
        return;
    SaveFileWith(FileName, false, [this](TStream &File) { SavePNG(File); });
}

void TPxImageIO::SaveToStreamPNG(TStream &Stream) {
    if (Gate([this, &Stream] { SaveToStreamPNG(Stream); }))
        return;
    SaveStreamWith(Stream, false, nullptr, [this](TStream &S) { SavePNG(S); });
}

// --- the library's own codecs ---

void TPxImageIO::LoadOwnCodec(TStream &Stream, int Code) {
    FParams->ResetInfo();
    FPxBitmap->RemoveAlphaChannel();
    TProgressRecord progress = MakeProgress();
    ReadOwnCodec(Code, Stream, *FPxBitmap, *FParams, progress, false);
    FinishLoad(Code);
}

void TPxImageIO::LoadFileOfCodec(const AnsiString &FileName, int Code) {
    if (Gate([this, FileName, Code] { LoadFileOfCodec(FileName, Code); }))
        return;
    LoadFileWith(FileName, [this, Code](TStream &File) { LoadOwnCodec(File, Code); });
}

void TPxImageIO::LoadStreamOfCodec(TStream &Stream, int Code) {
    if (Gate([this, &Stream, Code] { LoadStreamOfCodec(Stream, Code); }))
        return;
    Aborting = false;
    WithFinish(
        [&] {
            if (PrepareBitmap())
                LoadOwnCodec(Stream, Code);
        },
        [&] { DoFinishWork(); });
}

void TPxImageIO::SaveFileOfCodec(const AnsiString &FileName, int Code) {
    if (Gate([this, FileName, Code] { SaveFileOfCodec(FileName, Code); }))
        return;
    if (Code == ioGIF) {
        // The GIF writer makes its file itself.
        Aborting = false;
        FinishAfter([&] {
            if (!PrepareBitmap())
                return;
            TProgressRecord progress = MakeProgress();
            WriteGIFFile(FileName, *FPxBitmap, *FParams, progress);
            if (Aborting)
                throw EWriteError("Cannot write file \"" + FileName + "\"");
        });
        return;
    }
    SaveFileWith(FileName, false, [this, Code](TStream &File) {
        TProgressRecord progress = MakeProgress();
        if (!WriteOwnCodec(Code, File, *FPxBitmap, *FParams, progress))
            Aborting = true;
    });
}

void TPxImageIO::SaveToStreamDCX(TStream &Stream) {
    if (Gate([this, &Stream] { SaveToStreamDCX(Stream); }))
        return;
    Stream.SetSize(0);
    SaveStreamOfCodec(Stream, ioDCX);
}

void TPxImageIO::SaveStreamOfCodec(TStream &Stream, int Code) {
    if (Gate([this, &Stream, Code] { SaveStreamOfCodec(Stream, Code); }))
        return;
    Aborting = false;
    WithFinish(
        [&] {
            if (!PrepareBitmap())
                return;
            TProgressRecord progress = MakeProgress();
            if (!WriteOwnCodec(Code, Stream, *FPxBitmap, *FParams, progress))
                Aborting = true;
        },
        [&] { DoFinishWork(); });
}

// --- JPEG 2000 ---

void TPxImageIO::LoadJP2(TStream &Stream, int Code) {
    FParams->ResetInfo();
    FPxBitmap->RemoveAlphaChannel();
    TProgressRecord progress = MakeProgress();
    ReadJPEG2000Stream(Stream, *FPxBitmap, *FParams, false, progress);
    FinishLoad(Code);
}

void TPxImageIO::FinishAfter(const std::function<void()> &Body) {
    WithFinish(Body, [&] { DoFinishWork(); });
}

void TPxImageIO::LoadStreamWith(TStream &Stream, const std::function<void(TStream &)> &Read) {
    Aborting = false;
    FinishAfter([&] {
        if (PrepareBitmap())
            Read(Stream);
    });
}

void TPxImageIO::SaveJP2(TStream &Stream, int Format) {
    TProgressRecord progress = MakeProgress();
    WriteJPEG2000Stream(Stream, *FPxBitmap, *FParams, Format, progress);
}

// The JP2 file and the bare code stream share every road; Code tells them apart.
void TPxImageIO::LoadJP2File(const AnsiString &FileName, int Code) {
    if (Gate([this, FileName, Code] { LoadJP2File(FileName, Code); }))
        return;
    LoadFileWith(FileName, [this, Code](TStream &File) { LoadJP2(File, Code); });
}

void TPxImageIO::LoadJP2Stream(TStream &Stream, int Code) {
    if (Gate([this, &Stream, Code] { LoadJP2Stream(Stream, Code); }))
        return;
    LoadStreamWith(Stream, [this, Code](TStream &S) { LoadJP2(S, Code); });
}

void TPxImageIO::SaveJP2File(const AnsiString &FileName, int Format) {
    if (Gate([this, FileName, Format] { SaveJP2File(FileName, Format); }))
        return;
    SaveFileWith(FileName, true, [this, Format](TStream &File) { SaveJP2(File, Format); });
}

void TPxImageIO::SaveJP2Stream(TStream &Stream, int Format) {
    if (Gate([this, &Stream, Format] { SaveJP2Stream(Stream, Format); }))
        return;
    SaveStreamWith(Stream, true, nullptr, [this, Format](TStream &S) { SaveJP2(S, Format); });
}

void TPxImageIO::LoadFromFileJP2(const AnsiString &FileName) { LoadJP2File(FileName, ioJP2); }
void TPxImageIO::LoadFromStreamJP2(TStream &Stream) { LoadJP2Stream(Stream, ioJP2); }
void TPxImageIO::LoadFromFileJ2K(const AnsiString &FileName) { LoadJP2File(FileName, ioJ2K); }
void TPxImageIO::LoadFromStreamJ2K(TStream &Stream) { LoadJP2Stream(Stream, ioJ2K); }
void TPxImageIO::SaveToFileJP2(const AnsiString &FileName) { SaveJP2File(FileName, 0); }
void TPxImageIO::SaveToStreamJP2(TStream &Stream) { SaveJP2Stream(Stream, 0); }
void TPxImageIO::SaveToFileJ2K(const AnsiString &FileName) { SaveJP2File(FileName, 1); }
void TPxImageIO::SaveToStreamJ2K(TStream &Stream) { SaveJP2Stream(Stream, 1); }

// --- dispatch ---

void TPxImageIO::LoadFromFile(const AnsiString &FileName) {
    if (!FPxBitmap)
        return;
    if (IsURLFileName(FileName)) {
        LoadFromURL(FileName);
        return;
    }
    const AnsiString ext = LowerExt(FileName);
    if (IsJPEGExt(ext))
        LoadFromFileJPEG(FileName);
    else if (ext == ".png")
        LoadFromFilePNG(FileName);
    else if (IsTIFFExt(ext))
        LoadFromFileTIFF(FileName);
    else if (const FormatRecord *r = FindFormatByExtension(ext.size() > 1 ? ext.substr(1) : ext);
             r && IsOwnCodecFormat(r->Code))
        LoadFileOfCodec(FileName, r->Code);
    else if (ext == ".jp2")
        LoadFromFileJP2(FileName);
    else if (ext == ".j2k" || ext == ".jpc" || ext == ".j2c")
        LoadFromFileJ2K(FileName);
    else if (IsRAWExt(ext))
        LoadFromFileRAW(FileName);
    else if (ext == ".avi")
        LoadFirstAVIFrame(FileName);
    else if (ext == ".wmf" || ext == ".emf")
        ImportMetafile(FileName, -1, -1, true);
    else
        UnsupportedLoad(); // no name, no extension, or a format without a codec in the library
}

void TPxImageIO::LoadFirstAVIFrame(const AnsiString &FileName) {
    // A frame that cannot be decoded leaves the bitmap as it was (as LoadAVIFrame does); loading the
    // file as a picture must then fail rather than answer with the previous picture.
    if (Gate([this, FileName] { LoadFirstAVIFrame(FileName); }))
        return;
    TPxBitmap probe;
    if (OpenAVIFile(FileName) <= 0 || !AVIFile->ReadFrame(0, probe)) {
        CloseAVIFile();
        UnsupportedLoad();
        return;
    }
    LoadAVIFrame(0);
    CloseAVIFile();
    FParams->FileName = FileName;
    FParams->FileType = ioAVI;
}

void TPxImageIO::LoadFromFileByContent(const AnsiString &FileName) {
    const int code = DetectFileFormat(FileName, false);
    if (code != 0)
        LoadFromFileOfType(FileName, code);
    else
        LoadFromFile(FileName);
}

void TPxImageIO::LoadFromFileOfType(const AnsiString &FileName, int Code) {
    switch (Code) {
    case ioJPEG:
        LoadFromFileJPEG(FileName);
        break;
    case ioPNG:
        LoadFromFilePNG(FileName);
        break;
    case ioTIFF:
        LoadFromFileTIFF(FileName);
        break;
    case ioJP2:
        LoadFromFileJP2(FileName);
        break;
    case ioJ2K:
        LoadFromFileJ2K(FileName);
        break;
    case ioRAW:
        LoadFromFileRAW(FileName);
        break;
    case ioAVI:
        LoadFirstAVIFrame(FileName);
        break;
    case ioWMF:
    case ioEMF:
        ImportMetafile(FileName, -1, -1, true);
        break;
    default:
        if (IsOwnCodecFormat(Code))
            LoadFileOfCodec(FileName, Code);
        else
            UnsupportedLoad();
        break;
    }
}

void TPxImageIO::LoadFromStream(TStream &Stream) {
    const int64_t start = Stream.Position();
    const int code = DetectStreamFormat(Stream);
    Stream.SetPosition(start);
    LoadFromStreamOfType(Stream, code);
}

void TPxImageIO::LoadFromStreamOfType(TStream &Stream, int Code) {
    switch (Code) {
    case ioJPEG:
        LoadFromStreamJPEG(Stream);
        break;
    case ioPNG:
        LoadFromStreamPNG(Stream);
        break;
    case ioTIFF:
        LoadFromStreamTIFF(Stream);
        break;
    case ioJP2:
        LoadFromStreamJP2(Stream);
        break;
    case ioJ2K:
        LoadFromStreamJ2K(Stream);
        break;
    case ioRAW:
        LoadFromStreamRAW(Stream);
        break;
    default:
        if (IsOwnCodecFormat(Code))
            LoadStreamOfCodec(Stream, Code);
        else
            UnsupportedLoad();
        break;
    }
}

void TPxImageIO::LoadFromBuffer(const void *Data, int64_t Size, int Code) {
    // A worker gets its own copy of the bytes: the caller's block may be gone before the load runs.
    if (!FOwnsBitmap && AsyncMode && !InIOThread()) {
        auto copy = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t *>(Data),
                                                           static_cast<const uint8_t *>(Data) + Size);
        StartWorker([this, copy, Code] { LoadFromBuffer(copy->data(), int64_t(copy->size()), Code); });
        return;
    }
    TPxMemStream stream(Data, Size);
    if (Code == 0)
        LoadFromStream(stream);
    else
        LoadFromStreamOfType(stream, Code);
}

void TPxImageIO::SaveToFile(const AnsiString &FileName) {
    const AnsiString ext = LowerExt(FileName);
    if (FileName.empty())
        return;
    if (IsJPEGExt(ext))
        SaveToFileJPEG(FileName);
    else if (ext == ".png")
        SaveToFilePNG(FileName);
    else if (IsTIFFExt(ext))
        SaveToFileTIFF(FileName);
    else if (ext == ".ps" || ext == ".eps")
        SaveToFilePS(FileName);
    else if (ext == ".pdf")
        SaveToFilePDF(FileName);
    else if (const FormatRecord *r = FindFormatByExtension(ext.size() > 1 ? ext.substr(1) : ext);
             r && r->WriteProc && IsOwnCodecFormat(r->Code))
        SaveFileOfCodec(FileName, r->Code);
    else if (ext == ".jp2")
        SaveToFileJP2(FileName);
    else if (ext == ".j2k" || ext == ".jpc" || ext == ".j2c")
        SaveToFileJ2K(FileName);
    else
        Aborting = true;
}

void TPxImageIO::SaveToStreamOfType(TStream &Stream, int Code) {
    switch (Code) {
    case ioJPEG:
        SaveToStreamJPEG(Stream);
        break;
    case ioPNG:
        SaveToStreamPNG(Stream);
        break;
    case ioTIFF:
        SaveToStreamTIFF(Stream);
        break;
    case ioPS:
        SaveToStreamPS(Stream);
        break;
    case ioPDF:
        SaveToStreamPDF(Stream);
        break;
    case ioJP2:
        SaveToStreamJP2(Stream);
        break;
    case ioJ2K:
        SaveToStreamJ2K(Stream);
        break;
    default:
        if (const FormatRecord *r = FindFormatByType(Code); r && r->WriteProc && IsOwnCodecFormat(Code))
            SaveStreamOfCodec(Stream, Code);
        else
            Aborting = true;
        break;
    }
}

void TPxImageIO::SaveToText(const AnsiString &FileName, int Code, uint8_t Kind) {
    std::string text;
    // Appends Prefix and the byte's two upper-case hexadecimal digits.
    auto hex = [](std::string &to, const char *prefix, uint8_t b) {
        static const char digits[] = "0123456789ABCDEF";
        to.append(prefix);
        to.push_back(digits[b >> 4]);
        to.push_back(digits[b & 15]);
    };
    if (Kind <= 2) {
        TMemoryStream encoded;
        SaveToStreamOfType(encoded, Code);
        const auto *bytes = static_cast<const uint8_t *>(encoded.Memory());
        const int64_t size = encoded.Size();
        AnsiString name = ExtractFileName(FileName);
        if (const size_t dot = name.find('.'); dot != AnsiString::npos)
            name[dot] = '_';
        std::string line;
        if (Kind == 0) {
            text = "const\n  " + name + "_Size = " + std::to_string(size) + ";\n  " + name + " : array [0.." + name +
                   "_Size-1] of byte = (\n";
            for (int64_t i = 0; i < size; ++i) {
                if (i + 1 == size) {
                    text.append("    ").append(line);
                    hex(text, "$", bytes[i]);
                    text.append(");\n");
                    break;
                }
                hex(line, "$", bytes[i]);
                line.push_back(',');
                if (line.size() > 70) {
                    text.append("    ").append(line).append("\n");
                    line.clear();
                }
            }
        } else if (Kind == 1) {
            text = "\\\\ Size=" + std::to_string(size) + "\n";
            for (int64_t i = 0; i < size; ++i) {
                if (i + 1 == size) {
                    text.append(line);
                    hex(text, "0x", bytes[i]);
                    text.append("\n");
                    break;
                }
                hex(line, "0x", bytes[i]);
                line.push_back(',');
                if (line.size() > 70) {
                    text.append(line).append("\n");
                    line.clear();
                }
            }
        } else {
            TStringStream out;
            encoded.SetPosition(0);
            SaveStreamAsBase64Text(&encoded, &out, 76);
            text = out.DataString();
        }
    } else if (Kind == 3 && PrepareBitmap({px24RGB})) {
        static const char palette[] = "W@#*+:., ";
        for (int y = 0; y < FPxBitmap->Height(); ++y) {
            const auto *row = static_cast<const uint8_t *>(FPxBitmap->ScanLine(y));
            for (int x = 0; x < FPxBitmap->Width(); ++x) {
                const int grey = (21 * row[3 * x + 2] + 71 * row[3 * x + 1] + 8 * row[3 * x]) / 100;
                text += palette[std::min(int(grey / 255.0 * 9), 8)]; // pure white takes the last, blank one
            }
            text += "\n";
        }
    }
    TSafeSaveFile file(FileName);
    file.Stream().WriteBuffer(text.data(), int64_t(text.size()));
    file.Commit();
}

void TPxImageIO::ReadParamsFromFile(const AnsiString &FileName) {
    try {
        ReadParamsFromFileOfType(FileName, DetectFileFormat(FileName, true));
    } catch (...) {
        FParams->FileType = 0;
    }
}

void TPxImageIO::ReadParamsFromStream(TStream &Stream) {
    try {
        ReadParamsFromStreamOfType(Stream, DetectStreamFormat(Stream));
    } catch (...) {
        FParams->FileType = 0;
    }
}

namespace {
// Runs the format's reader in parameters-only mode; false for a format without a reader here.
bool ReadParamsOnly(TStream &Stream, int Code, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    switch (Code) {
    case ioJPEG:
        ReadJPEGStream(Stream, nullptr, Bitmap, true, false, true, Progress, Params);
        return true;
    case ioPNG:
        ReadPNGStream(Stream, Bitmap, Params, true, true, Progress);
        return true;
    case ioTIFF: {
        const bool tagged = ReadStreamHeader(Stream, TIFFStreamTag) >= 0;
        int pages = 0;
        ReadTIFFStream(&Bitmap, Stream, pages, false, false, !tagged, true, Progress, &Params);
        Params.TIFFImageCount = pages;
        return true;
    }
    case ioJP2:
    case ioJ2K:
        ReadJPEG2000Stream(Stream, Bitmap, Params, true, Progress);
        return true;
    case ioRAW:
        ReadRAWStream(Stream, Bitmap, Params, true, Progress);
        return true;
    case ioWMF:
    case ioEMF: {
        // The picture's own size, as ImportMetafile renders it by default.
        TMetafilePicture picture;
        if (!ReadMetafile(pxcodec::ReadRest(Stream, int64_t(1) << 30), picture))
            return false;
        Params.Width = picture.Width;
        Params.Height = picture.Height;
        Params.BitsPerSample = 8;
        Params.SamplesPerPixel = 3;
        Params.SetDPIX(DefaultDPIX);
        Params.SetDPIY(DefaultDPIY);
        return true;
    }
    default:
        if (!IsOwnCodecFormat(Code))
            return false;
        ReadOwnCodec(Code, Stream, Bitmap, Params, Progress, true);
        return true;
    }
}
} // namespace

void TPxImageIO::ReadParamsFromFileOfType(const AnsiString &FileName, int Code) {
    FParams->FileType = Code;
    try {
        FParams->ResetInfo();
        Aborting = true;
        TProgressRecord progress;
        progress.Aborting = &Aborting;
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        Aborting = false;
        TPxBitmap untouched;
        if (!ReadParamsOnly(file, Code, untouched, *FParams, progress))
            Aborting = true;
    } catch (...) {
        FParams->FileType = 0;
    }
    if (Aborting)
        FParams->FileType = 0;
    FParams->FileName = FileName;
    DoFinishWork();
}

void TPxImageIO::ReadParamsFromStreamOfType(TStream &Stream, int Code) {
    FParams->FileType = Code;
    try {
        FParams->ResetInfo();
        Aborting = false;
        TProgressRecord progress;
        progress.Aborting = &Aborting;
        TPxBitmap untouched;
        if (!ReadParamsOnly(Stream, Code, untouched, *FParams, progress))
            Aborting = true;
    } catch (...) {
        FParams->FileType = 0;
    }
    if (Aborting)
        FParams->FileType = 0;
    DoFinishWork();
}

// --- counters of a file's frames and pages ---

int GetGIFFrameCount(const AnsiString &FileName) {
    try {
        return ScanGIFFrames(FileName, -1, false);
    } catch (const std::exception &) {
        return 0;
    }
}

namespace {
int CountInFile(const AnsiString &FileName, int (*Count)(TStream &)) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    return Count(file);
}
} // namespace

int GetTIFFPageCount(const AnsiString &FileName) { return CountInFile(FileName, &CountTIFFPages); }
int GetDCXPageCount(const AnsiString &FileName) { return CountInFile(FileName, &CountDCXPages); }
int GetICOImageCount(const AnsiString &FileName) { return CountInFile(FileName, &CountICOImages); }
