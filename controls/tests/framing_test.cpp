// The framing block on an edit (state colours, the custom frame turning hot under the mouse and with
// the focus) and the frame controller pushing one set of values to a group of controls.
#include "controls/sx_buttons.h"
#include "controls/sx_edits.h"
#include "controls/sx_frame_controller.h"
#include "controls/sx_label.h"
#include "controls/sx_list_box.h"
#include "controls/sx_panels.h"
#include "form_fixture.h"
#include "platform/core/text_form.h"

namespace {

class FramingTest : public StyledFormTest {};

TEST_F(FramingTest, StateColoursFollowFocusAndEnabled) {
    auto *edit = Make<TSxEdit>();
    auto *other = Make<TSxEdit>();
    other->SetTop(40);
    // A focus colour never set apart follows Color; once set it stays.
    edit->SetColor(clYellow);
    EXPECT_EQ(edit->Framing().FocusColor, clYellow);
    SetPropValue(edit, "FocusColor", int64_t(clAqua));
    edit->SetColor(clLime);
    EXPECT_EQ(edit->Framing().FocusColor, clAqua);
    SetPropValue(edit, "DisabledColor", int64_t(clGray));
    edit->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(edit->Color(), clAqua);
    other->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(edit->Color(), clLime);
    edit->SetEnabled(false);
    EXPECT_EQ(edit->Color(), clGray);
    edit->SetEnabled(true);
    EXPECT_EQ(edit->Color(), clLime);
    EXPECT_EQ(edit->NormalColor(), clLime) << "state colours never become the user's colour";
}

TEST_F(FramingTest, HotFrameShowsUnderTheMouseAndWithTheFocus) {
    auto *edit = Make<TSxEdit>();
    edit->SetBounds(20, 20, 120, 24);
    auto *other = Make<TSxEdit>();
    other->SetBounds(20, 80, 120, 24);
    SetPropValue(edit, "FrameColor", int64_t(clBlue));
    SetPropValue(edit, "FrameHotColor", int64_t(clRed));
    SetPropValue(edit, "FrameSides", int64_t(TSides{sdBottom}.ToInt()));
    SetPropValue(edit, "FrameHotTrack", true);
    EXPECT_TRUE(edit->Framing().FrameVisible) << "hot tracking shows the frame";
    EXPECT_EQ(edit->Framing().FrameSides, AllSides) << "and frames every side again";
    other->SetFocus();
    Display.MouseMove({300, 250});
    Display.ProcessMessages();
    // The frame is painted over the window's border: flat in the normal colour, bold when hot.
    EXPECT_EQ(PixelOf(edit, 0, 10), ColorToRGB(clBlue));
    EXPECT_NE(PixelOf(edit, 1, 10), ColorToRGB(clBlue));
    Display.MouseMove(Display.CenterOf(edit));
    Display.ProcessMessages();
    EXPECT_TRUE(edit->MouseOverFlag());
    EXPECT_EQ(PixelOf(edit, 0, 10), ColorToRGB(clRed));
    EXPECT_EQ(PixelOf(edit, 1, 10), ColorToRGB(clRed)) << "fsFlatBold while hot";
    Display.MouseMove({300, 250});
    Display.ProcessMessages();
    EXPECT_EQ(PixelOf(edit, 0, 10), ColorToRGB(clBlue));
    edit->SetFocus();
    Display.ProcessMessages();
    EXPECT_TRUE(edit->InControlFlag());
    EXPECT_EQ(PixelOf(edit, 0, 10), ColorToRGB(clRed)) << "the focus makes it hot as well";
    other->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(PixelOf(edit, 0, 10), ColorToRGB(clBlue));
}

TEST_F(FramingTest, EnterMovesOnWithTabOnEnter) {
    auto *first = Make<TSxEdit>();
    auto *second = Make<TSxEdit>();
    second->SetTop(40);
    first->SetFocus();
    Display.ProcessMessages();
    Display.PressKey(VK_RETURN);
    EXPECT_TRUE(first->Focused()) << "Enter stays without TabOnEnter";
    SetPropValue(first, "TabOnEnter", true);
    Display.PressKey(VK_RETURN);
    Display.ProcessMessages();
    EXPECT_TRUE(second->Focused());
}

TEST_F(FramingTest, ControllerPushesOnceAfterTheOutermostUnlock) {
    auto *controller = new TSxFrameController(Form);
    auto *edit = Make<TSxEdit>();
    auto *memo = Make<TSxMemo>();
    SetPropValue(edit, "FrameController", static_cast<TObject *>(controller));
    memo->SetFrameController(controller);
    EXPECT_EQ(controller->ControlCount(), 2);
    controller->SetFrameColor(clRed);
    EXPECT_EQ(edit->Framing().FrameColor, clRed) << "an unlocked controller pushes at once";
    controller->LockUpdates();
    controller->LockUpdates();
    controller->SetFrameColor(clGreen);
    controller->SetFrameStyle(fsLowered);
    controller->SetDisabledColor(clGray);
    controller->UnlockUpdates();
    EXPECT_EQ(edit->Framing().FrameColor, clRed) << "still locked once";
    EXPECT_EQ(memo->Framing().FrameStyle, fsFlat);
    controller->UnlockUpdates();
    EXPECT_EQ(controller->UpdateCount(), 0);
    for (auto *framing : {&edit->Framing(), &memo->Framing()}) {
        EXPECT_EQ(framing->FrameColor, clGreen);
        EXPECT_EQ(framing->FrameStyle, fsLowered);
        EXPECT_EQ(framing->DisabledColor, clGray);
    }
    controller->UnlockUpdates();
    EXPECT_EQ(controller->UpdateCount(), 0) << "an extra unlock does not go below zero";
}

TEST_F(FramingTest, ControllerColourAndParentColour) {
    auto *controller = new TSxFrameController(Form);
    controller->SetColor(clYellow);
    EXPECT_EQ(controller->FocusColor(), clYellow) << "a focus colour equal to the colour moves along";
    auto *edit = Make<TSxEdit>();
    edit->SetFrameController(controller);
    EXPECT_EQ(edit->Color(), clYellow);
    controller->SetParentColor(true);
    edit->SetColor(clLime);
    controller->LockUpdates();
    controller->UnlockUpdates();
    EXPECT_EQ(edit->Color(), Form->Color()) << "with ParentColor the full push writes ParentColor, not Color";
}

TEST_F(FramingTest, ColorIsStoredOnlyWithoutControllerAndWhileEnabled) {
    auto *controller = new TSxFrameController(Form);
    struct Case {
        const char *Name;
        bool Controller, Enabled, ParentColor, Stored;
    } cases[] = {
        {"own colour", false, true, false, true},
        {"controller supplies it", true, true, false, false},
        {"disabled shows its disabled colour", false, false, false, false},
        {"parent colour", false, true, true, false},
    };
    for (const Case &c : cases) {
        auto *edit = Make<TSxEdit>();
        edit->SetColor(clYellow);
        if (c.Controller)
            edit->SetFrameController(controller);
        edit->SetColor(clYellow);
        edit->SetEnabled(c.Enabled);
        if (c.ParentColor)
            edit->SetParentColor(true);
        const TPropInfo *info = GetPropInfo(edit, "Color");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->IsStoredValue(edit), c.Stored) << c.Name;
    }
    // The list box publishes the block too and follows the same rule.
    auto *list = Make<TSxListBox>();
    list->SetColor(clYellow);
    EXPECT_TRUE(GetPropInfo(list, "Color")->IsStoredValue(list));
    list->SetFrameController(controller);
    EXPECT_FALSE(GetPropInfo(list, "Color")->IsStoredValue(list));
}

