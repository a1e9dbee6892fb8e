// The common controls and menus on the headless display: a form resource with a main menu, pages,
// tabs and the rest loads and paints, and answers scripted use by mouse and keyboard.
#include "common_controls_fixture.h"
#include "platform/core/text_form.h"
#include "platform/ui/stdctrls/tests/snapshot_pixel.h"

#include <functional>
#include <set>

namespace {

// --- loading and painting ---------------------------------------------------------------------------

TEST_F(CommonControlsTest, FormResourceLoadsPagesTabsAndMenus) {
    EXPECT_EQ(Form->Pages->PageCount(), 3);
    EXPECT_EQ(Form->Pages->ActivePage(), Form->GeneralSheet);
    EXPECT_TRUE(Form->GeneralSheet->Visible());
    EXPECT_FALSE(Form->AdvancedSheet->Visible());
    EXPECT_EQ(Form->HiddenSheet->TabIndex(), -1);
    EXPECT_EQ(Form->TitleEdit->Parent(), Form->GeneralSheet);
    EXPECT_EQ(Form->Tabs->Tabs()->Count(), 3);
    EXPECT_EQ(Form->Tabs->TabIndex(), 0);
    EXPECT_EQ(Form->Menu(), Form->MainMenu);
    ASSERT_EQ(Form->MainMenu->Items()->Count(), 3);
    EXPECT_EQ(Form->FileMenu->Count(), 5);
    EXPECT_EQ(Form->RecentMenu->Count(), 2);
    EXPECT_EQ(Form->RecentMenu->Parent(), Form->FileMenu);
    EXPECT_TRUE(Form->SmallItem->Checked());
    EXPECT_FALSE(Form->LargeItem->Checked());
    EXPECT_EQ(Form->ScanItem->Caption(), "&Scan site"); // from its action
    EXPECT_EQ(Form->ScanItem->ShortCut(), TShortCut(scCtrl | 'S'));
    // The bar sits above an unchanged client area.
    EXPECT_EQ(Form->ClientHeight(), 420);
    EXPECT_EQ(Form->ClientWidth(), 520);
    EXPECT_GT(stdctrls::MenuBarHeight(Form), 12);
    // The sheet fills the page control below its tabs.
    TRect display = Form->Pages->DisplayRect();
    EXPECT_EQ(Form->GeneralSheet->BoundsRect(), display);
    EXPECT_GT(display.Top, 15);
}

TEST_F(CommonControlsTest, FormPaintsBarTabsAndOpenMenu) {
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/common_controls_form.png");
    TSurface shot = Display.Snapshot(Form->Handle());
    auto pixel = [&](TPoint s) { return SnapshotPixel(shot, Form->Handle(), s); };
    // Menu bar: menu colour, with dark caption text somewhere in the first item.
    TRect bar = stdctrls::MenuBarRect(Form);
    EXPECT_EQ(pixel({bar.Right - 3, bar.Top + 3}), ColorToRGB(clMenu));
    TRect file = stdctrls::MenuBarItemRect(Form, 0);
    bool dark = false;
    for (int x = file.Left; x < file.Right; ++x)
        for (int y = file.Top; y < file.Bottom; ++y)
            dark = dark || GetRValue(pixel({x, y})) < 80;
    EXPECT_TRUE(dark);
    // An open menu is a window of its own, highlighted under the mouse.
    Click(Center(file));
    ASSERT_NE(stdctrls::MenuWindow(), nullptr);
    TPoint openItem = Center(stdctrls::MenuItemRect(1));
    Display.MouseMove(openItem);
    Display.ProcessMessages();
    Display.SaveSnapshot(stdctrls::MenuWindow(), TEST_BINARY_DIR "/common_controls_menu.png");
    TSurface menu = Display.Snapshot(stdctrls::MenuWindow());
    TRect mw;
    GetWindowRect(stdctrls::MenuWindow(), mw);
    EXPECT_EQ(PixelToRGB(menu.Pixel(openItem.x - mw.Left - 40, openItem.y - mw.Top - 4)), ColorToRGB(clHighlight));
    EXPECT_EQ(stdctrls::MenuSelectedItem()->Caption(), "&Open...");
}

// --- tabs -------------------------------------------------------------------------------------------

TEST_F(CommonControlsTest, PagesSwitchByClickKeysAndAccelerator) {
    struct TCase {
        const char *Name;
        std::function<void(CommonControlsTest &)> Do;
        TTabSheet *TCommonControlsForm::*Expected;
    } cases[] = {
        {"click on the second tab", [](CommonControlsTest &T) { T.Click(T.TabPoint(T.Form->Pages, 1)); },
         &TCommonControlsForm::AdvancedSheet},
        {"ctrl+tab from the edit inside",
         [](CommonControlsTest &T) {
             T.Form->TitleEdit->SetFocus();
             T.Press(VK_TAB, {ssCtrl});
         },
         &TCommonControlsForm::AdvancedSheet},
        {"ctrl+tab wraps past the hidden tab",
         [](CommonControlsTest &T) {
             T.Form->Pages->SetActivePage(T.Form->AdvancedSheet);
             T.Form->Pages->SetFocus();
             T.Press(VK_TAB, {ssCtrl});
         },
         &TCommonControlsForm::GeneralSheet},
        {"right arrow on the focused tabs",
         [](CommonControlsTest &T) {
             T.Form->Pages->SetFocus();
             T.Press(VK_RIGHT);
         },
         &TCommonControlsForm::AdvancedSheet},
        {"alt+accelerator of a tab",
         [](CommonControlsTest &T) {
             T.Form->TitleEdit->SetFocus();
             T.Display.KeyDown(VK_MENU);
             T.Display.PressKey('A', {ssAlt});
             T.Display.KeyUp(VK_MENU);
             T.Display.ProcessMessages();
         },
         &TCommonControlsForm::AdvancedSheet},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Form->Pages->SetActivePage(Form->GeneralSheet);
        Display.ProcessMessages();
        Form->Log.clear();
        c.Do(*this);
        EXPECT_EQ(Form->Pages->ActivePage(), Form->*c.Expected);
        EXPECT_TRUE((Form->*c.Expected)->Visible());
        EXPECT_EQ(Form->Log, Log{"page " + std::to_string((Form->*c.Expected)->PageIndex())});
    }
}

TEST_F(CommonControlsTest, ChangingCanBeRefusedAndCodeChangesAreQuiet) {
    Form->Pages->OnChanging = [](TObject *, bool &Allow) { Allow = false; };
    Click(TabPoint(Form->Pages, 1));
    EXPECT_EQ(Form->Pages->ActivePage(), Form->GeneralSheet);
    EXPECT_TRUE(Form->Log.empty());
    Form->Pages->SetActivePageIndex(1);
    EXPECT_EQ(Form->Pages->ActivePage(), Form->AdvancedSheet);
    EXPECT_TRUE(Form->Log.empty());
    // Focus inside a page that goes away does not stay on a hidden control.
    Form->Pages->OnChanging = nullptr;
    Form->DeepCheck->SetFocus();
    Form->Pages->SetActivePage(Form->GeneralSheet);
    EXPECT_FALSE(Form->DeepCheck->Focused());
}

TEST_F(CommonControlsTest, TabControlAndPageRemoval) {
    int changes = 0;
    Form->Tabs->OnChange = [&](TObject *) { ++changes; };
    Click(TabPoint(Form->Tabs, 2));
    EXPECT_EQ(Form->Tabs->TabIndex(), 2);
    EXPECT_EQ(changes, 1);
    Click(TabPoint(Form->Tabs, 2)); // already there
    EXPECT_EQ(changes, 1);
    Form->Tabs->Tabs()->Delete(2);
    EXPECT_EQ(Form->Tabs->TabIndex(), 1);
    EXPECT_EQ(Form->Tabs->IndexOfTabAt(-5, -5), -1);
    // Freeing the active page moves to the next one.
    Form->Pages->SetActivePage(Form->AdvancedSheet);
    delete Form->AdvancedSheet;
    Form->AdvancedSheet = nullptr;
    EXPECT_EQ(Form->Pages->PageCount(), 2);
    EXPECT_EQ(Form->Pages->ActivePage(), Form->GeneralSheet);
    EXPECT_TRUE(Form->GeneralSheet->Visible());
}

// --- tool bar and status bar -----------------------------------------------------------------------

TEST_F(CommonControlsTest, ToolButtonsLineUpAndAnswerClicks) {
    ASSERT_EQ(Form->Tools->ButtonCount(), 6);
    EXPECT_EQ(Form->Tools->Top(), 0);
    EXPECT_EQ(Form->Tools->Width(), Form->ClientWidth());
    for (int i = 1; i < Form->Tools->ButtonCount(); ++i)
        EXPECT_EQ(Form->Tools->Buttons(i)->Left(), Form->Tools->Buttons(i - 1)->BoundsRect().Right) << i;
    // Captions are measured: a long caption gets a wide button.
    EXPECT_GT(Form->ScanButton->Width(), Form->NewButton->Width());
    EXPECT_EQ(Form->ScanButton->Caption(), "&Scan site");

    Display.ClickControl(Form->NewButton);
    Display.ClickControl(Form->ScanButton);
    Display.ProcessMessages();
    EXPECT_EQ(Form->Log, (Log{"new", "scan"}));
    // A disabled action disables its button after the idle update; a click then does nothing.
    Form->ScanAllowed = false;
    Idle();
    EXPECT_FALSE(Form->ScanButton->Enabled());
    Display.ClickControl(Form->ScanButton);
    Display.ProcessMessages();
    EXPECT_EQ(Form->Log, (Log{"new", "scan"}));
}

TEST_F(CommonControlsTest, GroupedCheckButtonsAndDropDown) {
    Display.ClickControl(Form->RightButton);
    Display.ProcessMessages();
    EXPECT_TRUE(Form->RightButton->Down());
    EXPECT_FALSE(Form->LeftButton->Down());
    Display.ClickControl(Form->RightButton); // the last one of a group stays down
    Display.ProcessMessages();
    EXPECT_TRUE(Form->RightButton->Down());
    // The arrow opens the menu below the button; the rest of the button clicks.
    TRect arrow = Form->OpenButton->ArrowRect();
    TPoint onArrow = Form->OpenButton->ClientToScreen(Center(arrow));
    Click(onArrow);
    ASSERT_TRUE(stdctrls::MenuTracking());
    EXPECT_EQ(Form->ListPopup->PopupComponent(), Form->OpenButton);
    TRect first = stdctrls::MenuItemRect(0);
    EXPECT_EQ(first.Top - 2, Form->OpenButton->ClientToScreen({0, Form->OpenButton->Height()}).y);
    Click(Center(first));
    EXPECT_EQ(Form->Log, Log{"refresh"});
    Click(Form->OpenButton->ClientToScreen({4, 4}));
    EXPECT_EQ(Form->Log, (Log{"refresh", "open"}));
    EXPECT_FALSE(stdctrls::MenuTracking());
}

TEST_F(CommonControlsTest, StatusBarPanels) {
    TStatusBar *bar = Form->Status;
    ASSERT_EQ(bar->Panels()->Count(), 3);
    EXPECT_EQ(bar->Panels()->Items(1)->Alignment(), taRightJustify);
    EXPECT_EQ(bar->BoundsRect().Bottom, Form->ClientHeight());
    EXPECT_EQ(bar->PanelRect(1).Left, bar->PanelRect(0).Right + 2);
    // The last panel takes the rest, up to the size grip.
    EXPECT_GT(bar->PanelRect(2).Right, bar->ClientWidth() - 20);
    EXPECT_LT(bar->PanelRect(2).Right, bar->ClientWidth());
    std::vector<TRect> drawn;
    bar->OnDrawPanel = [&](TStatusBar *, TStatusPanel *Panel, const TRect &R) {
        EXPECT_EQ(Panel, bar->Panels()->Items(2));
        drawn.push_back(R);
    };
    bar->Panels()->Items(0)->SetText("Scanning");
    bar->Repaint();
    Display.ProcessMessages();
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(PtInRect(bar->PanelRect(2), {drawn.back().Left, drawn.back().Top}));
    bar->SetSimplePanel(true);
    EXPECT_EQ(bar->PanelRect(0).Left, 0);
    EXPECT_TRUE(bar->PanelRect(1).IsEmpty());
}

// --- tree view --------------------------------------------------------------------------------------

std::vector<std::string> Rows(TTreeView *Tree) {
    std::vector<std::string> out;
    for (TTreeNode *n = Tree->Items()->GetFirstNode(); n; n = n->GetNext())
        if (n->IsVisible())
            out.push_back(std::string(size_t(n->Level()) * 2, ' ') + n->Text());
    return out;
}

TEST_F(CommonControlsTest, TreeKeepsChildrenSortedWithTheirData) {
    TTreeView *tree = Form->SiteTree;
    EXPECT_EQ(tree->Items()->Count(), 7);
    TTreeNode *org = tree->Items()->Item(1); // sorted after "beta"
    EXPECT_EQ(org->Data(), Form);
    Form->SiteTree->FullExpand();
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"beta.example.net", "example.org", "  about.html", "  docs",
                                                    "    api.html", "    intro.html", "  index.html"}));
    // Renaming keeps the order; so does adding.
    org->GetFirstChild()->SetText("zz.html");
    tree->Items()->AddChild(org, "contact.html");
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"beta.example.net", "example.org", "  contact.html", "  docs",
                                                    "    api.html", "    intro.html", "  index.html", "  zz.html"}));
    EXPECT_EQ(tree->Items()->Item(2)->Text(), "contact.html");
    EXPECT_EQ(org->Item(1)->Level(), 1);
    EXPECT_THROW(tree->Items()->Item(99), EListError);
    EXPECT_THROW(org->MoveTo(org->Item(1), naAddChild), EInvalidOperation);
}

