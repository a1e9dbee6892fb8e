// TStrings, the abstract list of strings with an object per item, and TStringList, its
// general-purpose implementation: sorted or not, with a duplicates policy and a case option,
// change events fired once per BeginUpdate/EndUpdate bracket, and text forms (Text with CR LF,
// CommaText, DelimitedText, name=value pairs). Files and streams hold the Text form in UTF-8;
// a UTF-8 byte-order mark is skipped on load.
#pragma once

#include "platform/core/object.h"

#include <functional>
#include <vector>

class TStream;
class TStringList;

enum TDuplicates { dupIgnore, dupAccept, dupError };

using TNotifyEvent = std::function<void(TObject *Sender)>;
// Compares the items Index1 and Index2 of List: negative, 0 or positive.
using TStringListSortCompare = std::function<int(TStringList *List, int Index1, int Index2)>;

class TStrings : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    // The storage a descendant provides.
    virtual int GetCount() const = 0;
    virtual AnsiString Get(int Index) const = 0;
    virtual void Put(int Index, const AnsiString &S);
    virtual TObject *GetObject(int Index) const;
    virtual void PutObject(int Index, TObject *AObject);
    virtual void Clear() = 0;
    virtual void Delete(int Index) = 0;
    virtual void Insert(int Index, const AnsiString &S) = 0;
    virtual void InsertObject(int Index, const AnsiString &S, TObject *AObject);
    virtual int GetCapacity() const { return GetCount(); }
    virtual void SetCapacity(int NewCapacity);

    virtual int Add(const AnsiString &S);
    virtual int AddObject(const AnsiString &S, TObject *AObject);
    void Append(const AnsiString &S) { Add(S); }
    virtual void AddStrings(const TStrings *Strings);
    // From another TStrings: strings, objects and the text-form settings.
    void Assign(const TPersistent *Source) override;
    void BeginUpdate();
    void EndUpdate();
    // Same count and the same strings, compared exactly.
    virtual bool Equals(const TStrings *Strings) const;
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);
    virtual int IndexOf(const AnsiString &S) const;
    virtual int IndexOfName(const AnsiString &Name) const;
    virtual int IndexOfObject(const TObject *AObject) const;

    int Count() const { return GetCount(); }
    int Capacity() const { return GetCapacity(); }
    AnsiString Strings(int Index) const { return Get(Index); }
    void SetStrings(int Index, const AnsiString &S) { Put(Index, S); }
    TObject *Objects(int Index) const { return GetObject(Index); }
    void SetObjects(int Index, TObject *AObject) { PutObject(Index, AObject); }

    // Name=value pairs, split at NameValueSeparator.
    AnsiString Names(int Index) const;
    AnsiString Values(const AnsiString &Name) const;
    // An empty value removes the pair; an unknown name appends one.
    void SetValues(const AnsiString &Name, const AnsiString &Value);
    AnsiString ValueFromIndex(int Index) const;
    void SetValueFromIndex(int Index, const AnsiString &Value);
    char NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }

    // Every line followed by CR LF; setting splits at CR, LF or CR LF.
    virtual AnsiString Text() const;
    virtual void SetText(const AnsiString &Value);
    // Items joined with ","; items holding a blank, a comma, a quote or control characters quoted.
    AnsiString CommaText() const;
    void SetCommaText(const AnsiString &Value);
    AnsiString DelimitedText() const;
    void SetDelimitedText(const AnsiString &Value);
    char Delimiter() const { return FDelimiter; }
    void SetDelimiter(char Value) { FDelimiter = Value; }
    char QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char Value) { FQuoteChar = Value; }
    // When set, only the delimiter separates items (blanks do not) and items are quoted only when
    // they hold the delimiter or the quote character.
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }

    virtual void LoadFromFile(const AnsiString &FileName);
    virtual void LoadFromStream(TStream *Stream);
    virtual void SaveToFile(const AnsiString &FileName) const;
    virtual void SaveToStream(TStream *Stream) const;

    int UpdateCount() const { return FUpdateCount; }

  protected:
    // Called with true by the first BeginUpdate and false by the last EndUpdate.
    virtual void SetUpdateState(bool Updating);
    // Name and value comparisons; case-insensitive unless a descendant says otherwise.
    virtual int CompareStrings(const AnsiString &S1, const AnsiString &S2) const;
    void CheckIndex(int Index, int Limit) const;

  private:
    AnsiString JoinDelimited(char delimiter, char quote, bool strict) const;
    void SplitDelimited(const AnsiString &value, char delimiter, char quote, bool strict);

    int FUpdateCount = 0;
    char FNameValueSeparator = '=';
    char FDelimiter = ',';
    char FQuoteChar = '"';
    bool FStrictDelimiter = false;
};

class TStringList : public TStrings {
  public:
    TStringList() = default;
    explicit TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
    ~TStringList() override;
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    int GetCount() const override { return static_cast<int>(FList.size()); }
    AnsiString Get(int Index) const override;
    void Put(int Index, const AnsiString &S) override;
    TObject *GetObject(int Index) const override;
    void PutObject(int Index, TObject *AObject) override;
    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const AnsiString &S) override;
    void InsertObject(int Index, const AnsiString &S, TObject *AObject) override;
    int GetCapacity() const override { return static_cast<int>(FList.capacity()); }
    void SetCapacity(int NewCapacity) override;

    // On a sorted list the item goes to its place; a duplicate is ignored (returning the existing
    // index), accepted, or refused with EStringListError as Duplicates says.
    int Add(const AnsiString &S) override;
    int AddObject(const AnsiString &S, TObject *AObject) override;
    void Exchange(int Index1, int Index2) override;
    void Move(int CurIndex, int NewIndex) override;
    int IndexOf(const AnsiString &S) const override;
    // Binary search of a sorted list: true when found, Index the match or the insertion point.
    // With dupAccept the first of equal items is found.
    virtual bool Find(const AnsiString &S, int &Index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare &Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    // When set, the list frees the objects of deleted items and of itself.
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

  protected:
    void SetUpdateState(bool Updating) override;
    int CompareStrings(const AnsiString &S1, const AnsiString &S2) const override;
    virtual void Changed();
    virtual void Changing();

  private:
    struct Item {
        AnsiString S;
        TObject *Object = nullptr;
    };
    void InsertItem(int Index, const AnsiString &S, TObject *AObject);
    void ExchangeItems(int Index1, int Index2);

    std::vector<Item> FList;
    TDuplicates FDuplicates = dupIgnore;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
};
