// Searching, the match reports, substitution and replace-all.
#include "support/tests/regex_test_util.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

using regex_test::Groups;
using regex_test::Search;

namespace {

constexpr int kDefault = rmRussianRanges | rmSingleLine | rmGreedy;

struct MatchCase {
    const char *pattern;
    int modifiers;
    std::string input;
    int pos;       // 1-based position of the match, 0 = no match
    Groups groups; // whole match first, then the groups
};

void RunCases(const std::vector<MatchCase> &cases) {
    for (const MatchCase &c : cases) {
        TRegexEngine re;
        re.SetModifiers(c.modifiers);
        re.SetExpression(c.pattern);
        auto got = Search(re, c.input);
        const std::string label = std::string("/") + c.pattern + "/ on \"" + c.input + "\"";
        if (c.pos == 0) {
            EXPECT_FALSE(got) << label << " matched \"" << (*got)[0] << "\"";
            continue;
        }
        ASSERT_TRUE(got) << label;
        EXPECT_EQ(re.MatchPos(0), c.pos) << label;
        EXPECT_EQ(*got, c.groups) << label;
    }
}

TEST(RegexMatch, LiteralsClassesAndAlternatives) {
    RunCases({
        {"5|\\D", kDefault, "5", 1, {"5"}},
        {"x|[^x]", kDefault, "x", 1, {"x"}},
        {"b+", kDefault, "abbbc", 2, {"bbb"}},
        {"[a-]+", kDefault, "x-a-y", 2, {"-a-"}},
        {"[a-\\d]+", kDefault, "x-7a", 2, {"-7a"}},
        {"[]a]+", kDefault, "x]a]", 2, {"]a]"}},
        {"[^]x]", kDefault, "]x+", 3, {"+"}},
        {"\\w+\\s\\w+", kDefault, "  ab cd", 3, {"ab cd"}},
        {"\\W\\S", kDefault, "ab-c", 3, {"-c"}},
        {"a.c", kDefault, "a\nc", 1, {"a\nc"}},
        {"a.c", 0, "a\nc a\rc abc", 9, {"abc"}},
        {"\\x41\\x{42}", kDefault, "xAB", 2, {"AB"}},
        {"\\t\\n\\e", kDefault, "\t\n\x1b", 1, {"\t\n\x1b"}},
        {"a{,2}", kDefault, "a{,2}", 1, {"a{,2}"}},
        {"ab{2}", kDefault, "abab abb", 6, {"abb"}},
        {"a\\.b", kDefault, "axb a.b", 5, {"a.b"}},
        {"colou?r", kDefault, "color colour", 1, {"color"}},
        {"(a|ab)(c|bcd)(d*)", kDefault, "abcd", 1, {"abcd", "a", "bcd", ""}},
    });
}

TEST(RegexMatch, GroupsAndBackReferences) {
    RunCases({
        {"(a+)b\\1", kDefault, "aabaa", 1, {"aabaa", "aa"}},
        {"(a+)b\\1", kDefault, "aaba", 2, {"aba", "a"}},
        {"(a)|(b)", kDefault, "b", 1, {"b", "<unset>", "b"}},
        {"(\\w)\\1", kDefault, "abccd", 3, {"cc", "c"}},
        {"(a)\\1*b", kDefault, "aaab", 1, {"aaab", "a"}},
        {"(ab)\\1{2}", kDefault, "abababab", 1, {"ababab", "ab"}},
        {"(a)\\1", rmCaseInsensitive, "aA", 1, {"aA", "a"}},
        {"(ab)*c", kDefault, "ababc", 1, {"ababc", "ab"}},
        {"(ab){2,3}", kDefault, "abababab", 1, {"ababab", "ab"}},
        {"(ab){2,3}?", kDefault, "abababab", 1, {"abab", "ab"}},
        {"(a|b)+?c", kDefault, "abc", 1, {"abc", "b"}},
        {"((a)|b)+", kDefault, "ab", 1, {"ab", "b", "a"}},
    });
}

TEST(RegexMatch, GreedinessAndTheGModifier) {
    RunCases({
        {"a+", kDefault, "aaa", 1, {"aaa"}},
        {"a+?", kDefault, "aaa", 1, {"a"}},
        {"a+", rmSingleLine, "aaa", 1, {"a"}},
        {"<.*>", kDefault, "<a><b>", 1, {"<a><b>"}},
        {"<.*?>", kDefault, "<a><b>", 1, {"<a>"}},
        {"a{2,4}?", kDefault, "aaaa", 1, {"aa"}},
        {"a{2,4}", kDefault, "aaaaa", 1, {"aaaa"}},
        {"x*y", kDefault, "xxxz xy", 6, {"xy"}},
    });
}

TEST(RegexMatch, CaseFoldingUsesTheLatinOneTable) {
    RunCases({
        {"(?i)ab", kDefault, "xAB", 2, {"AB"}},
        {"(a(?i)b)c", kDefault, "aBc", 1, {"aBc", "aB"}},
        {"(a(?i)b)c", kDefault, "aBC ABc", 0, {}},
        {"\xE9t\xE9", rmCaseInsensitive, "\xC9T\xC9", 1, {"\xC9T\xC9"}},
        {"[\xE0-\xE2]+", rmCaseInsensitive | rmGreedy, "\xC1\xE2", 1, {"\xC1\xE2"}},
        {"\xD7", rmCaseInsensitive, "\xF7", 0, {}},
        {"a+", rmCaseInsensitive | rmGreedy, "AaA", 1, {"AaA"}},
        {"\\w", rmCaseInsensitive, "\xC9", 0, {}}, // \w is its character list, nothing more
    });
}

TEST(RegexMatch, CyrillicRangesFollowTheRModifier) {
    RunCases({
        {"[\\xE0-\\xFF]", kDefault, "\xB8", 1, {"\xB8"}},
        {"[\\xE0-\\xFF]", rmSingleLine, "\xB8", 0, {}},
        {"[\\xC0-\\xDF]", kDefault, "\xA8", 1, {"\xA8"}},
        {"[\\xE0-\\xDF]+", kDefault, "\xC0\xFF\xA8\xB8", 1, {"\xC0\xFF\xA8\xB8"}},
    });
}

TEST(RegexMatch, AnchorsLinesAndWordBoundaries) {
    const int m = kDefault | rmMultiLine;
    RunCases({
        {"^$", kDefault, "", 1, {""}},
        {"^$", kDefault, "a", 0, {}},
        {"$", kDefault, "abc", 0, {}},
        {"$", kDefault, "", 0, {}},
        {"^b", m, "a\r\nb", 4, {"b"}},
        {"a$", m, "a\r\nb", 1, {"a"}},
        {"^\\n", m, "a\r\n", 0, {}},
        {"a$", m, "ab\na", 4, {"a"}},
        {"^b", kDefault, "a\r\nb", 0, {}},
        {"a.", rmMultiLine, "a\r\nab", 4, {"ab"}},
        {"\\bab\\b", kDefault, "x ab y", 3, {"ab"}},
        {"\\bab\\b", kDefault, "xab", 0, {}},
        {"a\\B.", kDefault, "a b ac", 5, {"ac"}},
        {"\\Aab\\Z", kDefault, "ab", 1, {"ab"}},
        {"\\Aab", kDefault, "cab", 0, {}},
    });
}

TEST(RegexMatch, EmptyMatchesOnlyWhereAMatchCanBegin) {
    RunCases({
        {"x?", kDefault, "abc", 0, {}},
        {"a*", kDefault, "bbb", 0, {}},
        {"a*", kDefault, "bab", 2, {"a"}},
        {"a*?", kDefault, "ba", 2, {""}},
        {"x*", kDefault, "", 0, {}},
    });
}

TEST(RegexMatch, NulIsAnOrdinaryCharacter) {
    using namespace std::string_literals;
    RunCases({
        {"b", kDefault, "a\0b"s, 3, {"b"}},
        {"a.b", kDefault, "a\0b"s, 1, {"a\0b"s}},
        {"[^x]+", kDefault, "\0\0x"s, 1, {"\0\0"s}},
        {"a$", kDefault, "a\0"s, 0, {}},
    });
    EXPECT_EQ(RegexReplaceAll("<", "a\0<b>"s, "&lt;"), "a\0&lt;b>"s);
}

TEST(RegexFormerFaults, RepeatsAndCapturesAfterBacktracking) {
    RunCases({
        // A counted loop whose body failed kept its raised counter, so the next way through it
        // stopped one repetition short.
        {"^(b+?|a){1,2}?c", kDefault, "bbac", 1, {"bbac", "a"}},
        {"^(b+|a){1,2}?c", kDefault, "bbac", 1, {"bbac", "a"}},
        // A back-reference inside its own repeated group saw the new start with the old end.
        {"^(a\\1?){4}$", kDefault, "aaaaaaaaaa", 1, {"aaaaaaaaaa", "aaaa"}},
        {"^(a\\1?){4}$", kDefault, "aaaaa", 1, {"aaaaa", "a"}},
        // ... and an empty text there made a repeated group spin in place.
        {"^((\\1+)|\\d)+133X$", kDefault, "111133X", 1, {"111133X", "11", "11"}},
        // A repeated group whose width came from a back-reference to an empty text took nothing at
        // every turn and went round until the recursion limit raised.
        {"(a*)(\\1)*b", kDefault, "b", 1, {"b", "", ""}},
        {"(a*)(\\1)*b", kDefault, "cab", 2, {"ab", "a"}},
        {"(a*)(\\1)+b", kDefault, "b", 1, {"b", "", ""}},
        {"(a*)(\\1){2,}b", kDefault, "b", 1, {"b", "", ""}},
        {"(a*)(\\1)*?c", kDefault, "c", 1, {"c", ""}},
        {"(a*)((\\1)x)*y", kDefault, "xxy", 1, {"xxy", "", "x", ""}},
        {"(a)(\\1)*b", kDefault, "aaab", 1, {"aaab", "a", "a"}},
    });
}

TEST(RegexSearch, ExecPosAndExecNextWalkTheMatches) {
    TRegexEngine re;
    re.SetExpression("\\d+");
    ASSERT_TRUE(re.Exec("a12b345c6"));
    std::vector<std::pair<int, int>> found{{re.MatchPos(0), re.MatchLen(0)}};
    while (re.ExecNext())
        found.emplace_back(re.MatchPos(0), re.MatchLen(0));
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{2, 2}, {5, 3}, {9, 1}}));

    ASSERT_TRUE(re.ExecPos(6));
    EXPECT_EQ(re.MatchPos(0), 6);
    EXPECT_EQ(re.MatchLen(0), 2);
    EXPECT_FALSE(re.ExecPos(11)); // past length + 1
    EXPECT_TRUE(re.ExecPos(9));
}

