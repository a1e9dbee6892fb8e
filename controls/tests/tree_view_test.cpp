#include "controls/sx_tree_view.h"
#include "controls/tests/form_fixture.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <map>

namespace {

class TreeViewTest : public StyledFormTest {
  protected:
    // An image list of 16-pixel squares in these colours.
    TImageList *Squares(std::initializer_list<TColor> Colours) {
        auto *images = new TImageList(Form);
        TBitmap strip;
        strip.SetSize(16 * int(Colours.size()), 16);
        int i = 0;
        for (TColor colour : Colours) {
            strip.Canvas()->Brush()->SetColor(colour);
            strip.Canvas()->FillRect({i * 16, 0, i * 16 + 16, 16});
            ++i;
        }
        images->Add(&strip, nullptr);
        return images;
    }
    TSxTreeView *Tree() {
        auto *t = Make<TSxTreeView>();
        t->SetBounds(10, 10, 200, 150);
        Site = t->Items()->Add(nullptr, "https://example.org/");
        Page = t->Items()->AddChild(Site, "about.html");
        t->Items()->AddChild(Site, "contact.html");
        Other = t->Items()->Add(nullptr, "https://example.net/");
        Display.ProcessMessages();
        return t;
    }
    TPoint NodeCentre(TTreeNode *Node) {
        TRect r = Node->DisplayRect(true);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    TTreeNode *Site = nullptr, *Page = nullptr, *Other = nullptr;
};

TEST_F(TreeViewTest, RenamingANodeByItsLabel) {
    TSxTreeView *t = Tree();
    AnsiString edited;
    t->OnEdited = [&](TObject *, TTreeNode *, AnsiString &S) { edited = S; };
    t->SetFocus();
    t->SetSelected(Other);
    Display.ProcessMessages();
    Display.PressKey(VK_F2);
    ASSERT_TRUE(t->IsEditing());
    t->EditControl()->SelectAll();
    Display.Type("https://example.com/");
    Display.PressKey(VK_RETURN);
    EXPECT_FALSE(t->IsEditing());
    EXPECT_EQ(Other->Text(), "https://example.com/");
    EXPECT_EQ(edited, "https://example.com/");
    // A read-only tree keeps its labels.
    t->SetReadOnly(true);
    Display.PressKey(VK_F2);
    EXPECT_FALSE(t->IsEditing());
}

TEST_F(TreeViewTest, AutoSelectAndAutoExpandExcludeEachOther) {
    TSxTreeView *t = Tree();
    t->SetAutoExpand(true);
    t->SetAutoSelect(true);
    EXPECT_FALSE(t->AutoExpand());
    t->SetSelected(Other);
    Site->SetExpanded(true);
    EXPECT_EQ(t->Selected(), Site) << "expanding selects the node";
    t->SetAutoExpand(true);
    EXPECT_FALSE(t->AutoSelect());
}

TEST_F(TreeViewTest, UnfocusedSelectionIsFramed) {
    TSxTreeView *t = Tree();
    t->SelectionPen()->SetColor(clRed);
    t->SetSelected(Other);
    Form->SetFocusedControl(nullptr);
    Display.ProcessMessages();
    ASSERT_FALSE(t->Focused());
    TRect r = Other->DisplayRect(true);
    TSurface s = Display.Snapshot(t->Handle());
    TRect w;
    GetWindowRect(t->Handle(), w);
    const TPoint origin = t->ClientToScreen({0, 0});
    const int dx = origin.x - w.Left, dy = origin.y - w.Top;
    EXPECT_EQ(PixelToRGB(s.Pixel(dx + r.Left, dy + (r.Top + r.Bottom) / 2)), ColorToRGB(clRed));
    EXPECT_EQ(PixelToRGB(s.Pixel(dx + r.Right - 1, dy + (r.Top + r.Bottom) / 2)), ColorToRGB(clRed));
}

TEST_F(TreeViewTest, ContextMenuPerNodeMayBeSuppressed) {
    TSxTreeView *t = Tree();
    auto *menu = new TPopupMenu(Form);
    auto *item = new TMenuItem(menu);
    item->SetCaption("Open");
    menu->Items()->Add(item);
    t->SetPopupMenu(menu);
    std::vector<TTreeNode *> asked;
    t->OnNodeContextMenu = [&](TObject *, TTreeNode *Node, TPoint &, TPopupMenu *&Menu) {
        asked.push_back(Node);
        if (Node == Page)
            Menu = nullptr; // no menu for pages
    };
    Display.Click(t->ClientToScreen(NodeCentre(Site)), 1);
    Display.ProcessMessages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Site);
    EXPECT_EQ(menu->PopupComponent(), t) << "the tree's menu was shown for the site";
    Display.PressKey(VK_ESCAPE);
    Site->SetExpanded(true);
    Display.ProcessMessages();
    menu->SetPopupComponent(nullptr);
    Display.Click(t->ClientToScreen(NodeCentre(Page)), 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], Page);
    EXPECT_EQ(menu->PopupComponent(), nullptr) << "suppressed for the page";
}

} // namespace

