// Escape in a window: its cancel button, else a button that closes the window.
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    const char *Name;
    const char *First;  // caption of the first button
    bool FirstCancel;   // its Cancel property
    const char *Second; // caption of the second button
    bool SecondCancel;
    int Pressed; // which button Escape presses: 1, 2, or 0 for none
};

class EscapeKey : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeKey, PressesTheButtonThatCloses) {
    THeadlessDisplay display;
    Application->Initialize();
    auto *form = new TForm(Application);
    form->SetBounds(100, 100, 300, 200);
    auto *edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 24);
    int pressed = 0;
    auto *first = new TButton(form);
    first->SetParent(form);
    first->SetCaption(GetParam().First);
    first->SetCancel(GetParam().FirstCancel);
    first->SetBounds(10, 120, 80, 25);
    first->OnClick = [&](TObject *) { pressed = 1; };
    auto *second = new TButton(form);
    second->SetParent(form);
    second->SetCaption(GetParam().Second);
    second->SetCancel(GetParam().SecondCancel);
    second->SetBounds(100, 120, 80, 25);
    second->OnClick = [&](TObject *) { pressed = 2; };
    form->Show();
    form->SetActiveControl(edit);
    display.ProcessMessages();
    ASSERT_EQ(GetFocus(), edit->Handle());

    display.PressKey(VK_ESCAPE);
    display.ProcessMessages();
    EXPECT_EQ(pressed, GetParam().Pressed);
}

INSTANTIATE_TEST_SUITE_P(Windows, EscapeKey,
                         ::testing::Values(EscapeCase{"CloseWithAccelerator", "&Close", false, "Go", false, 1},
                                           EscapeCase{"CloseCaption", "Next", false, "Close", false, 2},
                                           EscapeCase{"CancelCaption", "Ok", false, "&Cancel", false, 2},
                                           EscapeCase{"CancelButtonBeforeAClose", "Close", false, "Stop", true, 2},
                                           EscapeCase{"NoClosingButton", "Ok", false, "Next", false, 0}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
