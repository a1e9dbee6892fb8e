// The gutter: marker and bookmark glyphs drawn on their lines and hit by clicks, and the fold
// buttons that collapse and expand a block.
#include "memo_fixture.h"

#include "editor/model/line_store.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/surface.h"

namespace {

class GutterTest : public MemoTest {
  protected:
    void SetUp() override {
        MemoTest::SetUp();
        Memo->SetOptions({moDrawGutter, moLineNumbers, moColorSyntax});
        Memo->SetGutterBackColor(0xE0E0E0);
        Memo->SetText("first\nsecond\nthird\nfourth\nfifth");
    }
    TPoint Screen(int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(Memo->Handle(), {X, Y}); }
    // Whether a colour appears in the gutter on the row of a line.
    bool GutterRowHas(const TSurface &S, int Row, TColor C) {
        const int lh = Memo->LineHeight();
        for (int y = Row * lh; y < (Row + 1) * lh; ++y)
            for (int x = 0; x < Memo->EffectiveGutterWidth(); ++x)
                if (S.Pixel(x, y) == ColorToPixel(C))
                    return true;
        return false;
    }
};

TEST_F(GutterTest, DefaultGlyphsAndTheBookmarkEachStandsFor) {
    TEdGutterImages &g = *Memo->GutterImgs();
    ASSERT_EQ(g.Count(), 11);
    EXPECT_EQ(g.Items(0)->Name(), "BreakPoint");
    EXPECT_EQ(g.Items(0)->BookmarkIndex(), -1);
    EXPECT_EQ(g.Items(4)->Name(), "Bookmark3");
    EXPECT_EQ(Memo->BookmarkGlyph(3), 4);
    EXPECT_EQ(Memo->BookmarkGlyph(10), 1) << "the digit 0 bookmark";
    // A later glyph for the same bookmark wins.
    auto *extra = static_cast<TGutterImage *>(g.Add());
    extra->SetBookmarkIndex(3);
    EXPECT_EQ(Memo->BookmarkGlyph(3), 11);
    extra->SetBookmarkIndex(-1);
    EXPECT_EQ(Memo->BookmarkGlyph(3), 4);
}

TEST_F(GutterTest, GlyphsStandOnTheirLinesAndClicksNameThem) {
    Memo->Source()->GetLineItem(0)->Markers = 1; // marker 0: the break point
    Memo->Source()->SetCaretPos(0, 2);
    Memo->Source()->SetBookmark(2);
    Memo->Invalidate();
    Display.ProcessMessages();
    TSurface s = Display.Snapshot(Memo->Handle());
    SaveSurfaceToPng(TEST_BINARY_DIR "/memo_gutter_glyphs.png", s.View());
    EXPECT_TRUE(GutterRowHas(s, 0, clRed));
    EXPECT_FALSE(GutterRowHas(s, 1, clRed));
    EXPECT_TRUE(GutterRowHas(s, 2, 0x80FFFF)) << "the bookmark tab";
    EXPECT_FALSE(GutterRowHas(s, 1, 0x80FFFF));
    EXPECT_FALSE(GutterRowHas(s, 3, 0x80FFFF));

    std::vector<std::tuple<int, int, bool>> clicks;
    Memo->OnClickGutter = [&](TObject *, int Line, int Image, TShiftState Shift) {
        clicks.emplace_back(Line, Image, Shift.Contains(ssRight));
    };
    const int lh = Memo->LineHeight();
    Display.Click(Screen(3, lh / 2));                                // on the break point glyph
    Display.Click(Screen(Memo->EffectiveGutterWidth() - 4, lh / 2)); // beside it
    Display.Click(Screen(3, 2 * lh + lh / 2), 1);                    // right button on line 2
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0], std::make_tuple(0, 0, false));
    EXPECT_EQ(clicks[1], std::make_tuple(0, -1, false));
    EXPECT_EQ(std::get<0>(clicks[2]), 2);
    EXPECT_TRUE(std::get<2>(clicks[2]));
    EXPECT_EQ(Caret(), (TMemoPoint{0, 2})) << "gutter clicks leave the caret alone";
}

