// The site scan. A scan is a queue of addresses: the start address, the pages the database knows
// already, and every link of a read page that stays inside the site. Each download's report takes
// the next address; when the queue runs dry the owner may remove the pages this scan did not reach.
//
// A page is read from the scratch file with the tokenizer: its title through the title plugin, its
// links through the links plugin, META keywords and description from META start tags, its text from
// the text pieces. The bytes are decoded as a browser would choose (byte-order mark, HTTP header,
// META charset, Windows-1252).
#include "app/scan/site_scanner.h"

#include "app/document/page_database.h"
#include "platform/core/datetime.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "webread/html/charset_tables.h"
#include "webread/html/html_parser.h"
#include "webread/html/html_plugins.h"
#include "webread/html/html_tables.h"
#include "webread/unicode/single_byte_codecs.h"
#include "webread/unicode/wide_string.h"
#include "webread/uri/uri.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace app::scan {

namespace {

bool SameDecoder(const TWrDecoder &A, const TWrDecoder &B) { return A.ReadChar == B.ReadChar && A.Init == B.Init; }

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f'; }

char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool StartsTextAt(std::string_view S, std::size_t At, std::string_view Prefix) {
    if (At + Prefix.size() > S.size())
        return false;
    for (std::size_t i = 0; i < Prefix.size(); ++i)
        if (AsciiLower(S[At + i]) != Prefix[i])
            return false;
    return true;
}

// The attributes of one tag, from just after its name to its ">" (or the end of the text).
std::vector<std::pair<AnsiString, AnsiString>> TagAttributes(std::string_view S, std::size_t &Pos) {
    std::vector<std::pair<AnsiString, AnsiString>> result;
    while (Pos < S.size()) {
        while (Pos < S.size() && (IsBlank(S[Pos]) || S[Pos] == '/'))
            ++Pos;
        if (Pos >= S.size() || S[Pos] == '>')
            break;
        AnsiString name;
        while (Pos < S.size() && !IsBlank(S[Pos]) && S[Pos] != '=' && S[Pos] != '>' && S[Pos] != '/')
            name += AsciiLower(S[Pos++]);
        while (Pos < S.size() && IsBlank(S[Pos]))
            ++Pos;
        AnsiString value;
        if (Pos < S.size() && S[Pos] == '=') {
            ++Pos;
            while (Pos < S.size() && IsBlank(S[Pos]))
                ++Pos;
            if (Pos < S.size() && (S[Pos] == '"' || S[Pos] == '\'')) {
                char quote = S[Pos++];
                while (Pos < S.size() && S[Pos] != quote)
                    value += S[Pos++];
                if (Pos < S.size())
                    ++Pos;
            } else {
                while (Pos < S.size() && !IsBlank(S[Pos]) && S[Pos] != '>')
                    value += S[Pos++];
            }
        }
        if (!name.empty())
            result.emplace_back(std::move(name), std::move(value));
    }
    return result;
}

// The registry's decoder for a charset name, as a browser takes the label; nullptr when unknown.
const TWrDecoder *DecoderForLabel(const AnsiString &Label) {
    AnsiString name = Trim(Label);
    if (name.empty())
        return nullptr;
    const TWrDecoder *found = FindCharsetDecoder(AnsiToWide(name));
    if (found && SameDecoder(*found, DecodeLatin1))
        return &DecodeWindows1252;
    return found;
}

bool IsWideDecoder(const TWrDecoder &D) {
    for (const TWrDecoder *wide : {&DecodeUtf16BE, &DecodeUtf16LE, &DecodeUcs2BE, &DecodeUcs2LE, &DecodeUtf32BE,
                                   &DecodeUtf32LE, &DecodeUcs4BE, &DecodeUcs4LE})
        if (SameDecoder(D, *wide))
            return true;
    return false;
}

} // namespace

AnsiString ContentTypeCharset(std::string_view ContentType) {
    std::size_t pos = ContentType.find(';');
    while (pos != std::string_view::npos) {
        ++pos;
        while (pos < ContentType.size() && IsBlank(ContentType[pos]))
            ++pos;
        if (StartsTextAt(ContentType, pos, "charset")) {
            std::size_t at = pos + 7;
            while (at < ContentType.size() && IsBlank(ContentType[at]))
                ++at;
            if (at < ContentType.size() && ContentType[at] == '=') {
                ++at;
                while (at < ContentType.size() && IsBlank(ContentType[at]))
                    ++at;
                AnsiString value;
                char quote = 0;
                if (at < ContentType.size() && (ContentType[at] == '"' || ContentType[at] == '\''))
                    quote = ContentType[at++];
                while (at < ContentType.size() && ContentType[at] != ';' && ContentType[at] != quote &&
                       (quote || !IsBlank(ContentType[at])))
                    value += ContentType[at++];
                return Trim(value);
            }
        }
        pos = ContentType.find(';', pos);
    }
    return {};
}

