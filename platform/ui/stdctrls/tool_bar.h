// TToolBar: a row of TToolButton (plain, check, drop-down, separator and divider styles) laid out
// left to right in the order of their Left, drawing the images of the bar's image list. A drop-down
// button opens its DropdownMenu below itself from its arrow (or from anywhere when it has no click).
#pragma once

#include "platform/ui/stdctrls/std_common.h"

#include <memory>

class TBasicAction;
class TCustomAction;
class TCustomImageList;
class TPopupMenu;
class TToolBar;
namespace stdctrls {
class TActionLink;
}

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TToolButton(TComponent *AOwner);
    ~TToolButton() override;

    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    // Check buttons next to each other with Grouped set: one is down at a time.
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool Value) { FGrouped = Value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    TPopupMenu *DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu *Value);
    TBasicAction *Action() const;
    void SetAction(TBasicAction *Value);
    TToolBar *ToolBar() const;
    // Opens the drop-down menu below the button; false when there is none.
    bool CheckMenuDropdown();
    // The arrow part of a drop-down button, in the button's coordinates (empty for other styles).
    TRect ArrowRect() const;
    void Click() override;
    void SetParent(TWinControl *AParent) override;
    void WndProc(TMessage &Message) override;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    void ActionChanged(TCustomAction *Action);
    void UpdateGroup();
    TToolButtonStyle FStyle = tbsButton;
    int FImageIndex = -1;
    bool FDown = false;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FPressed = false;
    bool FHot = false;
    TPopupMenu *FDropdownMenu = nullptr;
    std::unique_ptr<stdctrls::TActionLink> FActionLink;
};

class TToolBar : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TToolBar(TComponent *AOwner);
    ~TToolBar() override;

    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value);
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    int ButtonCount() const;
    TToolButton *Buttons(int Index) const;
    // Places the buttons again (after a change of a button's style, caption or image).
    void ArrangeButtons();

  protected:
    void Paint() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void Loaded() override;

  private:
    TCustomImageList *FImages = nullptr;
    int FButtonWidth = 23;
    int FButtonHeight = 22;
    bool FShowCaptions = false;
    bool FFlat = true;
    bool FArranging = false;
};

extern const TEnumInfo ToolButtonStyleInfo;
