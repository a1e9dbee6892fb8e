// The styled controls the program's windows use: the spin edit's text-as-state rules, the colour
// edit's change events, the font combo keeping unknown names, the tool bar's layout and actions,
// and a form text naming every class.
#include "controls/register_styled_controls.h"
#include "controls/sx_buttons.h"
#include "controls/sx_combos.h"
#include "controls/sx_edits.h"
#include "controls/sx_label.h"
#include "controls/sx_pages.h"
#include "controls/sx_panels.h"
#include "controls/sx_toolbar.h"
#include "platform/core/sysutils.h"
#include "platform/core/text_form.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/menus.h"

#include <gtest/gtest.h>

namespace {

class SxControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterStyledControls();
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
        Display.ProcessMessages();
    }
    void TearDown() override { delete Form; }
    template <class T> T *Make() {
        auto *c = new T(Form);
        c->SetParent(Form);
        return c;
    }
    THeadlessDisplay Display;
    TForm *Form = nullptr;
};

struct SpinCase {
    const char *Name;
    double Min, Max;
    bool CheckRange;
    double Set;
    double Expect;
};

TEST_F(SxControlsTest, SpinEditClampsAsItsRangeSays) {
    const SpinCase cases[] = {
        {"inside", 0, 1000, false, 235, 235},
        {"above the maximum", 0, 1000, false, 1200, 1000},
        {"below the minimum", 10, 100, false, 3, 10},
        {"equal bounds mean no limit", 0, 0, false, 77, 77},
        {"equal bounds with CheckRange pin the value", 0, 0, true, 77, 0},
    };
    for (const SpinCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto *spin = Make<TSxSpinEdit>();
        spin->SetMax(c.Max);
        spin->SetMin(c.Min);
        spin->SetCheckRange(c.CheckRange);
        spin->SetValue(c.Set);
        EXPECT_EQ(spin->Value(), c.Expect);
        EXPECT_EQ(spin->Text(), std::to_string(int(c.Expect)));
    }
}

TEST_F(SxControlsTest, SpinEditReadsItsText) {
    auto *spin = Make<TSxSpinEdit>();
    spin->SetMin(5);
    spin->SetMax(50);
    spin->SetText("abc");
    EXPECT_EQ(spin->Value(), 5) << "text that is no number reads as Min";
    spin->SetText("");
    EXPECT_EQ(spin->Value(), 5);
    EXPECT_EQ(spin->Text(), "5") << "an empty text turns into Min once read";
    spin->SetAllowBlank(true);
    spin->SetBlankValue(9);
    spin->SetText("");
    EXPECT_EQ(spin->Value(), 9);
    // Narrowing the range re-applies the value; Max below Min drags Min along.
    spin->SetText("20");
    spin->SetMax(10);
    EXPECT_EQ(spin->Value(), 10);
    spin->SetMax(2);
    EXPECT_EQ(spin->Min(), 2);
}

TEST_F(SxControlsTest, SpinEditEmptiedWhileTypingTakesTheNextDigits) {
    auto *spin = Make<TSxSpinEdit>();
    spin->SetMax(1000);
    spin->SetAllowKeyEdit(true);
    spin->SetValue(235);
    // As the main window's editors do: every change reads the value.
    spin->OnChange = [&](TObject *) { spin->Value(); };
    spin->SetFocus();
    Display.ProcessMessages();
    spin->SelectAll();
    Display.PressKey(VK_BACK);
    EXPECT_EQ(spin->Text(), "0");
    Display.Type("33");
    EXPECT_EQ(spin->Text(), "33") << "typing went in front of the 0";
    EXPECT_EQ(spin->Value(), 33);
}

