// The shell views' icons, links, volumes, context menus, options, events and renames, on a scratch folder tree.
#include "controls/shell/tests/shell_views_fixture.h"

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
    // Its name is edited at once: what is typed names it.
    ASSERT_TRUE(l->CaptionEditor() && l->CaptionEditor()->Visible()) << "the new folder is named in place";
    EXPECT_TRUE(l->CaptionEditor()->Focused());
    Display.Type("made");
    Display.PressKey(VK_RETURN);
    EXPECT_TRUE(fs::is_directory(Site / "images" / "made"));
    EXPECT_FALSE(fs::exists(Site / "images" / "New Folder"));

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
    Display.AdvanceTime(GetDoubleClickTime());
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

// A change on disk while a name is edited waits for the edit to end, in the list and the tree:
// rows moving under the box would leave it over another item.
TEST_F(ShellViewsTest, ChangesOnDiskWaitWhileANameIsEdited) {
    TSxShellList *l = List(Site);
    TSxShellTree *tree = nullptr;
    TTreeNode *site = SiteTreeBeside(l, &tree);
    ASSERT_NE(site, nullptr);
    auto editing = [](TEdit *Editor) { return Editor && Editor->Visible(); };
    auto settle = [&] {
        Display.AdvanceTime(int(TShellRefreshTimer::UnfocusedDelay) + 10);
        Display.ProcessMessages();
    };
    auto siteHas = [&](const char *Text) {
        for (int i = 0; i < site->Count(); ++i)
            if (site->Item(i)->Text() == Text)
                return true;
        return false;
    };

    l->SetFocus();
    l->SetSelected(l->FindItem("notes.TXT"));
    l->SetItemFocused(l->FindItem("notes.TXT"));
    Display.PressKey(VK_F2);
    ASSERT_TRUE(editing(l->CaptionEditor()));
    const int row = l->FindItem("notes.TXT")->Index();
    Write(Site / "aaa.txt", 1); // lists above the edited item
    WaitForChange(l);
    settle();
    EXPECT_EQ(l->FindItem("aaa.txt"), nullptr) << "not while the name is edited";
    EXPECT_TRUE(editing(l->CaptionEditor()));
    EXPECT_EQ(l->FindItem("notes.TXT")->Index(), row);
    Display.PressKey(VK_ESCAPE);
    EXPECT_NE(l->FindItem("aaa.txt"), nullptr) << "the held refresh runs once the edit ends";

    tree->SetFocus();
    ASSERT_GT(site->Count(), 0);
    tree->SetSelected(site->Item(0)); // "images"
    Display.PressKey(VK_F2);
    ASSERT_TRUE(editing(tree->CaptionEditor()));
    fs::create_directories(Site / "aaa"); // above the edited node
    while (!tree->RefreshPending()) {
        Display.WaitForEvents(1);
        Display.ProcessMessages();
    }
    settle();
    EXPECT_FALSE(siteHas("aaa")) << "not while the name is edited";
    EXPECT_TRUE(editing(tree->CaptionEditor()));
    Display.PressKey(VK_ESCAPE);
    EXPECT_TRUE(siteHas("aaa")) << "the held refresh runs once the edit ends";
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
