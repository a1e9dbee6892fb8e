// The tool bar's layout, its settings pushed to the buttons, the drop-down button with its menu, the
// accelerators of tool buttons, and the control button's auto-repeat on the virtual clock.
#include "controls/sx_status_bar.h"
#include "controls/sx_toolbar.h"
#include "form_fixture.h"
#include "platform/core/text_form.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/menus.h"

namespace {

// Records where the menu was asked to open and still opens it.
class TRecordingMenu : public TPopupMenu {
  public:
    using TPopupMenu::TPopupMenu;
    void Popup(int X, int Y) override {
        ++Opened;
        At = {X, Y};
        TPopupMenu::Popup(X, Y);
    }
    int Opened = 0;
    TPoint At;
};

class ToolbarTest : public StyledFormTest {
  protected:
    // A bar inside a holder of the given width, so that its top alignment gives it that width.
    TSxToolbar *Bar(int Width) {
        auto *holder = Make<TSxPanel>();
        holder->SetBorderOuter(fsNone);
        holder->SetBounds(0, 0, Width, 200);
        return Make<TSxToolbar>(holder);
    }
    std::vector<TSxToolButton *> Buttons(TSxToolbar *Bar, int Count) {
        std::vector<TSxToolButton *> out;
        for (int i = 0; i < Count; ++i)
            out.push_back(Make<TSxToolButton>(Bar));
        return out;
    }
    TRecordingMenu *Menu(int Items) {
        auto *menu = new TRecordingMenu(Form);
        for (int i = 0; i < Items; ++i) {
            auto *item = new TMenuItem(Form);
            item->SetCaption("Get Code");
            menu->Items()->Add(item);
        }
        return menu;
    }
};

TEST_F(ToolbarTest, ArrangesButtonsInRowsAndFitsItsHeight) {
    struct Case {
        bool Wrap;
        std::vector<TPoint> Places;
        int Height;
    } cases[] = {
        {true, {{4, 2}, {29, 2}, {54, 2}, {4, 27}, {29, 27}}, 2 * 25 + 2 * 2},
        {false, {{4, 2}, {29, 2}, {54, 2}, {79, 2}, {104, 2}}, 25 + 2 * 2},
    };
    for (const Case &c : cases) {
        TSxToolbar *bar = Bar(100);
        bar->SetWrapControls(c.Wrap);
        auto buttons = Buttons(bar, 5);
        bar->ArrangeControls();
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ((TPoint{buttons[i]->Left(), buttons[i]->Top()}), c.Places[i]) << "wrap " << c.Wrap << " #" << i;
        EXPECT_EQ(bar->Height(), c.Height) << "wrap " << c.Wrap;
        EXPECT_EQ(bar->BorderOuter(), fsGroove);
        EXPECT_EQ(bar->BorderSides(), TSides{sdTop}) << "top aligned: the divider on top";
    }
}

TEST_F(ToolbarTest, ButtonsFollowTheBarUntilSetByHand) {
    TSxToolbar *bar = Bar(390);
    auto buttons = Buttons(bar, 2);
    buttons[1]->SetWidth(33);
    bar->SetTextOptions(ttoShowTextLabels);
    EXPECT_EQ(buttons[0]->Width(), 60);
    EXPECT_EQ(buttons[0]->Height(), 40);
    EXPECT_EQ(buttons[0]->Layout(), blGlyphTop);
    EXPECT_TRUE(buttons[0]->ShowCaption());
    EXPECT_EQ(bar->RowHeight(), 40);
    EXPECT_EQ(buttons[1]->Width(), 33) << "a width set on the button stays";
    EXPECT_TRUE(buttons[1]->UseToolbarButtonLayout());
    bar->SetButtonWidth(70);
    EXPECT_EQ(bar->TextOptions(), ttoCustom);
    EXPECT_EQ(buttons[0]->Width(), 70);
    // A caption wider than the bar's button width widens the button to fit it.
    buttons[0]->SetCaption("&HTML Settings");
    TCanvas probe;
    probe.SetFont(buttons[0]->Font());
    TRect m{0, 0, 1, 0};
    probe.DrawText("&HTML Settings", m, DT_CALCRECT | DT_SINGLELINE);
    bar->SetButtonWidth(20);
    EXPECT_EQ(buttons[0]->Width(), std::max(20, m.Width() + 8));
    EXPECT_GT(buttons[0]->Width(), 20);
    // A drop-down style adds its arrow part and leaves any group.
    buttons[1]->SetGroupIndex(3);
    buttons[1]->SetToolStyle(tsDropDown);
    EXPECT_EQ(buttons[1]->Width(), 33 + TSxToolButton::DropDownPartWidth);
    EXPECT_EQ(buttons[1]->GroupIndex(), 0);
}

TEST_F(ToolbarTest, DropDownButtonOpensItsMenuFromTheArrowPart) {
    TSxToolbar *bar = Bar(390);
    auto *button = Buttons(bar, 1)[0];
    button->SetToolStyle(tsDropDown);
    TRecordingMenu *menu = Menu(1);
    button->SetDropDownMenu(menu);
    int clicks = 0, drops = 0;
    button->OnClick = [&](TObject *) { ++clicks; };
    button->OnDropDown = [&](TObject *Sender) {
        EXPECT_EQ(Sender, menu);
        ++drops;
    };
    Display.ProcessMessages();
    const TPoint left = button->ClientToScreen({4, 10});
    // Two points of the arrow part far enough apart that quick presses are no double click.
    const TPoint arrow = button->ClientToScreen({button->Width() - 2, 10});
    const TPoint arrow2 = button->ClientToScreen({button->Width() - 12, 10});
    Display.Click(left);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(menu->Opened, 0);
    Display.Click(arrow);
    EXPECT_EQ(menu->Opened, 1);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(clicks, 0 + 1) << "opening the menu is no click";
    EXPECT_EQ(menu->At, button->ClientToScreen({0, button->Height()}));
    EXPECT_TRUE(stdctrls::MenuTracking());
    // A press right after the menu closed does not open it again; a later one does.
    Display.PressKey(VK_ESCAPE);
    EXPECT_FALSE(stdctrls::MenuTracking());
    Display.Click(arrow2);
    EXPECT_EQ(menu->Opened, 1);
    Display.AdvanceTime(150);
    Display.Click(arrow);
    EXPECT_EQ(menu->Opened, 2);
    Display.PressKey(VK_ESCAPE);
    // Without OnClick the whole button opens the menu; an empty menu does nothing.
    button->OnClick = nullptr;
    Display.AdvanceTime(150);
    Display.Click(left);
    EXPECT_EQ(menu->Opened, 3);
    Display.PressKey(VK_ESCAPE);
    button->SetDropDownMenu(Menu(0));
    Display.AdvanceTime(150);
    Display.Click(arrow);
    EXPECT_FALSE(stdctrls::MenuTracking());
}

TEST_F(ToolbarTest, MenuTooWideForTheScreenOpensRightAligned) {
    Form->SetBounds(1024 - 200, 0, 200, 150);
    Display.ProcessMessages();
    TSxToolbar *bar = Bar(190);
    auto *button = Buttons(bar, 3)[2];
    button->SetToolStyle(tsDropDown);
    TRecordingMenu *menu = Menu(1);
    menu->Items()->Items(0)->SetCaption("A rather long menu item caption");
    button->SetDropDownMenu(menu);
    Display.ProcessMessages();
    Display.Click(button->ClientToScreen({button->Width() - 4, 10}));
    ASSERT_EQ(menu->Opened, 1);
    const TPoint corner = button->ClientToScreen({0, button->Height()});
    EXPECT_LT(menu->At.x, corner.x) << "moved left so its right edge meets the button's";
    TCanvas probe;
    const TFont menuFont;
    probe.SetFont(&menuFont);
    EXPECT_EQ(menu->At.x, corner.x + button->Width() - (probe.TextWidth("A rather long menu item caption") + 56));
    Display.PressKey(VK_ESCAPE);
}

TEST_F(ToolbarTest, AcceleratorsClickToolButtons) {
    TSxToolbar *bar = Bar(390);
    auto buttons = Buttons(bar, 2);
    buttons[0]->SetCaption("&Build Search");
    buttons[1]->SetCaption("&Upload");
    int build = 0, upload = 0;
    buttons[0]->OnClick = [&](TObject *) { ++build; };
    buttons[1]->OnClick = [&](TObject *) { ++upload; };
    Display.PressKey('B', TShiftState{ssAlt});
    Display.PressKey('U', TShiftState{ssAlt});
    EXPECT_EQ(build, 1);
    EXPECT_EQ(upload, 1);
    buttons[1]->SetEnabled(false);
    Display.PressKey('U', TShiftState{ssAlt});
    EXPECT_EQ(upload, 1) << "a disabled button ignores its accelerator";
}

TEST_F(ToolbarTest, GroupedToolButtonsToggle) {
    TSxToolbar *bar = Bar(390);
    auto buttons = Buttons(bar, 2);
    for (auto *b : buttons)
        b->SetGroupIndex(1);
    Display.ProcessMessages();
    Display.ClickControl(buttons[0]);
    EXPECT_TRUE(buttons[0]->Down());
    EXPECT_EQ(buttons[0]->State(), TSxToolButton::tbsExclusive);
    Display.ClickControl(buttons[1]);
    EXPECT_TRUE(buttons[1]->Down());
    EXPECT_FALSE(buttons[0]->Down());
    EXPECT_EQ(buttons[0]->State(), TSxToolButton::tbsUp);
}

TEST_F(ToolbarTest, ControlButtonRepeatsWhileHeld) {
    auto *button = Make<TSxControlButton>();
    button->SetBounds(20, 20, 17, 21);
    button->SetStyle(cbsUp);
    button->SetRepeatClicks(true);
    int clicks = 0;
    button->OnClick = [&](TObject *) { ++clicks; };
    Display.ProcessMessages();
    const TPoint centre = Display.CenterOf(button);
    Display.MouseDown(centre);
    EXPECT_TRUE(button->Down());
    Display.AdvanceTime(399);
    EXPECT_EQ(clicks, 0);
    Display.AdvanceTime(1);
    EXPECT_EQ(clicks, 1) << "the first repeat after 400 ms";
    Display.AdvanceTime(100);
    EXPECT_EQ(clicks, 2);
    Display.AdvanceTime(250);
    EXPECT_EQ(clicks, 4) << "then every 100 ms";
    Display.MouseUp(centre);
    EXPECT_EQ(clicks, 5) << "and one more for the release inside";
    EXPECT_FALSE(button->Down());
    Display.AdvanceTime(1000);
    EXPECT_EQ(clicks, 5) << "released: no more repeats";
    // The arrow is drawn in the face.
    EXPECT_EQ(PixelOf(button, 8, 9), ColorToRGB(clBlack));
}

TEST_F(ToolbarTest, GlyphLayoutsPutTheImageOnItsSideOfTheCaption) {
    auto *images = new TImageList(Form);
    TBitmap red(16, 16, pfDevice);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect{0, 0, 16, 16});
    images->AddMasked(&red, clNone);
    auto *b = Make<TSxToolButton>();
    b->SetImages(images);
    b->SetImageIndex(0);
    b->SetShowCaption(true);
    b->SetCaption("Go");
    b->Font()->SetColor(TColor(0x00B000));
    b->SetBounds(20, 20, 90, 70);
    // A short caption, then one that wraps: each paint places them by their own height.
    int lineInk = 0;
    for (TButtonLayout layout : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom})
        for (const char *text : {"Go", "Go on to the next page", "Go"}) {
            SCOPED_TRACE(testing::Message() << text << ", layout " << layout);
            b->SetCaption(text);
            b->SetLayout(layout);
            const TRect image = b->GetImageRect(), caption = b->GetCaptionRect();
            EXPECT_EQ(InkBounds(b, clRed), image) << "the image where its place is";
            const TRect ink = InkBounds(b, TColor(0x00B000));
            ASSERT_GE(ink.Right, 0) << "the caption is drawn";
            EXPECT_TRUE(caption.Contains(ink.TopLeft()) && caption.Contains({ink.Right - 1, ink.Bottom - 1}));
            // Every line of the caption is drawn: the wrapped one stands taller than one line.
            if (text[2] == 0)
                lineInk = ink.Height();
            else
                EXPECT_GT(ink.Height(), lineInk + lineInk / 2);
            switch (layout) {
            case blGlyphLeft:
                EXPECT_LE(image.Right, ink.Left);
                break;
            case blGlyphRight:
                EXPECT_GE(image.Left, ink.Right);
                break;
            case blGlyphTop:
                EXPECT_LE(image.Bottom, ink.Top);
                break;
            case blGlyphBottom:
                EXPECT_GE(image.Top, ink.Bottom);
                break;
            }
        }
    // Held down, the caption shows in the highlight text colour, moved with the button's face (the
    // frame may use the same colour: only the caption's place is looked at).
    for (TButtonLayout layout : {blGlyphLeft, blGlyphTop}) {
        SCOPED_TRACE(testing::Message() << "held down, layout " << layout);
        b->SetLayout(layout);
        const TRect up = InkBounds(b, TColor(0x00B000));
        Display.MouseDown(b->ClientToScreen({5, 5}));
        const TRect place = b->GetCaptionRect();
        EXPECT_EQ(InkBounds(b, TColor(0x00B000), &place).Right, -1) << "pixels in the font's own colour";
        EXPECT_EQ(InkBounds(b, clHighlightText, &place), (TRect{up.Left + 1, up.Top + 1, up.Right + 1, up.Bottom + 1}));
        Display.MouseUp(b->ClientToScreen({5, 5}));
        EXPECT_EQ(InkBounds(b, TColor(0x00B000)), up) << "let go";
        Display.AdvanceTime(150);
    }
}

