#include "editor/foundation/text_search.h"

#include "platform/core/string_list.h"

#include <algorithm>
#include <cwchar>
#include <random>

static_assert(sizeof(wchar_t) == sizeof(EdChar), "code points are searched with the wide-character routines");

namespace {
const wchar_t *W(const EdChar *p) { return reinterpret_cast<const wchar_t *>(p); }

bool WholeWordAt(EdStringView s, int p, int n, const TCharSet &delims, int &wordStart, int &wordEnd) {
    int len = static_cast<int>(s.size());
    wordStart = p;
    while (wordStart > 1 && !delims.Contains(s[static_cast<size_t>(wordStart) - 2]))
        --wordStart;
    wordEnd = p;
    while (wordEnd < len && !delims.Contains(s[static_cast<size_t>(wordEnd)]))
        ++wordEnd;
    return p == wordStart && wordEnd - wordStart + 1 == n;
}

bool TrailingBlank(EdChar c) { return c <= 32; }
} // namespace

int PosFrom(EdStringView Sub, EdStringView S, int Offset) {
    if (Sub.empty() || S.empty() || S.size() < Sub.size())
        return 0;
    size_t start = Offset < 1 ? 0 : static_cast<size_t>(Offset) - 1;
    const size_t n = Sub.size();
    if (start + n > S.size())
        return 0;
    const EdChar *base = S.data();
    const EdChar *p = base + start;
    const EdChar *last = base + (S.size() - n); // last possible start
    const wchar_t first = static_cast<wchar_t>(Sub[0]);
    while (p <= last) {
        p = reinterpret_cast<const EdChar *>(std::wmemchr(W(p), first, static_cast<size_t>(last - p) + 1));
        if (!p)
            return 0;
        if (n == 1 || std::wmemcmp(W(p + 1), W(Sub.data() + 1), n - 1) == 0)
            return static_cast<int>(p - base) + 1;
        ++p;
    }
    return 0;
}

int LastPosFrom(EdStringView Sub, EdStringView S, int Offset) {
    if (Sub.empty() || S.empty() || S.size() < Sub.size() || Offset < 1)
        return 0;
    size_t start = std::min(static_cast<size_t>(Offset) - 1, S.size() - Sub.size());
    for (size_t i = start + 1; i-- > 0;)
        if (S.compare(i, Sub.size(), Sub) == 0)
            return static_cast<int>(i) + 1;
    return 0;
}

bool FindInStrings(EdStringView Text, const TSearchLines &Lines, int Options, const TSearchMatcher &Matcher,
                   int &MatchLength, TSearchPos &Pos, const TCharSet &Delimiters) {
    MatchLength = static_cast<int>(Text.size());
    const int count = Lines.Count();
    if (count == 0 || Text.empty())
        return false;
    const bool fold = !(Options & sfMatchCase) && !Matcher;
    EdString text(Text);
    if (fold)
        text = EdUpperCase(Text);
    const bool whole = (Options & sfWholeWords) != 0;
    EdString scratch, folded;
    auto lineAt = [&](int i) -> EdStringView {
        EdStringView s = Lines.Line(i, scratch);
        if (!fold)
            return s;
        folded.assign(s);
        for (auto &c : folded)
            c = EdUpCase(c);
        return folded;
    };
    bool found = false;
    if (!(Options & sfBackward)) {
        while (Pos.Line < count) {
            EdStringView s = lineAt(Pos.Line);
            int len = static_cast<int>(s.size());
            if (len >= Pos.Char || (len == 0 && Pos.Char == 1 && Matcher)) {
                for (;;) {
                    if (Matcher)
                        found = Matcher(s, Pos, 1, MatchLength);
                    else
                        Pos.Char = PosFrom(text, s, Pos.Char);
                    int ws, we;
                    if (len > 0 && whole && Pos.Char != 0 &&
                        !WholeWordAt(s, Pos.Char, MatchLength, Delimiters, ws, we)) {
                        found = false;
                        Pos.Char = (Pos.Char == we) ? we + 1 : we;
                        if (Pos.Char > len) {
                            Pos.Char = 0;
                            break;
                        }
                        continue;
                    }
                    break;
                }
                found = found || Pos.Char != 0;
                if (found)
                    break;
            }
            ++Pos.Line;
            Pos.Char = 1;
        }
    } else {
        while (Pos.Line >= 0) {
            EdStringView s = lineAt(Pos.Line);
            while (!s.empty() && TrailingBlank(s.back()))
                s.remove_suffix(1);
            int len = static_cast<int>(s.size());
            if (Pos.Char > 0 || (len == 0 && Pos.Char == 0 && Matcher)) {
                Pos.Char = std::min(Pos.Char, len);
                for (;;) {
                    if (Matcher)
                        found = Matcher(s, Pos, 0, MatchLength);
                    else
                        Pos.Char = LastPosFrom(text, s, Pos.Char);
                    int ws, we;
                    if (len > 0 && whole && Pos.Char != 0 &&
                        !WholeWordAt(s, Pos.Char, MatchLength, Delimiters, ws, we)) {
                        found = false;
                        Pos.Char = ws - 1;
                        if (Pos.Char <= 0) {
                            Pos.Char = 0;
                            break;
                        }
                        continue;
                    }
                    break;
                }
                found = found || Pos.Char != 0;
                if (found)
                    break;
            }
            --Pos.Line;
            if (Pos.Line >= 0)
                Pos.Char = static_cast<int>(Lines.Line(Pos.Line, scratch).size());
        }
    }
    return found;
}

