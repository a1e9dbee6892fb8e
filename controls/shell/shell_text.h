// Text routines the shell windows share: positional message formatting, trimming, and making a
// new folder with the first free name.
#pragma once

#include "platform/core/strings.h"

#include <functional>
#include <vector>

// "%1" ... "%99" take the strings by position; "%%" is a percent sign. The strings are inserted
// as they are: a "%1" inside one stays. More than 50 strings raise an exception; an empty format
// or a reference to a missing string gives an empty text.
AnsiString FormatStrPos(const AnsiString &Format, const std::vector<AnsiString> &Strings);
// Without trailing characters of code 32 or below.
AnsiString TrimRightDbcs(const AnsiString &S);
// S followed by C, unless S is empty or ends in C already.
AnsiString IncludeTrailingChar(const AnsiString &S, char C);

// Creates "New Folder", "New Folder (2)" ... "New Folder (50)" in Parent (the current folder when
// empty), else "fldr", "fldr2" ... "fldr50"; a name that exists moves on to the next number. Any
// other failure ends a series with a warning through Warn. Returns whether a folder was made and
// its name.
struct TNewFolderResult {
    bool Created = false;
    AnsiString Name;
};
TNewFolderResult CreateNewFolder(const AnsiString &Parent, const std::function<void(const AnsiString &)> &Warn);
