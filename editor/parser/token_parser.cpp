#include "editor/parser/token_parser.h"

const TMetaClass TCustomEdParser::StaticClass{"TCustomEdParser", &TSimpleParser::StaticClass};

TCustomEdParser::TCustomEdParser(TComponent *AOwner) : TSimpleParser(AOwner) {
    FWords.SetSorted(true);
    FWords.SetDuplicates(dupIgnore);
    FReserved.OnChange = [this](TObject *) {
        RebuildWordLists();
        NotifySubscribers();
    };
}

void TCustomEdParser::Loaded() {
    TSimpleParser::Loaded();
    RebuildWordLists();
}

void TCustomEdParser::EnsureStates(int N) {
    while (static_cast<int>(FTables.size()) <= N)
        FTables.push_back(std::make_unique<std::array<THandler, 256>>());
}

void TCustomEdParser::AddStateHandler(const std::vector<int> &States, const THandler &Handler,
                                      const std::vector<EdChar> &Chars) {
    int top = 0;
    for (int s : States)
        top = std::max(top, s);
    EnsureStates(top);
    for (EdChar c : Chars)
        for (int s : States)
            (*FTables[static_cast<size_t>(s)])[std::min<EdChar>(c, 255)] = Handler;
}

void TCustomEdParser::SetLineHandlers(int State) {
    AddStateHandler({State}, [this] { return LineBreak(10); }, {13});
    AddStateHandler({State}, [this] { return LineBreak(13); }, {10});
}

void TCustomEdParser::SetDefaultHandlers() {
    std::vector<EdChar> chars;
    for (EdChar c = 33; c <= 255; ++c)
        chars.push_back(c);
    AddStateHandler(
        {0}, [this] { return SymbolToken(); }, chars);
    SetLineHandlers(0);
}

void TCustomEdParser::SetSource(EdStringView Text) {
    if (FText == Text && FPos == 0)
        return;
    FText.assign(Text);
    FPos = FTokenStart = FLineStart = 0;
    FToken = tkNone;
}

int TCustomEdParser::NextToken() {
    int code;
    do {
        FTokenStart = FPos;
        EdChar c = Current();
        if (c == 0) {
            code = tkEndOfText;
            break;
        }
        if (FState < 0 || FState >= static_cast<int>(FTables.size()))
            throw core::ListIndexError(FState);
        const THandler &h = (*FTables[static_cast<size_t>(FState)])[std::min<EdChar>(c, 255)];
        if (h)
            code = h();
        else {
            ++FPos;
            code = tkNone;
        }
    } while (code == tkNone);
    FToken = code;
    return code;
}

EdString TCustomEdParser::GetTokenString() const { return FText.substr(FTokenStart, FPos - FTokenStart); }

std::pair<int, int> TCustomEdParser::GetTokenPos() const {
    return {static_cast<int>(FTokenStart - FLineStart) + 1, LinePos() + 1};
}

int TCustomEdParser::SymbolToken() {
    ++FPos;
    return tkSymbol;
}

void TCustomEdParser::SkipExponent() {
    ++FPos; // E or e
    if (Current() == U'+' || Current() == U'-')
        ++FPos;
    while (Current() >= U'0' && Current() <= U'9')
        ++FPos;
}

int TCustomEdParser::ScanNumber() {
    ++FPos;
    while (Current() >= U'0' && Current() <= U'9')
        ++FPos;
    if (Current() == U'.' && At(FPos + 1) >= U'0' && At(FPos + 1) <= U'9') {
        ++FPos;
        while (Current() >= U'0' && Current() <= U'9')
            ++FPos;
        if (Current() == U'E' || Current() == U'e')
            SkipExponent();
        return tkReal;
    }
    if (Current() == U'E' || Current() == U'e') {
        SkipExponent();
        return tkReal;
    }
    return tkInteger;
}

int TCustomEdParser::ScanBraceComment() {
    while (Current() != 0 && Current() != U'}' && (Current() > 31 || Current() == 9))
        ++FPos;
    if (Current() == U'}') {
        ++FPos;
        FState = 0;
    } else
        FState = 1;
    return tkBraceComment;
}

// A line break: CR LF or LF CR count once, CR CR twice.
int TCustomEdParser::LineBreak(EdChar Other) {
    SetLinePos(LinePos() + 1);
    ++FPos;
    if (Current() == Other)
        ++FPos;
    FLineStart = FPos;
    return tkNone;
}

