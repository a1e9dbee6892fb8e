// TWrUnicodeReader: bytes from memory or a stream, decoded one UTF-16 unit at a time through an
// exchangeable decoder, with the scanner's toolkit the tokenizer builds on (current character,
// look-ahead queue, collect buffer, add/skip while/until). TWrUnicodeWriter: UTF-16 units encoded
// through an exchangeable encoder into a byte buffer, optionally drained into a stream.
#pragma once

#include "platform/core/component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class TStream;
class TWrUnicodeReader;
class TWrUnicodeWriter;

// A decoder: Init and Done may be absent; ReadChar returns False when no character can be made,
// which the reader takes as the end of the input.
struct TWrDecoder {
    void (*Init)(TWrUnicodeReader *Reader);
    bool (*ReadChar)(TWrUnicodeReader *Reader, char16_t &C);
    void (*Done)(TWrUnicodeReader *Reader);
};

// An encoder: only WriteChar is required; it appends bytes with PutByte and returns False when
// it cannot encode the unit.
struct TWrEncoder {
    void (*Init)(TWrUnicodeWriter *Writer);
    bool (*WriteChar)(TWrUnicodeWriter *Writer, char16_t C);
    void (*Flush)(TWrUnicodeWriter *Writer);
    void (*Done)(TWrUnicodeWriter *Writer);
};

extern const TWrDecoder DecodeLatin1;
extern const TWrDecoder DecodeUsAscii;
extern const TWrDecoder DecodeJisX0201;
extern const TWrDecoder DecodeTis620;
extern const TWrDecoder DecodeGb18030;
extern const TWrDecoder DecodeUtf8;
// UTF-8 as DecodeUtf8, except that a character past U+FFFF gives its surrogate pair rather than
// U+FFFD: what the program reads of web pages keeps every character.
extern const TWrDecoder DecodeUtf8Pairs;
extern const TWrDecoder DecodeUtf7;
extern const TWrDecoder DecodeUtf16BE;
extern const TWrDecoder DecodeUtf16LE;
// UTF-16 as the two above, except that a surrogate pair is kept (and a lone high half gives U+FFFD
// without taking the unit after it): what the program reads of web pages keeps every character.
extern const TWrDecoder DecodeUtf16BEPairs;
extern const TWrDecoder DecodeUtf16LEPairs;
extern const TWrDecoder DecodeUcs2BE;
extern const TWrDecoder DecodeUcs2LE;
extern const TWrDecoder DecodeUtf32BE;
extern const TWrDecoder DecodeUtf32LE;
extern const TWrDecoder DecodeUcs4BE;
extern const TWrDecoder DecodeUcs4LE;
// The single-byte code-page decoders are declared in single_byte_codecs.h.

extern const TWrEncoder EncodeLatin1;
extern const TWrEncoder EncodeUtf8;

using TWrCharPredicate = bool (*)(char16_t C);

class TWrUnicodeBase : public TComponent {
  public:
    using TComponent::TComponent;
    AnsiString ClassName() const override { return "TWrUnicodeBase"; }
    // Raises Exception "Class <ClassName>: <Text>".
    [[noreturn]] void RaiseError(std::string_view Text) const;
};

class TWrUnicodeReader : public TWrUnicodeBase {
  public:
    explicit TWrUnicodeReader(TComponent *Owner = nullptr);
    ~TWrUnicodeReader() override;
    AnsiString ClassName() const override { return "TWrUnicodeReader"; }

    // Sources. None detaches a stream; each empties the look-ahead queue and clears HasChar, so
    // the first AdvanceChar reads the first character.
    void AttachSourceBuffer(const void *Start, const void *End, std::u16string_view Name = {});
    // The bytes of Text; the caller keeps Text alive while reading.
    void AttachSourceText(std::string_view Text);
    void AttachSourceStream(TStream *Stream) { AttachSourceStreamNamed(Stream, {}); }
    void AttachSourceStreamNamed(TStream *Stream, std::u16string_view Name);
    const WideString &SourceName() const { return FSourceName; }

    // Old decoder's Done, then the new one's Init; a decoder without ReadChar means Latin-1.
    void SetDecoder(const TWrDecoder &Decoder);

    bool AdvanceChar();
    // Decodes into the queue until it holds N characters; False when the input ends first.
    bool FillLookAhead(int N);
    char16_t LookAheadChar(int Index) const { return FQueue[FQueueHead + Index]; }
    int LookAheadCount() const { return static_cast<int>(FQueue.size()) - FQueueHead; }

    char16_t CurrentChar() const { return FCurrentChar; }
    char16_t PreviousChar() const { return FPreviousChar; }
    bool HasChar() const { return FHasChar; }
    void ResetPosition() { FCurrentChar = 0; }

    // Collect buffer; the caller empties it with SetCollectCount(0).
    void AddCurrentChar() { AddChar(FCurrentChar); }
    void AddChar(char16_t C);
    void AddText(std::u16string_view Text);
    bool AddCharAndAdvance();
    void AddSpace();
    void AddCharCollapsing(char16_t C);
    void AddTextCollapsing(std::u16string_view Text);
    WideString CollectedText() const { return WideString(FCollect.data(), FCollectCount); }
    const char16_t *CollectBuffer() const { return FCollect.data(); }
    int CollectCount() const { return FCollectCount; }
    void SetCollectCount(int Count) { FCollectCount = Count; }

