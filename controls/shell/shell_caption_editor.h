// Editing a name in place in a shell view: an edit box over the item's caption. Enter or leaving
// the box takes the text, Escape keeps the old name.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/types.h"

#include <functional>

class TEdit;
class TWinControl;
namespace stdctrls {
class TLabelEdit;
}

class TShellCaptionEditor {
  public:
    explicit TShellCaptionEditor(TWinControl *View) : FView(View) {}
    // Shows the box over Rect (client coordinates) holding Text; Done gets the text taken.
    void Start(const TRect &Rect, const AnsiString &Text, std::function<void(const AnsiString &)> Done);
    void End(bool Accept);
    bool Editing() const { return bool(FDone); }
    // While an edit is open, keeps Later (a refresh that would move the rows under the box) to run
    // once the edit has ended, and answers true; answers false when no edit is open.
    bool HoldUntilEnd(std::function<void()> Later);
    TEdit *Editor() const;

  private:
    TWinControl *FView;
    stdctrls::TLabelEdit *FEditor = nullptr; // a component of the view
    std::function<void(const AnsiString &)> FDone;
    std::function<void()> FHeld;
};
