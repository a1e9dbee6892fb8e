// The scan window. Everything here runs on the UI thread: the downloads run on WinHTTP1's worker,
// their pages are read on TScanDownloads' reader thread, and they come back as the scanner's reports. The
// window stays usable while a scan runs, so the link test reads the extension list box afresh for
// every link.
#include "app/windows/scan_window.h"
#include "platform/system/thread_dispatcher.h"

#include "app/common/program_folders.h"
#include "app/document/flash_movie.h"
#include "app/scan/scan_download.h"
#include "app/windows/add_page_window.h"
#include "app/windows/search_page_windows.h"
#include "app/windows/small_windows.h"
#include "controls/shell/shell_combo.h"
#include "controls/sx_buttons.h"
#include "controls/sx_edits.h"
#include "controls/sx_pages.h"
#include "platform/core/properties.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/system/registry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/display.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tree_view.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"
#include "support/form_settings.h"
#include "webread/http/win_http.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

TwinSpider *winSpider = nullptr;

namespace {
// How long the pages of a running scan gather before the tree shows them (milliseconds).
constexpr unsigned BatchInterval = 100;
// How long the window reads pages one after another before its paints and timers get their turn
// (milliseconds): the downloads run ahead of the reading, so the reports alone would keep it busy.
constexpr std::int64_t ReportSlice = 30;

std::int64_t DisplayNow() {
    TDisplay *display = CurrentDisplay();
    return display ? display->Now() : 0;
}

// The owner's limit on the time one page may take, in seconds, from the window's settings key
// (value "PageDeadlineSeconds"; 0 lifts the limit).
int PageDeadlineSetting() {
    TRegistry reg(KEY_READ);
    if (reg.OpenKeyReadOnly("\\Software\\Quillvane Software\\Quillvane Farrowdex\\winSpider") &&
        reg.GetDataType("PageDeadlineSeconds") == rdInteger)
        return std::max(0, reg.ReadInteger("PageDeadlineSeconds"));
    return scan::DefaultPageDeadlineSeconds;
}

// Says what became of the start page: a host that answered is not "unreachable".
AnsiString StartFailureText(const AnsiString &Start, const AnsiString &NotAPage,
                            const TScanDownloads::TFailure &Failure) {
    if (!NotAPage.empty())
        return "The start page " + Start + " is not a web page (the server sent it as " + NotAPage +
               "), so nothing was scanned. Check the address.";
    if (!Failure.OffSiteRedirect.empty())
        return "The start page " + Start + " redirects to " + Failure.OffSiteRedirect +
               ", which is not part of the site, so nothing was scanned. If that is the site's address, scan it "
               "instead.";
    if (Failure.Status != 0)
        return "The server at " + Start + " answered the start page with the status " + IntToStr(Failure.Status) +
               (Failure.Status == 404 ? " (not found)" : "") + ", so nothing was scanned. Check the address.";
    if (Failure.CertificateRefused)
        return "The certificate of the site at " + Start +
               " could not be verified, so the site's identity could not be confirmed and nothing was scanned.";
    return "The site could not be reached at " + Start + ". Check the address and the connection.";
}

// CompareText of two page addresses. They share a long prefix (the site's address and folders),
// which is passed eight bytes at a time: bytes that are equal are equal in any letter case.
int CompareAddresses(std::string_view A, std::string_view B) {
    const std::size_t n = std::min(A.size(), B.size());
    std::size_t same = 0;
    while (same + 8 <= n && std::memcmp(A.data() + same, B.data() + same, 8) == 0)
        same += 8;
    return CompareText(A.substr(same), B.substr(same));
}

// The characters a sort key holds exactly, in CompareText order (letters as capitals). Every other
// byte falls in a gap between two of them: a gap orders the byte among them but says nothing of
// which of its bytes it was, so a key ends after it.
constexpr std::string_view KeyChars = "!$%&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_~";

struct TKeyCodes {
    std::uint8_t Code[256]{}; // 0 is the end of the address
    bool Exact[256]{};
};

constexpr TKeyCodes MakeKeyCodes() {
    TKeyCodes t;
    std::uint8_t code = 0;
    bool inGap = false;
    for (int b = 0; b < 256; ++b) {
        if (b >= 'a' && b <= 'z')
            continue;
        const bool exact = KeyChars.find(char(b)) != std::string_view::npos;
        if (exact || !inGap)
            ++code;
        inGap = !exact;
        t.Code[b] = code;
        t.Exact[b] = exact;
    }
    for (int b = 'a'; b <= 'z'; ++b) {
        t.Code[b] = t.Code[b - 32];
        t.Exact[b] = t.Exact[b - 32];
    }
    return t;
}

constexpr TKeyCodes KeyCodes = MakeKeyCodes();
static_assert(KeyCodes.Code[255] < 64, "a key character takes six bits");
} // namespace

