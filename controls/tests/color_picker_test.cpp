#include "controls/sx_color_picker.h"
#include "controls/sx_edits.h"
#include "controls/sx_popup.h"
#include "controls/tests/form_fixture.h"
#include "platform/ui/stdctrls/buttons.h"

namespace {

// A picker with every row, a font 11 pixels high (caption rows of 23) and a 4-pixel interior inset:
// interior (4, 4)-(148, 245), no-colour row from 4, default row from 28, grid from 52 with 18x18
// cells, the gap at 142..150, system colours from 150, "More Colors..." from 222.
class ColorPickerTest : public StyledFormTest {
  protected:
    TSxColorPicker *FullPicker() {
        auto *p = new TSxColorPicker(Form);
        p->Font()->SetHeight(-11);
        p->SetShowNoColor(true);
        p->SetShowDefaultColor(true);
        p->SetShowCustomColor(true);
        p->SetShowSystemColors(true);
        p->SetParent(Form);
        return p;
    }
};

TEST_F(ColorPickerTest, OnPopupFillsThePanelBeforeItShowsAndOnCloseFollows) {
    auto *anchor = Make<TButton>();
    anchor->SetBounds(40, 40, 80, 24);
    TSxPopupPanel panel(nullptr);
    std::vector<AnsiString> events;
    TSize shownSize{};
    // The handler adds the panel's content; the auto-sized panel must fit it when it shows.
    panel.OnPopup = [&](TObject *Sender) {
        EXPECT_EQ(Sender, &panel);
        EXPECT_EQ(panel.Popup(), nullptr) << "not yet shown";
        events.push_back("popup");
        auto *p = new TSxColorPicker(&panel);
        p->SetParent(&panel);
        p->SetBounds(0, 0, 60, 30);
    };
    panel.OnClose = [&](TObject *) { events.push_back("close"); };
    Display.Enqueue([&] {
        events.push_back("shown");
        ASSERT_NE(panel.Popup(), nullptr);
        TRect r;
        GetWindowRect(panel.Popup()->Handle(), r);
        shownSize = {r.Width(), r.Height()};
        Display.PressKey(VK_ESCAPE);
    });
    EXPECT_FALSE(panel.PopupBelow(anchor));
    EXPECT_EQ(events, (std::vector<AnsiString>{"popup", "shown", "close"}));
    ASSERT_EQ(panel.ControlCount(), 1) << "the content is back on the panel";
    TControl *picker = panel.Controls(0);
    EXPECT_GE(shownSize.cx, picker->Left() + picker->Width()) << "sized after OnPopup filled it";
    EXPECT_GE(shownSize.cy, picker->Top() + picker->Height());
}

TEST_F(ColorPickerTest, ADoubleClickReachesOnDblClickOfThePickerAndTheEdit) {
    auto *picker = FullPicker();
    picker->SetBounds(10, 10, picker->Width(), picker->Height());
    auto *edit = Make<TSxEdit>();
    edit->SetBounds(200, 10, 100, 21);
    for (TControl *c : std::initializer_list<TControl *>{picker, edit}) {
        int doubles = 0;
        c->OnDblClick = [&](TObject *Sender) {
            EXPECT_EQ(Sender, c);
            ++doubles;
        };
        Display.ProcessMessages();
        Display.Click(Display.CenterOf(c));
        Display.AdvanceTime(1000);
        EXPECT_EQ(doubles, 0) << "not on a single click";
        Display.DoubleClick(Display.CenterOf(c));
        Display.ProcessMessages();
        EXPECT_EQ(doubles, 1);
        c->OnDblClick = nullptr;
    }
}

TEST_F(ColorPickerTest, AutoSizeFollowsTheRowsShown) {
    auto *p = FullPicker();
    EXPECT_EQ(p->CaptionRowHeight(), 23);
    EXPECT_EQ(p->Width(), 2 * 4 + 144);
    EXPECT_EQ(p->Height(), 2 * 4 + 90 + 80 + 3 * 23 + 2);
    p->SetShowSystemColors(false);
    p->SetShowNoColor(false);
    EXPECT_EQ(p->Height(), 2 * 4 + 90 + 23 + 1 + 23);
}

TEST_F(ColorPickerTest, HitTestAndCellRectangles) {
    auto *p = FullPicker();
    struct Case {
        TPoint At;
        int Index;
    } cases[] = {
        {{10, 10}, pcNoColor},
        {{10, 40}, pcDefaultColor},
        {{5, 53}, 0},
        {{22, 53}, 1},
        {{131, 125}, 39},
        {{10, 145}, pcNothing},
        {{10, 151}, 40},
        {{95, 205}, 69},
        {{113, 205}, pcNothing},
        {{10, 230}, pcMoreColors},
        {{140, 230}, pcCustomColor},
        {{1, 100}, pcNothing}, // the border
    };
    for (const Case &c : cases)
        EXPECT_EQ(p->HitTest(c.At), c.Index) << c.At.x << "," << c.At.y;
    EXPECT_EQ(p->GetCellRect(0), (TRect{4, 52, 22, 70}));
    EXPECT_EQ(p->GetCellRect(39), (TRect{130, 124, 148, 142}));
    EXPECT_EQ(p->GetCellRect(40), (TRect{4, 150, 22, 168}));
    // Every cell's centre hits that cell.
    for (int i = 0; i < TSxColorPicker::ColorCount; ++i) {
        TRect r = p->GetCellRect(i);
        EXPECT_EQ(p->HitTest({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}), i);
    }
    // Without the top rows the grid starts at the interior's top.
    p->SetShowNoColor(false);
    p->SetShowDefaultColor(false);
    EXPECT_EQ(p->GetCellRect(0).Top, 4);
    EXPECT_EQ(p->HitTest({5, 5}), 0);
}

TEST_F(ColorPickerTest, SelectingByColour) {
    auto *p = FullPicker();
    p->SetDefaultColor(clHighlight);
    struct Case {
        bool System;
        TColor Color;
        int Index;
    } cases[] = {
        {true, clWindow, 45},
        {false, clWindow, 39}, // the classic window colour is white
        {true, clNone, pcNoColor},
        {true, clRed, 16},
        {true, clHighlight, pcDefaultColor},
        {false, TColor(0x123456), pcCustomColor},
    };
    for (const Case &c : cases) {
        p->SetShowSystemColors(c.System);
        p->SetSelectedColor(c.Color);
        EXPECT_EQ(p->SelColorIndex(), c.Index) << std::hex << c.Color;
    }
    EXPECT_EQ(p->CustomColor(), TColor(0x123456));
    EXPECT_EQ(p->SelectedColor(), TColor(0x123456));
    p->SetSelColorIndex(26);
    EXPECT_EQ(p->SelectedColor(), TColor(0x00FFFF));
    EXPECT_EQ(TSxColorPicker::TableName(26), "Yellow");
    EXPECT_EQ(TSxColorPicker::TableName(69), "Menu Bar");
    EXPECT_EQ(TSxColorPicker::TableColor(65), TColor(clSystemColor | 26)) << "index 25 is left out";
}

TEST_F(ColorPickerTest, CustomColoursAreSixHexDigits) {
    TSxCustomColors colors(nullptr);
    ASSERT_EQ(colors.Colors()->Count(), 16);
    EXPECT_EQ(colors.Colors()->Strings(15), "ColorP=FFFFFF");
    TStringList given;
    given.Add("ColorA=1ABCDEF");
    given.Add("ColorB=ff");
    colors.SetColors(&given);
    EXPECT_EQ(colors.Colors()->Strings(0), "ColorA=abcdef");
    EXPECT_EQ(colors.Colors()->Strings(1), "ColorB=0000ff");
}

TEST_F(ColorPickerTest, PopupPlacementStaysInTheWorkArea) {
    const TRect work{0, 0, 1024, 768};
    const TSize size{152, 120};
    struct Case {
        TRect Control;
        TAlignment Alignment;
        TRect Expected;
    } cases[] = {
        {{100, 100, 220, 121}, taRightJustify, {68, 121, 220, 241}},
        {{100, 100, 220, 121}, taLeftJustify, {100, 121, 252, 241}},
        {{100, 100, 221, 121}, taCenter, {84, 121, 236, 241}},
        {{950, 100, 1024, 121}, taLeftJustify, {872, 121, 1024, 241}}, // moved left to fit
        {{100, 700, 220, 721}, taRightJustify, {68, 580, 220, 700}},   // opens above
        {{0, 100, 60, 121}, taRightJustify, {0, 121, 152, 241}},       // not past the left edge
    };
    for (const Case &c : cases)
        EXPECT_EQ(TSxPopup::PlaceAt(c.Control, size, c.Alignment, work), c.Expected);
}

class ColorEditDropDownTest : public StyledFormTest {
  protected:
    void SetUp() override {
        StyledFormTest::SetUp();
        Edit = Make<TSxColorEdit>();
        Edit->SetBounds(200, 10, 120, 21);
        Edit->SetShowCustomColor(true);
        Edit->SetSelectedColor(clBlue);
        Edit->OnChange = [this](TObject *) { ++Changes; };
        Edit->OnCloseUp = [this](TObject *) { ++Closes; };
        Under = Make<TButton>();
        Under->SetBounds(20, 40, 60, 60); // beside the opened picker
        Under->OnClick = [this](TObject *) { ++UnderClicks; };
        Display.ProcessMessages();
    }
    // Drops the picker down and runs Step inside its loop.
    void DropDownAnd(std::function<void(TSxColorPicker *)> Step) {
        Display.Enqueue([this, Step] {
            ASSERT_NE(Edit->Picker(), nullptr);
            Step(Edit->Picker());
        });
        Display.Click(Edit->ClientToScreen({Edit->ClientWidth() - 6, 10}));
        Display.ProcessMessages();
    }
    TPoint CellOnScreen(TSxColorPicker *P, int Index) {
        TRect r = P->GetCellRect(Index);
        return P->Parent()->ClientToScreen({P->Left() + (r.Left + r.Right) / 2, P->Top() + (r.Top + r.Bottom) / 2});
    }
    TSxColorEdit *Edit = nullptr;
    TButton *Under = nullptr;
    int Changes = 0, Closes = 0, UnderClicks = 0;
};

TEST_F(ColorEditDropDownTest, ClickingACellChoosesItAndCloses) {
    HWND popup = nullptr;
    DropDownAnd([&](TSxColorPicker *P) {
        popup = P->Parent()->Handle();
        EXPECT_TRUE(IsWindowVisible(popup));
        EXPECT_NE(GetActiveWindow(), popup) << "the pop-up never takes activation";
        TRect r, e;
        GetWindowRect(popup, r);
        GetWindowRect(Edit->Handle(), e);
        EXPECT_EQ(r.Top, e.Bottom) << "just below the edit";
        EXPECT_EQ(r.Right, e.Right) << "right-aligned with it";
        EXPECT_EQ(P->SelColorIndex(), 13) << "the edit's blue is selected";
        Display.SaveSnapshot(popup, TEST_BINARY_DIR "/color_picker_open.png");
        Display.Click(CellOnScreen(P, 26));
    });
    EXPECT_FALSE(IsWindow(popup)) << "freed after its loop";
    EXPECT_EQ(Edit->Picker(), nullptr);
    EXPECT_EQ(Edit->SelectedColor(), clYellow);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Closes, 1);
}

