// TPxImageIO: the non-visual component that loads images into and saves images from a TPxBitmap,
// choosing the format by extension, by content or by code, and keeping the image's parameters in a
// TIOParamsVals. It works on its own bitmap, on an attached view's bitmap or on one handed to it.
//
// On a bitmap it does not own, with AsyncMode on, every load and save is handed to the component's
// worker thread and the call returns at once; the outcome arrives through OnFinishWork and Aborting.
// The worker runs the calls one at a time in the order they were made, and the component's destructor
// waits for them and joins the worker before it frees anything the worker uses.
#pragma once

#include "image/core/words/dialog_words.h"
#include "image/formats/document_writers.h"
#include "image/formats/format_registry.h"
#include "image/formats/io_params.h"
#include "image/formats/print_preview_params.h"
#include "image/formats/progress.h"
#include "platform/core/component.h"
#include "platform/graphics/colors.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>

class TStream;
class TPxBitmap;
class IPxView;
class IPxPreviewsDialog;
class TFont;
class TBitmap;
class TImage;
class TPxAVIReader;
class TPxWia;
class TPxDirectShow;
struct TCodec;
enum TPxPixelFormat : uint8_t;

class TPxImageIO : public TComponent {
  public:
    explicit TPxImageIO(TComponent *AOwner = nullptr);
    ~TPxImageIO() override;

    TPxBitmap *PxBitmap() const { return FPxBitmap; }
    bool OwnsBitmap() const { return FOwnsBitmap; }
    TIOParamsVals &Params() { return *FParams; }
    TIOPrintPreviewParams &PrintPreviewParams() { return FPrintPreviewParams; }
    IPxView *AttachedPxImage() const { return FAttachedPxImage; }
    // Shares the view's image (freeing the component's own) and follows the view's changes.
    void SetAttachedPxImage(IPxView *View);
    // Works on a bitmap of the caller's (nil: back to the view's or an own bitmap).
    void AttachPxBitmap(TPxBitmap *Bitmap);
    TImage *AttachedTImage() const { return FAttachedTImage; }
    // Loads into and saves from the picture bitmap of a class-library image control (nil: lets it go).
    void SetAttachedTImage(TImage *Image);
    // Takes Bitmap (not owned) in place of the current one, freeing an own bitmap.
    void ReplaceBitmap(TPxBitmap *Bitmap);
    // The class-library bitmap behind the image, when there is one.
    virtual TBitmap *GetTBitmap();

    // The attached view's colour while a view is attached (the setter is then ignored).
    TColor Background() const;
    void SetBackground(TColor Value);
    bool NativePixelFormat() const { return FParams && FParams->NativePixelFormat; }
    void SetNativePixelFormat(bool Value) {
        if (FParams)
            FParams->NativePixelFormat = Value;
    }

    uint8_t MonoConversion() const { return FMonoConversion; }
    // How colour becomes one bit: 0 ordered dither, 1 automatic threshold.
    void SetMonoConversion(uint8_t Value);
    // After a load, make pixels square when the two resolutions differ; Filtered resamples smoothly.
    bool AutoAdjustDPI = false;
    bool FilteredAdjustDPI = false;
    void AdjustDPI();
    // Fires OnProgress; false when the running operation should stop.
    bool DoProgress(int Percent);
    // An acquisition source hands over an image; Params receives the component's record to fill.
    virtual void ReceiveBitmap(TPxBitmap *Bitmap, TIOParamsVals *&Params);
    virtual void DoAcquireBitmap(TPxBitmap *Bitmap, bool &Handled);
    std::function<void(TObject *Sender, TPxBitmap *ABitmap, bool &Handled)> OnAcquireBitmap;

    // Set by a failed or cancelled operation; setting it asks a running operation to stop.
    std::atomic<bool> Aborting{false};
    // Why the last load, save or parameters read gave up on its data, in the reader's or writer's own
    // words; empty when it succeeded, was cancelled, or failed without a reason.
    const AnsiString &LastError() const { return FLastError; }
    // Hand calls on a shared bitmap to worker threads (the thumbnail loader's mode).
    bool AsyncMode = false;
    // JPEG stream writes put the 12-byte "JFIF" stream header in front.
    bool StreamHeaders = false;
    TPxProgressEvent OnProgress;
    std::function<void(TObject *Sender)> OnFinishWork;

