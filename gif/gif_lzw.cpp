// LZW decoding and encoding of frame pixels (GIF89a, appendix F: variable-length codes, least
// significant bit first, in data sub-blocks of at most 255 bytes).
//
// The decoder hands out one pixel at a time from a stack; strings are produced backwards through the
// prefix/suffix tables. Outside data cannot make it index outside them: a code above the next free
// code, or a minimum code size outside 1..11, is corrupt data that ends the frame with a warning (the
// rest keeps the fill value), and every push onto the stack is bounded.
#include "gif/gif_lzw.h"

#include "gif/gif_common.h"
#include "gif/gif_extensions.h"
#include "gif/gif_picture.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int MaxCodes = 4096;
// A string is at most as long as the table; a code can push one more pixel (code == free).
constexpr int StackSize = 8192;

class TLZWDecoder {
  public:
    TLZWDecoder(TStream *Stream, TWarnSink Warn, void *Context) : FStream(Stream), FWarn(Warn), FContext(Context) {}

    bool Start() {
        const int m = ReadByteFromStream(FStream);
        if (m < 0)
            return false;
        if (m < 1 || m > 11) {
            Corrupt("Invalid LZW minimum code size");
            return false;
        }
        FMinSize = m;
        FClear = 1 << m;
        FEnd = FClear + 1;
        ResetTable();
        return true;
    }

    // Decodes into Out until it holds Total pixels, the data ends or turns out corrupt; returns the
    // number of pixels written. Each code's string is written straight into place, back to front,
    // as its length is known from the table; only a string that runs past the end goes through the
    // stack, and only its head is kept.
    int64_t DecodeInto(uint8_t *Out, int64_t Total) {
        int64_t pos = 0;
        while (pos < Total) {
            int code = ReadCode();
            if (code < 0)
                break;
            while (code == FClear) {
                ResetTable();
                code = ReadCode();
                if (code < 0)
                    return pos;
            }
            if (code == FEnd) {
                SkipRest();
                break;
            }
            if (FAfterClear) {
                // The first code after a clear must be a plain pixel value.
                if (code > FClear) {
                    Corrupt("Invalid LZW code");
                    break;
                }
                FAfterClear = false;
                FFirst = FOld = code;
                Out[pos++] = uint8_t(code);
                // The writer made its first entry with this code: with a minimum code size of 1
                // the next free code is already at the limit, and the next code is a bit wider.
                GrowIfFull();
                continue;
            }
            if (code > FFree) {
                Corrupt("Invalid LZW code");
                break;
            }
            const int incoming = code;
            const int len = code == FFree ? FLength[size_t(FOld)] + 1 : FLength[size_t(code)];
            const bool fits = pos + len <= Total;
            uint8_t *const end = fits ? Out + pos + len : FStack.data() + len;
            uint8_t *p = end;
            if (code == FFree) {
                *--p = uint8_t(FFirst);
                code = FOld;
            }
            while (code > FClear && p > end - len) {
                *--p = FSuffix[size_t(code)];
                code = FPrefix[size_t(code)];
            }
            if (code > FClear || p != end - len + 1) {
                Corrupt("Invalid LZW code"); // the table disagrees with itself
                break;
            }
            FFirst = FSuffix[size_t(code)];
            *--p = uint8_t(FFirst);
            if (FFree < MaxCodes) {
                FPrefix[size_t(FFree)] = uint16_t(FOld);
                FSuffix[size_t(FFree)] = uint8_t(FFirst);
                FLength[size_t(FFree)] = uint16_t(FLength[size_t(FOld)] + 1);
                ++FFree;
                GrowIfFull();
            }
            FOld = incoming;
            if (!fits) {
                std::copy(p, p + (Total - pos), Out + pos);
                return Total;
            }
            pos += len;
        }
        return pos;
    }