TEST_F(SxControlsTest, SpinEditStepsByKeyAndRefusesTypingUnlessAllowed) {
    auto *spin = Make<TSxSpinEdit>();
    int changes = 0;
    spin->OnChange = [&](TObject *) { ++changes; };
    spin->SetFocus();
    Display.ProcessMessages();
    Display.PressKey(VK_UP);
    Display.PressKey(VK_UP);
    Display.PressKey(VK_PRIOR);
    EXPECT_EQ(spin->Value(), 12);
    EXPECT_EQ(changes, 3);
    spin->SetValue(100);
    Display.PressKey(VK_UP);
    EXPECT_EQ(spin->Value(), 100) << "Up at the maximum stays there";
    Display.Type("7");
    EXPECT_EQ(spin->Text(), "100") << "typing is refused by default";
    spin->SetSelStart(0);
    const int beeps = BeepCount();
    Display.PressKey(VK_DELETE);
    EXPECT_EQ(spin->Text(), "100") << "so is Delete";
    EXPECT_EQ(BeepCount(), beeps + 1);
    spin->SetAllowKeyEdit(true);
    spin->SelectAll();
    Display.Type("42x");
    EXPECT_EQ(spin->Text(), "42");
    bool allow = false;
    spin->OnChanging = [&](TObject *, bool &Allow) { Allow = allow; };
    spin->UpClick(1);
    EXPECT_EQ(spin->Value(), 42) << "OnChanging refused the step";
    spin->SetSelStart(0);
    Display.PressKey(VK_DELETE);
    EXPECT_EQ(spin->Text(), "2") << "with key editing Delete deletes";

    spin->SetEnabled(false);
    EXPECT_FALSE(spin->Buttons()->UpButton()->Enabled()) << "the buttons follow the edit";
    spin->SetEnabled(true);
    EXPECT_TRUE(spin->Buttons()->DownButton()->Enabled());
}

struct CharCase {
    const char *Text;
    int SelStart, SelLength;
    bool IntegersOnly, AllowKeyEdit;
    char32_t Key;
    bool Valid;
};

TEST_F(SxControlsTest, SpinEditCharacterFilter) {
    const CharCase cases[] = {
        {"12", 2, 0, true, true, U'5', true},          {"12", 2, 0, true, true, U'x', false},
        {"12", 2, 0, true, true, U'.', false},                                                  // integers only
        {"12", 2, 0, false, true, U'.', true},         {"1.2", 3, 0, false, true, U'.', false}, // one separator
        {"1.2", 1, 2, false, true, U'.', true},  // replacing the selected one
        {"1.2", 0, 1, false, true, U'.', false}, // the selection keeps the text's one
        {"12", 0, 0, true, true, U'-', true},          {"12", 1, 0, true, true, U'-', false}, // a sign only in front
        {"-12", 0, 0, true, true, U'+', false},                                               // one sign
        {"-12", 0, 3, true, true, U'+', true},                                                // the whole text replaced
        {"12", 2, 0, true, true, U'\r', false},        {"12", 2, 0, true, true, char32_t(8), true},
        {"12", 2, 0, true, false, char32_t(8), false}, // no key editing: no Backspace
        {"12", 2, 0, true, false, U'5', false},        {"12", 2, 0, true, false, char32_t(3), true}, // copy still works
    };
    auto *spin = Make<TSxSpinEdit>();
    spin->SetMin(-1000);
    spin->SetMax(1000);
    for (const CharCase &c : cases) {
        spin->SetIntegersOnly(c.IntegersOnly);
        spin->SetAllowKeyEdit(c.AllowKeyEdit);
        spin->SetText(c.Text);
        spin->SetSelStart(c.SelStart);
        spin->SetSelLength(c.SelLength);
        EXPECT_EQ(spin->IsValidChar(c.Key), c.Valid)
            << c.Text << " sel " << c.SelStart << "+" << c.SelLength << " key " << int(c.Key);
    }
}