TEST_F(FramingTest, ClientsTakeWhatTheyUseAndForgetARemovedController) {
    auto *controller = new TSxFrameController(Form);
    auto *label = Make<TSxLabel>();
    auto *panel = Make<TSxPanel>();
    auto *check = Make<TSxCheckBox>();
    auto *edit = Make<TSxEdit>();
    for (TControl *c : std::initializer_list<TControl *>{label, panel, check, edit})
        SetPropValue(c, "FrameController", static_cast<TObject *>(controller));
    check->GlyphLook().FrameColor = clPurple;
    controller->SetFrameColor(clRed);
    EXPECT_EQ(check->GlyphLook().FrameColor, clPurple) << "a hidden controller frame leaves the buttons alone";
    EXPECT_EQ(panel->BorderOuter(), fsRaised);
    controller->LockUpdates();
    controller->SetFrameVisible(true);
    controller->SetFrameStyle(fsStatus);
    controller->SetColor(clCream);
    controller->UnlockUpdates();
    EXPECT_EQ(check->GlyphLook().FrameColor, clRed);
    EXPECT_EQ(panel->BorderOuter(), fsStatus);
    EXPECT_EQ(panel->FlatColorAdjustment(), 0);
    EXPECT_EQ(panel->Color(), clCream);
    EXPECT_EQ(ColorToRGB(panel->BorderHighlight()), ColorToRGB(LightenColor(clCream, 100)));
    EXPECT_EQ(label->Border().Outer, fsStatus);
    EXPECT_EQ(edit->Framing().FrameStyle, fsStatus);
    delete controller;
    EXPECT_EQ(panel->FrameController(), nullptr);
    EXPECT_EQ(edit->FrameController(), nullptr);
    EXPECT_EQ(label->FrameController(), nullptr);
    EXPECT_EQ(panel->BorderOuter(), fsStatus) << "the last values stay";
}

} // namespace

