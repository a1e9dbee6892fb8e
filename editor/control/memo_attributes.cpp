#include "editor/control/memo_attributes.h"

#include "editor/control/ed_memo.h"
#include "editor/model/line_store.h"
#include "platform/core/properties.h"

#include <algorithm>
#include <climits>

const TMetaClass TMemoAttributes::StaticClass{"TMemoAttributes", &TPersistent::StaticClass};
const TMetaClass TAttributeParser::StaticClass{"TAttributeParser", &TSimpleParser::StaticClass,
                                               &TAttributeParser::Publish};

namespace {

struct TStyleBit {
    TFontStyle Style;
    std::uint16_t Bit;
};
constexpr TStyleBit StyleBits[] = {
    {fsBold, maBold}, {fsItalic, maItalic}, {fsUnderline, maUnderline}, {fsStrikeOut, maStrikeOut}};

// The attributes in which two looks differ, as mask bits.
std::uint16_t Differences(const TMemoAttributes &A, const TMemoAttributes &B) {
    std::uint16_t d = 0;
    if (A.Charset() != B.Charset())
        d |= maCharset;
    if (A.Color() != B.Color())
        d |= maColor;
    if (A.BkColor() != B.BkColor())
        d |= maBkColor;
    if (A.Name() != B.Name())
        d |= maName;
    if (A.Pitch() != B.Pitch())
        d |= maPitch;
    if (A.Size() != B.Size())
        d |= maSize;
    if (A.Style() != B.Style()) {
        d |= maStyle;
        for (const TStyleBit &s : StyleBits)
            if (A.Style().Contains(s.Style) != B.Style().Contains(s.Style))
                d |= s.Bit;
    }
    return d;
}

} // namespace

// ---- TMemoAttributes --------------------------------------------------------------------------

TMemoAttributes::TMemoAttributes(TCustomEdMemo *Memo) : FMemo(Memo) { ResetFromMemo(); }

template <class T> void TMemoAttributes::Put(T &Field, const T &Value, std::uint16_t Bit) {
    if (Field == Value && (ConsistentMask() & Bit))
        return;
    Field = Value;
    State |= Bit;
    Changed();
}

void TMemoAttributes::SetCharset(TFontCharset Value) { Put(FCharset, Value, maCharset); }
void TMemoAttributes::SetColor(TColor Value) { Put(FColor, Value, maColor); }
void TMemoAttributes::SetBkColor(TColor Value) { Put(FBkColor, Value, maBkColor); }
void TMemoAttributes::SetName(const AnsiString &Value) { Put(FName, Value, maName); }
void TMemoAttributes::SetPitch(TFontPitch Value) { Put(FPitch, Value, maPitch); }
void TMemoAttributes::SetSize(int Value) { Put(FSize, Value, maSize); }

void TMemoAttributes::SetStyle(TFontStyles Value) {
    if (FStyle == Value && (ConsistentMask() & maStyle))
        return;
    FStyle = Value;
    // The style bits carry the new value of every style.
    State = static_cast<std::uint16_t>(State & ~(maBold | maItalic | maUnderline | maStrikeOut));
    State |= maStyle;
    for (const TStyleBit &s : StyleBits)
        if (Value.Contains(s.Style))
            State |= s.Bit;
    Changed();
}

void TMemoAttributes::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TMemoAttributes::Changed() {
    if (FUpdateCount > 0)
        return;
    auto *parser = FMemo ? dynamic_cast<TAttributeParser *>(FMemo->Source()->SyntaxParser()) : nullptr;
    if (parser && State != 0) {
        TCustomMemoSource *src = FMemo->Source();
        const TMemoRect r = src->GetSelectionRect();
        // One update: the change is one undo step.
        src->BeginUpdate(0);
        try {
            parser->ApplyToSelection(r, src->SelectionType(), *this);
            if (src->HasSelection())
                for (int l = std::max(0, r.Top); l <= std::min(r.Bottom, src->GetLineCount() - 1); ++l) {
                    src->GetLineItem(l)->Flags &= static_cast<std::uint8_t>(~lfParsed);
                    src->InvalidateLine(l);
                }
        } catch (...) {
            src->EndUpdate();
            throw;
        }
        src->EndUpdate();
        src->AttributesChanged();
        FMemo->Invalidate();
    }
    State = 0;
    UseStored = false;
}

void TMemoAttributes::ResetFromMemo() {
    if (FMemo)
        LoadFont(*FMemo->Font(), FMemo->Color());
    State = 0;
}

