// The shell views' icons, links, volumes, context menus and dragging, on a scratch folder tree.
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

namespace {

TEST(ShellIcons, NamesFollowTheKindOfItem) {
    auto below = [](TItemIdList Parent, TShellItemKind Kind, const char *Name) {
        const TItemIdList item = MakeIdItem(Kind, Name);
        return ConcatIdLists(&Parent, &item);
    };
    const TItemIdList home = MakeIdItem(sikRoot, "Home"), computer = MakeIdItem(sikRoot, "Computer");
    const struct {
        TItemIdList List;
        bool Open;
        const char *Name;
    } cases[] = {
        {TItemIdList{}, false, "user-desktop"},
        {home, false, "user-home"},
        {MakeIdItem(sikRoot, "Documents"), false, "folder-documents"},
        {computer, false, "computer"},
        {below(computer, sikVolume, "/"), false, "drive-harddisk"},
        {below(computer, sikVolume, "/media/stick"), false, "drive-removable-media"},
        {below(home, sikFolder, "site"), false, "folder"},
        {below(home, sikFolder, "site"), true, "folder-open"},
        {below(home, sikFile, "logo.PNG"), false, "image-png"},
        {below(home, sikFile, "index.html"), false, "text-html"},
        {below(home, sikFile, "notes.txt"), false, "text-plain"},
        {below(home, sikFile, "site.zip"), false, "application-zip"},
        {below(home, sikFile, "data.qqq"), false, "application-x-generic"},
        {below(home, sikFile, "README"), false, "application-x-generic"},
        {below(home, sikFile, ".profile"), false, "application-x-generic"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IconNameOfIdList(&c.List, c.Open), c.Name) << GetIdListDisplayName(&c.List);
}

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

TEST_F(ShellViewsTest, IconsComeFromTheThemeScaledOrDrawn) {
    const fs::path theme = Dir / "icons" / "hicolor";
    Picture(theme / "16x16" / "places" / "folder.png", 16, 0xFFFF0000u);
    Picture(theme / "32x32" / "places" / "folder.png", 32, 0xFFFF0000u);
    // Only a large picture: scaled down to both sizes.
    Picture(theme / "48x48" / "mimetypes" / "text-html.png", 48, 0xFF0000FFu);
    // Text files have no picture of their own here: their type's generic one stands in.
    Picture(theme / "16x16" / "mimetypes" / "text-x-generic.png", 16, 0xFF00FF00u);
    Picture(theme / "32x32" / "mimetypes" / "text-x-generic.png", 32, 0xFF00FF00u);
    // Too small for either size: not taken, so the drawn page stands in.
    Picture(theme / "8x8" / "mimetypes" / "image-x-generic.png", 8, 0xFF00FF00u);
    SetIconSearchPath({(Dir / "icons").string()});
    EXPECT_EQ(FindThemeIcon("text-html", 16), (theme / "48x48" / "mimetypes" / "text-html.png").string());
    EXPECT_EQ(FindThemeIcon("image-x-generic", 16), "");

    Write(Site / "logo.png", 10);
    Write(Site / "data.qqq", 10);
    TSxShellList *l = List(Site);
    const int folder = l->FindItem("images")->ImageIndex(), html = l->FindItem("index.html")->ImageIndex(),
              png = l->FindItem("logo.png")->ImageIndex(), unknown = l->FindItem("data.qqq")->ImageIndex();
    EXPECT_NE(folder, html);
    EXPECT_NE(html, png);
    EXPECT_EQ(l->FindItem("empty.txt")->ImageIndex(), l->FindItem("notes.TXT")->ImageIndex()) << "one per kind";
    for (int size : {16, 32}) {
        EXPECT_EQ(IconPixel(folder, size, size / 2, size / 2), RGB(255, 0, 0)) << size;
        EXPECT_EQ(IconPixel(html, size, size / 2, size / 2), RGB(0, 0, 255)) << size;
        EXPECT_EQ(IconPixel(l->FindItem("notes.TXT")->ImageIndex(), size, size / 2, size / 2), RGB(0, 255, 0)) << size;
        // The drawn page: a grey outline down its left edge.
        EXPECT_EQ(IconPixel(png, size, 3 * size / 16, size / 2), RGB(0x50, 0x50, 0x50)) << size;
        EXPECT_EQ(IconPixel(unknown, size, 3 * size / 16, size / 2), RGB(0x50, 0x50, 0x50)) << size;
    }
    // The list draws them: the folder's row shows its red picture before the caption.
    const TRect row = l->FindItem("images")->DisplayRect();
    TSurface shot = Display.Snapshot(l->Handle());
    bool red = false;
    for (int x = row.Left; x < row.Left + 24 && !red; ++x)
        red = PixelToRGB(shot.Pixel(x, (row.Top + row.Bottom) / 2)) == RGB(255, 0, 0);
    EXPECT_TRUE(red);

    // No theme at all: every icon is drawn.
    SetIconSearchPath({});
    l->FillList();
    EXPECT_EQ(IconPixel(l->FindItem("images")->ImageIndex(), 16, 8, 8), RGB(0xF0, 0xC8, 0x50));
}

TEST_F(ShellViewsTest, ListShowsTheDesktopThemeInReportAndIconViews) {
    Write(Site / "logo.png", 10);
    Write(Site / "archive.zip", 10);
    Write(Site / "data.xyz", 10);
    TSxShellList *l = List(Site);
    l->SetBounds(0, 0, 400, 300);
    Display.ProcessMessages();
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/shell_list_report_icons.png");
    l->SetViewStyle(vsIcon);
    Display.ProcessMessages();
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/shell_list_icon_view.png");
    if (FindThemeIcon("folder", 32).empty())
        GTEST_SKIP() << "no icon theme installed";
    TSurface folder;
    ASSERT_TRUE(LoadSurfaceFromPng(FindThemeIcon("folder", 32), folder));
    // The theme's picture, not a drawn one, in both lists at the folder's index.
    TBitmap large;
    ASSERT_TRUE(GetSystemImageList(1)->GetBitmap(l->FindItem("images")->ImageIndex(), &large));
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = folder.Pixel(x, y);
            if ((p >> 24) == 255 &&
                ColorToRGB(large.Canvas()->Pixels(x, y)) != RGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)))
                ++differing;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(ShellViewsTest, LinksAreFollowedAndDanglingOnesRefused) {
    fs::create_symlink("images", Site / "to-images");
    fs::create_symlink("missing.html", Site / "gone.html");
    Write(Site / "images" / "logo.png", 3);
    TSxShellList *l = List(Site);
    ASSERT_NE(l->FindItem("to-images"), nullptr);
    ASSERT_NE(l->FindItem("gone.html"), nullptr) << "a dangling link is listed";
    EXPECT_EQ(l->FindItem("gone.html")->SubItems()->Strings(0), "") << "no size for what is not there";
    EXPECT_NE(l->FindItem("to-images")->ImageIndex(), l->FindItem("images")->ImageIndex()) << "drawn as a link";
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/shell_list_links.png");

    TLinkData link;
    EXPECT_EQ(ResolveShortcut((Site / "gone.html").string(), link, true), ENOENT);
    EXPECT_EQ(link.TargetPath, (Site / "missing.html").string());
    EXPECT_EQ(ResolveShortcut((Site / "index.html").string(), link, false), EINVAL);

    Answer("OK");
    l->OpenItem(l->FindItem("gone.html"));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "'gone.html' cannot be opened: it leads to '" + (Site / "missing.html").string() +
                               "', which does not exist.");
    EXPECT_EQ(l->Folder().PathName(), Site.string()) << "the list stays";

    EXPECT_EQ(TransferFault((Site / "to-images").string(), (Site / "images").string()), "")
        << "a link may go into the folder it leads to";
    EXPECT_EQ(TransferFault((Site / "images").string(), (Site / "images").string()), "'images' cannot go into itself.");
    l->OpenItem(l->FindItem("to-images"));
    EXPECT_EQ(l->Folder().PathName(), fs::canonical(Site / "images").string()) << "browsed where it leads";
    EXPECT_NE(l->FindItem("logo.png"), nullptr);
}

