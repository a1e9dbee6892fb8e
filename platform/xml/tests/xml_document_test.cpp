// The XML document: parsing (encodings, entities decoded once, DOCTYPE refused, errors with a
// position), walking and reading, building, and saving so that values come back unchanged.
#include "platform/xml/xml_document.h"

#include "platform/testing/damaged_copies.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Utf16(const std::u16string &text, bool bigEndian, bool bom) {
    std::string out;
    auto put = [&](char16_t c) {
        if (bigEndian) {
            out += static_cast<char>(c >> 8);
            out += static_cast<char>(c & 0xFF);
        } else {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
    };
    if (bom)
        put(0xFEFF);
    for (char16_t c : text)
        put(c);
    return out;
}

TEST(XmlParse, ReadsElementsAttributesAndText) {
    TXMLDocument doc;
    doc.LoadFromXML("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!-- top comment -->\n"
                    "<quillvanesearchdata version=\"4.0\" siteurl=\"http://example.com/\">\n"
                    "  <page url=\"http://example.com/a?x=1&amp;y=2\">\n"
                    "    <title>A &lt;b&gt; title</title>\n"
                    "    <content>one <![CDATA[<two>]]> three</content>\n"
                    "    <user_weight>7</user_weight>\n"
                    "  </page>\n"
                    "  <ifile url=\"x.pdf\"/>\n"
                    "  <page url=\"second\"/>\n"
                    "</quillvanesearchdata>\n");
    TXMLNode root = doc.DocumentElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.NodeName(), "quillvanesearchdata");
    EXPECT_EQ(root.Attribute("version").value_or("?"), "4.0");
    EXPECT_FALSE(root.Attribute("missing").has_value());
    EXPECT_FALSE(root.Attribute("VERSION").has_value()); // names are case-sensitive

    std::vector<TXMLNode> pages = root.ChildElements("page");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Attribute("url").value_or(""), "http://example.com/a?x=1&y=2");
    EXPECT_EQ(pages[0].ChildElement("title").Text(), "A <b> title");
    EXPECT_EQ(pages[0].ChildElement("content").Text(), "one <two> three");
    EXPECT_EQ(pages[0].ChildElement("user_weight").Text(), "7");
    EXPECT_FALSE(pages[0].ChildElement("meta_keys"));
    EXPECT_EQ(pages[0].ChildElement("meta_keys").Text(), ""); // the null node reads as empty
    EXPECT_EQ(pages[1].Attribute("url").value_or(""), "second");
    EXPECT_EQ(root.ChildElements().size(), 3u);
    EXPECT_EQ(pages[0].ParentNode(), root);

    // Top-level nodes: the comment and the root element.
    std::vector<TXMLNode> top = doc.ChildNodes();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].NodeType(), ntComment);
    EXPECT_EQ(top[1].NodeType(), ntElement);
}

// A value that holds entity text is decoded exactly once by the parser.
TEST(XmlParse, EntitiesAreDecodedOnce) {
    TXMLDocument doc;
    doc.LoadFromXML("<r a=\"&amp;lt;x&amp;gt; &#65;&#x42; &quot;q&quot;\">&amp;amp; &#8364;</r>");
    EXPECT_EQ(doc.DocumentElement().Attribute("a").value_or(""), "&lt;x&gt; AB \"q\"");
    EXPECT_EQ(doc.DocumentElement().Text(), "&amp; \xE2\x82\xAC");
}

TEST(XmlParse, Encodings) {
    const std::u16string text = u"<r v=\"\u00E9\u20AC\U0001F600\">\u00FC</r>";
    const std::string expectAttr = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"utf-8", "<r v=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\">\xC3\xBC</r>"},
        {"utf-8 with bom", "\xEF\xBB\xBF<r v=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\">\xC3\xBC</r>"},
        {"utf-16le with bom", Utf16(text, false, true)},
        {"utf-16be with bom", Utf16(text, true, true)},
        {"utf-16le without bom", Utf16(text, false, false)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TXMLDocument doc;
        doc.LoadFromXML(c.bytes);
        EXPECT_EQ(doc.DocumentElement().Attribute("v").value_or(""), expectAttr);
        EXPECT_EQ(doc.DocumentElement().Text(), "\xC3\xBC");
    }
}

