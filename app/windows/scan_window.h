// The "Build Search" window: the owner types the site's address and scans; the page database fills
// as the pages come in and shows in the page tree, where each page's custom keywords and weight can
// be edited. The scan itself is TSiteScanner; this window is its host (downloads through WinHTTP1,
// the extension list, the questions) and the page database's view (the tree and the two ignore
// lists).
#pragma once

#include "app/document/page_database.h"
#include "app/scan/site_scanner.h"
#include "platform/ui/forms.h"

class TImageList;
class TTreeNode;

#include <cstdint>
#include <memory>
#include <string_view>

class TBitBtn;
class TButton;
class FflashMovie;
class TLabel;
class TListBox;
class TPFormSettings;
class TScanDownloads;
class TSpeedButton;
class TSxBitBtn;
class TSxButton;
class TSxEdit;
class TSxPageControl;
class TSxTabSheet;
class TTimer;
class TTrackBar;
class TTreeView;
class TWinHTTP;

class TwinSpider : public TForm, public TSiteScanHost, public SpiderDocumentView {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    // The most pages a running scan adds to the tree before it sorts and shows them.
    static constexpr int MaxBatchPages = 200;
    explicit TwinSpider(TComponent *AOwner);
    ~TwinSpider() override;

    TSxPageControl *SxPageControl1 = nullptr;
    TSxTabSheet *TabGeneral = nullptr;
    TSxTabSheet *TabFiles = nullptr;
    TSxEdit *SxEdit1 = nullptr; // site address
    TBitBtn *BitBtn1 = nullptr; // "Scan"
    TButton *Button1 = nullptr; // "Stop"
    TLabel *Label3 = nullptr;   // address being fetched
    TTreeView *tview = nullptr;
    TSpeedButton *SpeedButton1 = nullptr; // "Delete"
    TSpeedButton *SpeedButton2 = nullptr; // "Add Page"
    TLabel *Label8 = nullptr;             // address of the selected page
    TSxEdit *SxEdit2 = nullptr;           // custom keywords
    TTrackBar *TrackBar1 = nullptr;       // weight
    TListBox *SxListBox1 = nullptr;       // allowed extensions
    TListBox *SxListBox2 = nullptr;       // ignored folders
    TListBox *SxListBox3 = nullptr;       // ignored files
    TSxBitBtn *SxBitBtn1 = nullptr;
    TSxBitBtn *SxBitBtn2 = nullptr;
    TSxBitBtn *SxBitBtn3 = nullptr;
    TSxBitBtn *SxBitBtn4 = nullptr;
    TSxBitBtn *SxBitBtn5 = nullptr;
    TSxBitBtn *SxBitBtn6 = nullptr;
    TSxButton *SxButton1 = nullptr; // "Next >>"
    TPFormSettings *PFormSettings1 = nullptr;
    TWinHTTP *WinHTTP1 = nullptr;

    // The document whose pages this window shows; the window attaches as its database's view.
    void SetDocument(FflashMovie *Document);
    FflashMovie *Document() const { return FDocument; }
    TSiteScanner &Scanner() { return *FScanner; }

    void BitBtn1Click(TObject *Sender);
    void Button1Click(TObject *Sender);
    void tviewChange(TObject *Sender, TTreeNode *Node);
    void SxEdit2Change(TObject *Sender);
    void TrackBar1Change(TObject *Sender);
    void SpeedButton1Click(TObject *Sender);
    void SpeedButton2Click(TObject *Sender);
    void SxBitBtn1Click(TObject *Sender);
    void SxBitBtn2Click(TObject *Sender);
    void SxBitBtn3Click(TObject *Sender);
    void SxBitBtn4Click(TObject *Sender);
    void SxBitBtn5Click(TObject *Sender);
    void SxBitBtn6Click(TObject *Sender);
    void SxButton1Click(TObject *Sender);
    void SxButton2Click(TObject *Sender);
    void Label3DblClick(TObject *Sender);
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void FormDestroy(TObject *Sender);
    // Top-level nodes by their texts ignoring ASCII case; anything with a detail line is equal, so
    // a page's lines keep their order.
    void tviewCompare(TObject *Sender, TTreeNode *Node1, TTreeNode *Node2, int Data, int &Compare);

