#include "controls/shell/shell_file_ops.h"
#include "controls/shell/shell_properties.h"
#include "controls/shell/shell_trash.h"
#include "controls/shell/tests/shell_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST_F(ShellListTest, FillsWithFoldersFirstAndTheFixedColumns) {
    TSxShellList *l = List(Site);
    EXPECT_EQ(Captions(l), (std::vector<AnsiString>{"images", "empty.txt", "index.html", "notes.TXT", "search.XML"}));
    ASSERT_EQ(l->Columns()->Count(), 4);
    const int widths[] = {200, 60, 100, 120};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l->Columns()->Items(i)->Width(), widths[i]);
    // Sizes in kilobytes rounded up; folders show none.
    std::map<AnsiString, AnsiString> size, type;
    for (int i = 0; i < l->Items()->Count(); ++i) {
        size[l->Items()->Item(i)->Caption()] = l->Items()->Item(i)->SubItems()->Strings(0);
        type[l->Items()->Item(i)->Caption()] = l->Items()->Item(i)->SubItems()->Strings(1);
    }
    EXPECT_EQ(size["empty.txt"], "0KB");
    EXPECT_EQ(size["index.html"], "1KB");
    EXPECT_EQ(size["search.XML"], "2KB");
    EXPECT_EQ(size["images"], "");
    EXPECT_EQ(type["images"], "File Folder");
    EXPECT_EQ(type["search.XML"], "XML File");
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/shell_list_report.png");
}

TEST_F(ShellListTest, OnGetImageIndexPicksAPictureOrLeavesTheItemsOwn) {
    TSxShellList *l = List(Site);
    const int textIcon = l->FindItem("empty.txt")->ImageIndex();
    l->OnGetImageIndex = [](TObject *, TListItem *Item) {
        const auto *data = static_cast<TSxShellListData *>(Item->Data());
        ASSERT_NE(data, nullptr) << "the item knows what it shows when asked";
        Item->SetImageIndex(data->FileName() == "mine.txt" ? 7 : 0);
    };
    Write(Site / "mine.txt", 1);
    Write(Site / "other.txt", 1);
    l->RefreshList();
    ASSERT_NE(l->FindItem("mine.txt"), nullptr);
    EXPECT_EQ(l->FindItem("mine.txt")->ImageIndex(), 7);
    EXPECT_EQ(l->FindItem("other.txt")->ImageIndex(), textIcon) << "0 leaves the item's own icon";
}

TEST_F(ShellListTest, SortsByEachColumnAndReversesOnASecondClick) {
    TSxShellList *l = List(Site);
    const struct {
        int Column; // header clicked, 0-based
        int SortColumn;
        std::vector<AnsiString> Order;
    } steps[] = {
        {1, 2, {"images", "empty.txt", "index.html", "search.XML", "notes.TXT"}},
        {1, -2, {"images", "notes.TXT", "search.XML", "index.html", "empty.txt"}},
        {2, 3, {"images", "index.html", "empty.txt", "notes.TXT", "search.XML"}},
        {0, 1, {"images", "empty.txt", "index.html", "notes.TXT", "search.XML"}},
        {0, -1, {"images", "search.XML", "notes.TXT", "index.html", "empty.txt"}},
    };
    for (const auto &s : steps) {
        const TRect header = l->HeaderSectionRect(s.Column);
        Display.Click(l->ClientToScreen({(header.Left + header.Right) / 2, (header.Top + header.Bottom) / 2}));
        EXPECT_EQ(l->ShellSortColumn(), s.SortColumn);
        EXPECT_EQ(Captions(l), s.Order) << "after clicking column " << s.Column;
        EXPECT_EQ(l->SortColumn(), s.Column) << "the header shows it";
        EXPECT_EQ(l->SortDescending(), s.SortColumn > 0) << "the arrow points down for an ascending order";
    }
    // By time: the newest last.
    fs::last_write_time(Site / "empty.txt", fs::file_time_type::clock::now() + std::chrono::hours(1));
    l->FillList();
    l->SetShellSortColumn(4);
    EXPECT_EQ(Captions(l).back(), "empty.txt");
}

