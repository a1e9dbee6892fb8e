// Pages join their page control by being parented to it, in the order they are made; the tab list
// of the strip is rebuilt from the pages whenever a page's tab changes.
#include "controls/sx_pages.h"

#include "platform/core/properties.h"
#include "platform/core/sysutils.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/std_common.h"
#include "platform/ui/window_manager.h"

#include <algorithm>

// --- TSxTabSheet --------------------------------------------------------------------------------------

const TMetaClass TSxTabSheet::StaticClass("TSxTabSheet", &TCustomControl::StaticClass, &TSxTabSheet::Publish,
                                          &ComponentFactory<TSxTabSheet>);

void TSxTabSheet::Publish(TPropertyTable &Table) {
    TPublisher<TSxTabSheet> p(Table);
    using T = TSxTabSheet;
    p.Integer("DisabledIndex", &T::DisabledIndex, &T::SetDisabledIndex).Default(-1);
    p.Integer("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1);
    p.Integer("PageIndex", &T::PageIndex, &T::SetPageIndex).Stored(false);
    p.Boolean("TabEnabled", &T::TabEnabled, &T::SetTabEnabled).Default(true);
    p.Boolean("TabVisible", &T::TabVisible, &T::SetTabVisible).Default(true);
    // Whether a page shows is the page control's business; a form never stores it.
    p.Boolean("Visible", &T::Visible, &T::SetVisible).Stored(false);
    p.Event("OnPaintBackground", &T::OnPaintBackground);
    p.Event("OnShow", &T::OnShow);
    p.Event("OnHide", &T::OnHide);
}

TSxTabSheet::TSxTabSheet(TComponent *AOwner) : TCustomControl(AOwner) {
    FParentColor = true;
    FColor = clBtnFace;
    FControlStyle.Include(csAcceptsControls);
    FControlStyle.Include(csOpaque);
    FVisible = false;
    SetAlign(alClient);
}

TSxTabSheet::~TSxTabSheet() {
    if (FPageControl)
        FPageControl->RemovePage(this);
    FPageControl = nullptr;
}

void TSxTabSheet::SetParent(TWinControl *AParent) {
    TCustomControl::SetParent(AParent);
    auto *pc = dynamic_cast<TSxPageControl *>(AParent);
    if (pc == FPageControl)
        return;
    if (FPageControl)
        FPageControl->RemovePage(this);
    FPageControl = pc;
    if (pc)
        pc->InsertPage(this);
}

void TSxTabSheet::SetPageControl(TSxPageControl *Value) {
    if (FPageControl != Value)
        SetParent(Value);
}

int TSxTabSheet::PageIndex() const {
    if (!FPageControl)
        return -1;
    const auto &pages = FPageControl->FPages;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TSxTabSheet::SetPageIndex(int Value) {
    if (!FPageControl)
        return;
    auto &pages = FPageControl->FPages;
    const int last = int(pages.size()) - 1;
    if (Value > last || Value < 0)
        throw EListError(Format("%d is an invalid PageIndex value. PageIndex must be between 0 and %d", {Value, last}));
    pages.erase(std::find(pages.begin(), pages.end(), this));
    pages.insert(pages.begin() + Value, this);
    Relayout();
}

int TSxTabSheet::TabIndex() const {
    if (!FPageControl || !FTabVisible)
        return -1;
    int n = 0;
    for (TSxTabSheet *p : FPageControl->FPages) {
        if (p == this)
            return n;
        n += p->FTabVisible ? 1 : 0;
    }
    return -1;
}

void TSxTabSheet::Relayout() {
    if (FPageControl)
        FPageControl->RequestLayout();
}

void TSxTabSheet::SetTabVisible(bool Value) {
    if (FTabVisible == Value)
        return;
    FTabVisible = Value;
    Relayout();
}

void TSxTabSheet::SetTabEnabled(bool Value) {
    if (FTabEnabled == Value)
        return;
    FTabEnabled = Value;
    Relayout();
}

void TSxTabSheet::SetImageIndex(int Value) {
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Relayout();
}

void TSxTabSheet::SetDisabledIndex(int Value) {
    if (FDisabledIndex == Value)
        return;
    FDisabledIndex = Value;
    Relayout();
}

void TSxTabSheet::SetColor(TColor Value) {
    if (Color() == Value)
        return;
    if (FPageControl && !FPageControl->UseColoredTabs() && Value != FPageControl->Color())
        FPageControl->SetUseColoredTabs(true);
    TCustomControl::SetColor(Value);
    Relayout();
}

void TSxTabSheet::SetVisible(bool Value) {
    (void)Value;
    throw EInvalidOperation("You cannot change the Visible property of a page");
}

void TSxTabSheet::AssignTo(TPersistent *Dest) const {
    auto *tab = dynamic_cast<TSxTabData *>(Dest);
    if (!tab) {
        TCustomControl::AssignTo(Dest);
        return;
    }
    tab->Caption = Caption();
    tab->Color = Color();
    tab->Enabled = FTabEnabled;
    tab->Visible = FTabVisible;
    tab->Hint = Hint();
    tab->ImageIndex = FImageIndex;
    tab->DisabledIndex = FDisabledIndex;
}

void TSxTabSheet::Paint() {
    bool handled = false;
    if (OnPaintBackground)
        OnPaintBackground(this, Canvas(), ClientRect(), handled);
    if (!handled)
        stdctrls::FillBackground(Canvas(), ClientRect(), Color());
}

void TSxTabSheet::CreateParams(TCreateParams &Params) {
    TCustomControl::CreateParams(Params);
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TSxTabSheet::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
        Relayout();
        break;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    }
    TCustomControl::WndProc(Message);
}

// --- TSxPageControl -----------------------------------------------------------------------------------

const TMetaClass TSxPageControl::StaticClass("TSxPageControl", &TSxCustomTabControl::StaticClass,
                                             &TSxPageControl::Publish, &ComponentFactory<TSxPageControl>);

void TSxPageControl::Publish(TPropertyTable &Table) {
    TSxCustomTabControl::Publish(Table);
    TPublisher<TSxPageControl> p(Table);
    using T = TSxPageControl;
    // The pages decide the current tab: TabIndex follows ActivePage and is not stored.
    p.Integer("TabIndex", &T::TabIndex, &T::SetTabIndex).Stored(false);
    p.Object("ActivePage", &T::ActivePage, &T::SetActivePage);
    p.Object("ActivePageDefault", &T::ActivePageDefault, &T::SetActivePageDefault);
    p.Boolean("SaveResources", &T::SaveResources, &T::SetSaveResources).Default(false);
    p.Boolean("DockSite", &T::DockSite, &T::SetDockSite).Default(false);
    p.Event("OnGetSiteInfo", &T::OnGetSiteInfo);
    p.Event("OnDockOver", &T::OnDockOver);
    p.Event("OnDockDrop", &T::OnDockDrop);
    p.Event("OnUnDock", &T::OnUnDock);
}

TSxPageControl::TSxPageControl(TComponent *AOwner) : TSxCustomTabControl(AOwner) {
    SetHeight(150);
    FControlStyle.Exclude(csAcceptsControls);
    FControlStyle.Include(csOpaque);
}

TSxPageControl::~TSxPageControl() {
    docking::ForgetSite(this);
    // The sheets are children and die with the control; they forget it rather than leave one by one.
    for (TSxTabSheet *p : FPages)
        p->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

void TSxPageControl::InsertPage(TSxTabSheet *Page) {
    FPages.push_back(Page);
    Page->SetAlign(alClient);
    if (!FActivePage && !ComponentState().Contains(csLoading))
        SetActivePage(Page);
    else
        Page->ShowPage(Page == FActivePage);
    RequestLayout();
}

void TSxPageControl::RemovePage(TSxTabSheet *Page) {
    TSxTabSheet *next = Page == FActivePage ? FindNextPage(Page, true, true) : FActivePage;
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    if (next == Page)
        next = nullptr;
    if (Page == FActivePage)
        FActivePage = nullptr;
    if (Page == FActivePageDefault)
        FActivePageDefault = nullptr;
    for (auto it = FDockPages.begin(); it != FDockPages.end();)
        it = it->second == Page ? FDockPages.erase(it) : std::next(it);
    if (ComponentState().Contains(csDestroying))
        return;
    ChangeActivePage(next);
    RequestLayout();
}

void TSxPageControl::Notification(TComponent *AComponent, TOperation Operation) {
    TSxCustomTabControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FActivePageDefault)
        FActivePageDefault = nullptr;
    if (auto *c = dynamic_cast<TControl *>(AComponent); c && Operation == opRemove) {
        FDockPages.erase(c);
    }
}

void TSxPageControl::GetChildren(const TGetChildProc &Proc, TComponent *Root) {
    (void)Root;
    for (TSxTabSheet *p : FPages)
        Proc(p);
}

void TSxPageControl::RequestLayout() {
    // One tab per page whose tab shows, in page order.
    Tabs()->Clear();
    for (TSxTabSheet *p : FPages)
        if (p->TabVisible())
            p->AssignTo(Tabs()->Add());
    if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying)) {
        const int tab = FActivePage ? FActivePage->TabIndex() : -1;
        if (tab != TabIndex())
            SelectWithoutCheck(tab);
    }
    TSxCustomTabControl::RequestLayout();
}

