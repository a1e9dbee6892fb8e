// Buttons: default and cancel keys, the active (default) look following the focus, clicks that need
// the release inside, button groups; check boxes, radio buttons and their glyphs; bitmap buttons.
#include "controls/sx_buttons.h"
#include "controls/sx_edits.h"
#include "controls/sx_panels.h"
#include "controls/sx_toolbar.h"
#include "form_fixture.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/core/text_form.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/image_list.h"

namespace {

class ButtonsTest : public StyledFormTest {
  protected:
    TSxButton *Button(const char *Caption, int Left, int Top, int *Clicks) {
        auto *b = Make<TSxButton>();
        b->SetCaption(Caption);
        b->SetBounds(Left, Top, 75, 25);
        b->OnClick = [Clicks](TObject *) { ++*Clicks; };
        return b;
    }
};

TEST_F(ButtonsTest, EnterReachesTheActiveButtonAndEscapeTheCancelButton) {
    int ok = 0, cancel = 0, other = 0;
    auto *okButton = Button("OK", 10, 10, &ok);
    okButton->SetDefault(true);
    okButton->SetModalResult(mrOk);
    auto *cancelButton = Button("Cancel", 100, 10, &cancel);
    cancelButton->SetCancel(true);
    auto *otherButton = Button("Other", 190, 10, &other);
    auto *edit = Make<TSxEdit>();
    edit->SetBounds(10, 60, 100, 21);
    edit->SetFocus();
    Display.ProcessMessages();
    EXPECT_TRUE(okButton->Active());
    Display.PressKey(VK_RETURN);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    Display.PressKey(VK_ESCAPE);
    EXPECT_EQ(cancel, 1);
    Display.PressKey(VK_RETURN, TShiftState{ssCtrl});
    EXPECT_EQ(ok, 1) << "not with Ctrl held";
    // A focused button is the active one: Enter clicks it, not the default button.
    otherButton->SetFocus();
    Display.ProcessMessages();
    EXPECT_FALSE(okButton->Active());
    EXPECT_TRUE(otherButton->Active());
    Display.PressKey(VK_RETURN);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(ok, 1);
    // The active button wears the window-frame ring.
    EXPECT_EQ(PixelOf(otherButton, 0, 12), ColorToRGB(clWindowFrame));
    EXPECT_NE(PixelOf(okButton, 0, 12), ColorToRGB(clWindowFrame));
}

TEST_F(ButtonsTest, AClickNeedsTheReleaseInside) {
    int clicks = 0;
    auto *b = Button("Press", 50, 50, &clicks);
    const TPoint inside = Display.CenterOf(b), outside = {inside.x + 200, inside.y};
    Display.MouseDown(inside);
    EXPECT_TRUE(b->ShownDown());
    Display.MouseMove(outside);
    EXPECT_FALSE(b->ShownDown());
    Display.MouseUp(outside);
    EXPECT_EQ(clicks, 0);
    Display.MouseDown(inside);
    Display.MouseMove(outside);
    Display.MouseMove(inside);
    EXPECT_TRUE(b->ShownDown());
    Display.MouseUp(inside);
    EXPECT_EQ(clicks, 1);
    // Space: down while held, the click on its release.
    b->SetFocus();
    Display.ProcessMessages();
    Display.KeyDown(VK_SPACE);
    EXPECT_TRUE(b->ShownDown());
    EXPECT_EQ(clicks, 1);
    Display.KeyUp(VK_SPACE);
    EXPECT_EQ(clicks, 2);
    // A disabled button takes no focus and gives no click.
    b->SetEnabled(false);
    Display.Click(inside);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonsTest, OneButtonOfAGroupStaysDown) {
    int clicks = 0;
    auto *a = Button("A", 10, 10, &clicks);
    auto *b = Button("B", 90, 10, &clicks);
    auto *otherGroup = Button("C", 170, 10, &clicks);
    auto *panel = Make<TSxPanel>();
    panel->SetBounds(10, 100, 200, 60);
    auto *elsewhere = Make<TSxButton>(panel);
    for (TSxButton *x : {a, b, elsewhere})
        x->SetGroupIndex(1);
    otherGroup->SetGroupIndex(2);
    otherGroup->SetDown(true);
    elsewhere->SetDown(true);
    Display.ClickControl(a);
    EXPECT_TRUE(a->Down());
    Display.ClickControl(b);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(otherGroup->Down()) << "another group index";
    EXPECT_TRUE(elsewhere->Down()) << "another parent";
    // Without AllowAllUp the down button cannot be raised, yet its click still runs.
    b->SetDown(false);
    EXPECT_TRUE(b->Down());
    clicks = 0;
    Display.ClickControl(b);
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(clicks, 1);
    // AllowAllUp spreads through the group.
    a->SetAllowAllUp(true);
    EXPECT_TRUE(b->AllowAllUp());
    Display.ClickControl(b);
    EXPECT_FALSE(b->Down());
    // Down means nothing outside a group.
    auto *single = Make<TSxButton>();
    single->SetDown(true);
    EXPECT_FALSE(single->Down());
}

TEST_F(ButtonsTest, CheckBoxCyclesThroughItsStates) {
    auto *box = Make<TSxCheckBox>();
    box->SetBounds(10, 10, 120, 17);
    box->SetCaption("Show Border");
    int clicks = 0;
    box->OnClick = [&](TObject *) { ++clicks; };
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 3; ++i) {
        Display.ClickControl(box);
        seen.push_back(box->State());
    }
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbChecked}));
    box->SetAllowGrayed(true);
    box->SetChecked(false);
    seen.clear();
    box->SetFocus();
    Display.ProcessMessages();
    for (int i = 0; i < 3; ++i) {
        Display.PressKey(VK_SPACE);
        seen.push_back(box->State());
    }
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    EXPECT_EQ(clicks, 7) << "every change of state clicks";
}

