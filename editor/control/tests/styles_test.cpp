// Text styles: the defaults, the colours they pass to the control, and painting by style bytes.
#include "memo_fixture.h"

#include "platform/graphics/colors.h"
#include "platform/ui/messages.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "editor/foundation/component_streams.h"
#include "platform/core/properties.h"
#include "platform/core/streams.h"

#include <filesystem>
#include <unistd.h>

namespace {

TEST_F(MemoTest, DefaultStylesDriveTheSelectionAndMatchColours) {
    TTextStyles &t = *Memo->TextStyles();
    ASSERT_EQ(t.Count(), 25);
    EXPECT_EQ(t.Items(12)->Name(), "Url");
    EXPECT_EQ(t.Items(12)->Font()->Color(), clBlue);
    EXPECT_TRUE(t.Items(12)->Font()->Style().Contains(fsUnderline));
    EXPECT_EQ(Memo->SelTextColor(), clWhite);
    EXPECT_EQ(Memo->SelBackColor(), clNavy);
    EXPECT_EQ(Memo->MatchColor(), clLime);
    EXPECT_EQ(Memo->MatchBackColor(), clBlack);
    // A new "Marked Block" colour reaches the control; its font cannot follow the control's.
    TEdTextStyle *marked = t.Items(15);
    marked->SetColor(clGreen);
    EXPECT_EQ(Memo->SelBackColor(), clGreen);
    marked->SetUseMemoFont(true);
    EXPECT_FALSE(marked->UseMemoFont());
    // Setting a style's colour leaves the control's colour; switching back takes it again.
    TEdTextStyle *str = t.Items(1);
    str->SetColor(clYellow);
    EXPECT_FALSE(str->UseMemoColor());
    Memo->SetColor(clSilver);
    str->SetUseMemoColor(true);
    EXPECT_EQ(str->Color(), clSilver);
    // A control colour change recolours every style that follows it.
    Memo->SetColor(clAqua);
    EXPECT_EQ(t.Items(3)->Color(), clAqua);
    EXPECT_EQ(t.Items(13)->Color(), clRed);
}

TEST_F(MemoTest, UrlsPaintInTheirStyle) {
    Memo->SetOptions({moColorSyntax});
    Memo->Source()->SetHighlightUrls(true);
    Memo->SetText("see http://example.org now");
    Display.ProcessMessages();
    const TSurface s = Display.Snapshot(Memo->Handle());
    auto has = [&](int c0, int c1, TColor c) {
        const int cw = Memo->CharWidth(), lh = Memo->LineHeight();
        for (int y = 0; y < lh; ++y)
            for (int x = c0 * cw; x < c1 * cw; ++x)
                if (s.Pixel(x, y) == ColorToPixel(c))
                    return true;
        return false;
    };
    EXPECT_TRUE(has(4, 22, clBlue));
    EXPECT_FALSE(has(0, 3, clBlue));
    EXPECT_FALSE(has(23, 26, clBlue));
    // URL marking colours the URLs without moColorSyntax too; with it off the text is all in the
    // control's ink.
    Memo->SetOptions({});
    Display.ProcessMessages();
    const TSurface marked = Display.Snapshot(Memo->Handle());
    bool urlBlue = false;
    for (int y = 0; y < Memo->LineHeight(); ++y)
        for (int x = 4 * Memo->CharWidth(); x < 22 * Memo->CharWidth(); ++x)
            urlBlue = urlBlue || marked.Pixel(x, y) == ColorToPixel(clBlue);
    EXPECT_TRUE(urlBlue);
    Memo->Source()->SetHighlightUrls(false);
    Memo->Invalidate();
    Display.ProcessMessages();
    const TSurface plain = Display.Snapshot(Memo->Handle());
    bool blue = false;
    for (int y = 0; y < Memo->LineHeight(); ++y)
        for (int x = 0; x < 26 * Memo->CharWidth(); ++x)
            blue = blue || plain.Pixel(x, y) == ColorToPixel(clBlue);
    EXPECT_FALSE(blue);
}

TEST_F(MemoTest, StylesTakeTheMemoFacesAndSizeAndKeepFollowingIt) {
    TTextStyles &t = *Memo->TextStyles();
    TEdTextStyle *follower = t.Items(3);
    follower->SetUseMemoFont(true);
    for (const auto &[name, size] : {std::pair{"DejaVu Sans Mono", 14}, std::pair{"DejaVu Serif", 9}}) {
        Memo->Font()->SetName(name);
        Memo->Font()->SetSize(size);
        for (int i : {2, 3, 12}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(t.Items(i)->Font()->Name(), name);
            EXPECT_EQ(t.Items(i)->Font()->Size(), size);
        }
        EXPECT_TRUE(follower->UseMemoFont());
        // Colour and font style stay the style's own.
        EXPECT_EQ(t.Items(12)->Font()->Color(), clBlue);
        EXPECT_TRUE(t.Items(2)->Font()->Style().Contains(fsItalic));
    }
}

// The fixed grid is as wide and high as the largest of the memo's and the styles' fonts, so a
// large URL font is drawn whole in taller, wider cells and nothing spills onto the row below.
// Changes inside a styles update re-measure once, at its end.
TEST_F(MemoTest, FixedGridGrowsToTheLargestStyleFont) {
    Memo->Font()->SetName("DejaVu Sans Mono");
    Memo->Font()->SetSize(10);
    Memo->Source()->SetHighlightUrls(true);
    Memo->SetText("see http://WWW.org\nnext");
    const int cw = Memo->CharWidth(), lh = Memo->LineHeight();
    auto inked = [&](const TSurface &S, int X0, int Y0, int X1, int Y1) {
        int n = 0;
        for (int y = Y0; y < Y1; ++y)
            for (int x = X0; x < X1; ++x)
                n += S.Pixel(x, y) != ColorToPixel(clWindow);
        return n;
    };
    TTextStyles *styles = Memo->TextStyles();
    TFont *url = styles->Items(12)->Font();
    styles->BeginStylesUpdate();
    url->SetName("DejaVu Sans Mono");
    url->SetSize(30);
    EXPECT_EQ(Memo->LineHeight(), lh) << "nothing re-measured inside the update";
    styles->EndStylesUpdate();
    EXPECT_EQ(Memo->CharWidth(), styles->MaxCharWidth());
    EXPECT_EQ(Memo->LineHeight(), styles->MaxTextHeight());
    EXPECT_GT(Memo->CharWidth(), cw);
    EXPECT_GT(Memo->LineHeight(), 2 * lh);
    Memo->Invalidate();
    Display.ProcessMessages();
    const TSurface big = Display.Snapshot(Memo->Handle());
    Display.SaveSnapshot(Memo->Handle(), TEST_BINARY_DIR "/memo_large_style_grid.png");
    const int h = Memo->LineHeight();
    const int urlFrom = Memo->TextPosToPixel({4, 0}).x, urlTo = Memo->TextPosToPixel({18, 0}).x;
    // The URL's glyphs reach down into the lower half of the tall row: they are not cut at the
    // old row height.
    EXPECT_GT(inked(big, urlFrom, lh, urlTo, h), 0);
    // The second line starts below the tall row.
    EXPECT_EQ(Memo->TextPosToPixel({0, 1}).y, h);
    EXPECT_GT(inked(big, Memo->TextLeft(), h, Memo->TextLeft() + 4 * Memo->CharWidth(), 2 * h), 0);
    // Back to the memo's size: the grid shrinks again.
    url->SetSize(10);
    EXPECT_EQ(Memo->LineHeight(), lh);
    EXPECT_EQ(Memo->CharWidth(), cw);
}

// Colour schemes through the file dialogs: saved under the name typed with ".RGB" put in place of
// its extension, loaded back into the styles; a cancelled dialog changes nothing.
TEST_F(MemoTest, ColourSchemesSaveAsRgbFilesAndLoadBack) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("edctl_schemes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    TTextStyles *styles = Memo->TextStyles();
    const auto answer = [&](const char *Title, const std::filesystem::path &Name) {
        Display.Enqueue([&, Title, Name] {
            TCustomForm *f = Screen->ActiveForm();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->Caption(), Title);
            dynamic_cast<TEdit *>(f->FindComponent("FileNameEdit"))->SetText(Name.string());
            Display.ClickControl(f, "OKButton");
        });
    };
    styles->Items(1)->Font()->SetColor(clFuchsia);
    styles->Items(13)->SetColor(clTeal);
    answer("Save color styles", dir / "scheme.txt");
    ASSERT_TRUE(styles->SaveToFileDialog());
    EXPECT_TRUE(std::filesystem::exists(dir / "scheme.RGB"));
    EXPECT_FALSE(std::filesystem::exists(dir / "scheme.txt"));
    styles->SetDefaults();
    ASSERT_NE(styles->Items(1)->Font()->Color(), clFuchsia);
    answer("Load color styles", dir / "scheme.RGB");
    ASSERT_TRUE(styles->LoadFromFileDialog());
    EXPECT_EQ(styles->Count(), 25);
    EXPECT_EQ(styles->Items(1)->Font()->Color(), clFuchsia);
    EXPECT_EQ(styles->Items(13)->Color(), clTeal);
    Display.Enqueue([&] { Display.ClickControl(Screen->ActiveForm(), "CancelButton"); });
    styles->Items(1)->Font()->SetColor(clBlack);
    EXPECT_FALSE(styles->LoadFromFileDialog());
    EXPECT_EQ(styles->Items(1)->Font()->Color(), clBlack);
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

TEST_F(MemoTest, StyleAttributesEventMayRecolourAStyle) {
    std::vector<int> asked;
    Memo->OnGetStyleAttributes = [&](TObject *, int Style, const TFont *, TColor &Color) {
        asked.push_back(Style);
        if (Style == 12)
            Color = clYellow;
    };
    EXPECT_EQ(Memo->StyleBackColor(12), clYellow);
    EXPECT_EQ(Memo->StyleBackColor(13), Memo->TextStyles()->Items(13)->Color());
    Memo->StyleFont(3);
    EXPECT_EQ(asked, (std::vector<int>{12, 13, 3}));
}

// The printing settings, the version and the code templates are the control's published
// properties: a form keeps what differs from the defaults, and never the version.
TEST_F(MemoTest, PrintOptionsVersionAndTemplatesArePublished) {
    EXPECT_EQ(Memo->PrintOptions(), TEdPrintOptions{poShowProgress});
    EXPECT_FALSE(Memo->Version().empty());
    EXPECT_EQ(Memo->CodeTemplates(), Memo->Source()->CodeTemplates());
    EXPECT_EQ(Memo->DisabledColor(), clGrayText);
    for (const char *name : {"PrintOptions", "Version", "CodeTemplates", "DisabledColor"})
        EXPECT_NE(GetPropInfo(Memo, name), nullptr) << name;
    Memo->SetPrintOptions({poWrapLines, poLineNumbers});
    Memo->SetDisabledColor(clMaroon);
    TStringStream out;
    WriteComponentAsText(&out, Memo);
    const std::string text = out.DataString();
    EXPECT_NE(text.find("PrintOptions = [poWrapLines, poLineNumbers]"), std::string::npos) << text;
    EXPECT_NE(text.find("DisabledColor = clMaroon"), std::string::npos);
    EXPECT_EQ(text.find("Version"), std::string::npos);
}

} // namespace

namespace {

// With an external source the source's settings and lines are the source's: the control's form
// does not carry them.
TEST_F(MemoTest, SourceSettingsStayOutOfTheFormWithAnExternalSource) {
    Memo->SetText("own line");
    Memo->SetReadOnly(true);
    const auto form = [&] {
        TStringStream out;
        WriteComponentAsText(&out, Memo);
        return out.DataString();
    };
    std::string text = form();
    EXPECT_NE(text.find("Lines.Strings"), std::string::npos) << text;
    EXPECT_NE(text.find("ReadOnly = True"), std::string::npos);
    TMemoSource external(nullptr);
    external.SetTextUtf8("shared line");
    external.SetReadOnly(true);
    Memo->SetMemoSource(&external);
    EXPECT_EQ(Memo->Lines()->Get(0), "shared line") << "read through the control";
    text = form();
    EXPECT_EQ(text.find("Lines.Strings"), std::string::npos) << text;
    EXPECT_EQ(text.find("ReadOnly"), std::string::npos) << text;
    EXPECT_EQ(text.find("StringsOptions"), std::string::npos);
    Memo->SetMemoSource(nullptr);
}

} // namespace
