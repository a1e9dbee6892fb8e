// The parser's sources, its filter words and its plugin chain. Piece reading itself is in
// html_pieces.cpp.
//
// Filter words: the caller's and every enabled plugin's wishes are merged into one word per piece
// kind (and per tag ID for tags) whenever any of them changes, so reading only tests bits. In a
// parser word byte 0 is the caller's start (or piece) byte, byte 1 its end-tag byte, bytes 2 and 3
// the plugins' start and end bits; 0x20 means "receives", 0x40 "attributes parsed" (and in bytes 2
// and 3 "call the plugins").
#include "webread/html/html_parser.h"
#include "webread/html/html_plugins.h"

#include "platform/core/streams.h"

#include <algorithm>
#include <set>

using namespace webread::html;

namespace webread::html {

void TTagWordTable::Set(std::uint32_t ID, std::uint32_t Word) {
    if (ID < FlatSize)
        FFlat[ID] = Word;
    else if (Word)
        FMore[ID] = Word;
    else
        FMore.erase(ID);
}

void TTagWordTable::Clear() {
    std::fill(std::begin(FFlat), std::end(FFlat), 0u);
    FMore.clear();
}

std::vector<std::uint32_t> TTagWordTable::IDs() const {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < FlatSize; ++i)
        if (FFlat[i])
            ids.push_back(i);
    for (const auto &[id, word] : FMore)
        ids.push_back(id);
    return ids;
}

} // namespace webread::html

namespace {

// A show-hidden or show-shown byte receives (Mask set) exactly when the piece is not shown /
// is shown; other filters keep their fixed bits.
std::uint8_t Resolve(std::uint8_t Byte, bool Shown, std::uint8_t Mask) {
    if (Byte & bitShowHidden)
        return Shown ? Byte & ~Mask : Byte | Mask;
    if (Byte & bitShowShown)
        return Shown ? Byte | Mask : Byte & ~Mask;
    return Byte;
}

bool IsShow(std::uint8_t Byte) { return FilterFromBits(Byte) == fiShow; }

constexpr std::uint8_t SimpleKinds[] = {ptASP,    ptCDataSection, ptComment, ptDTD,   ptExclamationMarkup,
                                        ptHtmlPI, ptPHP,          ptScript,  ptStyle, ptText,
                                        ptTitle,  ptXmlPI};

int KindOfPiece(std::uint8_t Type) {
    return Type == ptCustomTag ? tkiCustom : Type == ptHtmlTag ? tkiHtml : Type == ptSsiTag ? tkiSsi : -1;
}

} // namespace

const char *PieceTypeName(std::uint8_t Type) {
    switch (Type) {
#define WR_PIECE_NAME(name, value)                                                                                     \
    case value:                                                                                                        \
        return #name;
        WR_HTML_PIECE_TYPES(WR_PIECE_NAME)
#undef WR_PIECE_NAME
    default:
        return "ptNone";
    }
}

TWrHtmlParser::TWrHtmlParser() {
    for (int k = 0; k < TagKindCount; ++k)
        FTagFilter[k].OnChange = [this, k] { MergeTagKind(k); };
    RebuildPieceFlags();
}

TWrHtmlParser::~TWrHtmlParser() {
    RemoveAllPlugins();
    for (auto *&set : FTagSet)
        if (set) {
            set->RemoveListener(this);
            set = nullptr;
        }
}

// ---- Sources ------------------------------------------------------------------------------------

void TWrHtmlParser::StartDocument() {
    FPos = 0;
    FDecoded = false;
    FDecoding = false;
    // FUnits keeps its length: the next decoding writes over it instead of clearing room anew.
    FPieceType = ptNone;
    // A page that ends inside SCRIPT, STYLE, TITLE or PRE must not change how the next one reads.
    FPendingContent = 0;
    FPreDepth &= 0x80000000u;
}

void TWrHtmlParser::AttachSourceBuffer(const void *Start, const void *End, std::u16string_view Name) {
    TWrUnicodeReader::AttachSourceBuffer(Start, End, Name);
    FStreamBytes.clear();
    FBytes = static_cast<const std::uint8_t *>(Start);
    FByteCount = End > Start ? static_cast<std::size_t>(static_cast<const std::uint8_t *>(End) - FBytes) : 0;
    StartDocument();
}

void TWrHtmlParser::AttachSourceText(std::string_view Text) {
    AttachSourceBuffer(Text.data(), Text.data() + Text.size());
}

