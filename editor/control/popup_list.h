// The popup list the editor control opens at the caret for code completion: a top-level window
// that never takes the focus. Items are columns separated by "|"; within a column the text between
// a first and a second "~" is bold. While it is open the editor hands it its keys (arrows, pages,
// Enter, Escape); a pick, Escape or a click elsewhere closes it and reports the chosen index (-1
// for none) to the pick handler.
#pragma once

#include "editor/control/ed_hint.h"
#include "editor/valueedit/ed_list_box.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/controls.h"

#include <functional>
#include <memory>
#include <vector>

class TEdPopupListBox {
  public:
    using TPickHandler = std::function<void(TEdPopupListBox *Sender, int Index)>;
    static constexpr int MaxRows = 7;

    TEdPopupListBox();
    ~TEdPopupListBox();
    TEdPopupListBox(const TEdPopupListBox &) = delete;
    TEdPopupListBox &operator=(const TEdPopupListBox &) = delete;

    void SetFont(const TFont *Value);
    // One column per alignment; the columns measure and draw as a TEdListBox's do.
    void SetColumns(const std::vector<TLeftRightAlign> &Alignments);
    TEdListBoxColumns *Columns() const { return FColumns.get(); }
    void SetItems(std::vector<AnsiString> Items);
    const std::vector<AnsiString> &Items() const { return FItems; }
    void DeleteItem(int Index);
    int MaxSize = 0; // pixels, 0 = no limit
    TPickHandler OnPick;

    // Shows the list at a screen point (above or left of it when it would leave the screen).
    void ShowAt(int X, int Y);
    void CloseUp(bool Accept);
    bool Visible() const { return FWnd != nullptr && FVisible; }
    HWND Handle() const { return FWnd; }
    TRect BoundsRect() const { return FBounds; }

    int ItemIndex() const { return FIndex; }
    void SetItemIndex(int Value);
    int ItemHeight() const { return FItemHeight; }
    int TopIndex() const { return FTop; }
    // The widest text measured so far in each column; widths never shrink.
    const std::vector<int> &ColumnWidths() const { return FWidths; }
    // Keys handed over by the editor; True when the list used the key.
    bool HandleKey(unsigned short Key, TShiftState Shift);

  private:
    static LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void Paint(TCanvas &C);
    void MeasureItem(const AnsiString &Item);
    int ItemAtY(int Y) const;
    int VisibleRows() const;

    HWND FWnd = nullptr;
    bool FVisible = false;
    TRect FBounds;
    std::unique_ptr<TFont> FFont, FBold;
    std::vector<AnsiString> FItems;
    std::unique_ptr<TEdListBoxColumns> FColumns;
    std::vector<int> FWidths;
    int FIndex = -1;
    int FTop = 0;
    int FItemHeight = 13;
    bool FMouseDown = false;
};

// Creates and shows a popup for Control at its client point (X, Y); the font, or a small sans
// font when none is given. The caller keeps the popup.
std::unique_ptr<TEdPopupListBox> CreatePopupListBox(TControl *Control, std::vector<AnsiString> Items, int X, int Y,
                                                    std::vector<TLeftRightAlign> Alignments, const TFont *Font,
                                                    TEdPopupListBox::TPickHandler OnPick, int MaxWidth);
