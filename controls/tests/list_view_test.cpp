#include "controls/sx_list_view.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/sysutils.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <algorithm>

namespace {

class ListViewTest : public StyledFormTest {
  protected:
    // A report of three columns (100 + 100 + 50) and a few files, without a border so that the
    // client width is the control's width.
    TSxCustomListView *Report(int ItemCount = 4) {
        auto *l = Make<TSxCustomListView>();
        l->SetBorderStyle(bsNoBorder);
        l->SetViewStyle(vsReport);
        for (const char *caption : {"Name", "Size", "Type"}) {
            TListColumn *c = l->Columns()->Add();
            c->SetCaption(caption);
            c->SetWidth(std::string(caption) == "Type" ? 50 : 100);
        }
        for (int i = 0; i < ItemCount; ++i) {
            TListItem *item = l->Items()->Add();
            item->SetCaption("file" + std::to_string(i) + ".txt");
            item->SubItems()->Add(std::to_string(i * 10) + " KB");
            item->SubItems()->Add("Text");
        }
        l->SetBounds(10, 10, 320, 200);
        Display.ProcessMessages();
        return l;
    }
    // Client-coordinate pixels of a control as shown.
    struct TClientPixels {
        TSurface Surface;
        int Dx, Dy;
        TColorRef operator()(int X, int Y) const { return PixelToRGB(Surface.Pixel(Dx + X, Dy + Y)); }
    };
    TClientPixels Pixels(TWinControl *W) {
        Display.ProcessMessages();
        TRect window;
        GetWindowRect(W->Handle(), window);
        const TPoint origin = W->ClientToScreen({0, 0});
        return {Display.Snapshot(W->Handle()), origin.x - window.Left, origin.y - window.Top};
    }
    // The box around the pixels of a colour inside a rectangle (empty when there are none).
    static TRect BoxOf(const TClientPixels &P, TRect Within, TColor Color) {
        TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        const TColorRef want = ColorToRGB(Color);
        for (int y = Within.Top; y < Within.Bottom; ++y)
            for (int x = Within.Left; x < Within.Right; ++x)
                if (P(x, y) == want) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box.Left == INT32_MAX ? TRect{} : box;
    }
};

// The header's own edges are drawn in the shadow colour too: arrows are looked for inside them.
TRect Inside(TRect Section) {
    InflateRect(Section, -3, -3);
    return Section;
}

TEST_F(ListViewTest, SortArrowPlacementFollowsTheMode) {
    TSxCustomListView *l = Report();
    Form->Canvas()->SetFont(l->Font());
    const int nameWidth = Form->Canvas()->TextWidth("Name");
    const TRect name = l->HeaderSectionRect(0);
    enum TWhere { Nowhere, AtLeft, AfterText, AtRight };
    const struct {
        TSxLVHeaderSortDisplayMode Mode;
        TWhere Where;
    } cases[] = {{hsdmNone, Nowhere}, {hsdmLeftAlign, AtLeft}, {hsdmRightOfText, AfterText}, {hsdmRightAlign, AtRight}};
    l->SetSortColumn(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(SxLVHeaderSortDisplayModeInfo.Name(c.Mode));
        l->SetHeaderSortDisplayMode(c.Mode);
        TClientPixels p = Pixels(l);
        TRect arrow = BoxOf(p, Inside(name), clBtnShadow);
        // Only the sort column shows an arrow.
        EXPECT_TRUE(BoxOf(p, Inside(l->HeaderSectionRect(1)), clBtnShadow).IsEmpty());
        if (c.Where == Nowhere) {
            EXPECT_TRUE(arrow.IsEmpty());
            continue;
        }
        ASSERT_FALSE(arrow.IsEmpty());
        EXPECT_GE(arrow.Width(), 5);
        EXPECT_GE(arrow.Height(), 3);
        const int textLeft = name.Left + 2 + 4;
        switch (c.Where) {
        case AtLeft:
            EXPECT_LT(arrow.Left, textLeft + 3);
            break;
        case AfterText:
            EXPECT_GT(arrow.Left, textLeft + nameWidth + 2) << "past the end of the text";
            EXPECT_LT(arrow.Right, name.Right - 20);
            break;
        default:
            // The arrow is centred on its box, which ends 5 pixels inside the text rectangle.
            EXPECT_NEAR(arrow.Right, name.Right - 2 - 4 - 5, 2);
            break;
        }
    }
}

TEST_F(ListViewTest, SortArrowPointsTheWayOfTheOrder) {
    TSxCustomListView *l = Report();
    l->SetHeaderSortDisplayMode(hsdmRightAlign);
    l->SetSortColumn(1);
    for (bool descending : {false, true}) {
        l->SetSortDescending(descending);
        TClientPixels p = Pixels(l);
        TRect arrow = BoxOf(p, Inside(l->HeaderSectionRect(1)), clBtnShadow);
        ASSERT_FALSE(arrow.IsEmpty());
        auto rowWidth = [&](int Y) { return BoxOf(p, {arrow.Left, Y, arrow.Right, Y + 1}, clBtnShadow).Width(); };
        if (descending)
            EXPECT_GT(rowWidth(arrow.Top), rowWidth(arrow.Bottom - 1)) << "wide at the top: points down";
        else
            EXPECT_LT(rowWidth(arrow.Top), rowWidth(arrow.Bottom - 1)) << "wide at the bottom: points up";
        EXPECT_TRUE(BoxOf(p, Inside(l->HeaderSectionRect(0)), clBtnShadow).IsEmpty())
            << "the former sort column lost its arrow";
    }
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/list_view_report.png");
}

TEST_F(ListViewTest, LastColumnTakesTheRemainingWidth) {
    const struct {
        const char *Name;
        int Width;
        bool Fill;
        TViewStyle Style;
        int Items;
        int Expected;
    } cases[] = {
        {"fills the rest", 320, true, vsReport, 4, 120},
        {"never below five pixels", 203, true, vsReport, 4, 5},
        {"others wider than the client: untouched", 150, true, vsReport, 4, 50},
        {"switched off", 320, false, vsReport, 4, 50},
        {"not a report", 320, true, vsList, 4, 50},
        {"empty list leaves room for a scroll bar", 320, true, vsReport, 0, 120 - GetSystemMetrics(SM_CXVSCROLL)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TSxCustomListView *l = Report(c.Items);
        l->SetFillLastColumn(c.Fill);
        l->SetViewStyle(c.Style);
        l->Columns()->Items(2)->SetWidth(50);
        l->SetBounds(10, 10, c.Width + 1, 200);
        l->SetBounds(10, 10, c.Width, 200);
        ASSERT_EQ(l->ClientWidth(), c.Width);
        EXPECT_EQ(l->Columns()->Items(2)->Width(), c.Expected);
        delete l;
    }
}

TEST_F(ListViewTest, DraggingADividerRestretchesTheLastColumn) {
    TSxCustomListView *l = Report();
    ASSERT_EQ(l->Columns()->Items(2)->Width(), 120);
    const TRect first = l->HeaderSectionRect(0);
    const int y = (first.Top + first.Bottom) / 2;
    Display.Drag(l->ClientToScreen({first.Right, y}), l->ClientToScreen({first.Right + 30, y}));
    Display.ProcessMessages();
    EXPECT_EQ(l->Columns()->Items(0)->Width(), 130);
    EXPECT_EQ(l->Columns()->Items(2)->Width(), 90);
}

TEST_F(ListViewTest, CheckChangesMayBeRefused) {
    TSxCustomListView *l = Report();
    l->SetCheckboxes(true);
    TListItem *locked = l->Items()->Item(1);
    std::vector<std::pair<TListItem *, bool>> asked;
    std::vector<TListItem *> changed;
    l->OnItemCheckChanging = [&](TObject *, TListItem *Item, bool Checked, bool &Allow) {
        asked.emplace_back(Item, Checked);
        Allow = Item != locked;
    };
    l->OnItemCheckChanged = [&](TObject *, TListItem *Item) { changed.push_back(Item); };
    auto clickBox = [&](TListItem *Item) {
        TRect r = Item->DisplayRect();
        Display.Click(l->ClientToScreen({r.Left + 6, (r.Top + r.Bottom) / 2}));
        Display.ProcessMessages();
    };
    clickBox(l->Items()->Item(0));
    EXPECT_TRUE(l->Items()->Item(0)->Checked());
    clickBox(locked);
    EXPECT_FALSE(locked->Checked());
    // The keyboard and the program are asked as well.
    Display.PressKey(VK_SPACE);
    EXPECT_FALSE(locked->Checked());
    l->Items()->Item(0)->SetChecked(false);
    const std::vector<std::pair<TListItem *, bool>> expectAsked{
        {l->Items()->Item(0), true}, {locked, true}, {locked, true}, {l->Items()->Item(0), false}};
    EXPECT_EQ(asked, expectAsked);
    const std::vector<TListItem *> expectChanged{l->Items()->Item(0), l->Items()->Item(0)};
    EXPECT_EQ(changed, expectChanged);
}

TEST_F(ListViewTest, DisabledItemsArePaintedOnDisabledColor) {
    TSxCustomListView *l = Report();
    const TColor disabled = TColor(RGB(250, 230, 120));
    l->SetFramingValue(&TSxFraming::DisabledColor, disabled);
    TRect r = l->Items()->Item(0)->DisplayRect();
    const TPoint blank{r.Right - 3, (r.Top + r.Bottom) / 2}; // in the last column, past its text
    EXPECT_NE(Pixels(l)(blank.x, blank.y), ColorToRGB(disabled));
    l->SetEnabled(false);
    EXPECT_EQ(Pixels(l)(blank.x, blank.y), ColorToRGB(disabled));
    EXPECT_EQ(Pixels(l)(r.Left + 2, r.Top + 1), ColorToRGB(disabled));
}

TEST_F(ListViewTest, ContextMenuPerItemMayBeSuppressed) {
    TSxCustomListView *l = Report();
    l->SetRowSelect(true);
    auto *menu = new TPopupMenu(Form);
    auto *open = new TMenuItem(menu);
    open->SetCaption("Open");
    menu->Items()->Add(open);
    l->SetPopupMenu(menu);
    TListItem *second = l->Items()->Item(1), *third = l->Items()->Item(2);
    std::vector<std::pair<TListItem *, TPoint>> asked;
    l->OnItemContextMenu = [&](TObject *, TListItem *Item, TPoint &Pos, TPopupMenu *&Menu) {
        asked.emplace_back(Item, Pos);
        if (Item == third)
            Menu = nullptr; // nothing to offer for this one
    };
    auto centre = [](TListItem *Item) {
        TRect r = Item->DisplayRect();
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    Display.Click(l->ClientToScreen(centre(second)), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, second);
    EXPECT_EQ(menu->PopupComponent(), l);
    Display.PressKey(VK_ESCAPE);
    Display.ProcessMessages();

    menu->SetPopupComponent(nullptr);
    Display.Click(l->ClientToScreen(centre(third)), 1);
    Display.ProcessMessages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].first, third);
    EXPECT_EQ(menu->PopupComponent(), nullptr) << "no menu, and no automatic one after the click";

    // The menu key opens the focused item's menu at its centre.
    l->SetItemFocused(second);
    l->SetSelected(second);
    Display.PressKey(VK_F10, TShiftState{ssShift});
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].first, second);
    EXPECT_EQ(asked[2].second, centre(second));
    EXPECT_EQ(menu->PopupComponent(), l);
    Display.PressKey(VK_ESCAPE);
}

