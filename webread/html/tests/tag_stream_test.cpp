// A tag object in the containers' stream format: its attribute triples as the vector writes them,
// then its name, kind and ID, so that a tag carried in a component stream comes back whole.
#include "webread/containers/tests/stream_helpers.h"
#include "webread/html/html_tag.h"

#include <gtest/gtest.h>

namespace {

void Fill(TWrTag &Tag) {
    Tag.SetTagName(u"A");
    Tag.SetTagKind(tkEmpty);
    Tag.SetTagID(1);
    Tag.AddAttrib(u"HREF", u"x.html", 52);
    Tag.AddAttrib(u"data-n", u"", 0);
}

TEST(HtmlTagStream, TriplesThenNameKindAndID) {
    TWrHtmlTag tag;
    Fill(tag);
    TWrWideString2CardinalVector triples;
    triples.Assign(&tag);
    Bytes expected = WrittenBytes(triples);
    const Bytes tail = {
        0x23, 0x02, 'A', 0x00, // name: wide string of 2 bytes
        0x02, 0x02,            // kind 2 (empty tag)
        0x02, 0x01,            // ID 1
    };
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(WrittenBytes(tag), expected);

    // Read back into another kind of tag object, over what it held before.
    TWrCustomTag back;
    back.SetTagName(u"old");
    back.AddAttrib(u"old", u"old", 7);
    ReadBytes(back, expected);
    EXPECT_EQ(back.TagName(), u"A");
    EXPECT_EQ(back.TagKind(), tkEmpty);
    EXPECT_EQ(back.TagID(), 1u);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Pair(0).Name.Get(), u"HREF");
    EXPECT_EQ(back.Pair(0).Value.Get(), u"x.html");
    EXPECT_EQ(back.Pair(0).Number, 52u);
    EXPECT_EQ(back.Pair(1).Name.Get(), u"data-n");
}

// The component-stream property carries the whole tag, not only its triples.
TEST(HtmlTagStream, ComponentStreamCarriesNameKindAndID) {
    TWrSsiTag tag;
    Fill(tag);
    TMemoryStream stream;
    tag.SaveToStream(&stream);
    stream.SetPosition(0);
    TWrSsiTag back;
    back.LoadFromStream(&stream);
    EXPECT_EQ(back.TagName(), u"A");
    EXPECT_EQ(back.TagKind(), tkEmpty);
    EXPECT_EQ(back.TagID(), 1u);
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(HtmlTagStream, DamagedStreamsFail) {
    TWrHtmlTag tag;
    Fill(tag);
    const Bytes good = WrittenBytes(tag);

    Bytes badKind = good;
    badKind[badKind.size() - 3] = 0x03; // kind 3
    TWrHtmlTag back;
    EXPECT_EQ(ErrorOf([&] { ReadBytes(back, badKind); }), "Class TWrHtmlTag: Invalid stream format");
    EXPECT_EQ(back.TagName(), u"");
    EXPECT_EQ(back.TagKind(), tkStart);

    // Cut before the ID.
    const Bytes cut(good.begin(), good.end() - 2);
    EXPECT_THROW(ReadBytes(back, cut), EReadError);
}

} // namespace