TEST_F(ToolbarTest, ControlButtonStylesPointTheirArrows) {
    // The ink's extent across the arrow at its first and last line, along the way it points.
    struct Case {
        TSxControlButtonStyle Style;
        bool Horizontal; // the arrow points left or right
        bool TipFirst;   // its tip is at the first (left or top) ink line
    } cases[] = {
        {cbsLeft, true, true},   {cbsRight, true, false},     {cbsUp, false, true},
        {cbsDown, false, false}, {cbsDropDown, false, false},
    };
    auto *button = Make<TSxControlButton>();
    button->SetBounds(20, 20, 21, 21);
    const TColorRef black = ColorToRGB(clBlack);
    std::vector<std::vector<bool>> shapes;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Style);
        button->SetStyle(c.Style);
        std::vector<bool> shape;
        std::vector<int> across(21, 0); // ink per line along the arrow's direction
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x) {
                const bool on = PixelOf(button, x, y) == black;
                shape.push_back(on);
                if (on)
                    ++across[c.Horizontal ? x : y];
            }
        int first = 0, last = 20;
        while (first < 21 && !across[first])
            ++first;
        while (last >= 0 && !across[last])
            --last;
        ASSERT_LT(first, last) << "an arrow is drawn";
        if (c.TipFirst)
            EXPECT_LT(across[first], across[last]);
        else
            EXPECT_GT(across[first], across[last]);
        shapes.push_back(shape);
    }
    EXPECT_NE(shapes[3], shapes[4]) << "the drop-down arrow is not the down arrow";
    button->SetStyle(cbsNone);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_NE(PixelOf(button, x, y), black) << "no glyph, no arrow";
}