void TSxPageControl::FireChanging(int NewIndex, bool &AllowChange) {
    if (!FInLoaded)
        TSxCustomTabControl::FireChanging(NewIndex, AllowChange);
    if (!AllowChange)
        return;
    // The page switches before the tab does, and only when the change is allowed.
    TSxTabSheet *page = nullptr;
    for (TSxTabSheet *p : FPages)
        if (p->TabVisible() && p->TabIndex() == NewIndex)
            page = p;
    ChangeActivePage(page);
}

void TSxPageControl::FireChange() {
    // A tab made current without asking (by code, or handing on from a hidden tab) brings its page.
    if (TabIndex() >= 0)
        for (TSxTabSheet *p : FPages)
            if (p->TabIndex() == TabIndex() && p != FActivePage)
                ChangeActivePage(p);
    if (!FInLoaded)
        TSxCustomTabControl::FireChange();
}

void TSxPageControl::FirePaintCardBackground(TCanvas *C, int Row, const TRect &R, bool &Handled) {
    TSxCustomTabControl::FirePaintCardBackground(C, Row, R, Handled);
    if (Handled || Row != 0 || TabIndex() < 0 || !FActivePage)
        return;
    C->Brush()->SetColor(FActivePage->Color());
    C->FillRect(R);
    Handled = true;
}