bool FindFirstInStrings(EdStringView Text, const TSearchLines &Lines, bool MatchCase, const TSearchMatcher &Matcher,
                        int &MatchLength, TSearchPos &Pos) {
    Pos = {1, 0};
    return FindInStrings(Text, Lines, MatchCase ? sfMatchCase : 0, Matcher, MatchLength, Pos, TCharSet{});
}

void ReplaceAll(EdString &S, EdStringView Find, EdStringView Replacement) {
    if (Find.empty())
        return;
    int p = 1;
    while (p <= static_cast<int>(S.size())) {
        p = PosFrom(Find, S, p);
        if (p == 0)
            break;
        S.replace(static_cast<size_t>(p) - 1, Find.size(), Replacement);
        p += static_cast<int>(Replacement.size());
    }
}

void ReplaceAt(EdString &S, int Position, EdStringView Find, EdStringView Replacement) {
    if (Position < 1 || Position > static_cast<int>(S.size()) + 1)
        return;
    S.replace(static_cast<size_t>(Position) - 1, Find.size(), Replacement);
}

int FirstNonBlank(EdStringView S) {
    for (size_t i = 0; i < S.size(); ++i)
        if (S[i] != U' ')
            return static_cast<int>(i) + 1;
    return static_cast<int>(S.size()) + 1;
}

EdString DoubleChar(EdStringView S, EdChar C, int N) {
    if (N <= 0)
        return EdString(S);
    EdString r;
    for (EdChar x : S) {
        if (x == C)
            r.append(static_cast<size_t>(N) + 1, C);
        else
            r += x;
    }
    return r;
}

EdString Spaces(int N) { return EdString(static_cast<size_t>(std::max(N, 0)), U' '); }

void PadRight(EdString &S, int N) {
    if (static_cast<int>(S.size()) < N)
        S.append(static_cast<size_t>(N) - S.size(), U' ');
}

EdString RemoveChars(const TCharSet &Set, EdStringView S) {
    EdString r;
    for (EdChar c : S)
        if (!Set.Contains(c))
            r += c;
    return r;
}

void AddCharsToSet(EdStringView S, TCharSet &Set) {
    for (EdChar c : S)
        Set.Include(c);
}

TCharSet MakeCharSet(const TCharSet &Base, EdStringView S, bool CaseSensitive) {
    TCharSet r = Base;
    AddCharsToSet(S, r);
    if (!CaseSensitive) {
        AddCharsToSet(EdUpperCase(S), r);
        AddCharsToSet(EdLowerCase(S), r);
    }
    return r;
}

int MaxOfArray(const std::vector<int> &Values) { return *std::max_element(Values.begin(), Values.end()); }

bool IsUrlText(EdStringView Word) {
    static const char *const prefixes[] = {"WWW.", "HTTP://", "GOPHER://", "FTP://"};
    for (const char *p : prefixes) {
        size_t n = std::char_traits<char>::length(p);
        if (Word.size() < n)
            continue;
        bool ok = true;
        for (size_t i = 0; i < n && ok; ++i)
            ok = EdUpCase(Word[i]) == static_cast<EdChar>(p[i]);
        if (ok)
            return true;
    }
    return false;
}

bool IsEmailText(EdStringView Word) {
    if (Word.empty())
        return false;
    static const EdStringView mailto = U"MAILTO:";
    if (Word.size() >= mailto.size()) {
        bool ok = true;
        for (size_t i = 0; i < mailto.size() && ok; ++i)
            ok = EdUpCase(Word[i]) == mailto[i];
        if (ok)
            return true;
    }
    size_t a = Word.find(U'@'), b = Word.rfind(U'@'), d = Word.rfind(U'.');
    if (a == EdStringView::npos || a != b || d == EdStringView::npos || d < a || a + 1 >= Word.size())
        return false;
    EdChar c = Word[a + 1];
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_';
}

AnsiString BackupFileName(const AnsiString &Name) {
    size_t slash = Name.rfind('/');
    size_t dot = Name.rfind('.');
    if (dot == AnsiString::npos || (slash != AnsiString::npos && dot < slash))
        return Name + ".~";
    AnsiString ext = Name.substr(dot); // ".pas"
    AnsiString backup = ("." + AnsiString("~") + ext.substr(1)).substr(0, 4);
    return Name.substr(0, dot) + backup;
}

AnsiString AddTrailingBackslash(const AnsiString &Path) {
    if (Path.empty() || Path.back() == '/')
        return Path;
    return Path + "/";
}

AnsiString RemoveTrailingBackslash(const AnsiString &Path) {
    if (!Path.empty() && Path.back() == '/')
        return Path.substr(0, Path.size() - 1);
    return Path;
}

AnsiString NewGuidString() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    unsigned char b[16];
    for (int i = 0; i < 16; i += 8) {
        auto v = rng();
        for (int k = 0; k < 8; ++k)
            b[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static const char hex[] = "0123456789ABCDEF";
    AnsiString s = "{";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            s += '-';
        s += hex[b[i] >> 4];
        s += hex[b[i] & 15];
    }
    return s + "}";
}

void SetStrings(TStrings *Lines, const std::vector<AnsiString> &Strings) {
    Lines->BeginUpdate();
    try {
        Lines->Clear();
        for (const auto &s : Strings)
            Lines->Add(s);
    } catch (...) {
        Lines->EndUpdate();
        throw;
    }
    Lines->EndUpdate();
}

std::unique_ptr<TStringList> CreateSortedStringList() {
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    return list;
}

void ClearStringsAndObjects(TStrings *Lines) {
    try {
        for (int i = Lines->Count() - 1; i >= 0; --i) {
            TObject *o = Lines->Objects(i);
            Lines->SetObjects(i, nullptr);
            delete o;
        }
    } catch (...) {
        Lines->Clear();
        throw;
    }
    Lines->Clear();
}
