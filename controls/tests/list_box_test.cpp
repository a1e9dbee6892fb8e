#include "controls/sx_list_box.h"
#include "controls/tests/form_fixture.h"

namespace {

class ListBoxTest : public StyledFormTest {
  protected:
    TSxListBox *List() {
        auto *l = Make<TSxListBox>();
        l->SetBounds(10, 10, 120, 100);
        Display.ProcessMessages();
        return l;
    }
};

TEST_F(ListBoxTest, HorzExtentIsClampedTo16Bits) {
    auto *l = List();
    const struct {
        int Set, Expect;
    } cases[] = {{300, 300}, {0, 0}, {-5, 0}, {65535, 65535}, {65536, 65535}, {1000000, 65535}};
    for (auto c : cases) {
        l->SetHorzExtent(c.Set);
        EXPECT_EQ(l->HorzExtent(), c.Expect) << c.Set;
        EXPECT_EQ(l->HorizontalExtent(), c.Expect) << "the list scrolls as far";
    }
}

TEST_F(ListBoxTest, LongItemsScrollSideways) {
    auto *l = List();
    l->SetHorzScrollBar(true);
    l->Items()->Add("short");
    EXPECT_LT(l->HorzExtent(), l->ClientWidth());
    l->Items()->Add("a line far longer than the list is wide, so that it has to scroll");
    const int extent = l->HorzExtent();
    EXPECT_GT(extent, l->ClientWidth());
    EXPECT_TRUE(GetWindowLongPtr(l->Handle(), GWL_STYLE) & WS_HSCROLL);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(l->Handle(), SB_HORZ, si));
    EXPECT_EQ(si.nMax, extent - 1);
    SendMessage(l->Handle(), WM_HSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(l->ScrollX(), std::min(l->ClientWidth(), extent - l->ClientWidth()));
    SendMessage(l->Handle(), WM_HSCROLL, SB_PAGEDOWN);
    SendMessage(l->Handle(), WM_HSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(l->ScrollX(), extent - l->ClientWidth()) << "not past the widest item";
    l->Items()->Delete(1);
    EXPECT_LT(l->HorzExtent(), l->ClientWidth());
    EXPECT_EQ(l->ScrollX(), 0);
}

TEST_F(ListBoxTest, TypingFindsItemsAndEscapeClears) {
    auto *l = List();
    for (const char *s : {"index.html", "images/", "info.php", "news.html"})
        l->Items()->Add(s);
    l->SetFocus();
    Display.ProcessMessages();
    int matches = 0;
    l->OnMatch = [&](TObject *) { ++matches; };
    Display.Type("inf");
    EXPECT_EQ(l->GetSelectedItem(), "info.php");
    Display.AdvanceTime(TSxIncrementalSearch::ResetMs);
    Display.Type("n");
    EXPECT_EQ(l->GetSelectedItem(), "news.html") << "a new search after the pause";
    EXPECT_EQ(matches, 4);
    Display.PressKey(VK_ESCAPE);
    EXPECT_EQ(l->ItemIndex(), -1);
    EXPECT_EQ(l->GetSelectedItem(), "");
}

} // namespace

namespace {
TEST_F(ListBoxTest, HintsShowItemsWiderThanTheListWhole) {
    auto *l = Make<TSxListBox>();
    l->SetBounds(10, 10, 120, 100);
    l->Items()->Add("short");
    l->Items()->Add("http://example.com/a/long/page.html");
    l->Items()->Add("tab");
    l->Items()->Add("a\ttabbed entry that is far too wide for the list");
    Display.ProcessMessages();
    EXPECT_TRUE(l->ShowItemHints()) << "on by default";
    auto centre = [&](int Index) {
        const TRect r = l->ItemRect(Index);
        return l->ClientToScreen({r.Left + 20, (r.Top + r.Bottom) / 2});
    };
    Display.MouseMove(centre(1));
    Display.ProcessMessages();
    ASSERT_NE(l->ItemHint(), nullptr);
    EXPECT_EQ(l->ItemHint()->Caption(), l->Items()->Strings(1));
    TRect hint;
    GetWindowRect(l->ItemHint()->Handle(), hint);
    EXPECT_EQ(hint.Left, l->ClientToScreen({l->ItemRect(1).Left, 0}).x - 1)
        << "over the item itself " << hint.Left << "," << hint.Top << "," << hint.Right << "," << hint.Bottom;
    Display.SaveSnapshot(l->ItemHint()->Handle(), TEST_BINARY_DIR "/list_box_item_hint.png");
    Display.MouseMove(centre(3));
    Display.ProcessMessages();
    ASSERT_NE(l->ItemHint(), nullptr);
    EXPECT_EQ(l->ItemHint()->Caption(), "a        tabbed entry that is far too wide for the list") << "tabs as spaces";
    Display.MouseMove(centre(0));
    Display.ProcessMessages();
    EXPECT_EQ(l->ItemHint(), nullptr) << "a short item needs none";
    Display.MouseMove(centre(1));
    Display.MouseMove({300, 250});
    Display.ProcessMessages();
    EXPECT_EQ(l->ItemHint(), nullptr) << "leaving the list hides it";
    l->SetShowItemHints(false);
    Display.MouseMove(centre(1));
    Display.ProcessMessages();
    EXPECT_EQ(l->ItemHint(), nullptr);
}
} // namespace

namespace {
TEST_F(ListBoxTest, WheelScrollsThreeLinesANotchAndStopsAtTheTop) {
    TSxListBox *l = List();
    for (int i = 0; i < 30; ++i)
        l->Items()->Add("item " + std::to_string(i));
    bool wheelEvent = false;
    l->OnMouseWheel = [&](TObject *, TShiftState, int, TPoint, bool &) { wheelEvent = true; };
    l->SetFocus();
    const TPoint at = l->ClientToScreen({20, 20});
    struct Step {
        int Delta, Top;
    } steps[] = {{-120, 3}, {-240, 9}, {120, 6}, {360, 0}, {120, 0}};
    for (const Step &s : steps) {
        Display.Wheel(at, s.Delta);
        Display.ProcessMessages();
        EXPECT_EQ(l->TopIndex(), s.Top) << s.Delta;
    }
    EXPECT_FALSE(wheelEvent) << "the list handles the wheel itself";
}
} // namespace
