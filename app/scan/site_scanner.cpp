// The site scan. A scan is a queue of addresses: the start address, the pages the database knows
// already, and every link of a read page that stays inside the site. Each download's report takes
// the next address; when the queue runs dry the owner may remove the pages this scan did not reach.
//
// A page is read from memory (or from the scratch file) by TPageReader, unless it comes read already
// from the host's reader thread; either way its links are looked up and it is stored here.
#include "app/scan/site_scanner.h"

#include "app/document/page_database.h"
#include "platform/core/datetime.h"
#include "platform/core/files.h"
#include "platform/core/scope_guard.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/net/internet_request.h"
#include "webread/html/page_decoding.h"
#include "webread/unicode/wide_string.h"
#include "webread/uri/uri.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace scan {

AnsiString PageTextPiece(std::u16string_view Text) {
    AnsiString piece;
    AppendPageTextPiece(piece, Text);
    return piece;
}

// Line breaks become blanks, which trimming drops: trimming the raw piece gives the same ends. The
// line breaks go as the text is turned into UTF-8, in one pass over it.
bool AppendPageTextPiece(AnsiString &Out, std::u16string_view Text) {
    std::size_t begin = 0, end = Text.size();
    while (begin < end && Text[begin] <= u' ')
        ++begin;
    while (end > begin && Text[end - 1] <= u' ')
        --end;
    if (begin == end)
        return false;
    AppendWideLinesAsUtf8(Out, Text.substr(begin, end - begin));
    return true;
}

namespace {
// A host name or address, with a port or not, up to the first "/" (or the end): "www.site.test",
// "localhost:8080/docs/". Not "mailto:owner@site.test" or "C:\site".
bool StartsWithHostName(std::string_view Text) {
    const std::string_view authority = Text.substr(0, Text.find('/'));
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    const auto hostChar = [](char C) {
        return std::isalnum(static_cast<unsigned char>(C)) || C == '.' || C == '-' || C == '_';
    };
    if (host.empty() || !std::all_of(host.begin(), host.end(), hostChar))
        return false;
    if (colon == std::string_view::npos)
        return true;
    const std::string_view port = authority.substr(colon + 1);
    return !port.empty() && std::all_of(port.begin(), port.end(), [](char C) { return C >= '0' && C <= '9'; });
}
} // namespace

bool IsWebAddress(std::string_view Url) {
    auto startsWith = [Url](std::string_view Prefix) { return SameText(Url.substr(0, Prefix.size()), Prefix); };
    return startsWith("http://") || startsWith("https://");
}

std::size_t PageFolderEnd(std::string_view Url) {
    const std::size_t authority = Url.find("://");
    if (authority == std::string_view::npos)
        return std::string_view::npos;
    const std::size_t stop = std::min(Url.find_first_of("?#"), Url.size());
    const std::size_t slash = Url.substr(0, stop).rfind('/');
    if (slash == std::string_view::npos || slash < authority + 3)
        return std::string_view::npos; // no path: the host's own folder
    const bool query = stop < Url.size() && Url[stop] == '?';
    const bool fileName = Url.substr(slash + 1, stop - slash - 1).find('.') != std::string_view::npos;
    return query || fileName ? slash + 1 : std::string_view::npos;
}

} // namespace scan

using namespace scan;

TSiteScanner::TSiteScanner(TSiteScanHost &Host, AnsiString ScratchFile)
    : FHost(Host), FScratchFile(std::move(ScratchFile)), FReader(std::make_unique<TPageReader>()) {}

TSiteScanner::~TSiteScanner() { AbortDownload(); }

