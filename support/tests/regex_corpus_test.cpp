// The engine against an outside corpus: the Perl-compatible test data of the PCRE2 project
// (corpora/regex/pcre2/testoutput1: each pattern "/re/flags", its subjects, and after each subject the
// expected group texts " 0: ...", " 1: ..." or "No match").
//
// The engine has a smaller syntax than Perl. A pattern is left out when it uses a construct the engine
// does not have, by this rule (checked on the pattern text, escapes and classes understood):
//   - flags other than i, m, s, x (and aftertext, whose extra lines are ignored);
//   - "(?" other than a comment "(?#...)" or a bare switch group "(?imsx-imsx)"; "(*" verbs;
//   - more than 14 capturing groups;
//   - an escape that the engine does not read as Perl does: a letter or digit escape other than
//     \1-\9 (not followed by another digit), \A \Z \b \B \d \D \s \S \w \W \a \e \f \n \r \t and \x
//     with two hex digits or braces; inside a class, letter escapes other than \d \s \w \a \e \f \n
//     \r \t \x; POSIX classes "[:...:]";
//   - possessive quantifiers (*+ ++ ?+ }+), "{,n}" and blanks inside braces;
//   - flags repeated ("xx");
//   - a quantifier other than "?" on an operand that can match the empty string (a group whose
//     alternatives can all be empty, an anchor, a comment, or in x mode a blank that separates a
//     non-literal atom from its quantifier): the engine refuses such repeats by design (error 106).
// Every other pattern runs with the matching modifiers (i, m, s, x as the flags say; greedy; no
// Cyrillic ranges), LF as the only line separator and Perl's \s set. Match/no-match and the group
// texts are compared. The differences that remain are properties of this engine's syntax and search
// rules; each is listed in kKnownDifferences with its reason, and the list is kept exact both ways.
#include "support/tests/regex_test_util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>

using regex_test::Groups;

namespace {

struct CorpusCase {
    int line = 0;
    std::string pattern;
    std::string flags;
    std::string subject;
    std::optional<Groups> expected;
};

int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(c | 0x20);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

// A subject line as the test program reads it.
std::string DecodeSubject(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size())
            break; // a final backslash only marks the end
        const char c = s[i];
        switch (c) {
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'e':
            out += '\x1b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case 'x': {
            int v = 0;
            if (i + 1 < s.size() && s[i + 1] == '{') {
                size_t j = i + 2;
                while (j < s.size() && s[j] != '}')
                    v = v * 16 + Hex(s[j++]);
                i = j;
            } else {
                for (int k = 0; k < 2 && i + 1 < s.size() && Hex(s[i + 1]) >= 0; ++k)
                    v = v * 16 + Hex(s[++i]);
            }
            out += static_cast<char>(v);
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                int v = c - '0';
                for (int k = 0; k < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++k)
                    v = v * 8 + (s[++i] - '0');
                out += static_cast<char>(v);
            } else {
                out += c;
            }
        }
    }
    return out;
}