TEST(RegexSearch, ExecNextStepsOverAnEmptyMatch) {
    TRegexEngine re;
    re.SetExpression("a*?");
    ASSERT_TRUE(re.Exec("aa"));
    std::vector<std::pair<int, int>> found{{re.MatchPos(0), re.MatchLen(0)}};
    while (re.ExecNext())
        found.emplace_back(re.MatchPos(0), re.MatchLen(0));
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
}

TEST(RegexSearch, MatchPosAndMatchLenOutsideTheSlots) {
    TRegexEngine re;
    re.SetExpression("(a)(x)?");
    EXPECT_EQ(re.MatchPos(0), -1); // no input yet
    ASSERT_TRUE(re.Exec("ba"));
    EXPECT_EQ(re.MatchPos(1), 2);
    EXPECT_EQ(re.MatchLen(1), 1);
    for (int n : {2, 3, 14, 15, -1}) {
        EXPECT_EQ(re.MatchPos(n), -1) << n;
        EXPECT_EQ(re.MatchLen(n), -1) << n;
    }
    re.SetInputString("ba");
    EXPECT_EQ(re.MatchPos(0), -1) << "a new input clears the slots";
}

TEST(RegexSearch, ProgramFollowsModifierAndSeparatorChanges) {
    TRegexEngine re;
    re.SetExpression("ab");
    EXPECT_FALSE(re.Exec("AB"));
    re.SetModifier(1, true);
    EXPECT_TRUE(re.Exec("AB")) << "a changed modifier word recompiles";
    re.SetExpression("^b");
    re.SetModifiers(kDefault | rmMultiLine);
    EXPECT_TRUE(re.Exec("a\nb"));
    re.SetLineSeparators("");
    re.SetLinePairedSeparator("");
    EXPECT_FALSE(re.Exec("a\nb")) << "without separators ^ is the input start";
}

