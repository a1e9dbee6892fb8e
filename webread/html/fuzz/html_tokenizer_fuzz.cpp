// Reads arbitrary bytes as a page with the links and title plugins attached, the way the site
// scanner does, and once more with every piece kind and every optional markup kind switched on.
// The first byte chooses the decoder, so the UTF-16 path is exercised too.
#include "webread/html/html_plugins.h"
#include "webread/html/html_tables.h"

#include <cstddef>
#include <cstdint>

namespace {

void BuildTables() {
    static const bool built = [] {
        BuildTagIdTable();
        BuildAttribIdTable();
        BuildEntityNameTable();
        return true;
    }();
    (void)built;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    BuildTables();
    if (size == 0)
        return 0;
    const TWrDecoder *decoders[] = {&DecodeLatin1, &DecodeUtf8, &DecodeUtf16LE, &DecodeUtf16BE};
    const TWrDecoder &decoder = *decoders[data[0] % 4];
    bool everything = (data[0] & 4) != 0;
    ++data;
    --size;

    TWrHtmlParser parser;
    parser.SetDecoder(decoder);
    TWrTagFilters set;
    TWrHtmlLinksPlugin links(nullptr);
    TWrHtmlTitlePlugin title(nullptr);
    size_t linkChars = 0;
    links.OnLink = [&](TWrHtmlLinksPlugin *, uint32_t, uint32_t, WideString &link, bool &, bool &) {
        linkChars += link.size();
    };
    links.SetLink_A_href(true);
    links.SetLink_IMG_src(true);
    links.SetLink_FRAME_src(true);
    links.SetLink_IFRAME_longdesc(true);
    links.SetLink_IFRAME_src(true);
    links.SetBASE_href(true);
    links.SetHtmlParser(&parser);
    title.SetHtmlParser(&parser);
    if (everything) {
        parser.SetEnableASP(true);
        parser.SetEnablePHP(true);
        parser.SetEnableSSI(true);
        parser.SetEnableCustomTags(true);
        parser.SetNormalizeWhiteSpace(true);
        for (uint8_t t = 1; t < PieceTypeCount; ++t)
            parser.SetPieceFilter(t, fiShow);
        for (TWrTagFilter *f : {parser.FilterHtmlTags(), parser.FilterCustomTags(), parser.FilterSsiTags()}) {
            f->SetStartTags(fiShow);
            f->SetEndTags(fiShowHidden);
        }
    } else {
        parser.SetFilterText(fiShow);
        set.SetStartTagFilters({TAG_A, TAG_META}, fiShow);
        set.SetTagFilterBoth(TAG_DL, fiShow);
        parser.SetHtmlTagFilterSet(&set);
    }
    parser.AttachSourceBuffer(data, data + size);
    size_t pieces = 0;
    while (parser.AdvanceToNextPiece()) {
        // Every piece makes progress, an empty element content comes only after its start tag.
        if (++pieces > 2 * size + 2)
            __builtin_trap();
        if (parser.PieceType() == ptHtmlTag)
            (void)parser.HtmlTag()->ValueOfName(u"content");
    }
    return linkChars == SIZE_MAX ? 1 : 0;
}
