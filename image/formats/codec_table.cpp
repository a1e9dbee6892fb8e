#include "image/formats/codec_table.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/utility.h"
#include "image/formats/bmp_codec.h"
#include "image/formats/codec_support.h"
#include "image/formats/document_writers.h"
#include "image/formats/format_registry.h"
#include "image/formats/gif_codec.h"
#include "image/formats/ico_codec.h"
#include "image/formats/io_params.h"
#include "image/formats/jp2_codec.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/metafile.h"
#include "image/formats/pcx_codec.h"
#include "image/formats/png_codec.h"
#include "image/formats/progress.h"
#include "image/formats/pxm_codec.h"
#include "image/formats/raw_codec.h"
#include "image/formats/tga_codec.h"
#include "image/formats/tiff_codec.h"
#include "platform/core/byte_io.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

#include <cstring>

namespace {

using pxcodec::Peek;

// The bytes as text up to the first 0 within the first Limit bytes.
std::string LeadingText(const std::vector<uint8_t> &b, size_t Limit) {
    std::string t;
    for (size_t i = 0; i < b.size() && i < Limit && b[i]; ++i)
        t += char(b[i]);
    return t;
}

// --- detectors of the formats without a probe of their codec's own ---

constexpr char JPEGStreamTag[] = "JFIF";
constexpr char TIFFStreamTag[] = "TIFF";

bool HasStreamTag(TStream &s, const char *Tag) { return s.Size() > 12 && LeadingText(Peek(s, 12), 5) == Tag; }

bool IsJPEG(TStream &s) { return HasStreamTag(s, JPEGStreamTag) || FindJPEGStart(s) >= 0; }

bool IsGIF(TStream &s) {
    const auto b = Peek(s, 13);
    return s.Size() > 13 && b.size() == 13 && std::memcmp(b.data(), "GIF", 3) == 0;
}

// The 12-byte "PCX2" stream header, the older 4-byte one, or the manufacturer byte 10 and a version.
bool IsPCX(TStream &s) {
    const int64_t size = s.Size();
    const auto b = Peek(s, 128);
    if (HasStreamTag(s, "PCX2") || (size > 4 && b.size() >= 4 && LeadingText(b, 4) == "PCX"))
        return true;
    constexpr uint8_t Manufacturer = 10, LastVersion = 5;
    return size > 128 && b.size() == 128 && b[0] == Manufacturer && b[1] <= LastVersion;
}

bool IsBMP(TStream &s) {
    const auto b = Peek(s, 14);
    return s.Size() > 14 && b.size() == 14 && b[0] == 'B' && b[1] == 'M';
}

// "II" or "MM" and a first directory inside the stream; the 42 is not checked. A big-endian header whose
// ninth byte is 0xBA is left to the later tests.
bool IsTIFF(TStream &s) {
    if (HasStreamTag(s, TIFFStreamTag))
        return true;
    const int64_t size = s.Size();
    const auto b = Peek(s, 9);
    if (size <= 8 || b.size() < 9)
        return false;
    TByteReader r(b.data(), b.size());
    if (b[0] == 'I' && b[1] == 'I')
        return int64_t(r.Seek(4).Le32()) < size;
    return b[0] == 'M' && b[1] == 'M' && int64_t(r.Seek(4).Be32()) < size && b[8] != 0xBA;
}

bool IsPNG(TStream &s) { return s.Size() > 8 && IsPNGStream(s); }

// The RAW decoder reads the whole stream: ask it only when the first bytes look like RAW.
bool IsRAW(TStream &s) { return HasRAWSignature(s) && IsRAWStream(s); }

// --- readers ---

void ReadJPEG(TCodecCall &c) {
    ReadJPEGStream(c.Stream, nullptr, c.Bitmap, true, false, c.ParamsOnly, c.Progress, c.Params);
}
void ReadPNG(TCodecCall &c) { ReadPNGStream(c.Stream, c.Bitmap, c.Params, c.ParamsOnly, c.ParamsOnly, c.Progress); }
void ReadTIFF(TCodecCall &c) {
    int pages = 0;
    ReadTIFFStream(&c.Bitmap, c.Stream, pages, false, false, c.HeaderAtPosition, c.ParamsOnly, c.Progress, &c.Params);
    c.Params.TIFFImageCount = pages;
}
void ReadJP2(TCodecCall &c) { ReadJPEG2000Stream(c.Stream, c.Bitmap, c.Params, c.ParamsOnly, c.Progress); }
void ReadRAW(TCodecCall &c) { ReadRAWStream(c.Stream, c.Bitmap, c.Params, c.ParamsOnly, c.Progress); }
void ReadBMP(TCodecCall &c) {
    // The parameters read is told the size, so that it can check the declared picture against it.
    const int64_t size = c.ParamsOnly ? c.Stream.Size() - c.Stream.Position() : 0;
    ReadBMPStream(c.Stream, c.Bitmap, size, c.Params, c.Progress, c.ParamsOnly, false, c.ParamsOnly);
}
void ReadPXM(TCodecCall &c) { ReadPXMStream(c.Stream, c.Bitmap, c.Params, c.ParamsOnly, c.Progress); }
void ReadWBMP(TCodecCall &c) { ReadWBMPStream(c.Stream, c.Bitmap, c.Params, c.ParamsOnly, c.Progress); }
void ReadTGA(TCodecCall &c) { ReadTGAStream(c.Stream, c.Bitmap, c.Params, c.ParamsOnly, c.ParamsOnly, c.Progress); }
void ReadICO(TCodecCall &c) { ReadICOStream(c.Stream, c.Bitmap, c.Params, c.ParamsOnly, c.Progress, c.ParamsOnly); }
void ReadCUR(TCodecCall &c) { ReadCURStream(c.Stream, c.Bitmap, c.Params, c.ParamsOnly, c.Progress, c.ParamsOnly); }
void ReadPCX(TCodecCall &c) { ReadPCXStream(c.Stream, c.Bitmap, c.Params, c.ParamsOnly, c.Progress, 0); }
void ReadDCX(TCodecCall &c) { ReadDCXStream(c.Stream, c.Bitmap, c.Params, c.ParamsOnly, c.Progress); }
void ReadGIF(TCodecCall &c) {
    int frames = 0;
    ReadGIFStream(c.Stream, c.Bitmap, frames, c.ParamsOnly, c.ParamsOnly, c.Progress, c.Params);
}

// A metafile's parameters are the picture's own size, as the import renders it by default.
void ReadMetafileParams(TCodecCall &c) {
    TMetafilePicture picture;
    if (!ReadMetafile(pxcodec::ReadRest(c.Stream, int64_t(1) << 30), picture)) {
        c.Progress.Abort();
        return;
    }
    c.Params.Width = picture.Width;
    c.Params.Height = picture.Height;
    c.Params.BitsPerSample = 8;
    c.Params.SamplesPerPixel = 3;
    c.Params.SetDPIX(DefaultDPIX);
    c.Params.SetDPIY(DefaultDPIY);
}

// --- writers ---

// A changed IPTC list replaces the file's APP13 marker before a save.
void PrepareJPEGMarkers(TIOParamsVals &p) {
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

void WriteJPEG(TCodecCall &c) {
    PrepareJPEGMarkers(c.Params);
    WriteJPEGStream(c.Stream, c.Bitmap, c.Params, c.Progress);
}
void WritePNG(TCodecCall &c) { WritePNGStream(c.Stream, c.Bitmap, c.Params, c.Progress); }
void WriteTIFF(TCodecCall &c) { WriteTIFFStream(c.Stream, &c.Bitmap, c.Progress, c.Params); }
void WritePS(TCodecCall &c) { WritePSStream(c.Stream, c.Bitmap, c.Params, c.Progress); }
void WritePDF(TCodecCall &c) { WritePDFStream(c.Stream, c.Bitmap, c.Params, c.Progress); }
void WriteJP2(TCodecCall &c) { WriteJPEG2000Stream(c.Stream, c.Bitmap, c.Params, 0, c.Progress); }
void WriteJ2K(TCodecCall &c) { WriteJPEG2000Stream(c.Stream, c.Bitmap, c.Params, 1, c.Progress); }
void WriteBMP(TCodecCall &c) { WriteBMPStream(c.Stream, c.Bitmap, c.Params, c.Progress); }
void WritePXM(TCodecCall &c) { WritePXMStream(c.Stream, c.Bitmap, c.Params, c.Progress); }
void WriteWBMP(TCodecCall &c) { WriteWBMPStream(c.Stream, c.Bitmap, c.Progress); }
void WriteTGA(TCodecCall &c) { WriteTGAStream(c.Stream, c.Bitmap, c.Params, c.Progress); }
void WriteGIF(TCodecCall &c) { WriteGIFStream(c.Stream, c.Bitmap, c.Params, c.Progress); }
void WritePCX(TCodecCall &c) { WritePCXStream(c.Stream, c.Bitmap, c.Params, c.Progress); }

// A container of this one page.
void WriteDCX(TCodecCall &c) {
    TMemoryStream container;
    const int index = c.Params.DCXImageIndex;
    c.Params.DCXImageIndex = 0;
    InsertDCXPage(container, c.Bitmap, c.Params, c.Progress);
    c.Params.DCXImageIndex = index;
    bool error = false;
    if (!c.Progress.Aborted())
        SafeStreamWrite(&c.Stream, error, container.Memory(), container.Size());
    if (error)
        c.Progress.Abort();
}

// The leading sizes with a width, at most 16, each with its depth.
void WriteICO(TCodecCall &c) {
    std::vector<TIconSize> sizes;
    std::vector<int> depths;
    for (size_t i = 0; i < c.Params.ICOSizes.size() && c.Params.ICOSizes[i].Width > 0; ++i) {
        sizes.push_back(c.Params.ICOSizes[i]);
        depths.push_back(c.Params.ICOBitCount[i]);
    }
    if (c.Bitmap.PixelFormat() != px24RGB && c.Bitmap.PixelFormat() != px1g)
        c.Bitmap.ConvertTo(px24RGB);
    WriteICOStream(c.Stream, c.Bitmap, c.Params, depths, sizes, c.Progress);
}

// The table, in the registry's order (1 to 12, 16, 13, 14, 17 to 20); the video row, which the registry
// does not list, last.
const TCodec Table[] = {
    {.Code = ioTIFF,
     .Description = "TIFF Bitmap",
     .Extensions = "TIF;TIFF;FAX;G3N;G3F",
     .DialogPages = 8,
     .Detect = IsTIFF,
     .Read = ReadTIFF,
     .ReadParams = ReadTIFF,
     .Write = WriteTIFF,
     .CountPages = CountTIFFPages,
     .StreamTag = TIFFStreamTag},
    {.Code = ioGIF,
     .Description = "CompuServe Bitmap",
     .Extensions = "GIF",
     .DialogPages = 16,
     .Detect = IsGIF,
     .Read = ReadGIF,
     .ReadParams = ReadGIF,
     .Write = WriteGIF,
     .CountPages = CountGIFFrames},
    {.Code = ioJPEG,
     .Description = "JPEG Bitmap",
     .Extensions = "JPG;JPEG;JPE",
     .DialogPages = 4,
     .Detect = IsJPEG,
     .Read = ReadJPEG,
     .ReadParams = ReadJPEG,
     .Write = WriteJPEG,
     .StreamTag = JPEGStreamTag,
     .Saveable24 = true},
    {.Code = ioPCX,
     .Description = "PaintBrush",
     .Extensions = "PCX",
     .DialogPages = 64,
     .Detect = IsPCX,
     .Read = ReadPCX,
     .ReadParams = ReadPCX,
     .Write = WritePCX},
    {.Code = ioBMP,
     .Description = "Windows Bitmap",
     .Extensions = "BMP;DIB;RLE",
     .DialogPages = 32,
     .Detect = IsBMP,
     .Read = ReadBMP,
     .ReadParams = ReadBMP,
     .Write = WriteBMP},
    {.Code = ioICO,
     .Description = "Windows Icon",
     .Extensions = "ICO",
     .Detect = IsICOStream,
     .Read = ReadICO,
     .ReadParams = ReadICO,
     .Write = WriteICO,
     .CountPages = CountICOImages},
    {.Code = ioCUR,
     .Description = "Windows Cursor",
     .Extensions = "CUR",
     .Detect = IsCURStream,
     .Read = ReadCUR,
     .ReadParams = ReadCUR},
    {.Code = ioPNG,
     .Description = "Portable Network Graphics",
     .Extensions = "PNG",
     .DialogPages = 128,
     .Detect = IsPNG,
     .Read = ReadPNG,
     .ReadParams = ReadPNG,
     .Write = WritePNG,
     .BackgroundFromFile = true},
    {.Code = ioWMF,
     .Description = "Windows Metafile",
     .Extensions = "WMF",
     .ReadParams = ReadMetafileParams,
     .FileRoad = TFileRoad::Metafile},
    {.Code = ioEMF,
     .Description = "Enhanced Windows Metafile",
     .Extensions = "EMF",
     .ReadParams = ReadMetafileParams,
     .FileRoad = TFileRoad::Metafile},
    {.Code = ioTGA,
     .Description = "Targa Bitmap",
     .Extensions = "TGA;TARGA;VDA;ICB;VST;PIX",
     .DialogPages = 256,
     .Detect = IsTGAStream,
     .Read = ReadTGA,
     .ReadParams = ReadTGA,
     .Write = WriteTGA},
    {.Code = ioPXM,
     .Description = "Portable Pixmap, GrayMap, BitMap",
     .Extensions = "PXM;PPM;PGM;PBM",
     .Detect = IsPXMStream,
     .Read = ReadPXM,
     .ReadParams = ReadPXM,
     .Write = WritePXM},
    {.Code = ioWBMP,
     .Description = "Wireless Bitmap",
     .Extensions = "WBMP",
     .Read = ReadWBMP,
     .ReadParams = ReadWBMP,
     .Write = WriteWBMP},
    {.Code = ioJP2,
     .Description = "JPEG2000",
     .Extensions = "JP2",
     .DialogPages = 512,
     .Detect = IsJP2Stream,
     .Read = ReadJP2,
     .ReadParams = ReadJP2,
     .Write = WriteJP2,
     .Saveable24 = true},
    {.Code = ioJ2K,
     .Description = "JPEG2000 Code Stream",
     .Extensions = "J2K;JPC;J2C",
     .DialogPages = 512,
     .Detect = IsJ2KStream,
     .Read = ReadJP2,
     .ReadParams = ReadJP2,
     .Write = WriteJ2K,
     .Saveable24 = true},
    {.Code = ioPS, .Description = "PostScript Level 2", .Extensions = "PS;EPS", .Write = WritePS, .Saveable24 = true},
    {.Code = ioPDF, .Description = "Adobe PDF", .Extensions = "PDF", .Write = WritePDF, .Saveable24 = true},
    {.Code = ioDCX,
     .Description = "Multipage PCX",
     .Extensions = "DCX",
     .Detect = IsDCXStream,
     .Read = ReadDCX,
     .ReadParams = ReadDCX,
     .Write = WriteDCX,
     .CountPages = CountDCXPages},
    {.Code = ioRAW,
     .Description = "Camera RAW",
     .Extensions = "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;MRW;SRF;MRW",
     .Detect = IsRAW,
     .Read = ReadRAW,
     .ReadParams = ReadRAW},
    {.Code = ioAVI, .Extensions = "AVI", .Detect = IsAVIStream, .FileRoad = TFileRoad::Video},
};

// Content tests run in this order, the first that answers wins: the cheap signatures first, the JPEG
// start search (which scans) after every fixed signature, and the RAW decoder last.
constexpr int DetectionOrder[] = {ioGIF, ioPCX,  ioBMP, ioTIFF, ioPNG, ioICO, ioCUR, ioTGA,
                                  ioPXM, ioJPEG, ioJP2, ioJ2K,  ioAVI, ioDCX, ioRAW};

bool HasExtension(const TCodec &Codec, const AnsiString &Wanted) {
    std::string_view rest = Codec.Extensions;
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        if (LowerCase(AnsiString(rest.substr(0, semi))) == Wanted)
            return true;
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    }
    return false;
}

} // namespace

