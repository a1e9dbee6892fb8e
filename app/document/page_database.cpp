// The page database and its file.
//
// The file text is built with every value escaped at the point of insertion (attribute values
// with their own escaping, since the parser turns literal line breaks in an attribute into blanks).
// It is built as UTF-8, the form it is written in, and handed out a few pages at a time, so that a
// save never holds the whole text; BuildXml widens it for callers that want wide text. It is read back through the XML
// document, whose parser resolves the escapes once; values are taken from it as they are, so a text survives any number
// of save/load cycles unchanged.
//
// Pages are found by address through a hash index beside the list: a scan or a file read adds
// thousands of pages, each of which would otherwise walk the whole list.
#include "app/document/page_database.h"

#include "app/common/helpers.h"
#include "app/document/write_behind.h"
#include "app/document/xml_escaping.h"
#include "platform/core/files.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/xml/xml_document.h"

#include <algorithm>

namespace document::pagedb {
namespace {

using document::xml::AppendEscapedUtf8;
using document::xml::TXmlValue;

constexpr char LineEnd[] = "\r\n";
// A weight the file does not give, or not as an integer.
constexpr int DefaultFileWeight = 5;

// "<name>value</name>" and a line end, the value escaped on the way.
void AppendElement(AnsiString &Out, std::string_view Name, std::string_view Value) {
    Out += '<';
    Out += Name;
    Out += '>';
    AppendEscapedUtf8(Out, Value, TXmlValue::Text);
    Out += "</";
    Out += Name;
    Out += '>';
    Out += LineEnd;
}

// "<name url="value"></name>" and a line end.
void AppendUrlElement(AnsiString &Out, std::string_view Name, const AnsiString &Url) {
    Out += '<';
    Out += Name;
    Out += " url=\"";
    AppendEscapedUtf8(Out, Url, TXmlValue::Attribute);
    Out += "\"></";
    Out += Name;
    Out += '>';
    Out += LineEnd;
}

WideString ChildText(const TXMLNode &Element, const char *Name) {
    return Utf8ToWide(Element.ChildElement(Name).Text());
}

int ChildWeight(const TXMLNode &Element) {
    const TXMLNode weight = Element.ChildElement("user_weight");
    int value = DefaultFileWeight;
    if (weight && !TryStrToInt(weight.Text(), value))
        value = DefaultFileWeight;
    return value;
}

} // namespace
} // namespace document::pagedb

using namespace document::pagedb;

// ---- SpideredPage ---------------------------------------------------------------------------

void SpideredPage::TBlockFree::operator()(TBlock *Block) const {
    TPageBlocks &blocks = Block->Owner->FBlocks;
    Block->~TBlock();
    blocks.Free(Block);
}

SpideredPage::TBlockPtr SpideredPage::MakeBlock(SpiderDocument &Owner, const TFieldValues &Values) {
    std::size_t total = 0;
    for (std::string_view value : Values)
        total += value.size();
    if (total > UINT32_MAX)
        throw Exception("The page's texts are too long to keep.");
    TBlockPtr block(new (Owner.FBlocks.Allocate(sizeof(TBlock) + total)) TBlock{&Owner, {}});
    char *texts = reinterpret_cast<char *>(block.get() + 1);
    std::uint32_t at = 0;
    for (unsigned i = 0; i < FieldCount; ++i) {
        std::copy(Values[i].begin(), Values[i].end(), texts + at);
        at += static_cast<std::uint32_t>(Values[i].size());
        block->Ends[i] = at;
    }
    return block;
}

SpideredPage::SpideredPage(SpiderDocument &Owner, const TFieldValues &Values) : FBlock(MakeBlock(Owner, Values)) {}

SpideredPage::SpideredPage(SpiderDocument &Owner, const PageData &Data)
    : FBlock(MakeBlock(Owner, {WideToUtf8(Data.Title), WideToUtf8(Data.UserKeywords), WideToUtf8(Data.Indexed),
                               WideToUtf8(Data.Url), WideToUtf8(Data.MetaDescription), WideToUtf8(Data.MetaKeywords),
                               Data.Content})),
      FWeight(Data.Weight), FManuallyAdded(Data.ManuallyAdded), FTextCut(Data.TextCut) {}

