// The masked edit: typing fills the open positions and skips literals, refused characters leave the
// text alone, deleting blanks positions in place, and Text with and without the literals.
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/mask_edit.h"

#include <gtest/gtest.h>

namespace {

class MaskEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 100);
        Edit = new TCustomMaskEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 21);
        Form->Show();
        Edit->SetFocus();
        Display.ProcessMessages();
    }
    void TearDown() override { delete Form; }
    THeadlessDisplay Display;
    TForm *Form = nullptr;
    TCustomMaskEdit *Edit = nullptr;
};

} // namespace

TEST_F(MaskEditTest, TypingFollowsTheMask) {
    const struct {
        const char *Mask, *Typed, *Shown, *Text;
    } cases[] = {
        {"(999) 000-0000;1;_", "5551234567", "(555) 123-4567", "(555) 123-4567"},
        {"(999) 000-0000;0;_", "55512", "(555) 12_-____", "55512     "},
        {"00/00/0000;1;*", "1x2", "12/**/****", "12/  /    "}, // the letter is refused
        {">LL<ll-0;1;_", "aBcD7", "ABcd-7", "ABcd-7"},         // case follows the mask
        {"\\A\\0 aa;1;_", "z9", "A0 z9", "A0 z9"},             // escaped pattern characters are literals
        {"##;1;_", "-5", "-5", "-5"},
        {"", "free text", "free text", "free text"}, // no mask: a plain edit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mask);
        Edit->SetEditMask(c.Mask);
        Edit->SetSelStart(0);
        Display.Type(c.Typed);
        EXPECT_EQ(Edit->EditText(), c.Shown);
        EXPECT_EQ(Edit->GetText(), c.Text);
    }
}

TEST_F(MaskEditTest, DeletingBlanksPositionsInPlace) {
    Edit->SetEditMask("000-000;1;_");
    Edit->SetText("123-456");
    EXPECT_EQ(Edit->EditText(), "123-456");
    Edit->SetSelStart(4); // after the dash
    Display.PressKey(VK_BACK);
    EXPECT_EQ(Edit->EditText(), "12_-456"); // the literal is stepped over
    EXPECT_EQ(Edit->SelStart(), 2);
    Display.PressKey(VK_DELETE);
    EXPECT_EQ(Edit->EditText(), "12_-456");
    Edit->SetSelStart(4);
    Edit->SetSelLength(2);
    Display.PressKey(VK_DELETE);
    EXPECT_EQ(Edit->EditText(), "12_-__6");
    Display.Type("9");
    EXPECT_EQ(Edit->EditText(), "12_-9_6");
}

TEST_F(MaskEditTest, SetTextMatchesTheMask) {
    Edit->SetEditMask("LL-00;0;_");
    Edit->SetText("ab12");
    EXPECT_EQ(Edit->EditText(), "ab-12");
    Edit->SetText("a3x"); // a digit where a letter belongs, a letter where a digit belongs
    EXPECT_EQ(Edit->EditText(), "a_-__");
    EXPECT_EQ(Edit->GetText(), "a   ");
    Edit->SetEditMask("LL-00;1;_");
    Edit->SetText("xy-34");
    EXPECT_EQ(Edit->GetText(), "xy-34");
}

TEST_F(MaskEditTest, RequiredPositionsMustBeFilled) {
    const struct {
        const char *Mask, *Text;
        bool Complete;
    } cases[] = {
        {"000-000;1;_", "123-456", true},
        {"000-000;1;_", "123-45", false}, // the last required digit is blank
        {"999-000;1;_", "   -456", true}, // optional digits may stay blank
        {"LL;1;_", "a", false},
        {"ll;1;_", "", true},
        {"", "", true}, // no mask, nothing to fill
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Mask) + " / " + c.Text);
        Edit->SetEditMask(c.Mask);
        Edit->SetText(c.Text);
        EXPECT_EQ(Edit->IsComplete(), c.Complete);
        if (c.Complete) {
            EXPECT_NO_THROW(Edit->ValidateEdit());
        } else {
            const int beeps = BeepCount();
            EXPECT_THROW(Edit->ValidateEdit(), EDBEditError);
            EXPECT_GT(BeepCount(), beeps);
        }
    }
}

// Leaving a changed edit that does not fill its mask brings the focus back and reports the error
// through the application once the focus change is over; an unchanged edit may be left as it is.
TEST_F(MaskEditTest, LeavingAnIncompleteEditReportsAndComesBack) {
    auto *Other = new TCustomMaskEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 40, 200, 21);
    std::vector<AnsiString> errors;
    Application->OnException = [&](TObject *, const Exception &E) {
        EXPECT_NE(dynamic_cast<const EDBEditError *>(&E), nullptr);
        errors.push_back(E.Message());
    };
    Edit->SetEditMask("000;1;_");
    Edit->SetModified(false);
    Other->SetFocus();
    Display.ProcessMessages();
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(Other->Focused());

    Edit->SetFocus();
    Edit->SetSelStart(0);
    Display.Type("12");
    Other->SetFocus();
    Display.ProcessMessages();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Edit->Focused());

    Edit->SetSelStart(2);
    Display.Type("3");
    Other->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Other->Focused());
    Application->OnException = nullptr;
}
