#include "platform/core/sysutils.h"

#include "foreign_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <memory>

TEST(Trim, RemovesBlanksAndControlCharactersOnly) {
    struct Case {
        const char *in, *both, *left, *right;
    } cases[] = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\t\r\n x \x01", "x", "x \x01", "\t\r\n x"},
        {"", "", "", ""},
        {" \t ", "", "", ""},
        {"\xC3\xA9 ", "\xC3\xA9", "\xC3\xA9 ", "\xC3\xA9"}, // UTF-8 bytes are not blanks
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Trim(std::string_view(c.in)), c.both) << c.in;
        EXPECT_EQ(TrimLeft(std::string_view(c.in)), c.left) << c.in;
        EXPECT_EQ(TrimRight(std::string_view(c.in)), c.right) << c.in;
    }
    EXPECT_EQ(Trim(std::u16string_view(u" \u00e9x\t")), u"\u00e9x");
}

TEST(Case, AsciiAndLatin1MappingIgnoresTheLocale) {
    std::setlocale(LC_ALL, "C.UTF-8");
    // "Ärger ÿ ß ÷ x" in UTF-8
    const char *mixed = "\xC3\x84rger \xC3\xBF \xC3\x9F \xC3\xB7 x";
    EXPECT_EQ(UpperCase(mixed), "\xC3\x84RGER \xC3\xBF \xC3\x9F \xC3\xB7 X"); // ASCII only
    EXPECT_EQ(AnsiUpperCase(mixed), "\xC3\x84RGER \xC5\xB8 \xC3\x9F \xC3\xB7 X");
    EXPECT_EQ(AnsiLowerCase("\xC3\x84RGER \xC5\xB8 \xC3\x97"), "\xC3\xA4rger \xC3\xBF \xC3\x97");
    EXPECT_EQ(LowerCase("\xC3\x84RGER"), "\xC3\x84rger");
    EXPECT_EQ(WideUpperCase(u"a\u00e9\u00ff\u00f7"), u"A\u00c9\u0178\u00f7");
    EXPECT_EQ(WideLowerCase(u"A\u00c9\u0178\u00d7"), u"a\u00e9\u00ff\u00d7");
    // A cut-off sequence passes through untouched.
    EXPECT_EQ(AnsiUpperCase("a\xC3"), "A\xC3");
}

TEST(Compare, ResultsAreMinusOneZeroOne) {
    struct Case {
        const char *a, *b;
        int str, text;
    } cases[] = {
        {"abc", "abc", 0, 0}, {"abc", "ABC", 1, 0}, {"a", "b", -1, -1}, {"B", "a", -1, 1}, {"", "a", -1, -1},
        {"ab", "a", 1, 1},    {"z", "A", 1, 1},     {"_", "a", -1, 1}, // CompareText folds to upper case: '_' sorts
                                                                       // after 'A'
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CompareStr(c.a, c.b), c.str) << c.a << " " << c.b;
        EXPECT_EQ(CompareText(c.a, c.b), c.text) << c.a << " " << c.b;
        EXPECT_EQ(SameText(c.a, c.b), c.text == 0);
    }
    EXPECT_EQ(AnsiCompareText("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"), 0);
    EXPECT_NE(CompareText("\xC3\xA9", "\xC3\x89"), 0);
}

TEST(Integers, ParseDecimalHexAndSign) {
    struct Case {
        const char *text;
        int64_t value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-17", -17},
        {"+5", 5},
        {"  12", 12},
        {"$FF", 255},
        {"0x1f", 31},
        {"0XAbC", 0xABC},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"$FFFFFFFF", -1}, // hex fills the 32 bits
        {"$80000000", -2147483648LL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("$FFFFFFFF"), 0xFFFFFFFFLL);
    EXPECT_EQ(StrToInt64("0xFFFFFFFFFFFFFFFF"), -1);
}

