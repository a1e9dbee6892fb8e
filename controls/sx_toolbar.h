// The suite's tool bar and tool buttons as the program's main window uses them. The bar lays its
// buttons out in a row (wrapping when they do not fit) and pushes its button size, layout,
// caption display and image list to them; a button shows an action's caption, hint and image,
// and a drop-down button opens its menu below itself.
#pragma once

#include "controls/sx_panels.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/buttons.h"

class TCustomImageList;
class TSxToolbar;

enum TSxToolStyle { tsButton, tsDropDown };
enum TSxToolbarTextOptions { ttoNoTextLabels, ttoShowTextLabels, ttoSelectiveTextOnRight, ttoCustom };

class TSxToolButton : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxToolButton(TComponent *AOwner);
    ~TSxToolButton() override;

    TBasicAction *Action() const;
    void SetAction(TBasicAction *Value);
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool UseToolbarButtonSize() const { return FUseToolbarButtonSize; }
    void SetUseToolbarButtonSize(bool Value) { FUseToolbarButtonSize = Value; }
    bool UseToolbarButtonLayout() const { return FUseToolbarButtonLayout; }
    void SetUseToolbarButtonLayout(bool Value) { FUseToolbarButtonLayout = Value; }
    bool UseToolbarShowCaption() const { return FUseToolbarShowCaption; }
    void SetUseToolbarShowCaption(bool Value) { FUseToolbarShowCaption = Value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TSxToolStyle ToolStyle() const { return FToolStyle; }
    void SetToolStyle(TSxToolStyle Value);
    // A TPopupMenu.
    TComponent *DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TComponent *Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }

    void Click() override;
    // Opens DropDownMenu under the button through the menus (OnDropDown first).
    void ShowDropDownMenu();
    // Takes size, layout and caption display from the parent tool bar where the button follows it.
    void SyncWithToolbar();

    TNotifyEvent OnDropDown;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void WndProc(TMessage &Message) override;

  private:
    TSxToolbar *Toolbar() const;
    TCustomImageList *ShownImages() const;
    void ActionChanged(TCustomAction *Action);
    std::unique_ptr<stdctrls::TActionLink> FActionLink;
    TCustomImageList *FImages = nullptr;
    int FImageIndex = -1;
    TButtonLayout FLayout = blGlyphLeft;
    bool FShowCaption = false;
    bool FUseToolbarButtonSize = true, FUseToolbarButtonLayout = true, FUseToolbarShowCaption = true;
    bool FFlat = true;
    TSxToolStyle FToolStyle = tsButton;
    TComponent *FDropDownMenu = nullptr;
    bool FDown = false;
    bool FPressed = false;
    bool FHot = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
};

class TSxToolbar : public TSxPanel {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxToolbar(TComponent *AOwner);

    bool AutoResize() const { return FAutoResize; }
    void SetAutoResize(bool Value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value);
    TButtonLayout ButtonLayout() const { return FButtonLayout; }
    void SetButtonLayout(TButtonLayout Value);
    bool ShowButtonCaptions() const { return FShowButtonCaptions; }
    void SetShowButtonCaptions(bool Value);
    TSxToolbarTextOptions TextOptions() const { return FTextOptions; }
    void SetTextOptions(TSxToolbarTextOptions Value);
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int TopMargin() const { return FTopMargin; }
    void SetTopMargin(int Value);
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int Value);
    bool WrapControls() const { return FWrapControls; }
    void SetWrapControls(bool Value);
    bool ShowDivider() const { return FShowDivider; }
    void SetShowDivider(bool Value) { FShowDivider = Value; }

    // Places the controls in rows and, with AutoResize, fits the bar's height to them.
    void ArrangeControls();
    TNotifyEvent OnVisibleChanged;

  protected:
    void Loaded() override;
    void Resize() override;
    void AlignControls(TControl *AControl, TRect &Rect) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    void PushToButtons();
    // Stores a layout setting and lays the controls out again when it changed.
    template <class V> void Rearrange(V &Field, V Value) {
        if (Field == Value)
            return;
        Field = Value;
        ArrangeControls();
    }
    bool FAutoResize = true;
    int FButtonWidth = 25, FButtonHeight = 25;
    TButtonLayout FButtonLayout = blGlyphLeft;
    bool FShowButtonCaptions = false;
    TSxToolbarTextOptions FTextOptions = ttoNoTextLabels;
    TCustomImageList *FImages = nullptr;
    int FMargin = 4, FTopMargin = 2, FRowHeight = 25;
    bool FWrapControls = true;
    bool FShowDivider = true;
    bool FArranging = false;
};