TEST_F(ColorEditDropDownTest, EscapeAndOutsideClickChooseNothing) {
    DropDownAnd([&](TSxColorPicker *) { Display.PressKey(VK_ESCAPE); });
    DropDownAnd([&](TSxColorPicker *) { Display.Click(Form->ClientToScreen({20, 250})); });
    // An outside click over another control is eaten.
    DropDownAnd([&](TSxColorPicker *P) {
        TPoint below = Under->ClientToScreen({2, 2});
        TRect r;
        GetWindowRect(P->Parent()->Handle(), r);
        ASSERT_FALSE(PtInRect(r, below));
        Display.Click(below);
    });
    EXPECT_EQ(UnderClicks, 0);
    EXPECT_EQ(Edit->SelectedColor(), clBlue);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Closes, 3);
    Display.ClickControl(Under);
    EXPECT_EQ(UnderClicks, 1) << "the window works again once the pop-up is gone";
}

TEST_F(ColorEditDropDownTest, MoreColorsTakesTheDialogsColour) {
    auto answer = [this](const char *Button) {
        TCustomForm *dialog = Screen->ActiveForm();
        ASSERT_NE(dialog, nullptr);
        for (auto [name, value] : {std::pair{"RedEdit", "18"}, {"GreenEdit", "52"}, {"BlueEdit", "86"}})
            dynamic_cast<TCustomEdit *>(dialog->FindComponent(name))->SetText(value);
        Display.ClickControl(dialog, Button);
    };
    auto more = [this](TSxColorPicker *P) {
        TRect r = P->ClientRect();
        return P->Parent()->ClientToScreen({P->Left() + r.Left + 10, P->Top() + r.Bottom - 5});
    };
    // The drop-down is gone before the dialog shows, so nothing stands behind the dialog.
    HWND popup = nullptr;
    bool popupShownUnderDialog = true;
    // Answers once the dialog is up (the drop-down closes first, so it comes a few turns later).
    const char *button = nullptr;
    std::function<void()> answerWhenShown = [&] {
        if (!Edit->Picker() || !Edit->Picker()->ColorDialog()) {
            Display.Enqueue(answerWhenShown);
            return;
        }
        popupShownUnderDialog = IsWindow(popup) && IsWindowVisible(popup);
        answer(button);
    };
    auto answerAfterLooking = [&](const char *Button) {
        button = Button;
        answerWhenShown();
    };
    // Cancelled: nothing changes and no drop-down is left open.
    DropDownAnd([&](TSxColorPicker *P) {
        popup = P->Parent()->Handle();
        Display.Enqueue([&] { answerAfterLooking("CancelButton"); });
        Display.Click(more(P));
    });
    EXPECT_FALSE(popupShownUnderDialog);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(Edit->SelectedColor(), clBlue);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Closes, 1);
    // OK: the colour is taken.
    popupShownUnderDialog = true;
    DropDownAnd([&](TSxColorPicker *P) {
        popup = P->Parent()->Handle();
        Display.Enqueue([&] { answerAfterLooking("OKButton"); });
        Display.Click(more(P));
    });
    EXPECT_FALSE(popupShownUnderDialog);
    EXPECT_EQ(Edit->SelectedColor(), TColor(0x563412));
    EXPECT_EQ(Edit->CustomColor(), TColor(0x563412));
    EXPECT_EQ(Changes, 1);
}

