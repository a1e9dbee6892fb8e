#include "image/formats/avi_reader.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/pixel_helpers.h"
#include "image/formats/io_params.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/progress.h"
#include "image/formats/video_decoder.h"
#include "platform/core/byte_io.h"
#include "platform/graphics/dib_compression.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

bool Is(const uint8_t *p, const char *FourCC) { return std::memcmp(p, FourCC, 4) == 0; }

// Pixels one byte of a Motion-JPEG frame can stand for at most: far above what real encoders reach.
constexpr int64_t MaxJPEGPixelsPerByte = 1024;
// Lists nest only a few levels in real files (movi, rec); deeper ones are not followed.
constexpr int MaxListDepth = 4;

bool IsMJPEGCompression(uint32_t c) {
    static const char *const tags[] = {"MJPG", "mjpg", "AVRn", "dmb1"};
    for (const char *t : tags)
        if (c == Le32At({reinterpret_cast<const uint8_t *>(t), 4}, 0))
            return true;
    return false;
}

} // namespace

TPxAVIReader::TPxAVIReader(const AnsiString &FileName)
    : FOwned(std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite)), FStream(FOwned.get()) {
    Parse();
}

TPxAVIReader::TPxAVIReader(TStream &Stream) : FStream(&Stream) { Parse(); }

TPxAVIReader::~TPxAVIReader() = default;

int TPxAVIReader::FrameDelay() const {
    if (FRate == 0 || FScale == 0)
        return 0;
    return int(1.0 / (double(FRate) / double(FScale)) * 1000);
}

