#include "decode_helpers.h"
#include "platform/testing/damaged_copies.h"
#include "webread/unicode/single_byte_codecs.h"
#include "webread/unicode/wide_string.h"

#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct DecodeCase {
    const char *What;
    const TWrDecoder *Decoder;
    std::string Bytes;
    WideString Expected;
};

const WideString F(1, char16_t(0xFFFD));

TEST(WrDecoders, RulesOfEachDecoder) {
    const DecodeCase Cases[] = {
        {"latin-1 takes bytes as units", &DecodeLatin1, "\xC3\xA9", u"\u00C3\u00A9"},
        {"utf-8 two bytes", &DecodeUtf8, "\xC3\xA9", u"\u00E9"},
        {"utf-8 three bytes", &DecodeUtf8, "\xE2\x82\xAC", u"\u20AC"},
        {"utf-8 overlong 2", &DecodeUtf8, std::string("\xC0\x80", 2), F},
        {"utf-8 overlong 3", &DecodeUtf8,
         "\xE0\x80\xAF"
         "a",
         F + u"a"},
        {"utf-8 four bytes give one replacement", &DecodeUtf8,
         "\xF0\x9F\x98\x80"
         "b",
         F + u"b"},
        {"utf-8 six bytes consumed", &DecodeUtf8,
         "\xFC\x84\x80\x80\x80\x80"
         "c",
         F + u"c"},
        {"utf-8 cut off ends the input", &DecodeUtf8, "a\xE2\x82", u"a"},
        {"utf-8 stray continuation", &DecodeUtf8,
         "\x80"
         "d",
         F + u"d"},
        {"utf-8 broken sequence keeps next byte", &DecodeUtf8,
         "\xC3"
         "e\xE2\x82"
         "f",
         F + u"e" + F + u"f"},
        {"utf-8 surrogate passes", &DecodeUtf8, "\xED\xA0\x80", u"\xD800"},
        // The pages' decoder: a character past U+FFFF is its surrogate pair; the rest as above.
        {"utf-8 pairs: four bytes give the pair", &DecodeUtf8Pairs,
         "a\xF0\x9F\x98\x80"
         "b\xF0\xA0\x80\x8B\xF4\x8F\xBF\xBF",
         u"a\U0001F600b\U0002000B\U0010FFFF"},
        {"utf-8 pairs: overlong four bytes", &DecodeUtf8Pairs,
         "\xF0\x8F\xBF\xBF"
         "c",
         F + u"c"},
        {"utf-8 pairs: past U+10FFFF", &DecodeUtf8Pairs, "\xF4\x90\x80\x80\xF7\xBF\xBF\xBF", F + F},
        {"utf-8 pairs: broken four bytes keep next byte", &DecodeUtf8Pairs,
         "\xF0\x9F"
         "d\xC3\xA9",
         F + u"d\u00E9"},
        {"utf-8 pairs: cut off ends the input", &DecodeUtf8Pairs, "e\xF0\x9F\x98", u"e"},
        {"utf-8 pairs: five and six bytes", &DecodeUtf8Pairs,
         "\xF8\x88\x80\x80\x80\xFC\x84\x80\x80\x80\x80"
         "f",
         F + F + u"f"},
        {"ascii", &DecodeUsAscii, "a\x80\xFF", u"a" + F + F},
        {"jis x0201", &DecodeJisX0201,
         "\x5C\x7E\xA1\xDF\x80\xE0"
         "A",
         u"\u00A5\u203E\uFF61\uFF9F" + F + F + u"A"},
        {"tis-620", &DecodeTis620, "a\xA1\xDA\xDB\xDF\xFB\xFC\xA0", u"a\u0E01\u0E3A" + F + u"\u0E3F\u0E5B" + F + F},
        {"utf-16be", &DecodeUtf16BE,
         std::string("\x00"
                     "A\x20\xAC",
                     4),
         u"A\u20AC"},
        {"utf-16le", &DecodeUtf16LE, std::string("A\x00\xAC\x20", 4), u"A\u20AC"},
        {"utf-16le pair gives one replacement", &DecodeUtf16LE,
         std::string("\x3D\xD8\x00\xDE"
                     "b\x00",
                     6),
         F + u"b"},
        // The pages' decoders: a pair is kept; a lone high half gives U+FFFD and the unit after it is its own.
        {"utf-16le pairs: the pair", &DecodeUtf16LEPairs,
         std::string("\x3D\xD8\x00\xDE"
                     "b\x00",
                     6),
         u"\U0001F600b"},
        {"utf-16be pairs: lone high halves, then a pair", &DecodeUtf16BEPairs,
         std::string("\xD8\x3D\x00"
                     "c\xD8\x3D\xD8\x3D\xDE\x00",
                     10),
         F + u"c" + F + u"\U0001F600"},
        {"utf-16le pairs: low half first ends", &DecodeUtf16LEPairs,
         std::string("a\x00\x00\xDC"
                     "b\x00",
                     6),
         u"a"},
        {"utf-16le pairs: high half last ends", &DecodeUtf16LEPairs, std::string("a\x00\x3D\xD8", 4), u"a"},
        {"utf-16le low surrogate first ends", &DecodeUtf16LE,
         std::string("a\x00\x00\xDC"
                     "b\x00",
                     6),
         u"a"},
        {"utf-16be high surrogate last ends", &DecodeUtf16BE,
         std::string("\x00"
                     "a\xD8\x3D",
                     4),
         u"a"},
        {"utf-16 odd byte ends", &DecodeUtf16LE,
         std::string("a\x00"
                     "b",
                     3),
         u"a"},
        {"ucs-2 surrogate ends", &DecodeUcs2LE, std::string("a\x00\x3D\xD8\x00\xDE", 6), u"a"},
        {"ucs-2be", &DecodeUcs2BE, std::string("\x04\x10", 2), u"\u0410"},
        {"utf-32be", &DecodeUtf32BE, std::string("\x00\x00\x20\xAC\x00\x01\xF6\x00\x00\x00\xD8\x00", 12),
         u"\u20AC" + F + F},
        {"utf-32le", &DecodeUtf32LE, std::string("\xAC\x20\x00\x00", 4), u"\u20AC"},
        {"ucs-4 lets surrogates pass", &DecodeUcs4LE, std::string("\x00\xD8\x00\x00\x00\x00\x11\x00", 8),
         u"\xD800" + F},
        {"ucs-4be", &DecodeUcs4BE,
         std::string("\x00\x00\x00"
                     "A",
                     4),
         u"A"},
        {"utf-7 plus minus", &DecodeUtf7, "a+-b", u"a+b"},
        {"utf-7 base64 run closed by minus", &DecodeUtf7, "Hi Mom -+Jjo--!", u"Hi Mom -\u263A-!"},
        {"utf-7 run closed by other char", &DecodeUtf7, "+ZeVnLIqe.", u"\u65E5\u672C\u8A9E."},
        {"utf-7 forbidden direct bytes", &DecodeUtf7, "a\\~\x01\x80", u"a" + F + F + F + F},
        {"gb18030 ascii and two bytes", &DecodeGb18030, "a\xB0\xA1\x81\x40", u"a\u554A\u4E02"},
        {"gb18030 four bytes", &DecodeGb18030, "\x81\x30\x81\x30\x84\x31\xA4\x39", u"\u0080\uFFFF"},
        {"gb18030 bad lead", &DecodeGb18030,
         "\x80\xFF"
         "a",
         F + F + u"a"},
        {"gb18030 bad trail keeps ascii", &DecodeGb18030,
         "\x81\x20"
         "b",
         F + u" b"},
        {"gb18030 beyond the BMP", &DecodeGb18030, "\x90\x30\x81\x30", F},
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(DecodeAll(C.Bytes, *C.Decoder), C.Expected) << C.What;
        WideString Whole = u"kept";
        DecodeBuffer(*C.Decoder, C.Bytes.data(), C.Bytes.data() + C.Bytes.size(), Whole);
        EXPECT_EQ(Whole, u"kept" + C.Expected) << C.What << " (whole buffer)";
        // In place of a longer and of a shorter content.
        for (WideString Over : {WideString(40, u'#'), WideString(u"#")}) {
            DecodeBufferInto(*C.Decoder, C.Bytes.data(), C.Bytes.data() + C.Bytes.size(), Over);
            EXPECT_EQ(Over, C.Expected) << C.What << " (in place)";
        }
    }
}