TEST(Integers, InvalidTextRaisesConversionError) {
    for (const char *text : {"", " ", "abc", "12abc", "12 ", "1.5", "$", "0x", "-", "+-1", "2147483648", "-2147483649",
                             "$100000000", "9999999999999999999"}) {
        int v = 77;
        EXPECT_FALSE(TryStrToInt(text, v)) << text;
        EXPECT_EQ(v, 77) << "a failed conversion must not touch the result";
        EXPECT_EQ(StrToIntDef(text, -3), -3) << text;
        EXPECT_THROW(StrToInt(text), EConvertError) << text;
    }
    try {
        StrToInt("abc");
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(Integers, HexDigitValues) {
    const std::pair<char, int> digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}};
    for (auto [c, v] : digits)
        EXPECT_EQ(HexDigitValue(c), v) << c;
    // The neighbours of each range, and bytes above ASCII.
    for (char c : {'/', ':', '@', 'G', '`', 'g', ' ', '\0', '\xB9', '\xFF'})
        EXPECT_EQ(HexDigitValue(c), -1) << int(static_cast<unsigned char>(c));
}

TEST(Integers, ToText) {
    EXPECT_EQ(IntToStr(-123), "-123");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
    EXPECT_EQ(IntToHex(0xFFFFFFFFFFFFFFFFULL, 1), "FFFFFFFFFFFFFFFF");
}

TEST(Floats, GeneralFormatWithFifteenDigits) {
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {-2.5e-7, "-2.5E-7"},
        {1234.5678, "1234.5678"},
        {100, "100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
    EXPECT_EQ(FloatToStr(NAN), "NAN");
    EXPECT_EQ(FloatToStr(-INFINITY), "-INF");
}

TEST(Floats, ParseFollowsTheSettings) {
    struct Case {
        const char *text;
        double value;
    } cases[] = {{"1.5", 1.5}, {" -2.25e2 ", -225}, {".5", 0.5}, {"7.", 7}, {"+3E-2", 0.03}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value) << c.text;
    for (const char *bad : {"", "abc", "1,5", "1.5x", "e5", "1e", "--1", "nan", "inf", "1e400"}) {
        double v = 9;
        EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
        EXPECT_EQ(v, 9);
        EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
    }
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(StrToFloat("1,5", comma), 1.5);
    EXPECT_THROW(StrToFloat("1.5", comma), EConvertError);
    EXPECT_EQ(FloatToStr(-0.25, comma), "-0,25");
    EXPECT_EQ(FloatToStr(2e-9, comma), "2E-9");
}

TEST(Floats, ConversionsIgnoreTheLocale) {
    core_test::GermanLocale german;
    if (!german.active)
        GTEST_SKIP() << "no German locale could be built";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',') << "the test needs a decimal-comma locale";
    EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
    EXPECT_FALSE(TryStrToFloat("1,5", *std::make_unique<double>()));
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_EQ(Format("%.1f", {1.5}), "1.5");
}

