#include "controls/shell/shell_tree.h"

#include "controls/shell/shell_list.h"
#include "platform/core/sysutils.h"

#include <algorithm>

const TMetaClass TSxShellTree::StaticClass("TSxShellTree", &TSxTreeView::StaticClass, nullptr,
                                           &ComponentFactory<TSxShellTree>);

TSxShellTree::TSxShellTree(TComponent *AOwner) : TSxTreeView(AOwner) {
    SetHideSelection(false);
    SetReadOnly(true);
    FillTree();
}

TSxShellTree::~TSxShellTree() {
    if (FShellList)
        FShellList->SetLinkedTree(nullptr);
}

void TSxShellTree::CreateWnd() {
    TSxTreeView::CreateWnd();
    if (Items()->Count() == 0)
        FillTree();
}

TSxShellTree::TNodeData *TSxShellTree::DataOf(TTreeNode *Node) const {
    return Node ? static_cast<TNodeData *>(Node->Data()) : nullptr;
}

const TItemIdList *TSxShellTree::NodeIdList(TTreeNode *Node) const {
    const TNodeData *data = DataOf(Node);
    return data ? &data->IdList : nullptr;
}

bool TSxShellTree::NodeFilled(TTreeNode *Node) const {
    const TNodeData *data = DataOf(Node);
    return data && data->Filled;
}

TTreeNode *TSxShellTree::AddFolderNode(TTreeNode *Parent, const TItemIdList &IdList) {
    FData.push_back(std::make_unique<TNodeData>(TNodeData{IdList, false}));
    TTreeNode *node = Items()->AddChildObject(Parent, GetIdListDisplayName(&IdList), FData.back().get());
    // Whether there are sub-folders is found out when the node is first opened.
    node->SetHasChildren(true);
    return node;
}

void TSxShellTree::FillTree() {
    Items()->BeginUpdate();
    Items()->Clear();
    FData.clear();
    TTreeNode *desktop = AddFolderNode(nullptr, TItemIdList{});
    FillNode(desktop);
    desktop->SetExpanded(true);
    Items()->EndUpdate();
}

void TSxShellTree::SetShowHidden(bool Value) {
    if (FShowHidden == Value)
        return;
    const TItemIdList selected = SelectedFolder();
    FShowHidden = Value;
    FillTree();
    SetSelectedFolder(selected);
}

// The folders of a node, by name, each with a button until it proves empty.
void TSxShellTree::FillNode(TTreeNode *Node) {
    TNodeData *data = DataOf(Node);
    if (!data || data->Filled)
        return;
    data->Filled = true;
    std::vector<std::pair<AnsiString, TItemIdList>> folders;
    for (TItemIdList &child : ListFolder(data->IdList, FShowHidden))
        if (IdListIsFolder(&child))
            folders.emplace_back(GetIdListDisplayName(&child), std::move(child));
    // The desktop keeps its roots in their own order; folders go by name.
    if (IdListCount(&data->IdList) > 0)
        std::stable_sort(folders.begin(), folders.end(),
                         [](const auto &A, const auto &B) { return AnsiCompareText(A.first, B.first) < 0; });
    Items()->BeginUpdate();
    for (const auto &[name, list] : folders)
        AddFolderNode(Node, list);
    Items()->EndUpdate();
    Node->SetHasChildren(!folders.empty());
}

bool TSxShellTree::CanExpand(TTreeNode *Node) {
    FillNode(Node);
    return TSxTreeView::CanExpand(Node) && Node->Count() > 0;
}

TItemIdList TSxShellTree::SelectedFolder() const {
    const TItemIdList *list = NodeIdList(Selected());
    return list ? *list : TItemIdList{};
}

bool TSxShellTree::SetSelectedFolder(const TItemIdList &Folder) {
    TTreeNode *node = Items()->Count() ? Items()->Item(0) : nullptr;
    if (!node)
        return false;
    TSxIdListArray chain(&Folder);
    const int depth = chain.Count();
    for (int level = 1; level <= depth && node; ++level) {
        FillNode(node);
        const TItemIdList target = *chain.GetAncestor(depth - level);
        TTreeNode *next = nullptr;
        for (int i = 0; i < node->Count() && !next; ++i)
            if (const TItemIdList *list = NodeIdList(node->Item(i)); list && CompareIdLists(list, &target) == 0)
                next = node->Item(i);
        if (!next)
            return false;
        if (level < depth)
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

void TSxShellTree::Change(TTreeNode *Node) {
    TSxTreeView::Change(Node);
    if (FShellList)
        if (const TItemIdList *list = NodeIdList(Node))
            FShellList->Folder().SetIdList(*list);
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