void TMemoAttributes::CopyFrom(const TMemoAttributes &O) {
    FCharset = O.FCharset;
    FColor = O.FColor;
    FBkColor = O.FBkColor;
    FName = O.FName;
    FPitch = O.FPitch;
    FSize = O.FSize;
    FStyle = O.FStyle;
}

void TMemoAttributes::AssignQuiet(const TMemoAttributes &Other) { CopyFrom(Other); }

void TMemoAttributes::LoadFont(const TFont &Font, TColor Back) {
    FCharset = Font.Charset();
    FColor = Font.Color();
    FName = Font.Name();
    FPitch = Font.Pitch();
    FSize = Font.Size();
    FStyle = Font.Style();
    FBkColor = Back;
}

void TMemoAttributes::Assign(const TPersistent *Source) {
    if (const auto *f = dynamic_cast<const TFont *>(Source)) {
        BeginUpdate();
        SetColor(f->Color());
        SetName(f->Name());
        SetCharset(f->Charset());
        SetStyle(f->Style());
        SetSize(f->Size());
        SetPitch(f->Pitch());
        EndUpdate();
    } else if (const auto *a = dynamic_cast<const TMemoAttributes *>(Source)) {
        BeginUpdate();
        SetColor(a->FColor);
        SetBkColor(a->FBkColor);
        SetName(a->FName);
        SetCharset(a->FCharset);
        SetSize(a->FSize);
        SetStyle(a->FStyle);
        SetPitch(a->FPitch);
        EndUpdate();
    } else
        TPersistent::Assign(Source);
}

TFont *TMemoAttributes::GetFont() const {
    if (!FFont)
        FFont = std::make_unique<TFont>();
    FFont->SetCharset(FCharset);
    FFont->SetColor(FColor);
    FFont->SetName(FName);
    FFont->SetPitch(FPitch);
    FFont->SetSize(FSize);
    FFont->SetStyle(FStyle);
    return FFont.get();
}

std::uint16_t TMemoAttributes::StyleMask(bool WithStyles) const {
    std::uint16_t m = maAll;
    if (WithStyles)
        for (const TStyleBit &s : StyleBits)
            if (!FStyle.Contains(s.Style))
                m = static_cast<std::uint16_t>(m & ~s.Bit);
    return m;
}

std::uint16_t TMemoAttributes::ConsistentMask() {
    if (UseStored)
        return StoredAttrs;
    StoredAttrs = maAll;
    if (FMemo)
        if (auto *parser = dynamic_cast<TAttributeParser *>(FMemo->Source()->SyntaxParser())) {
            const TCustomMemoSource *src = FMemo->Source();
            parser->SelectionConsistency(src->GetSelectionRect(), src->SelectionType(), StoredAttrs, *this);
        }
    UseStored = true;
    return StoredAttrs;
}

bool TMemoAttributes::SameLook(const TMemoAttributes &Other) const { return Differences(*this, Other) == 0; }

// ---- TFontList --------------------------------------------------------------------------------

TFontList::TKey TFontList::KeyOf(const TMemoAttributes &A) {
    int styles = 0;
    for (const TStyleBit &s : StyleBits)
        if (A.Style().Contains(s.Style))
            styles |= s.Bit;
    return {A.Name(), A.Size(), A.Charset(), A.Pitch(), styles, A.Color(), A.BkColor()};
}

int TFontList::Find(const TMemoAttributes &A) const {
    auto it = FItems.find(KeyOf(A));
    return it == FItems.end() ? -1 : it->second;
}

void TFontList::Add(const TMemoAttributes &A, int Index) { FItems.emplace(KeyOf(A), Index); }

void TFontList::Remove(const TMemoAttributes &A) { FItems.erase(KeyOf(A)); }

// ---- TAttributeParser -------------------------------------------------------------------------

void TAttributeParser::Publish(TPropertyTable &Table) {
    TPublisher<TAttributeParser> p(Table);
    p.Boolean("ResetOnOverFlow", &TAttributeParser::ResetOnOverFlow, &TAttributeParser::SetResetOnOverFlow)
        .Default(false);
}

TAttributeParser::TAttributeParser(TComponent *AOwner) : TSimpleParser(AOwner) {
    if (TCustomEdMemo *m = Memo())
        AddEntry(*m->SelAttributes());
}

TAttributeParser::~TAttributeParser() = default;

TCustomEdMemo *TAttributeParser::Memo() const { return dynamic_cast<TCustomEdMemo *>(Owner()); }