TEST_F(ToolbarTest, StoredControlOrderIsKept) {
    const char *text = R"(object BarForm: TTestForm
  Width = 400
  object Bar: TSxToolbar
    ToolbarControls = (B3 B1 Missing B2)
    CustomizeCaptions.Title = 'Arrange the buttons'
    object B1: TSxToolButton
    end
    object B2: TSxToolButton
    end
    object B3: TSxToolButton
    end
  end
end
)";
    TTestForm form(nullptr);
    ReadComponentText(&form, text, "bar.form");
    auto *bar = dynamic_cast<TSxToolbar *>(form.FindComponent("Bar"));
    auto at = [&](const char *Name) { return dynamic_cast<TControl *>(form.FindComponent(Name))->Left(); };
    EXPECT_EQ(at("B3"), 4);
    EXPECT_EQ(at("B1"), 29);
    EXPECT_EQ(at("B2"), 54);
    EXPECT_NE(WriteComponentText(&form).find("ToolbarControls = (\n      B3\n      B1\n      B2)"), AnsiString::npos)
        << WriteComponentText(&form);
    EXPECT_EQ(bar->CustomizeCaptions()->Text(TSxCustomizeCaptions::ccTitle), "Arrange the buttons");
    EXPECT_EQ(bar->CustomizeCaptions()->Text(TSxCustomizeCaptions::ccMoveUp), "Move Up");
    EXPECT_NE(WriteComponentText(&form).find("CustomizeCaptions.MoveUp = 'Move Up'"), AnsiString::npos)
        << "once one text was set, all are stored";
    TTestForm plain(nullptr);
    auto *fresh = new TSxToolbar(&plain);
    fresh->SetName("Fresh");
    EXPECT_EQ(WriteComponentText(&plain).find("CustomizeCaptions"), AnsiString::npos) << "untouched texts are not";
    // A button that goes leaves the order; the rest close up.
    delete form.FindComponent("B1");
    bar->ArrangeControls();
    EXPECT_EQ(bar->ControlOrder().size(), 2u);
    EXPECT_EQ(at("B2"), 29);
}

