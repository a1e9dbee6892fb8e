#include "image/formats/multi_image.h"

#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_picture.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/utility.h"
#include "image/core/view_services.h"
#include "image/core/words/dialog_words.h"
#include "image/formats/acquisition.h"
#include "image/formats/avi_reader.h"
#include "image/formats/capture.h"
#include "image/formats/codec_table.h"
#include "image/formats/format_registry.h"
#include "image/formats/gif_codec.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/formats/with_finish.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/graphics/graphics_objects.h"

#include <algorithm>
#include <cstring>

namespace {

// Fills a rectangle of a px24RGB picture and the same rectangle of its alpha channel.
void FillArea(TPxBitmap &B, int X0, int Y0, int X1, int Y1, TColor Colour, uint8_t Alpha) {
    X0 = std::max(X0, 0);
    Y0 = std::max(Y0, 0);
    X1 = std::min(X1, B.Width());
    Y1 = std::min(Y1, B.Height());
    TPxBitmap *alpha = B.AlphaChannel();
    for (int y = Y0; y < Y1; ++y) {
        auto *row = static_cast<uint8_t *>(B.ScanLine(y));
        for (int x = X0; x < X1; ++x) {
            row[3 * x] = uint8_t(Colour >> 16);
            row[3 * x + 1] = uint8_t(Colour >> 8);
            row[3 * x + 2] = uint8_t(Colour);
        }
        auto *a = static_cast<uint8_t *>(alpha->ScanLine(y));
        if (X1 > X0)
            std::memset(a + X0, Alpha, size_t(X1 - X0));
    }
}

} // namespace

TPxImageMIO::TPxImageMIO(TComponent *AOwner)
    : TComponent(AOwner), MsgLanguage(msSystem), FTWainParams(std::make_unique<TPxTWainParams>()),
      FPreviewFont(std::make_unique<TFont>()) {}

void TPxImageMIO::SetPreviewFont(TFont *Value) {
    if (Value)
        FPreviewFont->Assign(Value);
}

TPxImageMIO::~TPxImageMIO() {
    DetachView();
    while (!FParams.empty())
        DeleteParams(0);
}

// --- the view and the record list ---

void TPxImageMIO::DetachView() {
    if (FView && FViewLink >= 0)
        FView->DetachComponent(FViewLink);
    FView = nullptr;
    FViewLink = -1;
}

void TPxImageMIO::SetAttachedMView(IPxImageMView *View) {
    DetachView();
    FView = View;
    if (!View)
        return;
    FViewLink =
        View->AttachComponent([this](TObject *, IPxView *V, bool Destroying) { ViewChanged(V, Destroying); }, this);
    while (GetParamsCount() < View->GetImageCount())
        InsertParams(GetParamsCount());
}

void TPxImageMIO::ViewChanged(IPxView *, bool Destroying) {
    if (Destroying) {
        FView = nullptr;
        FViewLink = -1;
        return;
    }
    const int index = FView->GetLastChangeIndex(), target = FView->GetLastChangeTarget();
    switch (FView->GetLastChangeKind()) {
    case icInsert:
        InsertParams(index);
        break;
    case icDelete:
        DeleteParams(index);
        break;
    case icMove:
        MoveParams(index, target);
        break;
    case icSwap:
        SwapParams(index, target);
        break;
    default:
        break;
    }
}

TIOParamsVals *TPxImageMIO::GetParams(int Index) const {
    return Index >= 0 && Index < GetParamsCount() ? FParams[size_t(Index)].get() : nullptr;
}

void TPxImageMIO::Renumber() {
    for (size_t i = 0; i < FParams.size(); ++i) {
        TIOParamsVals &p = *FParams[i];
        p.TIFFImageIndex = p.GIFImageIndex = p.DCXImageIndex = p.ICOImageIndex = int(i);
    }
}

