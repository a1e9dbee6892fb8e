#include "image/formats/gif_codec.h"

#include "gif/gif_blocks.h"
#include "gif/gif_image.h"
#include "gif/gif_lzw.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/colour_reduce.h"
#include "image/core/proc/quantizer.h"
#include "image/core/util/utility.h"
#include "image/formats/codec_support.h"
#include "image/formats/format_registry.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "image/formats/safe_save.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <cstring>

using namespace pxcodec;

bool GIFLZWDecompress(TStream &Stream, int Height, int Width, bool Interlaced, uint8_t *Pixels) {
    const int64_t start = Stream.Position();
    uint8_t size = 0;
    // Sizes up to 11 still give codes of at most 12 bits; files with them exist and decode.
    if (Stream.Read(&size, 1) != 1 || size < 2 || size > 11) {
        Stream.SetPosition(start);
        return false;
    }
    Stream.SetPosition(start);
    const TLZWDecodeResult r = DecodeLZW(&Stream, Pixels, Width, Height, Interlaced, nullptr, nullptr);
    if (r.Corrupt) {
        Stream.SetPosition(start);
        return false;
    }
    return true;
}

void GIFLZWCompress(TStream &Stream, int Height, int Width, bool Interlaced, const uint8_t *Pixels, int BitsPerPixel) {
    TLZWEncoder encoder;
    encoder.EncodeImage(&Stream, BitsPerPixel, Width, Height, Interlaced, Pixels, 1 << BitsPerPixel);
}