AnsiString MetaCharset(std::string_view Bytes) {
    std::string_view window = Bytes.substr(0, std::min(Bytes.size(), MetaCharsetWindow));
    std::size_t pos = 0;
    while ((pos = window.find('<', pos)) != std::string_view::npos) {
        ++pos;
        if (!StartsTextAt(window, pos, "meta") || pos + 4 >= window.size() ||
            !(IsBlank(window[pos + 4]) || window[pos + 4] == '/'))
            continue;
        pos += 4;
        AnsiString httpEquiv, content, charset;
        bool hasCharset = false;
        for (auto &[name, value] : TagAttributes(window, pos)) {
            if (name == "charset" && !hasCharset) {
                charset = value;
                hasCharset = true;
            } else if (name == "http-equiv" && httpEquiv.empty()) {
                httpEquiv = value;
            } else if (name == "content" && content.empty()) {
                content = value;
            }
        }
        if (hasCharset && !Trim(charset).empty())
            return Trim(charset);
        if (SameText(Trim(httpEquiv), "content-type")) {
            AnsiString fromContent = ContentTypeCharset(content);
            if (!fromContent.empty())
                return fromContent;
        }
    }
    return {};
}

TPageEncoding ChoosePageEncoding(std::string_view Bytes, std::string_view ContentType) {
    if (Bytes.starts_with("\xEF\xBB\xBF"))
        return {&DecodeUtf8, 3};
    if (Bytes.starts_with("\xFE\xFF"))
        return {&DecodeUtf16BE, 2};
    if (Bytes.starts_with("\xFF\xFE"))
        return {&DecodeUtf16LE, 2};
    if (const TWrDecoder *fromHeader = DecoderForLabel(ContentTypeCharset(ContentType)))
        return {fromHeader, 0};
    AnsiString metaLabel = MetaCharset(Bytes);
    // The META tag was readable as ASCII, so the page cannot be in a two- or four-byte form.
    if (StartsTextAt(metaLabel, 0, "utf-16") || StartsTextAt(metaLabel, 0, "utf-32"))
        return {&DecodeUtf8, 0};
    if (const TWrDecoder *fromMeta = DecoderForLabel(metaLabel))
        return {IsWideDecoder(*fromMeta) ? &DecodeUtf8 : fromMeta, 0};
    return {&DecodeWindows1252, 0};
}

WideString PageTextPiece(std::u16string_view Text) {
    WideString piece;
    AppendPageTextPiece(piece, Text);
    return piece;
}

bool AppendPageTextPiece(WideString &Out, std::u16string_view Text) {
    // Line breaks become blanks, which trimming drops: trimming the raw piece gives the same ends.
    std::size_t begin = 0, end = Text.size();
    while (begin < end && Text[begin] <= u' ')
        ++begin;
    while (end > begin && Text[end - 1] <= u' ')
        --end;
    if (begin == end)
        return false;
    // The last unit before end is no line break, so a CR LF never reaches past end.
    for (std::size_t i = begin;;) {
        std::size_t lineEnd = static_cast<std::size_t>(
            FindEitherWideChar(Text.data() + i, Text.data() + end, u'\r', u'\n') - Text.data());
        if (lineEnd == end) {
            Out.append(Text.substr(i, end - i));
            return true;
        }
        Out.append(Text.substr(i, lineEnd - i));
        Out += u' ';
        i = lineEnd + (Text.substr(lineEnd, 2) == u"\r\n" ? 2 : 1);
    }
}

bool IsWebAddress(std::string_view Url) { return StartsTextAt(Url, 0, "http://") || StartsTextAt(Url, 0, "https://"); }

} // namespace app::scan

using namespace app::scan;

namespace {

// The tokenizer's name tables and the charset names, filled once before the first page is read.
void BuildScanTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        BuildTagIdTable();
        BuildAttribIdTable();
        BuildEntityNameTable();
        BuildCharsetNameTable();
    });
}

AnsiString LookupKey(const AnsiString &Url) { return LowerCase(Url); }