namespace {
// Pictures on demand: a handler names each node's picture when it is drawn, the selected node's
// from its own event; a node that is drawn asks once per painting.
TEST_F(TreeViewTest, PicturesAreAskedForWhenTheNodesAreDrawn) {
    TImageList *images = Squares({clRed, clLime, clBlue});
    TSxTreeView *t = Tree();
    t->SetImages(images);
    Site->Expand(false);
    std::map<TTreeNode *, int> asked, askedSelected;
    t->OnGetImageIndex = [&](TObject *Sender, TTreeNode *Node) {
        EXPECT_EQ(Sender, t);
        ++asked[Node];
        Node->SetImageIndex(Node->Level() == 0 ? 0 : 1); // sites red, pages green
    };
    t->OnGetSelectedIndex = [&](TObject *, TTreeNode *Node) {
        ++askedSelected[Node];
        Node->SetSelectedIndex(2); // the selected node blue
    };
    t->SetSelected(Other);
    t->Invalidate();
    asked.clear();
    askedSelected.clear();
    Display.ProcessMessages();
    EXPECT_EQ(asked[Site], 1);
    EXPECT_EQ(asked[Page], 1) << "an expanded child is drawn and asked for";
    EXPECT_EQ(askedSelected.size(), 1u);
    EXPECT_EQ(askedSelected[Other], 1) << "only the selected node asks for its selected picture";
    TSurface shot = Display.Snapshot(t->Handle());
    auto pictureColour = [&](TTreeNode *Node) {
        const TRect text = Node->DisplayRect(true);
        TRect window;
        GetWindowRect(t->Handle(), window);
        const TPoint client = t->ClientToScreen({0, 0});
        return PixelToRGB(shot.Pixel(client.x - window.Left + text.Left - 10,
                                     client.y - window.Top + (text.Top + text.Bottom) / 2));
    };
    EXPECT_EQ(pictureColour(Site), ColorToRGB(clRed));
    EXPECT_EQ(pictureColour(Page), ColorToRGB(clLime));
    EXPECT_EQ(pictureColour(Other), ColorToRGB(clBlue));
}
} // namespace

