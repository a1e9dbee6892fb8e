#include "controls/sx_incremental_search.h"

#include "platform/core/string_list.h"
#include "platform/ui/messages.h"
#include "platform/ui/stdctrls/std_common.h"
#include "platform/ui/timer.h"

#include <cctype>

TSxIncrementalSearch::TSxIncrementalSearch() = default;

int TSxIncrementalSearch::FindItemPrefix(const TStrings *Items, const AnsiString &Text) {
    auto fold = [](const AnsiString &S) {
        std::u32string s = stdctrls::ToCodePoints(S);
        for (char32_t &c : s)
            if (c < 0x80)
                c = char32_t(std::tolower(int(c)));
        return s;
    };
    const std::u32string prefix = fold(Text);
    for (int i = 0; i < Items->Count(); ++i)
        if (fold(Items->Strings(i)).compare(0, prefix.size(), prefix) == 0)
            return i;
    return -1;
}

bool TSxIncrementalSearch::ResetsSearch(unsigned short Key) {
    switch (Key) {
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}
TSxIncrementalSearch::~TSxIncrementalSearch() = default;

void TSxIncrementalSearch::TryMatch(const AnsiString &Text) {
    if (Match && Match(Text))
        FText = Text;
    else if (InvalidKey)
        InvalidKey(); // the typed letter is not kept
}

bool TSxIncrementalSearch::HandleChar(char32_t Key) {
    if (Key == 8) {
        if (FText.empty()) {
            if (InvalidKey)
                InvalidKey();
            TryMatch("");
            return true;
        }
        std::u32string work = stdctrls::ToCodePoints(FText);
        work.pop_back();
        if (!work.empty())
            TryMatch(stdctrls::ToUtf8(work));
        else {
            FText.clear();
            if (SelectFirst)
                SelectFirst();
        }
        return true;
    }
    if (Key < 32)
        return false;
    FKeyInProgress = true;
    TryMatch(FText + stdctrls::ToUtf8(Key));
    if (!FTimer) {
        FTimer = std::make_unique<TTimer>(nullptr);
        FTimer->SetInterval(ResetMs);
        FTimer->SetOnTimer([this](TObject *) { Expired(); });
    }
    // A full interval from this letter on.
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(true);
    FKeyInProgress = false;
    return true;
}

void TSxIncrementalSearch::Expired() {
    if (FKeyInProgress)
        return;
    FTimer->SetEnabled(false);
    FText.clear();
}
