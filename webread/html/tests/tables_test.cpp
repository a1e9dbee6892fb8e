#include "webread/html/tests/html_test_util.h"

#include "webread/containers/hash.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::uint32_t Tag(const char16_t *name) {
    return LookupTagId(name, static_cast<int>(std::u16string_view(name).size()));
}
std::uint32_t Attrib(const char16_t *name) {
    return LookupAttribId(name, static_cast<int>(std::u16string_view(name).size()));
}
std::string Entity(const char16_t *name) {
    const WideString *text = LookupEntity(name, static_cast<int>(std::u16string_view(name).size()));
    return text ? Utf8(*text) : "<none>";
}

TEST(HtmlTables, NameLookups) {
    EnsureHtmlTables();
    struct {
        const char16_t *name;
        std::uint32_t tag, attrib;
    } const names[] = {
        {u"meta", 69, 0},     {u"Meta", 69, 0}, {u"META", 69, 0},     {u"metadata", 0, 0},
        {u"HREF", 0, 52},     {u"src", 0, 110}, {u"longdesc", 0, 62}, {u"http-equiv", 0, 55},
        {u"title", 102, 119}, {u"VAR", 107, 0}, {u"width", 0, 130},   {u"", 0, 0},
    };
    for (const auto &n : names) {
        EXPECT_EQ(Tag(n.name), n.tag) << Utf8(n.name);
        EXPECT_EQ(Attrib(n.name), n.attrib) << Utf8(n.name);
    }
    EXPECT_EQ(HtmlTagIdTable()->Count(), 95);
    EXPECT_EQ(HtmlAttribIdTable()->Count(), 120);
    EXPECT_EQ(HtmlEntityNameTable()->Count(), 253);
}

TEST(HtmlTables, EntitiesAreCaseSensitive) {
    EnsureHtmlTables();
    EXPECT_EQ(Entity(u"eacute"), "\xC3\xA9");
    EXPECT_EQ(Entity(u"Eacute"), "\xC3\x89");
    EXPECT_EQ(Entity(u"EACUTE"), "<none>");
    EXPECT_EQ(Entity(u"apos"), "'");
    EXPECT_EQ(Entity(u"euro"), "\xE2\x82\xAC");
    EXPECT_EQ(Entity(u"hellip"), "\xE2\x80\xA6");
    EXPECT_EQ(Entity(u"nbsp"), "\xC2\xA0");
}

// The record arrays are sorted by name and no character occurs twice, so that the reverse table
// (character to name) is well defined.
TEST(HtmlTables, EntityRecordArrays) {
    std::set<char16_t> chars;
    for (auto [records, count] : {std::pair{EntitiesLatin1, 96}, {EntitiesSpecial, 33}, {EntitiesSymbols, 124}}) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                EXPECT_LT(std::u16string_view(records[i - 1].Name), std::u16string_view(records[i].Name));
            }
            EXPECT_TRUE(chars.insert(records[i].Value).second) << Utf8(records[i].Name);
        }
    }
    EXPECT_EQ(chars.size(), 253u);
    EXPECT_EQ(Utf8(EntitiesLatin1[0].Name), "AElig");
    EXPECT_EQ(Utf8(EntitiesSpecial[32].Name), "zwnj");
    EXPECT_EQ(Utf8(EntitiesSymbols[0].Name), "Alpha");
}

TEST(HtmlTables, BuildingTwiceKeepsOneEntryPerName) {
    EnsureHtmlTables();
    BuildTagIdTable();
    BuildEntityNameTable();
    EXPECT_EQ(HtmlTagIdTable()->Count(), 95);
    EXPECT_EQ(HtmlEntityNameTable()->Count(), 253);
    EXPECT_EQ(Tag(u"a"), 1u);
}

} // namespace