TEST_F(ButtonsTest, RadioButtonsCheckOnTheKeyboardFocusAndOnceOnAClick) {
    auto *first = Make<TSxRadioButton>();
    first->SetBounds(10, 10, 120, 17);
    first->SetTabStop(true);
    auto *second = Make<TSxRadioButton>();
    second->SetBounds(10, 40, 120, 17);
    second->SetTabStop(true);
    first->SetChecked(true);
    int clicks = 0;
    second->OnClick = [&](TObject *) { ++clicks; };
    first->SetFocus();
    Display.ProcessMessages();
    Display.PressKey(VK_TAB);
    EXPECT_TRUE(second->Focused());
    EXPECT_TRUE(second->Checked()) << "tabbing onto a radio button checks it";
    EXPECT_FALSE(first->Checked());
    EXPECT_EQ(clicks, 1);
    Display.ClickControl(first);
    EXPECT_TRUE(first->Checked());
    EXPECT_FALSE(second->Checked());
    clicks = 0;
    Display.ClickControl(second);
    EXPECT_EQ(clicks, 1) << "a click checks once";
}

TEST_F(ButtonsTest, CustomGlyphStripsAndKeyColours) {
    TBitmap strip(78, 13, pfDevice);
    FillRect(strip.Canvas(), {0, 0, 78, 13}, TColor(0x008080)); // the transparent key
    auto *radio = Make<TSxRadioButton>();
    radio->SetCustomGlyphs(&strip);
    EXPECT_TRUE(radio->GlyphLook().UseCustomGlyphs);
    EXPECT_EQ(radio->GlyphRect().Width(), 13) << "six radio cells";
    auto *box = Make<TSxCheckBox>();
    box->SetBounds(10, 50, 120, 20);
    box->SetCustomGlyphs(&strip);
    EXPECT_EQ(box->GlyphRect().Width(), 8) << "nine check box cells: 78 div 9";
    // Cell 0 (enabled, unchecked) with a window-mask pixel and a frame-mix pixel in it.
    strip.Canvas()->SetPixels(1, 1, TColor(0x00FF00));
    strip.Canvas()->SetPixels(2, 1, TColor(0x008000));
    box->GlyphLook().FrameColor = clRed;
    box->SetCustomGlyphs(&strip);
    box->SetColor(clWhite);
    const TRect g = box->GlyphRect();
    EXPECT_EQ(PixelOf(box, g.Left + 1, g.Top + 1), ColorToRGB(clWindow));
    EXPECT_EQ(PixelOf(box, g.Left + 2, g.Top + 1), ColorToRGB(MixColors(clRed, clWhite, 128)));
    EXPECT_EQ(PixelOf(box, g.Left + 4, g.Top + 4), ColorToRGB(clWhite)) << "the key colour shows the background";
    TBitmap none;
    box->SetCustomGlyphs(&none);
    EXPECT_FALSE(box->GlyphLook().UseCustomGlyphs);
    EXPECT_EQ(box->GlyphRect().Width(), 13);
    EXPECT_EQ(ColorToRGB(box->MapGlyphColor(TColor(0x808080))), 0x808081u);
    EXPECT_EQ(box->MapGlyphColor(clRed), clRed);
}