    // Leaves the stream after the zero-length sub-block whatever state decoding ended in.
    void SkipRest() {
        if (FEndOfData)
            return;
        // The current sub-block has been read whole; the ones after it are skipped.
        FBlockPos = FBlockLen;
        for (int n = ReadByteFromStream(FStream); n > 0; n = ReadByteFromStream(FStream)) {
            const int64_t left = FStream->Size() - FStream->Position();
            FStream->Seek(std::min<int64_t>(n, left), soCurrent);
        }
        FEndOfData = true;
    }

    bool IsCorrupt() const { return FCorrupt; }

  private:
    TStream *FStream;
    TWarnSink FWarn;
    void *FContext;
    int FMinSize = 0, FCodeSize = 0, FClear = 0, FEnd = 0, FLimit = 0, FFree = 0;
    int FFirst = 0, FOld = -1;
    bool FFirstCall = true, FEndOfData = false, FCorrupt = false, FAfterClear = true;
    std::array<uint16_t, MaxCodes> FPrefix{};
    std::array<uint8_t, MaxCodes> FSuffix{};
    std::array<uint16_t, MaxCodes> FLength{}; // characters in each code's string
    std::array<uint8_t, StackSize> FStack{};
    uint64_t FBits = 0;
    int FBitCount = 0;
    std::array<uint8_t, 255> FBlock{};
    int FBlockLen = 0, FBlockPos = 0;

    void Warn(const char *Message) {
        if (FWarn)
            FWarn(FContext, Message);
    }

    int Corrupt(const char *Message) {
        FCorrupt = true;
        Warn(Message);
        return -1;
    }

    void GrowIfFull() {
        if (FFree >= FLimit && FLimit < MaxCodes) {
            FLimit *= 2;
            ++FCodeSize;
        }
    }

    void ResetTable() {
        for (int i = 0; i < FClear; ++i) {
            FPrefix[size_t(i)] = 0;
            FSuffix[size_t(i)] = uint8_t(i);
            FLength[size_t(i)] = 1;
        }
        FCodeSize = FMinSize + 1;
        FLimit = 2 * FClear;
        FFree = FClear + 2;
        FAfterClear = true;
    }

    // Loads the next sub-block; false at its end (zero-length block or end of stream).
    bool NextBlock() {
        const int n = ReadByteFromStream(FStream);
        if (n <= 0) {
            FEndOfData = true;
            return false;
        }
        int got = int(FStream->Read(FBlock.data(), n));
        if (got < n) {
            Warn("Premature end of data");
            FEndOfData = true; // nothing follows a cut-off block
        }
        FBlockLen = got;
        FBlockPos = 0;
        return got > 0;
    }

    int ReadCode() {
        if (FFirstCall) {
            FFirstCall = false;
            return FClear;
        }
        while (FBitCount < FCodeSize) {
            if (FBlockPos >= FBlockLen) {
                if (FEndOfData || !NextBlock()) {
                    if (FBitCount == 0)
                        Warn("Decoder bit buffer under-run");
                    return -1;
                }
            }
            FBits |= uint64_t(FBlock[size_t(FBlockPos++)]) << FBitCount;
            FBitCount += 8;
        }
        const int code = int(FBits & ((1u << FCodeSize) - 1));
        FBits >>= FCodeSize;
        FBitCount -= FCodeSize;
        return code;
    }
};

} // namespace

TLZWDecodeResult DecodeLZW(TStream *Stream, uint8_t *Pixels, int Width, int Height, bool Interlaced, TWarnSink Warn,
                           void *Context) {
    TLZWDecodeResult result;
    auto decoder = std::make_unique<TLZWDecoder>(Stream, Warn, Context);
    if (!decoder->Start()) {
        result.Corrupt = decoder->IsCorrupt();
        if (result.Corrupt)
            decoder->SkipRest();
        return result;
    }
    const int64_t total = int64_t(Width) * Height;
    if (!Interlaced) {
        decoder->DecodeInto(Pixels, total);
    } else {
        // Decoded in stream order, then each row goes to its place in the four passes; rows the
        // data never reached keep the fill value.
        std::vector<uint8_t> linear(static_cast<size_t>(total));
        int64_t got = decoder->DecodeInto(linear.data(), total);
        static constexpr int passStart[4] = {0, 4, 2, 1};
        static constexpr int passStep[4] = {8, 8, 4, 2};
        const uint8_t *in = linear.data();
        for (int pass = 0; pass < 4 && got > 0; ++pass)
            for (int row = passStart[pass]; row < Height && got > 0; row += passStep[pass]) {
                const int64_t n = std::min<int64_t>(Width, got);
                std::copy(in, in + n, Pixels + size_t(row) * size_t(Width));
                in += n;
                got -= n;
            }
    }
    decoder->SkipRest();
    result.Corrupt = decoder->IsCorrupt();
    return result;
}

