// The per-image fields of the BMP, icon, cursor, PNM/WBMP, PCX/DCX, GIF and TGA codecs. They live in
// one base of TIOParamsVals so that defaults, Assign and the writer settings treat them as a group.
#pragma once

#include "image/core/util/pixel_helpers.h"
#include "platform/core/datetime.h"
#include "platform/core/strings.h"

#include <array>
#include <vector>

class TStream;

// The GIF LZW coders as the codec calls them. The decoder reads the frame at the code-size byte into
// Pixels (Width x Height); it returns false, and puts the stream back, on data it cannot decode. The
// encoder writes the code-size byte, the sub-blocks and the terminator.
using TGIFLZWDecoder = bool (*)(TStream &Stream, int Height, int Width, bool Interlaced, uint8_t *Pixels);
using TGIFLZWEncoder = void (*)(TStream &Stream, int Height, int Width, bool Interlaced, const uint8_t *Pixels,
                                int BitsPerPixel);

struct TIconSize {
    int Width = 0, Height = 0;
};

struct TCommonCodecParams {
    // BMP: header kind (0 and 1: 40 bytes, 2: OS/2 12 bytes, 3: OS/2 64 bytes) and RLE coding.
    int BMPVersion = 1;
    bool BMPCompressed = false;

    // Icons and cursors.
    int ICOImageIndex = 0;
    std::array<TIconSize, 16> ICOSizes{{{64, 64}}};
    std::array<int, 16> ICOBitCount{{8}};
    TRGB ICOBackground{255, 255, 255};
    int CURImageIndex = 0;
    int CURHotSpotX = 0, CURHotSpotY = 0;
    TRGB CURBackground{255, 255, 255};

    // Portable bitmaps: the header's comment lines without "#".
    std::vector<AnsiString> PXMComments;

    // PCX and its multipage container.
    int PCXVersion = 5;
    bool PCXCompressed = true;
    int DCXImageIndex = 0;

    // GIF: the frame read or written and what its blocks say.
    AnsiString GIFVersion = "GIF89a";
    int GIFImageIndex = 0;
    int GIFImageCount = 0;
    int GIFXPosition = 0, GIFYPosition = 0;
    int GIFWinWidth = 0, GIFWinHeight = 0;
    int GIFRatio = 0;
    TRGB GIFBackground{0, 0, 0};
    int GIFDelayTime = 0;
    bool GIFTransparent = false;
    TRGB GIFTranspColor{0, 0, 0};
    bool GIFInterlaced = false;
    int GIFAction = 0;
    std::vector<AnsiString> GIFComments;
    // The record's own coders; nil falls back to the installed ones (GIFDecodeProc, GIFEncodeProc).
    TGIFLZWDecoder GIFLZWDecoder = nullptr;
    TGIFLZWEncoder GIFLZWEncoder = nullptr;

    // TGA.
    int TGAXPosition = 0, TGAYPosition = 0;
    bool TGACompressed = true;
    AnsiString TGAImageID, TGAAuthor, TGAJobName;
    TDateTime TGADate = Date();
    TRGB TGABackground{0, 0, 0};
    double TGAAspectRatio = 1.0;
    double TGAGamma = 2.2;
    bool TGAGrayScale = false;

    // Back to the defaults (the LZW coders from the installed ones).
    void SetCodecDefaults();
    // What ResetInfo clears: the texts that describe one file.
    void ResetCodecInfo() {
        PXMComments.clear();
        GIFComments.clear();
        TGAImageID.clear();
        TGAAuthor.clear();
        TGAJobName.clear();
    }
    // The writer settings that AssignFormatSettings copies.
    void AssignCodecSettings(const TCommonCodecParams &Source) {
        GIFInterlaced = Source.GIFInterlaced;
        GIFLZWDecoder = Source.GIFLZWDecoder;
        GIFLZWEncoder = Source.GIFLZWEncoder;
        PCXVersion = Source.PCXVersion;
        PCXCompressed = Source.PCXCompressed;
        BMPVersion = Source.BMPVersion;
        BMPCompressed = Source.BMPCompressed;
        TGACompressed = Source.TGACompressed;
        TGAGrayScale = Source.TGAGrayScale;
    }
};
