// The choice of a page's decoder on any header and bytes: the first line is the Content-Type value,
// the rest the page. A decoder is always chosen and skips no more than a byte-order mark; a META
// label alone never picks a two- or four-byte form (the tag was read as ASCII); a META tag counts
// only within the first MetaCharsetWindow bytes; the page then decodes to no more units than bytes.
#include "platform/testing/fuzz_check.h"
#include "webread/html/charset_tables.h"
#include "webread/html/page_decoding.h"
#include "webread/unicode/unicode_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool built = [] {
        BuildCharsetNameTable();
        return true;
    }();
    (void)built;
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    const std::size_t cut = in.find('\n');
    const std::string_view contentType = in.substr(0, cut);
    const std::string_view page = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);

    using namespace webread::html;
    const TPageEncoding chosen = ChoosePageEncoding(page, contentType);
    FuzzCheck(chosen.Decoder != nullptr && chosen.Decoder->ReadChar != nullptr);
    FuzzCheck(chosen.SkipBytes >= 0 && chosen.SkipBytes <= 3 && static_cast<std::size_t>(chosen.SkipBytes) <= page.size());
    if (chosen.SkipBytes == 0 && contentType.empty())
        FuzzCheck(!IsWideDecoder(*chosen.Decoder));
    if (page.size() > MetaCharsetWindow)
        FuzzCheck(MetaCharset(page) == MetaCharset(page.substr(0, MetaCharsetWindow)));

    WideString text;
    const char *begin = page.data() + chosen.SkipBytes;
    DecodeBuffer(*chosen.Decoder, begin, page.data() + page.size(), text);
    FuzzCheck(text.size() <= page.size());
    return 0;
}
