#include "editor/rtf/memo_rtf.h"
#include "editor/tests/model_helpers.h"
#include "editor/tests/rtf_helpers.h"

#include "platform/core/streams.h"

#include <gtest/gtest.h>

namespace {

struct MemoRtf : ::testing::Test {
    TMemoSource Source{nullptr};
    TFont Font;
    TMemoRtfLook Look;
    MemoRtf() {
        Font.SetName("DejaVu Sans Mono");
        Font.SetSize(10);
        Font.SetColor(clBlack);
        Look.MemoFont = &Font;
        Look.Color = clWhite;
    }
    std::string Export(bool SelectionOnly) {
        TStringStream Out;
        ExportToStream(Source, &Out, SelectionOnly, Look);
        return Out.DataString();
    }
    static int Count(const std::string &S, const std::string &What) {
        int N = 0;
        for (auto P = S.find(What); P != std::string::npos; P = S.find(What, P + 1))
            ++N;
        return N;
    }
};

} // namespace

TEST_F(MemoRtf, ExportWritesLinesTabsAndBalancedGroups) {
    Source.SetOptions(Source.Options() << soUseTabCharacter);
    Load(Source, {"a\tb {x}", "Жук 😀", "", "end"});
    const std::string Rtf = Export(false);
    EXPECT_EQ(Count(Rtf, "{"), Count(Rtf, "}") + Count(Rtf, "\\{") - Count(Rtf, "\\}"));
    EXPECT_NE(Rtf.find("a\\tab b \\{x\\}"), std::string::npos) << Rtf;
    EXPECT_EQ(Count(Rtf, "{\\line"), 3); // one per line boundary
    EXPECT_NE(Rtf.find("{\\f1\\fcharset0 DejaVu Sans Mono;}"), std::string::npos); // the bytes are Windows Latin
    // The file reads back to the same text.
    EXPECT_EQ(ImportPlain(Rtf), "a\tb {x}\r\nЖук 😀\r\n\r\nend");
}

TEST_F(MemoRtf, SelectionExportBreaksOnlyBetweenExportedLines) {
    Load(Source, {"first line", "", "third line"});
    Source.SetSelection(stStreamSel, 6, 0, 5, 2);
    const std::string Rtf = Export(true);
    EXPECT_EQ(Count(Rtf, "{\\line"), 2);
    EXPECT_EQ(ImportPlain(Rtf), "line\r\n\r\nthird");
    Source.ClearSelection();
    EXPECT_EQ(ImportPlain(Export(true)), ""); // selection only without a selection: no text
}

TEST_F(MemoRtf, ColouredExportTakesEachRunsStyleFont) {
    Load(Source, {"plain url"});
    Source.GetLineItem(0)->Style = std::string(6, '\0') + std::string(3, '\x05');
    TFont Url;
    Url.Assign(&Font);
    Url.SetStyle(TFontStyles() << fsUnderline);
    Url.SetColor(clBlue);
    Look.Colouring = true;
    Look.StyleLookup = [&Url](std::uint8_t St, const TFont *&F, TColor &) {
        if (St == 5)
            F = &Url;
    };
    const auto P = ImportPieces(Export(false));
    ASSERT_EQ(P.size(), 2u);
    EXPECT_EQ(P[0].Text, "plain ");
    EXPECT_FALSE(P[0].Underline);
    EXPECT_EQ(P[1].Text, "url");
    EXPECT_TRUE(P[1].Underline);
    EXPECT_EQ(P[1].Color, clBlue);
}

TEST_F(MemoRtf, ImportInsertsPiecesAtTheCaretAndStylesOnlyOtherFonts) {
    Source.SetOptions(Source.Options() << soUseTabCharacter);
    Load(Source, {"<>"}, 1, 0);
    std::vector<std::pair<std::string, bool>> Styled;
    TMemoRtfImport Opt;
    Opt.MemoFont = &Font;
    Opt.Color = clWhite;
    Opt.ApplyAttributes = [&](const TFont &F, TColor) {
        Styled.emplace_back(EdToUtf8(Source.SelectedText()), F.Style().Contains(fsBold));
    };
    TStringStream In("{\\rtf1{\\fonttbl{\\f0 DejaVu Sans Mono;}}\\fs20 one {\\b \\u1076?\\u1074?a}\\par\\tab three}");
    ImportFromStream(Source, &In, Opt);
    EXPECT_EQ(RawLines(Source), L({"<one двa", "\tthree>"}));
    ASSERT_EQ(Styled.size(), 1u);
    EXPECT_EQ(Styled[0].first, "двa");
    EXPECT_TRUE(Styled[0].second);

    TStringStream Plain("no rtf\r\nhere");
    Load(Source, {""});
    ImportFromStream(Source, &Plain, Opt);
    EXPECT_EQ(RawLines(Source), L({"no rtf", "here"}));
    EXPECT_FALSE(Source.HasSelection());
}

TEST_F(MemoRtf, ClipboardCarriesTheRtfBlockUpToItsCap) {
    Load(Source, {"copied"});
    const std::string Rtf = Export(false);
    WriteClipboardFormat(RtfClipboardFormat(), Rtf.data(), Rtf.size());
    TStringStream Back;
    ASSERT_TRUE(ReadClipboardFormat(RtfClipboardFormat(), &Back));
    EXPECT_EQ(Back.DataString(), Rtf);
    EXPECT_EQ(Back.Position(), 0);

    const std::string Huge(static_cast<std::size_t>(MaxClipboardRtfSize) + 1, 'x');
    WriteClipboardFormat(RtfClipboardFormat(), Huge.data(), Huge.size());
    TStringStream Refused;
    EXPECT_FALSE(ReadClipboardFormat(RtfClipboardFormat(), &Refused));
    EXPECT_EQ(Refused.DataString(), "");
}
