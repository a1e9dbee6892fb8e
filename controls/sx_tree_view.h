// The framed tree view: the framing block, a rectangle around the selected node while the tree has
// no focus (so the selection stays visible), AutoSelect (expanding or collapsing a node selects it;
// exclusive with AutoExpand) and a context menu that may be swapped or suppressed per node.
#pragma once

#include "controls/sx_auto_drag.h"
#include "controls/sx_framed.h"
#include "controls/sx_item_tip.h"
#include "platform/ui/stdctrls/tree_view.h"

#include <memory>

class TPen;
class TPopupMenu;
class TTimer;

using TSxTvOnNodeContextMenuEvent =
    std::function<void(TObject *Sender, TTreeNode *Node, TPoint &Pos, TPopupMenu *&Menu)>;

class TSxTreeView : public TSxFramed<TTreeView>, public TSxAutoDrag {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxTreeView(TComponent *AOwner);
    ~TSxTreeView() override;

    TPen *SelectionPen() const { return FSelectionPen.get(); }
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value);
    void SetAutoExpand(bool Value);
    bool AutoExpand() const { return TTreeView::AutoExpand(); }
    // The node a right click is being handled for while RightClickSelect, else the selection.
    TTreeNode *GetSelected() const;

    // The tip of a node the tree cuts off while it shows (ToolTips), else nullptr.
    const THintWindow *NodeTip() const { return FTip.Window(); }

    TSxTvOnNodeContextMenuEvent OnNodeContextMenu;

  protected:
    void Paint() override;
    void Expand(TTreeNode *Node) override;
    void Collapse(TTreeNode *Node) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Scrolling() override;
    // OnChange after ChangeDelay ms of rest when the delay is set.
    void Change(TTreeNode *Node) override;
    // The menu key and Shift+F10 open the selected node's menu.
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void WndProc(TMessage &Message) override;
    // Lets OnNodeContextMenu (and a derived tree) swap or suppress the menu of a node.
    virtual void DoNodeContextMenu(TTreeNode *Node, TPoint &Pos, TPopupMenu *&Menu);
    // Opens the menu of the node under a client point for a right click (the press here; a
    // derived tree that drags with the right button calls it on the release). False when the
    // tree was destroyed meanwhile.
    bool ClickNodeContextMenu(TPoint Pos);

  private:
    // Shows the node's menu (or the one OnNodeContextMenu gives) at a screen point.
    void ShowNodeContextMenu(TTreeNode *Node, TPoint Screen);
    void UpdateNodeTip(TPoint Pos);
    std::unique_ptr<TPen> FSelectionPen;
    TSxItemTip FTip;
    std::unique_ptr<TTimer> FChangeTimer;
    bool FAutoSelect = false;
    TTreeNode *FRightClicked = nullptr;
    bool FMenuShown = false;
};
