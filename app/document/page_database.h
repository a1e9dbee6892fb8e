// The page database: what a scan of the owner's site found (one record per page) and the owner's
// lists of files and folders the scan must skip, with its XML file (project name and ".txt", root
// element "quillvanesearchdata").
//
// The scan window shows every page as a node of its page tree and mirrors the lists in list boxes.
// The database knows that window only through SpiderDocumentView: it tells the view what changed
// and keeps the node the view gave each page as an opaque handle. Changes are reported to the
// owning document through OnModified.
#pragma once

#include "app/document/page_blocks.h"
#include "platform/core/component.h"
#include "platform/core/strings.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class TStringList;
class TTreeNode; // the scan window's tree node; never looked into here
class SpiderDocument;
class SpideredPage;

// A copy of a page's values without its tree node, in the wide form the page gives them.
struct PageData {
    std::uint8_t ManuallyAdded = 0;
    int Weight = -1;
    WideString Title;
    WideString UserKeywords;
    WideString Indexed;
    WideString Url;
    AnsiString Content; // UTF-8: the bulk of a page, kept in its compact form
    WideString MetaDescription;
    WideString MetaKeywords;
    // The page's text was longer than a scan keeps: Content holds its beginning only.
    bool TextCut = false;
};

enum TSpiderList { slIgnoredFiles, slIgnoredFolders, slExtensions };

// What the scan window does to follow the database.
class SpiderDocumentView {
  public:
    virtual ~SpiderDocumentView() = default;
    // A page was added: append its top-level node (text: the address), whose lines are
    // SpideredPage::TreeLines; the result becomes the page's TreeNode. The node may read the
    // address from the page whenever it needs it: it is deleted (DeletePageNode) before the page.
    virtual TTreeNode *AddPageNode(const SpideredPage &Page) = 0;
    // The page changed (its texts may have moved): show the address as it is now and recreate
    // its lines.
    virtual void RebuildPageNode(const SpideredPage &Page) = 0;
    // Set the first line of the page's node that begins with Prefix to Line, or append Line.
    virtual void SetPageLine(const SpideredPage &Page, const AnsiString &Prefix, const AnsiString &Line) = 0;
    // Remove the page's node with its lines.
    virtual void DeletePageNode(const SpideredPage &Page) = 0;
    virtual void ListItemAdded(TSpiderList List, const AnsiString &Text) = 0;
    virtual void ListItemRemoved(TSpiderList List, const AnsiString &Text) = 0;
    // Empty the mirrors of the two ignore lists (the extensions stay).
    virtual void IgnoreListsCleared() = 0;
};

class SpideredPage {
  public:
    // Prefixes of the tree lines; the scan window finds lines again by them.
    static constexpr const char *TitlePrefix = "Title: ";
    static constexpr const char *IndexedPrefix = "Date Scanned: ";
    static constexpr const char *MetaKeywordsPrefix = "Meta Keywords: ";
    static constexpr const char *MetaDescriptionPrefix = "Meta Description: ";
    static constexpr const char *CustomKeywordsPrefix = "Custom Keywords: ";
    static constexpr const char *WeightPrefix = "Page Weight: ";
    static constexpr const char *ContentPrefix = "Page Text: ";

    // A page with these values and no node yet.
    SpideredPage(SpiderDocument &Owner, const PageData &Data);
    SpideredPage(const SpideredPage &) = delete;
    SpideredPage &operator=(const SpideredPage &) = delete;

