// The tab row is laid out from the captions each time it is needed: there are few tabs and the
// fonts measure quickly, so no cached layout can go stale when a caption or a font changes.
#include "platform/ui/stdctrls/tab_controls.h"

#include "platform/core/properties.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>

namespace {
constexpr int TabPadding = 6; // each side of a caption
constexpr int RowTop = 2;     // the selected tab rises into this
constexpr int SelectedGrow = 2;
} // namespace

// --- TCustomTabControl ------------------------------------------------------------------------------

const TMetaClass TCustomTabControl::StaticClass("TCustomTabControl", &TCustomControl::StaticClass);

TCustomTabControl::TCustomTabControl(TComponent *AOwner) : TCustomControl(AOwner) {
    FWidth = 289;
    FHeight = 193;
    FTabStop = true;
    FParentColor = true;
    FColor = clBtnFace;
    FControlStyle.Include(csAcceptsControls);
}

TCustomTabControl::~TCustomTabControl() = default;

void TCustomTabControl::SetImages(TCustomImageList *Value) {
    if (stdctrls::SetReference(this, FImages, Value))
        TabsChanged();
}

void TCustomTabControl::Notification(TComponent *AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

int TCustomTabControl::RowHeight() const {
    TCanvas &c = *const_cast<TCustomTabControl *>(this)->Canvas();
    c.SetFont(Font());
    int h = c.TextHeight("Ag") + 6;
    if (FImages)
        h = std::max(h, FImages->Height() + 4);
    return h + RowTop;
}

TRect TCustomTabControl::TabRect(int Index) const {
    if (Index < 0 || Index >= TabCount())
        return {};
    TCanvas &c = *const_cast<TCustomTabControl *>(this)->Canvas();
    c.SetFont(Font());
    int x = SelectedGrow;
    int row = RowHeight();
    for (int i = 0;; ++i) {
        int w = c.TextWidth(stdctrls::StripAccelerator(TabCaption(i))) + 2 * TabPadding;
        if (FImages && TabImage(i) >= 0)
            w += FImages->Width() + 3;
        if (i == Index)
            return {x, RowTop, x + w, row};
        x += w;
    }
}

int TCustomTabControl::IndexOfTabAt(int X, int Y) const {
    int sel = SelectedTab();
    // The selected tab is drawn larger and on top of its neighbours.
    if (sel >= 0) {
        TRect r = TabRect(sel);
        InflateRect(r, SelectedGrow, 0);
        r.Top -= RowTop;
        if (PtInRect(r, {X, Y}))
            return sel;
    }
    for (int i = 0; i < TabCount(); ++i)
        if (PtInRect(TabRect(i), {X, Y}))
            return i;
    return -1;
}

TRect TCustomTabControl::DisplayRect() const {
    TRect r = TCustomControl::ClientRect();
    const_cast<TCustomTabControl *>(this)->AdjustClientRect(r);
    return r;
}

void TCustomTabControl::AdjustClientRect(TRect &Rect) {
    Rect.Top += RowHeight();
    InflateRect(Rect, -4, -4);
    Rect.Top -= 2;
}

bool TCustomTabControl::CanChange() {
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change() {
    if (OnChange)
        OnChange(this);
}

void TCustomTabControl::UserSelectTab(int Index) {
    if (Index < 0 || Index >= TabCount() || Index == SelectedTab() || !CanChange())
        return;
    TControlGuard guard(this);
    SelectTab(Index);
    if (guard)
        Change();
}

void TCustomTabControl::TabsChanged() {
    Realign();
    Invalidate();
}

void TCustomTabControl::Paint() {
    TCanvas *c = Canvas();
    TRect client = ClientRect();
    stdctrls::FillBackground(c, client, Color());
    int row = RowHeight();
    TRect frame{client.Left, row, client.Right, client.Bottom};
    DrawEdge(c, frame, EDGE_RAISED, BF_RECT | BF_SOFT);
    c->SetFont(Font());
    int sel = SelectedTab();
    auto drawTab = [&](int i) {
        TRect r = TabRect(i);
        bool selected = i == sel;
        if (selected) {
            InflateRect(r, SelectedGrow, 0);
            r.Top -= RowTop;
            r.Bottom += 1; // covers the frame's top line
        }
        stdctrls::FillBackground(c, r, Color());
        TRect edge = r;
        DrawEdge(c, edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        TRect text{r.Left + TabPadding, r.Top + 2, r.Right - TabPadding, row - 1};
        if (FImages && TabImage(i) >= 0) {
            FImages->Draw(c, text.Left, text.Top + (text.Height() - FImages->Height()) / 2, TabImage(i), Enabled());
            text.Left += FImages->Width() + 3;
        }
        stdctrls::DrawCaption(c, TabCaption(i), text, DT_SINGLELINE | DT_VCENTER, Enabled());
        if (selected && Focused()) {
            TRect f = text;
            InflateRect(f, 3, -1);
            c->DrawFocusRect(f);
        }
    };
    for (int i = 0; i < TabCount(); ++i)
        if (i != sel)
            drawTab(i);
    if (sel >= 0)
        drawTab(sel);
}

void TCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        int i = IndexOfTabAt(X, Y);
        if (i >= 0) {
            TControlGuard guard(this);
            if (CanFocus() && !Focused())
                SetFocus();
            if (!guard)
                return;
            UserSelectTab(i);
            if (!guard)
                return;
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTabControl::KeyDown(unsigned short &Key, TShiftState Shift) {
    int n = TabCount();
    if (n > 0 && (Key == VK_LEFT || Key == VK_RIGHT) && Shift.Empty()) {
        int i = SelectedTab() + (Key == VK_RIGHT ? 1 : -1);
        if (i >= 0 && i < n)
            UserSelectTab(i);
        Key = 0;
        return;
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TCustomTabControl::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Only the selected tab shows the focus; the rest of the control and its page stay as they are.
        if (HandleAllocated()) {
            TRect r = TabRect(SelectedTab());
            if (!r.IsEmpty()) {
                // The selected tab is drawn a little larger than its place in the row.
                InflateRect(r, 4, 4);
                InvalidateRect(Handle(), &r, false);
            }
        }
        break;
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    case CM_DIALOGCHAR:
        for (int i = 0; i < TabCount(); ++i)
            if (stdctrls::IsAccelerator(char32_t(Message.WParam), TabCaption(i)) && Enabled()) {
                UserSelectTab(i);
                Message.Result = 1;
                return;
            }
        break;
    }
    TCustomControl::WndProc(Message);
}

// --- TTabControl ------------------------------------------------------------------------------------

const TMetaClass TTabControl::StaticClass("TTabControl", &TCustomTabControl::StaticClass, &TTabControl::Publish,
                                          &ComponentFactory<TTabControl>);

void TTabControl::Publish(TPropertyTable &Table) {
    TPublisher<TTabControl> p(Table);
    p.Object("Images", &TTabControl::Images, &TTabControl::SetImages);
    p.Strings("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs);
    p.Integer("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex).Default(-1);
    p.Event("OnChange", &TTabControl::OnChange);
    p.Event("OnChanging", &TTabControl::OnChanging);
}

TTabControl::TTabControl(TComponent *AOwner) : TCustomTabControl(AOwner), FTabs(std::make_unique<TStringList>()) {
    FTabs->OnChange = [this](TObject *) {
        if (FTabIndex >= FTabs->Count())
            FTabIndex = FTabs->Count() - 1;
        if (FTabIndex < 0 && FTabs->Count() > 0 && !ComponentState().Contains(csLoading))
            FTabIndex = 0;
        TabsChanged();
    };
}

TTabControl::~TTabControl() { FTabs->OnChange = nullptr; }

void TTabControl::SetTabs(const TStrings *Value) { FTabs->Assign(Value); }
int TTabControl::TabCount() const { return FTabs->Count(); }
AnsiString TTabControl::TabCaption(int Index) const { return FTabs->Strings(Index); }

void TTabControl::SetTabIndex(int Value) {
    if (!ComponentState().Contains(csLoading))
        Value = std::clamp(Value, -1, FTabs->Count() - 1);
    if (FTabIndex == Value)
        return;
    FTabIndex = Value;
    Invalidate();
}

void TTabControl::SelectTab(int Index) { SetTabIndex(Index); }

// --- TPageControl -----------------------------------------------------------------------------------

const TMetaClass TPageControl::StaticClass("TPageControl", &TCustomTabControl::StaticClass, &TPageControl::Publish,
                                           &ComponentFactory<TPageControl>);

void TPageControl::Publish(TPropertyTable &Table) {
    TPublisher<TPageControl> p(Table);
    p.Object("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
    p.Object("Images", &TPageControl::Images, &TPageControl::SetImages);
    p.Event("OnChange", &TPageControl::OnChange);
    p.Event("OnChanging", &TPageControl::OnChanging);
}

TPageControl::TPageControl(TComponent *AOwner) : TCustomTabControl(AOwner) {}

TPageControl::~TPageControl() {
    // The sheets are children and die with the control; let them not call back into a dying list.
    for (TTabSheet *p : FPages)
        p->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

std::vector<TTabSheet *> TPageControl::VisibleTabs() const {
    std::vector<TTabSheet *> out;
    for (TTabSheet *p : FPages)
        if (p->TabVisible())
            out.push_back(p);
    return out;
}

int TPageControl::TabCount() const { return int(VisibleTabs().size()); }
AnsiString TPageControl::TabCaption(int Index) const { return VisibleTabs().at(size_t(Index))->Caption(); }
int TPageControl::TabImage(int Index) const { return VisibleTabs().at(size_t(Index))->ImageIndex(); }
int TPageControl::SelectedTab() const { return FActivePage ? FActivePage->TabIndex() : -1; }
void TPageControl::SelectTab(int Index) { SetActivePage(VisibleTabs().at(size_t(Index))); }

void TPageControl::InsertPage(TTabSheet *Page) {
    FPages.push_back(Page);
    Page->SetAlign(alClient);
    if (!FActivePage && !ComponentState().Contains(csLoading))
        SetActivePage(Page);
    else
        Page->SetVisible(Page == FActivePage);
    TabsChanged();
}

void TPageControl::RemovePage(TTabSheet *Page) {
    TTabSheet *next = Page == FActivePage ? FindNextPage(Page, true, true) : FActivePage;
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    if (next == Page)
        next = nullptr;
    if (Page == FActivePage)
        FActivePage = nullptr;
    if (!ComponentState().Contains(csDestroying))
        SetActivePage(next);
    TabsChanged();
}

void TPageControl::Loaded() {
    TCustomTabControl::Loaded();
    if (!FActivePage && !FPages.empty())
        FActivePage = FPages.front();
    ShowActive();
}

void TPageControl::ShowActive() {
    for (TTabSheet *p : FPages)
        p->SetVisible(p == FActivePage);
    Invalidate();
}

void TPageControl::SetActivePage(TTabSheet *Value) {
    if (Value && Value->PageControl() != this)
        return;
    if (FActivePage == Value)
        return;
    TTabSheet *old = FActivePage;
    // Focus inside the page going away moves to the tabs, as the user would expect.
    TCustomForm *form = GetParentForm(this);
    if (old && form && form->ActiveControl() && old->ContainsControl(form->ActiveControl()) && CanFocus())
        SetFocus();
    FActivePage = Value;
    if (ComponentState().Contains(csLoading))
        return;
    ShowActive();
    if (old && old->OnHide)
        old->OnHide(old);
    if (Value && Value->OnShow)
        Value->OnShow(Value);
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) {
    SetActivePage(Value >= 0 && Value < PageCount() ? FPages[size_t(Value)] : nullptr);
}

TTabSheet *TPageControl::FindNextPage(TTabSheet *CurPage, bool GoForward, bool CheckTabVisible) const {
    auto it = std::find(FPages.begin(), FPages.end(), CurPage);
    const int i = stdctrls::FindNextInRing(PageCount(), it == FPages.end() ? -1 : int(it - FPages.begin()), GoForward,
                                           [&](int I) { return !CheckTabVisible || FPages[size_t(I)]->TabVisible(); });
    return i < 0 ? nullptr : FPages[size_t(i)];
}

void TPageControl::SelectNextPage(bool GoForward) {
    TTabSheet *page = FindNextPage(FActivePage, GoForward, true);
    if (page && page != FActivePage)
        UserSelectTab(page->TabIndex());
}

// --- TTabSheet --------------------------------------------------------------------------------------

const TMetaClass TTabSheet::StaticClass("TTabSheet", &TCustomControl::StaticClass, &TTabSheet::Publish,
                                        &ComponentFactory<TTabSheet>);

void TTabSheet::Publish(TPropertyTable &Table) {
    TPublisher<TTabSheet> p(Table);
    p.Integer("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1);
    p.Integer("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
    p.Boolean("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
    p.Event("OnShow", &TTabSheet::OnShow);
    p.Event("OnHide", &TTabSheet::OnHide);
}

TTabSheet::TTabSheet(TComponent *AOwner) : TCustomControl(AOwner) {
    FParentColor = true;
    FColor = clBtnFace;
    FControlStyle.Include(csAcceptsControls);
    FVisible = false;
}

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetParent(TWinControl *AParent) {
    TCustomControl::SetParent(AParent);
    auto *pc = dynamic_cast<TPageControl *>(AParent);
    if (pc != FPageControl) {
        if (FPageControl)
            FPageControl->RemovePage(this);
        FPageControl = pc;
        if (pc)
            pc->InsertPage(this);
    }
}

void TTabSheet::SetPageControl(TPageControl *Value) {
    if (FPageControl == Value)
        return;
    SetParent(Value);
}

int TTabSheet::PageIndex() const {
    if (!FPageControl)
        return -1;
    auto &pages = FPageControl->FPages;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
    if (!FPageControl)
        return;
    auto &pages = FPageControl->FPages;
    Value = std::clamp(Value, 0, int(pages.size()) - 1);
    pages.erase(std::find(pages.begin(), pages.end(), this));
    pages.insert(pages.begin() + Value, this);
    FPageControl->TabsChanged();
}

int TTabSheet::TabIndex() const {
    if (!FPageControl || !FTabVisible)
        return -1;
    auto tabs = FPageControl->VisibleTabs();
    return int(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TTabSheet::SetTabVisible(bool Value) {
    if (FTabVisible == Value)
        return;
    FTabVisible = Value;
    if (FPageControl)
        FPageControl->TabsChanged();
}

void TTabSheet::SetImageIndex(int Value) {
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    if (FPageControl)
        FPageControl->TabsChanged();
}

void TTabSheet::Paint() { stdctrls::FillBackground(Canvas(), ClientRect(), Color()); }

void TTabSheet::WndProc(TMessage &Message) {
    if (Message.Msg == CM_TEXTCHANGED && FPageControl)
        FPageControl->TabsChanged();
    TCustomControl::WndProc(Message);
}

namespace stdctrls {

int FindNextInRing(int Count, int From, bool GoForward, const std::function<bool(int)> &Accept) {
    if (Count <= 0)
        return -1;
    int i = From < 0 || From >= Count ? (GoForward ? Count - 1 : 0) : From;
    for (int step = 0; step < Count; ++step) {
        i = (i + (GoForward ? 1 : Count - 1)) % Count;
        if (Accept(i))
            return i;
    }
    return -1;
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages of the page control holding the focus.
bool PageControlDialogKey(TCustomForm *Form, TMessage &Message) {
    if (Message.WParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
        return false;
    TControl *c = Form->ActiveControl();
    for (; c; c = c->Parent())
        if (auto *tc = dynamic_cast<TCustomTabControl *>(c); tc && tc->DialogTabKey(GetKeyState(VK_SHIFT) >= 0))
            return true;
    return false;
}

} // namespace stdctrls