TScanStart TSiteScanner::Start(AnsiString &Address) {
    if (Address.empty() || Address == "http://")
        return TScanStart::NoAddress;
    Address = Trim(Address);
    if (Address.empty())
        return TScanStart::NoAddress;
    // Typed as a browser's address bar takes it: a host without a scheme is a web site.
    if (Address.find("://") == AnsiString::npos) {
        if (!StartsWithHostName(Address))
            return TScanStart::NotWebAddress;
        Address = "http://" + Address;
    } else if (!IsWebAddress(Address)) {
        return TScanStart::NotWebAddress;
    }
    // An address pasted after the box's own "http://" keeps its own scheme.
    if (const std::size_t scheme = Address.find("://") + 3; IsWebAddress(std::string_view(Address).substr(scheme)))
        Address.erase(0, scheme);
    // An address of a folder ends in "/". One that names a page is the page the scan starts at,
    // and its folder is the site: "/" added to it would name no page at all.
    AnsiString site;
    if (!Address.ends_with('/')) {
        if (std::size_t folder = PageFolderEnd(Address); folder != std::string::npos)
            site = Address.substr(0, folder);
        else
            Address += '/';
    }
    if (site.empty())
        site = Address;
    // Only a web address with a host can be scanned.
    TWrUri start;
    if (!IsWebAddress(Address) || !SplitUri(start, AnsiToWide(Address)) || start.Host.empty()) {
        // Something stands where the host belongs, but it names none that can be reached.
        const std::size_t authority = Address.find("://") + 3;
        const std::size_t end = Address.find_first_of("/?#", authority);
        const bool hostGiven = (end == AnsiString::npos ? Address.size() : end) > authority;
        return hostGiven ? TScanStart::BadHost : TScanStart::NoAddress;
    }

    SpiderDocument *database = FHost.Database();
    AnsiString siteUrl = FHost.SiteUrl();
    if (database && !siteUrl.empty() && siteUrl != site && database->PageCount() > 0) {
        if (!FHost.AskDiscardPages(siteUrl, site))
            return TScanStart::Declined;
        for (int i = database->PageCount() - 1; i >= 0; --i)
            database->DeletePage(i);
    }

    AbortDownload();
    if (FReading)
        FinishReading(false);
    FProgress.Download = TDownload::None;
    FHeldPage.reset();
    FQueuedDownloads.clear();
    FToDo.clear();
    FDone.clear();
    FKnownKeys.Clear();
    FCurrentUrl.clear();
    FProgress.StartReached = true;
    FProgress.StartNotAPage.clear();
    FProgress.State = TScanState::Scanning;
    FScratchUsed = true;

    FHost.SetSiteUrl(site);
    FPagesBefore = database ? database->PageCount() : 0;
    FBaseUrl = site;
    FStartUrl = Address;
    Enqueue(Address);
    RequeueKnownPages();
    FetchNext();
    return TScanStart::Started;
}

void TSiteScanner::Stop() {
    AbortDownload();
    if (FReading)
        FinishReading(false); // a page cut short by Stop is not stored
    if (FProgress.State == TScanState::Scanning)
        FProgress.State = TScanState::Stopped;
}

bool TSiteScanner::AwaitingReport() const {
    return FProgress.Download == TDownload::Running || FProgress.Download == TDownload::StartingAhead;
}

void TSiteScanner::AbortDownload() {
    FLateReports.clear(); // reports of the downloads stopped here
    if (!AwaitingReport())
        return;
    FProgress.Download = TDownload::None;
    // What was queued behind the current download goes back to the head of the queue, as if it had
    // never been taken: the last ones taken are the last fetched.
    while (!FQueuedDownloads.empty()) {
        FDone.pop_back();
        FToDo.push_front(std::move(FQueuedDownloads.back()));
        FQueuedDownloads.pop_back();
    }
    FHost.AbortDownload();
}

bool TSiteScanner::HoldReport(std::optional<TTakenPage> &Page) {
    if (FProgress.Download == TDownload::StartingAhead) {
        FProgress.Download = TDownload::Held;
        FHeldPage = std::move(Page);
        return true;
    }
    FProgress.Download = TDownload::None;
    return false;
}

void TSiteScanner::RequeueKnownPages() {
    SpiderDocument *database = FHost.Database();
    if (!database)
        return;
    for (int i = 0; i < database->PageCount(); ++i) {
        AnsiString url = WideToAnsi(database->Pages(i).Url());
        // A stored page is fetched again only when a link to it would be followed.
        if (!IsWebAddress(url) || !url.starts_with(FBaseUrl))
            continue;
        if (Known(url) || InIgnoredFolder(url) || IsIgnoredFile(url))
            continue;
        Enqueue(url);
    }
}

void TSiteScanner::FetchNext() {
    if (FProgress.Loop != TFetchLoop::Outside) {
        FProgress.Loop = TFetchLoop::AgainAsked;
        return;
    }
    TScopeExit outside([this] { FProgress.Loop = TFetchLoop::Outside; });
    do {
        FProgress.Loop = TFetchLoop::Running;
        FetchNextStep();
    } while (FProgress.Loop == TFetchLoop::AgainAsked);
}