TEST_F(ShellListTest, FileFilterShowsMatchingFilesAndKeepsFolders) {
    TSxShellList *l = List(Site);
    int fills = 0;
    l->OnFillComplete = [&](TObject *) { ++fills; };
    const struct {
        const char *Filter;
        std::vector<AnsiString> Shown;
    } cases[] = {
        {"*.txt", {"images", "empty.txt", "notes.TXT"}},
        {"index.html;*.xml;", {"images", "index.html", "search.XML"}},
        {"*", {"images", "empty.txt", "index.html", "notes.TXT", "search.XML"}},
        {";", {"images"}},
        {"images/*;*.none", {"images"}},
        {"", {"images", "empty.txt", "index.html", "notes.TXT", "search.XML"}},
    };
    for (const auto &c : cases) {
        l->SetFileFilter(c.Filter);
        EXPECT_EQ(Captions(l), c.Shown) << c.Filter;
    }
    const int before = fills;
    l->SetFileFilter("");
    EXPECT_EQ(fills, before) << "the same filter again does not refill";
}

TEST_F(ShellListTest, ChangesBehindItsBackRefreshAfterTheWait) {
    TSxShellList *l = List(Site);
    ASSERT_TRUE(l->Watching());
    l->SetFocus();
    TListItem *notes = l->FindItem("notes.TXT");
    l->SetSelected(notes);
    Write(Site / "new.html", 10);
    fs::rename(Site / "index.html", Site / "home.html");
    fs::remove(Site / "empty.txt");
    WaitForChange(l);
    // The three changes may come as more than one report: each restarts the wait.
    for (int i = 0; i < 10 && l->RefreshPending(); ++i) {
        Display.ProcessMessages();
        Display.AdvanceTime(399);
        if (l->RefreshPending())
            Display.AdvanceTime(1);
    }
    EXPECT_EQ(Captions(l), (std::vector<AnsiString>{"images", "home.html", "new.html", "notes.TXT", "search.XML"}));
    EXPECT_EQ(l->Selected(), notes) << "an item that did not change keeps its selection";
    // Unfocused, the list waits longer.
    auto *other = Make<TSxShellList>();
    other->SetBounds(0, 270, 50, 20);
    other->SetFocus();
    Display.ProcessMessages();
    ASSERT_FALSE(l->Focused());
    Display.AdvanceTime(5000); // anything still on its way from the first changes
    ASSERT_FALSE(l->RefreshPending());
    Write(Site / "late.txt", 1);
    WaitForChange(l);
    Display.AdvanceTime(1999);
    EXPECT_EQ(l->FindItem("late.txt"), nullptr) << "not before 2000 ms";
    Display.AdvanceTime(1);
    EXPECT_NE(l->FindItem("late.txt"), nullptr);
}

TEST_F(ShellListTest, RenameRefusesBadNamesWithAMessage) {
    TSxShellList *l = List(Site);
    TListItem *item = l->FindItem("index.html");
    const struct {
        const char *Name;
        const char *Message; // start of the message, "" when accepted
    } cases[] = {
        {"", "A file name cannot be empty."},
        {"..", "A file name cannot be \".\" or \"..\"."},
        {"a/b", "A file name cannot contain a slash"},
        {"notes.TXT", "Cannot rename 'index.html': an item named 'notes.TXT' already exists."},
    };
    for (const auto &c : cases) {
        Messages.clear();
        Answer("OK");
        EXPECT_FALSE(l->RenameItem(item, c.Name)) << c.Name;
        ASSERT_EQ(Messages.size(), 1u) << c.Name;
        EXPECT_EQ(Messages[0].rfind(c.Message, 0), 0u) << Messages[0];
    }
    Messages.clear();
    Answer("OK");
    EXPECT_FALSE(l->RenameItem(item, std::string(256, 'n')));
    EXPECT_TRUE(fs::exists(Site / "notes.TXT")) << "never renamed over another file";
    Display.ProcessMessages();
    EXPECT_TRUE(l->RenameItem(item, " start.html "));
    EXPECT_TRUE(fs::exists(Site / "start.html"));
    EXPECT_NE(l->FindItem("start.html"), nullptr);
    EXPECT_EQ(l->FindItem("index.html"), nullptr);
}

