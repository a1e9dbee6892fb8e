#include "platform/ui/stdctrls/std_common.h"

#include "platform/core/properties.h"
#include "platform/core/sysutils.h"
#include "platform/ui/display.h"
#include "platform/ui/forms.h"

#include <algorithm>
#include <cctype>

const TEnumInfo AlignmentInfo("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
const TEnumInfo TextLayoutInfo("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
const TEnumInfo ScrollStyleInfo("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
const TEnumInfo CheckBoxStateInfo("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
const TEnumInfo BorderStyleInfo("TBorderStyle", {"bsNone", "bsSingle"});
const TEnumInfo BevelCutInfo("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
const TEnumInfo EditCharCaseInfo("TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"});
const TEnumInfo SortTypeInfo("TSortType", {"stNone", "stData", "stText", "stBoth"});

AnsiString ClipboardText() {
    TDisplay *d = CurrentDisplay();
    return d ? d->ClipboardText() : AnsiString();
}

bool ClipboardHasText() {
    TDisplay *d = CurrentDisplay();
    return d && d->ClipboardHasText();
}

void SetClipboardText(const AnsiString &Text) {
    if (TDisplay *d = CurrentDisplay())
        d->SetClipboardText(Text);
}

namespace stdctrls {

std::u32string ToCodePoints(const AnsiString &Text) {
    std::u32string out;
    out.reserve(Text.size());
    size_t i = 0, n = Text.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(Text[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= n + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(Text[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

AnsiString ToUtf8(char32_t c) {
    AnsiString out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

AnsiString ToUtf8(const std::u32string &Text) {
    AnsiString out;
    out.reserve(Text.size());
    for (char32_t c : Text)
        out += ToUtf8(c);
    return out;
}

char32_t AcceleratorOf(const AnsiString &Caption) {
    std::u32string s = ToCodePoints(Caption);
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != U'&')
            continue;
        if (s[i + 1] == U'&') {
            ++i;
            continue;
        }
        char32_t c = s[i + 1];
        return c < 0x80 ? char32_t(std::tolower(int(c))) : c;
    }
    return 0;
}

bool IsAccelerator(char32_t Key, const AnsiString &Caption) {
    char32_t a = AcceleratorOf(Caption);
    if (a == 0)
        return false;
    if (Key < 0x80)
        Key = char32_t(std::tolower(int(Key)));
    return a == Key;
}

AnsiString StripAccelerator(const AnsiString &Caption) {
    AnsiString out;
    for (size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] != '&') {
            out += Caption[i];
        } else if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

void DrawCaption(TCanvas *Canvas, const AnsiString &Text, TRect R, unsigned Format, bool Enabled) {
    Canvas->Brush()->SetStyle(bsClear);
    if (Enabled) {
        DrawText(Canvas, Text, R, Format);
        return;
    }
    TColor keep = Canvas->Font()->Color();
    TRect shifted = R;
    OffsetRect(shifted, 1, 1);
    Canvas->Font()->SetColor(clBtnHighlight);
    DrawText(Canvas, Text, shifted, Format);
    Canvas->Font()->SetColor(clBtnShadow);
    DrawText(Canvas, Text, R, Format);
    Canvas->Font()->SetColor(keep);
}

TRect DrawClientEdge(TCanvas *Canvas, TRect R) {
    DrawEdge(Canvas, R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    return R;
}

bool ForwardSysChar(TWinControl *Control, TMessage &Message) {
    TCustomForm *form = GetParentForm(Control);
    if (!form)
        return false;
    Message.Result = form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam);
    return true;
}

void FillBackground(TCanvas *Canvas, const TRect &R, TColor Color) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Color);
    Canvas->FillRect(R);
}

namespace {
// Where a scroll request (line, page or thumb) moves Pos on Bar, kept within 0 and Extent less Page.
int ScrolledPosition(HWND Wnd, int Bar, WPARAM Request, int Pos, int Line, int Page, int Extent) {
    switch (LOWORD(LPARAM(Request))) {
    case SB_LINEUP:
        Pos -= Line;
        break;
    case SB_LINEDOWN:
        Pos += Line;
        break;
    case SB_PAGEUP:
        Pos -= Page;
        break;
    case SB_PAGEDOWN:
        Pos += Page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(Wnd, Bar, si);
        Pos = si.nTrackPos;
        break;
    }
    }
    return std::clamp(Pos, 0, std::max(0, Extent - Page));
}
} // namespace

int ScrolledTopRow(HWND Wnd, WPARAM Request, int Top, int Page, int Rows) {
    return ScrolledPosition(Wnd, SB_VERT, Request, Top, 1, Page, Rows);
}

int ScrolledLeft(HWND Wnd, WPARAM Request, int Left, int Page, int Extent) {
    return ScrolledPosition(Wnd, SB_HORZ, Request, Left, 8, Page, Extent);
}

void SetHorizontalBar(HWND Wnd, int Extent, int Page, int Left) {
    SCROLLINFO h;
    h.fMask = SIF_ALL;
    h.nMin = 0;
    h.nMax = std::max(0, Extent - 1);
    h.nPage = UINT(std::max(0, Page));
    h.nPos = Left;
    SetScrollInfo(Wnd, SB_HORZ, h, true);
}

int TTypeAhead::Find(char32_t Key, std::int64_t Now, int Count, int Focused,
                     const std::function<AnsiString(int)> &Caption) {
    if (FTyped.empty() || Now - FTypedAt > DelayMs)
        FTyped.clear();
    FTypedAt = Now;
    const AnsiString letter = ToUtf8(Key);
    FTyped += letter;
    bool repeated = true;
    for (size_t i = 0; i + letter.size() <= FTyped.size(); i += letter.size())
        repeated = repeated && FTyped.compare(i, letter.size(), letter) == 0;
    // A new search and a repeated letter start after the focused item; a longer prefix may still
    // be the focused item's own.
    const AnsiString &wanted = repeated ? letter : FTyped;
    const int from = repeated || Focused < 0 ? 1 : 0;
    for (int k = from; k < from + Count; ++k) {
        const int index = ((Focused + k) % Count + Count) % Count;
        if (AnsiCompareText(Caption(index).substr(0, wanted.size()), wanted) == 0)
            return index;
    }
    return -1;
}

} // namespace stdctrls
