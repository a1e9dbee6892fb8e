// The edit controls keep their text as code points so that caret moves, selection and maximum
// length count characters, not UTF-8 bytes. Rows are laid out again after every change: a one-line
// edit has one row, a memo one per line, or more when word wrap breaks long lines at blanks.
#include "platform/ui/stdctrls/std_edit.h"

#include "platform/core/properties.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/menus.h"

#include <algorithm>
#include <cwctype>

using stdctrls::ToCodePoints;
using stdctrls::ToUtf8;

namespace {

bool IsWordChar(char32_t c) { return c == U'_' || std::iswalnum(static_cast<wint_t>(c)); }

TCanvas &Measure(TFont *Font) {
    static TCanvas canvas;
    canvas.SetFont(Font);
    return canvas;
}

} // namespace

// Lines of a memo: a view of the memo's text, split at line breaks.
class TMemoStrings : public TStrings {
  public:
    explicit TMemoStrings(TCustomMemo *Memo) : FMemo(Memo) {}
    int GetCount() const override {
        std::u32string t = ToCodePoints(FMemo->Text());
        if (t.empty())
            return 0;
        int n = int(std::count(t.begin(), t.end(), U'\n')) + 1;
        return t.back() == U'\n' ? n - 1 : n;
    }
    AnsiString Get(int Index) const override {
        auto lines = Split();
        CheckIndex(Index, int(lines.size()));
        return lines[size_t(Index)];
    }
    void Put(int Index, const AnsiString &S) override {
        auto lines = Split();
        CheckIndex(Index, int(lines.size()));
        lines[size_t(Index)] = S;
        Join(lines);
    }
    void Clear() override { FMemo->SetText(""); }
    void Delete(int Index) override {
        auto lines = Split();
        CheckIndex(Index, int(lines.size()));
        lines.erase(lines.begin() + Index);
        Join(lines);
    }
    void Insert(int Index, const AnsiString &S) override {
        auto lines = Split();
        CheckIndex(Index, int(lines.size()) + 1);
        lines.insert(lines.begin() + Index, S);
        Join(lines);
    }
    AnsiString Text() const override {
        AnsiString t = FMemo->Text();
        if (!t.empty() && t.back() != '\n')
            t += '\n';
        return t;
    }
    void SetText(const AnsiString &Value) override {
        AnsiString t;
        for (char c : Value)
            if (c != '\r')
                t += c;
        if (!t.empty() && t.back() == '\n')
            t.pop_back();
        FMemo->SetText(t);
    }

  private:
    std::vector<AnsiString> Split() const {
        std::vector<AnsiString> out;
        AnsiString t = FMemo->Text();
        if (t.empty())
            return out;
        size_t start = 0;
        for (;;) {
            size_t nl = t.find('\n', start);
            if (nl == AnsiString::npos) {
                out.push_back(t.substr(start));
                break;
            }
            out.push_back(t.substr(start, nl - start));
            start = nl + 1;
            if (start == t.size())
                break;
        }
        return out;
    }
    void Join(const std::vector<AnsiString> &Lines) {
        AnsiString t;
        for (size_t i = 0; i < Lines.size(); ++i) {
            if (i)
                t += '\n';
            t += Lines[i];
        }
        FMemo->SetText(t);
    }
    TCustomMemo *FMemo;
};

// --- TCustomEdit ------------------------------------------------------------------------------------

const TMetaClass TCustomEdit::StaticClass("TCustomEdit", &TWinControl::StaticClass);
const TMetaClass TEdit::StaticClass("TEdit", &TCustomEdit::StaticClass, &TEdit::Publish, &ComponentFactory<TEdit>);

