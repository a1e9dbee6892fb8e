// The shell combo: the folder-location box of the open/save window. It lists the desktop, the
// desktop's folders (Home, Documents, Computer and the desktop folder's own), the volumes of
// Computer and the chain of folders down to the selected one, each indented by its depth.
// Choosing an item selects that folder and moves a linked shell list or tree there.
#pragma once

#include "controls/shell/shell_locator.h"
#include "controls/sx_image_combo.h"

#include <memory>

class TSxCustomShellList;
class TSxShellTree;
class TTreeNode;
class TImageList;
class TCanvas;

enum TSxShellComboOption { scoAutofill, scoNonFilesystemAncestors };
using TSxShellComboOptions = TSet<TSxShellComboOption>;

// What an item of the combo stands for, in the item's data.
class TSxShellComboData : public TObject {
  public:
    TSxShellComboData(const TItemIdList *ParentList, const TItemIdList *RelativeList);
    // Null for the desktop item.
    const TItemIdList *ParentList() const { return FParent ? &*FParent : nullptr; }
    const TItemIdList *RelativeList() const { return FRelative ? &*FRelative : nullptr; }
    const TItemIdList &AbsoluteList() const { return FAbsolute; }

  private:
    std::optional<TItemIdList> FParent, FRelative;
    TItemIdList FAbsolute;
};

// The small picture of a folder item: 0 desktop, 1 folder, 2 open folder, 3 computer or volume,
// 4 home. The glyphs are plain drawings made once per combo.
int ShellComboImageIndex(const TItemIdList &AbsoluteList, bool Open);
std::unique_ptr<TImageList> MakeShellGlyphs();
// An image list of Count plain 16 x 16 glyphs that Draw paints side by side on a white ground
// (white becomes transparent).
std::unique_ptr<TImageList> MakePlainGlyphs(int Count, const std::function<void(TCanvas *Canvas)> &Draw);

class TSxCustomShellCombo : public TSxCustomImageComboBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TSxCustomShellCombo(TComponent *AOwner);
    ~TSxCustomShellCombo() override;

    // The folder shown as selected; changing it moves the linked control and refills.
    TSxShellLocator &SelectedFolder() { return FSelectedFolder; }
    TSxShellLocator *SelectedFolderLocator() { return &FSelectedFolder; }
    void SetSelectedFolder(TSxShellLocator *Value) {
        FSelectedFolder.Assign(static_cast<const TPersistent *>(Value));
    }
    TSxShellComboOptions Options() const { return FOptions; }
    void SetOptions(TSxShellComboOptions Value) { FOptions = Value; }
    bool AutoDropDownCount() const { return FAutoDropDownCount; }
    void SetAutoDropDownCount(bool Value) { FAutoDropDownCount = Value; }
    // At most one of the two is linked; linking the other while one is set is refused.
    TSxCustomShellList *ShellList() const { return FShellList; }
    void SetShellList(TSxCustomShellList *Value);
    TSxShellTree *ShellTree() const { return FShellTree; }
    void SetShellTree(TSxShellTree *Value);
    // With WithLinked, the linked tree's delayed selection and the linked list's pending refresh
    // run now.
    void FlushLinked(bool WithLinked);

    // Rebuilds the items around SelectedFolder.
    void FillCombo();
    // Selects the folder Levels above the selected item (the desktop at most).
    void UpLevels(int Levels);
    TSxShellComboData *ItemData(int Index) const;
    // The choice of the list takes effect (as the list's selection-end-with-OK does).
    void DoSelEndOk();
    // The linked tree selected a node: the combo shows its folder.
    virtual void FollowTreeNode(TTreeNode *Node);

  protected:
    // Whether a folder gets an item; the default takes every one.
    virtual bool DoAddItem(const TItemIdList *ParentList, int Level, const TItemIdList &RelativeList);
    virtual void FolderChanged();
    void CreateWnd() override;
    void DropDown() override;
    void Select() override;
    void GetItemData(TSxImageComboBoxItem *Item) override;
    void FireDeleteItem(TSxImageComboBoxItem *Item) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    bool FillLevel(const TItemIdList *ParentList, TSxIdListArray *Target, int Level);
    void AddPathItems(const TItemIdList &PathAbsolute, TSxIdListArray *Target, int Level);
    TSxImageComboBoxItem *AddFolderItem(const TItemIdList *ParentList, const TItemIdList &RelativeList, int Level,
                                        bool Open);

    TSxShellLocator FSelectedFolder;
    TSxShellComboOptions FOptions{scoAutofill, scoNonFilesystemAncestors};
    bool FAutoDropDownCount = true;
    TSxCustomShellList *FShellList = nullptr;
    TSxShellTree *FShellTree = nullptr;
    int FSuppress = 0;
    std::unique_ptr<TImageList> FGlyphs;
};

class TSxShellCombo : public TSxCustomShellCombo {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TSxCustomShellCombo::TSxCustomShellCombo;
};
extern const TEnumInfo SxShellComboOptionInfo;