TEST_F(SxControlsTest, SpinEditButtonsAndWheelStep) {
    auto *spin = Make<TSxSpinEdit>();
    spin->SetBounds(10, 10, 80, 22);
    Display.ProcessMessages();
    TSxSpinButtons *b = spin->Buttons();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Left() + b->Width(), spin->ClientWidth()) << "at the right inside the frame";
    Display.ClickControl(b->UpButton());
    Display.ClickControl(b->UpButton());
    Display.ClickControl(b->DownButton());
    EXPECT_EQ(spin->Value(), 1);
    // Held down, the button repeats after 400 ms and then every 100 ms.
    Display.MouseDown(Display.CenterOf(b->UpButton()));
    Display.AdvanceTime(400 + 3 * 100);
    Display.MouseUp(Display.CenterOf(b->UpButton()));
    EXPECT_GE(spin->Value(), 4);
    const double held = spin->Value();
    spin->SetFocus();
    Display.ProcessMessages();
    Display.Wheel(Display.CenterOf(spin), -120);
    EXPECT_EQ(spin->Value(), held - 1);
    Display.Wheel(Display.CenterOf(spin), 120);
    EXPECT_EQ(spin->Value(), held);
    spin->SetReadOnly(true);
    const int beeps = BeepCount();
    Display.ClickControl(b->UpButton());
    EXPECT_EQ(spin->Value(), held) << "read-only: no step";
    EXPECT_GT(BeepCount(), beeps);
}

TEST_F(SxControlsTest, SpinEditButtonsSideBySide) {
    auto *spin = Make<TSxSpinEdit>();
    spin->SetBounds(10, 10, 100, 22);
    spin->SetOrientation(orHorizontal);
    spin->SetDirection(sdLeftRight);
    spin->SetText("Wide enough text to reach the right edge");
    Display.ProcessMessages();
    TSxSpinButtons *b = spin->Buttons();
    EXPECT_EQ(b->Width(), 2 * spin->ButtonWidth()) << "side by side: twice the width";
    EXPECT_EQ(b->Left() + b->Width(), spin->ClientWidth());
    EXPECT_LT(b->DownButton()->Left(), b->UpButton()->Left()) << "down-or-left first";
    EXPECT_EQ(b->DownButton()->Top(), b->UpButton()->Top());
    spin->SetValue(5);
    Display.ClickControl(b->DownButton());
    EXPECT_EQ(spin->Value(), 4);
    Display.ClickControl(b->UpButton());
    Display.ClickControl(b->UpButton());
    EXPECT_EQ(spin->Value(), 6);
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/spin_edit_horizontal.png");
    spin->SetOrientation(orVertical);
    EXPECT_EQ(b->Width(), spin->ButtonWidth());
    EXPECT_LT(b->UpButton()->Top(), b->DownButton()->Top());
}

