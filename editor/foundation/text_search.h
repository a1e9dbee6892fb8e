// Line search and the small string helpers the text model and the control share. Positions in
// these routines are 1-based characters (0 = not found), line indexes 0-based.
#pragma once

#include "editor/foundation/ed_text.h"

#include <functional>
#include <memory>
#include <vector>

struct TSearchPos {
    int Char = 1;
    int Line = 0;
};

// Search option bits.
constexpr int sfMatchCase = 1;
constexpr int sfWholeWords = 2;
constexpr int sfBackward = 4;

// The lines a search runs over. Line() may answer a view of its own storage or fill Scratch.
class TSearchLines {
  public:
    virtual ~TSearchLines() = default;
    virtual int Count() const = 0;
    virtual EdStringView Line(int Index, EdString &Scratch) const = 0;
};

class TVectorSearchLines : public TSearchLines {
  public:
    explicit TVectorSearchLines(const std::vector<EdString> &Lines) : FLines(Lines) {}
    int Count() const override { return static_cast<int>(FLines.size()); }
    EdStringView Line(int Index, EdString &) const override { return FLines[static_cast<size_t>(Index)]; }

  private:
    const std::vector<EdString> &FLines;
};

// A pattern matcher for one line: looks from Pos.Char forward (Forward 1) or backward (0), sets
// Pos.Char to the match (0 when none) and Length to its length.
using TSearchMatcher = std::function<bool(EdStringView Line, TSearchPos &Pos, int Forward, int &Length)>;

bool FindInStrings(EdStringView Text, const TSearchLines &Lines, int Options, const TSearchMatcher &Matcher,
                   int &MatchLength, TSearchPos &Pos, const TCharSet &Delimiters);
bool FindFirstInStrings(EdStringView Text, const TSearchLines &Lines, bool MatchCase, const TSearchMatcher &Matcher,
                        int &MatchLength, TSearchPos &Pos);

int PosFrom(EdStringView Sub, EdStringView S, int Offset);
int LastPosFrom(EdStringView Sub, EdStringView S, int Offset);
void ReplaceAll(EdString &S, EdStringView Find, EdStringView Replacement);
void ReplaceAt(EdString &S, int Position, EdStringView Find, EdStringView Replacement);
int FirstNonBlank(EdStringView S);
EdString DoubleChar(EdStringView S, EdChar C, int N);
EdString Spaces(int N);
void PadRight(EdString &S, int N);
EdString RemoveChars(const TCharSet &Set, EdStringView S);
void AddCharsToSet(EdStringView S, TCharSet &Set);
TCharSet MakeCharSet(const TCharSet &Base, EdStringView S, bool CaseSensitive);
int MaxOfArray(const std::vector<int> &Values);

bool IsUrlText(EdStringView Word);
bool IsEmailText(EdStringView Word);
inline bool IsUrl(EdStringView Word) { return IsUrlText(Word) || IsEmailText(Word); }

class TStrings;
class TStringList;
// Within one update bracket: clear, then add the strings in order.
void SetStrings(TStrings *Lines, const std::vector<AnsiString> &Strings);
std::unique_ptr<TStringList> CreateSortedStringList();
// Frees the object of every line, then clears the list (also when freeing raises).
void ClearStringsAndObjects(TStrings *Lines);

// "dir/file.pas" -> "dir/file.~pa"; no extension -> ".~".
AnsiString BackupFileName(const AnsiString &Name);
// Paths here end in "/".
AnsiString AddTrailingBackslash(const AnsiString &Path);
AnsiString RemoveTrailingBackslash(const AnsiString &Path);
// A new random GUID in the registry form with braces (38 characters).
AnsiString NewGuidString();
