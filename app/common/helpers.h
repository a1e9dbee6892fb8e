// Small stateless routines shared by the application: the text forms of a colour, attribute
// readers with defaults, file and folder name cleaning, and opening a file or address with the
// desktop. Paths use "/" as the separator.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/colors.h"
#include "platform/system/shell.h"

class TXMLNode;

// "0x" and six upper-case hex digits, red first (system colours resolved first): 255 -> "0xFF0000".
AnsiString ColorToHex(TColor Color);
// "#" and the same six digits, for style sheets.
AnsiString ColorToHtml(TColor Color);
// The class library's text-to-colour conversion (colour identifier, decimal, "$" or "0x" hex),
// then read red-green-blue from the high byte down. Inverse of ColorToHex; EConvertError for
// text that is neither an identifier nor a number.
TColor HexToColor(const AnsiString &Text);

// The attribute's value; empty when it is missing or anything fails.
AnsiString XmlAttrText(const TXMLNode &Element, const AnsiString &Name);
// The attribute converted to an integer; Default when it is missing or not a valid integer.
int XmlAttrInt(const TXMLNode &Element, const AnsiString &Name, int Default);

// Appends "/" unless the text is empty or already ends with "/" or "\".
AnsiString IncludeTrailingSlash(const AnsiString &Text);
// The name after the last "/", "\" or ":", cut before its first ".".
AnsiString BaseFileName(const AnsiString &Path);
// Without any of * / : < > ? \ |, then trimmed of blanks and control characters.
AnsiString CleanFileName(const AnsiString &Text);
// Without any of * < > ? |, then trimmed; separators and drive colons stay.
AnsiString CleanFolderPath(const AnsiString &Text);
AnsiString RemoveChar(const AnsiString &Text, char C);
// Opens a file or an http, https, ftp or mailto address with the desktop; the result says
// whether that worked (ShellOpenResultText words it for the user).
TShellOpenResult OpenWithShell(const AnsiString &Target);
