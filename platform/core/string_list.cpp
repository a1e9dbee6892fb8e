#include "platform/core/string_list.h"

#include "platform/core/files.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

#include "platform/core/move_item.h"

#include <algorithm>
#include <numeric>

const TMetaClass TStrings::StaticClass{"TStrings", &TPersistent::StaticClass};
const TMetaClass TStringList::StaticClass{"TStringList", &TStrings::StaticClass};

namespace {

// BeginUpdate/EndUpdate held for a scope, so an exception cannot leave the list updating.
class UpdateGuard {
  public:
    explicit UpdateGuard(TStrings &strings) : FStrings(strings) { FStrings.BeginUpdate(); }
    ~UpdateGuard() { FStrings.EndUpdate(); }
    UpdateGuard(const UpdateGuard &) = delete;
    UpdateGuard &operator=(const UpdateGuard &) = delete;

  private:
    TStrings &FStrings;
};

// Blanks separate items of non-strict delimited text; NUL counts as one, so that it can never
// stop the scan.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }

} // namespace

// ---- TStrings ----

void TStrings::CheckIndex(int Index, int Limit) const {
    if (Index < 0 || Index >= Limit)
        throw core::ListIndexError(Index);
}

void TStrings::Put(int Index, const AnsiString &S) {
    TObject *object = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, object);
}

TObject *TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject *) {}

