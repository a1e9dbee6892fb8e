#include "webread/uri/uri.h"

#include "platform/testing/damaged_copies.h"
#include "platform/testing/json_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

WideString W(const char *utf8) { return Utf8ToWide(utf8); }
std::string N(const WideString &w) { return WideToUtf8(w); }

// Parts as one readable line: absent parts are "-", present ones are quoted.
std::string Dump(const TWrUri &u) {
    auto part = [](bool has, const WideString &v) { return has ? "'" + N(v) + "'" : std::string("-"); };
    return "scheme=" + part(u.HasScheme, u.Scheme) + " user=" + part(u.HasUserName, u.UserName) +
           " pass=" + part(u.HasPassword, u.Password) + " host=" + part(u.HasHost, u.Host) +
           " port=" + part(u.HasPort, u.Port) + " path='" + N(u.Path) + "' query=" + part(u.HasQuery, u.Query) +
           " frag=" + part(u.HasFragment, u.Fragment);
}

struct SplitCase {
    const char *text;
    const char *parts; // nullptr: the text must not split
};

TEST(UriSplit, PartsAndPresentFlags) {
    const SplitCase cases[] = {
        {"http://user:pw@host.example:8080/a/b?q=1#frag",
         "scheme='http' user='user' pass='pw' host='host.example' port='8080' path='/a/b' query='q=1' frag='frag'"},
        {"http://host", "scheme='http' user=- pass=- host='host' port=- path='' query=- frag=-"},
        // Present but empty parts.
        {"http://@host:?#", "scheme='http' user='' pass=- host='host' port='' path='' query='' frag=''"},
        // Three slashes: empty host, present.
        {"file:///etc/x", "scheme='file' user=- pass=- host='' port=- path='/etc/x' query=- frag=-"},
        // "//" alone is too short to open an authority.
        {"//", "scheme=- user=- pass=- host=- port=- path='//' query=- frag=-"},
        {"mailto:a@b.c", "scheme='mailto' user=- pass=- host=- port=- path='a@b.c' query=- frag=-"},
        // A scheme must start with a letter and end in ":" before any other character.
        {"1http:x", "scheme=- user=- pass=- host=- port=- path='1http:x' query=- frag=-"},
        {"a/b:c", "scheme=- user=- pass=- host=- port=- path='a/b:c' query=- frag=-"},
        // The first "#" ends the query even when a "?" follows it.
        {"p?q#f?g#h", "scheme=- user=- pass=- host=- port=- path='p' query='q' frag='f?g#h'"},
        // Escapes are allowed in the user information only.
        {"http://%41b:%7e@h/", "scheme='http' user='%41b' pass='%7e' host='h' port=- path='/' query=- frag=-"},
        // Host names may hold "_".
        {"http://my_host/", "scheme='http' user=- pass=- host='my_host' port=- path='/' query=- frag=-"},
        {"http://h%41/", nullptr},
        {"http://[::1]/", nullptr},
        {"http://h:80x/", nullptr},
        {"http://a%4@h/", nullptr},
        {"http://a%@h/", nullptr},
        {"http://a b@h/", nullptr},
        {"http://a\x7f@h/", nullptr},
        {"http://\xc3\xa9/", nullptr},
    };
    for (const auto &c : cases) {
        TWrUri u;
        bool ok = SplitUri(u, W(c.text));
        if (c.parts == nullptr) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_EQ(Dump(u), Dump(TWrUri())) << "an invalid URI leaves every part cleared: " << c.text;
        } else {
            EXPECT_TRUE(ok) << c.text;
            EXPECT_EQ(Dump(u), c.parts) << c.text;
        }
    }
}

TEST(UriSplit, JoinGivesTheTextBack) {
    const char *texts[] = {"http://user:pw@host.example:8080/a/b?q=1#frag",
                           "http://@host:?#",
                           "file:///etc/x",
                           "mailto:a@b.c",
                           "p?q#f",
                           "",
                           "#only",
                           "http://h/"};
    for (const char *t : texts) {
        TWrUri u;
        ASSERT_TRUE(SplitUri(u, W(t))) << t;
        EXPECT_EQ(N(JoinUri(u)), t);
    }
}