// Caption editing: a second click on the current item's caption, F2 or EditCaption opens an edit
// box over the caption; Enter commits through OnEdited (which may change or refuse the text),
// Escape throws the text away.
TEST_F(ListViewTest, CaptionEditCommitsRefusesAndCancels) {
    TSxCustomListView *l = Report();
    l->SetRowSelect(true); // a click on a sub-item then hits the item too
    TListItem *item = l->Items()->Item(1);
    int edited = 0;
    bool refuse = false;
    l->OnEdited = [&](TObject *, TListItem *Item, AnsiString &S) {
        ++edited;
        EXPECT_EQ(Item, item);
        if (refuse)
            throw EAbort();
        S = Trim(S);
    };
    const TRect label = l->LabelRect(1);
    const TPoint onLabel = l->ClientToScreen({label.Left + 4, (label.Top + label.Bottom) / 2});
    // The first click selects; only a click on the caption of the current item edits.
    Display.Click(onLabel);
    EXPECT_FALSE(l->IsEditing());
    Display.Click(l->ClientToScreen({150, (label.Top + label.Bottom) / 2}));
    EXPECT_FALSE(l->IsEditing()) << "a click on a sub-item";
    Display.AdvanceTime(1000);
    // A double click on the current item's caption opens the item, with no editor, then or later.
    int opened = 0;
    l->OnDblClick = [&](TObject *) { ++opened; };
    Display.Click(onLabel);
    Display.Click(onLabel);
    Display.AdvanceTime(GetDoubleClickTime());
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(l->IsEditing()) << "a double click";
    l->OnDblClick = nullptr;
    // A second click edits once a double click can no longer come.
    Display.AdvanceTime(1000);
    Display.Click(onLabel);
    EXPECT_FALSE(l->IsEditing());
    Display.AdvanceTime(GetDoubleClickTime());
    ASSERT_TRUE(l->IsEditing());
    TEdit *editor = l->EditControl();
    EXPECT_TRUE(editor->Focused());
    EXPECT_EQ(editor->Left(), label.Left);
    EXPECT_EQ(editor->Text(), "file1.txt");
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/list_view_caption_edit.png");
    Display.Type("  notes.txt ");
    Display.PressKey(VK_RETURN);
    EXPECT_FALSE(l->IsEditing());
    EXPECT_FALSE(editor->Visible());
    EXPECT_TRUE(l->Focused());
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(item->Caption(), "notes.txt") << "as the handler left it";
    // Refused: the caption stays.
    refuse = true;
    Display.PressKey(VK_F2);
    ASSERT_TRUE(l->IsEditing());
    Display.Type("other");
    Display.PressKey(VK_RETURN);
    EXPECT_EQ(edited, 2);
    EXPECT_EQ(item->Caption(), "notes.txt");
    // Escape: no event, no change.
    refuse = false;
    ASSERT_TRUE(item->EditCaption());
    Display.Type("gone");
    Display.PressKey(VK_ESCAPE);
    EXPECT_FALSE(l->IsEditing());
    EXPECT_EQ(edited, 2);
    EXPECT_EQ(item->Caption(), "notes.txt");
}

