// The two blocks in which the shell views hand items to the clipboard and to drops: the
// "Shell IDList Array" (a count N, N + 1 offsets, the parent folder's absolute id list, then the
// N children's relative lists) and the file-drop block (a 20-byte header, then each name with its
// zero, then one more zero). Blocks are built to their exact size and read back only after every
// count and offset has been checked against the block's length.
#pragma once

#include "controls/shell/shell_id_list.h"

#include <optional>
#include <vector>

inline constexpr unsigned CF_HDROP = 15;
inline constexpr const char *ShellIdListArrayFormat = "Shell IDList Array";

struct TShellIdListArray {
    TItemIdList Parent;
    std::vector<TItemIdList> Children;
};

std::vector<std::uint8_t> BuildIdListArray(const TItemIdList *Parent, const std::vector<TItemIdList> &Children);
std::optional<TShellIdListArray> ReadIdListArray(std::span<const std::uint8_t> Block);

std::vector<std::uint8_t> BuildFileDropBlock(const std::vector<AnsiString> &Names);
// The names of an 8-bit block; nullopt for a block that is cut short, points outside itself or
// holds wide characters.
std::optional<std::vector<AnsiString>> ReadFileDropBlock(std::span<const std::uint8_t> Block);