namespace {
TEST_F(TreeViewTest, ToolTipsShowANodeTheTreeCutsOffWholeOverItsLabel) {
    TSxTreeView *t = Tree();
    TTreeNode *Long = t->Items()->AddChild(Site, "https://example.org/a/page/far/too/long/for/this/tree.html");
    Site->SetExpanded(true);
    Display.ProcessMessages();
    EXPECT_TRUE(t->ToolTips()) << "on by default";
    auto over = [&](TTreeNode *Node) {
        const TRect r = Node->DisplayRect(true);
        Display.MouseMove(t->ClientToScreen({r.Left + 10, (r.Top + r.Bottom) / 2}));
        Display.ProcessMessages();
    };
    over(Long);
    ASSERT_NE(t->NodeTip(), nullptr);
    EXPECT_EQ(t->NodeTip()->Caption(), Long->Text());
    TRect tip;
    GetWindowRect(t->NodeTip()->Handle(), tip);
    const TPoint label = t->ClientToScreen({Long->DisplayRect(true).Left, Long->DisplayRect(true).Top});
    EXPECT_EQ(tip.Left, label.x - 1) << "laid over the label";
    EXPECT_LE(std::abs(tip.Top - label.y), 3);
    EXPECT_GT(tip.Right, t->ClientToScreen({t->ClientWidth(), 0}).x) << "wider than the tree";
    Display.SaveSnapshot(t->Handle(), TEST_BINARY_DIR "/tree_node_tip_tree.png");
    Display.SaveSnapshot(t->NodeTip()->Handle(), TEST_BINARY_DIR "/tree_node_tip.png");
    over(Page);
    EXPECT_EQ(t->NodeTip(), nullptr) << "a node shown whole needs none";
    over(Long);
    ASSERT_NE(t->NodeTip(), nullptr);
    Display.MouseMove({400, 400});
    Display.ProcessMessages();
    EXPECT_EQ(t->NodeTip(), nullptr) << "leaving the tree hides it";
    over(Long);
    ASSERT_NE(t->NodeTip(), nullptr);
    Display.Click(t->ClientToScreen({5, 5}));
    Display.ProcessMessages();
    EXPECT_EQ(t->NodeTip(), nullptr) << "a click hides it";
    t->SetToolTips(false);
    over(Long);
    EXPECT_EQ(t->NodeTip(), nullptr) << "none without ToolTips";
}

TEST_F(TreeViewTest, ChangeDelayReportsOnlyWhereTheSelectionComesToRest) {
    for (int delay : {0, 300}) {
        SCOPED_TRACE(delay);
        TSxTreeView *t = Tree();
        Site->SetExpanded(true);
        t->SetSelected(Site);
        t->SetChangeDelay(delay);
        std::vector<TTreeNode *> changes;
        t->OnChange = [&](TObject *, TTreeNode *Node) { changes.push_back(Node); };
        t->SetFocus();
        Display.ProcessMessages();
        for (int i = 0; i < 3; ++i) {
            Display.PressKey(VK_DOWN);
            Display.AdvanceTime(100);
        }
        TTreeNode *last = t->Selected();
        ASSERT_EQ(last, Other);
        if (delay == 0) {
            EXPECT_EQ(changes.size(), 3u) << "each step at once";
            continue;
        }
        EXPECT_TRUE(changes.empty()) << "not while the keys keep coming";
        Display.AdvanceTime(delay - 101);
        EXPECT_TRUE(changes.empty());
        Display.AdvanceTime(1);
        EXPECT_EQ(changes, std::vector<TTreeNode *>{Other}) << "once, for where it stopped";
        Display.AdvanceTime(2 * delay);
        EXPECT_EQ(changes.size(), 1u) << "and only once";
        // A click waits the same.
        const TRect r = Site->DisplayRect(true);
        Display.Click(t->ClientToScreen({r.Left + 5, (r.Top + r.Bottom) / 2}));
        EXPECT_EQ(changes.size(), 1u);
        Display.AdvanceTime(delay);
        EXPECT_EQ(changes.back(), Site);
        delete t;
    }
}
} // namespace