void TSiteScanner::FetchNextStep() {
    if (Stopping()) {
        ClearScratchFile();
        Finish();
        return;
    }
    if (NextDownloadKnown()) {
        StartNextDownload(TDownload::Running);
        QueueDownloads();
        return;
    }
    ClearScratchFile();
    AskRemoveUnreached();
    Finish();
}

void TSiteScanner::ClearScratchFile() {
    if (!FScratchUsed)
        return;
    ::unlink(FScratchFile.c_str());
    FScratchUsed = false;
}

AnsiString TSiteScanner::TakeNextAddress() {
    AnsiString url = std::move(FToDo.front());
    FToDo.pop_front();
    FDone.push_back(url);
    return url;
}

void TSiteScanner::StartNextDownload(TDownload As) {
    if (FQueuedDownloads.empty()) {
        DownloadNextQueued(As);
        return;
    }
    // On its way already: its report comes from the host's downloader, never from here.
    FCurrentUrl = std::move(FQueuedDownloads.front());
    FQueuedDownloads.pop_front();
    FProgress.Download = TDownload::Running;
    FHost.ShowCurrentUrl(FCurrentUrl);
}

void TSiteScanner::QueueDownloads() {
    if (FProgress.Download != TDownload::Running || Stopping() || !FHost.QueuesDownloads())
        return;
    while (FQueuedDownloads.size() < MaxQueuedDownloads && !FToDo.empty()) {
        FQueuedDownloads.push_back(TakeNextAddress());
        FHost.StartDownload(FQueuedDownloads.back(), FScratchFile);
    }
}

void TSiteScanner::DownloadNextQueued(TDownload As) {
    ClearScratchFile();
    FCurrentUrl = TakeNextAddress();
    FHost.ShowCurrentUrl(FCurrentUrl);
    FProgress.Download = As;
    FHost.StartDownload(FCurrentUrl, FScratchFile);
}

void TSiteScanner::AskRemoveUnreached() {
    SpiderDocument *database = FHost.Database();
    if (!database)
        return;
    // A new page is appended, and a deletion only moves pages down: the pages of this scan, which
    // it reached by their nature, need no look.
    for (int i = std::min(FPagesBefore, database->PageCount()) - 1; i >= 0; --i) {
        if (i >= database->PageCount())
            continue;
        const SpideredPage &page = database->Pages(i);
        AnsiString url = WideToAnsi(page.Url());
        // The queue is empty by now: every address it knew was fetched.
        if (page.ManuallyAdded() || Known(url))
            continue;
        if (!FHost.AskRemoveUnreachedPage(url))
            return;
        database->DeletePage(i);
    }
}

void TSiteScanner::Finish() {
    if (!Stopping())
        FProgress.State = TScanState::Finished;
    FHost.ScanFinished();
}

void TSiteScanner::PageFetched(TFetchedPage Page) {
    if (FReading) {
        FLateReports.emplace_back(std::move(Page));
        return;
    }
    if (!AwaitingReport())
        return; // a report of a download that was stopped
    std::optional<TTakenPage> page = TakePage(Page);
    if (!HoldReport(page))
        ReadPagesAndGoOn(std::move(page));
}

void TSiteScanner::FetchFailed() {
    if (FReading) {
        FLateReports.emplace_back(std::nullopt);
        return;
    }
    if (!AwaitingReport())
        return;
    if (FCurrentUrl == FStartUrl)
        FProgress.StartReached = false;
    std::optional<TTakenPage> none;
    if (!HoldReport(none))
        FetchNext();
}