TEST_F(ShellViewsTest, MountTableChangesReachComputerViews) {
    const fs::path table = Dir / "mounts";
    auto writeTable = [&](const std::string &Text) {
        std::ofstream(Dir / "mounts.new") << Text;
        fs::rename(Dir / "mounts.new", table);
    };
    writeTable("/dev/sda1 / ext4 rw 0 0\n");
    DeviceChangeHandler().WatchMountTable(table.string());
    struct TBack {
        ~TBack() { DeviceChangeHandler().WatchMountTable("/proc/self/mounts"); }
    } back;

    auto *computer = Make<TSxShellList>();
    computer->SetBounds(0, 0, 200, 150);
    computer->Folder().SetIdList(*GetSpecialFolderLocation(sfDrives));
    TSxShellList *site = List(Site);
    site->SetBounds(200, 0, 200, 150);
    int siteFills = 0;
    site->OnFillStart = [&](TObject *) { ++siteFills; };
    auto *tree = Make<TSxShellTree>();
    tree->SetBounds(0, 150, 200, 150);
    ASSERT_TRUE(tree->SetSelectedFolder(*GetSpecialFolderLocation(sfDrives)));
    TTreeNode *drives = tree->Selected();
    drives->Expand(false);
    Display.ProcessMessages();
    auto childNames = [](TTreeNode *Node) {
        std::vector<AnsiString> names;
        for (int i = 0; i < Node->Count(); ++i)
            names.push_back(Node->Item(i)->Text());
        return names;
    };
    ASSERT_EQ(computer->FindItem("stick"), nullptr);
    const auto waitFor = [&](bool Shown) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((computer->FindItem("stick") != nullptr) != Shown && std::chrono::steady_clock::now() < end) {
            Display.WaitForEvents(10);
            Display.ProcessMessages();
        }
    };
    writeTable("/dev/sda1 / ext4 rw 0 0\n/dev/sdz1 /media/stick vfat rw 0 0\n");
    waitFor(true);
    EXPECT_NE(computer->FindItem("stick"), nullptr) << "a list showing Computer refills";
    EXPECT_EQ(childNames(drives), (std::vector<AnsiString>{"File System", "stick"})) << "the tree reads its volumes";
    EXPECT_EQ(tree->Selected(), drives);
    EXPECT_EQ(siteFills, 0) << "a list showing another folder does not";

    writeTable("/dev/sda1 / ext4 rw 0 0\n");
    waitFor(false);
    EXPECT_EQ(computer->FindItem("stick"), nullptr);
    EXPECT_EQ(childNames(drives), (std::vector<AnsiString>{"File System"}));
}

TEST(ShellDevices, HandlersRunInOrderAndLeaveCleanly) {
    TSxDeviceChangeHandler &handler = DeviceChangeHandler();
    std::vector<int> calls;
    int a = 0, b = 0, c = 0;
    handler.AddHandler(&a, [&](const TDeviceChange &) { calls.push_back(1); });
    handler.AddHandler(&b, [&](const TDeviceChange &) {
        calls.push_back(2);
        handler.RemoveHandler(&c); // one that has not run yet leaves: it is not called
    });
    handler.AddHandler(&c, [&](const TDeviceChange &) { calls.push_back(3); });
    handler.Broadcast({DBT_DEVICEARRIVAL, "/media/x"});
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    handler.RemoveHandler(&a);
    handler.RemoveHandler(&b);
    calls.clear();
    handler.Broadcast({DBT_DEVICEARRIVAL, "/media/x"});
    EXPECT_TRUE(calls.empty());
}

TEST_F(ShellViewsTest, ContextMenuVerbsAct) {
    TSxShellList *l = List(Site);
    l->SetFocus();
    RightClick(ItemCentre(l, "notes.TXT"));
    TPopupMenu *menu = l->ShellContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(stdctrls::MenuTracking());
    std::vector<AnsiString> captions;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        captions.push_back(menu->Items()->Items(i)->Caption() + (menu->Items()->Items(i)->Enabled() ? "" : " (off)"));
    EXPECT_EQ(captions,
              (std::vector<AnsiString>{"&Open", "-", "Cu&t", "&Copy", "&Paste (off)", "-", "&Delete", "Rena&me", "-",
                                       "P&roperties"}));
    Display.SaveSnapshot(stdctrls::MenuWindow(), TEST_BINARY_DIR "/shell_list_context_menu.png");

    // Cut: drawn ghosted until pasted, then moved.
    ChooseMenuItem(menu, "Cu&t");
    EXPECT_TRUE(l->FindItem("notes.TXT")->Cut());
    EXPECT_FALSE(l->FindItem("index.html")->Cut());
    Display.ProcessMessages();
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/shell_list_cut.png");
    l->OpenItem(l->FindItem("images"));
    ASSERT_EQ(l->Items()->Count(), 0);
    RightClick(l->ClientToScreen({100, 100}));
    ChooseMenuItem(l->ShellContextMenu(), "&Paste");
    EXPECT_TRUE(fs::exists(Site / "images" / "notes.TXT"));
    EXPECT_FALSE(fs::exists(Site / "notes.TXT")) << "moved, not copied";
    EXPECT_NE(l->FindItem("notes.TXT"), nullptr);
    EXPECT_TRUE(ClipboardItems().Paths.empty()) << "a cut is pasted once";

    // New folder from the menu on empty space.
    RightClick(l->ClientToScreen({100, 100}));
    ChooseMenuItem(l->ShellContextMenu(), "New &Folder");
    EXPECT_TRUE(fs::is_directory(Site / "images" / "New Folder"));

    // Rename in place, from the keyboard's menu key.
    l->UpOneLevel();
    l->SetSelected(l->FindItem("index.html"));
    l->SetItemFocused(l->FindItem("index.html"));
    Display.PressKey(VK_F10, TShiftState{ssShift});
    ChooseMenuItem(l->ShellContextMenu(), "Rena&me");
    ASSERT_NE(l->CaptionEditor(), nullptr);
    ASSERT_TRUE(l->CaptionEditor()->Visible());
    EXPECT_EQ(l->CaptionEditor()->Text(), "index.html");
    Display.Type("start.html");
    Display.PressKey(VK_RETURN);
    EXPECT_FALSE(l->CaptionEditor()->Visible());
    EXPECT_TRUE(fs::exists(Site / "start.html"));
    EXPECT_NE(l->FindItem("start.html"), nullptr);
    // Escape keeps the name.
    Display.PressKey(VK_F2);
    Display.Type("other.html");
    Display.PressKey(VK_ESCAPE);
    EXPECT_TRUE(fs::exists(Site / "start.html"));

    // Delete asks first.
    RightClick(ItemCentre(l, "search.XML"));
    Answer("Yes");
    ChooseMenuItem(l->ShellContextMenu(), "&Delete");
    EXPECT_FALSE(fs::exists(Site / "search.XML"));
    EXPECT_EQ(l->FindItem("search.XML"), nullptr);
}

TEST_F(ShellViewsTest, TreeContextMenuActsOnTheNodesFolder) {
    fs::create_directories(Site / "images" / "old");
    auto *tree = Make<TSxShellTree>();
    tree->SetBounds(0, 0, 300, 300);
    ASSERT_TRUE(tree->SetSelectedFolder(*PathToIdList((Site / "images").string())));
    TTreeNode *images = tree->Selected();
    Display.ProcessMessages();
    const TRect r = images->DisplayRect(true);
    RightClick(tree->ClientToScreen({r.Left + 5, (r.Top + r.Bottom) / 2}));
    ChooseMenuItem(tree->ShellContextMenu(), "New &Folder");
    EXPECT_TRUE(fs::is_directory(Site / "images" / "New Folder"));
    std::vector<AnsiString> names;
    for (int i = 0; i < images->Count(); ++i)
        names.push_back(images->Item(i)->Text());
    EXPECT_EQ(names, (std::vector<AnsiString>{"New Folder", "old"}));
    // Copy a folder node from its menu (opened from the keyboard), paste it into its sibling.
    tree->SetSelected(images->Item(1));
    tree->SetFocus();
    Display.PressKey(VK_F10, TShiftState{ssShift});
    ChooseMenuItem(tree->ShellContextMenu(), "&Copy");
    EXPECT_EQ(ClipboardItems().Paths, (std::vector<AnsiString>{(Site / "images" / "old").string()}));
    EmptyClipboard();
    Display.PressKey('C', TShiftState{ssCtrl});
    tree->SetSelected(images->Item(0));
    Display.PressKey('V', TShiftState{ssCtrl});
    EXPECT_TRUE(fs::is_directory(Site / "images" / "New Folder" / "old"));
    EXPECT_TRUE(fs::is_directory(Site / "images" / "old")) << "copied";
    // Rename in place with F2; a bad name is refused with the same message as in the list.
    tree->SetSelected(images->Item(1));
    Display.PressKey(VK_F2);
    ASSERT_TRUE(tree->CaptionEditor() && tree->CaptionEditor()->Visible());
    EXPECT_EQ(tree->CaptionEditor()->Text(), "old");
    Answer("OK");
    Display.Type("a/b");
    Display.PressKey(VK_RETURN);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "A file name cannot contain a slash (/).");
    EXPECT_TRUE(fs::is_directory(Site / "images" / "old"));
    Display.PressKey(VK_F2);
    AnsiString seen;
    TTreeNode *edited = nullptr;
    tree->OnEdited = Renamer(seen, edited, "older");
    Display.Type("elder ");
    Display.PressKey(VK_RETURN);
    EXPECT_EQ(seen, "elder") << "trimmed";
    EXPECT_NE(edited, nullptr);
    EXPECT_TRUE(fs::is_directory(Site / "images" / "older")) << "the handler's name is the one used";
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), "older") << "the renamed folder stays selected";
    // The root has nothing to cut.
    tree->SetSelected(tree->Items()->GetFirstNode());
    RightClick(tree->ClientToScreen({tree->Items()->GetFirstNode()->DisplayRect(true).Left + 5, 8}));
    TPopupMenu *menu = tree->ShellContextMenu();
    EXPECT_FALSE(menu->Items()->Find("Cut")->Enabled());
    EXPECT_FALSE(menu->Items()->Find("Delete")->Enabled());
}