// A file in an 8-bit encoding that its declaration names reads as that encoding, as any XML
// parser reads it; an encoding nobody knows, or a byte that is no character of it, is an error.
TEST(XmlParse, DeclaredEightBitEncodings) {
    const struct {
        const char *Name;
        std::string Bytes;
        const char *Attr, *Text; // UTF-8
    } cases[] = {
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r v=\"Caf\xE9 &amp; f\xFCr\">\xDF</r>",
         "Caf\xC3\xA9 & f\xC3\xBCr", "\xC3\x9F"},
        {"windows-1252, single quotes",
         "<?xml version='1.0' encoding='windows-1252' standalone='yes'?><r v=\"\x80 5\">\x93x\x94</r>",
         "\xE2\x82\xAC 5", "\xE2\x80\x9Cx\xE2\x80\x9D"},
        {"koi8-r", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><r v=\"\xF0\xD2\xC9\xD7\xC5\xD4\">x</r>",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "x"},
        {"utf-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r v=\"Caf\xC3\xA9\">x</r>", "Caf\xC3\xA9", "x"},
        {"no encoding named", "<?xml version=\"1.0\"?><r v=\"Caf\xC3\xA9\">x</r>", "Caf\xC3\xA9", "x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TXMLDocument doc;
        doc.LoadFromXML(c.Bytes);
        EXPECT_EQ(doc.DocumentElement().Attribute("v").value_or(""), c.Attr);
        EXPECT_EQ(doc.DocumentElement().Text(), c.Text);
    }
    for (const std::string bad : {"<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><r/>",
                                  "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r v=\"\xE9\"/>"}) {
        SCOPED_TRACE(bad);
        TXMLDocument doc;
        EXPECT_THROW(doc.LoadFromXML(bad), EXMLDocError);
    }
}

TEST(XmlParse, ErrorsCarryReasonAndPosition) {
    struct Case {
        const char *name;
        std::string text;
        int line, column;
    } cases[] = {
        {"mismatched end tag", "<a>\n  <b></c>\n</a>", 2, 8},
        {"unclosed element", "<a>\n<b>", 2, 3},
        {"empty text", "", 1, 1},
        {"no root element", "<!-- only a comment -->", 1, 24},
        {"bad attribute", "<a x=1/>", 1, 6},
        {"doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<r>&e;</r>", 2,
         1},
        {"plain doctype", "<!DOCTYPE html><html/>", 1, 1},
        {"odd utf-16", std::string("\xFF\xFE<\0a", 5), 0, 0},
        // The text is parsed in place, and a line break in an attribute value is a blank once read:
        // the position still counts the lines as they were given, mended references or none.
        {"after a broken attribute value", "<a x=\"1\n2\" y=\"&amp;&#13;\">\n&lt;<b></c></a>", 3, 10},
        {"after a mended reference", "<a x=\"&#0;\n2\">\n&lt;<b></c></a>", 3, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TXMLDocument doc;
        try {
            doc.LoadFromXML(c.text);
            ADD_FAILURE() << "no exception";
        } catch (const EXMLDocError &e) {
            EXPECT_FALSE(e.Reason.empty());
            EXPECT_EQ(e.Line, c.line) << e.Message();
            if (c.line > 0) {
                EXPECT_EQ(e.Column, c.column) << e.Message();
                EXPECT_NE(e.Message().find("line " + std::to_string(c.line)), std::string::npos) << e.Message();
            }
        }
        EXPECT_FALSE(doc.DocumentElement()); // a failed load leaves an empty document
    }
}

TEST(XmlParse, DoctypeMessageNamesTheRefusal) {
    TXMLDocument doc;
    try {
        doc.LoadFromXML("<!DOCTYPE r SYSTEM \"http://example.com/r.dtd\"><r/>");
        FAIL() << "no exception";
    } catch (const EXMLDocError &e) {
        EXPECT_NE(e.Message().find("document type"), std::string::npos) << e.Message();
    }
}

class XmlFileTest : public ::testing::Test {
  protected:
    testsupport::TScratchFolder Scratch{"xmltest"};
    fs::path Dir = Scratch.Path();
};

TEST_F(XmlFileTest, LoadErrorsNameTheFile) {
    const fs::path bad = Dir / "bad.xml";
    std::ofstream(bad) << "<a x=\"1\n2\">\n<b></a>";
    TXMLDocument doc;
    try {
        doc.LoadFromFile(bad.string());
        FAIL() << "no exception";
    } catch (const EXMLDocError &e) {
        EXPECT_EQ(e.Message().rfind(bad.string() + ": ", 0), 0u) << e.Message();
        EXPECT_EQ(e.Line, 3);
        EXPECT_EQ(e.Column, 6);
    }
    EXPECT_THROW(doc.LoadFromFile((Dir / "missing.xml").string()), Exception);
}

// Whatever a value holds, a save and a load give it back unchanged, however often.
TEST_F(XmlFileTest, BuiltDocumentSurvivesSaveAndLoad) {
    const std::vector<std::string> values = {
        "plain",
        "",
        "   ",
        "<tag attr=\"v\"> & 'apos' \"quote\"",
        "&amp; &lt; already-escaped text",
        "line1\nline2\ttabbed",
        "cr\r\nlf\rcr\r",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "]]> end of cdata",
    };
    TXMLDocument doc;
    TXMLNode root = doc.CreateDocumentElement("quillvanesearch");
    root.SetAttribute("version", "4.0");
    for (std::size_t i = 0; i < values.size(); ++i) {
        TXMLNode item = root.AddChild("item");
        item.SetAttribute("value", values[i]);
        item.SetText(values[i]);
    }
    const fs::path file = Dir / "doc.xml";
    for (int cycle = 0; cycle < 3; ++cycle) {
        doc.SaveToFile(file.string());
        doc.LoadFromFile(file.string());
    }
    root = doc.DocumentElement();
    EXPECT_EQ(root.NodeName(), "quillvanesearch");
    EXPECT_EQ(root.Attribute("version").value_or(""), "4.0");
    std::vector<TXMLNode> items = root.ChildElements("item");
    ASSERT_EQ(items.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        EXPECT_EQ(items[i].Attribute("value").value_or("?"), values[i]);
        EXPECT_EQ(items[i].Text(), values[i]);
    }
    const std::string saved = doc.SaveToXML();
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\"", 0), 0u) << saved;
    EXPECT_NE(saved.find("line1&#10;line2&#09;tabbed"), std::string::npos) << saved;
}