TEST(RegexSearch, RuntimeErrors) {
    struct Case {
        const char *name;
        int code;
        const char *text;
        std::function<void(TRegexEngine &)> run;
    };
    const std::vector<Case> cases = {
        {"ExecNext before Exec", 1007, "TRegexEngine(exec): ExecNext Without Exec[Pos]",
         [](TRegexEngine &re) { re.ExecNext(); }},
        {"ExecNext after a failed Exec", 1007, "TRegexEngine(exec): ExecNext Without Exec[Pos]",
         [](TRegexEngine &re) {
             re.Exec("zzz");
             re.ExecNext();
         }},
        {"offset 0", 1006, "TRegexEngine(exec): Offset Must Be Greater Then 0",
         [](TRegexEngine &re) {
             re.SetInputString("abc");
             re.ExecPos(0);
         }},
        {"no input", 1005, "TRegexEngine(exec): No Inpit String Specified", [](TRegexEngine &re) { re.ExecPos(1); }},
        {"substitute without input", 1005, "TRegexEngine(exec): No Inpit String Specified",
         [](TRegexEngine &re) { re.Substitute("$1"); }},
    };
    for (const Case &c : cases) {
        TRegexEngine re;
        re.SetExpression("a");
        try {
            c.run(re);
            ADD_FAILURE() << c.name;
        } catch (const ERegexEngine &e) {
            EXPECT_EQ(e.ErrorCode, c.code) << c.name;
            EXPECT_EQ(e.Message(), c.text) << c.name;
            EXPECT_EQ(e.CompilerErrorPos, 0) << c.name;
        }
    }
}

