#include "platform/core/strings.h"

#include <gtest/gtest.h>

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

TEST(Utf, MalformedInputBecomesReplacementCharacter) {
    struct Case {
        const char *bytes;
        WideString expected;
    } cases[] = {
        {"\x80", u"\uFFFD"},                // stray continuation byte
        {"\xC3", u"\uFFFD"},                // cut-off sequence
        {"\xC0\xAF", u"\uFFFD"},            // overlong form of '/'
        {"\xED\xA0\x80", u"\uFFFD"},        // encoded surrogate
        {"\xE2\x82x", u"\uFFFDx"},          // sequence broken by an ASCII byte keeps the byte
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utf8ToWide(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(WideToUtf8(WideString{0xD800, u'x'}), "\xEF\xBF\xBDx");
}