TEST_F(ShellListTest, DeleteAsksAndMovesToTheTrash) {
    TSxShellList *l = List(Site);
    l->SetFocus();
    l->SetSelected(l->FindItem("notes.TXT"));
    Answer("No");
    Display.PressKey(VK_DELETE);
    EXPECT_TRUE(fs::exists(Site / "notes.TXT"));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("move this item to the trash?\nnotes.TXT"), AnsiString::npos) << Messages[0];
    Answer("Yes");
    Display.PressKey(VK_DELETE);
    EXPECT_FALSE(fs::exists(Site / "notes.TXT"));
    const fs::path trash = Dir / "home" / ".local" / "share" / "Trash";
    EXPECT_TRUE(fs::exists(trash / "files" / "notes.TXT"));
    std::ifstream info(trash / "info" / "notes.TXT.trashinfo");
    std::string text((std::istreambuf_iterator<char>(info)), {});
    EXPECT_NE(text.find("Path=" + (Site / "notes.TXT").string()), std::string::npos);
    EXPECT_EQ(l->FindItem("notes.TXT"), nullptr);
    // Shift+Del names what goes for good.
    l->SetSelected(l->FindItem("empty.txt"));
    Answer("Yes");
    Display.PressKey(VK_DELETE, TShiftState{ssShift});
    EXPECT_NE(Messages.back().find("delete this item for good? It cannot be restored.\nempty.txt"), AnsiString::npos)
        << Messages.back();
    EXPECT_FALSE(fs::exists(Site / "empty.txt"));
    EXPECT_FALSE(fs::exists(trash / "files" / "empty.txt"));
    // More than one item: the question counts them.
    std::vector<AnsiString> asked;
    auto keep = [&](const AnsiString &Text) {
        asked.push_back(Text);
        return false;
    };
    const std::vector<AnsiString> two = {(Site / "index.html").string(), (Site / "search.XML").string()};
    EXPECT_FALSE(DeleteItems(two, false, keep, [](const AnsiString &) {}));
    EXPECT_FALSE(DeleteItems(two, true, keep, [](const AnsiString &) {}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Do you want to move these 2 items to the trash?\nindex.html\nsearch.XML");
    EXPECT_EQ(asked[1],
              "Do you want to delete these 2 items for good? They cannot be restored.\nindex.html\nsearch.XML");
    EXPECT_TRUE(fs::exists(Site / "index.html")) << "nothing goes when the answer is No";
}

TEST_F(ShellListTest, PropertiesTellOfEverySelectedItem) {
    TSxShellList *l = List(Site);
    l->SetMultiSelect(true);
    using Rows = std::vector<std::pair<AnsiString, AnsiString>>;
    // Reads the window the verb opens, then closes it.
    auto shown = [&](const char *Verb) {
        std::pair<AnsiString, Rows> seen;
        Display.Enqueue([&] {
            auto *props = dynamic_cast<TSxShellPropertiesForm *>(Screen->ActiveForm());
            ASSERT_NE(props, nullptr) << "the properties window is showing";
            seen = {props->Caption(), props->Rows()};
            Display.ClickControl(props, "OkBtn");
        });
        EXPECT_TRUE(l->InvokeVerbOnSelection(Verb));
        return seen;
    };
    const AnsiString place = Site.string();
    // Three files, the focused one named first: together they are 1 + 1025 + 3000 bytes.
    for (const char *name : {"index.html", "notes.TXT", "search.XML"})
        l->FindItem(name)->SetSelected(true);
    l->SetItemFocused(l->FindItem("search.XML"));
    auto [caption, rows] = shown("properties");
    EXPECT_EQ(caption, "search.XML, index.html, ... Properties");
    EXPECT_EQ(rows, (Rows{{"Contains:", "3 Files, 0 Folders"},
                          {"Type:", "Multiple Types"},
                          {"Location:", "All in " + place},
                          {"Size:", "4,026 bytes"}}));
    // Two of one type; with the focused item no longer chosen they come in the list's order.
    l->FindItem("index.html")->SetSelected(false);
    l->FindItem("empty.txt")->SetSelected(true);
    l->FindItem("search.XML")->SetSelected(false);
    std::tie(caption, rows) = shown("properties");
    EXPECT_EQ(caption, "empty.txt, notes.TXT Properties");
    EXPECT_EQ(rows[1], (std::pair<AnsiString, AnsiString>{"Type:", "All of type TXT File"}));
    EXPECT_EQ(rows[3], (std::pair<AnsiString, AnsiString>{"Size:", "3,000 bytes"}));
    // A folder among them counts as one; its contents are not added to the size.
    l->FindItem("images")->SetSelected(true);
    std::tie(caption, rows) = shown("properties");
    EXPECT_EQ(rows[0], (std::pair<AnsiString, AnsiString>{"Contains:", "2 Files, 1 Folders"}));
    EXPECT_EQ(rows[1].second, "Multiple Types");
    // One item alone still gets its own sheet.
    l->SetSelected(l->FindItem("notes.TXT"));
    std::tie(caption, rows) = shown("properties");
    EXPECT_EQ(caption, "notes.TXT Properties");
    EXPECT_EQ(rows, ShellPropertyRows(l->SelectedData()->AbsIdList()));
    EXPECT_EQ(rows[3], (std::pair<AnsiString, AnsiString>{"Size:", "3,000 bytes"}));
}

TEST_F(ShellListTest, OpensFoldersHereAndFilesThroughTheDesktop) {
    const fs::path record = Dir / "opened.txt";
    const fs::path opener = Dir / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    ::setenv("FARROWDEX_OPENER", opener.c_str(), 1);
    TSxShellList *l = List(Site);
    int folderChanges = 0;
    l->OnFolderChanged = [&](TObject *) { ++folderChanges; };
    l->SetFocus();
    l->SetSelected(l->FindItem("index.html"));
    Display.PressKey(VK_RETURN);
    std::ifstream in(record);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, (Site / "index.html").string());

    // A handler may take the opening over.
    fs::remove(record);
    l->OnDblClickOpen = [](TObject *, bool &Handled) { Handled = true; };
    l->OpenItem(l->FindItem("search.XML"));
    EXPECT_FALSE(fs::exists(record));

    l->SetSelected(l->FindItem("images"));
    Display.PressKey(VK_RETURN);
    EXPECT_EQ(l->Folder().PathName(), (Site / "images").string());
    EXPECT_TRUE(l->Items()->Count() == 0);
    Display.PressKey(VK_BACK);
    EXPECT_EQ(l->Folder().PathName(), Site.string());
    EXPECT_EQ(folderChanges, 2);
    EXPECT_NE(l->FindItem("images"), nullptr);
}

