#include "webread/unicode/unicode_reader.h"

#include "platform/core/files.h"
#include "platform/core/streams.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::string Encode(std::u16string_view Text, const TWrEncoder &Encoder, TWrUnicodeWriter *Writer = nullptr) {
    TWrUnicodeWriter Own;
    TWrUnicodeWriter &W = Writer != nullptr ? *Writer : Own;
    W.SetEncoder(Encoder);
    for (char16_t C : Text)
        W.PutChar(C);
    W.FlushOutput();
    return std::string(reinterpret_cast<const char *>(W.Output()), W.OutputLength());
}

TEST(WrEncoders, Utf8AndLatin1) {
    struct Case {
        const char *What;
        std::u16string Text;
        const TWrEncoder *Encoder;
        std::string Bytes;
    } Cases[] = {
        {"euro", u"\u20AC", &EncodeUtf8, "\xE2\x82\xAC"},
        {"one to three bytes", u"a\u00E9\u0800", &EncodeUtf8, "a\xC3\xA9\xE0\xA0\x80"},
        {"pair as four bytes",
         u"a\xD83D\xDE00"
         u"b",
         &EncodeUtf8,
         "a\xF0\x9F\x98\x80"
         "b"},
        {"lone low surrogate",
         u"a\xDC00"
         u"b",
         &EncodeUtf8,
         "a\xEF\xBF\xBD"
         "b"},
        {"high surrogate then other",
         u"\xD83D"
         u"b",
         &EncodeUtf8,
         "\xEF\xBF\xBD"
         "b"},
        {"high surrogate last", u"a\xD83D", &EncodeUtf8, "a\xEF\xBF\xBD"},
        {"two highs", u"\xD800\xD800\xDC00", &EncodeUtf8, "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {"line ends pass", u"a\r\nb\n", &EncodeUtf8, "a\r\nb\n"},
        {"latin-1", u"caf\u00E9\u00FF", &EncodeLatin1, "caf\xE9\xFF"},
        {"latin-1 replaces", u"\u20AC5", &EncodeLatin1, "?5"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Encode(C.Text, *C.Encoder), C.Bytes) << C.What;
}

TEST(WrEncoders, InvalidCharacterHandling) {
    struct Case {
        const char *What;
        char16_t Replacement;
        TWrInvalidCharEvent Handler;
        std::string Bytes;
    } Cases[] = {
        {"replacement char", u'#', nullptr, "#"},
        {"unencodable replacement falls back to ?", u'\u20AC', nullptr, "?"},
        {"handler picks E", u'?',
         [](TWrUnicodeWriter *, char16_t, char16_t &R, std::uint32_t, TWrInvalidCharAction &) { R = u'E'; }, "E"},
        {"handler aborts", u'?',
         [](TWrUnicodeWriter *, char16_t, char16_t &, std::uint32_t, TWrInvalidCharAction &A) { A = icAbort; }, ""},
        {"handler writes itself", u'?',
         [](TWrUnicodeWriter *W, char16_t, char16_t &, std::uint32_t, TWrInvalidCharAction &A) {
             W->PutByte('[');
             W->PutByte(']');
             A = icOwnerWrite;
         },
         "[]"},
        {"handler retries until encodable", u'?',
         [](TWrUnicodeWriter *, char16_t, char16_t &R, std::uint32_t Attempt, TWrInvalidCharAction &) {
             R = Attempt < 2 ? char16_t(0x2000 + Attempt) : u'3';
         },
         "3"},
        {"handler leaves unencodable replacement: last resort", u'\u2022',
         [](TWrUnicodeWriter *, char16_t, char16_t &, std::uint32_t, TWrInvalidCharAction &) {}, "?"},
    };
    for (const auto &C : Cases) {
        TWrUnicodeWriter W;
        W.SetReplacementChar(C.Replacement);
        W.OnInvalidChar = C.Handler;
        EXPECT_EQ(Encode(u"\u20AC", EncodeLatin1, &W), C.Bytes) << C.What;
    }
}

TEST(WrWriterStream, BytesReachTheStreamAcrossBufferFillsAndOnDestruction) {
    const std::u16string Text(10000, u'\u00E9'); // 20000 bytes of UTF-8
    TMemoryStream Stream;
    {
        TWrUnicodeWriter W;
        W.AttachOutputStream(&Stream);
        W.SetEncoder(EncodeUtf8);
        for (char16_t C : Text)
            W.PutChar(C);
        W.PutChar(0xD83D); // pending half: flushed as U+FFFD when the writer goes
    }
    ASSERT_EQ(Stream.Size(), 20003);
    const auto *P = static_cast<const unsigned char *>(Stream.Memory());
    EXPECT_EQ(P[0], 0xC3);
    EXPECT_EQ(P[19999], 0xA9);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(P) + 20000, 3), "\xEF\xBF\xBD");

    // A second stream: the first gets what was pending.
    TMemoryStream First, Second;
    TWrUnicodeWriter W;
    W.AttachOutputStream(&First);
    W.PutChar(u'a');
    W.AttachOutputStream(&Second);
    W.PutChar(u'b');
    W.FlushOutput();
    EXPECT_EQ(First.Size(), 1);
    EXPECT_EQ(Second.Size(), 1);
}

