#include "controls/sx_list_box.h"
#include "controls/sx_label.h"
#include "controls/tests/form_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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
    Display.ProcessMessages();
    EXPECT_NE(l->ItemHint(), nullptr) << "shown again: the hint under the pointer lets the mouse through";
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

namespace {
// The pixels of one item row, in the list's client coordinates, as the display shows them.
struct RowShot {
    std::vector<TColorRef> Pixels;
    int Width = 0;
    // Columns holding a colour other than the row's two ends (the text).
    int LastInkColumn(TColorRef Ground) const {
        for (int x = Width - 1; x >= 0; --x)
            if (Pixels[size_t(x)] != Ground)
                return x;
        return -1;
    }
    int FirstInkColumn(TColorRef Ground) const {
        for (int x = 0; x < Width; ++x)
            if (Pixels[size_t(x)] != Ground)
                return x;
        return -1;
    }
    int Count(TColorRef C) const { return int(std::count(Pixels.begin(), Pixels.end(), C)); }
};

class ListBoxGroupsTest : public ListBoxTest {
  protected:
    // The middle line of the item's row.
    RowShot Row(TSxListBox *L, int Index) {
        Display.ProcessMessages();
        TSurface s = Display.Snapshot(L->Handle());
        TRect window;
        GetWindowRect(L->Handle(), window);
        const TPoint client = L->ClientToScreen({0, 0});
        const TRect item = L->ItemRect(Index);
        RowShot r;
        r.Width = L->ClientWidth();
        for (int x = 0; x < r.Width; ++x)
            r.Pixels.push_back(PixelToRGB(s.Pixel(client.x - window.Left + x, client.y - window.Top + item.Top +
                                                                                   item.Height() / 2)));
        return r;
    }
};

TEST_F(ListBoxGroupsTest, ItemsStartingWithThePrefixArePaintedAsHeadersWithoutIt) {
    const TColorRef window = ColorToRGB(clWindow), groupInk = ColorToRGB(clHighlight);
    // A long prefix, so that leaving it out shows plainly in the text's width.
    const struct {
        bool ShowGroups;
        const char *Item;
        bool Header;
    } cases[] = {{true, "GROUP:ab", true}, {true, "ab GROUP:", false}, {false, "GROUP:ab", false}};
    for (const auto &c : cases) {
        TSxListBox *l = List();
        l->SetGroupPrefix("GROUP:");
        l->SetGroupColor(clRed);
        l->Items()->Add(c.Item);
        l->SetShowGroups(c.ShowGroups);
        EXPECT_EQ(l->IsGroupItem(0), c.ShowGroups ? c.Header : true) << c.Item;
        const RowShot row = Row(l, 0);
        if (c.Header) {
            // White to red: only the text has less than full red.
            auto near = [](TColorRef a, TColorRef b) {
                return std::abs(int(GetRValue(a)) - int(GetRValue(b))) + std::abs(int(GetGValue(a)) - int(GetGValue(b))) +
                           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <
                       24;
            };
            EXPECT_TRUE(near(row.Pixels.front(), window)) << "the gradient starts at the list's colour";
            EXPECT_TRUE(near(row.Pixels.back(), ColorToRGB(clRed))) << "and ends at GroupColor";
            EXPECT_GT(row.Count(groupInk), 0) << "the word is written in the group font's colour";
            int lastInk = -1;
            for (int x = 0; x < row.Width; ++x)
                if (GetRValue(row.Pixels[size_t(x)]) < 200)
                    lastInk = x;
            TCanvas measure;
            measure.SetFont(l->GroupFont());
            EXPECT_GT(lastInk, 0);
            EXPECT_LE(lastInk, 2 + measure.TextWidth("ab") + 1) << "only the word after the prefix is shown";
        } else {
            EXPECT_EQ(row.Pixels.back(), window) << c.Item;
            EXPECT_EQ(row.Count(groupInk), 0) << c.Item;
            TCanvas measure;
            measure.SetFont(l->Font());
            EXPECT_GE(row.LastInkColumn(window), measure.TextWidth("GROUP:") - 1) << "the whole text is shown";
        }
        delete l;
    }
}

TEST_F(ListBoxGroupsTest, SelectedAndFlatHeadersAndTheGroupFont) {
    TSxListBox *l = List();
    l->Items()->Add("//Scripts");
    l->Items()->Add("search.php");
    l->SetShowGroups(true);
    EXPECT_EQ(l->Style(), lbOwnerDrawFixed);
    EXPECT_EQ(l->ItemHeight(), FontLineHeight(l->Font()));
    EXPECT_TRUE(l->GroupFont()->Style().Contains(fsBold));
    l->SetUseGradients(false);
    l->SetGroupColor(clYellow);
    EXPECT_EQ(Row(l, 0).Pixels.front(), ColorToRGB(clYellow)) << "without gradients the header is filled flat";
    EXPECT_EQ(Row(l, 0).Count(ColorToRGB(clRed)), 0);
    l->GroupFont()->SetColor(clRed);
    EXPECT_GT(Row(l, 0).Count(ColorToRGB(clRed)), 0) << "a changed group font repaints the headers";
    l->SetItemIndex(0);
    const RowShot selected = Row(l, 0);
    EXPECT_EQ(selected.Pixels.back(), ColorToRGB(clHighlight));
    EXPECT_GT(selected.Count(ColorToRGB(clHighlightText)), 0);
    // A larger control font refits the rows; switching groups off keeps the owner-drawn style.
    l->Font()->SetSize(l->Font()->Size() * 2);
    EXPECT_EQ(l->ItemHeight(), FontLineHeight(l->Font()));
    l->SetShowGroups(false);
    EXPECT_EQ(l->Style(), lbOwnerDrawFixed);
    l->SetItemIndex(-1);
    EXPECT_EQ(Row(l, 0).Pixels.back(), ColorToRGB(clWindow)) << "the header is an ordinary item again";
}

TEST_F(ListBoxGroupsTest, FindsTheGroupAboveAnItem) {
    TSxListBox *l = List();
    for (const char *s : {"plain", "//Pages", "a.html", "/half", "//Images", "b.png"})
        l->Items()->Add(s);
    const struct {
        int Index;
        bool Group;
        int Above;
    } cases[] = {{-1, false, -1}, {0, false, -1}, {1, true, 1}, {2, false, 1}, {3, false, 1},
                 {4, true, 4},    {5, false, 4},  {6, false, 4}, {99, false, 4}};
    for (auto c : cases) {
        EXPECT_EQ(l->IsGroupItem(c.Index), c.Group) << c.Index;
        EXPECT_EQ(l->FindGroupAbove(c.Index), c.Above) << c.Index;
        EXPECT_EQ(l->HasGroupAbove(c.Index), c.Above != -1) << c.Index;
    }
    l->Items()->SetStrings(1, "//pages");
    l->SetGroupPrefix("//P");
    EXPECT_FALSE(l->IsGroupItem(1)) << "the prefix is compared with case";
    EXPECT_EQ(l->FindGroupAbove(3), -1);
}

TEST_F(ListBoxGroupsTest, OwnerDrawingIndentsItemsAndLeavesHeadersToTheList) {
    TSxListBox *l = List();
    for (const char *s : {"//Pages", "index.html", "news.html"})
        l->Items()->Add(s);
    l->SetShowGroups(true);
    l->SetOwnerDrawIndent(12);
    const TColorRef window = ColorToRGB(clWindow);
    EXPECT_GE(Row(l, 1).FirstInkColumn(window), 12 + 2) << "the default painter writes 2 pixels past the indent";
    Display.SaveSnapshot(l->Handle(), TEST_BINARY_DIR "/list_box_groups.png");
    std::vector<std::pair<int, int>> drawn; // index, left edge
    l->OnDrawItem = [&](TWinControl *, int Index, TRect Rect, TOwnerDrawState) {
        drawn.push_back({Index, Rect.Left});
    };
    l->Invalidate();
    Display.ProcessMessages();
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{1, 12}, {2, 12}}))
        << "the handler draws the items, indented, and never the header";
}
} // namespace

namespace {
// OnDeleteItems tells that items left the list: once per deletion, once for a whole update, never
// for additions.
TEST_F(ListBoxTest, DeletingItemsIsToldOncePerChange) {
    auto *l = List();
    int told = 0;
    l->OnDeleteItems = [&](TObject *Sender) {
        EXPECT_EQ(Sender, l);
        ++told;
    };
    for (const char *s : {"one", "two", "three", "four", "five"})
        l->Items()->Add(s);
    EXPECT_EQ(told, 0);
    l->Items()->Delete(0);
    EXPECT_EQ(told, 1);
    l->Items()->BeginUpdate();
    l->Items()->Delete(0);
    l->Items()->Delete(0);
    l->Items()->EndUpdate();
    EXPECT_EQ(told, 2);
    l->Items()->SetStrings(0, "renamed");
    l->Items()->Add("six");
    EXPECT_EQ(told, 2);
    l->Clear();
    EXPECT_EQ(told, 3);
    l->Clear();
    EXPECT_EQ(told, 3) << "nothing left to delete";
}
} // namespace
