#include "image/formats/io_params.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/meta/tiff_tags.h"
#include "image/core/util/utility.h"
#include "image/core/view_services.h"
#include "image/formats/exif_block.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"

TIOParamsVals::TIOParamsVals(TPxImageIO *Owner) : OwnerIO(Owner), EXIFMakerNote(std::make_unique<TPxTagsHandler>()) {
    SetDefaults();
}

TIOParamsVals::~TIOParamsVals() = default;

void TIOParamsVals::SetTIFFOrientation(int Value) { TIFFOrientation = EXIFOrientation = Value; }
void TIOParamsVals::SetEXIFOrientation(int Value) { TIFFOrientation = EXIFOrientation = Value; }

void TIOParamsVals::ResetEXIF() {
    EXIFPresent = false;
    EXIFThumbnail.reset();
    EXIFImageDescription.clear();
    EXIFMake.clear();
    EXIFModel.clear();
    EXIFOrientation = 0;
    EXIFXResolution = EXIFYResolution = 0;
    EXIFResolutionUnit = 0;
    EXIFSoftware.clear();
    EXIFDateTime.clear();
    std::fill(std::begin(EXIFWhitePoint), std::end(EXIFWhitePoint), 0.0);
    std::fill(std::begin(EXIFPrimaryChromaticities), std::end(EXIFPrimaryChromaticities), 0.0);
    std::fill(std::begin(EXIFYCbCrCoefficients), std::end(EXIFYCbCrCoefficients), 0.0);
    EXIFYCbCrPositioning = 0;
    std::fill(std::begin(EXIFReferenceBlackWhite), std::end(EXIFReferenceBlackWhite), 0.0);
    EXIFCopyright.clear();
    EXIFExposureTime = EXIFFNumber = 0;
    EXIFExposureProgram = 0;
    EXIFISOSpeedRatings[0] = EXIFISOSpeedRatings[1] = 0;
    EXIFExifVersion.clear();
    EXIFDateTimeOriginal.clear();
    EXIFDateTimeDigitized.clear();
    EXIFCompressedBitsPerPixel = EXIFShutterSpeedValue = EXIFApertureValue = EXIFBrightnessValue = 0;
    EXIFExposureBiasValue = EXIFMaxApertureValue = EXIFSubjectDistance = 0;
    EXIFMeteringMode = EXIFLightSource = EXIFFlash = 0;
    EXIFFocalLength = 0;
    EXIFSubsecTime.clear();
    EXIFSubsecTimeOriginal.clear();
    EXIFSubsecTimeDigitized.clear();
    EXIFFlashPixVersion.clear();
    EXIFColorSpace = EXIFExifImageWidth = EXIFExifImageHeight = 0;
    EXIFRelatedSoundFile.clear();
    EXIFFocalPlaneXResolution = EXIFFocalPlaneYResolution = 0;
    EXIFFocalPlaneResolutionUnit = 0;
    EXIFExposureIndex = 0;
    EXIFSensingMethod = EXIFFileSource = EXIFSceneType = 0;
    EXIFUserComment.clear();
    EXIFUserCommentCode.clear();
    EXIFMakerNote->Data()->Clear();
    EXIFMakerNote->ReadIFD();
}

void TIOParamsVals::SetDefaults() {
    FileName.clear();
    FileType = 0;
    BitsPerSample = 8;
    SamplesPerPixel = 3;
    if (OwnerIO) {
        SetDPIX(DefaultDPIX);
        SetDPIY(DefaultDPIY);
    }
    ColorMap.clear();
    ColorMapCount = 0;
    JPEGColorSpace = jpegYCbCr;
    JPEGQuality = 80;
    JPEGDCTMethod = 0;
    JPEGOptimalHuffman = false;
    JPEGSmoothing = 0;
    JPEGProgressive = false;
    JPEGScale = 1;
    JPEGMarkers.Clear();
    JPEGScaleUsed = 1;
    JPEGOriginalWidth = JPEGOriginalHeight = 0;
    JPEGBaseline = false;
    JPEGEnableAdjustOrientation = false;
    JPEGGetEXIFThumbnail = false;
    PNGInterlaced = false;
    PNGBackground = TRGB{};
    PNGFilter = 0;
    PNGCompression = 5;
    TIFFCompression = 0;
    TIFFImageIndex = 0;
    TIFFImageCount = 0;
    TIFFPhotometric = 2;
    TIFFPlanarConfig = 1;
    TIFFXPosition = TIFFYPosition = 0;
    TIFFDocumentName.clear();
    TIFFImageDescription.clear();
    TIFFPageName.clear();
    TIFFPageNumber = TIFFPageCount = 0;
    TIFFEnableAdjustOrientation = false;
    TIFFJPEGQuality = 80;
    TIFFJPEGColorSpace = jpegYCbCr;
    TIFFLZWDecoder = TIFFDecodeProc;
    TIFFLZWEncoder = TIFFEncodeProc;
    PSPaperWidth = 595, PSPaperHeight = 842;
    PSCompression = 1;
    PSTitle = "No Title";
    PDFPaperWidth = 595, PDFPaperHeight = 842;
    PDFCompression = 2;
    PDFTitle.clear(), PDFAuthor.clear(), PDFSubject.clear(), PDFKeywords.clear(), PDFCreator.clear();
    PDFProducer.clear();
    J2000ColorSpace = 1;
    J2000Rate = 1.0;
    J2000Progression = 0;
    RAWHalfSize = false;
    RAWGamma = 0.6;
    RAWBrightness = RAWRedScale = RAWBlueScale = 1.0;
    RAWQuickInterpolate = true;
    RAWUseAutoWB = RAWUseCameraWB = RAWFourColorRGB = RAWGetEXIFThumbnail = false;
    RAWCameraText.clear();
    AVIFrameCount = AVIFrameDelay = 0;
    SetTIFFOrientation(1);
    SetCodecDefaults();
    ImagingAnnotations.Clear();
    InputICCProfile.Clear();
    OutputICCProfile.Clear();
    ResetEXIF();
}

