// A memo on a shown form on the headless display.
#pragma once

#include "editor/control/ed_memo.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

class MemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 420, 320);
        Memo = new TEdMemo(Form);
        Memo->SetParent(Form);
        Memo->SetBorderStyle(bsNoBorder); // client pixels equal window pixels in the tables
        Memo->SetBounds(0, 0, 400, 300);
        Form->Show();
        Display.ProcessMessages();
        Memo->SetFocus();
        Display.ProcessMessages();
    }
    void TearDown() override { delete Form; }
    TMemoPoint Caret() const { return Memo->Source()->CaretPoint(); }
    // Client point of a text position's cell, at its left edge plus Dx, in screen coordinates.
    TPoint ScreenAt(TMemoPoint P, int Dx = 1) {
        const TPoint c = Memo->TextPosToPixel(P);
        return THeadlessDisplay::ClientToScreenPoint(Memo->Handle(), {c.x + Dx, c.y + Memo->LineHeight() / 2});
    }
    std::string Text() const { return Memo->GetText(); }
    THeadlessDisplay Display;
    TForm *Form = nullptr;
    TEdMemo *Memo = nullptr;
};