namespace {

using gif::CommentLabel;
using gif::ExtensionIntroducer;
using gif::GraphicControlLabel;
using gif::ImageSeparator;
using gif::Trailer;

const bool CodersInstalled = [] {
    GIFDecodeProc = reinterpret_cast<void *>(&GIFLZWDecompress);
    GIFEncodeProc = reinterpret_cast<void *>(&GIFLZWCompress);
    UpdateGIFFormatAvailability();
    return true;
}();

class EBadGIF : public Exception {
  public:
    using Exception::Exception;
};

// Sub-blocks from the reader's position up to a 0 size or the end; calls Take for each block's bytes.
template <class F> void WalkSubBlocks(TByteReader &r, F &&Take) {
    while (!r.AtEnd()) {
        const uint8_t n = r.U8();
        if (n == 0)
            return;
        const size_t have = std::min<size_t>(n, r.Left());
        Take(r.Data() + r.Pos(), have);
        r.Skip(n);
    }
}

void ReadTable(TByteReader &r, int Entries, TRGB *Table) {
    for (int i = 0; i < Entries; ++i) {
        uint8_t c[3];
        r.Read(c, 3);
        Table[i] = MakeRGB(c[0], c[1], c[2]);
    }
}

// The walk every read makes. The header's values go into Params; then for each image Frame(counter, the
// frame's values, the reader at the image data) is called, and the data is skipped unless Frame took it
// (returns true). A graphic control block is read (as far as its size byte says) when ReadsControl(the
// image counter) says so, else passed over like any extension; it counts for the image
// that follows it. Comments of every frame are collected; the image count is set at the end. Returns
// the images seen.
template <class C, class F>
int WalkGIF(const std::vector<uint8_t> &data, TProgressRecord &Progress, TIOParamsVals &Params, C &&ReadsControl,
            F &&Frame) {
    TByteReader r(data);
    uint8_t header[13];
    r.Read(header, 13);
    if (data.size() < 13 || std::memcmp(header, "GIF", 3) != 0)
        throw EBadGIF("Not a GIF file");
    Params.GIFVersion = AnsiString(reinterpret_cast<const char *>(header), 6);
    Params.GIFWinWidth = header[6] | (header[7] << 8);
    Params.GIFWinHeight = header[8] | (header[9] << 8);
    Params.GIFRatio = header[12];
    Params.SetDPIX(DefaultDPIX);
    Params.SetDPIY(DefaultDPIY);
    Params.SamplesPerPixel = 1;
    TRGB global[256] = {};
    const bool hasGlobal = (header[10] & 0x80) != 0;
    const int globalBits = (header[10] & 7) + 1;
    if (hasGlobal) {
        ReadTable(r, 1 << globalBits, global);
        Params.GIFBackground = global[header[11]];
    }
    if (r.AtEnd())
        throw EBadGIF("The file ends after its header");
    int counter = 0;
    uint8_t gceFlags = 0, gceIndex = 0;
    int gceDelay = 0;
    Params.GIFComments.clear();
    while (!Progress.Aborted() && !r.AtEnd()) {
        const uint8_t introducer = r.U8();
        if (introducer == Trailer)
            break;
        if (introducer == ExtensionIntroducer) {
            const uint8_t label = r.U8();
            if (label == GraphicControlLabel && ReadsControl(counter)) {
                // The fields the block holds (those a shorter one lacks are 0); then on to the block's end
                // and past any sub-block after it, whatever size the writer gave the block.
                const uint8_t size = r.U8();
                uint8_t g[4] = {};
                r.Read(g, std::min<size_t>(size, 4));
                r.Skip(size - std::min<size_t>(size, 4));
                gceFlags = g[0];
                gceDelay = g[1] | (g[2] << 8);
                gceIndex = g[3];
                WalkSubBlocks(r, [](const uint8_t *, size_t) {});
            } else if (label == CommentLabel) {
                WalkSubBlocks(r, [&](const uint8_t *p, size_t n) {
                    const size_t len = size_t(std::find(p, p + n, 0) - p);
                    if (len)
                        Params.GIFComments.emplace_back(reinterpret_cast<const char *>(p), len);
                });
            } else {
                WalkSubBlocks(r, [](const uint8_t *, size_t) {});
            }
            continue;
        }
        if (introducer != ImageSeparator)
            continue;
        TByteReader d(data.data() + std::min(r.Pos(), data.size()), r.Left());
        TGIFFrameInfo info;
        info.Left = d.Le16();
        info.Top = d.Le16();
        info.Width = d.Le16();
        info.Height = d.Le16();
        const int packed = d.U8();
        r.Skip(9);
        TRGB local[256] = {};
        const bool hasLocal = (packed & 0x80) != 0;
        const int localBits = (packed & 7) + 1;
        if (hasLocal)
            ReadTable(r, 1 << localBits, local);
        info.Table = hasLocal ? local : global;
        info.Bits = hasLocal ? localBits : hasGlobal ? globalBits : 8;
        info.TranspIndex = gceIndex;
        info.Delay = gceDelay;
        info.Transparent = (gceFlags & 1) != 0;
        info.Action = (gceFlags >> 2) & 7;
        info.Interlaced = (packed & 0x40) != 0;
        if (!Frame(counter, info, r)) {
            r.Skip(1);
            WalkSubBlocks(r, [](const uint8_t *, size_t) {});
        }
        if (Progress.Aborted())
            return counter;
        // The next image has its own graphic control block or none.
        gceFlags = gceIndex = 0;
        gceDelay = 0;
        ++counter;
    }
    Params.GIFImageCount = counter;
    return counter;
}

void ReadGIF(const std::vector<uint8_t> &data, TPxBitmap &Bitmap, int &FrameCount, bool NoMask, bool ParamsOnly,
             TProgressRecord &Progress, TIOParamsVals &Params) {
    FrameCount = 0;
    const int wanted = Params.GIFImageIndex;
    bool found = false;
    // Only the wanted frame's control block is read: one of another frame is passed over whatever its size.
    auto wantedControl = [&](int Counter) { return Counter == wanted; };
    auto readFrame = [&](int counter, const TGIFFrameInfo &info, TByteReader &r) {
        if (counter != wanted || found)
            return false;
        found = true;
        Progress.Step(30);
        if (Progress.Aborted())
            return true;
        ApplyGIFFrameInfo(info, Params);
        if (ParamsOnly)
            return false;
        const int w = info.Width, h = info.Height;
        if (w == 0 || h == 0)
            throw EBadGIF("The frame is empty");
        CheckDeclaredSize(w, h, int64_t(r.Left()), 4096);
        std::vector<uint8_t> indices(size_t(w) * size_t(h), 0);
        auto decoder = Params.GIFLZWDecoder ? Params.GIFLZWDecoder : reinterpret_cast<TGIFLZWDecoder>(GIFDecodeProc);
        if (!decoder)
            throw EBadGIF("No GIF decoder is installed");
        TPxMemStream s(data.data(), int64_t(data.size()));
        s.SetPosition(int64_t(std::min(r.Pos(), data.size())));
        if (!decoder(s, h, w, Params.GIFInterlaced, indices.data()))
            throw EBadGIF("The frame's LZW data cannot be decoded");
        r.Seek(size_t(s.Position()));
        Progress.Step(40);
        if (Progress.Aborted())
            return true;
        const TIndexedLayout layout = ChooseIndexedLayout(info.Table, info.Bits, Params.NativePixelFormat);
        AllocateIndexed(Bitmap, w, h, layout, info.Table, info.Bits);
        TPxBitmap *mask = nullptr;
        if (!NoMask && Params.GIFTransparent) {
            mask = Bitmap.AlphaChannel();
            mask->Fill(255);
        }
        for (int y = 0; y < h; ++y) {
            const uint8_t *row = &indices[size_t(y) * size_t(w)];
            PutIndexRow(Bitmap, y, row, w, layout, info.Table);
            if (mask) {
                auto *a = static_cast<uint8_t *>(mask->ScanLine(y));
                for (int x = 0; x < w; ++x)
                    if (row[x] == info.TranspIndex)
                        a[x] = 0;
            }
        }
        if (mask) {
            mask->UpdateOpaqueFlag();
            if (mask->Opaque())
                Bitmap.RemoveAlphaChannel();
        }
        return true;
    };
    const int count = WalkGIF(data, Progress, Params, wantedControl, readFrame);
    if (Progress.Aborted())
        return;
    FrameCount = count;
    // A frame beyond the file's is a failed read, not an empty success.
    if (!found)
        throw EBadGIF("The file has no such frame");
}

void Put(TStream &S, bool &Error, std::initializer_list<uint8_t> Bytes) {
    SafeStreamWrite(&S, Error, std::data(Bytes), int64_t(Bytes.size()));
}

} // namespace

