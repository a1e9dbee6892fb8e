// The decoders of the Unicode reader. All produce units of the Basic Multilingual Plane: what
// lies beyond it, or cannot be decoded, becomes U+FFFD, except where a rule below ends the input.

#include "webread/unicode/single_byte_codecs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace webread::unicode {

extern const char16_t Gb18030TwoByte[23940];
extern const std::uint16_t Gb18030FourByteRuns[][3];
extern const int Gb18030FourByteRunCount;

constexpr char16_t Replacement = 0xFFFD;

void SingleByteInit(TWrUnicodeReader *Reader, const char16_t *Table) {
    Reader->SetDecoderState(const_cast<char16_t *>(Table));
}

bool SingleByteRead(TWrUnicodeReader *Reader, char16_t &C) {
    std::uint8_t B;
    if (!Reader->ReadSourceByte(B))
        return false;
    C = static_cast<const char16_t *>(Reader->DecoderState())[B];
    return true;
}

namespace {

bool ReadLatin1(TWrUnicodeReader *R, char16_t &C) {
    std::uint8_t B;
    if (!R->ReadSourceByte(B))
        return false;
    C = B;
    return true;
}

bool ReadUsAscii(TWrUnicodeReader *R, char16_t &C) {
    std::uint8_t B;
    if (!R->ReadSourceByte(B))
        return false;
    C = B < 0x80 ? B : Replacement;
    return true;
}

bool ReadJisX0201(TWrUnicodeReader *R, char16_t &C) {
    std::uint8_t B;
    if (!R->ReadSourceByte(B))
        return false;
    if (B == 0x5C)
        C = 0x00A5;
    else if (B == 0x7E)
        C = 0x203E;
    else if (B >= 0xA1 && B <= 0xDF)
        C = static_cast<char16_t>(0xFF61 + (B - 0xA1));
    else if (B >= 0x80)
        C = Replacement;
    else
        C = B;
    return true;
}

bool ReadTis620(TWrUnicodeReader *R, char16_t &C) {
    std::uint8_t B;
    if (!R->ReadSourceByte(B))
        return false;
    if (B < 0x80)
        C = B;
    else if ((B >= 0xA1 && B <= 0xDA) || (B >= 0xDF && B <= 0xFB))
        C = static_cast<char16_t>(B + 0x0D60);
    else
        C = Replacement;
    return true;
}

bool ReadGb18030(TWrUnicodeReader *R, char16_t &C) {
    std::uint8_t B0, B1;
    if (!R->ReadSourceByte(B0))
        return false;
    if (B0 < 0x80) {
        C = B0;
        return true;
    }
    C = Replacement;
    if (B0 == 0x80 || B0 == 0xFF)
        return true;
    if (!R->ReadSourceByte(B1))
        return false;
    if ((B1 >= 0x40 && B1 <= 0x7E) || (B1 >= 0x80 && B1 <= 0xFE)) {
        C = Gb18030TwoByte[(B0 - 0x81) * 190 + (B1 - 0x40) - (B1 >= 0x80 ? 1 : 0)];
        return true;
    }
    if (B1 < 0x30 || B1 > 0x39) {
        if (B1 < 0x80)
            R->UnreadSourceByte(); // an ASCII byte after a bad lead is a character of its own
        return true;
    }
    std::uint8_t B2, B3;
    if (!R->ReadSourceByte(B2))
        return false;
    if (B2 < 0x81 || B2 > 0xFE) {
        if (B2 < 0x80)
            R->UnreadSourceByte();
        return true;
    }
    if (!R->ReadSourceByte(B3))
        return false;
    if (B3 < 0x30 || B3 > 0x39) {
        if (B3 < 0x80)
            R->UnreadSourceByte();
        return true;
    }
    const int Linear = (((B0 - 0x81) * 10 + (B1 - 0x30)) * 126 + (B2 - 0x81)) * 10 + (B3 - 0x30);
    const auto *Runs = Gb18030FourByteRuns;
    const auto *Run = std::upper_bound(Runs, Runs + Gb18030FourByteRunCount, Linear,
                                       [](int L, const std::uint16_t(&Entry)[3]) { return L < Entry[0]; });
    if (Run != Runs) {
        --Run;
        if (Linear < (*Run)[0] + (*Run)[2])
            C = static_cast<char16_t>((*Run)[1] + (Linear - (*Run)[0]));
    }
    return true;
}

bool IsContinuation(std::uint8_t B) { return (B & 0xC0) == 0x80; }

// A character past U+FFFF, which only a four-byte sequence gives, as its surrogate pair.
bool BeyondTheBasicPlane(int Length, std::uint32_t Code) { return Length == 4 && Code >= 0x10000 && Code <= 0x10FFFF; }
char16_t HighSurrogate(std::uint32_t Code) { return static_cast<char16_t>(0xD800 + ((Code - 0x10000) >> 10)); }
char16_t LowSurrogate(std::uint32_t Code) { return static_cast<char16_t>(0xDC00 + ((Code - 0x10000) & 0x3FF)); }

// One UTF-8 sequence. With Low, a character past U+FFFF gives its high surrogate in C and its low
// one in *Low; without, U+FFFD.
bool ReadUtf8Sequence(TWrUnicodeReader *R, char16_t &C, char16_t *Low) {
    std::uint8_t B0;
    if (!R->ReadSourceByte(B0))
        return false;
    if (B0 < 0x80) {
        C = B0;
        return true;
    }
    int Length;
    if (B0 >= 0xC0 && B0 <= 0xDF)
        Length = 2;
    else if (B0 >= 0xE0 && B0 <= 0xEF)
        Length = 3;
    else if (B0 >= 0xF0 && B0 <= 0xF7)
        Length = 4;
    else if (B0 >= 0xF8 && B0 <= 0xFB)
        Length = 5;
    else if (B0 >= 0xFC && B0 <= 0xFD)
        Length = 6;
    else {
        C = Replacement; // stray continuation byte, or 0xFE / 0xFF
        return true;
    }
    std::uint32_t Code = B0 & (0x7F >> Length);
    for (int I = 1; I < Length; ++I) {
        std::uint8_t B;
        if (!R->ReadSourceByte(B))
            return false; // cut off by the end of the input
        if (!IsContinuation(B)) {
            R->UnreadSourceByte();
            C = Replacement;
            return true;
        }
        Code = (Code << 6) | (B & 0x3F);
    }
    if (Low != nullptr && BeyondTheBasicPlane(Length, Code)) {
        C = HighSurrogate(Code);
        *Low = LowSurrogate(Code);
    } else if ((Length == 2 && Code < 0x80) || (Length == 3 && Code < 0x800) || Length > 3) {
        C = Replacement;
    } else {
        C = static_cast<char16_t>(Code);
    }
    return true;
}

bool ReadUtf8(TWrUnicodeReader *R, char16_t &C) { return ReadUtf8Sequence(R, C, nullptr); }

// The decoders that keep every character hand a surrogate pair out one half at a time: the half
// still to come.
struct TPendingUnit {
    char16_t Pending = 0;
    // A unit read ahead that is still to be decoded (UTF-16 after a lone high half).
    char16_t Carry = 0;
    bool Carried = false;
};

// A decoder's state of type T, made when a reader starts with it and freed when the reader ends.
template <class T> void InitState(TWrUnicodeReader *R) { R->SetDecoderState(new T); }
template <class T> void DoneState(TWrUnicodeReader *R) {
    std::unique_ptr<T> State(static_cast<T *>(R->DecoderState()));
    R->SetDecoderState(nullptr);
}

// UTF-8 that keeps every character: as ReadUtf8, but a character from U+10000 to U+10FFFF gives its
// surrogate pair, the low half on the next call.
bool ReadUtf8Pairs(TWrUnicodeReader *R, char16_t &C) {
    auto &S = *static_cast<TPendingUnit *>(R->DecoderState());
    if (S.Pending != 0) {
        C = S.Pending;
        S.Pending = 0;
        return true;
    }
    return ReadUtf8Sequence(R, C, &S.Pending);
}

// UTF-7 (RFC 2152).
struct TUtf7State {
    bool InBase64 = false;
    std::uint32_t Bits = 0;
    int BitCount = 0;
};

int Base64Value(std::uint8_t B) {
    if (B >= 'A' && B <= 'Z')
        return B - 'A';
    if (B >= 'a' && B <= 'z')
        return B - 'a' + 26;
    if (B >= '0' && B <= '9')
        return B - '0' + 52;
    if (B == '+')
        return 62;
    if (B == '/')
        return 63;
    return -1;
}

bool Utf7DirectAllowed(std::uint8_t B) {
    return !(B <= 0x08 || B == 0x0B || B == 0x0C || (B >= 0x0E && B <= 0x1F) || B == '\\' || B == '~' || B >= 0x7F);
}

bool ReadUtf7(TWrUnicodeReader *R, char16_t &C) {
    auto &S = *static_cast<TUtf7State *>(R->DecoderState());
    std::uint8_t B;
    for (;;) {
        if (!R->ReadSourceByte(B))
            return false;
        if (S.InBase64) {
            const int V = Base64Value(B);
            if (V >= 0) {
                S.Bits = (S.Bits << 6) | static_cast<std::uint32_t>(V);
                S.BitCount += 6;
                if (S.BitCount >= 16) {
                    S.BitCount -= 16;
                    C = static_cast<char16_t>(S.Bits >> S.BitCount);
                    S.Bits &= (1u << S.BitCount) - 1;
                    return true;
                }
                continue;
            }
            S.InBase64 = false;
            S.Bits = 0;
            S.BitCount = 0;
            if (B == '-')
                continue; // closes the run and is dropped
        }
        if (B == '+') {
            std::uint8_t Next;
            if (!R->ReadSourceByte(Next))
                return false;
            if (Next == '-') {
                C = u'+';
                return true;
            }
            S.InBase64 = true;
            R->UnreadSourceByte();
            continue;
        }
        C = Utf7DirectAllowed(B) ? B : Replacement;
        return true;
    }
}

template <bool BigEndian> bool ReadUnit16(TWrUnicodeReader *R, char16_t &C) {
    std::uint8_t B0, B1;
    if (!R->ReadSourceByte(B0) || !R->ReadSourceByte(B1))
        return false;
    C = BigEndian ? static_cast<char16_t>(B0 << 8 | B1) : static_cast<char16_t>(B1 << 8 | B0);
    return true;
}

template <bool BigEndian> bool ReadUtf16(TWrUnicodeReader *R, char16_t &C) {
    if (!ReadUnit16<BigEndian>(R, C))
        return false;
    if (C >= 0xDC00 && C <= 0xDFFF)
        return false; // a low surrogate first ends the input
    if (C >= 0xD800 && C <= 0xDBFF) {
        char16_t Low;
        if (!ReadUnit16<BigEndian>(R, Low))
            return false;
        C = Replacement; // a pair lies beyond the Basic Multilingual Plane
    }
    return true;
}

// UTF-16 that keeps every character: a high surrogate followed by a low one gives the pair, the low
// half on the next call; a high surrogate followed by anything else gives U+FFFD, and that unit is
// read as itself next. The rest as ReadUtf16.
template <bool BigEndian> bool ReadUtf16Pairs(TWrUnicodeReader *R, char16_t &C) {
    auto &S = *static_cast<TPendingUnit *>(R->DecoderState());
    if (S.Pending != 0) {
        C = S.Pending;
        S.Pending = 0;
        return true;
    }
    if (S.Carried) {
        C = S.Carry;
        S.Carried = false;
    } else if (!ReadUnit16<BigEndian>(R, C)) {
        return false;
    }
    if (C >= 0xDC00 && C <= 0xDFFF)
        return false; // a low surrogate first ends the input
    if (C >= 0xD800 && C <= 0xDBFF) {
        char16_t Next;
        if (!ReadUnit16<BigEndian>(R, Next))
            return false; // as does a high one at the end
        if (Next >= 0xDC00 && Next <= 0xDFFF) {
            S.Pending = Next;
        } else {
            C = Replacement;
            S.Carry = Next;
            S.Carried = true;
        }
    }
    return true;
}

template <bool BigEndian> bool ReadUcs2(TWrUnicodeReader *R, char16_t &C) {
    return ReadUnit16<BigEndian>(R, C) && !(C >= 0xD800 && C <= 0xDFFF);
}

template <bool BigEndian, bool RejectSurrogates> bool ReadUnit32(TWrUnicodeReader *R, char16_t &C) {
    std::uint8_t B[4];
    for (auto &Byte : B)
        if (!R->ReadSourceByte(Byte))
            return false;
    const std::uint32_t V = BigEndian ? (std::uint32_t(B[0]) << 24 | B[1] << 16 | B[2] << 8 | B[3])
                                      : (std::uint32_t(B[3]) << 24 | B[2] << 16 | B[1] << 8 | B[0]);
    if (V > 0xFFFF || (RejectSurrogates && V >= 0xD800 && V <= 0xDFFF))
        C = Replacement;
    else
        C = static_cast<char16_t>(V);
    return true;
}

// ReadUtf8 over [P, End), written at To on; returns where it stopped. A byte that breaks a sequence
// is not consumed (the reader puts it back), and a sequence cut off by End ends the input, exactly
// as there, when End is the input's end (Last); otherwise the cut sequence is left for the next
// part, so that decoding part by part gives the units of one pass.
// With Pairs, a character past U+FFFF gives its surrogate pair (as ReadUtf8Pairs).
const std::uint8_t *Utf8Part(const std::uint8_t *P, const std::uint8_t *End, char16_t *&To, bool Last, bool &Ended,
                             bool Pairs) {
    while (P < End) {
        // ASCII sixteen, then eight bytes at a time.
#ifdef __SSE2__
        while (End - P >= 16) {
            const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(P));
            if (_mm_movemask_epi8(Bytes) != 0)
                break;
            const __m128i Zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(To), _mm_unpacklo_epi8(Bytes, Zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(To + 8), _mm_unpackhi_epi8(Bytes, Zero));
            P += 16;
            To += 16;
        }
#endif
        while (End - P >= 8) {
            std::uint64_t Eight;
            std::memcpy(&Eight, P, 8);
            if (Eight & 0x8080808080808080u)
                break;
            for (int I = 0; I < 8; ++I)
                To[I] = P[I];
            P += 8;
            To += 8;
        }
        if (P == End)
            break;
        const std::uint8_t *Lead = P;
        std::uint8_t B0 = *P;
        if (B0 < 0x80) {
            *To++ = B0;
            ++P;
            continue;
        }
        ++P;
        int Length = B0 >= 0xC0 && B0 <= 0xDF   ? 2
                     : B0 >= 0xE0 && B0 <= 0xEF ? 3
                     : B0 >= 0xF0 && B0 <= 0xF7 ? 4
                     : B0 >= 0xF8 && B0 <= 0xFB ? 5
                     : B0 >= 0xFC && B0 <= 0xFD ? 6
                                                : 0;
        if (Length == 0) {
            *To++ = Replacement;
            continue;
        }
        std::uint32_t Code = B0 & (0x7F >> Length);
        bool Broken = false;
        for (int I = 1; I < Length; ++I) {
            if (P == End) {
                Ended = Last;
                return Lead;
            }
            if (!IsContinuation(*P)) {
                Broken = true;
                break;
            }
            Code = (Code << 6) | (*P++ & 0x3F);
        }
        if (!Broken && Pairs && BeyondTheBasicPlane(Length, Code)) {
            *To++ = HighSurrogate(Code);
            *To++ = LowSurrogate(Code);
        } else if (Broken || (Length == 2 && Code < 0x80) || (Length == 3 && Code < 0x800) || Length > 3) {
            *To++ = Replacement;
        } else {
            *To++ = static_cast<char16_t>(Code);
        }
    }
    return P;
}

} // namespace
} // namespace webread::unicode

