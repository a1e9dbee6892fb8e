#include "platform/ui/stdctrls/mask_edit.h"

#include "platform/ui/messages.h"
#include "platform/ui/stdctrls/std_common.h"

#include <cwctype>

using stdctrls::ToCodePoints;
using stdctrls::ToUtf8;

const TMetaClass TCustomMaskEdit::StaticClass("TCustomMaskEdit", &TCustomEdit::StaticClass);

namespace {
// Posted on leaving a changed edit whose text does not fill the mask.
constexpr UINT CM_VALIDATEEXIT = CM_BASE + 201;

bool IsRequired(char32_t Kind) { return Kind == U'L' || Kind == U'A' || Kind == U'C' || Kind == U'0'; }
} // namespace

void TCustomMaskEdit::SetEditMask(const AnsiString &Value) {
    const std::u32string mask = ToCodePoints(Value);
    std::vector<TPosition> positions;
    TCase casing = TCase::AsTyped;
    size_t i = 0;
    for (; i < mask.size() && mask[i] != U';'; ++i) {
        const char32_t c = mask[i];
        switch (c) {
        case U'!':
            break;
        case U'>':
            casing = TCase::Upper;
            break;
        case U'<':
            if (i + 1 < mask.size() && mask[i + 1] == U'>') {
                casing = TCase::AsTyped;
                ++i;
            } else {
                casing = TCase::Lower;
            }
            break;
        case U'\\':
            if (i + 1 < mask.size())
                positions.push_back({0, mask[++i], casing});
            break;
        case U'L':
        case U'l':
        case U'A':
        case U'a':
        case U'C':
        case U'c':
        case U'0':
        case U'9':
        case U'#':
            positions.push_back({c, 0, casing});
            break;
        default:
            positions.push_back({0, c, casing});
        }
    }
    // The optional parts after the pattern: whether literals are saved, then the blank character.
    bool save = true;
    char32_t blank = U'_';
    if (i < mask.size()) {
        const size_t second = mask.find(U';', i + 1);
        const std::u32string flag =
            mask.substr(i + 1, second == std::u32string::npos ? std::u32string::npos : second - i - 1);
        save = flag != U"0";
        if (second != std::u32string::npos && second + 1 < mask.size())
            blank = mask[second + 1];
    }
    FEditMask = Value;
    FPositions = std::move(positions);
    FSaveLiterals = save;
    FBlank = blank;
    TCustomEdit::SetText(IsMasked() ? ToUtf8(Template()) : AnsiString());
}

std::u32string TCustomMaskEdit::Template() const {
    std::u32string t;
    for (const TPosition &p : FPositions)
        t += p.Kind == 0 ? p.Literal : FBlank;
    return t;
}

char32_t TCustomMaskEdit::Accepts(size_t Index, char32_t C) const {
    const TPosition &p = FPositions[Index];
    if (p.Kind == 0)
        return 0;
    const bool letter = std::iswalpha(wint_t(C)) != 0, digit = C >= U'0' && C <= U'9';
    bool ok;
    switch (p.Kind) {
    case U'L':
    case U'l':
        ok = letter;
        break;
    case U'A':
    case U'a':
        ok = letter || digit;
        break;
    case U'0':
    case U'9':
        ok = digit;
        break;
    case U'#':
        ok = digit || C == U'+' || C == U'-';
        break;
    default: // C, c
        ok = C >= 0x20;
    }
    if (!ok)
        return 0;
    if (p.Case == TCase::Upper)
        return char32_t(std::towupper(wint_t(C)));
    if (p.Case == TCase::Lower)
        return char32_t(std::towlower(wint_t(C)));
    return C;
}

size_t TCustomMaskEdit::NextOpen(size_t From) const {
    while (From < FPositions.size() && FPositions[From].Kind == 0)
        ++From;
    return From;
}

AnsiString TCustomMaskEdit::GetText() const {
    if (!IsMasked())
        return TCustomEdit::GetText();
    std::u32string out;
    for (size_t i = 0; i < FPositions.size() && i < FBuf.size(); ++i) {
        if (FPositions[i].Kind == 0) {
            if (FSaveLiterals)
                out += FPositions[i].Literal;
        } else {
            out += FBuf[i] == FBlank ? U' ' : FBuf[i];
        }
    }
    return ToUtf8(out);
}

