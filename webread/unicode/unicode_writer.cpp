#include "webread/unicode/unicode_reader.h"

#include "platform/core/files.h"
#include "platform/core/streams.h"

#include <algorithm>

namespace {

constexpr int StreamBufferSize = 4096;
// Code units WriteUtf8File converts at a time: large enough to make calls rare, small enough that the
// encoded block stays in cache.
constexpr std::size_t Utf8FileBlock = 64 * 1024;

bool WriteLatin1(TWrUnicodeWriter *W, char16_t C) {
    if (C > 0xFF)
        return false;
    W->PutByte(static_cast<std::uint8_t>(C));
    return true;
}

void PutUtf8(TWrUnicodeWriter *W, std::uint32_t Code) {
    if (Code < 0x80) {
        W->PutByte(static_cast<std::uint8_t>(Code));
    } else if (Code < 0x800) {
        W->PutByte(static_cast<std::uint8_t>(0xC0 | Code >> 6));
        W->PutByte(static_cast<std::uint8_t>(0x80 | (Code & 0x3F)));
    } else if (Code < 0x10000) {
        W->PutByte(static_cast<std::uint8_t>(0xE0 | Code >> 12));
        W->PutByte(static_cast<std::uint8_t>(0x80 | (Code >> 6 & 0x3F)));
        W->PutByte(static_cast<std::uint8_t>(0x80 | (Code & 0x3F)));
    } else {
        W->PutByte(static_cast<std::uint8_t>(0xF0 | Code >> 18));
        W->PutByte(static_cast<std::uint8_t>(0x80 | (Code >> 12 & 0x3F)));
        W->PutByte(static_cast<std::uint8_t>(0x80 | (Code >> 6 & 0x3F)));
        W->PutByte(static_cast<std::uint8_t>(0x80 | (Code & 0x3F)));
    }
}

// UTF-8 proper: a surrogate pair becomes one 4-byte sequence (the high half waits in the state
// word for its partner); a surrogate without its partner becomes U+FFFD. Encoding each half on
// its own would produce bytes that UTF-8 readers reject.
bool WriteUtf8(TWrUnicodeWriter *W, char16_t C) {
    const std::uint32_t Pending = W->EncoderState();
    if (Pending != 0) {
        W->SetEncoderState(0);
        if (C >= 0xDC00 && C <= 0xDFFF) {
            PutUtf8(W, 0x10000 + ((Pending - 0xD800) << 10) + (C - 0xDC00));
            return true;
        }
        PutUtf8(W, 0xFFFD);
    }
    if (C >= 0xD800 && C <= 0xDBFF)
        W->SetEncoderState(C);
    else if (C >= 0xDC00 && C <= 0xDFFF)
        PutUtf8(W, 0xFFFD);
    else
        PutUtf8(W, C);
    return true;
}

void FlushUtf8(TWrUnicodeWriter *W) {
    if (W->EncoderState() != 0) {
        W->SetEncoderState(0);
        PutUtf8(W, 0xFFFD);
    }
}

} // namespace

const TWrEncoder EncodeLatin1 = {nullptr, WriteLatin1, nullptr, nullptr};
const TWrEncoder EncodeUtf8 = {nullptr, WriteUtf8, FlushUtf8, nullptr};

TWrUnicodeWriter::TWrUnicodeWriter(TComponent *Owner) : TWrUnicodeBase(Owner), FEncoder(EncodeLatin1) {}

TWrUnicodeWriter::~TWrUnicodeWriter() {
    if (FStream != nullptr) {
        try {
            if (FEncoder.Flush != nullptr)
                FEncoder.Flush(this);
            WritePending();
        } catch (...) {
            // A destructor cannot report; callers that care call FlushOutput first.
        }
    }
    if (FEncoder.Done != nullptr)
        FEncoder.Done(this);
}

void TWrUnicodeWriter::WritePending() {
    const int Pending = FLength;
    FLength = 0;
    if (Pending > 0)
        FStream->WriteBuffer(FBuffer.data(), Pending);
}

void TWrUnicodeWriter::AttachOutputStream(TStream *Stream) {
    if (FStream != nullptr && FStream != Stream) {
        if (FEncoder.Flush != nullptr)
            FEncoder.Flush(this);
        WritePending();
    }
    FStream = Stream;
    FBuffer.resize(StreamBufferSize);
    FLength = 0;
}

void TWrUnicodeWriter::SetEncoder(const TWrEncoder &Encoder) {
    if (FEncoder.Flush != nullptr)
        FEncoder.Flush(this);
    if (FEncoder.Done != nullptr)
        FEncoder.Done(this);
    FEncoderState = 0;
    FEncoder = Encoder.WriteChar != nullptr ? Encoder : EncodeLatin1;
    if (FEncoder.Init != nullptr)
        FEncoder.Init(this);
}

void TWrUnicodeWriter::PutByte(std::uint8_t B) {
    if (FLength == static_cast<int>(FBuffer.size())) {
        if (FStream != nullptr) {
            WritePending();
        } else {
            const std::size_t Needed = static_cast<std::size_t>(FLength) + 1;
            FBuffer.resize((Needed + Needed / 4 + 4) / 4 * 4);
        }
    }
    FBuffer[FLength++] = B;
}

void TWrUnicodeWriter::PutChar(char16_t C) {
    if (!FEncoder.WriteChar(this, C))
        HandleInvalidChar(C);
}

void TWrUnicodeWriter::HandleInvalidChar(char16_t C) {
    char16_t Replacement = FReplacementChar;
    if (OnInvalidChar) {
        for (std::uint32_t Attempt = 0;; ++Attempt) {
            const char16_t Offered = Replacement;
            TWrInvalidCharAction Action = icWrite;
            OnInvalidChar(this, C, Replacement, Attempt, Action);
            if (Action == icOwnerWrite || Action == icAbort)
                return;
            if (FEncoder.WriteChar(this, Replacement))
                return;
            if (Replacement == Offered)
                break;
        }
    } else if (FEncoder.WriteChar(this, FReplacementChar)) {
        return;
    }
    FEncoder.WriteChar(this, u'?'); // last resort; when even that fails nothing is written
}

void TWrUnicodeWriter::FlushOutput() {
    if (FEncoder.Flush != nullptr)
        FEncoder.Flush(this);
    if (FStream == nullptr)
        return;
    WritePending();
    FStream = nullptr;
    FBuffer.clear();
    FBuffer.shrink_to_fit();
}

// Encoded a block at a time with the platform's converter, which follows the same surrogate rules as
// EncodeUtf8; going through PutChar would cost a call per character.
void WriteUtf8File(const AnsiString &FileName, std::u16string_view Text) {
    TAtomicFileStream File(FileName);
    for (std::size_t Pos = 0; Pos < Text.size();) {
        std::size_t End = std::min(Text.size(), Pos + Utf8FileBlock);
        // A pair cut by the block edge would come out as two replacement characters.
        if (End < Text.size() && Text[End - 1] >= 0xD800 && Text[End - 1] <= 0xDBFF)
            ++End;
        const AnsiString Bytes = WideToUtf8(Text.substr(Pos, End - Pos));
        File.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
        Pos = End;
    }
    File.Commit();
}
