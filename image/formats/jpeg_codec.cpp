#include "image/formats/jpeg_codec.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/geometry.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/utility.h"
#include "image/formats/color_row_converter.h"
#include "image/formats/exif_block.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "platform/core/streams.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace {

constexpr size_t StreamBlock = 65536;
// A progressive file may declare any number of scans; each one walks the whole coefficient buffer.
// Real files have a dozen; more than this is a crafted file meant to stall the decoder.
constexpr int MaxScans = 1000;
// Working memory the library may take for one picture (a progressive 24-megapixel file needs about
// 80 MB of coefficients); a file that needs more ends in the library's "backing store" error.
constexpr long MaxDecoderMemory = 1L << 30;

// libjpeg's error manager with our jump target. error_exit formats the library's text with every
// printf field written as "?", raises the abort flag and jumps back to the frame that called in.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    std::atomic<bool> *aborting;
    int warnings;
    char text[JMSG_LENGTH_MAX];
};

void FormatText(j_common_ptr c, char *out) {
    const jpeg_error_mgr *e = c->err;
    const int code = e->msg_code;
    const char *fmt =
        (code > 0 && code <= e->last_jpeg_message && e->jpeg_message_table) ? e->jpeg_message_table[code] : nullptr;
    if (!fmt) {
        std::snprintf(out, JMSG_LENGTH_MAX, "Corrupted");
        return;
    }
    size_t o = 0;
    for (const char *p = fmt; *p && o + 1 < JMSG_LENGTH_MAX; ++p) {
        if (*p == '%' && p[1] == '%') {
            out[o++] = '%';
            ++p;
        } else if (*p == '%') {
            ++p;
            while (*p && !std::strchr("diouxXscfgeEp", *p))
                ++p;
            out[o++] = '?';
            if (!*p)
                break;
        } else {
            out[o++] = *p;
        }
    }
    out[o] = 0;
}

void ErrorExit(j_common_ptr c) {
    auto *e = reinterpret_cast<ErrorManager *>(c->err);
    if (e->aborting)
        e->aborting->store(true);
    FormatText(c, e->text);
    longjmp(e->jump, 1);
}
void EmitMessage(j_common_ptr c, int level) {
    auto *e = reinterpret_cast<ErrorManager *>(c->err);
    if (level == -1)
        ++e->warnings;
}
void OutputMessage(j_common_ptr) {}
void FormatMessage(j_common_ptr c, char *buffer) { FormatText(c, buffer); }
void ResetErrorMgr(j_common_ptr c) {
    reinterpret_cast<ErrorManager *>(c->err)->warnings = 0;
    c->err->msg_code = 0;
}

void InitErrorManager(ErrorManager &e, std::atomic<bool> *aborting) {
    std::memset(&e, 0, sizeof e);
    jpeg_std_error(&e.pub); // for the library's message table only
    e.pub.error_exit = ErrorExit;
    e.pub.emit_message = EmitMessage;
    e.pub.output_message = OutputMessage;
    e.pub.format_message = FormatMessage;
    e.pub.reset_error_mgr = ResetErrorMgr;
    e.pub.trace_level = 0;
    e.aborting = aborting;
}

void ScanLimit(j_common_ptr c) {
    if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > MaxScans) {
        c->err->msg_code = JERR_NOT_COMPILED; // "Requested feature was omitted at compile time" is the nearest text
        c->err->error_exit(c);
    }
}

// --- stream source ---
struct StreamSource {
    jpeg_source_mgr pub;
    TStream *stream;
    bool startOfFile;
    std::atomic<bool> *aborting;
    JOCTET buffer[StreamBlock];
};

void InitSource(j_decompress_ptr c) { reinterpret_cast<StreamSource *>(c->src)->startOfFile = true; }

