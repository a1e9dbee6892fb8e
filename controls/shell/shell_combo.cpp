#include "controls/shell/shell_combo.h"

#include "controls/shell/shell_list.h"
#include "controls/shell/shell_tree.h"
#include "platform/core/scope_guard.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>

namespace sxshell {
namespace {
enum { giDesktop, giFolder, giOpenFolder, giComputer, giHome, giCount };

} // namespace
} // namespace sxshell

using namespace sxshell;

std::unique_ptr<TImageList> MakePlainGlyphs(int Count, const std::function<void(TCanvas *Canvas)> &Draw) {
    auto list = std::make_unique<TImageList>(nullptr);
    TBitmap strip(16 * Count, 16);
    strip.Canvas()->Brush()->SetColor(clWhite);
    strip.Canvas()->FillRect(TRect{0, 0, 16 * Count, 16});
    Draw(strip.Canvas());
    list->AddMasked(&strip, clWhite);
    return list;
}

// Plain drawings, one per kind of place.
std::unique_ptr<TImageList> MakeShellGlyphs() {
    return MakePlainGlyphs(giCount, [](TCanvas *c) {
        c->Pen()->SetColor(TColor(0x404040));
        auto box = [c](int X, TColor Face, TRect R) {
            c->Brush()->SetColor(Face);
            c->Rectangle(TRect{X + R.Left, R.Top, X + R.Right, R.Bottom});
        };
        const TColor folder = TColor(0x40C8F0); // yellow in BGR order
        // Desktop: a screen on a foot.
        box(giDesktop * 16, TColor(0xC08040), TRect{1, 2, 15, 12});
        box(giDesktop * 16, TColor(0x808080), TRect{5, 12, 11, 15});
        // Folder: a tab and a body.
        box(giFolder * 16, folder, TRect{1, 3, 7, 6});
        box(giFolder * 16, folder, TRect{1, 5, 15, 14});
        // Open folder: the body with its flap lowered.
        box(giOpenFolder * 16, folder, TRect{1, 3, 7, 6});
        box(giOpenFolder * 16, folder, TRect{1, 5, 13, 14});
        box(giOpenFolder * 16, TColor(0x80E0FF), TRect{4, 8, 15, 14});
        // Computer and volumes: a drive with its light.
        box(giComputer * 16, TColor(0xC0C0C0), TRect{1, 5, 15, 12});
        box(giComputer * 16, TColor(0x00C000), TRect{11, 8, 13, 10});
        // Home: a house.
        box(giHome * 16, TColor(0x4060C0), TRect{3, 7, 13, 15});
        box(giHome * 16, TColor(0x2040A0), TRect{2, 3, 14, 7});
    });
}

int ShellComboImageIndex(const TItemIdList &AbsoluteList, bool Open) {
    if (IdListCount(&AbsoluteList) == 0)
        return giDesktop;
    if (IdListItems(AbsoluteList).back().Kind == sikVolume || AbsoluteList == GetSpecialFolderLocation(sfDrives))
        return giComputer;
    if (AbsoluteList == GetSpecialFolderLocation(sfProfile))
        return giHome;
    return Open ? giOpenFolder : giFolder;
}

TSxShellComboData::TSxShellComboData(const TItemIdList *ParentList, const TItemIdList *RelativeList) {
    if (ParentList)
        FParent = *ParentList;
    if (RelativeList)
        FRelative = *RelativeList;
    FAbsolute = ConcatIdLists(ParentList, RelativeList);
}

const TMetaClass TSxCustomShellCombo::StaticClass("TSxCustomShellCombo", &TSxCustomImageComboBox::StaticClass, nullptr,
                                                  &ComponentFactory<TSxCustomShellCombo>);
const TEnumInfo SxShellComboOptionInfo("TSxShellComboOption", {"scoAutofill", "scoNonFilesystemAncestors"});

void TSxShellCombo::Publish(TPropertyTable &Table) {
    TPublisher<TSxShellCombo> p(Table);
    p.Set("Options", SxShellComboOptionInfo, &TSxShellCombo::Options, &TSxShellCombo::SetOptions)
        .Default(TSxShellComboOptions{scoAutofill, scoNonFilesystemAncestors});
    p.Boolean("AutoDropDownCount", &TSxShellCombo::AutoDropDownCount, &TSxShellCombo::SetAutoDropDownCount)
        .Default(true);
    p.Object("Images", &TSxShellCombo::Images, &TSxShellCombo::SetImages).Stored(false);
    p.Object("ShellList", &TSxShellCombo::ShellList, &TSxShellCombo::SetShellList);
    p.Object("ShellTree", &TSxShellCombo::ShellTree, &TSxShellCombo::SetShellTree);
    // Linked to a view, the combo follows it: its own folder is not stored.
    p.Object("SelectedFolder", &TSxShellCombo::SelectedFolderLocator, &TSxShellCombo::SetSelectedFolder)
        .Stored([](TSxShellCombo *C) { return !C->ShellList() && !C->ShellTree(); });
}

