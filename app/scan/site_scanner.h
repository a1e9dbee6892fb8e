// The site scan: a chain of single downloads that starts at the site's address, stores every page
// it reads in the page database and follows the links that stay inside the site.
//
// The scan does not download anything itself. The window that drives it (or a test) implements
// TSiteScanHost: it starts a download when asked and reports back through PageFetched (with the
// page's bytes, or with them left in the scratch file) or FetchFailed. Each report takes the next
// queued address, so one download runs at a time; the page just fetched is taken into memory first,
// so the next download may already run while that page is read. A host that queues downloads is
// given a few addresses more, to run one after another while the pages before them are read: its
// downloader then never waits for the window between two pages. A host may also report from inside
// StartDownload: the scan then goes on in a loop rather than by recursion, however long the site.
#pragma once

#include "app/scan/page_reader.h"
#include "app/scan/url_key_set.h"
#include "platform/core/strings.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SpiderDocument;

// What the scan needs from the window that drives it. Every call comes on the UI thread.
class TSiteScanHost {
  public:
    virtual ~TSiteScanHost() = default;
    // The current document's page database; nullptr while there is no document.
    virtual SpiderDocument *Database() = 0;
    virtual AnsiString SiteUrl() = 0;
    virtual void SetSiteUrl(const AnsiString &Url) = 0;
    // True when the allowed-extensions list holds Extension (".html"), ignoring case.
    virtual bool ExtensionListed(const AnsiString &Extension) = 0;
    // Download Url (its bytes handed in the report, or written into OutputFile), then call
    // PageFetched or FetchFailed (not both).
    virtual void StartDownload(const AnsiString &Url, const AnsiString &OutputFile) = 0;
    // True when StartDownload may be called while downloads are still to report: the host then
    // runs them one after another, reports them in the order they were started, hands every page's
    // bytes in its report, and never reports a queued one from inside StartDownload.
    virtual bool QueuesDownloads() { return false; }
    // Stop the downloads in progress or queued, if any; they then report nothing.
    virtual void AbortDownload() = 0;
    // True when the host runs what ScheduleTurn hands it on a later turn of the UI loop: a page is
    // then read in slices of a few milliseconds, so that however large it is the window keeps
    // painting and Stop keeps working. Otherwise each page is read at once.
    virtual bool ReadsInSlices() { return false; }
    virtual void ScheduleTurn(std::function<void()> Turn) { (void)Turn; }
    // The address being fetched ("" when the scan has finished).
    virtual void ShowCurrentUrl(const AnsiString &Url) = 0;
    // Scanning NewSite would remove the pages of OldSite from the database: may it? No starts nothing.
    virtual bool AskDiscardPages(const AnsiString &OldSite, const AnsiString &NewSite) = 0;
    // "Do you want to remove pages that the search could not find?" for one unreached page.
    virtual bool AskRemoveUnreachedPage(const AnsiString &Url) = 0;
    // The queue ran dry (or the scan was stopped between two pages): sort the tree, tell the owner.
    virtual void ScanFinished() = 0;
};

// How a finished download went, as far as the scan cares.
struct TFetchedPage {
    // The address the answer finally came from (after redirects); empty when not known.
    AnsiString FinalUrl;
    // The answer's Content-Type header; empty when absent.
    AnsiString ContentType;
    // The page's bytes when the download kept them in memory; without them (and without Read) the
    // scratch file holds the page.
    std::optional<std::string> Body;
    // The page read already (off the UI thread): the scan only looks its links up and stores it.
    std::optional<TReadPage> Read{};
};

// NotWebAddress: an address of another kind ("ftp://", "mailto:"), which no scan can read.
// BadHost: a web address whose host is not a name or an IPv4 address (an IPv6 address in
// brackets, a blank or another character no host name holds).
enum class TScanStart { Started, NoAddress, NotWebAddress, BadHost, Declined };
enum class TScanState { Idle, Scanning, Finished, Stopped };