TEST_F(ShellViewsTest, ADropDoesOnlyWhatTheItemsAllow) {
    const AnsiString file = (Site / "index.html").string();
    const int all = ShellEffectCopy | ShellEffectMove | ShellEffectLink;
    EXPECT_EQ(ItemAllowedEffects(file), all);
    EXPECT_EQ(ItemAllowedEffects("/"), ShellEffectCopy | ShellEffectLink) << "the root cannot leave its place";
    EXPECT_EQ(ItemAllowedEffects((Site / "gone").string()), all) << "nothing to tell";
    if (geteuid() != 0) {
        ::chmod(Site.c_str(), 0555);
        EXPECT_EQ(ItemAllowedEffects(file), ShellEffectCopy | ShellEffectLink) << "its folder cannot be written";
        ::chmod(Site.c_str(), 0755);
    }
    // A drag whose items may only be copied: Shift asks for a move and nothing happens.
    TSxShellList *l = List(Site);
    l->SetBounds(0, 0, 220, 300);
    Display.ProcessMessages();
    EXPECT_EQ(l->SelectedAllowedEffects(), 0) << "nothing selected";
    l->SetMultiSelect(true);
    l->FindItem("index.html")->SetSelected(true);
    l->FindItem("images")->SetSelected(true);
    EXPECT_EQ(l->SelectedShellCount(), 2);
    EXPECT_EQ(l->SelectedAllowedEffects(), all);
    TShellDrag drag(l);
    auto dragTo = [&](TShiftState Shift) {
        const TPoint from = l->ScreenToClient(ItemCentre(l, "index.html"));
        const TPoint to = l->ScreenToClient(ItemCentre(l, "images"));
        drag.Arm(from, mbLeft, ShellEffectCopy);
        for (int step = 1; step <= 4; ++step)
            drag.Move({from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4}, Shift,
                      [&] { return std::vector<AnsiString>{file}; });
        ASSERT_TRUE(drag.Dragging());
        drag.Drop(to, Shift, [](const AnsiString &Text) { ADD_FAILURE() << Text; });
        Display.ProcessMessages();
    };
    dragTo(TShiftState{ssShift});
    EXPECT_TRUE(fs::exists(Site / "index.html"));
    EXPECT_FALSE(fs::exists(Site / "images" / "index.html")) << "a move the items do not allow";
    dragTo(TShiftState{});
    EXPECT_TRUE(fs::exists(Site / "index.html"));
    EXPECT_TRUE(fs::exists(Site / "images" / "index.html")) << "the copy they allow";
}

TEST_F(ShellViewsTest, DraggingMovesCopiesAndRefuses) {
    TSxShellList *l = List(Site);
    l->SetBounds(0, 0, 220, 300);
    auto *tree = Make<TSxShellTree>();
    tree->SetBounds(220, 0, 180, 300);
    fs::create_directories(Dir / "home" / "archive");
    ASSERT_TRUE(tree->SetSelectedFolder(*PathToIdList((Dir / "home" / "archive").string())));
    TTreeNode *archive = tree->Selected();
    Display.ProcessMessages();

    // A plain drop copies, Shift moves, Ctrl copies even with Shift.
    DragTo(ItemCentre(l, "index.html"), ItemCentre(l, "images"));
    EXPECT_TRUE(fs::exists(Site / "images" / "index.html"));
    EXPECT_TRUE(fs::exists(Site / "index.html")) << "a plain drag copies";
    EXPECT_NE(l->FindItem("index.html"), nullptr);

    DragTo(ItemCentre(l, "notes.TXT"), ItemCentre(l, "images"), TShiftState{ssCtrl});
    EXPECT_TRUE(fs::exists(Site / "images" / "notes.TXT"));
    EXPECT_TRUE(fs::exists(Site / "notes.TXT")) << "Ctrl copies";

    fs::create_directories(Site / "drafts");
    { std::ofstream(Site / "draft.txt") << "x"; }
    l->RefreshList();
    DragTo(ItemCentre(l, "draft.txt"), ItemCentre(l, "drafts"), TShiftState{ssCtrl, ssShift});
    EXPECT_TRUE(fs::exists(Site / "draft.txt")) << "Ctrl+Shift copies";
    EXPECT_TRUE(fs::exists(Site / "drafts" / "draft.txt"));
    fs::remove(Site / "drafts" / "draft.txt");

    DragTo(ItemCentre(l, "draft.txt"), ItemCentre(l, "drafts"), TShiftState{ssShift});
    EXPECT_TRUE(fs::exists(Site / "drafts" / "draft.txt"));
    EXPECT_FALSE(fs::exists(Site / "draft.txt")) << "Shift moves";
    EXPECT_EQ(l->FindItem("draft.txt"), nullptr);

    // Onto a folder node of the tree, moved with Shift.
    const TRect node = archive->DisplayRect(true);
    DragTo(ItemCentre(l, "search.XML"), tree->ClientToScreen({node.Left + 5, (node.Top + node.Bottom) / 2}),
           TShiftState{ssShift});
    EXPECT_TRUE(fs::exists(Dir / "home" / "archive" / "search.XML"));
    EXPECT_FALSE(fs::exists(Site / "search.XML"));

    // Held over a collapsed folder for the hover time, the tree opens it.
    TTreeNode *site = nullptr;
    for (int i = 0; i < archive->Parent()->Count(); ++i)
        if (archive->Parent()->Item(i)->Text() == "site")
            site = archive->Parent()->Item(i);
    ASSERT_NE(site, nullptr);
    ASSERT_FALSE(site->Expanded());
    const TRect siteRect = site->DisplayRect(true);
    const TPoint over = tree->ClientToScreen({siteRect.Left + 5, (siteRect.Top + siteRect.Bottom) / 2});
    Display.AdvanceTime(1000);
    const TPoint from = ItemCentre(l, "empty.txt");
    Display.MouseDown(from);
    Display.MouseMove({from.x + 10, from.y});
    Display.MouseMove(over);
    EXPECT_EQ(tree->DropTarget(), nullptr) << "not shown as a target: the file is in that folder already";
    Display.AdvanceTime(TSxShellTree::HoverTime - 1);
    EXPECT_FALSE(site->Expanded());
    Display.AdvanceTime(1);
    EXPECT_TRUE(site->Expanded());
    // Over the folder beside it, the node shows where the drop goes.
    Display.MouseMove(tree->ClientToScreen({node.Left + 5, (node.Top + node.Bottom) / 2}));
    EXPECT_EQ(tree->DropTarget(), archive);
    Display.MouseUp(ItemCentre(l, "empty.txt"));
    Display.ProcessMessages();
    EXPECT_TRUE(fs::exists(Site / "empty.txt")) << "let go over itself: nothing moves";
    EXPECT_EQ(tree->DropTarget(), nullptr);

    // Refused: a folder into itself (with a message), a file onto another file or onto the empty
    // space of its own list (silently).
    Answer("OK");
    const TPoint folder = ItemCentre(l, "images");
    DragTo(folder, {folder.x + 6, folder.y + 1});
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "'images' cannot go into itself.");
    EXPECT_TRUE(fs::is_directory(Site / "images"));
    // Escape, or the other button, during a drag: nothing moves.
    for (bool escape : {true, false}) {
        Display.AdvanceTime(1000);
        const TPoint start = ItemCentre(l, "empty.txt"), into = ItemCentre(l, "images");
        Display.MouseDown(start);
        Display.MouseMove({start.x, start.y + 8});
        Display.MouseMove(into);
        ASSERT_TRUE(l->Dragging());
        EXPECT_TRUE(l->FindItem("images")->DropTarget());
        EXPECT_FALSE(l->FindItem("empty.txt")->DropTarget());
        if (escape)
            Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/shell_list_drag.png");
        if (escape)
            Display.PressKey(VK_ESCAPE);
        else
            Display.MouseDown(into, 1);
        EXPECT_FALSE(l->Dragging());
        EXPECT_FALSE(l->FindItem("images")->DropTarget());
        Display.MouseUp(into, escape ? 0 : 1);
        Display.ProcessMessages();
        stdctrls::CloseMenus();
        EXPECT_TRUE(fs::exists(Site / "empty.txt"));
        EXPECT_FALSE(fs::exists(Site / "images" / "empty.txt"));
    }
    DragTo(ItemCentre(l, "empty.txt"), ItemCentre(l, "notes.TXT"));
    DragTo(ItemCentre(l, "empty.txt"), l->ClientToScreen({100, 280}));
    EXPECT_TRUE(fs::exists(Site / "empty.txt"));
    EXPECT_EQ(Messages.size(), 1u);
}

} // namespace

