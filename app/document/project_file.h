// Writing the attribute lines of the project file, shared by the document and its widgets.
// Every value is escaped for an attribute at the point where it is written.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/colors.h"

namespace document {

// Two spaces, the name, "=", the escaped value in double quotes, CR LF.
void AddAttr(AnsiString &Out, const char *Name, const AnsiString &Value);
void AddAttr(AnsiString &Out, const char *Name, int Value);
void AddBoolAttr(AnsiString &Out, const char *Name, bool Value);
void AddColorAttr(AnsiString &Out, const char *Name, TColor Value);

// A media file name from a project file is used only when it is a bare name of a file in the
// project folder: no separator, not "." or "..", no control character.
bool IsBareFileName(const AnsiString &Name);

} // namespace document