const TMetaClass TSxShellCombo::StaticClass("TSxShellCombo", &TSxCustomShellCombo::StaticClass, &TSxShellCombo::Publish,
                                            &ComponentFactory<TSxShellCombo>);

TSxCustomShellCombo::TSxCustomShellCombo(TComponent *AOwner)
    : TSxCustomImageComboBox(AOwner), FGlyphs(MakeShellGlyphs()) {
    SetImages(FGlyphs.get());
    SetFreeObjOnDelete(true);
    FSelectedFolder.OnChange = [this](TObject *) { FolderChanged(); };
}

TSxCustomShellCombo::~TSxCustomShellCombo() {
    SetShellList(nullptr);
    SetShellTree(nullptr);
    ClearItems();
    SetImages(nullptr);
}

void TSxCustomShellCombo::SetShellList(TSxCustomShellList *Value) {
    if (Value == FShellList || (Value && FShellTree))
        return;
    if (FShellList)
        FShellList->RemoveFreeNotification(this);
    FShellList = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TSxCustomShellCombo::SetShellTree(TSxShellTree *Value) {
    if (Value == FShellTree || (Value && FShellList))
        return;
    if (FShellTree) {
        FShellTree->SetLinkedCombo(nullptr);
        FShellTree->RemoveFreeNotification(this);
    }
    FShellTree = Value;
    if (Value) {
        Value->FreeNotification(this);
        Value->SetLinkedCombo(this);
    }
}

void TSxCustomShellCombo::FlushLinked(bool WithLinked) {
    if (!WithLinked)
        return;
    if (FShellTree)
        FShellTree->FlushDelayedSelection(true);
    if (FShellList)
        FShellList->FlushPendingUpdates(true);
}

void TSxCustomShellCombo::FollowTreeNode(TTreeNode *Node) {
    if (!FShellTree || !Node || !Node->Selected())
        return;
    if (const TItemIdList *list = FShellTree->NodeIdList(Node))
        FSelectedFolder.SetIdList(*list);
}

void TSxCustomShellCombo::Notification(TComponent *AComponent, TOperation Operation) {
    TSxCustomImageComboBox::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FShellList)
        FShellList = nullptr;
    if (AComponent == FShellTree)
        FShellTree = nullptr;
}

TSxShellComboData *TSxCustomShellCombo::ItemData(int Index) const {
    TSxImageComboBoxItem *item = Item(Index);
    return item ? static_cast<TSxShellComboData *>(item->Data()) : nullptr;
}

bool TSxCustomShellCombo::DoAddItem(const TItemIdList *, int, const TItemIdList &) { return true; }

TSxImageComboBoxItem *TSxCustomShellCombo::AddFolderItem(const TItemIdList *ParentList, const TItemIdList &RelativeList,
                                                         int Level, bool Open) {
    auto data = std::make_unique<TSxShellComboData>(ParentList, &RelativeList);
    TSxImageComboBoxItem *item = AddItem(GetIdListDisplayName(&data->AbsoluteList()), -1, Level);
    if (Open)
        item->SetImageIndex(ShellComboImageIndex(data->AbsoluteList(), true));
    item->SetData(data.release());
    return item;
}

void TSxCustomShellCombo::FillCombo() {
    ++FSuppress;
    BeginUpdate();
    SetItemIndex(-1);
    ClearItems();
    const TItemIdList target = FSelectedFolder.IdList();
    TSxIdListArray path(&target);
    // The desktop first, then every level of the namespace that the target passes through.
    TSxImageComboBoxItem *desktop = AddItem(GetIdListDisplayName(nullptr), giDesktop, 0);
    desktop->SetData(new TSxShellComboData(nullptr, nullptr));
    FillLevel(nullptr, &path, 1);
    if (ItemIndex() < 0)
        SetItemIndex(0);
    EndUpdate();
    --FSuppress;
}

