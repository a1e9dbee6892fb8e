// RTF into the text model: the reader's own pieces are the oracle. Joined and split at their
// line breaks they give the lines the model must hold; the pieces not in the memo's look give
// the stretches that must receive attributes, in order.
#include "editor/rtf/memo_rtf.h"
#include "editor/tests/model_helpers.h"
#include "editor/tests/rtf_helpers.h"

#include "platform/core/streams.h"

#include <gtest/gtest.h>

namespace {

struct Stretch {
    std::string Text, Font;
    int Size;
    TColor Color;
    bool Bold, Italic, Underline;
    bool operator==(const Stretch &) const = default;
};

std::ostream &operator<<(std::ostream &O, const Stretch &S) {
    return O << "{" << S.Text << " " << S.Font << " " << S.Size << " " << S.Color << " " << S.Bold << S.Italic
             << S.Underline << "}";
}

std::vector<std::string> Split(const std::string &T) {
    std::vector<std::string> R;
    if (T.empty())
        return R;
    std::size_t P = 0;
    for (;;) {
        const auto E = T.find("\r\n", P);
        R.push_back(T.substr(P, E == std::string::npos ? std::string::npos : E - P));
        if (E == std::string::npos)
            return R;
        P = E + 2;
    }
}

struct ModelImport : ::testing::Test {
    TMemoSource Source{nullptr};
    TFont Font;
    std::vector<Stretch> Styled;
    ModelImport() {
        Font.SetName("DejaVu Sans Mono");
        Font.SetSize(10);
        Font.SetColor(clBlack);
        Source.SetOptions(Source.Options() << soUseTabCharacter);
    }
    bool MemoLook(const ImportedPiece &P) const {
        return P.Font == Font.Name() && P.Size == Font.Size() && P.Color == Font.Color() && !P.Bold && !P.Italic &&
               !P.Underline && !P.Strike && P.Back == -1;
    }
    void Import(const std::string &Rtf) {
        TMemoRtfImport Opt;
        Opt.MemoFont = &Font;
        Opt.Color = clWhite;
        Opt.ApplyAttributes = [this](const TFont &F, TColor) {
            // The stored characters of the stretch, tabs as they are.
            TInternalStrings &Store = Source.Strings();
            const bool Raw = Store.RawRead;
            Store.RawRead = true;
            const AnsiString Text = Source.SelectionStrings()->Strings(0);
            Store.RawRead = Raw;
            Styled.push_back({Text, F.Name(), F.Size(), F.Color(),
                              F.Style().Contains(fsBold), F.Style().Contains(fsItalic),
                              F.Style().Contains(fsUnderline)});
        };
        TStringStream In(Rtf);
        ImportFromStream(Source, &In, Opt);
    }
    // The reader's styled stretches: neighbouring pieces of one look on one line are one stretch.
    std::vector<Stretch> OracleStretches(const std::string &Rtf) const {
        std::vector<Stretch> R;
        bool Joinable = false;
        for (const auto &P : ImportPieces(Rtf, Font.Name())) {
            if (P.Text == "\r\n" || MemoLook(P)) {
                Joinable = false;
                continue;
            }
            Stretch S{P.Text, P.Font, P.Size, P.Color, P.Bold, P.Italic, P.Underline};
            if (Joinable && R.back().Font == S.Font && R.back().Size == S.Size && R.back().Color == S.Color &&
                R.back().Bold == S.Bold && R.back().Italic == S.Italic && R.back().Underline == S.Underline)
                R.back().Text += S.Text;
            else
                R.push_back(S);
            Joinable = true;
        }
        return R;
    }
};

std::string ManyStyledPieces() {
    std::string R = "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans Mono;}}\\fs20 ";
    for (int I = 0; I < 300; ++I)
        R += I % 2 ? "{\\b b" + std::to_string(I) + "}" : "p" + std::to_string(I) + "\\tab ";
    return R + "}";
}

} // namespace