TEST(RegexLimits, ElevenNestedCountedLoopsOverflowTheLoopStack) {
    auto nested = [](int depth) {
        return std::string(depth, '(') + "a" + [&] {
            std::string s;
            for (int k = 0; k < depth; ++k)
                s += ")+?";
            return s;
        }();
    };
    TRegexEngine re;
    re.SetExpression(nested(10));
    EXPECT_TRUE(re.Exec("a"));
    re.SetExpression(nested(11));
    try {
        re.Exec("a");
        FAIL();
    } catch (const ERegexEngine &e) {
        EXPECT_EQ(e.ErrorCode, 1014);
        EXPECT_EQ(e.Message(), "TRegexEngine(exec): Loop Stack Exceeded");
    }
}

// The code of the error a search raises, or 0 when it ends without one.
int SearchError(const char *pattern, const std::string &input) {
    TRegexEngine re;
    re.SetExpression(pattern);
    try {
        re.Exec(input);
    } catch (const ERegexEngine &e) {
        return e.ErrorCode;
    }
    return 0;
}

TEST(RegexLimits, DeepRecursionAndRunawayBacktrackingRaiseInsteadOfCrashing) {
    struct Case {
        const char *pattern;
        std::string input;
        int code;
    };
    const Case cases[] = {
        {"(a|b)*c", std::string(200000, 'a') + "c", reeRecursionTooDeep},
        {"(ab)*?c",
         [] {
             std::string s;
             for (int k = 0; k < 100000; ++k)
                 s += "ab";
             return s + "c";
         }(),
         reeRecursionTooDeep},
        {"(a|a)*[bc]", std::string(40, 'a'), reeTooComplex},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SearchError(c.pattern, c.input), c.code) << c.pattern;
    // Simple repeats count in one pass and need no recursion per character.
    TRegexEngine re;
    re.SetExpression("a*c");
    EXPECT_TRUE(re.Exec(std::string(1 << 20, 'a') + "c"));
    EXPECT_EQ(re.MatchLen(0), (1 << 20) + 1);
}

// A search at the depth limit needs about 570 KiB of stack in a release build (3.4 MiB
// under the sanitizers); on a thread with less it stops at the room the thread has instead of
// running off the end of its stack.
TEST(RegexLimits, RecursionStopsWithinTheStackOfASmallThread) {
    struct Job {
        std::string input;
        int code = 0; // 0: matched, -1: no match, else the error code
    };
    auto search = [](Job &job, std::size_t stackSize) {
        pthread_attr_t attr;
        ASSERT_EQ(pthread_attr_init(&attr), 0);
        ASSERT_EQ(pthread_attr_setstacksize(&attr, stackSize), 0);
        pthread_t thread;
        auto run = [](void *p) -> void * {
            Job &j = *static_cast<Job *>(p);
            TRegexEngine re;
            re.SetExpression("(a|b)*c");
            try {
                j.code = re.Exec(j.input) ? 0 : -1;
            } catch (const ERegexEngine &e) {
                j.code = e.ErrorCode;
            }
            return nullptr;
        };
        ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
    };
    // The address sanitizer's own allocator and stack traces need more than the smallest stack a
    // thread can have (the pattern's compile ran off a 16 KiB stack before any search began).
#if defined(__SANITIZE_ADDRESS__)
    constexpr std::size_t smallest = 64;
#else
    constexpr std::size_t smallest = 16;
#endif
    for (std::size_t kib : {std::size_t{512}, std::size_t{256}, std::size_t{128}, smallest}) {
        SCOPED_TRACE(kib);
        Job deep{std::string(200000, 'a') + "c"};
        search(deep, kib * 1024);
        EXPECT_EQ(deep.code, reeRecursionTooDeep);
        Job shallow{std::string(10, 'a') + "c"};
        search(shallow, kib * 1024);
        EXPECT_EQ(shallow.code, 0);
    }
}