std::optional<TSiteScanner::TTakenPage> TSiteScanner::TakePage(TFetchedPage &Page) {
    if (!Page.Body && !Page.Read)
        FScratchUsed = true;
    if (!Page.FinalUrl.empty() && Page.FinalUrl != FCurrentUrl) {
        // A redirect that left the site brought a page of another site.
        if (!Page.FinalUrl.starts_with(FBaseUrl))
            return std::nullopt;
        // One inside it brought the page of another address of the site: kept once, under the
        // address asked for, unless that other address was met first (and is stored or queued).
        const AnsiString landed = KeyOf(Page.FinalUrl);
        if (landed != KeyOf(FCurrentUrl) && !FKnownKeys.Insert(landed))
            return std::nullopt;
    }
    // A picture or a file that a script address serves is no page: reading it as one would store
    // its bytes as the page's text. It counts as reached, as a failed download does.
    if (!webread::html::IsPageMediaType(Page.ContentType)) {
        if (FCurrentUrl == FStartUrl) {
            FProgress.StartReached = false;
            FProgress.StartNotAPage = Page.ContentType;
        }
        return std::nullopt;
    }
    TTakenPage taken{FCurrentUrl, Page.FinalUrl, Page.ContentType, {}, {}};
    if (Page.Read) {
        if (static_cast<std::int64_t>(Page.Read->Bytes) > MaxPageBytes)
            return std::nullopt;
        taken.Read = std::move(Page.Read);
        return taken;
    }
    if (Page.Body) {
        if (static_cast<std::int64_t>(Page.Body->size()) > MaxPageBytes)
            return std::nullopt;
        taken.Bytes = std::move(*Page.Body);
        return taken;
    }
    // Opened without following a link planted at the scratch file's name.
    if (ReadWholeFile(FScratchFile, taken.Bytes, MaxPageBytes, TLinks::Refuse) == TFileRead::Unusable)
        return std::nullopt;
    return taken;
}

void TSiteScanner::ReadPagesAndGoOn(std::optional<TTakenPage> Page) {
    for (;;) {
        // The page is in memory, so the next queued address can be on its way while the page is
        // read. Links found on the page join the queue behind it, so the order of the scan stays as
        // it would be. Not when the report came from inside StartDownload: FetchNext's loop goes on.
        if (FProgress.Loop == TFetchLoop::Outside && !Stopping() && NextDownloadKnown()) {
            StartNextDownload(TDownload::StartingAhead);
            if (FProgress.Download == TDownload::StartingAhead)
                FProgress.Download = TDownload::Running;
        }
        QueueDownloads();
        if (Page && BeginReading(std::move(*Page)) && !ReadSlice()) {
            ScheduleSlice(); // the rest of the page on the next turns of the loop
            return;
        }
        if (!GoOnAfterPage(Page))
            return;
    }
}

bool TSiteScanner::GoOnAfterPage(std::optional<TTakenPage> &Next) {
    if (FProgress.Download == TDownload::Running) {
        // The page's links may have given the queue what the host can run next.
        QueueDownloads();
        return false;
    }
    if (FProgress.Download != TDownload::Held) {
        FetchNext();
        return false;
    }
    // The download started ahead was reported while the page was read: that page is next.
    FProgress.Download = TDownload::None;
    Next = std::move(FHeldPage);
    FHeldPage.reset();
    return true;
}

void TSiteScanner::ScheduleSlice() {
    FHost.ScheduleTurn([this, alive = std::weak_ptr<int>(FAlive), count = FReadingCount] {
        if (!alive.expired() && FReading && count == FReadingCount)
            ContinueReading();
    });
}

void TSiteScanner::ContinueReading() {
    if (!ReadSlice()) {
        ScheduleSlice();
        return;
    }
    std::optional<TTakenPage> next;
    if (GoOnAfterPage(next))
        ReadPagesAndGoOn(std::move(next));
    // Reports that came while the page was read, in their order, until one starts a long read again.
    while (!FReading && !FLateReports.empty()) {
        std::optional<TFetchedPage> report = std::move(FLateReports.front());
        FLateReports.pop_front();
        if (report)
            PageFetched(std::move(*report));
        else
            FetchFailed();
    }
}

bool TSiteScanner::BeginReading(TTakenPage Page) {
    FPageTitle.clear();
    FReading.emplace();
    FReading->Page = std::move(Page);
    const TTakenPage &page = FReading->Page;
    if (page.Read)
        return true;
    // Relative links are relative to where the page really came from.
    if (!FReader->Begin(page.Bytes, page.ContentType, AnsiToWide(page.FinalUrl.empty() ? page.Url : page.FinalUrl))) {
        FinishReading(false);
        return false;
    }
    return true;
}

void TSiteScanner::TakeLinks(TReadPage &Page) {
    for (const AnsiString &link : Page.Links) {
        if (Stopping())
            break;
        LinkFound(link);
    }
    Page.Links.clear();
}

bool TSiteScanner::ReadSlice() {
    TPageReading &r = *FReading;
    if (r.Page.Read) {
        TakeLinks(*r.Page.Read);
        FinishReading(r.Page.Read->Readable && !Stopping());
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PageSliceMs);
    const bool done = FReader->Step(FHost.ReadsInSlices() ? &deadline : nullptr, [this] { return Stopping(); });
    TakeLinks(FReader->Page());
    if (!done)
        return false;
    FinishReading(FReader->Page().Readable);
    return true;
}