TEST_F(ButtonsTest, HotTrackingGlyphsTakeTheirColoursFromTheControl) {
    auto *box = Make<TSxCheckBox>();
    box->SetBounds(10, 10, 120, 20);
    box->SetColor(clWhite);
    box->Look().HotTrack = true;
    box->Look().HotTrackColorType = htctActual;
    box->Look().HotTrackColor = clBlue;
    box->Look().HighlightColor = TColor(0x00A000); // not the frame-blend key 0x008000
    box->GlyphLook().FrameColor = clRed;
    const TRect g = box->GlyphRect();
    Display.MouseMove({390, 290});
    EXPECT_EQ(PixelOf(box, g.Left, g.Top + 5), ColorToRGB(clRed)) << "the outer square";
    EXPECT_EQ(PixelOf(box, g.Left + 6, g.Top + 6), ColorToRGB(clWindow)) << "the interior";
    EXPECT_EQ(PixelOf(box, g.Left + 11, g.Top + 6), ColorToRGB(clWindow)) << "the lower-right bevel at rest";
    Display.MouseMove(box->ClientToScreen({g.Left + 6, g.Top + 6}));
    EXPECT_EQ(PixelOf(box, g.Left + 11, g.Top + 6), ColorToRGB(DarkenColor(clBlue, 30))) << "hot: the dark track";
    EXPECT_EQ(PixelOf(box, g.Left + 1, g.Top + 6), ColorToRGB(LightenColor(clBlue, 30))) << "hot: the light track";
    box->SetChecked(true);
    EXPECT_EQ(PixelOf(box, g.Left + 3 + 3, g.Top + 3 + 4), ColorToRGB(TColor(0x00A000))) << "the check mark";
    box->SetCaption("Hot tracking");
    box->SetEnabled(false);
    EXPECT_EQ(PixelOf(box, g.Left + 3 + 3, g.Top + 3 + 4), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelOf(box, g.Left + 4, g.Top + 8), ColorToRGB(box->GlyphLook().DisabledColor));
    auto *radio = Make<TSxRadioButton>();
    radio->SetBounds(10, 40, 120, 20);
    radio->SetColor(clWhite);
    radio->Look().HotTrack = true;
    radio->Look().HighlightColor = TColor(0x00A000); // not the frame-blend key 0x008000
    radio->GlyphLook().FrameColor = clRed;
    radio->SetChecked(true);
    radio->SetCaption("Radio");
    const TRect r = radio->GlyphRect();
    EXPECT_EQ(PixelOf(radio, r.Left + 6, r.Top + 6), ColorToRGB(TColor(0x00A000))) << "the dot";
    EXPECT_EQ(PixelOf(radio, r.Left + 6, r.Top), ColorToRGB(clRed)) << "the dark ring at the top";
    EXPECT_EQ(PixelOf(radio, r.Left, r.Top), ColorToRGB(clWhite)) << "the corners show the background";
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/glyph_buttons.png");
}