// Work other than a call of the matcher counts against the budget too: the characters a repeat
// scans (again from every start position), each step a repeat backs off or grows, and each
// character a back-reference compares. Each of these searches used to run for minutes.
TEST(RegexLimits, ScansBackOffsAndBackReferencesCountAgainstTheBudget) {
    // The text the pattern ends with is there, so the search cannot be skipped.
    const std::string x = std::string(1 << 20, 'x') + "zy", a = "b" + std::string(1 << 20, 'a'),
                      zx = "z" + std::string(1 << 20, 'x') + "y";
    struct Case {
        const char *pattern;
        const std::string &input;
    } cases[] = {
        {"x{0,99999999}y", x},  // greedy scan and back-off from every start
        {"x{0,99999999}?y", x}, // lazy growth from every start
        {"x*[xy]z", zx},        // a class after the repeat that shares its characters
        {"(a+)\\1b", a},        // back-reference compared at every back-off
        {"(a)\\1*b", a},        // repeated back-reference scanned from every start
        {"(?i)(a+)\\1b", a},    // the same without regard to case
    };
    for (const Case &c : cases)
        EXPECT_EQ(SearchError(c.pattern, c.input), reeTooComplex) << c.pattern;
    try {
        TRegexEngine re;
        re.SetExpression("(a+)\\1b");
        re.Exec(a);
    } catch (const ERegexEngine &e) {
        EXPECT_EQ(e.Message(), "TRegexEngine(exec): Search Too Complex");
    }
    // Ordinary searches over the same megabyte stay well inside it.
    TRegexEngine re;
    re.SetExpression("x+z");
    EXPECT_TRUE(re.Exec(x));
    EXPECT_EQ(re.MatchLen(0), (1 << 20) + 1);
    re.SetExpression("b(a)\\1*$");
    EXPECT_TRUE(re.Exec(a));
    EXPECT_EQ(re.MatchLen(0), (1 << 20) + 1);
}

