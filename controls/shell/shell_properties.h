// The shell views' "Properties": a small window of our own that tells an item's name, type,
// place, size (for a folder, what it holds) and time of change.
#pragma once

#include "controls/shell/shell_id_list.h"
#include "platform/ui/forms.h"

#include <utility>
#include <vector>

class TSxShellPropertiesForm : public TForm {
  public:
    TSxShellPropertiesForm(TComponent *AOwner, const TItemIdList &Item);
    // The rows shown: caption and value.
    const std::vector<std::pair<AnsiString, AnsiString>> &Rows() const { return FRows; }

  private:
    std::vector<std::pair<AnsiString, AnsiString>> FRows;
};

// What the window shows for an item, row by row.
std::vector<std::pair<AnsiString, AnsiString>> ShellPropertyRows(const TItemIdList &Item);
// Shows the window modally.
void ShowShellProperties(const TItemIdList &Item);