// References to characters no XML text can hold read as U+FFFD, and the rest of the value stays.
TEST(XmlParse, CharacterReferencesXmlCannotHoldBecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char *name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"nul", "x&#0;y", "x" + fffd + "y"},
        {"nul in hex", "x&#x000;y", "x" + fffd + "y"},
        {"wraps to nul", "x&#x100000000;y", "x" + fffd + "y"},
        {"beyond unicode", "x&#x110000;y", "x" + fffd + "y"},
        {"huge decimal", "x&#99999999999999999999;y", "x" + fffd + "y"},
        {"lone high surrogate", "x&#xD800;y", "x" + fffd + "y"},
        {"lone low surrogate", "x&#56320;y", "x" + fffd + "y"},
        {"surrogate pair", "x&#xD83D;&#xDE00;y", "x\xF0\x9F\x98\x80y"},
        {"good references", "&#65;&#x42;&#x1F600;", "AB\xF0\x9F\x98\x80"},
        {"not references", "&amp;#0;", "&#0;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TXMLDocument doc;
        doc.LoadFromXML("<r a=\"" + c.text + "\" b='" + c.text + "'>" + c.text + "<e/>" + c.text + "</r>");
        EXPECT_EQ(doc.DocumentElement().Attribute("a").value_or("?"), c.expected);
        EXPECT_EQ(doc.DocumentElement().Attribute("b").value_or("?"), c.expected);
        EXPECT_EQ(doc.DocumentElement().Text(), c.expected + c.expected);
    }

    // Comments, CDATA and processing instructions hold the characters as written.
    TXMLDocument doc;
    doc.LoadFromXML("<?pi &#0;?><r><!--&#0;--><![CDATA[&#0;]]><!--->&#0;--><?p?>&#0;?></r>");
    std::vector<TXMLNode> top = doc.ChildNodes();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].Text(), "&#0;");
    std::vector<TXMLNode> inner = doc.DocumentElement().ChildNodes();
    ASSERT_EQ(inner.size(), 5u);
    EXPECT_EQ(inner[0].Text(), "&#0;");
    EXPECT_EQ(inner[1].Text(), "&#0;");
    EXPECT_EQ(inner[2].Text(), "->&#0;"); // "<!--->" does not end the comment
    EXPECT_EQ(inner[3].Text(), "");       // "<?p?>" ends the instruction
    EXPECT_EQ(inner[4].Text(), "\xEF\xBF\xBD?>");

    // An error after a mended reference is placed in the text as given.
    try {
        doc.LoadFromXML("<r a='&#0;&#0;'>&#0;</x>");
        FAIL() << "no exception";
    } catch (const EXMLDocError &e) {
        EXPECT_EQ(e.Column, 23) << e.Message();
    }
}