namespace scan {

// Pages larger than this are skipped: a site page is far smaller, and the whole page is held in
// memory while it is read.
inline constexpr std::int64_t MaxPageBytes = 32 * 1024 * 1024;
// The text kept of one page (UTF-8 bytes): a page's words past this are not stored, and the page's
// record says it was cut. Search pages index what a reader sees first.
inline constexpr std::size_t MaxPageTextBytes = 1024 * 1024;
// How long one page may take to arrive, however it moves, unless the owner's setting says otherwise:
// a server trickling a few bytes a second would otherwise hold the scan for ever.
inline constexpr int DefaultPageDeadlineSeconds = 180;
// Reading time of one slice of a page, when the host reads pages in slices.
inline constexpr int PageSliceMs = 8;
// A text piece as the page's text keeps it, in UTF-8: each line break (CR LF, CR or LF) one blank,
// then trimmed at both ends.
AnsiString PageTextPiece(std::u16string_view Text);
// Appends PageTextPiece(Text) to Out without building it apart; false when that piece is empty.
bool AppendPageTextPiece(AnsiString &Out, std::u16string_view Text);
// True for http:// and https:// addresses (scheme in any letter case).
bool IsWebAddress(std::string_view Url);
// Where the folder ends (just after its "/") in an address whose path ends in a page: a last part
// with a "." in it (index.html) or a query after it. npos for the address of a folder or a host.
std::size_t PageFolderEnd(std::string_view Url);

} // namespace scan

class TSiteScanner {
  public:
    // ScratchFile: where each page is downloaded (program folder + "spiderDir/temp.html").
    TSiteScanner(TSiteScanHost &Host, AnsiString ScratchFile);
    ~TSiteScanner();
    TSiteScanner(const TSiteScanner &) = delete;
    TSiteScanner &operator=(const TSiteScanner &) = delete;

    // "Scan": Address is trimmed and given a final "/" (written back for the address box), unless
    // it names a page (a file name or a query at its end, as the main page's address does): the
    // scan then starts at that page and the folder it lies in is the site. An empty, "http://" or
    // non-web address starts nothing, nor does a No to discarding the pages of another site. A
    // running download is stopped first.
    TScanStart Start(AnsiString &Address);
    // "Stop" and closing the window: ends the scan at once; the queue stays until the next Start.
    void Stop();

    // Reports of the host for the download it was asked for.
    void PageFetched(TFetchedPage Page);
    void FetchFailed();

    TScanState State() const { return FProgress.State; }
    // False when the scan's start address could not be fetched (the scan then found nothing there).
    bool StartReached() const { return FProgress.StartReached; }
    // The type the server gave the start address when that was no page (a picture, a file), else "".
    const AnsiString &StartNotAPage() const { return FProgress.StartNotAPage; }
    const AnsiString &CurrentUrl() const { return FCurrentUrl; }
    // The site's address, which every address of the site begins with, and the page the scan
    // started at (the same unless a page was typed).
    const AnsiString &BaseUrl() const { return FBaseUrl; }
    const AnsiString &StartUrl() const { return FStartUrl; }
    const AnsiString &PageTitle() const { return FPageTitle; }
    const AnsiString &ScratchFile() const { return FScratchFile; }
    // Addresses still to fetch, in order, and those taken from the queue during this scan.
    std::vector<AnsiString> ToDoList() const { return {FToDo.begin(), FToDo.end()}; }
    const std::vector<AnsiString> &DoneList() const { return FDone; }

    // The routines of the link test.
    static AnsiString CutFragment(AnsiString Url);
    // The extension is "." and every non-slash character after the last "." of the path; a path
    // without "." is allowed.
    bool ExtensionAllowed(std::u16string_view Path);
    static AnsiString NormaliseSlash(AnsiString Url, std::u16string_view Path, bool HasQuery);
    bool InIgnoredFolder(const AnsiString &Url) const;
    bool IsIgnoredFile(const AnsiString &Url) const;
    // A link found on the page being read, resolved already (see TReadPage::Links): queued when it
    // stays inside the site and the owner's lists let it.
    void LinkFound(const AnsiString &Url);

  private:
    // A fetched page taken out of the scratch file: where it was asked for and came from, and its
    // bytes.
    struct TTakenPage {
        AnsiString Url;
        AnsiString FinalUrl;
        AnsiString ContentType;
        std::string Bytes;
        std::optional<TReadPage> Read;
    };

