// Code templates and the hint popup: the word at the caret expands to a template or opens the list
// of templates, and the popup list takes the keys and characters typed while it is open.
#include "editor/control/ed_memo.h"

#include "editor/model/code_templates.h"
#include "platform/core/sysutils.h"
#include "platform/ui/window_manager.h"

#include <algorithm>

// ---- code templates ---------------------------------------------------------------------------

void TCustomEdMemo::SelectWordAtCaret() {
    TCustomMemoSource &s = *FSource;
    const int c = s.CaretChar();
    const EdString t = s.CaretLine() < s.GetLineCount() ? s.DisplayLine(s.CaretLine()) : EdString();
    s.ClearSelection();
    if (!s.HasOption(soPersistentBlocks)) {
        auto delim = [&](int i) {
            return i < 0 || i >= static_cast<int>(t.size()) || s.IsDelimiter(t[static_cast<size_t>(i)]);
        };
        if (!delim(c) && !delim(c - 1))
            return; // inside a word
        if (delim(c - 1)) {
            bool allDelims = true;
            for (int i = 0; i < c && allDelims; ++i)
                allDelims = delim(i);
            if (!allDelims)
                return;
        }
    }
    s.BeginUpdate(16);
    TEdPosition *caret = s.SaveCaret();
    if (c > 0)
        s.SetCaretChar(c - 1);
    s.SelectWordAtCaret();
    s.RestoreCaret(caret);
    s.EndUpdate();
}

void TCustomEdMemo::CloseCompletionList() {
    if (FPopup && FPopup->Visible())
        FPopup->CloseUp(false);
}

void TCustomEdMemo::ExpandTemplate() {
    TCustomMemoSource &s = *FSource;
    if (s.TemplatesType() == "None" || !s.CodeTemplates())
        return;
    CloseCompletionList();
    const TPoint at = CaretPixel();
    SelectWordAtCaret();
    AnsiString name;
    if (s.HasSelection()) {
        const TMemoRect r = s.GetSelectionRect();
        if (r.Top == r.Bottom) {
            name = EdToUtf8(s.SelectedText());
            name = Trim(name);
        }
    }
    FCompletion.Clear();
    const int exact = FillTemplateList(*s.CodeTemplates(), FCompletion, name);
    if (exact >= 0) {
        InsertTemplate(exact);
        return;
    }
    std::vector<AnsiString> items;
    for (int i = 0; i < FCompletion.Count(); ++i)
        items.push_back(FCompletion.Strings(i));
    FPopup = CreatePopupListBox(
        this, std::move(items), at.x, at.y + FLineHeight, {lrLeftJustify, lrLeftJustify}, FTemplateFont.get(),
        [this](TEdPopupListBox *, int Index) { InsertTemplate(Index); }, 0);
    FPopupIsHint = false;
}

void TCustomEdMemo::InsertTemplate(int Index) {
    TCustomMemoSource &s = *FSource;
    TMemoCodeTemplates *templates = s.CodeTemplates();
    TMemoCodeTemplate *t = nullptr;
    if (templates && Index >= 0 && Index < FCompletion.Count()) {
        auto *wanted = static_cast<TMemoCodeTemplate *>(FCompletion.Objects(Index));
        for (int i = 0; i < templates->Count() && !t; ++i)
            if (templates->Template(i) == wanted)
                t = wanted; // only a template that still exists
    }
    if (!t) {
        s.ClearSelection();
        return;
    }
    TStringList lines;
    lines.Assign(t->Code());
    s.BeginUpdate(5);
    try {
        if (s.HasSelection())
            s.DeleteSelection();
        if (OnTemplateInsert)
            OnTemplateInsert(this, &lines);
        const int cx = s.CaretChar(), cy = s.CaretLine();
        std::vector<EdString> text;
        TMemoPoint caret{cx, cy};
        bool marked = false;
        for (int j = 0; j < lines.Count(); ++j) {
            EdString line = Utf8ToEd(lines.Strings(j));
            if (j > 0)
                line.insert(0, static_cast<size_t>(cx), U' ');
            if (!marked) {
                const size_t bar = line.find(U'|');
                if (bar != EdString::npos) {
                    line.erase(bar, 1);
                    marked = true;
                    caret =
                        j == 0 ? TMemoPoint{cx + static_cast<int>(bar), cy} : TMemoPoint{static_cast<int>(bar), cy + j};
                }
            }
            text.push_back(std::move(line));
        }
        s.InsertLines(text, false);
        s.ClearSelection();
        s.SetCaretPoint(caret);
    } catch (...) {
        s.EndUpdate();
        throw;
    }
    s.EndUpdate();
}

// ---- hint popup -------------------------------------------------------------------------------

