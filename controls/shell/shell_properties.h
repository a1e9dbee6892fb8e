// The shell views' "Properties": a small window of our own that tells an item's name, type,
// place, size (for a folder, what it holds) and time of change; for several items at once, how
// many files and folders they are, their type and place when they share one, and the files' size.
#pragma once

#include "controls/shell/shell_id_list.h"
#include "platform/ui/forms.h"

#include <utility>
#include <vector>

class TSxShellPropertiesForm : public TForm {
  public:
    TSxShellPropertiesForm(TComponent *AOwner, const TItemIdList &Item);
    TSxShellPropertiesForm(TComponent *AOwner, const std::vector<TItemIdList> &Items);
    // The rows shown: caption and value.
    const std::vector<std::pair<AnsiString, AnsiString>> &Rows() const { return FRows; }

  private:
    std::vector<std::pair<AnsiString, AnsiString>> FRows;
};

// What the window shows for an item, or for several, row by row.
std::vector<std::pair<AnsiString, AnsiString>> ShellPropertyRows(const TItemIdList &Item);
std::vector<std::pair<AnsiString, AnsiString>> ShellPropertyRows(const std::vector<TItemIdList> &Items);
// The window's caption: "name Properties", or the first two names and "..." for more.
AnsiString ShellPropertiesCaption(const std::vector<TItemIdList> &Items);
// Shows the window modally (nothing for no item).
void ShowShellProperties(const TItemIdList &Item);
void ShowShellProperties(const std::vector<TItemIdList> &Items);
