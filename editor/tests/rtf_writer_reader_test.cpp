#include "editor/rtf/rtf_reader.h"
#include "editor/rtf/rtf_writer.h"
#include "editor/tests/rtf_helpers.h"

#include "platform/core/exceptions.h"
#include "platform/core/files.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

std::string Write(const std::function<void(TEdRTFExporter &)> &Body) {
    TStringStream Out;
    TEdRTFExporter W(&Out);
    W.BeginDocument("title");
    Body(W);
    W.EndDocument();
    return Out.DataString();
}

} // namespace

TEST(RtfWriter, WorkedExampleByteForByte) {
    TStringStream Out;
    TEdRTFExporter W(&Out);
    W.BeginDocument("any");
    W.BeginFontCharset("Courier New", 0);
    W.BeginFontSize(10);
    W.BeginColor(clBlack);
    W.WriteString(W.EscapeText("a{b}"));
    W.BeginBold();
    W.WriteString("c");
    W.EndBold();
    W.WriteLineBreak();
    W.EndColor();
    W.EndFontSize();
    W.EndFont();
    W.EndDocument();
    EXPECT_EQ(Out.DataString(), "{\\rtf1\\ansi {\\fonttbl\r\n"
                                "{\\f0\\fcharset1 \\fnil Times New Roman;}\r\n"
                                "{\\f1\\fcharset0 Courier New;}\r\n"
                                "}\r\n"
                                "{\\colortbl\r\n"
                                "\\red0\\green0\\blue0;\r\n"
                                "}\r\n"
                                "\r\n"
                                "{\\plain \r\n"
                                "{\\f1 {\\fs20 \r\n"
                                "{\\cf0 a\\{b\\}{\\b \r\n"
                                "c}{\\line \r\n"
                                "}}}}}}");
}

