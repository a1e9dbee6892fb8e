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
#include "image/formats/codec_table.h"
#include "image/formats/format_registry.h"
#include "image/formats/safe_save.h"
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

// Writes Body behind a 12-byte stream header that receives the length afterwards.
template <class B> void WithStreamHeader(TStream &Stream, const char *Tag, B &&Body) {
    const int64_t start = Stream.Position();
    const uint8_t placeholder[12] = {};
    Stream.WriteBuffer(placeholder, 12);
    Body();
    const int64_t end = Stream.Position();
    TByteWriter header;
    header.Put(Tag, 4);
    header.Le32(0);
    header.Le32(uint32_t(end - start - 12));
    Stream.SetPosition(start);
    Stream.WriteBuffer(header.Bytes.data(), 12);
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
    TPxPreviewsSetup setup{FMsgLanguage,       PreviewsParams, SimplifiedParamsDialogs,
                           FPreviewFont.get(), FParams.get(),  FPxBitmap};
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
    p.Reason = &FLastError;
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
    FLastError = "No reader for this format";
    FParams->ResetInfo();
    FParams->FileName.clear();
    FParams->FileType = 0;
    Aborting = true;
    DoFinishWork();
}

void TPxImageIO::UnsupportedSave() {
    FLastError = "No writer for this format";
    Aborting = true;
    DoFinishWork();
}

// --- the roads every format takes ---

void TPxImageIO::FinishAfter(const std::function<void()> &Body) {
    WithFinish(Body, [&] { DoFinishWork(); });
}

// Every operation starts without a reason from the one before.
void TPxImageIO::StartOperation(bool AbortUntilOpen) {
    Aborting = AbortUntilOpen;
    FLastError.clear();
}

bool TPxImageIO::PrepareSave(bool Saveable24) {
    if (!PrepareBitmap())
        return false;
    if (Saveable24 && FPxBitmap->PixelFormat() != px24RGB && FPxBitmap->PixelFormat() != px1g)
        FPxBitmap->ConvertTo(px24RGB);
    return true;
}

void TPxImageIO::LoadFileWith(const AnsiString &FileName, const std::function<void(TStream &)> &Read) {
    StartOperation(true);
    FinishAfter([&] {
        if (!PrepareBitmap())
            return;
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        Aborting = false;
        Read(file);
        FParams->FileName = FileName;
    });
}

// Saves go to a temporary file beside the target, renamed over it only when the codec wrote everything.
void TPxImageIO::SaveFileWith(const AnsiString &FileName, bool Saveable24,
                              const std::function<void(TStream &)> &Write) {
    StartOperation(true);
    FinishAfter([&] {
        if (!PrepareSave(Saveable24))
            return;
        TSafeSaveFile file(FileName);
        Aborting = false;
        Write(file.Stream());
        if (Aborting)
            throw EWriteError("Cannot write file \"" + FileName + "\"");
        file.Commit();
    });
}

void TPxImageIO::SaveStreamWith(TStream &Stream, bool Saveable24, const char *HeaderTag,
                                const std::function<void(TStream &)> &Write) {
    StartOperation(false);
    FinishAfter([&] {
        if (!PrepareSave(Saveable24))
            return;
        if (StreamHeaders && HeaderTag)
            WithStreamHeader(Stream, HeaderTag, [&] { Write(Stream); });
        else
            Write(Stream);
    });
}

void TPxImageIO::LoadCodec(TStream &Stream, const TCodec &Codec, bool HeaderAtPosition) {
    FParams->ResetInfo();
    FPxBitmap->RemoveAlphaChannel();
    TProgressRecord progress = MakeProgress();
    TCodecCall call{Stream, *FPxBitmap, *FParams, progress, false, HeaderAtPosition};
    Codec.Read(call);
    if (Codec.BackgroundFromFile) {
        const TRGB bg = FParams->PNGBackground;
        SetBackground(TColor(bg.r | (bg.g << 8) | (bg.b << 16)));
    }
    FinishLoad(Codec.Code);
}

void TPxImageIO::WriteCodec(TStream &Stream, const TCodec &Codec) {
    TProgressRecord progress = MakeProgress();
    TCodecCall call{Stream, *FPxBitmap, *FParams, progress};
    Codec.Write(call);
}

bool TPxImageIO::LoadFileOfCodec(const AnsiString &FileName, int Code) {
    if (Gate([this, FileName, Code] { LoadFileOfCodec(FileName, Code); }))
        return false;
    const TCodec *codec = FindCodec(Code);
    if (!codec || !codec->Read) {
        UnsupportedLoad();
        return true;
    }
    LoadFileWith(FileName, [this, codec](TStream &File) { LoadCodec(File, *codec, true); });
    return true;
}

bool TPxImageIO::LoadStreamOfCodec(TStream &Stream, int Code) {
    if (Gate([this, &Stream, Code] { LoadStreamOfCodec(Stream, Code); }))
        return false;
    const TCodec *codec = FindCodec(Code);
    if (!codec || !codec->Read) {
        UnsupportedLoad();
        return true;
    }
    StartOperation(false);
    FinishAfter([&] {
        if (!PrepareBitmap())
            return;
        // A 12-byte stream header may precede the data whatever StreamHeaders says.
        const int64_t length = codec->StreamTag ? ReadStreamHeader(Stream, codec->StreamTag) : -1;
        const int64_t start = Stream.Position();
        LoadCodec(Stream, *codec, length < 0);
        if (length >= 0)
            Stream.SetPosition(start + length);
    });
    return true;
}