TEST_F(ColorEditDropDownTest, AClickAnywhereOrAltDownOpensThePicker) {
    const struct {
        const char *How;
        std::function<void()> Open;
    } ways[] = {{"click on the swatch", [this] { Display.Click(Edit->ClientToScreen({6, 10})); }},
                {"Alt+Down",
                 [this] {
                     Edit->SetFocus();
                     Display.PressKey(VK_DOWN, {ssAlt});
                 }}};
    for (const auto &w : ways) {
        bool opened = false;
        Display.Enqueue([&] {
            opened = Edit->Picker() != nullptr;
            Display.PressKey(VK_ESCAPE);
        });
        w.Open();
        Display.ProcessMessages();
        EXPECT_TRUE(opened) << w.How;
    }
    EXPECT_EQ(Closes, 2);
    EXPECT_EQ(Changes, 0) << "closed without a choice";
    EXPECT_EQ(Edit->SelectedColor(), clBlue);
}

TEST_F(ColorEditDropDownTest, PickerSharesTheCustomColoursAndTheFlatFrame) {
    auto *colors = new TSxCustomColors(Form);
    Edit->SetCustomColors(colors);
    Edit->SetColorDlgOptions({cdFullOpen, cdSolidColor});
    Edit->SetFramingValue(&TSxFraming::FrameStyle, fsFlatBold);
    Edit->SetFramingValue(&TSxFraming::FrameColor, TColor(clNavy));
    DropDownAnd([&](TSxColorPicker *P) {
        EXPECT_EQ(P->CustomColors(), colors);
        EXPECT_TRUE(P->ColorDlgOptions().Contains(cdSolidColor));
        EXPECT_EQ(P->Look().Outer, fsFlat) << "flat bold frame: a flat picker, visible frame or not";
        EXPECT_EQ(P->Look().FlatColor, clNavy);
        Display.PressKey(VK_ESCAPE);
    });
    delete colors;
    EXPECT_EQ(Edit->CustomColors(), nullptr) << "freed colours are forgotten";
}

} // namespace