// A CR read from a reference stays a CR through any number of save and load cycles, and line
// ends in processing instructions read as LF like everywhere else.
TEST(XmlParse, CarriageReturnsSurviveSaveAndLoad) {
    TXMLDocument doc;
    doc.LoadFromXML("<?pi one\r\ntwo\rthree?><r a=\"&#13;\">a&#13;&#10;b&#13;</r>");
    for (int cycle = 0; cycle < 2; ++cycle) {
        const AnsiString saved = doc.SaveToXML();
        doc.LoadFromXML(saved);
        EXPECT_EQ(doc.SaveToXML(), saved);
    }
    EXPECT_EQ(doc.DocumentElement().Text(), "a\r\nb\r");
    EXPECT_EQ(doc.DocumentElement().Attribute("a").value_or(""), "\r");
    EXPECT_EQ(doc.ChildNodes()[0].Text(), "one\ntwo\nthree");
}

TEST(XmlBuild, ForbiddenCharactersAreDroppedAndBadNamesRefused) {
    TXMLDocument doc;
    TXMLNode root = doc.CreateDocumentElement("r");
    root.SetAttribute("a", std::string("x\x01y\x1Fz\0w", 7));
    root.SetText("bell\x07 \xEF\xBF\xBE end");
    TXMLDocument back;
    back.LoadFromXML(doc.SaveToXML());
    EXPECT_EQ(back.DocumentElement().Attribute("a").value_or(""), "xyzw");
    EXPECT_EQ(back.DocumentElement().Text(), "bell  end");

    for (const char *name : {"", "1abc", "a b", "a\"b", "a>b"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(root.SetAttribute(name, "v"), EXMLDocError);
        EXPECT_THROW(root.AddChild(name), EXMLDocError);
    }
}

TEST(XmlBuild, EditingNodes) {
    TXMLDocument doc;
    doc.LoadFromXML("<r keep=\"1\" drop=\"2\"><a/><b/><a/></r>");
    TXMLNode r = doc.DocumentElement();
    EXPECT_TRUE(r.RemoveAttribute("drop"));
    EXPECT_FALSE(r.RemoveAttribute("drop"));
    r.SetAttribute("keep", "changed");
    r.SetAttribute("new", "n");
    EXPECT_EQ(r.AttributeNames(), (std::vector<AnsiString>{"keep", "new"}));
    EXPECT_TRUE(r.RemoveChild(r.ChildElement("b")));
    EXPECT_EQ(r.ChildElements().size(), 2u);
    r.ChildElement("a").SetText("t");
    EXPECT_EQ(r.ChildElement("a").Text(), "t");
    EXPECT_EQ(doc.SaveToXML().find("<b"), std::string::npos);

    // The null node: reads are empty, changes do nothing.
    TXMLNode none;
    EXPECT_EQ(none.Text(), "");
    EXPECT_FALSE(none.Attribute("x").has_value());
    EXPECT_TRUE(none.ChildElements().empty());
    EXPECT_FALSE(none.AddChild("x"));
    none.SetAttribute("x", "y");

    doc.Clear();
    EXPECT_FALSE(doc.DocumentElement());
}

} // namespace

namespace {

// Cut-off and bit-flipped copies of a good document load or raise EXMLDocError, never anything
// else; what loads saves to a text that loads to the same text again.
TEST(XmlParse, DamagedDocumentsFailCleanlyOrRoundTrip) {
    const std::string good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<quillvanesearchdata version=\"4.0\">\n"
                             "  <page url=\"http://e.com/?a=1&amp;b=&#10;\">\n"
                             "    <title>T&lt;i&gt;tle \xC3\xA9</title>\n"
                             "    <content><![CDATA[x]]> y</content>\n"
                             "  </page>\n"
                             "  <!-- c -->\n"
                             "  <ifile url='z'/>\n"
                             "</quillvanesearchdata>\n";
    auto check = [](const std::string &text) {
        TXMLDocument doc;
        try {
            doc.LoadFromXML(text);
        } catch (const EXMLDocError &) {
            return;
        } catch (const Exception &e) {
            ADD_FAILURE() << "not the parser's own error: " << e.Message();
            return;
        }
        const AnsiString once = doc.SaveToXML();
        TXMLDocument again;
        ASSERT_NO_THROW(again.LoadFromXML(once)) << once;
        EXPECT_EQ(again.SaveToXML(), once);
    };
    testsupport::ReplayDamagedCopies(good, check);
}

} // namespace