TEST(Format, TypesWidthsAndPrecision) {
    struct Case {
        AnsiString got;
        const char *expected;
    } cases[] = {
        {Format("%s: %d", {"count", 42}), "count: 42"},
        {Format("%5d|%-5d|", {42, 42}), "   42|42   |"},
        {Format("%.3d", {-7}), "-007"},
        {Format("%x %x", {255, -1}), "FF FFFFFFFF"},
        {Format("%u", {-1}), "4294967295"},
        {Format("%u", {3000000000u}), "3000000000"},
        {Format("%.2f|%f|%.0f", {3.14159, 2.0, 2.5}), "3.14|2.00|2"},
        {Format("%8.1f", {-1.25}), "    -1.2"},
        {Format("100%%", {}), "100%"},
        {Format("%.2s|%4s|%-4s|", {"abcdef", "ab", "ab"}), "ab|  ab|ab  |"},
        {Format("%1:s %0:s %s", {"a", "b"}), "b a b"},
        {Format("%s", {std::u16string(u"\u00e9")}), "\xC3\xA9"},
        {Format("%3s|%.1s", {"\xC3\xA9", "\xC3\xA9x"}), "  \xC3\xA9|\xC3\xA9"}, // widths count characters
        {Format("%d", {int64_t{-9223372036854775807LL - 1}}), "-9223372036854775808"},
        {Format("%s", {AnsiString("%d")}), "%d"}, // arguments are never formats
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(Format, MismatchRaisesConversionError) {
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s", {1}), EConvertError);
    EXPECT_THROW(Format("%f", {1}), EConvertError);
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
    EXPECT_THROW(Format("%", {1}), EConvertError);
    EXPECT_THROW(Format("%5:d", {1}), EConvertError);
    EXPECT_THROW(Format("%999999999d", {1}), EConvertError);
}

TEST(Replace, FlagsAndEdges) {
    struct Case {
        const char *s, *from, *to;
        int flags;
        const char *expected;
    } cases[] = {
        {"a-b-c", "-", "+", 0, "a+b-c"},
        {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
        {"Hello hello", "HELLO", "x", rfReplaceAll, "Hello hello"},
        {"Hello hello", "HELLO", "x", rfReplaceAll | rfIgnoreCase, "x x"},
        {"aaa", "aa", "a", rfReplaceAll, "aa"}, // no rescanning of replaced text
        {"abc", "", "x", rfReplaceAll, "abc"},
        {"abc", "b", "", rfReplaceAll, "ac"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89", "e", rfReplaceAll | rfIgnoreCase, "ete"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected) << c.s;
    EXPECT_EQ(Pos("b", "abcb"), 2);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
}

TEST(Quoting, QuoteAndDequote) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"'it''s'", "it's"}, {"'abc'", "abc"}, {"''", ""}, {"abc", "abc"},
        {"'abc", "'abc"},    {"'ab'cd", "ab"}, {"", ""},   {"'ab''", "ab'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnsiDequotedStr(c.in, '\''), c.out) << c.in;
    EXPECT_EQ(AnsiDequotedStr(QuotedStr("a''b"), '\''), "a''b");
}

TEST(CodePages, DecodeAndEncode) {
    const std::string high = "\x80\x81\x9F\xA0\xE9\xFF";
    EXPECT_EQ(Latin1ToWide(high), (WideString{0x80, 0x81, 0x9F, 0xA0, 0xE9, 0xFF}));
    EXPECT_EQ(Cp1252ToWide(high), (WideString{0x20AC, 0x81, 0x178, 0xA0, 0xE9, 0xFF}));
    EXPECT_EQ(Cp1252ToUtf8("\x93quoted\x94"), "\xE2\x80\x9Cquoted\xE2\x80\x9D");
    EXPECT_EQ(Latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
    // Round trips for every byte.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(WideToLatin1(Latin1ToWide(all)), all);
    EXPECT_EQ(WideToCp1252(Cp1252ToWide(all)), all);
    // Unmappable characters become one '?' each, a surrogate pair included.
    EXPECT_EQ(WideToLatin1(u"\u20ac\u00e9"), "?\xE9");
    EXPECT_EQ(WideToCp1252(u"\u20ac\u4e2d\U0001F600x"), "\x80??x");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x80\x9C"), "\x93");
    EXPECT_EQ(Utf8ToLatin1("\xE2\x80\x9C"), "?");
}

TEST(FileNames, PartsWithSlashSeparator) {
    struct Case {
        const char *path, *dir, *filePath, *name, *ext, *changed;
    } cases[] = {
        {"/home/u/site.xml", "/home/u", "/home/u/", "site.xml", ".xml", "/home/u/site.htm"},
        {"a.b/c", "a.b", "a.b/", "c", "", "a.b/c.htm"},
        {"archive.tar.gz", "", "", "archive.tar.gz", ".gz", "archive.tar.htm"},
        {"/file", "/", "/", "file", "", "/file.htm"},
        {"dir/", "dir", "dir/", "", "", "dir/.htm"},
        {".profile", "", "", ".profile", ".profile", ".htm"},
        {"", "", "", "", "", ".htm"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ChangeFileExt(c.path, ".htm"), c.changed) << c.path;
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("a/"), "a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}
