#include "editor/model/line_store.h"

#include "platform/ui/stdctrls/std_common.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

const EdString TInternalStrings::Empty;

void TInternalStrings::Decode(TStringItem &Item) const {
    if (!Item.FileText)
        return;
    Utf8ToEdKeepingBytes({Item.FileText, Item.FileTextLength}, Item.Text);
    Forget(Item);
}

void TInternalStrings::Forget(TStringItem &Item) const {
    if (!Item.FileText)
        return;
    Item.FileText = nullptr;
    Item.FileTextLength = 0;
    if (--FFileLines == 0)
        FFileBytes.reset();
}

TStringItem *TInternalStrings::Item(int Index) const {
    TStringItem *item = Peek(Index);
    if (item)
        Decode(*item);
    return item;
}

EdString TInternalStrings::Get(int Index) const {
    EdString s;
    if (const TStringItem *item = Peek(Index)) {
        if (item->FileText)
            Utf8ToEdKeepingBytes({item->FileText, item->FileTextLength}, s);
        else
            s = item->Text;
        if (!RawRead && FConvert)
            FConvert(s);
    }
    return s;
}

EdStringView TInternalStrings::View(int Index, EdString &Scratch) const {
    const TStringItem *item = Peek(Index);
    if (!item)
        return {};
    if (item->FileText) {
        Utf8ToEdKeepingBytes({item->FileText, item->FileTextLength}, Scratch);
        if (!RawRead && FConvert && Scratch.find(U'\t') != EdString::npos)
            FConvert(Scratch);
        return Scratch;
    }
    const EdString &s = item->Text;
    if (RawRead || !FConvert || s.find(U'\t') == EdString::npos)
        return s;
    Scratch = s;
    FConvert(Scratch);
    return Scratch;
}

const EdString &TInternalStrings::GetRawLine(int Index) const {
    const TStringItem *item = Item(Index);
    return item ? item->Text : Empty;
}

int TInternalStrings::RawLength(int Index) const {
    const TStringItem *item = Peek(Index);
    if (!item)
        return 0;
    if (item->FileText)
        return static_cast<int>(ScanUtf8({item->FileText, item->FileTextLength}).Units);
    return static_cast<int>(item->Text.size());
}

bool TInternalStrings::Contains(int Index, EdChar C) const {
    const TStringItem *item = Peek(Index);
    if (!item)
        return false;
    // Below 128 a character is its own byte and no byte of a longer sequence.
    if (item->FileText && C < 0x80)
        return std::memchr(item->FileText, static_cast<int>(C), item->FileTextLength) != nullptr;
    return GetRawLine(Index).find(C) != EdString::npos;
}

void TInternalStrings::AppendFileBytes(int Index, std::string &Out) const {
    const TStringItem *item = Peek(Index);
    if (!item)
        return;
    if (item->FileText)
        Out.append(item->FileText, item->FileTextLength);
    else
        EdToBytes(item->Text, Out);
}

void TInternalStrings::HoldFileBytes(std::unique_ptr<std::string> Bytes) {
    if (FFileLines == 0)
        FFileBytes = std::move(Bytes);
}

void TInternalStrings::AddFileLine(std::string_view Bytes) {
    const char *base = FFileBytes ? FFileBytes->data() : nullptr;
    // Only bytes inside the held copy can be pointed to; anything else is decoded now.
    if (!base || Bytes.data() < base || Bytes.data() + Bytes.size() > base + FFileBytes->size() ||
        Bytes.size() > UINT32_MAX || Bytes.empty()) {
        EdString text;
        Utf8ToEdKeepingBytes(Bytes, text);
        Add(std::move(text));
        return;
    }
    Add(EdString());
    TStringItem &item = *FItems.back();
    item.FileText = Bytes.data();
    item.FileTextLength = static_cast<std::uint32_t>(Bytes.size());
    ++FFileLines;
}

void TInternalStrings::Put(int Index, EdString S) {
    TStringItem *item = Peek(Index);
    if (!item)
        return;
    Forget(*item);
    item->Text = std::move(S);
    item->Flags &= static_cast<std::uint8_t>(~lfParsed);
}