namespace {

TEST_F(ShellViewsTest, PressingOnASelectedItemKeepsTheSelectionForTheDrag) {
    TSxShellList *l = List(Site);
    l->SetBounds(0, 0, 220, 300);
    l->SetMultiSelect(true);
    Display.ProcessMessages();
    const char *files[] = {"index.html", "empty.txt", "notes.TXT"};
    auto selectAll = [&] {
        for (const char *f : files) {
            Display.AdvanceTime(1000);
            Display.Click(ItemCentre(l, f), 0, f == files[0] ? TShiftState{} : TShiftState{ssCtrl});
        }
        Display.ProcessMessages();
        ASSERT_EQ(l->SelCount(), 3);
    };

    // A press and release without moving selects the pressed item alone.
    selectAll();
    Display.AdvanceTime(1000);
    Display.Click(ItemCentre(l, "empty.txt"));
    Display.ProcessMessages();
    EXPECT_EQ(l->SelCount(), 1);
    ASSERT_NE(l->Selected(), nullptr);
    EXPECT_EQ(l->Selected()->Caption(), "empty.txt");

    // Dragged from the middle one, all three go.
    selectAll();
    DragTo(ItemCentre(l, "empty.txt"), ItemCentre(l, "images"), TShiftState{ssShift});
    for (const char *f : files) {
        EXPECT_TRUE(fs::exists(Site / "images" / f)) << f;
        EXPECT_FALSE(fs::exists(Site / f)) << f;
    }
    EXPECT_TRUE(fs::exists(Site / "search.XML")) << "not selected, stays";
}

// The drop menu's choices, and whether the item stays where it was and arrives where it was let go.
const struct {
    const char *Choice;
    bool Stays, Arrives;
} DropChoices[] = {
    {"&Copy Here", true, true},
    {"&Move Here", false, true},
    {"Cancel", true, false},
};

// A drag with the right button asks on release: copy, move or nothing.
TEST_F(ShellViewsTest, RightDragAsksWithADropMenu) {
    TSxShellList *l = List(Site);
    l->SetBounds(0, 0, 220, 300);
    Display.ProcessMessages();
    const char *files[] = {"index.html", "notes.TXT", "empty.txt"};
    for (size_t i = 0; i < std::size(DropChoices); ++i) {
        const auto &c = DropChoices[i];
        const char *file = files[i];
        SCOPED_TRACE(c.Choice);
        Display.AdvanceTime(1000);
        Display.Click(ItemCentre(l, file));
        const TPoint into = ItemCentre(l, "images");
        PressAndMove(ItemCentre(l, file), into, 1);
        ASSERT_TRUE(l->Dragging());
        Display.MouseUp(into, 1);
        Display.ProcessMessages();
        EXPECT_FALSE(fs::exists(Site / "images" / file)) << "nothing happens before the choice";
        ASSERT_NE(l->DropMenu(), nullptr);
        if (i == 0)
            Display.SaveSnapshot(stdctrls::MenuWindow(), TEST_BINARY_DIR "/shell_list_drop_menu.png");
        ChooseMenuItem(l->DropMenu(), c.Choice);
        EXPECT_EQ(fs::exists(Site / file), c.Stays);
        EXPECT_EQ(fs::exists(Site / "images" / file), c.Arrives);
        EXPECT_EQ(l->FindItem(file) != nullptr, c.Stays);
    }
    // Pressed and let go without moving: the item's own menu.
    RightClick(ItemCentre(l, "empty.txt"));
    ASSERT_TRUE(stdctrls::MenuTracking());
    EXPECT_NE(l->ShellContextMenu()->Items()->Find("Delete"), nullptr);
    stdctrls::CloseMenus();
}

// A move renames, within one file system only: across file systems the item is copied, the
// original kept, and the warning says so; nothing ever replaces what is there.
TEST_F(ShellViewsTest, TransferMovesOnlyByRename) {
    std::vector<AnsiString> warnings;
    const TShellWarn warn = [&](const AnsiString &Text) { warnings.push_back(Text); };
    fs::create_directories(Site / "into");
    EXPECT_EQ(TransferItems({(Site / "index.html").string()}, (Site / "into").string(), true, warn), 1);
    EXPECT_FALSE(fs::exists(Site / "index.html"));
    EXPECT_EQ(fs::file_size(Site / "into" / "index.html"), 1u);
    EXPECT_EQ(TransferItems({(Site / "empty.txt").string()}, (Site / "into").string(), false, warn), 1);
    EXPECT_TRUE(fs::exists(Site / "empty.txt"));
    EXPECT_TRUE(warnings.empty());
    // The same name there already: refused, neither side touched.
    Write(Site / "index.html", 7);
    EXPECT_EQ(TransferItems({(Site / "index.html").string()}, (Site / "into").string(), true, warn), 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "'index.html' is already in this folder and was not replaced.");
    EXPECT_EQ(fs::file_size(Site / "into" / "index.html"), 1u);
    EXPECT_EQ(fs::file_size(Site / "index.html"), 7u);

    struct stat here {
    }, there{};
    if (::stat(Dir.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move across";
    testsupport::TScratchFolder scratch("shellmove", "/dev/shm");
    const fs::path &other = scratch.Path();
    warnings.clear();
    EXPECT_EQ(TransferItems({(Site / "notes.TXT").string()}, other.string(), true, warn), 1);
    EXPECT_TRUE(fs::exists(Site / "notes.TXT")) << "not removed after a copy across file systems";
    EXPECT_EQ(fs::file_size(other / "notes.TXT"), 3000u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "'notes.TXT' is on another file system: it was copied and the original kept.");
}

TEST_F(ShellViewsTest, DropOnAnotherListGoesIntoItsFolder) {
    fs::create_directories(Dir / "home" / "backup");
    TSxShellList *from = List(Site);
    from->SetBounds(0, 0, 200, 300);
    TSxShellList *to = List(Dir / "home" / "backup");
    to->SetBounds(200, 0, 200, 300);
    Display.ProcessMessages();
    DragTo(ItemCentre(from, "index.html"), to->ClientToScreen({100, 200}));
    EXPECT_TRUE(fs::exists(Dir / "home" / "backup" / "index.html"));
    EXPECT_TRUE(fs::exists(Site / "index.html")) << "copied: the original stays";
    EXPECT_NE(to->FindItem("index.html"), nullptr) << "the list dropped on shows it";
    EXPECT_NE(from->FindItem("index.html"), nullptr);
}

// --- drags with other programs ---------------------------------------------------------------------

class ShellForeignDragTest : public ShellViewsTest {
  protected:
    void SetUp() override {
        ShellViewsTest::SetUp();
        Elsewhere = Dir / "elsewhere";
        fs::create_directories(Elsewhere);
        Write(Elsewhere / "a.txt", 5);
        Write(Elsewhere / "b c\xC3\xA9.txt", 7);
        Uris = EncodeUriList({(Elsewhere / "a.txt").string(), (Elsewhere / "b c\xC3\xA9.txt").string()});
    }
    // Another program drags over a point and lets go there: what our program performed.
    std::optional<TDropAction> ForeignDragDrop(TPoint At, TDropAction Action, const AnsiString &UriList,
                                               TDropAction *Answer = nullptr) {
        const TDropAction answer = Display.ForeignDragOver(At, Action);
        if (Answer)
            *Answer = answer;
        std::optional<TDropAction> done = Display.ForeignDrop(At, Action, UriList);
        Display.ProcessMessages();
        return done;
    }
    fs::path Elsewhere;
    AnsiString Uris;
};

TEST_F(ShellForeignDragTest, FilesFromAnotherProgramGoIntoTheFolderUnderThePointer) {
    TSxShellList *l = List(Site);
    TSxShellTree *tree = nullptr;
    TTreeNode *site = SiteTreeBeside(l, &tree);
    ASSERT_NE(site, nullptr);
    TTreeNode *images = site->Count() ? site->Item(0) : nullptr;
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->Text(), "images");
    const TRect node = images->DisplayRect(true);
    const TPoint onNode = tree->ClientToScreen({node.Left + 5, (node.Top + node.Bottom) / 2});

    // Over a folder item: it shows as the drop target and the action asked is answered.
    EXPECT_EQ(Display.ForeignDragOver(ItemCentre(l, "images"), TDropAction::Copy), TDropAction::Copy);
    EXPECT_TRUE(l->FindItem("images")->DropTarget());
    Display.ForeignDragOver(onNode, TDropAction::Copy);
    EXPECT_FALSE(l->FindItem("images")->DropTarget()) << "the list's mark goes when the drag moves on";
    EXPECT_EQ(tree->DropTarget(), images);
    Display.ForeignDragLeave();
    EXPECT_EQ(tree->DropTarget(), nullptr);

    // Copied onto the list's folder item, then moved (renamed) onto the tree's node.
    EXPECT_EQ(ForeignDragDrop(ItemCentre(l, "images"), TDropAction::Copy, Uris), TDropAction::Copy);
    EXPECT_TRUE(fs::exists(Site / "images" / "a.txt"));
    EXPECT_TRUE(fs::exists(Elsewhere / "a.txt"));
    fs::remove_all(Site / "images");
    fs::create_directories(Site / "images");
    EXPECT_EQ(ForeignDragDrop(onNode, TDropAction::Move, Uris), TDropAction::Move);
    EXPECT_TRUE(fs::exists(Site / "images" / "b c\xC3\xA9.txt"));
    EXPECT_FALSE(fs::exists(Elsewhere / "a.txt")) << "moved by rename";

    // Onto the list's empty space: into its folder, which shows them at once.
    Write(Elsewhere / "a.txt", 5);
    EXPECT_EQ(ForeignDragDrop(l->ClientToScreen({100, 200}), TDropAction::Copy,
                              EncodeUriList({(Elsewhere / "a.txt").string()})),
              TDropAction::Copy);
    EXPECT_TRUE(fs::exists(Site / "a.txt"));
    EXPECT_NE(l->FindItem("a.txt"), nullptr);
}

TEST_F(ShellForeignDragTest, DropsThatCannotGoAnywhereAreRefusedWithNoEffect) {
    TSxShellList *l = List(Site);
    const AnsiString ownItems = EncodeUriList({(Site / "index.html").string()});
    const struct {
        const char *Why;
        TPoint At;
        AnsiString UriList;
        bool Answered;
    } cases[] = {
        {"onto a file", ItemCentre(l, "index.html"), Uris, false},
        {"into the folder they are in", l->ClientToScreen({100, 250}), ownItems, true},
        {"outside any shell view", {390, 10}, Uris, false},
        {"not local files", ItemCentre(l, "images"), "http://example.org/a.txt\r\n", true},
        {"a broken list", ItemCentre(l, "images"), "file:///tmp/%zz\r\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        TDropAction answer = TDropAction::None;
        EXPECT_EQ(ForeignDragDrop(c.At, TDropAction::Copy, c.UriList, &answer), TDropAction::None);
        EXPECT_EQ(answer != TDropAction::None, c.Answered);
        EXPECT_FALSE(fs::exists(Site / "images" / "a.txt"));
        EXPECT_TRUE(fs::exists(Elsewhere / "a.txt"));
        EXPECT_EQ(l->FindItem("images")->DropTarget(), false);
    }
}

TEST_F(ShellForeignDragTest, AskedDropOpensTheDropMenu) {
    TSxShellList *l = List(Site);
    EXPECT_EQ(ForeignDragDrop(ItemCentre(l, "images"), TDropAction::Ask, Uris), std::nullopt)
        << "nothing is done before the choice";
    ASSERT_NE(l->DropMenu(), nullptr);
    ChooseMenuItem(l->DropMenu(), "&Move Here");
    Display.ProcessMessages();
    EXPECT_EQ(Display.ForeignDropResult(), TDropAction::Move) << "told once, with what was chosen";
    EXPECT_TRUE(fs::exists(Site / "images" / "a.txt"));
    EXPECT_FALSE(fs::exists(Elsewhere / "a.txt"));
    // The menu closed without a choice (Escape): the other program hears that nothing was done.
    Write(Elsewhere / "a.txt", 5);
    EXPECT_EQ(ForeignDragDrop(ItemCentre(l, "images"), TDropAction::Ask, Uris), std::nullopt);
    ASSERT_TRUE(stdctrls::MenuTracking());
    Display.PressKey(VK_ESCAPE);
    Display.ProcessMessages();
    EXPECT_FALSE(stdctrls::MenuTracking());
    EXPECT_EQ(Display.ForeignDropResult(), TDropAction::None);
    EXPECT_TRUE(fs::exists(Elsewhere / "a.txt"));
}

TEST_F(ShellForeignDragTest, DragLeavingTheProgramIsOfferedToTheProgramUnderThePointer) {
    TSxShellList *l = List(Site);
    l->SetBounds(0, 0, 220, 300);
    Display.ProcessMessages();
    Display.SetForeignWindow(Bounds(600, 400, 300, 300));
    const TPoint outside{700, 500};
    // Pressed on a file, dragged out of the program with Shift held: a move is asked.
    Display.KeyDown(VK_SHIFT);
    DragTo(ItemCentre(l, "index.html"), outside, TShiftState{ssShift});
    Display.KeyUp(VK_SHIFT);
    EXPECT_EQ(Display.OfferedAction(), TDropAction::Move);
    EXPECT_EQ(EncodeUriList(Display.Offered().Paths), EncodeUriList({(Site / "index.html").string()}));
    const std::optional<TShellIdListArray> block = ReadIdListArray(Display.Offered().IdListBlock);
    ASSERT_TRUE(block.has_value());
    ASSERT_EQ(block->Children.size(), 1u);
    EXPECT_EQ(IdListToPath(&block->Parent), Site.string());
    EXPECT_TRUE(Display.DroppedOutside());
    EXPECT_NE(l->FindItem("index.html"), nullptr);
    // The other program moved it: the list follows.
    fs::rename(Site / "index.html", Elsewhere / "index.html");
    Display.FinishOutside(TDropAction::Move);
    EXPECT_EQ(l->FindItem("index.html"), nullptr);

    // Out and back in again: the drop is the program's own, into the folder under the pointer.
    const TPoint from = ItemCentre(l, "notes.TXT"), into = ItemCentre(l, "images");
    Display.AdvanceTime(1000);
    Display.MouseDown(from);
    Display.MouseMove({from.x, from.y + 10});
    Display.MouseMove(outside);
    EXPECT_TRUE(Display.OverForeignWindow());
    EXPECT_EQ(Screen->Cursor(), crDrag);
    Display.MouseMove(into);
    EXPECT_FALSE(Display.OverForeignWindow());
    Display.MouseUp(into);
    Display.ProcessMessages();
    EXPECT_FALSE(Display.DroppedOutside());
    EXPECT_TRUE(fs::exists(Site / "images" / "notes.TXT"));

    // A right-button drag asks the other program to ask; Escape out there gives a drag up.
    const TPoint empty = ItemCentre(l, "empty.txt");
    Display.AdvanceTime(1000);
    Display.Click(empty);
    Display.AdvanceTime(1000);
    Display.MouseDown(empty, 1);
    Display.ProcessMessages();
    Display.MouseMove({empty.x, empty.y + 10});
    Display.MouseMove(outside);
    EXPECT_EQ(Display.OfferedAction(), TDropAction::Ask);
    Display.MouseUp(outside, 1);
    Display.ProcessMessages();
    EXPECT_TRUE(Display.DroppedOutside());
    Display.FinishOutside(TDropAction::None);
    Display.AdvanceTime(1000);
    Display.MouseDown(ItemCentre(l, "search.XML"));
    Display.MouseMove(outside);
    ASSERT_TRUE(Display.OverForeignWindow());
    Display.PressKey(VK_ESCAPE);
    EXPECT_FALSE(Display.OverForeignWindow());
    Display.MouseUp(outside);
    EXPECT_FALSE(Display.DroppedOutside());

    // A program that refuses: the cursor says so and letting go there does nothing.
    Display.SetForeignWindow(Bounds(600, 400, 300, 300), false);
    Display.AdvanceTime(1000);
    Display.MouseDown(ItemCentre(l, "empty.txt"));
    Display.MouseMove(outside);
    Display.MouseMove({outside.x + 5, outside.y});
    EXPECT_EQ(Screen->Cursor(), crNoDrop);
    Display.MouseUp({outside.x + 5, outside.y});
    Display.ProcessMessages();
    EXPECT_FALSE(Display.DroppedOutside());
    EXPECT_TRUE(fs::exists(Site / "empty.txt"));
}

} // namespace

namespace {

TEST_F(ShellViewsTest, LinkedTreeFollowsWhatTheListChanges) {
    fs::create_directories(Site / "css" / "old");
    TSxShellList *l = nullptr;
    TSxShellTree *tree = nullptr;
    TTreeNode *site = SiteTreeDrivingList(l, tree);
    ASSERT_EQ(tree->SelectedFolder(), l->Folder().IdList());
    auto children = [](TTreeNode *Node) {
        std::vector<AnsiString> names;
        for (int i = 0; i < Node->Count(); ++i)
            names.push_back(Node->Item(i)->Text());
        return names;
    };
    site->Expand(false);
    TTreeNode *css = site->Item(0);
    css->Expand(false);
    ASSERT_EQ(children(site), (std::vector<AnsiString>{"css", "images"}));

    ASSERT_TRUE(l->CreateFolderHere());
    EXPECT_EQ(children(site), (std::vector<AnsiString>{"css", "images", "New Folder"}));
    EXPECT_EQ(site->Item(0), css) << "a folder that stayed keeps its node";
    EXPECT_TRUE(css->Expanded());
    EXPECT_EQ(tree->Selected(), site);

    DragTo(ItemCentre(l, "css"), ItemCentre(l, "images"), TShiftState{ssShift});
    ASSERT_TRUE(fs::is_directory(Site / "images" / "css"));
    EXPECT_EQ(children(site), (std::vector<AnsiString>{"images", "New Folder"}));
    EXPECT_EQ(tree->Selected(), site);
}

} // namespace

namespace {

TEST_F(ShellViewsTest, TreeFoldersDragIntoListAndTreeFolders) {
    fs::create_directories(Site / "css");
    fs::create_directories(Site / "fonts");
    TSxShellTree *tree = nullptr;
    TSxShellList *l = nullptr;
    TTreeNode *site = TreeBesideList(tree, l);
    ASSERT_NE(site, nullptr);
    auto nodeCentre = [&](TTreeNode *Parent, const char *Text) { return NodeCentre(tree, Parent, Text); };
    // A folder of the tree onto a folder of the list, with Shift: moved, and gone from the tree.
    DragTo(nodeCentre(site, "css"), ItemCentre(l, "archive"), TShiftState{ssShift});
    EXPECT_TRUE(fs::is_directory(Dir / "home" / "archive" / "css"));
    EXPECT_FALSE(fs::exists(Site / "css"));
    ASSERT_EQ(site->Count(), 2);
    EXPECT_EQ(site->Item(0)->Text(), "fonts");
    // Onto another node of the tree, plainly: copied.
    DragTo(nodeCentre(site, "fonts"), nodeCentre(site, "images"));
    EXPECT_TRUE(fs::is_directory(Site / "images" / "fonts"));
    EXPECT_TRUE(fs::is_directory(Site / "fonts"));
    // Onto its own folder: nothing happens, nothing is said.
    DragTo(nodeCentre(site, "fonts"),
           tree->ClientToScreen(
               {site->DisplayRect(true).Left + 5, (site->DisplayRect(true).Top + site->DisplayRect(true).Bottom) / 2}));
    EXPECT_TRUE(fs::is_directory(Site / "fonts"));
    EXPECT_TRUE(Messages.empty());
}

// The right button drags a folder out of the tree too, and asks on release; a right click that
// does not move still has the node's menu.
TEST_F(ShellViewsTest, TreeRightDragAsksWithADropMenu) {
    for (const char *name : {"css", "fonts", "js"})
        fs::create_directories(Site / name);
    TSxShellTree *tree = nullptr;
    TSxShellList *l = nullptr;
    TTreeNode *site = TreeBesideList(tree, l);
    ASSERT_NE(site, nullptr);
    const fs::path archive = Dir / "home" / "archive";
    // Presses the right button on a node and moves onto the list's "archive" folder.
    auto rightDrag = [&](const char *Name) {
        const TPoint into = ItemCentre(l, "archive");
        PressAndMove(NodeCentre(tree, site, Name), into, 1);
        EXPECT_TRUE(tree->Dragging());
        return into;
    };
    const char *folders[] = {"css", "fonts", "js"};
    for (size_t i = 0; i < std::size(DropChoices); ++i) {
        const auto &c = DropChoices[i];
        const char *folder = folders[i];
        SCOPED_TRACE(c.Choice);
        const TPoint into = rightDrag(folder);
        Display.MouseUp(into, 1);
        Display.ProcessMessages();
        EXPECT_FALSE(fs::exists(archive / folder)) << "nothing happens before the choice";
        ASSERT_NE(tree->DropMenu(), nullptr);
        ASSERT_TRUE(stdctrls::MenuTracking());
        EXPECT_EQ(tree->ShellContextMenu(), nullptr) << "the node's menu never opened";
        if (i == 0)
            Display.SaveSnapshot(stdctrls::MenuWindow(), TEST_BINARY_DIR "/shell_tree_drop_menu.png");
        ChooseMenuItem(tree->DropMenu(), c.Choice);
        EXPECT_EQ(fs::is_directory(Site / folder), c.Stays);
        EXPECT_EQ(fs::is_directory(archive / folder), c.Arrives);
        bool shown = false;
        for (int i = 0; i < site->Count(); ++i)
            shown = shown || site->Item(i)->Text() == folder;
        EXPECT_EQ(shown, c.Stays) << "the tree shows what is left";
        EXPECT_FALSE(stdctrls::MenuTracking());
    }
    // Escape ends the drag: no menu, nothing moved.
    const TPoint into = rightDrag("js");
    Display.PressKey(VK_ESCAPE);
    EXPECT_FALSE(tree->Dragging());
    Display.MouseUp(into, 1);
    Display.ProcessMessages();
    EXPECT_FALSE(stdctrls::MenuTracking());
    EXPECT_TRUE(fs::is_directory(Site / "js"));
    EXPECT_FALSE(fs::exists(archive / "js"));
    // Pressed and let go without moving: the node's own menu, for that node.
    RightClick(NodeCentre(tree, site, "js"));
    ASSERT_TRUE(stdctrls::MenuTracking());
    ASSERT_NE(tree->ShellContextMenu(), nullptr);
    ChooseMenuItem(tree->ShellContextMenu(), "New &Folder");
    EXPECT_TRUE(fs::is_directory(Site / "js" / "New Folder"));
}

// A right drag leaves the list that started it: its drop menu opens over a folder of the tree.
TEST_F(ShellViewsTest, ListRightDragReachesAnotherView) {
    TSxShellTree *tree = nullptr;
    TSxShellList *home = nullptr;
    TTreeNode *site = TreeBesideList(tree, home);
    ASSERT_NE(site, nullptr);
    home->SetVisible(false);
    TSxShellList *l = List(Site);
    l->SetBounds(200, 0, 200, 300);
    Display.ProcessMessages();
    Display.AdvanceTime(1000);
    Display.Click(ItemCentre(l, "index.html"));
    const TPoint into = NodeCentre(tree, site, "images");
    PressAndMove(ItemCentre(l, "index.html"), into, 1);
    ASSERT_TRUE(l->Dragging());
    Display.MouseUp(into, 1);
    Display.ProcessMessages();
    ASSERT_NE(l->DropMenu(), nullptr);
    EXPECT_EQ(tree->ShellContextMenu(), nullptr) << "the tree's own menu did not open";
    ChooseMenuItem(l->DropMenu(), "&Move Here");
    EXPECT_TRUE(fs::exists(Site / "images" / "index.html"));
    EXPECT_FALSE(fs::exists(Site / "index.html"));
}

} // namespace

namespace {

TEST_F(ShellViewsTest, DragNearAnEdgeScrollsTheView) {
    for (int i = 0; i < 40; ++i)
        Write(Site / ("page" + std::to_string(100 + i) + ".html"), 1);
    TSxShellList *l = List(Site);
    l->SetBounds(0, 0, 300, 200);
    Display.ProcessMessages();
    ASSERT_EQ(l->TopItem()->Index(), 0);
    Display.AdvanceTime(1000);
    const TPoint from = ItemCentre(l, "empty.txt");
    Display.MouseDown(from);
    Display.MouseMove({from.x, from.y + 10});
    const TPoint bottom = l->ClientToScreen({100, l->ClientHeight() - 5});
    Display.MouseMove(bottom);
    ASSERT_TRUE(l->Dragging());
    EXPECT_EQ(l->TopItem()->Index(), 1) << "one line at once";
    Display.AdvanceTime(TShellDrag::ScrollInterval - 1);
    EXPECT_EQ(l->TopItem()->Index(), 1);
    Display.AdvanceTime(1);
    EXPECT_EQ(l->TopItem()->Index(), 2) << "then one a while";
    Display.AdvanceTime(3 * TShellDrag::ScrollInterval);
    EXPECT_EQ(l->TopItem()->Index(), 5);
    // Away from the edge it stops.
    Display.MouseMove(l->ClientToScreen({100, l->ClientHeight() / 2}));
    Display.AdvanceTime(5 * TShellDrag::ScrollInterval);
    EXPECT_EQ(l->TopItem()->Index(), 5);
    Display.PressKey(VK_ESCAPE);
    Display.MouseUp(l->ClientToScreen({100, l->ClientHeight() / 2}));
    Display.ProcessMessages();
}

} // namespace

namespace {
std::vector<AnsiString> Children(TTreeNode *Node) {
    std::vector<AnsiString> out;
    for (int i = 0; i < Node->Count(); ++i)
        out.push_back(Node->Item(i)->Text());
    return out;
}

// A tree rooted at the site folder, its root open.
TSxShellTree *SiteTree(TForm *Form, const fs::path &Site, TSxShellTreeOptions Options) {
    auto *tree = new TSxShellTree(Form);
    tree->SetParent(Form);
    tree->SetBounds(0, 0, 300, 300);
    tree->SetOptions(Options);
    tree->BaseFolder().SetPathName(Site.string());
    return tree;
}
} // namespace

TEST_F(ShellViewsTest, TreeOptionsDecideWhatItListsAndWhatItDoes) {
    const TSxShellTreeOptions all = DefaultShellTreeOptions;
    auto without = [&](TSxShellTreeOption O) {
        TSxShellTreeOptions o = all;
        o.Exclude(O);
        return o;
    };
    // What the root lists: files only when asked for.
    TSxShellTree *tree = SiteTree(Form, Site, all);
    EXPECT_EQ(Children(tree->Items()->Item(0)), (std::vector<AnsiString>{"images"}));
    tree->SetOptions(all + TSxShellTreeOptions{stoIncludeNonFolders});
    EXPECT_EQ(Children(tree->Items()->Item(0)),
              (std::vector<AnsiString>{"empty.txt", "images", "index.html", "notes.TXT", "search.XML"}));
    TTreeNode *file = tree->Items()->Item(0)->Item(0);
    EXPECT_FALSE(file->HasChildren()) << "a file opens nothing";
    delete tree;

    struct Case {
        TSxShellTreeOption Option;
        const char *What;
    };
    for (const Case &c : {Case{stoContextMenus, "menu"}, Case{stoDefaultKeyHandling, "keys"}, Case{stoOleDrag, "drag"},
                          Case{stoOleDrop, "drop"}}) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.What) + (on ? " on" : " off"));
            tree = SiteTree(Form, Site, on ? all : without(c.Option));
            tree->SetFocus();
            Display.ProcessMessages();
            TTreeNode *root = tree->Items()->Item(0);
            TTreeNode *images = root->Item(0);
            tree->SetSelected(images);
            const TPoint at = NodeCentre(tree, root, "images");
            switch (c.Option) {
            case stoContextMenus:
                RightClick(at);
                EXPECT_EQ(tree->ShellContextMenu() != nullptr, on);
                stdctrls::CloseMenus();
                break;
            case stoDefaultKeyHandling:
                EmptyClipboard();
                Display.PressKey('C', TShiftState{ssCtrl});
                EXPECT_EQ(ClipboardItems().Paths.size(), on ? 1u : 0u);
                break;
            case stoOleDrag:
                PressAndMove(at, {at.x + 40, at.y + 60});
                EXPECT_EQ(tree->Dragging(), on);
                Display.PressKey(VK_ESCAPE);
                Display.MouseUp({at.x + 40, at.y + 60});
                break;
            default:
                EXPECT_EQ(tree->DropFolderAt(tree->ScreenToClient(at)),
                          on ? AnsiString((Site / "images").string()) : AnsiString());
                break;
            }
            delete tree;
        }
    }
}

