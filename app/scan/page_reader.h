// Reading one fetched page: its title, its text as the database keeps it (UTF-8, cut at the page
// text limit), its META keywords and description, and its links as the page gives them. The same
// reading serves the scan on the UI thread (in slices) and the scan's reader thread (at once).
#pragma once

#include "platform/core/strings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TWrHtmlParser;
class TWrHtmlLinksPlugin;
class TWrHtmlTitlePlugin;
class TWrTagFilters;
class TWrUri;

// What a page gave: kept as read, then handed to the scan, which looks its links up and stores it.
struct TReadPage {
    // False when the page could not be read: it is skipped like one that could not be fetched.
    bool Readable = true;
    AnsiString Title;
    // Built in room larger than the text: whoever keeps it keeps an exact copy.
    std::string Text;
    WideString MetaKeywords, MetaDescription;
    bool TextCut = false;
    // The links in page order, resolved against where the page came from as the scan follows them
    // (fragment cut, a folder given its final slash); links that lead nowhere are left out.
    std::vector<AnsiString> Links;
    // The page's size in bytes.
    std::size_t Bytes = 0;
};

class TPageReader {
  public:
    TPageReader();
    ~TPageReader();
    TPageReader(const TPageReader &) = delete;
    TPageReader &operator=(const TPageReader &) = delete;

    // Starts reading Bytes (held by the caller until the page is read); Base is where the page came
    // from. False when the page cannot be read at all (Page() then says so).
    bool Begin(const std::string &Bytes, const AnsiString &ContentType, const WideString &Base);
    // Reads on until the page is read (true) or, when Until is given, until that moment (false).
    // Stopped, checked now and then, ends the reading at once as if the page were unreadable.
    bool Step(const std::chrono::steady_clock::time_point *Until, const std::function<bool()> &Stopped);
    // The page as read so far; its links may be taken before the page is done (Links cleared).
    TReadPage &Page() { return FPage; }
    // Ends the reading and hands the page over, its text in the room it was built in.
    TReadPage Finish();
    // Room for the next page's text (a page's text, kept no more): building a text in room it fits
    // costs no growing.
    void GiveRoom(std::string Room);
    // Reads a whole page at once.
    TReadPage Read(const std::string &Bytes, const AnsiString &ContentType, const WideString &Base);

  private:
    void SetUpParser();
    void DropParser();
    void TextPiece();
    void MetaTag();
    void LinkFound(std::u16string_view Link);
    void BaseFound(std::u16string_view Href);

    std::unique_ptr<TWrHtmlParser> FParser;
    std::unique_ptr<TWrTagFilters> FTagFilters;
    std::unique_ptr<TWrHtmlLinksPlugin> FLinks;
    std::unique_ptr<TWrHtmlTitlePlugin> FTitle;
    TReadPage FPage;
    // The address the page's links are resolved against (the page's own, or the one its first BASE
    // names), split once for all its links.
    WideString FBase;
    std::unique_ptr<TWrUri> FBaseParts;
    bool FBaseSplit = false;
    bool FBaseTaken = false;
    // The room the next page's text is built in, and how much the last page's took: room made anew is
    // made that large at once.
    std::string FTextRoom;
    std::size_t FRoomSize = 0;
};