boolean FillInputBuffer(j_decompress_ptr c) {
    auto *s = reinterpret_cast<StreamSource *>(c->src);
    int64_t n = 0;
    try {
        n = s->stream->Read(s->buffer, StreamBlock);
    } catch (...) { // never let a stream's exception into the library
        n = 0;
        if (s->aborting)
            s->aborting->store(true);
    }
    if (n <= 0) {
        if (s->startOfFile && s->aborting)
            s->aborting->store(true);
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        n = 2;
    }
    s->pub.next_input_byte = s->buffer;
    s->pub.bytes_in_buffer = size_t(n);
    s->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr c, long n) {
    if (n <= 0)
        return;
    auto *s = &c->src;
    while (n > long((*s)->bytes_in_buffer)) {
        n -= long((*s)->bytes_in_buffer);
        FillInputBuffer(c);
    }
    (*s)->next_input_byte += n;
    (*s)->bytes_in_buffer -= size_t(n);
}

void TermSource(j_decompress_ptr) {}

void InstallJPEGStreamSource(j_decompress_ptr c, std::unique_ptr<StreamSource> &holder, TStream *stream,
                             std::atomic<bool> *aborting) {
    if (!holder)
        holder = std::make_unique<StreamSource>();
    StreamSource *s = holder.get();
    s->pub.init_source = InitSource;
    s->pub.fill_input_buffer = FillInputBuffer;
    s->pub.skip_input_data = SkipInputData;
    s->pub.resync_to_restart = jpeg_resync_to_restart;
    s->pub.term_source = TermSource;
    s->pub.next_input_byte = nullptr;
    s->pub.bytes_in_buffer = 0;
    s->stream = stream;
    s->aborting = aborting;
    c->src = &s->pub;
}

// --- stream destination ---
struct StreamDestination {
    jpeg_destination_mgr pub;
    TStream *stream;
    std::atomic<bool> *aborting;
    JOCTET buffer[StreamBlock];
};

void WriteOut(StreamDestination *d, size_t count) {
    int64_t written = 0;
    try {
        written = d->stream->Write(d->buffer, int64_t(count));
    } catch (...) {
        written = -1;
    }
    if (written != int64_t(count) && d->aborting)
        d->aborting->store(true);
}