    TTreeNode *TreeNode() const { return FTreeNode; }
    std::uint8_t ManuallyAdded() const { return FManuallyAdded; }
    int Weight() const { return FWeight; }
    // A database of a large site holds hundreds of thousands of pages, so each text is kept once,
    // as the UTF-8 the file holds (a lone surrogate as U+FFFD), all of a page's texts in one block.
    // The ...Utf8 forms and Content give them in place; the wide forms are made when asked for.
    WideString Title() const { return Utf8ToWide(TitleUtf8()); }
    WideString UserKeywords() const { return Utf8ToWide(UserKeywordsUtf8()); }
    WideString Indexed() const { return Utf8ToWide(IndexedUtf8()); }
    WideString Url() const { return Utf8ToWide(UrlUtf8()); }
    WideString MetaDescription() const { return Utf8ToWide(MetaDescriptionUtf8()); }
    WideString MetaKeywords() const { return Utf8ToWide(MetaKeywordsUtf8()); }
    std::string_view TitleUtf8() const { return Field(fTitle); }
    std::string_view UserKeywordsUtf8() const { return Field(fUserKeywords); }
    std::string_view IndexedUtf8() const { return Field(fIndexed); }
    std::string_view UrlUtf8() const { return Field(fUrl); }
    std::string_view MetaDescriptionUtf8() const { return Field(fMetaDescription); }
    std::string_view MetaKeywordsUtf8() const { return Field(fMetaKeywords); }
    // The visible text (UTF-8). The view holds until the page's texts change.
    std::string_view Content() const { return Field(fContent); }
    bool TextCut() const { return FTextCut; }

    void GetInfo(PageData &Info) const;
    // The "page" element, every line ending in CR LF.
    WideString BuildXml() const;
    // The lines below the page's node: one per non-empty value (weight: not -1), prefixed, in
    // tree order. The scan window makes them only for a page the user opens.
    std::vector<AnsiString> TreeLines() const;

    // Store the value, update or add its tree line, mark the document modified.
    void SetCustomKeywords(const AnsiString &Value);
    void SetWeight(int Value);
    // Node text and lines again from the current values.
    void RebuildNodes();

  private:
    friend class SpiderDocument;
    // The order of the texts in their block.
    enum TField : unsigned {
        fTitle,
        fUserKeywords,
        fIndexed,
        fUrl,
        fMetaDescription,
        fMetaKeywords,
        fContent,
        FieldCount
    };
    using TFieldValues = std::array<std::string_view, FieldCount>;
    // A page's one allocation besides itself: its owner, where each text ends, then the texts.
    struct TBlock {
        SpiderDocument *Owner;
        std::array<std::uint32_t, FieldCount> Ends;
        const char *Texts() const { return reinterpret_cast<const char *>(this + 1); }
    };
    struct TBlockFree {
        void operator()(TBlock *Block) const;
    };
    using TBlockPtr = std::unique_ptr<TBlock, TBlockFree>;

    SpideredPage(SpiderDocument &Owner, const TFieldValues &Values);
    static TBlockPtr MakeBlock(SpiderDocument &Owner, const TFieldValues &Values);
    std::string_view Field(TField Which) const {
        const std::uint32_t from = Which == 0 ? 0 : FBlock->Ends[Which - 1];
        return {FBlock->Texts() + from, FBlock->Ends[Which] - from};
    }
    TFieldValues Fields() const;
    // Values may be views of the current block: the new one is filled before the old one goes.
    void StoreFields(const TFieldValues &Values) { FBlock = MakeBlock(*FBlock->Owner, Values); }
    void SetLine(const char *Prefix, const AnsiString &Value);
    void AppendXml(AnsiString &Out) const;

    TTreeNode *FTreeNode = nullptr;
    TBlockPtr FBlock;
    int FWeight = -1;
    std::uint8_t FManuallyAdded = 0;
    bool FTextCut = false;
};