namespace {
// State images: with a state list every node keeps room for one before its image; a node's
// StateIndex picks its picture, -1 shows none.
TEST_F(TreeViewTest, StateImagesShowBeforeTheNodesImage) {
    TSxTreeView *t = Tree();
    t->SetImages(Squares({clRed}));
    Site->SetImageIndex(0);
    Other->SetImageIndex(0);
    const int before = Site->DisplayRect(true).Left;
    t->SetStateImages(Squares({clYellow, clFuchsia}));
    Site->SetStateIndex(1);
    Display.ProcessMessages();
    EXPECT_EQ(Site->DisplayRect(true).Left, before + 18) << "room for a state picture";
    EXPECT_EQ(Other->DisplayRect(true).Left, before + 18) << "labels stay in line";
    Display.SaveSnapshot(t->Handle(), TEST_BINARY_DIR "/tree_state_images.png");
    TSurface shot = Display.Snapshot(t->Handle());
    TRect window;
    GetWindowRect(t->Handle(), window);
    const TPoint client = t->ClientToScreen({0, 0});
    auto at = [&](TTreeNode *Node, int Before) {
        const TRect text = Node->DisplayRect(true);
        return PixelToRGB(shot.Pixel(client.x - window.Left + text.Left - Before,
                                     client.y - window.Top + (text.Top + text.Bottom) / 2));
    };
    EXPECT_EQ(at(Site, 10), ColorToRGB(clRed)) << "the node's image next to the label";
    EXPECT_EQ(at(Site, 28), ColorToRGB(clFuchsia)) << "its state picture before it";
    EXPECT_EQ(at(Other, 10), ColorToRGB(clRed));
    EXPECT_EQ(at(Other, 28), ColorToRGB(t->Color())) << "no state picture for -1";
    t->SetStateImages(nullptr);
    Display.ProcessMessages();
    EXPECT_EQ(Site->DisplayRect(true).Left, before) << "without the list the room goes";
}
} // namespace

namespace {
// Hot tracking: the label under the pointer is drawn underlined in the hot-light colour.
TEST_F(TreeViewTest, HotTrackingMarksTheLabelUnderThePointer) {
    TSxTreeView *t = Tree();
    Site->SetExpanded(true);
    Display.ProcessMessages();
    auto over = [&](TTreeNode *Node) {
        const TRect r = Node->DisplayRect(true);
        Display.MouseMove(t->ClientToScreen({r.Left + 6, (r.Top + r.Bottom) / 2}));
        Display.ProcessMessages();
    };
    // Pixels of the hot colour in a node's label, and the most of them in one row.
    auto hot = [&](TTreeNode *Node, int *WidestRow = nullptr) {
        TSurface shot = Display.Snapshot(t->Handle());
        TRect window;
        GetWindowRect(t->Handle(), window);
        const TPoint client = t->ClientToScreen({0, 0});
        const TRect r = Node->DisplayRect(true);
        int n = 0, widest = 0;
        for (int y = r.Top; y < r.Bottom; ++y) {
            int row = 0;
            for (int x = r.Left; x < r.Right; ++x)
                row += PixelToRGB(shot.Pixel(client.x - window.Left + x, client.y - window.Top + y)) ==
                       ColorToRGB(clHotLight);
            n += row;
            widest = std::max(widest, row);
        }
        if (WidestRow)
            *WidestRow = widest;
        return n;
    };
    EXPECT_FALSE(t->HotTrack()) << "off by default";
    over(Page);
    EXPECT_EQ(t->HotNode(), nullptr);
    EXPECT_EQ(hot(Page), 0);
    t->SetHotTrack(true);
    over(Page);
    EXPECT_EQ(t->HotNode(), Page);
    int widest = 0;
    EXPECT_GT(hot(Page, &widest), 20) << "the text in the hot colour";
    Display.SaveSnapshot(t->Handle(), TEST_BINARY_DIR "/tree_hot_track.png");
    EXPECT_GE(widest, t->Canvas()->TextWidth(Page->Text()) * 9 / 10) << "underlined: one row runs under the text";
    EXPECT_EQ(hot(Site), 0) << "only under the pointer";
    over(Other);
    EXPECT_EQ(t->HotNode(), Other);
    EXPECT_EQ(hot(Page), 0) << "the old label is plain again";
    Display.MouseMove({500, 500});
    Display.ProcessMessages();
    EXPECT_EQ(t->HotNode(), nullptr) << "leaving the tree";
    over(Page);
    Page->Delete();
    EXPECT_EQ(t->HotNode(), nullptr) << "a deleted node is not kept";
}
} // namespace
