// TWrHtmlParser: a pull tokenizer for HTML. The caller attaches a source and calls
// AdvanceToNextPiece until it returns false; each true result leaves one piece (a tag, a comment,
// a run of text, the content of a SCRIPT element, ...) in PieceType, CollectedText and the tag
// objects. Filters decide which pieces reach the caller and which reach attached plugins; a piece
// nobody wants is skipped without collecting it. No document tree is built.
#pragma once

#include "webread/html/html_filters.h"
#include "webread/html/html_tag.h"
#include "webread/unicode/unicode_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TWrHtmlParserPlugin;

// The piece types, in their fixed numbering; one list gives the enumeration and the trace names.
#define WR_HTML_PIECE_TYPES(X)                                                                                         \
    X(ptASP, 1)                                                                                                        \
    X(ptCDataSection, 2)                                                                                               \
    X(ptComment, 3)                                                                                                    \
    X(ptCustomTag, 4)                                                                                                  \
    X(ptDTD, 5)                                                                                                        \
    X(ptExclamationMarkup, 6)                                                                                          \
    X(ptHtmlPI, 7)                                                                                                     \
    X(ptHtmlTag, 8)                                                                                                    \
    X(ptPHP, 9)                                                                                                        \
    X(ptScript, 10)                                                                                                    \
    X(ptSsiTag, 11)                                                                                                    \
    X(ptStyle, 12)                                                                                                     \
    X(ptText, 13)                                                                                                      \
    X(ptTitle, 14)                                                                                                     \
    X(ptXmlPI, 15)

enum TWrPieceType : std::uint8_t {
    ptNone = 0,
#define WR_PIECE_ENUM(name, value) name = value,
    WR_HTML_PIECE_TYPES(WR_PIECE_ENUM)
#undef WR_PIECE_ENUM
};
constexpr int PieceTypeCount = 16; // 0 and the fifteen types

// "ptComment" and so on; "ptNone" for 0 and anything out of range.
const char *PieceTypeName(std::uint8_t Type);

namespace webread::html {

// Tag kinds that carry per-tag filters, in the order the parser creates them.
enum TTagKindIndex { tkiCustom = 0, tkiHtml = 1, tkiSsi = 2 };
constexpr int TagKindCount = 3;

// A tag ID -> flag word table: a flat array for the IDs of the tag table, a map beyond it. A word
// of 0 means "no entry" (every stored word carries its filter bits, so it is never 0).
class TTagWordTable {
  public:
    std::uint32_t Get(std::uint32_t ID) const {
        if (ID < FlatSize)
            return FFlat[ID];
        auto it = FMore.find(ID);
        return it == FMore.end() ? 0 : it->second;
    }
    void Set(std::uint32_t ID, std::uint32_t Word);
    void Remove(std::uint32_t ID) { Set(ID, 0); }
    void Clear();
    std::vector<std::uint32_t> IDs() const;

  private:
    static constexpr std::uint32_t FlatSize = 128;
    std::uint32_t FFlat[FlatSize] = {};
    std::map<std::uint32_t, std::uint32_t> FMore;
};

template <class U> struct PieceEngine;

} // namespace webread::html

class TWrHtmlParser : public TWrUnicodeReader, public TagFiltersListener {
  public:
    TWrHtmlParser();
    ~TWrHtmlParser() override;
    AnsiString ClassName() const override { return "TWrHtmlParser"; }

    // Sources. Each attach starts a new document: the reading position, a pending SCRIPT, STYLE or
    // TITLE content and the PRE depth start afresh.
    void AttachSourceBuffer(const void *Start, const void *End, std::u16string_view Name = {});
    void AttachSourceText(std::string_view Text);
    void AttachSourceStream(TStream *Stream) { AttachSourceStreamNamed(Stream, {}); }
    void AttachSourceStreamNamed(TStream *Stream, std::u16string_view Name);
    void SetDecoder(const TWrDecoder &Decoder);

    // Reads pieces until one is to go to the caller (true) or the input ends (false).
    bool AdvanceToNextPiece();
    // A source in another code page than Latin-1 is decoded to UTF-16 before its first piece. This
    // decodes about MaxBytes more of it, so that a caller can spread a long page over several turns
    // of its loop; true once nothing is left (the next AdvanceToNextPiece decodes whatever is).
    bool DecodeAhead(std::size_t MaxBytes);
    std::uint8_t PieceType() const { return FPieceType; }
    // The text of the piece just read, for the kinds that collect text.
    const WideString &CollectedText() const { return FCollect; }
    TWrHtmlTag *HtmlTag() { return &FHtmlTag; }
    TWrCustomTag *CustomTag() { return &FCustomTag; }
    TWrSsiTag *SsiTag() { return &FSsiTag; }