namespace {

template <class T> void PublishEditCommon(TPublisher<T> &p) {
    p.Boolean("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false);
    p.Integer("MaxLength", &T::MaxLength, &T::SetMaxLength).Default(0);
    p.Boolean("HideSelection", &T::HideSelection, &T::SetHideSelection).Default(true);
    p.Enumeration("BorderStyle", BorderStyleInfo, &T::BorderStyle, &T::SetBorderStyle).Default(bsSingleBorder);
    p.Event("OnChange", &T::OnChange);
}

} // namespace

void TEdit::Publish(TPropertyTable &Table) {
    TPublisher<TCustomEdit> p(Table);
    PublishEditCommon(p);
    p.String("Text", &TCustomEdit::GetText, &TCustomEdit::SetText);
    p.Char("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(char(0));
    p.Enumeration("CharCase", EditCharCaseInfo, &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
    p.Boolean("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
}

TCustomEdit::TCustomEdit(TComponent *AOwner) : TCustomControl(AOwner) {
    FWidth = 121;
    FHeight = 21;
    FTabStop = true;
    FColor = clWindow;
    FCursor = crIBeam;
    FControlStyle.Exclude(csSetCaption);
    Relayout();
}

TCustomEdit::~TCustomEdit() {
    if (FCaretCreated)
        DestroyCaret();
}

AnsiString TCustomEdit::GetText() const { return ToUtf8(FBuf); }

void TCustomEdit::SetText(const AnsiString &Value) {
    std::u32string v = ToCodePoints(Value);
    if (!FMultiLine)
        v.erase(std::remove_if(v.begin(), v.end(), [](char32_t c) { return c == U'\n' || c == U'\r'; }), v.end());
    else
        v.erase(std::remove(v.begin(), v.end(), U'\r'), v.end());
    if (v == FBuf)
        return;
    FBuf = std::move(v);
    FAnchor = FCaret = 0;
    ClearUndo();
    FModified = false;
    TextChanged();
}

void TCustomEdit::TextChanged() {
    FAnchor = std::min(FAnchor, FBuf.size());
    FCaret = std::min(FCaret, FBuf.size());
    Relayout();
    ScrollCaretIntoView();
    Invalidate();
    Change();
}

void TCustomEdit::Change() {
    if (OnChange && !ComponentState().Contains(csLoading))
        OnChange(this);
}

int TCustomEdit::SelStart() const { return int(std::min(FAnchor, FCaret)); }
int TCustomEdit::SelLength() const { return int(FAnchor > FCaret ? FAnchor - FCaret : FCaret - FAnchor); }

void TCustomEdit::SetSelStart(int Value) {
    size_t p = size_t(std::clamp(Value, 0, int(FBuf.size())));
    FAnchor = FCaret = p;
    ScrollCaretIntoView();
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::SetSelLength(int Value) {
    size_t start = size_t(SelStart());
    FAnchor = start;
    FCaret = size_t(std::clamp(int(start) + Value, 0, int(FBuf.size())));
    ScrollCaretIntoView();
    UpdateCaret();
    Invalidate();
}

AnsiString TCustomEdit::SelText() const {
    size_t a = std::min(FAnchor, FCaret), b = std::max(FAnchor, FCaret);
    return ToUtf8(FBuf.substr(a, b - a));
}

void TCustomEdit::SetSelText(const AnsiString &Value) {
    std::u32string v = ToCodePoints(Value);
    v.erase(std::remove(v.begin(), v.end(), U'\r'), v.end());
    if (!FMultiLine)
        std::replace(v.begin(), v.end(), U'\n', U' ');
    ReplaceRange(std::min(FAnchor, FCaret), std::max(FAnchor, FCaret), v, false);
}

void TCustomEdit::SelectAll() {
    FAnchor = 0;
    FCaret = FBuf.size();
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::ClearSelection() {
    if (FAnchor != FCaret)
        ReplaceRange(std::min(FAnchor, FCaret), std::max(FAnchor, FCaret), {}, true);
}

void TCustomEdit::Clear() { SetText(""); }

void TCustomEdit::CopyToClipboard() {
    // A password is never handed out.
    if (FPasswordChar == 0 && FAnchor != FCaret)
        SetClipboardText(SelText());
}

void TCustomEdit::CutToClipboard() {
    if (FPasswordChar != 0 || FReadOnly || FAnchor == FCaret)
        return;
    CopyToClipboard();
    ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
    if (FReadOnly)
        return;
    std::u32string v = ToCodePoints(ClipboardText());
    v.erase(std::remove(v.begin(), v.end(), U'\r'), v.end());
    if (!FMultiLine) {
        // A one-line edit takes the first line, as the classic control does.
        auto nl = v.find(U'\n');
        if (nl != std::u32string::npos)
            v.resize(nl);
    }
    ReplaceRange(std::min(FAnchor, FCaret), std::max(FAnchor, FCaret), v, true);
}

void TCustomEdit::Undo() {
    if (FUndo.empty())
        return;
    TUndoStep step = std::move(FUndo.back());
    FUndo.pop_back();
    FRun = TEditRun::None;
    FBuf.replace(step.From, step.Inserted, step.Removed);
    FAnchor = step.Anchor;
    FCaret = step.Caret;
    FModified = true;
    TextChanged();
    UpdateCaret();
}

void TCustomEdit::PushUndo(TUndoStep Step) {
    FUndo.push_back(std::move(Step));
    if (FUndo.size() > 100)
        FUndo.erase(FUndo.begin());
}

bool TCustomEdit::ReplaceRange(size_t From, size_t To, const std::u32string &Text, bool ByUser, TEditRun Run) {
    if (ByUser && FReadOnly) {
        MessageBeep(0);
        return false;
    }
    std::u32string insert = Text;
    if (FCharCase != ecNormal)
        for (char32_t &c : insert)
            c = char32_t(FCharCase == ecUpperCase ? std::towupper(wint_t(c)) : std::towlower(wint_t(c)));
    if (FMaxLength > 0) {
        size_t room =
            size_t(FMaxLength) > FBuf.size() - (To - From) ? size_t(FMaxLength) - (FBuf.size() - (To - From)) : 0;
        if (insert.size() > room) {
            insert.resize(room);
            MessageBeep(0);
            if (insert.empty() && From == To)
                return false;
        }
    }
    // A run goes on only where the caret was left by its last step, with nothing selected since:
    // the edit then touches what that step put in, and the two become one replacement of the text
    // as it was before the run.
    TUndoStep *last = FUndo.empty() ? nullptr : &FUndo.back();
    const bool goesOn = Run != TEditRun::None && Run == FRun && last && FAnchor == FCaret && FCaret == FRunCaret &&
                        (Run == TEditRun::Backspacing ? To : From) == FCaret && From <= last->From + last->Inserted &&
                        To >= last->From;
    if (goesOn) {
        const size_t putEnd = last->From + last->Inserted;
        const size_t from = std::min(last->From, From), to = std::max(putEnd, To);
        last->Removed.insert(0, FBuf, from, last->From - from);
        last->Removed.append(FBuf, putEnd, to - putEnd);
        last->Inserted = (to - from) - (To - From) + insert.size();
        last->From = from;
    } else {
        PushUndo({From, FBuf.substr(From, To - From), insert.size(), FAnchor, FCaret});
    }
    FBuf.replace(From, To - From, insert);
    FAnchor = FCaret = From + insert.size();
    FRun = Run;
    FRunCaret = FCaret;
    FModified = true;
    FCaretX = -1;
    TextChanged();
    UpdateCaret();
    return true;
}

void TCustomEdit::SetReadOnly(bool Value) {
    if (FReadOnly == Value)
        return;
    FReadOnly = Value;
    Invalidate();
}

void TCustomEdit::SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }

void TCustomEdit::SetPasswordChar(char Value) {
    if (FPasswordChar == Value)
        return;
    FPasswordChar = Value;
    Relayout();
    Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (FCharCase == Value)
        return;
    FCharCase = Value;
    if (Value != ecNormal) {
        std::u32string t = FBuf;
        for (char32_t &c : t)
            c = char32_t(Value == ecUpperCase ? std::towupper(wint_t(c)) : std::towlower(wint_t(c)));
        if (t != FBuf) {
            // Undone as one step, so that the steps before it still find their text.
            PushUndo({0, std::move(FBuf), t.size(), FAnchor, FCaret});
            FRun = TEditRun::None;
            FBuf = std::move(t);
            TextChanged();
        }
    }
}

void TCustomEdit::SetHideSelection(bool Value) {
    if (FHideSelection == Value)
        return;
    FHideSelection = Value;
    Invalidate();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomEdit::CreateParams(TCreateParams &Params) {
    TCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingleBorder)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// --- layout -----------------------------------------------------------------------------------------

int TCustomEdit::LineHeight() {
    if (FLineHeight == 0) {
        TTextMetric m;
        Measure(Font()).GetTextMetrics(m);
        FLineHeight = std::max(1, m.tmHeight);
    }
    return FLineHeight;
}

void TCustomEdit::SetTextMargins(int Left, int Right) {
    if (Left == FLeftMargin && Right == FRightMargin)
        return;
    FLeftMargin = std::max(0, Left);
    FRightMargin = std::max(0, Right);
    Relayout();
    Invalidate();
}

TRect TCustomEdit::TextRect() const {
    TRect r = ClientRect();
    InflateRect(r, -2, FMultiLine ? -1 : 0);
    r.Left += FLeftMargin;
    r.Right = std::max(r.Left, r.Right - FRightMargin);
    if (!FMultiLine)
        r.Top += 1;
    return r;
}

std::u32string TCustomEdit::Displayed(size_t From, size_t To) const {
    if (FPasswordChar != 0)
        return std::u32string(To - From, char32_t(static_cast<unsigned char>(FPasswordChar)));
    std::u32string s = FBuf.substr(From, To - From);
    std::replace(s.begin(), s.end(), U'\t', U' ');
    return s;
}

int TCustomEdit::Advance(char32_t C) {
    if (FPasswordChar != 0)
        C = char32_t(static_cast<unsigned char>(FPasswordChar));
    else if (C == U'\t')
        C = U' ';
    int *known;
    if (C < FLatinAdvances.size()) {
        known = &FLatinAdvances[C];
    } else {
        auto [at, added] = FAdvances.try_emplace(C, -1);
        known = &at->second;
    }
    if (*known < 0)
        *known = Measure(Font()).TextWidth(ToUtf8(C));
    return *known;
}

int TCustomEdit::WidthOf(size_t From, size_t To) {
    int w = 0;
    for (size_t i = From; i < To; ++i)
        w += Advance(FBuf[i]);
    return w;
}

void TCustomEdit::ForgetAdvances() {
    FLatinAdvances.fill(-1);
    FAdvances.clear();
}

void TCustomEdit::Relayout() {
    FRows.clear();
    if (!FMultiLine) {
        FRows.push_back({0, FBuf.size()});
        return;
    }
    int width = TextRect().Width();
    size_t start = 0;
    for (;;) {
        size_t nl = FBuf.find(U'\n', start);
        size_t end = nl == std::u32string::npos ? FBuf.size() : nl;
        if (FWordWrap && width > 0) {
            size_t rowStart = start;
            for (;;) {
                // The longest part that fits (one character at least), broken after its last blank
                // when it has one. Each character is measured once or twice, however long the line.
                size_t fit = rowStart;
                for (int w = 0; fit < end; ++fit) {
                    w += Advance(FBuf[fit]);
                    if (w > width)
                        break;
                }
                if (fit == end)
                    break;
                fit = std::max(fit, rowStart + 1);
                size_t brk = fit;
                for (size_t k = fit; k > rowStart; --k)
                    if (FBuf[k - 1] == U' ') {
                        brk = k;
                        break;
                    }
                FRows.push_back({rowStart, brk});
                rowStart = brk;
            }
            FRows.push_back({rowStart, end});
        } else {
            FRows.push_back({start, end});
        }
        if (nl == std::u32string::npos)
            break;
        start = nl + 1;
    }
    // A view that grew (a page shown, a window enlarged) shows the rows before as far as it holds.
    FTopRow = std::clamp(FTopRow, 0, LastTopRow());
    UpdateScrollBars();
}

int TCustomEdit::RowOf(size_t Pos) const {
    auto after =
        std::upper_bound(FRows.begin(), FRows.end(), Pos, [](size_t P, const TRow &Row) { return P < Row.Start; });
    return after == FRows.begin() ? 0 : int(after - FRows.begin()) - 1;
}

int TCustomEdit::XOf(size_t Pos) {
    const TRow &row = FRows[size_t(RowOf(Pos))];
    int x = WidthOf(row.Start, std::min(Pos, row.End));
    int offset = 0;
    if (FAlignment != taLeftJustify) {
        int free = TextRect().Width() - WidthOf(row.Start, row.End);
        offset = FAlignment == taCenter ? free / 2 : free;
    }
    return TextRect().Left + offset + x - FScrollX;
}

size_t TCustomEdit::PosAt(int X, int Y) {
    TRect tr = TextRect();
    int row = FMultiLine ? FTopRow + (Y - tr.Top) / LineHeight() : 0;
    if (Y < tr.Top && FMultiLine)
        row = FTopRow - 1;
    row = std::clamp(row, 0, int(FRows.size()) - 1);
    const TRow &r = FRows[size_t(row)];
    size_t best = r.Start;
    int x = XOf(r.Start);
    int bestDist = std::abs(x - X);
    auto consider = [&](size_t P, int At) {
        if (std::abs(At - X) < bestDist) {
            best = P;
            bestDist = std::abs(At - X);
        }
    };
    // The places inside the row lie further right one after another: past X they only get further.
    for (size_t p = r.Start + 1; p < r.End && x <= X; ++p) {
        x += Advance(FBuf[p - 1]);
        consider(p, x);
    }
    // The row's end is placed where the caret stands there, which for a row broken by word wrap is
    // the start of the next row.
    if (r.End > r.Start)
        consider(r.End, XOf(r.End));
    return best;
}

void TCustomEdit::ScrollCaretIntoView() {
    TRect tr = TextRect();
    if (FMultiLine) {
        const int visible = VisibleRows();
        int row = RowOf(FCaret);
        if (row < FTopRow)
            ScrollTo(row);
        else if (row >= FTopRow + visible)
            ScrollTo(row - visible + 1);
    }
    if (FWordWrap)
        return;
    int x = XOf(FCaret);
    if (x < tr.Left)
        FScrollX = std::max(0, FScrollX - (tr.Left - x) - tr.Width() / 4);
    else if (x >= tr.Right)
        FScrollX += x - tr.Right + 1 + tr.Width() / 4;
    // Nothing scrolled past the end when the whole text fits again.
    if (!FMultiLine && WidthOf(0, FBuf.size()) < tr.Width())
        FScrollX = 0;
}

int TCustomEdit::VisibleRows() { return std::max(1, TextRect().Height() / LineHeight()); }

int TCustomEdit::LastTopRow() { return std::max(0, int(FRows.size()) - VisibleRows()); }

void TCustomEdit::ScrollTo(int TopRow) {
    TopRow = std::clamp(TopRow, 0, LastTopRow());
    if (TopRow == FTopRow)
        return;
    FTopRow = TopRow;
    UpdateScrollBars();
    UpdateCaret();
    Invalidate();
}

// Text given before the window existed has not set the bar's range yet.
void TCustomEdit::CreateWnd() {
    TCustomControl::CreateWnd();
    UpdateScrollBars();
}

void TCustomEdit::UpdateScrollBars() {
    if (!HandleAllocated() || !FMultiLine || (FScrollBars != ssVertical && FScrollBars != ssBoth))
        return;
    SCROLLINFO si;
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = std::max(0, int(FRows.size()) - 1);
    si.nPage = UINT(VisibleRows());
    si.nPos = FTopRow;
    SetScrollInfo(FHandle, SB_VERT, si, true);
}

void TCustomEdit::UpdateCaret() {
    if (!FCaretCreated || !HandleAllocated())
        return;
    int row = RowOf(FCaret);
    int y = TextRect().Top + (row - FTopRow) * LineHeight();
    ::SetCaretPos(XOf(FCaret), y);
}

void TCustomEdit::MoveCaret(size_t Pos, bool Extend) {
    FRun = TEditRun::None;
    FCaret = std::min(Pos, FBuf.size());
    if (!Extend)
        FAnchor = FCaret;
    ScrollCaretIntoView();
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::Resize() {
    TCustomControl::Resize();
    Relayout();
    ScrollCaretIntoView();
}

// --- painting ---------------------------------------------------------------------------------------

void TCustomEdit::PaintRow(TCanvas *C, int Row, int Y) {
    const TRow &r = FRows[size_t(Row)];
    size_t a = std::min(FAnchor, FCaret), b = std::max(FAnchor, FCaret);
    bool showSel = a != b && (Focused() || !FHideSelection);
    int x0 = XOf(r.Start);
    C->Brush()->SetStyle(bsClear);
    DrawVisiblePart(C, r.Start, r.End, x0, Y);
    if (!showSel || b <= r.Start || a > r.End)
        return;
    size_t s = std::max(a, r.Start), e = std::min(b, r.End);
    int xs = XOf(s), xe = XOf(e);
    // A selected line break shows as a small block, as the classic memo does.
    if (b > r.End && r.End < FBuf.size() && FBuf[r.End] == U'\n')
        xe += 4;
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clHighlight);
    C->FillRect({xs, Y, xe, Y + LineHeight()});
    TColor keep = C->Font()->Color();
    C->Font()->SetColor(clHighlightText);
    C->Brush()->SetStyle(bsClear);
    DrawVisiblePart(C, s, e, xs, Y);
    C->Font()->SetColor(keep);
}

void TCustomEdit::DrawVisiblePart(TCanvas *C, size_t From, size_t To, int X, int Y) {
    // A character on either side of the view is drawn too, for the ink a glyph puts past its advance.
    const TRect view = TextRect();
    while (From < To && X + Advance(FBuf[From]) < view.Left - Advance(FBuf[From])) {
        X += Advance(FBuf[From]);
        ++From;
    }
    size_t end = From;
    for (int x = X; end < To && x <= view.Right; ++end)
        x += Advance(FBuf[end]);
    if (end < To)
        ++end;
    C->TextOut(X, Y, ToUtf8(Displayed(From, end)));
}

void TCustomEdit::Paint() {
    TCanvas *c = Canvas();
    TRect cr = ClientRect();
    stdctrls::FillBackground(c, cr, Enabled() ? Color() : clBtnFace);
    c->SetFont(Font());
    if (!Enabled())
        c->Font()->SetColor(clGrayText);
    TRect tr = TextRect();
    c->IntersectClipRect(tr);
    int lh = LineHeight();
    for (int row = FMultiLine ? FTopRow : 0, y = tr.Top; row < int(FRows.size()) && y < tr.Bottom; ++row, y += lh)
        PaintRow(c, row, y);
}

// --- keyboard and mouse -----------------------------------------------------------------------------

void TCustomEdit::KeyDown(unsigned short &Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0)
        return;
    bool shift = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
    size_t len = FBuf.size();
    auto wordLeft = [&](size_t p) {
        while (p > 0 && !IsWordChar(FBuf[p - 1]))
            --p;
        while (p > 0 && IsWordChar(FBuf[p - 1]))
            --p;
        return p;
    };
    auto wordRight = [&](size_t p) {
        while (p < len && IsWordChar(FBuf[p]))
            ++p;
        while (p < len && !IsWordChar(FBuf[p]))
            ++p;
        return p;
    };
    auto vertical = [&](int Rows) {
        int row = std::clamp(RowOf(FCaret) + Rows, 0, int(FRows.size()) - 1);
        if (FCaretX < 0)
            FCaretX = XOf(FCaret);
        int keepX = FCaretX;
        int y = TextRect().Top + (row - FTopRow) * LineHeight();
        MoveCaret(PosAt(keepX, y + 1), shift);
        FCaretX = keepX;
    };
    bool handled = true;
    switch (Key) {
    case VK_LEFT:
        if (!shift && FAnchor != FCaret && !ctrl)
            MoveCaret(std::min(FAnchor, FCaret), false);
        else
            MoveCaret(ctrl ? wordLeft(FCaret) : (FCaret > 0 ? FCaret - 1 : 0), shift);
        break;
    case VK_RIGHT:
        if (!shift && FAnchor != FCaret && !ctrl)
            MoveCaret(std::max(FAnchor, FCaret), false);
        else
            MoveCaret(ctrl ? wordRight(FCaret) : std::min(len, FCaret + 1), shift);
        break;
    case VK_HOME:
        MoveCaret(ctrl ? 0 : FRows[size_t(RowOf(FCaret))].Start, shift);
        break;
    case VK_END:
        MoveCaret(ctrl ? len : FRows[size_t(RowOf(FCaret))].End, shift);
        break;
    case VK_UP:
    case VK_DOWN:
        if (!FMultiLine) {
            handled = false;
            break;
        }
        vertical(Key == VK_UP ? -1 : 1);
        Key = 0;
        return;
    case VK_PRIOR:
    case VK_NEXT:
        if (!FMultiLine) {
            handled = false;
            break;
        }
        {
            int page = std::max(1, VisibleRows() - 1);
            vertical(Key == VK_PRIOR ? -page : page);
        }
        Key = 0;
        return;
    case VK_DELETE:
        if (shift)
            CutToClipboard();
        else if (FAnchor != FCaret)
            ClearSelection();
        else if (FCaret < len)
            ReplaceRange(FCaret, ctrl ? wordRight(FCaret) : FCaret + 1, {}, true, TEditRun::Deleting);
        break;
    case VK_INSERT:
        if (ctrl)
            CopyToClipboard();
        else if (shift)
            PasteFromClipboard();
        else
            handled = false;
        break;
    default:
        handled = false;
        if (ctrl && !Shift.Contains(ssAlt)) {
            handled = true;
            switch (Key) {
            case 'A':
                SelectAll();
                break;
            case 'C':
                CopyToClipboard();
                break;
            case 'X':
                CutToClipboard();
                break;
            case 'V':
                PasteFromClipboard();
                break;
            case 'Z':
                Undo();
                break;
            default:
                handled = false;
            }
        }
    }
    if (handled) {
        if (Key != VK_UP && Key != VK_DOWN)
            FCaretX = -1;
        Key = 0;
    }
}

void TCustomEdit::KeyPress(char32_t &Key) {
    TCustomControl::KeyPress(Key);
    if (Key == 0)
        return;
    if (Key == U'\b') {
        if (FAnchor != FCaret)
            ClearSelection();
        else if (FCaret > 0)
            ReplaceRange(FCaret - 1, FCaret, {}, true, TEditRun::Backspacing);
        Key = 0;
        return;
    }
    if (Key == U'\r') {
        if (FMultiLine && FWantReturns)
            ReplaceRange(std::min(FAnchor, FCaret), std::max(FAnchor, FCaret), U"\n", true);
        Key = 0;
        return;
    }
    if (Key == U'\t' && !(FMultiLine && FWantTabs))
        return;
    if (Key < 0x20 && Key != U'\t')
        return; // control characters of shortcuts (Ctrl+C gives 3) are handled as keys
    ReplaceRange(std::min(FAnchor, FCaret), std::max(FAnchor, FCaret), std::u32string(1, Key), true, TEditRun::Typing);
    Key = 0;
}

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        MoveCaret(PosAt(X, Y), Shift.Contains(ssShift));
        FSelecting = true;
        FCaretX = -1;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomEdit::MouseMove(TShiftState Shift, int X, int Y) {
    if (FSelecting && Shift.Contains(ssLeft))
        MoveCaret(PosAt(X, Y), true);
    else
        FSelecting = false;
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomEdit::DblClick() {
    // A double click selects the word under the caret.
    size_t s = FCaret, e = FCaret;
    while (s > 0 && IsWordChar(FBuf[s - 1]))
        --s;
    while (e < FBuf.size() && IsWordChar(FBuf[e]))
        ++e;
    FAnchor = s;
    MoveCaret(e, true);
    FSelecting = false;
    TCustomControl::DblClick();
}

void TCustomEdit::DoEnter() {
    if (FAutoSelect && !FMultiLine && !(GetKeyState(VK_LBUTTON) & 0x8000))
        SelectAll();
    TCustomControl::DoEnter();
}

// A right click (or the menu key) on an edit that has no menu of its own offers the editing
// commands, each enabled only where it can act.
void TCustomEdit::ShowEditMenu(TPoint Screen) {
    if (!FEditMenu) {
        FEditMenu = new TPopupMenu(this);
        const std::pair<const char *, std::function<void()>> commands[] = {
            {"&Undo", [this] { Undo(); }},
            {"-", nullptr},
            {"Cu&t", [this] { CutToClipboard(); }},
            {"&Copy", [this] { CopyToClipboard(); }},
            {"&Paste", [this] { PasteFromClipboard(); }},
            {"&Delete", [this] { ClearSelection(); }},
            {"-", nullptr},
            {"Select &All", [this] { SelectAll(); }},
        };
        for (const auto &[caption, run] : commands) {
            auto *item = new TMenuItem(FEditMenu);
            item->SetCaption(caption);
            if (run)
                item->OnClick = [run](TObject *) { run(); };
            FEditMenu->Items()->Add(item);
        }
    }
    const bool selected = FAnchor != FCaret, hidden = FPasswordChar != 0;
    const bool enabled[] = {CanUndo() && !FReadOnly,
                            true,
                            selected && !FReadOnly && !hidden,
                            selected && !hidden,
                            !FReadOnly && ClipboardHasText(),
                            selected && !FReadOnly,
                            true,
                            !FBuf.empty() && std::max(FAnchor, FCaret) - std::min(FAnchor, FCaret) < FBuf.size()};
    for (int i = 0; i < FEditMenu->Items()->Count(); ++i)
        FEditMenu->Items()->Items(i)->SetEnabled(enabled[i]);
    FEditMenu->SetPopupComponent(this);
    FEditMenu->Popup(Screen.x, Screen.y);
}

void TCustomEdit::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_CONTEXTMENU:
        if (!PopupMenu()) {
            TPoint screen{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            // From the keyboard the menu opens at the caret.
            if (screen.x == -1 && screen.y == -1)
                screen = ClientToScreen({XOf(FCaret), TextRect().Top + (RowOf(FCaret) - FTopRow + 1) * LineHeight()});
            bool handled = false;
            if (OnContextPopup)
                OnContextPopup(this, ScreenToClient(screen), handled);
            if (!handled) {
                if (CanFocus() && !Focused())
                    SetFocus();
                ShowEditMenu(screen);
            }
            Message.Result = 1;
            return;
        }
        break;
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
        if (FMultiLine && FWantTabs)
            Message.Result |= DLGC_WANTTAB;
        return;
    case CM_WANTSPECIALKEY:
        // A memo keeps Enter for its new lines but leaves Escape to the window.
        Message.Result = FMultiLine && FWantReturns && Message.WParam == VK_RETURN;
        return;
    case WM_SETFOCUS:
        TCustomControl::WndProc(Message);
        CreateCaret(FHandle, 1, LineHeight());
        FCaretCreated = true;
        UpdateCaret();
        ShowCaret(FHandle);
        Invalidate();
        return;
    case WM_KILLFOCUS:
        if (FCaretCreated) {
            DestroyCaret();
            FCaretCreated = false;
        }
        Invalidate();
        TCustomControl::WndProc(Message);
        return;
    case CN_SYSCHAR:
        // Alt+letter is a dialog character even in a control that takes typed characters.
        if (stdctrls::ForwardSysChar(this, Message))
            return;
        break;
    case CM_FONTCHANGED:
        FLineHeight = 0;
        ForgetAdvances();
        Relayout();
        break;
    case WM_CUT:
        CutToClipboard();
        return;
    case WM_COPY:
        CopyToClipboard();
        return;
    case WM_PASTE:
        PasteFromClipboard();
        return;
    case WM_CLEAR:
        ClearSelection();
        return;
    case WM_UNDO:
        Undo();
        return;
    case WM_VSCROLL: {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(FHandle, SB_VERT, si);
        int page = int(std::max(1u, si.nPage));
        switch (LOWORD(LPARAM(Message.WParam))) {
        case SB_LINEUP:
            ScrollTo(FTopRow - 1);
            break;
        case SB_LINEDOWN:
            ScrollTo(FTopRow + 1);
            break;
        case SB_PAGEUP:
            ScrollTo(FTopRow - page);
            break;
        case SB_PAGEDOWN:
            ScrollTo(FTopRow + page);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            ScrollTo(si.nTrackPos);
            break;
        case SB_TOP:
            ScrollTo(0);
            break;
        case SB_BOTTOM:
            ScrollTo(int(FRows.size()));
            break;
        }
        return;
    }
    case WM_MOUSEWHEEL:
        if (FMultiLine) {
            // The program's handler first; the text scrolls itself and the turn goes no further up.
            if (!WheelHandled(Message))
                ScrollTo(FTopRow - 3 * GET_WHEEL_DELTA_WPARAM(Message.WParam) / WHEEL_DELTA);
            Message.Result = 1;
            return;
        }
        break;
    }
    TCustomControl::WndProc(Message);
}

// --- TCustomMemo ------------------------------------------------------------------------------------

const TMetaClass TCustomMemo::StaticClass("TCustomMemo", &TCustomEdit::StaticClass);
const TMetaClass TMemo::StaticClass("TMemo", &TCustomMemo::StaticClass, &TMemo::Publish, &ComponentFactory<TMemo>);

void TMemo::Publish(TPropertyTable &Table) {
    TPublisher<TCustomMemo> p(Table);
    PublishEditCommon(p);
    p.Strings("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
    p.Enumeration("ScrollBars", ScrollStyleInfo, &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
    p.Boolean("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
    p.Boolean("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(true);
    p.Boolean("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false);
    p.Enumeration("Alignment", AlignmentInfo, &TCustomMemo::Alignment, &TCustomMemo::SetAlignment)
        .Default(taLeftJustify);
}

TCustomMemo::TCustomMemo(TComponent *AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
    FMultiLine = true;
    FWordWrap = true;
    FWidth = 185;
    FHeight = 89;
    SetAutoSelect(false);
    Relayout();
}

TCustomMemo::~TCustomMemo() = default;

TStrings *TCustomMemo::Lines() const { return FLines.get(); }

void TCustomMemo::SetLines(const TStrings *Value) { FLines->Assign(Value); }

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value)
        return;
    FScrollBars = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    FScrollX = 0;
    Relayout();
    Invalidate();
}

void TCustomMemo::SetAlignment(TAlignment Value) {
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    Invalidate();
}

TPoint TCustomMemo::CaretPos() const {
    int line = int(std::count(FBuf.begin(), FBuf.begin() + std::ptrdiff_t(FCaret), U'\n'));
    size_t lineStart = FBuf.rfind(U'\n', FCaret == 0 ? std::u32string::npos : FCaret - 1);
    lineStart = FCaret == 0 || lineStart == std::u32string::npos ? 0 : lineStart + 1;
    return {int(FCaret - lineStart), line};
}

void TCustomMemo::SetCaretPos(TPoint Value) {
    size_t p = 0;
    for (int line = 0; line < Value.y && p < FBuf.size(); ++line) {
        size_t nl = FBuf.find(U'\n', p);
        if (nl == std::u32string::npos) {
            p = FBuf.size();
            break;
        }
        p = nl + 1;
    }
    size_t end = FBuf.find(U'\n', p);
    end = end == std::u32string::npos ? FBuf.size() : end;
    MoveCaret(std::min(p + size_t(std::max(0, Value.x)), end), false);
}

void TCustomMemo::CreateParams(TCreateParams &Params) {
    TCustomEdit::CreateParams(Params);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
        Params.Style |= WS_HSCROLL;
}

// --- TRichEdit --------------------------------------------------------------------------------------

const TMetaClass TRichEdit::StaticClass("TRichEdit", &TCustomMemo::StaticClass, &TRichEdit::Publish,
                                        &ComponentFactory<TRichEdit>);

void TRichEdit::Publish(TPropertyTable &Table) { (void)Table; }

TRichEdit::TRichEdit(TComponent *AOwner) : TCustomMemo(AOwner) {}

TColor TRichEdit::LineColor(int Line) const {
    return Line >= 0 && size_t(Line) < FLineColors.size() ? FLineColors[size_t(Line)] : clWindowText;
}

void TRichEdit::Change() {
    // Lines that are new since the last change take the current colour; lines that went away
    // take theirs along. A log adds at the end and clears, which this follows exactly.
    size_t lines = FBuf.empty() ? 0 : size_t(std::count(FBuf.begin(), FBuf.end(), U'\n')) + 1;
    size_t common = 0;
    size_t lastLines = FLastText.empty() ? 0 : size_t(std::count(FLastText.begin(), FLastText.end(), U'\n')) + 1;
    if (FBuf.compare(0, FLastText.size(), FLastText) == 0) {
        bool lineEnds = FBuf.size() == FLastText.size() || FBuf[FLastText.size()] == U'\n';
        common = lineEnds ? lastLines : (lastLines ? lastLines - 1 : 0); // the old last line may have grown
    }
    FLineColors.resize(std::min(common, FLineColors.size()));
    while (FLineColors.size() < lines)
        FLineColors.push_back(FSelAttributes.Color());
    FLastText = FBuf;
    TCustomMemo::Change();
}

void TRichEdit::PaintRow(TCanvas *C, int Row, int Y) {
    size_t start = FRows[size_t(Row)].Start;
    int line = int(std::count(FBuf.begin(), FBuf.begin() + std::ptrdiff_t(start), U'\n'));
    TColor keep = C->Font()->Color();
    if (Enabled())
        C->Font()->SetColor(LineColor(line));
    TCustomMemo::PaintRow(C, Row, Y);
    C->Font()->SetColor(keep);
}