void TPxAVIReader::Parse() {
    FFileSize = FStream->Size();
    auto readAt = [&](int64_t Pos, void *Buf, int64_t N) {
        if (Pos < 0 || N < 0 || Pos + N > FFileSize)
            throw EPxAVIError("The AVI file is cut short");
        FStream->SetPosition(Pos);
        if (FStream->Read(Buf, N) != N)
            throw EPxAVIError("The AVI file is cut short");
    };
    // Calls Fn(id, data position, data size, list type) for every chunk in [Pos, End); the list type
    // is the 4 bytes after a "LIST" id (zeros otherwise). A chunk that runs past End is a cut file.
    using TChunkFn = std::function<void(const uint8_t *, int64_t, uint32_t, const uint8_t *)>;
    auto walk = [&](int64_t Pos, int64_t End, const TChunkFn &Fn) {
        for (int64_t p = Pos; p + 8 <= End;) {
            uint8_t ck[12] = {};
            readAt(p, ck, 8);
            const uint32_t size = Le32At(ck, 4);
            const int64_t data = p + 8;
            if (data + size > End)
                throw EPxAVIError("The AVI file is cut short");
            if (Is(ck, "LIST") && size >= 4)
                readAt(data, ck + 8, 4);
            Fn(ck, data, size, ck + 8);
            p = data + size + (size & 1);
        }
    };
    uint8_t head[12];
    if (FFileSize < 12)
        throw EPxAVIError("Not an AVI file");
    readAt(0, head, 12);
    if (!Is(head, "RIFF") || !Is(head + 8, "AVI "))
        throw EPxAVIError("Not an AVI file");

    int streamCounter = 0;
    uint8_t videoTag[2] = {0, 0};
    bool haveFormat = false;

    // Stream headers: the first video stream's rate, scale and bitmap format.
    auto streamList = [&](int64_t Pos, int64_t End) {
        const int index = streamCounter++;
        bool video = false;
        walk(Pos, End, [&](const uint8_t *id, int64_t data, uint32_t size, const uint8_t *) {
            if (Is(id, "strh") && size >= 36 && FVideoIndex < 0) {
                uint8_t h[36];
                readAt(data, h, 36);
                if (Is(h, "vids")) {
                    video = true;
                    FVideoIndex = index;
                    FScale = Le32At(h, 20);
                    FRate = Le32At(h, 24);
                }
            } else if (Is(id, "strf") && video && !haveFormat && size >= 40) {
                uint8_t b[40];
                readAt(data, b, 40);
                const uint32_t headerSize = Le32At(b, 0);
                const auto w = int32_t(Le32At(b, 4)), h = int32_t(Le32At(b, 8));
                FBitCount = Le16At(b, 14);
                FCompression = Le32At(b, 16);
                uint32_t colours = Le32At(b, 32);
                FTopDown = h < 0;
                FWidth = w;
                FHeight = h == INT32_MIN ? 0 : std::abs(h);
                FMJPEG = IsMJPEGCompression(FCompression);
                FPalette.assign(1024, 0);
                if (FBitCount <= 8 && !FMJPEG) {
                    if (colours == 0 || colours > (1u << FBitCount))
                        colours = 1u << FBitCount;
                    const int64_t at = data + std::max<uint32_t>(headerSize, 40);
                    const int64_t bytes = std::min<int64_t>(int64_t(colours) * 4, data + size - at);
                    if (bytes > 0)
                        readAt(at, FPalette.data(), bytes);
                }
                haveFormat = true;
            }
        });
    };

    // Frames: chunks "NNdb" / "NNdc" of the video stream inside a movi list (and its "rec " lists).
    std::function<void(int64_t, int64_t, int)> moviList = [&](int64_t Pos, int64_t End, int Depth) {
        walk(Pos, End, [&](const uint8_t *id, int64_t data, uint32_t size, const uint8_t *) {
            if (Is(id, "LIST") && Depth < MaxListDepth && size >= 4) {
                moviList(data + 4, data + size, Depth + 1);
            } else if (id[0] == videoTag[0] && id[1] == videoTag[1] && id[2] == 'd' && (id[3] == 'b' || id[3] == 'c')) {
                if (int64_t(FFrames.size()) >= MaxAVIFrames)
                    throw EPxAVIError("The AVI file has too many frames");
                FFrames.push_back({data, size});
            } else if (id[0] == videoTag[0] && id[1] == videoTag[1] && id[2] == 'p' && id[3] == 'c') {
                if (int64_t(FPaletteChanges.size()) >= MaxAVIFrames)
                    throw EPxAVIError("The AVI file has too many palette changes");
                FPaletteChanges.push_back({uint32_t(FFrames.size()), data, size});
            }
        });
    };

    // Top level: the "RIFF AVI " segment and any "RIFF AVIX" segments after it.
    for (int64_t seg = 0; seg + 12 <= FFileSize;) {
        uint8_t rh[12];
        readAt(seg, rh, 12);
        if (!Is(rh, "RIFF"))
            break;
        const int64_t end = seg + 8 + int64_t(Le32At(rh, 4));
        if (end > FFileSize)
            throw EPxAVIError("The AVI file is cut short");
        walk(seg + 12, end, [&](const uint8_t *id, int64_t data, uint32_t size, const uint8_t *list) {
            if (!Is(id, "LIST") || size < 4)
                return;
            if (Is(list, "hdrl")) {
                walk(data + 4, data + size,
                     [&](const uint8_t *sid, int64_t sdata, uint32_t ssize, const uint8_t *slist) {
                         if (Is(sid, "LIST") && Is(slist, "strl"))
                             streamList(sdata + 4, sdata + ssize);
                     });
                if (FVideoIndex < 0 || !haveFormat)
                    throw EPxAVIError("The AVI file has no video stream");
                videoTag[0] = uint8_t('0' + FVideoIndex / 10 % 10);
                videoTag[1] = uint8_t('0' + FVideoIndex % 10);
            } else if (Is(list, "movi") && FVideoIndex >= 0) {
                moviList(data + 4, data + size, 0);
            }
        });
        seg = end + ((end - seg) & 1);
    }
    if (FVideoIndex < 0 || !haveFormat)
        throw EPxAVIError("The AVI file has no video stream");
    if (FWidth <= 0 || FHeight <= 0)
        throw EPxAVIError("The AVI video has no picture size");
    pximage::CheckImageSize(FWidth, FHeight, 24);
    const bool rawKnown = FCompression == BiRGB && (FBitCount == 1 || FBitCount == 4 || FBitCount == 8 ||
                                                    FBitCount == 16 || FBitCount == 24 || FBitCount == 32);
    if (!FMJPEG && !rawKnown) {
        FDecoder = TPxVideoDecoder::Create(FCompression, FWidth, FHeight, FBitCount);
        if (!FDecoder)
            throw EPxAVIError("The AVI video uses a compression that cannot be decoded");
        FDecoded = std::make_unique<TPxBitmap>();
    }
    if (FMJPEG)
        FBitCount = 24;
}

std::vector<uint8_t> TPxAVIReader::PaletteFor(uint32_t Index) {
    std::vector<uint8_t> palette = FPalette;
    for (const PaletteChange &c : FPaletteChanges) {
        if (c.Frame > Index)
            break;
        // First entry, entry count (0: 256), flags, then red, green, blue, flags per entry.
        uint8_t head[4];
        if (c.Size < 4 || c.Offset + c.Size > FFileSize)
            continue;
        FStream->SetPosition(c.Offset);
        if (FStream->Read(head, 4) != 4)
            continue;
        const unsigned first = head[0], count = head[1] ? head[1] : 256;
        const unsigned fit = std::min<unsigned>({count, 256 - first, (c.Size - 4) / 4});
        std::vector<uint8_t> entries(size_t(fit) * 4);
        if (FStream->Read(entries.data(), int64_t(entries.size())) != int64_t(entries.size()))
            continue;
        for (unsigned i = 0; i < fit; ++i) {
            uint8_t *q = &palette[size_t(first + i) * 4];
            q[0] = entries[i * 4 + 2], q[1] = entries[i * 4 + 1], q[2] = entries[i * 4];
        }
    }
    return palette;
}