// The budget is priced by the work each step does, so that ordinary searches over a megabyte, which
// a backtracking engine finishes well inside half a second, finish here too; each of the first
// three used to end in "Search Too Complex" on ten kilobytes. Runaways still stop, each within
// about a second. The times go to the test log.
TEST(RegexLimits, OrdinarySearchesOverAMegabyteFinishAndRunawaysStop) {
    // Runs of one character up to a megabyte, separated, then a tail where the match lies.
    auto runs = [](char c, int length, const std::string &sep, const std::string &tail) {
        std::string s;
        while (s.size() < (1u << 20))
            s += std::string(length, c) + sep;
        return s + tail;
    };
    auto repeat = [](const std::string &piece, const std::string &tail) {
        std::string s;
        while (s.size() < (1u << 20))
            s += piece;
        return s + tail;
    };
    enum Outcome { Matches, NoMatch, Stops };
    struct Case {
        const char *pattern;
        std::string input;
        Outcome outcome;
        const char *match = "";
    };
    const std::string prose = "the quick brown fox jumps over the lazy dog, then 42 more; ";
    const Case cases[] = {
        {"x*y", runs('x', 200, " ", "xxy"), Matches, "xxy"},
        {"\\d+y", runs('7', 100, ",", "42y"), Matches, "42y"},
        {"[a-z]+@", repeat(prose, "mail user@host"), Matches, "user@"},
        {"\\b(\\w+) \\1\\b", repeat(prose, "the end end"), Matches, "end end"},
        {"<a\\s+href=\"([^\"]*)\"", repeat("<p class=\"x\">text <b>bold</b></p>\n", "<a  href=\"/x\">"), Matches,
         "<a  href=\"/x\""},
        {"error: [^\\n]*timeout", repeat("12:00 error: disk full on /dev/sda1\n", "error: read timeout"), Matches,
         "error: read timeout"},
        // A leading run that never backs off is tried once, not again from inside it: these used
        // to be quadratic and stop.
        {"x*y", std::string(1 << 20, 'x') + "zy", Matches, "y"},
        {"\\d+y", std::string(1 << 20, '7') + "-y", NoMatch},
        {"(x+x+)+y", std::string(1 << 20, 'x') + "zy", Stops},
        {"(a|a)*[bc]", std::string(40, 'a'), Stops},
        {"x{0,99999999}y", std::string(1 << 20, 'x') + "zy", Stops},
        {"x*[xy]z", "z" + std::string(1 << 20, 'x') + "y", Stops},
    };
    for (const Case &c : cases) {
        TRegexEngine re;
        re.SetExpression(c.pattern);
        const auto started = std::chrono::steady_clock::now();
        int code = 0;
        bool found = false;
        try {
            found = re.Exec(c.input);
        } catch (const ERegexEngine &e) {
            code = e.ErrorCode;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        std::printf("    %-28s %8.1f ms  %s\n", c.pattern, ms, code ? "stopped" : found ? "matched" : "no match");
        EXPECT_EQ(code, c.outcome == Stops ? reeTooComplex : 0) << c.pattern;
        EXPECT_EQ(found, c.outcome == Matches) << c.pattern;
        if (c.outcome == Matches) {
            EXPECT_EQ(re.Match(0), c.match) << c.pattern;
        }
    }
}

// Every match, ExecNext after ExecNext, as (position, length).
std::vector<std::pair<int, int>> AllMatches(TRegexEngine &re, const std::string &input) {
    std::vector<std::pair<int, int>> found;
    if (re.Exec(input))
        do
            found.emplace_back(re.MatchPos(0), re.MatchLen(0));
        while (re.ExecNext() && found.size() < 10000);
    return found;
}

// The search skips start positions that cannot match: a multi-line "^" pattern tries line starts
// only, a leading run that never backs off is not tried again from inside it nor where what follows
// cannot go on after it, and a leading "\b" or "\B" tries only where the text has or lacks a
// boundary. Wrapped in a group the same pattern takes none of these shortcuts, so both must find
// the same matches.
TEST(RegexSearch, StartPositionShortcutsFindWhatAPlainScanFinds) {
    struct Separators {
        const char *line;
        const char *paired; // "" unassigns
    };
    const Separators separators[] = {{"\r\n", "\r\n"}, {"\n", ""}, {"\n\r\f", "\r\n"}, {"", "\r\n"}, {"\r", "\r\n"}};
    const char *patterns[] = {"(?m)^a+",   "(?m)^",      "(?m)^\\w+$", "(?m)^\\r?\\n", "[a-z]+[0-9]+",
                              "x*y",       "\\d+y",     "[ab]*c",      "(?i)a+b",     "[^ ]+ z",
                              "[0-9]+[a-z]+", "a+",         "\\b\\w+\\s+t", "\\bx\\w*",  "\\B\\w+"};
    const std::string inputs[] = {
        "a\r\nab\rabc\n\naaa\r\n\rx",
        "xxy xy y xxxz xy\n12y 1 y",
        "abc12 ab1 a 1a zz9\r\nq7",
        "aab ccc abab bbc aAb AB ac",
        std::string(300, 'a') + "\n" + std::string(300, 'x') + "y\r" + std::string(50, '7') + "y z",
        "12ab 345 6x 78.9y z1 7",
        "the the cat cat, xx x xy the then",
    };
    for (const Separators &sep : separators)
        for (const char *pattern : patterns)
            for (const std::string &input : inputs) {
                TRegexEngine direct, wrapped;
                for (TRegexEngine *re : {&direct, &wrapped}) {
                    re->SetLineSeparators(sep.line);
                    re->SetLinePairedSeparator(sep.paired);
                }
                direct.SetExpression(pattern);
                std::string p = pattern;
                const size_t mods = p.rfind("(?", 0) == 0 ? p.find(')') + 1 : 0;
                wrapped.SetExpression(p.substr(0, mods) + "(" + p.substr(mods) + ")");
                EXPECT_EQ(AllMatches(direct, input), AllMatches(wrapped, input))
                    << pattern << " separators " << testing::PrintToString(std::string(sep.line));
            }
}

// Where every way a match can begin is a literal of two characters or more ("table|span|div", or the
// alternatives of a leading group), only places whose first two characters begin one of them are
// tried. As the body of "(...){1}" the same pattern is tried everywhere: both must find the same
// matches, at the input's last two characters and without regard to case too.
TEST(RegexSearch, AlternativesOfLiteralsAreTriedOnlyWhereOneBegins) {
    const char *patterns[] = {"table|span|div", "(?i)table|SPAN|dIv", "(table|span)s?", "(?i)(ta|sp)(x|y)",
                              "ab|abc",         "abc|ab",             "ab|c",           "(ab|cd)?x",
                              "xy|yz",          "(xy|yz)|q"};
    const std::string inputs[] = {"TABLE table tab span SPAN div DIV d", "spans tables taxi SPY tAy", "abcabc ab a c",
                                  "cdx abx x xy", "zzxy", "zzyz", "y", ""};
    for (const char *pattern : patterns)
        for (const std::string &input : inputs) {
            TRegexEngine direct, wrapped;
            direct.SetExpression(pattern);
            std::string p = pattern;
            const size_t mods = p.rfind("(?", 0) == 0 ? p.find(')') + 1 : 0;
            wrapped.SetExpression(p.substr(0, mods) + "(" + p.substr(mods) + "){1}");
            EXPECT_EQ(AllMatches(direct, input), AllMatches(wrapped, input)) << pattern << " on \"" << input << "\"";
        }
    TRegexEngine re;
    re.SetExpression("table|span|div");
    EXPECT_EQ(AllMatches(re, "a table, a span; divs and spa"),
              (std::vector<std::pair<int, int>>{{3, 5}, {12, 4}, {18, 3}}));
    re.SetExpression("(?i)(ta|sp)(x|y)");
    EXPECT_EQ(AllMatches(re, "TAX spy sPx tq"), (std::vector<std::pair<int, int>>{{1, 3}, {5, 3}, {9, 3}}));
    // An alternative that takes nothing matches where the others could begin.
    re.SetExpression("xy|");
    ASSERT_TRUE(re.Exec("xz"));
    EXPECT_EQ(re.MatchPos(0), 1);
    EXPECT_EQ(re.MatchLen(0), 0);
}

// Group marks outside every repeat keep no way back in the matcher, a run that cannot back off is
// taken without a call, and a leading literal is passed over when the character after it cannot
// begin what follows. The same pattern as the body of "(...){1}" takes none of these shortcuts (its groups sit
// in a counted loop and it starts with no literal), so both must find the same matches with the
// same captures, and after the last match both must report every group unset.
TEST(RegexSearch, GroupsWithoutFramesCaptureWhatARepeatedGroupCaptures) {
    const char *patterns[] = {
        "<(\\w+)>[^<]*</\\1>",     // literal, capture, run up to a literal, back-reference
        "(?i)<(\\w+)>[^<]*</\\1>", // the same without regard to case
        "<(\\w+)>.*?</\\1>",       // a lazy run that has to grow
        "((a)x|ay)(b*)",           // a capture inside an alternative that fails after it
        "(a|ab)(c|bcd)(d*)",       // captures that must be rewritten when an earlier choice changes
        "x(a|\\1b)",               // a back-reference inside its own group
        "(b[ab]*?\\1*)b*x",        // ... that would see a failed way's capture without a frame
        "(\\w)(\\w)?\\2\\1",       // a back-reference to an optional group
        "(a)\\1*(b)",              // a repeated back-reference
        "(\\w+)\\s(\\w+)\\s\\1",   // the first group is read after a failed second one
        "(a*)(a)",                 // a run inside a group that backs off
        "a([^x]{2,4})x",           // a counted run up to one excluded character
        "<(\\w+)( \\w+=\"[^\"]*\")*>",
        "(\\d+)-(\\d+)",
        "(.)(.)\\2\\1",
        "<(a|img|b)\\s*(id|href)?",  // what may follow the leading literal comes from alternatives
        "<(a?)\\1",                  // ... or from nothing at all, even at the input end
        "<(a?)\\1+",                 // ... also through a repeat of it
        "a(x?)(\\1){2}",             // ... also through a counted loop that may take nothing
    };
    const std::string inputs[] = {
        "<b>bold</b> <i>x</I> <em>a<b>c</b></em> <p>t</q><a href=\"x\" id=\"y\">1</a><",
        "aaxb ayb axbb aybbb abcd abcdd abbcdd xaab xab xb",
        "ab ba abba aab aabb bb aaaab 12-34 1-2- x1-",
        "the cat the dog the the dog cat dog dog the",
        "aaaa aQWx aqwex aqwerx axx a<",
        "aababxaa",
        "<",
    };
    // The groups after every match, then after the last search that failed.
    auto allMatches = [](TRegexEngine &re, const std::string &input, int shift) {
        std::vector<Groups> found;
        auto groups = [&] {
            Groups g;
            for (int n = 0; n <= 6; ++n) {
                const int slot = n == 0 ? 0 : n + shift;
                g.push_back(re.MatchPos(slot) < 0 ? "<unset>" : std::to_string(re.MatchPos(slot)) + ":" + re.Match(slot));
            }
            return g;
        };
        bool more = re.Exec(input);
        for (; more && found.size() < 1000; more = re.ExecNext())
            found.push_back(groups());
        found.push_back(groups());
        return found;
    };
    for (const char *pattern : patterns) {
        // In the wrapped pattern every group number is one higher.
        std::string body = pattern, wrapped;
        const size_t mods = body.rfind("(?", 0) == 0 ? body.find(')') + 1 : 0;
        for (size_t k = mods; k < body.size(); ++k) {
            wrapped += body[k];
            if (body[k] == '\\' && k + 1 < body.size()) {
                const char c = body[++k];
                wrapped += c >= '1' && c <= '8' ? static_cast<char>(c + 1) : c;
            }
        }
        wrapped = body.substr(0, mods) + "(" + wrapped + "){1}";
        for (const std::string &input : inputs) {
            TRegexEngine direct, repeated;
            direct.SetExpression(pattern);
            repeated.SetExpression(wrapped);
            EXPECT_EQ(allMatches(direct, input, 0), allMatches(repeated, input, 1))
                << pattern << " against " << wrapped << " on \"" << input << "\"";
        }
    }
}

TEST(RegexSubstitute, TemplateReferences) {
    struct Case {
        const char *templ;
        std::string expected;
    };
    // Pattern (b)(c)? on "abd": $0 = "b", $1 = "b", $2 unset.
    const Case cases[] = {
        {"[$1]", "[b]"}, {"$&$&", "bb"}, {"${1}1", "b1"}, {"$15", ""},    {"$2", ""},
        {"$01", "b"},    {"\\$1", "$1"}, {"\\\\", "\\"},  {"a\\", "a\\"}, {"$x", "$x"},
        {"${1", "${1"},  {"${}", "${}"}, {"$", "$"},      {"", ""},       {"$999999999999", ""},
    };
    TRegexEngine re;
    re.SetExpression("(b)(c)?");
    ASSERT_TRUE(re.Exec("abd"));
    for (const Case &c : cases)
        EXPECT_EQ(re.Substitute(c.templ), c.expected) << c.templ;
}

TEST(RegexReplaceAll, ReplacesEveryMatch) {
    struct Case {
        const char *pattern, *input, *replacement;
        bool substitute;
        const char *expected;
    };
    const Case cases[] = {
        {"&", "a&b&c", "&amp;", false, "a&amp;b&amp;c"},
        {"&", "abc", "&amp;", false, "abc"},
        {"&", "", "&amp;", false, ""},
        {"(\\w+);", "ab;cd;", "[$1]", true, "[ab][cd]"},
        {"(\\w+);", "ab;cd;", "[$1]", false, "[$1][$1]"},
        {"b+", "abbcb", "<$&>", true, "a<bb>c<b>"},
        {"x", "axb", "$15", true, "ab"},
        {"^", "abc", "-", false, "-abc"},
        {"a*?", "aab", "-", false, "-a-ab"},
        {"%color%", "p{color:%color%} a{color:%color%}", "#102030", false, "p{color:#102030} a{color:#102030}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RegexReplaceAll(c.pattern, c.input, c.replacement, c.substitute), c.expected) << c.pattern;
}

TEST(RegexReplaceAll, ErrorsLeaveThroughTheCaller) {
    try {
        RegexReplaceAll("a(", "abc", "x");
        FAIL();
    } catch (const ERegexEngine &e) {
        EXPECT_EQ(e.ErrorCode, 103);
    }
    EXPECT_THROW(RegexReplaceAll("", "abc", "x"), ERegexEngine);
}

} // namespace