// Adds the folders of ParentList at Level; the one on the way to the target gets the rest of the
// way below it, and Computer always shows its volumes. True when the way ended here.
bool TSxCustomShellCombo::FillLevel(const TItemIdList *ParentList, TSxIdListArray *Target, int Level) {
    const TItemIdList parent = CopyIdList(ParentList);
    const std::optional<TItemIdList> computer = GetSpecialFolderLocation(sfDrives);
    bool done = false;
    for (const TItemIdList &child : ListFolder(parent)) {
        const std::vector<TShellItem> items = IdListItems(child);
        if (items.empty() || items.back().Kind == sikFile)
            continue;
        const TItemIdList relative = MakeIdItem(items.back().Kind, items.back().Name);
        if (!FOptions.Contains(scoNonFilesystemAncestors) && !IdListInFileSystem(&child))
            continue;
        if (!DoAddItem(ParentList, Level, relative))
            continue;
        const TItemIdList *step = !done && Target->Count() >= Level ? Target->GetItem(Level - 1) : nullptr;
        const bool onPath = step && *step == relative;
        const bool selected = onPath && Target->Count() == Level;
        const bool isComputer = Level == 1 && child == computer;
        AddFolderItem(ParentList, relative, Level, selected);
        if (selected) {
            SetItemIndex(ItemCount() - 1);
            done = true;
        } else if (onPath && !isComputer) {
            AddPathItems(child, Target, Level);
            done = true;
        }
        if (isComputer) {
            // Computer's volumes are always listed; a way through a volume continues there.
            TSxIdListArray none(nullptr);
            if (FillLevel(&child, done ? &none : Target, Level + 1))
                done = true;
        }
    }
    return done;
}

// The folders of the target below the path item at Level, one level deeper each; the last one is
// the selected item.
void TSxCustomShellCombo::AddPathItems(const TItemIdList &PathAbsolute, TSxIdListArray *Target, int Level) {
    TItemIdList previous = PathAbsolute;
    const int count = Target->Count();
    for (int i = Level; i < count; ++i) {
        const TItemIdList relative = *Target->GetItem(i);
        AddFolderItem(&previous, relative, i + 1, i == count - 1);
        previous = ConcatIdLists(&previous, &relative);
    }
    SetItemIndex(ItemCount() - 1);
}

void TSxCustomShellCombo::UpLevels(int Levels) {
    const int selected = ItemIndex();
    if (selected < 0)
        return;
    const int wanted = Item(selected)->IndentLevel() - Levels + 1;
    int found = 0;
    for (int i = selected; i >= 0; --i)
        if (Item(i)->IndentLevel() < wanted) {
            found = i;
            break;
        }
    if (found != selected)
        if (TSxShellComboData *data = ItemData(found))
            FSelectedFolder.SetIdList(data->AbsoluteList());
}

void TSxCustomShellCombo::DoSelEndOk() {
    if (TSxShellComboData *data = ItemData(ItemIndex()))
        FSelectedFolder.SetIdList(data->AbsoluteList());
}

void TSxCustomShellCombo::Select() {
    TSxCustomImageComboBox::Select();
    DoSelEndOk();
}

void TSxCustomShellCombo::FolderChanged() {
    if (FSuppress > 0)
        return;
    ++FSuppress;
    TScopeExit resume([this] { --FSuppress; });
    if (FShellTree)
        FShellTree->SetSelectedFolder(FSelectedFolder.IdList());
    else if (FShellList)
        FShellList->Folder().SetIdList(FSelectedFolder.IdList());
    FillCombo();
}

void TSxCustomShellCombo::CreateWnd() {
    TSxCustomImageComboBox::CreateWnd();
    if (FOptions.Contains(scoAutofill) && !ComponentState().Contains(csLoading))
        FillCombo();
}

void TSxCustomShellCombo::DropDown() {
    if (FAutoDropDownCount && Screen && ItemHeight() > 0) {
        const int y = ClientToScreen(TPoint{0, Height()}).y;
        SetDropDownCount(std::max(1, (Screen->Height() - y - 1) / ItemHeight()));
    }
    TSxCustomImageComboBox::DropDown();
}

void TSxCustomShellCombo::GetItemData(TSxImageComboBoxItem *Item) {
    if (TSxShellComboData *data = static_cast<TSxShellComboData *>(Item->Data())) {
        if (Item->Caption().empty())
            Item->SetCaption(GetIdListDisplayName(&data->AbsoluteList()));
        if (Item->ImageIndex() < 0)
            Item->SetImageIndex(ShellComboImageIndex(data->AbsoluteList(), false));
    }
    TSxCustomImageComboBox::GetItemData(Item);
}

void TSxCustomShellCombo::FireDeleteItem(TSxImageComboBoxItem *Item) {
    std::unique_ptr<TSxShellComboData> data(static_cast<TSxShellComboData *>(Item->Data()));
    TSxCustomImageComboBox::FireDeleteItem(Item);
}
