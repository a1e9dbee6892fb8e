// Dragging in and between the shell views, and with other programs: selections kept for a drag, drop
// menus, moves by rename, drops into folders, edge scrolling.
#include "controls/shell/tests/shell_views_fixture.h"

#include "controls/shell/shell_transfer_window.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_label.h"

#include <csignal>
#include <sys/resource.h>
#include <thread>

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

// A copy that fails partway (the disk full, here a limit on the size of files written) leaves
// nothing under the name: a cut-off picture would look like a whole one.
TEST_F(ShellViewsTest, ACopyThatFailsLeavesNothingHalfWritten) {
    std::vector<AnsiString> warnings;
    const TShellWarn warn = [&](const AnsiString &Text) { warnings.push_back(Text); };
    fs::create_directories(Site / "album" / "deeper");
    Write(Site / "album" / "deeper" / "small.png", 1000);
    Write(Site / "album" / "large.png", 3 << 20);
    Write(Site / "large.png", 3 << 20);
    fs::create_directories(Site / "into");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto *oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit low = saved;
    low.rlim_cur = 1 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    const int arrived = TransferItems({(Site / "large.png").string(), (Site / "album").string()},
                                      (Site / "into").string(), false, warn);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(arrived, 0);
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_TRUE(fs::is_empty(Site / "into")) << "a half-written copy was left";
    EXPECT_EQ(fs::file_size(Site / "large.png"), 3u << 20) << "the original stays whole";
}

// Cancelled in the middle of a file, a copy removes what it wrote of it and transfers nothing more;
// the progress counts the bytes of everything asked for and those copied.
TEST_F(ShellViewsTest, ACancelledCopyStopsWithinAFileAndLeavesNothing) {
    fs::create_directories(Site / "into");
    fs::create_directories(Site / "album");
    Write(Site / "album" / "film.png", 9 << 20);
    Write(Site / "album" / "still.png", 1000);
    std::vector<AnsiString> warnings;
    TTransferProgress progress;
    progress.OnBlock = [&] { progress.Cancel = true; };
    const int arrived = TransferItems(
        {(Site / "album").string(), (Site / "index.html").string()}, (Site / "into").string(), false,
        [&](const AnsiString &Text) { warnings.push_back(Text); }, &progress);
    EXPECT_EQ(arrived, 0);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_TRUE(fs::is_empty(Site / "into"));
    EXPECT_EQ(progress.Total, (9 << 20) + 1000 + 1);
    EXPECT_GT(progress.Done, 0);
    EXPECT_LT(progress.Done, 9 << 20) << "the copy went on after Cancel";
    EXPECT_EQ(progress.Current(), "album");
    // Uncancelled, the same copy arrives whole, permissions and links kept.
    fs::permissions(Site / "album" / "still.png", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("still.png", Site / "album" / "link.png");
    TTransferProgress whole;
    EXPECT_EQ(TransferItems(
                  {(Site / "album").string()}, (Site / "into").string(), false,
                  [&](const AnsiString &Text) { warnings.push_back(Text); }, &whole),
              1);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(whole.Done.load(), whole.Total.load());
    EXPECT_EQ(fs::file_size(Site / "into" / "album" / "film.png"), 9u << 20);
    EXPECT_EQ(fs::status(Site / "into" / "album" / "still.png").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::read_symlink(Site / "into" / "album" / "link.png"), "still.png");
}

// The window of a long transfer: what is under way and how far it got; Cancel asks the transfer to
// stop and the window waits for it; once the transfer is done the window goes.
TEST_F(ShellViewsTest, TheTransferWindowShowsProgressAndCancels) {
    TTransferProgress progress;
    progress.Total = 1000;
    progress.Done = 400;
    progress.SetCurrent("film.png");
    std::atomic<bool> finished{false};
    auto window = std::make_unique<TSxTransferWindow>(nullptr, progress, finished, false);
    TModalResult result = mrNone;
    Display.Enqueue([&] {
        ASSERT_EQ(Screen->ActiveForm(), window.get());
        auto *text = dynamic_cast<TLabel *>(window->FindComponent("TransferText"));
        auto *bar = dynamic_cast<TProgressBar *>(window->FindComponent("TransferBar"));
        EXPECT_EQ(text->Caption(), "Copying 'film.png'...");
        EXPECT_EQ(bar->Position(), 400);
        Display.SaveSnapshot(window->Handle(), TEST_BINARY_DIR "/transfer_window.png");
        Display.ClickControl(window.get(), "CancelBtn");
        EXPECT_TRUE(progress.Cancel);
        EXPECT_EQ(text->Caption(), "Cancelling...");
        window->Close();
    });
    Display.Enqueue([&] {
        Display.AdvanceTime(500);
        EXPECT_TRUE(window->Visible()) << "gone before the transfer stopped";
        EXPECT_EQ(window->ModalResult(), mrNone);
        finished = true;
        Display.AdvanceTime(200);
    });
    result = window->ShowModal();
    EXPECT_EQ(result, mrOk);
}

// A short transfer shows no window; the worker's warnings reach the caller on its own thread.
TEST_F(ShellViewsTest, AShortTransferShowsNoWindowAndWarnsOnTheCallersThread) {
    fs::create_directories(Site / "into");
    Write(Site / "into" / "index.html", 3);
    const auto caller = std::this_thread::get_id();
    std::vector<AnsiString> warnings;
    const int arrived = RunTransfer({(Site / "index.html").string(), (Site / "empty.txt").string()},
                                    (Site / "into").string(), false, [&](const AnsiString &Text) {
                                        EXPECT_EQ(std::this_thread::get_id(), caller);
                                        EXPECT_EQ(dynamic_cast<TSxTransferWindow *>(Screen->ActiveForm()), nullptr);
                                        warnings.push_back(Text);
                                    });
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(warnings, std::vector<AnsiString>{"'index.html' is already in this folder and was not replaced."});
    EXPECT_TRUE(fs::exists(Site / "into" / "empty.txt"));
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
