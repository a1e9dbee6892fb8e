#include "controls/shell/shell_tree.h"

#include "controls/shell/shell_combo.h"
#include "controls/shell/shell_file_ops.h"
#include "controls/shell/shell_icons.h"
#include "controls/shell/shell_list.h"
#include "controls/shell/shell_menu.h"
#include "controls/shell/shell_text.h"
#include "platform/core/scope_guard.h"
#include "platform/core/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"

#include <algorithm>

const TSxShellTreeOptions DefaultShellTreeOptions{stoAutoFill,     stoVirtualFolders, stoDefaultKeyHandling,
                                                  stoContextMenus, stoDynamicRefresh, stoOleDrag,
                                                  stoOleDrop,      stoShowHidden};
const TEnumInfo SxShellTreeOptionInfo("TSxShellTreeOption",
                                      {"stoAutoFill", "stoVirtualFolders", "stoDesignInteractive",
                                       "stoDefaultKeyHandling", "stoContextMenus", "stoDynamicRefresh",
                                       "stoIncludeNonFolders", "stoOleDrag", "stoOleDrop", "stoShowHidden"});

const TMetaClass TSxShellTree::StaticClass("TSxShellTree", &TSxTreeView::StaticClass, &TSxShellTree::Publish,
                                           &ComponentFactory<TSxShellTree>);

void TSxShellTree::Publish(TPropertyTable &Table) {
    TPublisher<TSxShellTree> p(Table);
    p.Object("BaseFolder", &TSxShellTree::BaseFolderLocator, &TSxShellTree::SetBaseFolder);
    p.Object("Images", &TSxShellTree::Images, &TSxShellTree::SetImages).Stored(false);
    p.Set("Options", SxShellTreeOptionInfo, &TSxShellTree::Options, &TSxShellTree::SetOptions)
        .Default(DefaultShellTreeOptions);
    p.Object("ShellList", &TSxShellTree::ShellList, &TSxShellTree::SetShellList);
    p.Boolean("ShowRoot", &TSxShellTree::ShowRoot, &TSxShellTree::SetShowRoot).Default(false);
    p.Event("OnAddItem", &TSxShellTree::OnAddItem);
    p.Event("OnDeleteItem", &TSxShellTree::OnDeleteItem);
    p.Event("OnInsertItem", &TSxShellTree::OnInsertItem);
    p.Event("OnFillStart", &TSxShellTree::OnFillStart);
    p.Event("OnFillComplete", &TSxShellTree::OnFillComplete);
    p.Event("OnPopupHint", &TSxShellTree::OnPopupHint);
}

TSxShellTree::TSxShellTree(TComponent *AOwner) : TSxTreeView(AOwner) {
    SetHideSelection(false);
    SetShowRoot(false);
    SetImages(GetSystemImageList(0));
    // Rows moving under an open rename box would leave it over another node: the refresh waits.
    FRefresh.OnRefresh = [this] {
        if (!FCaptionEditor.HoldUntilEnd([this] { RefreshChanged(); }))
            RefreshChanged();
    };
    FBaseFolder.OnChange = [this](TObject *) {
        if (ComponentState().Contains(csLoading))
            return;
        SetSelected(nullptr);
        if (FOptions.Contains(stoAutoFill))
            RebuildTree();
    };
    if (FOptions.Contains(stoAutoFill))
        RebuildTree();
    DeviceChangeHandler().AddHandler(this, [this](const TDeviceChange &Change) { DeviceChanged(Change); });
}

TSxShellTree::~TSxShellTree() {
    DeviceChangeHandler().RemoveHandler(this);
    if (FLinkedCombo)
        FLinkedCombo->SetShellTree(nullptr);
    if (FShellList)
        FShellList->SetLinkedTree(nullptr);
}

void TSxShellTree::CreateWnd() {
    TSxTreeView::CreateWnd();
    if (Items()->Count() == 0 && FOptions.Contains(stoAutoFill) && !ComponentState().Contains(csLoading))
        RebuildTree();
    else
        UpdateWatches();
}

void TSxShellTree::Scrolling() {
    FCaptionEditor.End(false);
    TSxTreeView::Scrolling();
}

void TSxShellTree::DestroyWnd() {
    // The worker posts to this window: it goes first.
    FRefresh.Stop();
    FThread.reset();
    FWatched.clear();
    TSxTreeView::DestroyWnd();
}

