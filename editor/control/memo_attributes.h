// Rich text in the editor control without a second storage: the style byte of each character
// indexes a table of attribute entries (font, text colour, background) kept by TAttributeParser,
// which takes the syntax parser's place. TMemoAttributes is both a table entry and, owned by the
// control, the editing interface: setting one of its properties applies it to the selection, or
// to the text typed next when nothing is selected.
#pragma once

#include "editor/model/memo_source.h"
#include "editor/parser/simple_parser.h"
#include "platform/graphics/graphics_objects.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class TCustomEdMemo;

// Attribute mask bits: in State they mark what changed (maStyle: a style change, the four style
// bits then carry the new value of each style); in a consistency mask, what is uniform.
enum : std::uint16_t {
    maColor = 0x1,
    maBkColor = 0x2,
    maName = 0x4,
    maCharset = 0x8,
    maPitch = 0x10,
    maSize = 0x20,
    maBold = 0x40,
    maItalic = 0x80,
    maStrikeOut = 0x100,
    maUnderline = 0x200,
    maStyle = 0x400,
    maAll = 0x7FF
};

class TMemoAttributes : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TMemoAttributes(TCustomEdMemo *Memo);

    TCustomEdMemo *Memo() const { return FMemo; }
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor Value);
    const AnsiString &Name() const { return FName; }
    void SetName(const AnsiString &Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    int Size() const { return FSize; }
    void SetSize(int Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Applies State to the selection through the control's attribute parser; then State is 0.
    void Changed();
    // Quietly takes the control's font and Color.
    void ResetFromMemo();
    // Assign without Changed; State stays.
    void AssignQuiet(const TMemoAttributes &Other);
    // Quietly takes a font and a background.
    void LoadFont(const TFont &Font, TColor Back);
    // From a TFont or another TMemoAttributes, in one update.
    void Assign(const TPersistent *Source) override;
    // The font built from the fields.
    TFont *GetFont() const;
    std::uint16_t StyleMask(bool WithStyles) const;
    // The attributes uniform over the selection (cached until the selection changes).
    std::uint16_t ConsistentMask();
    // Same font, colour and background.
    bool SameLook(const TMemoAttributes &Other) const;

    std::uint16_t State = 0;
    bool UseStored = false;
    std::uint16_t StoredAttrs = maAll;

  private:
    // Stores nothing when the value is equal and uniform over the selection.
    template <class T> void Put(T &Field, const T &Value, std::uint16_t Bit);
    void CopyFrom(const TMemoAttributes &O);
    TCustomEdMemo *FMemo;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TColor FColor = clWindowText;
    TColor FBkColor = clWindow;
    AnsiString FName;
    TFontPitch FPitch = fpDefault;
    int FSize = 10;
    TFontStyles FStyle;
    int FUpdateCount = 0;
    mutable std::unique_ptr<TFont> FFont;
};

// The look index of the entry table: font, text colour, background → entry index.
class TFontList {
  public:
    int Find(const TMemoAttributes &A) const;
    void Add(const TMemoAttributes &A, int Index);
    void Remove(const TMemoAttributes &A);

  private:
    using TKey = std::tuple<AnsiString, int, int, int, int, TColor, TColor>;
    static TKey KeyOf(const TMemoAttributes &A);
    std::map<TKey, int> FItems;
};

class TAttributeParser : public TSimpleParser {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    static constexpr int MaxEntries = 256;
    // The style byte of URLs: it never holds a user look.
    static constexpr int UrlIndex = 12;
    explicit TAttributeParser(TComponent *AOwner);
    ~TAttributeParser() override;

    TFont *GetStyleFont(int Index) override;
    bool GetStyleColor(int Index, std::uint32_t &Colour) override;
    std::int32_t ParseLine(EdStringView Text, std::int32_t StartState, std::string &Style) override;
    bool StoresStyles() const override { return !FInClearStyles; }
    void PrepareStyleString(int Line, EdStringView Text, std::string &Style) override;

    bool ResetOnOverFlow() const { return FResetOnOverFlow; }
    void SetResetOnOverFlow(bool Value) { FResetOnOverFlow = Value; }
    int EntryCount() const { return static_cast<int>(FEntries.size()); }
    // The style byte a character typed at the position takes; 0 without owner.
    int AttrIndexAt(TMemoPoint P) const;
    void GetAttributesAt(TMemoPoint P, TMemoAttributes &Attributes) const;
    // The index of an entry with this look, a new one, or 0 when the table is full.
    int AddEntry(const TMemoAttributes &Attributes);
    const TMemoAttributes &EntryFor(int Index) const;
    void ApplyToSelection(const TMemoRect &R, TSelectionType Type, const TMemoAttributes &Changes);
    void SelectionConsistency(const TMemoRect &R, TSelectionType Type, std::uint16_t &Mask,
                              const TMemoAttributes &Attributes) const;
    TCustomEdMemo *Memo() const;

  private:
    // Stored-text index ranges [From, To) of the selection on each line it touches.
    template <class F> void ForEachRange(const TMemoRect &R, TSelectionType Type, F &&Each) const;
    int ReuseFreeIndex(const TMemoAttributes &Attributes);
    std::vector<std::unique_ptr<TMemoAttributes>> FEntries;
    TFontList FLooks;
    std::vector<int> FFree;
    bool FInClearStyles = false;
    bool FResetOnOverFlow = false;
};
