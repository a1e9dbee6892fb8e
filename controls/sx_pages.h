// The suite's page control and its tab sheets: the tab strip of sx_tab_control.h whose tabs are the
// pages; choosing a tab shows its page in the card and hides the one before.
#pragma once

#include "controls/sx_tab_control.h"
#include "platform/ui/docking.h"

#include <map>

class TSxPageControl;

class TSxTabSheet : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxTabSheet(TComponent *AOwner);
    ~TSxTabSheet() override;

    TSxPageControl *PageControl() const { return FPageControl; }
    void SetPageControl(TSxPageControl *Value);
    void SetParent(TWinControl *AParent) override;
    // The page's position among all pages, -1 without a page control.
    int PageIndex() const;
    // Moves the page to position Value; a position past the last page is refused with EListError.
    void SetPageIndex(int Value);
    // The page's index among the visible tabs, or -1.
    int TabIndex() const;
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    bool TabEnabled() const { return FTabEnabled; }
    void SetTabEnabled(bool Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    // The picture of the tab while it is disabled; -1 greys the normal one.
    int DisabledIndex() const { return FDisabledIndex; }
    void SetDisabledIndex(int Value);
    // A page coloured unlike its page control turns that control's coloured tabs on.
    void SetColor(TColor Value) override;
    // The page control alone shows and hides its pages: setting Visible always raises.
    void SetVisible(bool Value);
    void WndProc(TMessage &Message) override;
    // The tab's share of the page: what TSxTabData holds.
    void AssignTo(TPersistent *Dest) const override;

    TSxPaintBackgroundEvent OnPaintBackground;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

  protected:
    // A resized page keeps its picture and paints only what it gains.
    void CreateParams(TCreateParams &Params) override;
    void Paint() override;

  private:
    friend class TSxPageControl;
    // The page control's own way to show or hide a page.
    void ShowPage(bool Value) { TControl::SetVisible(Value); }
    void ReleaseHandle() {
        if (HandleAllocated())
            DestroyHandle();
    }
    void Relayout();
    TSxPageControl *FPageControl = nullptr;
    bool FTabVisible = true, FTabEnabled = true;
    int FImageIndex = -1, FDisabledIndex = -1;
};

class TSxPageControl : public TSxCustomTabControl, public IDockSite {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxPageControl(TComponent *AOwner);
    ~TSxPageControl() override;

    int PageCount() const { return int(FPages.size()); }
    TSxTabSheet *Pages(int Index) const { return FPages.at(size_t(Index)); }
    TSxTabSheet *ActivePage() const { return FActivePage; }
    // Set by code: the page shows even when its tab is hidden (then no tab is current).
    void SetActivePage(TSxTabSheet *Value);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Value);
    // The page shown after loading instead of the designed ActivePage.
    TSxTabSheet *ActivePageDefault() const { return FActivePageDefault; }
    void SetActivePageDefault(TSxTabSheet *Value);
    // Hidden pages give up their windows; they are made again when shown.
    bool SaveResources() const { return FSaveResources; }
    void SetSaveResources(bool Value);
    // The next (or previous) page, wrapping round; with CheckTabVisible only pages with a tab.
    TSxTabSheet *FindNextPage(TSxTabSheet *CurPage, bool GoForward, bool CheckTabVisible) const;
    void SelectNextPage(bool GoForward);
    void HideAllTabs() override;
    void ShowAllTabs() override;
    void SetUseColoredTabs(bool Value) override;
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override;
    bool DialogTabKey(bool GoForward) override;
    // A control inside a page asked to show: its page becomes the active one.
    void ShowControl(TControl *AControl) override;

    // Docking: each control docked here gets a page of its own; its tab is its grip.
    bool DockSite() const { return FDockSite; }
    void SetDockSite(bool Value) { FDockSite = Value; }
    // The page made for a docked control, or none.
    TSxTabSheet *PageOfDockClient(const TControl *Client) const;
    TWinControl *SiteControl() override { return this; }
    bool IsDockSite() const override { return FDockSite; }
    bool AcceptsDock(TDragDockObject &Source, TPoint Screen) override;
    void DockDrop(TDragDockObject &Source, TPoint Screen) override;
    bool AllowUndock(TControl *Client, TWinControl *NewTarget) override;
    void RemoveDockClient(TControl *Client) override;


  protected:
    friend class TSxTabSheet;
    void RequestLayout() override;
    void FireChanging(int NewIndex, bool &AllowChange) override;
    void FireChange() override;
    void FirePaintCardBackground(TCanvas *C, int Row, const TRect &R, bool &Handled) override;
    void RemoveActiveTab() override;
    void MoveActiveTab(int Target) override;
    void Loaded() override;
    void WndProc(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    AnsiString TabHint(int Index) const override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void InsertPage(TSxTabSheet *Page);
    void RemovePage(TSxTabSheet *Page);

  private:
    // Shows S in the card and hides the page before it, carrying the focus along.
    void ChangeActivePage(TSxTabSheet *S);
    void PagesTakeColor();
    std::vector<TSxTabSheet *> FPages;
    TSxTabSheet *FActivePage = nullptr;
    TSxTabSheet *FActivePageDefault = nullptr;
    bool FSaveResources = false;
    bool FInLoaded = false;
    bool FDockSite = false;
    // Docked controls and the pages made for them.
    std::map<TControl *, TSxTabSheet *> FDockPages;

    TControl *DockClientAt(int X, int Y) const;
};