TEST_F(ToolbarTest, StatusBarGripSizesOnlyASizeableForm) {
    struct Case {
        TFormBorderStyle Border;
        TWindowState State;
        bool Grip;
    } cases[] = {{bsSizeable, wsNormal, true}, {bsDialog, wsNormal, false}, {bsSizeable, wsMaximized, false}};
    for (const Case &c : cases) {
        auto *form = new TCommandForm(nullptr);
        form->SetBorderStyle(c.Border);
        form->SetBounds(0, 0, 300, 200);
        form->Show();
        form->SetWindowState(c.State);
        auto *bar = new TSxStatusBar(form);
        bar->SetParent(form);
        Display.ProcessMessages();
        EXPECT_EQ(bar->Height(), 19);
        EXPECT_EQ(bar->Top() + bar->Height(), form->ClientHeight()) << "at the bottom";
        EXPECT_EQ(bar->GripValid(), c.Grip) << c.Border;
        Display.Click(bar->ClientToScreen({bar->Width() - 4, 10}));
        EXPECT_EQ(form->Commands, c.Grip ? std::vector<unsigned>{SC_SIZE + 8} : std::vector<unsigned>{}) << c.Border;
        if (c.Grip) {
            EXPECT_EQ(PixelOf(bar, bar->Width() - 5, bar->Height() - 1 - 12), ColorToRGB(clBtnHighlight));
        }
        delete form;
    }
}