// The whole-buffer decoder has fast paths of its own; it must give what the reader gives unit by
// unit, on bytes where sequences break at every place.
TEST(WrDecoders, WholeBufferAgreesWithTheReaderOnRandomBytes) {
    const TWrDecoder *Decoders[] = {&DecodeUtf8,    &DecodeUtf8Pairs, &DecodeWindows1252, &DecodeKoi8R,
                                    &DecodeGb18030, &DecodeUtf16LE,   &DecodeUtf16LEPairs};
    std::mt19937 Random(7);
    // Lead and continuation bytes among ASCII, so that many sequences are cut short; every other
    // round is long ASCII runs with a few of them, so that blocks of ASCII end at every place.
    const std::uint8_t Pool[] = {'a',  '<',  ' ',  0x80, 0xBF, 0xC3, 0xA9, 0xE2, 0x82,
                                 0xAC, 0xF0, 0x9F, 0xF4, 0xF8, 0xFC, 0xFE, 0xFF, 0x00};
    for (int Round = 0; Round < 400; ++Round) {
        const bool Runs = Round % 2 == 1;
        std::string Bytes(Random() % (Runs ? 80 : 40), '\0');
        for (char &B : Bytes)
            B = static_cast<char>(Runs && Random() % 12 != 0 ? 'a' + Random() % 26 : Pool[Random() % sizeof Pool]);
        for (const TWrDecoder *D : Decoders) {
            WideString Whole;
            DecodeBuffer(*D, Bytes.data(), Bytes.data() + Bytes.size(), Whole);
            ASSERT_EQ(Whole, DecodeAll(Bytes, *D)) << "round " << Round;
        }
    }
}