void TPxImageMIO::InsertParams(int Index) {
    auto record = std::make_unique<TIOParamsVals>();
    if (!FParams.empty()) {
        const int from = Index >= 0 && Index < GetParamsCount() ? Index : GetParamsCount() - 1;
        record->AssignFormatSettings(*FParams[size_t(from)]);
    }
    const int at = std::clamp(Index, 0, GetParamsCount());
    FParams.insert(FParams.begin() + at, std::move(record));
    Renumber();
}

void TPxImageMIO::DeleteParams(int Index) {
    if (Index < 0 || Index >= GetParamsCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    FParams.erase(FParams.begin() + Index);
    Renumber();
}

void TPxImageMIO::MoveParams(int Index, int NewIndex) {
    if (Index < 0 || Index >= GetParamsCount() || NewIndex < 0 || Index == NewIndex)
        return;
    std::unique_ptr<TIOParamsVals> record = std::move(FParams[size_t(Index)]);
    FParams.erase(FParams.begin() + Index);
    FParams.insert(FParams.begin() + std::min(NewIndex, GetParamsCount()), std::move(record));
}

void TPxImageMIO::SwapParams(int Index1, int Index2) {
    if (!GetParams(Index1) || !GetParams(Index2))
        throw EListError("List index out of bounds");
    std::swap(FParams[size_t(Index1)], FParams[size_t(Index2)]);
}

void TPxImageMIO::DuplicateParams() {
    for (size_t i = 1; i < FParams.size(); ++i)
        FParams[i]->AssignFormatSettings(*FParams[0]);
}

void TPxImageMIO::ApplyDefaultDPI(TIOParamsVals &Params) {
    if (Params.DpiX < 2)
        Params.SetDPIX(DefaultDPIX);
    if (Params.DpiY < 2)
        Params.SetDPIY(DefaultDPIY);
}

void TPxImageMIO::UpdateView() {
    if (FView) {
        FView->Update();
        FView->ImageChange();
    }
}

void TPxImageMIO::DoFinishWork() {
    if (OnProgress)
        OnProgress(this, 100);
    if (OnFinishWork)
        OnFinishWork(this);
}

int TPxImageMIO::InsertionIndex() const {
    const int selected = FView->SelectedImage();
    return selected >= 0 ? selected : FView->GetImageCount();
}

void TPxImageMIO::PutFrame(int Index, TPxBitmap &Frame, TIOParamsVals &Params, int Delay, bool Adjust) {
    TPxBitmap *given = &Frame;
    std::unique_ptr<TPxBitmap> adjusted;
    if (Adjust && AutoAdjustDPI) {
        given = AdjustBitmapDPI(&Frame, Params, FilteredAdjustDPI);
        if (given != &Frame)
            adjusted.reset(given);
    }
    FView->SetImageBitmap(Index, given);
    FView->SetImageDelay(Index, Delay);
}

// --- loading ---

void TPxImageMIO::LoadFromFile(const AnsiString &FileName) {
    if (Trim(FileName).empty()) {
        Aborting = true;
        return;
    }
    Aborting = false;
    // GIF frames are composed as the animation shows them and AVI frames decoded by the video reader;
    // every other format with pages has its pages read one per call.
    const TCodec *codec = FindCodecByExtension(ExtractFileExt(FileName));
    const int code = codec ? codec->Code : 0;
    if (code == ioGIF)
        LoadFromFileGIF(FileName);
    else if (code == ioAVI)
        LoadFromFileAVI(FileName);
    else if (codec && codec->CountPages && codec->Read)
        LoadPagesOf(FileName, *codec);
    else if (FView) {
        const int index = InsertionIndex();
        FView->InsertImage(index);
        FView->SetImageFromFile(index, FileName);
    }
}

void TPxImageMIO::LoadPagesOf(const AnsiString &FileName, const TCodec &Codec) {
    Aborting = false;
    WithFinish(
        [&] {
            if (!FView)
                return;
            std::unique_ptr<TFileStream> file;
            try {
                file = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
            } catch (const Exception &) {
                Aborting = true;
                return;
            }
            const int count = Codec.CountPages(*file);
            if (count <= 0) {
                Aborting = true;
                return;
            }
            int index = InsertionIndex();
            for (int page = 0; page < count; ++page, ++index) {
                TIOParamsVals read;
                read.TIFFImageIndex = read.ICOImageIndex = read.DCXImageIndex = page;
                TPxBitmap bitmap;
                std::atomic<bool> failed{false};
                TProgressRecord progress;
                progress.Aborting = &failed;
                file->SetPosition(0);
                TCodecCall call{*file, bitmap, read, progress};
                Codec.Read(call);
                if (failed || bitmap.Width() == 0 || bitmap.Height() == 0) {
                    Aborting = true;
                    break;
                }
                FView->InsertImage(index);
                TIOParamsVals &p = *GetParams(index);
                p.Assign(read);
                p.TIFFImageIndex = p.GIFImageIndex = p.DCXImageIndex = p.ICOImageIndex = index;
                p.FileName = FileName;
                p.FileType = Codec.Code;
                ApplyDefaultDPI(p);
                PutFrame(index, bitmap, p, 0, true);
                if (OnProgress)
                    OnProgress(this, int(int64_t(page + 1) * 100 / count));
                if (Aborting)
                    break;
            }
            UpdateView();
        },
        [&] { DoFinishWork(); });
}

void TPxImageMIO::LoadFromFileTIFF(const AnsiString &FileName) { LoadPagesOf(FileName, *FindCodec(ioTIFF)); }
void TPxImageMIO::LoadFromFileICO(const AnsiString &FileName) { LoadPagesOf(FileName, *FindCodec(ioICO)); }
void TPxImageMIO::LoadFromFileDCX(const AnsiString &FileName) { LoadPagesOf(FileName, *FindCodec(ioDCX)); }

void TPxImageMIO::LoadFromFileGIF(const AnsiString &FileName) {
    Aborting = false;
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    DoLoadGIF(file);
}

// Frames are composed as the animation shows them: each frame drawn over what the previous ones left,
// a "restore to background" disposal clearing its rectangle (colour and alpha) before the next frame,
// a "restore to previous" one bringing back what was there before the frame was drawn.
void TPxImageMIO::DoLoadGIF(TStream &Stream) {
    if (!FView)
        return;
    Aborting = false;
    WithFinish(
        [&] {
            // The records get what a read of each frame gives; the pixels come from one decode of the file.
            TIOParamsVals fileValues;
            const int64_t start = Stream.Position();
            const std::vector<TGIFFrameRecord> records = ReadGIFFrameRecords(Stream, fileValues);
            Stream.SetPosition(start);
            TGIFPicture gif;
            try {
                gif.LoadFromStream(&Stream);
            } catch (const Exception &) {
                Aborting = true;
                return;
            }
            const int count = gif.Images().Count();
            int index = InsertionIndex();
            TPxBitmap composition, beforeFrame;
            int prevDisposal = 0, delay = 100;
            TRect prev{};
            const TColor background =
                gif.Images().Count() > 0 && gif.GlobalColorMap().Count() > 0 ? gif.BackgroundColor() : TColor(0);
            for (int i = 0; i == 0 || i < count; ++i, ++index) {
                FView->InsertImage(index);
                TIOParamsVals &params = *GetParams(index);
                params.GIFImageIndex = i;
                if (count == 0) {
                    FView->DeleteImage(index);
                    break;
                }
                TGIFSubImage &frame = *gif.Images()[i];
                const int w = std::max(gif.Width(), frame.Width()), h = std::max(gif.Height(), frame.Height());
                if (prevDisposal == 2)
                    FillArea(composition, prev.Left, prev.Top, prev.Right, prev.Bottom, background, 0);
                else if (prevDisposal == 3 && !beforeFrame.IsEmpty())
                    composition.Assign(&beforeFrame);
                if (composition.Width() == 0) {
                    composition.Allocate(w, h, px24RGB);
                    FillArea(composition, 0, 0, w, h, background, 0);
                }
                const int disposal =
                    frame.GraphicControlExtension() ? frame.GraphicControlExtension()->Disposal() : 0;
                if (disposal == 3)
                    beforeFrame.Assign(&composition);
                // Draw the frame's opaque pixels; they become opaque in the composition.
                TGIFColorMap &map = frame.ActiveColorMap();
                const int transparent = frame.TransparentIndex();
                TPxBitmap *alpha = composition.AlphaChannel();
                for (int y = 0; y < frame.Height(); ++y) {
                    const int cy = frame.Top() + y;
                    if (cy < 0 || cy >= composition.Height())
                        continue;
                    auto *row = static_cast<uint8_t *>(composition.ScanLine(cy));
                    auto *a = static_cast<uint8_t *>(alpha->ScanLine(cy));
                    for (int x = 0; x < frame.Width(); ++x) {
                        const int cx = frame.Left() + x;
                        const int pixel = frame.PixelAt(x, y);
                        if (cx < 0 || cx >= composition.Width() || pixel == transparent)
                            continue;
                        const TColor c = pixel < map.Count() ? map.ColorAt(pixel) : TColor(0);
                        row[3 * cx] = uint8_t(c >> 16);
                        row[3 * cx + 1] = uint8_t(c >> 8);
                        row[3 * cx + 2] = uint8_t(c);
                        a[cx] = 255;
                    }
                }
                prev = frame.BoundsRect();
                prevDisposal = disposal;
                if (size_t(i) < records.size()) {
                    CopyGIFFileValues(fileValues, params);
                    ApplyGIFFrameInfo(records[size_t(i)].Info, params);
                } else {
                    params.Width = frame.Width();
                    params.Height = frame.Height();
                    params.GIFDelayTime = frame.Delay();
                }
                params.TIFFImageIndex = params.GIFImageIndex = params.DCXImageIndex = index;
                params.FileType = ioGIF;
                params.FileName.clear();
                if (Aborting) {
                    FView->DeleteImage(index);
                    break;
                }
                if (params.GIFDelayTime > 0)
                    delay = params.GIFDelayTime * 10;
                FView->SetImageBackground(index, background);
                PutFrame(index, composition, params, delay, true);
                if (OnProgress)
                    OnProgress(this, int(int64_t(i) * 100 / count));
                if (Aborting)
                    break;
            }
            UpdateView();
        },
        [&] { DoFinishWork(); });
}

void TPxImageMIO::LoadFromFileAVI(const AnsiString &FileName) {
    Aborting = false;
    bool fallBack = false;
    WithFinish(
        [&] {
            if (!FView)
                return;
            std::unique_ptr<TPxAVIReader> avi;
            try {
                avi = std::make_unique<TPxAVIReader>(FileName);
            } catch (const EPxAVIError &) {
                // A file we can open as AVI but cannot decode goes to the media player instead.
                Aborting = true;
                fallBack = true;
                return;
            } catch (const Exception &) {
                Aborting = true;
                return;
            }
            const uint32_t frames = avi->FrameCount();
            const int delay = avi->FrameDelay();
            int index = InsertionIndex();
            TPxBitmap frame;
            for (uint32_t i = 0; i < frames; ++i, ++index) {
                if (!avi->ReadFrame(i, frame)) {
                    Aborting = true;
                    break;
                }
                FView->InsertImage(index);
                if (i == 0)
                    FView->ReserveImageSpace(frame.Width(), frame.Height(), avi->BitCount(), int(frames) - 1);
                TIOParamsVals &p = *GetParams(index);
                p.GIFDelayTime = delay;
                const int bits = avi->BitCount();
                p.BitsPerSample = bits <= 8 ? bits : bits == 15 ? 5 : 8;
                p.SamplesPerPixel = bits <= 8 ? 1 : 3;
                p.TIFFImageIndex = p.GIFImageIndex = p.DCXImageIndex = index;
                p.SetDPIX(DefaultDPIX);
                p.SetDPIY(DefaultDPIY);
                p.Width = frame.Width();
                p.Height = frame.Height();
                p.FileName = FileName;
                p.FileType = 0;
                p.ColorMap.clear();
                p.ColorMapCount = 0;
                PutFrame(index, frame, p, delay, false);
                if (OnProgress)
                    OnProgress(this, int(i * (100.0 / frames)));
                if (Aborting)
                    break;
            }
            UpdateView();
        },
        [&] {
            if (fallBack)
                LoadFromFileMedia(FileName);
            else
                DoFinishWork();
        });
}

// Any video file the media player reads, frame by frame.
void TPxImageMIO::LoadFromFileMedia(const AnsiString &FileName) {
    if (!FView)
        return;
    Aborting = false;
    TPxBitmap frame;
    TPxDirectShow player;
    WithFinish(
        [&] {
            player.FileInput = FileName;
            player.GrabFrames = true;
            player.Connect();
            player.Pause();
            player.SetTimeFormat(5);
            const int64_t duration = player.GetDuration();
            if (duration == 0) {
                Aborting = true;
                return;
            }
            player.SetTimeFormat(1);
            int64_t frames = uint32_t(player.GetDuration());
            const int64_t frameTime = player.GetFrameTime();
            int64_t step = 1;
            if (frames == duration && frameTime > 0) {
                // The player could not count frames: step through media time instead.
                frames = duration / frameTime;
                step = uint32_t(frameTime);
                player.SetTimeFormat(5);
            }
            if (frames <= 0) {
                Aborting = true;
                return;
            }
            // Trunc(duration / 10^7 / frames x 1000), in integers so that 0.6 s over 6 frames gives 100.
            const int delay = int(duration * 1000 / (10'000'000 * frames));
            const double progressStep = 100.0 / double(frames);
            int index = InsertionIndex();
            for (int64_t i = 0; i < frames; ++i, ++index) {
                FView->InsertImage(index);
                TIOParamsVals &p = *GetParams(index);
                p.TIFFImageIndex = p.GIFImageIndex = p.DCXImageIndex = index;
                p.FileType = 0;
                p.FileName = FileName;
                player.SetPosition(i * step);
                player.GetBitmap(frame);
                PutFrame(index, frame, p, delay, false);
                if (i == 0)
                    FView->ReserveImageSpace(frame.Width(), frame.Height(), 24, int(frames - 1));
                if (OnProgress)
                    OnProgress(this, int(double(i) * progressStep));
                if (Aborting)
                    break;
            }
            player.Disconnect();
            UpdateView();
        },
        [&] { DoFinishWork(); });
}

// --- acquisition and the parameters dialog ---

void TPxImageMIO::ReceiveBitmap(TPxBitmap *Bitmap, TIOParamsVals *&Params) {
    bool handled = false;
    if (OnAcquireBitmap)
        OnAcquireBitmap(this, Bitmap, handled);
    if (handled || !FView)
        return;
    AcquireIndex = std::max(std::min(AcquireIndex, FView->GetImageCount()), 0);
    FView->InsertImage(AcquireIndex);
    Params = GetParams(AcquireIndex);
    PutFrame(AcquireIndex, *Bitmap, *Params, 100, true);
    ++AcquireIndex;
}

bool TPxImageMIO::DoPreviews(int Index, unsigned Pages) {
    if (!FView)
        return false;
    if (FView->GetImageCount() > 0 && FView->SelectedImage() < 0)
        FView->SetSelectedImage(0);
    TPxBitmap *image = FView->GetImageBitmap();
    TIOParamsVals *record = GetParams(Index < 0 ? 0 : Index);
    if (!image || !record)
        return false;
    TPxPreviewsSetup setup{MsgLanguage, PreviewsParams, SimplifiedParamsDialogs, FPreviewFont.get(), record, image};
    const bool ok = RunPreviewsDialog(this, setup, Pages, nullptr);
    if (Index < 0)
        DuplicateParams();
    Renumber();
    UpdateView();
    return ok;
}

TPxWia *TPxImageMIO::GetWia() {
    if (!FWia)
        FWia = std::make_unique<TPxWia>(this);
    return FWia.get();
}
