// The compiler: defaults, the node program it emits, and the compile errors with their positions.
#include "support/tests/regex_test_util.h"

#include <gtest/gtest.h>

using regex_test::DumpProgram;

namespace {

std::string Compile(const std::string &pattern, int modifiers = -1) {
    TRegexEngine re;
    if (modifiers >= 0)
        re.SetModifiers(modifiers);
    re.CompileProgram(pattern);
    return DumpProgram(re.ProgramCode());
}

TEST(RegexDefaults, NewEngineHasItsDocumentedSettings) {
    TRegexEngine re;
    EXPECT_EQ(re.Modifiers(), rmRussianRanges | rmSingleLine | rmGreedy);
    EXPECT_EQ(re.SpaceChars(), " \t\n\r\f");
    EXPECT_EQ(re.WordChars(), "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_");
    EXPECT_EQ(re.LineSeparators(), "\r\n");
    EXPECT_EQ(re.LinePairedSeparator(), "\r\n");
    EXPECT_EQ(re.CompilerErrorPos(), 0);
    for (int index = 1; index <= 6; ++index)
        EXPECT_EQ(re.Modifier(index), index == 2 || index == 3 || index == 4) << index;
}

TEST(RegexDefaults, ModifierIndexOutsideOneToSixIsRefused) {
    TRegexEngine re;
    for (int index : {0, 7, -1}) {
        try {
            re.SetModifier(index, true);
            FAIL() << index;
        } catch (const ERegexEngine &e) {
            EXPECT_EQ(e.ErrorCode, 1013);
            EXPECT_EQ(e.Message(), "Unknown error");
        }
    }
    re.SetModifier(1, true);
    re.SetModifier(3, false);
    EXPECT_EQ(re.Modifiers(), rmCaseInsensitive | rmRussianRanges | rmGreedy);
}

TEST(RegexDefaults, LatinOneCaseTableIgnoresTheLocale) {
    struct Case {
        unsigned char in, out;
    };
    const Case cases[] = {{'a', 'A'},   {'Z', 'z'},   {0xE9, 0xC9}, {0xC0, 0xE0}, {0xDE, 0xFE},
                          {0xD7, 0xD7}, {0xF7, 0xF7}, {0xDF, 0xDF}, {0xFF, 0xFF}, {'5', '5'}};
    for (const Case &c : cases)
        EXPECT_EQ(static_cast<unsigned char>(RegexLatin1InvertCase(static_cast<char>(c.in))), c.out) << int(c.in);
}

TEST(RegexProgram, NodesEmittedForEachConstruct) {
    struct Case {
        const char *pattern;
        const char *program;
    };
    const Case cases[] = {
        {"a{2}", "Branch Braces(2,2) Exactly(a) End"},
        {"ab{2}", "Branch Exactly(a) Braces(2,2) Exactly(b) End"},
        {"a{,2}", "Branch Exactly(a) Exactly({,2}) End"},
        {"a{2", "Branch Exactly(a) Exactly({2) End"},
        {"a{2,}", "Branch Braces(2,2147483646) Exactly(a) End"},
        {"abc*", "Branch Exactly(ab) Star Exactly(c) End"},
        {"a*?", "Branch StarNG Exactly(a) End"},
        {"a+?", "Branch PlusNG Exactly(a) End"},
        {"a??", "Branch BracesNG(0,1) Exactly(a) End"},
        {"a?", "Branch Branch Exactly(a) Branch Nothing End"},
        {"(a)*", "Branch Branch Open1 Branch Exactly(a) Close1 Back Branch Nothing End"},
        {"(a)+", "Branch Open1 Branch Exactly(a) Close1 Branch Back Branch Nothing End"},
        {"(a)*?", "Branch LoopEntry Open1 Branch Exactly(a) Close1 LoopNG(0,2147483646) End"},
        {"(a){2,3}", "Branch LoopEntry Open1 Branch Exactly(a) Close1 Loop(2,3) End"},
        {"a|", "Branch Exactly(a) Branch Nothing End"},
        {"[]a]", "Branch AnyOf3(]aa) End"},
        {"[a-]", "Branch AnyOf3(-aa) End"},
        {"[^xy]", "Branch AnyBut3(xyy) End"},
        {"[a-d]", "Branch AnyOfSet End"},
        {"\\d\\D.", "Branch AnyDigit NotDigit AnyChar End"},
        {"\\1", "Branch BackRef(1) End"},
        {"(?i)ab", "Branch Comment ExactlyCI(ab) End"},
        {"(?#note)a", "Branch Comment Exactly(a) End"},
        {"\\x41\\x{42}", "Branch Exactly(A) Exactly(B) End"},
        {"^a$", "Branch InputStart Exactly(a) InputEnd End"},
        {"\\A\\b\\B\\Z", "Branch InputStart WordBound NotWordBound InputEnd End"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Compile(c.pattern), c.program) << c.pattern;
}

TEST(RegexProgram, ModifiersChooseTheNodes) {
    struct Case {
        const char *pattern;
        int modifiers;
        const char *program;
    };
    const Case cases[] = {
        {".", 0, "Branch AnyInLine End"},
        {"^$", rmMultiLine, "Branch LineStart LineEnd End"},
        {"a\\1", rmCaseInsensitive, "Branch ExactlyCI(a) BackRefCI(1) End"},
        {"a*", 0, "Branch StarNG Exactly(a) End"}, // g off: every quantifier is non-greedy
        {"a b # note\n c", rmExtended, "Branch Exactly(ab) Comment Comment Exactly(c) End"},
        {"(a(?i)b)c", rmGreedy, "Branch Open1 Branch Exactly(a) Comment ExactlyCI(b) Close1 Exactly(c) End"},
        {"[\\s]", rmCaseInsensitive, "Branch AnyOfSet End"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Compile(c.pattern, c.modifiers), c.program) << c.pattern;
}

TEST(RegexProgram, FourteenGroupsCompile) {
    std::string pattern;
    for (char c = 'a'; c < 'a' + 14; ++c)
        pattern += std::string("(") + c + ")";
    TRegexEngine re;
    re.SetExpression(pattern);
    ASSERT_TRUE(re.Exec("abcdefghijklmn"));
    EXPECT_EQ(re.MatchPos(14), 14);
    EXPECT_EQ(re.MatchLen(14), 1);
}

TEST(RegexCompileErrors, CodesAndPositions) {
    struct Case {
        const char *pattern;
        int code;
        int pos;
        const char *text;
    };
    const Case cases[] = {
        {"a(", 103, 2, "TRegexEngine(comp): ParseReg Unmatched ()"},
        {"a)", 104, 1, "TRegexEngine(comp): ParseReg Unmatched ()"},
        {"(((((((((((((((a)))))))))))))))", 102, 15, "TRegexEngine(comp): ParseReg Too Many ()"},
        {"a**", 107, 2, "TRegexEngine(comp): Nested *?+"},
        {"a{2}{3}", 107, 4, "TRegexEngine(comp): Nested *?+"},
        {"(a*)*", 106, 5, "TRegexEngine(comp): *+ Operand Could Be Empty"},
        {"(a|)+", 106, 5, "TRegexEngine(comp): *+ Operand Could Be Empty"},
        {"^{2}", 106, 4, "TRegexEngine(comp): *+ Operand Could Be Empty"},
        {"\\xg1", 108, 2, "TRegexEngine(comp): Bad Hex Digit"},
        {"[z-a]", 109, 4, "TRegexEngine(comp): Invalid [] Range"},
        {"[a\\", 110, 3, "TRegexEngine(comp): Parse Atom Trailing \\"},
        {"\\x4", 111, 3, "TRegexEngine(comp): No Hex Code After \\x"},
        {"\\x", 111, 2, "TRegexEngine(comp): No Hex Code After \\x"},
        {"\\x{41", 111, 5, "TRegexEngine(comp): No Hex Code After \\x"},
        {"\\x{}", 111, 3, "TRegexEngine(comp): No Hex Code After \\x"},
        {"\\x{100}", 112, 5, "TRegexEngine(comp): Hex Code After \\x Is Too Big"},
        {"[abc", 113, 4, "TRegexEngine(comp): Unmatched []"},
        {"*a", 115, 1, "TRegexEngine(comp): ?+*{ Follows Nothing"},
        {"a|?", 115, 3, "TRegexEngine(comp): ?+*{ Follows Nothing"},
        {"a\\", 116, 2, "TRegexEngine(comp): Trailing \\"},
        {"a{1,123456789}", 122, 13, "TRegexEngine(comp): BRACES Argument Too Big"},
        {"a{3,2}", 124, 6, "TRegexEngine(comp): BRACE Min Param Greater then Max"},
        {"a(?#note", 125, 8, "TRegexEngine(comp): Unclosed (?#Comment)"},
        {"(?q)", 127, 2, "TRegexEngine(comp): Urecognized Modifier"},
        {"(?i", 127, 3, "TRegexEngine(comp): Urecognized Modifier"},
        {"(?:a)", 127, 2, "TRegexEngine(comp): Urecognized Modifier"},
    };
    for (const Case &c : cases) {
        TRegexEngine re;
        re.SetExpression(c.pattern);
        try {
            re.Exec("abc");
            ADD_FAILURE() << c.pattern << " compiled";
        } catch (const ERegexEngine &e) {
            EXPECT_EQ(e.ErrorCode, c.code) << c.pattern;
            EXPECT_EQ(e.CompilerErrorPos, c.pos) << c.pattern;
            EXPECT_EQ(e.Message(), std::string(c.text) + " (pos " + std::to_string(c.pos) + ")") << c.pattern;
            EXPECT_EQ(re.LastError(), c.code);
            EXPECT_TRUE(re.ProgramCode().empty()) << "a failed compile leaves no program";
            EXPECT_EQ(re.CompilerErrorPos(), 0) << "outside compilation the position reads 0";
        }
    }
}

TEST(RegexCompileErrors, EmptyPatternAndMissingExpression) {
    TRegexEngine re;
    try {
        re.CompileProgram("");
        FAIL();
    } catch (const ERegexEngine &e) {
        EXPECT_EQ(e.ErrorCode, 100);
        EXPECT_EQ(e.Message(), "TRegexEngine(comp): Null Argument (pos 0)");
    }
    try {
        re.Exec("abc");
        FAIL();
    } catch (const ERegexEngine &e) {
        EXPECT_EQ(e.ErrorCode, 1003);
        EXPECT_EQ(e.Message(), "TRegexEngine(exec): Not Assigned Expression Property");
    }
}

TEST(RegexCompileErrors, FailedCompileFailsAgainAtTheNextSearch) {
    TRegexEngine re;
    re.SetExpression("a(");
    for (int round = 0; round < 2; ++round)
        EXPECT_THROW(re.Exec("a"), ERegexEngine);
    re.SetExpression("a");
    EXPECT_TRUE(re.Exec("a"));
}

TEST(RegexCompileErrors, PairedSeparatorNeedsTwoDifferentCharacters) {
    TRegexEngine re;
    for (const char *bad : {"aa", "a", "abc"}) {
        try {
            re.SetLinePairedSeparator(bad);
            ADD_FAILURE() << bad;
        } catch (const ERegexEngine &e) {
            EXPECT_EQ(e.ErrorCode, 128) << bad;
        }
    }
    re.SetLinePairedSeparator("");
    EXPECT_EQ(re.LinePairedSeparator(), "");
    re.SetLinePairedSeparator("ab");
    EXPECT_EQ(re.LinePairedSeparator(), "ab");
}

} // namespace