void TSiteScanner::FinishReading(bool Store) {
    std::optional<TPageReading> reading = std::move(FReading);
    FReading.reset();
    ++FReadingCount;
    const bool readHere = !reading->Page.Read;
    TReadPage page = readHere ? FReader->Finish() : std::move(*reading->Page.Read);
    FPageTitle = page.Title;
    SpiderDocument *database = Store ? FHost.Database() : nullptr;
    // The database copies the text into the page's one block, made here.
    if (database) {
        database->AddOrUpdatePage(
            AnsiToWide(FPageTitle), AnsiToWide(reading->Page.Url), page.Text, page.MetaKeywords, page.MetaDescription,
            AnsiToWide(FormatDateTime(FormatSettings.ShortDateFormat, Date())), WideString(), 0, 1, page.TextCut);
    }
    if (readHere)
        FReader->GiveRoom(std::move(page.Text));
}

AnsiString TSiteScanner::CutFragment(AnsiString Url) {
    std::size_t hash = Url.find('#');
    if (hash != AnsiString::npos)
        Url.resize(hash);
    return Url;
}

bool TSiteScanner::ExtensionAllowed(std::u16string_view Path) {
    std::size_t dot = Path.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return true;
    WideString extension = u".";
    for (char16_t c : Path.substr(dot + 1))
        if (c != u'/' && c != u'\\')
            extension += c;
    return FHost.ExtensionListed(LowerCase(WideToAnsi(extension)));
}

AnsiString TSiteScanner::NormaliseSlash(AnsiString Url, std::u16string_view Path, bool HasQuery) {
    if (!HasQuery && Path.find(u'.') == std::u16string_view::npos && !Url.empty() && !Url.ends_with('/'))
        Url += '/';
    return Url;
}

bool TSiteScanner::InIgnoredFolder(const AnsiString &Url) const {
    SpiderDocument *database = FHost.Database();
    if (!database)
        return false;
    const TStringList &folders = database->IgnoreFolders();
    for (int i = 0; i < folders.Count(); ++i) {
        AnsiString folder = folders.Strings(i);
        if (!folder.empty() && Url.starts_with(folder))
            return true;
    }
    return false;
}

bool TSiteScanner::IsIgnoredFile(const AnsiString &Url) const {
    SpiderDocument *database = FHost.Database();
    if (!database)
        return false;
    const TStringList &files = database->IgnoreFiles();
    for (int i = 0; i < files.Count(); ++i)
        if (SameText(files.Strings(i), Url))
            return true;
    return false;
}

void TSiteScanner::LinkFound(const AnsiString &Url) {
    if (!Url.starts_with(FBaseUrl))
        return;
    // Most links lead to pages known already: that look comes before the lists are read.
    const AnsiString key = KeyOf(Url);
    if (FKnownKeys.Contains(key))
        return;
    TWrUri parts;
    if (!SplitUri(parts, AnsiToWide(Url)) || !ExtensionAllowed(parts.Path) || IsIgnoredFile(Url) ||
        InIgnoredFolder(Url))
        return;
    Enqueue(Url, key);
}

AnsiString TSiteScanner::KeyOf(const AnsiString &Url) const {
    // One page however its link spells it: as the request the server gets (a blank or a letter past
    // ASCII escaped as the request line carries it), and case does not count.
    AnsiString key = net::RequestTarget(std::string_view(Url).substr(FBaseUrl.size()));
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    // A folder and its index.html are one page: a server answers the folder with that file.
    constexpr std::string_view Index = "index.html";
    if (key.ends_with(Index) && (key.size() == Index.size() || key[key.size() - Index.size() - 1] == '/'))
        key.resize(key.size() - Index.size());
    return key;
}

void TSiteScanner::Enqueue(const AnsiString &Url) { Enqueue(Url, KeyOf(Url)); }

void TSiteScanner::Enqueue(const AnsiString &Url, const AnsiString &Key) {
    FToDo.push_back(Url);
    FKnownKeys.Insert(Key);
}

bool TSiteScanner::Known(const AnsiString &Url) const {
    return Url.size() >= FBaseUrl.size() && SameText(std::string_view(Url).substr(0, FBaseUrl.size()), FBaseUrl) &&
           FKnownKeys.Contains(KeyOf(Url));
}
