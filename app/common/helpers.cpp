#include "app/common/helpers.h"

#include "platform/core/sysutils.h"
#include "platform/xml/xml_document.h"

#include <algorithm>
#include <cstdio>

namespace common {
namespace {

AnsiString SixHexDigits(TColor Color) {
    const TColorRef rgb = ColorToRGB(Color);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    return buf;
}

AnsiString RemoveChars(const AnsiString &Text, std::string_view chars) {
    AnsiString out;
    out.reserve(Text.size());
    for (char c : Text)
        if (chars.find(c) == std::string_view::npos)
            out += c;
    return out;
}

} // namespace
} // namespace common

AnsiString ColorToHex(TColor Color) { return "0x" + common::SixHexDigits(Color); }

AnsiString ColorToHtml(TColor Color) { return "#" + common::SixHexDigits(Color); }

TColor HexToColor(const AnsiString &Text) {
    const auto v = static_cast<uint32_t>(StringToColor(Text));
    return static_cast<TColor>((v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu));
}

AnsiString XmlAttrText(const TXMLNode &Element, const AnsiString &Name) {
    try {
        return Element.Attribute(Name).value_or(AnsiString());
    } catch (const std::exception &) {
        return AnsiString();
    }
}

int XmlAttrInt(const TXMLNode &Element, const AnsiString &Name, int Default) {
    try {
        const std::optional<AnsiString> value = Element.Attribute(Name);
        return value ? StrToInt(*value) : Default;
    } catch (const EConvertError &) {
        return Default;
    }
}

AnsiString IncludeTrailingSlash(const AnsiString &Text) {
    if (Text.empty() || Text.back() == '/' || Text.back() == '\\')
        return Text;
    return Text + "/";
}

AnsiString BaseFileName(const AnsiString &Path) {
    const std::size_t sep = Path.find_last_of("/\\:");
    const AnsiString name = sep == AnsiString::npos ? Path : Path.substr(sep + 1);
    return name.substr(0, name.find('.'));
}

AnsiString CleanFileName(const AnsiString &Text) { return Trim(common::RemoveChars(Text, "*/:<>?\\|")); }

AnsiString CleanFolderPath(const AnsiString &Text) { return Trim(common::RemoveChars(Text, "*<>?|")); }

AnsiString RemoveChar(const AnsiString &Text, char C) { return common::RemoveChars(Text, std::string_view(&C, 1)); }

TShellOpenResult OpenWithShell(const AnsiString &Target) { return ShellOpen(Target); }
