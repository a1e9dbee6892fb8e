#include "webread/html/html_plugins.h"

#include "webread/containers/tree.h"

using namespace webread::html;

// ---- Base plugin ------------------------------------------------------------------------------------

TWrHtmlParserPlugin::TWrHtmlParserPlugin(TComponent *AOwner) : TComponent(AOwner) {
    for (int k = 0; k < TagKindCount; ++k)
        FTagFilter[k].OnChange = [this, k] {
            if (FParser)
                FParser->MergeTagKind(k);
        };
}

TWrHtmlParserPlugin::~TWrHtmlParserPlugin() {
    if (FParser)
        FParser->RemovePlugin(this);
    LeaveTagSets();
}

void TWrHtmlParserPlugin::LeaveTagSets() {
    for (auto *&set : FTagSet)
        if (set) {
            set->RemoveListener(this);
            set = nullptr;
        }
}

void TWrHtmlParserPlugin::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    if (FParser)
        FParser->RebuildPieceFlags();
}

void TWrHtmlParserPlugin::SetHtmlParser(TWrHtmlParser *Value) {
    if (Value == FParser)
        return;
    if (FParser)
        FParser->RemovePlugin(this);
    if (Value)
        Value->AddPlugin(this);
}

void TWrHtmlParserPlugin::SetPieceFilter(std::uint8_t Type, TWrFilter Value) {
    if (Type >= PieceTypeCount || FPieceFilter[Type] == Value)
        return;
    FPieceFilter[Type] = Value;
    if (FParser)
        FParser->MergePieceKind(Type);
}

std::uint32_t TWrHtmlParserPlugin::TagWord(int Kind, std::uint32_t TagID) const {
    std::uint32_t w = FTagWords[Kind].Get(TagID);
    return w ? w : FTagDefault[Kind];
}

void TWrHtmlParserPlugin::SetHtmlTagFilterSet(TWrTagFilters *Set) {
    SwapTagFilterSet(FTagSet[tkiHtml], Set, this, [this](std::uint32_t id) {
        if (FParser)
            FParser->MergeTagID(tkiHtml, id);
    });
}

void TWrHtmlParserPlugin::TagFilterChanged(TWrTagFilters *Set, std::uint32_t TagID) {
    if (!FParser)
        return;
    for (int k = 0; k < TagKindCount; ++k)
        if (FTagSet[k] == Set)
            FParser->MergeTagID(k, TagID);
}

void TWrHtmlParserPlugin::TagFiltersReleased(TWrTagFilters *Set) {
    for (int k = 0; k < TagKindCount; ++k)
        if (FTagSet[k] == Set) {
            FTagSet[k] = nullptr;
            if (FParser)
                for (auto id : Set->TagIDs())
                    FParser->MergeTagID(k, id);
        }
}

// ---- Attributes plugin ------------------------------------------------------------------------------

TWrAbstractHtmlAttribsPlugin::TWrAbstractHtmlAttribsPlugin(TComponent *AOwner)
    : TWrHtmlParserPlugin(AOwner), FTree(std::make_unique<TWrCardinalTree>()) {}

TWrAbstractHtmlAttribsPlugin::~TWrAbstractHtmlAttribsPlugin() {
    // Leave the parser before the set this plugin owns goes away.
    SetHtmlParser(nullptr);
    SetHtmlTagFilterSet(nullptr);
}

void *TWrAbstractHtmlAttribsPlugin::TagNode(std::uint32_t TagID) const { return FTree->FindNumber(TagID, nullptr); }

void *TWrAbstractHtmlAttribsPlugin::AttribNode(void *TagNodeItem, std::uint32_t AttribID) const {
    void *first = FTree->FirstChild(TagNodeItem);
    return first ? FTree->FindNumber(AttribID, first) : nullptr;
}

bool TWrAbstractHtmlAttribsPlugin::HasAttrib(std::uint32_t TagID, std::uint32_t AttribID) const {
    void *node = TagNode(TagID);
    return node && AttribNode(node, AttribID);
}

void TWrAbstractHtmlAttribsPlugin::AddAttrib(std::uint32_t TagID, std::uint32_t AttribID) {
    void *node = TagNode(TagID);
    if (node && AttribNode(node, AttribID))
        return;
    if (!node)
        node = FTree->AddNumber(TagID);
    FTree->AddChildNumber(node, AttribID);
    FSet.SetStartTagFilter(TagID, FFilter);
    SetHtmlTagFilterSet(&FSet);
}

void TWrAbstractHtmlAttribsPlugin::RemoveAttrib(std::uint32_t TagID, std::uint32_t AttribID) {
    void *node = TagNode(TagID);
    void *attrib = node ? AttribNode(node, AttribID) : nullptr;
    if (!attrib)
        return;
    FTree->DeleteNode(attrib);
    if (FTree->HasChildren(node))
        return;
    FTree->DeleteNode(node);
    if (FTree->Count() == 0)
        SetHtmlTagFilterSet(nullptr);
    FSet.RemoveTag(TagID);
}

void TWrAbstractHtmlAttribsPlugin::SetFilter(TWrFilter Value) {
    if (Value == FFilter)
        return;
    FFilter = Value;
    for (void *item = FTree->First(); item; item = FTree->NextSibling(item))
        FSet.SetStartTagFilter(*static_cast<std::uint32_t *>(item), Value);
}

void TWrAbstractHtmlAttribsPlugin::HtmlTagHook(bool &Show) {
    TWrHtmlTag *tag = HtmlParser()->HtmlTag();
    void *node = TagNode(tag->TagID());
    if (!node)
        throw Exception("Class " + ClassName() + ": Unrequested tag ('" + WideToUtf8(tag->TagName()) +
                        "') encountered. This should not happen and might indicate a bug in TWrHtmlParser.");
    for (void *child = FTree->FirstChild(node); child; child = FTree->NextSibling(child)) {
        std::uint32_t attribID = *static_cast<std::uint32_t *>(child);
        TWrWideString2CardinalItem *triple = tag->FindByCardinal(attribID);
        if (!triple)
            continue;
        WideString value = triple->Value.Get();
        AttribHook(tag->TagID(), attribID, Show, value);
        if (value != triple->Value.Get())
            triple->Value.Set(value);
    }
}

// ---- Links plugin -----------------------------------------------------------------------------------

void TWrHtmlLinksPlugin::SetLinkSwitch(std::uint32_t Index, bool Value) {
    if (Value)
        AddAttrib(Index % 65536, Index / 65536);
    else
        RemoveAttrib(Index % 65536, Index / 65536);
}

void TWrHtmlLinksPlugin::AttribHook(std::uint32_t TagID, std::uint32_t AttribID, bool &Show, WideString &Value) {
    bool accept = true;
    if (TagID == 8 && AttribID == 52) {
        if (OnBaseHref)
            OnBaseHref(this, TagID, AttribID, Value, accept, Show);
        if (accept)
            FBaseUri = Value;
        return;
    }
    if (OnLink)
        OnLink(this, TagID, AttribID, Value, accept, Show);
}

// ---- Title plugin -----------------------------------------------------------------------------------

void TWrHtmlTitlePlugin::Reset() {
    TWrHtmlParserPlugin::Reset();
    FTitle.clear();
    SetTitleFilter(fiShowLocal);
}

void TWrHtmlTitlePlugin::TitleHook(bool &) {
    FTitle = HtmlParser()->CollectedText();
    // Later TITLE elements of the same page are skipped unread.
    SetTitleFilter(fiHide);
    if (OnTitle)
        OnTitle(this);
}
