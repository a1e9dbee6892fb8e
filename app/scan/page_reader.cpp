// The tokenizer reads the page: its title through the title plugin, its links through the links
// plugin, META keywords and description from META start tags, its text from the text pieces. The
// bytes are decoded as a browser would choose (see page_decoding.h).
#include "app/scan/page_reader.h"

#include "app/scan/site_scanner.h"
#include "platform/core/sysutils.h"
#include "webread/html/charset_tables.h"
#include "webread/html/html_parser.h"
#include "webread/html/html_plugins.h"
#include "webread/html/html_tables.h"
#include "webread/html/page_decoding.h"
#include "webread/unicode/wide_string.h"
#include "webread/uri/uri.h"

#include <algorithm>
#include <mutex>

namespace {

// The tokenizer's name tables and the charset names, filled once before the first page is read
// (by whichever thread comes first).
void BuildScanTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        BuildTagIdTable();
        BuildAttribIdTable();
        BuildEntityNameTable();
        BuildCharsetNameTable();
    });
}

// After a page larger than this, the parser goes with the room it decoded the page into, so that
// memory follows what the database keeps rather than the largest page ever read.
constexpr std::size_t KeptParserBytes = 1 << 20;
// Bytes decoded between two looks at the clock: a fraction of a millisecond.
constexpr std::size_t DecodeStepBytes = 256 * 1024;

} // namespace

TPageReader::TPageReader() {
    BuildScanTables();
    FLinks = std::make_unique<TWrHtmlLinksPlugin>(nullptr);
    FLinks->SetLink_A_href(true);
    FLinks->SetLink_FRAME_src(true);
    FLinks->SetLink_IFRAME_longdesc(true);
    FLinks->SetLink_IFRAME_src(true);
    FLinks->OnLink = [this](TWrHtmlLinksPlugin *, std::uint32_t, std::uint32_t, WideString &Link, bool &, bool &) {
        LinkFound(Link);
    };
    // A page's BASE element moves its relative links, as a browser follows them.
    FLinks->SetBASE_href(true);
    FLinks->OnBaseHref = [this](TWrHtmlLinksPlugin *, std::uint32_t, std::uint32_t, WideString &Href, bool &,
                                bool &) { BaseFound(Href); };
    FTitle = std::make_unique<TWrHtmlTitlePlugin>(nullptr);
    FTitle->OnTitle = [this](TWrHtmlTitlePlugin *Sender) { FPage.Title = WideToAnsi(Sender->Title()); };
}

TPageReader::~TPageReader() {
    // The plugins leave the parser before it goes; the filter set tells the parser it goes.
    FLinks.reset();
    FTitle.reset();
    FTagFilters.reset();
    FParser.reset();
}