TEST_F(ToolbarTest, StatusBarSimpleModeAndScaledPanes) {
    auto *bar = Make<TSxStatusBar>();
    bar->SetAlign(alNone);
    bar->SetBounds(0, 0, 200, 19);
    auto *a = Make<TSxPanel>(bar);
    auto *b = Make<TSxPanel>(bar);
    a->SetBounds(0, 0, 50, 17);
    b->SetBounds(50, 0, 150, 17);
    b->SetVisible(false);
    bar->SetSimpleStatus(true);
    EXPECT_FALSE(a->Visible());
    // The simple status wears its own frame.
    bar->SetFlatColor(clBlack);
    bar->SetFlatColorAdjustment(0);
    EXPECT_EQ(PixelOf(bar, 5, 0), ColorToRGB(clBlack)) << "flat, in the flat colour";
    bar->SetSimpleFrameStyle(fsLowered);
    EXPECT_EQ(PixelOf(bar, 5, 0), ColorToRGB(clBtnShadow));
    bar->SetSimpleStatus(false);
    EXPECT_TRUE(a->Visible());
    EXPECT_TRUE(b->Visible()) << "every pane shows again, also one hidden before";
    bar->SetAutoScalePanes(true);
    bar->SetWidth(300);
    EXPECT_EQ(a->Width(), 75);
    EXPECT_EQ(b->Width(), 225);
    bar->SetBorderOuter(fsLowered);
    EXPECT_FALSE(bar->AutoStyle()) << "a border set by hand ends the automatic style";
}

} // namespace

