#include "webread/unicode/unicode_reader.h"

#include "platform/core/streams.h"
#include "webread/unicode/wide_string.h"

namespace {
constexpr int StreamBufferSize = 4096;
}

void TWrUnicodeBase::RaiseError(std::string_view Text) const {
    throw Exception("Class " + ClassName() + ": " + AnsiString(Text));
}

TWrUnicodeReader::TWrUnicodeReader(TComponent *Owner) : TWrUnicodeBase(Owner), FDecoder(DecodeLatin1) {}

TWrUnicodeReader::~TWrUnicodeReader() {
    if (FDecoder.Done != nullptr)
        FDecoder.Done(this);
}

void TWrUnicodeReader::AttachSourceBuffer(const void *Start, const void *End, std::u16string_view Name) {
    if (FStream != nullptr)
        RaiseError("Operation not allowed in Source Stream Mode");
    FPos = static_cast<const std::uint8_t *>(Start);
    FEnd = static_cast<const std::uint8_t *>(End);
    if (FPos == nullptr || FEnd < FPos)
        FEnd = FPos;
    FSourceName.assign(Name);
    FQueue.clear();
    FQueueHead = 0;
    FHasPutBack = false;
    FHasChar = false;
    FAtEnd = false;
}

void TWrUnicodeReader::AttachSourceText(std::string_view Text) {
    AttachSourceBuffer(Text.data(), Text.data() + Text.size());
}

void TWrUnicodeReader::AttachSourceStreamNamed(TStream *Stream, std::u16string_view Name) {
    FStream = Stream;
    FStreamBuffer.resize(StreamBufferSize);
    FPos = FEnd = FStreamBuffer.data();
    FSourceName.assign(Name);
    FQueue.clear();
    FQueueHead = 0;
    FHasPutBack = false;
    FHasChar = false;
    FAtEnd = false;
}

void TWrUnicodeReader::SetDecoder(const TWrDecoder &Decoder) {
    if (FDecoder.Done != nullptr)
        FDecoder.Done(this);
    FDecoderState = nullptr;
    FDecoder = Decoder.ReadChar != nullptr ? Decoder : DecodeLatin1;
    if (FDecoder.Init != nullptr)
        FDecoder.Init(this);
}

bool TWrUnicodeReader::ReadSourceByte(std::uint8_t &B) {
    if (FHasPutBack) {
        FHasPutBack = false;
        B = FPutBack;
        return true;
    }
    if (FPos == FEnd) {
        if (FStream == nullptr)
            return false;
        const auto Got = FStream->Read(FStreamBuffer.data(), StreamBufferSize);
        if (Got <= 0)
            return false;
        FPos = FStreamBuffer.data();
        FEnd = FPos + Got;
    }
    B = FLastByte = *FPos++;
    return true;
}

void TWrUnicodeReader::UnreadSourceByte() {
    FHasPutBack = true;
    FPutBack = FLastByte;
}

bool TWrUnicodeReader::DecodeNext(char16_t &C) {
    if (FAtEnd)
        return false;
    FAtEnd = !FDecoder.ReadChar(this, C);
    return !FAtEnd;
}

bool TWrUnicodeReader::NextChar() {
    if (FQueueHead < static_cast<int>(FQueue.size())) {
        FCurrentChar = FQueue[FQueueHead++];
        if (FQueueHead == static_cast<int>(FQueue.size())) {
            FQueue.clear();
            FQueueHead = 0;
        }
        return true;
    }
    if (DecodeNext(FCurrentChar))
        return true;
    FCurrentChar = 0;
    return false;
}

bool TWrUnicodeReader::AdvanceChar() {
    FPreviousChar = FCurrentChar;
    FHasChar = NextChar();
    return FHasChar;
}

bool TWrUnicodeReader::FillLookAhead(int N) {
    while (LookAheadCount() < N) {
        char16_t C;
        if (!DecodeNext(C))
            return false;
        FQueue.push_back(C);
    }
    return true;
}

void TWrUnicodeReader::AddChar(char16_t C) {
    if (FCollectCount == static_cast<int>(FCollect.size())) {
        const std::size_t Needed = static_cast<std::size_t>(FCollectCount) + 1;
        FCollect.resize((Needed + Needed / 4 + 4) / 4 * 4);
    }
    FCollect[FCollectCount++] = C;
}

void TWrUnicodeReader::AddText(std::u16string_view Text) {
    for (char16_t C : Text)
        AddChar(C);
}

bool TWrUnicodeReader::AddCharAndAdvance() {
    AddChar(FCurrentChar);
    return AdvanceChar();
}

void TWrUnicodeReader::AddSpace() {
    if (FCollectCount == 0 || FCollect[FCollectCount - 1] != u' ')
        AddChar(u' ');
}

void TWrUnicodeReader::AddCharCollapsing(char16_t C) {
    if (IsBlankChar(C))
        AddSpace();
    else
        AddChar(C);
}

void TWrUnicodeReader::AddTextCollapsing(std::u16string_view Text) {
    for (char16_t C : Text)
        AddCharCollapsing(C);
}

template <class Pred> void TWrUnicodeReader::Scan(Pred Stop, bool Add) {
    if (!FHasChar)
        return;
    while (!Stop(FCurrentChar)) {
        if (Add)
            AddChar(FCurrentChar);
        if (!AdvanceChar())
            return;
    }
}

void TWrUnicodeReader::AddWhileChar(char16_t C) {
    Scan([C](char16_t X) { return X != C; }, true);
}
void TWrUnicodeReader::SkipWhileChar(char16_t C) {
    Scan([C](char16_t X) { return X != C; }, false);
}
void TWrUnicodeReader::AddWhile(TWrCharPredicate Predicate) {
    Scan([Predicate](char16_t X) { return !Predicate(X); }, true);
}
void TWrUnicodeReader::SkipWhile(TWrCharPredicate Predicate) {
    Scan([Predicate](char16_t X) { return !Predicate(X); }, false);
}
void TWrUnicodeReader::AddUntilChar(char16_t C) {
    Scan([C](char16_t X) { return X == C; }, true);
}
void TWrUnicodeReader::SkipUntilChar(char16_t C) {
    Scan([C](char16_t X) { return X == C; }, false);
}
void TWrUnicodeReader::AddUntilEitherChar(char16_t C1, char16_t C2) {
    Scan([C1, C2](char16_t X) { return X == C1 || X == C2; }, true);
}
void TWrUnicodeReader::SkipUntilEitherChar(char16_t C1, char16_t C2) {
    Scan([C1, C2](char16_t X) { return X == C1 || X == C2; }, false);
}
void TWrUnicodeReader::AddUntil(TWrCharPredicate Predicate) { Scan(Predicate, true); }
void TWrUnicodeReader::SkipUntil(TWrCharPredicate Predicate) { Scan(Predicate, false); }
void TWrUnicodeReader::AddUntilAnyOfThree(char16_t C1, char16_t C2, char16_t C3) {
    Scan([C1, C2, C3](char16_t X) { return X == C1 || X == C2 || X == C3; }, true);
}
void TWrUnicodeReader::AddBlanks() {
    Scan([](char16_t X) { return !IsBlankChar(X); }, true);
}
void TWrUnicodeReader::SkipBlanks() {
    Scan([](char16_t X) { return !IsBlankChar(X); }, false);
}
