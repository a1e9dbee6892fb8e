// The project's file set and the pages around the snippet. FflashMovie's members for them live in
// output_files.cpp; this header holds what start-up and the windows share with them.
#pragma once

#include "platform/core/strings.h"

// The program's folders, each with a trailing "/", set once at start-up: the preview set is
// written into TempFolder; the movie and script templates come from the user's SwfFolder and
// PhpFolder, else from the program's installed TemplatesFolder.
extern AnsiString TempFolder;
extern AnsiString SwfFolder;
extern AnsiString PhpFolder;
extern AnsiString TemplatesFolder;

// The template files the program copies into every set. The program does not ship them: the owner
// puts them into SwfFolder and PhpFolder (or an installer into TemplatesFolder).
inline constexpr const char *MovieTemplateName = "sitesearch.swf";
inline constexpr const char *ScriptTemplateName = "qfsearch.php";

// The results-page style sheet with its placeholders (the main window's hidden template memo).
AnsiString ResultsCssTemplate();

namespace document {
// Text for a double-quoted HTML attribute: & < > " ' as references.
AnsiString HtmlAttrEscape(const AnsiString &Text);
// A font family for a CSS declaration: plain names (letters, digits, blanks, "-", "_") as they
// stand, anything else as a quoted CSS string with every unsafe character as a hex escape.
AnsiString CssFontFamily(const AnsiString &Name);
} // namespace document
