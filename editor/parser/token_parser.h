// The table-driven tokenizer base: per parser state a table of 256 character handlers cuts a text
// into tokens. It serves the highlighting driver (ParseLine writes each token's code into the
// style string) and readers that pull tokens one by one, peeking through saved states. Code
// points above 255 use the table entry of 255.
#pragma once

#include "editor/parser/simple_parser.h"
#include "platform/core/string_list.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

// Token codes of the base handlers.
constexpr int tkEndOfText = 0;
constexpr int tkNone = -1;
constexpr int tkBraceComment = 2;
constexpr int tkInteger = 4;
constexpr int tkReal = 5;
constexpr int tkSymbol = 7;

struct TTokenData {
    int Token = tkNone;
    int State = 0;
    int LineNumber = 0;
    int SourceOffset = 0;
    int TokenOffset = 0;
    int Extra1 = 0, Extra2 = 0; // room for derived tokenizers
    int ReservedWordId = 0;
    size_t LineStart = 0;
    bool PopOn = false;
};

class TCustomEdParser : public TSimpleParser {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using THandler = std::function<int()>;

    explicit TCustomEdParser(TComponent *AOwner);

    std::int32_t ParseLine(EdStringView Text, std::int32_t StartState, std::string &Style) override;
    void Loaded() override;

    // (Sender, token code, token text, var style bytes)
    std::function<void(TObject *Sender, int Token, const EdString &TokenStr, std::string &ColorData)> OnGetColorData;

    void SetSource(EdStringView Text);
    int NextToken();
    EdString GetTokenString() const;
    // (token offset in the line + 1, line number + 1)
    std::pair<int, int> GetTokenPos() const;
    int PushState();
    int PopState();
    EdString PeekTokenString();
    bool AtEnd() const { return FToken == tkEndOfText; }
    int Token() const { return FToken; }
    int State() const { return FState; }
    void SetState(int Value) { FState = Value; }
    void SetParsePos(int Line) { SetLinePos(Line); }

    void AddHandler(const std::vector<EdChar> &Chars, THandler Handler) { AddStateHandler({0}, Handler, Chars); }
    void AddStateHandler(const std::vector<int> &States, const THandler &Handler, const std::vector<EdChar> &Chars);
    void EnsureStates(int N);
    void SetLineHandlers(int State);
    virtual void SetDefaultHandlers();

    // Base handlers.
    int SymbolToken();
    int ScanNumber();
    int ScanBraceComment();

    TStringList &ReservedWords() { return FReserved; }
    // The reserved words, trimmed, sorted case-insensitively without duplicates.
    const TStringList &WordList() const { return FWords; }
    void RebuildWordLists();
    static int WordHash(EdStringView Word);
    [[noreturn]] void ParserError(const AnsiString &Message) const;

  protected:
    virtual AnsiString GetErrorDetail() const { return {}; }
    virtual void DoGetColorData(int Token, const EdString &TokenStr, std::string &ColorData);
    virtual void StateRestored() {}
    void SaveState(TTokenData &Item) const;
    void RestoreState(const TTokenData &Item);
    EdChar Current() const { return FPos < FText.size() ? FText[FPos] : 0; }
    EdChar At(size_t I) const { return I < FText.size() ? FText[I] : 0; }
    size_t FPos = 0;        // source pointer
    size_t FTokenStart = 0; // token start
    size_t FLineStart = 0;

  private:
    int LineBreak(EdChar Other);
    void SkipExponent();

    EdString FText;
    int FToken = tkNone;
    int FState = 0;
    int FReservedWordId = 0;
    int FExtra1 = 0, FExtra2 = 0;
    std::vector<std::unique_ptr<std::array<THandler, 256>>> FTables;
    std::vector<TTokenData> FSaved;
    TStringList FReserved;
    TStringList FWords;
    std::array<std::vector<std::pair<EdString, int>>, 256> FBuckets;
};