namespace {
// An action carries Checked and ImageIndex to a tool button: assigning it keeps a button already down
// and an image already chosen, later changes are taken, and what the action supplies is not stored
// with the button.
TEST_F(ToolbarTest, ActionsCarryDownAndImageIndexAndStoreThemForTheButton) {
    TSxToolbar *bar = Bar(390);
    auto buttons = Buttons(bar, 2);
    for (auto *b : buttons)
        b->SetGroupIndex(1);
    buttons[1]->SetAllowAllUp(true);
    auto *list = new TActionList(Form);
    auto *action = new TAction(Form);
    action->SetActionList(list);
    action->SetImageIndex(4);

    buttons[0]->SetImageIndex(2);
    buttons[0]->SetDown(true);
    buttons[0]->SetAction(action);
    EXPECT_TRUE(buttons[0]->Down()) << "a button already down stays down";
    EXPECT_EQ(buttons[0]->ImageIndex(), 2) << "an image already chosen stays";
    EXPECT_FALSE(buttons[0]->IsCheckedLinked());
    EXPECT_FALSE(buttons[0]->IsImageIndexLinked());

    buttons[1]->SetAction(action);
    EXPECT_EQ(buttons[1]->ImageIndex(), 4) << "a button without an image takes the action's";
    EXPECT_TRUE(buttons[1]->IsImageIndexLinked());
    action->SetChecked(true);
    EXPECT_TRUE(buttons[1]->Down()) << "a later change of the action is taken";
    EXPECT_TRUE(buttons[1]->IsCheckedLinked());
    action->SetImageIndex(5);
    EXPECT_EQ(buttons[1]->ImageIndex(), 5);

    TPropInfo const *down = GetPropInfo(buttons[1], "Down");
    TPropInfo const *image = GetPropInfo(buttons[1], "ImageIndex");
    ASSERT_TRUE(down && image && down->Stored && image->Stored);
    EXPECT_FALSE(down->Stored(buttons[1])) << "the action stores Checked";
    EXPECT_FALSE(image->Stored(buttons[1])) << "and the image index";
    buttons[1]->SetImageIndex(1);
    EXPECT_TRUE(image->Stored(buttons[1])) << "an index of the button's own is stored";

    // A caption display that follows the bar is the bar's to store.
    bar->SetShowButtonCaptions(true);
    ASSERT_TRUE(buttons[0]->ShowCaption());
    const TPropInfo *caption = GetPropInfo(buttons[0], "ShowCaption");
    EXPECT_FALSE(caption->Stored(buttons[0]));
    buttons[0]->SetShowCaption(true);
    EXPECT_TRUE(caption->Stored(buttons[0])) << "set by hand, it is the button's own";

    // So is a size that follows the bar.
    bar->SetShowButtonCaptions(false);
    const TPropInfo *width = GetPropInfo(buttons[1], "Width");
    const TPropInfo *height = GetPropInfo(buttons[1], "Height");
    ASSERT_EQ(buttons[1]->Width(), bar->ButtonWidth());
    EXPECT_FALSE(width->Stored(buttons[1]));
    EXPECT_FALSE(height->Stored(buttons[1]));
    buttons[1]->SetWidth(bar->ButtonWidth() + 10);
    EXPECT_FALSE(buttons[1]->UseToolbarButtonSize());
    EXPECT_TRUE(width->Stored(buttons[1]));
    EXPECT_TRUE(height->Stored(buttons[1])) << "a button sized by hand keeps both sides";

    // The other way: an action made from a button takes its Down and ImageIndex.
    auto *made = new TAction(Form);
    ASSERT_TRUE(buttons[1]->Down());
    made->Assign(buttons[1]);
    EXPECT_TRUE(made->Checked());
    EXPECT_EQ(made->ImageIndex(), 1);
}
} // namespace
