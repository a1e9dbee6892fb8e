#include "image/core/words/dialog_words.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace {

// The process-wide table, filled on first use (before any dialog can ask for a word).
std::array<AnsiString, MsgLanguageCount * DialogWordCount> &Table() {
    static std::array<AnsiString, MsgLanguageCount * DialogWordCount> table;
    return table;
}

std::once_flag Filled;

void EnsureFilled() { std::call_once(Filled, FillDialogWords); }

bool InRange(int Language, int Word) {
    return Language >= 0 && Language < MsgLanguageCount && Word >= 0 && Word < DialogWordCount;
}

} // namespace

void SetDialogWord(TMsgLanguage Language, int Word, const AnsiString &Text) {
    EnsureFilled();
    if (InRange(Language, Word))
        Table()[size_t(Language) * DialogWordCount + size_t(Word)] = Text;
}

AnsiString GetDialogWord(int Word, TMsgLanguage Language) {
    EnsureFilled();
    if (!InRange(Language, Word))
        return AnsiString();
    auto &t = Table();
    if (Language == msSystem)
        return t[size_t(LanguageOfPrimaryId(UserPrimaryLanguageId())) * DialogWordCount + size_t(Word)];
    const AnsiString &w = t[size_t(Language) * DialogWordCount + size_t(Word)];
    return w.empty() ? t[size_t(msEnglish) * DialogWordCount + size_t(Word)] : w;
}

void FillDialogWords() {
    using namespace pxwords;
    const char *const *rows[] = {EnglishWords, ItalianWords, GermanWords, SpanishWords, FrenchWords, PortugueseWords,
                                 GreekWords,   RussianWords, DutchWords,  SwedishWords, PolishWords};
    auto &t = Table();
    for (int l = 0; l < 11; ++l)
        for (int w = 0; w < DialogWordCount; ++w)
            t[size_t(l + 1) * DialogWordCount + size_t(w)] = rows[l][w];
}

int UserPrimaryLanguageId() {
    const char *value = nullptr;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(name);
        if (value != nullptr && *value != 0)
            break;
    }
    if (value == nullptr || *value == 0)
        return 9;
    const std::string_view v(value);
    const std::string_view code = v.substr(0, v.find_first_of("_.@"));
    static constexpr std::pair<std::string_view, int> Ids[] = {
        {"ar", 1},  {"bg", 2},  {"ca", 3},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},  {"el", 8},
        {"en", 9},  {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"hu", 14}, {"is", 15}, {"it", 16},
        {"ja", 17}, {"ko", 18}, {"nl", 19}, {"nb", 20}, {"no", 20}, {"pl", 21}, {"pt", 22}, {"ro", 24},
        {"ru", 25}, {"hr", 26}, {"sk", 27}, {"sq", 28}, {"sv", 29}, {"th", 30}, {"tr", 31}};
    for (const auto &[c, id] : Ids)
        if (code == c)
            return id;
    return code == "C" || code == "POSIX" ? 9 : 0;
}

TMsgLanguage LanguageOfPrimaryId(int PrimaryLanguageId) {
    switch (PrimaryLanguageId) {
    case 7:
        return msGerman;
    case 8:
        return msGreek;
    case 10:
        return msSpanish;
    case 12:
        return msFrench;
    case 16:
        return msItalian;
    case 19:
        return msDutch;
    case 21:
        return msPolish;
    case 22:
        return msPortuguese;
    case 25:
        return msRussian;
    case 29:
        return msSwedish;
    default:
        return msEnglish;
    }
}
