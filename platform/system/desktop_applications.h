// Which program the desktop opens a kind of file or address with, read the way the XDG MIME
// applications conventions describe: the users' and the system's mimeapps.list (and the older
// defaults.list), then the associations installed programs declare (mimeinfo.cache). Used to tell
// the user what the opener will have started, for example a text editor where a browser was meant.
#pragma once

#include "platform/core/strings.h"

struct TDesktopApplication {
    AnsiString Id;   // the desktop entry's file name ("firefox.desktop"); empty when none is known
    AnsiString Name; // its Name= (the Id when it has none)
    bool WebBrowser = false; // its Categories= holds WebBrowser
};

// The MIME type the desktop looks up for a target: "x-scheme-handler/<scheme>" for an address,
// "text/html" for a local .html or .htm file, empty for anything else.
AnsiString DesktopMimeTypeOf(const AnsiString &Target);
// The preferred installed application for MimeType; an empty Id when the desktop knows none.
TDesktopApplication DefaultDesktopApplication(const AnsiString &MimeType);