std::uint64_t AddressSortKey(std::string_view Address, std::size_t From) {
    std::uint64_t key = 0;
    for (int shift = 58; From < Address.size() && shift >= 0; ++From, shift -= 6) {
        const auto b = static_cast<unsigned char>(Address[From]);
        key |= std::uint64_t(KeyCodes.Code[b]) << shift;
        if (!KeyCodes.Exact[b])
            break;
    }
    return key;
}

const TMetaClass TwinSpider::StaticClass("TwinSpider", &TForm::StaticClass, &TwinSpider::Publish,
                                         &ComponentFactory<TwinSpider>);

void TwinSpider::Publish(TPropertyTable &Table) {
    TPublisher<TwinSpider> p(Table);
    p.Field("SxPageControl1", &TwinSpider::SxPageControl1);
    p.Field("TabGeneral", &TwinSpider::TabGeneral);
    p.Field("TabFiles", &TwinSpider::TabFiles);
    p.Field("SxEdit1", &TwinSpider::SxEdit1);
    p.Field("BitBtn1", &TwinSpider::BitBtn1);
    p.Field("Button1", &TwinSpider::Button1);
    p.Field("Label3", &TwinSpider::Label3);
    p.Field("tview", &TwinSpider::tview);
    p.Field("SpeedButton1", &TwinSpider::SpeedButton1);
    p.Field("SpeedButton2", &TwinSpider::SpeedButton2);
    p.Field("Label8", &TwinSpider::Label8);
    p.Field("SxEdit2", &TwinSpider::SxEdit2);
    p.Field("TrackBar1", &TwinSpider::TrackBar1);
    p.Field("SxListBox1", &TwinSpider::SxListBox1);
    p.Field("SxListBox2", &TwinSpider::SxListBox2);
    p.Field("SxListBox3", &TwinSpider::SxListBox3);
    p.Field("SxBitBtn1", &TwinSpider::SxBitBtn1);
    p.Field("SxBitBtn2", &TwinSpider::SxBitBtn2);
    p.Field("SxBitBtn3", &TwinSpider::SxBitBtn3);
    p.Field("SxBitBtn4", &TwinSpider::SxBitBtn4);
    p.Field("SxBitBtn5", &TwinSpider::SxBitBtn5);
    p.Field("SxBitBtn6", &TwinSpider::SxBitBtn6);
    p.Field("SxButton1", &TwinSpider::SxButton1);
    p.Field("PFormSettings1", &TwinSpider::PFormSettings1);
    p.Method("BitBtn1Click", &TwinSpider::BitBtn1Click);
    p.Method("Button1Click", &TwinSpider::Button1Click);
    p.Method("tviewChange", &TwinSpider::tviewChange);
    p.Method("tviewCompare", &TwinSpider::tviewCompare);
    p.Method("SxEdit2Change", &TwinSpider::SxEdit2Change);
    p.Method("TrackBar1Change", &TwinSpider::TrackBar1Change);
    p.Method("SpeedButton1Click", &TwinSpider::SpeedButton1Click);
    p.Method("SpeedButton2Click", &TwinSpider::SpeedButton2Click);
    p.Method("SxBitBtn1Click", &TwinSpider::SxBitBtn1Click);
    p.Method("SxBitBtn2Click", &TwinSpider::SxBitBtn2Click);
    p.Method("SxBitBtn3Click", &TwinSpider::SxBitBtn3Click);
    p.Method("SxBitBtn4Click", &TwinSpider::SxBitBtn4Click);
    p.Method("SxBitBtn5Click", &TwinSpider::SxBitBtn5Click);
    p.Method("SxBitBtn6Click", &TwinSpider::SxBitBtn6Click);
    p.Method("SxButton1Click", &TwinSpider::SxButton1Click);
    p.Method("SxButton2Click", &TwinSpider::SxButton2Click);
    p.Method("Label3DblClick", &TwinSpider::Label3DblClick);
    p.Method("FormCreate", &TwinSpider::FormCreate);
    p.Method("FormShow", &TwinSpider::FormShow);
    p.Method("FormCloseQuery", &TwinSpider::FormCloseQuery);
    p.Method("FormDestroy", &TwinSpider::FormDestroy);
}