TEST_F(SxControlsTest, SpinEditGlyphsFlatButtonsAlignmentAndHeight) {
    auto *spin = Make<TSxSpinEdit>();
    spin->SetName("Spin");
    spin->SetBounds(10, 10, 80, 22);
    EXPECT_EQ(spin->Alignment(), taRightJustify) << "numbers line up at the right";
    TSxSpinButtons *b = spin->Buttons();

    // A picture of its own replaces the arrow; an empty one brings the arrow back.
    TBitmap glyph;
    glyph.SetSize(16, 8);
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect({0, 0, 16, 8});
    glyph.Canvas()->SetPixels(0, 7, clWhite); // the transparent colour, bottom-left
    // Stacked, the two buttons share the height and leave the last row free.
    EXPECT_EQ(b->UpButton()->Height(), b->Height() / 2);
    EXPECT_EQ(b->DownButton()->BoundsRect().Bottom, b->Height() - 1);
    spin->SetButtonUpGlyph(&glyph);
    EXPECT_EQ(b->UpButton()->Style(), cbsNone);
    EXPECT_EQ(b->DownButton()->Style(), cbsDown);
    const TRect up = b->UpButton()->BoundsRect();
    const TPoint middle = b->ClientToScreen({(up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2});
    TSurface shot = Display.Snapshot(Form->Handle());
    TRect window;
    GetWindowRect(Form->Handle(), window);
    EXPECT_EQ(PixelToRGB(shot.Pixel(middle.x - window.Left, middle.y - window.Top)), ColorToRGB(clRed));
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/spin_edit_glyph.png");
    spin->SetDirection(sdLeftRight);
    EXPECT_EQ(b->UpButton()->Style(), cbsRight) << "a new direction brings the built-in arrows back";
    EXPECT_FALSE(b->CustomGlyphUpRight());

    // Flat buttons blend into the edit until it is hot or focused.
    auto *other = Make<TSxEdit>();
    other->SetBounds(10, 60, 80, 22);
    spin->SetFlatButtons(true);
    spin->SetFlatButtonColor(clYellow);
    EXPECT_TRUE(b->UpButton()->Flat());
    EXPECT_EQ(b->UpButton()->Color(), spin->Color());
    spin->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(b->UpButton()->Color(), clYellow);
    EXPECT_EQ(b->DownButton()->Color(), clYellow);
    other->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(b->UpButton()->Color(), spin->Color());

    // A press on a button brings the focus to the edit first.
    EXPECT_TRUE(other->Focused());
    Display.ClickControl(b->UpButton());
    EXPECT_TRUE(spin->Focused());

    // Never lower than a line of its font.
    spin->SetHeight(6);
    EXPECT_EQ(spin->Height(), FontLineHeight(spin->Font()));
    spin->SetHeight(40);
    EXPECT_EQ(spin->Height(), 40);
}

TEST_F(SxControlsTest, ColorEditIsASwatchThatTheKeyboardLeavesAlone) {
    auto *edit = Make<TSxColorEdit>();
    edit->SetBounds(10, 10, 120, 22);
    auto *other = Make<TSxEdit>();
    other->SetBounds(10, 40, 120, 22);
    std::vector<TColor> seen;
    int drops = 0;
    edit->OnChange = [&](TObject *) { seen.push_back(edit->SelectedColor()); };
    edit->OnDropDown = [&](TObject *) { ++drops; };
    edit->SetSelectedColor(clRed);
    edit->SetSelectedColor(clRed);
    ASSERT_EQ(seen.size(), 1u) << "the same colour again is no change";
    const TRect swatch = edit->SwatchRect();
    const TPoint middle{(swatch.Left + swatch.Right) / 2, (swatch.Top + swatch.Bottom) / 2};
    auto pixel = [&](TPoint P) {
        Display.ProcessMessages();
        TSurface s = Display.Snapshot(edit->Handle());
        TRect window;
        GetWindowRect(edit->Handle(), window);
        const TPoint client = edit->ClientToScreen({0, 0});
        return PixelToRGB(s.Pixel(client.x - window.Left + P.x, client.y - window.Top + P.y));
    };
    EXPECT_EQ(pixel(middle), ColorToRGB(clRed));
    EXPECT_EQ(edit->Text(), "") << "no text, only the swatch";

    edit->SetFocus();
    Display.ProcessMessages();
    Display.Type("Navy");
    for (int key : {VK_RETURN, VK_DELETE, VK_BACK, VK_F4, VK_DOWN})
        Display.PressKey(key);
    Display.PressKey('V', {ssCtrl});
    EXPECT_EQ(edit->SelectedColor(), clRed);
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(drops, 0) << "F4 and Down alone drop nothing down";
    Display.ClickControl(edit, 1); // the right button: no drop, and no menu of editing commands
    EXPECT_EQ(drops, 0);
    EXPECT_FALSE(stdctrls::MenuTracking());
    Display.PressKey(VK_TAB);
    EXPECT_TRUE(other->Focused()) << "Tab still leaves";

    // No colour is a hatch, in the button face's colour, darker while focused.
    edit->SetSelectedColor(clNone);
    auto count = [&](TColor C) {
        int n = 0;
        for (int x = swatch.Left + 2; x < swatch.Right - 2; ++x)
            n += pixel({x, middle.y}) == ColorToRGB(C);
        return n;
    };
    EXPECT_EQ(count(clBtnShadow), 0);
    EXPECT_GT(count(clBtnFace), 0);
    EXPECT_NE(count(clWindow), 0) << "a hatch, not a fill";
    edit->SetFocus();
    EXPECT_GT(count(clBtnShadow), 0);
    Display.SaveSnapshot(edit->Handle(), TEST_BINARY_DIR "/color_edit_none_focused.png");
}

TEST_F(SxControlsTest, FontComboKeepsAFontThatIsNotInstalled) {
    auto *combo = Make<TSxFontComboBox>();
    ASSERT_GT(combo->Items()->Count(), 0) << "the screen's families are listed";
    const AnsiString installed = combo->Items()->Strings(0);
    combo->SetFontName(installed);
    EXPECT_EQ(combo->FontName(), installed);
    combo->SetFontName("Nonexistent Family 123");
    EXPECT_EQ(combo->FontName(), "Nonexistent Family 123");
    EXPECT_EQ(combo->Text(), "Nonexistent Family 123");
}

TEST_F(SxControlsTest, ToolbarLaysOutItsButtonsAndRunsTheirActions) {
    auto *list = new TActionList(Form);
    auto *action = new TAction(Form);
    action->SetActionList(list);
    action->SetCaption("&New");
    action->SetHint("New");
    int runs = 0;
    action->OnExecute = [&](TObject *) { ++runs; };
    auto *bar = Make<TSxToolbar>();
    bar->SetButtonWidth(60);
    bar->SetButtonHeight(60);
    std::vector<TSxToolButton *> buttons;
    for (int i = 0; i < 8; ++i) {
        auto *b = new TSxToolButton(Form);
        b->SetParent(bar);
        buttons.push_back(b);
    }
    buttons[0]->SetAction(action);
    bar->SetTextOptions(ttoShowTextLabels);
    Display.ProcessMessages();
    EXPECT_EQ(buttons[0]->Caption(), "&New");
    EXPECT_EQ(buttons[0]->Hint(), "New");
    EXPECT_EQ(buttons[0]->Width(), 60);
    EXPECT_TRUE(buttons[0]->ShowCaption());
    EXPECT_EQ(buttons[1]->Left(), buttons[0]->Left() + 60);
    // 400 pixels hold six buttons after the margin: the seventh starts a second row and the bar
    // grows to hold it.
    EXPECT_EQ(buttons[6]->Left(), bar->Margin());
    EXPECT_GT(buttons[6]->Top(), buttons[5]->Top());
    EXPECT_GE(bar->Height(), buttons[6]->Top() + buttons[6]->Height());
    Display.ClickControl(buttons[0]);
    Display.ProcessMessages();
    EXPECT_EQ(runs, 1);
    action->SetEnabled(false);
    EXPECT_FALSE(buttons[0]->Enabled());
}

class TSxSampleForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TForm::TForm;
};
const TMetaClass TSxSampleForm::StaticClass("TSxSampleForm", &TForm::StaticClass, nullptr,
                                            &ComponentFactory<TSxSampleForm>);