TEST_F(ShellViewsTest, TreeTellsOfNodesMadeAndFreedAndOfEachFill) {
    std::vector<AnsiString> events;
    auto *tree = new TSxShellTree(Form);
    tree->SetParent(Form);
    tree->SetShowHidden(false);
    tree->OnInsertItem = [&](TObject *, TTreeNode *Node) { events.push_back("+" + Node->Text()); };
    tree->OnDeleteItem = [&](TObject *Sender, TTreeNode *Node, TSxShellTreeData *Data) {
        EXPECT_EQ(Sender, tree);
        ASSERT_NE(Data, nullptr);
        EXPECT_EQ(GetIdListDisplayName(&Data->AbsIdList()), Node->Text());
        events.push_back("-" + Node->Text());
    };
    tree->OnFillStart = [&](TObject *) { events.push_back("["); };
    tree->OnFillComplete = [&](TObject *) { events.push_back("]"); };
    tree->BaseFolder().SetPathName(Site.string());
    EXPECT_EQ(events, (std::vector<AnsiString>{"-Computer", "-Documents", "-Home", "-Desktop", "+site", "[", "+images",
                                               "]"}))
        << "the old tree goes node by node, the new root is filled at once";
    events.clear();
    fs::create_directories(Site / "css");
    tree->RefreshFolder(Site.string());
    EXPECT_EQ(events, (std::vector<AnsiString>{"[", "+css", "]"}));
    events.clear();
    fs::remove_all(Site / "images");
    tree->RefreshFolder(Site.string());
    EXPECT_EQ(events, (std::vector<AnsiString>{"[", "-images", "]"}));
    delete tree;
}