TwinSpider::TwinSpider(TComponent *AOwner) : TForm(AOwner) {
    WinHTTP1 = new TWinHTTP(this);
    FDownloads = std::make_unique<TScanDownloads>(*WinHTTP1);
    FScanner = std::make_unique<TSiteScanner>(*this, SpiderFolder + "temp.html");
    FDownloads->SetScanner(FScanner.get());
    FDownloads->SetPageDeadline(PageDeadlineSetting());
    FBatchTimer = new TTimer(this);
    FBatchTimer->SetEnabled(false);
    FBatchTimer->SetInterval(BatchInterval);
    FBatchTimer->SetOnTimer([this](TObject *) { FollowScan(); });
    FDownloads->BeforeReport = [this] {
        if (DisplayNow() - FSliceStart >= ReportSlice)
            TakeTurn();
    };
}

TwinSpider::~TwinSpider() {
    // No report of a download may reach a scanner that is gone.
    FDownloads->SetScanner(nullptr);
    FScanner->Stop();
    EndFollowing();
    if (FDatabase && FDatabase->View() == this)
        FDatabase->SetView(nullptr);
    if (winSpider == this)
        winSpider = nullptr;
}

void TwinSpider::Notification(TComponent *AComponent, TOperation Operation) {
    TForm::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDatabase) {
        FDatabase = nullptr;
        FDocument = nullptr;
        // The window belongs to its document: it goes with it (after the message in hand), so
        // that no stale window keeps or later saves settings. Until then its page lines, which
        // show the pages' texts from the database, must not be painted.
        if (!ComponentState().Contains(csDestroying)) {
            tview->Items()->Clear();
            Release();
        }
    }
}

void TwinSpider::SetDocument(FflashMovie *Document) {
    if (FDatabase && FDatabase->View() == this)
        FDatabase->SetView(nullptr);
    tview->Items()->Clear();
    SxListBox2->Items()->Clear();
    SxListBox3->Items()->Clear();
    FDocument = Document;
    FDatabase = Document ? Document->PageDatabase() : nullptr;
    if (FDatabase) {
        FDatabase->FreeNotification(this);
        FDatabase->SetView(this);
    }
    DisablePageEditor();
}

// --- the scan ---------------------------------------------------------------------------------------

void TwinSpider::BitBtn1Click(TObject *) {
    AnsiString address = SxEdit1->Text();
    switch (FScanner->Start(address)) {
    case TScanStart::NoAddress:
        ShowMessage("You must enter the URL for your site.");
        return;
    case TScanStart::NotWebAddress:
        ShowMessage("Only web sites can be scanned: the address must begin with http:// or https://.");
        return;
    case TScanStart::BadHost:
        ShowMessage("This address names no host that can be scanned: a host name holds only letters, digits, "
                    "\"-\" and \".\" (an IPv6 address cannot be used; give the site's host name).");
        return;
    case TScanStart::Declined:
        return;
    case TScanStart::Started:
        break;
    }
    SxEdit1->SetText(address);
}

void TwinSpider::Button1Click(TObject *) {
    FScanner->Stop();
    EndFollowing();
    Label3->SetCaption("Canceled");
}

void TwinSpider::FormCloseQuery(TObject *, bool &CanClose) {
    FScanner->Stop();
    EndFollowing();
    CanClose = true;
}

SpiderDocument *TwinSpider::Database() { return FDatabase; }

AnsiString TwinSpider::SiteUrl() { return FDocument ? FDocument->SiteUrl() : AnsiString(); }

