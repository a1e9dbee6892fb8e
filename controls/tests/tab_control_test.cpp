#include "controls/sx_tab_control.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/text_form.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/stdctrls/image_list.h"

namespace {

TEST(TabRegionCacheTest, KeepsTheMostRecentRegionsUpToItsCapacity) {
    TSxTabRegionCache cache;
    EXPECT_EQ(cache.Capacity(), 1);
    const TRect a{0, 0, 10, 10}, b{10, 0, 20, 10}, c{20, 0, 30, 10};
    cache.TouchOrAdd(a, TRegion(a));
    cache.TouchOrAdd(b, TRegion(b));
    EXPECT_EQ(cache.FindRegion(a), nullptr) << "capacity 1 keeps only the latest";
    ASSERT_NE(cache.FindRegion(b), nullptr);
    EXPECT_EQ(cache.FindRegion(b)->BoundingBox(), b);

    cache.SetCapacity(2);
    cache.TouchOrAdd(a, TRegion(a));
    cache.TouchOrAdd(b, TRegion{}); // touched: b keeps its own region and comes first
    cache.TouchOrAdd(c, TRegion(c));
    EXPECT_EQ(cache.FindRegion(a), nullptr) << "the least recently used went";
    ASSERT_NE(cache.FindRegion(b), nullptr);
    EXPECT_EQ(cache.FindRegion(b)->BoundingBox(), b);
    EXPECT_NE(cache.FindRegion(c), nullptr);

    cache.SetCapacity(-1);
    for (int i = 0; i < 50; ++i)
        cache.TouchOrAdd({i, 0, i + 5, 5}, TRegion(TRect{i, 0, i + 5, 5}));
    EXPECT_EQ(cache.Count(), 52) << "-1 keeps every region";
    cache.SetCapacity(3);
    EXPECT_EQ(cache.Count(), 3) << "a smaller capacity frees from the end";
    EXPECT_NE(cache.FindRegion({49, 0, 54, 5}), nullptr);

    for (int bad : {0, -2})
        try {
            cache.SetCapacity(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(AnsiString(e.Message()), "Capacity must be -1 (to cache all regions) or > 0");
        }
    EXPECT_EQ(cache.Capacity(), 3);
}

TEST(TabDataListTest, AssignCopiesEveryTabDeeplyAndATabCopiesWhatItShows) {
    TSxTabDataList a, b;
    TSxTabData *t = a.Add();
    t->Caption = "One";
    t->Color = clRed;
    t->DisabledIndex = 2;
    t->Enabled = false;
    t->Hint = "first";
    t->ImageIndex = 1;
    t->Visible = false;
    t->Rect = {1, 2, 3, 4};
    t->Row = 1;
    a.Add()->Caption = "Two";
    b.Add()->Caption = "old";
    b.Assign(&a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_NE(b.Items(0), a.Items(0)) << "a copy, not a shared tab";
    EXPECT_EQ(b.Items(0)->Caption, "One");
    EXPECT_EQ(b.Items(0)->Hint, "first");
    EXPECT_EQ(b.Items(0)->DisabledIndex, 2);
    EXPECT_FALSE(b.Items(0)->Enabled);
    EXPECT_FALSE(b.Items(0)->Visible);
    EXPECT_EQ(b.Items(1)->Caption, "Two");
    TSxTabData lone;
    lone.Assign(t);
    EXPECT_EQ(lone.Color, clRed);
    EXPECT_EQ(lone.ImageIndex, 1);
    EXPECT_EQ(lone.Rect, (TRect{})) << "where the layout put a tab is not copied";
    EXPECT_EQ(lone.Row, 0);
    b.SetItems(0, std::make_unique<TSxTabData>());
    EXPECT_EQ(b.Items(0)->Caption, "");
}

class TabControlTest : public StyledFormTest {
  protected:
    TSxTabControl *Tabs(std::initializer_list<const char *> Captions, int Width = 380) {
        auto *tc = Make<TSxTabControl>();
        tc->SetBounds(10, 10, Width, 120);
        for (const char *caption : Captions)
            tc->Tabs()->Add()->Caption = caption;
        tc->RequestLayout();
        Display.ProcessMessages();
        return tc;
    }
    void Click(TSxCustomTabControl *Tc, int Index) {
        const TRect r = Tc->TabRect(Index);
        ASSERT_GT(r.Width(), 0) << "tab " << Index << " is in view";
        Display.Click(Tc->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
    }
    bool Shows(TSxCustomTabControl *Tc, const TRect &R, TColor Color) {
        Display.ProcessMessages();
        const TSurface s = Display.Snapshot(Tc->Handle());
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                if (PixelToRGB(s.Pixel(x, y)) == ColorToRGB(Color))
                    return true;
        return false;
    }
};

TEST_F(TabControlTest, SelectionByClickAsksWithTheNewIndexAndTellsOfTheClick) {
    TSxTabControl *tc = Tabs({"One", "Two", "Three"});
    EXPECT_EQ(tc->TabIndex(), -1) << "no tab is chosen by the layout itself";
    std::vector<int> asked;
    bool allow = true;
    int changes = 0, clicks = 0;
    tc->OnChanging = [&](TObject *, int NewIndex, bool &AllowChange) {
        asked.push_back(NewIndex);
        AllowChange = allow;
    };
    tc->OnChange = [&](TObject *) { ++changes; };
    tc->OnTabClick = [&](TObject *) { ++clicks; };
    Click(tc, 1);
    EXPECT_EQ(tc->TabIndex(), 1);
    EXPECT_EQ(asked, std::vector<int>{1});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 1);
    allow = false;
    Click(tc, 2);
    EXPECT_EQ(tc->TabIndex(), 1) << "refused";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 1) << "no click on a tab that did not become current";
    // Out of range indexes never raise: they clear the selection.
    tc->SetTabIndex(7);
    EXPECT_EQ(tc->TabIndex(), -1);
}

TEST_F(TabControlTest, HiddenTabsTakeNoPlaceAndAHiddenCurrentTabHandsOn) {
    const struct Case {
        int Current;
        int Expected; // after the current tab is hidden
    } cases[] = {{1, 2}, {3, 2}, {0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.Current);
        TSxTabControl *tc = Tabs({"One", "Two", "Three", "Four"});
        tc->SetTabIndex(c.Current);
        tc->Tabs()->Items(c.Current)->Visible = false;
        tc->RequestLayout();
        EXPECT_EQ(tc->TabIndex(), c.Expected);
        delete tc;
    }
    // A hidden first tab: the point over the first shown tab is the second tab of the list.
    TSxTabControl *tc = Tabs({"One", "Two", "Three"});
    tc->Tabs()->Items(0)->Visible = false;
    tc->RequestLayout();
    const TRect first = tc->TabRect(0);
    EXPECT_EQ(tc->TabAtPos((first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2), 1);
    EXPECT_EQ(tc->TabAtPos(first.Left + 2, tc->Height() - 5), -1) << "the card is no tab";
}

TEST_F(TabControlTest, SizesFollowCutCornerImagePositionAndMargin) {
    TSxTabControl *tc = Tabs({"Tab", "Tab"});
    tc->SetTabStyle(tsCutCorner);
    const int plain = tc->TabRect(0).Width();
    tc->SetCutCornerSize(10);
    EXPECT_EQ(tc->TabRect(0).Width(), plain + 2 * 4) << "two corners of 4 more pixels";
    tc->SetCutCornerSize(-3);
    EXPECT_EQ(tc->CutCornerSize(), 10) << "negative values are ignored";

    auto *images = new TImageList(Form);
    TBitmap strip;
    strip.SetSize(32, 16);
    strip.Canvas()->Brush()->SetColor(clRed);
    strip.Canvas()->FillRect({0, 0, 16, 16});
    strip.Canvas()->Brush()->SetColor(clBlue);
    strip.Canvas()->FillRect({16, 0, 32, 16});
    images->Add(&strip, nullptr);
    tc->SetImages(images);
    tc->Tabs()->Items(0)->ImageIndex = 0;
    tc->SetTabStyle(tsRoundCorners);
    const int depthBeside = tc->FixedDimension(), widthBeside = tc->TabRect(0).Width();
    tc->SetImagePosition(ipTop);
    EXPECT_GT(tc->FixedDimension(), depthBeside) << "an image above the caption deepens the row";
    EXPECT_LT(tc->TabRect(0).Width(), widthBeside);
    tc->SetImagePosition(ipLeft);
    tc->SetImageMargin(12);
    EXPECT_EQ(tc->TabRect(0).Width(), widthBeside + 10);
    EXPECT_TRUE(Shows(tc, tc->TabRect(0), clRed));
    EXPECT_FALSE(Shows(tc, tc->TabRect(1), clRed)) << "a tab without an image";
    // A disabled tab shows its own picture when it has one.
    tc->Tabs()->Items(0)->Enabled = false;
    tc->Tabs()->Items(0)->DisabledIndex = 1;
    tc->RequestLayout();
    EXPECT_TRUE(Shows(tc, tc->TabRect(0), clBlue));
    EXPECT_FALSE(Shows(tc, tc->TabRect(0), clRed));
    Display.SaveSnapshot(tc->Handle(), TEST_BINARY_DIR "/tab_control_images.png");
}

TEST_F(TabControlTest, ABackImageLiesUnderTheCaptionAndAddsNoRoom) {
    TSxTabControl *tc = Tabs({"Wide caption", "B"});
    tc->SetTabIndex(0);
    tc->SetUseGradients(false);
    tc->TextColors()->SetSelected(clBlue);
    const int plain = tc->TabRect(0).Width();
    // Smaller than the caption both ways, so that it takes no room of its own.
    auto *images = new TImageList(Form);
    images->SetWidth(10);
    images->SetHeight(10);
    TBitmap red(10, 10, pfDevice);
    FillRect(red.Canvas(), {0, 0, 10, 10}, clRed);
    images->Add(&red, nullptr);
    tc->SetImages(images);
    tc->Tabs()->Items(0)->ImageIndex = 0;
    tc->SetImagePosition(ipLeft);
    EXPECT_GT(tc->TabRect(0).Width(), plain);
    tc->SetImagePosition(ipBack);
    EXPECT_EQ(tc->TabRect(0).Width(), plain) << "the image shares the caption's room";
    // The red image and the blue caption overlap, the image centred under the caption.
    Display.ProcessMessages();
    const TSurface shot = Display.Snapshot(tc->Handle());
    const TRect tab = tc->TabRect(0);
    TRect redBox{10000, 10000, -1, -1}, blueBox{10000, 10000, -1, -1};
    for (int y = tab.Top; y < tab.Bottom; ++y)
        for (int x = tab.Left; x < tab.Right; ++x) {
            const TColorRef p = PixelToRGB(shot.Pixel(x, y));
            TRect *box = p == ColorToRGB(clRed) ? &redBox : p == ColorToRGB(clBlue) ? &blueBox : nullptr;
            if (box)
                *box = {std::min(int(box->Left), x), std::min(int(box->Top), y), std::max(int(box->Right), x + 1),
                        std::max(int(box->Bottom), y + 1)};
        }
    ASSERT_GE(redBox.Right, 0);
    ASSERT_GE(blueBox.Right, 0);
    EXPECT_GT(redBox.Left, blueBox.Left);
    EXPECT_LT(redBox.Right, blueBox.Right);
    EXPECT_NEAR((redBox.Left + redBox.Right) / 2, (blueBox.Left + blueBox.Right) / 2, 2);
}

TEST_F(TabControlTest, PaintEventsAndTextColourReplaceTheirPartOfThePicture) {
    TSxTabControl *tc = Tabs({"One", "Two"});
    tc->SetTabIndex(0);
    std::vector<int> tabs, rows;
    tc->OnPaintBackground = [&](TObject *, TCanvas *C, const TRect &R, bool &Handled) {
        C->Brush()->SetColor(clFuchsia);
        C->FillRect(R);
        Handled = true;
    };
    tc->OnPaintTabBackground = [&](TObject *, TCanvas *C, int Index, const TRect &R, bool &Handled) {
        tabs.push_back(Index);
        if (Index == 1) {
            C->Brush()->SetColor(clLime);
            C->FillRect(R);
            Handled = true;
        }
    };
    tc->OnPaintCardBackground = [&](TObject *, TCanvas *C, int Row, const TRect &R, bool &Handled) {
        rows.push_back(Row);
        C->Brush()->SetColor(clAqua);
        C->FillRect(R);
        Handled = true;
    };
    tc->OnGetTextColor = [&](TObject *, int Index, TSxTextStyle Style, TColor &Color, bool &Handled) {
        if (Index == 0 && Style == tsSelected) {
            Color = clRed;
            Handled = true;
        }
    };
    tc->Invalidate();
    Display.ProcessMessages();
    EXPECT_EQ(PixelOf(tc, tc->Width() - 3, 2), ColorToRGB(clFuchsia)) << "around the tabs";
    EXPECT_TRUE(Shows(tc, tc->TabRect(1), clLime));
    const TRect current = tc->TabRect(0);
    EXPECT_NE(PixelOf(tc, current.Left + 4, current.Bottom - 3), ColorToRGB(clLime)) << "the tabs overlap at the slant";
    EXPECT_EQ(PixelOf(tc, tc->Width() / 2, tc->Height() / 2), ColorToRGB(clAqua)) << "the card";
    EXPECT_TRUE(Shows(tc, tc->TabRect(0), clRed)) << "the current caption in the asked colour";
    EXPECT_FALSE(Shows(tc, tc->TabRect(1), clRed));
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), 0), tabs.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), 0), rows.end());
}