TEST_F(ShellListTest, NewFolderAppearsSelected) {
    TSxShellList *l = List(Site);
    ASSERT_TRUE(l->CreateFolderHere());
    TListItem *made = l->FindItem("New Folder");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(l->Selected(), made);
    EXPECT_TRUE(fs::is_directory(Site / "New Folder"));
    ASSERT_TRUE(l->CreateFolderHere());
    EXPECT_NE(l->FindItem("New Folder (2)"), nullptr);
}

// F5 (and the Refresh verb) read the folder again and keep the selected and focused items, by name,
// where they still are.
TEST_F(ShellListTest, RereadingKeepsTheSelectionAndFocusByName) {
    TSxShellList *l = List(Site);
    l->SetMultiSelect(true);
    l->SetFocus();
    auto at = [&](const char *Caption) {
        const TRect r = l->FindItem(Caption)->DisplayRect();
        return l->ClientToScreen({r.Left + 30, (r.Top + r.Bottom) / 2});
    };
    auto selected = [&] {
        std::vector<AnsiString> names;
        for (int i = 0; i < l->Items()->Count(); ++i)
            if (l->Items()->Item(i)->Selected())
                names.push_back(l->Items()->Item(i)->Caption());
        return names;
    };
    for (const char *how : {"F5", "refresh verb"}) {
        Display.AdvanceTime(1000);
        Display.Click(at("empty.txt"));
        Display.AdvanceTime(1000);
        Display.Click(at("notes.TXT"), 0, TShiftState{ssCtrl});
        Display.AdvanceTime(1000);
        Display.Click(at("index.html"), 0, TShiftState{ssCtrl});
        ASSERT_EQ(selected(), (std::vector<AnsiString>{"empty.txt", "index.html", "notes.TXT"})) << how;
        // One selected item goes, another arrives, while the view does not look.
        fs::remove(Site / "empty.txt");
        Write(Site / "added.txt", 1);
        if (AnsiString(how) == "F5")
            Display.PressKey(VK_F5);
        else
            l->InvokeVerbOnFolder("refresh");
        EXPECT_NE(l->FindItem("added.txt"), nullptr) << how << ": read again";
        EXPECT_EQ(selected(), (std::vector<AnsiString>{"index.html", "notes.TXT"})) << how;
        ASSERT_NE(l->ItemFocused(), nullptr) << how;
        EXPECT_EQ(l->ItemFocused()->Caption(), "index.html") << how;
        fs::remove(Site / "added.txt");
        Write(Site / "empty.txt", 0);
        l->RefreshList();
    }
}