void TSxPageControl::SetActivePage(TSxTabSheet *Value) {
    if (Value && Value->PageControl() != this)
        return;
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
        FActivePage = Value;
        return;
    }
    const int tab = Value ? Value->TabIndex() : -1;
    if (tab < 0)
        ChangeActivePage(Value);
    SelectWithoutCheck(tab);
    if (tab >= 0 && FActivePage != Value)
        ChangeActivePage(Value);
    Invalidate();
}

void TSxPageControl::ShowControl(TControl *AControl) {
    if (auto *page = dynamic_cast<TSxTabSheet *>(AControl); page && page->PageControl() == this)
        SetActivePage(page);
    TSxCustomTabControl::ShowControl(AControl);
}

void TSxPageControl::ChangeActivePage(TSxTabSheet *S) {
    if (S == FActivePage)
        return;
    TSxTabSheet *old = FActivePage;
    TCustomForm *form = GetParentForm(this);
    // Focus inside the page going away moves to the page itself first, then on to the new page
    // (or the tabs, when the new page cannot take it) and into its first control.
    if (old && form && form->ActiveControl() && old->ContainsControl(form->ActiveControl()) && old->CanFocus())
        old->SetFocus();
    const bool focusOnOld = old && form && form->ActiveControl() == old;
    if (S) {
        S->BringToFront();
        S->ShowPage(true);
    }
    if (focusOnOld) {
        if (S && S->CanFocus())
            S->SetFocus();
        else if (CanFocus())
            SetFocus();
    }
    if (old) {
        old->ShowPage(false);
        if (FSaveResources && !ComponentState().Contains(csDesigning))
            old->ReleaseHandle();
    }
    FActivePage = S;
    if (S && form && form->ActiveControl() == S)
        S->SelectFirst();
    if (old && old->OnHide)
        old->OnHide(old);
    if (S && S->OnShow)
        S->OnShow(S);
}

int TSxPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TSxPageControl::SetActivePageIndex(int Value) {
    SetActivePage(Value >= 0 && Value < PageCount() ? FPages[size_t(Value)] : nullptr);
}