TEST_F(TabControlTest, OutlineBackgroundAndCardOptions) {
    TSxTabControl *tc = Tabs({"One", "Two"});
    tc->SetTabIndex(0);
    tc->SetUseGradients(false);
    const TRect card = tc->DisplayRect();
    // The outline colour is FlatColor; the card frame runs one pixel outside the display area.
    tc->SetFlatColor(clRed);
    EXPECT_EQ(PixelOf(tc, card.Left - 1, (card.Top + card.Bottom) / 2), ColorToRGB(clRed));
    // The area around the tabs follows the parent until a colour of its own is given.
    EXPECT_TRUE(tc->ParentBackgroundColor());
    tc->SetBackgroundColor(clYellow);
    EXPECT_FALSE(tc->ParentBackgroundColor());
    EXPECT_EQ(PixelOf(tc, tc->Width() - 3, 2), ColorToRGB(clYellow));
    tc->SetParentBackgroundColor(true);
    EXPECT_EQ(tc->BackgroundColor(), Form->Color());
    EXPECT_EQ(PixelOf(tc, tc->Width() - 3, 2), ColorToRGB(Form->Color()));
    // Transparent: the parent shows through, whatever the background colour.
    Form->SetColor(clAqua);
    tc->SetBackgroundColor(clYellow);
    tc->SetTransparent(true);
    EXPECT_EQ(PixelOf(tc, tc->Width() - 3, 2), ColorToRGB(clAqua));
    tc->SetTransparent(false);
    EXPECT_EQ(PixelOf(tc, tc->Width() - 3, 2), ColorToRGB(clYellow));
    // Without the card the whole control is the strip and children get no room.
    tc->SetLayoutOption(false);
    EXPECT_EQ(tc->DisplayRect(), (TRect{-2, -2, -1, -1}));
    EXPECT_NE(PixelOf(tc, card.Left - 1, (card.Top + card.Bottom) / 2), ColorToRGB(clRed)) << "no card frame";
}

