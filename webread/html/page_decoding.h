// Choosing how a web page's bytes become text, as a browser chooses: a byte-order mark, else the
// charset of the HTTP Content-Type header, else a META charset near the top of the page, each name
// through the charset registry; an unknown name falls through to the next source, and
// Windows-1252 is the fallback (it also reads pages labelled ISO-8859-1).
#pragma once

#include "platform/core/strings.h"

#include <cstddef>
#include <string_view>

class TWrHtmlParser;
struct TWrDecoder;

namespace webread::html {

// A META charset counts only within this many leading bytes, as browsers look for it.
inline constexpr std::size_t MetaCharsetWindow = 1024;

// What a page's bytes are decoded with, and how many leading bytes (a byte-order mark) to skip.
struct TPageEncoding {
    const TWrDecoder *Decoder;
    int SkipBytes;
};

// Whether D reads two or four bytes a unit (UTF-16, UCS-2, UTF-32, UCS-4).
bool IsWideDecoder(const TWrDecoder &D);
// Needs the charset name table (BuildCharsetNameTable) built.
TPageEncoding ChoosePageEncoding(std::string_view Bytes, std::string_view ContentType);
// The charset parameter of a Content-Type value ("text/html; charset=utf-8" -> "utf-8").
AnsiString ContentTypeCharset(std::string_view ContentType);
// Whether a Content-Type header value can name a page to read: no header, any text type, and the XML
// types; not a picture, a sound, a film, a font or another application's file (a download served by
// a script address, say).
bool IsPageMediaType(std::string_view ContentType);
// The charset a META tag within the first MetaCharsetWindow bytes declares, or "".
AnsiString MetaCharset(std::string_view Bytes);
// Hands Bytes to Parser as the page's source, with the decoder ChoosePageEncoding picks. The bytes
// must outlive the parser's use of them.
void AttachPageSource(TWrHtmlParser &Parser, std::string_view Bytes, std::string_view ContentType);

} // namespace webread::html