TEST(UriJoin, AuthorityAndRelativePathGetASlashBetween) {
    TWrUri u;
    u.HasScheme = true;
    u.Scheme = u"http";
    u.HasHost = true;
    u.Host = u"h";
    u.Path = u"x/y";
    EXPECT_EQ(N(JoinUri(u)), "http://h/x/y");
    u.HasPassword = true; // a password without a user name is not written
    u.Password = u"p";
    EXPECT_EQ(N(ComposeAuthority(u)), "h");
}

struct ResolveCase {
    const char *base;
    const char *reference;
    const char *expected; // nullptr: the resolution fails
};

TEST(UriResolve, AgainstADocumentBase) {
    const ResolveCase cases[] = {
        {"http://h/a/b/c.html", "d.html", "http://h/a/b/d.html"},
        {"http://h/a/b/c.html", "../d.html", "http://h/a/d.html"},
        {"http://h/a/b/c.html", "./d.html", "http://h/a/b/d.html"},
        {"http://h/a/b/c.html", "/", "http://h/"},
        {"http://h/a/b/c.html", "//other/x", "http://other/x"},
        {"http://h/a/b/c.html?q#f", "#g", "http://h/a/b/c.html?q#g"},
        {"http://h/a/b/c.html?q#f", "", "http://h/a/b/c.html?q"},
        // A query-only reference keeps the current document.
        {"http://h/a/b/c.html?q", "?x=1", "http://h/a/b/c.html?x=1"},
        {"http://h/a/b/c.html", "?x=1#f", "http://h/a/b/c.html?x=1#f"},
        // Host only: the merged path still gets its leading "/".
        {"http://h", "a/../b", "http://h/b"},
        {"http://h", "x", "http://h/x"},
        // A leading ".." segment of a relative path with nothing above it stays, and ends no loop.
        {"http://h", "../../b", "http://h/../../b"},
        {"http://u:p@h:81/a/", "b", "http://u:p@h:81/a/b"},
        {"http://h/a/b/", "..", "http://h/a/"},
        {"http://h/a/b/c", "x/..", "http://h/a/b/"},
        // Same rule at the end: "/.." left alone once nothing is above it.
        {"http://h/a/b/c", "../../..", "http://h/.."},
        {"http://my_host/a", "b", "http://my_host/b"},
        // Bad base or bad reference: nothing.
        {"http://h%zz/a", "b", nullptr},
        {"http://bad host/", "x", nullptr},
        {"http://h/", "http://a b@h/", nullptr},
    };
    for (const auto &c : cases) {
        WideString result = u"junk";
        bool ok = ResolveUriReference(W(c.base), W(c.reference), result);
        if (c.expected == nullptr) {
            EXPECT_FALSE(ok) << c.base << " + " << c.reference;
            EXPECT_TRUE(result.empty()) << c.base << " + " << c.reference;
        } else {
            EXPECT_TRUE(ok) << c.base << " + " << c.reference;
            EXPECT_EQ(N(result), c.expected) << c.base << " + " << c.reference;
        }
        // A base split once serves every reference of a page alike, and stays as it was.
        TWrUri base;
        if (SplitUri(base, W(c.base))) {
            WideString again = u"junk";
            EXPECT_EQ(ResolveUriReference(base, W(c.reference), again), ok) << c.base << " + " << c.reference;
            EXPECT_EQ(again, result) << c.base << " + " << c.reference;
            EXPECT_EQ(JoinUri(base), W(c.base)) << c.base << " + " << c.reference;
            // The parts handed back are those of the result: a caller need not split it again.
            TWrUri parts, split;
            WideString third = u"junk";
            EXPECT_EQ(ResolveUriReference(base, W(c.reference), third, parts), ok) << c.base << " + " << c.reference;
            EXPECT_EQ(third, result) << c.base << " + " << c.reference;
            if (ok) {
                EXPECT_TRUE(SplitUri(split, result)) << c.base << " + " << c.reference;
                EXPECT_EQ(JoinUri(parts), result) << c.base << " + " << c.reference;
                EXPECT_EQ(N(parts.Path), N(split.Path)) << c.base << " + " << c.reference;
                EXPECT_EQ(parts.HasQuery, split.HasQuery) << c.base << " + " << c.reference;
                EXPECT_EQ(parts.Query, split.Query) << c.base << " + " << c.reference;
                EXPECT_EQ(parts.Fragment, split.Fragment) << c.base << " + " << c.reference;
            }
        }
    }
}

