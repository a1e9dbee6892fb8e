// Outside text through the runtime's parsers: nothing crashes, and what a parser accepts comes
// back unchanged through the matching writer.
#include "platform/core/datetime.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/testing/fuzz_check.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool SameItems(const TStrings &a, const TStrings &b) { return a.Equals(&b); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);

    TStringList list, again;
    list.SetCommaText(text);
    again.SetCommaText(list.CommaText());
    FuzzCheck(SameItems(list, again));

    list.SetDelimiter(';');
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(text);
    again.SetDelimiter(';');
    again.SetStrictDelimiter(true);
    again.SetDelimitedText(list.DelimitedText());
    FuzzCheck(SameItems(list, again));

    list.SetText(text);
    again.SetText(list.Text());
    FuzzCheck(SameItems(list, again));

    int64_t i = 0;
    if (TryStrToInt64(text, i))
        FuzzCheck(StrToInt64(IntToStr(i)) == i);
    double f = 0;
    if (TryStrToFloat(text, f)) {
        const AnsiString once = FloatToStr(f);
        FuzzCheck(FloatToStr(StrToFloat(once)) == once);
    }

    FuzzCheck(AnsiUpperCase(text).size() == text.size() && AnsiLowerCase(text).size() == text.size());
    FuzzCheck(AnsiDequotedStr(QuotedStr(text), '\'') == text);
    FuzzCheck(Utf8ToCp1252(Cp1252ToUtf8(text)) == text);
    (void)StringReplace(text, text.substr(0, size / 3), "x", rfReplaceAll | rfIgnoreCase);
    (void)FormatDateTime(text, 46361.5);
    try {
        (void)Format(text, {42, "text", 2.5, -1});
    } catch (const EConvertError &) {
        // a format that does not fit its arguments
    }
    return 0;
}