// The largest text buffer kept for the next page: far above a usual page's text.
constexpr std::size_t KeptPageTextUnits = 1 << 20;
// After a page larger than this, the parser goes with the room it decoded the page into, so that
// memory follows what the database keeps rather than the largest page ever read.
constexpr std::size_t KeptParserBytes = 1 << 20;

// Why ReadScratchFile gave no bytes.
enum class TScratchRead { Read, Missing, Unusable };

// The downloaded page, opened without following a link planted at the scratch file's name.
TScratchRead ReadScratchFile(const AnsiString &Path, std::string &Bytes) {
    Bytes.clear();
    int fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? TScratchRead::Missing : TScratchRead::Unusable;
    struct stat st {};
    TScratchRead result = TScratchRead::Read;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxPageBytes) {
        result = TScratchRead::Unusable;
    } else {
        Bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < Bytes.size()) {
            ssize_t n = ::read(fd, Bytes.data() + done, Bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        Bytes.resize(done);
    }
    ::close(fd);
    return result;
}

} // namespace

TSiteScanner::TSiteScanner(TSiteScanHost &Host, AnsiString ScratchFile)
    : FHost(Host), FScratchFile(std::move(ScratchFile)) {
    BuildScanTables();
    FLinks = std::make_unique<TWrHtmlLinksPlugin>(nullptr);
    FLinks->SetLink_A_href(true);
    FLinks->SetLink_FRAME_src(true);
    FLinks->SetLink_IFRAME_longdesc(true);
    FLinks->SetLink_IFRAME_src(true);
    FLinks->OnLink = [this](TWrHtmlLinksPlugin *, std::uint32_t, std::uint32_t, WideString &Link, bool &, bool &) {
        LinkFound(Link);
    };
    FTitle = std::make_unique<TWrHtmlTitlePlugin>(nullptr);
    FTitle->OnTitle = [this](TWrHtmlTitlePlugin *Sender) { FPageTitle = WideToAnsi(Sender->Title()); };
}

TSiteScanner::~TSiteScanner() {
    if (FDownloading)
        FHost.AbortDownload();
    // The plugins leave the parser before it goes; the filter set tells the parser it goes.
    FLinks.reset();
    FTitle.reset();
    FTagFilters.reset();
    FParser.reset();
}

void TSiteScanner::SetUpParser() {
    if (FParser)
        return;
    FParser = std::make_unique<TWrHtmlParser>();
    FTagFilters = std::make_unique<TWrTagFilters>();
    FTagFilters->SetStartTagFilters({TAG_A, TAG_META}, fiShow);
    FTagFilters->SetTagFilterBoth(TAG_DL, fiShow);
    FParser->SetHtmlTagFilterSet(FTagFilters.get());
    FParser->SetFilterText(fiShow);
    FLinks->SetHtmlParser(FParser.get());
    FTitle->SetHtmlParser(FParser.get());
}

void TSiteScanner::DropParser() {
    FLinks->SetHtmlParser(nullptr);
    FTitle->SetHtmlParser(nullptr);
    FTagFilters.reset();
    FParser.reset();
}

TScanStart TSiteScanner::Start(AnsiString &Address) {
    if (Address.empty() || Address == "http://")
        return TScanStart::NoAddress;
    Address = Trim(Address);
    if (Address.empty())
        return TScanStart::NoAddress;
    if (!Address.ends_with('/'))
        Address += '/';
    // Only a web address with a host can be scanned.
    TWrUri start;
    if (!IsWebAddress(Address) || !SplitUri(start, AnsiToWide(Address)) || start.Host.empty())
        return TScanStart::NoAddress;

    SpiderDocument *database = FHost.Database();
    AnsiString siteUrl = FHost.SiteUrl();
    if (database && !siteUrl.empty() && siteUrl != Address && database->PageCount() > 0) {
        if (!FHost.AskDiscardPages(siteUrl, Address))
            return TScanStart::Declined;
        for (int i = database->PageCount() - 1; i >= 0; --i)
            database->DeletePage(i);
    }

    if (FDownloading) {
        FDownloading = false;
        FHost.AbortDownload();
    }
    FStopRequested = false;
    FHeldReport = false;
    FHeldPage.reset();
    FToDo.clear();
    FToDoKeys.clear();
    FDone.clear();
    FDoneKeys.clear();
    FCurrentUrl.clear();
    FStartReached = true;
    FState = TScanState::Scanning;

    FHost.SetSiteUrl(Address);
    FBaseUrl = Address;
    Enqueue(Address);
    FLinks->SetBaseUri(AnsiToWide(Address));
    RequeueKnownPages();
    FetchNext();
    return TScanStart::Started;
}