    // Each stops with the character that ended it as the current one and does nothing without a
    // current character.
    void AddWhileChar(char16_t C);
    void SkipWhileChar(char16_t C);
    void AddWhile(TWrCharPredicate Predicate);
    void SkipWhile(TWrCharPredicate Predicate);
    void AddUntilChar(char16_t C);
    void SkipUntilChar(char16_t C);
    void AddUntilEitherChar(char16_t C1, char16_t C2);
    void SkipUntilEitherChar(char16_t C1, char16_t C2);
    void AddUntil(TWrCharPredicate Predicate);
    void SkipUntil(TWrCharPredicate Predicate);
    void AddUntilAnyOfThree(char16_t C1, char16_t C2, char16_t C3);
    void AddBlanks();
    void SkipBlanks();

    // For decoders: the next source byte (False at the end), putting back the byte just read,
    // and the decoder's private state.
    bool ReadSourceByte(std::uint8_t &B);
    void UnreadSourceByte();
    void *DecoderState() const { return FDecoderState; }
    void SetDecoderState(void *State) { FDecoderState = State; }

  private:
    bool DecodeNext(char16_t &C);
    bool NextChar(); // the next character from the queue, else the decoder, into FCurrentChar
    template <class Pred> void Scan(Pred Stop, bool Add);

    // Source
    const std::uint8_t *FPos = nullptr;
    const std::uint8_t *FEnd = nullptr;
    TStream *FStream = nullptr;
    std::vector<std::uint8_t> FStreamBuffer;
    WideString FSourceName;
    bool FHasPutBack = false;
    std::uint8_t FPutBack = 0;
    std::uint8_t FLastByte = 0;

    char16_t FCurrentChar = 0;
    char16_t FPreviousChar = 0;
    bool FHasChar = false;
    // The decoder's first "no character" ends the input until the next attach: a decoder that stops
    // at damage (a surrogate in UCS-2) would otherwise go on with the bytes after it.
    bool FAtEnd = false;
    std::vector<char16_t> FQueue;
    int FQueueHead = 0;

    TWrDecoder FDecoder;
    void *FDecoderState = nullptr;

    std::vector<char16_t> FCollect;
    int FCollectCount = 0;
};

enum TWrInvalidCharAction { icWrite, icOwnerWrite, icAbort };

using TWrInvalidCharEvent =
    std::function<void(TWrUnicodeWriter *Sender, char16_t InvalidChar, char16_t &ReplacementChar, std::uint32_t Attempt,
                       TWrInvalidCharAction &Action)>;

class TWrUnicodeWriter : public TWrUnicodeBase {
  public:
    explicit TWrUnicodeWriter(TComponent *Owner = nullptr);
    // With a stream attached: the encoder's flush and the pending bytes go to it, errors dropped.
    ~TWrUnicodeWriter() override;
    AnsiString ClassName() const override { return "TWrUnicodeWriter"; }

    // The writer never owns the stream; FlushOutput detaches it.
    void AttachOutputStream(TStream *Stream);
    void SetEncoder(const TWrEncoder &Encoder);
    void PutChar(char16_t C);
    void PutByte(std::uint8_t B);
    // Encoder flush, pending bytes to the stream, stream detached; errors propagate.
    void FlushOutput();

    char16_t ReplacementChar() const { return FReplacementChar; }
    void SetReplacementChar(char16_t Value) { FReplacementChar = Value; }
    TWrInvalidCharEvent OnInvalidChar;

    // Bytes not yet written to a stream (all output when no stream is attached).
    const std::uint8_t *Output() const { return FBuffer.data(); }
    int OutputLength() const { return FLength; }

    std::uint32_t EncoderState() const { return FEncoderState; }
    void SetEncoderState(std::uint32_t Value) { FEncoderState = Value; }

  private:
    void HandleInvalidChar(char16_t C);
    void WritePending();

    TStream *FStream = nullptr;
    std::vector<std::uint8_t> FBuffer;
    int FLength = 0;
    TWrEncoder FEncoder;
    std::uint32_t FEncoderState = 0;
    char16_t FReplacementChar = u'?';
};

// Appends to Out every unit a reader with Decoder attached to [Start, End) gives until its first
// false, the same units as AdvanceChar would give one by one; UTF-8 and the single-byte code pages
// are decoded without a call per unit.
void DecodeBuffer(const TWrDecoder &Decoder, const void *Start, const void *End, WideString &Out);
// The same units in place of Out's content. Out's present length is used as room rather than
// cleared, which spares a buffer that is reused for page after page.
void DecodeBufferInto(const TWrDecoder &Decoder, const void *Start, const void *End, WideString &Out);

// Decodes a buffer part by part into Out, from At on: when Step has said true, Out holds what
// DecodeBufferInto (At 0) or DecodeBuffer (At Out's length) would have made in one call, so that a
// long page can be decoded between other work. The bytes and Out must outlive the decoding.
class TWrStepDecoder {
  public:
    TWrStepDecoder();
    ~TWrStepDecoder();
    void Start(const TWrDecoder &Decoder, const void *Start, const void *End, WideString &Out, std::size_t At = 0);
    // Decodes about MaxBytes more bytes (units, for the decoders without a fast path); true once
    // the whole buffer is decoded.
    bool Step(std::size_t MaxBytes);
    bool Done() const { return FDone; }

  private:
    const std::uint8_t *FP = nullptr;
    const std::uint8_t *FEnd = nullptr;
    WideString *FOut = nullptr;
    std::size_t FAt = 0;
    bool FUtf8 = false;
    bool FUtf8Pairs = false;
    bool FDone = true;
    const char16_t *FTable = nullptr;
    std::unique_ptr<TWrUnicodeReader> FReader;
};

// Writes Text to FileName as UTF-8 without a byte-order mark: surrogate pairs become 4-byte
// sequences, lone surrogates U+FFFD. The file is written under a temporary name in the same
// folder and renamed over the target, so a failed write leaves any previous file intact.
void WriteUtf8File(const AnsiString &FileName, std::u16string_view Text);