namespace {
void FrameWarn(void *Context, const char *Message) { static_cast<TGIFSubImage *>(Context)->Warn(1, Message); }
} // namespace

void TGIFSubImage::DecodePixels(TStream *Stream) {
    // One pass over the new frame: allocated with its fill value rather than zeroed, then filled.
    NewImage(uint8_t(FTransparent && FGCE ? TransparentIndex() : 0));
    DecodeLZW(Stream, FPixels.data(), Width(), Height(), Interlaced(), FrameWarn, this);
}

void TGIFSubImage::EncodePixels(TStream *Stream) {
    int bits, bound;
    if (FColorMap.Count() > 0) {
        bits = FColorMap.BitsPerPixel();
        bound = FColorMap.Count();
    } else {
        bits = FImage ? FImage->BitsPerPixel() : 8;
        bound = 1 << bits;
    }
    std::unique_ptr<TGIFEncoder> encoder;
    if (FImage && FImage->EncoderKind() == ekRunLength)
        encoder = std::make_unique<TRLEEncoder>();
    else
        encoder = std::make_unique<TLZWEncoder>();
    NeedImage();
    encoder->EncodeImage(Stream, bits, Width(), Height(), Interlaced(), FPixels.data(), bound);
}

// --- string table ----------------------------------------------------------------------------------

void THashTable::Clear() { std::fill(FTable.begin(), FTable.end(), 0xFFFFFFFFu); }

namespace {
constexpr uint32_t FreeMark = 0xFFFFF000u;
int HashOf(uint32_t Key) { return int((Key ^ (Key >> 4)) % 8009); }
} // namespace

void THashTable::Insert(uint32_t Key, int Code) {
    int h = HashOf(Key);
    const int step = h == 0 ? 1 : Size - h;
    while ((FTable[size_t(h)] & FreeMark) != FreeMark) {
        h -= step;
        if (h < 0)
            h += Size;
    }
    FTable[size_t(h)] = (Key << 12) | uint32_t(Code & 0xFFF);
}

int THashTable::Lookup(uint32_t Key) const {
    int h = HashOf(Key);
    const int step = h == 0 ? 1 : Size - h;
    const uint32_t want = Key << 12;
    for (;;) {
        const uint32_t e = FTable[size_t(h)];
        if ((e & FreeMark) == FreeMark)
            return -1;
        if ((e & FreeMark) == want)
            return int(e & 0xFFF);
        h -= step;
        if (h < 0)
            h += Size;
    }
}

// --- encoders -------------------------------------------------------------------------------------

TGIFEncoder::~TGIFEncoder() = default;

void TGIFEncoder::EncodeImage(TStream *Stream, int BitsPerPixel, int Width, int Height, bool Interlaced,
                              const uint8_t *Pixels, int MaxColor) {
    FStream = Stream;
    FWidth = Width;
    FHeight = Height;
    FInterlaced = Interlaced;
    FPixels = Pixels;
    FMaxColor = MaxColor;
    FInitCodeSize = std::max(2, BitsPerPixel);
    WriteByteToStream(Stream, uint8_t(FInitCodeSize));
    FInitBits = FInitCodeSize + 1;
    FBitsPerCode = FInitBits;
    FMaxCode = (1 << FBitsPerCode) - 1;
    FClearCode = 1 << FInitCodeSize;
    FEOFCode = FClearCode + 1;
    FBaseCode = FClearCode + 2;
    FBucket = 0;
    FBucketBits = 0;
    FRest = Interlaced ? Width : int64_t(Width) * Height;
    FRow = 0;
    FPass = 0;
    FPixel = Pixels;
    FWriter = std::make_unique<TGIFWriter>(Stream);
    if (Pixels && Width > 0 && Height > 0)
        EncodeAll();
    EmitCode(FEOFCode);
    FWriter->FlushBlock();
    FWriter.reset();
    WriteByteToStream(Stream, 0);
}