TEST_F(ButtonsTest, BitButtonKindsAndGlyphs) {
    auto *b = Make<TSxBitBtn>();
    b->SetKind(bkYes);
    EXPECT_EQ(b->Caption(), "&Yes");
    EXPECT_EQ(b->ModalResult(), 6);
    EXPECT_TRUE(b->Default());
    EXPECT_EQ(b->Kind(), bkYes);
    b->SetModalResult(1);
    EXPECT_EQ(b->Kind(), bkCustom) << "a changed modal result makes it a custom button";
    struct GlyphCase {
        int Width, Height, Expect;
    } glyphs[] = {{64, 16, 4}, {80, 16, 1}, {30, 16, 1}, {32, 16, 2}};
    b->SetNumGlyphs(1);
    for (const GlyphCase &c : glyphs) {
        TBitmap glyph(c.Width, c.Height, pfDevice);
        b->SetGlyph(&glyph);
        EXPECT_EQ(b->NumGlyphs(), c.Expect) << c.Width << "x" << c.Height;
    }
    // A stock kind brings its two-cell glyph; replacing the glyph makes the button custom.
    auto *ok = Make<TSxBitBtn>();
    ok->SetBounds(100, 100, 90, 30);
    ok->SetKind(bkOK);
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_EQ(ok->Glyph()->Width(), 2 * ok->Glyph()->Height());
    EXPECT_EQ(ok->NumGlyphs(), 2);
    EXPECT_EQ(ok->Kind(), bkOK);
    auto inked = [&](TColor Colour) {
        const TRect g = ok->GetGlyphRect();
        for (int y = g.Top; y < g.Bottom; ++y)
            for (int x = g.Left; x < g.Right; ++x)
                if (PixelOf(ok, x, y) == ColorToRGB(Colour))
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(TColor(0x00A000))) << "the green mark of the enabled cell";
    EXPECT_FALSE(inked(TColor(0x008080))) << "its key colour is left out";
    ok->SetEnabled(false);
    EXPECT_FALSE(inked(TColor(0x00A000))) << "disabled: the second cell";
    TBitmap mine(16, 16, pfDevice);
    ok->SetGlyph(&mine);
    EXPECT_EQ(ok->Kind(), bkCustom);
    b->SetMargin(5);
    b->SetMargin(-2);
    EXPECT_EQ(b->Margin(), 5) << "below -1 is ignored";
    // Glyph left of the caption: the caption moves right by margin + glyph + spacing.
    b->SetBounds(0, 0, 100, 30);
    b->SetMargin(2);
    b->SetSpacing(4);
    TBitmap glyph(32, 16, pfDevice);
    b->SetGlyph(&glyph);
    EXPECT_EQ(b->GetCaptionRect().Left, 5 + 2 + 16 + 4);
    EXPECT_EQ(b->GetGlyphRect(), (TRect{7, 7, 23, 23}));
}

TEST_F(ButtonsTest, EveryStockKindBringsItsCaptionResultKeysAndOwnGlyph) {
    struct KindCase {
        TBitBtnKind Kind;
        const char *Caption;
        int ModalResult;
        bool Default, Cancel;
        TColor Ink;
    } kinds[] = {
        {bkOK, "OK", 1, true, false, TColor(0x00A000)},         {bkCancel, "Cancel", 2, false, true, TColor(0x0000C0)},
        {bkHelp, "&Help", 0, false, false, TColor(0xC00000)},   {bkYes, "&Yes", 6, true, false, TColor(0x00A000)},
        {bkNo, "&No", 7, false, true, TColor(0x0000C0)},        {bkClose, "&Close", 0, false, false, TColor(0x0000C0)},
        {bkAbort, "Abort", 3, false, false, TColor(0x0000C0)},  {bkRetry, "&Retry", 4, false, false, TColor(0x00A000)},
        {bkIgnore, "&Ignore", 5, false, false, TColor(0x606060)}, {bkAll, "&All", 8, false, false, TColor(0x00A000)},
    };
    auto *b = Make<TSxBitBtn>();
    // The enabled cell's inked pixels, as a mask, so that each kind's mark can be told from the others.
    std::vector<std::pair<TBitBtnKind, std::vector<bool>>> marks;
    for (const KindCase &c : kinds) {
        SCOPED_TRACE(c.Caption);
        b->SetKind(bkCustom);
        b->SetDefault(!c.Default);
        b->SetCancel(!c.Cancel);
        b->SetKind(c.Kind);
        EXPECT_EQ(b->Kind(), c.Kind);
        EXPECT_EQ(b->Caption(), c.Caption);
        EXPECT_EQ(b->ModalResult(), c.ModalResult);
        EXPECT_EQ(b->Default(), c.Default);
        EXPECT_EQ(b->Cancel(), c.Cancel);
        TBitmap *g = b->Glyph();
        ASSERT_EQ(g->Width(), 2 * g->Height());
        EXPECT_EQ(b->NumGlyphs(), 2);
        std::vector<bool> mask;
        int inked = 0;
        for (int y = 0; y < g->Height(); ++y)
            for (int x = 0; x < g->Height(); ++x) {
                const bool on = g->Canvas()->Pixels(x, y) != TColor(0x008080);
                mask.push_back(on);
                inked += g->Canvas()->Pixels(x, y) == c.Ink;
            }
        EXPECT_GT(inked, 8) << "the mark is drawn in the kind's ink";
        marks.emplace_back(c.Kind, mask);
    }
    // OK and Yes share the tick, Cancel and Close the cross; every other kind has a mark of its own.
    auto same = [](TBitBtnKind a, TBitBtnKind b) {
        return (a == bkOK && b == bkYes) || (a == bkCancel && b == bkClose);
    };
    for (size_t i = 0; i < marks.size(); ++i)
        for (size_t j = i + 1; j < marks.size(); ++j)
            EXPECT_EQ(marks[i].second == marks[j].second, same(marks[i].first, marks[j].first))
                << kinds[i].Caption << " / " << kinds[j].Caption;
}