TEST(RtfWriter, DocumentShapes) {
    struct Case {
        const char *Name;
        std::function<void(TEdRTFExporter &)> Body;
        std::vector<const char *> Contains, Lacks;
    };
    const Case Cases[] = {
        {"empty document keeps the default font and has no colour table",
         [](TEdRTFExporter &) {},
         {"{\\f0\\fcharset1 \\fnil Times New Roman;}"},
         {"colortbl", "\\f1"}},
        {"font names differing in case share an index",
         [](TEdRTFExporter &W) {
             W.BeginFont("Arial");
             W.EndFont();
             W.BeginFont("ARIAL");
             W.EndFont();
         },
         {"{\\f1 }{\\f1 }", "{\\f1\\fcharset1 Arial;}"},
         {"\\f2"}},
        {"smaller from the start goes 18, 12, 6, then fs1",
         [](TEdRTFExporter &W) {
             for (int i = 0; i < 4; ++i)
                 W.BeginSmaller();
             EXPECT_EQ(W.RunningSize(), 0);
         },
         {"{\\fs18 \r\n{\\fs12 \r\n{\\fs6 \r\n{\\fs1 \r\n"},
         {}},
        {"escapes: tab, braces, backslash; 8-bit bytes in hex, which other readers need",
         [](TEdRTFExporter &W) {
             W.WriteString(W.EscapeText("a\tb\\{}"));
             W.WriteString("\xC3\xBF\xC3\xA9"); // ÿ é
         },
         {"a\\tab b\\\\\\{\\}\\'FF\\'E9"},
         {}},
        {"font names are escaped in the table",
         [](TEdRTFExporter &W) {
             W.BeginFont("Odd{Name}\\");
             W.EndFont();
         },
         {"{\\f1\\fcharset1 Odd\\{Name\\}\\\\;}"},
         {}},
        {"characters beyond the code page become \\uN?",
         [](TEdRTFExporter &W) { W.WriteString("\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80\xE4\xB8\xAD"); }, // Ж € 😀 中
         {"\\u1046?\\'80\\u-10179?\\u-8704?\\u20013?"},
         {}},
        {"paragraph alignment right",
         [](TEdRTFExporter &W) {
             W.BeginParagraph(paRight);
             W.EndParagraph();
         },
         {"{\\par \\qr \r\n\\par\\pard}"},
         {}},
        {"table cells of widths 0 and 100 sum to 250 and 350",
         [](TEdRTFExporter &W) {
             TEdTableDescription D;
             D.Frame = fkAbove;
             W.BeginTable(D);
             W.BeginTableRow();
             W.BeginTableCell(0);
             W.WriteString("x");
             W.EndTableCell();
             W.BeginTableCell(100);
             W.WriteString("y");
             W.EndTableCell();
             W.EndTableRow();
             W.EndTable();
         },
         {"{\\par\r\n{\\trowd\\trbrdrt\r\n\\cellx7088\r\n\\cellx9922\r\n\\pard \\intbl x\\cell\r\n"
          "\\pard \\intbl y\\cell\r\n\\row\\pard}\r\n}"},
         {}},
        {"page footnotes; digits leave the $ topic, braces leave every topic",
         [](TEdRTFExporter &W) {
             W.BeginPage("To{p}ic12");
             W.EndPage();
         },
         {"{\\page}\\super #{\\footnote {\\super # }Topic12}\\super ${\\footnote {\\super $ }Topic}"
          "\\super A{\\footnote {\\super A }Topic12}"},
         {"_page"}},
        {"colours reuse entries and highlight shares the table",
         [](TEdRTFExporter &W) {
             W.BeginColor(clRed);
             W.EndColor();
             W.BeginHighlight(clRed);
             W.EndHighlight();
             W.BeginHighlight(clBlue);
             W.EndHighlight();
         },
         {"{\\cf0 }{\\highlight0 }{\\highlight1 }", "\\red255\\green0\\blue0;\r\n\\red0\\green0\\blue255;"},
         {}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Rtf = Write(C.Body);
        for (const char *Want : C.Contains)
            EXPECT_NE(Rtf.find(Want), std::string::npos) << Rtf;
        for (const char *Not : C.Lacks)
            EXPECT_EQ(Rtf.find(Not), std::string::npos) << Rtf;
    }
}

TEST(RtfWriter, BaseWriterOperationsAreAbstract) {
    TStringStream Out;
    TEdExporter Base(&Out);
    Base.WriteString("raw");
    EXPECT_EQ(Out.DataString(), "raw");
    EXPECT_THROW(Base.BeginBold(), EAbstractError);
    EXPECT_THROW(Base.SupportsTabs(), EAbstractError);
}

TEST(RtfReader, WriterOutputReadsBackWithItsRuns) {
    const std::string Rtf = Write([](TEdRTFExporter &W) {
        W.BeginFontCharset("Courier New", 0);
        W.BeginFontSize(10);
        W.BeginColor(clRed);
        W.WriteString(W.EscapeText("плain {x}"));
        W.BeginBold();
        W.BeginItalic();
        W.WriteString("bi");
        W.EndItalic();
        W.EndBold();
        W.WriteLineBreak();
        W.BeginHighlight(clYellow);
        W.BeginUnderline();
        W.BeginStrikeOut();
        W.WriteString("Ωμέγα 中文 😀");
        W.EndStrikeOut();
        W.EndUnderline();
        W.EndHighlight();
        W.EndColor();
        W.EndFontSize();
        W.EndFont();
        W.BeginFont("Arial");
        W.WriteString("tail\tx");
        W.EndFont();
    });
    const auto P = ImportPieces(Rtf);
    ASSERT_EQ(P.size(), 7u);
    EXPECT_EQ(P[0].Text, "плain {x}");
    EXPECT_EQ(P[0].Font, "Courier New");
    EXPECT_EQ(P[0].Size, 10);
    EXPECT_EQ(P[0].Color, clRed);
    EXPECT_EQ(P[0].Back, -1);
    EXPECT_FALSE(P[0].Bold);
    EXPECT_EQ(P[1].Text, "bi");
    EXPECT_TRUE(P[1].Bold && P[1].Italic && !P[1].Underline);
    EXPECT_EQ(P[2].Text, "\r\n");
    EXPECT_EQ(P[3].Text, "Ωμέγα 中文 😀");
    EXPECT_TRUE(P[3].Underline && P[3].Strike && !P[3].Bold);
    EXPECT_EQ(P[3].Back, clYellow);
    EXPECT_EQ(P[4].Text, "tail");
    EXPECT_EQ(P[4].Font, "Arial");
    EXPECT_EQ(P[4].Size, 12);
    EXPECT_EQ(P[4].Color, 0);
    EXPECT_EQ(P[5].Text, "\t");
    EXPECT_EQ(P[6].Text, "x");
}

TEST(RtfReader, TextOfSmallDocuments) {
    struct Case {
        const char *Rtf, *Text;
    } const Cases[] = {
        {"{\\rtf1{\\b bold} x}", "bold x"},
        {"{\\rtf1 caf\\'e9 \\'e9t\\'e9}", "café été"},
        {"{\\rtf1 a{\\*\\generator x{y}}b{\\pntxta .}c}", "abc"},
        {"{\\rtf1 a\\~b\\-c\\_d\\\\\\{\\}}", "a\u00A0b\u00ADc\u2011d\\{}"},
        {"{\\rtf1 a\\sect b\\page c\\\nd\\\r\ne}", "a\r\nb\r\nc\r\nd\r\ne"},
        {"{\\rtf1 x\\emspace\\enspace\\qmspace\\zwj\\zwnj\\ltrmark\\rtlmark y}",
         "x\u2003\u2002\u2005\u200D\u200C\u200E\u200Fy"},
        {"{\\rtf1 a{\\field{\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}b}", "ashownb"},
        {"{\\rtf1 a{\\object\\objemb{\\objclass Paint}{\\*\\objdata 0102}{\\result{\\pict 00}{\\b kept}\\par}}b}",
         "akept\r\nb"},
        {"{\\rtf1 a{\\footnote note}b{\\super\\chftn{\\footnote\\pard more}}c}", "abc"},
        {"{\\rtf1 \\u1046?\\u-10179?\\u-8704? \\uc2\\u20013??x\\uc0\\u1046 y}", "Ж😀 中xЖy"},
        {"{\\rtf1 \\u1046\\'3fz\\u-3?\\u70000?.}", "Жz\xEF\xBF\xBD."}, // out-of-range \u ignored, fallback still skipped
        {"{\\rtf1\\ansi no font table\\par next}", "no font table\r\nnext"},
        {"{\\rtf1 {\\info{\\title T}{\\author A}}{\\stylesheet{\\s1 S;}}body}", "body"},
        {"{\\rtf1 x\\bin2 {}y}", "xy"},
        {"{\\rtf1 a\\lquote b\\rquote\\tab c\\cell d\\row}", "a\u2018b\u2019\tc\td\r\n"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ImportPlain(C.Rtf), C.Text) << C.Rtf;
}

// Bytes are read in the code page of the font's charset, else the document's; double-byte pages
// take a lead byte and its trail, which may be a plain letter.
TEST(RtfReader, CodePages) {
    const std::string Fonts = "{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset161 G;}{\\f2\\fcharset238 C;}"
                              "{\\f3\\fcharset186 B;}{\\f4\\fcharset162 T;}{\\f5\\fcharset177 H;}{\\f6\\fcharset178 A;}"
                              "{\\f7\\fcharset222 Th;}{\\f8\\fcharset204 R;}{\\f9\\fcharset128 J;}{\\f10\\fcharset134 Gb;}"
                              "{\\f11\\fcharset136 Big;}{\\f12\\fcharset129 K;}{\\f13\\fcharset130 Jo;}"
                              "{\\f14\\cpg1251\\fcharset0 R2;}}";
    const struct {
        std::string Rtf;
        const char *Text;
    } Cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c6\\'f3\\'ea \xc6}", "Жук Ж"},
        {"{\\rtf1\\ansi" + Fonts + "\\f0 \\'e9{\\f1\\'e1}{\\f2\\'b9}{\\f3\\'e0}{\\f4\\'f0}{\\f5\\'e0}{\\f6\\'c7}{\\f7\\'a1}"
                                  "{\\f8\\'c6}{\\f14\\'c6}\\'e9}",
         "éαąąğאاกЖЖé"},
        {"{\\rtf1\\ansi" + Fonts + "{\\f9\\'82\\'a0\\'83A \x82\xa0}{\\f10\\'c4\\'e3\\'ba\\'c3}{\\f11\\'a7A}{\\f12\\'c7\\'d1}"
                                  "{\\f13\\'88\\'61}}",
         "あア あ你好你한가"},
        {"{\\rtf1\\mac \\'8e}", "é"},
        {"{\\rtf1\\pc \\'82}", "é"},
        {"{\\rtf1\\pca \\'d5}", "ı"},
        {"{\\rtf1\\ansi\\ansicpg99999 \\'e9}", "é"}, // a code page nobody knows reads as Windows Latin
        // A lead byte without its trail is a lost character, and the next byte starts afresh.
        {"{\\rtf1\\ansi" + Fonts + "\\f9 \\'82}x{\\f9\\'82\\'0a}", "\xEF\xBF\xBDx\xEF\xBF\xBD\n"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ImportPlain(C.Rtf), C.Text) << C.Rtf;
    // Font names are read in their own code page too.
    const auto P = ImportPieces("{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 Mincho;}"
                                "{\\f1\\fcharset204 \\'d2\\'e0\\'e9\\'ec\\'f1;}}\\f0 x{\\f1 y}}");
    ASSERT_EQ(P.size(), 2u);
    EXPECT_EQ(P[0].Font, "ＭＳ Mincho");
    EXPECT_EQ(P[1].Font, "Таймс");
}

// Former faults: a font entry after the largest font number overflowed and became the default
// font; text without a font table was given a font the document never named.
TEST(RtfReader, FontNumbersAreCappedAndNoTableMeansTheDefaultFont) {
    auto P = ImportPieces("{\\rtf1{\\fonttbl{\\f2147483647 Big;}{Next;}}{\\f0 x}}");
    ASSERT_EQ(P.size(), 1u);
    EXPECT_EQ(P[0].Font, "Big");
    P = ImportPieces("{\\rtf1 x}", "Memo Font");
    ASSERT_EQ(P.size(), 1u);
    EXPECT_EQ(P[0].Font, "Memo Font");
}

TEST(RtfReader, FontAndColourTables) {
    const auto P = ImportPieces("{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f3\\fcharset204{\\*\\panose 0}Times;}}"
                                "{\\colortbl;\\red255\\green0\\blue0;\\blue255;}"
                                "a{\\f3\\fs21\\cf1 b}{\\cf2\\highlight1 c}{\\highlight0\\cf0\\f9 d}{\\plain\\b0 e}}");
    ASSERT_EQ(P.size(), 5u);
    EXPECT_EQ(P[0].Font, "Arial"); // no \f: the first table entry
    EXPECT_EQ(P[1].Font, "Times");
    EXPECT_EQ(P[1].Size, 10);
    EXPECT_EQ(P[1].Color, clRed);
    EXPECT_EQ(P[2].Color, clBlue); // entries are read one by one: no red carried over
    EXPECT_EQ(P[2].Back, clRed);
    EXPECT_EQ(P[3].Back, -1);      // entry 0 is colour 0: \highlight0 is none
    EXPECT_EQ(P[3].Color, 0);
    EXPECT_EQ(P[3].Font, "Arial"); // unknown font number ignored
    EXPECT_FALSE(P[4].Bold);
}

TEST(RtfReader, CanImportOnlyLowerCaseRtfHeaders) {
    const struct {
        const char *Data;
        bool Rtf;
    } Cases[] = {{"{\\rtf1}", true}, {"{\\rtf", true}, {"{\\rt", false}, {"{\\RTF1}", false}, {"plain", false}};
    for (const auto &C : Cases) {
        TStringStream S(C.Data);
        S.SetPosition(3);
        TEdRtfImporter Imp;
        EXPECT_EQ(Imp.CanImport(&S), C.Rtf) << C.Data;
        EXPECT_EQ(S.Position(), 0);
    }
}

// Hostile inputs end quickly with a result, never a crash or a hang.
TEST(RtfReader, MalformedInputs) {
    std::string Deep = "{\\rtf1 ";
    for (int i = 0; i < 200000; ++i)
        Deep += "{\\b ";
    Deep += "x";
    std::string DeepSkip = "{\\rtf1 {\\*";
    for (int i = 0; i < 200000; ++i)
        DeepSkip += "{";
    const struct {
        std::string Rtf;
        const char *Text; // nullptr: any text
    } Cases[] = {
        {"{\\rtf1 a}}}}}b", "ab"},
        {"{\\rtf1 {{{a", "a"},
        {Deep, "x"},
        {DeepSkip, ""},
        {"{\\rtf1 x\\'", "x"},
        {"{\\rtf1 x\\'4", "x\x04"},
        {"{\\rtf1 x\\", "x"},
        {"{\\rtf1 \\fs99999999999999999999 a\\cf-99999999999 b\\u99999999999999 ?c}", "abc"},
        {"{\\rtf1{\\fonttbl{\\f2147483647 Big;}}\\f2147483647 x\\f-2147483648 y}", "xy"},
        {"{\\rtf1 a\\bin999999999999 {b}", "ab"},
        {"{\\rtf1 a\\bin-5 b}", "ab"},
        {"{\\rtf1 a\\bin2147483647 b}", "a"},
        {"{\\rtf1{\\colortbl", ""},
        {"{\\rtf1{\\fonttbl{\\f0 A", ""},
        {std::string("{\\rtf1 a\0b\x01\x7f}", 13), "ab\x7f"},
        {"{\\rtf1 \\u55357?x\\u56832?}", "\xEF\xBF\xBDx\xEF\xBF\xBD"},
    };
    for (const auto &C : Cases) {
        const auto Start = std::chrono::steady_clock::now();
        std::string Got;
        ASSERT_NO_THROW(Got = ImportPlain(C.Rtf)) << C.Rtf.substr(0, 60);
        EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(1)) << C.Rtf.substr(0, 60);
        if (C.Text) {
            EXPECT_EQ(Got, C.Text) << C.Rtf.substr(0, 60);
        }
    }
}