// A node may show a long text it refers to rather than holds: what it shows (and sorts and measures
// by) is the referred text as it is now, until the node is given a text of its own.
TEST_F(CommonControlsTest, TreeNodeShowsAReferredTextUntilGivenItsOwn) {
    TTreeView *tree = Form->SiteTree;
    TTreeNode *org = tree->Items()->Item(1); // about.html, docs, index.html
    const AnsiString head = "d";
    AnsiString text = "zebra crossing";
    TTreeNode *line = tree->Items()->AddChildReferring(org, head, text);
    EXPECT_EQ(line->Text(), "dzebra crossing");
    EXPECT_EQ(line->Index(), 2) << "sorted by the whole text";
    tree->FullExpand();
    const int shortWidth = line->DisplayRect(true).Width();
    text = "aardvark, and a much longer text than the node was made with";
    EXPECT_EQ(line->Text(), head + text);
    EXPECT_GT(line->DisplayRect(true).Width(), shortWidth);
    org->AlphaSort();
    EXPECT_EQ(line->Index(), 1);
    line->SetText("own");
    text = "changed again";
    EXPECT_EQ(line->Text(), "own");
}

// A node may keep no text at all and show its data's, asked of the tree each time: painted,
// measured, sorted and edited by the text as it is then, placed anew when told it changed, and
// with a text of its own once given one.
TEST_F(CommonControlsTest, TreeNodeShowsItsDataTextAsItIsWhenAsked) {
    TTreeView *tree = Form->SiteTree;
    TTreeNode *org = tree->Items()->Item(1); // about.html, docs, index.html
    std::string address = "contact.html";
    std::vector<TTreeNode *> asked;
    tree->OnGetText = [&](TObject *Sender, TTreeNode *Node, std::string_view &Text) {
        EXPECT_EQ(Sender, tree);
        asked.push_back(Node);
        Text = *static_cast<const std::string *>(Node->Data());
    };
    TTreeNode *node = tree->Items()->AddObjectTextFromData(org->GetFirstChild(), &address);
    EXPECT_EQ(node->Parent(), org);
    EXPECT_EQ(node->Text(), "contact.html");
    EXPECT_EQ(node->TextInPlace()->data(), address.data()) << "read where the data keeps it";
    EXPECT_EQ(node->Index(), 1) << "sorted by the data's text";
    tree->FullExpand();
    const int shortWidth = node->DisplayRect(true).Width();
    asked.clear();
    tree->Repaint();
    Display.ProcessMessages();
    EXPECT_NE(std::find(asked.begin(), asked.end(), node), asked.end()) << "painting asks for the text";

    // The data changes; the node shows it at once and takes its place when told.
    address = "zebra crossing, a much longer address than the node was made with";
    EXPECT_EQ(node->Text(), address);
    EXPECT_GT(node->DisplayRect(true).Width(), shortWidth);
    node->TextChanged();
    EXPECT_EQ(node->Index(), 3);
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"beta.example.net", "example.org", "  about.html", "  docs",
                                                    "    api.html", "    intro.html", "  index.html", "  " + address}));

    // The editor starts from the data's text; what is typed becomes the node's own text.
    tree->SetFocus();
    tree->SetSelected(node);
    Press(VK_F2);
    ASSERT_TRUE(tree->IsEditing());
    EXPECT_EQ(tree->EditControl()->Text(), address);
    Display.Type("aardvark.html");
    Press(VK_RETURN);
    EXPECT_EQ(node->Text(), "aardvark.html");
    EXPECT_EQ(node->Index(), 0);
    asked.clear();
    address = "changed again";
    node->TextChanged();
    tree->Repaint();
    Display.ProcessMessages();
    EXPECT_EQ(node->Text(), "aardvark.html");
    EXPECT_EQ(std::find(asked.begin(), asked.end(), node), asked.end()) << "a node with its own text asks no more";

    // A node deleted is never asked again.
    TTreeNode *other = tree->Items()->AddObjectTextFromData(org->GetFirstChild(), &address);
    EXPECT_EQ(other->Text(), "changed again");
    tree->Items()->Delete(other);
    asked.clear();
    tree->Repaint();
    Display.ProcessMessages();
    tree->AlphaSort(true);
    EXPECT_TRUE(asked.empty());
}

TEST_F(CommonControlsTest, TreeExpandsAndSelectsByMouseAndKeys) {
    TTreeView *tree = Form->SiteTree;
    TTreeNode *org = tree->Items()->Item(1);
    ASSERT_EQ(org->Text(), "example.org");
    std::vector<std::string> events;
    tree->OnExpanded = [&](TObject *, TTreeNode *N) { events.push_back("+" + N->Text()); };
    tree->OnCollapsed = [&](TObject *, TTreeNode *N) { events.push_back("-" + N->Text()); };
    // The button beside the node.
    TRect row = org->DisplayRect(false);
    Click(tree->ClientToScreen({tree->Indent() / 2, (row.Top + row.Bottom) / 2}));
    EXPECT_TRUE(org->Expanded());
    // A click on a label selects it; keys move, open and close.
    TRect label = org->DisplayRect(true);
    Click(tree->ClientToScreen({label.Left + 3, label.Top + 3}));
    EXPECT_EQ(tree->Selected(), org);
    Press(VK_DOWN);
    EXPECT_EQ(tree->Selected()->Text(), "about.html");
    Press(VK_DOWN);
    Press(VK_RIGHT); // opens docs
    Press(VK_RIGHT); // into its first child
    EXPECT_EQ(tree->Selected()->Text(), "api.html");
    Press(VK_LEFT); // to the parent
    Press(VK_LEFT); // closes it
    EXPECT_EQ(tree->Selected()->Text(), "docs");
    EXPECT_FALSE(tree->Selected()->Expanded());
    // Collapsing a branch with the selection inside moves the selection up.
    tree->Items()->Item(3)->Expand(false);
    tree->SetSelected(tree->Items()->Item(4));
    org->Collapse(false);
    EXPECT_EQ(tree->Selected(), org);
    EXPECT_EQ(events, (std::vector<std::string>{"+example.org", "+docs", "-docs", "+docs", "-example.org"}));
    EXPECT_EQ(Form->Log.back(), "node example.org");
    // A refused expansion leaves the node closed.
    tree->OnExpanding = [](TObject *, TTreeNode *, bool &Allow) { Allow = false; };
    Press(VK_RIGHT);
    EXPECT_FALSE(org->Expanded());
}