void TStrings::InsertObject(int Index, const AnsiString &S, TObject *AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::SetCapacity(int) {}

int TStrings::Add(const AnsiString &S) {
    const int index = GetCount();
    Insert(index, S);
    return index;
}

int TStrings::AddObject(const AnsiString &S, TObject *AObject) {
    const int index = Add(S);
    PutObject(index, AObject);
    return index;
}

void TStrings::AddStrings(const TStrings *Strings) {
    UpdateGuard guard(*this);
    // Counted first, so adding a list to itself stops at its original end.
    const int count = Strings->GetCount();
    for (int i = 0; i < count; ++i)
        AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TStrings::Assign(const TPersistent *Source) {
    const auto *source = dynamic_cast<const TStrings *>(Source);
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    UpdateGuard guard(*this);
    Clear();
    FNameValueSeparator = source->FNameValueSeparator;
    FDelimiter = source->FDelimiter;
    FQuoteChar = source->FQuoteChar;
    FStrictDelimiter = source->FStrictDelimiter;
    AddStrings(source);
}

void TStrings::BeginUpdate() {
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

bool TStrings::Equals(const TStrings *Strings) const {
    const int count = GetCount();
    if (Strings == nullptr || Strings->GetCount() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (Get(i) != Strings->Get(i))
            return false;
    return true;
}

void TStrings::Exchange(int Index1, int Index2) {
    UpdateGuard guard(*this);
    const AnsiString s = Get(Index1);
    TObject *object = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s);
    PutObject(Index2, object);
}

void TStrings::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex)
        return;
    UpdateGuard guard(*this);
    const AnsiString s = Get(CurIndex);
    TObject *object = GetObject(CurIndex);
    PutObject(CurIndex, nullptr); // so an owning list does not free it on the way
    Delete(CurIndex);
    InsertObject(NewIndex, s, object);
}

int TStrings::IndexOf(const AnsiString &S) const {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (CompareStrings(Get(i), S) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(const AnsiString &Name) const {
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const AnsiString s = Get(i);
        const size_t sep = s.find(FNameValueSeparator);
        if (sep != AnsiString::npos && CompareStrings(s.substr(0, sep), Name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject *AObject) const {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetObject(i) == AObject)
            return i;
    return -1;
}

AnsiString TStrings::Names(int Index) const {
    const AnsiString s = Get(Index);
    const size_t sep = s.find(FNameValueSeparator);
    return sep == AnsiString::npos ? AnsiString() : s.substr(0, sep);
}

AnsiString TStrings::Values(const AnsiString &Name) const {
    const int index = IndexOfName(Name);
    return index < 0 ? AnsiString() : ValueFromIndex(index);
}

void TStrings::SetValues(const AnsiString &Name, const AnsiString &Value) {
    const int index = IndexOfName(Name);
    if (!Value.empty()) {
        const AnsiString line = Name + FNameValueSeparator + Value;
        if (index < 0)
            Add(line);
        else
            Put(index, line);
    } else if (index >= 0) {
        Delete(index);
    }
}

AnsiString TStrings::ValueFromIndex(int Index) const {
    // A line without a separator has no value (rather than the line less its first character).
    const AnsiString s = Get(Index);
    const size_t sep = s.find(FNameValueSeparator);
    return sep == AnsiString::npos ? AnsiString() : s.substr(sep + 1);
}

void TStrings::SetValueFromIndex(int Index, const AnsiString &Value) {
    if (!Value.empty()) {
        if (Index < 0)
            Index = Add(AnsiString());
        Put(Index, Names(Index) + FNameValueSeparator + Value);
    } else if (Index >= 0) {
        Delete(Index);
    }
}

AnsiString TStrings::Text() const {
    AnsiString out;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        out += Get(i);
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(const AnsiString &Value) {
    UpdateGuard guard(*this);
    Clear();
    size_t start = 0;
    const size_t n = Value.size();
    while (start < n) {
        size_t end = start;
        while (end < n && Value[end] != '\r' && Value[end] != '\n')
            ++end;
        Add(Value.substr(start, end - start));
        if (end < n && Value[end] == '\r')
            ++end;
        if (end < n && Value[end] == '\n')
            ++end;
        start = end;
    }
}

AnsiString TStrings::JoinDelimited(char delimiter, char quote, bool strict) const {
    const int count = GetCount();
    if (count == 1 && Get(0).empty())
        return AnsiString(2, quote);
    AnsiString out;
    for (int i = 0; i < count; ++i) {
        const AnsiString s = Get(i);
        const bool needsQuotes = std::any_of(s.begin(), s.end(), [&](char c) {
            return c == delimiter || c == quote || (!strict && static_cast<unsigned char>(c) <= ' ');
        });
        if (i != 0)
            out += delimiter;
        out += needsQuotes ? AnsiQuotedStr(s, quote) : s;
    }
    return out;
}

void TStrings::SplitDelimited(const AnsiString &value, char delimiter, char quote, bool strict) {
    UpdateGuard guard(*this);
    Clear();
    const size_t n = value.size();
    size_t p = 0;
    auto skipBlanks = [&] {
        if (!strict)
            while (p < n && IsBlankByte(value[p]))
                ++p;
    };
    skipBlanks();
    while (p < n) {
        AnsiString item;
        if (value[p] == quote) {
            // A quoted item: doubled quotes stand for one; it ends at the closing quote.
            for (++p; p < n; ++p) {
                if (value[p] == quote) {
                    if (p + 1 < n && value[p + 1] == quote) {
                        item += quote;
                        ++p;
                    } else {
                        ++p;
                        break;
                    }
                } else {
                    item += value[p];
                }
            }
        } else {
            const size_t from = p;
            while (p < n && value[p] != delimiter && (strict || !IsBlankByte(value[p])))
                ++p;
            item = value.substr(from, p - from);
        }
        Add(item);
        skipBlanks();
        if (p < n && value[p] == delimiter) {
            if (p + 1 == n)
                Add(AnsiString()); // a trailing delimiter ends with an empty item
            ++p;
            skipBlanks();
        }
    }
}

AnsiString TStrings::CommaText() const { return JoinDelimited(',', '"', false); }

void TStrings::SetCommaText(const AnsiString &Value) { SplitDelimited(Value, ',', '"', false); }

AnsiString TStrings::DelimitedText() const { return JoinDelimited(FDelimiter, FQuoteChar, FStrictDelimiter); }

void TStrings::SetDelimitedText(const AnsiString &Value) {
    SplitDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::LoadFromFile(const AnsiString &FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TStrings::LoadFromStream(TStream *Stream) {
    AnsiString bytes;
    char buffer[64 * 1024];
    for (;;) {
        const int64_t n = Stream->Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    SetText(bytes);
}

void TStrings::SaveToFile(const AnsiString &FileName) const { WriteFileAtomic(FileName, Text()); }

void TStrings::SaveToStream(TStream *Stream) const {
    const AnsiString text = Text();
    Stream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const AnsiString &S1, const AnsiString &S2) const { return AnsiCompareText(S1, S2); }

// ---- TStringList ----

TStringList::~TStringList() {
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects)
        for (auto &item : FList)
            delete item.Object;
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
    // Runs while the update count is still 0 (first BeginUpdate) or already 0 again (last EndUpdate).
    if (Updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(const AnsiString &S1, const AnsiString &S2) const {
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

AnsiString TStringList::Get(int Index) const {
    CheckIndex(Index, GetCount());
    return FList[static_cast<size_t>(Index)].S;
}

void TStringList::Put(int Index, const AnsiString &S) {
    if (FSorted)
        throw core::SortedListError();
    CheckIndex(Index, GetCount());
    Changing();
    FList[static_cast<size_t>(Index)].S = S;
    Changed();
}

TObject *TStringList::GetObject(int Index) const {
    CheckIndex(Index, GetCount());
    return FList[static_cast<size_t>(Index)].Object;
}

void TStringList::PutObject(int Index, TObject *AObject) {
    CheckIndex(Index, GetCount());
    Changing();
    FList[static_cast<size_t>(Index)].Object = AObject;
    Changed();
}

void TStringList::Clear() {
    if (FList.empty())
        return;
    Changing();
    // Detach first: a destructor that looks at this list sees it empty.
    std::vector<Item> old;
    old.swap(FList);
    if (FOwnsObjects)
        for (auto &item : old)
            delete item.Object;
    Changed();
}

void TStringList::Delete(int Index) {
    CheckIndex(Index, GetCount());
    Changing();
    TObject *object = FList[static_cast<size_t>(Index)].Object;
    FList.erase(FList.begin() + Index);
    if (FOwnsObjects)
        delete object;
    Changed();
}

void TStringList::Insert(int Index, const AnsiString &S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const AnsiString &S, TObject *AObject) {
    if (FSorted)
        throw core::SortedListError();
    CheckIndex(Index, GetCount() + 1);
    InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int Index, const AnsiString &S, TObject *AObject) {
    Changing();
    FList.insert(FList.begin() + Index, Item{S, AObject});
    Changed();
}

void TStringList::SetCapacity(int NewCapacity) {
    if (NewCapacity < GetCount())
        throw core::ListCapacityError(NewCapacity);
    if (NewCapacity < GetCapacity())
        FList.shrink_to_fit();
    FList.reserve(static_cast<size_t>(NewCapacity));
}

int TStringList::Add(const AnsiString &S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const AnsiString &S, TObject *AObject) {
    int index = GetCount();
    if (FSorted && Find(S, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw core::DuplicateStringError();
    }
    InsertItem(index, S, AObject);
    return index;
}

void TStringList::ExchangeItems(int Index1, int Index2) {
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TStringList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1, GetCount());
    CheckIndex(Index2, GetCount());
    Changing();
    ExchangeItems(Index1, Index2);
    Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
    // Checked before anything moves, so a refused move loses no item.
    if (FSorted)
        throw core::SortedListError();
    CheckIndex(CurIndex, GetCount());
    CheckIndex(NewIndex, GetCount());
    if (CurIndex == NewIndex)
        return;
    Changing();
    core::MoveItem(FList, CurIndex, NewIndex);
    Changed();
}

int TStringList::IndexOf(const AnsiString &S) const {
    if (!FSorted)
        return TStrings::IndexOf(S);
    int index;
    return Find(S, index) ? index : -1;
}

bool TStringList::Find(const AnsiString &S, int &Index) const {
    // Lower bound: the first item not below S, so equal items are found at their first.
    int low = 0, high = GetCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (CompareStrings(FList[static_cast<size_t>(mid)].S, S) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    Index = low;
    return low < GetCount() && CompareStrings(FList[static_cast<size_t>(low)].S, S) == 0;
}

void TStringList::Sort() {
    CustomSort([](TStringList *list, int a, int b) {
        return list->CompareStrings(list->FList[static_cast<size_t>(a)].S, list->FList[static_cast<size_t>(b)].S);
    });
}

void TStringList::CustomSort(const TStringListSortCompare &Compare) {
    if (FSorted || GetCount() < 2)
        return;
    Changing();
    // Sort positions while the list stays as it is, so Compare sees stable indexes; a stable
    // merge sort also stays within bounds when Compare is not a consistent order.
    std::vector<int> order(FList.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(FList.size());
    for (int i : order)
        sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
    FList.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool Value) {
    if (Value == FSorted)
        return;
    if (Value)
        Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (Value == FCaseSensitive)
        return;
    FCaseSensitive = Value;
    if (FSorted) { // the order depends on the case option
        FSorted = false;
        SetSorted(true);
    }
}