void InitDestination(j_compress_ptr c) {
    auto *d = reinterpret_cast<StreamDestination *>(c->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = StreamBlock;
}
boolean EmptyOutputBuffer(j_compress_ptr c) {
    auto *d = reinterpret_cast<StreamDestination *>(c->dest);
    WriteOut(d, StreamBlock);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = StreamBlock;
    return TRUE;
}
void TermDestination(j_compress_ptr c) {
    auto *d = reinterpret_cast<StreamDestination *>(c->dest);
    const size_t used = StreamBlock - d->pub.free_in_buffer;
    if (used)
        WriteOut(d, used);
}

// --- frames that call into the library: plain locals only, so a longjmp back here skips nothing ---
bool CallReadHeader(j_decompress_ptr c, bool requireImage) {
    if (setjmp(reinterpret_cast<ErrorManager *>(c->err)->jump))
        return false;
    jpeg_read_header(c, requireImage ? TRUE : FALSE);
    return true;
}
bool CallCalcOutput(j_decompress_ptr c) {
    if (setjmp(reinterpret_cast<ErrorManager *>(c->err)->jump))
        return false;
    jpeg_calc_output_dimensions(c);
    return true;
}
bool CallStartDecompress(j_decompress_ptr c) {
    if (setjmp(reinterpret_cast<ErrorManager *>(c->err)->jump))
        return false;
    jpeg_start_decompress(c);
    return true;
}
int CallReadRows(j_decompress_ptr c, JSAMPARRAY rows, JDIMENSION count) {
    if (setjmp(reinterpret_cast<ErrorManager *>(c->err)->jump))
        return -1;
    return int(jpeg_read_scanlines(c, rows, count));
}
void CallFinishDecompress(j_decompress_ptr c) {
    if (setjmp(reinterpret_cast<ErrorManager *>(c->err)->jump))
        return;
    jpeg_finish_decompress(c);
}
bool CallStartCompress(j_compress_ptr c) {
    if (setjmp(reinterpret_cast<ErrorManager *>(c->err)->jump))
        return false;
    jpeg_start_compress(c, TRUE);
    return true;
}
bool CallWriteMarker(j_compress_ptr c, int code, const JOCTET *data, unsigned length) {
    if (setjmp(reinterpret_cast<ErrorManager *>(c->err)->jump))
        return false;
    jpeg_write_marker(c, code, data, length);
    return true;
}
bool CallWriteRow(j_compress_ptr c, JSAMPROW row) {
    if (setjmp(reinterpret_cast<ErrorManager *>(c->err)->jump))
        return false;
    jpeg_write_scanlines(c, &row, 1);
    return true;
}
bool CallFinishCompress(j_compress_ptr c) {
    if (setjmp(reinterpret_cast<ErrorManager *>(c->err)->jump))
        return false;
    jpeg_finish_compress(c);
    return true;
}
// Sets the compressor's parameters; jpeg_set_quality and friends may raise on bad values.
struct CompressSettings {
    J_COLOR_SPACE in, jpeg;
    int components, quality, smoothing;
    J_DCT_METHOD dct;
    bool setDct, optimize, progressive;
    unsigned dpiX, dpiY;
};
bool CallSetup(j_compress_ptr c, const CompressSettings &s) {
    if (setjmp(reinterpret_cast<ErrorManager *>(c->err)->jump))
        return false;
    c->input_components = s.components;
    c->in_color_space = s.in;
    jpeg_set_defaults(c);
    jpeg_set_colorspace(c, s.jpeg);
    c->density_unit = 1;
    c->X_density = UINT16(s.dpiX);
    c->Y_density = UINT16(s.dpiY);
    if (s.setDct)
        c->dct_method = s.dct;
    c->optimize_coding = s.optimize ? TRUE : FALSE;
    c->smoothing_factor = s.smoothing < 0 ? 0 : (s.smoothing > 100 ? 100 : s.smoothing);
    jpeg_set_quality(c, s.quality < 1 ? 1 : (s.quality > 100 ? 100 : s.quality), TRUE);
    if (s.progressive)
        jpeg_simple_progression(c);
    return true;
}

bool DctFromParams(uint8_t m, J_DCT_METHOD &out) {
    switch (m) {
    case 0:
        out = JDCT_ISLOW;
        return true;
    case 1:
        out = JDCT_IFAST;
        return true;
    case 2:
        out = JDCT_FLOAT;
        return true;
    default:
        return false;
    }
}

// Owns the decompressor for one read; destroying it also releases the source.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    std::unique_ptr<StreamSource> source;
    bool created = false;
    ~Decompressor() {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    std::unique_ptr<StreamDestination> dest;
    bool created = false;
    ~Compressor() {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
};

bool CallCreateDecompress(Decompressor &d) {
    if (setjmp(d.err.jump))
        return false;
    jpeg_create_decompress(&d.cinfo);
    return true;
}
bool CallCreateCompress(Compressor &c) {
    if (setjmp(c.err.jump))
        return false;
    jpeg_create_compress(&c.cinfo);
    return true;
}

void KeepMarkers(j_decompress_ptr c, TIOParamsVals &Params) {
    Params.JPEGMarkers.Clear();
    bool first = true;
    for (jpeg_saved_marker_ptr m = c->marker_list; m; m = m->next) {
        // The leading JFIF header is rebuilt by the writer.
        if (!(first && m->marker == JPEG_APP0))
            Params.JPEGMarkers.AddMarker(uint8_t(m->marker), m->data, int(m->data_length));
        first = false;
    }
}

} // namespace

int64_t FindJPEGStart(TStream &Stream) {
    const int64_t start = Stream.Position();
    uint8_t buf[102];
    const int64_t got = Stream.Read(buf, sizeof buf);
    Stream.SetPosition(start);
    for (int64_t q = 0; q < 100 && q + 3 <= got; ++q)
        if (buf[q] == 0xFF && buf[q + 1] == 0xD8 && buf[q + 2] == 0xFF)
            return start + q;
    return -1;
}

namespace {
// The frame marker (0xC0..0xCF but DHT, JPG and DAC) of the JPEG at the stream's position, 0 when
// none comes before the first scan. Walks the marker segments by their lengths and leaves the
// position where it was.
int JPEGFrameMarker(TStream &Stream) {
    const int64_t at = Stream.Position();
    int found = 0;
    uint8_t b[4];
    // Bounded: a frame header follows a few dozen segments at most.
    for (int segments = 0; segments < 512; ++segments) {
        if (Stream.Read(b, 2) != 2 || b[0] != 0xFF)
            break;
        const uint8_t m = b[1];
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7))
            continue;
        if (m == 0xFF) {
            Stream.SetPosition(Stream.Position() - 1);
            continue;
        }
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            found = m;
            break;
        }
        if (m == 0xDA || m == 0xD9 || Stream.Read(b, 2) != 2)
            break;
        const int length = (b[0] << 8) | b[1];
        if (length < 2)
            break;
        Stream.SetPosition(Stream.Position() + length - 2);
    }
    Stream.SetPosition(at);
    return found;
}
} // namespace