TSxShellTreeData *TSxShellTree::NodeData(TTreeNode *Node) const {
    if (!Node)
        return nullptr;
    const auto it = FData.find(Node);
    return it == FData.end() ? nullptr : it->second.get();
}

const TItemIdList *TSxShellTree::NodeIdList(TTreeNode *Node) const {
    const TSxShellTreeData *data = DataOf(Node);
    return data ? &data->FAbs : nullptr;
}

bool TSxShellTree::NodeFilled(TTreeNode *Node) const {
    const TSxShellTreeData *data = DataOf(Node);
    return data && data->FFilled;
}

TTreeNode *TSxShellTree::AddFolderNode(TTreeNode *Parent, const TItemIdList &IdList) {
    auto data = std::make_unique<TSxShellTreeData>(IdList);
    TTreeNode *node = Items()->AddChildObject(Parent, GetIdListDisplayName(&IdList), data.get());
    FData[node] = std::move(data);
    // A file has nothing below it; a folder is read when first opened, until then a glance at
    // its first entries decides its button.
    if (IdListIsFolder(&IdList))
        MarkExpandable(node);
    else
        FData[node]->FFilled = true;
    node->SetImageIndex(GetIdListIconIndex(&IdList, sifSmall));
    node->SetSelectedIndex(GetIdListIconIndex(&IdList, sifSmall | sifOpen));
    DoInsertItem(node);
    return node;
}

void TSxShellTree::MarkExpandable(TTreeNode *Node) {
    if (const TSxShellTreeData *data = DataOf(Node); data && !data->FFilled)
        Node->SetHasChildren(
            FolderMayHaveChildren(data->FAbs, ShowHidden(), FOptions.Contains(stoIncludeNonFolders)));
}

void TSxShellTree::DoInsertItem(TTreeNode *Node) {
    if (OnInsertItem)
        OnInsertItem(this, Node);
}

void TSxShellTree::DoFillStart() {
    if (OnFillStart)
        OnFillStart(this);
}

void TSxShellTree::DoFillComplete() {
    if (OnFillComplete)
        OnFillComplete(this);
}

void TSxShellTree::Delete(TTreeNode *Node) {
    TSxTreeView::Delete(Node);
    const auto it = FData.find(Node);
    if (it == FData.end())
        return;
    if (OnDeleteItem)
        OnDeleteItem(this, Node, it->second.get());
    Node->SetData(nullptr);
    FData.erase(it);
}

void TSxShellTree::RebuildTree() {
    Items()->BeginUpdate();
    Items()->Clear();
    TTreeNode *root = AddFolderNode(nullptr, FBaseFolder.IdList());
    // Opening the root reads it.
    root->SetExpanded(true);
    FillNode(root);
    Items()->EndUpdate();
    UpdateWatches();
}

void TSxShellTree::RefreshTree() {
    if (Items()->Count() == 0) {
        RebuildTree();
        return;
    }
    // Top down, so that a folder that went away is never read again.
    std::vector<TTreeNode *> pending{Items()->Item(0)};
    while (!pending.empty()) {
        TTreeNode *node = pending.back();
        pending.pop_back();
        RefreshNode(node);
        for (int i = 0; i < node->Count(); ++i)
            if (NodeFilled(node->Item(i)) && node->Item(i)->Count() > 0)
                pending.push_back(node->Item(i));
    }
    UpdateWatches();
}

void TSxShellTree::SetBaseFolder(TSxShellLocator *Value) {
    if (Value)
        FBaseFolder.Assign(*Value);
    else
        FBaseFolder.Assign(static_cast<const TPersistent *>(nullptr));
}

void TSxShellTree::SetOptions(TSxShellTreeOptions Value) {
    if (FOptions == Value)
        return;
    const TSxShellTreeOptions listing{stoVirtualFolders, stoIncludeNonFolders, stoShowHidden};
    const bool relist = (FOptions * listing) != (Value * listing);
    const bool watches = FOptions.Contains(stoDynamicRefresh) != Value.Contains(stoDynamicRefresh);
    const bool fill = !FOptions.Contains(stoAutoFill) && Value.Contains(stoAutoFill) && Items()->Count() == 0;
    FOptions = Value;
    if (ComponentState().Contains(csLoading))
        return;
    if (relist && Items()->Count() > 0) {
        const TItemIdList selected = SelectedFolder();
        RebuildTree();
        SetSelectedFolder(selected);
    } else if (fill) {
        RebuildTree();
    } else if (watches) {
        if (Value.Contains(stoDynamicRefresh))
            UpdateWatches();
        else if (FThread) {
            FThread->RemoveAllWatches();
            FWatched.clear();
        }
    }
}