using namespace webread::unicode;

TWrStepDecoder::TWrStepDecoder() = default;
TWrStepDecoder::~TWrStepDecoder() = default;

void TWrStepDecoder::Start(const TWrDecoder &Decoder, const void *Start, const void *End, WideString &Out,
                           std::size_t At) {
    FP = static_cast<const std::uint8_t *>(Start);
    FEnd = static_cast<const std::uint8_t *>(End);
    if (FP == nullptr || FEnd < FP)
        FEnd = FP;
    FOut = &Out;
    FAt = At;
    FTable = nullptr;
    FReader.reset();
    FUtf8 = Decoder.ReadChar == ReadUtf8 || Decoder.ReadChar == ReadUtf8Pairs;
    FUtf8Pairs = Decoder.ReadChar == ReadUtf8Pairs;
    if (!FUtf8) {
        FReader = std::make_unique<TWrUnicodeReader>();
        FReader->SetDecoder(Decoder);
        if (Decoder.ReadChar == SingleByteRead && FReader->DecoderState() != nullptr) {
            // Every byte is one unit from the code page's table, which Init gave the reader.
            FTable = static_cast<const char16_t *>(FReader->DecoderState());
            FReader.reset();
        } else {
            FReader->AttachSourceBuffer(FP, FEnd);
            Out.resize(At);
        }
    }
    // Never more units than bytes. Room for all of them is taken at once but filled part by part, so
    // that no part copies what the parts before wrote; Out's present length serves as far as it goes,
    // so that a buffer reused for page after page is not cleared each time.
    const std::size_t Most = At + static_cast<std::size_t>(FEnd - FP);
    if (Out.capacity() < Most) {
        Out.resize(std::min(Out.size(), At));
        Out.reserve(Most);
    }
    FDone = false;
}

