#include "controls/sx_edits.h"
#include "controls/tests/form_fixture.h"
#include "platform/graphics/graphics_objects.h"

#include <climits>

namespace {

class EditDropButtonTest : public StyledFormTest {
  protected:
    TSxEdit *Edit() {
        auto *e = Make<TSxEdit>();
        e->SetBounds(10, 10, 160, 24);
        Display.ProcessMessages();
        return e;
    }
    // The client columns left of Right that hold text (dark pixels), as [first, last].
    std::pair<int, int> InkColumns(TSxEdit *E, int Right) {
        TSurface s = Display.Snapshot(E->Handle());
        TRect w;
        GetWindowRect(E->Handle(), w);
        const TPoint origin = E->ClientToScreen({0, 0});
        const int dx = origin.x - w.Left, dy = origin.y - w.Top;
        int first = INT_MAX, last = -1;
        for (int y = 2; y < E->ClientHeight() - 2; ++y)
            for (int x = 0; x < Right; ++x) {
                TColorRef c = PixelToRGB(s.Pixel(dx + x, dy + y));
                if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        return {first, last};
    }
};

TEST_F(EditDropButtonTest, ButtonDropsDownByClickAndAltDown) {
    TSxEdit *e = Edit();
    std::vector<AnsiString> log;
    e->OnDropDown = [&](TObject *) {
        log.push_back(e->DroppedDown() && e->DropButtonState() == dbsDown ? "down (pressed)" : "down (not pressed)");
    };
    e->OnCloseUp = [&](TObject *) { log.push_back("up"); };
    // Hidden: the same places and keys do nothing.
    Display.Click(e->ClientToScreen({e->ClientWidth() - 5, e->ClientHeight() / 2}));
    Display.PressKey(VK_DOWN, TShiftState{ssAlt});
    EXPECT_TRUE(log.empty());

    e->SetDropButtonVisible(true);
    const TRect b = e->DropButtonRect();
    ASSERT_FALSE(b.IsEmpty());
    const TPoint centre{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
    Display.Click(e->ClientToScreen(centre), 1); // the right button drops nothing down (the edit's menu opens)
    EXPECT_TRUE(log.empty());
    Display.PressKey(VK_ESCAPE);
    Display.Click(e->ClientToScreen(centre));
    EXPECT_TRUE(e->Focused());
    Display.PressKey(VK_DOWN); // a plain Down is the edit's
    Display.PressKey(VK_DOWN, TShiftState{ssAlt});
    const std::vector<AnsiString> expected{"down (pressed)", "up", "down (pressed)", "up"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(e->DropButtonState(), dbsUp);
    EXPECT_FALSE(e->DroppedDown());
}

TEST_F(EditDropButtonTest, TextKeepsClearOfTheButtonAndMayAlignRight) {
    const struct {
        const char *Name;
        TAlignment Alignment;
        bool Button;
    } cases[] = {{"left", taLeftJustify, false},
                 {"right", taRightJustify, false},
                 {"right beside the button", taRightJustify, true},
                 {"left with the button", taLeftJustify, true}};
    int wholeWidth = -1; // of the word as the plain left-aligned edit shows it
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TSxEdit *e = Edit();
        e->SetAlignment(c.Alignment);
        e->SetDropButtonVisible(c.Button);
        e->SetText("Index");
        Display.ProcessMessages();
        const int right = c.Button ? e->DropButtonRect().Left : e->ClientWidth();
        const auto [first, last] = InkColumns(e, right);
        ASSERT_GE(last, 0);
        if (wholeWidth < 0)
            wholeWidth = last - first;
        EXPECT_EQ(last - first, wholeWidth) << "none of the word is under the button";
        if (c.Alignment == taRightJustify) {
            EXPECT_GT(last, right - 12) << "the text ends at the right";
        } else {
            EXPECT_LT(first, 12) << "the text starts at the left";
        }
        if (c.Button) {
            // Only the button's arrow is dark inside the button.
            e->SetText(AnsiString(60, 'W'));
            e->SetSelStart(60);
            Display.ProcessMessages();
            const TRect b = e->DropButtonRect();
            EXPECT_EQ(PixelOf(e, b.Left + 2 + (e->Width() - e->ClientWidth()) / 2, 4), ColorToRGB(clBtnFace));
        }
        delete e;
    }
}

TEST_F(EditDropButtonTest, FlatButtonShowsTheEditColourUntilHot) {
    TSxEdit *e = Edit();
    e->SetDropButtonVisible(true);
    e->SetFlatButtons(true);
    e->SetFlatButtonColor(TColor(RGB(90, 160, 230)));
    Form->SetFocusedControl(nullptr);
    Display.ProcessMessages();
    const TRect b = e->DropButtonRect();
    const int border = (e->Width() - e->ClientWidth()) / 2;
    const TPoint corner{border + b.Left + 2, border + 3};
    EXPECT_EQ(PixelOf(e, corner.x, corner.y), ColorToRGB(e->Color())) << "cold: the edit's colour";
    e->SetFocus();
    Display.ProcessMessages();
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/edit_flat_drop_button.png");
    EXPECT_EQ(PixelOf(e, corner.x, corner.y), ColorToRGB(e->FlatButtonColor())) << "hot: the button's colour";
}

} // namespace
