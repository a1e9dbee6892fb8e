// Column widths of the shell list kept for the whole session: a list that opens takes the widths
// the user left in the last one, as long as the desktop's stored "DirectoryCols" value is the same
// as when they were saved; otherwise that value's widths (or the defaults 200, 60, 100 and 120).
#pragma once

class TSxCustomShellList;

// Applies the widths a new list starts with.
void RestoreShellColumnWidths(TSxCustomShellList *List);
// Keeps the list's current widths for the next list.
void SaveShellColumnWidths(TSxCustomShellList *List);