// A result line shows bytes outside printable ASCII as \xhh.
std::string DecodeResult(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && Hex(s[i + 2]) >= 0 && Hex(s[i + 3]) >= 0) {
            out += static_cast<char>(Hex(s[i + 2]) * 16 + Hex(s[i + 3]));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string Trim(const std::string &s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Reads testoutput1: patterns, subjects and their expected results.
std::vector<CorpusCase> ReadCorpus(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    const std::regex groupLine(R"(^ ?(\d+):(.*)$)");
    std::vector<CorpusCase> cases;
    std::string pattern, flags;
    bool havePattern = false, inSubjects = false, resultSeen = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        std::smatch m;
        if (!l.empty() && l[0] == '/') {
            // The pattern runs to the first unescaped "/", possibly over several lines.
            std::string text = l.substr(1);
            size_t k = 0;
            for (;;) {
                while (k < text.size() && text[k] != '/')
                    k += text[k] == '\\' ? 2 : 1;
                if (k < text.size() || i + 1 >= lines.size())
                    break;
                text += "\n" + lines[++i];
            }
            pattern = text.substr(0, k);
            flags = k < text.size() ? Trim(text.substr(k + 1)) : "";
            havePattern = inSubjects = true;
        } else if (l.rfind("Failed", 0) == 0) {
            havePattern = false; // the reference refused the pattern
        } else if (l.rfind("No match", 0) == 0) {
            resultSeen = true;
        } else if (std::regex_match(l, m, groupLine)) {
            if (havePattern && !cases.empty()) {
                Groups &g = cases.back().expected ? *cases.back().expected : cases.back().expected.emplace();
                const size_t n = std::stoul(m[1].str());
                std::string text = m[2].str();
                if (!text.empty() && text[0] == ' ')
                    text.erase(0, 1);
                if (g.size() <= n)
                    g.resize(n + 1, "<unset>");
                g[n] = DecodeResult(text);
            }
            resultSeen = true;
        } else if (Trim(l).empty()) {
            inSubjects = false;
        } else if ((l[0] == ' ' || l[0] == '\t') && inSubjects && havePattern) {
            if (!cases.empty() && !resultSeen)
                cases.pop_back(); // a subject the reference printed nothing for
            CorpusCase c;
            c.line = static_cast<int>(i + 1);
            c.pattern = pattern;
            c.flags = flags;
            c.subject = DecodeSubject(Trim(l));
            cases.push_back(c);
            resultSeen = false;
        }
    }
    return cases;
}

// Walks a pattern in the engine's grammar and tells whether a quantifier other than "?" applies to
// an operand that can be empty.
class EmptyOperandScan {
  public:
    EmptyOperandScan(const std::string &p, bool extended) : p(p), x(extended) {}
    bool Found() {
        Alternatives();
        return found;
    }

  private:
    bool Blank(size_t k) const { return k < p.size() && std::strchr(" \t\n\r", p[k]) && p[k] != 0; }
    bool Alternatives() {
        bool nullable = Sequence();
        while (i < p.size() && p[i] == '|') {
            ++i;
            nullable = Sequence() || nullable;
        }
        return nullable;
    }
    bool Sequence() {
        bool all = true;
        while (i < p.size() && p[i] != '|' && p[i] != ')')
            all = Piece() && all;
        return all;
    }
    bool Piece() {
        const bool atomNullable = Atom();
        if (i >= p.size())
            return atomNullable;
        const char q = p[i];
        bool nullable = atomNullable;
        if (q == '*' || q == '+') {
            found = found || atomNullable;
            nullable = q == '*' || atomNullable;
            ++i;
        } else if (q == '?') {
            nullable = true;
            ++i;
        } else if (q == '{' && i + 1 < p.size() && std::isdigit(static_cast<unsigned char>(p[i + 1]))) {
            size_t k = i + 1;
            int min = 0;
            while (k < p.size() && std::isdigit(static_cast<unsigned char>(p[k])))
                min = min * 10 + (p[k++] - '0');
            if (k < p.size() && p[k] == ',')
                while (++k < p.size() && std::isdigit(static_cast<unsigned char>(p[k])))
                    ;
            if (k < p.size() && p[k] == '}') {
                found = found || atomNullable;
                nullable = min == 0 || atomNullable;
                i = k + 1;
            }
        } else {
            return atomNullable;
        }
        if (i < p.size() && p[i] == '?')
            ++i;
        return nullable;
    }
    bool Atom() {
        const char c = p[i];
        if (x && Blank(i)) {
            while (Blank(i))
                ++i;
            return true;
        }
        if (x && c == '#') {
            while (i < p.size() && p[i] != '\n' && p[i] != '\r')
                ++i;
            while (i < p.size() && (p[i] == '\n' || p[i] == '\r'))
                ++i;
            return true;
        }
        if (c == '(') {
            if (i + 1 < p.size() && p[i + 1] == '?') {
                if (i + 2 < p.size() && p[i + 2] == 'x')
                    x = true; // good enough for the switch groups of the corpus
                while (i < p.size() && p[i] != ')')
                    ++i;
                ++i;
                return true;
            }
            ++i;
            const bool nullable = Alternatives();
            ++i;
            return nullable;
        }
        if (c == '[') {
            ++i;
            if (i < p.size() && p[i] == '^')
                ++i;
            if (i < p.size() && p[i] == ']')
                ++i;
            while (i < p.size() && p[i] != ']')
                i += p[i] == '\\' ? 2 : 1;
            ++i;
            return false;
        }
        if (c == '^' || c == '$') {
            ++i;
            return true;
        }
        if (c == '\\') {
            const char e = i + 1 < p.size() ? p[i + 1] : 0;
            i += 2;
            if (e == 'x' && i < p.size() && p[i] == '{') {
                while (i < p.size() && p[i] != '}')
                    ++i;
                ++i;
            } else if (e == 'x') {
                i += 2;
            }
            return e == 'b' || e == 'B' || e == 'A' || e == 'Z';
        }
        ++i;
        while (x && Blank(i)) // a literal run swallows the blanks after it
            ++i;
        return false;
    }

    const std::string &p;
    bool x;
    size_t i = 0;
    bool found = false;
};

std::vector<std::string> FlagTokens(const std::string &flags) {
    std::vector<std::string> tokens;
    size_t from = 0;
    while (from <= flags.size() && !flags.empty()) {
        size_t comma = flags.find(',', from);
        tokens.push_back(flags.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return tokens;
}

// The filtering rule of the file comment; returns what puts the pattern out of scope, or "".
std::string Unsupported(const std::string &p, const std::string &flags) {
    for (const std::string &token : FlagTokens(flags))
        if (token != "aftertext" && (token.find_first_not_of("imsx") != std::string::npos ||
                                     std::set<char>(token.begin(), token.end()).size() != token.size()))
            return "flags " + flags;
    auto isAlnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    auto hexAt = [&](size_t i) { return i < p.size() && Hex(p[i]) >= 0; };
    int groups = 0;
    bool inClass = false;
    size_t classStart = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '\\') {
            if (i + 1 >= p.size())
                return "";
            const char e = p[++i];
            if (e == 'x') {
                if (i + 1 < p.size() && p[i + 1] == '{')
                    continue;
                if (!(hexAt(i + 1) && hexAt(i + 2)))
                    return "\\x without two hex digits";
                continue;
            }
            if (!isAlnum(e))
                continue;
            const char *allowed = inClass ? "dswaefnrt" : "ABZbBdDsSwWaefnrt123456789";
            if (!std::strchr(allowed, e))
                return std::string("escape \\") + e;
            if (!inClass && e >= '1' && e <= '9' && i + 1 < p.size() &&
                std::isdigit(static_cast<unsigned char>(p[i + 1])))
                return "multi-digit back-reference";
            continue;
        }
        if (inClass) {
            if (c == '[' && i + 1 < p.size() && (p[i + 1] == ':' || p[i + 1] == '.' || p[i + 1] == '='))
                return "POSIX class";
            if (c == ']' && i > classStart)
                inClass = false;
            continue;
        }
        switch (c) {
        case '[':
            inClass = true;
            classStart = i + 1;
            if (classStart < p.size() && p[classStart] == '^')
                ++classStart;
            break;
        case '(':
            if (i + 1 < p.size() && p[i + 1] == '*')
                return "verb";
            if (i + 1 < p.size() && p[i + 1] == '?') {
                if (i + 2 < p.size() && p[i + 2] == '#')
                    break;
                size_t j = i + 2;
                while (j < p.size() && std::strchr("imsx-", p[j]))
                    ++j;
                if (j >= p.size() || p[j] != ')')
                    return "(? group";
                break;
            }
            ++groups;
            break;
        case '*':
        case '+':
        case '?':
        case '}':
            if (i + 1 < p.size() && p[i + 1] == '+' && (c != '}' || i > 0))
                return "possessive quantifier";
            break;
        case '{':
            if (i + 1 < p.size() && p[i + 1] == ',')
                return "{,n}";
            if (i + 1 < p.size() && p[i + 1] == ' ')
                return "blanks inside braces";
            break;
        default:
            break;
        }
    }
    if (groups > 14)
        return "more than 14 groups";
    bool extended = false;
    for (const std::string &token : FlagTokens(flags))
        extended = extended || (token != "aftertext" && token.find('x') != std::string::npos);
    if (EmptyOperandScan(p, extended).Found())
        return "repeat of an operand that can be empty";
    return "";
}

struct Outcome {
    std::optional<Groups> groups;
    std::string error;
};

Outcome RunCase(const CorpusCase &c) {
    TRegexEngine re;
    int mods = rmGreedy;
    for (const std::string &token : FlagTokens(c.flags)) {
        if (token == "aftertext")
            continue;
        for (char f : token)
            mods |= f == 'i' ? rmCaseInsensitive : f == 'm' ? rmMultiLine : f == 's' ? rmSingleLine : rmExtended;
    }
    re.SetModifiers(mods);
    re.SetLineSeparators("\n");
    re.SetLinePairedSeparator("");
    re.SetSpaceChars(" \t\n\v\f\r");
    re.SetExpression(c.pattern);
    Outcome out;
    try {
        out.groups = regex_test::Search(re, c.subject);
    } catch (const ERegexEngine &e) {
        out.error = e.Message();
    }
    return out;
}

std::string Show(const std::optional<Groups> &g) {
    if (!g)
        return "no match";
    std::string s;
    for (size_t n = 0; n < g->size(); ++n)
        s += (n ? " | " : "") + (*g)[n];
    return s;
}

// Where the engine's own rules give another answer than Perl (subject line in testoutput1, pattern).
constexpr const char *kDollarAtEndOnly = "without m, \"$\" and \"\\Z\" match only at the very end of the input; "
                                         "Perl also matches before a final line feed";
constexpr const char *kEmptyMatchSearch = "a search tries only positions whose character can begin a match and "
                                          "never the end of the input, so this empty match is not found";
constexpr const char *kExtendedBlanks = "in x mode only space, tab, LF and CR are blanks; form feed and vertical "
                                        "tab stay literal characters";
struct KnownDifference {
    int line;
    const char *pattern;
    const char *reason;
};
const KnownDifference kKnownDifferences[] = {
    {1791, "^a\tb\n    \f  c", kExtendedBlanks},
    {1950, R"(\Aabc\Z)", kDollarAtEndOnly},
    {2037, "abc$", kDollarAtEndOnly},
    {2622, ".*$", kDollarAtEndOnly},
    {2723, "(?s)B$", kDollarAtEndOnly},
    {3883, "$", kEmptyMatchSearch},
    {4146, "a*", kEmptyMatchSearch},
    {4597, "$", kEmptyMatchSearch},
    {5631, R"(b\Z)", kDollarAtEndOnly},
    {5865, "a\vb", kExtendedBlanks},
};

TEST(RegexCorpus, PerlCompatibleTestDataAgrees) {
    const auto cases = ReadCorpus(std::string(TEST_CORPORA_DIR) + "/regex/pcre2/testoutput1");
    ASSERT_GT(cases.size(), 2000u) << "corpus not found or not read";
    std::map<int, const KnownDifference *> known;
    for (const KnownDifference &k : kKnownDifferences)
        known[k.line] = &k;
    int kept = 0, agree = 0;
    std::set<int> differing;
    std::map<std::string, int> filtered;
    for (const CorpusCase &c : cases) {
        const std::string why = Unsupported(c.pattern, c.flags);
        if (!why.empty()) {
            ++filtered[why];
            continue;
        }
        ++kept;
        const Outcome got = RunCase(c);
        if (got.error.empty() && got.groups == c.expected) {
            ++agree;
            continue;
        }
        differing.insert(c.line);
        auto k = known.find(c.line);
        if (k == known.end() || k->second->pattern != c.pattern)
            ADD_FAILURE() << "line " << c.line << " /" << c.pattern << "/" << c.flags << " on \"" << c.subject
                          << "\": expected " << Show(c.expected) << ", got "
                          << (got.error.empty() ? Show(got.groups) : got.error);
    }
    for (const KnownDifference &k : kKnownDifferences)
        EXPECT_TRUE(differing.count(k.line)) << "line " << k.line << " agrees now; drop it from the list";
    std::printf("corpus: %zu cases, %d after the filter, %d agree (%.1f%%), %zu known differences\n", cases.size(),
                kept, agree, 100.0 * agree / kept, differing.size());
    EXPECT_GE(kept, 1000) << "the filter leaves too little to compare";
    EXPECT_GE(agree * 100, kept * 95);
}

} // namespace
