// Escaping of the texts the program writes into its XML files (project file, page database) and
// the matching unescaping. Both sides take and give wide text.
//
// The readers take values straight from the XML parser, which resolves every entity once; they do
// not run DecodeXmlText again, so a value that itself holds entity text ("&lt;") survives any
// number of save/load cycles unchanged.
#pragma once

#include "platform/core/strings.h"

#include <string_view>

// Element text: "&", "<", ">", "'" and '"' become the five predefined entities ("&" first, so the
// inserted entities are not escaped again); CR becomes "&#13;" because the parser folds a literal
// CR LF into LF. Characters XML 1.0 forbids (controls other than TAB, LF and CR, U+FFFE, U+FFFF)
// are dropped, and a lone surrogate becomes U+FFFD; every other character is kept.
WideString EncodeXmlText(const WideString &Text);
// Attribute values: as EncodeXmlText, and LF and TAB become "&#10;" and "&#9;" as well, because the
// parser turns literal line breaks and tabs in an attribute into blanks.
WideString EncodeXmlAttrText(const WideString &Text);
// The inverse of both: "&lt;", "&gt;", "&apos;", "&quot;", the three character references above,
// and "&amp;" last, so "&amp;lt;" gives "&lt;" and not "<".
WideString DecodeXmlText(const WideString &Text);

namespace document::xml {
enum class TXmlValue { Text, Attribute };
// Text as it reads back from a file we wrote: without the characters XML 1.0 forbids, surrogate
// pairs kept and a lone half as U+FFFD.
WideString XmlCharsOnly(const WideString &Text);
// The UTF-8 form of EncodeXmlText (Text) or EncodeXmlAttrText (Attribute), for writers that build
// their file as UTF-8 and so save the trip back to wide text.
AnsiString EscapeToUtf8(const WideString &Text, TXmlValue Kind);
// The same bytes as EscapeToUtf8(Utf8ToWide(Text), Kind), taken from UTF-8 without widening it.
AnsiString EscapeUtf8(std::string_view Text, TXmlValue Kind);
// EscapeUtf8 appended to Out, with no text of its own on the way.
void AppendEscapedUtf8(AnsiString &Out, std::string_view Text, TXmlValue Kind);
// Text itself when well formed, else its trip through wide text (each bad sequence U+FFFD).
AnsiString WellFormedUtf8(AnsiString Text);
} // namespace document::xml