void TSxShellTree::SetShowHidden(bool Value) {
    TSxShellTreeOptions options = FOptions;
    if (Value)
        options.Include(stoShowHidden);
    else
        options.Exclude(stoShowHidden);
    SetOptions(options);
}

namespace {
// How a folder orders its children: by name, except that the desktop keeps its roots in their own
// order.
int CompareInFolder(const TItemIdList &Folder, const TItemIdList &A, const TItemIdList &B) {
    if (IdListCount(&Folder) == 0)
        return 0;
    return AnsiCompareText(GetIdListDisplayName(&A), GetIdListDisplayName(&B));
}
} // namespace

// The folders of a node's folder as they are now, in the folder's order.
std::vector<TItemIdList> TSxShellTree::ChildFolders(const TItemIdList &Folder) const {
    std::vector<TItemIdList> folders;
    for (TItemIdList &child : ListFolder(Folder, FOptions.Contains(stoShowHidden))) {
        if (!FOptions.Contains(stoIncludeNonFolders) && !IdListIsFolder(&child))
            continue;
        if (!FOptions.Contains(stoVirtualFolders) && !IdListInFileSystem(&child))
            continue;
        bool allow = true;
        if (OnAddItem) {
            TSxIdListArray view(&child);
            OnAddItem(const_cast<TSxShellTree *>(this), Folder, *view.GetItem(view.Count() - 1), allow);
        }
        if (allow)
            folders.push_back(std::move(child));
    }
    std::stable_sort(folders.begin(), folders.end(), [&](const TItemIdList &A, const TItemIdList &B) {
        return CompareInFolder(Folder, A, B) < 0;
    });
    return folders;
}

void TSxShellTree::SortChildren(TTreeNode *Node) {
    std::vector<TTreeNode *> children, shell;
    for (TTreeNode *child = Node ? Node->GetFirstChild() : Items()->GetFirstNode(); child;
         child = child->GetNextSibling()) {
        children.push_back(child);
        if (NodeIdList(child))
            shell.push_back(child);
    }
    // The top level sits in the desktop; a node's children in its folder.
    const TItemIdList *folder = Node ? NodeIdList(Node) : nullptr;
    const TItemIdList desktop;
    std::stable_sort(shell.begin(), shell.end(), [&](TTreeNode *A, TTreeNode *B) {
        return CompareInFolder(folder ? *folder : desktop, *NodeIdList(A), *NodeIdList(B)) < 0;
    });
    Items()->BeginUpdate();
    auto next = shell.begin();
    for (TTreeNode *child : children)
        (NodeIdList(child) ? *next++ : child)->MoveTo(Node, naAddChild);
    Items()->EndUpdate();
}

int TSxShellTree::NodeAllowedEffects(TTreeNode *Node) const {
    const int all = ShellEffectCopy | ShellEffectMove | ShellEffectLink;
    const TItemIdList *list = NodeIdList(Node);
    if (!list)
        return all;
    // The root stands for the desktop's own folder.
    AnsiString path = IdListToPath(list);
    if (path.empty())
        return all;
    return ItemAllowedEffects(path);
}

// The folders of a node, each with a button until it proves empty.
void TSxShellTree::FillNode(TTreeNode *Node) {
    TSxShellTreeData *data = DataOf(Node);
    if (!data || data->FFilled)
        return;
    data->FFilled = true;
    DoFillStart();
    const std::vector<TItemIdList> folders = ChildFolders(data->FAbs);
    Items()->BeginUpdate();
    for (const TItemIdList &list : folders)
        AddFolderNode(Node, list);
    Items()->EndUpdate();
    SortChildren(Node);
    Node->SetHasChildren(!folders.empty());
    DoFillComplete();
}