TEST_F(GutterTest, FoldButtonCollapsesAndExpandsItsBlock) {
    Memo->SetOptions(Memo->Options() << moHideInvisibleLines);
    TCustomMemoSource &src = *Memo->Source();
    src.SetLineHidden(2, false);
    src.SetLineHidden(3, false);
    src.SetRangeState(1, 1); // "second" heads lines 2 and 3, expanded
    const int left = Memo->TextLeft();
    EXPECT_EQ(left - Memo->OutlineWidth(), Memo->EffectiveGutterWidth() + Memo->LineNumbersWidth());
    EXPECT_EQ(Memo->RowCount(), 5);
    const int lh = Memo->LineHeight();
    const int bx = left - lh / 2;
    EXPECT_EQ(Memo->FoldButtonAt(bx, lh + lh / 2), 1);
    EXPECT_EQ(Memo->FoldButtonAt(bx, lh / 2), -1) << "no block starts on line 0";
    EXPECT_EQ(Memo->FoldButtonAt(left + 2, lh + lh / 2), -1);

    std::vector<std::pair<int, bool>> events;
    Memo->OnCollapseStateChanged = [&](TObject *, int Line, bool Collapsed) { events.emplace_back(Line, Collapsed); };
    Display.Click(Screen(bx, lh + lh / 2));
    EXPECT_EQ(src.GetRangeState(1), 0);
    EXPECT_EQ(Memo->RowCount(), 3);
    int rowStart = 0;
    EXPECT_EQ(Memo->RowToLine(2, rowStart), 4) << "fifth follows second";
    Display.ProcessMessages();
    TSurface s = Display.Snapshot(Memo->Handle());
    SaveSurfaceToPng(TEST_BINARY_DIR "/memo_gutter.png", s.View());

    // A handler can refuse.
    Memo->OnCollapseStateChanging = [](TObject *, int, bool, bool &Handled) { Handled = false; };
    Display.Click(Screen(bx, lh + lh / 2));
    EXPECT_EQ(src.GetRangeState(1), 0);
    Memo->OnCollapseStateChanging = nullptr;
    Display.Click(Screen(bx, lh + lh / 2));
    EXPECT_EQ(src.GetRangeState(1), 1);
    EXPECT_EQ(Memo->RowCount(), 5);
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}}));
}

} // namespace

namespace {

TEST_F(GutterTest, GradientBehindTheGutterKeepsItsEdgeLinesAndFollowsTheWidth) {
    Memo->SetOptions({moDrawGutter});
    Memo->SetGutterLineColor(clGreen);
    TGutterBackground &bg = *Memo->GutterBackground();
    bg.SetGradientBeginColor(clRed);
    bg.SetGradientEndColor(clBlue);
    bg.SetBkgndOption(boVertGradient);
    auto shot = [&] {
        Memo->Invalidate();
        Display.ProcessMessages();
        return Display.Snapshot(Memo->Handle());
    };
    TSurface s = shot();
    const int gw = Memo->EffectiveGutterWidth(), h = Memo->ClientHeight();
    const TColorRef top = PixelToRGB(s.Pixel(4, 1)), bottom = PixelToRGB(s.Pixel(4, h * 3 / 4));
    EXPECT_GT(GetRValue(top), GetBValue(top)) << "red at the top";
    EXPECT_GT(GetBValue(bottom), GetRValue(bottom)) << "blue at the bottom";
    EXPECT_EQ(s.Pixel(gw - 1, h / 2), ColorToPixel(clGreen));
    EXPECT_EQ(s.Pixel(gw + 4, h / 2), ColorToPixel(clWindow)) << "the text area keeps its colour";

    Memo->SetGutterWidth(60);
    Memo->SetGutterLineColor(clMaroon);
    s = shot();
    EXPECT_EQ(s.Pixel(59, h / 2), ColorToPixel(clMaroon));
    EXPECT_NE(s.Pixel(40, h / 2), ColorToPixel(clWindow)) << "the picture grew with the gutter";
}

TEST_F(GutterTest, CentredPictureIsFramedWithTheGutterBrush) {
    Memo->SetOptions({moDrawGutter});
    TBitmap pic;
    pic.SetSize(8, 8);
    pic.Canvas()->Brush()->SetColor(clRed);
    pic.Canvas()->FillRect({0, 0, 8, 8});
    TGutterBackground &bg = *Memo->GutterBackground();
    bg.SetBackground(&pic);
    bg.SetBkgndOption(boCenter);
    Memo->GutterBrush()->SetColor(clYellow);
    Memo->Invalidate();
    Display.ProcessMessages();
    const TSurface s = Display.Snapshot(Memo->Handle());
    const int h = Memo->ClientHeight();
    const int cx = (Memo->EffectiveGutterWidth() - 8) / 2, cy = (h + 1 - 8) / 2;
    EXPECT_EQ(s.Pixel(cx + 4, cy + 4), ColorToPixel(clRed)) << "the picture in the middle";
    EXPECT_EQ(s.Pixel(2, 2), ColorToPixel(clYellow)) << "the brush around it";
    EXPECT_EQ(s.Pixel(2, h * 3 / 4), ColorToPixel(clYellow));
}

} // namespace