void TGIFEncoder::EmitCode(int Code) {
    if (FBucketBits == 0)
        FBucket = uint32_t(Code);
    else
        FBucket = (uint32_t(Code) << FBucketBits) | (FBucket & ((1u << FBucketBits) - 1));
    FBucketBits += FBitsPerCode;
    while (FBucketBits > 7) {
        FWriter->WriteByte(uint8_t(FBucket));
        FBucket >>= 8;
        FBucketBits -= 8;
    }
    if (Code == FEOFCode && FBucketBits > 0) {
        FWriter->WriteByte(uint8_t(FBucket & ((1u << FBucketBits) - 1)));
        FBucket = 0;
        FBucketBits = 0;
    }
}

void TGIFEncoder::ResetCodes() {
    FClearFlag = true;
    EmitCode(FClearCode);
}

bool TGIFEncoder::BumpPixel() {
    if (--FRest >= 1) {
        ++FPixel;
        return true;
    }
    if (!FInterlaced)
        return false;
    FRest = FWidth;
    static constexpr int step[4] = {8, 8, 4, 2};
    static constexpr int nextStart[4] = {4, 2, 1, -1};
    FRow += step[FPass];
    while (FRow >= FHeight) {
        if (FPass == 3)
            return false;
        FRow = nextStart[FPass];
        ++FPass;
    }
    FPixel = FPixels + size_t(FRow) * size_t(FWidth);
    return true;
}

int TGIFEncoder::NextPixelChecked() {
    const int c = *FPixel;
    if (c >= FMaxColor)
        RaiseGIFError("Color not in color table");
    return c;
}

void TLZWEncoder::EmitCode(int Code) {
    TGIFEncoder::EmitCode(Code);
    if (FFreeCode > FMaxCode || FClearFlag) {
        if (FClearFlag) {
            FBitsPerCode = FInitBits;
            FMaxCode = (1 << FBitsPerCode) - 1;
            FClearFlag = false;
        } else {
            ++FBitsPerCode;
            FMaxCode = FBitsPerCode >= 12 ? 4096 : (1 << FBitsPerCode) - 1;
        }
    }
}

void TLZWEncoder::ResetCodes() {
    TGIFEncoder::ResetCodes();
    FTable->Clear();
    FFreeCode = FClearCode + 2;
}

void TLZWEncoder::EncodeAll() {
    FTable = std::make_unique<THashTable>();
    FFreeCode = FClearCode + 2;
    ResetCodes();
    int prefix = NextPixelChecked();
    while (BumpPixel()) {
        const int c = NextPixelChecked();
        const uint32_t key = (uint32_t(prefix) << 8) | uint32_t(c);
        const int code = FTable->Lookup(key);
        if (code >= 0) {
            prefix = code;
            continue;
        }
        EmitCode(prefix);
        prefix = c;
        if (FFreeCode > 4094) {
            ResetCodes();
        } else {
            FTable->Insert(key, FFreeCode);
            ++FFreeCode;
        }
    }
    EmitCode(prefix);
    FTable.reset();
}

int64_t TriangleCost(int64_t N, int64_t Budget) {
    int64_t cost = 0;
    const int64_t per = Budget * (Budget + 1) / 2;
    while (N >= per && per > 0) {
        cost += Budget;
        N -= per;
    }
    if (N > 0) {
        int64_t k = int64_t(std::sqrt(double(2 * N)));
        while (k * (k + 1) < 2 * N)
            ++k;
        while (k > 1 && (k - 1) * k >= 2 * N)
            --k;
        cost += k;
    }
    return cost;
}

