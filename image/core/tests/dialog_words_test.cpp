// The dialog word table: every language filled by its rules, the English fallback of explicit
// languages, the system language's row taken as it stands, and the application's own row.
#include "image/core/words/dialog_words.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets LANG (and clears the variables that win over it) for a test.
class TLocaleScope {
  public:
    explicit TLocaleScope(const char *Lang) {
        for (const char *n : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char *v = std::getenv(n);
            FSaved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(n);
        }
        if (Lang != nullptr)
            ::setenv("LANG", Lang, 1);
    }
    ~TLocaleScope() {
        for (const auto &[n, v] : FSaved)
            v ? ::setenv(n.c_str(), v->c_str(), 1) : ::unsetenv(n.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

constexpr TMsgLanguage Languages[] = {msEnglish, msItalian, msGerman, msSpanish, msFrench, msPortuguese,
                                      msGreek,   msRussian, msDutch,  msSwedish, msPolish};

} // namespace

TEST(DialogWords, EveryLanguageIsFilledAndTranslated) {
    for (TMsgLanguage l : Languages) {
        int translated = 0;
        for (int w = 0; w < DialogWordCount; ++w) {
            EXPECT_FALSE(GetDialogWord(w, l).empty()) << int(l) << ":" << w;
            translated += GetDialogWord(w, l) != GetDialogWord(w, msEnglish);
        }
        if (l != msEnglish) {
            EXPECT_GT(translated, 80) << "language " << int(l) << " is mostly English";
        }
    }
    EXPECT_EQ(GetDialogWord(0, msEnglish), "Preview");
    EXPECT_EQ(GetDialogWord(11, msEnglish), "Value");
    EXPECT_EQ(GetDialogWord(103, msEnglish), "Value");
    EXPECT_EQ(GetDialogWord(128, msEnglish), "Automatically updates your preview with the changes you have selected");
    EXPECT_EQ(GetDialogWord(130, msEnglish), "Print Selected");
    EXPECT_EQ(GetDialogWord(131, msEnglish), "") << "outside the table";
}

TEST(DialogWords, TellingRows) {
    struct Row {
        TMsgLanguage L;
        int W;
        const char *Text;
    } rows[] = {{msItalian, 0, "Anteprima"},
                {msGerman, 0, "Vorschau"},
                {msFrench, 0, "Prévisualisation"},
                {msGreek, 0, "Προεπισκόπηση"},
                {msRussian, 0, "Просмотр"},
                {msPolish, 0, "Podgląd"},
                {msItalian, 4, "Annulla"},
                {msGreek, 4, "Άκυρο"},
                {msGerman, 5, "Vorschau einfrieren"},
                {msRussian, 5, "Блокировать"},
                {msItalian, 123, "Qualità"},
                {msGerman, 123, "Rate"},
                {msRussian, 123, "Степень"},
                {msSwedish, 123, "Proportion"},
                {msGerman, 127, "Ram"},
                {msRussian, 127, "Mem"},
                {msItalian, 124, "Tutti"},
                {msGerman, 124, "Alle Bilddateien"},
                {msGerman, 125, "Video für Windows"},
                {msGerman, 126, "Datei"},
                {msItalian, 128, "Aggiorna automaticamente l'anteprima"}};
    for (const Row &r : rows)
        EXPECT_EQ(GetDialogWord(r.W, r.L), r.Text) << int(r.L) << ":" << r.W;
}

TEST(DialogWords, WordsLeftInEnglishFollowTheRules) {
    auto english = [](int w, TMsgLanguage l) { return GetDialogWord(w, l) == GetDialogWord(w, msEnglish); };
    for (TMsgLanguage l : Languages) {
        if (l == msEnglish)
            continue;
        EXPECT_EQ(english(124, l), l != msItalian && l != msGerman && l != msRussian) << int(l);
        EXPECT_EQ(english(125, l), l != msGerman && l != msRussian) << int(l);
        EXPECT_EQ(english(126, l), l != msGerman && l != msRussian) << int(l);
        EXPECT_EQ(english(127, l), l != msGerman) << int(l);
        EXPECT_EQ(english(90, l), l != msSwedish && l != msPolish) << int(l);
        const bool printEnglish = l == msGreek || l == msRussian || l == msSwedish || l == msPolish;
        EXPECT_EQ(english(129, l), printEnglish) << int(l);
        EXPECT_EQ(english(130, l), printEnglish) << int(l);
        if (l != msItalian) {
            EXPECT_EQ(GetDialogWord(128, l), GetDialogWord(5, l)) << int(l);
        }
    }
    for (int w : {87, 88, 89, 120, 121, 122})
        EXPECT_TRUE(english(w, msGreek)) << w;
    EXPECT_TRUE(english(87, msPortuguese));
    EXPECT_TRUE(english(99, msRussian));
    EXPECT_TRUE(english(100, msRussian));
    for (TMsgLanguage l : {msGerman, msSpanish, msFrench, msPortuguese, msGreek, msDutch})
        EXPECT_TRUE(english(123, l)) << int(l);
    // Dutch and English are plain ASCII.
    for (TMsgLanguage l : {msEnglish, msDutch})
        for (int w = 0; w < DialogWordCount; ++w)
            for (unsigned char c : GetDialogWord(w, l))
                EXPECT_LT(c, 128) << int(l) << ":" << w;
}

TEST(DialogWords, EmptyWordsFallBackOnlyForExplicitLanguages) {
    EXPECT_EQ(GetDialogWord(123, msPolish), "Rate") << "the Polish slot is empty";
    {
        TLocaleScope polish("pl_PL.UTF-8");
        EXPECT_EQ(UserPrimaryLanguageId(), 21);
        EXPECT_EQ(GetDialogWord(123, msSystem), "") << "no fallback on the system path";
        EXPECT_EQ(GetDialogWord(0, msSystem), "Podgląd");
    }
    struct Locale {
        const char *Lang;
        const char *Word0;
    } locales[] = {
        {"de_DE.UTF-8", "Vorschau"}, {"fi_FI.UTF-8", "Preview"},      {"ja_JP.UTF-8", "Preview"},      {"C", "Preview"},
        {nullptr, "Preview"},        {"sv_SE", "Förhandsgranskning"}, {"el_GR.UTF-8", "Προεπισκόπηση"}};
    for (const Locale &l : locales) {
        TLocaleScope scope(l.Lang);
        EXPECT_EQ(GetDialogWord(0, msSystem), l.Word0) << (l.Lang ? l.Lang : "(none)");
    }
}

TEST(DialogWords, TheApplicationsRowAndStoredWords) {
    EXPECT_EQ(GetDialogWord(21, msUser), "Load");
    SetDialogWord(msUser, 21, "Fetch");
    EXPECT_EQ(GetDialogWord(21, msUser), "Fetch");
    SetDialogWord(msGerman, 22, "");
    EXPECT_EQ(GetDialogWord(22, msGerman), "Save") << "an emptied word shows the English one";
    SetDialogWord(msUser, 500, "ignored");
    FillDialogWords(); // restores the built-in words
    EXPECT_EQ(GetDialogWord(22, msGerman), "Speichern");
    SetDialogWord(msUser, 21, "");
}
