// The rules the open/save window applies to what the user typed and chose, kept apart from the
// window so that each can be checked on its own: splitting several quoted names, resolving a
// typed name against the listed folder, reading a filter text, the default extension, and the
// checks before a name is accepted.
#pragma once

#include "platform/core/set.h"
#include "platform/core/strings.h"

#include <functional>
#include <vector>

enum TSxOpenSaveOption {
    osoAllowMultiselect,
    osoCreatePrompt,
    osoExtensionDifferent,
    osoFileMustExist,
    osoHideReadOnly,
    osoNoChangeDir,
    osoNoDereferenceLinks,
    osoNoReadOnlyReturn,
    osoNoTestFileCreate,
    osoNoValidate,
    osoOverwritePrompt,
    osoReadOnly,
    osoPathMustExist,
    osoShareAware,
    osoShowHelp,
    osoAllowTree,
    osoShowTree,
    osoShowHints,
    osoHideFoldersInListWhenTreeVisible,
    osoOleDrag,
    osoOleDrop,
    osoShowHidden,
};
using TSxOpenSaveOptions = TSet<TSxOpenSaveOption>;

// "a" "b c" d -> a, b c, d: quoted names and bare ones, blanks between them skipped, trailing
// blanks and control characters dropped.
std::vector<AnsiString> SplitQuotedNames(const AnsiString &Text);

// The full path of a name typed while Folder is listed: an absolute name stands as typed; a
// relative one is walked part by part from Folder, where a part of n dots climbs n - 1 folders
// (never above "/") and an empty part ends the walk. An empty name gives an empty result.
AnsiString ResolveTypedName(const AnsiString &Folder, const AnsiString &Name);

// "Web pages|*.htm;*.html|All files|*" -> pairs of description and mask; a description without
// its mask gets an empty one.
struct TFilterItem {
    AnsiString Description;
    AnsiString Mask;
    bool operator==(const TFilterItem &) const = default;
};
std::vector<TFilterItem> ParseFilter(const AnsiString &Filter);

// Gives Path the extension the selected type's mask names ("*.html" -> ".html"), or the default
// extension when the mask names none; a path whose own extension is registered with the desktop
// keeps it. osoExtensionDifferent tells the caller the result differs from the default.
// Registered answers whether the desktop knows an extension (".png").
void ApplyDefaultExtension(AnsiString &Path, const AnsiString &DefaultExt, const AnsiString &SelectedMask,
                           TSxOpenSaveOptions &Options, const std::function<bool(const AnsiString &)> &Registered);
// Whether the desktop's MIME database knows an extension (".png", case ignored).
bool IsRegisteredExtension(const AnsiString &Extension);

// A name the file system can take: no NUL, no part longer than 255 bytes, not longer than a path
// may be.
bool IsValidFileName(const AnsiString &Text);

// The questions and refusals before a chosen file is accepted. Ask shows a message (a question
// when Question is true) and answers whether the user agreed.
enum TShellMessageKind { smkWarning, smkQuestion };
using TShellAsk = std::function<bool(const AnsiString &Text, TShellMessageKind Kind)>;
bool CheckChosenFile(const AnsiString &Path, TSxOpenSaveOptions Options, const TShellAsk &Ask);