SpideredPage::TFieldValues SpideredPage::Fields() const {
    TFieldValues values;
    for (unsigned i = 0; i < FieldCount; ++i)
        values[i] = Field(static_cast<TField>(i));
    return values;
}

void SpideredPage::GetInfo(PageData &Info) const {
    Info.ManuallyAdded = FManuallyAdded;
    Info.Weight = FWeight;
    Info.Title = Title();
    Info.UserKeywords = UserKeywords();
    Info.Indexed = Indexed();
    Info.Url = Url();
    Info.Content = Content();
    Info.MetaDescription = MetaDescription();
    Info.MetaKeywords = MetaKeywords();
    Info.TextCut = FTextCut;
}

WideString SpideredPage::BuildXml() const {
    AnsiString out;
    AppendXml(out);
    return Utf8ToWide(out);
}

void SpideredPage::AppendXml(AnsiString &Out) const {
    Out += "<page url=\"";
    AppendEscapedUtf8(Out, UrlUtf8(), TXmlValue::Attribute);
    Out += FTextCut ? "\" textcut=\"true\">" : "\">";
    Out += LineEnd;
    AppendElement(Out, "indexed", IndexedUtf8());
    AppendElement(Out, "title", TitleUtf8());
    AppendElement(Out, "meta_keys", MetaKeywordsUtf8());
    AppendElement(Out, "meta_desc", MetaDescriptionUtf8());
    AppendElement(Out, "user_keys", UserKeywordsUtf8());
    Out += "<user_weight>";
    Out += IntToStr(FWeight);
    Out += "</user_weight>";
    Out += LineEnd;
    AppendElement(Out, "content", Content());
    Out += "</page>";
    Out += LineEnd;
}

std::vector<AnsiString> SpideredPage::TreeLines() const {
    std::vector<AnsiString> lines;
    const auto add = [&lines](const char *prefix, std::string_view value) {
        if (!value.empty())
            lines.push_back(AnsiString(prefix).append(value));
    };
    add(TitlePrefix, TitleUtf8());
    add(IndexedPrefix, IndexedUtf8());
    add(MetaKeywordsPrefix, MetaKeywordsUtf8());
    add(MetaDescriptionPrefix, MetaDescriptionUtf8());
    add(CustomKeywordsPrefix, UserKeywordsUtf8());
    if (FWeight != -1)
        lines.push_back(WeightPrefix + IntToStr(FWeight));
    add(ContentPrefix, Content());
    return lines;
}

void SpideredPage::SetCustomKeywords(const AnsiString &Value) {
    TFieldValues values = Fields();
    const AnsiString stored = document::xml::WellFormedUtf8(Value);
    values[fUserKeywords] = stored;
    StoreFields(values);
    SetLine(CustomKeywordsPrefix, Value);
}

void SpideredPage::SetWeight(int Value) {
    FWeight = Value;
    SetLine(WeightPrefix, IntToStr(Value));
}

// The value is stored already; a failing view skips only the tree step.
void SpideredPage::SetLine(const char *Prefix, const AnsiString &Value) {
    std::exception_ptr error;
    if (SpiderDocumentView *view = FBlock->Owner->View()) {
        try {
            view->SetPageLine(*this, Prefix, Prefix + Value);
        } catch (const Exception &) {
            error = std::current_exception();
        }
    }
    FBlock->Owner->Modified();
    if (error)
        FBlock->Owner->ReportViewError(error);
}

void SpideredPage::RebuildNodes() {
    if (SpiderDocumentView *view = FBlock->Owner->View())
        view->RebuildPageNode(*this);
}

// ---- SpiderDocument -------------------------------------------------------------------------

const TMetaClass SpiderDocument::StaticClass{"SpiderDocument", &TComponent::StaticClass};

SpiderDocument::SpiderDocument(TComponent *AOwner)
    : TComponent(AOwner), FIgnoreFiles(std::make_unique<TStringList>()),
      FIgnoreFolders(std::make_unique<TStringList>()), FExtensions(std::make_unique<TStringList>()) {}

SpiderDocument::~SpiderDocument() = default;