TFont *TAttributeParser::GetStyleFont(int Index) {
    if (Index >= 0 && Index < EntryCount())
        return FEntries[static_cast<size_t>(Index)]->GetFont();
    TCustomEdMemo *m = Memo();
    // Until the URL placeholder exists, URLs keep their text style.
    return Index == UrlIndex || !m ? nullptr : m->Font();
}

bool TAttributeParser::GetStyleColor(int Index, std::uint32_t &Colour) {
    if (Index >= 0 && Index < EntryCount()) {
        Colour = static_cast<std::uint32_t>(FEntries[static_cast<size_t>(Index)]->BkColor());
        return true;
    }
    if (Index == UrlIndex)
        return false;
    TCustomEdMemo *m = Memo();
    Colour = m ? static_cast<std::uint32_t>(m->Color()) : static_cast<std::uint32_t>(-1);
    return true;
}

std::int32_t TAttributeParser::ParseLine(EdStringView, std::int32_t StartState, std::string &) {
    return StartState; // the style string is the attribute string kept with the line
}

void TAttributeParser::PrepareStyleString(int Line, EdStringView Text, std::string &Style) {
    // Attribute strings follow the stored text (a tab is one character), not the display text.
    size_t len = Text.size();
    if (TCustomEdMemo *m = Memo())
        if (Line >= 0 && Line < m->Source()->GetLineCount())
            len = m->Source()->Strings().GetRawLine(Line).size();
    Style.resize(len, '\0');
}

int TAttributeParser::AttrIndexAt(TMemoPoint P) const {
    TCustomEdMemo *m = Memo();
    if (!m)
        return 0;
    TCustomMemoSource *src = m->Source();
    if (P.Line < 0 || P.Line >= src->GetLineCount())
        return 0;
    src->GetLineStyle(P.Line); // parsed first, so the line has its attribute string
    return src->StyleTypedAt(P.Char, P.Line);
}

void TAttributeParser::GetAttributesAt(TMemoPoint P, TMemoAttributes &Attributes) const {
    Attributes.AssignQuiet(EntryFor(AttrIndexAt(P)));
}

const TMemoAttributes &TAttributeParser::EntryFor(int Index) const {
    if (FEntries.empty()) {
        if (TCustomEdMemo *m = Memo())
            return *m->SelAttributes();
        static const TMemoAttributes Default(nullptr); // a parser without a control
        return Default;
    }
    if (Index < 0 || Index >= EntryCount())
        Index = 0;
    return *FEntries[static_cast<size_t>(Index)];
}

int TAttributeParser::AddEntry(const TMemoAttributes &Attributes) {
    const int found = FLooks.Find(Attributes);
    if (found >= 0)
        return found;
    if (EntryCount() < MaxEntries) {
        if (EntryCount() == UrlIndex) {
            // The URL placeholder: a copy of the "Url" text style, never found by look.
            auto url = std::make_unique<TMemoAttributes>(nullptr);
            TCustomEdMemo *m = Memo();
            if (m && m->TextStyles()->Count() > UrlIndex) {
                const TEdTextStyle *s = m->TextStyles()->Items(UrlIndex);
                url->LoadFont(*s->Font(), s->UseMemoColor() ? m->Color() : s->Color());
            }
            FEntries.push_back(std::move(url));
        }
        auto entry = std::make_unique<TMemoAttributes>(nullptr);
        entry->AssignQuiet(Attributes);
        const int index = EntryCount();
        FLooks.Add(*entry, index);
        FEntries.push_back(std::move(entry));
        std::erase(FFree, index);
        return index;
    }
    TCustomEdMemo *m = Memo();
    if (FResetOnOverFlow || !m || !m->Source()->AllowUndo())
        return ReuseFreeIndex(Attributes);
    return 0;
}

int TAttributeParser::ReuseFreeIndex(const TMemoAttributes &Attributes) {
    if (FFree.empty()) {
        std::vector<bool> used(MaxEntries, false);
        used[0] = used[UrlIndex] = true;
        if (TCustomEdMemo *m = Memo()) {
            TCustomMemoSource *src = m->Source();
            // Undo records may bring back bytes of entries about to be reused.
            src->ClearUndo();
            src->ClearRedo();
            for (int l = 0; l < src->GetLineCount(); ++l)
                for (char b : src->GetLineItem(l)->Style)
                    used[static_cast<std::uint8_t>(b)] = true;
        }
        for (int i = 1; i < MaxEntries; ++i)
            if (!used[static_cast<size_t>(i)])
                FFree.push_back(i);
    }
    if (FFree.empty())
        return 0;
    const int index = FFree.front();
    FFree.erase(FFree.begin());
    TMemoAttributes &entry = *FEntries[static_cast<size_t>(index)];
    FLooks.Remove(entry);
    entry.AssignQuiet(Attributes);
    FLooks.Add(entry, index);
    return index;
}