void TPxImageIO::SaveFileOfCodec(const AnsiString &FileName, int Code) {
    if (Gate([this, FileName, Code] { SaveFileOfCodec(FileName, Code); }))
        return;
    const TCodec *codec = FindCodec(Code);
    if (!codec || !codec->Write) {
        UnsupportedSave();
        return;
    }
    SaveFileWith(FileName, codec->Saveable24, [this, codec](TStream &File) { WriteCodec(File, *codec); });
}

void TPxImageIO::SaveStreamOfCodec(TStream &Stream, int Code) {
    if (Gate([this, &Stream, Code] { SaveStreamOfCodec(Stream, Code); }))
        return;
    const TCodec *codec = FindCodec(Code);
    if (!codec || !codec->Write) {
        UnsupportedSave();
        return;
    }
    SaveStreamWith(Stream, codec->Saveable24, codec->StreamTag, [this, codec](TStream &S) { WriteCodec(S, *codec); });
}

void TPxImageIO::SaveToStreamDCX(TStream &Stream) {
    if (Gate([this, &Stream] { SaveToStreamDCX(Stream); }))
        return;
    Stream.SetSize(0);
    SaveStreamOfCodec(Stream, ioDCX);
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

// --- dispatch ---

namespace {
// The registry row may have lost its writer (GIF without an encoder).
bool CanWrite(const TCodec *Codec) {
    const FormatRecord *r = Codec ? FindFormatByType(Codec->Code) : nullptr;
    return Codec && Codec->Write && r && r->WriteProc;
}
} // namespace

void TPxImageIO::LoadFromFile(const AnsiString &FileName) {
    if (!FPxBitmap)
        return;
    if (IsURLFileName(FileName)) {
        LoadFromURL(FileName);
        return;
    }
    LoadFileByRoad(FileName, FindCodecByExtension(ExtractFileExt(FileName)));
}

void TPxImageIO::LoadFileByRoad(const AnsiString &FileName, const TCodec *Codec) {
    if (!Codec)
        UnsupportedLoad(); // no name, no extension, or a format without a codec in the library
    else if (Codec->FileRoad == TFileRoad::Metafile)
        ImportMetafile(FileName, -1, -1, true);
    else if (Codec->FileRoad == TFileRoad::Video)
        LoadFirstAVIFrame(FileName);
    else
        LoadFileOfCodec(FileName, Codec->Code);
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

void TPxImageIO::LoadFromFileOfType(const AnsiString &FileName, int Code) { LoadFileByRoad(FileName, FindCodec(Code)); }

void TPxImageIO::LoadFromStream(TStream &Stream) {
    const int64_t start = Stream.Position();
    const int code = DetectStreamFormat(Stream);
    Stream.SetPosition(start);
    LoadStreamOfCodec(Stream, code);
}

void TPxImageIO::LoadFromStreamOfType(TStream &Stream, int Code) { LoadStreamOfCodec(Stream, Code); }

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
    if (FileName.empty())
        return;
    const TCodec *codec = FindCodecByExtension(ExtractFileExt(FileName));
    if (CanWrite(codec))
        SaveFileOfCodec(FileName, codec->Code);
    else
        Aborting = true;
}

void TPxImageIO::SaveToStreamOfType(TStream &Stream, int Code) {
    const TCodec *codec = FindCodec(Code);
    if (CanWrite(codec))
        SaveStreamOfCodec(Stream, Code);
    else
        Aborting = true;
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
// Runs the format's reader in parameters-only mode; false for a format without one.
bool ReadParamsOnly(TStream &Stream, int Code, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    const TCodec *codec = FindCodec(Code);
    if (!codec || !codec->ReadParams)
        return false;
    const bool tagged = codec->StreamTag && ReadStreamHeader(Stream, codec->StreamTag) >= 0;
    TCodecCall call{Stream, Bitmap, Params, Progress, true, !tagged};
    codec->ReadParams(call);
    return true;
}
} // namespace

// The format's parameters reader on Stream; a format without one, or data it refuses, raises Aborting.
void TPxImageIO::ReadParamsOf(TStream &Stream, int Code) {
    TProgressRecord progress;
    progress.Aborting = &Aborting;
    progress.Reason = &FLastError;
    TPxBitmap untouched;
    if (!ReadParamsOnly(Stream, Code, untouched, *FParams, progress)) {
        FLastError = "No reader for this format";
        Aborting = true;
    }
}

void TPxImageIO::ReadParamsFromFileOfType(const AnsiString &FileName, int Code) {
    FParams->FileType = Code;
    FLastError.clear();
    try {
        FParams->ResetInfo();
        Aborting = true;
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        Aborting = false;
        ReadParamsOf(file, Code);
    } catch (const std::exception &e) {
        FLastError = e.what();
        FParams->FileType = 0;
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
    FLastError.clear();
    try {
        FParams->ResetInfo();
        Aborting = false;
        ReadParamsOf(Stream, Code);
    } catch (const std::exception &e) {
        FLastError = e.what();
        FParams->FileType = 0;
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
        return CountPagesInFile(FileName, ioGIF);
    } catch (const std::exception &) {
        return 0;
    }
}

int GetTIFFPageCount(const AnsiString &FileName) { return CountPagesInFile(FileName, ioTIFF); }
int GetDCXPageCount(const AnsiString &FileName) { return CountPagesInFile(FileName, ioDCX); }
int GetICOImageCount(const AnsiString &FileName) { return CountPagesInFile(FileName, ioICO); }