TEST_F(ButtonsTest, BitButtonLayoutsPutTheGlyphOnItsSideOfTheCaption) {
    auto *b = Make<TSxBitBtn>();
    b->SetBounds(10, 10, 110, 70);
    b->SetCaption("Go");
    b->Font()->SetColor(TColor(0x00B000));
    TBitmap red(16, 16, pfDevice);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect{0, 0, 16, 16});
    red.Canvas()->SetPixels(0, 15, clWhite); // the transparent colour, off the middle
    b->SetGlyph(&red);
    for (TButtonLayout layout : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom}) {
        SCOPED_TRACE(layout);
        b->SetLayout(layout);
        const TRect g = b->GetGlyphRect();
        EXPECT_EQ(PixelOf(b, (g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2), ColorToRGB(clRed));
        const TRect ink = InkBounds(b, TColor(0x00B000));
        ASSERT_GE(ink.Right, 0) << "the caption is drawn";
        const bool beside = layout == blGlyphLeft || layout == blGlyphRight;
        EXPECT_EQ(layout == blGlyphLeft ? g.Right <= ink.Left
                  : layout == blGlyphRight ? g.Left >= ink.Right
                  : layout == blGlyphTop   ? g.Bottom <= ink.Top
                                           : g.Top >= ink.Bottom,
                  true);
        // Glyph and caption are centred together across the other way.
        const int mid = beside ? (g.Top + g.Bottom) / 2 : (g.Left + g.Right) / 2;
        EXPECT_NEAR(mid, beside ? b->Height() / 2 : b->Width() / 2, 2);
    }
}

TEST_F(ButtonsTest, ButtonsSharingAnImageListFollowItsChanges) {
    auto *images = new TImageList(Form);
    TSxBitBtn *buttons[2];
    for (int i = 0; i < 2; ++i) {
        buttons[i] = Make<TSxBitBtn>();
        buttons[i]->SetBounds(10, 10 + 40 * i, 100, 30);
        buttons[i]->SetImages(images);
        buttons[i]->SetImageIndex(0);
    }
    auto *tool = Make<TSxToolButton>();
    tool->SetBounds(200, 10, 10, 10);
    tool->SetImages(images);
    EXPECT_EQ(tool->Width(), 16) << "a tool button is at least as large as its list's images";
    auto shows = [&](TSxBitBtn *b, TColor Colour) {
        const TRect g = b->GetGlyphRect();
        return PixelOf(b, (g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2) == ColorToRGB(Colour);
    };
    for (TSxBitBtn *b : buttons)
        EXPECT_FALSE(shows(b, clRed));
    TBitmap red(16, 16, pfDevice);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect{0, 0, 16, 16});
    images->AddMasked(&red, clNone);
    for (TSxBitBtn *b : buttons)
        EXPECT_TRUE(shows(b, clRed)) << "every button repaints when the shared list changes";
    images->SetWidth(24);
    EXPECT_EQ(tool->Width(), 24) << "and the tool button grows with it";
    // A button that leaves the list no longer follows it; a destroyed list leaves no dangling link.
    buttons[0]->SetImages(nullptr);
    images->AddMasked(&red, clNone);
    delete images;
    EXPECT_EQ(buttons[1]->Images(), nullptr);
    EXPECT_EQ(tool->Images(), nullptr);
}

TEST_F(ButtonsTest, ScalingMultipliesMarginAndSpacing) {
    struct Case {
        int Margin, Spacing, M, D, ExpectMargin, ExpectSpacing;
    } cases[] = {
        {2, 4, 3, 2, 3, 6},
        {-1, 4, 3, 2, -1, 6},
        {5, 5, 1, 2, 2, 2},
    };
    for (const Case &c : cases) {
        auto *b = Make<TSxBitBtn>();
        b->SetBounds(10, 10, 80, 20);
        b->SetMargin(c.Margin);
        b->SetSpacing(c.Spacing);
        b->ChangeScale(c.M, c.D);
        EXPECT_EQ(b->Margin(), c.ExpectMargin) << c.Margin << " * " << c.M << " / " << c.D;
        EXPECT_EQ(b->Spacing(), c.ExpectSpacing);
        EXPECT_EQ(b->Width(), 80 * c.M / c.D);
    }
}

} // namespace

