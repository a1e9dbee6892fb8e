// The spin edit's buttons as the mouse meets them at several heights, its glyph strips and button
// event, and a check box carrying an action's Checked state both ways.
#include "controls/sx_buttons.h"
#include "controls/sx_edits.h"
#include "controls/sx_toolbar.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/text_form.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/stdctrls/actions.h"

#include <string>
#include <vector>

namespace {

using SpinEditTest = StyledFormTest;

// The box around every pixel of one colour in a control's own picture; empty when there is none.
TRect BoxOf(const TSurface &S, TRect Within, TColorRef Colour) {
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = Within.Top; y < Within.Bottom; ++y)
        for (int x = Within.Left; x < Within.Right; ++x)
            if (PixelToRGB(S.Pixel(x, y)) == Colour) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box.Left > box.Right ? TRect{} : box;
}

TEST_F(SpinEditTest, TheUpperHalfStepsUpAndTheLowerDownAtEveryHeightWithTheArrowsInTheirHalves) {
    auto *spin = Make<TSxSpinEdit>();
    spin->SetValue(50);
    std::vector<TSpinButtonState> told;
    spin->OnButtonClick = [&](TObject *Sender, TSpinButtonState B) {
        EXPECT_EQ(Sender, spin);
        told.push_back(B);
    };
    for (int height : {18, 22, 31, 44}) {
        SCOPED_TRACE(height);
        spin->SetBounds(10, 10, 90, height);
        Display.ProcessMessages();
        TSxSpinButtons *b = spin->Buttons();
        const int h = b->Height();
        EXPECT_EQ(h, spin->ClientHeight()) << "the buttons run the edit's inside height";
        EXPECT_EQ(b->UpButton()->BoundsRect(), (TRect{0, 0, b->Width(), h / 2}));
        EXPECT_EQ(b->DownButton()->BoundsRect(), (TRect{0, h / 2, b->Width(), h - 1}));

        // Where the mouse lands decides the step, up to the halves' border.
        const int x = b->Width() / 2;
        const struct {
            int Y;
            TSpinButtonState Button;
            double Value;
        } presses[] = {{1, sbUp, 51}, {h / 2 - 1, sbUp, 52}, {h / 2, sbDown, 51}, {h - 2, sbDown, 50}};
        for (const auto &p : presses) {
            told.clear();
            Display.AdvanceTime(1000);
            Display.Click(b->ClientToScreen({x, p.Y}));
            EXPECT_EQ(spin->Value(), p.Value) << p.Y;
            EXPECT_EQ(told, std::vector<TSpinButtonState>{p.Button}) << p.Y;
        }

        // Each arrow sits in the middle of its own half.
        const TSurface shot = Display.Snapshot(b->Handle());
        for (TSxControlButton *button : {b->UpButton(), b->DownButton()}) {
            const TRect half = button->BoundsRect();
            const TRect arrow = BoxOf(shot, half, ColorToRGB(clBtnText));
            ASSERT_FALSE(arrow.Width() == 0) << "an arrow is drawn";
            EXPECT_TRUE(arrow.Top >= half.Top && arrow.Bottom <= half.Bottom);
            EXPECT_LE(std::abs((arrow.Left + arrow.Right) - (half.Left + half.Right)), 2) << "centred across";
            EXPECT_LE(std::abs((arrow.Top + arrow.Bottom) - (half.Top + half.Bottom)), 3) << "centred down";
        }
        if (height == 44)
            Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/spin_edit_tall.png");
    }
}

TEST_F(SpinEditTest, ARefusedChangeFiresNoButtonEventAndKeysTellTheirButtonToo) {
    auto *spin = Make<TSxSpinEdit>();
    spin->SetBounds(10, 10, 80, 22);
    spin->SetValue(5);
    Display.ProcessMessages();
    std::vector<TSpinButtonState> told;
    spin->OnButtonClick = [&](TObject *, TSpinButtonState B) { told.push_back(B); };
    bool allow = false;
    spin->OnChanging = [&](TObject *, bool &Allow) { Allow = allow; };
    Display.ClickControl(spin->Buttons()->UpButton());
    EXPECT_EQ(spin->Value(), 5);
    EXPECT_TRUE(told.empty());
    allow = true;
    spin->SetFocus();
    Display.PressKey(VK_UP);
    Display.PressKey(VK_NEXT);
    EXPECT_EQ(spin->Value(), 0) << "5 + 1 - 10, kept to the minimum";
    EXPECT_EQ(told, (std::vector<TSpinButtonState>{sbUp, sbDown}));
}

