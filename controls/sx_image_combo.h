// The image combo box: an owner-drawn fixed list whose items carry an image of an image list, an
// optional overlay image and an indent level (the shell combo box shows its folder path so).
#pragma once

#include "controls/sx_combos.h"

class TCustomImageList;
class TSxCustomImageComboBox;

class TSxImageComboBoxItem : public TObject {
  public:
    explicit TSxImageComboBoxItem(TSxCustomImageComboBox *Owner) : FOwner(Owner) {}
    TSxCustomImageComboBox *Owner() const { return FOwner; }
    // Position in the list when it was added.
    int Index() const { return FIndex; }
    int IndentLevel() const { return FIndentLevel; }
    void SetIndentLevel(int Value) { FIndentLevel = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int OverlayIndex() const { return FOverlayIndex; }
    void SetOverlayIndex(int Value);
    AnsiString Caption() const { return FCaption; }
    void SetCaption(const AnsiString &Value);
    // For the owner's use (the shell combo box keeps its folder there).
    void *Data() const { return FData; }
    void SetData(void *Value) { FData = Value; }

  private:
    friend class TSxCustomImageComboBox;
    TSxCustomImageComboBox *FOwner;
    int FIndex = -1;
    int FIndentLevel = 0;
    int FImageIndex = -1;
    int FOverlayIndex = -1;
    AnsiString FCaption;
    void *FData = nullptr;
};

using TSxGetImageComboItemDataEvent = std::function<void(TObject *Sender, TSxImageComboBoxItem *Item)>;
using TSxDeleteImageComboBoxItemEvent = std::function<void(TObject *Sender, TSxImageComboBoxItem *Item)>;

class TSxCustomImageComboBox : public TSxComboBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxCustomImageComboBox(TComponent *AOwner);
    ~TSxCustomImageComboBox() override;

    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    // Pixels per indent level.
    int ItemIndent() const { return FItemIndent; }
    void SetItemIndent(int Value);
    // The item height follows the font and the images.
    bool AutoSizeHeight() const { return FAutoSizeHeight; }
    void SetAutoSizeHeight(bool Value);
    // Removing an item frees it (it is always freed with the control).
    bool FreeObjOnDelete() const { return FFreeObjOnDelete; }
    void SetFreeObjOnDelete(bool Value) { FFreeObjOnDelete = Value; }

    virtual TSxImageComboBoxItem *AddItem(const AnsiString &Caption, int ImageIndex, int IndentLevel);
    TSxImageComboBoxItem *Item(int Index) const;
    int ItemCount() const { return Items()->Count(); }
    void DeleteItem(int Index);
    void ClearItems();
    // The first item whose caption equals Text, case ignored; -1 when none.
    int IndexOfItem(const AnsiString &Text) const override;
    void BeginUpdate() { Items()->BeginUpdate(); }
    void EndUpdate() { Items()->EndUpdate(); }

    TSxGetImageComboItemDataEvent OnGetItemData;
    TSxDeleteImageComboBoxItemEvent OnDeleteItem;

  protected:
    friend class TSxImageComboBoxItem;
    void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void WndProc(TMessage &Message) override;
    void Loaded() override;
    virtual void GetItemData(TSxImageComboBoxItem *Item);
    virtual void FireDeleteItem(TSxImageComboBoxItem *Item);
    // Item height := the font's height + 4, at least the images' height.
    void FitItemHeight();

  private:
    TCustomImageList *FImages = nullptr;
    int FItemIndent = 12;
    bool FAutoSizeHeight = true;
    bool FFreeObjOnDelete = false;
    bool FDestroying = false;
};