void TRLEEncoder::ResetCodes() {
    FOutBump = FOutBumpInit;
    FOutClear = FOutClearInit;
    FOutCount = 0;
    FTableMax = 0;
    TGIFEncoder::ResetCodes();
    FBitsPerCode = FInitBits;
}

void TRLEEncoder::Output(int Code) {
    FClearFlag = false;
    EmitCode(Code);
    ++FOutCount;
    if (FOutCount == FOutBump) {
        FOutBump += 1 << FBitsPerCode;
        ++FBitsPerCode;
    }
    if (FOutCount == FOutClear)
        ResetCodes();
}

void TRLEEncoder::RestoreClearPoint() {
    FOutClear = FOutClearInit;
    if (FOutCount >= FOutClear)
        ResetCodes();
}

void TRLEEncoder::FlushFromClear(int N) {
    FOutClear = FMaxOCodes;
    FTablePixel = FPixelValue;
    int s = 1;
    while (N > 0) {
        if (s == 1) {
            FTableMax = 1;
            Output(FPixelValue);
            --N;
        } else if (N >= s) {
            FTableMax = s;
            Output(FBaseCode + s - 2);
            N -= s;
        } else if (N == 1) {
            ++FTableMax;
            Output(FPixelValue);
            N = 0;
        } else {
            ++FTableMax;
            Output(FBaseCode + N - 2);
            N = 0;
        }
        s = FOutCount == 0 ? 1 : s + 1;
    }
    RestoreClearPoint();
}

void TRLEEncoder::FlushClearOrRepeat(int N) {
    if (1 + TriangleCost(N, FMaxOCodes) < N) {
        ResetCodes();
        FlushFromClear(N);
    } else {
        for (int i = 0; i < N; ++i)
            Output(FPixelValue);
    }
}

void TRLEEncoder::FlushWithTable(int N) {
    int64_t repeats = N / FTableMax;
    int64_t left = N % FTableMax;
    int64_t extra = left > 0 ? 1 : 0;
    if (FOutCount + repeats + extra > FMaxOCodes) {
        repeats = FMaxOCodes - FOutCount;
        left = N - repeats * FTableMax;
        extra = 1 + TriangleCost(left, FMaxOCodes);
    }
    if (1 + TriangleCost(N, FMaxOCodes) < repeats + extra) {
        ResetCodes();
        FlushFromClear(N);
        return;
    }
    FOutClear = FMaxOCodes;
    const int code = FBaseCode + FTableMax - 2;
    for (int64_t i = 0; i < repeats; ++i)
        Output(code);
    if (left > 0) {
        if (FClearFlag)
            FlushFromClear(int(left));
        else if (left == 1)
            Output(FPixelValue);
        else
            Output(FBaseCode + int(left) - 2);
    }
    RestoreClearPoint();
}

void TRLEEncoder::Flush(int N) {
    if (N == 1)
        Output(FPixelValue);
    else if (FClearFlag)
        FlushFromClear(N);
    else if (FTableMax > 1 && FTablePixel == FPixelValue)
        FlushWithTable(N);
    else
        FlushClearOrRepeat(N);
}

void TRLEEncoder::EncodeAll() {
    FOutBumpInit = FClearCode - 1;
    FOutClearInit = FInitCodeSize <= 3 ? 9 : FClearCode - 2;
    FMaxOCodes = 4095 - FBaseCode;
    FTablePixel = -1;
    ResetCodes();
    FPixelValue = -1;
    int count = 0;
    for (;;) {
        const int c = NextPixelChecked();
        if (count > 0 && c != FPixelValue) {
            Flush(count);
            count = 0;
        }
        if (c == FPixelValue) {
            ++count;
        } else {
            FPixelValue = c;
            count = 1;
        }
        if (!BumpPixel())
            break;
    }
    if (count > 0)
        Flush(count);
}