TEST(UriResolve, ReferenceWithSchemeComesBackCharacterForCharacter) {
    const char *refs[] = {"mailto:Someone@Example.com", "javascript:void(0)", "HTTP://Other/./x/../y", "ftp:x"};
    for (const char *r : refs) {
        WideString result;
        ASSERT_TRUE(ResolveUriReference(u"http://h/a", W(r), result)) << r;
        EXPECT_EQ(N(result), r);
    }
}

// RFC 3986 section 5.4 against http://a/b/c/d;p?q. Our dot-segment removal differs from the RFC's in
// one rule, so the examples it decides are listed here with the rule and our answer.
TEST(UriResolve, Rfc3986Examples) {
    // Rule: a "/../" at the very start of the merged path is kept, where the RFC drops it.
    const std::map<std::string, std::string> leadingDotDotKept = {
        {"../../../g", "http://a/../g"},
        {"/../g", "http://a/../g"},
    };
    std::ifstream in(std::string(TEST_CORPORA_DIR) + "/uri/rfc3986-examples.txt");
    ASSERT_TRUE(in) << "corpus missing";
    std::string line;
    int compared = 0;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue; // comment line
        std::string ref = line.substr(0, tab), expected = line.substr(tab + 1);
        WideString result;
        ASSERT_TRUE(ResolveUriReference(u"http://a/b/c/d;p?q", W(ref.c_str()), result)) << ref;
        auto differs = leadingDotDotKept.find(ref);
        EXPECT_EQ(N(result), differs == leadingDotDotKept.end() ? expected : differs->second) << ref;
        ++compared;
    }
    EXPECT_EQ(compared, 41); // every example of the table was read, "#s" included
}

// The WHATWG URL data is robustness input: every input and base goes through splitting and
// resolution; a failed resolution must leave an empty result, and absolute http inputs that the
// two rule sets read alike must agree.
TEST(UriResolve, WhatwgDataIsHandled) {
    testjson::Value data = testjson::ReadFile(std::string(TEST_CORPORA_DIR) + "/uri/urltestdata.json");
    int entries = 0, agreed = 0;
    for (const auto &entry : data.array) {
        const testjson::Value *input = entry.Find("input");
        const testjson::Value *base = entry.Find("base");
        if (!input || !input->IsString())
            continue;
        ++entries;
        TWrUri u;
        bool splits = SplitUri(u, input->string);
        WideString result = u"junk";
        WideString baseText = base && base->IsString() ? base->string : WideString(u"http://example.org/");
        if (!ResolveUriReference(baseText, input->string, result)) {
            EXPECT_TRUE(result.empty());
        }
        // Where the input is already a normalised http address that our character classes accept,
        // both sides agree on it.
        const testjson::Value *href = entry.Find("href");
        if (splits && href && href->IsString() && href->string == input->string &&
            input->string.starts_with(u"http://")) {
            EXPECT_EQ(N(result), N(input->string));
            ++agreed;
        }
    }
    EXPECT_GT(entries, 500);
    EXPECT_GT(agreed, 10);
}

} // namespace

namespace {

// Links come from outside: damaged addresses split and resolve, or are refused, never worse.
TEST(UriDamaged, DamagedAddressesSplitAndResolveOrAreRefused) {
    const std::string address = "https://us:pw@[::1]:8080/a/./b/../c%20d;p?q=1&r#frag";
    TWrUri base;
    ASSERT_TRUE(SplitUri(base, u"http://site.test/dir/page.html"));
    testsupport::ReplayDamagedCopies(address, [&](const std::string &Bytes) {
        const WideString text = Utf8ToWide(Bytes);
        TWrUri uri;
        SplitUri(uri, text);
        WideString resolved;
        ResolveUriReference(base, text, resolved);
        ResolveUriReference(text, u"../x?y", resolved);
    });
}

} // namespace