void TWrHtmlParser::AttachSourceStreamNamed(TStream *Stream, std::u16string_view Name) {
    TWrUnicodeReader::AttachSourceStreamNamed(Stream, Name);
    // The whole page is taken at once (the scanner caps page sizes), so that the reader can scan a
    // contiguous block.
    FStreamBytes.clear();
    if (Stream) {
        std::uint8_t chunk[65536];
        for (;;) {
            std::int64_t got = Stream->Read(chunk, sizeof chunk);
            if (got <= 0)
                break;
            FStreamBytes.insert(FStreamBytes.end(), chunk, chunk + got);
        }
    }
    FBytes = FStreamBytes.data();
    FByteCount = FStreamBytes.size();
    StartDocument();
}

void TWrHtmlParser::SetDecoder(const TWrDecoder &Decoder) {
    TWrUnicodeReader::SetDecoder(Decoder);
    FLatin1 = Decoder.ReadChar == nullptr || Decoder.ReadChar == DecodeLatin1.ReadChar;
    FDecoder = Decoder;
    FDecoded = false;
    FDecoding = false;
}

void TWrHtmlParser::PrepareUnits() { DecodeAhead(SIZE_MAX); }

bool TWrHtmlParser::DecodeAhead(std::size_t MaxBytes) {
    if (FLatin1 || FDecoded)
        return true;
    // Other code pages are decoded up front with a reader of their own.
    if (!FDecoding) {
        FSteps.Start(FDecoder, FBytes, FBytes + FByteCount, FUnits);
        FDecoding = true;
    }
    if (!FSteps.Step(MaxBytes))
        return false;
    FDecoding = false;
    FPos = 0;
    FDecoded = true;
    return true;
}

void TWrHtmlParser::SetNormalizeWhiteSpace(bool Value) {
    if (Value)
        FPreDepth &= 0x7FFFFFFFu;
    else
        FPreDepth |= 0x80000000u;
}

// ---- Filters --------------------------------------------------------------------------------------

void TWrHtmlParser::SetPieceFilter(std::uint8_t Type, TWrFilter Value) {
    if (Type >= PieceTypeCount || KindOfPiece(Type) >= 0 || Type == ptNone || FPieceFilter[Type] == Value)
        return;
    FPieceFilter[Type] = Value;
    MergePieceKind(Type);
}

std::uint32_t TWrHtmlParser::TagWord(int Kind, std::uint32_t TagID) const {
    std::uint32_t w = FTagWords[Kind].Get(TagID);
    return w ? w : FTagDefault[Kind];
}

std::vector<TWrHtmlParserPlugin *> TWrHtmlParser::EnabledPlugins() const {
    std::vector<TWrHtmlParserPlugin *> enabled;
    for (auto *plugin : FPlugins)
        if (plugin->FEnabled)
            enabled.push_back(plugin);
    return enabled;
}

void TWrHtmlParser::MergePieceKind(std::uint8_t Type) {
    auto enabled = EnabledPlugins();
    std::uint8_t caller = ParserRow[FPieceFilter[Type]];
    bool shown = (caller & bitShow) != 0;
    for (auto *plugin : enabled)
        shown = shown || (PluginPieceRow[plugin->FPieceFilter[Type]] & bitShow);
    bool callPlugins = false;
    for (auto *plugin : enabled) {
        std::uint8_t b = Resolve(PluginPieceRow[plugin->FPieceFilter[Type]], shown, bitReceive);
        plugin->FPieceWords[Type] = static_cast<std::uint32_t>(b) << 16;
        callPlugins = callPlugins || (b & bitReceive);
    }
    FPieceWords[Type] = Resolve(caller, shown, bitReceive) | (callPlugins ? 0x00200000u : 0u);
}