std::int32_t TCustomEdParser::ParseLine(EdStringView Text, std::int32_t StartState, std::string &Style) {
    if (Text.empty() || Style.empty())
        return StartState;
    FState = StartState;
    FText.assign(Text);
    FPos = FTokenStart = FLineStart = 0;
    FToken = tkNone;
    if (Style.size() != Text.size())
        Style.resize(Text.size(), '\0');
    while (NextToken() != tkEndOfText) {
        std::string colors(FPos - FTokenStart, static_cast<char>(FToken & 0xFF));
        if (OnGetColorData)
            DoGetColorData(FToken, GetTokenString(), colors);
        for (size_t i = FTokenStart, k = 0; i < FPos && i < Style.size(); ++i, ++k)
            Style[i] = colors[k];
    }
    return FState;
}

void TCustomEdParser::DoGetColorData(int Token, const EdString &TokenStr, std::string &ColorData) {
    if (OnGetColorData)
        OnGetColorData(this, Token, TokenStr, ColorData);
    ColorData.resize(TokenStr.size(), static_cast<char>(Token & 0xFF));
}

void TCustomEdParser::SaveState(TTokenData &Item) const {
    Item.Token = FToken;
    Item.State = FState;
    Item.LineNumber = LinePos();
    Item.SourceOffset = static_cast<int>(FPos - FLineStart);
    Item.TokenOffset = static_cast<int>(FTokenStart - FLineStart);
    Item.Extra1 = FExtra1;
    Item.Extra2 = FExtra2;
    Item.ReservedWordId = FReservedWordId;
    Item.LineStart = FLineStart;
}

void TCustomEdParser::RestoreState(const TTokenData &Item) {
    FExtra1 = Item.Extra1;
    FExtra2 = Item.Extra2;
    SetLinePos(Item.LineNumber);
    FLineStart = Item.LineStart;
    StateRestored();
    FPos = FLineStart + static_cast<size_t>(Item.SourceOffset);
    FTokenStart = FLineStart + static_cast<size_t>(Item.TokenOffset);
    FToken = Item.Token;
    FState = Item.State;
    FReservedWordId = Item.ReservedWordId;
}

int TCustomEdParser::PushState() {
    FSaved.emplace_back();
    SaveState(FSaved.back());
    return static_cast<int>(FSaved.size()) - 1;
}

int TCustomEdParser::PopState() {
    for (;;) {
        if (FSaved.empty())
            ParserError("Token list is empty");
        TTokenData item = FSaved.back();
        FSaved.pop_back();
        RestoreState(item);
        if (!item.PopOn)
            break;
    }
    return FToken;
}

EdString TCustomEdParser::PeekTokenString() {
    PushState();
    NextToken();
    EdString s = GetTokenString();
    PopState();
    return s;
}

void TCustomEdParser::ParserError(const AnsiString &Message) const {
    // The text is never used as a format.
    throw Exception(Message + " at Line:" + std::to_string(LinePos() + 1) +
                    ", Char:" + std::to_string(FTokenStart - FLineStart + 1) + ". " + GetErrorDetail());
}

void TCustomEdParser::RebuildWordLists() {
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading))
        return;
    FWords.Clear();
    for (int i = FReserved.Count() - 1; i >= 0; --i) {
        AnsiString w = FReserved.Strings(i);
        size_t a = w.find_first_not_of(" \t"), b = w.find_last_not_of(" \t");
        if (a == AnsiString::npos)
            continue;
        FWords.Add(w.substr(a, b - a + 1));
    }
    for (auto &b : FBuckets)
        b.clear();
    for (int i = FWords.Count() - 1; i >= 0; --i) {
        EdString w = Utf8ToEd(FWords.Strings(i));
        FBuckets[static_cast<size_t>(WordHash(w))].emplace_back(w, i);
    }
}

int TCustomEdParser::WordHash(EdStringView Word) {
    std::uint32_t h = static_cast<std::uint32_t>(Word.size()) - 1;
    for (EdChar c : Word) {
        if (c >= U'a' && c <= U'z')
            c -= 32;
        h = (h ^ c) * 2;
    }
    return static_cast<int>((h >> 1) & 255);
}
