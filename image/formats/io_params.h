// TIOParamsVals: the parameter record that travels with one image through the file-format layer.
// Readers fill it with what they found; writers take their choices from it. Fields of formats whose
// codecs are not in the library yet are added together with those codecs.
#pragma once

#include "image/core/meta/imaging_annot.h"
#include "image/core/util/pixel_helpers.h"
#include "image/formats/codec_params.h"
#include "image/formats/marker_list.h"
#include "image/formats/tiff_lzw.h"
#include "platform/core/strings.h"

#include <memory>
#include <vector>

class TPxImageIO;
class TPxBitmap;
class TPxTagsHandler;

// How a JPEG stores its colour (JPEGColorSpace, TIFFJPEGColorSpace).
enum TJPEGColorSpace : uint8_t { jpegRGB = 0, jpegGrey = 1, jpegYCbCr = 2, jpegCMYK = 3, jpegYCCK = 4 };

struct TIOParamsVals : public TCommonCodecParams {
  public:
    explicit TIOParamsVals(TPxImageIO *Owner = nullptr);

    TPxImageIO *OwnerIO;
    AnsiString FileName;
    int FileType = 0;
    int BitsPerSample = 8;
    int SamplesPerPixel = 3;
    int Width = 0, Height = 0;
    int DpiX = 0, DpiY = 0;
    // Palette of the last read (PNG palette files), blue/green/red triples.
    std::vector<TRGB> ColorMap;
    int ColorMapCount = 0;
    bool NativePixelFormat = false;

    // JPEG
    uint8_t JPEGColorSpace = jpegYCbCr; // a TJPEGColorSpace
    int JPEGQuality = 80;
    uint8_t JPEGDCTMethod = 0; // 0 integer slow, 1 integer fast, 2 floating point
    bool JPEGOptimalHuffman = false;
    int JPEGSmoothing = 0;
    bool JPEGProgressive = false;
    uint8_t JPEGScale = 1; // 0 automatic, 1..4 = 1/1, 1/2, 1/4, 1/8
    TPxMarkerList JPEGMarkers;
    int JPEGScaleUsed = 1;
    int JPEGWarningTotal = 0, JPEGWarningCode = 0;
    int JPEGOriginalWidth = 0, JPEGOriginalHeight = 0;
    // Read only: the frame was a baseline one (SOF0, Huffman coded), which every decoder takes;
    // extended (SOF1) and arithmetic-coded (SOF9) frames are not.
    bool JPEGBaseline = false;
    bool JPEGEnableAdjustOrientation = false;
    bool JPEGGetEXIFThumbnail = false;
    TPxIPTCInfoList IPTCInfo;

    // PNG
    bool PNGInterlaced = false;
    TRGB PNGBackground{0, 0, 0};
    uint8_t PNGFilter = 0; // 0 none, 1 sub, 2 Paeth, other: the library's choice
    int PNGCompression = 5;

    // TIFF
    int TIFFCompression = 0; // 0 none, 1 MH, 2 G3 1-D, 3 G3 2-D, 4 G4, 5 LZW, 6 old JPEG, 7 JPEG, 8 PackBits, 9 other
    int TIFFImageIndex = 0;
    int TIFFImageCount = 0;
    int TIFFPhotometric = 2; // 0 white is zero, 1 black is zero, 2 RGB, 3 palette, 5 CMYK, 6 YCbCr, 7 CIE L*a*b*
    int TIFFPlanarConfig = 1;
    int TIFFXPosition = 0, TIFFYPosition = 0;
    AnsiString TIFFDocumentName, TIFFImageDescription, TIFFPageName;
    int TIFFPageNumber = 0, TIFFPageCount = 0;
    bool TIFFEnableAdjustOrientation = false;
    int TIFFJPEGQuality = 80;
    uint8_t TIFFJPEGColorSpace = jpegYCbCr; // as JPEGColorSpace
    // Document-imaging marks (tag 32932) and the ICC profile (tag 34675) of the last TIFF read; the
    // output profile is a second slot that travels with the record and is emptied before each load.
    TPxImagingAnnot ImagingAnnotations;
    TIEICC InputICCProfile;
    TIEICC OutputICCProfile;
    // This record's LZW coders; null: the global ones.
    TTIFFDecodeProc TIFFLZWDecoder = nullptr;
    TTIFFEncodeProc TIFFLZWEncoder = nullptr;

    // PostScript and PDF (paper sizes in points)
    int PSPaperWidth = 595, PSPaperHeight = 842;
    int PSCompression = 1; // 0 run-length, 1 G4, 2 and 3 G3 2-D (bilevel); 3 JPEG (colour)
    AnsiString PSTitle = "No Title";
    int PDFPaperWidth = 595, PDFPaperHeight = 842;
    int PDFCompression = 2; // 0 none, 1 run-length, 2 G4, 3 G3 2-D (bilevel); 4 JPEG (colour)
    AnsiString PDFTitle, PDFAuthor, PDFSubject, PDFKeywords, PDFCreator, PDFProducer;