namespace {
// The popup hint stays while the mouse moves: only keys and the timer hide it.
class TPopupHint : public TEdHint {
  public:
    using TEdHint::TEdHint;
    bool CursorInHintArea(const TRect &, TPoint) const override { return true; }
};
} // namespace

void TCustomEdMemo::HideHint() {
    if (FPopupHint && FPopupHint->Visible())
        FPopupHint->CancelHint();
}

bool TCustomEdMemo::ShowHintPopupAt(bool AutoHide) {
    if (!OnHintPopup || FSource->CaretPoint() != FHintPos)
        return false;
    FHintList.Clear();
    bool allow = false;
    TPopupType type = ptHint;
    OnHintPopup(this, &FHintList, allow, type);
    if (!allow || FHintList.Count() == 0)
        return false;
    if (type == ptListBox)
        ShowCompletionList(FHintList);
    else {
        if (!FPopupHint)
            FPopupHint = std::make_unique<TPopupHint>(nullptr);
        const TPoint c = CaretPixel();
        const TPoint o = ClientOrigin();
        FPopupHint->AutoHide = AutoHide;
        FPopupHint->ShowHintAt({o.x + c.x, o.y + c.y + FLineHeight}, FHintList.Strings(0));
    }
    return true;
}

void TCustomEdMemo::ShowCompletionList(const TStrings &Items) {
    FHintPos = FSource->CaretPoint();
    CloseCompletionList();
    if (&Items != &FHintList)
        FHintList.Assign(&Items);
    std::vector<AnsiString> items;
    for (int i = 0; i < FHintList.Count(); ++i)
        items.push_back(FHintList.Strings(i));
    const TPoint c = CaretPixel();
    FPopup = CreatePopupListBox(
        this, std::move(items), c.x, c.y + FLineHeight, {lrLeftJustify, lrLeftJustify}, FTemplateFont.get(),
        [this](TEdPopupListBox *, int Index) {
            if (Index >= 0 && Index < FHintList.Count())
                InsertString(FHintList.Strings(Index));
        },
        0);
    FPopupIsHint = true;
}

void TCustomEdMemo::InsertString(const AnsiString &Text) {
    AnsiString text = Text;
    if (OnHintInsert)
        OnHintInsert(this, text);
    TCustomMemoSource &s = *FSource;
    s.BeginUpdate(5);
    try {
        const int c = s.CaretChar();
        s.SetCaretPoint(FHintPos);
        s.DeleteChars(c - FHintPos.Char);
        s.InsertTextKeepSelection(Utf8ToEd(text));
        s.ClearSelection();
    } catch (...) {
        s.EndUpdate();
        throw;
    }
    s.EndUpdate();
}

bool TCustomEdMemo::HintListKey(unsigned short &Key, TShiftState Shift) {
    // The list's own keys; Space picks; every other key goes on to the editor, and the list stays
    // only while the caret is on the hint's line at or after its column.
    if (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN)
        return FPopup->HandleKey(Key, Shift);
    if (Key == VK_SPACE) {
        FPopup->CloseUp(true);
        return true;
    }
    if (Key == VK_LEFT || Key == VK_RIGHT)
        FPopup->CloseUp(false);
    return false;
}

void TCustomEdMemo::HintListChar(char32_t Ch) {
    if (Ch == U'.' && FPopup && FPopup->Visible())
        FPopup->CloseUp(true);
    char32_t key = Ch;
    TEdCustomControl::KeyPress(key);
    if (!FPopup || !FPopup->Visible())
        return;
    const TMemoPoint c = FSource->CaretPoint();
    if (c.Line != FHintPos.Line || c.Char < FHintPos.Char) {
        FPopup->CloseUp(false);
        return;
    }
    // The first item that starts with what was typed since the hint started.
    const EdString line = FSource->DisplayLine(c.Line);
    const EdString typedRaw(
        EdStringView(line).substr(static_cast<size_t>(FHintPos.Char), static_cast<size_t>(c.Char - FHintPos.Char)));
    int found = -1;
    if (!DoFindStringInPopup(&FHintList, EdToUtf8(typedRaw), found)) {
        const EdString typed = EdUpperCase(typedRaw);
        found = -1;
        for (int i = 0; i < FHintList.Count() && found < 0; ++i)
            if (EdUpperCase(Utf8ToEd(FHintList.Strings(i))).compare(0, typed.size(), typed) == 0)
                found = i;
    }
    if (found >= 0)
        FPopup->SetItemIndex(found);
}

bool TCustomEdMemo::DoFindStringInPopup(TStrings *Items, const AnsiString &S, int &Index) {
    bool handled = false;
    if (OnFindStringInPopup)
        OnFindStringInPopup(this, Items, S, Index, handled);
    return handled;
}