void TSxShellTree::DeviceChanged(const TDeviceChange &Change) {
    if (Change.Event != DBT_DEVICEARRIVAL && Change.Event != DBT_DEVICEREMOVECOMPLETE)
        return;
    const std::optional<TItemIdList> drives = GetSpecialFolderLocation(sfDrives);
    TTreeNode *root = Items()->Count() ? Items()->Item(0) : nullptr;
    TTreeNode *computer = nullptr;
    for (int i = 0; root && drives && i < root->Count() && !computer; ++i)
        if (const TItemIdList *list = NodeIdList(root->Item(i)); list && CompareIdLists(list, &*drives) == 0)
            computer = root->Item(i);
    if (!computer || !NodeFilled(computer))
        return;
    RefreshNode(computer);
}

// The node's children brought up to date: folders that went away leave, new ones join in their
// place, and the others stay as they were (expanded, selected, filled).
void TSxShellTree::RefreshNode(TTreeNode *Node) {
    if (!Node)
        return;
    if (!NodeFilled(Node)) {
        MarkExpandable(Node);
        return;
    }
    DoFillStart();
    const std::vector<TItemIdList> now = ChildFolders(DataOf(Node)->FAbs);
    Items()->BeginUpdate();
    for (int i = Node->Count() - 1; i >= 0; --i) {
        TTreeNode *child = Node->Item(i);
        const TItemIdList *list = NodeIdList(child);
        if (list && std::find(now.begin(), now.end(), *list) != now.end()) {
            MarkExpandable(child); // a folder not read yet may have gained or lost its last folder
            continue;
        }
        // A selected folder that went away leaves the node selected.
        if (Selected() && (Selected() == child || Selected()->HasAsParent(child)))
            SetSelected(Node);
        child->Delete();
    }
    // The nodes that stayed are kept as they are; new folders join and take their places.
    bool added = false;
    for (const TItemIdList &list : now) {
        bool have = false;
        for (TTreeNode *child = Node->GetFirstChild(); child && !have; child = child->GetNextSibling())
            have = NodeIdList(child) && *NodeIdList(child) == list;
        if (!have) {
            AddFolderNode(Node, list);
            added = true;
        }
    }
    if (added)
        SortChildren(Node);
    Node->SetHasChildren(!now.empty());
    Items()->EndUpdate();
    DoFillComplete();
}

TTreeNode *TSxShellTree::FindFolderNode(const AnsiString &Path) const {
    for (TTreeNode *node = Items()->GetFirstNode(); node; node = node->GetNext())
        if (const TItemIdList *list = NodeIdList(node); list && IdListToPath(list) == Path)
            return node;
    return nullptr;
}

void TSxShellTree::RefreshFolder(const AnsiString &Path) {
    // One folder may stand behind two nodes: the desktop without a folder of its own is the home
    // folder, as "Home" is.
    std::vector<TTreeNode *> nodes;
    for (TTreeNode *node = Items()->GetFirstNode(); node; node = node->GetNext())
        if (const TItemIdList *list = NodeIdList(node); list && IdListToPath(list) == Path)
            nodes.push_back(node);
    for (TTreeNode *node : nodes)
        RefreshNode(node);
}

void TSxShellTree::DragHover(TPoint Pos) {
    TTreeNode *node = GetNodeAt(Pos.x, Pos.y);
    if (node == FHoverNode)
        return;
    FHoverNode = node;
    if (!FHoverTimer) {
        FHoverTimer = std::make_unique<TTimer>(nullptr);
        FHoverTimer->SetInterval(HoverTime);
        FHoverTimer->SetOnTimer([this](TObject *) {
            FHoverTimer->SetEnabled(false);
            // Still dragging, still over that node.
            TShellDrag *drag = TShellDrag::Current();
            TPoint cursor{};
            if (!drag || !drag->Dragging() || !FHoverNode || !GetCursorPos(cursor) ||
                GetNodeAt(ScreenToClient(cursor).x, ScreenToClient(cursor).y) != FHoverNode)
                return;
            FHoverNode->Expand(false);
        });
    }
    FHoverTimer->SetEnabled(false);
    if (node && !node->Expanded() && node->HasChildren())
        FHoverTimer->SetEnabled(true);
}

AnsiString TSxShellTree::DropFolderAt(TPoint Pos) const {
    const TItemIdList *list = FOptions.Contains(stoOleDrop) ? NodeIdList(GetNodeAt(Pos.x, Pos.y)) : nullptr;
    return list && IdListIsFolder(list) ? IdListToPath(list) : AnsiString();
}