    bool EnableASP() const { return FEnableASP; }
    void SetEnableASP(bool Value) { FEnableASP = Value; }
    bool EnableCustomTags() const { return FEnableCustomTags; }
    void SetEnableCustomTags(bool Value) { FEnableCustomTags = Value; }
    bool EnablePHP() const { return FEnablePHP; }
    void SetEnablePHP(bool Value) { FEnablePHP = Value; }
    bool EnableSSI() const { return FEnableSSI; }
    void SetEnableSSI(bool Value) { FEnableSSI = Value; }
    char16_t CustomTagChar() const { return FCustomTagChar; }
    void SetCustomTagChar(char16_t Value) { FCustomTagChar = Value; }
    bool NormalizeWhiteSpace() const { return (FPreDepth & 0x80000000u) == 0; }
    void SetNormalizeWhiteSpace(bool Value);
    // Bit 31 set while NormalizeWhiteSpace is off; the low bits count open PRE elements.
    std::uint32_t PreDepth() const { return FPreDepth; }

    // The caller's filter per simple piece kind.
    TWrFilter PieceFilter(std::uint8_t Type) const { return FPieceFilter[Type]; }
    void SetPieceFilter(std::uint8_t Type, TWrFilter Value);
    TWrFilter FilterASPs() const { return FPieceFilter[ptASP]; }
    void SetFilterASPs(TWrFilter Value) { SetPieceFilter(ptASP, Value); }
    TWrFilter FilterCDataSections() const { return FPieceFilter[ptCDataSection]; }
    void SetFilterCDataSections(TWrFilter Value) { SetPieceFilter(ptCDataSection, Value); }
    TWrFilter FilterComments() const { return FPieceFilter[ptComment]; }
    void SetFilterComments(TWrFilter Value) { SetPieceFilter(ptComment, Value); }
    TWrFilter FilterDTDs() const { return FPieceFilter[ptDTD]; }
    void SetFilterDTDs(TWrFilter Value) { SetPieceFilter(ptDTD, Value); }
    TWrFilter FilterExclamationMarkups() const { return FPieceFilter[ptExclamationMarkup]; }
    void SetFilterExclamationMarkups(TWrFilter Value) { SetPieceFilter(ptExclamationMarkup, Value); }
    TWrFilter FilterHtmlPIs() const { return FPieceFilter[ptHtmlPI]; }
    void SetFilterHtmlPIs(TWrFilter Value) { SetPieceFilter(ptHtmlPI, Value); }
    TWrFilter FilterPHPs() const { return FPieceFilter[ptPHP]; }
    void SetFilterPHPs(TWrFilter Value) { SetPieceFilter(ptPHP, Value); }
    TWrFilter FilterScripts() const { return FPieceFilter[ptScript]; }
    void SetFilterScripts(TWrFilter Value) { SetPieceFilter(ptScript, Value); }
    TWrFilter FilterStyles() const { return FPieceFilter[ptStyle]; }
    void SetFilterStyles(TWrFilter Value) { SetPieceFilter(ptStyle, Value); }
    TWrFilter FilterText() const { return FPieceFilter[ptText]; }
    void SetFilterText(TWrFilter Value) { SetPieceFilter(ptText, Value); }
    TWrFilter FilterTitles() const { return FPieceFilter[ptTitle]; }
    void SetFilterTitles(TWrFilter Value) { SetPieceFilter(ptTitle, Value); }
    TWrFilter FilterXmlPIs() const { return FPieceFilter[ptXmlPI]; }
    void SetFilterXmlPIs(TWrFilter Value) { SetPieceFilter(ptXmlPI, Value); }