namespace {

TEST_F(GutterTest, LineNumbersTakeTheirColoursAndPlace) {
    Memo->SetLineNumColor(clRed);
    Memo->SetLineNumBackColor(clYellow);
    auto shot = [&] {
        Memo->Invalidate();
        Display.ProcessMessages();
        return Display.Snapshot(Memo->Handle());
    };
    auto inkIn = [&](const TSurface &S, int X0, int X1, TColor C) {
        for (int y = 0; y < Memo->LineHeight(); ++y)
            for (int x = X0; x < X1; ++x)
                if (S.Pixel(x, y) == ColorToPixel(C))
                    return true;
        return false;
    };
    const int gw = Memo->EffectiveGutterWidth(), nw = Memo->LineNumbersWidth(), cw = Memo->CharWidth();
    TSurface s = shot();
    // Beside the gutter: the column in its own colour, the number in red at its right end.
    EXPECT_EQ(s.Pixel(gw + 1, 1), ColorToPixel(clYellow));
    EXPECT_TRUE(inkIn(s, gw, gw + nw, clRed));
    EXPECT_FALSE(inkIn(s, gw, gw + cw, clRed)) << "right-justified: the first digit cell is blank";

    // On the gutter, left-justified after the indent.
    Memo->SetOptions(Memo->Options() << moLineNumbersOnGutter);
    Memo->SetGutterWidth(60);
    Memo->SetLineNumAlign(taLeftJustify);
    Memo->SetGutterLineIndent(20);
    s = shot();
    EXPECT_FALSE(inkIn(s, 0, 20, clRed));
    EXPECT_TRUE(inkIn(s, 20, 20 + cw, clRed));
    EXPECT_FALSE(inkIn(s, 0, 60, clYellow)) << "the gutter keeps its own fill";
}

} // namespace

namespace {

TEST_F(GutterTest, LineBookmarksMarkTheirCharacter) {
    Memo->SetOptions(Memo->Options() << moDrawLineBookmarks);
    Memo->SetLineBookmarkColor(clLime);
    Memo->Source()->SetCaretPos(3, 1);
    Memo->Source()->SetBookmark(4);
    Memo->Source()->SetCaretPos(0, 4); // the caret would cover the mark
    Memo->Invalidate();
    Display.ProcessMessages();
    TSurface s = Display.Snapshot(Memo->Handle());
    const TPoint p = Memo->TextPosToPixel({3, 1});
    const int h = Memo->LineHeight();
    EXPECT_EQ(s.Pixel(p.x, p.y + h - 2), ColorToPixel(clLime)) << "the triangle under the character";
    EXPECT_NE(s.Pixel(p.x, p.y + 1), ColorToPixel(clLime));
    const TPoint other = Memo->TextPosToPixel({3, 2});
    EXPECT_NE(s.Pixel(other.x, other.y + h - 2), ColorToPixel(clLime)) << "no mark on other lines";
}

} // namespace

namespace {

TEST_F(GutterTest, GutterAndLineNumberEventsDrawInstead) {
    Memo->GutterBrush()->SetColor(clSilver);
    std::vector<TDrawState> states;
    bool own = true;
    Memo->OnDrawGutter = [&](TObject *, TCanvas *C, const TRect &R, TDrawState State, bool &OwnerDraw) {
        states.push_back(State);
        if (State == dsBeforePaint && own) {
            C->Brush()->SetColor(clAqua);
            C->FillRect(R);
            OwnerDraw = true;
        }
    };
    // Numbers in brackets, and room for four digits.
    Memo->OnGetLineNumber = [](TObject *, AnsiString &S, int &MaxLen) {
        if (S.empty())
            MaxLen = 4;
        else
            S = "[" + S.substr(S.find_first_not_of(' ')) + "]";
    };
    const auto shot = [&] {
        Memo->Invalidate();
        Display.ProcessMessages();
        return Display.Snapshot(Memo->Handle());
    };
    TSurface s = shot();
    Display.SaveSnapshot(Memo->Handle(), TEST_BINARY_DIR "/memo_gutter_events.png");
    EXPECT_EQ(s.Pixel(4, 4), ColorToPixel(clAqua)) << "the handler's fill, not the brush";
    EXPECT_FALSE(GutterRowHas(s, 0, clSilver));
    EXPECT_EQ(states.front(), dsBeforePaint);
    EXPECT_EQ(states.back(), dsAfterPaint);
    EXPECT_EQ(Memo->LineNumbersWidth(), 5 * Memo->CharWidth()) << "four digits and a blank";
    // Left to itself the control fills the gutter with its brush.
    own = false;
    s = shot();
    EXPECT_EQ(s.Pixel(4, 4), ColorToPixel(clSilver));
}

} // namespace