TEST_F(SxControlsTest, FormTextNamesEveryStyledClassWithItsProperties) {
    const char *text = R"(object SampleForm: TSxSampleForm
  object Panel: TSxPanel
    BorderOuter = fsNone
    FlatColor = clRed
    object Spin: TSxSpinEdit
      Width = 90
      Max = 5000
      AllowKeyEdit = True
      Value = 1200
    end
  end
  object Color: TSxColorEdit
    SelectedColor = clYellow
    FrameStyle = fsGroove
    FrameSides = [sdLeft, sdTop]
  end
  object Fonts: TSxFontComboBox
    FontName = 'Not Installed Face'
  end
  object Check: TSxCheckBox
    Checked = True
    TextStyle = tsRaised
  end
  object Pages: TSxPageControl
    TabStyle = tsCutCorner
    object Page: TSxTabSheet
      Caption = 'Settings'
      TabEnabled = False
    end
  end
end
)";
    TSxSampleForm form(nullptr);
    ReadComponentText(&form, text, "sample.form");
    auto *spin = dynamic_cast<TSxSpinEdit *>(form.FindComponent("Spin"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->Buttons()->Left() + spin->Buttons()->Width(), spin->ClientWidth())
        << "the buttons at the right of the width the form gave";
    EXPECT_EQ(spin->Max(), 5000);
    EXPECT_EQ(spin->Value(), 1200) << "the value read after Max, whatever the order of the text";
    auto *panel = dynamic_cast<TSxPanel *>(form.FindComponent("Panel"));
    EXPECT_EQ(panel->BorderOuter(), fsNone);
    EXPECT_EQ(panel->BevelOuter(), bvNone);
    auto *color = dynamic_cast<TSxColorEdit *>(form.FindComponent("Color"));
    EXPECT_EQ(color->SelectedColor(), clYellow);
    EXPECT_EQ(color->Framing().FrameStyle, fsGroove);
    EXPECT_EQ(color->Framing().FrameSides, (TSides{sdLeft, sdTop}));
    EXPECT_EQ(dynamic_cast<TSxFontComboBox *>(form.FindComponent("Fonts"))->FontName(), "Not Installed Face");
    auto *check = dynamic_cast<TSxCheckBox *>(form.FindComponent("Check"));
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(check->Look().TextStyle, tsRaised);
    auto *pages = dynamic_cast<TSxPageControl *>(form.FindComponent("Pages"));
    ASSERT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(pages->TabStyle(), tsCutCorner);
    EXPECT_FALSE(dynamic_cast<TSxTabSheet *>(pages->Pages(0))->TabEnabled());
}

} // namespace