bool TSxShellTree::Forbidden(const AnsiString &Verb) const {
    return ReadOnly() && (Verb == "rename" || Verb == "delete" || Verb == "newfolder");
}

bool TSxShellTree::CanEdit(TTreeNode *Node) {
    if (!NodeIdList(Node))
        return TSxTreeView::CanEdit(Node);
    if (TSxTreeView::CanEdit(Node) && !ComponentState().Contains(csDesigning))
        InvokeVerbOnNode(Node, "rename");
    return false;
}

bool TSxShellTree::InvokeVerbOnNode(TTreeNode *Node, const AnsiString &Verb) {
    const TItemIdList *list = NodeIdList(Node);
    if (!list)
        return false;
    const AnsiString verb = LowerCase(Verb), path = IdListToPath(list);
    // Roots, volumes and the desktop stay where they are.
    const std::vector<TShellItem> items = IdListItems(*list);
    const bool fileItem =
        !items.empty() && (items.back().Kind == sikFolder || items.back().Kind == sikFile) && !path.empty();
    if (Forbidden(verb))
        return true; // known, and refused
    auto warn = [](const AnsiString &Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); };
    auto ask = [](const AnsiString &Text) {
        return MessageDlg(Text, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
    };
    TControlGuard alive(this);
    if (verb == "open") {
        SetSelected(Node);
        Node->Expand(false);
    } else if (verb == "cut" || verb == "copy") {
        if (fileItem) {
            TSxIdListArray view(list);
            const TItemIdList parent = *view.GetAncestor(1);
            const TItemIdList child = *view.GetItem(view.Count() - 1);
            PutItemsOnClipboard(parent, {child}, {path}, verb == "cut");
        }
    } else if (verb == "paste") {
        if (!path.empty() && IdListIsFolder(list) && PasteClipboardInto(path, warn) > 0 && alive)
            RefreshNode(Node);
    } else if (verb == "delete") {
        if (fileItem && DeleteItems({path}, false, ask, warn) && alive)
            RefreshNode(Node->Parent());
    } else if (verb == "rename") {
        if (fileItem) {
            Node->MakeVisible();
            const TRect r = Node->DisplayRect(true);
            const AnsiString parent = path.substr(0, path.rfind('/'));
            const bool selected = Node == Selected();
            // A deep node's label may start near or past the right edge: the box moves left to
            // stay in sight, over the lines of the levels above.
            const int width = std::min(std::max(120, r.Width() + 20), ClientWidth());
            const int left = std::max(0, std::min(r.Left, ClientWidth() - width));
            FCaptionEditor.Start(Bounds(left, r.Top, width, r.Height()), items.back().Name,
                                 [this, path, parent, selected, warn](const AnsiString &Text) {
                                     // The handler sees the trimmed name and may change it; the
                                     // node is looked up again, as a refresh may have replaced it.
                                     AnsiString name = Trim(Text);
                                     if (OnEdited)
                                         OnEdited(this, FindFolderNode(path), name);
                                     if (const AnsiString fault = RenameEntry(path, name); !fault.empty()) {
                                         warn(fault);
                                         return;
                                     }
                                     RefreshFolder(parent.empty() ? AnsiString("/") : parent);
                                     if (selected)
                                         if (const auto renamed = PathToIdList(parent + "/" + name))
                                             SetSelectedFolder(*renamed);
                                 });
        }
    } else if (verb == "newfolder") {
        if (!path.empty() && IdListIsFolder(list) && CreateNewFolder(path, warn).Created && alive) {
            RefreshNode(Node);
            Node->Expand(false);
        }
    } else if (verb == "refresh") {
        RefreshTree();
    } else {
        return false;
    }
    return true;
}