void TwinSpider::SetSiteUrl(const AnsiString &Url) {
    if (FDocument)
        FDocument->SetSiteUrl(Url);
}

bool TwinSpider::ExtensionListed(const AnsiString &Extension) {
    TStrings *items = SxListBox1->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (SameText(items->Strings(i), Extension))
            return true;
    return false;
}

void TwinSpider::StartDownload(const AnsiString &Url, const AnsiString &) {
    FDownloads->Start(Url, FScanner->BaseUrl());
}

// A slice of a large page runs after whatever the loop has waiting: paints, timers, Stop.
void TwinSpider::ScheduleTurn(std::function<void()> Turn) {
    // The slices of a long page follow each other through the queue, which serves paints and timers
    // only when nothing is posted: they get their turn before each slice.
    TThreadDispatcher::Post([this, alive = std::weak_ptr<int>(FAlive), Turn = std::move(Turn)] {
        if (!alive.expired())
            TakeTurn();
        Turn();
    });
}

void TwinSpider::AbortDownload() { FDownloads->Abort(); }

void TwinSpider::ShowCurrentUrl(const AnsiString &Url) {
    FFetching = Url;
    FFetchingShown = false;
    if (FScanner->State() != TScanState::Scanning || !FBatchTimer->Enabled()) {
        FollowScan();
        if (FScanner->State() == TScanState::Scanning)
            FBatchTimer->SetEnabled(true);
    }
}

bool TwinSpider::AskDiscardPages(const AnsiString &OldSite, const AnsiString &NewSite) {
    return Ask("The page list holds the pages of " + OldSite + ". Scanning " + NewSite +
                   " removes them. Do you want to scan the new address?",
               "Confirm");
}

bool TwinSpider::AskRemoveUnreachedPage(const AnsiString &) {
    return Ask("Do you want to remove pages that the search could not find?", "Remove Pages");
}

void TwinSpider::ScanFinished() {
    EndFollowing();
    // A tree that sorts what it is given is in order already (through tviewCompare).
    if (tview->SortType() == stNone)
        tview->AlphaSort(true);
    if (Visible()) {
        if (FScanner->StartReached()) {
            ShowMessage("Finished Scanning.");
            RenewFocus();
        } else {
            // The server's status comes just after the failure that ended the scan: the message
            // waits for it.
            TThreadDispatcher::Post([this, alive = std::weak_ptr<int>(FAlive)] {
                if (alive.expired())
                    return;
                ShowMessage(StartFailureText(FScanner->StartUrl(), FScanner->StartNotAPage(), FDownloads->LastFailure()));
                RenewFocus();
            });
        }
    }
    Label3->SetCaption("");
}

void TwinSpider::tviewCompare(TObject *, TTreeNode *Node1, TTreeNode *Node2, int, int &Compare) {
    if (Node1->Parent() || Node2->Parent()) {
        Compare = 0;
        return;
    }
    // A page node shows its page's address: compared in place, as a sort does it many times.
    const auto text1 = Node1->TextInPlace(), text2 = Node2->TextInPlace();
    int c = text1 && text2 ? CompareAddresses(*text1, *text2) : CompareText(Node1->Text(), Node2->Text());
    Compare = c < 0 ? -1 : c > 0 ? 1 : 0;
}

// --- the page tree ----------------------------------------------------------------------------------

void TwinSpider::AddLines(TTreeNode *Node, const SpideredPage &Page) {
    for (const AnsiString &line : Page.TreeLines())
        SetLineImage(tview->Items()->AddChild(Node, line));
}

void TwinSpider::SetLineImage(TTreeNode *Line) {
    Line->SetImageIndex(2);
    Line->SetSelectedIndex(2);
}

void TwinSpider::OpenBatch() {
    if (FBatchOpen || FScanner->State() != TScanState::Scanning)
        return;
    FBatchOpen = true;
    FBatchPages = 0;
    tview->Items()->BeginUpdate();
    FBatchTimer->SetEnabled(true);
}

void TwinSpider::CloseBatch() {
    if (!FBatchOpen)
        return;
    FBatchOpen = false;
    tview->Items()->EndUpdate();
}