// A long page is decoded a part at a time between other work: the parts must end wherever they
// fall (inside a UTF-8 sequence, in a stray lead byte, at a cut sequence at the very end) and still
// give the units of one pass, in a buffer that holds a longer or a shorter page before.
TEST(WrDecoders, DecodingPartByPartGivesTheUnitsOfOnePass) {
    const TWrDecoder *Decoders[] = {&DecodeUtf8, &DecodeUtf8Pairs, &DecodeWindows1252, &DecodeGb18030, &DecodeUtf16LE};
    const std::uint8_t Pool[] = {'a', '<', ' ', 0x80, 0xBF, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0xF8, 0xFC, 0xFF};
    std::mt19937 Random(11);
    for (int Round = 0; Round < 60; ++Round) {
        std::string Bytes(200 + Random() % 500, '\0');
        for (char &B : Bytes)
            B = static_cast<char>(Random() % 3 == 0 ? 'a' + Random() % 26 : Pool[Random() % sizeof Pool]);
        if (Round % 2)
            Bytes += "\xE2\x82"; // a sequence the end cuts off
        for (const TWrDecoder *D : Decoders) {
            WideString Whole;
            DecodeBufferInto(*D, Bytes.data(), Bytes.data() + Bytes.size(), Whole);
            for (std::size_t PartBytes : {64, 65, 66, 67, 71, 100, 129}) {
                for (WideString Out : {WideString(), WideString(2000, u'#'), WideString(u"##")}) {
                    TWrStepDecoder Steps;
                    Steps.Start(*D, Bytes.data(), Bytes.data() + Bytes.size(), Out);
                    int Parts = 1;
                    while (!Steps.Step(PartBytes))
                        ASSERT_LT(++Parts, 1000);
                    EXPECT_TRUE(Steps.Done());
                    ASSERT_EQ(Out, Whole) << "round " << Round << ", parts of " << PartBytes;
                    if (D == &DecodeUtf8) {
                        EXPECT_GE(Parts, int(Bytes.size() / PartBytes)) << "decoded in fewer, larger parts";
                    }
                }
            }
        }
    }
}

TEST(WrReaderStream, StreamBoundaryInsideASequenceDecodesLikeOneBlock) {
    // 4095 ASCII bytes, then a 3-byte sequence across the 4096-byte refill, several times over.
    std::string Bytes;
    for (int Block = 0; Block < 3; ++Block)
        Bytes += std::string(4095 - (Block == 0 ? 0 : 2), 'x') + "\xE2\x82\xAC";
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    Stream.SetPosition(0);
    TWrUnicodeReader Reader;
    Reader.SetDecoder(DecodeUtf8);
    Reader.AttachSourceStreamNamed(&Stream, u"page");
    WideString FromStream;
    while (Reader.AdvanceChar())
        FromStream += Reader.CurrentChar();
    EXPECT_EQ(FromStream, DecodeAll(Bytes, DecodeUtf8));
    EXPECT_EQ(std::count(FromStream.begin(), FromStream.end(), u'\u20AC'), 3);
    EXPECT_EQ(Reader.SourceName(), u"page");
    // A stream is attached for good: a buffer is refused.
    try {
        Reader.AttachSourceText("abc");
        ADD_FAILURE() << "no error";
    } catch (const Exception &E) {
        EXPECT_STREQ(E.what(), "Class TWrUnicodeReader: Operation not allowed in Source Stream Mode");
    }
}

