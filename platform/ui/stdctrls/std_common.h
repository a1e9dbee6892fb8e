// Small types and helpers shared by the standard controls: text alignment, scroll-bar choices, the
// border style of framed controls, and the text clipboard the edit controls use.
#pragma once

#include "platform/ui/controls.h"

#include <algorithm>
#include <cstdint>
#include <functional>

class TEnumInfo;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
// The border of framed controls: the first two values of the form border style.
enum TBorderStyle { bsNoBorder = 0, bsSingleBorder = 1 };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// How trees and list views keep their items in order.
enum TSortType { stNone, stData, stText, stBoth };

extern const TEnumInfo AlignmentInfo;
extern const TEnumInfo TextLayoutInfo;
extern const TEnumInfo ScrollStyleInfo;
extern const TEnumInfo CheckBoxStateInfo;
extern const TEnumInfo BorderStyleInfo;
extern const TEnumInfo BevelCutInfo;
extern const TEnumInfo EditCharCaseInfo;
extern const TEnumInfo SortTypeInfo;

// The desktop's text clipboard (through the display, so tests see it as the user would).
AnsiString ClipboardText();
void SetClipboardText(const AnsiString &Text);
// Whether ClipboardText() would be other than empty, without fetching the text where the display
// knows it.
bool ClipboardHasText();

namespace stdctrls {

// UTF-8 <-> code points; malformed bytes become U+FFFD.
std::u32string ToCodePoints(const AnsiString &Text);
AnsiString ToUtf8(const std::u32string &Text);
AnsiString ToUtf8(char32_t Ch);

// Caption text with its "&" marks: the accelerator character (lower case), or 0.
char32_t AcceleratorOf(const AnsiString &Caption);
// True when Key (a typed character, any case) is the caption's accelerator.
bool IsAccelerator(char32_t Key, const AnsiString &Caption);
// The caption without its "&" marks ("&&" gives "&").
AnsiString StripAccelerator(const AnsiString &Caption);

// Draws a caption with its accelerator underlined; disabled text is embossed as the classic look has it.
void DrawCaption(TCanvas *Canvas, const AnsiString &Text, TRect R, unsigned Format, bool Enabled);
// A sunken client edge (the 2-pixel frame of edits and lists); returns the inner rectangle.
TRect DrawClientEdge(TCanvas *Canvas, TRect R);
// Alt+letter reaches the form as a dialog character even when the focused control takes typed
// characters (the framework forwards only to controls that do not); true when it was handled.
bool ForwardSysChar(TWinControl *Control, TMessage &Message);
// Fills the canvas with the control's colour.
void FillBackground(TCanvas *Canvas, const TRect &R, TColor Color);

// The first row a scrolling list shows after a WM_VSCROLL request (line, page or thumb), kept so that
// the last page stays full.
int ScrolledTopRow(HWND Wnd, WPARAM Request, int Top, int Page, int Rows);
// The left edge a horizontal scroll request (WM_HSCROLL's WParam) asks for: 8 pixels a line, the page
// a page, the thumb where it is dragged; within 0 and Extent less the Page.
int ScrolledLeft(HWND Wnd, WPARAM Request, int Left, int Page, int Extent);
// The horizontal bar of a list Extent pixels wide, Page of them shown from Left on (hidden when all fit).
void SetHorizontalBar(HWND Wnd, int Extent, int Page, int Left);
// Moves Top to Row, kept within the rows so the last page stays full; Before runs first when it
// moves, so that what floats over a row can go.
template <class F> void MoveTopRow(int &Top, int Row, int Page, int Rows, F Before) {
    Row = std::clamp(Row, 0, std::max(0, Rows - Page));
    if (Row == Top)
        return;
    Before();
    Top = Row;
}

// Points a reference property (an image list, a menu) at another component, keeping the free
// notification in step so that Self's Notification hears when it goes; false when nothing changed.
template <class T> bool SetReference(TComponent *Self, T *&Field, T *Value) {
    if (Field == Value)
        return false;
    if (Field)
        Field->RemoveFreeNotification(Self);
    Field = Value;
    if (Field)
        Field->FreeNotification(Self);
    return true;
}

// Typing to find an item in a list or tree: letters typed within DelayMs of each other add up to
// the start of a caption (case ignored), looked for from the focused item on; the first letter of a
// search, and the same letter typed again, move on to the next item starting with it.
class TTypeAhead {
  public:
    static constexpr std::int64_t DelayMs = 1000;
    // The item to move to for Key typed at Now among Count items (Focused is -1 for none), or -1
    // when none starts so.
    int Find(char32_t Key, std::int64_t Now, int Count, int Focused, const std::function<AnsiString(int)> &Caption);

  private:
    AnsiString FTyped;
    std::int64_t FTypedAt = 0;
};

} // namespace stdctrls