    // JPEG 2000 (writer settings; the reader fills only the common fields)
    uint8_t J2000ColorSpace = 1;  // 0 grey, 1 RGB, 2 YCbCr
    double J2000Rate = 1.0;       // part of the uncompressed size to keep; 1.0 and above: lossless
    uint8_t J2000Progression = 0; // 0 layer-resolution-component-position, 1 resolution-layer-...

    // Camera RAW: decoder settings, output curve and the camera's name
    bool RAWHalfSize = false;
    double RAWGamma = 0.6, RAWBrightness = 1.0;
    double RAWRedScale = 1.0, RAWBlueScale = 1.0;
    bool RAWQuickInterpolate = true;
    bool RAWUseAutoWB = false, RAWUseCameraWB = false;
    bool RAWFourColorRGB = false;
    bool RAWGetEXIFThumbnail = false;
    AnsiString RAWCameraText;

    // AVI frames of the open video (delay in milliseconds)
    int AVIFrameCount = 0;
    int AVIFrameDelay = 0;

    // Resolution as the EXIF block states it; the DPI setters keep them equal to DpiX/DpiY.
    double EXIFXResolution = 0, EXIFYResolution = 0;

    // EXIF (tag numbers in brackets). TIFFOrientation and EXIFOrientation are kept equal by both setters.
    int TIFFOrientation = 1; // 274
    bool EXIFPresent = false;
    std::unique_ptr<TPxBitmap> EXIFThumbnail;             // nil until an EXIF read needs one
    AnsiString EXIFImageDescription, EXIFMake, EXIFModel; // 270, 271, 272
    int EXIFOrientation = 0;
    int EXIFResolutionUnit = 0;            // 296
    AnsiString EXIFSoftware, EXIFDateTime; // 305, 306
    double EXIFWhitePoint[2] = {};
    double EXIFPrimaryChromaticities[6] = {};
    double EXIFYCbCrCoefficients[3] = {};
    int EXIFYCbCrPositioning = 0;
    double EXIFReferenceBlackWhite[6] = {};
    AnsiString EXIFCopyright;
    double EXIFExposureTime = 0, EXIFFNumber = 0;
    int EXIFExposureProgram = 0;
    int EXIFISOSpeedRatings[2] = {};
    AnsiString EXIFExifVersion, EXIFDateTimeOriginal, EXIFDateTimeDigitized;
    double EXIFCompressedBitsPerPixel = 0, EXIFShutterSpeedValue = 0, EXIFApertureValue = 0, EXIFBrightnessValue = 0,
           EXIFExposureBiasValue = 0, EXIFMaxApertureValue = 0, EXIFSubjectDistance = 0;
    int EXIFMeteringMode = 0, EXIFLightSource = 0, EXIFFlash = 0;
    double EXIFFocalLength = 0;
    AnsiString EXIFSubsecTime, EXIFSubsecTimeOriginal, EXIFSubsecTimeDigitized, EXIFFlashPixVersion;
    int EXIFColorSpace = 0, EXIFExifImageWidth = 0, EXIFExifImageHeight = 0;
    AnsiString EXIFRelatedSoundFile;
    double EXIFFocalPlaneXResolution = 0, EXIFFocalPlaneYResolution = 0;
    int EXIFFocalPlaneResolutionUnit = 0;
    double EXIFExposureIndex = 0;
    int EXIFSensingMethod = 0, EXIFFileSource = 0, EXIFSceneType = 0;
    AnsiString EXIFUserComment, EXIFUserCommentCode; // 37510: the text and its 8-byte code prefix
    std::unique_ptr<TPxTagsHandler> EXIFMakerNote;   // 37500, rebuilt as a little-endian tag block

    ~TIOParamsVals();
    void SetTIFFOrientation(int Value);
    void SetEXIFOrientation(int Value);
    // Clears every EXIF field, the thumbnail and the maker note (TIFFOrientation and the DPI stay).
    void ResetEXIF();

    void SetDefaults();
    // Clears what describes one file (metadata lists); writer settings stay.
    void ResetInfo();
    void SetDPIX(int Value);
    void SetDPIY(int Value);
    void SetEXIFXResolution(double Value);
    void SetEXIFYResolution(double Value);
    // Copies every field (NativePixelFormat excepted) and the lists.
    void Assign(const TIOParamsVals &Source);
    // Copies the writer settings only (depth, compression, quality, colour space), nothing about a file.
    void AssignFormatSettings(const TIOParamsVals &Source);
    // "JPEG Bitmap (JPG) YCbCr": description, first extension, per-format detail; empty when unknown.
    AnsiString GetFormatDescription() const;
};