void TWrHtmlParser::MergeTagKind(int Kind) {
    auto enabled = EnabledPlugins();
    std::uint8_t cs = ParserRow[FTagFilter[Kind].StartTags()];
    std::uint8_t ce = ParserRow[FTagFilter[Kind].EndTags()];
    bool shownS = (cs & bitShow) != 0, shownE = (ce & bitShow) != 0;
    for (auto *plugin : enabled) {
        shownS = shownS || (ParserRow[plugin->FTagFilter[Kind].StartTags()] & bitShow);
        shownE = shownE || (ParserRow[plugin->FTagFilter[Kind].EndTags()] & bitShow);
    }
    bool callS = false, callE = false;
    for (auto *plugin : enabled) {
        std::uint8_t rawS = ParserRow[plugin->FTagFilter[Kind].StartTags()];
        std::uint8_t rawE = ParserRow[plugin->FTagFilter[Kind].EndTags()];
        std::uint8_t ps = Resolve(rawS, shownS, bitReceive | bitAttribs);
        std::uint8_t pe = Resolve(rawE, shownE, bitReceive | bitAttribs);
        plugin->FTagDefault[Kind] =
            rawS | (rawE << 8) | (static_cast<std::uint32_t>(ps) << 16) | (static_cast<std::uint32_t>(pe) << 24);
        // A plugin that receives by default (fiShowLocal included) makes the parser call plugins.
        callS = callS || (ps & bitReceive);
        callE = callE || (pe & bitReceive);
    }
    FTagDefault[Kind] = Resolve(cs, shownS, bitReceive | bitAttribs) |
                        (static_cast<std::uint32_t>(Resolve(ce, shownE, bitReceive | bitAttribs)) << 8) |
                        (callS ? 0x00400000u : 0u) | (callE ? 0x40000000u : 0u);

    // Every ID anybody has an entry or a word for.
    std::set<std::uint32_t> ids;
    for (auto id : FTagWords[Kind].IDs())
        ids.insert(id);
    if (FTagSet[Kind])
        for (auto id : FTagSet[Kind]->TagIDs())
            ids.insert(id);
    for (auto *plugin : FPlugins) {
        for (auto id : plugin->FTagWords[Kind].IDs())
            ids.insert(id);
        if (plugin->FEnabled && plugin->FTagSet[Kind])
            for (auto id : plugin->FTagSet[Kind]->TagIDs())
                ids.insert(id);
    }
    for (auto id : ids)
        MergeTagID(Kind, id);
}

void TWrHtmlParser::MergeTagID(int Kind, std::uint32_t TagID) {
    if (TagID == 0)
        return;
    std::uint8_t cs = ParserRow[FTagFilter[Kind].StartTags()];
    std::uint8_t ce = ParserRow[FTagFilter[Kind].EndTags()];
    bool hasEntry = false;
    if (FTagSet[Kind]) {
        std::uint16_t entry = FTagSet[Kind]->EntryOf(TagID);
        if (entry & 0xFF) {
            cs = entry & 0xFF;
            hasEntry = true;
        }
        if (entry >> 8) {
            ce = entry >> 8;
            hasEntry = true;
        }
    }
    struct TContribution {
        TWrHtmlParserPlugin *Plugin;
        std::uint8_t Start, End;
    };
    std::vector<TContribution> contributions;
    for (auto *plugin : EnabledPlugins()) {
        TContribution c{plugin, ParserRow[plugin->FTagFilter[Kind].StartTags()],
                        ParserRow[plugin->FTagFilter[Kind].EndTags()]};
        if (plugin->FTagSet[Kind]) {
            std::uint16_t entry = plugin->FTagSet[Kind]->EntryOf(TagID);
            if (entry & 0xFF) {
                c.Start = entry & 0xFF;
                hasEntry = true;
            }
            if (entry >> 8) {
                c.End = entry >> 8;
                hasEntry = true;
            }
        }
        contributions.push_back(c);
    }
    if (!hasEntry) {
        // Nobody has an entry for this tag any more: the defaults apply again.
        FTagWords[Kind].Remove(TagID);
        for (auto *plugin : FPlugins)
            plugin->FTagWords[Kind].Remove(TagID);
        return;
    }
    bool shownS = IsShow(cs), shownE = IsShow(ce);
    for (const auto &c : contributions) {
        shownS = shownS || IsShow(c.Start);
        shownE = shownE || IsShow(c.End);
    }
    const std::uint8_t mask = bitReceive | bitAttribs;
    std::uint32_t pluginBits = 0;
    bool callS = false, callE = false;
    for (const auto &c : contributions) {
        std::uint8_t ps = Resolve(c.Start, shownS, mask), pe = Resolve(c.End, shownE, mask);
        std::uint32_t word = (static_cast<std::uint32_t>(ps) << 16) | (static_cast<std::uint32_t>(pe) << 24);
        c.Plugin->FTagWords[Kind].Set(TagID, word);
        pluginBits |= word;
        callS = callS || (ps & bitReceive);
        callE = callE || (pe & bitReceive);
    }
    std::uint32_t word = Resolve(cs, shownS, mask) | (static_cast<std::uint32_t>(Resolve(ce, shownE, mask)) << 8);
    word |= pluginBits & 0xBFBF0000u;
    word |= (callS ? 0x00400000u : 0u) | (callE ? 0x40000000u : 0u);
    FTagWords[Kind].Set(TagID, word);
}

