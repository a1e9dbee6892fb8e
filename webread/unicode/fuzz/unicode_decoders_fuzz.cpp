// Each decoder on any bytes: the reader unit by unit, the reader through its look-ahead queue and
// DecodeBuffer (with its own fast paths) must give the same units, never more units than bytes, and
// the reader must stay at the end once its decoder reported it until it is attached again. A stream
// source must read like the buffer.
//
// Input layout: byte 0 picks the decoder, byte 1 the look-ahead depth, then the text.
#include "platform/core/streams.h"
#include "platform/testing/fuzz_check.h"
#include "webread/unicode/single_byte_codecs.h"
#include "webread/unicode/unicode_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<const TWrDecoder *> AllDecoders() {
    std::vector<const TWrDecoder *> all = {
        &DecodeLatin1, &DecodeUsAscii, &DecodeJisX0201, &DecodeTis620,  &DecodeGb18030,
        &DecodeUtf8,   &DecodeUtf7,    &DecodeUtf16BE,  &DecodeUtf16LE, &DecodeUcs2BE,
        &DecodeUcs2LE, &DecodeUtf32BE, &DecodeUtf32LE,  &DecodeUcs4BE,  &DecodeUcs4LE,
    };
    for (const TWrSingleByteCodePage &page : WrSingleByteCodePages)
        all.push_back(page.Decoder);
    return all;
}

WideString OneByOne(TWrUnicodeReader &reader) {
    WideString out;
    while (reader.AdvanceChar())
        out += reader.CurrentChar();
    // The end stays the end.
    FuzzCheck(!reader.AdvanceChar() && !reader.FillLookAhead(1));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::vector<const TWrDecoder *> decoders = AllDecoders();
    if (size < 2)
        return 0;
    const TWrDecoder &decoder = *decoders[data[0] % decoders.size()];
    const int depth = 1 + data[1] % 8;
    // A copy of exactly the text, so that a read past it is seen.
    const std::vector<uint8_t> text(data + 2, data + size);
    const uint8_t *begin = text.data(), *end = text.data() + text.size();

    TWrUnicodeReader reader;
    reader.SetDecoder(decoder);
    reader.AttachSourceBuffer(begin, end);
    const WideString units = OneByOne(reader);
    FuzzCheck(units.size() <= text.size());

    WideString whole;
    DecodeBuffer(decoder, begin, end, whole);
    FuzzCheck(whole == units);

    // Part by part, the parts as small as they go, into a buffer that held something longer.
    WideString parts(text.size() + 3, u'#');
    TWrStepDecoder steps;
    steps.Start(decoder, begin, end, parts);
    while (!steps.Step(64 + static_cast<std::size_t>(depth))) {
    }
    FuzzCheck(parts == units);

    // Through the look-ahead queue: fill, take what it holds, repeat.
    TWrUnicodeReader ahead;
    ahead.SetDecoder(decoder);
    ahead.AttachSourceBuffer(begin, end);
    WideString queued;
    for (;;) {
        const bool full = ahead.FillLookAhead(depth);
        const int held = ahead.LookAheadCount();
        for (int i = 0; i < held; ++i) {
            FuzzCheck(ahead.AdvanceChar());
            queued += ahead.CurrentChar();
        }
        if (!full)
            break;
    }
    FuzzCheck(!ahead.AdvanceChar());
    FuzzCheck(queued == units);

    // The same reader attached again (with a fresh decoder state) reads the same units.
    reader.SetDecoder(decoder);
    reader.AttachSourceBuffer(begin, end);
    FuzzCheck(OneByOne(reader) == units);

    // A stream source.
    TMemoryStream stream;
    if (!text.empty())
        stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    stream.SetPosition(0);
    TWrUnicodeReader streamed;
    streamed.SetDecoder(decoder);
    streamed.AttachSourceStream(&stream);
    FuzzCheck(OneByOne(streamed) == units);
    return 0;
}