void TCustomMaskEdit::SetText(const AnsiString &Value) {
    if (!IsMasked()) {
        TCustomEdit::SetText(Value);
        return;
    }
    const std::u32string v = ToCodePoints(Value);
    std::u32string t = Template();
    size_t k = 0;
    for (size_t i = 0; i < FPositions.size() && k < v.size(); ++i) {
        if (FPositions[i].Kind == 0) {
            if (FSaveLiterals)
                ++k; // the value holds the literal here
            continue;
        }
        if (const char32_t c = Accepts(i, v[k]))
            t[i] = c;
        ++k;
    }
    TCustomEdit::SetText(ToUtf8(t));
}

void TCustomMaskEdit::Blank(size_t From, size_t To) {
    std::u32string part = FBuf.substr(From, To - From);
    for (size_t i = 0; i < part.size(); ++i)
        if (FPositions[From + i].Kind != 0)
            part[i] = FBlank;
    ReplaceRange(From, To, part, true);
    MoveCaret(From, false);
}

void TCustomMaskEdit::KeyPress(char32_t &Key) {
    if (!IsMasked()) {
        TCustomEdit::KeyPress(Key);
        return;
    }
    TCustomControl::KeyPress(Key);
    if (Key == 0)
        return;
    const size_t from = std::min(FAnchor, FCaret), to = std::max(FAnchor, FCaret);
    if (Key == U'\b') {
        if (from != to) {
            Blank(from, to);
        } else {
            size_t p = from;
            while (p > 0 && FPositions[p - 1].Kind == 0)
                --p;
            if (p > 0)
                Blank(p - 1, p);
        }
        Key = 0;
        return;
    }
    if (Key < 0x20)
        return; // shortcuts and the dialog keys
    const size_t at = NextOpen(from);
    const char32_t c = at < FPositions.size() ? Accepts(at, Key) : 0;
    Key = 0;
    if (c == 0) {
        MessageBeep(0);
        return;
    }
    if (ReplaceRange(at, at + 1, std::u32string(1, c), true))
        MoveCaret(NextOpen(at + 1), false);
}

void TCustomMaskEdit::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (IsMasked() && Key == VK_DELETE && !Shift.Contains(ssShift)) {
        TCustomControl::KeyDown(Key, Shift);
        if (Key == 0)
            return;
        // Deleting blanks positions instead of closing the gap, so the literals stay in place.
        const size_t from = std::min(FAnchor, FCaret), to = std::max(FAnchor, FCaret);
        if (from != to)
            Blank(from, to);
        else if (const size_t at = NextOpen(from); at < FPositions.size())
            Blank(at, at + 1);
        Key = 0;
        return;
    }
    TCustomEdit::KeyDown(Key, Shift);
}

bool TCustomMaskEdit::IsComplete() const {
    for (size_t i = 0; i < FPositions.size(); ++i)
        if (IsRequired(FPositions[i].Kind) && (i >= FBuf.size() || FBuf[i] == FBlank))
            return false;
    return true;
}

void TCustomMaskEdit::ValidateEdit() {
    if (!IsComplete())
        ValidateError();
}

void TCustomMaskEdit::ValidateError() {
    MessageBeep(0);
    throw EDBEditError("The value does not fill the edit mask");
}

void TCustomMaskEdit::DoExit() {
    TCustomEdit::DoExit();
    if (Modified() && !IsComplete() && HandleAllocated())
        PostMessage(Handle(), CM_VALIDATEEXIT, 0, 0);
}

void TCustomMaskEdit::WndProc(TMessage &Message) {
    if (Message.Msg == CM_VALIDATEEXIT) {
        // Back into the edit first, then the error reaches the application's handler.
        if (!Focused() && CanFocus())
            SetFocus();
        ValidateEdit();
        return;
    }
    TCustomEdit::WndProc(Message);
}