TEST_F(TabControlTest, AWiderControlDrawsItsCardFrameAtTheNewEdgeOnly) {
    TSxTabControl *tc = Tabs({"One", "Two"}, 200);
    tc->SetUseGradients(false);
    tc->SetFlatColor(clRed);
    Display.ProcessMessages();
    const TRect before = tc->DisplayRect();
    const int midY = (before.Top + before.Bottom) / 2;
    ASSERT_EQ(PixelOf(tc, before.Right, midY), ColorToRGB(clRed));
    tc->SetWidth(260);
    Display.ProcessMessages();
    const TRect after = tc->DisplayRect();
    EXPECT_EQ(after.Right, before.Right + 60);
    EXPECT_NE(PixelOf(tc, before.Right, midY), ColorToRGB(clRed)) << "the old frame is gone";
    EXPECT_EQ(PixelOf(tc, after.Right, midY), ColorToRGB(clRed));
}

TEST_F(TabControlTest, AFormNamesTheTabControlsPropertiesAndReadsThemBack) {
    const char *text = R"(object TabsForm: TTestForm
  object Tabs: TSxTabControl
    CutCornerSize = 9
    TabStyle = tsCutCorner
    TextAlignment = haLeft
    TextAlignmentVertical = vaBottom
    ImagePosition = ipRight
    ImageAlignment = haRight
    ImageAlignmentVertical = vaTop
    ImageMargin = 4
    ShowFocusRect = False
    Transparent = True
    BackgroundColor = clRed
    FlatColor = clNavy
    FlatColorAdjustment = 20
  end
end
)";
    TTestForm form(nullptr);
    ReadComponentText(&form, text, "tabs.form");
    auto *tc = dynamic_cast<TSxTabControl *>(form.FindComponent("Tabs"));
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->CutCornerSize(), 9);
    EXPECT_EQ(tc->TextAlignment(), haLeft);
    EXPECT_EQ(tc->TextAlignmentVertical(), vaBottom);
    EXPECT_EQ(tc->ImagePosition(), ipRight);
    EXPECT_EQ(tc->ImageAlignment(), haRight);
    EXPECT_EQ(tc->ImageAlignmentVertical(), vaTop);
    EXPECT_EQ(tc->ImageMargin(), 4);
    EXPECT_FALSE(tc->ShowFocusRect());
    EXPECT_TRUE(tc->Transparent());
    EXPECT_EQ(tc->BackgroundColor(), clRed);
    EXPECT_FALSE(tc->ParentBackgroundColor()) << "a stored background colour is the control's own";
    EXPECT_EQ(tc->OutlineColor(), ShiftColorLightness(clNavy, 20));
    const AnsiString written = WriteComponentText(&form);
    for (const char *line : {"CutCornerSize = 9", "ImagePosition = ipRight", "BackgroundColor = clRed",
                             "ShowFocusRect = False", "FlatColorAdjustment = 20"})
        EXPECT_NE(written.find(line), AnsiString::npos) << line;
    EXPECT_EQ(written.find("TabIndex"), AnsiString::npos) << "the default is not written";
}