namespace {
// An action's Checked reaches the check box and the radio button; assigning an action leaves a
// button that is already checked as it is; a button whose Checked the action carries does not
// store it.
TEST_F(ButtonsTest, ActionsCarryCheckedToGlyphButtons) {
    TTestForm form(nullptr);
    form.SetName("Options");
    auto *box = new TSxCheckBox(&form);
    box->SetName("Box");
    box->SetParent(&form);
    auto *radio = new TSxRadioButton(&form);
    radio->SetName("Radio");
    radio->SetParent(&form);
    auto *checkedAction = new TAction(&form);
    checkedAction->SetName("Bold");
    checkedAction->SetChecked(true);
    box->SetAction(checkedAction);
    EXPECT_TRUE(box->Checked()) << "an unchecked button takes the action's Checked";
    EXPECT_TRUE(box->CheckedLink().IsCheckedLinked());
    const AnsiString linked = WriteComponentText(&form);
    const size_t boxStart = linked.find("object Box"), boxEnd = linked.find("object Radio");
    ASSERT_NE(boxStart, AnsiString::npos);
    EXPECT_EQ(linked.substr(boxStart, boxEnd - boxStart).find("Checked ="), AnsiString::npos)
        << "carried by the action, not stored:\n"
        << linked;
    checkedAction->SetChecked(false);
    EXPECT_FALSE(box->Checked()) << "and follows it";

    radio->SetChecked(true);
    auto *plainAction = new TAction(&form);
    plainAction->SetName("Plain");
    radio->SetAction(plainAction);
    EXPECT_TRUE(radio->Checked()) << "a checked button keeps its check when the action comes";
    EXPECT_FALSE(radio->CheckedLink().IsCheckedLinked());
    const AnsiString text = WriteComponentText(&form);
    const size_t at = text.find("object Radio");
    ASSERT_NE(at, AnsiString::npos);
    EXPECT_NE(text.find("Checked = True", at), AnsiString::npos) << "not carried by the action: stored" << text;
    plainAction->SetChecked(true);
    plainAction->SetChecked(false);
    EXPECT_FALSE(radio->Checked()) << "a later change of the action is taken";
}
} // namespace

namespace {
// The caption's text styles: raised and recessed draw copies in both text colours, a shadow one
// copy in the shadow colour TextShadowDepth pixels down and right, the plain style none.
TEST_F(ButtonsTest, CaptionTextStylesDrawCopiesInTheTextColours) {
    struct Case {
        const char *Style;
        bool Highlight, Shadow;
    } cases[] = {
        {"tsNormal", false, false},
        {"tsRaised", true, true},
        {"tsRecessed", true, true},
        {"tsShadow", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Style);
        auto *b = Make<TSxButton>();
        b->SetCaption("HI");
        b->SetBounds(10, 10, 120, 60);
        b->Font()->SetName("DejaVu Sans");
        b->Font()->SetSize(20);
        b->Font()->SetColor(clBlack);
        SetEnumProp(b, "TextStyle", c.Style);
        SetOrdProp(b, "TextHighlightColor", clRed);
        SetOrdProp(b, "TextShadowColor", clBlue);
        SetOrdProp(b, "TextShadowDepth", 4);
        Display.ProcessMessages();
        TSurface s = Display.Snapshot(b->Handle());
        // The leftmost column holding each colour.
        auto left = [&](TColor Colour) {
            for (int x = 0; x < b->Width(); ++x)
                for (int y = 0; y < b->Height(); ++y)
                    if (PixelToRGB(s.Pixel(x, y)) == ColorToRGB(Colour))
                        return x;
            return -1;
        };
        EXPECT_EQ(left(clRed) >= 0, c.Highlight);
        EXPECT_EQ(left(clBlue) >= 0, c.Shadow);
        ASSERT_GE(left(clBlack), 0);
        if (std::string(c.Style) == "tsShadow") {
            EXPECT_EQ(left(clBlue) - left(clBlack), 4) << "the shadow lies TextShadowDepth to the right";
        }
        delete b;
    }
}
} // namespace
