// The shared helper routines: colour text forms, attribute readers, name cleaning and opening
// with the desktop.
#include "app/common/helpers.h"

#include "platform/xml/xml_document.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(ColorText, HexAndHtmlForms) {
    struct Case {
        TColor color;
        const char *hex;
    } cases[] = {
        {clWhite, "FFFFFF"}, {clBlack, "000000"},  {255, "FF0000"},      {clLime, "00FF00"},
        {clBlue, "0000FF"},  {0x123456, "563412"}, {0xABCDEF, "EFCDAB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(ColorToHex(c.color), std::string("0x") + c.hex);
        EXPECT_EQ(ColorToHtml(c.color), std::string("#") + c.hex);
    }
    // A system colour is written as the colour it stands for, never as its index.
    const TColorRef face = ColorToRGB(clBtnFace);
    EXPECT_EQ(ColorToHex(clBtnFace), ColorToHex(static_cast<TColor>(face)));
    EXPECT_EQ(ColorToHex(clBtnFace).size(), 8u);
}

TEST(ColorText, HexToColorReadsRedGreenBlue) {
    struct Case {
        const char *text;
        TColor color;
    } cases[] = {
        {"0xFF0000", 255},
        {"0x00FF00", 0x00FF00},
        {"0x0000FF", 0xFF0000},
        {"$563412", 0x123456},
        {"0xefcdab", 0xABCDEF},
        {"255", 0xFF0000},
        {"0", 0},
        {"clRed", 0xFF0000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToColor(c.text), c.color);
    }
    for (TColor c : {TColor(0), TColor(255), TColor(0x00FF00), TColor(0xFF0000), TColor(0x123456), clWhite})
        EXPECT_EQ(HexToColor(ColorToHex(c)), c) << c;
    for (const char *bad : {"", "xyz", "0xZZ", "#FF0000", "12 34"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(HexToColor(bad), EConvertError);
    }
}

TEST(XmlAttributes, TextAndIntegerWithDefaults) {
    TXMLDocument doc;
    doc.LoadFromXML(
        "<r a=\"x &amp; y\" n=\"42\" neg=\"-7\" bad=\"12abc\" hex=\"$1F\" empty=\"\" big=\"99999999999\"/>");
    const TXMLNode r = doc.DocumentElement();
    EXPECT_EQ(XmlAttrText(r, "a"), "x & y");
    EXPECT_EQ(XmlAttrText(r, "empty"), "");
    EXPECT_EQ(XmlAttrText(r, "missing"), "");
    EXPECT_EQ(XmlAttrText(TXMLNode(), "a"), "");

    struct Case {
        const char *name;
        int expected;
    } cases[] = {
        {"n", 42}, {"neg", -7}, {"hex", 31}, {"bad", 5}, {"missing", 5}, {"empty", 5}, {"big", 5}, {"a", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlAttrInt(r, c.name, 5), c.expected);
    }
    EXPECT_EQ(XmlAttrInt(TXMLNode(), "n", 9), 9);
}

TEST(FileNames, TrailingSlashAndBaseName) {
    const std::pair<const char *, const char *> slash[] = {
        {"", ""}, {"a", "a/"}, {"/x/y", "/x/y/"}, {"a/", "a/"}, {"a\\", "a\\"},
    };
    for (const auto &[in, out] : slash)
        EXPECT_EQ(IncludeTrailingSlash(in), out) << in;

    const std::pair<const char *, const char *> base[] = {
        {"/x/y/name.tar.gz", "name"},
        {"C:\\dir\\file.txt", "file"},
        {"c:file.txt", "file"},
        {"noext", "noext"},
        {"/dir.d/file", "file"},
        {"/x/.hidden", ""},
        {"", ""},
        {"dir/", ""},
    };
    for (const auto &[in, out] : base)
        EXPECT_EQ(BaseFileName(in), out) << in;
}

TEST(FileNames, Cleaning) {
    const std::pair<const char *, const char *> file[] = {
        {"  my:file?.txt  ", "myfile.txt"},
        {"a*b/c<d>e\\f|g", "abcdefg"},
        {"\t\x01name\x02 ", "name"},
        {"in ner", "in ner"},
        {"", ""},
    };
    for (const auto &[in, out] : file)
        EXPECT_EQ(CleanFileName(in), out) << in;

    const std::pair<const char *, const char *> folder[] = {
        {" C:\\My <Site>\\out|put? ", "C:\\My Site\\output"},
        {"/home/u/site*/", "/home/u/site/"},
        {"\x03/a:b/\n", "/a:b/"},
    };
    for (const auto &[in, out] : folder)
        EXPECT_EQ(CleanFolderPath(in), out) << in;

    EXPECT_EQ(RemoveChar("a-b--c-", '-'), "abc");
    EXPECT_EQ(RemoveChar("", 'x'), "");
    EXPECT_EQ(RemoveChar("abc", 'x'), "abc");
}

TEST(OpenWithShellTest, GoesThroughTheDesktopOpener) {
    testsupport::TScratchFolder scratch("opentest");
    const fs::path &dir = scratch.Path();
    const fs::path record = dir / "args.txt";
    const fs::path script = dir / "opener.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const char *old = std::getenv("FARROWDEX_OPENER");
    const std::string saved = old ? old : "";
    ::setenv("FARROWDEX_OPENER", script.c_str(), 1);

    EXPECT_EQ(OpenWithShell("https://example.com/track.php?id=67"), sorOpened);
    std::ifstream in(record);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "https://example.com/track.php?id=67");
    fs::remove(record);
    EXPECT_EQ(OpenWithShell("javascript:alert(1)"), sorRefused);
    EXPECT_FALSE(fs::exists(record));

    if (old)
        ::setenv("FARROWDEX_OPENER", saved.c_str(), 1);
    else
        ::unsetenv("FARROWDEX_OPENER");
}

} // namespace