void ReadJPEGStream(TStream &Stream, TStream *TablesStream, TPxBitmap &Bitmap, bool ReadMetadata, bool RawYCbCr,
                    bool ParamsOnly, TProgressRecord &Progress, TIOParamsVals &Params) {
    if (Params.JPEGGetEXIFThumbnail) {
        // The thumbnail of the EXIF block in place of the picture, when the file has one.
        if (Params.EXIFThumbnail)
            Params.EXIFThumbnail->ReleaseImage(true);
        const int64_t at = Stream.Position();
        Params.JPEGGetEXIFThumbnail = false;
        ReadJPEGStream(Stream, TablesStream, Bitmap, true, RawYCbCr, true, Progress, Params);
        Params.JPEGGetEXIFThumbnail = true;
        if (Params.EXIFThumbnail && !Params.EXIFThumbnail->IsEmpty()) {
            Bitmap.Assign(Params.EXIFThumbnail.get());
            return;
        }
        if (Progress.Aborted())
            return;
        Stream.SetPosition(at);
    }
    Params.JPEGWarningTotal = 0;
    Params.JPEGWarningCode = 0;
    const int64_t start = FindJPEGStart(Stream);
    if (start < 0) {
        Progress.Fail("No JPEG data in the stream");
        return;
    }
    Stream.SetPosition(start);
    Params.JPEGBaseline = JPEGFrameMarker(Stream) == 0xC0;

    Decompressor d;
    InitErrorManager(d.err, Progress.Aborting);
    d.cinfo.err = &d.err.pub;
    if (!CallCreateDecompress(d))
        throw EPxJpegException(d.err.text);
    d.created = true;
    d.progress.progress_monitor = ScanLimit;
    d.cinfo.progress = &d.progress;
    d.cinfo.mem->max_memory_to_use = MaxDecoderMemory;

    bool failed = false;
    auto finish = [&] {
        if (failed && d.err.text[0])
            Progress.Fail(d.err.text); // the library's own words for what it met
        KeepMarkers(&d.cinfo, Params);
        if (!failed && !ParamsOnly) {
            d.err.aborting = nullptr;
            CallFinishDecompress(&d.cinfo);
        }
        if (d.err.warnings)
            Params.JPEGWarningTotal = d.err.warnings;
        Params.JPEGWarningCode = d.err.pub.msg_code;
        if (ReadMetadata) {
            const int app13 = Params.JPEGMarkers.IndexOf(JPEG_APP0 + 13);
            if (app13 >= 0)
                Params.IPTCInfo.LoadFromBuffer(Params.JPEGMarkers.MarkerData(app13),
                                               Params.JPEGMarkers.MarkerLength(app13));
            const int app1 = Params.JPEGMarkers.IndexOf(JPEG_APP0 + 1);
            if (app1 >= 0) {
                const int jfifX = Params.DpiX, jfifY = Params.DpiY;
                if (LoadEXIFBlock(Params.JPEGMarkers.MarkerData(app1), Params.JPEGMarkers.MarkerLength(app1), Params)) {
                    // The EXIF resolution serves only when the JFIF header gave an aspect ratio or nothing.
                    if (jfifX == 1 && jfifY == 1) {
                        const double f = Params.EXIFResolutionUnit == 3 ? 2.54 : 1;
                        Params.SetDPIX(int(Params.EXIFXResolution * f));
                        Params.SetDPIY(int(Params.EXIFYResolution * f));
                    } else {
                        Params.SetDPIX(jfifX);
                        Params.SetDPIY(jfifY);
                    }
                    if (Params.JPEGEnableAdjustOrientation && !ParamsOnly && !failed)
                        ApplyEXIFOrientation(Bitmap, Params.EXIFOrientation);
                }
            }
        }
    };

    if (TablesStream && TablesStream != &Stream) {
        InstallJPEGStreamSource(&d.cinfo, d.source, TablesStream, Progress.Aborting);
        if (!CallReadHeader(&d.cinfo, false))
            throw EPxJpegException(d.err.text);
    }
    InstallJPEGStreamSource(&d.cinfo, d.source, &Stream, Progress.Aborting);
    if (Progress.Aborted())
        return;
    jpeg_save_markers(&d.cinfo, JPEG_COM, 0xFFFF);
    for (int i = 0; i < 16; ++i)
        jpeg_save_markers(&d.cinfo, JPEG_APP0 + i, 0xFFFF);
    if (!CallReadHeader(&d.cinfo, true)) {
        failed = true;
        finish();
        return;
    }

    try {
        pximage::CheckImageSize(d.cinfo.image_width, d.cinfo.image_height, 32);
    } catch (const EPxImageLimit &e) {
        failed = true;
        Progress.Fail(e.Message());
        finish();
        return;
    }
    Params.BitsPerSample = 8;
    bool cmykOut = false;
    switch (d.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        Params.JPEGColorSpace = jpegGrey, Params.SamplesPerPixel = 1, d.cinfo.out_color_space = JCS_EXT_BGR;
        break;
    case JCS_RGB:
        Params.JPEGColorSpace = jpegRGB, Params.SamplesPerPixel = 3, d.cinfo.out_color_space = JCS_EXT_BGR;
        break;
    case JCS_YCbCr:
        Params.JPEGColorSpace = jpegYCbCr, Params.SamplesPerPixel = 3, d.cinfo.out_color_space = JCS_EXT_BGR;
        break;
    case JCS_CMYK:
        Params.JPEGColorSpace = jpegCMYK, Params.SamplesPerPixel = 4, d.cinfo.out_color_space = JCS_CMYK,
        cmykOut = true;
        break;
    case JCS_YCCK:
        Params.JPEGColorSpace = jpegYCCK, Params.SamplesPerPixel = 4, d.cinfo.out_color_space = JCS_CMYK,
        cmykOut = true;
        break;
    default:
        cmykOut = d.cinfo.out_color_space == JCS_CMYK;
        break;
    }
    if (RawYCbCr) {
        // The samples as stored: an RGB datastream cannot be turned into YCbCr by the library.
        d.cinfo.out_color_space = d.cinfo.jpeg_color_space == JCS_RGB ? JCS_RGB : JCS_YCbCr;
        cmykOut = false;
    }
    J_DCT_METHOD dct;
    if (DctFromParams(Params.JPEGDCTMethod, dct))
        d.cinfo.dct_method = dct;
    if (d.cinfo.density_unit == 0 || d.cinfo.density_unit == 1) {
        Params.SetDPIX(d.cinfo.X_density);
        Params.SetDPIY(d.cinfo.Y_density);
    } else if (d.cinfo.density_unit == 2) {
        Params.SetDPIX(int(d.cinfo.X_density * 2.54));
        Params.SetDPIY(int(d.cinfo.Y_density * 2.54));
    }
    Params.ColorMap.clear();
    Params.ColorMapCount = 0;
    Params.JPEGProgressive = jpeg_has_multiple_scans(&d.cinfo);
    Params.JPEGOriginalWidth = int(d.cinfo.image_width);
    Params.JPEGOriginalHeight = int(d.cinfo.image_height);

    int denom = 1;
    switch (Params.JPEGScale) {
    case 1:
        denom = 1;
        break;
    case 2:
        denom = 2;
        break;
    case 3:
        denom = 4;
        break;
    case 4:
        denom = 8;
        break;
    case 0:
        if (Params.Width > 0 && Params.Height > 0)
            for (int n = 3; n >= 0; --n)
                if (int64_t(d.cinfo.image_width >> n) >= Params.Width &&
                    int64_t(d.cinfo.image_height >> n) >= Params.Height) {
                    denom = 1 << n;
                    break;
                }
        break;
    default:
        denom = int(d.cinfo.scale_denom);
        break;
    }
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = unsigned(denom);
    Params.JPEGScaleUsed = denom;

    // Parameters only: the output size without starting the decoder, which for a progressive file
    // would read every scan.
    if (ParamsOnly) {
        if (!CallCalcOutput(&d.cinfo))
            failed = true;
        Params.Width = int(d.cinfo.output_width);
        Params.Height = int(d.cinfo.output_height);
        finish();
        return;
    }
    if (!CallStartDecompress(&d.cinfo)) {
        failed = true;
        finish();
        return;
    }
    const int width = int(d.cinfo.output_width), height = int(d.cinfo.output_height);
    Params.Width = width;
    Params.Height = height;
    const bool native = cmykOut && Params.NativePixelFormat;
    try {
        Bitmap.Allocate(width, height, native ? pxCMYK : px24RGB);
    } catch (const Exception &e) {
        failed = true;
        Progress.Fail(e.Message());
        finish();
        return;
    }
    std::vector<uint8_t> work(cmykOut && !native ? size_t(width) * 4 : 0);
    Progress.PerRow = height ? 100.0 / height : 0;
    Progress.Counter = 0;
    while (int(d.cinfo.output_scanline) < height) {
        const int y = int(d.cinfo.output_scanline);
        JSAMPROW row = work.empty() ? static_cast<JSAMPROW>(Bitmap.ScanLine(y)) : work.data();
        const int got = CallReadRows(&d.cinfo, &row, 1);
        if (got < 0) {
            failed = true;
            break;
        }
        if (!work.empty())
            ColorRowConverter(work.data(), crkCMYK, static_cast<uint8_t *>(Bitmap.ScanLine(y)), crkBGR, width, &Params);
        Progress.Step(got);
        if (Progress.Aborted())
            break;
    }
    if (int(d.cinfo.output_scanline) < height) {
        failed = true;
        Progress.Abort();
    }
    finish();
}

void WriteJPEGStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    TPxBitmap *source = &Bitmap;
    std::unique_ptr<TPxBitmap> converted;
    if (Bitmap.PixelFormat() == px1g) {
        converted = std::make_unique<TPxBitmap>();
        converted->Assign(&Bitmap);
        converted->ConvertTo(px24RGB);
        source = converted.get();
    }
    const int width = source->Width(), height = source->Height();
    if (width == 0 || height == 0) {
        Progress.Abort();
        return;
    }
    Compressor c;
    InitErrorManager(c.err, Progress.Aborting);
    c.cinfo.err = &c.err.pub;
    if (!CallCreateCompress(c))
        throw EPxJpegException(c.err.text);
    c.created = true;
    c.dest = std::make_unique<StreamDestination>();
    c.dest->pub.init_destination = InitDestination;
    c.dest->pub.empty_output_buffer = EmptyOutputBuffer;
    c.dest->pub.term_destination = TermDestination;
    c.dest->stream = &Stream;
    c.dest->aborting = Progress.Aborting;
    c.cinfo.dest = &c.dest->pub;
    c.cinfo.image_width = JDIMENSION(width);
    c.cinfo.image_height = JDIMENSION(height);

    CompressSettings s{};
    s.components = 3;
    s.in = JCS_EXT_BGR;
    bool cmykIn = false;
    switch (Params.JPEGColorSpace) {
    case jpegGrey:
        s.jpeg = JCS_GRAYSCALE;
        break;
    case jpegYCbCr:
        s.jpeg = JCS_YCbCr;
        break;
    case jpegCMYK:
        s.in = JCS_CMYK, s.components = 4, s.jpeg = JCS_CMYK, cmykIn = true;
        break;
    case jpegYCCK:
        s.in = JCS_CMYK, s.components = 4, s.jpeg = JCS_YCCK, cmykIn = true;
        break;
    default:
        s.jpeg = JCS_RGB;
        break;
    }
    s.dpiX = unsigned(Params.DpiX ? Params.DpiX : DefaultDPIX) & 0xFFFF;
    s.dpiY = unsigned(Params.DpiY ? Params.DpiY : DefaultDPIY) & 0xFFFF;
    s.setDct = DctFromParams(Params.JPEGDCTMethod, s.dct);
    s.optimize = Params.JPEGOptimalHuffman;
    s.smoothing = Params.JPEGSmoothing;
    s.quality = Params.JPEGQuality;
    s.progressive = Params.JPEGProgressive;
    if (Params.EXIFPresent) {
        const std::vector<uint8_t> exif = SaveEXIFBlock(Params);
        const int app1 = Params.JPEGMarkers.IndexOf(JPEG_APP0 + 1);
        if (app1 >= 0)
            Params.JPEGMarkers.SetMarker(app1, JPEG_APP0 + 1, exif.data(), int(exif.size()));
        else
            Params.JPEGMarkers.AddMarker(JPEG_APP0 + 1, exif.data(), int(exif.size()));
    }
    if (!CallSetup(&c.cinfo, s) || !CallStartCompress(&c.cinfo))
        throw EPxJpegException(c.err.text);
    for (int i = 0; i < Params.JPEGMarkers.Count(); ++i) {
        const uint8_t type = Params.JPEGMarkers.MarkerType(i);
        if (type == JPEG_APP0 + 14)
            continue;
        if (!CallWriteMarker(&c.cinfo, type, Params.JPEGMarkers.MarkerData(i),
                             unsigned(Params.JPEGMarkers.MarkerLength(i))))
            throw EPxJpegException(c.err.text);
    }
    std::vector<uint8_t> work(cmykIn ? size_t(width) * 4 : 0);
    Progress.PerRow = 100.0 / height;
    Progress.Counter = 0;
    while (int(c.cinfo.next_scanline) < height && !Progress.Aborted()) {
        const int y = int(c.cinfo.next_scanline);
        auto *row = static_cast<uint8_t *>(source->ScanLine(y));
        if (cmykIn) {
            ColorRowConverter(row, crkBGR, work.data(), crkCMYK, width, &Params);
            row = work.data();
        }
        if (!CallWriteRow(&c.cinfo, row))
            throw EPxJpegException(c.err.text);
        Progress.Step();
    }
    if (!Progress.Aborted() && !CallFinishCompress(&c.cinfo))
        throw EPxJpegException(c.err.text);
}