TEST_F(CommonControlsTest, TreeFindsAShownNodeByTheStartOfItsTextTyped) {
    TTreeView *tree = Form->SiteTree;
    TTreeNode *org = tree->Items()->Item(1);
    ASSERT_EQ(org->Text(), "example.org");
    tree->SetFocus();
    Display.Type("ex");
    EXPECT_EQ(tree->Selected(), org);
    // A closed branch's nodes are not looked at; once open they are.
    Display.AdvanceTime(2000);
    Display.Type("ab");
    EXPECT_EQ(tree->Selected(), org);
    org->Expand(false);
    Display.AdvanceTime(2000);
    Display.Type("ab");
    EXPECT_EQ(tree->Selected()->Text(), "about.html");
    EXPECT_EQ(tree->Selected()->Parent(), org);
}

TEST_F(CommonControlsTest, TreeLabelsAreRenamedInPlace) {
    TTreeView *tree = Form->SiteTree;
    TTreeNode *net = tree->Items()->GetFirstNode();
    tree->SetFocus();
    tree->SetSelected(net);
    Display.ProcessMessages();
    struct TCase {
        const char *Name;
        const char *Typed;
        int EndKey;
        const char *Expected;
    } cases[] = {
        {"enter accepts", "example.com", VK_RETURN, "example.com"},
        {"escape cancels", "nothing", VK_ESCAPE, "example.com"},
        {"OnEdited may change the text", "", VK_RETURN, "untitled"},
        {"OnEdited may refuse the text", "a/b", VK_RETURN, "untitled"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Press(VK_F2);
        ASSERT_TRUE(tree->IsEditing());
        EXPECT_EQ(tree->EditControl()->Text(), net->Text());
        if (*c.Typed)
            Display.Type(c.Typed);
        else
            Press(VK_DELETE);
        Press(c.EndKey);
        EXPECT_FALSE(tree->IsEditing());
        EXPECT_EQ(net->Text(), c.Expected);
        EXPECT_TRUE(tree->Focused());
    }
    // A second click on the selected label edits it too, once a double click can no longer come;
    // a double click opens no editor, nor does the click that gives the tree the focus. A
    // read-only tree refuses.
    TRect label = net->DisplayRect(true);
    TPoint onLabel = tree->ClientToScreen({label.Left + 3, label.Top + 3});
    Display.AdvanceTime(1000);
    Click(onLabel);
    EXPECT_FALSE(tree->IsEditing());
    Display.AdvanceTime(GetDoubleClickTime());
    EXPECT_TRUE(tree->IsEditing());
    tree->EndEditing(true);
    Display.AdvanceTime(1000);
    Click(onLabel);
    Click(onLabel);
    Display.AdvanceTime(GetDoubleClickTime());
    EXPECT_FALSE(tree->IsEditing()) << "a double click";
    Form->TitleEdit->SetFocus();
    Display.AdvanceTime(1000);
    Click(onLabel);
    Display.AdvanceTime(GetDoubleClickTime());
    EXPECT_FALSE(tree->IsEditing()) << "the click that focused the tree";
    EXPECT_TRUE(tree->Focused());
    tree->SetReadOnly(true);
    EXPECT_FALSE(net->EditText());
    // A tree freed while a label is being edited.
    tree->SetReadOnly(false);
    ASSERT_TRUE(net->EditText());
    delete tree;
    Form->SiteTree = nullptr;
    Display.ProcessMessages();
}

// A row wider than the tree scrolls into view sideways: the bar comes with the first paint that shows
// such a row, the rows and the clicks on them move together, and the bar goes with the rows.
TEST_F(CommonControlsTest, TreeScrollsSidewaysToItsWidestRow) {
    TTreeView *tree = Form->SiteTree;
    auto hasBar = [&] { return (GetWindowLongPtr(tree->Handle(), GWL_STYLE) & WS_HSCROLL) != 0; };
    Display.ProcessMessages();
    EXPECT_FALSE(hasBar());
    TTreeNode *org = tree->Items()->Item(1);
    TTreeNode *wide = tree->Items()->AddChild(org, AnsiString(400, 'w') + "END");
    org->Expand(false);
    Display.ProcessMessages();
    ASSERT_TRUE(hasBar());
    const TRect before = wide->DisplayRect(true);
    ASSERT_GT(before.Right, tree->ClientWidth());
    // The bar's right arrow, clicked: a line to the right.
    Click(tree->ClientToScreen({tree->ClientWidth() - 8, tree->ClientHeight() + 8}));
    EXPECT_EQ(wide->DisplayRect(true).Left, before.Left - 8);
    // To the far right: the row's end is in view, everything moved left alike.
    for (int i = 0; i < 40; ++i)
        tree->Perform(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    Display.ProcessMessages();
    const TRect after = wide->DisplayRect(true);
    EXPECT_LE(after.Right, tree->ClientWidth());
    EXPECT_GT(after.Right, tree->ClientWidth() - 12);
    const int shift = before.Left - after.Left;
    EXPECT_GT(shift, 0);
    // What is painted moved with it: the text's last letters show near the right edge.
    TSurface shot = Display.Snapshot(tree->Handle());
    TRect window;
    GetWindowRect(tree->Handle(), window);
    const TPoint client = tree->ClientToScreen({0, 0});
    int inked = 0;
    for (int x = after.Right - 30; x < after.Right - 2; ++x)
        for (int y = after.Top; y < after.Bottom; ++y)
            inked += PixelToRGB(shot.Pixel(client.x - window.Left + x, client.y - window.Top + y)) != ColorToRGB(tree->Color());
    EXPECT_GT(inked, 0);
    // Scrolled a line from the left edge, a click lands on what is drawn under it: just right of
    // example.org's button is its label, and the button is where it is drawn.
    org->Collapse(false);
    for (int i = 0; i < 40; ++i)
        tree->Perform(WM_HSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
    tree->Perform(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    Display.ProcessMessages();
    const TRect row = org->DisplayRect(false);
    const int middle = (row.Top + row.Bottom) / 2;
    Click(tree->ClientToScreen({tree->Indent() - 5, middle}));
    EXPECT_FALSE(org->Expanded());
    Display.AdvanceTime(GetDoubleClickTime() + 100); // two clicks, not a double click
    Click(tree->ClientToScreen({2, middle}));
    EXPECT_TRUE(org->Expanded());
    // The wide row goes with its nodes: no bar.
    tree->Items()->Clear();
    Display.ProcessMessages();
    EXPECT_FALSE(hasBar());
}

// The scroll range follows the rows shown through every kind of change, without a walk per change.
TEST_F(CommonControlsTest, TreeScrollRangeFollowsTheRowsShown) {
    TTreeView *tree = Form->SiteTree;
    tree->HandleNeeded();
    auto range = [&] {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        EXPECT_TRUE(GetScrollInfo(tree->Handle(), SB_VERT, si));
        return si.nMax + 1;
    };
    auto expectRows = [&](const char *Step) {
        SCOPED_TRACE(Step);
        EXPECT_EQ(range(), std::max<int>(1, int(Rows(tree).size())));
    };
    TTreeNode *org = tree->Items()->Item(1);
    TTreeNode *docs = org->Item(1);
    ASSERT_EQ(docs->Text(), "docs");
    expectRows("as loaded");
    docs->Expand(false); // inside a closed branch: no new rows yet
    expectRows("inner branch opened");
    org->Expand(false);
    expectRows("outer branch opened");
    tree->Items()->AddChild(docs, "faq.html");
    tree->Items()->AddChild(tree->Items()->GetFirstNode(), "hidden.html");
    expectRows("added shown and hidden");
    docs->MoveTo(tree->Items()->GetFirstNode(), naAddChild);
    expectRows("branch moved below a closed node");
    tree->Items()->GetFirstNode()->Expand(true);
    expectRows("opened again");
    org->Collapse(false);
    expectRows("closed");
    tree->Items()->GetFirstNode()->Item(0)->Delete();
    expectRows("deleted");
    tree->Items()->Clear();
    EXPECT_EQ(Rows(tree).size(), 0u);
    expectRows("cleared");
}

// The rows a paint starts from, at any row: a tree with nothing open finds them without a walk, one
// with an open branch anywhere (shown or not) by walking; both as the rows shown say.
class TRowsTree : public TTreeView {
  public:
    using TCustomTreeView::RowsFrom;
    using TTreeView::TTreeView;
};

TEST_F(CommonControlsTest, TreeRowsFromAnyRowAreTheRowsShown) {
    auto *tree = new TRowsTree(Form);
    tree->SetParent(Form);
    TTreeNodes *items = tree->Items();
    for (int i = 0; i < 30; ++i) {
        TTreeNode *root = items->Add(nullptr, "r" + std::to_string(i));
        items->AddChild(root, "c0");
        items->AddChild(items->AddChild(root, "c1"), "g");
    }
    auto expectRows = [&](const char *Step) {
        SCOPED_TRACE(Step);
        std::vector<TTreeNode *> shown;
        for (TTreeNode *n = items->GetFirstNode(); n; n = n->GetNext())
            if (n->IsVisible())
                shown.push_back(n);
        const int rows = int(shown.size());
        for (int first : {0, 1, rows / 2, rows - 3, rows - 1, rows}) {
            const auto begin = shown.begin() + std::clamp(first, 0, rows);
            EXPECT_EQ(tree->RowsFrom(first, 4), std::vector<TTreeNode *>(begin, std::min(begin + 4, shown.end())))
                << "from row " << first;
        }
    };
    expectRows("all closed");
    TTreeNode *r10 = items->Root(10);
    r10->Expand(false);
    r10->Item(1)->Expand(false);
    expectRows("a branch open");
    r10->Item(1)->Delete();
    expectRows("an open node deleted inside an open branch");
    r10->Collapse(false);
    items->Root(20)->Item(1)->Expand(false);
    expectRows("open only inside a closed branch");
    items->Root(20)->Delete();
    expectRows("the closed branch deleted");
    items->Root(5)->Expand(true);
    expectRows("opened with its branch");
    items->Root(5)->Collapse(true);
    expectRows("closed with its branch");
}

// In a sorted tree, nodes added during an update take exactly the places that adding them one by one
// would have given them (equal texts in the order they came), also when the update renames or deletes.
TEST_F(CommonControlsTest, TreeSortsWhatAnUpdateAddedAsAddingOneByOneWould) {
    auto build = [&](bool Batched) {
        auto *tree = new TTreeView(Form);
        tree->SetParent(Form);
        tree->SetSortType(stText);
        TTreeNodes *items = tree->Items();
        for (const char *text : {"m", "c", "x"})
            items->Add(nullptr, text);
        if (Batched)
            items->BeginUpdate();
        unsigned seed = 7;
        std::vector<TTreeNode *> added;
        for (int i = 0; i < 300; ++i) {
            seed = seed * 1103515245 + 12345;
            std::string text(1, char('a' + (seed >> 16) % 26));
            TTreeNode *node = items->AddObject(nullptr, text, reinterpret_cast<void *>(std::intptr_t(i + 1)));
            items->AddChild(node, "z" + std::to_string(i));
            items->AddChild(node, "a" + std::to_string(i));
            added.push_back(node);
            if (i % 50 == 10)
                added[std::size_t(i / 2)]->SetText("q");
            if (i % 70 == 20)
                items->Delete(added[std::size_t(i - 3)]);
        }
        if (Batched)
            items->EndUpdate();
        std::vector<std::string> order;
        for (int i = 0; i < items->RootCount(); ++i) {
            TTreeNode *root = items->Root(i);
            std::string line = root->Text() + "#" + std::to_string(reinterpret_cast<std::intptr_t>(root->Data())) + ":";
            for (int c = 0; c < root->Count(); ++c)
                line += root->Item(c)->Text() + ",";
            order.push_back(line);
        }
        delete tree;
        return order;
    };
    EXPECT_EQ(build(true), build(false));
}

// Batch after batch merged into a sorted list that has grown long: each node, equal texts among
// them, ends where adding it alone would have put it, none lost and none twice, whatever the size of
// the batches.
TEST_F(CommonControlsTest, TreeMergesBatchAfterBatchAsAddingOneByOneWould) {
    // Keyed: the nodes carry sort keys in the order of their texts' first letters (some none), as
    // an owner gives them to spare the texts.
    auto build = [&](int Batch, bool Keyed = false) {
        auto *tree = new TTreeView(Form);
        tree->SetParent(Form);
        tree->SetSortType(stText);
        TTreeNodes *items = tree->Items();
        unsigned seed = 11;
        for (int i = 0; i < 1500; ++i) {
            if (Batch > 0 && i % Batch == 0)
                items->BeginUpdate();
            seed = seed * 1103515245 + 12345;
            const std::string text{char('a' + (seed >> 16) % 6), char('a' + (seed >> 20) % 6)};
            TTreeNode *node = items->AddObject(nullptr, text, reinterpret_cast<void *>(std::intptr_t(i + 1)));
            if (Keyed && i % 5 != 0)
                node->SetSortKey(std::uint64_t(text[0] - 'a' + 1));
            if (Batch > 0 && (i % Batch == Batch - 1 || i == 1499))
                items->EndUpdate();
        }
        std::vector<std::string> order;
        for (int i = 0; i < items->RootCount(); ++i) {
            TTreeNode *root = items->Root(i);
            EXPECT_EQ(root->Index(), i);
            order.push_back(root->Text() + "#" + std::to_string(reinterpret_cast<std::intptr_t>(root->Data())));
        }
        delete tree;
        return order;
    };
    const std::vector<std::string> oneByOne = build(0);
    ASSERT_EQ(oneByOne.size(), 1500u);
    for (int batch : {1, 2, 7, 64, 200, 1499}) {
        EXPECT_EQ(build(batch), oneByOne) << "batches of " << batch;
        EXPECT_EQ(build(batch, true), oneByOne) << "keyed batches of " << batch;
    }
}

// Where two nodes both have a sort key and the keys differ, the keys decide without the texts;
// equal keys, or a node without one, leave it to the texts.
TEST_F(CommonControlsTest, TreeMergeFollowsTheSortKeysWhereBothDiffer) {
    struct TCase {
        const char *Name;
        std::vector<std::pair<std::string, std::uint64_t>> Nodes; // text and key, in the order added
        std::string Order;                                        // the texts as the tree lists them
    };
    const TCase cases[] = {
        {"keys against the texts", {{"a", 3}, {"b", 1}, {"c", 2}}, "bca"},
        {"equal keys", {{"c", 5}, {"a", 5}, {"b", 5}}, "abc"},
        {"no keys", {{"c", 0}, {"a", 0}, {"b", 0}}, "abc"},
        {"one without a key", {{"c", 2}, {"b", 0}, {"a", 1}}, "abc"},
    };
    for (const TCase &c : cases) {
        for (bool batched : {false, true}) {
            auto *tree = new TTreeView(Form);
            tree->SetParent(Form);
            tree->SetSortType(stText);
            TTreeNodes *items = tree->Items();
            // A sorted part the batch merges into, then the batch (or one at a time with its key).
            items->Add(nullptr, "x")->SetSortKey(0);
            items->BeginUpdate();
            for (const auto &[text, key] : c.Nodes) {
                items->Add(nullptr, text)->SetSortKey(key);
                if (!batched) {
                    items->EndUpdate();
                    items->BeginUpdate();
                }
            }
            items->EndUpdate();
            std::string order;
            for (int i = 0; i < items->RootCount(); ++i)
                if (items->Root(i)->Text() != "x")
                    order += items->Root(i)->Text();
            EXPECT_EQ(order, c.Order) << c.Name << (batched ? ", one batch" : ", one at a time");
            delete tree;
        }
    }
    // A text of the node's own drops the key given for the text it showed.
    auto *tree = new TTreeView(Form);
    tree->SetParent(Form);
    tree->SetSortType(stText);
    TTreeNodes *items = tree->Items();
    items->Add(nullptr, "m")->SetSortKey(5);
    TTreeNode *renamed = items->Add(nullptr, "n");
    renamed->SetSortKey(6);
    renamed->SetText("a");
    EXPECT_EQ(renamed->SortKey(), 0u);
    EXPECT_EQ(items->Root(0), renamed);
    delete tree;
}

// A batch of nodes with their pictures is painted once, when the update ends; outside an update a
// new picture shows at once, and setting the picture a node has already asks for nothing.
TEST_F(CommonControlsTest, TreePicturesSetDuringAnUpdateWaitForItsEnd) {
    auto *tree = new TTreeView(Form);
    tree->SetParent(Form);
    tree->SetBounds(0, 0, 200, 100);
    TTreeNodes *items = tree->Items();
    TTreeNode *first = items->Add(nullptr, "first");
    auto painted = [&] {
        Form->Show();
        Application->ProcessMessages();
        return !GetUpdateRect(tree->Handle(), nullptr, false);
    };
    ASSERT_TRUE(painted());
    items->BeginUpdate();
    TTreeNode *page = items->Add(nullptr, "page");
    page->SetImageIndex(1);
    page->SetSelectedIndex(2);
    items->AddChild(page, "line")->SetImageIndex(2);
    first->SetHasChildren(true);
    EXPECT_FALSE(GetUpdateRect(tree->Handle(), nullptr, false)) << "a node of the batch asked for a paint";
    items->EndUpdate();
    EXPECT_TRUE(GetUpdateRect(tree->Handle(), nullptr, false)) << "the batch was never shown";
    ASSERT_TRUE(painted());
    page->SetImageIndex(1);
    EXPECT_FALSE(GetUpdateRect(tree->Handle(), nullptr, false)) << "the same picture asked for a paint";
    page->SetImageIndex(3);
    EXPECT_TRUE(GetUpdateRect(tree->Handle(), nullptr, false)) << "a new picture outside an update was not shown";
    EXPECT_EQ(page->ImageIndex(), 3);
    EXPECT_EQ(page->SelectedIndex(), 2);
    EXPECT_TRUE(first->HasChildren());
    delete tree;
}

TEST_F(CommonControlsTest, TreeClearDeletesEveryNodeInOrderAndLetsTheSelectionGoOnce) {
    // Filled as the scan window fills it: sorted, in a batch, so that nodes are not where they came.
    auto *tree = new TTreeView(Form);
    tree->SetParent(Form);
    tree->SetBounds(0, 0, 200, 100);
    tree->SetSortType(stText);
    TTreeNodes *items = tree->Items();
    items->BeginUpdate();
    for (const char *text : {"d", "b", "e", "a", "c"}) {
        TTreeNode *page = items->Add(nullptr, text);
        items->AddChild(page, std::string(text) + "1");
        items->AddChild(page, std::string(text) + "2");
    }
    items->EndUpdate();
    items->Root(3)->Expand(false);
    tree->SetSelected(items->Root(3)); // "d"
    std::vector<std::string> deleted;
    std::vector<TTreeNode *> changes;
    tree->OnDeletion = [&](TObject *, TTreeNode *N) {
        deleted.push_back(N->Text());
        EXPECT_EQ(N->GetNextSibling(), nullptr); // the last of its siblings: the rest are still whole
    };
    tree->OnChange = [&](TObject *, TTreeNode *N) { changes.push_back(N); };
    items->Clear();
    // Each node after its children, from the last to the first, as deleting them one by one.
    EXPECT_EQ(deleted, (std::vector<std::string>{"e2", "e1", "e", "d2", "d1", "d", "c2", "c1", "c", "b2", "b1", "b",
                                                 "a2", "a1", "a"}));
    // The selection is not handed from "d" through "c", "b" and "a" on the way out.
    EXPECT_EQ(changes, std::vector<TTreeNode *>{nullptr});
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(items->Count(), 0);
    EXPECT_EQ(items->GetFirstNode(), nullptr);
    // The emptied tree fills and sorts again, and shows the new rows.
    items->Add(nullptr, "y");
    items->Add(nullptr, "x");
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(0)->Text(), "x");
    EXPECT_EQ(tree->GetNodeAt(5, items->Item(1)->DisplayRect(false).Top + 1), items->Item(1));
    delete tree;
}

TEST_F(CommonControlsTest, TreeDeletionAndMultipleSelection) {
    TTreeView *tree = Form->SiteTree;
    std::vector<std::string> deleted;
    tree->OnDeletion = [&](TObject *, TTreeNode *N) { deleted.push_back(N->Text()); };
    TTreeNode *docs = tree->Items()->Item(3);
    ASSERT_EQ(docs->Text(), "docs");
    tree->SetSelected(docs);
    docs->Delete();
    EXPECT_EQ(deleted, (std::vector<std::string>{"intro.html", "api.html", "docs"}));
    EXPECT_EQ(tree->Selected()->Text(), "index.html"); // the next sibling
    EXPECT_EQ(tree->Items()->Count(), 4);
    {
        // The selected node that was the only one: the tree has no selection, and says so.
        auto *single = new TTreeView(Form);
        single->SetParent(Form);
        TTreeNode *only = single->Items()->Add(nullptr, "only");
        single->SetSelected(only);
        std::vector<TTreeNode *> changes;
        single->OnChange = [&](TObject *, TTreeNode *N) { changes.push_back(N); };
        only->Delete();
        EXPECT_EQ(single->Selected(), nullptr);
        EXPECT_EQ(changes, std::vector<TTreeNode *>{nullptr});
        delete single;
    }
    tree->SetMultiSelect(true);
    tree->FullExpand();
    tree->SetFocus();
    auto clickNode = [&](int Index, TShiftState Shift) {
        TRect r = tree->Items()->Item(Index)->DisplayRect(true);
        TPoint p = tree->ClientToScreen({r.Left + 3, r.Top + 3});
        Display.AdvanceTime(1000);
        Display.Click(p, 0, Shift);
        Display.ProcessMessages();
    };
    clickNode(1, {});
    clickNode(3, {ssShift}); // Shift takes no range unless the style says so
    EXPECT_EQ(tree->SelectionCount(), 1);
    tree->SetMultiSelectStyle({msControlSelect, msShiftSelect});
    clickNode(1, {});
    clickNode(3, {ssShift});
    EXPECT_EQ(tree->SelectionCount(), 3);
    clickNode(2, {ssCtrl});
    EXPECT_EQ(tree->SelectionCount(), 2);
    EXPECT_EQ(tree->Selections(1)->Text(), "index.html");
    // A right click selects only when asked to.
    tree->SetMultiSelect(false);
    auto rightClick = [&](int Index) {
        TRect r = tree->Items()->Item(Index)->DisplayRect(true);
        Display.AdvanceTime(1000);
        Display.Click(tree->ClientToScreen({r.Left + 3, r.Top + 3}), 1);
        Display.ProcessMessages();
    };
    tree->SetSelected(tree->Items()->Item(0));
    rightClick(2);
    EXPECT_EQ(tree->Selected(), tree->Items()->Item(0));
    tree->SetRightClickSelect(true);
    rightClick(2);
    EXPECT_EQ(tree->Selected(), tree->Items()->Item(2));
    tree->Items()->Clear();
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(tree->SelectionCount(), 0);
}

// --- list view --------------------------------------------------------------------------------------

std::vector<std::string> Captions(TListView *List) {
    std::vector<std::string> out;
    for (int i = 0; i < List->Items()->Count(); ++i)
        out.push_back(List->Items()->Item(i)->Caption());
    return out;
}

TEST_F(CommonControlsTest, ReportSortsByItsHeader) {
    TListView *list = Form->PageList;
    ASSERT_EQ(list->Columns()->Count(), 3);
    EXPECT_EQ(list->Columns()->Items(1)->Alignment(), taRightJustify);
    auto header = [&](int Column) { return list->ClientToScreen(Center(list->HeaderSectionRect(Column))); };
    struct TCase {
        const char *Name;
        int Column;
        std::vector<std::string> Order;
    } cases[] = {
        {"by name", 0, {"about.html", "contact.html", "index.html", "zeta.html"}},
        {"by name again: reversed", 0, {"zeta.html", "index.html", "contact.html", "about.html"}},
        {"by size, as numbers", 1, {"contact.html", "about.html", "zeta.html", "index.html"}},
        {"by words", 2, {"contact.html", "zeta.html", "about.html", "index.html"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Display.AdvanceTime(1000);
        Click(header(c.Column));
        EXPECT_EQ(Captions(list), c.Order);
    }
    // A press that leaves the section before the release is no click.
    auto before = Captions(list);
    Display.AdvanceTime(1000);
    Display.MouseDown(header(0));
    Display.MouseUp(list->ClientToScreen({list->HeaderSectionRect(0).Left + 5, list->ClientHeight() - 5}));
    Display.ProcessMessages();
    EXPECT_EQ(Captions(list), before);
    // A double click on the header is the header's: the list's own double click (which opens the
    // selected item in a file window) stays for its rows.
    int doubled = 0;
    list->OnDblClick = [&](TObject *) { ++doubled; };
    Display.AdvanceTime(1000);
    Click(list->ClientToScreen(Center(list->Items()->Item(1)->DisplayRect())));
    ASSERT_EQ(list->ItemIndex(), 1);
    Display.AdvanceTime(1000);
    Display.DoubleClick(header(1));
    Display.ProcessMessages();
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(list->ItemIndex(), 1);
    Display.AdvanceTime(1000);
    Display.DoubleClick(list->ClientToScreen(Center(list->Items()->Item(1)->DisplayRect())));
    Display.ProcessMessages();
    EXPECT_EQ(doubled, 1);
}

TEST_F(CommonControlsTest, ReportHeaderResizesAndDrawsOwnSections) {
    TListView *list = Form->PageList;
    int resized = 0;
    list->OnColumnResize = [&](TObject *) { ++resized; };
    TRect first = list->HeaderSectionRect(0);
    TPoint divider = list->ClientToScreen({first.Right, first.Top + 4});
    Display.Drag(divider, {divider.x + 30, divider.y});
    Display.ProcessMessages();
    EXPECT_EQ(list->Columns()->Items(0)->Width(), 140);
    EXPECT_EQ(list->HeaderSectionRect(1).Left, 140);
    EXPECT_EQ(resized, 1);
    // Constraints of the column hold while dragging.
    list->Columns()->Items(0)->SetMinWidth(100);
    divider = list->ClientToScreen({list->HeaderSectionRect(0).Right, 4});
    Display.Drag(divider, {divider.x - 80, divider.y});
    Display.ProcessMessages();
    EXPECT_EQ(list->Columns()->Items(0)->Width(), 100);
    // Owner-drawn header sections: the event paints them.
    std::vector<std::string> drawn;
    list->SetOwnerDrawHeader(true);
    list->OnDrawColumnHeader = [&](TCustomListView *, TListColumn *Column, TRect R, bool, bool &DefaultDraw) {
        drawn.push_back(Column->Caption());
        list->Canvas()->Brush()->SetColor(clRed);
        list->Canvas()->FillRect(R);
        DefaultDraw = false;
    };
    list->Repaint();
    Display.ProcessMessages();
    EXPECT_EQ(drawn, (std::vector<std::string>{"Page", "Size", "Words"}));
    TSurface shot = Display.Snapshot(Form->Handle());
    TPoint p = list->ClientToScreen({list->HeaderSectionRect(1).Left + 4, 4});
    EXPECT_EQ(SnapshotPixel(shot, Form->Handle(), p), ColorToRGB(clRed));
}

// Columns wider than the list scroll sideways: a bar appears, and rows and header move together,
// so the last column can be read and clicked.
TEST_F(CommonControlsTest, ReportColumnsWiderThanTheListScrollSideways) {
    TListView *list = Form->PageList;
    auto hasBar = [&] { return (GetWindowLongPtr(list->Handle(), GWL_STYLE) & WS_HSCROLL) != 0; };
    Display.ProcessMessages();
    ASSERT_LT(list->ReportWidth(), list->ClientWidth());
    EXPECT_FALSE(hasBar());
    list->Columns()->Items(2)->SetWidth(list->ClientWidth());
    Display.ProcessMessages();
    ASSERT_TRUE(hasBar());
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(list->Handle(), SB_HORZ, si);
    EXPECT_EQ(si.nMax + 1, list->ReportWidth());
    EXPECT_EQ(int(si.nPage), list->ClientWidth());
    const int before = list->HeaderSectionRect(2).Left;
    // The bar's right arrow: a line to the right, rows and header alike.
    Click(list->ClientToScreen({list->ClientWidth() - 8, list->ClientHeight() + 8}));
    EXPECT_EQ(list->HeaderSectionRect(2).Left, before - 8);
    EXPECT_EQ(list->Items()->Item(0)->DisplayRect().Left, -8);
    // To the far right: the last column's right edge meets the list's, and no further.
    for (int i = 0; i < 10; ++i)
        list->Perform(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(list->HeaderSectionRect(2).Right, list->ClientWidth());
    // A click on the last column's header, scrolled into view, sorts by it.
    Display.AdvanceTime(1000);
    Click(list->ClientToScreen(Center(list->HeaderSectionRect(2))));
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"contact.html", "zeta.html", "about.html", "index.html"}));
    // Narrow again: the bar goes and the rows start at the left edge.
    list->Columns()->Items(2)->SetWidth(60);
    Display.ProcessMessages();
    EXPECT_FALSE(hasBar());
    EXPECT_EQ(list->HeaderSectionRect(0).Left, 0);
}

TEST_F(CommonControlsTest, ListSelectionByMouseAndKeys) {
    TListView *list = Form->PageList;
    std::vector<std::string> events;
    list->OnSelectItem = [&](TObject *, TListItem *Item, bool Selected) {
        events.push_back((Selected ? "+" : "-") + Item->Caption());
    };
    auto rowPoint = [&](int Index) {
        TRect r = list->Items()->Item(Index)->DisplayRect();
        return list->ClientToScreen({r.Left + 80, (r.Top + r.Bottom) / 2});
    };
    Click(rowPoint(1));
    EXPECT_EQ(list->Selected()->Caption(), "about.html");
    Press(VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 2);
    Press(VK_DOWN, {ssShift});
    EXPECT_EQ(list->SelCount(), 2);
    Display.AdvanceTime(1000);
    Display.Click(rowPoint(0), 0, {ssCtrl});
    Display.ProcessMessages();
    EXPECT_EQ(list->SelCount(), 3);
    Display.Type("i"); // the next caption starting with it
    Display.ProcessMessages();
    EXPECT_EQ(list->ItemFocused()->Caption(), "index.html");
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_EQ(events.front(), "+about.html");
    // Deleting the selected item tells of it and leaves no dangling selection.
    list->Items()->Delete(0);
    EXPECT_EQ(list->Selected(), nullptr);
    EXPECT_EQ(events.back(), "-index.html");
}

TEST_F(CommonControlsTest, ListFindsAnItemByTheStartOfItsCaptionTyped) {
    TListView *list = Form->PageList;
    list->Items()->Clear();
    for (const char *caption : {"apple", "apricot", "avocado", "banana", "Blueberry", "cherry"})
        list->Items()->Add()->SetCaption(caption);
    list->SetFocus();
    const struct {
        const char *Typed;
        int PauseMs; // before typing
        const char *Focused;
    } steps[] = {
        {"apr", 0, "apricot"},    // the letters add up
        {"b", 2000, "banana"},    // a pause starts over
        {"lu", 0, "Blueberry"},   // case ignored
        {"x", 0, "Blueberry"},    // nothing starts so: the focus stays
        {"a", 2000, "apple"},     // on from the focused item, round the end
        {"a", 300, "apricot"},    // the same letter again: the next one with it
        {"a", 300, "avocado"},    //
        {"a", 300, "apple"},      //
        {"avo", 2000, "avocado"}, // further letters look on from the item the first one found
        {"c", 2000, "cherry"},    //
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.Typed);
        Display.AdvanceTime(s.PauseMs);
        Display.Type(s.Typed);
        ASSERT_NE(list->ItemFocused(), nullptr);
        EXPECT_EQ(list->ItemFocused()->Caption(), s.Focused);
        EXPECT_EQ(list->SelCount(), 1);
    }
}

TEST_F(CommonControlsTest, ScrollRequestsMoveTheTopRowWithinTheRows) {
    TListView *list = Form->PageList;
    for (int i = 0; i < 40; ++i)
        list->Items()->Add()->SetCaption("page" + std::to_string(i));
    int page = list->VisibleRowCount(), count = list->Items()->Count();
    struct TCase {
        const char *Name;
        int Request, Top;
    } cases[] = {
        {"line down", SB_LINEDOWN, 1},          {"page down", SB_PAGEDOWN, 1 + page}, {"line up", SB_LINEUP, page},
        {"page up past the top", SB_PAGEUP, 0}, {"line up at the top", SB_LINEUP, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        list->Perform(WM_VSCROLL, WPARAM(c.Request));
        EXPECT_EQ(list->TopItem()->Index(), c.Top);
    }
    for (int i = 0; i < 10; ++i)
        list->Perform(WM_VSCROLL, WPARAM(SB_PAGEDOWN));
    EXPECT_EQ(list->TopItem()->Index(), count - page); // the last page stays full
    // The tree scrolls its shown rows the same way.
    TTreeView *tree = Form->SiteTree;
    for (int i = 0; i < 30; ++i)
        tree->Items()->Add(nullptr, "site" + std::to_string(100 + i));
    tree->Perform(WM_VSCROLL, WPARAM(SB_PAGEDOWN));
    EXPECT_GT(tree->TopItem()->AbsoluteIndex(), 3);
    tree->Perform(WM_VSCROLL, WPARAM(SB_PAGEUP));
    EXPECT_EQ(tree->TopItem(), tree->Items()->GetFirstNode());
}

// A caption editor is never left over rows that moved: any scroll ends the edit, taking the text,
// in the list and the tree alike; a request that moves nothing leaves it open.
TEST_F(CommonControlsTest, ScrollingEndsTheCaptionEdit) {
    TListView *list = Form->PageList;
    list->SetViewStyle(vsReport);
    for (int i = 0; i < 40; ++i)
        list->Items()->Add()->SetCaption("page" + std::to_string(i));
    TTreeView *tree = Form->SiteTree;
    for (int i = 0; i < 30; ++i)
        tree->Items()->Add(nullptr, "site" + std::to_string(100 + i));
    TListItem *item = list->Items()->Item(0);
    ASSERT_TRUE(item->EditCaption());
    list->Perform(WM_VSCROLL, WPARAM(SB_LINEUP)); // already at the top
    EXPECT_TRUE(list->IsEditing());
    list->EditControl()->SetText("renamed");
    list->Perform(WM_VSCROLL, WPARAM(SB_LINEDOWN));
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(item->Caption(), "renamed");
    TTreeNode *node = tree->Items()->GetFirstNode();
    ASSERT_TRUE(node->EditText());
    tree->EditControl()->SetText("moved");
    Display.Wheel(Display.CenterOf(tree), -120);
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(node->Text(), "moved");
}

TEST_F(CommonControlsTest, ListAndIconStylesLayOutCells) {
    TListView *list = Form->PageList;
    for (TViewStyle style : {vsList, vsIcon, vsSmallIcon}) {
        SCOPED_TRACE(ViewStyleInfo.Name(style));
        list->SetViewStyle(style);
        EXPECT_EQ(list->HeaderHeight(), 0);
        for (int i = 1; i < list->Items()->Count(); ++i) {
            TRect a = list->Items()->Item(i - 1)->DisplayRect(), b = list->Items()->Item(i)->DisplayRect();
            TRect overlap;
            EXPECT_FALSE(IntersectRect(overlap, a, b)) << i;
            EXPECT_LE(b.Right, list->ClientWidth()) << i;
            // Reading order: down the columns of a list, along the rows of icons.
            if (style == vsList)
                EXPECT_TRUE(b.Left > a.Left || (b.Left == a.Left && b.Top > a.Top)) << i;
            else
                EXPECT_TRUE(b.Top > a.Top || (b.Top == a.Top && b.Left > a.Left)) << i;
        }
        TListItem *third = list->Items()->Item(2);
        TRect r = third->DisplayRect();
        EXPECT_EQ(list->GetItemAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), third);
    }
}

// A list's cells are as wide as its widest caption, in its font: measured once for all the items'
// places (a paint of 20,000 items measured every caption for every item), and again after each
// change of a caption, of the items or of the font.
TEST_F(CommonControlsTest, ListCellsFollowTheWidestCaptionAndTheFont) {
    TListView *list = Form->PageList;
    list->SetViewStyle(vsList);
    auto cell = [&] { return list->Items()->Item(0)->DisplayRect().Width(); };
    const int before = cell();
    TListItem *item = list->Items()->Item(1);
    const AnsiString caption = item->Caption();
    struct Step {
        const char *What;
        std::function<void()> Change;
        bool Wider;
    } steps[] = {
        {"a long caption", [&] { item->SetCaption(caption + " with a much longer name"); }, true},
        {"the caption back", [&] { item->SetCaption(caption); }, false},
        {"a long item added while the list is updated",
         [&] {
             list->Items()->BeginUpdate();
             list->Items()->Add()->SetCaption("another page with a much longer name");
             list->Items()->EndUpdate();
         },
         true},
        {"that item deleted", [&] { list->Items()->Delete(list->Items()->Count() - 1); }, false},
        {"a larger font", [&] { list->Font()->SetSize(list->Font()->Size() * 2); }, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.What);
        step.Change();
        Display.ProcessMessages();
        if (step.Wider)
            EXPECT_GT(cell(), before);
        else
            EXPECT_EQ(cell(), before);
    }
}

// A list emptied and filled again in one update (a file window going to another folder) shows the
// new items from the first, in rows and in the list style's columns alike.
TEST_F(CommonControlsTest, AListFilledAnewStartsAtItsTop) {
    TListView *list = Form->PageList;
    for (TViewStyle style : {vsReport, vsList}) {
        SCOPED_TRACE(style == vsReport ? "report" : "list");
        list->SetViewStyle(style);
        auto fill = [&](const std::string &Prefix) {
            list->Items()->BeginUpdate();
            list->Items()->Clear();
            for (int i = 0; i < 300; ++i) {
                TListItem *item = list->Items()->Add();
                item->SetCaption(Prefix + std::to_string(1000 + i));
                for (int s = 0; s < 2; ++s)
                    item->SubItems()->Add("1");
            }
            list->Items()->EndUpdate();
            Display.ProcessMessages();
        };
        fill("old");
        list->Items()->Item(299)->MakeVisible(false);
        ASSERT_NE(list->TopItem(), list->Items()->Item(0));
        fill("new");
        EXPECT_EQ(list->TopItem(), list->Items()->Item(0));
    }
}

TEST_F(CommonControlsTest, ListStyleScrollsSidewaysByColumns) {
    TListView *list = Form->PageList;
    list->Items()->Clear();
    for (int i = 0; i < 80; ++i)
        list->Items()->Add()->SetCaption("page" + std::to_string(100 + i));
    list->SetViewStyle(vsList);
    Display.ProcessMessages();
    auto rect = [&](int I) { return list->Items()->Item(I)->DisplayRect(); };
    const int cell = rect(0).Width();
    int perColumn = 0;
    while (perColumn < 80 && rect(perColumn).Left == rect(0).Left)
        ++perColumn;
    const int columns = (80 + perColumn - 1) / perColumn, shown = list->ClientWidth() / cell;
    ASSERT_GT(columns, shown) << "the fixture must not fit";
    auto bar = [&](int Bar) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(list->Handle(), Bar, si);
        return si;
    };
    EXPECT_EQ(bar(SB_HORZ).nMax, columns - 1);
    EXPECT_EQ(int(bar(SB_HORZ).nPage), shown);
    EXPECT_EQ(bar(SB_VERT).nMax, 0) << "no rows to scroll";
    auto firstColumn = [&] { return -rect(0).Left / cell; };
    auto fullyShown = [&](int I) { return rect(I).Left >= 0 && rect(I).Right <= list->ClientWidth(); };

    // The arrow keys walk to the last item, which comes into view.
    list->SetFocus();
    list->Items()->Item(0)->SetFocused(true);
    for (int i = 0; i < columns; ++i)
        Display.PressKey(VK_RIGHT);
    Display.PressKey(VK_END);
    ASSERT_EQ(list->ItemFocused(), list->Items()->Item(79));
    EXPECT_TRUE(fullyShown(79));
    EXPECT_EQ(firstColumn(), columns - shown);
    EXPECT_EQ(bar(SB_HORZ).nPos, columns - shown);
    EXPECT_EQ(list->GetItemAt(rect(79).Left + 2, rect(79).Top + 2), list->Items()->Item(79));

    // The wheel moves a column a notch, the bar a column a line and a page a page.
    Display.Wheel(Display.CenterOf(list), 120);
    EXPECT_EQ(firstColumn(), columns - shown - 1);
    list->Perform(WM_HSCROLL, WPARAM(SB_LINEUP));
    EXPECT_EQ(firstColumn(), columns - shown - 2);
    list->Perform(WM_HSCROLL, WPARAM(SB_PAGEUP));
    EXPECT_EQ(firstColumn(), std::max(0, columns - 2 * shown - 2));
    list->Perform(WM_HSCROLL, WPARAM(SB_PAGEDOWN));
    list->Perform(WM_HSCROLL, WPARAM(SB_PAGEDOWN));
    EXPECT_EQ(firstColumn(), columns - shown) << "never past the last column";
    EXPECT_EQ(list->TopItem(), list->Items()->Item((columns - shown) * perColumn));

    // MakeVisible brings the first item back; a rename ends when the view scrolls.
    list->Items()->Item(0)->MakeVisible(false);
    EXPECT_EQ(firstColumn(), 0);
    TListItem *item = list->Items()->Item(1);
    ASSERT_TRUE(item->EditCaption());
    list->EditControl()->SetText("renamed");
    Display.Wheel(Display.CenterOf(list), -120);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(item->Caption(), "renamed");
    EXPECT_EQ(firstColumn(), 1);
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/list_style_scrolled.png");

    // Another style starts at the top again; the sideways bar no longer counts the list's columns
    // but the report's pixels.
    list->SetViewStyle(vsReport);
    EXPECT_EQ(list->TopItem(), list->Items()->Item(0));
    EXPECT_EQ(bar(SB_HORZ).nMax + 1, list->ReportWidth());
    EXPECT_EQ(int(bar(SB_HORZ).nPage), list->ClientWidth());
}

TEST_F(CommonControlsTest, IconsFlowAgainOnResizeAndNewItemsOnlyWhileAutoArrangeIsOn) {
    TListView *list = Form->PageList;
    list->SetViewStyle(vsIcon);
    list->Items()->Clear();
    for (int i = 0; i < 6; ++i)
        list->Items()->Add()->SetCaption("page" + std::to_string(i));
    ASSERT_FALSE(list->IconOptions()->AutoArrange()) << "off unless asked";
    // The cell's size, from the flowing layout (which places nothing for good).
    list->IconOptions()->SetAutoArrange(true);
    const int frame = list->Width() - list->ClientWidth();
    const TSize cell{list->Items()->Item(0)->DisplayRect().Width(), list->Items()->Item(0)->DisplayRect().Height()};
    auto cellsPerRow = [&](int Cells) {
        list->SetWidth(frame + Cells * cell.cx + cell.cx / 2);
        Display.ProcessMessages();
    };
    auto at = [&](int Column, int Row) { return Bounds(Column * cell.cx, Row * cell.cy, cell.cx, cell.cy); };
    auto rectOf = [&](int Index) { return list->Items()->Item(Index)->DisplayRect(); };
    cellsPerRow(4);
    list->IconOptions()->SetAutoArrange(false);
    EXPECT_EQ(rectOf(4), at(0, 1)) << "turned off, the icons are placed in rows as wide as the list";

    // Off: a narrower list, a deleted item and new ones move nobody; a new icon takes the first
    // free cell of rows as wide as the list is now.
    cellsPerRow(2);
    EXPECT_EQ(rectOf(3), at(3, 0));
    list->Items()->Delete(1);
    EXPECT_EQ(rectOf(1), at(2, 0));
    list->Items()->Add()->SetCaption("new1");
    list->Items()->Add()->SetCaption("new2");
    EXPECT_EQ(rectOf(5), at(1, 0)) << "into the deleted item's cell";
    EXPECT_EQ(rectOf(6), at(0, 2)) << "(0,1) and (1,1) are taken";
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/icons_kept.png");

    // On: the icons flow in reading order at every width, new ones included.
    list->IconOptions()->SetAutoArrange(true);
    for (int perRow : {2, 3}) {
        cellsPerRow(perRow);
        for (int i = 0; i < list->Items()->Count(); ++i)
            EXPECT_EQ(rectOf(i), at(i % perRow, i / perRow)) << perRow << " per row, item " << i;
    }
    list->Items()->Insert(0)->SetCaption("first");
    EXPECT_EQ(rectOf(1), at(1, 0)) << "the others move along";
    EXPECT_EQ(rectOf(7), at(1, 2));
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/icons_arranged.png");

    // Turned off again, they stay where the flow left them.
    list->IconOptions()->SetAutoArrange(false);
    EXPECT_EQ(rectOf(7), at(1, 2));
    cellsPerRow(5);
    EXPECT_EQ(rectOf(7), at(1, 2));

    // Forms store the option and read it back.
    list->IconOptions()->SetAutoArrange(true);
    const AnsiString written = WriteComponentText(Form);
    EXPECT_NE(written.find("IconOptions.AutoArrange = True"), AnsiString::npos) << written;
    TListView read(nullptr);
    ReadComponentText(&read, "object L: TListView\n  IconOptions.AutoArrange = True\nend\n", "list.form");
    EXPECT_TRUE(read.IconOptions()->AutoArrange());
}

// --- range controls and the splitter ---------------------------------------------------------------

TEST_F(CommonControlsTest, TrackBarFollowsKeysClicksAndDrags) {
    TTrackBar *bar = Form->DepthBar;
    int changes = 0;
    bar->OnChange = [&](TObject *) { ++changes; };
    bar->SetFocus();
    struct TCase {
        const char *Name;
        std::function<void()> Do;
        int Position;
    } cases[] = {
        {"right arrow", [&] { Press(VK_RIGHT); }, 3},
        {"the wheel turned towards the user", [&] { Display.Wheel(Display.CenterOf(bar), -WHEEL_DELTA); }, 4},
        {"the wheel turned away two notches", [&] { Display.Wheel(Display.CenterOf(bar), 2 * WHEEL_DELTA); }, 2},
        {"right arrow again", [&] { Press(VK_RIGHT); }, 3},
        {"end", [&] { Press(VK_END); }, 5},
        {"end again changes nothing", [&] { Press(VK_END); }, 5},
        {"home", [&] { Press(VK_HOME); }, 0},
        {"a click beside the thumb moves a page",
         [&] {
             Click(bar->ClientToScreen({bar->ClientWidth() - 10, Center(bar->ThumbRect()).y}));
         },
         2},
        {"dragging the thumb to the far end",
         [&] {
             TPoint from = bar->ClientToScreen(Center(bar->ThumbRect()));
             Display.Drag(from, {from.x + 400, from.y});
             Display.ProcessMessages();
         },
         5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Do();
        EXPECT_EQ(bar->Position(), c.Position);
    }
    EXPECT_EQ(changes, 8);
    // The thumb sits at the ends of the channel at the ends of the range.
    EXPECT_GT(bar->ThumbRect().Right, bar->ClientWidth() - 12);
    // Disabled, the thumb's face is greyed with the fine check and nothing moves it; enabled again it
    // is plain once more.
    auto thumbColours = [&] {
        Display.ProcessMessages();
        TSurface shot = Display.Snapshot(Form->Handle());
        std::set<TColor> seen;
        TRect face = bar->ThumbRect();
        InflateRect(face, -3, -3);
        for (int y = face.Top; y < face.Bottom; ++y)
            for (int x = face.Left; x < face.Right; ++x)
                seen.insert(TColor(SnapshotPixel(shot, Form->Handle(), bar->ClientToScreen({x, y}))));
        return seen;
    };
    EXPECT_EQ(thumbColours(), std::set<TColor>{TColor(ColorToRGB(clBtnFace))});
    bar->SetEnabled(false);
    EXPECT_EQ(thumbColours(), (std::set<TColor>{TColor(ColorToRGB(clBtnFace)), TColor(ColorToRGB(clBtnHighlight))}));
    Press(VK_HOME);
    Click(bar->ClientToScreen({10, Center(bar->ThumbRect()).y}));
    Display.Wheel(Display.CenterOf(bar), WHEEL_DELTA);
    EXPECT_EQ(bar->Position(), 5);
    EXPECT_EQ(changes, 8);
    bar->SetEnabled(true);
    EXPECT_EQ(thumbColours(), std::set<TColor>{TColor(ColorToRGB(clBtnFace))});
}

TEST_F(CommonControlsTest, ProgressBarStepsAndFills) {
    TProgressBar *bar = Form->ScanProgress;
    EXPECT_EQ(bar->Position(), 40);
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 50);
    TRect inner = bar->ClientRect();
    InflateRect(inner, -2, -2);
    EXPECT_EQ(bar->BarRect().Width(), inner.Width() / 2);
    bar->SetPosition(500);
    EXPECT_EQ(bar->Position(), 100);
    bar->StepBy(30); // past the end: starts over
    EXPECT_EQ(bar->Position(), 30);
    bar->SetPosition(-5);
    EXPECT_TRUE(bar->BarRect().IsEmpty());
}

TEST_F(CommonControlsTest, UpDownStepsItsEdit) {
    TUpDown *ud = Form->CountUpDown;
    EXPECT_EQ(ud->Left(), Form->CountEdit->BoundsRect().Right);
    EXPECT_EQ(ud->Height(), Form->CountEdit->Height());
    EXPECT_EQ(Form->CountEdit->Text(), "1,000");
    TPoint up = ud->ClientToScreen({ud->Width() / 2, 3});
    TPoint down = ud->ClientToScreen({ud->Width() / 2, ud->Height() - 3});
    struct TCase {
        const char *Name;
        TPoint At;
        const char *Text;
    } cases[] = {{"up", up, "1,500"},
                 {"up to the end", up, "2,000"},
                 {"stops at the end", up, "2,000"},
                 {"down", down, "1,500"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Display.AdvanceTime(1000);
        Click(c.At);
        EXPECT_EQ(Form->CountEdit->Text(), c.Text);
    }
    // Up and Down in the edit step it too.
    Form->CountEdit->SetFocus();
    Press(VK_UP);
    EXPECT_EQ(Form->CountEdit->Text(), "2,000");
    Press(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(Form->CountEdit->Text(), "1,000");
    ud->SetArrowKeys(false);
    Press(VK_DOWN);
    EXPECT_EQ(Form->CountEdit->Text(), "1,000");
    ud->SetArrowKeys(true);
    // A number typed into the edit is where the next step starts; wrapping goes round.
    Form->CountEdit->SetText("250");
    ud->ClickButton(btPrev);
    EXPECT_EQ(ud->Position(), 0);
    ud->SetWrap(true);
    ud->ClickButton(btPrev);
    EXPECT_EQ(Form->CountEdit->Text(), "2,000");
    bool allow = false;
    ud->OnChanging = [&](TObject *, bool &Allow) { Allow = allow; };
    ud->ClickButton(btNext);
    EXPECT_EQ(ud->Position(), 2000);
}

TEST_F(CommonControlsTest, ScrollBarAnswersKeysArrowsAndItsScrollEvent) {
    TScrollBar *bar = Form->OffsetBar;
    EXPECT_EQ(bar->ClientHeight(), 0); // all scroll bar
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(bar->Handle(), SB_HORZ, si));
    EXPECT_EQ(si.nMax, 50); // set while loading, before the window existed
    std::vector<TScrollCode> codes;
    bar->OnScroll = [&](TObject *, TScrollCode Code, int &Pos) {
        codes.push_back(Code);
        if (Pos > 40)
            Pos = 40; // the handler may limit the move
    };
    bar->SetFocus();
    Press(VK_RIGHT);
    EXPECT_EQ(bar->Position(), 1);
    Press(VK_NEXT);
    EXPECT_EQ(bar->Position(), 11);
    Click(bar->ClientToScreen({bar->Width() - 4, bar->Height() / 2}));
    EXPECT_EQ(bar->Position(), 12);
    Press(VK_END);
    EXPECT_EQ(bar->Position(), 40);
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], scLineDown);
    EXPECT_EQ(codes[1], scPageDown);
    EXPECT_THROW(bar->SetParams(0, 10, 5), EInvalidOperation);
}