    // The download the scan waits for.
    enum class TDownload {
        None,
        Running,
        // Being started while the page before it is still to be read: a report the host gives from
        // inside StartDownload is held until that page has been read.
        StartingAhead,
        // Reported while it was starting ahead; its page waits in FHeldPage.
        Held,
    };
    // FetchNext's loop: a report that arrives while it runs asks for one more turn rather than
    // running the loop again inside itself.
    enum class TFetchLoop { Outside, Running, AgainAsked };
    // Downloads a queueing host runs behind the current one at most.
    static constexpr std::size_t MaxQueuedDownloads = 64;
    // Where the scan stands, in one place.
    struct TProgress {
        TScanState State = TScanState::Idle;
        TDownload Download = TDownload::None;
        TFetchLoop Loop = TFetchLoop::Outside;
        bool StartReached = true;
        AnsiString StartNotAPage;
    };

    void RequeueKnownPages();
    void FetchNext();
    void FetchNextStep();
    bool NextDownloadKnown() const { return !FQueuedDownloads.empty() || !FToDo.empty(); }
    // The download queued behind the current one becomes current, or the next address is fetched.
    void StartNextDownload(TDownload As);
    void DownloadNextQueued(TDownload As);
    // With a queueing host, hands it the next addresses to run behind the current download.
    void QueueDownloads();
    AnsiString TakeNextAddress();
    std::optional<TTakenPage> TakePage(TFetchedPage &Page);
    // Removes the scratch file when a download may have written it since it was last removed.
    void ClearScratchFile();
    void ReadPagesAndGoOn(std::optional<TTakenPage> Page);
    // After a page was read: false when the scan goes on elsewhere; true with Next, the page of a
    // report held meanwhile, to read now.
    bool GoOnAfterPage(std::optional<TTakenPage> &Next);
    // The page being read, between slices.
    struct TPageReading {
        TTakenPage Page;
    };
    bool BeginReading(TTakenPage Page);
    // Looks up the links the page gave so far, and lets them go.
    void TakeLinks(TReadPage &Page);
    // Reads on; true once the page is read (or skipped).
    bool ReadSlice();
    void FinishReading(bool Store);
    void ScheduleSlice();
    void ContinueReading();
    void AskRemoveUnreached();
    void Finish();
    void Enqueue(const AnsiString &Url);
    void Enqueue(const AnsiString &Url, const AnsiString &Key);
    // The look-up key of an address of the site (one that starts with FBaseUrl): the rest of it,
    // lower-cased, without a last "index.html" (the folder's own page).
    AnsiString KeyOf(const AnsiString &Url) const;
    // Queued or taken from the queue during this scan (ignoring case).
    bool Known(const AnsiString &Url) const;

    bool Stopping() const { return FProgress.State == TScanState::Stopped; }
    bool AwaitingReport() const;
    // Stops the download in flight, if any; it then reports nothing.
    void AbortDownload();
    // Takes a report: true when it is held for later (it came while its download was starting
    // ahead), Page then waiting in FHeldPage.
    bool HoldReport(std::optional<TTakenPage> &Page);

    TSiteScanHost &FHost;
    AnsiString FScratchFile;
    // A download may have left the scratch file (or a scan before this one did).
    bool FScratchUsed = true;
    TProgress FProgress;
    AnsiString FCurrentUrl;
    AnsiString FBaseUrl;
    AnsiString FStartUrl;
    AnsiString FPageTitle;

    // The queue and the fetched list, and every address either of them took during this scan,
    // keyed for the lookups that ignore case (one lookup per link found). All of them are of the
    // site, so the keys leave the site's address out: most then fit in a string without a block of
    // its own.
    std::deque<AnsiString> FToDo;
    std::vector<AnsiString> FDone;
    TUrlKeySet FKnownKeys;

    std::optional<TTakenPage> FHeldPage;
    // The addresses a queueing host runs behind FCurrentUrl, in order (taken from the queue and
    // counted as fetched already).
    std::deque<AnsiString> FQueuedDownloads;
    // The database's page count as the scan started: the pages after them came from this scan.
    int FPagesBefore = 0;

    // Reads the pages that come unread, on this thread.
    std::unique_ptr<TPageReader> FReader;
    std::optional<TPageReading> FReading;
    // Reports the host gave while a page was read in slices (nullopt: a failed download), in order.
    std::deque<std::optional<TFetchedPage>> FLateReports;
    // Counts the pages read, so that a slice scheduled for a page read no more does nothing.
    unsigned FReadingCount = 0;
    // Gone with the scanner: a slice scheduled before does nothing.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};
