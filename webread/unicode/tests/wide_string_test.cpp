#include "webread/unicode/wide_string.h"

#include <gtest/gtest.h>

namespace {

TEST(WideStringFolding, SimpleFoldingOfUnicode4) {
    const std::pair<char16_t, char16_t> Cases[] = {
        {u'A', u'a'},
        {u'z', u'z'},
        {0x00C0, 0x00E0},
        {0x00D7, 0x00D7},
        {0x00DE, 0x00FE},
        {0x00B5, 0x03BC},
        {0x017F, u's'},
        {0x0345, 0x03B9},
        {0x1FBE, 0x03B9},
        {0x03C2, 0x03C3},
        {0x2126, 0x03C9},
        {0x212A, u'k'},
        {0x212B, 0x00E5},
        {0x1F88, 0x1F80},
        {0x0410, 0x0430},
        {0x0531, 0x0561},
        {0x2160, 0x2170},
        {0x24B6, 0x24D0},
        {0xFF21, 0xFF41},
        {0x1E00, 0x1E01},
        // Outside Unicode 4.0 case folding, or only with full/Turkic folding: unchanged.
        {0x0130, 0x0130},
        {0x023A, 0x023A},
        {0x10A0, 0x10A0},
        {0x1E9E, 0x1E9E},
        {0x00DF, 0x00DF},
        {0xD800, 0xD800},
        {0xFFFF, 0xFFFF},
    };
    for (auto [From, To] : Cases)
        EXPECT_EQ(FoldCaseWideChar(From), To) << std::hex << int(From);
}

TEST(WideStringFolding, TableFoldsExactly726Units) {
    int Folding = 0;
    for (int C = 0; C <= 0xFFFF; ++C) {
        Folding += FoldCaseWideChar(static_cast<char16_t>(C)) != C;
        // The inline ASCII path must agree with the table everywhere.
        ASSERT_EQ(FoldCaseWideCharFast(static_cast<char16_t>(C)), FoldCaseWideChar(static_cast<char16_t>(C)))
            << std::hex << C;
    }
    EXPECT_EQ(Folding, 726);
}

TEST(WideStringCompare, CaseSensitiveAndInsensitive) {
    struct Case {
        const char16_t *A, *B;
        bool Same, SameText;
    } Cases[] = {
        {u"", u"", true, true},
        {u"STRASSE", u"strasse", false, true},
        {u"Stra\u00DFe", u"STRASSE", false, false}, // no full folding
        {u"\u00B5", u"\u03BC", false, true},
        {u"abc", u"abcd", false, false},
        {u"K", u"\u212A", false, true},
        {u"same", u"same", true, true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(WideToUtf8(C.A) + " / " + WideToUtf8(C.B));
        EXPECT_EQ(SameWideString(C.A, C.B), C.Same);
        EXPECT_EQ(SameTextWide(C.A, C.B), C.SameText);
        const std::u16string_view A(C.A);
        EXPECT_EQ(BufferEqualsWideString(A.data(), static_cast<int>(A.size()), C.B), C.Same);
        EXPECT_EQ(BufferEqualsWideStringCI(A.data(), static_cast<int>(A.size()), C.B), C.SameText);
    }
}

TEST(WideStringSearch, PositionsAreOneBasedAndZeroMeansNone) {
    EXPECT_EQ(PosOfWideChar(u"abca", u'a', 2), 4);
    EXPECT_EQ(PosOfWideChar(u"abca", u'a', 1), 1);
    EXPECT_EQ(PosOfWideChar(u"abca", u'a', 0), 0);
    EXPECT_EQ(PosOfWideChar(u"abca", u'a', 5), 0);
    EXPECT_EQ(PosOfWideChar(u"", u'a', 1), 0);
    EXPECT_EQ(PosOfWideChar(u"abca", u'x', 1), 0);

    EXPECT_EQ(LastPosOfWideChar(u"abca", u'a', 3), 1);
    EXPECT_EQ(LastPosOfWideChar(u"abca", u'a', 0), 4);
    EXPECT_EQ(LastPosOfWideChar(u"abca", u'a', 4), 4);
    EXPECT_EQ(LastPosOfWideChar(u"abca", u'a', 5), 0);
    EXPECT_EQ(LastPosOfWideChar(u"bcd", u'a', 0), 0);

    EXPECT_EQ(PosOfWideText(u"ca", u"abca", 1), 3);
    EXPECT_EQ(PosOfWideText(u"a", u"abca", 2), 4);
    EXPECT_EQ(PosOfWideText(u"abcab", u"abca", 1), 0);
    EXPECT_EQ(PosOfWideText(u"", u"abca", 1), 0);
    EXPECT_EQ(PosOfWideText(u"a", u"abca", 0), 0);
    EXPECT_EQ(PosOfWideText(u"aab", u"aaab", 1), 2); // restarts after a partial match
}

// The search tests several units at a time: a hit must be found at every place of a block and in
// the units left over after the last whole block, and nothing past To may count.
TEST(WideStringSearch, FindEitherCharAtEveryPlace) {
    for (std::size_t Length = 0; Length <= 20; ++Length) {
        for (std::size_t At = 0; At <= Length; ++At) {
            for (char16_t Hit : {u'<', u'&'}) {
                WideString Text(Length, u'x');
                Text += u"<&"; // beyond To
                if (At < Length)
                    Text[At] = Hit;
                if (At + 1 < Length)
                    Text[At + 1] = Hit == u'<' ? u'&' : u'<'; // the other one just after
                const char16_t *Found = FindEitherWideChar(Text.data(), Text.data() + Length, u'<', u'&');
                EXPECT_EQ(Found - Text.data(), static_cast<std::ptrdiff_t>(At)) << "length " << Length;
            }
        }
    }
    // Units that differ from a wanted one only in the high byte, or equal it as bytes, are no hit.
    const WideString Near = u"\u013C\u3C00\u2600\u0026x";
    EXPECT_EQ(FindEitherWideChar(Near.data(), Near.data() + Near.size(), u'<', u'x') - Near.data(), 4);
    EXPECT_EQ(FindEitherWideChar(Near.data(), Near.data() + 3, u'<', u'&') - Near.data(), 3);
}

TEST(WideStringClasses, PredicatesAndHexDigits) {
    EXPECT_TRUE(AllCharsMatch(u"ab  ", IsBlankChar, 3));
    EXPECT_FALSE(AllCharsMatch(u"ab  ", IsBlankChar, 2));
    EXPECT_FALSE(AllCharsMatch(u"", IsBlankChar, 1));
    EXPECT_FALSE(AllCharsMatch(u"  ", IsBlankChar, 0));
    EXPECT_FALSE(AllCharsMatch(u"  ", IsBlankChar, 3));
    const char16_t Digits[] = u"12345x";
    EXPECT_TRUE(AllCharsSatisfy(Digits, 5, IsDigitChar));
    EXPECT_FALSE(AllCharsSatisfy(Digits, 6, IsDigitChar));
    EXPECT_TRUE(AllCharsSatisfy(Digits, 0, IsDigitChar));
    EXPECT_TRUE(AnyCharSatisfies(u"xx-", 3, IsBlankOrDashOrGt));
    EXPECT_FALSE(AnyCharSatisfies(u"xx-", 0, IsBlankOrDashOrGt));
    EXPECT_TRUE(IsBlankOrGt(u'>'));
    EXPECT_TRUE(IsBlankOrGt(0));
    EXPECT_FALSE(IsBlankOrGt(u'-'));
    EXPECT_FALSE(IsBlankChar(0x21));

    const std::pair<char16_t, int> Hex[] = {{u'0', 0}, {u'9', 9}, {u'A', 10}, {u'F', 15}, {u'a', 10}, {u'f', 15}};
    for (auto [C, V] : Hex) {
        EXPECT_EQ(HexDigitValue(C), V);
        EXPECT_TRUE(IsHexDigitChar(C));
    }
    for (char16_t C : {u'g', u'G', u'/', u':', u'@', u'`', char16_t(0xFF10)}) {
        EXPECT_LT(HexDigitValue(C), 0);
        EXPECT_FALSE(IsHexDigitChar(C));
    }
}

TEST(WideStringBuffers, GrowInStepsAndKeepContents) {
    WideString Buffer;
    int Length = 0;
    AppendToWideBuffer(u'a', Buffer, Length);
    EXPECT_EQ(Buffer.size(), 4u); // (2*0+4)
    for (char16_t C : u"bcd")
        if (C)
            AppendToWideBuffer(C, Buffer, Length);
    AppendToWideBuffer(u'e', Buffer, Length);
    EXPECT_EQ(Buffer.size(), 12u); // full at 4: (2*4+4)
    AppendCharsToWideBuffer(u"0123456789", 10, Buffer, Length);
    EXPECT_EQ(Length, 15);
    EXPECT_EQ(Buffer.size(), 24u); // 15 needed: (15+7+3) rounded down to 4
    AppendWideStringToBuffer(u"", Buffer, Length);
    EXPECT_EQ(Length, 15);
    AppendWideStringToBuffer(u"!", Buffer, Length);
    EXPECT_EQ(Buffer.substr(0, Length), u"abcde0123456789!");
}

} // namespace