void TSxShellTree::DoNodeContextMenu(TTreeNode *Node, TPoint &Pos, TPopupMenu *&Menu) {
    // A right press on a folder may start a drag: its menu waits for the release.
    if (FRightPress && FDrag.Armed()) {
        Menu = nullptr;
        return;
    }
    TSxTreeView::DoNodeContextMenu(Node, Pos, Menu);
    const TItemIdList *list = NodeIdList(Node);
    if (!list || ComponentState().Contains(csDesigning) || !FOptions.Contains(stoContextMenus))
        return;
    stdctrls::CloseMenus();
    if (!FMenu)
        FMenu = std::make_unique<TPopupMenu>(nullptr);
    FMenu->Items()->Clear();
    const AnsiString path = IdListToPath(list);
    const std::vector<TShellItem> items = IdListItems(*list);
    const bool fileItem =
        !items.empty() && (items.back().Kind == sikFolder || items.back().Kind == sikFile) && !path.empty();
    const bool folder = IdListIsFolder(list) && !path.empty();
    FMenu->OnHighlight = [this](TMenuItem *Item) {
        if (OnPopupHint)
            OnPopupHint(this, Item ? Item->Hint() : AnsiString());
    };
    auto add = [this, Node](const char *Caption, const char *Verb, const char *Keys, bool Enabled) {
        const AnsiString verb = Verb;
        return AddShellMenuItem(FMenu.get(), Caption, ShellVerbHelp(Verb), Keys, Enabled, [this, Node, verb] {
            // The node may be gone by the time the choice is made.
            for (TTreeNode *n = Items()->GetFirstNode(); n; n = n->GetNext())
                if (n == Node) {
                    InvokeVerbOnNode(Node, verb);
                    return;
                }
        });
    };
    auto line = [this] { AddShellMenuLine(FMenu.get()); };
    add("&Open", "open", "", true)->SetDefault(true);
    line();
    add("Cu&t", "cut", "Ctrl+X", fileItem);
    add("&Copy", "copy", "Ctrl+C", fileItem);
    add("&Paste", "paste", "Ctrl+V", folder && !ClipboardItems().Paths.empty());
    line();
    add("&Delete", "delete", "Del", fileItem && !Forbidden("delete"));
    add("Rena&me", "rename", "F2", fileItem && !Forbidden("rename"));
    add("New &Folder", "newfolder", "", folder && !Forbidden("newfolder"));
    Menu = FMenu.get();
}

void TSxShellTree::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (FDrag.Dragging() && Key == VK_ESCAPE) {
        Key = 0;
        FDrag.Cancel();
        return;
    }
    const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
    const char *verb = nullptr;
    const bool keys = FOptions.Contains(stoDefaultKeyHandling) && !ComponentState().Contains(csDesigning);
    if (keys && ctrl && !shift)
        verb = Key == 'C' ? "copy" : Key == 'X' ? "cut" : Key == 'V' ? "paste" : nullptr;
    else if (keys && !ctrl && !shift)
        verb = Key == VK_DELETE ? "delete" : Key == VK_F5 ? "refresh" : Key == VK_F2 ? "rename" : nullptr;
    if (verb && Selected()) {
        Key = 0;
        // F2 asks as a click on the label does (ReadOnly, OnEditing).
        if (AnsiString(verb) == "rename")
            Selected()->EditText();
        else
            InvokeVerbOnNode(Selected(), verb);
        return;
    }
    FKeyMove = true;
    TScopeExit moved([this] { FKeyMove = false; });
    TSxTreeView::KeyDown(Key, Shift);
}

bool TSxShellTree::CanExpand(TTreeNode *Node) {
    // A folder read before but not watched while it was closed may have changed.
    if (NodeFilled(Node))
        RefreshNode(Node);
    FillNode(Node);
    return TSxTreeView::CanExpand(Node) && Node->Count() > 0;
}

TItemIdList TSxShellTree::SelectedFolder() const {
    const TItemIdList *list = NodeIdList(Selected());
    return list ? *list : TItemIdList{};
}

TTreeNode *TSxShellTree::FirstShellRoot() const {
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Item(i)->Level() == 0 && NodeIdList(Items()->Item(i)))
            return Items()->Item(i);
    return nullptr;
}

TTreeNode *TSxShellTree::FindChildNode(TTreeNode *Parent, const TItemIdList &RelIdList) const {
    if (!Parent)
        return FirstShellRoot();
    for (int i = 0; i < Parent->Count(); ++i)
        if (const TItemIdList *list = NodeIdList(Parent->Item(i)); list && IdListCount(list) > 0) {
            TSxIdListArray view(list);
            if (CompareIdLists(view.GetItem(view.Count() - 1), &RelIdList) == 0)
                return Parent->Item(i);
        }
    return nullptr;
}