TEST_F(TabControlTest, ScrollerAndCloseButtonAreChildrenOfTheStripThatAFormNeverStores) {
    TTestForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto *tc = new TSxTabControl(&form);
    tc->SetName("Strip");
    tc->SetParent(&form);
    tc->SetBounds(0, 0, 200, 100);
    for (int i = 0; i < 10; ++i)
        tc->Tabs()->Add()->Caption = "Tab " + std::to_string(i);
    tc->SetShowCloseButton(true);
    tc->SetTabIndex(0);
    form.Show();
    Display.ProcessMessages();
    ASSERT_NE(tc->Scroller(), nullptr);
    ASSERT_NE(tc->CloseButton(), nullptr);
    EXPECT_EQ(tc->Scroller()->BoundsRect(), tc->ScrollerRect());
    EXPECT_EQ(tc->CloseButton()->BoundsRect(), tc->CloseButtonRect());
    EXPECT_EQ(tc->Scroller()->Orientation(), 0);
    tc->SetFlatColor(clRed);
    Display.ProcessMessages();
    EXPECT_EQ(tc->CloseButton()->FrameColor(), tc->OutlineColor()) << "the buttons take the outline colour";
    EXPECT_EQ(tc->Scroller()->FrameColor(), tc->OutlineColor());
    // Its second half scrolls forward.
    const TRect forward = tc->Scroller()->HalfRect(1);
    Display.Click(tc->Scroller()->ClientToScreen({(forward.Left + forward.Right) / 2, forward.Top + 3}));
    EXPECT_EQ(tc->FirstShownTab(), 1);
    tc->SetTabOrientation(toLeft);
    Display.ProcessMessages();
    EXPECT_EQ(tc->Scroller()->Orientation(), 1);
    const AnsiString written = WriteComponentText(&form);
    int objects = 0;
    for (size_t at = written.find("object "); at != AnsiString::npos; at = written.find("object ", at + 1))
        ++objects;
    EXPECT_EQ(objects, 2) << "the form and the strip, nothing of the strip's own:\n" << written;
    tc->SetShowCloseButton(false);
    EXPECT_FALSE(tc->CloseButton()->Visible());
}