bool TPxAVIReader::DecodeRaw(const std::vector<uint8_t> &Data, const std::vector<uint8_t> &Palette,
                             TPxBitmap &Bitmap) {
    const int64_t stride = pximage::RowBytes64(FWidth, FBitCount);
    if (stride * FHeight > int64_t(Data.size()))
        return false;
    const bool mono = FBitCount == 1;
    Bitmap.Allocate(FWidth, FHeight, mono ? px1g : px24RGB);
    for (int y = 0; y < FHeight; ++y) {
        const uint8_t *src = Data.data() + stride * (FTopDown ? y : FHeight - 1 - y);
        auto *dst = static_cast<uint8_t *>(Bitmap.ScanLine(y));
        if (mono) {
            std::memcpy(dst, src, size_t((FWidth + 7) / 8));
            continue;
        }
        for (int x = 0; x < FWidth; ++x) {
            uint8_t *o = dst + 3 * x;
            switch (FBitCount) {
            case 4:
            case 8: {
                const unsigned i = FBitCount == 8 ? src[x] : (x & 1 ? src[x / 2] & 15 : src[x / 2] >> 4);
                std::memcpy(o, &Palette[4 * i], 3);
                break;
            }
            case 16: {
                const unsigned v = Le16At({src, size_t(stride)}, 2 * size_t(x));
                o[0] = uint8_t((v & 31) << 3 | (v & 31) >> 2);
                o[1] = uint8_t((v >> 5 & 31) << 3 | (v >> 5 & 31) >> 2);
                o[2] = uint8_t((v >> 10 & 31) << 3 | (v >> 10 & 31) >> 2);
                break;
            }
            case 24:
                std::memcpy(o, src + 3 * x, 3);
                break;
            default: // 32
                std::memcpy(o, src + 4 * x, 3);
                break;
            }
        }
    }
    return true;
}

bool TPxAVIReader::ReadChunk(const Frame &F, std::vector<uint8_t> &Data) {
    if (F.Size == 0 || F.Offset + F.Size > FFileSize)
        return false;
    Data.resize(F.Size);
    FStream->SetPosition(F.Offset);
    return FStream->Read(Data.data(), F.Size) == int64_t(F.Size);
}

bool TPxAVIReader::ReadCompressedFrame(uint32_t Index, TPxBitmap &Bitmap) {
    // Frames build on the ones before: going back starts again at frame 0.
    if (FDecodedUpTo > int64_t(Index)) {
        FDecoder->Reset();
        FDecodedUpTo = -1;
    }
    std::vector<uint8_t> data;
    for (int64_t k = FDecodedUpTo + 1; k <= int64_t(Index); ++k) {
        const Frame &f = FFrames[size_t(k)];
        // An empty chunk repeats the frame before it.
        if (f.Size != 0 && (!ReadChunk(f, data) ||
                            !FDecoder->Decode(data, FPaletteChanges.empty() ? FPalette : PaletteFor(uint32_t(k)),
                                              *FDecoded))) {
            FDecoder->Reset();
            FDecodedUpTo = -1;
            return false;
        }
        FDecodedUpTo = k;
    }
    if (FDecoded->Width() <= 0 || FDecodedUpTo < 0)
        return false;
    Bitmap.Assign(FDecoded.get());
    return true;
}

bool TPxAVIReader::ReadFrame(uint32_t Index, TPxBitmap &Bitmap) {
    if (Index >= FFrames.size())
        return false;
    if (FDecoder)
        return ReadCompressedFrame(Index, Bitmap);
    // An empty chunk repeats the frame before it.
    int64_t i = Index;
    while (i > 0 && FFrames[size_t(i)].Size == 0)
        --i;
    std::vector<uint8_t> data;
    if (!ReadChunk(FFrames[size_t(i)], data))
        return false;
    TPxBitmap decoded;
    if (FMJPEG) {
        // A frame is a picture of the stream's size; its bytes bound how large a picture they can hold
        // (even an all-flat JPEG needs a few bits per 8 x 8 block).
        if (int64_t(FWidth) * FHeight > MaxJPEGPixelsPerByte * int64_t(data.size()))
            return false;
        TPxMemStream s(data.data(), int64_t(data.size()));
        TIOParamsVals params;
        std::atomic<bool> abort{false};
        TProgressRecord progress;
        progress.Aborting = &abort;
        ReadJPEGStream(s, nullptr, decoded, false, false, true, progress, params);
        if (abort || params.Width != FWidth || params.Height != FHeight)
            return false;
        s.SetPosition(0);
        ReadJPEGStream(s, nullptr, decoded, false, false, false, progress, params);
        if (abort || decoded.Width() <= 0)
            return false;
        if (decoded.PixelFormat() != px24RGB)
            decoded.ConvertTo(px24RGB);
    } else if (!DecodeRaw(data, FPaletteChanges.empty() ? FPalette : PaletteFor(Index), decoded)) {
        return false;
    }
    Bitmap.Assign(&decoded);
    return true;
}