template <class F> void TAttributeParser::ForEachRange(const TMemoRect &R, TSelectionType Type, F &&Each) const {
    TCustomMemoSource *src = Memo()->Source();
    const int last = std::min(R.Bottom, src->GetLineCount() - 1);
    for (int l = std::max(0, R.Top); l <= last; ++l) {
        int from, to;
        if (Type == stBlockSel) {
            from = R.Left;
            to = R.Right + 1;
        } else {
            from = l == R.Top ? R.Left : 0;
            to = l == R.Bottom ? R.Right : INT_MAX;
        }
        src->GetLineStyle(l); // a line not parsed yet gets its attribute string first
        const EdString &raw = src->Strings().GetRawLine(l);
        if (raw.empty() && Type == stBlockSel && R.Left > 0)
            continue; // a block takes in empty lines only from column 0
        const int width = src->DisplayLength(l);
        from = src->RawIndex(raw, std::clamp(from, 0, width));
        to = src->RawIndex(raw, std::clamp(to, 0, width));
        if (from < to || raw.empty())
            Each(l, from, to);
    }
}

void TAttributeParser::ApplyToSelection(const TMemoRect &R, TSelectionType Type, const TMemoAttributes &Changes) {
    TCustomEdMemo *m = Memo();
    if (!m)
        return;
    TCustomMemoSource *src = m->Source();
    // Merges the changed attributes into an entry and finds the index of the result.
    auto merged = [&](std::uint8_t Old) {
        TMemoAttributes a(nullptr);
        a.AssignQuiet(EntryFor(Old));
        a.BeginUpdate();
        const std::uint16_t s = Changes.State;
        if (s & maColor)
            a.SetColor(Changes.Color());
        if (s & maBkColor)
            a.SetBkColor(Changes.BkColor());
        if (s & maName)
            a.SetName(Changes.Name());
        if (s & maSize)
            a.SetSize(Changes.Size());
        if (s & maCharset)
            a.SetCharset(Changes.Charset());
        if (s & maPitch)
            a.SetPitch(Changes.Pitch());
        if (s & maStyle) {
            TFontStyles st;
            for (const TStyleBit &b : StyleBits)
                if (s & b.Bit)
                    st << b.Style;
            a.SetStyle(st);
        }
        a.State = 0;
        return static_cast<char>(AddEntry(a));
    };
    if (Type == stNotSelected) {
        // Nothing selected: the look of the text typed next.
        src->DefaultAttribute = static_cast<std::uint8_t>(merged(src->StyleAtCaret()));
        return;
    }
    ForEachRange(R, Type, [&](int Line, int From, int To) {
        TStringItem *item = src->GetLineItem(Line);
        if (item->Style.empty()) {
            src->ReplaceStyleRange(std::string(1, merged(0)), item->Style, 1, Line);
            return;
        }
        To = std::min(To, static_cast<int>(item->Style.size()));
        if (From >= To)
            return;
        std::string bytes = item->Style.substr(static_cast<size_t>(From), static_cast<size_t>(To - From));
        // One look per run of equal bytes.
        for (size_t i = 0; i < bytes.size();) {
            size_t j = i;
            const char old = bytes[i];
            const char now = merged(static_cast<std::uint8_t>(old));
            while (j < bytes.size() && bytes[j] == old)
                bytes[j++] = now;
            i = j;
        }
        src->ReplaceStyleRange(bytes, item->Style, From + 1, Line);
    });
}

void TAttributeParser::SelectionConsistency(const TMemoRect &R, TSelectionType Type, std::uint16_t &Mask,
                                            const TMemoAttributes &Attributes) const {
    TCustomEdMemo *m = Attributes.Memo();
    if (!m || Memo() != m || Type == stNotSelected)
        return;
    TCustomMemoSource *src = m->Source();
    const int ref = AttrIndexAt({R.Left + 1, R.Top});
    const TMemoAttributes &refEntry = EntryFor(ref);
    ForEachRange(R, Type, [&](int Line, int From, int To) {
        const std::string &st = src->GetLineItem(Line)->Style;
        To = std::min(To, static_cast<int>(st.size()));
        for (int i = From; i < To; ++i) {
            const int b = static_cast<std::uint8_t>(st[static_cast<size_t>(i)]);
            if (b != ref)
                Mask = static_cast<std::uint16_t>(Mask & ~Differences(EntryFor(b), refEntry));
        }
    });
}
