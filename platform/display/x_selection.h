// Reading a selection (the clipboard) that another program owns. The owner hands a large text over in
// pieces, one after another, each taken by deleting the last (the INCR transfer of the ICCCM): a
// reader that takes only what fits in one go gets nothing at all for such a text, while programs send
// anything over about a megabyte that way.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace xselection {

// The text of Selection as UTF-8, asked of its owner on X (a connection of its own, whose events
// nobody else reads: the wait takes them), whole however many pieces it comes in; a Latin-1 text
// (for an owner that gives no UTF-8) comes converted. An empty text when the owner refuses, and
// when it stops answering for WaitMs (at the start or between two pieces); nullopt when nobody
// owns the selection.
std::optional<std::string> ReadText(Display *X, Atom Selection, int WaitMs);

} // namespace xselection