class WriteUtf8FileTest : public ::testing::Test {
  protected:
    static std::string Slurp(const std::string &Path) {
        std::ifstream In(Path, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }
    testsupport::TScratchFolder Scratch{"webtext-utf8"};
    std::string Dir = Scratch.Path().string();
};

TEST_F(WriteUtf8FileTest, NoByteOrderMarkPairsAsFourBytesLoneSurrogatesReplaced) {
    const std::string Name = Dir + "/page.txt";
    WriteUtf8File(Name, u"<x a=\"\u00E9\">\r\n\xD83D\xDE00 \xDC00 end\xD800");
    EXPECT_EQ(Slurp(Name), "<x a=\"\xC3\xA9\">\r\n\xF0\x9F\x98\x80 \xEF\xBF\xBD end\xEF\xBF\xBD");
    // Replacing an existing file leaves no temporary file behind.
    WriteUtf8File(Name, u"second");
    EXPECT_EQ(Slurp(Name), "second");
    TSearchRec Rec;
    std::string Files;
    for (int R = FindFirst(Dir + "/*", faHidden | faSysFile, Rec); R == 0; R = FindNext(Rec))
        Files += Rec.Name + ";";
    FindClose(Rec);
    EXPECT_EQ(Files, "page.txt;");
    WriteUtf8File(Name, u"");
    EXPECT_EQ(Slurp(Name), "");
}

TEST_F(WriteUtf8FileTest, LongTextKeepsPairsWhole) {
    // Pairs at odd and even offsets over several hundred thousand units: wherever the text is cut
    // for encoding, no pair may come apart into two replacement characters.
    std::u16string Text;
    std::string Expected;
    for (int I = 0; Text.size() < 300000; ++I) {
        if (I % 3 == 0) {
            Text += u'a';
            Expected += 'a';
        } else {
            Text += u"\xD83D\xDE00";
            Expected += "\xF0\x9F\x98\x80";
        }
    }
    Text += u"\xD83D\xDE00";
    Expected += "\xF0\x9F\x98\x80";
    const std::string Name = Dir + "/long.txt";
    for (std::size_t Cut : {Text.size(), Text.size() - 1}) {
        WriteUtf8File(Name, std::u16string_view(Text).substr(0, Cut));
        const std::string Got = Slurp(Name);
        // A text that ends on a high half ends with U+FFFD in its place.
        const std::string Want =
            Cut == Text.size() ? Expected : Expected.substr(0, Expected.size() - 4) + "\xEF\xBF\xBD";
        ASSERT_EQ(Got.size(), Want.size()) << Cut;
        EXPECT_TRUE(Got == Want) << "first difference at byte "
                                 << std::mismatch(Got.begin(), Got.end(), Want.begin()).first - Got.begin();
    }
}

TEST_F(WriteUtf8FileTest, AFolderThatDoesNotExistRaises) {
    EXPECT_THROW(WriteUtf8File(Dir + "/missing/page.txt", u"x"), Exception);
}

} // namespace
