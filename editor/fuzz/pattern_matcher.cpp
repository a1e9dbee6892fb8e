// Pattern compile and search on arbitrary bytes: a result, a "not found" or our Exception, never a
// crash or a hang (the step budget bounds every line).
#include "editor/parser/pattern_matcher.h"
#include "platform/core/exceptions.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
    std::string_view in(reinterpret_cast<const char *>(Data), Size);
    size_t cut = in.find('\n');
    std::string_view pattern = in.substr(0, cut);
    std::string_view text = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);
    try {
        TPatternMatcher m(Utf8ToEd(pattern), Size % 2 == 0);
        EdString line = Utf8ToEd(text);
        int pos = 1, len = 0;
        m.Find(line, pos, true, len);
        pos = static_cast<int>(line.size());
        m.Find(line, pos, false, len);
    } catch (const Exception &) {
    }
    return 0;
}