void TIOParamsVals::ResetInfo() {
    IPTCInfo.Clear();
    ImagingAnnotations.Clear();
    InputICCProfile.Clear();
    OutputICCProfile.Clear();
    JPEGMarkers.Clear();
    ResetCodecInfo();
    ResetEXIF();
}

void TIOParamsVals::SetDPIX(int Value) {
    DpiX = Value;
    EXIFXResolution = Value;
    if (OwnerIO && OwnerIO->AttachedPxImage())
        OwnerIO->AttachedPxImage()->SetDpiX(Value);
}

void TIOParamsVals::SetDPIY(int Value) {
    DpiY = Value;
    EXIFYResolution = Value;
    if (OwnerIO && OwnerIO->AttachedPxImage())
        OwnerIO->AttachedPxImage()->SetDpiY(Value);
}

void TIOParamsVals::SetEXIFXResolution(double Value) { SetDPIX(int(Value)); }
void TIOParamsVals::SetEXIFYResolution(double Value) { SetDPIY(int(Value)); }

void TIOParamsVals::Assign(const TIOParamsVals &Source) {
    if (&Source == this)
        return;
    const bool native = NativePixelFormat;
    TPxImageIO *owner = OwnerIO;
    FileName = Source.FileName;
    FileType = Source.FileType;
    BitsPerSample = Source.BitsPerSample;
    SamplesPerPixel = Source.SamplesPerPixel;
    Width = Source.Width;
    Height = Source.Height;
    SetDPIX(Source.DpiX);
    SetDPIY(Source.DpiY);
    ColorMap = Source.ColorMap;
    ColorMapCount = Source.ColorMapCount;
    JPEGColorSpace = Source.JPEGColorSpace;
    JPEGQuality = Source.JPEGQuality;
    JPEGDCTMethod = Source.JPEGDCTMethod;
    JPEGOptimalHuffman = Source.JPEGOptimalHuffman;
    JPEGSmoothing = Source.JPEGSmoothing;
    JPEGProgressive = Source.JPEGProgressive;
    JPEGScale = Source.JPEGScale;
    JPEGMarkers.Assign(&Source.JPEGMarkers);
    JPEGScaleUsed = Source.JPEGScaleUsed;
    JPEGWarningTotal = Source.JPEGWarningTotal;
    JPEGWarningCode = Source.JPEGWarningCode;
    JPEGOriginalWidth = Source.JPEGOriginalWidth;
    JPEGOriginalHeight = Source.JPEGOriginalHeight;
    JPEGBaseline = Source.JPEGBaseline;
    JPEGEnableAdjustOrientation = Source.JPEGEnableAdjustOrientation;
    JPEGGetEXIFThumbnail = Source.JPEGGetEXIFThumbnail;
    IPTCInfo.Assign(&Source.IPTCInfo);
    PNGInterlaced = Source.PNGInterlaced;
    PNGBackground = Source.PNGBackground;
    PNGFilter = Source.PNGFilter;
    PNGCompression = Source.PNGCompression;
    static_cast<TCommonCodecParams &>(*this) = Source;
    J2000ColorSpace = Source.J2000ColorSpace;
    J2000Rate = Source.J2000Rate;
    J2000Progression = Source.J2000Progression;
    RAWHalfSize = Source.RAWHalfSize;
    RAWGamma = Source.RAWGamma;
    RAWBrightness = Source.RAWBrightness;
    RAWRedScale = Source.RAWRedScale;
    RAWBlueScale = Source.RAWBlueScale;
    RAWQuickInterpolate = Source.RAWQuickInterpolate;
    RAWUseAutoWB = Source.RAWUseAutoWB;
    RAWUseCameraWB = Source.RAWUseCameraWB;
    RAWFourColorRGB = Source.RAWFourColorRGB;
    RAWGetEXIFThumbnail = Source.RAWGetEXIFThumbnail;
    RAWCameraText = Source.RAWCameraText;
    AVIFrameCount = Source.AVIFrameCount;
    AVIFrameDelay = Source.AVIFrameDelay;
    EXIFXResolution = Source.EXIFXResolution;
    EXIFYResolution = Source.EXIFYResolution;
    EXIFPresent = Source.EXIFPresent;
    if (Source.EXIFThumbnail) {
        if (!EXIFThumbnail)
            EXIFThumbnail = std::make_unique<TPxBitmap>();
        EXIFThumbnail->Assign(Source.EXIFThumbnail.get());
    }
    // Raw copy: the resolutions are the source's doubles and the DPI set above stays.
    CopyEXIFFields(Source, *this, false);
    TIFFOrientation = Source.TIFFOrientation;
    TIFFCompression = Source.TIFFCompression;
    TIFFImageIndex = Source.TIFFImageIndex;
    TIFFImageCount = Source.TIFFImageCount;
    TIFFPhotometric = Source.TIFFPhotometric;
    TIFFPlanarConfig = Source.TIFFPlanarConfig;
    TIFFXPosition = Source.TIFFXPosition, TIFFYPosition = Source.TIFFYPosition;
    TIFFDocumentName = Source.TIFFDocumentName;
    TIFFImageDescription = Source.TIFFImageDescription;
    TIFFPageName = Source.TIFFPageName;
    TIFFPageNumber = Source.TIFFPageNumber, TIFFPageCount = Source.TIFFPageCount;
    TIFFEnableAdjustOrientation = Source.TIFFEnableAdjustOrientation;
    TIFFJPEGQuality = Source.TIFFJPEGQuality;
    TIFFJPEGColorSpace = Source.TIFFJPEGColorSpace;
    ImagingAnnotations.Assign(Source.ImagingAnnotations);
    InputICCProfile.Assign(Source.InputICCProfile);
    OutputICCProfile.Assign(Source.OutputICCProfile);
    TIFFLZWDecoder = Source.TIFFLZWDecoder;
    TIFFLZWEncoder = Source.TIFFLZWEncoder;
    PSPaperWidth = Source.PSPaperWidth, PSPaperHeight = Source.PSPaperHeight;
    PSCompression = Source.PSCompression;
    PSTitle = Source.PSTitle;
    PDFPaperWidth = Source.PDFPaperWidth, PDFPaperHeight = Source.PDFPaperHeight;
    PDFCompression = Source.PDFCompression;
    PDFTitle = Source.PDFTitle, PDFAuthor = Source.PDFAuthor, PDFSubject = Source.PDFSubject;
    PDFKeywords = Source.PDFKeywords, PDFCreator = Source.PDFCreator, PDFProducer = Source.PDFProducer;
    NativePixelFormat = native;
    OwnerIO = owner;
}

