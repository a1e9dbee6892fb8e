#include "stream_helpers.h"

#include <gtest/gtest.h>

namespace {

Bytes Write(const std::function<void(TWrBinaryWriter &)> &Body, int BufferSize = 4096) {
    TMemoryStream Stream;
    {
        TWrBinaryWriter Writer(&Stream, BufferSize);
        Body(Writer);
    }
    return StreamBytes(Stream);
}

TMemoryStream *Fill(TMemoryStream &Stream, const Bytes &Data) {
    Stream.WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
    Stream.SetPosition(0);
    return &Stream;
}

struct IntegerCase {
    std::int32_t Value;
    Bytes Encoded;
};

// The smallest tag that keeps the value; negative values by the bits of their complement.
const IntegerCase IntegerCases[] = {
    {0, {0x02, 0x00}},
    {127, {0x02, 0x7F}},
    {128, {0x03, 0x80}},
    {255, {0x03, 0xFF}},
    {256, {0x05, 0x00, 0x01}},
    {-1, {0x01, 0xFF}},
    {-128, {0x01, 0x80}},
    {-129, {0x04, 0x7F, 0xFF}},
    {65535, {0x06, 0xFF, 0xFF}},
    {65536, {0x08, 0x00, 0x00, 0x01}},
    {-32769, {0x07, 0xFF, 0x7F, 0xFF}},
    {0x7FFFFFFF, {0x0B, 0xFF, 0xFF, 0xFF, 0x7F}},
    {INT32_MIN, {0x0A, 0x00, 0x00, 0x00, 0x80}},
};

TEST(WrFilerElements, IntegersTakeTheSmallestTagAndReadBack) {
    for (const auto &C : IntegerCases) {
        SCOPED_TRACE(C.Value);
        const Bytes Encoded = Write([&](TWrBinaryWriter &W) { W.WriteInteger(C.Value); });
        EXPECT_EQ(Encoded, C.Encoded);
        TMemoryStream Stream;
        TWrBinaryReader Reader(Fill(Stream, Encoded), 4096);
        EXPECT_EQ(Reader.ReadInteger(), C.Value);
    }
}

TEST(WrFilerElements, CardinalsWordsAndBooleans) {
    EXPECT_EQ(Write([](TWrBinaryWriter &W) { W.WriteCardinal(0xFFFFFFFFu); }), (Bytes{0x0C, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Write([](TWrBinaryWriter &W) { W.WriteCardinal(0x80000000u); }), (Bytes{0x0C, 0, 0, 0, 0x80}));
    EXPECT_EQ(Write([](TWrBinaryWriter &W) { W.WriteWord(0x1234); }), (Bytes{0x05, 0x34, 0x12}));
    EXPECT_EQ(Write([](TWrBinaryWriter &W) { W.WriteBoolean(true); }), (Bytes{0x03, 0x01}));

    TMemoryStream Stream;
    TWrBinaryReader Reader(Fill(Stream, {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x34, 0x12, 0x03, 0x01, 0x02, 0x00}),
                           4096);
    EXPECT_EQ(Reader.ReadCardinal(), 0xFFFFFFFFu);
    EXPECT_EQ(Reader.ReadWord(), 0x1234);
    EXPECT_TRUE(Reader.ReadBoolean());
    EXPECT_FALSE(Reader.ReadBoolean());
}

struct BadTagCase {
    const char *What;
    Bytes Data;
    std::function<void(TWrBinaryReader &)> Read;
};

TEST(WrFilerElements, TagsOutsideTheAcceptedSetRaise) {
    const BadTagCase Cases[] = {
        {"integer from a full cardinal", {0x0C, 1, 2, 3, 4}, [](TWrBinaryReader &R) { R.ReadInteger(); }},
        {"cardinal from a negative", {0x01, 0xFF}, [](TWrBinaryReader &R) { R.ReadCardinal(); }},
        {"word from 3 bytes", {0x08, 1, 2, 3}, [](TWrBinaryReader &R) { R.ReadWord(); }},
        {"boolean from 2 bytes", {0x05, 1, 0}, [](TWrBinaryReader &R) { R.ReadBoolean(); }},
        {"reserved 8-byte tag", {0x18, 0, 0, 0, 0, 0, 0, 0, 0}, [](TWrBinaryReader &R) { R.ReadInteger(); }},
        {"string from a number", {0x02, 0x00}, [](TWrBinaryReader &R) { R.ReadWideString(); }},
        {"tag 0", {0x00}, [](TWrBinaryReader &R) { R.ReadCardinal(); }},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        TMemoryStream Stream;
        TWrBinaryReader Reader(Fill(Stream, C.Data), 4096);
        try {
            C.Read(Reader);
            ADD_FAILURE() << "no error";
        } catch (const EReadError &E) {
            EXPECT_STREQ(E.what(), "Invalid Element Type");
        }
    }
}

TEST(WrFilerElements, WideStringsAndNarrowStrings) {
    EXPECT_EQ(Write([](TWrBinaryWriter &W) { W.WriteWideString(u""); }), Bytes{0x22});
    EXPECT_EQ(Write([](TWrBinaryWriter &W) { W.WriteWideString(u"a\u20AC"); }),
              (Bytes{0x23, 0x04, 0x61, 0x00, 0xAC, 0x20}));
    // 200 units = 400 bytes: the byte length needs two bytes.
    const Bytes Long = Write([](TWrBinaryWriter &W) { W.WriteWideString(WideString(200, u'x')); });
    ASSERT_EQ(Long.size(), 3u + 400u);
    EXPECT_EQ(Long[0], 0x24);
    EXPECT_EQ(Long[1], 0x90);
    EXPECT_EQ(Long[2], 0x01);

    TMemoryStream Stream;
    TWrBinaryReader Reader(Fill(Stream, {0x1E, 0x02, 'a', 'b', 0x1D, 0x22, 0x23, 0x04, 0x61, 0x00, 0xAC, 0x20}), 4096);
    EXPECT_EQ(Reader.ReadWideString(), u"ab"); // 8-bit string element
    EXPECT_EQ(Reader.ReadWideString(), u"");
    EXPECT_EQ(Reader.ReadWideString(), u"");
    EXPECT_EQ(Reader.ReadWideString(), u"a\u20AC");
}

TEST(WrFilerBuffering, SmallBuffersCarryLongDataAndTheReaderHandsBackUnreadBytes) {
    const WideString Text(5000, u'q');
    const Bytes Data = Write(
        [&](TWrBinaryWriter &W) {
            W.WriteWideString(Text);
            W.WriteInteger(-5);
        },
        7);
    Bytes WithTail = Data;
    WithTail.insert(WithTail.end(), {'t', 'a', 'i', 'l'});
    TMemoryStream Stream;
    Fill(Stream, WithTail);
    {
        TWrBinaryReader Reader(&Stream, 4096);
        EXPECT_EQ(Reader.ReadWideString(), Text);
        EXPECT_EQ(Reader.ReadInteger(), -5);
    }
    // The reader buffered the tail too; its destruction must put the stream back before it.
    char Tail[4];
    ASSERT_EQ(Stream.Read(Tail, 4), 4);
    EXPECT_EQ(std::string(Tail, 4), "tail");
}

TEST(WrFilerBuffering, EndOfDataIsAReadError) {
    TMemoryStream Stream;
    TWrBinaryReader Reader(Fill(Stream, {0x23, 0x04, 0x61}), 4096);
    try {
        Reader.ReadWideString();
        ADD_FAILURE() << "no error";
    } catch (const EReadError &E) {
        EXPECT_STREQ(E.what(), "Stream read error");
    }
}

} // namespace
