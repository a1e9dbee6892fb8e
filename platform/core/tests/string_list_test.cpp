#include "platform/core/files.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"

#include <gtest/gtest.h>

namespace {

std::vector<AnsiString> Items(const TStrings &list) {
    std::vector<AnsiString> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Strings(i));
    return out;
}

using V = std::vector<AnsiString>;

// Counts its destructions, to check ownership.
struct Tracked : TObject {
    explicit Tracked(int &counter) : Counter(counter) {}
    ~Tracked() override { ++Counter; }
    int &Counter;
};

} // namespace

TEST(StringList, IndexErrorsNameTheIndex) {
    TStringList list;
    list.Add("a");
    struct Case {
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {[&] { list.Strings(1); }, "List index out of bounds (1)"},
        {[&] { list.Strings(-1); }, "List index out of bounds (-1)"},
        {[&] { list.SetStrings(5, "x"); }, "List index out of bounds (5)"},
        {[&] { list.Objects(1); }, "List index out of bounds (1)"},
        {[&] { list.Delete(1); }, "List index out of bounds (1)"},
        {[&] { list.Insert(2, "x"); }, "List index out of bounds (2)"},
        {[&] { list.Exchange(0, 3); }, "List index out of bounds (3)"},
        {[&] { list.Move(0, 1); }, "List index out of bounds (1)"},
    };
    for (const auto &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(Items(list), V{"a"}) << "failed calls leave the list alone";
    list.Insert(1, "b"); // inserting at Count appends
    EXPECT_EQ(Items(list), (V{"a", "b"}));
}

TEST(StringList, SortedDuplicatesPolicies) {
    struct Case {
        TDuplicates policy;
        V expected;
        bool raises;
    } cases[] = {
        {dupIgnore, {"apple", "Banana", "cherry"}, false},
        {dupAccept, {"apple", "banana", "Banana", "cherry"}, false},
        {dupError, {"apple", "Banana", "cherry"}, true},
    };
    for (const auto &c : cases) {
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.policy);
        for (const char *s : {"cherry", "Banana", "apple"})
            list.Add(s);
        if (c.raises) {
            EXPECT_THROW(list.Add("banana"), EStringListError);
        } else {
            const int at = list.Add("banana");
            EXPECT_EQ(at, 1) << "a duplicate goes (or is found) at the first equal item";
        }
        EXPECT_EQ(Items(list), c.expected) << c.policy;
    }
}

TEST(StringList, FindAndIndexOfRespectCaseSensitive) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    for (const char *s : {"b", "B", "a", "c", "b"})
        list.Add(s);
    int index = -1;
    EXPECT_TRUE(list.Find("B", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("bb", index));
    EXPECT_EQ(index, 4) << "the insertion point";
    EXPECT_EQ(list.IndexOf("C"), 4);
    list.SetCaseSensitive(true); // re-sorts in byte order
    EXPECT_EQ(Items(list), (V{"B", "a", "b", "b", "c"}));
    EXPECT_EQ(list.IndexOf("C"), -1);
    EXPECT_EQ(list.IndexOf("b"), 2);
    EXPECT_FALSE(list.Find("A", index));

    TStringList plain; // unsorted lists search linearly with the same rule
    plain.Add("Hello");
    EXPECT_EQ(plain.IndexOf("HELLO"), 0);
    plain.SetCaseSensitive(true);
    EXPECT_EQ(plain.IndexOf("HELLO"), -1);
}

TEST(StringList, SortedListRefusesPositionalChanges) {
    TStringList list;
    list.Add("b");
    list.Add("a");
    list.SetSorted(true);
    EXPECT_EQ(Items(list), (V{"a", "b"}));
    EXPECT_THROW(list.Insert(0, "z"), EStringListError);
    EXPECT_THROW(list.SetStrings(0, "z"), EStringListError);
    EXPECT_THROW(list.Move(0, 1), EStringListError);
    EXPECT_EQ(Items(list), (V{"a", "b"})) << "a refused move loses nothing";
}

