// The popup list the editor control opens at the caret for code completion: a TPopupListBox in a
// top-level window that never takes the focus, drawing its items as columns (TEdListBox: "|"
// separates columns, "~" marks the bold stretch). While it is open the editor hands it its keys
// (arrows, pages, Enter, Escape); a pick, Escape or a click elsewhere closes it and reports the
// chosen index (-1 for none) to the pick handler.
#pragma once

#include "editor/valueedit/popup_list_box.h"

#include <functional>
#include <memory>
#include <vector>

class TEdPopupListBox : public TPopupListBox {
  public:
    using TPickHandler = std::function<void(TEdPopupListBox *Sender, int Index)>;
    static constexpr int MaxRows = 7;

    TEdPopupListBox();

    // The font, or a small sans font when none is given.
    void SetFont(const TFont *Value);
    // One column per alignment.
    void SetColumns(const std::vector<TLeftRightAlign> &Alignments);
    void SetItems(const std::vector<AnsiString> &Items);
    void DeleteItem(int Index) { Items()->Delete(Index); }
    int MaxSize = 0; // pixels, 0 = no limit
    TPickHandler OnPick;

    // Shows the list at a screen point (above or left of it when it would leave the screen).
    void ShowAt(int X, int Y);
    void CloseUp(bool Accept) override;
    // Open on the screen (the control's own Visible flag is not used for the top-level window).
    bool Visible() const { return FShown; }
    // Keys handed over by the editor; True when the list used the key.
    bool HandleKey(unsigned short Key, TShiftState Shift);

  protected:
    void CreateParams(TCreateParams &Params) override;
    void WndProc(TMessage &Message) override;

  private:
    bool FShown = false;
};

// Creates and shows a popup for Control at its client point (X, Y). The caller keeps the popup.
std::unique_ptr<TEdPopupListBox> CreatePopupListBox(TControl *Control, const std::vector<AnsiString> &Items, int X,
                                                    int Y, const std::vector<TLeftRightAlign> &Alignments,
                                                    const TFont *Font, TEdPopupListBox::TPickHandler OnPick,
                                                    int MaxWidth);
