// TCustomMaskEdit: a one-line edit whose text follows an edit mask. The mask has up to three parts
// separated by ";": the pattern, "0" when Text leaves the pattern's literal characters out (else they
// are kept), and the character shown in positions not yet filled (default "_").
//
// Pattern characters: L a letter, l an optional letter, A a letter or digit, a an optional one, C any
// character, c an optional one, 0 a digit, 9 an optional digit, # an optional digit or sign; ">" makes
// the following letters upper case, "<" lower case, "<>" leaves them as typed, "\" takes the next
// character literally, "!" is accepted and ignored; anything else is a literal shown as it stands.
// Typing fills the next position the caret may enter and skips the literals; a character the position
// does not accept is refused. Without a mask the control is a plain edit.
//
// Validation: a required position (L, A, C, 0) left blank makes the text invalid. Leaving an edit
// the user changed validates it; the error comes from a posted message after the focus has moved
// back, so no focus change is cut off half-way by it.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <string>
#include <vector>

// Text that does not fill its mask.
class EDBEditError : public Exception {
  public:
    using Exception::Exception;
};

class TCustomMaskEdit : public TCustomEdit {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TCustomEdit::TCustomEdit;

    AnsiString EditMask() const { return FEditMask; }
    void SetEditMask(const AnsiString &Value);
    bool IsMasked() const { return !FPositions.empty(); }
    // What the control shows: literals, typed characters and the blank character.
    AnsiString EditText() const { return TCustomEdit::GetText(); }
    // Unfilled positions read as spaces; literals are left out when the mask says so.
    AnsiString GetText() const override;
    // With literals kept, Value is matched position by position; without, its characters fill the
    // open positions in order. A character a position does not accept leaves it blank.
    void SetText(const AnsiString &Value) override;
    // Whether every required position is filled (always true without a mask).
    bool IsComplete() const;
    // Runs ValidateError when the text is not complete.
    virtual void ValidateEdit();

  protected:
    void KeyPress(char32_t &Key) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void DoExit() override;
    void WndProc(TMessage &Message) override;
    // Beeps and raises EDBEditError.
    virtual void ValidateError();

  private:
    enum class TCase : uint8_t { AsTyped, Upper, Lower };
    struct TPosition {
        char32_t Kind; // 0 for a literal, else the pattern character
        char32_t Literal;
        TCase Case;
    };
    AnsiString FEditMask;
    std::vector<TPosition> FPositions;
    bool FSaveLiterals = true;
    char32_t FBlank = U'_';

    std::u32string Template() const;
    // The character as position Index takes it (case applied), or 0 when refused.
    char32_t Accepts(size_t Index, char32_t C) const;
    // First open position at or after From (FPositions.size() when none).
    size_t NextOpen(size_t From) const;
    void Blank(size_t From, size_t To);
};