    // --- the save-parameters dialog ---
    // Language of the dialog's texts.
    TMsgLanguage MsgLanguage() const { return FMsgLanguage; }
    void SetMsgLanguage(TMsgLanguage Value) { FMsgLanguage = Value; }
    // Bits 1 << ioppDefaultLockPreview and 1 << ioppApplyButton.
    unsigned PreviewsParams = 0;
    bool SimplifiedParamsDialogs = true;
    TPxDialogsMeasureUnit DialogsMeasureUnit = pxduInches;
    TFont *PreviewFont() const { return FPreviewFont.get(); }
    void SetPreviewFont(TFont *Value);
    // Shows the save-parameters dialog over the image and its record for the pages in Pages (bit 0 all
    // pages, bit 1 the page of Params().FileType, other bits single pages). True when it closes with OK;
    // false when no page is left to show or no dialog is registered. OnDoPreviews may answer instead.
    bool DoPreviews(unsigned Pages);
    std::function<void(TObject *Sender, unsigned Pages, bool &Handled, bool &Result)> OnDoPreviews;
    // Fired with the set-up dialog right before it is shown.
    std::function<void(TObject *Sender, IPxPreviewsDialog *Dialog)> OnIOPreview;

    // --- dispatch by extension, content or code ---
    void LoadFromFile(const AnsiString &FileName);
    void LoadFromFileByContent(const AnsiString &FileName);
    void LoadFromFileOfType(const AnsiString &FileName, int Code);
    void LoadFromStream(TStream &Stream);
    void LoadFromStreamOfType(TStream &Stream, int Code);
    void LoadFromBuffer(const void *Data, int64_t Size, int Code);
    void SaveToFile(const AnsiString &FileName);
    void SaveToStreamOfType(TStream &Stream, int Code);
    // The image encoded as Code, as program text: 0 Pascal constant, 1 C array, 2 base64; 3 is text art
    // of a 24-bit picture (one character per pixel, the code unused). Other kinds leave the file empty.
    void SaveToText(const AnsiString &FileName, int Code, uint8_t Kind);
    // Parameters only: fill Params without decoding; failures leave FileType 0. Never on a worker.
    void ReadParamsFromFile(const AnsiString &FileName);
    void ReadParamsFromFileOfType(const AnsiString &FileName, int Code);
    void ReadParamsFromStream(TStream &Stream);
    void ReadParamsFromStreamOfType(TStream &Stream, int Code);

