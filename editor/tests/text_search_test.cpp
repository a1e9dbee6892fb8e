// Line search, the pattern matcher and the string helpers.
#include "editor/foundation/text_search.h"
#include "editor/parser/pattern_matcher.h"
#include "platform/core/exceptions.h"

#include <gtest/gtest.h>

namespace {

TCharSet Blanks() {
    TCharSet s;
    s.IncludeRange(0, 32);
    return s;
}

bool Find(const std::vector<EdString> &lines, EdStringView text, int options, TSearchPos &pos, int &len) {
    TVectorSearchLines l(lines);
    return FindInStrings(text, l, options, nullptr, len, pos, Blanks());
}

TEST(FindInStrings, WholeWordsSkipPartialMatches) {
    std::vector<EdString> lines{U"xabx yab ab"};
    TSearchPos pos{1, 0};
    int len;
    ASSERT_TRUE(Find(lines, U"ab", sfWholeWords | sfMatchCase, pos, len));
    EXPECT_EQ(pos.Char, 10);
}

TEST(FindInStrings, CaseFoldingCoversCyrillic) {
    std::vector<EdString> lines{U"zz", U"один ДВА Foo", U"FOO"};
    struct Case {
        EdStringView Text;
        int Options;
        int Char, Line;
    } cases[] = {
        {U"foo", 0, 10, 1},
        {U"Foo", sfMatchCase, 10, 1},
        {U"два", 0, 6, 1},
        {U"два", sfMatchCase, 0, -1},
    };
    for (const auto &c : cases) {
        TSearchPos pos{1, 0};
        int len;
        bool found = Find(lines, c.Text, c.Options, pos, len);
        EXPECT_EQ(found, c.Line >= 0) << EdToUtf8(c.Text);
        if (found) {
            EXPECT_EQ(pos.Char, c.Char);
            EXPECT_EQ(pos.Line, c.Line);
        }
    }
}

TEST(FindInStrings, BackwardStartsAtLastNonBlank) {
    std::vector<EdString> lines{U"ab ab   ", U"x"};
    TSearchPos pos{20, 0};
    int len;
    ASSERT_TRUE(Find(lines, U"ab", sfBackward, pos, len));
    EXPECT_EQ(pos.Char, 4);
    pos = {3, 0};
    ASSERT_TRUE(Find(lines, U"ab", sfBackward, pos, len));
    EXPECT_EQ(pos.Char, 1);
}

TEST(StringHelpers, Table) {
    EdString s = U"aaa";
    ReplaceAll(s, U"a", U"aa");
    EXPECT_EQ(s, U"aaaaaa");
    EXPECT_EQ(FirstNonBlank(U"   x"), 4);
    EXPECT_EQ(FirstNonBlank(U""), 1);
    EXPECT_EQ(PosFrom(U"b", U"abcb", 3), 4);
    EXPECT_EQ(LastPosFrom(U"b", U"abcb", 3), 2);
    EXPECT_EQ(BackupFileName("/dir/file"), "/dir/file.~");
    EXPECT_EQ(BackupFileName("a.html"), "a.~ht");
    EXPECT_EQ(NewGuidString().size(), 38u);
    EXPECT_EQ(DoubleChar(U"a&b", U'&', 1), U"a&&b");
}

TEST(StringHelpers, UrlAndMailTests) {
    struct Case {
        EdStringView Word;
        bool Url, Mail;
    } cases[] = {
        {U"www.example.com", true, false}, {U"HtTp://x", true, false},   {U"ww", false, false},
        {U"me@host.org", false, true},     {U"a@b@c.org", false, false}, {U"me@.org", false, false},
        {U"me@host", false, false},        {U"mailto:x", false, true},   {U"ftp://h", true, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsUrlText(c.Word), c.Url) << EdToUtf8(c.Word);
        EXPECT_EQ(IsEmailText(c.Word), c.Mail) << EdToUtf8(c.Word);
    }
}

struct MatchCase {
    const char *Pattern;
    bool CaseSensitive;
    const char *Line;
    bool Forward;
    int Start;
    int Pos, Len; // Pos 0: not found
};

TEST(PatternMatcher, FindsAsSpecifiedTable) {
    const MatchCase cases[] = {
        {"a*b", true, "xaab", true, 1, 2, 3},    {"a*b", true, "xb", true, 1, 2, 1},
        {"[a-c]", false, "xxB", true, 1, 3, 1},  {"[a-c]", true, "xxB", true, 1, 0, 0},
        {"{ab}+", true, "ababx", true, 1, 1, 4}, {"(a)", true, "x(a)", true, 1, 2, 3},
        {"b.", true, "ab", true, 1, 2, 1},       {"b", true, "abcb", false, 4, 4, 1},
        {"$", true, "abcde", true, 1, 6, 0},     {"^ab", true, "xab", true, 1, 0, 0},
        {"[^a]", true, "aab", true, 1, 3, 1},    {"д+", true, "абдддг", true, 1, 3, 3},
    };
    for (const auto &c : cases) {
        TPatternMatcher m(Utf8ToEd(c.Pattern), c.CaseSensitive);
        int pos = c.Start, len = -1;
        bool found = m.Find(Utf8ToEd(c.Line), pos, c.Forward, len);
        EXPECT_EQ(found, c.Pos != 0) << c.Pattern << " in " << c.Line;
        if (found) {
            EXPECT_EQ(pos, c.Pos) << c.Pattern << " in " << c.Line;
            EXPECT_EQ(len, c.Len) << c.Pattern << " in " << c.Line;
        }
    }
}

TEST(PatternMatcher, RejectsBadPatterns) {
    for (const char *bad : {"*a", "^*", "{ab", "ab}", "[]", "[ab", "ab\\"})
        EXPECT_THROW(TPatternMatcher(Utf8ToEd(bad), true), Exception) << bad;
    try {
        TPatternMatcher(U"ab}", true);
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "ab} is invalid mask at (3)");
    }
}

TEST(PatternMatcher, StepBudgetStopsRunawayPatterns) {
    TPatternMatcher m(U"{a*}*b", true);
    EdString line(3000, U'a');
    int pos = 1, len;
    EXPECT_FALSE(m.Find(line, pos, true, len));
    EXPECT_TRUE(m.BudgetExceeded());
}

} // namespace
