// The dialog word table: the captions, labels and hints of the image dialogs, 131 numbered words in
// eleven languages plus a row an application may fill. A dialog asks for word N in its language;
// an explicit language with an empty word shows the English one, msSystem takes the row of the
// user's language as it stands.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>

enum TMsgLanguage : uint8_t {
    msSystem,
    msEnglish,
    msItalian,
    msGerman,
    msSpanish,
    msFrench,
    msPortuguese,
    msGreek,
    msRussian,
    msDutch,
    msSwedish,
    msPolish,
    msUser
};

constexpr int DialogWordCount = 131;
constexpr int MsgLanguageCount = 13;

// Stores Text as word Word of Language; outside 0..12 / 0..130 nothing is stored.
void SetDialogWord(TMsgLanguage Language, int Word, const AnsiString &Text);
// Word 0..130 in Language (empty outside the table).
AnsiString GetDialogWord(int Word, TMsgLanguage Language);
// Stores the built-in words of the eleven languages (done once at start-up; again restores them).
void FillDialogWords();
// The primary language identifier of the user's locale (LC_ALL, LC_MESSAGES, LANG): 7 German, 8 Greek,
// 9 English, 10 Spanish, 11 Finnish, 12 French, 16 Italian, 19 Dutch, 21 Polish, 22 Portuguese,
// 25 Russian, 29 Swedish ...; 9 when the system names none.
int UserPrimaryLanguageId();
// The row msSystem reads for a primary language identifier.
TMsgLanguage LanguageOfPrimaryId(int PrimaryLanguageId);

namespace pxwords {
extern const char *const EnglishWords[131],
    *const ItalianWords[131], *const GermanWords[131], *const SpanishWords[131],
                                                           *const FrenchWords[131],
                                                               *const PortugueseWords[131],
                                                                   *const GreekWords[131],
                                                                       *const RussianWords[131],
                                                                           *const DutchWords[131],
                                                                               *const SwedishWords[131],
                                                                                   *const PolishWords[131];
}