namespace {

std::string ReadFixture(const std::string &Name) {
    TFileStream F(std::string(TEST_DATA_DIR) + "/rtf/" + Name, fmOpenRead);
    std::string S(static_cast<std::size_t>(F.Size()), '\0');
    F.ReadBuffer(S.data(), F.Size());
    return S;
}

// Lines without a byte-order mark, CR or trailing blank lines.
std::string Normalized(std::string S) {
    if (S.rfind("\xEF\xBB\xBF", 0) == 0)
        S.erase(0, 3);
    std::string R;
    for (char C : S)
        if (C != '\r')
            R += C;
    while (!R.empty() && R.back() == '\n')
        R.pop_back();
    return R;
}

} // namespace

// Files written by other programs read back to the text their own text export gives (fonts,
// colours, highlight, Cyrillic, Greek, CJK, Arabic, emoji; see data/rtf/make-fixtures.sh).
TEST(RtfReader, OtherProgramsFilesGiveTheirPlainText) {
    for (const char *Name : {"libreoffice", "pandoc"}) {
        SCOPED_TRACE(Name);
        const std::string Rtf = ReadFixture(std::string(Name) + ".rtf");
        std::string Expected = Normalized(ReadFixture(std::string(Name) + ".txt"));
        std::string Got = Normalized(ImportPlain(Rtf));
        EXPECT_EQ(Got, Expected);
    }
    // The styled runs of the LibreOffice file keep their attributes.
    bool Bold = false, Red = false, Highlight = false, Mono = false;
    for (const auto &P : ImportPieces(ReadFixture("libreoffice.rtf"))) {
        Bold |= P.Text == "bold" && P.Bold;
        Red |= P.Text == "Red text" && P.Color == 0x0000C0;
        Highlight |= P.Text == "highlighted text" && P.Back == 0x00FFFF;
        Mono |= P.Text == "blue mono" && P.Font == "Liberation Mono" && P.Color == 0xFF0000;
    }
    EXPECT_TRUE(Bold && Red && Highlight && Mono);
}
