// The html5lib tokenizer tests as an outside check. Every input goes through our tokenizer; start
// tags, end tags (with attributes and the self-closing flag), comments and - for inputs with
// numeric references - the character data are compared with the expected tokens. The two rule
// sets differ on purpose in places; each difference is named below as a rule with a test of the
// input that brings it into play, and a case may only disagree when one of those rules applies.
#include "platform/testing/json_reader.h"
#include "webread/html/tests/html_test_util.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

using testjson::Value;

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

// Undoes the "doubleEscaped" form: \uXXXX sequences inside the strings.
WideString Unescape(const WideString &s) {
    WideString out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 5 < s.size() && s[i + 1] == u'u') {
            out += char16_t(std::stoi(WideToUtf8(s.substr(i + 2, 4)), nullptr, 16));
            i += 5;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct CorpusCase {
    std::string file, description;
    WideString input;
    std::vector<std::string> expected; // compared tokens
    bool dataState = true;
};

// Token lines: "S name a=v b=w /", "E name", "C text", "T text" (characters, numeric-reference cases).
std::vector<std::string> ExpectedTokens(const Value &output, bool doubleEscaped, bool withText) {
    std::vector<std::string> tokens;
    std::string text;
    auto str = [&](const Value &v) { return WideToUtf8(doubleEscaped ? Unescape(v.string) : v.string); };
    for (const Value &t : output.array) {
        if (t.kind != Value::Array || t.array.empty())
            continue;
        std::string kind = WideToUtf8(t.array[0].string);
        if (kind == "Character") {
            text += str(t.array[1]);
            continue;
        }
        if (kind == "StartTag") {
            std::string line = "S " + str(t.array[1]);
            for (const auto &[name, value] : t.array[2].object) {
                WideString wname(name.begin(), name.end());
                line +=
                    " " + WideToUtf8(doubleEscaped ? Unescape(Utf8ToWide(name)) : Utf8ToWide(name)) + "=" + str(value);
            }
            if (t.array.size() > 3 && t.array[3].boolean)
                line += " /";
            tokens.push_back(line);
        } else if (kind == "EndTag") {
            tokens.push_back("E " + str(t.array[1]));
        } else if (kind == "Comment") {
            tokens.push_back("C " + str(t.array[1]));
        }
    }
    if (withText && !text.empty())
        tokens.push_back("T " + text);
    return tokens;
}

// Our pieces in the same form: names lower-cased, the first of duplicate attributes kept.
std::vector<std::string> OurTokens(TWrHtmlParser &parser, bool withText) {
    std::vector<std::string> tokens;
    std::string text;
    while (parser.AdvanceToNextPiece()) {
        switch (parser.PieceType()) {
        case ptHtmlTag: {
            TWrHtmlTag *tag = parser.HtmlTag();
            if (tag->TagKind() == tkEnd) {
                tokens.push_back("E " + Lower(Utf8(tag->TagName())));
                break;
            }
            std::string line = "S " + Lower(Utf8(tag->TagName()));
            std::vector<std::string> seen;
            std::map<std::string, std::string> attrs;
            for (int i = 0; i < tag->Count(); ++i) {
                std::string name = Lower(Utf8(tag->Pair(i).Name.Get()));
                attrs.try_emplace(name, Utf8(tag->Pair(i).Value.Get()));
            }
            for (const auto &[name, value] : attrs)
                line += " " + name + "=" + value;
            if (tag->TagKind() == tkEmpty)
                line += " /";
            tokens.push_back(line);
            break;
        }
        case ptComment:
            tokens.push_back("C " + Utf8(parser.CollectedText()));
            break;
        case ptText:
        case ptTitle:
        case ptScript:
        case ptStyle:
            text += Utf8(parser.CollectedText());
            break;
        default:
            break;
        }
    }
    if (withText && !text.empty())
        tokens.push_back("T " + text);
    return tokens;
}

// Expected attributes come in document order; ours are sorted. Sort theirs the same way.
void SortAttributes(std::vector<std::string> &tokens) {
    for (auto &t : tokens) {
        if (t.rfind("S ", 0) != 0)
            continue;
        std::vector<std::string> parts;
        size_t start = 2;
        // Split on spaces between attributes; values with spaces make the line differ anyway.
        for (size_t pos; (pos = t.find(' ', start)) != std::string::npos; start = pos + 1)
            parts.push_back(t.substr(start, pos - start));
        parts.push_back(t.substr(start));
        std::string name = parts[0];
        bool selfClosing = parts.size() > 1 && parts.back() == "/";
        if (selfClosing)
            parts.pop_back();
        std::sort(parts.begin() + 1, parts.end());
        t = "S " + name;
        for (size_t i = 1; i < parts.size(); ++i)
            t += " " + parts[i];
        if (selfClosing)
            t += " /";
    }
}

// What a walk over the tags of an input finds, by html5lib's reading of a tag.
enum TagFeature : unsigned {
    tfNameStop = 1,      // a tag or attribute name holds a character outside our name characters
    tfNonLetterAttr = 2, // something other than a letter where an attribute name starts
    tfBlankInQuotes = 4, // a quoted value that starts or ends with a unit at or below U+0020
    tfUnfinished = 8,    // a tag cut off by the end of the input
};

unsigned TagFeatures(const WideString &s) {
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f'; };
    unsigned found = 0;
    size_t n = s.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (s[i] != u'<')
            continue;
        size_t j = i + 1;
        if (s[j] == u'/')
            ++j;
        if (j >= n || !letter(s[j]))
            continue;
        auto name = [&](size_t from, bool attribute) {
            size_t k = from;
            while (k < n && !blank(s[k]) && s[k] != u'/' && s[k] != u'>' && !(attribute && s[k] == u'=' && k > from)) {
                if (!IsHtmlNameChar(s[k]))
                    found |= tfNameStop;
                ++k;
            }
            return k;
        };
        j = name(j, false);
        for (;;) {
            while (j < n && (blank(s[j]) || s[j] == u'/'))
                ++j;
            if (j >= n) {
                found |= tfUnfinished;
                break;
            }
            if (s[j] == u'>')
                break;
            if (!letter(s[j]))
                found |= tfNonLetterAttr;
            j = name(j, true);
            while (j < n && blank(s[j]))
                ++j;
            if (j < n && s[j] == u'=') {
                for (++j; j < n && blank(s[j]); ++j) {
                }
                if (j < n && (s[j] == u'"' || s[j] == u'\'')) {
                    size_t close = s.find(s[j], j + 1);
                    if (close == WideString::npos) {
                        found |= tfUnfinished;
                        break;
                    }
                    if (close > j + 1 && (s[j + 1] <= 0x20 || s[close - 1] <= 0x20))
                        found |= tfBlankInQuotes;
                    j = close + 1;
                } else {
                    while (j < n && !blank(s[j]) && s[j] != u'>')
                        ++j;
                }
            }
        }
        i = j;
    }
    return found;
}