TEST_F(ListViewTest, CaptionEditIsRefusedWhenReadOnlyOrByOnEditing) {
    TSxCustomListView *l = Report();
    TListItem *item = l->Items()->Item(0);
    l->SetReadOnly(true);
    EXPECT_FALSE(item->EditCaption());
    l->SetReadOnly(false);
    bool allow = false;
    l->OnEditing = [&](TObject *, TListItem *, bool &AllowEdit) { AllowEdit = allow; };
    EXPECT_FALSE(item->EditCaption());
    EXPECT_FALSE(l->IsEditing());
    allow = true;
    ASSERT_TRUE(item->EditCaption());
    // Deleting the item under edit ends the edit without writing to it.
    int edited = 0;
    l->OnEdited = [&](TObject *, TListItem *, AnsiString &) { ++edited; };
    item->Delete();
    EXPECT_FALSE(l->IsEditing());
    EXPECT_EQ(edited, 0);
}

TEST_F(ListViewTest, HeaderSectionUnderTheMouseIsHot) {
    TSxCustomListView *l = Report();
    EXPECT_EQ(l->GetHeaderHandle(), l->Handle());
    const TRect size = l->HeaderSectionRect(1);
    Display.MouseMove(l->ClientToScreen({size.Left + 10, size.Top + 4}));
    EXPECT_EQ(l->HotHeaderSection(), 1);
    EXPECT_EQ(Pixels(l)(size.Left + 6, size.Top + 3), ColorToRGB(TSxCustomListView::HotHeaderColor()));
    const TRect name = l->HeaderSectionRect(0);
    EXPECT_EQ(Pixels(l)(name.Left + 6, name.Top + 3), ColorToRGB(clBtnFace));
    // Pressed, the section drops its hot face; below the header nothing is hot.
    Display.MouseDown(l->ClientToScreen({size.Left + 10, size.Top + 4}));
    EXPECT_NE(Pixels(l)(size.Left + 6, size.Top + 3), ColorToRGB(TSxCustomListView::HotHeaderColor()));
    Display.MouseUp(l->ClientToScreen({size.Left + 10, size.Top + 4}));
    Display.MouseMove(l->ClientToScreen({size.Left + 10, 100}));
    EXPECT_EQ(l->HotHeaderSection(), -1);
    Display.MouseMove(l->ClientToScreen({size.Left + 10, size.Top + 4}));
    Display.MouseMove({390, 290});
    EXPECT_EQ(l->HotHeaderSection(), -1) << "left the control";
    l->SetViewStyle(vsList);
    EXPECT_EQ(l->GetHeaderHandle(), nullptr);
}

} // namespace