TEST_F(ShellListTest, CopyAndPasteNeverReplaceAnEntry) {
    fs::create_directories(Dir / "home" / "backup");
    Write(Dir / "home" / "backup" / "notes.TXT", 5);
    TSxShellList *from = List(Site);
    auto *to = Make<TSxShellList>();
    to->SetBounds(0, 270, 400, 20);
    ASSERT_TRUE(to->Folder().SetPathName((Dir / "home" / "backup").string()));
    Display.ProcessMessages();
    from->SetMultiSelect(true);
    from->FindItem("index.html")->SetSelected(true);
    from->FindItem("notes.TXT")->SetSelected(true);
    from->FindItem("images")->SetSelected(true);
    from->SetFocus();
    Display.PressKey('C', TShiftState{ssCtrl});
    to->SetFocus();
    Answer("OK"); // notes.TXT is there already
    Display.PressKey('V', TShiftState{ssCtrl});
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "'notes.TXT' is already in this folder and was not replaced.");
    EXPECT_EQ(fs::file_size(Dir / "home" / "backup" / "notes.TXT"), 5u) << "the old file stays";
    EXPECT_EQ(fs::file_size(Dir / "home" / "backup" / "index.html"), 1u);
    EXPECT_TRUE(fs::is_directory(Dir / "home" / "backup" / "images"));
    EXPECT_NE(to->FindItem("index.html"), nullptr);
    EXPECT_TRUE(fs::exists(Site / "index.html")) << "copied, not moved";
}

TEST(ShellLocator, PidlStreamRoundTripAndCorruptFallback) {
    TSxShellLocator locator;
    ASSERT_TRUE(locator.SetPathName("/usr/share"));
    const std::vector<std::uint8_t> stream = locator.WritePidl();
    EXPECT_EQ(stream[0], 0) << "kind: an id list";
    TSxShellLocator read;
    int changes = 0;
    read.OnChange = [&](TObject *) { ++changes; };
    EXPECT_TRUE(read.ReadPidl(stream));
    EXPECT_EQ(read.PathName(), "/usr/share");
    EXPECT_EQ(read.WritePidl(), stream) << "read back byte for byte";
    EXPECT_EQ(changes, 1);
    auto cut = stream;
    cut.resize(cut.size() - 3);
    auto wrongSize = stream;
    wrongSize[1] = std::uint8_t(wrongSize[1] - 2);
    auto badCount = stream;
    badCount[5] = 0xFF;
    for (const auto &bad : {cut, wrongSize, badCount, std::vector<std::uint8_t>{0, 1}, std::vector<std::uint8_t>{1}}) {
        EXPECT_FALSE(read.ReadPidl(bad));
        EXPECT_EQ(IdListCount(&read.IdList()), 0) << "back at the desktop";
        ASSERT_TRUE(read.SetPathName("/usr"));
    }
}

TEST(ShellLocator, SpecialFoldersStreamAssignAndNotifyOnce) {
    TSxShellLocator documents, computer;
    documents.SetSpecialFolder(sfPersonal);
    computer.SetSpecialFolder(sfDrives);
    EXPECT_EQ(documents.WritePidl(), (std::vector<std::uint8_t>{1, sfPersonal}));
    EXPECT_EQ(computer.IdList(), *GetSpecialFolderLocation(sfDrives)) << "looked up on first use";
    int changes = 0;
    computer.OnChange = [&](TObject *) { ++changes; };
    computer.Assign(documents);
    computer.Assign(documents);
    EXPECT_EQ(changes, 1) << "the second assignment changes nothing";
    EXPECT_EQ(computer.SpecialFolder(), sfPersonal);
    // A list of length 0 is the desktop as special folder 0.
    TSxShellLocator read;
    EXPECT_TRUE(read.ReadPidl(std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(read.SpecialFolder(), sfDesktop);
    EXPECT_TRUE(read.ReadPidl(documents.WritePidl()));
    EXPECT_TRUE(read.IsSameAs(documents));
    // The path it already names changes nothing; a path that does not exist is the desktop.
    ASSERT_TRUE(read.SetPathName("/usr"));
    changes = 0;
    read.OnChange = [&](TObject *) { ++changes; };
    EXPECT_TRUE(read.SetPathName("/usr"));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(read.SetPathName("relative/name"));
    EXPECT_EQ(IdListCount(&read.IdList()), 0);
    EXPECT_EQ(changes, 1);
}

} // namespace