class SpiderDocument : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    explicit SpiderDocument(TComponent *AOwner);
    ~SpiderDocument() override;

    // The pages in the order each was first added; an index outside 0..PageCount-1 raises EListError.
    int PageCount() const { return static_cast<int>(FPages.size()); }
    SpideredPage &Pages(int Index) const;
    bool HasPages() const { return !FPages.empty(); }
    // Case-insensitive lists without duplicates. Extensions are kept for the scan window only and
    // never written to the file.
    const TStringList &IgnoreFiles() const { return *FIgnoreFiles; }
    const TStringList &IgnoreFolders() const { return *FIgnoreFolders; }
    const TStringList &Extensions() const { return *FExtensions; }

    // Updates the page with exactly this address (case-sensitive) - all values but its weight and
    // custom keywords - or appends a new page; marks the document modified. Content is UTF-8 (a bad
    // sequence is kept as U+FFFD).
    void AddOrUpdatePage(const WideString &Title, const WideString &Url, std::string_view Content,
                         const WideString &MetaKeywords, const WideString &MetaDescription, const WideString &Indexed,
                         const WideString &UserKeywords, std::uint8_t ManuallyAdded, int Weight, bool TextCut = false);
    void GetPageInfo(int Position, PageData &Info) const;

    // Applied to every page whose node is Node (none for a null node).
    void SetCustomKeywordsByNode(TTreeNode *Node, const AnsiString &Value);
    void SetWeightByNode(TTreeNode *Node, int Value);
    // Remove the pages whose node is Node, or the page at Position, with their nodes; removing a
    // page marks the document modified.
    void DeletePageByNode(TTreeNode *Node);
    void DeletePage(int Position);

    // Append when not in the list yet (ignoring case), mark modified, mirror; otherwise nothing.
    void AddIgnoredFile(const AnsiString &Text);
    void AddIgnoredFolder(const AnsiString &Text);
    void AddExtension(const AnsiString &Text);
    // Delete when in the list (ignoring case), mark modified, mirror; otherwise nothing.
    void RemoveIgnoredFile(const AnsiString &Text);
    void RemoveIgnoredFolder(const AnsiString &Text);

    // The file's exact bytes (UTF-8), handed to Write piece by piece so that the whole text is never
    // held at once.
    void WriteXml(const std::function<void(std::string_view Bytes)> &Write, const AnsiString &SiteUrl) const;
    // The whole file as one wide text; SiteUrl is the document's site address.
    WideString BuildXml(const AnsiString &SiteUrl) const;
    // The same text built straight as UTF-8 (a lone surrogate as U+FFFD): the file's exact bytes.
    AnsiString BuildXmlUtf8(const AnsiString &SiteUrl) const;
    // WriteXml's bytes under a temporary name renamed over the target: a failed save leaves the
    // previous file as it was.
    void SaveToFile(const AnsiString &FileName, const AnsiString &SiteUrl) const;
    // Replaces the content from a page-database file; no file at that path changes nothing. A file
    // the XML parser rejects raises EXMLDocError after the database has been emptied.
    void LoadFromFile(const AnsiString &FileName);

    // The scan window attaching itself: the pages already here get their nodes and the lists
    // their mirrors. nullptr detaches (the nodes are forgotten, not deleted).
    void SetView(SpiderDocumentView *Value);
    SpiderDocumentView *View() const { return FView; }

    // Something the file holds changed; the document raises its modified flag.
    std::function<void(TObject *Sender)> OnModified;
    // An exception the view raised while a page's line was changed; the value stays stored. Without
    // a handler the exception reaches the caller.
    std::function<void(const Exception &E)> OnViewError;

  private:
    friend class SpideredPage;
    void Modified();
    void ReportViewError(std::exception_ptr Error);
    void AddToList(TStringList &List, TSpiderList Kind, const AnsiString &Text);
    void RemoveFromList(TStringList &List, TSpiderList Kind, const AnsiString &Text);
    void RemovePageAt(int Index);
    void ForPagesOfNode(TTreeNode *Node, const std::function<void(SpideredPage &)> &Action);

    // The pages' texts; before the pages, which give their blocks back as they go.
    TPageBlocks FBlocks;
    std::vector<std::unique_ptr<SpideredPage>> FPages;
    // The pages by address: an open table of page pointers whose key is the page's own stored
    // address, read in place, so that no address is kept twice. Lookups compare exactly.
    class TUrlIndex {
      public:
        SpideredPage *Find(std::string_view Url) const;
        // Page's address is not in the table yet.
        void Insert(SpideredPage *Page);
        void Erase(const SpideredPage *Page);

      private:
        // A page with its address's hash: a look-up passes the other pages of its probe, and the
        // table grows, without reading their addresses.
        struct TSlot {
            SpideredPage *Page = nullptr;
            std::size_t Hash = 0;
        };
        // Where Url (of hash Hash) is, or the empty slot where it would go.
        std::size_t SlotOf(std::string_view Url, std::size_t Hash) const;
        std::vector<TSlot> FSlots; // a power of two long, at most half full; or empty
        std::size_t FCount = 0;
    };
    TUrlIndex FByUrl;
    std::unique_ptr<TStringList> FIgnoreFiles;
    std::unique_ptr<TStringList> FIgnoreFolders;
    std::unique_ptr<TStringList> FExtensions;
    SpiderDocumentView *FView = nullptr;
};