bool TWrStepDecoder::Step(std::size_t MaxBytes) {
    if (FDone)
        return true;
    WideString &Out = *FOut;
    // A UTF-8 sequence is at most six bytes: a part leaves a cut one for the next, and still moves.
    MaxBytes = std::max<std::size_t>(MaxBytes, 64);
    if (FReader) {
        for (std::size_t I = 0; I < MaxBytes; ++I)
            if (!FReader->AdvanceChar()) {
                FReader.reset();
                FDone = true;
                return true;
            } else {
                Out.push_back(FReader->CurrentChar());
            }
        return false;
    }
    const bool Last = static_cast<std::size_t>(FEnd - FP) <= MaxBytes;
    const std::uint8_t *PartEnd = Last ? FEnd : FP + MaxBytes;
    if (Out.size() < FAt + static_cast<std::size_t>(PartEnd - FP))
        Out.resize(FAt + static_cast<std::size_t>(PartEnd - FP));
    char16_t *To = Out.data() + FAt;
    bool Ended = false;
    if (FUtf8) {
        FP = Utf8Part(FP, PartEnd, To, Last, Ended, FUtf8Pairs);
    } else {
        for (; FP < PartEnd; ++FP)
            *To++ = FTable[*FP];
    }
    FAt = static_cast<std::size_t>(To - Out.data());
    if (!Last && !Ended)
        return false;
    // Out ends right after the units.
    Out.resize(FAt);
    FDone = true;
    return true;
}