void TSiteScanner::Stop() {
    FStopRequested = true;
    if (FDownloading) {
        FDownloading = false;
        FHost.AbortDownload();
    }
    if (FState == TScanState::Scanning)
        FState = TScanState::Stopped;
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
        if (Queued(url) || InIgnoredFolder(url) || IsIgnoredFile(url))
            continue;
        Enqueue(url);
    }
}

void TSiteScanner::FetchNext() {
    if (FInFetchNext) {
        FFetchAgain = true;
        return;
    }
    struct TGuard {
        bool &Flag;
        ~TGuard() { Flag = false; }
    } guard{FInFetchNext};
    FInFetchNext = true;
    do {
        FFetchAgain = false;
        FetchNextStep();
    } while (FFetchAgain);
}

void TSiteScanner::FetchNextStep() {
    if (FStopRequested) {
        ::unlink(FScratchFile.c_str());
        Finish();
        return;
    }
    if (!FToDo.empty()) {
        DownloadNextQueued();
        return;
    }
    ::unlink(FScratchFile.c_str());
    AskRemoveUnreached();
    Finish();
}

void TSiteScanner::DownloadNextQueued() {
    ::unlink(FScratchFile.c_str());
    FCurrentUrl = FToDo.front();
    FToDo.pop_front();
    FToDoKeys.erase(FToDoKeys.find(LookupKey(FCurrentUrl)));
    FDone.push_back(FCurrentUrl);
    FDoneKeys.insert(LookupKey(FCurrentUrl));
    FHost.ShowCurrentUrl(FCurrentUrl);
    FLinks->SetBaseUri(AnsiToWide(FCurrentUrl));
    FDownloading = true;
    FHost.StartDownload(FCurrentUrl, FScratchFile);
}

void TSiteScanner::AskRemoveUnreached() {
    SpiderDocument *database = FHost.Database();
    if (!database)
        return;
    for (int i = database->PageCount() - 1; i >= 0; --i) {
        if (i >= database->PageCount())
            continue;
        const SpideredPage &page = database->Pages(i);
        AnsiString url = WideToAnsi(page.Url());
        if (page.ManuallyAdded() || Done(url))
            continue;
        if (!FHost.AskRemoveUnreachedPage(url))
            return;
        database->DeletePage(i);
    }
}

void TSiteScanner::Finish() {
    FState = FStopRequested ? TScanState::Stopped : TScanState::Finished;
    FHost.ScanFinished();
}

void TSiteScanner::PageFetched(const TFetchedPage &Page) {
    if (!FDownloading)
        return; // a report of a download that was stopped
    FDownloading = false;
    std::optional<TTakenPage> page = TakePage(Page);
    if (FStartingAhead) {
        FHeldReport = true;
        FHeldPage = std::move(page);
        return;
    }
    ReadPagesAndGoOn(std::move(page));
}

void TSiteScanner::FetchFailed() {
    if (!FDownloading)
        return;
    FDownloading = false;
    if (FCurrentUrl == FBaseUrl)
        FStartReached = false;
    if (FStartingAhead) {
        FHeldReport = true;
        FHeldPage.reset();
        return;
    }
    FetchNext();
}

std::optional<TSiteScanner::TTakenPage> TSiteScanner::TakePage(const TFetchedPage &Page) {
    // A redirect that left the site brought a page of another site.
    if (!Page.FinalUrl.empty() && Page.FinalUrl != FCurrentUrl && !Page.FinalUrl.starts_with(FBaseUrl))
        return std::nullopt;
    TTakenPage taken{FCurrentUrl, Page.FinalUrl, Page.ContentType, {}};
    if (ReadScratchFile(FScratchFile, taken.Bytes) == TScratchRead::Unusable)
        return std::nullopt;
    return taken;
}

void TSiteScanner::ReadPagesAndGoOn(std::optional<TTakenPage> Page) {
    for (;;) {
        // The page is in memory, so the next queued address can be on its way while the page is
        // read. Links found on the page join the queue behind it, so the order of the scan stays as
        // it would be. Not when the report came from inside StartDownload: FetchNext's loop goes on.
        if (!FInFetchNext && !FStopRequested && !FToDo.empty()) {
            FStartingAhead = true;
            DownloadNextQueued();
            FStartingAhead = false;
        }
        if (Page)
            ReadPage(*Page);
        if (FDownloading)
            return;
        if (!FHeldReport) {
            FetchNext();
            return;
        }
        // The download started ahead was reported at once: that page is next.
        FHeldReport = false;
        Page = std::move(FHeldPage);
        FHeldPage.reset();
    }
}