    void EnablePageEditor();
    void DisablePageEditor();

    // TSiteScanHost
    SpiderDocument *Database() override;
    AnsiString SiteUrl() override;
    void SetSiteUrl(const AnsiString &Url) override;
    bool ExtensionListed(const AnsiString &Extension) override;
    void StartDownload(const AnsiString &Url, const AnsiString &OutputFile) override;
    bool QueuesDownloads() override { return true; }
    bool ReadsInSlices() override { return true; }
    void ScheduleTurn(std::function<void()> Turn) override;
    void AbortDownload() override;
    void ShowCurrentUrl(const AnsiString &Url) override;
    bool AskDiscardPages(const AnsiString &OldSite, const AnsiString &NewSite) override;
    bool AskRemoveUnreachedPage(const AnsiString &Url) override;
    void ScanFinished() override;

    // SpiderDocumentView
    TTreeNode *AddPageNode(const SpideredPage &Page) override;
    void RebuildPageNode(const SpideredPage &Page) override;
    void SetPageLine(const SpideredPage &Page, const AnsiString &Prefix, const AnsiString &Line) override;
    void DeletePageNode(const SpideredPage &Page) override;
    void ListItemAdded(TSpiderList List, const AnsiString &Text) override;
    void ListItemRemoved(TSpiderList List, const AnsiString &Text) override;
    void IgnoreListsCleared() override;

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // Escape closes the window as its close box does, which stops a running scan.
    void WndProc(TMessage &Message) override;

  private:
    TListBox *MirrorOf(TSpiderList List) const;
    // Asks Question (Yes/No) and answers whether the owner said Yes.
    bool Ask(const AnsiString &Question, const AnsiString &Title);
    bool Confirm(const AnsiString &Question);
    void RenewFocus();
    void AddLines(TTreeNode *Node, const SpideredPage &Page);
    // While a scan runs, the window follows it on a timer rather than page by page: the pages it
    // adds go into the tree in batches (the tree is redrawn and sorted once per batch), and the
    // address being fetched is shown as it is at each tick. The first address shows at once.
    void OpenBatch();
    void CloseBatch();
    void FollowScan();
    // Between two reports of a scan that keeps the window busy: paints and runs the timers due.
    void TakeTurn();
    // The scan ended or stopped: the tree and the label are brought up to date, the timer stops.
    void EndFollowing();

    FflashMovie *FDocument = nullptr;
    // The document's page database while it lives (told of its end by a free notification).
    SpiderDocument *FDatabase = nullptr;
    std::unique_ptr<TScanDownloads> FDownloads;
    std::unique_ptr<TSiteScanner> FScanner;
    std::unique_ptr<TImageList> FTreeImages;
    void SetLineImage(TTreeNode *Line);
    // The tree's sort key of a page node: keyed only behind FKeyPrefix, which all keyed nodes share.
    void SetSortKey(TTreeNode *Node, const SpideredPage &Page);
    AnsiString FKeyPrefix;
    // Gone with the window: a call posted before does nothing.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
    TTimer *FBatchTimer = nullptr;
    // When the window last had its paints and timers run (display clock, milliseconds).
    std::int64_t FSliceStart = 0;
    bool FBatchOpen = false;
    int FBatchPages = 0;
    AnsiString FFetching;
    bool FFetchingShown = true;
};

// A number in the order CompareText gives addresses that agree (in any letter case) in their first
// From bytes: the next ten characters, six bits each, up to the first that is not one of the usual
// characters of an address. 0 for an address of From bytes.
std::uint64_t AddressSortKey(std::string_view Address, std::size_t From);

// The scan window of the current document, made when first asked for and made anew for another
// document.
extern TwinSpider *winSpider;

// "Build Search": the address box gets the document's site address ("http://" when it has none)
// and the window shows modally.
void ShowSiteScan();