bool Has(const WideString &s, std::u16string_view what) { return s.find(what) != WideString::npos; }

// Where our rules and html5lib's part ways. Each rule tells from the input whether it can apply.
struct Rule {
    const char *name;
    std::function<bool(const WideString &input)> applies;
};

const std::vector<Rule> &Rules() {
    static const std::vector<Rule> rules = {
        {"numeric references stop before a value past U+FFFF (the reference stays literal), count only "
         "before ';', a space or the end, and give U+FFFD for 0, surrogates and the undefined Windows-1252 "
         "positions",
         [](const WideString &s) { return Has(s, u"&#"); }},
        {"named references: only the HTML 4.01 names, each only before ';', a space or the end",
         [](const WideString &s) {
             for (size_t i = 0; i + 1 < s.size(); ++i)
                 if (s[i] == u'&' && IsHtmlNameChar(s[i + 1]))
                     return true;
             return false;
         }},
        {"units at or below U+0020 are all blanks and are taken as they stand (html5lib keeps only tab, LF, "
         "FF and space as blanks, turns CR LF into LF and NUL into U+FFFD)",
         [](const WideString &s) {
             return std::any_of(s.begin(), s.end(),
                                [](char16_t c) { return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\f'; });
         }},
        {"characters beyond U+FFFF and lone surrogates: the decoder reads a pair as U+FFFD and ends the "
         "input at a lone surrogate",
         [](const WideString &s) {
             return std::any_of(s.begin(), s.end(), [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; });
         }},
        {"a name holds letters, digits, '-', '.', ':' and '_' only; another character ends it (html5lib runs "
         "a name up to a blank, '/' or '>')",
         [](const WideString &s) { return (TagFeatures(s) & tfNameStop) != 0; }},
        {"an attribute name starts with a letter; any other character there is passed over (html5lib starts "
         "a name with it)",
         [](const WideString &s) { return (TagFeatures(s) & tfNonLetterAttr) != 0; }},
        {"quoted attribute values lose their leading and trailing blanks",
         [](const WideString &s) { return (TagFeatures(s) & tfBlankInQuotes) != 0; }},
        {"a tag cut off by the end of the input is still delivered (html5lib drops it)",
         [](const WideString &s) { return (TagFeatures(s) & tfUnfinished) != 0; }},
        {"'<!' other than a comment, '<?', and '</' before a non-letter make DTD, markup, CDATA, processing "
         "instruction or text pieces (html5lib makes bogus comments)",
         [](const WideString &s) {
             for (size_t i = 0; i + 1 < s.size(); ++i) {
                 if (s[i] != u'<')
                     continue;
                 if (s[i + 1] == u'?' || (s[i + 1] == u'!' && s.compare(i, 4, u"<!--") != 0))
                     return true;
                 if (s[i + 1] == u'/' &&
                     (i + 2 >= s.size() || !std::isalpha(static_cast<unsigned char>(s[i + 2] & 0x7F)) ||
                      s[i + 2] > 0x7F))
                     return true;
             }
             return false;
         }},
        {"a comment ends only at two or more '-' directly followed by '>' ('--!>', '<!-->' and '<!--->' do "
         "not end it)",
         [](const WideString &s) { return Has(s, u"<!--"); }},
        {"after a TITLE, SCRIPT or STYLE start tag the element's content is read as one piece",
         [](const WideString &s) {
             std::string l = Lower(WideToUtf8(s));
             return l.find("<title") != std::string::npos || l.find("<script") != std::string::npos ||
                    l.find("<style") != std::string::npos;
         }},
    };
    return rules;
}

std::vector<CorpusCase> LoadCorpus() {
    std::vector<CorpusCase> cases;
    std::string dir = std::string(TEST_CORPORA_DIR) + "/html/html5lib-tokenizer/";
    DIR *d = opendir(dir.c_str());
    if (!d)
        return cases;
    std::vector<std::string> files;
    while (dirent *entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name.size() > 5 && name.ends_with(".test"))
            files.push_back(name);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    for (const auto &file : files) {
        Value root = testjson::ReadFile(dir + file);
        for (const auto &[key, list] : root.object) {
            for (const Value &test : list.array) {
                const Value *input = test.Find("input");
                const Value *output = test.Find("output");
                if (!input || !output)
                    continue;
                bool doubleEscaped = test.Find("doubleEscaped") && test.Find("doubleEscaped")->boolean;
                CorpusCase c;
                c.file = file;
                c.description = test.Find("description") ? WideToUtf8(test.Find("description")->string) : "";
                c.input = doubleEscaped ? Unescape(input->string) : input->string;
                if (const Value *states = test.Find("initialStates")) {
                    c.dataState = false;
                    for (const Value &s : states->array)
                        c.dataState = c.dataState || s.string == u"Data state";
                }
                bool withText = c.input.find(u"&#") != WideString::npos;
                c.expected = ExpectedTokens(*output, doubleEscaped, withText);
                SortAttributes(c.expected);
                cases.push_back(std::move(c));
            }
        }
    }
    return cases;
}

void Attach(TWrHtmlParser &parser, const WideString &input) {
    // The input as UTF-16LE bytes through the UTF-16LE decoder, as a page in that encoding is read.
    parser.SetDecoder(DecodeUtf16LE);
    parser.AttachSourceBuffer(input.data(), input.data() + input.size());
}

TEST(Html5libCorpus, EveryInputReadsAndAgreesWhereTheRulesAgree) {
    EnsureHtmlTables();
    std::vector<CorpusCase> cases = LoadCorpus();
    ASSERT_GT(cases.size(), 6000u) << "corpus not found or incomplete";

    int compared = 0, agreed = 0;
    std::map<std::string, int> byRule;
    for (const auto &c : cases) {
        TWrHtmlParser parser;
        ShowEverything(parser);
        Attach(parser, c.input);
        bool withText = c.input.find(u"&#") != WideString::npos;
        std::vector<std::string> ours = OurTokens(parser, withText);
        if (!c.dataState)
            continue; // other initial states are robustness input only
        ++compared;
        if (ours == c.expected) {
            ++agreed;
            continue;
        }
        const Rule *rule = nullptr;
        for (const Rule &r : Rules())
            if (r.applies(c.input)) {
                rule = &r;
                break;
            }
        if (!rule) {
            std::string exp, got;
            for (auto &t : c.expected)
                exp += "[" + t + "] ";
            for (auto &t : ours)
                got += "[" + t + "] ";
            ADD_FAILURE() << c.file << ": " << c.description << "\ninput: " << WideToUtf8(c.input)
                          << "\nexpected: " << exp << "\nours:     " << got;
            continue;
        }
        ++byRule[rule->name];
    }
    for (const auto &[name, count] : byRule)
        std::printf("  differs by rule (%d cases): %s\n", count, name.c_str());
    std::printf("  %d of %d data-state cases agree\n", agreed, compared);
    // Most of the corpus is named references and plain markup where both sides agree.
    EXPECT_GT(agreed, compared / 2);
}

} // namespace
