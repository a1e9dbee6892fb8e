// The shell tree: the folders of our namespace from the desktop down, filled as the user expands
// them. It can drive a shell list: selecting a folder shows it in the list, and the list's own
// navigation moves the selection along, expanding the way to it.
#pragma once

#include "controls/shell/shell_id_list.h"
#include "controls/sx_tree_view.h"

#include <memory>
#include <vector>

class TSxCustomShellList;

class TSxShellTree : public TSxTreeView {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TSxShellTree(TComponent *AOwner);
    ~TSxShellTree() override;

    // Rebuilds the tree: the desktop as the one root, its folders below it, unfilled.
    void FillTree();
    bool ShowHidden() const { return FShowHidden; }
    void SetShowHidden(bool Value);
    // The folder of the selected node (the desktop when none).
    TItemIdList SelectedFolder() const;
    // Selects the node of a folder, filling and expanding the way to it; false when the tree
    // has no such folder.
    bool SetSelectedFolder(const TItemIdList &Folder);
    // The absolute id list of a node (nullptr for a node of another kind).
    const TItemIdList *NodeIdList(TTreeNode *Node) const;
    // Whether a node's children were read.
    bool NodeFilled(TTreeNode *Node) const;

    TSxCustomShellList *ShellList() const { return FShellList; }
    void SetShellList(TSxCustomShellList *Value);

  protected:
    bool CanExpand(TTreeNode *Node) override;
    void Change(TTreeNode *Node) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void CreateWnd() override;

  private:
    struct TNodeData {
        TItemIdList IdList;
        bool Filled = false;
    };
    TNodeData *DataOf(TTreeNode *Node) const;
    TTreeNode *AddFolderNode(TTreeNode *Parent, const TItemIdList &IdList);
    void FillNode(TTreeNode *Node);
    std::vector<std::unique_ptr<TNodeData>> FData;
    bool FShowHidden = false;
    bool FSelecting = false;
    TSxCustomShellList *FShellList = nullptr;
};