namespace {

TEST_F(FramingTest, OlderFormsAreReadAndWrittenAnew) {
    const char *text = R"(object OldForm: TTestForm
  object Ctl: TSxFrameController
    FrameVisible = True
  end
  object Edit: TSxEdit
    FrameFlat = True
    FrameFocusStyle = fsGroove
    FrameFlatStyle = fsWhatever
  end
  object Grouped: TSxEdit
    FrameController = Ctl
    FrameStyle = fsBump
  end
  object Label: TSxLabel
    FrameSides = [sdLeft]
  end
  object Panel: TSxPanel
    FrameSides = [sdTop]
  end
  object Button: TSxButton
    FrameFlat = True
  end
  object Check: TSxCheckBox
    Flat = True
  end
end
)";
    TTestForm form(nullptr);
    ReadComponentText(&form, text, "old.form");
    auto *edit = dynamic_cast<TSxEdit *>(form.FindComponent("Edit"));
    EXPECT_TRUE(edit->Framing().FrameHotTrack);
    EXPECT_EQ(edit->Framing().FrameStyle, fsStatus);
    EXPECT_EQ(edit->Framing().FrameHotStyle, fsGroove) << "FrameFocusStyle, read after FrameFlat, wins";
    EXPECT_TRUE(dynamic_cast<TSxButton *>(form.FindComponent("Button"))->HotTrack());
    EXPECT_TRUE(dynamic_cast<TSxCheckBox *>(form.FindComponent("Check"))->Look().HotTrack);
    const AnsiString written = WriteComponentText(&form);
    for (const char *old : {"FrameFlat", "FrameFocusStyle", "FrameSides = [sd", "Flat = True", "FrameFlatStyle"})
        EXPECT_EQ(written.find(old), AnsiString::npos) << old << " written in\n" << written;
    EXPECT_NE(written.find("FrameHotTrack = True"), AnsiString::npos) << written;
    // The grouped edit's framing comes from its controller and is not stored with it.
    const size_t grouped = written.find("object Grouped");
    ASSERT_NE(grouped, AnsiString::npos);
    EXPECT_EQ(written.find("FrameStyle", grouped), AnsiString::npos) << written;
    EXPECT_TRUE(dynamic_cast<TSxEdit *>(form.FindComponent("Grouped"))->Framing().FrameVisible)
        << "the controller's values win after loading";
}

} // namespace