TEST(WrReaderCursor, AdvanceLookAheadAndPreviousChar) {
    TWrUnicodeReader Reader;
    const std::string Text = "abcd";
    Reader.AttachSourceText(Text);
    EXPECT_FALSE(Reader.HasChar());
    ASSERT_TRUE(Reader.AdvanceChar());
    EXPECT_EQ(Reader.CurrentChar(), u'a');
    ASSERT_TRUE(Reader.FillLookAhead(2));
    EXPECT_EQ(Reader.LookAheadChar(0), u'b');
    EXPECT_EQ(Reader.LookAheadChar(1), u'c');
    EXPECT_FALSE(Reader.FillLookAhead(4)); // only b, c, d remain
    ASSERT_TRUE(Reader.AdvanceChar());
    EXPECT_EQ(Reader.CurrentChar(), u'b');
    EXPECT_EQ(Reader.PreviousChar(), u'a');
    ASSERT_TRUE(Reader.AdvanceChar());
    ASSERT_TRUE(Reader.AdvanceChar());
    EXPECT_EQ(Reader.CurrentChar(), u'd');
    EXPECT_FALSE(Reader.AdvanceChar());
    EXPECT_FALSE(Reader.HasChar());

    // A new source forgets the queue of the old one.
    Reader.AttachSourceText(Text);
    Reader.AdvanceChar();
    Reader.FillLookAhead(3);
    const std::string Other = "xy";
    Reader.AttachSourceText(Other);
    ASSERT_TRUE(Reader.AdvanceChar());
    EXPECT_EQ(Reader.CurrentChar(), u'x');
}

TEST(WrReaderScanning, AddAndSkipStopAtTheEndingChar) {
    TWrUnicodeReader Reader;
    const std::string Text = "  name=\"va lue\"  >rest";
    Reader.AttachSourceText(Text);
    Reader.AdvanceChar();
    Reader.FillLookAhead(3); // scanning drains the queue first
    Reader.SkipBlanks();
    EXPECT_EQ(Reader.CurrentChar(), u'n');
    Reader.AddUntilChar(u'=');
    EXPECT_EQ(Reader.CollectedText(), u"name");
    Reader.SetCollectCount(0);
    Reader.AdvanceChar();
    Reader.SkipWhileChar(u'"');
    Reader.AddUntilEitherChar(u'"', u'>');
    EXPECT_EQ(Reader.CollectedText(), u"va lue");
    EXPECT_EQ(Reader.CurrentChar(), u'"');
    Reader.SetCollectCount(0);
    Reader.AdvanceChar();
    Reader.AddBlanks();
    EXPECT_EQ(Reader.CollectedText(), u"  ");
    Reader.SkipUntil(IsBlankOrGt);
    EXPECT_EQ(Reader.CurrentChar(), u'>');
    Reader.AdvanceChar();
    Reader.SetCollectCount(0);
    Reader.AddWhile(IsDigitChar); // nothing: 'r' is no digit
    EXPECT_EQ(Reader.CollectCount(), 0);
    Reader.AddUntilAnyOfThree(u'x', u'y', u'z');
    EXPECT_EQ(Reader.CollectedText(), u"rest"); // ran to the end
    EXPECT_FALSE(Reader.HasChar());
    Reader.AddUntilChar(u'q'); // no current character: nothing happens
    EXPECT_EQ(Reader.CollectedText(), u"rest");
}