void TInternalStrings::Grow() {
    FCapacity += std::max(FCapacity / 2, 64);
    FItems.reserve(static_cast<size_t>(FCapacity));
}

void TInternalStrings::SetCapacity(int N) {
    if (N <= FCapacity)
        return;
    FCapacity = N;
    FItems.reserve(static_cast<size_t>(N));
}

void TInternalStrings::Insert(int Index, EdString S) {
    if (Index < 0 || Index > Count())
        return;
    if (Count() == FCapacity)
        Grow();
    auto item = std::make_unique<TStringItem>();
    item->Text = std::move(S);
    FItems.insert(FItems.begin() + Index, std::move(item));
}

void TInternalStrings::Delete(int Index) {
    TStringItem *item = Peek(Index);
    if (!item)
        return;
    Forget(*item);
    FItems.erase(FItems.begin() + Index);
}

void TInternalStrings::Clear() {
    FItems.clear();
    FItems.shrink_to_fit();
    FCapacity = 0;
    FFileLines = 0;
    FFileBytes.reset();
}

TObject *TInternalStrings::GetObject(int Index) const {
    auto *item = Item(Index);
    return item ? item->Obj : nullptr;
}

void TInternalStrings::PutObject(int Index, TObject *Obj) {
    if (auto *item = Item(Index))
        item->Obj = Obj;
}

EdString TInternalStrings::GetTextStr() const {
    size_t total = 0;
    for (auto &item : FItems)
        total += (item->FileText ? item->FileTextLength : item->Text.size()) + 2;
    EdString s;
    s.reserve(total);
    EdString scratch;
    for (int i = 0; i < Count(); ++i) {
        s += View(i, scratch);
        s += U"\r\n";
    }
    TrimTrailingCRLF(s);
    return s;
}

EdString ExpandTabs(EdStringView S, int N) {
    EdString r;
    r.reserve(S.size());
    for (EdChar c : S) {
        if (c == U'\t')
            r.append(static_cast<size_t>(std::max(N, 0)), U' ');
        else
            r += c;
    }
    return r;
}

bool TrimTrailingCRLF(EdString &S) {
    bool cut = false;
    for (int k = 0; k < 2; ++k)
        if (!S.empty() && (S.back() == U'\r' || S.back() == U'\n')) {
            S.pop_back();
            cut = true;
        }
    return cut;
}

EdString TrimBlanks(EdStringView S, bool KeepTab, int Mode) {
    EdStringView v = S;
    if (Mode >= 1)
        while (!v.empty() && v.back() <= 32 && !(KeepTab && v.back() == U'\t'))
            v.remove_suffix(1);
    if (Mode == 0 || Mode == 2)
        while (!v.empty() && v.front() <= 32)
            v.remove_prefix(1);
    return EdString(v);
}

int NextCharPos(EdChar C, EdStringView S, int Start) {
    size_t from = Start < 1 ? 0 : static_cast<size_t>(Start) - 1;
    size_t p = S.find(C, from);
    return p == EdStringView::npos ? 0 : static_cast<int>(p) + 1;
}

void FitLength(std::string &S, size_t N) { S.resize(N, '\0'); }

std::vector<EdString> SplitTextLines(EdStringView Text) {
    std::vector<EdString> lines;
    size_t pos = 0;
    for (;;) {
        size_t e = Text.find_first_of(U"\r\n", pos);
        if (e == EdStringView::npos) {
            lines.emplace_back(Text.substr(pos));
            break;
        }
        lines.emplace_back(Text.substr(pos, e - pos));
        pos = e + 1;
        if (Text[e] == U'\r' && pos < Text.size() && Text[pos] == U'\n')
            ++pos;
    }
    return lines;
}

std::vector<EdString> ClipboardToLines() {
    EdString text = Utf8ToEd(ClipboardText());
    if (text.empty())
        return {};
    return SplitTextLines(text);
}

bool CanPasteText() { return ClipboardHasText(); }
