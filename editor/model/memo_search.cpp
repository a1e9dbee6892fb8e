// Find and replace over the lines or the selection, with the process-wide search options.
#include "editor/model/memo_source.h"

#include "editor/parser/pattern_matcher.h"
#include "editor/parser/simple_parser.h"
#include "platform/core/properties.h"
#include "platform/ui/dialogs.h"

namespace {
// The store's display lines, searched without copying lines that hold no tab.
class StoreLines : public TSearchLines {
  public:
    explicit StoreLines(const TInternalStrings &s) : S(s) {}
    int Count() const override { return S.Count(); }
    EdStringView Line(int Index, EdString &Scratch) const override { return S.View(Index, Scratch); }
    const TInternalStrings &S;
};

AnsiString Quoted(const EdString &text) { return EdToUtf8(DoubleChar(text, U'&', 1)); }
} // namespace

const TMetaClass TSearchOptions::StaticClass{"TSearchOptions", &TOptionExt::StaticClass, &TSearchOptions::Publish};

static const TEnumInfo SearchDirectionInfo("TSearchDirection", {"sdForward", "sdBackward"});
static const TEnumInfo SearchScopeInfo("TSearchScope", {"ssGlobal", "ssSelectedText"});
static const TEnumInfo SearchOriginInfo("TSearchOrigin", {"soFromCursor", "soEntireScope"});
static const TEnumInfo SearchWhereInfo("TSearchWhere", {"swProjectFiles", "swOpenFiles", "swDirectories", "swOther"});

void TSearchOptions::Publish(TPropertyTable &Table) {
    TPublisher<TSearchOptions> p(Table);
    using T = TSearchOptions;
    p.Boolean(
        "CaseSensitive", [](T *o) { return o->CaseSensitive; }, [](T *o, bool v) { o->CaseSensitive = v; });
    p.Boolean(
        "WholeWordsOnly", [](T *o) { return o->WholeWordsOnly; }, [](T *o, bool v) { o->WholeWordsOnly = v; });
    p.Boolean(
        "RegularExpr", [](T *o) { return o->RegularExpr; }, [](T *o, bool v) { o->RegularExpr = v; });
    p.Enumeration(
        "Direction", SearchDirectionInfo, [](T *o) { return o->Direction; },
        [](T *o, TSearchDirection v) { o->Direction = v; });
    p.Enumeration(
        "Scope", SearchScopeInfo, [](T *o) { return o->Scope; }, [](T *o, TSearchScope v) { o->Scope = v; });
    p.Enumeration(
        "Origin", SearchOriginInfo, [](T *o) { return o->Origin; }, [](T *o, TSearchOrigin v) { o->Origin = v; });
    p.Boolean(
        "PromptOnReplace", [](T *o) { return o->PromptOnReplace; }, [](T *o, bool v) { o->PromptOnReplace = v; });
    p.String(
        "TextToFind", [](T *o) { return EdToUtf8(o->TextToFind); },
        [](T *o, AnsiString v) { o->TextToFind = Utf8ToEd(v); });
    p.String(
        "ReplaceWith", [](T *o) { return EdToUtf8(o->ReplaceWith); },
        [](T *o, AnsiString v) { o->ReplaceWith = Utf8ToEd(v); });
    p.Boolean(
        "FirstSearch", [](T *o) { return o->FirstSearch; }, [](T *o, bool v) { o->FirstSearch = v; });
    p.Boolean(
        "InReplace", [](T *o) { return o->InReplace; }, [](T *o, bool v) { o->InReplace = v; });
    p.Boolean(
        "ReplaceAll", [](T *o) { return o->ReplaceAll; }, [](T *o, bool v) { o->ReplaceAll = v; });
    p.Boolean(
        "ShowNotFound", [](T *o) { return o->ShowNotFound; }, [](T *o, bool v) { o->ShowNotFound = v; });
    p.Enumeration(
        "Where", SearchWhereInfo, [](T *o) { return o->Where; }, [](T *o, TSearchWhere v) { o->Where = v; });
    p.String(
        "FileMask", [](T *o) { return o->FileMask; }, [](T *o, AnsiString v) { o->FileMask = std::move(v); });
    p.Boolean(
        "IncludeSubDirs", [](T *o) { return o->IncludeSubDirs; }, [](T *o, bool v) { o->IncludeSubDirs = v; });
}

TSearchOptions &GetSearchOptions() { return TOptionExt::GetGlobalOptions<TSearchOptions>(); }

bool TCustomMemoSource::DoSearchException(const AnsiString &Message) {
    bool handled = false;
    if (OnSearchException)
        OnSearchException(this, Message, handled);
    return handled;
}