AnsiString TIOParamsVals::GetFormatDescription() const {
    const FormatRecord *r = FindFormatByType(FileType);
    if (!r)
        return {};
    AnsiString text = r->Description + " (" + GetFormatExtension(FileType, 0) + ")";
    if (FileType == ioJPEG) {
        static const char *const spaces[] = {"", " Gray level", " YCbCr", " CMYK", " YCbCrK"};
        if (JPEGColorSpace < 5)
            text += spaces[JPEGColorSpace];
    } else if (FileType == ioPNG && PNGInterlaced) {
        text += " Interlaced";
    } else if (FileType == ioGIF && GIFInterlaced) {
        text += " Interlaced";
    } else if (FileType == ioPCX && !PCXCompressed) {
        text += " Uncompressed";
    } else if (FileType == ioBMP && BMPVersion >= 0 && BMPVersion <= 3) {
        static const char *const versions[] = {" ver.1", " ver.3", " OS/2 v.1", " OS/2 v.2"};
        text += versions[BMPVersion];
    } else if (FileType == ioTGA) {
        text += TGACompressed ? " Compressed" : " Uncompressed";
    }
    return text;
}

void TIOParamsVals::AssignFormatSettings(const TIOParamsVals &Source) {
    BitsPerSample = Source.BitsPerSample;
    SamplesPerPixel = Source.SamplesPerPixel;
    JPEGColorSpace = Source.JPEGColorSpace;
    JPEGQuality = Source.JPEGQuality;
    JPEGDCTMethod = Source.JPEGDCTMethod;
    JPEGOptimalHuffman = Source.JPEGOptimalHuffman;
    JPEGSmoothing = Source.JPEGSmoothing;
    JPEGProgressive = Source.JPEGProgressive;
    PNGInterlaced = Source.PNGInterlaced;
    PNGFilter = Source.PNGFilter;
    PNGCompression = Source.PNGCompression;
    TIFFCompression = Source.TIFFCompression;
    TIFFPhotometric = Source.TIFFPhotometric;
    TIFFJPEGQuality = Source.TIFFJPEGQuality;
    TIFFJPEGColorSpace = Source.TIFFJPEGColorSpace;
    PSCompression = Source.PSCompression;
    PDFCompression = Source.PDFCompression;
    AssignCodecSettings(Source);
    J2000ColorSpace = Source.J2000ColorSpace;
    J2000Rate = Source.J2000Rate;
    J2000Progression = Source.J2000Progression;
}
