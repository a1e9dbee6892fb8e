// Parser plugins: components attached to one TWrHtmlParser and called back for the pieces they
// asked for while the caller pulls pieces. The links plugin reports link-bearing attribute values,
// the title plugin the page title.
#pragma once

#include "platform/core/component.h"
#include "webread/html/html_parser.h"

#include <functional>
#include <memory>

class TWrCardinalTree;

class TWrHtmlParserPlugin : public TComponent, public TagFiltersListener {
  public:
    explicit TWrHtmlParserPlugin(TComponent *AOwner);
    ~TWrHtmlParserPlugin() override;
    AnsiString ClassName() const override { return "TWrHtmlParserPlugin"; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TWrHtmlParser *HtmlParser() const { return FParser; }
    void SetHtmlParser(TWrHtmlParser *Value);

    // Hooks, one per piece kind; each may change whether the caller receives the piece.
    virtual void AspHook(bool &) {}
    virtual void CDataHook(bool &) {}
    virtual void CommentHook(bool &) {}
    virtual void CustomTagHook(bool &) {}
    virtual void DtdHook(bool &) {}
    virtual void ExclamationMarkupHook(bool &) {}
    virtual void HtmlPIHook(bool &) {}
    virtual void PhpHook(bool &) {}
    virtual void ScriptHook(bool &) {}
    virtual void SsiTagHook(bool &) {}
    virtual void StyleHook(bool &) {}
    virtual void HtmlTagHook(bool &) {}
    virtual void TextHook(bool &) {}
    virtual void TitleHook(bool &) {}
    virtual void XmlPIHook(bool &) {}
    // Forgets per-document state; called on attachment.
    virtual void Reset() {}

    // This plugin's wish per simple piece kind (fiHide unless set).
    TWrFilter PieceFilter(std::uint8_t Type) const { return FPieceFilter[Type]; }
    void SetPieceFilter(std::uint8_t Type, TWrFilter Value);
    void SetTitleFilter(TWrFilter Value) { SetPieceFilter(ptTitle, Value); }
    TWrTagFilter *TagFilter(int Kind) { return &FTagFilter[Kind]; }
    TWrTagFilters *HtmlTagFilterSet() const { return FTagSet[webread::html::tkiHtml]; }
    void SetHtmlTagFilterSet(TWrTagFilters *Set);

    std::uint32_t PieceWord(std::uint8_t Type) const { return FPieceWords[Type]; }
    // This plugin's word for a tag: its table entry, else its default.
    std::uint32_t TagWord(int Kind, std::uint32_t TagID) const;

    void TagFilterChanged(TWrTagFilters *Set, std::uint32_t TagID) override;
    void TagFiltersReleased(TWrTagFilters *Set) override;

  private:
    friend class TWrHtmlParser;
    void LeaveTagSets();

    bool FEnabled = true;
    TWrHtmlParser *FParser = nullptr;
    TWrFilter FPieceFilter[PieceTypeCount] = {};
    std::uint32_t FPieceWords[PieceTypeCount] = {};
    TWrTagFilter FTagFilter[webread::html::TagKindCount];
    TWrTagFilters *FTagSet[webread::html::TagKindCount] = {};
    std::uint32_t FTagDefault[webread::html::TagKindCount] = {};
    webread::html::TTagWordTable FTagWords[webread::html::TagKindCount];
};

// Selects (tag ID, attribute ID) pairs and reports the selected attributes of HTML start tags.
class TWrAbstractHtmlAttribsPlugin : public TWrHtmlParserPlugin {
  public:
    explicit TWrAbstractHtmlAttribsPlugin(TComponent *AOwner);
    ~TWrAbstractHtmlAttribsPlugin() override;
    AnsiString ClassName() const override { return "TWrAbstractHtmlAttribsPlugin"; }

    TWrFilter Filter() const { return FFilter; }
    void SetFilter(TWrFilter Value);
    void AddAttrib(std::uint32_t TagID, std::uint32_t AttribID);
    void RemoveAttrib(std::uint32_t TagID, std::uint32_t AttribID);
    bool HasAttrib(std::uint32_t TagID, std::uint32_t AttribID) const;

    void HtmlTagHook(bool &Show) override;
    virtual void AttribHook(std::uint32_t TagID, std::uint32_t AttribID, bool &Show, WideString &Value) = 0;

  private:
    void *TagNode(std::uint32_t TagID) const;
    void *AttribNode(void *TagNodeItem, std::uint32_t AttribID) const;

