// The lazy highlighting driver: lines are parsed on demand, each from the previous line's end
// state, and lines still parsed with an unchanged start state are skipped.
#include "editor/model/memo_source.h"

#include "editor/parser/simple_parser.h"

#include <algorithm>

bool TCustomMemoSource::ParserStoresStyles() const { return FParser && FParser->StoresStyles(); }

void TCustomMemoSource::SetSyntaxParser(TSimpleParser *Value) {
    if (Value == FParser)
        return;
    auto method = EdMethod<void(TObject *, int, int)>(this, &TCustomMemoSource::ParserChanged);
    if (FParser) {
        FParser->Unsubscribe(method);
        FParser->RemoveFreeNotification(this);
    }
    FParser = Value;
    if (FParser) {
        FParser->FreeNotification(this);
        FParser->Subscribe(method);
    }
    ReparseAll();
}

void TCustomMemoSource::ParserChanged(TObject *Sender, int, int) {
    if (Sender && Sender == FParser)
        ReparseAll();
}

void TCustomMemoSource::SetHighlightUrls(bool Value) {
    if (Value == FHighlightUrls)
        return;
    FHighlightUrls = Value;
    ReparseAll();
}

int TCustomMemoSource::ParseLines(int First, int Last, bool Force) {
    int result = FChangedLine;
    int b = std::min(Last, GetLineCount() - 1);
    int i = std::max(First, 0);
    if (b < i)
        return result;
    if (FParser) {
        std::int32_t state = i == 0 ? FDefaultParserState : FStore.Peek(i - 1)->EndState;
        for (; i <= b; ++i) {
            TStringItem *item = FStore.Peek(i);
            if ((item->Flags & lfParsed) && item->StartState == state) {
                state = item->EndState;
                continue;
            }
            EdString text = FStore.Get(i);
            FParser->PrepareStyleString(i, text, item->Style);
            item->StartState = state;
            FParser->SetLinePos(i);
            state = FParser->ParseLine(text, state, item->Style);
            item->Flags |= lfParsed;
            if (OnAfterParse)
                OnAfterParse(this, i, text, item->Style);
            if (FHighlightUrls)
                MarkUrls(i, text, item->Style);
            if (state != item->EndState) {
                result = std::max(result, i + 1);
                item->EndState = state;
            }
            if (LineMeasureHook)
                LineMeasureHook(this, i, item);
        }
    } else {
        if (!Force && !FHighlightUrls)
            return result;
        for (; i <= b; ++i) {
            TStringItem *item = FStore.Peek(i);
            if (item->Flags & lfParsed)
                continue;
            EdString text = FStore.Get(i);
            if (FHighlightUrls) {
                item->Style.assign(text.size(), '\0');
                MarkUrls(i, text, item->Style);
            } else
                item->Style.clear();
            item->Flags |= lfParsed;
            if (OnAfterParse)
                OnAfterParse(this, i, text, item->Style);
            if (LineMeasureHook)
                LineMeasureHook(this, i, item);
        }
    }
    FNotParsedLine = b + 1;
    FChangedLine = result;
    return result;
}

int TCustomMemoSource::ParseUpTo(int Line, bool Force) {
    if (Line < FNotParsedLine)
        return FChangedLine;
    int last = Line >= INT_MAX - 100 ? Line : Line + 100;
    return ParseLines(FNotParsedLine, last, Force);
}

std::string TCustomMemoSource::GetLineStyle(int Line) {
    TStringItem *item = FStore.Item(Line);
    if (!item)
        return {};
    // Lines from the first unparsed one on may hold a stale start state even when parsed.
    ParseUpTo(Line, false);
    return item->Style;
}

std::string TCustomMemoSource::GetDisplayStyle(int Line) { return DisplayStyleOf(Line, GetLineStyle(Line)); }

std::string TCustomMemoSource::DisplayStyleOf(int Line, const std::string &Style) const {
    const EdString &raw = FStore.GetRawLine(Line);
    if (raw.find(U'\t') == EdString::npos)
        return Style;
    std::string r;
    int col = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        char b = i < Style.size() ? Style[i] : '\0';
        if (raw[i] == U'\t') {
            int w = DisplayWidthOfPrefix(raw, static_cast<int>(i) + 1) - col;
            r.append(static_cast<size_t>(w), b);
            col += w;
        } else {
            r += b;
            ++col;
        }
    }
    return r;
}

const TStringItem *TCustomMemoSource::MeasuredItem(int Line) {
    TStringItem *item = FStore.Peek(Line);
    if (!item || (item->Flags & lfParsed) || !LineMeasureHook)
        return item;
    // Parsed from the previous line's end state, without moving the lazy parse front past lines
    // that are still unparsed.
    if (FParser && Line > 0 && !(FStore.Peek(Line - 1)->Flags & lfParsed))
        ParseUpTo(Line - 1, false);
    if (!(item->Flags & lfParsed)) {
        const int saved = FNotParsedLine;
        ParseLines(Line, Line, true);
        FNotParsedLine = std::min(saved, FNotParsedLine);
    }
    return item;
}