    // Default filters for tags without a per-tag entry; assigning copies the values.
    TWrTagFilter *FilterCustomTags() { return &FTagFilter[webread::html::tkiCustom]; }
    void SetFilterCustomTags(const TWrTagFilter *Value) { FTagFilter[webread::html::tkiCustom].Assign(Value); }
    TWrTagFilter *FilterHtmlTags() { return &FTagFilter[webread::html::tkiHtml]; }
    void SetFilterHtmlTags(const TWrTagFilter *Value) { FTagFilter[webread::html::tkiHtml].Assign(Value); }
    TWrTagFilter *FilterSsiTags() { return &FTagFilter[webread::html::tkiSsi]; }
    void SetFilterSsiTags(const TWrTagFilter *Value) { FTagFilter[webread::html::tkiSsi].Assign(Value); }

    // Per-tag entries for HTML tags. The parser does not own the set.
    TWrTagFilters *HtmlTagFilterSet() const { return FTagSet[webread::html::tkiHtml]; }
    void SetHtmlTagFilterSet(TWrTagFilters *Set);

    void AddPlugin(TWrHtmlParserPlugin *Plugin);
    void RemovePlugin(TWrHtmlParserPlugin *Plugin);
    void RemoveAllPlugins();
    std::uint32_t PluginCount() const { return static_cast<std::uint32_t>(FPlugins.size()); }
    void SetPluginCount(std::uint32_t) {}
    TWrHtmlParserPlugin *Plugins(int Index) const { return FPlugins.at(Index); }

    // Merges every kind's flag words again (after a change of the plugin chain).
    void RebuildPieceFlags();
    // Merged flag words, as the reader uses them.
    std::uint32_t PieceWord(std::uint8_t Type) const { return FPieceWords[Type]; }
    std::uint32_t TagWord(int Kind, std::uint32_t TagID) const;

    void TagFilterChanged(TWrTagFilters *Set, std::uint32_t TagID) override;
    void TagFiltersReleased(TWrTagFilters *Set) override;

  private:
    template <class U> friend struct webread::html::PieceEngine;
    friend class TWrHtmlParserPlugin;

    void StartDocument();
    void PrepareUnits();
    void MergePieceKind(std::uint8_t Type);
    void MergeTagKind(int Kind);
    void MergeTagID(int Kind, std::uint32_t TagID);
    std::vector<TWrHtmlParserPlugin *> EnabledPlugins() const;
    // Calls the hooks of the receiving plugins; Show starts as "the caller receives".
    void CallPieceHooks(std::uint8_t Type, bool &Show);
    void CallTagHooks(int Kind, std::uint32_t TagID, bool End, bool &Show);

    // Source: either bytes scanned directly (Latin-1) or units decoded up front.
    const std::uint8_t *FBytes = nullptr;
    std::size_t FByteCount = 0;
    std::vector<std::uint8_t> FStreamBytes;
    WideString FUnits;
    TWrDecoder FDecoder{};
    bool FLatin1 = true;
    bool FDecoded = false;
    bool FDecoding = false;
    TWrStepDecoder FSteps;
    std::size_t FPos = 0;

    std::uint8_t FPieceType = ptNone;
    std::uint8_t FPendingContent = 0;
    std::uint32_t FPreDepth = 0x80000000u;
    WideString FCollect;
    WideString FScratch;
    // The tag names looked up last, as the page wrote them, with their IDs: a page names the same
    // few tags over and over, and the table's lookup ignores case at some cost.
    struct TTagIdMemo {
        static constexpr std::size_t MaxName = 8;
        char16_t Name[MaxName] = {};
        std::size_t Length = 0;
        std::uint32_t Id = 0;
    };
    std::array<TTagIdMemo, 4> FTagIds{};
    std::size_t FTagIdNext = 0;
    std::uint32_t FTagIdGeneration = 0; // the table's when the names above were looked up
    TWrHtmlTag FHtmlTag;
    TWrCustomTag FCustomTag;
    TWrSsiTag FSsiTag;

    bool FEnableASP = false;
    bool FEnableCustomTags = false;
    bool FEnablePHP = false;
    bool FEnableSSI = false;
    char16_t FCustomTagChar = u'#';

    TWrFilter FPieceFilter[PieceTypeCount] = {};
    std::uint32_t FPieceWords[PieceTypeCount] = {};
    TWrTagFilter FTagFilter[webread::html::TagKindCount];
    TWrTagFilters *FTagSet[webread::html::TagKindCount] = {};
    std::uint32_t FTagDefault[webread::html::TagKindCount] = {};
    webread::html::TTagWordTable FTagWords[webread::html::TagKindCount];

    std::vector<TWrHtmlParserPlugin *> FPlugins;
};