namespace {

// The units of [Start, End) written into Out from At on; Out ends right after them.
void DecodeAt(const TWrDecoder &Decoder, const void *Start, const void *End, WideString &Out, std::size_t At) {
    TWrStepDecoder Steps;
    Steps.Start(Decoder, Start, End, Out, At);
    Steps.Step(SIZE_MAX);
}

} // namespace

void DecodeBuffer(const TWrDecoder &Decoder, const void *Start, const void *End, WideString &Out) {
    DecodeAt(Decoder, Start, End, Out, Out.size());
}

void DecodeBufferInto(const TWrDecoder &Decoder, const void *Start, const void *End, WideString &Out) {
    DecodeAt(Decoder, Start, End, Out, 0);
}

const TWrDecoder DecodeLatin1 = {nullptr, ReadLatin1, nullptr};
const TWrDecoder DecodeUsAscii = {nullptr, ReadUsAscii, nullptr};
const TWrDecoder DecodeJisX0201 = {nullptr, ReadJisX0201, nullptr};
const TWrDecoder DecodeTis620 = {nullptr, ReadTis620, nullptr};
const TWrDecoder DecodeGb18030 = {nullptr, ReadGb18030, nullptr};
const TWrDecoder DecodeUtf8 = {nullptr, ReadUtf8, nullptr};
const TWrDecoder DecodeUtf8Pairs = {InitState<TPendingUnit>, ReadUtf8Pairs, DoneState<TPendingUnit>};
const TWrDecoder DecodeUtf7 = {InitState<TUtf7State>, ReadUtf7, DoneState<TUtf7State>};
const TWrDecoder DecodeUtf16BE = {nullptr, ReadUtf16<true>, nullptr};
const TWrDecoder DecodeUtf16LE = {nullptr, ReadUtf16<false>, nullptr};
const TWrDecoder DecodeUtf16BEPairs = {InitState<TPendingUnit>, ReadUtf16Pairs<true>, DoneState<TPendingUnit>};
const TWrDecoder DecodeUtf16LEPairs = {InitState<TPendingUnit>, ReadUtf16Pairs<false>, DoneState<TPendingUnit>};
const TWrDecoder DecodeUcs2BE = {nullptr, ReadUcs2<true>, nullptr};
const TWrDecoder DecodeUcs2LE = {nullptr, ReadUcs2<false>, nullptr};
const TWrDecoder DecodeUtf32BE = {nullptr, ReadUnit32<true, true>, nullptr};
const TWrDecoder DecodeUtf32LE = {nullptr, ReadUnit32<false, true>, nullptr};
const TWrDecoder DecodeUcs4BE = {nullptr, ReadUnit32<true, false>, nullptr};
const TWrDecoder DecodeUcs4LE = {nullptr, ReadUnit32<false, false>, nullptr};