TEST(StringList, SortCustomSortExchangeMove) {
    TStringList list;
    for (const char *s : {"10", "9", "100", "1"})
        list.Add(s);
    list.CustomSort([](TStringList *l, int a, int b) {
        const auto x = std::stoi(l->Strings(a)), y = std::stoi(l->Strings(b));
        return (x > y) - (x < y);
    });
    EXPECT_EQ(Items(list), (V{"1", "9", "10", "100"}));
    list.Sort();
    EXPECT_EQ(Items(list), (V{"1", "10", "100", "9"}));
    list.Exchange(0, 3);
    EXPECT_EQ(Items(list), (V{"9", "10", "100", "1"}));
    list.Move(0, 2);
    EXPECT_EQ(Items(list), (V{"10", "100", "9", "1"}));
    list.Move(3, 0);
    EXPECT_EQ(Items(list), (V{"1", "10", "100", "9"}));
    // A comparison that is no order at all must not break the list.
    list.CustomSort([](TStringList *, int, int) { return 1; });
    EXPECT_EQ(list.Count(), 4);
}

TEST(StringList, NamesAndValues) {
    TStringList list;
    list.SetText("Host=example.org\r\nport=21\r\nnoseparator\r\nempty=\r\n");
    EXPECT_EQ(list.Names(0), "Host");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Values("HOST"), "example.org") << "names compare without case";
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.ValueFromIndex(2), "") << "no separator, no value";
    EXPECT_EQ(list.IndexOfName("Port"), 1);
    EXPECT_EQ(list.IndexOfName("noseparator"), -1);
    list.SetValues("port", "2121");
    list.SetValues("user", "me");
    list.SetValues("empty", "");
    EXPECT_EQ(Items(list), (V{"Host=example.org", "port=2121", "noseparator", "user=me"}));
    list.SetValueFromIndex(0, "a=b");
    EXPECT_EQ(list.Strings(0), "Host=a=b");
    EXPECT_EQ(list.Values("Host"), "a=b") << "the value runs to the end";
    list.SetNameValueSeparator(':');
    list.Add("key:v");
    EXPECT_EQ(list.Values("key"), "v");
}

TEST(StringList, TextSplitsAtEveryLineBreak) {
    struct Case {
        const char *text;
        V lines;
    } cases[] = {
        {"", {}},     {"a", {"a"}},         {"a\r\nb\r\n", {"a", "b"}}, {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"\n", {""}}, {"\r\r\n", {"", ""}},
    };
    TStringList list;
    for (const auto &c : cases) {
        list.SetText(c.text);
        EXPECT_EQ(Items(list), c.lines) << c.text;
    }
    list.SetText("x\ny");
    EXPECT_EQ(list.Text(), "x\r\ny\r\n");
}

TEST(StringList, CommaTextQuotingRoundTrips) {
    struct Case {
        V items;
        const char *comma;
    } cases[] = {
        {{"a", "b c", "d,e", "f\"g", ""}, "a,\"b c\",\"d,e\",\"f\"\"g\","},
        {{"", "x"}, ",x"},
        {{""}, "\"\""},
        {{}, ""},
        {{"x", "y"}, "x,y"},
    };
    for (const auto &c : cases) {
        TStringList list;
        for (const auto &s : c.items)
            list.Add(s);
        EXPECT_EQ(list.CommaText(), c.comma);
        TStringList back;
        back.SetCommaText(c.comma);
        EXPECT_EQ(Items(back), c.items) << c.comma;
    }
}

TEST(StringList, ReadingDelimitedText) {
    struct Case {
        const char *text;
        char delimiter;
        bool strict;
        V items;
    } cases[] = {
        {"a b,c", ',', false, {"a", "b", "c"}}, // blanks separate unless strict
        {"a b,c", ',', true, {"a b", "c"}},
        {"  a , b ", ',', false, {"a", "b"}},
        {"a,", ',', false, {"a", ""}},
        {"a;;b", ';', true, {"a", "", "b"}},
        {"\"x;y\";z", ';', true, {"x;y", "z"}},
        {"\"unterminated", ',', false, {"unterminated"}},
        {"'q''d' r", ',', false, {"'q''d'", "r"}}, // only QuoteChar quotes
    };
    for (const auto &c : cases) {
        TStringList list;
        list.SetDelimiter(c.delimiter);
        list.SetStrictDelimiter(c.strict);
        list.SetDelimitedText(c.text);
        EXPECT_EQ(Items(list), c.items) << c.text;
    }
    TStringList list;
    list.SetDelimiter('|');
    list.SetQuoteChar('\'');
    list.SetStrictDelimiter(true);
    for (const char *s : {"a b", "c|d", "e'f"})
        list.Add(s);
    EXPECT_EQ(list.DelimitedText(), "a b|'c|d'|'e''f'");
    EXPECT_EQ(list.CommaText(), "\"a b\",c|d,e'f") << "CommaText has fixed settings";
}

