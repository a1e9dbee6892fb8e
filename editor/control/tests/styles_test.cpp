// Text styles: the defaults, the colours they pass to the control, and painting by style bytes.
#include "memo_fixture.h"

#include "platform/graphics/colors.h"
#include "platform/ui/messages.h"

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

// In the fixed grid a run is drawn in its style's own font, forced into its cells and cut at the
// row: a large URL font changes the URL's cells, and nothing spills right of the run or onto the
// row below.
TEST_F(MemoTest, FixedGridRunsUseTheStyleFontClippedToTheirCells) {
    Memo->Font()->SetName("DejaVu Sans Mono");
    Memo->Font()->SetSize(10);
    Memo->Source()->SetHighlightUrls(true);
    Memo->SetText("see http://WWW.org\n");
    const int cw = Memo->CharWidth(), lh = Memo->LineHeight();
    auto inked = [&](const TSurface &S, int X0, int Y0, int X1, int Y1) {
        int n = 0;
        for (int y = Y0; y < Y1; ++y)
            for (int x = X0; x < X1; ++x)
                n += S.Pixel(x, y) != ColorToPixel(clWindow);
        return n;
    };
    auto shot = [&] {
        Memo->Invalidate();
        Display.ProcessMessages();
        return Display.Snapshot(Memo->Handle());
    };
    const int urlFrom = Memo->TextPosToPixel({4, 0}).x, urlTo = Memo->TextPosToPixel({18, 0}).x;
    const TSurface small = shot();
    TFont *url = Memo->TextStyles()->Items(12)->Font();
    url->SetName("DejaVu Serif");
    url->SetSize(30);
    ASSERT_EQ(Memo->CharWidth(), cw);
    ASSERT_EQ(Memo->LineHeight(), lh);
    const TSurface big = shot();
    int changed = 0;
    for (int y = 0; y < lh; ++y)
        for (int x = urlFrom; x < urlTo; ++x)
            changed += big.Pixel(x, y) != small.Pixel(x, y);
    EXPECT_GT(changed, 100) << "the URL keeps the memo's size";
    EXPECT_GT(inked(big, urlFrom, 0, urlTo, lh), 0);
    // "see " is in the memo font as before; the rest of the row and the next row stay blank.
    EXPECT_EQ(inked(big, 0, 0, urlFrom, lh), inked(small, 0, 0, urlFrom, lh));
    EXPECT_EQ(inked(big, urlTo, 0, urlTo + 4 * cw, 2 * lh), 0);
    EXPECT_EQ(inked(big, 0, lh, urlTo, 2 * lh), 0);
}

} // namespace
