#include "platform/core/strings.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Utf, RoundTripsEveryPlane) {
    const AnsiString text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"; // a, e-acute, euro, emoji, z
    const WideString wide = Utf8ToWide(text);
    EXPECT_EQ(wide, (WideString{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(WideToUtf8(wide), text);
    // Text that is ASCII all through, or only up to its end.
    EXPECT_EQ(WideToUtf8(u"plain text"), "plain text");
    EXPECT_EQ(WideToUtf8(u""), "");
    EXPECT_EQ(WideToUtf8(u"caf\u00E9"), "caf\xC3\xA9");
}

// ASCII is narrowed in blocks: a unit that is not ASCII, wherever it falls in or across a block (and
// across the narrowing buffer, past 256 units), comes out encoded and in its place. So does a line
// break where the text's lines are joined, as one blank for each CR, LF or CR LF.
TEST(Utf, WideTextEncodesTheSameWhereverItsNonAsciiUnitsFall) {
    struct Unit {
        WideString wide;
        AnsiString utf8;
        const char *joined = nullptr; // with lines joined, when that differs
    } units[] = {
        {u"\r", "\r", " "},
        {u"\n", "\n", " "},
        {u"\r\n", "\r\n", " "}, // one break, which may straddle a block
        {u"\n\r", "\n\r", "  "},
        {u"\r\r\n", "\r\r\n", "  "},
        {u"\u00E9\r\n\u00E9", "\xC3\xA9\r\n\xC3\xA9", "\xC3\xA9 \xC3\xA9"},
        {u"\u007F", "\x7F"},     // the last ASCII unit
        {u"\u0080", "\xC2\x80"}, // the first that is not
        {u"\u00E9", "\xC3\xA9"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},               // a surrogate pair, which may straddle a block
        {WideString(1, char16_t(0xDC00)), "\xEF\xBF\xBD"}, // lone surrogates, the high one last at times
        {WideString(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
    };
    for (std::size_t length : {1u, 7u, 8u, 9u, 16u, 17u, 40u, 300u}) {
        std::vector<std::size_t> places{length - 1, 254, 255, 256, 257};
        for (std::size_t at = 0; at < 20; ++at)
            places.push_back(at);
        for (std::size_t at : places)
            for (const Unit &u : units) {
                if (at >= length)
                    continue;
                const WideString wide = WideString(at, u'a') + u.wide + WideString(length - at - 1, u'z');
                const AnsiString expected = AnsiString(at, 'a') + u.utf8 + AnsiString(length - at - 1, 'z');
                SCOPED_TRACE(testing::Message() << "length " << length << " at " << at << " " << u.utf8);
                EXPECT_EQ(WideToUtf8(wide), expected);
                AnsiString appended = "kept:";
                AppendWideAsUtf8(appended, wide);
                EXPECT_EQ(appended, "kept:" + expected);
                AnsiString joined = "kept:";
                AppendWideLinesAsUtf8(joined, wide);
                EXPECT_EQ(joined, "kept:" + AnsiString(at, 'a') + (u.joined ? u.joined : u.utf8) +
                                      AnsiString(length - at - 1, 'z'));
            }
    }
}

// Text that is mostly or wholly not ASCII takes up to four bytes a unit pair: what is appended
// grows past the room first made for it, and reads back as it was.
TEST(Utf, TextWithNoAsciiGrowsAsItIsEncoded) {
    WideString wide;
    AnsiString expected = "before ";
    for (int i = 0; i < 700; ++i) {
        static const char16_t *const pieces[] = {u"\u0436", u"\u20AC", u"\U0001F600", u"a"};
        static const char *const bytes[] = {"\xD0\xB6", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "a"};
        wide += pieces[i % 7 % 4];
        expected += bytes[i % 7 % 4];
    }
    AnsiString out = "before ";
    AppendWideAsUtf8(out, wide);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(Utf8ToWide(out.substr(7)), wide);
}

TEST(Utf, MalformedInputBecomesReplacementCharacter) {
    struct Case {
        const char *bytes;
        WideString expected;
    } cases[] = {
        {"\x80", u"\uFFFD"},         // stray continuation byte
        {"\xC3", u"\uFFFD"},         // cut-off sequence
        {"\xC0\xAF", u"\uFFFD"},     // overlong form of '/'
        {"\xED\xA0\x80", u"\uFFFD"}, // encoded surrogate
        {"\xE2\x82x", u"\uFFFDx"},   // sequence broken by an ASCII byte keeps the byte
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utf8ToWide(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(WideToUtf8(WideString{0xD800, u'x'}), "\xEF\xBF\xBDx");
}