TEST_F(ModelImport, LinesAndStyledStretchesMatchTheReader) {
    const struct {
        const char *Name;
        std::string Rtf;
    } Cases[] = {
        {"tabs", "{\\rtf1 a\\tab b\\par c}"},
        {"tabs between styled runs", "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans Mono;}}\\fs20 x{\\b\\tab y}\\tab\\tab z\\par}"},
        {"table", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx1000\\cellx2000 \\intbl one\\cell two\\cell\\row"
                  "\\pard after\\par}"},
        {"list", "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans Mono;}{\\f1 Symbol;}}\\f0\\fs20{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}"
                 "{\\pntext\\f1\\'B7\\tab}item one\\par{\\pntext\\f1\\'B7\\tab}item two\\par}"},
        {"styled runs", "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans Mono;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                        "\\f0\\fs20 plain {\\b bold} {\\i\\cf1 red italic}\\tab{\\f1 arial}\\par {\\ul under}line"
                        "\\line \\u1046?\\u1091?\\u1082? {\\fs30 big}}"},
        {"many styled pieces on one line", ManyStyledPieces()},
        {"plain text lines", "{\\rtf1 first\\par\\par third\\par}"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        Source.SetTextUtf8("");
        Styled.clear();
        Import(C.Rtf);
        EXPECT_EQ(RawLines(Source), Split(ImportPlain(C.Rtf)));
        EXPECT_EQ(Styled, OracleStretches(C.Rtf));
    }
}

TEST_F(ModelImport, TabsStayInPlaceWithOrWithoutTabCharacters) {
    Import("{\\rtf1 a\\tab b\\par c}");
    EXPECT_EQ(RawLines(Source), L({"a\tb", "c"}));
    TMemoSource Spaces(nullptr);
    TMemoRtfImport Opt;
    Opt.MemoFont = &Font;
    TStringStream In("{\\rtf1 a\\tab b\\tab\\par c}");
    ImportFromStream(Spaces, &In, Opt);
    EXPECT_EQ(RawLines(Spaces), L({"a        b        ", "c"})); // spaces in place of each tab, the last kept too
}

TEST_F(ModelImport, ImportGoesInAtTheCaretOfExistingText) {
    Load(Source, {"<>", "end"}, 1, 0);
    Import("{\\rtf1\\fs20 one\\tab{\\b two}\\par three}");
    EXPECT_EQ(RawLines(Source), L({"<one\ttwo", "three>", "end"}));
    EXPECT_EQ(Styled.size(), 1u);
    EXPECT_EQ(Source.CaretLine(), 1);
    EXPECT_EQ(Source.CaretChar(), 5);
}

// Former fault: the inserted length was measured after trimming trailing blanks, so a tab or
// blanks typed at a line end did not move the caret and the next text went in front of them.
TEST_F(ModelImport, InsertedLengthCountsTrailingBlanksAndTabs) {
    Load(Source, {"ab"}, 2, 0);
    Source.InsertText(U"  ");
    EXPECT_EQ(Source.InsertedLen(), 2);
    Source.SetCaretPos(Source.CaretChar() + Source.InsertedLen(), 0);
    Source.InsertText(U"\t");
    EXPECT_GT(Source.InsertedLen(), 0);
    EXPECT_EQ(4 + Source.InsertedLen(), Source.DisplayLength(0)); // the tab reaches the line end
    Source.SetCaretPos(Source.CaretChar() + Source.InsertedLen(), 0);
    Source.InsertText(U"c");
    EXPECT_EQ(RawLines(Source), L({"ab  \tc"}));
}

// Former fault: without a font table every piece came with a font the document never named, so
// plain text was given attributes.
TEST_F(ModelImport, TextWithoutAFontTableTakesTheMemoFont) {
    Import("{\\rtf1\\fs20 plain {\\b bold}}");
    EXPECT_EQ(RawLines(Source), L({"plain bold"}));
    ASSERT_EQ(Styled.size(), 1u);
    EXPECT_EQ(Styled[0].Text, "bold");
    EXPECT_EQ(Styled[0].Font, Font.Name());
}