bool TSxShellTree::SetSelectedFolder(const TItemIdList &Folder) {
    TTreeNode *node = FirstShellRoot();
    if (!node)
        return false;
    TSxIdListArray chain(&Folder);
    const int depth = chain.Count(), base = IdListCount(&FBaseFolder.IdList());
    if (depth < base || CompareIdLists(chain.GetAncestor(depth - base), &FBaseFolder.IdList()) != 0)
        return false;
    for (int level = base + 1; level <= depth && node; ++level) {
        FillNode(node);
        const TItemIdList item = *chain.GetItem(level - 1);
        TTreeNode *next = FindChildNode(node, item);
        // A folder made since the node was read joins it now.
        if (!next) {
            RefreshNode(node);
            next = FindChildNode(node, item);
        }
        if (!next) {
            MessageBeep(0);
            return false;
        }
        // A list that hides its folders leaves them to the tree, which opens the last level too.
        if (level < depth || (FShellList && FShellList->Options().Contains(sloHideFoldersWhenLinkedToTree)))
            next->Expand(false);
        node = next;
    }
    node->MakeVisible();
    const bool wasSelecting = FSelecting;
    FSelecting = true;
    SetSelected(node);
    FSelecting = wasSelecting;
    return true;
}

bool TSxShellTree::CreateFolderHere() {
    TTreeNode *node = Selected();
    const TItemIdList *list = NodeIdList(node);
    const AnsiString path = list ? IdListToPath(list) : AnsiString();
    if (path.empty() || !IdListIsFolder(list) || Forbidden("newfolder"))
        return false;
    TControlGuard alive(this);
    // The watch would report our own folder; the refresh below shows it already.
    FRefresh.SkipNextChange();
    const TNewFolderResult made =
        CreateNewFolder(path, [](const AnsiString &Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); });
    if (!made.Created || !alive)
        return made.Created;
    RefreshNode(node);
    node->Expand(false);
    for (int i = 0; i < node->Count(); ++i)
        if (node->Item(i)->Text() == made.Name) {
            SetSelected(node->Item(i));
            InvokeVerbOnNode(node->Item(i), "rename");
            break;
        }
    return true;
}

AnsiString TSxShellTree::SelectedPathName() const {
    const TItemIdList *list = NodeIdList(Selected());
    return list ? IdListToPath(list) : AnsiString();
}

void TSxShellTree::SelectAncestor(int Levels) {
    TTreeNode *node = Selected();
    if (!node)
        return;
    for (; Levels > 0 && node->Parent(); --Levels)
        node = node->Parent();
    FImmediate = true;
    SetSelected(node);
    FImmediate = false;
}

bool TSxShellTree::SelectionPending() const { return FSelectTimer && FSelectTimer->Enabled(); }

void TSxShellTree::FlushDelayedSelection(bool WithLinked) {
    if (WithLinked && FShellList)
        FShellList->FlushPendingUpdates(false);
    if (SelectionPending()) {
        FSelectTimer->SetEnabled(false);
        ApplySelection(Selected());
    }
}

void TSxShellTree::Change(TTreeNode *Node) {
    TSxTreeView::Change(Node);
    if (!NodeIdList(Node))
        return;
    // Walking through the folders by keys would refill the list at every step.
    if (FKeyMove && FShellList && !FImmediate) {
        if (!FSelectTimer) {
            FSelectTimer = std::make_unique<TTimer>(nullptr);
            FSelectTimer->SetInterval(SelectionDelay);
            FSelectTimer->OnTimer = [this](TObject *) {
                FSelectTimer->SetEnabled(false);
                ApplySelection(Selected());
            };
        }
        FSelectTimer->SetEnabled(false);
        FSelectTimer->SetEnabled(true);
        return;
    }
    if (FSelectTimer)
        FSelectTimer->SetEnabled(false);
    ApplySelection(Node);
}

void TSxShellTree::ApplySelection(TTreeNode *Node) {
    if (FShellList)
        FShellList->SyncToTreeNode(Node);
    if (FLinkedCombo)
        FLinkedCombo->FollowTreeNode(Node);
}

void TSxShellTree::SetShellList(TSxCustomShellList *Value) {
    if (FShellList == Value)
        return;
    if (FShellList) {
        FShellList->SetLinkedTree(nullptr);
        FShellList->RemoveFreeNotification(this);
    }
    FShellList = Value;
    if (Value) {
        Value->FreeNotification(this);
        Value->SetLinkedTree(this);
        SetSelectedFolder(Value->Folder().IdList());
    }
}