void TWrHtmlParser::RebuildPieceFlags() {
    for (std::uint8_t type : SimpleKinds)
        MergePieceKind(type);
    for (int k = 0; k < TagKindCount; ++k)
        MergeTagKind(k);
}

void TWrHtmlParser::SetHtmlTagFilterSet(TWrTagFilters *Set) {
    SwapTagFilterSet(FTagSet[tkiHtml], Set, this, [this](std::uint32_t id) { MergeTagID(tkiHtml, id); });
}

void TWrHtmlParser::TagFilterChanged(TWrTagFilters *Set, std::uint32_t TagID) {
    for (int k = 0; k < TagKindCount; ++k)
        if (FTagSet[k] == Set)
            MergeTagID(k, TagID);
}

void TWrHtmlParser::TagFiltersReleased(TWrTagFilters *Set) {
    for (int k = 0; k < TagKindCount; ++k)
        if (FTagSet[k] == Set) {
            FTagSet[k] = nullptr;
            for (auto id : Set->TagIDs())
                MergeTagID(k, id);
        }
}

// ---- Plugins ----------------------------------------------------------------------------------------

void TWrHtmlParser::AddPlugin(TWrHtmlParserPlugin *Plugin) {
    if (!Plugin || Plugin->FParser == this)
        return;
    if (Plugin->FParser)
        Plugin->FParser->RemovePlugin(Plugin);
    FPlugins.push_back(Plugin);
    Plugin->FParser = this;
    Plugin->Reset();
    RebuildPieceFlags();
}

void TWrHtmlParser::RemovePlugin(TWrHtmlParserPlugin *Plugin) {
    if (!Plugin)
        return;
    if (Plugin->FParser != this)
        throw Exception("Class " + Plugin->ClassName() + ": Plugin does not belong to this HtmlParser instance");
    FPlugins.erase(std::find(FPlugins.begin(), FPlugins.end(), Plugin));
    for (auto &table : Plugin->FTagWords)
        table.Clear();
    Plugin->FParser = nullptr;
    RebuildPieceFlags();
}

void TWrHtmlParser::RemoveAllPlugins() {
    while (!FPlugins.empty())
        RemovePlugin(FPlugins.front());
}

void TWrHtmlParser::CallPieceHooks(std::uint8_t Type, bool &Show) {
    // By index: a hook may detach plugins.
    for (std::size_t i = 0; i < FPlugins.size(); ++i) {
        TWrHtmlParserPlugin *plugin = FPlugins[i];
        if (!plugin->FEnabled || !(plugin->FPieceWords[Type] & 0x00200000u))
            continue;
        switch (Type) {
        case ptASP:
            plugin->AspHook(Show);
            break;
        case ptCDataSection:
            plugin->CDataHook(Show);
            break;
        case ptComment:
            plugin->CommentHook(Show);
            break;
        case ptDTD:
            plugin->DtdHook(Show);
            break;
        case ptExclamationMarkup:
            plugin->ExclamationMarkupHook(Show);
            break;
        case ptHtmlPI:
            plugin->HtmlPIHook(Show);
            break;
        case ptPHP:
            plugin->PhpHook(Show);
            break;
        case ptScript:
            plugin->ScriptHook(Show);
            break;
        case ptStyle:
            plugin->StyleHook(Show);
            break;
        case ptText:
            plugin->TextHook(Show);
            break;
        case ptTitle:
            plugin->TitleHook(Show);
            break;
        case ptXmlPI:
            plugin->XmlPIHook(Show);
            break;
        default:
            break;
        }
    }
}

void TWrHtmlParser::CallTagHooks(int Kind, std::uint32_t TagID, bool End, bool &Show) {
    const std::uint32_t bit = End ? 0x20000000u : 0x00200000u;
    for (std::size_t i = 0; i < FPlugins.size(); ++i) {
        TWrHtmlParserPlugin *plugin = FPlugins[i];
        if (!plugin->FEnabled || !(plugin->TagWord(Kind, TagID) & bit))
            continue;
        if (Kind == tkiHtml)
            plugin->HtmlTagHook(Show);
        else if (Kind == tkiCustom)
            plugin->CustomTagHook(Show);
        else
            plugin->SsiTagHook(Show);
    }
}