void TCustomMemoSource::PrefillSearchOptions() {
    TSearchOptions &o = GetSearchOptions();
    if (HasOption(soFindTextAtCursor)) {
        EdString w = GetWordAtCaret();
        if (!w.empty())
            o.TextToFind = w;
    }
    o.Scope =
        HasSelection() && (IsInSelection(CaretChar(), CaretLine()) || IsAtSelectionCorner(CaretChar(), CaretLine()))
            ? ssSelectedText
            : ssGlobal;
}

bool TCustomMemoSource::SearchStrings(const TSearchLines &Lines, int Flags, TSearchPos &Pos, int &Length) {
    TSearchOptions &o = GetSearchOptions();
    if (Lines.Count() == 0)
        return false;
    const bool backward = (Flags & sfBackward) != 0;
    if (o.FirstSearch && o.Origin == soEntireScope) {
        EdString scratch;
        if (!backward)
            Pos = {1, 0};
        else
            Pos = {static_cast<int>(Lines.Line(Lines.Count() - 1, scratch).size()), Lines.Count() - 1};
    }
    o.FirstSearch = false;
    if (!o.RegularExpr)
        return FindInStrings(o.TextToFind, Lines, Flags, nullptr, Length, Pos, FDelimiterSet);
    TPatternMatcher matcher(o.TextToFind, o.CaseSensitive);
    if (o.TextToFind == U"^" || o.TextToFind == U"$" || o.TextToFind == U"^$")
        Pos.Char += backward ? -1 : 1;
    bool budget = false;
    TSearchPos start = Pos;
    bool found = FindInStrings(
        o.TextToFind, Lines, Flags,
        [&](EdStringView line, TSearchPos &p, int forward, int &len) {
            bool ok = matcher.Find(line, p.Char, forward == 1, len);
            budget = budget || matcher.BudgetExceeded();
            return ok;
        },
        Length, Pos, FDelimiterSet);
    if (budget)
        OptionWarning("Search pattern " + EdToUtf8(o.TextToFind) + " is too complex for some lines; they were skipped");
    if (found && !backward && Length == 0 && Pos.Char == start.Char && Pos.Line == start.Line) {
        // An empty match where the search started: step on so that searching again moves.
        EdString scratch;
        if (Pos.Char <= static_cast<int>(Lines.Line(Pos.Line, scratch).size()))
            ++Pos.Char;
        else if (Pos.Line + 1 < Lines.Count())
            Pos = {0, Pos.Line + 1};
    }
    return found;
}

bool TCustomMemoSource::FindText(int &FoundLength) {
    TSearchOptions &o = GetSearchOptions();
    ++SkipClearSelection;
    struct Lower {
        int &n;
        ~Lower() { --n; }
    } lower{SkipClearSelection};
    if (OnBeforeFindReplace)
        OnBeforeFindReplace(this, false);
    if (o.Scope == ssSelectedText && !HasSelection()) {
        if (o.FirstSearch) {
            const AnsiString m = "Tried to search marked block but it is invalid";
            if (!DoSearchException(m))
                throw Exception(m);
        }
        return false;
    }
    BeginUpdate(55);
    struct Close {
        TCustomMemoSource *s;
        ~Close() { s->EndUpdate(); }
    } close{this};
    if (o.WholeWordsOnly && !o.RegularExpr)
        for (EdChar c : o.TextToFind)
            if (IsDelimiter(c)) {
                o.WholeWordsOnly = false;
                break;
            }
    const bool inSelection = o.Scope == ssSelectedText;
    TSearchPos pos{CaretChar(), CaretLine()};
    if (inSelection) {
        if (o.FirstSearch && o.Origin == soFromCursor && !IsInSelection(CaretChar(), CaretLine())) {
            const AnsiString m = "Tried to search marked block from cursor but cursor is outside block";
            if (!DoSearchException(m))
                throw Exception(m);
            return false;
        }
        TMemoPoint r = ToSelectionRelative(CaretPoint());
        pos = {r.Char, r.Line};
    }
    const bool backward = o.Direction == sdBackward;
    if (!backward)
        pos.Char += 1;
    int flags =
        (o.CaseSensitive ? sfMatchCase : 0) | (o.WholeWordsOnly ? sfWholeWords : 0) | (backward ? sfBackward : 0);
    bool found = false;
    try {
        StoreLines store(FStore);
        found = inSelection ? SearchStrings(*FSelection, flags, pos, FoundLength)
                            : SearchStrings(store, flags, pos, FoundLength);
    } catch (const Exception &e) {
        if (!DoSearchException(e.Message()))
            ShowMessage(e.Message());
        return false;
    }
    if (found) {
        TMemoPoint p{pos.Char, pos.Line};
        if (inSelection)
            p = FromSelectionRelative(p);
        if (p.Char > 0)
            p.Char -= 1;
        FFoundRect = {p.Char, p.Line, p.Char + FoundLength, p.Line + 1};
        if (HasOption(soSelectFoundText) && (!HasSelection() || !inSelection)) {
            FTopLeft->SetPos(p.Char, p.Line);
            FBottomRight->SetPos(p.Char + FoundLength, p.Line);
            FSelType = stStreamSel;
        }
        SetCaretPos(backward ? p.Char : p.Char + FoundLength, p.Line);
    } else if (o.ShowNotFound) {
        const AnsiString m = "Search string '" + Quoted(o.TextToFind) + "' not found";
        if (!DoSearchException(m))
            ShowMessage(m);
    }
    return found;
}