void TSxShellTree::Notification(TComponent *AComponent, TOperation Operation) {
    TSxTreeView::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FShellList)
        FShellList = nullptr;
}

// --- watching ------------------------------------------------------------------------------------

// Every expanded folder of the file system is watched, from the top down while watches last.
void TSxShellTree::UpdateWatches() {
    if (!HandleAllocated() || ComponentState().Contains(csDesigning) || !FOptions.Contains(stoDynamicRefresh))
        return;
    if (!FThread)
        FThread = std::make_unique<TChangeHandlerThread>(Handle(), WM_SHELLCHANGE);
    FThread->RemoveAllWatches();
    FWatched.clear();
    for (TTreeNode *node = Items()->GetFirstNode(); node; node = node->GetNext()) {
        bool shown = node->Expanded() && NodeFilled(node);
        for (TTreeNode *up = node->Parent(); shown && up; up = up->Parent())
            shown = up->Expanded();
        if (!shown)
            continue;
        const AnsiString path = IdListToPath(NodeIdList(node));
        int slot = -1;
        if (!path.empty() && FThread->AddWatch(path, FILE_NOTIFY_CHANGE_DIR_NAME, false, &slot))
            FWatched[slot] = path;
        if (int(FWatched.size()) == TChangeHandlerThread::MaxWatches)
            break;
    }
}

void TSxShellTree::RefreshChanged() {
    const std::set<AnsiString> changed = std::move(FChanged);
    FChanged.clear();
    FHoverNode = nullptr; // it may go with the refresh
    for (const AnsiString &path : changed)
        RefreshFolder(path);
    UpdateWatches();
}

void TSxShellTree::Expand(TTreeNode *Node) {
    TSxTreeView::Expand(Node);
    UpdateWatches();
}

void TSxShellTree::Collapse(TTreeNode *Node) {
    TSxTreeView::Collapse(Node);
    UpdateWatches();
}

void TSxShellTree::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_SHELLCHANGE:
        if (auto it = FWatched.find(int(Message.WParam)); it != FWatched.end()) {
            FChanged.insert(it->second);
            // The drop refreshes when it ends.
            if (!FDrag.Dragging())
                FRefresh.Changed(Focused());
        }
        return;
    case WM_DESTROY:
        FRefresh.Stop();
        FThread.reset();
        FWatched.clear();
        break;
    default:
        break;
    }
    TSxTreeView::WndProc(Message);
}

// --- dragging a folder ----------------------------------------------------------------------------

void TSxShellTree::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The other button during a drag ends it without a drop.
    if (FDrag.Dragging()) {
        FDrag.Cancel();
        return;
    }
    FDrag.Cancel();
    // Only folders of the file system move; roots and volumes stay.
    if ((Button == mbLeft || Button == mbRight) && !ComponentState().Contains(csDesigning) &&
        FOptions.Contains(stoOleDrag))
        if (const TItemIdList *list = NodeIdList(GetNodeAt(X, Y))) {
            const std::vector<TShellItem> items = IdListItems(*list);
            FDragPath = IdListToPath(list);
            if (!items.empty() && (items.back().Kind == sikFolder || items.back().Kind == sikFile) &&
                !FDragPath.empty())
                FDrag.Arm({X, Y}, Button, NodeAllowedEffects(GetNodeAt(X, Y)));
        }
    TControlGuard alive(this);
    FRightPress = Button == mbRight;
    TSxTreeView::MouseDown(Button, Shift, X, Y);
    if (alive)
        FRightPress = false;
}

void TSxShellTree::MouseMove(TShiftState Shift, int X, int Y) {
    TSxTreeView::MouseMove(Shift, X, Y);
    FDrag.Move({X, Y}, Shift, [this] { return std::vector<AnsiString>{FDragPath}; });
}

void TSxShellTree::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlGuard alive(this);
    const bool drop = FDrag.Dragging() && Button == FDrag.Button();
    // A right press that never became a drag opens the menu it held back.
    const bool menu = FDrag.Armed() && Button == mbRight && FDrag.Button() == mbRight;
    TSxTreeView::MouseUp(Button, Shift, X, Y);
    if (!alive)
        return;
    if (drop) {
        FDrag.Drop({X, Y}, Shift, [](const AnsiString &Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); });
    } else {
        FDrag.Cancel();
        if (menu)
            ClickNodeContextMenu({X, Y});
    }
}