SpideredPage &SpiderDocument::Pages(int Index) const {
    if (Index < 0 || Index >= PageCount())
        throw core::ListIndexError(Index);
    return *FPages[static_cast<std::size_t>(Index)];
}

void SpiderDocument::Modified() {
    if (OnModified)
        OnModified(this);
}

void SpiderDocument::ReportViewError(std::exception_ptr Error) {
    if (!OnViewError)
        std::rethrow_exception(Error);
    try {
        std::rethrow_exception(Error);
    } catch (const Exception &E) {
        OnViewError(E);
    }
}

namespace {
std::size_t UrlHash(std::string_view Url) { return std::hash<std::string_view>()(Url); }
} // namespace

std::size_t SpiderDocument::TUrlIndex::SlotOf(std::string_view Url, std::size_t Hash) const {
    const std::size_t mask = FSlots.size() - 1;
    std::size_t at = Hash & mask;
    while (FSlots[at].Page && (FSlots[at].Hash != Hash || FSlots[at].Page->UrlUtf8() != Url))
        at = (at + 1) & mask;
    return at;
}

SpideredPage *SpiderDocument::TUrlIndex::Find(std::string_view Url) const {
    return FSlots.empty() ? nullptr : FSlots[SlotOf(Url, UrlHash(Url))].Page;
}

void SpiderDocument::TUrlIndex::Insert(SpideredPage *Page) {
    if (2 * (FCount + 1) > FSlots.size()) {
        std::vector<TSlot> old(std::max<std::size_t>(16, 2 * FSlots.size()));
        old.swap(FSlots);
        const std::size_t mask = FSlots.size() - 1;
        for (const TSlot &slot : old) {
            if (!slot.Page)
                continue;
            std::size_t at = slot.Hash & mask;
            while (FSlots[at].Page)
                at = (at + 1) & mask;
            FSlots[at] = slot;
        }
    }
    const std::string_view url = Page->UrlUtf8();
    const std::size_t hash = UrlHash(url);
    FSlots[SlotOf(url, hash)] = {Page, hash};
    ++FCount;
}

// The pages after the freed slot that would not be found past the gap move back into it.
void SpiderDocument::TUrlIndex::Erase(const SpideredPage *Page) {
    if (FSlots.empty())
        return;
    const std::size_t mask = FSlots.size() - 1;
    const std::string_view url = Page->UrlUtf8();
    std::size_t gap = SlotOf(url, UrlHash(url));
    if (FSlots[gap].Page != Page)
        return;
    FSlots[gap] = {};
    --FCount;
    for (std::size_t at = (gap + 1) & mask; FSlots[at].Page; at = (at + 1) & mask) {
        const std::size_t home = FSlots[at].Hash & mask;
        // It stays when its home lies cyclically after the gap, up to where it is.
        if (((at - home) & mask) < ((at - gap) & mask))
            continue;
        FSlots[gap] = FSlots[at];
        FSlots[at] = {};
        gap = at;
    }
}

void SpiderDocument::AddOrUpdatePage(const WideString &Title, const WideString &Url, std::string_view Content,
                                     const WideString &MetaKeywords, const WideString &MetaDescription,
                                     const WideString &Indexed, const WideString &UserKeywords,
                                     std::uint8_t ManuallyAdded, int Weight, bool TextCut) {
    // The address is looked up as the file will give it back: two addresses that differ only in a
    // character the file cannot carry are one page, not two records that merge at the next load.
    const AnsiString url = WideToUtf8(document::xml::XmlCharsOnly(Url));
    AnsiString mended;
    if (!IsWellFormedUtf8(Content))
        Content = mended = WideToUtf8(Utf8ToWide(Content));
    const AnsiString title = WideToUtf8(Title), indexed = WideToUtf8(Indexed),
                     metaDescription = WideToUtf8(MetaDescription), metaKeywords = WideToUtf8(MetaKeywords);
    SpideredPage *page = FByUrl.Find(url);
    // A page added by hand that a scan reaches becomes a scanned page, keeping the owner's weight
    // and custom keywords.
    const AnsiString userKeywords = page ? AnsiString(page->UserKeywordsUtf8()) : WideToUtf8(UserKeywords);
    const SpideredPage::TFieldValues values{title, userKeywords, indexed, url, metaDescription, metaKeywords, Content};
    std::unique_ptr<SpideredPage> added;
    if (!page) {
        added.reset(new SpideredPage(*this, values));
        page = added.get();
        page->FWeight = Weight;
    } else {
        // The address is the same bytes for a page that is there already, so its index entry holds.
        page->StoreFields(values);
    }
    page->FManuallyAdded = ManuallyAdded;
    page->FTextCut = TextCut;
    if (!added) {
        page->RebuildNodes();
    } else {
        FPages.push_back(std::move(added));
        FByUrl.Insert(page);
        if (FView)
            page->FTreeNode = FView->AddPageNode(*page);
    }
    Modified();
}

