#include "image/formats/jp2_codec.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/pixel_helpers.h"
#include "image/core/util/utility.h"
#include "image/formats/format_registry.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "platform/core/files.h"

#include <openjpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// --- temporary stream ---

TPxTmpStream::TPxTmpStream() : THandleStream(-1) {
    const AnsiString folder = ImageTempFolder.empty() ? GetTempDir() : ImageTempFolder;
    if (!DirectoryExists(folder))
        ForceDirectories(folder, 0700);
    FFileName = CreateTempFile(folder, "pximage", &FHandle);
}

TPxTmpStream::~TPxTmpStream() {
    if (FHandle >= 0)
        ::close(FHandle);
    if (!FFileName.empty())
        ::unlink(FFileName.c_str());
}

namespace {

// YCbCr to RGB tables with the weights 0.299, 0.587, 0.114; index i stands for the chroma i - 128.
struct YCbCrTables {
    int CrR[256], CbB[256], CrG[256], CbG[256];
    YCbCrTables() {
        for (int i = 0; i < 256; ++i) {
            const float v = float(i - 128);
            CrR[i] = int(std::nearbyint(1.402f * v));
            CbB[i] = int(std::nearbyint(1.772f * v));
            CrG[i] = -int(std::nearbyint(0.299f * 1.402f / 0.587f * v));
            CbG[i] = -int(std::nearbyint(0.114f * 1.772f / 0.587f * v));
        }
    }
};
const YCbCrTables &Tables() {
    static const YCbCrTables t;
    return t;
}

uint8_t Clamp8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// --- the stream binding: OpenJPEG sees the caller's stream from Base on as a stream of its own ---

struct StreamBinding {
    TStream *Stream;
    int64_t Base;
    bool Failed = false;
};

OPJ_SIZE_T ReadProc(void *Buffer, OPJ_SIZE_T Count, void *User) {
    auto *b = static_cast<StreamBinding *>(User);
    const int64_t n = b->Stream->Read(Buffer, int64_t(Count));
    return n > 0 ? OPJ_SIZE_T(n) : OPJ_SIZE_T(-1);
}

OPJ_SIZE_T WriteProc(void *Buffer, OPJ_SIZE_T Count, void *User) {
    auto *b = static_cast<StreamBinding *>(User);
    const int64_t n = b->Stream->Write(Buffer, int64_t(Count));
    if (n != int64_t(Count)) {
        b->Failed = true;
        return OPJ_SIZE_T(-1);
    }
    return Count;
}

OPJ_OFF_T SkipProc(OPJ_OFF_T Count, void *User) {
    auto *b = static_cast<StreamBinding *>(User);
    const int64_t from = b->Stream->Position();
    const int64_t to = b->Stream->Seek(Count, soCurrent);
    return to < b->Base ? -1 : OPJ_OFF_T(to - from);
}

OPJ_BOOL SeekProc(OPJ_OFF_T Offset, void *User) {
    auto *b = static_cast<StreamBinding *>(User);
    return b->Stream->Seek(b->Base + Offset, soBeginning) == b->Base + Offset ? OPJ_TRUE : OPJ_FALSE;
}

void Quiet(const char *, void *) {}

struct CodecDeleter {
    void operator()(opj_codec_t *c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t *s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t *i) const { opj_image_destroy(i); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using OpjStreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

OpjStreamPtr BindStream(StreamBinding &Binding, bool Input) {
    OpjStreamPtr s(opj_stream_create(1 << 16, Input ? OPJ_TRUE : OPJ_FALSE));
    if (!s)
        return s;
    opj_stream_set_user_data(s.get(), &Binding, nullptr);
    if (Input) {
        const int64_t left = Binding.Stream->Size() - Binding.Base;
        opj_stream_set_user_data_length(s.get(), OPJ_UINT64(std::max<int64_t>(left, 0)));
        opj_stream_set_read_function(s.get(), ReadProc);
    } else {
        opj_stream_set_write_function(s.get(), WriteProc);
    }
    opj_stream_set_skip_function(s.get(), SkipProc);
    opj_stream_set_seek_function(s.get(), SeekProc);
    return s;
}

void SilenceCodec(opj_codec_t *c) {
    opj_set_info_handler(c, Quiet, nullptr);
    opj_set_warning_handler(c, Quiet, nullptr);
    opj_set_error_handler(c, Quiet, nullptr);
}

enum class Space { Grey, RGB, YCbCr };

// Which components make the picture; false for a colour space we do not read.
bool PickComponents(const opj_image_t &Image, Space &Kind, int Index[3]) {
    switch (Image.color_space) {
    case OPJ_CLRSPC_GRAY:
        Kind = Space::Grey;
        break;
    case OPJ_CLRSPC_SRGB:
        Kind = Space::RGB;
        break;
    case OPJ_CLRSPC_SYCC:
        Kind = Space::YCbCr;
        break;
    case OPJ_CLRSPC_UNKNOWN:
    case OPJ_CLRSPC_UNSPECIFIED:
        // A bare code stream names no colour space: three or more components are taken as RGB.
        Kind = Image.numcomps >= 3 ? Space::RGB : Space::Grey;
        break;
    default:
        return false;
    }
    const int needed = Kind == Space::Grey ? 1 : 3;
    if (int(Image.numcomps) < needed)
        return false;
    for (int i = 0; i < needed; ++i)
        Index[i] = i;
    return true;
}

// Every component we read must have a precision we can bring to 8 bits and a sane sub-sampling.
bool ValidComponent(const opj_image_comp_t &c) {
    return c.prec >= 1 && c.prec <= 31 && c.dx >= 1 && c.dy >= 1 && c.dx <= 255 && c.dy <= 255;
}

// The top 8 bits of a sample of Prec bits (a 1-bit sample becomes 0 or 128); signed samples are
// shifted into the unsigned range first.
uint8_t To8(int32_t s, const opj_image_comp_t &c) {
    uint32_t v = uint32_t(s);
    if (c.sgnd)
        v += uint32_t(1) << (c.prec - 1);
    return uint8_t((v << (32 - c.prec)) >> 24);
}

// The picture's size and the decoder's 32-bit samples of every component, against the image limits.
bool ComponentsWithinLimits(const opj_image_t &Image) {
    try {
        pximage::CheckImageSize(int64_t(Image.x1) - Image.x0, int64_t(Image.y1) - Image.y0, 24);
        int64_t total = 0;
        for (OPJ_UINT32 i = 0; i < Image.numcomps; ++i) {
            const opj_image_comp_t &c = Image.comps[i];
            if (c.dx == 0 || c.dy == 0)
                return false;
            const int64_t w = (int64_t(Image.x1) - Image.x0 + c.dx - 1) / c.dx;
            const int64_t h = (int64_t(Image.y1) - Image.y0 + c.dy - 1) / c.dy;
            total += pximage::CheckImageSize(w, h, 32);
            pximage::CheckBlockSize(total, pximage::MaxImageBytes);
        }
        return true;
    } catch (const EPxImageLimit &) {
        return false;
    }
}

// Maps reference-grid coordinates to a component's samples: the nearest lower sample, -1 outside.
std::vector<int> CoordinateMap(int64_t Origin, int Length, uint32_t Step, uint32_t CompOrigin, uint32_t CompLength) {
    std::vector<int> map(static_cast<size_t>(Length));
    for (int i = 0; i < Length; ++i) {
        const int64_t c = (Origin + i) / Step - int64_t(CompOrigin);
        map[size_t(i)] = c >= 0 && c < int64_t(CompLength) ? int(c) : -1;
    }
    return map;
}

} // namespace

void ReadJPEG2000Stream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                        TProgressRecord &Progress) {
    Tables();
    const bool jp2 = IsJP2Stream(Stream);
    if (!jp2 && !IsJ2KStream(Stream)) {
        Progress.Abort();
        return;
    }
    StreamBinding binding{&Stream, Stream.Position()};
    OpjStreamPtr stream = BindStream(binding, true);
    CodecPtr codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!stream || !codec) {
        Progress.Abort();
        return;
    }
    SilenceCodec(codec.get());
    opj_dparameters_t dp;
    opj_set_default_decoder_parameters(&dp);
    opj_image_t *raw = nullptr;
    if (!opj_setup_decoder(codec.get(), &dp) || !opj_read_header(stream.get(), codec.get(), &raw)) {
        opj_image_destroy(raw);
        Progress.Abort();
        return;
    }
    ImagePtr image(raw);
    // The decoder allocates every component at once: bound them all before it does.
    if (!ComponentsWithinLimits(*image)) {
        Progress.Abort();
        return;
    }
    // The JP2 colour box ("colr") is applied only by the decode: read the header's picture for the
    // parameters, the decoded one for the pixels.
    if (!ParamsOnly &&
        (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))) {
        Progress.Abort();
        return;
    }
    Space kind;
    int index[3] = {0, 0, 0};
    const int64_t width = int64_t(image->x1) - image->x0, height = int64_t(image->y1) - image->y0;
    if (!PickComponents(*image, kind, index) || width <= 0 || height <= 0) {
        Progress.Abort();
        return;
    }
    const int used = kind == Space::Grey ? 1 : 3;
    for (int i = 0; i < used; ++i)
        if (!ValidComponent(image->comps[index[i]])) {
            Progress.Abort();
            return;
        }
    const bool oneBit = used == 1 && image->comps[index[0]].prec == 1;
    try {
        pximage::CheckImageSize(width, height, oneBit ? 1 : 24);
    } catch (const EPxImageLimit &e) {
        Progress.Fail(e.Message());
        return;
    }
    Params.BitsPerSample = int(image->comps[index[0]].prec);
    Params.SamplesPerPixel = used;
    Params.SetDPIX(DefaultDPIX);
    Params.SetDPIY(DefaultDPIY);
    Params.ColorMap.clear();
    Params.ColorMapCount = 0;
    Params.Width = int(width);
    Params.Height = int(height);
    if (ParamsOnly)
        return;

    // Decoding may reduce a component; check what came back before indexing it.
    std::vector<int> mapX[3], mapY[3];
    for (int i = 0; i < used; ++i) {
        const opj_image_comp_t &c = image->comps[index[i]];
        if (!c.data || !ValidComponent(c)) {
            Progress.Abort();
            return;
        }
        mapX[i] = CoordinateMap(image->x0, int(width), c.dx, c.x0, c.w);
        mapY[i] = CoordinateMap(image->y0, int(height), c.dy, c.y0, c.h);
    }

    Bitmap.Allocate(int(width), int(height), oneBit ? px1g : px24RGB);
    Progress.PerRow = 100.0 / double(height);
    Progress.Counter = 0;
    const YCbCrTables &t = Tables();
    auto sample = [&](int i, int x, int y) -> uint8_t {
        const opj_image_comp_t &c = image->comps[index[i]];
        const int cx = mapX[i][size_t(x)], cy = mapY[i][size_t(y)];
        if (cx < 0 || cy < 0)
            return 0;
        return To8(c.data[size_t(cy) * c.w + size_t(cx)], c);
    };
    for (int y = 0; y < int(height); ++y) {
        auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
        for (int x = 0; x < int(width); ++x) {
            if (kind == Space::Grey) {
                const uint8_t g = sample(0, x, y);
                if (oneBit)
                    SetBit(row, x, g != 0);
                else
                    row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = g;
            } else if (kind == Space::RGB) {
                row[3 * x] = sample(2, x, y);
                row[3 * x + 1] = sample(1, x, y);
                row[3 * x + 2] = sample(0, x, y);
            } else {
                const int Y = sample(0, x, y), cb = sample(1, x, y), cr = sample(2, x, y);
                row[3 * x + 2] = Clamp8(Y + t.CrR[cr]);
                row[3 * x + 1] = Clamp8(Y + t.CbG[cb] + t.CrG[cr]);
                row[3 * x] = Clamp8(Y + t.CbB[cb]);
            }
        }
        if (Progress.OnProgress)
            Progress.OnProgress(Progress.Sender, int(int64_t(y) * 100 / height));
        if (Progress.Aborted())
            break;
    }
}

