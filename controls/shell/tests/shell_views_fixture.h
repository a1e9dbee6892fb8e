// The shell views' fixture: a form over a scratch folder tree with lists and trees to drive, menus
// to choose from, and the helpers the view tests share.
#pragma once
#include "controls/shell/shell_clipboard_blocks.h"
#include "controls/shell/register_shell_controls.h"
#include "controls/shell/shell_combo.h"
#include "controls/shell/shell_device_change.h"
#include "controls/shell/shell_file_ops.h"
#include "controls/shell/shell_icons.h"
#include "controls/shell/shell_tree.h"
#include "controls/shell/tests/shell_fixture.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/system/clipboard_formats.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/core/text_form.h"

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

class ShellViewsTest : public ShellListTest {
  protected:
    void SetUp() override {
        ShellListTest::SetUp();
        EmptyClipboard();
    }
    void TearDown() override {
        stdctrls::CloseMenus();
        SetIconSearchPath(DefaultIconSearchPath());
        ShellListTest::TearDown();
    }
    static void Picture(const fs::path &File, int Size, uint32_t Pixel) {
        fs::create_directories(File.parent_path());
        TSurface s(Size, Size, Pixel);
        SaveSurfaceToPng(File.string(), s.View(), TPngAlpha::Keep);
    }
    static TColorRef IconPixel(int Index, int Size, int X, int Y) {
        TBitmap b;
        EXPECT_TRUE(GetSystemImageList(Size == 16 ? 0 : 1)->GetBitmap(Index, &b));
        return ColorToRGB(b.Canvas()->Pixels(X, Y));
    }
    TPoint ItemCentre(TSxCustomShellList *L, const char *Caption) {
        TListItem *item = L->FindItem(Caption);
        EXPECT_NE(item, nullptr) << Caption;
        const TRect r = item ? item->DisplayRect() : TRect{};
        return L->ClientToScreen({r.Left + 30, (r.Top + r.Bottom) / 2});
    }
    // The list on the right half of the form, a tree on the left with the site's folder open.
    TTreeNode *SiteTreeBeside(TSxShellList *L, TSxShellTree **Tree) {
        L->SetBounds(200, 0, 200, 300);
        *Tree = Make<TSxShellTree>();
        (*Tree)->SetBounds(0, 0, 200, 300);
        if (!(*Tree)->SetSelectedFolder(*PathToIdList(Site.string())))
            return nullptr;
        TTreeNode *site = (*Tree)->Selected();
        if (site)
            site->Expand(false);
        Display.ProcessMessages();
        return site;
    }
    // Presses a button on one point and moves in steps to another.
    void PressAndMove(TPoint From, TPoint To, int Button = 0) {
        Display.AdvanceTime(1000); // not a double click with the press before
        Display.MouseDown(From, Button);
        Display.ProcessMessages();
        if (Button == 1) {
            EXPECT_FALSE(stdctrls::MenuTracking()) << "the press alone opens no menu yet";
        }
        for (int step = 1; step <= 4; ++step)
            Display.MouseMove({From.x + (To.x - From.x) * step / 4, From.y + (To.y - From.y) * step / 4});
        Display.ProcessMessages();
    }
    // Presses on one point, moves in steps to another and lets go there.
    void DragTo(TPoint From, TPoint To, TShiftState Shift = {}) {
        PressAndMove(From, To);
        Display.MouseUp(To, 0, Shift);
        Display.ProcessMessages();
    }
    // The centre of a child node's label, by its text, in screen coordinates.
    static TPoint NodeCentre(TSxShellTree *Tree, TTreeNode *Parent, const char *Text) {
        for (int i = 0; i < Parent->Count(); ++i)
            if (Parent->Item(i)->Text() == Text) {
                const TRect r = Parent->Item(i)->DisplayRect(true);
                return Tree->ClientToScreen({r.Left + 5, (r.Top + r.Bottom) / 2});
            }
        ADD_FAILURE() << "no node " << Text;
        return TPoint{};
    }
    // A tree at the left, its site folder open, beside a list of the home folder that holds an
    // "archive" folder; gives the site's node.
    TTreeNode *TreeBesideList(TSxShellTree *&Tree, TSxShellList *&L) {
        fs::create_directories(Dir / "home" / "archive");
        L = List(Dir / "home");
        return SiteTreeBeside(L, &Tree);
    }
    // A list of the site on the right, driven by a tree on the left; gives the tree's selection.
    TTreeNode *SiteTreeDrivingList(TSxShellList *&L, TSxShellTree *&Tree) {
        L = List(Site);
        L->SetBounds(200, 0, 200, 300);
        Tree = Make<TSxShellTree>();
        Tree->SetBounds(0, 0, 200, 300);
        Tree->SetShellList(L);
        Display.ProcessMessages();
        return Tree->Selected();
    }
    void RightClick(TPoint Screen) {
        Display.Click(Screen, 1);
        Display.ProcessMessages();
    }
    // Clicks an item of the open menu by its caption.
    void ChooseMenuItem(TPopupMenu *Menu, const char *Caption) {
        ASSERT_TRUE(stdctrls::MenuTracking());
        for (int i = 0; i < Menu->Items()->Count(); ++i)
            if (Menu->Items()->Items(i)->Caption() == Caption) {
                const TRect r = stdctrls::MenuItemRect(i);
                Display.Click({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
                Display.ProcessMessages();
                return;
            }
        FAIL() << "no menu item " << Caption;
    }
};

// An OnEdited handler that notes the name and the item it was given and answers with Answer.
template <class TItem> auto Renamer(AnsiString &Seen, TItem *&Edited, const char *Answer) {
    return [&Seen, &Edited, Answer](TObject *, TItem *Item, AnsiString &S) {
        Seen = S;
        Edited = Item;
        S = Answer;
    };
}