TEST(WrReaderCollecting, SpacesCollapse) {
    TWrUnicodeReader Reader;
    Reader.AddSpace();
    Reader.AddSpace();
    EXPECT_EQ(Reader.CollectedText(), u" ");
    Reader.SetCollectCount(0);
    Reader.AddText(u"a");
    Reader.AddTextCollapsing(u" \t\r\n b  c");
    Reader.AddCharCollapsing(u'\n');
    Reader.AddCharCollapsing(u'd');
    EXPECT_EQ(Reader.CollectedText(), u"a b c d");
    // Long collections grow past many steps.
    Reader.SetCollectCount(0);
    for (int I = 0; I < 10000; ++I)
        Reader.AddChar(static_cast<char16_t>(u'a' + I % 26));
    EXPECT_EQ(Reader.CollectCount(), 10000);
    EXPECT_EQ(Reader.CollectedText()[9999], u'a' + 9999 % 26);
}

TEST(WrReaderDecoder, MissingReadRoutineMeansLatin1AndUtf7StateIsPerDecoder) {
    EXPECT_EQ(DecodeAll("\xE9", TWrDecoder{nullptr, nullptr, nullptr}), u"\u00E9");
    TWrUnicodeReader Reader;
    Reader.SetDecoder(DecodeUtf7);
    const std::string First = "+AGE"; // a base64 run left open
    Reader.AttachSourceText(First);
    while (Reader.AdvanceChar()) {
    }
    Reader.SetDecoder(DecodeUtf7); // a fresh state: the next text starts outside a run
    const std::string Second = "AGE";
    Reader.AttachSourceText(Second);
    WideString Out;
    while (Reader.AdvanceChar())
        Out += Reader.CurrentChar();
    EXPECT_EQ(Out, u"AGE");
}

} // namespace

namespace {

// Pages and files arrive in any state: each decoder reads damaged copies of good text to the end.
TEST(ReaderDamaged, DecodersReadDamagedTextToTheEnd) {
    const struct {
        const char *Name;
        std::string Good;
        const TWrDecoder &Decoder;
    } cases[] = {
        {"Utf8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 end", DecodeUtf8},
        {"Utf8Pairs", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 end", DecodeUtf8Pairs},
        {"Utf16LE", std::string("h\0\xE9\0=\xD8\x00\xDE!\0", 10), DecodeUtf16LE},
        {"Utf16BE", std::string("\0h\0\xE9\xD8=\xDE\x00\0!", 10), DecodeUtf16BE},
        {"Utf16LEPairs", std::string("h\0\xE9\0=\xD8\x00\xDE!\0", 10), DecodeUtf16LEPairs},
        {"Windows1252", "caf\xE9 \x80 \x93q\x94", DecodeWindows1252},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::ReplayDamagedCopies(c.Good, [&](const std::string &Bytes) {
            const WideString text = DecodeAll(Bytes, c.Decoder);
            EXPECT_LE(text.size(), Bytes.size()) << "no more units than bytes";
        });
    }
}

} // namespace

namespace {

// Former fault: after its decoder reported the end (a surrogate in UCS-2, a low surrogate first in
// UTF-16) the reader went on decoding the bytes behind it, where DecodeBuffer stopped.
TEST(WrReaderFormerFaults, EndOfInputStaysUntilTheNextAttach) {
    const struct {
        const char *Name;
        std::string Bytes; // "A", the damage, "B"
        const TWrDecoder &Decoder;
    } cases[] = {
        {"Ucs2LE",
         std::string("A\0\x00\xD8"
                     "B\0",
                     6),
         DecodeUcs2LE},
        {"Ucs2BE", std::string("\0A\xDC\x00\0B", 6), DecodeUcs2BE},
        {"Utf16LE",
         std::string("A\0\x00\xDC"
                     "B\0",
                     6),
         DecodeUtf16LE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        WideString Whole;
        DecodeBuffer(c.Decoder, c.Bytes.data(), c.Bytes.data() + c.Bytes.size(), Whole);
        EXPECT_EQ(Whole, u"A");
        TWrUnicodeReader Reader;
        Reader.SetDecoder(c.Decoder);
        Reader.AttachSourceText(c.Bytes);
        ASSERT_TRUE(Reader.AdvanceChar());
        EXPECT_EQ(Reader.CurrentChar(), u'A');
        EXPECT_FALSE(Reader.AdvanceChar());
        EXPECT_FALSE(Reader.AdvanceChar()) << "the byte after the damage was decoded";
        EXPECT_FALSE(Reader.FillLookAhead(1));
        // A new source reads again from its start.
        Reader.AttachSourceText(c.Bytes);
        ASSERT_TRUE(Reader.AdvanceChar());
        EXPECT_EQ(Reader.CurrentChar(), u'A');
    }
}

} // namespace