TEST_F(SpinEditTest, AGlyphStripShowsItsFirstCellAndItsSecondWhenDisabled) {
    auto *spin = Make<TSxSpinEdit>();
    spin->SetBounds(10, 10, 80, 30);
    spin->SetButtonWidth(24);
    TBitmap strip;
    strip.SetSize(16, 8);
    strip.Canvas()->Brush()->SetColor(clRed);
    strip.Canvas()->FillRect({0, 0, 8, 8});
    strip.Canvas()->Brush()->SetColor(clBlue);
    strip.Canvas()->FillRect({8, 0, 16, 8});
    strip.Canvas()->SetPixels(0, 7, clWhite); // the transparent colour
    spin->SetButtonUpGlyph(&strip);
    TSxControlButton *up = spin->Buttons()->UpButton();
    auto shown = [&](TColor C) {
        Display.ProcessMessages();
        return BoxOf(Display.Snapshot(spin->Buttons()->Handle()), up->BoundsRect(), ColorToRGB(C)).Width();
    };
    EXPECT_EQ(spin->ButtonUpNumGlyphs(), 2) << "two square cells";
    EXPECT_EQ(shown(clRed), 8);
    EXPECT_EQ(shown(clBlue), 0);
    spin->SetEnabled(false);
    EXPECT_EQ(shown(clRed), 0);
    EXPECT_EQ(shown(clBlue), 8) << "the disabled cell";
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/spin_edit_strip_disabled.png");
    spin->SetEnabled(true);
    spin->SetButtonUpNumGlyphs(1);
    EXPECT_EQ(shown(clRed), 8);
    EXPECT_EQ(shown(clBlue), 8) << "one cell: the whole strip";
    spin->Buttons()->SetNumGlyphsDownLeft(1);
    spin->SetButtonDownGlyph(&strip);
    spin->SetButtonDownNumGlyphs(2);
    Display.ProcessMessages();
    const TSurface shot = Display.Snapshot(spin->Buttons()->Handle());
    EXPECT_EQ(BoxOf(shot, spin->Buttons()->DownButton()->BoundsRect(), ColorToRGB(clRed)).Width(), 8);
    EXPECT_EQ(BoxOf(shot, spin->Buttons()->DownButton()->BoundsRect(), ColorToRGB(clBlue)).Width(), 0);
}

TEST_F(SpinEditTest, AFormTooLowForItsFontIsRaisedAndTheButtonsFollowTheirWidth) {
    TTestForm form(nullptr);
    ReadComponentText(&form, R"(object F: TTestForm
  object Spin: TSxSpinEdit
    Left = 4
    Top = 4
    Width = 90
    Height = 8
    ButtonWidth = 21
  end
end)", "spin");
    auto *spin = dynamic_cast<TSxSpinEdit *>(form.FindComponent("Spin"));
    ASSERT_NE(spin, nullptr);
    form.Show();
    Display.ProcessMessages();
    EXPECT_EQ(spin->Height(), FontLineHeight(spin->Font())) << "raised after loading";
    TSxSpinButtons *b = spin->Buttons();
    EXPECT_EQ(b->Width(), 21);
    EXPECT_EQ(b->BoundsRect().Right, spin->ClientWidth());
    // Wider buttons: typed text stops short of them.
    spin->SetButtonWidth(30);
    EXPECT_EQ(b->Width(), 30);
    EXPECT_EQ(b->Left(), spin->ClientWidth() - 30);
    EXPECT_EQ(b->Height(), spin->ClientHeight());
}

// --- a check box with an action ---------------------------------------------------------------

using CheckActionTest = StyledFormTest;

TEST_F(CheckActionTest, ACheckedActionTicksItsBoxAndAClickOnTheBoxSetsTheAction) {
    auto *list = new TActionList(Form);
    auto *action = new TAction(Form);
    action->SetActionList(list);
    action->SetCaption("Show hidden");
    action->SetAutoCheck(true);
    int executed = 0;
    action->OnExecute = [&](TObject *) { ++executed; };
    auto *box = Make<TSxCheckBox>();
    box->SetBounds(10, 10, 150, 20);
    box->SetAction(action);
    Display.ProcessMessages();
    EXPECT_EQ(box->Caption(), "Show hidden");
    EXPECT_FALSE(box->Checked());
    action->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    action->SetChecked(false);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(executed, 0) << "following the action is no click";

    Display.ClickControl(box);
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(action->Checked()) << "the click reached the action";
    EXPECT_EQ(executed, 1);
    box->SetFocus();
    Display.PressKey(VK_SPACE);
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(action->Checked());
    EXPECT_EQ(executed, 2);

    // A box already ticked keeps its tick when an unchecked action is given to it.
    auto *other = Make<TSxCheckBox>();
    other->SetChecked(true);
    other->SetAction(action);
    EXPECT_TRUE(other->Checked());
    action->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(other->Checked());
}

} // namespace