TEST_F(TabControlTest, CaptionsAndImagesKeepToTheirAlignment) {
    TSxTabControl *tc = Tabs({"Ab", "Cd"});
    tc->SetTabIndex(0);
    tc->SetTabWidth(120); // room to move the caption in
    tc->SetUseGradients(false);
    tc->TextColors()->SetSelected(clRed);
    // The leftmost red pixel of the current tab's caption.
    auto captionLeft = [&] {
        Display.ProcessMessages();
        const TSurface s = Display.Snapshot(tc->Handle());
        const TRect r = tc->TabRect(0);
        for (int x = r.Left; x < r.Right; ++x)
            for (int y = r.Top; y < r.Bottom; ++y)
                if (PixelToRGB(s.Pixel(x, y)) == ColorToRGB(clRed))
                    return x - r.Left;
        return -1;
    };
    const int centred = captionLeft();
    tc->SetTextAlignment(haLeft);
    const int left = captionLeft();
    tc->SetTextAlignment(haRight);
    const int right = captionLeft();
    ASSERT_GE(left, 0);
    EXPECT_LT(left, centred);
    EXPECT_GT(right, centred);
}

// With the text style the hot tab shows its caption in the hot colour and no bar; with the tab
// style a bar along its outer edge and the caption as it was.
TEST_F(TabControlTest, TheHotTrackStyleChoosesBetweenABarAndAColouredCaption) {
    TSxTabControl *tc = Tabs({"One", "Two", "Three"});
    tc->SetTabIndex(0);
    tc->SetHotTrackColorType(htctActual);
    tc->SetHotTrackColor(clRed);
    const TRect r = tc->TabRect(2);
    const TRect below{r.Left + 2, r.Top + 5, r.Right - 2, r.Bottom - 2}; // clear of the bar
    for (TSxHotTrackStyle style : {htsText, htsTab}) {
        SCOPED_TRACE(int(style));
        tc->SetHotTrackStyle(style);
        Display.MouseMove(tc->ClientToScreen({(r.Left + r.Right) / 2, r.Bottom - 4}));
        ASSERT_EQ(tc->HotTab(), 2);
        EXPECT_EQ(Shows(tc, below, clRed), style == htsText) << "the caption";
        EXPECT_EQ(Shows(tc, {r.Left + 4, r.Top, r.Right - 4, r.Top + 3}, clRed), style == htsTab) << "the bar";
        if (style == htsText)
            Display.SaveSnapshot(tc->Handle(), TEST_BINARY_DIR "/tab_control_hot_text.png");
        Display.MouseMove(tc->ClientToScreen({150, 100}));
        EXPECT_EQ(tc->HotTab(), -1);
        EXPECT_FALSE(Shows(tc, r, clRed)) << "cold again";
    }
}

