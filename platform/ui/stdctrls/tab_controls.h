// Tabs: TTabControl (a row of tabs over one shared area), and TPageControl with its TTabSheet pages,
// of which only the active one shows. A tab is chosen by a click, by Left/Right while the control
// has the focus, or by Ctrl+Tab / Ctrl+Shift+Tab from anywhere inside it.
#pragma once

#include "platform/ui/stdctrls/std_common.h"

#include <memory>
#include <vector>

class TCustomImageList;
class TTabSheet;

using TTabChangingEvent = std::function<void(TObject *Sender, bool &AllowChange)>;

class TCustomTabControl : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomTabControl(TComponent *AOwner);
    ~TCustomTabControl() override;

    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    // The tab at a client point, or -1. A styled tab control lays its tabs out its own way.
    virtual int IndexOfTabAt(int X, int Y) const;
    virtual TRect TabRect(int Index) const;
    // The area below the tabs where the pages or the shared contents sit.
    TRect DisplayRect() const;
    void WndProc(TMessage &Message) override;
    // Ctrl+Tab inside the control: true when it turned to another page.
    virtual bool DialogTabKey(bool GoForward) {
        (void)GoForward;
        return false;
    }

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

  protected:
    // What the row shows: one caption (and image) per visible tab.
    virtual int TabCount() const = 0;
    virtual AnsiString TabCaption(int Index) const = 0;
    virtual int TabImage(int Index) const {
        (void)Index;
        return -1;
    }
    virtual int SelectedTab() const = 0;
    // Moves to a tab as the user asks: OnChanging may refuse; OnChange follows.
    virtual void SelectTab(int Index) = 0;
    bool CanChange();
    void Change();
    void UserSelectTab(int Index);
    // The depth of the tab strip above the display area.
    virtual int RowHeight() const;
    void Paint() override;
    void AdjustClientRect(TRect &Rect) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // The tab list or its look changed: realign and repaint.
    virtual void TabsChanged();

  private:
    TCustomImageList *FImages = nullptr;
};

class TTabControl : public TCustomTabControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TTabControl(TComponent *AOwner);
    ~TTabControl() override;

    TStrings *Tabs() const { return FTabs.get(); }
    void SetTabs(const TStrings *Value);
    int TabIndex() const { return FTabIndex; }
    // Set by code: no change events.
    void SetTabIndex(int Value);

  protected:
    int TabCount() const override;
    AnsiString TabCaption(int Index) const override;
    int SelectedTab() const override { return FTabIndex; }
    void SelectTab(int Index) override;

  private:
    std::unique_ptr<TStringList> FTabs;
    int FTabIndex = -1;
};

class TPageControl : public TCustomTabControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TPageControl(TComponent *AOwner);
    ~TPageControl() override;

    int PageCount() const { return int(FPages.size()); }
    TTabSheet *Pages(int Index) const { return FPages.at(size_t(Index)); }
    TTabSheet *ActivePage() const { return FActivePage; }
    // Set by code: no change events.
    void SetActivePage(TTabSheet *Value);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Value);
    // The next (or previous) page with a visible tab, wrapping round.
    TTabSheet *FindNextPage(TTabSheet *CurPage, bool GoForward, bool CheckTabVisible) const;
    void SelectNextPage(bool GoForward);
    bool DialogTabKey(bool GoForward) override {
        SelectNextPage(GoForward);
        return true;
    }

  protected:
    friend class TTabSheet;
    int TabCount() const override;
    AnsiString TabCaption(int Index) const override;
    int TabImage(int Index) const override;
    int SelectedTab() const override;
    void SelectTab(int Index) override;
    void InsertPage(TTabSheet *Page);
    void RemovePage(TTabSheet *Page);
    void Loaded() override;
    // The pages whose tabs show, in order.
    std::vector<TTabSheet *> VisibleTabs() const;

  private:
    void ShowActive();
    std::vector<TTabSheet *> FPages;
    TTabSheet *FActivePage = nullptr;
};

class TTabSheet : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TTabSheet(TComponent *AOwner);
    ~TTabSheet() override;

    TPageControl *PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl *Value);
    int PageIndex() const;
    void SetPageIndex(int Value);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    // The page's index among the visible tabs, or -1.
    int TabIndex() const;
    void SetParent(TWinControl *AParent) override;
    void WndProc(TMessage &Message) override;

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

  protected:
    void Paint() override;

  private:
    friend class TPageControl;
    TPageControl *FPageControl = nullptr;
    bool FTabVisible = true;
    int FImageIndex = -1;
};

class TCustomForm;
namespace stdctrls {
// The first index after From (before it, going back) in a ring of Count that Accept takes, or -1.
// From outside the ring starts the walk at the last index going forward, at 0 going back.
int FindNextInRing(int Count, int From, bool GoForward, const std::function<bool(int)> &Accept);
// Ctrl+Tab and Ctrl+Shift+Tab for the page control that holds the form's focus; true when taken.
bool PageControlDialogKey(TCustomForm *Form, TMessage &Message);
} // namespace stdctrls