void SpiderDocument::GetPageInfo(int Position, PageData &Info) const { Pages(Position).GetInfo(Info); }

// From the last page to the first, as the tree's Delete and edit buttons expect.
void SpiderDocument::ForPagesOfNode(TTreeNode *Node, const std::function<void(SpideredPage &)> &Action) {
    if (!Node)
        return;
    for (auto it = FPages.rbegin(); it != FPages.rend(); ++it)
        if ((*it)->FTreeNode == Node)
            Action(**it);
}

void SpiderDocument::SetCustomKeywordsByNode(TTreeNode *Node, const AnsiString &Value) {
    ForPagesOfNode(Node, [&Value](SpideredPage &page) { page.SetCustomKeywords(Value); });
}

void SpiderDocument::SetWeightByNode(TTreeNode *Node, int Value) {
    ForPagesOfNode(Node, [Value](SpideredPage &page) { page.SetWeight(Value); });
}

void SpiderDocument::RemovePageAt(int Index) {
    const auto at = FPages.begin() + Index;
    SpideredPage &page = **at;
    if (FView)
        FView->DeletePageNode(page);
    FByUrl.Erase(&page);
    FPages.erase(at);
}

void SpiderDocument::DeletePageByNode(TTreeNode *Node) {
    if (!Node)
        return;
    bool removed = false;
    for (int i = PageCount() - 1; i >= 0; --i)
        if (FPages[static_cast<std::size_t>(i)]->FTreeNode == Node) {
            RemovePageAt(i);
            removed = true;
        }
    if (removed)
        Modified();
}

void SpiderDocument::DeletePage(int Position) {
    Pages(Position); // raises for a bad position
    RemovePageAt(Position);
    Modified();
}

void SpiderDocument::AddToList(TStringList &List, TSpiderList Kind, const AnsiString &Text) {
    if (List.IndexOf(Text) >= 0)
        return;
    List.Add(Text);
    Modified();
    if (FView)
        FView->ListItemAdded(Kind, Text);
}

void SpiderDocument::RemoveFromList(TStringList &List, TSpiderList Kind, const AnsiString &Text) {
    const int index = List.IndexOf(Text);
    if (index < 0)
        return;
    List.Delete(index);
    Modified();
    if (FView)
        FView->ListItemRemoved(Kind, Text);
}

void SpiderDocument::AddIgnoredFile(const AnsiString &Text) { AddToList(*FIgnoreFiles, slIgnoredFiles, Text); }
void SpiderDocument::AddIgnoredFolder(const AnsiString &Text) { AddToList(*FIgnoreFolders, slIgnoredFolders, Text); }
void SpiderDocument::AddExtension(const AnsiString &Text) { AddToList(*FExtensions, slExtensions, Text); }
void SpiderDocument::RemoveIgnoredFile(const AnsiString &Text) { RemoveFromList(*FIgnoreFiles, slIgnoredFiles, Text); }
void SpiderDocument::RemoveIgnoredFolder(const AnsiString &Text) {
    RemoveFromList(*FIgnoreFolders, slIgnoredFolders, Text);
}