void WriteJPEG2000Stream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, int Format,
                         TProgressRecord &Progress) {
    const TPxPixelFormat pf = Bitmap.PixelFormat();
    const int w = Bitmap.Width(), h = Bitmap.Height();
    if ((pf != px24RGB && pf != px1g) || w <= 0 || h <= 0) {
        Progress.Abort();
        return;
    }
    if (pf == px1g) {
        Params.BitsPerSample = 1;
        Params.J2000ColorSpace = 0;
    }
    // Samples of the record's precision, within what the encoder takes (1 to 16 bits).
    const int bits = std::clamp(Params.BitsPerSample, 1, 16);
    Params.BitsPerSample = bits;
    const bool grey = Params.J2000ColorSpace == 0;
    if (!grey && Params.J2000ColorSpace != 1 && Params.J2000ColorSpace != 2)
        return; // no image to encode
    const int comps = grey ? 1 : 3;
    opj_image_cmptparm_t cp[3];
    std::memset(cp, 0, sizeof cp);
    for (auto &c : cp) {
        c.dx = c.dy = 1;
        c.w = OPJ_UINT32(w);
        c.h = OPJ_UINT32(h);
        c.prec = OPJ_UINT32(bits);
        c.sgnd = 0;
    }
    ImagePtr image(opj_image_create(OPJ_UINT32(comps), cp, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image) {
        Progress.Abort();
        return;
    }
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(w);
    image->y1 = OPJ_UINT32(h);
    const double maxval = double((1 << bits) - 1);
    Progress.Counter = 0;
    for (int y = 0; y < h && !Progress.Aborted(); ++y) {
        const auto *row = static_cast<const uint8_t *>(Bitmap.ScanLine(y));
        const size_t at = size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            if (pf == px1g) {
                image->comps[0].data[at + x] = GetBit(row, x) ? 1 : 0;
            } else if (grey) {
                const int g = (row[3 * x + 2] * 21 + row[3 * x + 1] * 71 + row[3 * x] * 8) / 100;
                image->comps[0].data[at + x] = int32_t(g / 255.0 * maxval);
            } else {
                for (int k = 0; k < 3; ++k)
                    image->comps[k].data[at + x] = int32_t(row[3 * x + 2 - k] / 255.0 * maxval);
            }
        }
        if (Progress.OnProgress)
            Progress.OnProgress(Progress.Sender, int(int64_t(y) * 100 / h));
    }
    if (Progress.Aborted())
        return;

    opj_cparameters_t ep;
    opj_set_default_encoder_parameters(&ep);
    ep.tcp_numlayers = 1;
    ep.cp_disto_alloc = 1;
    if (Params.J2000Rate > 0 && Params.J2000Rate < 1.0) {
        // The rate is the part of the raw size to keep; the encoder takes the compression ratio.
        ep.tcp_rates[0] = float(1.0 / Params.J2000Rate);
        ep.irreversible = 1;
    } else {
        ep.tcp_rates[0] = 0; // lossless
    }
    if (Params.J2000Progression == 0)
        ep.prog_order = OPJ_LRCP;
    else if (Params.J2000Progression == 1)
        ep.prog_order = OPJ_RLCP;
    ep.tcp_mct = comps == 3 ? 1 : 0;
    // Small pictures cannot carry the default six resolution levels.
    int levels = 6;
    while (levels > 1 && ((w >> (levels - 1)) < 1 || (h >> (levels - 1)) < 1))
        --levels;
    ep.numresolution = levels;

    CodecPtr codec(opj_create_compress(Format == 0 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    StreamBinding binding{&Stream, Stream.Position()};
    OpjStreamPtr stream = BindStream(binding, false);
    if (!codec || !stream) {
        Progress.Abort();
        return;
    }
    SilenceCodec(codec.get());
    const bool ok = opj_setup_encoder(codec.get(), &ep, image.get()) &&
                    opj_start_compress(codec.get(), image.get(), stream.get()) &&
                    opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    stream.reset(); // flushes what is buffered
    if (!ok || binding.Failed)
        Progress.Abort();
}
