// The text model's line store: one TStringItem per line with its text (code points), the style
// bytes of the highlighter, parser states, markers, folding flags and measured values. The store
// notifies nobody and keeps no undo; the memo source does all the bookkeeping.
#pragma once

#include "editor/foundation/ed_text.h"
#include "platform/core/object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The break that ended a line in the file it was loaded from; lbFollow for lines the program
// made, which take the document's break when saved.
enum TLineBreak : std::uint8_t { lbFollow, lbLF, lbCR, lbCRLF, lbNone };

// Line flag bits.
constexpr std::uint8_t lfParsed = 1;
constexpr std::uint8_t lfReadOnly = 2;
constexpr std::uint8_t lfRangeMember = 4;
constexpr std::uint8_t lfExpandedStart = 8;
constexpr std::uint8_t lfCollapsedStart = 16;
// Trailing blanks that came with a loaded file: they are data, not left over from typing.
constexpr std::uint8_t lfLoadedBlanks = 32;

struct TStringItem {
    EdString Text; // empty while the line is still held as the bytes it was loaded from
    std::unique_ptr<AnsiString> LineData; // seldom set: an unused one costs a pointer
    TObject *Obj = nullptr;
    std::string Style; // one style byte per stored character
    std::int32_t EndState = 0;
    std::int32_t StartState = 0;
    std::uint16_t Markers = 0;
    std::uint8_t Flags = 0;
    std::uint8_t LineState = 0;
    TLineBreak LineBreak = lbFollow;
    // A line loaded from a file and not read since: its bytes inside the store's copy of the file,
    // decoded into Text when the line is first asked for (see TInternalStrings). Placed to fill
    // the gaps between the other fields: a file of short lines holds one item per line.
    std::uint32_t FileTextLength = 0;
    std::int32_t MeasuredHeight = 0;
    std::int32_t MeasuredWidth = 0;
    std::int32_t MeasuredExtra = 0;
    const char *FileText = nullptr;
};

// A loaded file's lines stay as its bytes until they are read: every access to a line's text
// (Item, GetRawLine, Put) decodes it first, while Get, View, RawLength and AppendFileBytes read the
// bytes without keeping a decoded copy. A large file then takes its own size plus the line items,
// instead of four bytes a character; the copy of the file goes once no line points into it.
class TInternalStrings {
  public:
    using TConvert = std::function<void(EdString &Text)>;

    int Count() const { return static_cast<int>(FItems.size()); }
    int Capacity() const { return FCapacity; }
    // Room for N lines at once, so a load that knows its line count never grows the array twice.
    void SetCapacity(int N);
    // Display text: the stored text through the conversion callback (tabs expanded), unless the
    // raw-read flag is set. Empty out of range.
    EdString Get(int Index) const;
    // The display text as a view when no conversion is needed, else filled into Scratch.
    EdStringView View(int Index, EdString &Scratch) const;
    const EdString &GetRawLine(int Index) const;
    void Put(int Index, EdString S);
    void Insert(int Index, EdString S);
    int Add(EdString S) {
        Insert(Count(), std::move(S));
        return Count() - 1;
    }
    void Delete(int Index);
    void Clear();
    // The line with its text decoded.
    TStringItem *Item(int Index) const;
    // The line as it is, for what is not its text (flags, states, measures): a line still held as
    // bytes has an empty Text here.
    TStringItem *Peek(int Index) const {
        return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get() : nullptr;
    }
    // The number of stored characters; whether the stored text holds C.
    int RawLength(int Index) const;
    bool Contains(int Index, EdChar C) const;
    // Appends the line's stored text as file bytes (kept bytes as themselves).
    void AppendFileBytes(int Index, std::string &Out) const;
    // A load hands over the file's bytes once (after Clear), then adds lines that lie inside them.
    // The bytes are taken only while no line points into those held; nullptr lets those go then.
    void HoldFileBytes(std::unique_ptr<std::string> Bytes);
    void AddFileLine(std::string_view Bytes);
    bool HoldsFileBytes() const { return FFileBytes != nullptr; }
    TObject *GetObject(int Index) const;
    void PutObject(int Index, TObject *Obj);
    // Raw lines joined by CR LF with up to two trailing CR/LF cut.
    EdString GetTextStr() const;

    void SetConvert(TConvert Convert) { FConvert = std::move(Convert); }
    bool RawRead = false;

  private:
    void Grow();
    void Decode(TStringItem &Item) const;
    void Forget(TStringItem &Item) const;
    std::vector<std::unique_ptr<TStringItem>> FItems;
    mutable std::unique_ptr<std::string> FFileBytes;
    mutable std::size_t FFileLines = 0; // lines still pointing into FFileBytes
    int FCapacity = 0;
    TConvert FConvert;
    static const EdString Empty;
};

// String routines of the model (positions 1-based).
EdString ExpandTabs(EdStringView S, int N);
// Cuts a trailing CR or LF, twice; true when anything was cut.
bool TrimTrailingCRLF(EdString &S);
// Mode 0 leading, 1 trailing (stopping at a tab when KeepTab), 2 both; blanks are characters <= 32.
EdString TrimBlanks(EdStringView S, bool KeepTab, int Mode);
inline EdString TrimTrailingBlanks(EdStringView S) { return TrimBlanks(S, false, 1); }
inline EdString TrimLeadingBlanks(EdStringView S) { return TrimBlanks(S, false, 0); }
int NextCharPos(EdChar C, EdStringView S, int Start);
// Cuts or pads (with #0) to N bytes.
void FitLength(std::string &S, size_t N);

inline int NextTabPos(EdStringView S, int Start) { return NextCharPos(U'\t', S, Start < 1 ? 1 : Start); }
inline int NextSpacePos(EdStringView S, int Start) { return NextCharPos(U' ', S, Start < 1 ? 1 : Start); }
// Lines split at CR, LF or CR LF; a text ending with a line break gives a final empty line.
std::vector<EdString> SplitTextLines(EdStringView Text);
// The clipboard text as lines; a text ending with CR or LF gives a final empty line.
std::vector<EdString> ClipboardToLines();
bool CanPasteText();
