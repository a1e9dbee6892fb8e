// Menus: TMenuItem trees held by a TMainMenu (the bar of a form) or a TPopupMenu (shown at a point
// or on a control's context click). Items have "&" captions, shortcuts, check and radio marks,
// separators ("-"), images from the menu's image list, sub-menus and actions. While a menu is open
// it takes the keyboard (arrows, Enter, Escape, accelerators) and the mouse.
#pragma once

#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/std_common.h"

#include <functional>
#include <memory>
#include <vector>

class TCustomImageList;
class TMenu;
class TCustomForm;

class TMenuItem : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TMenuItem(TComponent *AOwner);
    ~TMenuItem() override;

    AnsiString Caption() const { return FCaption; }
    void SetCaption(const AnsiString &Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    AnsiString Hint() const { return FHint; }
    void SetHint(const AnsiString &Value) { FHint = Value; }
    TBasicAction *Action() const;
    void SetAction(TBasicAction *Value);

    // The tree.
    int Count() const { return int(FItems.size()); }
    TMenuItem *Items(int Index) const { return FItems.at(size_t(Index)); }
    TMenuItem *Parent() const { return FParent; }
    int MenuIndex() const;
    void SetMenuIndex(int Value);
    int IndexOf(const TMenuItem *Item) const;
    void Add(TMenuItem *Item);
    void Insert(int Index, TMenuItem *Item);
    void Remove(TMenuItem *Item);
    // Removes and frees.
    void Delete(int Index);
    void Clear();
    // The direct child with this caption ("&" marks ignored), or nullptr.
    TMenuItem *Find(const AnsiString &ACaption) const;
    // A separator line.
    bool IsLine() const { return FCaption == "-"; }
    // The menu the tree belongs to (nullptr while loose).
    TMenu *GetParentMenu() const;

    // Runs the item: AutoCheck toggles it, a radio item checks itself, then the action or OnClick.
    virtual void Click();
    // Runs the update of the item's action (and its sub-items' when Deep).
    void UpdateActions(bool Deep);

    bool HasParent() const override { return true; }
    TComponent *GetParentComponent() const override;
    void SetParentComponent(TComponent *Value) override;
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override;

    TNotifyEvent OnClick;

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    friend class TMenu;
    void Changed();
    void ActionChanged(TCustomAction *Action);
    void TurnSiblingsOff();
    TMenuItem *FParent = nullptr;
    TMenu *FMenu = nullptr; // set on the root item only
    std::vector<TMenuItem *> FItems;
    AnsiString FCaption;
    AnsiString FHint;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FAutoCheck = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    int FGroupIndex = 0;
    int FImageIndex = -1;
    TShortCut FShortCut = scNone;
    std::unique_ptr<stdctrls::TActionLink> FActionLink;
};

class TMenu : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TMenu(TComponent *AOwner);
    ~TMenu() override;

    // The invisible root whose children are the menu's items.
    TMenuItem *Items() const { return FItems.get(); }
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    // Clicks the enabled, visible item (any depth) bound to the shortcut; true when one was found.
    bool IsShortCut(TShortCut Key);
    // The item (any depth) bound to the shortcut, or nullptr.
    TMenuItem *FindItemByShortCut(TShortCut Key) const;
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override;
    // An item or the tree changed: what shows the menu repaints.
    virtual void MenuChanged();

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    std::unique_ptr<TMenuItem> FItems;
    TCustomImageList *FImages = nullptr;
};

class TMainMenu : public TMenu {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TMenu::TMenu;
    void MenuChanged() override;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TPopupMenu(TComponent *AOwner);

    // Opens the menu at a screen point; returns at once (the choice comes later through the items).
    virtual void Popup(int X, int Y);
    // The control the menu was last opened for.
    TComponent *PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent *Value) { FPopupComponent = Value; }
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }

    TNotifyEvent OnPopup;
    // Runs each time the open menu closes, whether or not an item was chosen (a chosen item's
    // click comes right after it).
    std::function<void()> OnClosed;
    // The highlighted item of the open menu changed (nullptr: none is).
    std::function<void(TMenuItem *Item)> OnHighlight;

  private:
    TComponent *FPopupComponent = nullptr;
    bool FAutoPopup = true;
    TPopupAlignment FAlignment = paLeft;
};

// What is open: for tests and for code that must know (a menu's keys are not the form's).
namespace stdctrls {
// True while a menu (bar or pop-up) is open.
bool MenuTracking();
// The item highlighted in the innermost open menu, or nullptr.
TMenuItem *MenuSelectedItem();
// The window of the innermost open menu, or nullptr.
HWND MenuWindow();
// Closes every open menu without choosing.
void CloseMenus();
// Height of the menu bar the form shows (0: none).
int MenuBarHeight(TCustomForm *Form);
// The bar's rectangle in screen coordinates (empty when the form has no bar).
TRect MenuBarRect(TCustomForm *Form);
// Where a top-level item of the form's main menu sits on the bar, in screen coordinates.
TRect MenuBarItemRect(TCustomForm *Form, int Index);
// Where an item of the innermost open menu sits, in screen coordinates.
TRect MenuItemRect(int Index);
// Installs the framework hooks the menus and actions need (called by every menu and action list).
void InstallMenuHooks();
} // namespace stdctrls

extern const TEnumInfo PopupAlignmentInfo;