void TPageReader::SetUpParser() {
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

void TPageReader::DropParser() {
    FLinks->SetHtmlParser(nullptr);
    FTitle->SetHtmlParser(nullptr);
    FTagFilters.reset();
    FParser.reset();
}

bool TPageReader::Begin(const std::string &Bytes, const AnsiString &ContentType, const WideString &Base) {
    SetUpParser();
    FTitle->Reset();
    FPage = TReadPage();
    FPage.Bytes = Bytes.size();
    FPage.Text = std::move(FTextRoom);
    FPage.Text.clear();
    FPage.Text.reserve(FRoomSize);
    if (!FBaseParts || FBase != Base) {
        FBase = Base;
        FBaseParts = std::make_unique<TWrUri>();
        FBaseSplit = SplitUri(*FBaseParts, Base);
    }
    FBaseTaken = false;
    FLinks->SetBaseUri(Base);
    try {
        webread::html::AttachPageSource(*FParser, Bytes, ContentType);
    } catch (const Exception &) {
        FPage.Readable = false;
        return false;
    }
    return true;
}

void TPageReader::TextPiece() {
    std::string &text = FPage.Text;
    if (!FPage.TextCut && scan::AppendPageTextPiece(text, FParser->CollectedText()))
        text += ' ';
    if (text.size() > scan::MaxPageTextBytes) {
        // Cut on a character's first byte, so the text stays whole UTF-8.
        std::size_t cut = scan::MaxPageTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
        FPage.TextCut = true;
    }
}

void TPageReader::LinkFound(std::u16string_view Link) {
    // The fragment that is cut leaves the path and the query as the resolution gave them.
    WideString resolved;
    TWrUri parts;
    if (!FBaseSplit || !ResolveUriReference(*FBaseParts, Link, resolved, parts))
        return;
    AnsiString url = TSiteScanner::CutFragment(WideToAnsi(resolved));
    if (url.empty())
        return;
    FPage.Links.push_back(TSiteScanner::NormaliseSlash(std::move(url), parts.Path, parts.HasQuery));
}

void TPageReader::BaseFound(std::u16string_view Href) {
    // Only the first BASE with an address counts, and only one that names a web address (itself
    // resolved against the page's).
    if (FBaseTaken || !FBaseSplit)
        return;
    FBaseTaken = true;
    WideString resolved;
    TWrUri parts;
    if (Href.empty() || !ResolveUriReference(*FBaseParts, Href, resolved, parts))
        return;
    const WideString scheme = WideLowerCase(parts.Scheme);
    if ((scheme != u"http" && scheme != u"https") || !parts.HasHost)
        return;
    FBase = resolved;
    *FBaseParts = std::move(parts);
}

void TPageReader::MetaTag() {
    TWrHtmlTag *tag = FParser->HtmlTag();
    WideString name = WideLowerCase(tag->ValueOfName(u"name"));
    if (name == u"keywords")
        FPage.MetaKeywords += tag->ValueOfName(u"content");
    else if (name == u"description")
        FPage.MetaDescription += tag->ValueOfName(u"content");
}

bool TPageReader::Step(const std::chrono::steady_clock::time_point *Until, const std::function<bool()> &Stopped) {
    using Clock = std::chrono::steady_clock;
    if (!FPage.Readable)
        return true;
    try {
        // A page in another code page than Latin-1 is decoded before its first piece: a long one over
        // several steps.
        while (!Stopped() && !FParser->DecodeAhead(DecodeStepBytes))
            if (Until && Clock::now() >= *Until)
                return false;
        for (unsigned pieces = 1; !Stopped(); ++pieces) {
            if (!FParser->AdvanceToNextPiece())
                return true;
            if (FParser->PieceType() == ptText)
                TextPiece();
            else if (FParser->PieceType() == ptHtmlTag && FParser->HtmlTag()->TagID() == TAG_META &&
                     FParser->HtmlTag()->TagKind() != tkEnd)
                MetaTag();
            // The clock is read now and then only: a piece takes far less than a step.
            if (Until && pieces % 64 == 0 && Clock::now() >= *Until)
                return false;
        }
    } catch (const Exception &) {
        // A page that cannot be read is skipped like one that could not be fetched.
    }
    FPage.Readable = false;
    return true;
}

TReadPage TPageReader::Finish() {
    if (FParser) {
        FParser->AttachSourceBuffer(nullptr, nullptr);
        if (FPage.Bytes > KeptParserBytes)
            DropParser();
    }
    TReadPage page = std::move(FPage);
    FPage = TReadPage();
    FRoomSize = std::min(page.Text.capacity(), 2 * scan::MaxPageTextBytes);
    if (!page.Readable)
        GiveRoom(std::move(page.Text));
    return page;
}

void TPageReader::GiveRoom(std::string Room) {
    // A text grown anew for every page cost a string of allocations each; a room past the largest
    // text kept would only hold memory.
    Room.clear();
    if (Room.capacity() <= 2 * scan::MaxPageTextBytes)
        FTextRoom = std::move(Room);
}

TReadPage TPageReader::Read(const std::string &Bytes, const AnsiString &ContentType, const WideString &Base) {
    if (Begin(Bytes, ContentType, Base))
        Step(nullptr, [] { return false; });
    return Finish();
}