TEST(StringList, ChangeEventsFireOncePerUpdate) {
    TStringList list;
    AnsiString log;
    list.OnChanging = [&](TObject *sender) {
        EXPECT_EQ(sender, &list);
        log += "<";
    };
    list.OnChange = [&](TObject *) { log += ">"; };
    list.Add("a");
    list.Delete(0);
    EXPECT_EQ(log, "<><>");
    log.clear();
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("x");
    list.SetText("p\nq");
    list.EndUpdate();
    EXPECT_EQ(log, "<");
    list.EndUpdate();
    EXPECT_EQ(log, "<>");
    log.clear();
    list.Clear();
    list.Clear(); // nothing to clear: no events
    EXPECT_EQ(log, "<>");
    log.clear();
    TStringList other;
    other.Add("1");
    other.Add("2");
    list.Assign(&other);
    EXPECT_EQ(log, "<>") << "Assign is one update";
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringList, ObjectsAndOwnership) {
    int destroyed = 0;
    {
        TStringList list(true);
        list.AddObject("a", new Tracked(destroyed));
        auto *b = new Tracked(destroyed);
        list.AddObject("b", b);
        list.AddObject("c", new Tracked(destroyed));
        EXPECT_EQ(list.IndexOfObject(b), 1);
        list.Move(1, 0); // moving keeps the object alive
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(list.Objects(0), b);
        list.Delete(0);
        EXPECT_EQ(destroyed, 1);
        list.SetSorted(true);
        list.SetDuplicates(dupIgnore);
        list.Clear();
        EXPECT_EQ(destroyed, 3);
        list.AddObject("d", new Tracked(destroyed));
    }
    EXPECT_EQ(destroyed, 4) << "the list frees what it owns";
    TStringList borrowing;
    Tracked kept(destroyed);
    borrowing.AddObject("k", &kept);
    borrowing.Clear();
    EXPECT_EQ(destroyed, 4);
}

TEST(StringList, AssignEqualsAndAddStrings) {
    TStringList a, b;
    a.SetText("one\ntwo");
    a.SetDelimiter(';');
    b.Assign(&a);
    EXPECT_TRUE(b.Equals(&a));
    EXPECT_EQ(b.Delimiter(), ';');
    b.SetStrings(1, "TWO");
    EXPECT_FALSE(b.Equals(&a)) << "Equals compares exactly";
    b.AddStrings(&b); // adding a list to itself doubles it once
    EXPECT_EQ(Items(b), (V{"one", "TWO", "one", "TWO"}));
    EXPECT_THROW(b.Assign(nullptr), EConvertError);
}

TEST(StringList, FilesAndStreams) {
    const AnsiString file = AnsiString(TEST_BINARY_DIR) + "/string_list_file.txt";
    TStringList list;
    list.SetText("caf\xC3\xA9\nline two");
    list.SaveToFile(file);
    TFileStream raw(file, fmOpenRead);
    AnsiString bytes(static_cast<size_t>(raw.Size()), '\0');
    raw.ReadBuffer(bytes.data(), raw.Size());
    EXPECT_EQ(bytes, "caf\xC3\xA9\r\nline two\r\n") << "UTF-8 without a byte-order mark, CR LF";
    TStringList back;
    back.LoadFromFile(file);
    EXPECT_TRUE(back.Equals(&list));

    TStringStream withBom("\xEF\xBB\xBFx\ny");
    back.LoadFromStream(&withBom);
    EXPECT_EQ(Items(back), (V{"x", "y"})) << "the byte-order mark is skipped";
    TStringStream partial("skip|a\nb");
    partial.SetPosition(5);
    back.LoadFromStream(&partial);
    EXPECT_EQ(Items(back), (V{"a", "b"})) << "reading starts at the stream's position";
    TStringStream out;
    back.SaveToStream(&out);
    EXPECT_EQ(out.DataString(), "a\r\nb\r\n");
    EXPECT_THROW(back.LoadFromFile(file + ".missing"), EFOpenError);
    DeleteFile(file);
}

TEST(StringList, FormerFaults) {
    // A NUL in non-strict delimited text stopped the scan from advancing: it is a blank now.
    TStringList list;
    list.SetCommaText(AnsiString("\x02\0x,y", 5));
    EXPECT_EQ(Items(list), (V{"x", "y"}));
    list.Clear();
    list.Add(AnsiString("a\0b", 3));
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_TRUE(back.Equals(&list)) << "an item holding NUL is quoted and survives";
}