TEST_F(ShellViewsTest, ListRenamesOnDiskFromASecondClickAndItsEditorLeavesWithTheView) {
    TSxShellList *l = List(Site);
    l->SetFocus();
    const TPoint notes = ItemCentre(l, "notes.TXT");
    Display.Click(notes);
    Display.AdvanceTime(1000);
    Display.Click(notes);
    Display.ProcessMessages();
    ASSERT_TRUE(l->CaptionEditor() && l->CaptionEditor()->Visible()) << "the second click edits the name";
    // OnEdited sees the trimmed name and has the last word.
    AnsiString seen;
    TListItem *edited = nullptr;
    l->OnEdited = Renamer(seen, edited, "read.TXT");
    Display.Type(" reading ");
    Display.PressKey(VK_RETURN);
    l->OnEdited = nullptr;
    EXPECT_EQ(seen, "reading");
    EXPECT_NE(edited, nullptr);
    EXPECT_TRUE(fs::exists(Site / "read.TXT")) << "renamed on disk, not only on screen";
    EXPECT_FALSE(fs::exists(Site / "notes.TXT"));
    l->RefreshList();
    EXPECT_NE(l->FindItem("read.TXT"), nullptr);
    EXPECT_EQ(l->FindItem("notes.TXT"), nullptr);

    // A view switch while editing ends the edit with the old name: no box left over the header.
    l->SetSelected(l->FindItem("index.html"));
    l->SetItemFocused(l->FindItem("index.html"));
    Display.PressKey(VK_F2);
    ASSERT_TRUE(l->CaptionEditor()->Visible());
    Display.Type("gone.html");
    l->SetViewStyle(vsList);
    EXPECT_FALSE(l->CaptionEditor()->Visible());
    l->SetViewStyle(vsReport);
    EXPECT_TRUE(fs::exists(Site / "index.html"));

    // Read-only: neither the click nor F2 edits.
    l->SetReadOnly(true);
    const TPoint index = ItemCentre(l, "index.html");
    Display.AdvanceTime(1000);
    Display.Click(index);
    Display.AdvanceTime(1000);
    Display.Click(index);
    Display.PressKey(VK_F2);
    EXPECT_FALSE(l->CaptionEditor()->Visible());
}