TEST_F(CommonControlsTest, SplitterResizesItsNeighbour) {
    Form->Pages->SetActivePage(Form->GeneralSheet);
    Display.ProcessMessages();
    int moved = 0;
    Form->Splitter->OnMoved = [&](TObject *) { ++moved; };
    EXPECT_EQ(Form->Splitter->FindControl(), Form->KindList);
    auto drag = [&](int DX) {
        TPoint from = THeadlessDisplay::CenterOf(Form->Splitter);
        Display.AdvanceTime(1000);
        Display.Drag(from, {from.x + DX, from.y});
        Display.ProcessMessages();
    };
    drag(30);
    EXPECT_EQ(Form->KindList->Width(), 110);
    EXPECT_EQ(Form->Splitter->Left(), 111);
    drag(-200);
    EXPECT_EQ(Form->KindList->Width(), 40); // MinSize
    Form->Splitter->OnCanResize = [](TObject *, int &NewSize, bool &Accept) { Accept = NewSize < 100; };
    drag(100);
    EXPECT_EQ(Form->KindList->Width(), 90); // the last size accepted along the drag (steps of 25)
    EXPECT_EQ(moved, 3);
}

// --- hints ------------------------------------------------------------------------------------------

TEST_F(CommonControlsTest, HintShowsAfterThePauseAndGoesAway) {
    auto showing = [] {
        THintWindow *w = stdctrls::ApplicationHintWindow();
        return w && w->Showing();
    };
    TPoint onNew = THeadlessDisplay::CenterOf(Form->NewButton);
    struct TCase {
        const char *Name;
        std::function<void()> After; // run once the mouse rests on the button
        int Wait;
        bool Shown;
    } cases[] = {
        {"not before the pause", [] {}, Application->HintPause() - 50, false},
        {"after the pause", [] {}, Application->HintPause() + 10, true},
        {"gone after the hide pause", [] {}, Application->HintPause() + Application->HintHidePause() + 20, false},
        {"a key cancels it", [&] { Press(VK_SHIFT); }, Application->HintPause() + 10, false},
        {"leaving for a control without a hint",
         [&] {
             Display.MouseMove(THeadlessDisplay::CenterOf(Form->Pages));
             Display.ProcessMessages();
         },
         Application->HintPause() + 10, false},
        // A modal window opened over the form (by a shortcut, the mouse still resting) disables it.
        {"not over a window that a modal window disabled", [&] { EnableWindow(Form->Handle(), false); },
         Application->HintPause() + 10, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EnableWindow(Form->Handle(), true);
        Display.MouseMove(THeadlessDisplay::CenterOf(Form->Status));
        Display.ProcessMessages();
        Display.MouseMove(onNew);
        Display.ProcessMessages();
        EXPECT_EQ(Application->Hint(), "Starts a new project");
        c.After();
        for (int waited = 0; waited < c.Wait; waited += 50)
            Display.AdvanceTime(std::min(50, c.Wait - waited));
        Display.ProcessMessages();
        EXPECT_EQ(showing(), c.Shown);
        if (c.Shown) {
            THintWindow *w = stdctrls::ApplicationHintWindow();
            EXPECT_EQ(w->Caption(), "New project");
            TRect r;
            GetWindowRect(w->Handle(), r);
            EXPECT_GT(r.Top, onNew.y);
            EXPECT_LT(r.Top, onNew.y + 40);
        }
    }
    EnableWindow(Form->Handle(), true);
}

// --- images -----------------------------------------------------------------------------------------

TEST(ImageListAlpha, BlendsOverWhatIsBelowAndSkipsClearPixels) {
    TImageList images(nullptr);
    images.SetWidth(3);
    images.SetHeight(1);
    TSurface picture(3, 1);
    picture.Pixels()[0] = 0xFFFF0000u;              // opaque red
    picture.Pixels()[1] = 0x800000FFu;              // half blue
    picture.Pixels()[2] = 0x0000FF00u;              // clear
    EXPECT_EQ(images.AddAlpha(TSurface(4, 1)), -1); // not the list's size
    ASSERT_EQ(images.AddAlpha(picture), 0);
    TBitmap target(3, 1);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(Bounds(0, 0, 3, 1));
    images.Draw(target.Canvas(), 0, 0, 0);
    EXPECT_EQ(ColorToRGB(target.Canvas()->Pixels(0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(ColorToRGB(target.Canvas()->Pixels(1, 0)), RGB(127, 127, 255));
    EXPECT_EQ(ColorToRGB(target.Canvas()->Pixels(2, 0)), RGB(255, 255, 255));
}

TEST_F(CommonControlsTest, ImagesComeFromTheImageLists) {
    auto *images = new TImageList(nullptr);
    for (TColor c : {clRed, clBlue, clLime}) {
        TBitmap b(16, 16);
        b.Canvas()->Brush()->SetColor(c);
        b.Canvas()->FillRect(Bounds(0, 0, 16, 16));
        images->Add(&b, nullptr);
    }
    Form->SiteTree->SetImages(images);
    TTreeNode *net = Form->SiteTree->Items()->GetFirstNode();
    net->SetImageIndex(0);
    net->SetSelectedIndex(1);
    Form->Tools->SetImages(images);
    Form->NewButton->SetImageIndex(2);
    Form->MainMenu->SetImages(images);
    Form->FileMenu->Items(0)->SetImageIndex(1);
    Form->Pages->SetImages(images);
    Form->AdvancedSheet->SetImageIndex(2);
    Display.ProcessMessages();
    auto colourAt = [&](HWND Wnd, TPoint Screen) { return SnapshotPixel(Display.Snapshot(Wnd), Wnd, Screen); };
    // The image sits before the label: red while not selected, blue once selected.
    auto imageCentre = [&] {
        TRect label = net->DisplayRect(true);
        return Form->SiteTree->ClientToScreen({label.Left - 2 - 8, (label.Top + label.Bottom) / 2});
    };
    EXPECT_EQ(colourAt(Form->Handle(), imageCentre()), ColorToRGB(clRed));
    Form->SiteTree->SetSelected(net);
    Display.ProcessMessages();
    EXPECT_EQ(colourAt(Form->Handle(), imageCentre()), ColorToRGB(clBlue));
    // The tool button shows its image; the menu item its image in the check column.
    TPoint button = Form->NewButton->ClientToScreen({Form->NewButton->Width() / 2, 10});
    EXPECT_EQ(colourAt(Form->Handle(), button), ColorToRGB(clLime));
    // A tab shows its page's image before the caption, and the tab grew to hold it.
    TRect tab = Form->Pages->TabRect(1);
    EXPECT_EQ(colourAt(Form->Handle(), Form->Pages->ClientToScreen({tab.Left + 6 + 8, (tab.Top + tab.Bottom) / 2})),
              ColorToRGB(clLime));
    EXPECT_GT(tab.Width(), images->Width() + 20);
    Click(Center(stdctrls::MenuBarItemRect(Form, 0)));
    TRect item = stdctrls::MenuItemRect(0);
    EXPECT_EQ(colourAt(stdctrls::MenuWindow(), {item.Left + 11, (item.Top + item.Bottom) / 2}), ColorToRGB(clBlue));
    stdctrls::CloseMenus();
    // An image list freed first is forgotten by everyone who showed it.
    delete images;
    EXPECT_EQ(Form->SiteTree->Images(), nullptr);
    EXPECT_EQ(Form->Tools->Images(), nullptr);
    EXPECT_EQ(Form->MainMenu->Images(), nullptr);
    EXPECT_EQ(Form->Pages->Images(), nullptr);
    Form->Repaint();
    Display.ProcessMessages();
}

} // namespace