namespace {

TEST_F(SxControlsTest, MemoAndRichEditReportCaretLineAndColumn) {
    auto *log = Make<TSxRichEdit>();
    log->SetBounds(10, 10, 200, 60);
    for (int i = 1; i <= 20; ++i)
        log->Lines()->Add("line " + std::to_string(i));
    std::vector<std::pair<int, int>> seen;
    log->OnLineColChange = [&](TObject *, int Line, int Column) { seen.emplace_back(Line, Column); };
    Display.ProcessMessages();
    log->SetCaretLine(12);
    EXPECT_EQ(log->CaretLine(), 12);
    EXPECT_EQ(log->TopRow(), 11) << "the line scrolled to the top";
    log->SetCaretColumn(4);
    EXPECT_EQ(log->CaretColumn(), 4);
    log->SetCaretColumn(99); // past the end of "line 12"
    EXPECT_EQ(log->CaretColumn(), 4);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), std::make_pair(12, 4));
    // One line a notch.
    log->SetFocus();
    Display.ProcessMessages();
    const int top = log->TopRow();
    Display.Wheel(Display.CenterOf(log), -120);
    EXPECT_EQ(log->TopRow(), top + 1);
    Display.Wheel(Display.CenterOf(log), 120);
    EXPECT_EQ(log->TopRow(), top);
}

} // namespace

// Every edit of the family stands on the masked edit: a text short of its mask asks OnValidateError,
// whose message (when it gives one) replaces the standard error.
TEST_F(SxControlsTest, EditsAskOnValidateErrorWhenTheTextFallsShortOfTheMask) {
    TSxEdit *edits[] = {Make<TSxEdit>(), Make<TSxSpinEdit>(), Make<TSxColorEdit>()};
    for (TSxEdit *e : edits) {
        SCOPED_TRACE(e->ClassName());
        e->SetEditMask("000;1;_");
        e->SetText("12");
        int asked = 0;
        AnsiString answer;
        e->OnValidateError = [&](TObject *Sender, AnsiString &Message) {
            EXPECT_EQ(Sender, e);
            EXPECT_TRUE(Message.empty());
            ++asked;
            Message = answer;
        };
        for (const char *given : {"Three digits, please", ""}) {
            answer = given;
            const int beeps = BeepCount();
            try {
                e->ValidateEdit();
                ADD_FAILURE() << "no error for a short text";
            } catch (const EDBEditError &err) {
                EXPECT_EQ(err.Message(), *given ? AnsiString(given) : AnsiString("The value does not fill the edit mask"));
            }
            EXPECT_EQ(BeepCount(), beeps + 1);
        }
        EXPECT_EQ(asked, 2);
        e->SetText("123");
        EXPECT_NO_THROW(e->ValidateEdit());
        EXPECT_EQ(asked, 2);
    }
}