TEST_F(ShellViewsTest, FormsStoreTheViewsFoldersAndReadThemBack) {
    RegisterShellControls();
    TTestForm form(nullptr);
    form.SetName("Files");
    auto *list = new TSxShellList(&form);
    list->SetName("List1");
    list->SetParent(&form);
    ASSERT_TRUE(list->Folder().SetPathName(Site.string()));
    auto *combo = new TSxShellCombo(&form);
    combo->SetName("Combo1");
    combo->SetParent(&form);
    combo->SelectedFolder().SetSpecialFolder(sfPersonal);
    auto *tree = new TSxShellTree(&form);
    tree->SetName("Tree1");
    tree->SetParent(&form);
    tree->SetOptions({stoAutoFill, stoIncludeNonFolders});
    ASSERT_TRUE(tree->BaseFolder().SetPathName((Site / "images").string()));
    const AnsiString text = WriteComponentText(&form);
    EXPECT_NE(text.find("Folder.Pidl = {"), AnsiString::npos) << text;
    EXPECT_NE(text.find("Options = [stoAutoFill, stoIncludeNonFolders]"), AnsiString::npos) << text;

    TTestForm read(nullptr);
    ReadComponentText(&read, text, "files.form");
    auto *list2 = dynamic_cast<TSxShellList *>(read.FindComponent("List1"));
    auto *combo2 = dynamic_cast<TSxShellCombo *>(read.FindComponent("Combo1"));
    auto *tree2 = dynamic_cast<TSxShellTree *>(read.FindComponent("Tree1"));
    ASSERT_TRUE(list2 && combo2 && tree2);
    EXPECT_EQ(list2->Folder().PathName(), Site.string());
    EXPECT_EQ(combo2->SelectedFolder().SpecialFolder(), sfPersonal);
    EXPECT_EQ(tree2->BaseFolder().PathName(), (Site / "images").string());
    EXPECT_EQ(tree2->Options(), (TSxShellTreeOptions{stoAutoFill, stoIncludeNonFolders}));
    EXPECT_EQ(WriteComponentText(&read), text);
}