void TCustomMemoSource::ForgetMeasures() {
    for (int i = 0; i < GetLineCount(); ++i) {
        TStringItem *item = FStore.Peek(i);
        item->Flags &= static_cast<std::uint8_t>(~lfParsed);
        item->MeasuredHeight = item->MeasuredWidth = item->MeasuredExtra = 0;
    }
    FNotParsedLine = 0;
}

bool TCustomMemoSource::ReparseLine(int Line) {
    TStringItem *item = FStore.Peek(Line);
    if (!item)
        return false;
    const int oldHeight = item->MeasuredHeight;
    const std::int32_t oldEnd = item->EndState;
    MarkEdited(Line, Line);
    item->Flags &= static_cast<std::uint8_t>(~lfParsed);
    int savedNotParsed = FNotParsedLine;
    if (FParser || FHighlightUrls || LineMeasureHook) {
        // Parse this line at once from the previous line's end state.
        if (FParser && Line > 0 && !(FStore.Peek(Line - 1)->Flags & lfParsed))
            ParseUpTo(Line - 1, false);
        ParseLines(Line, Line, true);
    }
    FNotParsedLine = savedNotParsed;
    bool changed = item->MeasuredHeight != oldHeight || item->EndState != oldEnd;
    if (changed)
        MarkChanged(Line, INT_MAX);
    return item->EndState != oldEnd && !ParserStoresStyles();
}

void TCustomMemoSource::ReparseAll() {
    if (ComponentState().Contains(csDestroying))
        return;
    BeginUpdate(57);
    FState << msParserChanged;
    const bool keep = ParserStoresStyles();
    for (int i = 0; i < GetLineCount(); ++i) {
        TStringItem *item = FStore.Peek(i);
        item->Flags &= static_cast<std::uint8_t>(~lfParsed);
        if (!keep)
            item->Style.clear();
        item->MeasuredHeight = item->MeasuredWidth = item->MeasuredExtra = 0;
    }
    FNotParsedLine = 0;
    UpdateLongestLine();
    EndUpdate();
}

void TCustomMemoSource::MarkUrls(int Line, EdStringView Text, std::string &Style) {
    if (FInColorUpdate || Style.size() != Text.size())
        return;
    auto word = [](EdChar c) {
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_';
    };
    auto urlChar = [&](EdChar c) { return word(c) || EdStringView(U"-./:=?@~").find(c) != EdStringView::npos; };
    const size_t n = Text.size();
    size_t i = 0;
    while (i < n) {
        while (i < n && !word(Text[i]))
            ++i;
        if (i >= n)
            break;
        size_t e = i;
        while (e < n && urlChar(Text[e]))
            ++e;
        EdStringView candidate = Text.substr(i, std::min(e + 1, n) - i);
        if (IsUrl(candidate)) {
            std::string url(e - i, static_cast<char>(12));
            if (ParserStoresStyles())
                ReplaceStyleRange(url, Style, static_cast<int>(i) + 1, Line);
            else
                Style.replace(i, e - i, url);
        }
        i = e;
    }
}

void TCustomMemoSource::SetLineState(int Line, int State) {
    TStringItem *item = FStore.Item(Line);
    if (!item || item->LineState == State)
        return;
    BeginUpdate(68);
    item->LineState = static_cast<std::uint8_t>(State);
    FState << msBlockChanged;
    MarkChanged(Line, Line);
    EndUpdate();
}

int TCustomMemoSource::GetLineState(int Line) const {
    TStringItem *item = FStore.Item(Line);
    return item ? item->LineState : 0;
}

void TCustomMemoSource::SetTempHighlight(int Line, int State) {
    ClearTempHighlight();
    if (!FStore.Item(Line))
        return;
    FSavedLineState = GetLineState(Line);
    SetLineState(Line, State);
    FTempHighlight = Line + 1;
}

void TCustomMemoSource::ClearTempHighlight() {
    if (FTempHighlight == 0)
        return;
    if (FUpdateCount == 0) {
        // Outside an update the views would not hear of it: the update's start clears the line
        // (it calls back here) and its end repaints it.
        BeginUpdate(68);
        EndUpdate();
        return;
    }
    int line = FTempHighlight - 1;
    FTempHighlight = 0;
    if (TStringItem *item = FStore.Item(line)) {
        if (item->LineState != FSavedLineState) {
            item->LineState = static_cast<std::uint8_t>(FSavedLineState);
            FState << msBlockChanged;
            MarkChanged(line, line);
        }
    }
}