void TCustomMemoSource::DoFind() {
    TSearchOptions &o = GetSearchOptions();
    o.FirstSearch = true;
    o.InReplace = false;
    o.ShowNotFound = true;
    int len;
    FindText(len);
}

void TCustomMemoSource::DoReplace() {
    TSearchOptions &o = GetSearchOptions();
    o.FirstSearch = true;
    o.InReplace = true;
    o.ShowNotFound = true;
    ReplaceAll();
}

void TCustomMemoSource::SearchAgain() {
    TSearchOptions &o = GetSearchOptions();
    o.ShowNotFound = true;
    if (!HasSelection() || IsSelectionEmpty(FSelType))
        o.Scope = ssGlobal;
    if (o.FirstSearch)
        return;
    if (o.InReplace)
        ReplaceAll();
    else {
        int len;
        FindText(len);
    }
}

bool TCustomMemoSource::ReplaceOnce() {
    TSearchOptions &o = GetSearchOptions();
    int len = 0;
    if (GetReadOnly() || !FindText(len))
        return false;
    if (o.PromptOnReplace) {
        const AnsiString q = "Replace this occurence of '" + Quoted(o.TextToFind) + "'?";
        char answer;
        if (OnReplacePrompt)
            answer = OnReplacePrompt(q);
        else {
            int r = MessageDlg(q, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbAll});
            answer = r == mrYes ? 'y' : r == mrNo ? 'n' : r == mrAll ? 'a' : 'c';
        }
        if (answer == 'c')
            return false;
        if (answer == 'n')
            return true;
        if (answer == 'a') {
            o.PromptOnReplace = false;
            o.ReplaceAll = true;
            BeginUpdate(54); // closed by the replace-all loop
        }
    }
    bool saved = FManualPosition;
    FManualPosition = true;
    BeginUpdate(54);
    if (o.Direction == sdBackward) {
        DeleteChars(len);
        InsertText(o.ReplaceWith);
    } else {
        MoveCaret(0, -len);
        if (ParserStoresStyles())
            DefaultAttribute = StyleAtCaret();
        DeleteChars(len);
        if (!o.ReplaceWith.empty()) {
            InsertText(o.ReplaceWith);
            MoveCaret(0, static_cast<int>(o.ReplaceWith.size()));
        }
    }
    EndUpdate();
    FManualPosition = saved;
    ++FReplacedCount;
    return true;
}

void TCustomMemoSource::ReplaceRemaining() {
    TSearchOptions &o = GetSearchOptions();
    const bool prompt = o.PromptOnReplace;
    if (!prompt)
        BeginUpdate(54);
    bool goOn;
    do {
        goOn = ReplaceOnce();
        o.ShowNotFound = false;
    } while (goOn);
    if (!o.PromptOnReplace) {
        FFoundRect = {};
        while (FUpdateCount > 0)
            EndUpdate();
    }
}

bool TCustomMemoSource::ReplaceAll() {
    TSearchOptions &o = GetSearchOptions();
    FReplacedCount = 0;
    if (GetReadOnly())
        return false;
    ++SkipClearSelection;
    if (OnBeforeFindReplace)
        OnBeforeFindReplace(this, true);
    try {
        if (o.ReplaceAll)
            ReplaceRemaining();
        else {
            bool goOn = ReplaceOnce();
            o.ShowNotFound = false;
            if (goOn && o.ReplaceAll)
                ReplaceRemaining();
        }
    } catch (...) {
        --SkipClearSelection;
        throw;
    }
    --SkipClearSelection;
    if (ParserStoresStyles())
        DefaultAttribute = -1;
    return FReplacedCount > 0;
}