std::span<const TCodec> CodecTable() { return Table; }

const TCodec *FindCodec(int Code) {
    for (const TCodec &c : Table)
        if (c.Code == Code)
            return &c;
    return nullptr;
}

const TCodec *FindCodecByExtension(const AnsiString &Extension) {
    AnsiString wanted = LowerCase(Extension);
    if (!wanted.empty() && wanted[0] == '.')
        wanted.erase(0, 1);
    if (wanted.empty())
        return nullptr;
    for (const TCodec &c : Table)
        if (HasExtension(c, wanted))
            return &c;
    return nullptr;
}

int DetectCodec(TStream &Stream) {
    const int64_t start = Stream.Position();
    for (int code : DetectionOrder) {
        const TCodec *codec = FindCodec(code);
        Stream.SetPosition(start);
        const bool hit = codec->Detect(Stream);
        Stream.SetPosition(start);
        if (hit)
            return code;
    }
    return 0;
}

int CountPagesInFile(const AnsiString &FileName, int Code) {
    const TCodec *codec = FindCodec(Code);
    if (!codec || !codec->CountPages)
        return 1;
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    return codec->CountPages(file);
}

int64_t ReadStreamHeader(TStream &Stream, const char *Tag) {
    const int64_t start = Stream.Position();
    uint8_t header[12] = {};
    if (Stream.Read(header, 12) == 12 && std::memcmp(header, Tag, 4) == 0)
        return Le32At(header, 8);
    Stream.SetPosition(start);
    return -1;
}