// The region cache only saves work: whatever it keeps, the tabs look the same.
TEST_F(TabControlTest, TheRegionCacheKeepsAsManyOutlinesAsAskedAndThePictureStays) {
    TSxTabControl *tc = Tabs({"One", "Two", "Three", "Four"});
    tc->SetTabIndex(1);
    auto picture = [&] {
        tc->Invalidate();
        Display.ProcessMessages();
        const TSurface s = Display.Snapshot(tc->Handle());
        std::vector<TColorRef> out;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                out.push_back(PixelToRGB(s.Pixel(x, y)));
        return out;
    };
    const auto withOne = picture();
    EXPECT_EQ(tc->RegionCache().Count(), 1);
    tc->SetRegionCacheCapacity(-1);
    const auto withAll = picture();
    EXPECT_GE(tc->RegionCache().Count(), 4) << "one outline per tab at least";
    EXPECT_EQ(withAll, withOne);
    tc->SetRegionCacheCapacity(2);
    EXPECT_EQ(tc->RegionCache().Count(), 2);
    EXPECT_EQ(picture(), withOne);
    tc->SetRegionCacheCapacity(0);
    EXPECT_EQ(tc->RegionCacheCapacity(), 2) << "the control passes on only -1 or a positive number";
}

// The bare tab control leaves closing and moving a tab to its descendants: it asks, and keeps its tabs.
TEST_F(TabControlTest, CloseAndDragAskButTheBareControlKeepsItsTabs) {
    TSxTabControl *tc = Tabs({"One", "Two", "Three"});
    tc->SetTabIndex(0);
    tc->SetShowCloseButton(true);
    tc->SetAllowTabDragging(true);
    Display.ProcessMessages();
    int asked = 0;
    tc->OnClose = [&](TObject *, bool &AllowClose) {
        ++asked;
        AllowClose = true;
    };
    ASSERT_NE(tc->CloseButton(), nullptr);
    Display.ClickControl(tc->CloseButton());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tc->Tabs()->Count(), 3);
    const TRect from = tc->TabRect(0), to = tc->TabRect(2);
    Display.Drag(tc->ClientToScreen({(from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2}),
                 tc->ClientToScreen({(to.Left + to.Right) / 2, (to.Top + to.Bottom) / 2}));
    EXPECT_EQ(tc->Tabs()->Items(0)->Caption, "One");
    EXPECT_EQ(tc->Tabs()->Items(2)->Caption, "Three");
}

} // namespace
