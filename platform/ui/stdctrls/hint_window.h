// Hint windows: the short part of a control's hint, shown near the mouse after the application's
// HintPause while the mouse rests on a control with ShowHint, and taken away after HintHidePause,
// when the mouse moves to another control, or on a click or a key.
#pragma once

#include "platform/ui/stdctrls/std_common.h"

// A small window with a border and the info colour showing one text; it never takes the focus.
class THintWindow {
  public:
    THintWindow();
    ~THintWindow();
    THintWindow(const THintWindow &) = delete;
    THintWindow &operator=(const THintWindow &) = delete;

    // The size the text needs (wrapped at MaxWidth), placed at (0, 0).
    TRect CalcHintRect(int MaxWidth, const AnsiString &Hint) const;
    // Shows the hint in Rect (screen coordinates, kept inside the work area).
    void ActivateHint(TRect Rect, const AnsiString &Hint);
    void ReleaseHandle();
    bool Showing() const { return FWnd != nullptr; }
    HWND Handle() const { return FWnd; }
    AnsiString Caption() const { return FCaption; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }

  private:
    static LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    HWND FWnd = nullptr;
    AnsiString FCaption;
    TColor FColor = clInfoBk;
};

namespace stdctrls {
// The hint window the application shows (nullptr before the first hint).
THintWindow *ApplicationHintWindow();
// Takes a shown or pending hint away when a queued message is a click or a key.
void HintSeesMessage(const MSG &Msg);
// Installs the framework hook that follows the control under the mouse.
void InstallHintHook();
} // namespace stdctrls