void SpiderDocument::WriteXml(const std::function<void(std::string_view Bytes)> &Write,
                              const AnsiString &SiteUrl) const {
    // Pieces of about this size go to Write; a page larger than that goes as one piece.
    constexpr std::size_t PieceSize = 64 * 1024;
    AnsiString out;
    out.reserve(PieceSize * 2);
    const auto flush = [&] {
        if (!out.empty())
            Write(out);
        out.clear();
    };
    out += "<?xml version=\"1.0\" ?>\r\n\r\n";
    out += "<quillvanesearchdata version=\"4.0\" siteurl=\"";
    AppendEscapedUtf8(out, SiteUrl, TXmlValue::Attribute);
    out += "\">";
    out += LineEnd;
    for (int i = 0; i < FIgnoreFiles->Count(); ++i)
        AppendUrlElement(out, "ifile", FIgnoreFiles->Strings(i));
    for (int i = 0; i < FIgnoreFolders->Count(); ++i)
        AppendUrlElement(out, "ifolders", FIgnoreFolders->Strings(i));
    for (const auto &page : FPages) {
        out += LineEnd;
        page->AppendXml(out);
        if (out.size() >= PieceSize)
            flush();
    }
    out += LineEnd;
    out += "</quillvanesearchdata>";
    flush();
}

AnsiString SpiderDocument::BuildXmlUtf8(const AnsiString &SiteUrl) const {
    AnsiString out;
    WriteXml([&out](std::string_view Bytes) { out += Bytes; }, SiteUrl);
    return out;
}

WideString SpiderDocument::BuildXml(const AnsiString &SiteUrl) const { return Utf8ToWide(BuildXmlUtf8(SiteUrl)); }

void SpiderDocument::SaveToFile(const AnsiString &FileName, const AnsiString &SiteUrl) const {
    TAtomicFileStream file(FileName);
    document::TWriteBehind behind(file.Handle());
    WriteXml(
        [&](std::string_view Bytes) {
            file.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
            behind.Written(Bytes.size());
        },
        SiteUrl);
    file.Commit();
}

void SpiderDocument::LoadFromFile(const AnsiString &FileName) {
    if (!FileExists(FileName))
        return;
    // The reader runs on a new document, whose tree is empty; nodes of pages that are there
    // anyway go with their pages rather than being left behind.
    for (int i = PageCount() - 1; i >= 0; --i)
        RemovePageAt(i);
    FIgnoreFiles->Clear();
    FIgnoreFolders->Clear();
    FExtensions->Clear();
    if (FView)
        FView->IgnoreListsCleared();

    TXMLDocument xml;
    xml.LoadFromFile(FileName);
    for (const TXMLNode &root : xml.ChildNodes()) {
        if (root.NodeType() != ntElement || root.NodeName() != "quillvanesearchdata")
            continue;
        for (const TXMLNode &element : root.ChildElements()) {
            const AnsiString name = element.NodeName();
            if (name == "page") {
                // A missing child element reads as an empty value.
                AddOrUpdatePage(ChildText(element, "title"), Utf8ToWide(XmlAttrText(element, "url")),
                                element.ChildElement("content").Text(), ChildText(element, "meta_keys"),
                                ChildText(element, "meta_desc"), ChildText(element, "indexed"),
                                ChildText(element, "user_keys"), 0, ChildWeight(element),
                                XmlAttrText(element, "textcut") == "true");
            } else if (name == "ifile") {
                AddIgnoredFile(XmlAttrText(element, "url"));
            } else if (name == "ifolders") {
                AddIgnoredFolder(XmlAttrText(element, "url"));
            }
        }
    }
}

void SpiderDocument::SetView(SpiderDocumentView *Value) {
    if (FView == Value)
        return;
    FView = Value;
    for (const auto &page : FPages)
        page->FTreeNode = FView ? FView->AddPageNode(*page) : nullptr;
    if (!FView)
        return;
    for (int i = 0; i < FIgnoreFiles->Count(); ++i)
        FView->ListItemAdded(slIgnoredFiles, FIgnoreFiles->Strings(i));
    for (int i = 0; i < FIgnoreFolders->Count(); ++i)
        FView->ListItemAdded(slIgnoredFolders, FIgnoreFolders->Strings(i));
    for (int i = 0; i < FExtensions->Count(); ++i)
        FView->ListItemAdded(slExtensions, FExtensions->Strings(i));
}