void ReadGIFStream(TStream &Stream, TPxBitmap &Bitmap, int &FrameCount, bool NoMask, bool ParamsOnly,
                   TProgressRecord &Progress, TIOParamsVals &Params) {
    FrameCount = 0;
    Progress.Counter = 0;
    Progress.PerRow = 1;
    Progress.Step(0);
    if (Progress.Aborted())
        return;
    try {
        const std::vector<uint8_t> data = ReadRest(Stream);
        ReadGIF(data, Bitmap, FrameCount, NoMask, ParamsOnly, Progress, Params);
        if (!Progress.Aborted())
            Progress.Step(100 - Progress.Counter);
    } catch (const Exception &e) {
        Progress.Fail(e.Message());
    }
}

void ApplyGIFFrameInfo(const TGIFFrameInfo &Frame, TIOParamsVals &Params) {
    // An index past the table names no colour: black, as the entries a short table leaves unread.
    Params.GIFTranspColor = Frame.TranspIndex < (1 << Frame.Bits) ? Frame.Table[Frame.TranspIndex] : TRGB{0, 0, 0};
    Params.GIFXPosition = Frame.Left;
    Params.GIFYPosition = Frame.Top;
    Params.Width = Frame.Width;
    Params.Height = Frame.Height;
    Params.GIFDelayTime = Frame.Delay;
    Params.GIFTransparent = Frame.Transparent;
    Params.GIFAction = Frame.Action;
    Params.GIFInterlaced = Frame.Interlaced;
    Params.ColorMap.assign(Frame.Table, Frame.Table + (1 << Frame.Bits));
    Params.BitsPerSample = Frame.Bits;
    Params.ColorMapCount = 1 << Frame.Bits;
}

void CopyGIFFileValues(const TIOParamsVals &From, TIOParamsVals &To) {
    To.GIFVersion = From.GIFVersion;
    To.GIFWinWidth = From.GIFWinWidth;
    To.GIFWinHeight = From.GIFWinHeight;
    To.GIFRatio = From.GIFRatio;
    To.SetDPIX(From.DpiX);
    To.SetDPIY(From.DpiY);
    To.SamplesPerPixel = From.SamplesPerPixel;
    To.GIFBackground = From.GIFBackground;
    To.GIFComments = From.GIFComments;
    To.GIFImageCount = From.GIFImageCount;
}

std::vector<TGIFFrameRecord> ReadGIFFrameRecords(TStream &Stream, TIOParamsVals &Params) {
    std::vector<TGIFFrameRecord> frames;
    TProgressRecord quiet;
    try {
        // Every frame's control block.
        auto everyControl = [](int) { return true; };
        WalkGIF(ReadRest(Stream), quiet, Params, everyControl, [&](int, const TGIFFrameInfo &info, TByteReader &) {
            TGIFFrameRecord &f = frames.emplace_back();
            f.Info = info;
            f.Table.assign(info.Table, info.Table + (1 << info.Bits));
            f.Info.Table = nullptr;
            return false;
        });
    } catch (const Exception &) {
        frames.clear();
    }
    for (TGIFFrameRecord &f : frames)
        f.Info.Table = f.Table.data();
    return frames;
}

void WriteGIFStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    Progress.Counter = 0;
    Progress.PerRow = 1;
    Progress.Step(0);
    if (Progress.Aborted())
        return;
    // Depth: 1..8 bits whatever the last read left in the record.
    const int bits = Params.BitsPerSample >= 1 && Params.BitsPerSample <= 8 ? Params.BitsPerSample : 8;
    const bool alpha = Bitmap.HasAlphaChannel();
    std::unique_ptr<TPxBitmap> work;
    TPxBitmap *src = &Bitmap;
    TRGB table[256] = {};
    const TPxPixelFormat f = Bitmap.PixelFormat();
    if (bits == 1 && !alpha) {
        if (f != px1g) {
            if ((work = As24(Bitmap)))
                src = work.get();
            TRGB c0, c1;
            if (auto two = TwoColorsTo1Bit(*src, c0, c1)) {
                work = std::move(two);
            } else {
                auto mono = std::make_unique<TPxBitmap>();
                mono->Assign(src);
                mono->ConvertTo(px1g);
                work = std::move(mono);
                c0 = {};
                c1 = {255, 255, 255};
            }
            src = work.get();
            table[0] = c0;
            table[1] = c1;
        } else {
            table[1] = {255, 255, 255};
        }
    } else if (!(f == px8p && bits == 8 && !alpha) && f != px24RGB) {
        work = As24(Bitmap);
        src = work.get();
    }
    const int w = src->Width(), h = src->Height();
    if (w > 65535 || h > 65535)
        throw EInvalidGraphic("The picture is too large for a GIF file");
    const int colours = (1 << bits) - (alpha ? 1 : 0);
    if (alpha)
        Params.GIFTransparent = true;
    std::vector<uint8_t> indices(size_t(w) * size_t(h));
    std::unique_ptr<TPxQuantizer> quantizer;
    if (src->PixelFormat() == px1g) {
        for (int y = 0; y < h; ++y) {
            const auto *row = static_cast<const uint8_t *>(src->ScanLine(y));
            for (int x = 0; x < w; ++x)
                indices[size_t(y) * w + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
    } else {
        quantizer = std::make_unique<TPxQuantizer>(*src, table, colours);
        TPxBitmap *mask = alpha ? Bitmap.AlphaChannel() : nullptr;
        for (int y = 0; y < h; ++y) {
            const auto *row = static_cast<const uint8_t *>(src->ScanLine(y));
            const uint8_t *a = mask ? static_cast<const uint8_t *>(mask->ScanLine(y)) : nullptr;
            uint8_t *out = &indices[size_t(y) * w];
            for (int x = 0; x < w; ++x) {
                if (a && a[x] < 255) {
                    out[x] = uint8_t(colours);
                } else if (src->PixelFormat() == px8p) {
                    out[x] = row[x];
                } else {
                    const uint32_t c = PackRGB({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
                    int i = quantizer->RGBToIndex(c);
                    if (i < 0 || i >= colours)
                        i = NearestPaletteIndex(table, colours, c);
                    out[x] = uint8_t(i);
                }
            }
        }
    }
    Progress.Step(30);
    if (Progress.Aborted())
        return;

    TMemoryStream m;
    bool error = false;
    AnsiString version = Params.GIFVersion.substr(0, 6);
    version.resize(6, ' ');
    SafeStreamWrite(&m, error, version.data(), 6);
    const int background = NearestPaletteIndex(table, colours, PackRGB(Params.GIFBackground));
    Put(m, error,
        {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), uint8_t(0x80 | ((bits - 1) << 4) | (bits - 1)),
         uint8_t(background), 0});
    for (int i = 0; i < (1 << bits); ++i)
        Put(m, error, {table[i].r, table[i].g, table[i].b});
    const int transparent = alpha ? colours : NearestPaletteIndex(table, colours, PackRGB(Params.GIFTranspColor));
    Put(m, error,
        {ExtensionIntroducer, GraphicControlLabel, 4, uint8_t((Params.GIFTransparent ? 1 : 0) | 0x08),
         uint8_t(Params.GIFDelayTime), uint8_t(Params.GIFDelayTime >> 8), uint8_t(transparent), 0});
    Put(m, error,
        {ImageSeparator, uint8_t(Params.GIFXPosition), uint8_t(Params.GIFXPosition >> 8), uint8_t(Params.GIFYPosition),
         uint8_t(Params.GIFYPosition >> 8), uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
         uint8_t(Params.GIFInterlaced ? 0x40 : 0)});
    Progress.Step(40);
    if (Progress.Aborted())
        return;
    auto encoder = Params.GIFLZWEncoder ? Params.GIFLZWEncoder : reinterpret_cast<TGIFLZWEncoder>(GIFEncodeProc);
    if (!encoder) {
        Progress.Abort();
        return;
    }
    encoder(m, h, w, Params.GIFInterlaced, indices.data(), bits);
    Put(m, error, {ExtensionIntroducer, CommentLabel});
    for (const AnsiString &line : Params.GIFComments)
        for (size_t at = 0; at < line.size(); at += 255) {
            const size_t n = std::min<size_t>(255, line.size() - at);
            Put(m, error, {uint8_t(n)});
            SafeStreamWrite(&m, error, line.data() + at, int64_t(n));
        }
    Put(m, error, {0, Trailer});
    SafeStreamWrite(&Stream, error, m.Memory(), m.Size());
    if (error)
        Progress.Abort();
    else
        Progress.Step(30);
}

namespace {
// Copies the blocks of a GIF file into Out without frame Drop; the frames copied, -1 for no GIF.
int CopyGIFFrames(const std::vector<uint8_t> &data, int Drop, TByteWriter &out) {
    if (data.size() < 13 || std::memcmp(data.data(), "GIF", 3) != 0)
        return -1;
    TByteReader r(data);
    out.Put(data.data(), 13);
    std::memcpy(&out.Bytes[3], "89a", 3);
    r.Skip(13);
    if (data[10] & 0x80) {
        const size_t n = std::min<size_t>(3u << ((data[10] & 7) + 1), r.Left());
        out.Put(data.data() + 13, n);
        r.Skip(n);
    }
    int counter = 0, copied = 0;
    auto copyBlocks = [&](bool Keep) {
        bool complete = true;
        while (true) {
            if (r.AtEnd()) {
                complete = false;
                break;
            }
            const uint8_t n = r.U8();
            const size_t have = std::min<size_t>(n, r.Left());
            if (Keep) {
                out.U8(n);
                out.Put(data.data() + r.Pos(), have);
            }
            r.Skip(n);
            if (n == 0)
                break;
            if (have < n) {
                complete = false;
                break;
            }
        }
        return complete;
    };
    while (!r.AtEnd()) {
        const uint8_t b = r.U8();
        if (b == Trailer)
            break;
        if (b == ExtensionIntroducer) {
            const uint8_t label = r.U8();
            const bool keep = !(label == GraphicControlLabel && counter == Drop);
            if (keep) {
                out.U8(ExtensionIntroducer);
                out.U8(label);
            }
            if (!copyBlocks(keep))
                break;
        } else if (b == ImageSeparator) {
            const bool keep = counter != Drop;
            uint8_t d[9] = {};
            r.Read(d, 9);
            const size_t table = (d[8] & 0x80) ? 3u << ((d[8] & 7) + 1) : 0;
            if (keep) {
                out.U8(ImageSeparator);
                out.Put(d, 9);
                out.Put(data.data() + std::min(r.Pos(), data.size()), std::min(table, r.Left()));
            }
            r.Skip(table);
            const uint8_t size = r.U8();
            if (keep)
                out.U8(size);
            ++counter;
            if (keep)
                ++copied;
            if (!copyBlocks(keep))
                break;
        }
    }
    out.U8(Trailer);
    return copied;
}
} // namespace

int ScanGIFFrames(const AnsiString &FileName, int Drop, bool WriteBack) {
    std::vector<uint8_t> data;
    {
        TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
        data = ReadRest(f);
    }
    TByteWriter out;
    const int copied = CopyGIFFrames(data, Drop, out);
    if (copied < 0)
        return 0;
    if (WriteBack) {
        TSafeSaveFile file(FileName);
        file.Stream().WriteBuffer(out.Bytes.data(), int64_t(out.Bytes.size()));
        file.Commit();
    }
    return copied;
}

int CountGIFFrames(TStream &Stream) {
    const int64_t start = Stream.Position();
    TByteWriter unused;
    const int frames = CopyGIFFrames(ReadRest(Stream), -1, unused);
    Stream.SetPosition(start);
    return frames < 0 ? 0 : frames;
}

void WriteGIFFile(const AnsiString &FileName, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    TSafeSaveFile file(FileName);
    WriteGIFStream(file.Stream(), Bitmap, Params, Progress);
    if (!Progress.Aborted())
        file.Commit();
}