TEST_F(ShellViewsTest, MenusTellTheHighlightedCommandsHelp) {
    TSxShellTree *tree = SiteTree(Form, Site, DefaultShellTreeOptions);
    TSxShellList *list = List(Site);
    list->SetBounds(0, 0, 300, 300);
    tree->SetBounds(300, 0, 100, 300);
    std::vector<AnsiString> hints;
    tree->OnPopupHint = [&](TObject *Sender, const AnsiString &Hint) {
        EXPECT_EQ(Sender, tree);
        hints.push_back("tree: " + Hint);
    };
    list->OnPopupHint = [&](TObject *, const AnsiString &Hint) { hints.push_back("list: " + Hint); };
    auto point = [](TPopupMenu *Menu, const char *Caption) {
        const TRect r = stdctrls::MenuItemRect(Menu->Items()->IndexOf(Menu->Items()->Find(Caption)));
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    TTreeNode *root = tree->Items()->Item(0);
    RightClick(NodeCentre(tree, root, "images"));
    ASSERT_TRUE(stdctrls::MenuTracking());
    Display.MouseMove(point(tree->ShellContextMenu(), "Copy"));
    Display.ProcessMessages();
    stdctrls::CloseMenus();
    RightClick(ItemCentre(list, "index.html"));
    Display.MouseMove(point(list->ShellContextMenu(), "Delete"));
    Display.ProcessMessages();
    stdctrls::CloseMenus();
    EXPECT_EQ(hints, (std::vector<AnsiString>{"tree: Copies the selected items to the Clipboard.", "tree: ",
                                              "list: Deletes the selected items.", "list: "}));
}

namespace {

TEST_F(ShellViewsTest, KeysThroughALinkedTreeRefillTheListOnceTheyRestAndClicksAtOnce) {
    fs::create_directories(Site / "css");
    TSxShellList *l = nullptr;
    TSxShellTree *tree = nullptr;
    TTreeNode *site = SiteTreeDrivingList(l, tree);
    ASSERT_NE(site, nullptr);
    site->Expand(false);
    ASSERT_GE(site->Count(), 2);
    int fills = 0;
    l->OnFillStart = [&](TObject *) { ++fills; };
    tree->SetFocus();
    const AnsiString css = (Site / "css").string(), images = (Site / "images").string();
    Display.PressKey(VK_DOWN);
    Display.AdvanceTime(300);
    Display.PressKey(VK_DOWN);
    Display.ProcessMessages();
    EXPECT_EQ(tree->SelectedPathName(), images);
    EXPECT_EQ(l->Folder().PathName(), Site.string()) << "the list waits while the keys move";
    EXPECT_TRUE(tree->SelectionPending());
    Display.AdvanceTime(TSxShellTree::SelectionDelay - 1);
    EXPECT_EQ(fills, 0);
    Display.AdvanceTime(1);
    EXPECT_EQ(l->Folder().PathName(), images);
    EXPECT_EQ(fills, 1) << "one refill for the whole walk";

    // Going up from the list moves the tree, which takes the list along at once.
    l->UpOneLevel();
    EXPECT_EQ(tree->Selected(), site);
    EXPECT_EQ(l->Folder().PathName(), Site.string());

    // A waiting update is run when the list is asked to be current.
    Display.PressKey(VK_DOWN);
    EXPECT_EQ(l->Folder().PathName(), Site.string());
    l->FlushPendingUpdates(true);
    EXPECT_FALSE(tree->SelectionPending());
    EXPECT_EQ(l->Folder().PathName(), css);

    // A click is followed at once.
    Display.AdvanceTime(1000);
    Display.Click(NodeCentre(tree, site, "images"));
    Display.ProcessMessages();
    EXPECT_EQ(l->Folder().PathName(), images);
    EXPECT_FALSE(tree->SelectionPending());

    // A combo following the tree runs the waiting update only when asked to.
    auto *combo = Make<TSxShellCombo>();
    combo->SetShellTree(tree);
    Display.PressKey(VK_UP);
    ASSERT_TRUE(tree->SelectionPending());
    combo->FlushLinked(false);
    EXPECT_TRUE(tree->SelectionPending());
    combo->FlushLinked(true);
    EXPECT_FALSE(tree->SelectionPending());
    EXPECT_EQ(l->Folder().PathName(), css);
    EXPECT_EQ(combo->SelectedFolder().PathName(), css);

    // The list takes only the tree's selected node (the selected one it took above).
    TTreeNode *imagesNode = nullptr;
    for (int i = 0; i < site->Count(); ++i)
        if (site->Item(i)->Text() == "images")
            imagesNode = site->Item(i);
    ASSERT_NE(imagesNode, nullptr);
    l->SyncToTreeNode(imagesNode);
    EXPECT_EQ(l->Folder().PathName(), css) << "not the selected node";
}

} // namespace