void TSiteScanner::ReadPage(const TTakenPage &Page) {
    const std::string &bytes = Page.Bytes;
    SetUpParser();
    FPageTitle.clear();
    FTitle->Reset();
    // Relative links are relative to where the page really came from.
    FLinks->SetBaseUri(AnsiToWide(Page.FinalUrl.empty() ? Page.Url : Page.FinalUrl));

    // The page's text is built in a buffer kept from page to page, so that it does not grow anew
    // for every page; the database stores its UTF-8 form. The room an unusually large page
    // needed is not kept.
    WideString text, metaKeywords, metaDescription;
    text.swap(FPageText);
    text.clear();
    struct TKeepBuffer {
        WideString &Text, &Kept;
        ~TKeepBuffer() {
            if (Text.capacity() <= KeptPageTextUnits)
                Kept.swap(Text);
        }
    } keep{text, FPageText};
    try {
        TPageEncoding encoding = ChoosePageEncoding(bytes, Page.ContentType);
        FParser->SetDecoder(*encoding.Decoder);
        FParser->AttachSourceBuffer(bytes.data() + encoding.SkipBytes, bytes.data() + bytes.size());
        while (!FStopRequested && FParser->AdvanceToNextPiece()) {
            if (FParser->PieceType() == ptText) {
                if (AppendPageTextPiece(text, FParser->CollectedText()))
                    text += u' ';
            } else if (FParser->PieceType() == ptHtmlTag && FParser->HtmlTag()->TagID() == TAG_META &&
                       FParser->HtmlTag()->TagKind() != tkEnd) {
                TWrHtmlTag *tag = FParser->HtmlTag();
                WideString name = WideLowerCase(tag->ValueOfName(u"name"));
                if (name == u"keywords")
                    metaKeywords += tag->ValueOfName(u"content");
                else if (name == u"description")
                    metaDescription += tag->ValueOfName(u"content");
            }
        }
    } catch (const Exception &) {
        // A page that cannot be read is skipped like one that could not be fetched.
        FParser->AttachSourceBuffer(nullptr, nullptr);
        if (bytes.size() > KeptParserBytes)
            DropParser();
        return;
    }
    FParser->AttachSourceBuffer(nullptr, nullptr);
    if (bytes.size() > KeptParserBytes)
        DropParser();

    if (SpiderDocument *database = FHost.Database())
        database->AddOrUpdatePage(AnsiToWide(FPageTitle), AnsiToWide(Page.Url), WideToUtf8(text), metaKeywords,
                                  metaDescription, AnsiToWide(FormatDateTime(FormatSettings.ShortDateFormat, Date())),
                                  WideString(), 0, 1);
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

void TSiteScanner::LinkFound(std::u16string_view Link) {
    const WideString &base = FLinks->BaseUri();
    if (!FLinkBase || FLinkBaseText != base) {
        FLinkBaseText = base;
        FLinkBase = std::make_unique<TWrUri>();
        FLinkBaseSplit = SplitUri(*FLinkBase, base);
    }
    WideString resolved;
    if (!FLinkBaseSplit || !ResolveUriReference(*FLinkBase, Link, resolved))
        resolved.clear();
    AnsiString url = CutFragment(WideToAnsi(resolved));
    if (url.empty())
        return;
    TWrUri parts;
    if (!SplitUri(parts, AnsiToWide(url)))
        return;
    if (!ExtensionAllowed(parts.Path))
        return;
    url = NormaliseSlash(std::move(url), parts.Path, parts.HasQuery);
    if (!url.starts_with(FBaseUrl))
        return;
    AnsiString key = LookupKey(url);
    if (FDoneKeys.contains(key) || FToDoKeys.contains(key) || IsIgnoredFile(url) || InIgnoredFolder(url))
        return;
    Enqueue(url, std::move(key));
}

void TSiteScanner::Enqueue(const AnsiString &Url) { Enqueue(Url, LookupKey(Url)); }

void TSiteScanner::Enqueue(const AnsiString &Url, AnsiString Key) {
    FToDo.push_back(Url);
    FToDoKeys.insert(std::move(Key));
}

bool TSiteScanner::Queued(const AnsiString &Url) const { return FToDoKeys.contains(LookupKey(Url)); }

bool TSiteScanner::Done(const AnsiString &Url) const { return FDoneKeys.contains(LookupKey(Url)); }