void TwinSpider::TakeTurn() {
    FSliceStart = DisplayNow();
    // Only what waits behind the reports: the windows to paint and the timers due. Input and posted
    // messages keep their place in the queue. Bounded, in case a paint leaves its window invalid.
    MSG m;
    for (int i = 0; i < 64; ++i) {
        if (!PeekMessage(m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE) &&
            !PeekMessage(m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
            break;
        DispatchMessage(m);
    }
}

void TwinSpider::FollowScan() {
    // A timer's turn came: so did the paints'.
    FSliceStart = DisplayNow();
    CloseBatch();
    if (!FFetchingShown) {
        FFetchingShown = true;
        Label3->SetCaption(FFetching);
    }
}

void TwinSpider::EndFollowing() {
    FBatchTimer->SetEnabled(false);
    FollowScan();
}

void TwinSpider::SetSortKey(TTreeNode *Node, const SpideredPage &Page) {
    const std::string_view url = Page.UrlUtf8();
    const bool keyed = url.size() >= FKeyPrefix.size() && SameText(url.substr(0, FKeyPrefix.size()), FKeyPrefix);
    Node->SetSortKey(keyed ? AddressSortKey(url, FKeyPrefix.size()) : 0);
}

TTreeNode *TwinSpider::AddPageNode(const SpideredPage &Page) {
    OpenBatch();
    // The pages of a site share its address: the keys start behind the folder of the first page.
    if (tview->Items()->RootCount() == 0) {
        const std::string_view url = Page.UrlUtf8();
        FKeyPrefix = url.substr(0, url.rfind('/') + 1);
    }
    // The node shows the page's own address (see tview->OnGetText): a long site's tree keeps no
    // second copy of every address.
    TTreeNode *node = tview->Items()->AddObjectTextFromData(nullptr, const_cast<SpideredPage *>(&Page));
    SetSortKey(node, Page);
    node->SetImageIndex(0);
    node->SetSelectedIndex(1);
    node->SetHasChildren(true);
    // A batch that grew long (the timer came late) is closed at once: its sort then costs a
    // bounded time in a long tree.
    if (FBatchOpen && ++FBatchPages >= MaxBatchPages)
        CloseBatch();
    return node;
}

void TwinSpider::RebuildPageNode(const SpideredPage &Page) {
    TTreeNode *node = Page.TreeNode();
    if (!node)
        return;
    SetSortKey(node, Page);
    node->TextChanged();
    // Lines not made yet are made from the page as it is then.
    if (node->Count() == 0)
        return;
    node->DeleteChildren();
    AddLines(node, Page);
}

void TwinSpider::SetPageLine(const SpideredPage &Page, const AnsiString &Prefix, const AnsiString &Line) {
    TTreeNode *node = Page.TreeNode();
    if (!node || node->Count() == 0)
        return;
    for (int i = 0; i < node->Count(); ++i)
        if (node->Item(i)->Text().starts_with(Prefix)) {
            node->Item(i)->SetText(Line);
            return;
        }
    SetLineImage(tview->Items()->AddChild(node, Line));
}

void TwinSpider::DeletePageNode(const SpideredPage &Page) {
    if (TTreeNode *node = Page.TreeNode())
        tview->Items()->Delete(node);
}

TListBox *TwinSpider::MirrorOf(TSpiderList List) const {
    switch (List) {
    case slIgnoredFiles:
        return SxListBox3;
    case slIgnoredFolders:
        return SxListBox2;
    case slExtensions:
        return SxListBox1;
    }
    return nullptr;
}

void TwinSpider::ListItemAdded(TSpiderList List, const AnsiString &Text) {
    TListBox *box = MirrorOf(List);
    // The extension box also holds the designed and the remembered items: no second copy.
    if (box && box->Items()->IndexOf(Text) < 0)
        box->Items()->Add(Text);
}

void TwinSpider::ListItemRemoved(TSpiderList List, const AnsiString &Text) {
    TListBox *box = MirrorOf(List);
    if (!box)
        return;
    TStrings *items = box->Items();
    for (int i = items->Count() - 1; i >= 0; --i)
        if (SameText(items->Strings(i), Text))
            items->Delete(i);
}

void TwinSpider::IgnoreListsCleared() {
    SxListBox2->Items()->Clear();
    SxListBox3->Items()->Clear();
}

// --- the page editor --------------------------------------------------------------------------------

void TwinSpider::EnablePageEditor() {
    SxEdit2->SetEnabled(true);
    TrackBar1->SetEnabled(true);
}

void TwinSpider::DisablePageEditor() {
    SxEdit2->SetEnabled(false);
    TrackBar1->SetEnabled(false);
}

void TwinSpider::tviewChange(TObject *, TTreeNode *Node) {
    if (!Node) {
        // Nothing selected (the page was deleted, or the list emptied for another site): the
        // editor names no page and shows none's keywords.
        TUpdatingUIGuard guard;
        Label8->SetCaption("");
        SxEdit2->SetText("");
        DisablePageEditor();
        return;
    }
    if (Node->Parent())
        return;
    auto *page = static_cast<SpideredPage *>(Node->Data());
    if (!page)
        return;
    TUpdatingUIGuard guard;
    Label8->SetCaption(Node->Text());
    SxEdit2->SetText(AnsiString(page->UserKeywordsUtf8()));
    TrackBar1->SetPosition(std::clamp(page->Weight(), 0, 10));
    EnablePageEditor();
}

namespace windows {
namespace {
// The page node that owns the selected line.
TTreeNode *SelectedPageNode(TTreeView *Tree) {
    TTreeNode *node = Tree->Selected();
    if (node && node->Parent())
        node = node->Parent();
    return node;
}
} // namespace
} // namespace windows

void TwinSpider::SxEdit2Change(TObject *) {
    if (UpdatingUI || !FDatabase)
        return;
    if (TTreeNode *node = windows::SelectedPageNode(tview))
        FDatabase->SetCustomKeywordsByNode(node, SxEdit2->Text());
}

void TwinSpider::TrackBar1Change(TObject *) {
    if (UpdatingUI || !FDatabase)
        return;
    if (TTreeNode *node = windows::SelectedPageNode(tview))
        FDatabase->SetWeightByNode(node, TrackBar1->Position());
}

bool TwinSpider::Ask(const AnsiString &Question, const AnsiString &Title) {
    const bool yes = MessageBox(Handle(), Question, Title, MB_YESNO | MB_ICONQUESTION) == IDYES;
    RenewFocus();
    return yes;
}

bool TwinSpider::Confirm(const AnsiString &Question) { return Ask(Question, "Confirm"); }

void TwinSpider::RenewFocus() {
    // FIXME: when a message box closes and the focus comes back to the control that had it, the
    // screen goes on naming the freed box's button as its active control. Handing the focus to the
    // form and back names a live one again; drop this once the hand-back itself renews it.
    if (!Visible())
        return;
    TWinControl *was = ActiveControl();
    SetFocusedControl(this);
    if (was)
        SetFocusedControl(was);
}

void TwinSpider::SpeedButton1Click(TObject *) {
    if (!tview->Selected() || !FDatabase)
        return;
    if (!Confirm("Are you sure you want to delete the selected file(s)?"))
        return;
    // Collect first: each deletion takes nodes out of the selection.
    std::vector<TTreeNode *> pages;
    for (int i = 0; i < tview->SelectionCount(); ++i)
        if (TTreeNode *node = tview->Selections(i); !node->Parent())
            pages.push_back(node);
    for (TTreeNode *node : pages)
        FDatabase->DeletePageByNode(node);
}

void TwinSpider::SpeedButton2Click(TObject *) {
    if (addPagewin)
        addPagewin->ShowAddPage();
}

// --- the lists on the "Files" tab -------------------------------------------------------------------

void TwinSpider::SxBitBtn5Click(TObject *) {
    AnsiString text = PromptForText("Add the full path to the file below.");
    if (!text.empty() && FDatabase)
        FDatabase->AddIgnoredFile(text);
}

void TwinSpider::SxBitBtn3Click(TObject *) {
    AnsiString text = PromptForText("Add the full path to the folder below.");
    if (text.empty() || !FDatabase)
        return;
    if (!text.ends_with('/'))
        text += '/';
    FDatabase->AddIgnoredFolder(text);
}

void TwinSpider::SxBitBtn1Click(TObject *) {
    AnsiString text = PromptForText("Add the extension below.");
    if (text.empty())
        return;
    // The list box is the list the link test reads and the settings keep.
    if (SxListBox1->Items()->IndexOf(text) < 0)
        SxListBox1->Items()->Add(text);
    if (FDatabase)
        FDatabase->AddExtension(text);
}

void TwinSpider::SxBitBtn6Click(TObject *) {
    int index = SxListBox3->ItemIndex();
    if (index < 0 || !FDatabase || !Confirm("Are you sure you want to delete the selected file?"))
        return;
    FDatabase->RemoveIgnoredFile(SxListBox3->Items()->Strings(index));
}

void TwinSpider::SxBitBtn4Click(TObject *) {
    int index = SxListBox2->ItemIndex();
    if (index < 0 || !FDatabase || !Confirm("Are you sure you want to delete the selected folder?"))
        return;
    FDatabase->RemoveIgnoredFolder(SxListBox2->Items()->Strings(index));
}

void TwinSpider::SxBitBtn2Click(TObject *) {
    if (SxListBox1->SelCount() == 0 || !Confirm("Are you sure you want to delete the selected extension?"))
        return;
    for (int i = SxListBox1->Items()->Count() - 1; i >= 0; --i)
        if (SxListBox1->Selected(i))
            SxListBox1->Items()->Delete(i);
}

// --- the rest ---------------------------------------------------------------------------------------

void TwinSpider::SxButton1Click(TObject *) {
    Hide();
    ShowSearchPageSettings();
    Close();
}

void TwinSpider::SxButton2Click(TObject *) { Close(); }

void TwinSpider::WndProc(TMessage &Message) {
    if (!CloseOnEscape(*this, Message))
        TForm::WndProc(Message);
}

void TwinSpider::Label3DblClick(TObject *) {
    if (TDisplay *display = CurrentDisplay())
        display->SetClipboardText(Label3->Caption());
}

void TwinSpider::FormCreate(TObject *) {
    SxPageControl1->SetActivePage(TabGeneral);
    DisablePageEditor();
    // The page tree's pictures: 0 a page, 1 a page chosen, 2 a detail line.
    FTreeImages = MakePlainGlyphs(3, [](TCanvas *c) {
        c->Pen()->SetColor(TColor(0x404040));
        for (int i = 0; i < 2; ++i) {
            c->Brush()->SetColor(i == 0 ? clWhite : TColor(0xF0D0A0));
            c->Rectangle(TRect{16 * i + 3, 1, 16 * i + 13, 15});
            c->MoveTo(16 * i + 5, 5);
            c->LineTo(16 * i + 11, 5);
            c->MoveTo(16 * i + 5, 8);
            c->LineTo(16 * i + 11, 8);
        }
        c->Brush()->SetColor(TColor(0x808080));
        c->FillRect(TRect{32 + 6, 6, 32 + 10, 10});
    });
    tview->SetImages(FTreeImages.get());
    // A page's detail lines are made when it is first opened: a long site's tree then holds a node a
    // page, not seven.
    // A page node lives no longer than its page: the database deletes it first.
    tview->OnGetText = [](TObject *, TTreeNode *Node, std::string_view &Text) {
        if (auto *page = static_cast<const SpideredPage *>(Node->Data()))
            Text = page->UrlUtf8();
    };
    tview->OnExpanding = [this](TObject *, TTreeNode *Node, bool &) {
        if (!Node->Parent() && Node->Count() == 0 && Node->Data())
            AddLines(Node, *static_cast<const SpideredPage *>(Node->Data()));
    };
}

void TwinSpider::FormShow(TObject *) {}

void TwinSpider::FormDestroy(TObject *) {}

void ShowSiteScan() {
    if (!CurrentDocument)
        return;
    // A window whose document closed has released itself.
    if (!winSpider || winSpider->Document() != CurrentDocument) {
        winSpider = CreateForm<TwinSpider>(Application);
        winSpider->SetDocument(CurrentDocument);
    }
    const AnsiString &site = CurrentDocument->SiteUrl();
    winSpider->SxEdit1->SetText(site.empty() ? AnsiString("http://") : site);
    winSpider->ShowModal();
}