    // --- per format: each takes its format's row of the codec table ---
    void LoadFromFileJPEG(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioJPEG); }
    void LoadFromStreamJPEG(TStream &Stream) { LoadStreamOfCodec(Stream, ioJPEG); }
    void SaveToFileJPEG(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioJPEG); }
    void SaveToStreamJPEG(TStream &Stream) { SaveStreamOfCodec(Stream, ioJPEG); }
    // The TIFF loaders read page Params().TIFFImageIndex and return the file's page count (0 when the
    // load was handed to the worker).
    int LoadFromFileTIFF(const AnsiString &FileName) {
        return LoadFileOfCodec(FileName, ioTIFF) ? FParams->TIFFImageCount : 0;
    }
    int LoadFromStreamTIFF(TStream &Stream) { return LoadStreamOfCodec(Stream, ioTIFF) ? FParams->TIFFImageCount : 0; }
    void SaveToFileTIFF(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioTIFF); }
    void SaveToStreamTIFF(TStream &Stream) { SaveStreamOfCodec(Stream, ioTIFF); }
    void LoadFromFilePNG(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioPNG); }
    void LoadFromStreamPNG(TStream &Stream) { LoadStreamOfCodec(Stream, ioPNG); }
    void SaveToFilePNG(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioPNG); }
    void SaveToStreamPNG(TStream &Stream) { SaveStreamOfCodec(Stream, ioPNG); }
    void LoadFromFileBMP(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioBMP); }
    void LoadFromStreamBMP(TStream &Stream) { LoadStreamOfCodec(Stream, ioBMP); }
    void SaveToFileBMP(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioBMP); }
    void SaveToStreamBMP(TStream &Stream) { SaveStreamOfCodec(Stream, ioBMP); }
    void LoadFromFilePXM(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioPXM); }
    void LoadFromStreamPXM(TStream &Stream) { LoadStreamOfCodec(Stream, ioPXM); }
    void SaveToFilePXM(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioPXM); }
    void SaveToStreamPXM(TStream &Stream) { SaveStreamOfCodec(Stream, ioPXM); }
    void LoadFromFileWBMP(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioWBMP); }
    void LoadFromStreamWBMP(TStream &Stream) { LoadStreamOfCodec(Stream, ioWBMP); }
    void SaveToFileWBMP(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioWBMP); }
    void SaveToStreamWBMP(TStream &Stream) { SaveStreamOfCodec(Stream, ioWBMP); }
    void LoadFromFileTGA(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioTGA); }
    void LoadFromStreamTGA(TStream &Stream) { LoadStreamOfCodec(Stream, ioTGA); }
    void SaveToFileTGA(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioTGA); }
    void SaveToStreamTGA(TStream &Stream) { SaveStreamOfCodec(Stream, ioTGA); }
    void LoadFromFileGIF(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioGIF); }
    void LoadFromStreamGIF(TStream &Stream) { LoadStreamOfCodec(Stream, ioGIF); }
    void SaveToFileGIF(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioGIF); }
    void SaveToStreamGIF(TStream &Stream) { SaveStreamOfCodec(Stream, ioGIF); }
    void LoadFromFileICO(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioICO); }
    void LoadFromStreamICO(TStream &Stream) { LoadStreamOfCodec(Stream, ioICO); }
    void SaveToFileICO(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioICO); }
    void SaveToStreamICO(TStream &Stream) { SaveStreamOfCodec(Stream, ioICO); }
    void LoadFromFileCUR(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioCUR); }
    void LoadFromStreamCUR(TStream &Stream) { LoadStreamOfCodec(Stream, ioCUR); }
    void LoadFromFilePCX(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioPCX); }
    void LoadFromStreamPCX(TStream &Stream) { LoadStreamOfCodec(Stream, ioPCX); }
    void SaveToFilePCX(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioPCX); }
    // A DCX container holding the picture as its one page; the stream form first empties the caller's
    // stream, so that the container starts it.
    void SaveToFileDCX(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioDCX); }
    void SaveToStreamDCX(TStream &Stream);
    void SaveToStreamPCX(TStream &Stream) { SaveStreamOfCodec(Stream, ioPCX); }
    void LoadFromFileDCX(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioDCX); }
    void LoadFromStreamDCX(TStream &Stream) { LoadStreamOfCodec(Stream, ioDCX); }
    void LoadFromFileJP2(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioJP2); }
    void LoadFromStreamJP2(TStream &Stream) { LoadStreamOfCodec(Stream, ioJP2); }
    void LoadFromFileJ2K(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioJ2K); }
    void LoadFromStreamJ2K(TStream &Stream) { LoadStreamOfCodec(Stream, ioJ2K); }
    void SaveToFileJP2(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioJP2); }
    void SaveToStreamJP2(TStream &Stream) { SaveStreamOfCodec(Stream, ioJP2); }
    void SaveToFileJ2K(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioJ2K); }
    void SaveToStreamJ2K(TStream &Stream) { SaveStreamOfCodec(Stream, ioJ2K); }
    // An open multi-page PostScript or PDF document and its stream: a caller may begin one, add pages to
    // it, and end it with the Close call; the destructor ends what is still open.
    std::unique_ptr<TPSDocument> PSDocument;
    std::unique_ptr<TStream> PSStream;
    TPDFDocumentPtr PDFDocument;
    std::unique_ptr<TStream> PDFStream;
    void ClosePSFile();
    void ClosePDFFile();
    void SaveToFilePS(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioPS); }
    void SaveToStreamPS(TStream &Stream) { SaveStreamOfCodec(Stream, ioPS); }
    void SaveToFilePDF(const AnsiString &FileName) { SaveFileOfCodec(FileName, ioPDF); }
    void SaveToStreamPDF(TStream &Stream) { SaveStreamOfCodec(Stream, ioPDF); }
    void LoadFromFileRAW(const AnsiString &FileName) { LoadFileOfCodec(FileName, ioRAW); }
    void LoadFromStreamRAW(TStream &Stream) { LoadStreamOfCodec(Stream, ioRAW); }
    // Renders a WMF or EMF file at Width x Height (one of them negative: in the picture's proportion;
    // both negative: its own size); WithAlpha makes what the picture leaves undrawn transparent.
    void ImportMetafile(const AnsiString &FileName, int Width, int Height, bool WithAlpha);

    // --- loading from a URL ---
    // Fetches an http or https address (status 200 only, the body capped at URLMaxBodyBytes) and loads
    // the body by content. Any failure sets Aborting and fires OnFinishWork.
    void LoadFromURL(const AnsiString &URL);
    AnsiString ProxyAddress, ProxyUser, ProxyPassword;
    int64_t URLMaxBodyBytes = 64 << 20;
    int URLConnectTimeoutMs = 30 * 1000;
    int URLStallTimeoutMs = 60 * 1000;

    // --- acquisition (no device is ever present here) ---
    // Created on first use and owned; its progress callback is DoProgress.
    TPxWia *GetWia();
    TPxDirectShow *GetDirectShow();

    // --- AVI frames ---
    // Opens the first video stream of an AVI file: the number of frames, 0 (and Aborting) on failure.
    int OpenAVIFile(const AnsiString &FileName);
    // Decodes frame Index into the bitmap; an index past the end or no open file does nothing.
    void LoadAVIFrame(uint32_t Index);
    void CloseAVIFile();
    // Frame 0 of a video, as a picture: what loading an ".avi" file gives.
    void LoadFirstAVIFrame(const AnsiString &FileName);

    // True on this component's worker thread.
    bool InIOThread();
    // Waits until every call handed to the worker has run; with Abort the running one is asked to stop
    // first. Does nothing on the worker itself.
    void WaitThreads(bool Abort);

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // False without a bitmap or when its pixel format is not among Allowed (empty: any format).
    bool PrepareBitmap(std::initializer_list<TPxPixelFormat> Allowed = {});

  private:
    TBitmap *FAttachedBitmap = nullptr;
    TImage *FAttachedTImage = nullptr;
    uint8_t FMonoConversion = 1;
    TMsgLanguage FMsgLanguage = msSystem;
    std::unique_ptr<TFont> FPreviewFont;
    TPxBitmap *FPxBitmap;
    bool FOwnsBitmap = true;
    IPxView *FAttachedPxImage = nullptr;
    intptr_t FViewLink = -1;
    TColor FBackground = 0;
    std::unique_ptr<TIOParamsVals> FParams;
    AnsiString FLastError;
    TIOPrintPreviewParams FPrintPreviewParams;
    std::mutex FThreadLock; // guards the queue, the worker's state and its id
    std::condition_variable FQueueChanged, FIdle;
    std::deque<std::function<void()>> FQueue;
    std::thread FWorker;
    std::thread::id FWorkerId;
    bool FBusy = false, FStopping = false;

    bool Gate(std::function<void()> Call);
    // Aborting as given (raised until a file is open), no reason yet.
    void StartOperation(bool AbortUntilOpen);
    // The bitmap ready for a writer: false without one; with Saveable24 brought to 24-bit colour unless
    // it is that or one bit.
    bool PrepareSave(bool Saveable24);
    // The file roads of the codecs: open or save-to-temporary, run the codec, finish (the caller has gated).
    void LoadFileWith(const AnsiString &FileName, const std::function<void(TStream &)> &Read);
    void SaveFileWith(const AnsiString &FileName, bool Saveable24, const std::function<void(TStream &)> &Write);
    // The stream road of a save: finish event, bitmap check, and with StreamHeaders and a HeaderTag the
    // 12-byte stream header in front.
    void SaveStreamWith(TStream &Stream, bool Saveable24, const char *HeaderTag,
                        const std::function<void(TStream &)> &Write);
    void StartWorker(std::function<void()> Call);
    void WorkerLoop();
    TProgressRecord MakeProgress();
    void UnsupportedSave();
    void DetachView();
    void DoFinishWork();
    void UpdateView();
    void ApplyDefaultDPI();
    void FinishLoad(int Code);
    void UnsupportedLoad();
    // Runs Body, then fires the finish event whatever happened.
    void FinishAfter(const std::function<void()> &Body);
    void FetchURL(const AnsiString &URL);
    std::unique_ptr<TPxAVIReader> AVIFile;
    std::unique_ptr<TPxWia> FWia;
    std::unique_ptr<TPxDirectShow> FDirectShow;
    // The roads of the codec table's rows. The loads answer false when the call went to the worker.
    void LoadCodec(TStream &Stream, const TCodec &Codec, bool HeaderAtPosition);
    void WriteCodec(TStream &Stream, const TCodec &Codec);
    bool LoadFileOfCodec(const AnsiString &FileName, int Code);
    bool LoadStreamOfCodec(TStream &Stream, int Code);
    void SaveFileOfCodec(const AnsiString &FileName, int Code);
    void SaveStreamOfCodec(TStream &Stream, int Code);
    // A file of the row's format (nullptr: none) by the row's road: its reader, the metafile import or
    // the video's first frame.
    void LoadFileByRoad(const AnsiString &FileName, const TCodec *Codec);
    void ReadParamsOf(TStream &Stream, int Code);
    void ViewChanged(IPxView *View, bool Destroying);
};

// Whether a file name is a web address ("http://" or "https://", any letter case).
bool IsURLFileName(const AnsiString &FileName);

// Square-pixel adjustment of any bitmap: Bitmap itself when nothing is to be done, else a new bitmap
// (the caller's) of the adjusted size; Params takes the new size and resolution.
TPxBitmap *AdjustBitmapDPI(TPxBitmap *Bitmap, TIOParamsVals &Params, bool Filtered);

// Frames of a GIF file (every frame, none dropped); 0 when the file cannot be read.
int GetGIFFrameCount(const AnsiString &FileName);
// Pages of a TIFF or DCX file, images of an icon file; a file that cannot be opened raises.
int GetTIFFPageCount(const AnsiString &FileName);
int GetDCXPageCount(const AnsiString &FileName);
int GetICOImageCount(const AnsiString &FileName);