void TSxPageControl::SetActivePageDefault(TSxTabSheet *Value) {
    if (FActivePageDefault == Value)
        return;
    if (FActivePageDefault)
        FActivePageDefault->RemoveFreeNotification(this);
    FActivePageDefault = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TSxPageControl::SetSaveResources(bool Value) {
    if (FSaveResources == Value)
        return;
    FSaveResources = Value;
    if (!Value || ComponentState().Contains(csDesigning))
        return;
    for (TSxTabSheet *p : FPages)
        if (p != FActivePage)
            p->ReleaseHandle();
}

void TSxPageControl::Loaded() {
    TSxCustomTabControl::Loaded();
    FInLoaded = true;
    try {
        TSxTabSheet *show = FActivePage;
        if (FActivePageDefault && FActivePageDefault != FActivePage) {
            if (FActivePage)
                FActivePage->ShowPage(false);
            show = FActivePageDefault;
        }
        if (!show && !FPages.empty())
            show = FPages.front();
        for (TSxTabSheet *p : FPages)
            p->ShowPage(false);
        FActivePage = nullptr;
        SelectWithoutCheck(-1);
        RequestLayout();
        SetActivePage(show);
    } catch (...) {
        FInLoaded = false;
        throw;
    }
    FInLoaded = false;
}

TSxTabSheet *TSxPageControl::FindNextPage(TSxTabSheet *CurPage, bool GoForward, bool CheckTabVisible) const {
    auto it = std::find(FPages.begin(), FPages.end(), CurPage);
    const int i = stdctrls::FindNextInRing(PageCount(), it == FPages.end() ? -1 : int(it - FPages.begin()), GoForward,
                                           [&](int I) { return !CheckTabVisible || FPages[size_t(I)]->TabVisible(); });
    return i < 0 ? nullptr : FPages[size_t(i)];
}

void TSxPageControl::SelectNextPage(bool GoForward) {
    TSxTabSheet *page = FindNextPage(FActivePage, GoForward, true);
    if (!page || page == FActivePage)
        return;
    const int tab = page->TabIndex();
    if (tab >= 0 && CanChangeTo(tab))
        SelectWithoutCheck(tab);
}

bool TSxPageControl::DialogTabKey(bool GoForward) {
    SelectNextPage(GoForward);
    return true;
}

// The page's hint as it is now: a hint is no reason to lay the tabs out again.
AnsiString TSxPageControl::TabHint(int Index) const {
    for (TSxTabSheet *p : FPages)
        if (p->TabIndex() == Index)
            return p->Hint();
    return TSxCustomTabControl::TabHint(Index);
}

void TSxPageControl::HideAllTabs() {
    for (TSxTabSheet *p : FPages)
        p->SetTabVisible(false);
}

void TSxPageControl::ShowAllTabs() {
    for (TSxTabSheet *p : FPages)
        p->SetTabVisible(true);
}

void TSxPageControl::SetUseColoredTabs(bool Value) {
    const bool was = UseColoredTabs();
    TSxCustomTabControl::SetUseColoredTabs(Value);
    // Back to plain tabs: every page takes the control's colour again.
    if (was && !Value && Parent())
        PagesTakeColor();
}

void TSxPageControl::PagesTakeColor() {
    for (TSxTabSheet *p : FPages)
        p->SetColor(Color());
}

void TSxPageControl::WndProc(TMessage &Message) {
    if (Message.Msg == CM_COLORCHANGED && !UseColoredTabs())
        PagesTakeColor();
    TSxCustomTabControl::WndProc(Message);
}

void TSxPageControl::RemoveActiveTab() {
    const int current = TabIndex();
    TSxTabSheet *page = FActivePage;
    if (current < 0 || !page)
        return;
    // The tab before the closed one becomes current, or the new first tab.
    page->ShowPage(false);
    FActivePage = nullptr;
    delete page;
    if (Tabs()->Count() > 0)
        SelectWithoutCheck(std::min(current > 0 ? current - 1 : 0, Tabs()->Count() - 1));
}

void TSxPageControl::MoveActiveTab(int Target) {
    if (!FActivePage || Target < 0 || Target >= Tabs()->Count())
        return;
    // Tab and page numbers differ when some tabs are hidden: take the target tab's page position.
    int pageIndex = -1;
    for (TSxTabSheet *p : FPages)
        if (p->TabIndex() == Target)
            pageIndex = p->PageIndex();
    if (pageIndex >= 0)
        FActivePage->SetPageIndex(pageIndex);
}

// --- docking --------------------------------------------------------------------------------------

TSxTabSheet *TSxPageControl::PageOfDockClient(const TControl *Client) const {
    auto it = FDockPages.find(const_cast<TControl *>(Client));
    return it == FDockPages.end() ? nullptr : it->second;
}

bool TSxPageControl::AcceptsDock(TDragDockObject &Source, TPoint Screen) {
    if (PageOfDockClient(Source.Control))
        return false;
    return AskDock(Source, Screen);
}

void TSxPageControl::DockDrop(TDragDockObject &Source, TPoint Screen) {
    TControl *client = Source.Control;
    auto page = std::make_unique<TSxTabSheet>(this);
    page->SetCaption(client->Caption());
    page->SetPageControl(this);
    // A client that cannot sit on the page takes its page with it.
    client->SetParent(page.get());
    TSxTabSheet *sheet = page.release();
    FDockPages[client] = sheet;
    client->FreeNotification(this);
    // The page follows its control: the caption up to its first line break, and its visibility.
    docking::FollowClient(client, [this, client](TMessage &Message) {
        TSxTabSheet *page = PageOfDockClient(client);
        if (!page)
            return;
        if (Message.Msg == CM_TEXTCHANGED) {
            const AnsiString caption = client->Caption();
            page->SetCaption(caption.substr(0, caption.find_first_of("\r\n")));
        } else if (Message.Msg == CM_VISIBLECHANGED)
            page->SetTabVisible(client->Visible());
    });
    client->SetAlign(alClient);
    sheet->SetTabVisible(client->Visible());
    if (client->Visible())
        SetActivePage(sheet);
    Source.DropOnControl = sheet;
    TellDropped(Source, Screen);
}

bool TSxPageControl::AllowUndock(TControl *Client, TWinControl *NewTarget) { return AskUndock(Client, NewTarget); }

void TSxPageControl::RemoveDockClient(TControl *Client) {
    TSxTabSheet *page = PageOfDockClient(Client);
    FDockPages.erase(Client);
    Client->SetAlign(alNone);
    if (!page || ComponentState().Contains(csDestroying))
        return;
    // The client leaves before its page goes, so that the page does not take it along.
    Client->SetParent(nullptr);
    if (page == ActivePage())
        SetActivePage(FindNextPage(page, true, true));
    delete page;
}

TControl *TSxPageControl::DockClientAt(int X, int Y) const {
    const int tab = TabAtPos(X, Y);
    if (tab < 0)
        return nullptr;
    for (const auto &[client, page] : FDockPages)
        if (page->TabIndex() == tab)
            return client;
    return nullptr;
}

// The tab of a docked control is its grip: a press selects it and may become a drag.
void TSxPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControl *client = Button == mbLeft ? DockClientAt(X, Y) : nullptr;
    TControlGuard guard(this);
    TSxCustomTabControl::MouseDown(Button, Shift, X, Y);
    if (guard && client && !Shift.Contains(ssDouble)) {
        docking::BeginDrag(client, ClientToScreen({X, Y}));
        SetCapture(Handle());
    }
}

void TSxPageControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (docking::DragPending() && docking::HostDockSite(docking::DragClient()) == this && docking::DragMove(ClientToScreen({X, Y})))
        return;
    TSxCustomTabControl::MouseMove(Shift, X, Y);
}

void TSxPageControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && docking::DragPending() && docking::HostDockSite(docking::DragClient()) == this) {
        ReleaseCapture();
        TControlGuard guard(this);
        if (docking::EndDrag(ClientToScreen({X, Y})) || !guard)
            return;
    }
    TSxCustomTabControl::MouseUp(Button, Shift, X, Y);
}

// A double click on a docked control's tab floats it where it is.
void TSxPageControl::DblClick() {
    TSxCustomTabControl::DblClick();
    docking::CancelDrag();
    TPoint p;
    GetCursorPos(p);
    const TPoint at = ScreenToClient(p);
    if (TControl *client = DockClientAt(at.x, at.y)) {
        const TPoint origin = client->ClientToScreen({0, 0});
        docking::ManualFloat(client, {origin.x, origin.y, origin.x + client->Width(), origin.y + client->Height()});
    }
}