    TWrFilter FFilter = fiShowLocal;
    TWrTagFilters FSet;
    std::unique_ptr<TWrCardinalTree> FTree;
};

class TWrHtmlLinksPlugin;
using TWrHtmlLinksPluginEvent = std::function<void(TWrHtmlLinksPlugin *Sender, std::uint32_t TagID,
                                                   std::uint32_t AttribId, WideString &Link, bool &Accept, bool &Show)>;

// Switch name, tag ID, attribute ID; a switch's index is TagID + AttribID * 65536.
#define WR_HTML_LINK_SWITCHES(X)                                                                                       \
    X(BASE_href, 8, 52)                                                                                                \
    X(Link_A_href, 1, 52)                                                                                              \
    X(Link_APPLET_code, 5, 26)                                                                                         \
    X(Link_APPLET_codebase, 5, 27)                                                                                     \
    X(Link_AREA_href, 6, 52)                                                                                           \
    X(Link_BGSOUND_src, 11, 110)                                                                                       \
    X(Link_BLOCKQUOTE_cite, 13, 21)                                                                                    \
    X(Link_BODY_background, 14, 11)                                                                                    \
    X(Link_DEL_cite, 25, 21)                                                                                           \
    X(Link_EMBED_src, 36, 110)                                                                                         \
    X(Link_FORM_action, 41, 5)                                                                                         \
    X(Link_FRAME_longdesc, 42, 62)                                                                                     \
    X(Link_FRAME_src, 42, 110)                                                                                         \
    X(Link_IFRAME_longdesc, 56, 62)                                                                                    \
    X(Link_IFRAME_src, 56, 110)                                                                                        \
    X(Link_IMG_longdesc, 57, 62)                                                                                       \
    X(Link_IMG_lowsrc, 57, 63)                                                                                         \
    X(Link_IMG_src, 57, 110)                                                                                           \
    X(Link_IMG_usemap, 57, 121)                                                                                        \
    X(Link_INPUT_src, 59, 110)                                                                                         \
    X(Link_INPUT_usemap, 59, 121)                                                                                      \
    X(Link_INS_cite, 60, 21)                                                                                           \
    X(Link_LINK_href, 66, 52)                                                                                          \
    X(Link_OBJECT_classid, 74, 23)                                                                                     \
    X(Link_OBJECT_codebase, 74, 27)                                                                                    \
    X(Link_OBJECT_data, 74, 35)                                                                                        \
    X(Link_OBJECT_usemap, 74, 121)                                                                                     \
    X(Link_Q_cite, 82, 21)                                                                                             \
    X(Link_SCRIPT_src, 85, 110)                                                                                        \
    X(Link_TABLE_background, 95, 11)                                                                                   \
    X(Link_TD_background, 97, 11)                                                                                      \
    X(Link_TH_background, 100, 11)                                                                                     \
    X(Link_TR_background, 103, 11)

class TWrHtmlLinksPlugin : public TWrAbstractHtmlAttribsPlugin {
  public:
    explicit TWrHtmlLinksPlugin(TComponent *AOwner) : TWrAbstractHtmlAttribsPlugin(AOwner) {}
    AnsiString ClassName() const override { return "TWrHtmlLinksPlugin"; }

    const WideString &BaseUri() const { return FBaseUri; }
    void SetBaseUri(std::u16string_view Value) { FBaseUri.assign(Value); }
    TWrHtmlLinksPluginEvent OnBaseHref;
    TWrHtmlLinksPluginEvent OnLink;

    bool LinkSwitch(std::uint32_t Index) const { return HasAttrib(Index % 65536, Index / 65536); }
    void SetLinkSwitch(std::uint32_t Index, bool Value);
#define WR_LINK_SWITCH_ACCESSORS(name, tag, attrib)                                                                    \
    bool name() const { return LinkSwitch(tag + attrib * 65536u); }                                                    \
    void Set##name(bool Value) { SetLinkSwitch(tag + attrib * 65536u, Value); }
    WR_HTML_LINK_SWITCHES(WR_LINK_SWITCH_ACCESSORS)
#undef WR_LINK_SWITCH_ACCESSORS

    void Reset() override { TWrAbstractHtmlAttribsPlugin::Reset(); }
    void AttribHook(std::uint32_t TagID, std::uint32_t AttribID, bool &Show, WideString &Value) override;

  private:
    WideString FBaseUri;
};

class TWrHtmlTitlePlugin;
using TWrHtmlTitlePluginEvent = std::function<void(TWrHtmlTitlePlugin *Sender)>;

class TWrHtmlTitlePlugin : public TWrHtmlParserPlugin {
  public:
    explicit TWrHtmlTitlePlugin(TComponent *AOwner) : TWrHtmlParserPlugin(AOwner) { SetTitleFilter(fiShowLocal); }
    AnsiString ClassName() const override { return "TWrHtmlTitlePlugin"; }

    const WideString &Title() const { return FTitle; }
    TWrHtmlTitlePluginEvent OnTitle;

    void Reset() override;
    void TitleHook(bool &Show) override;

  private:
    WideString FTitle;
};
