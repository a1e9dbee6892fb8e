// Fuzzes the regular-expression engine: random patterns and modifiers on random input, through
// compile, search, the match reports, substitution and replace-all. Only ERegexEngine may leave
// the engine; every reported match must lie inside the input.
//
// Input layout: byte 0 = modifier bits, byte 1 = pattern length, then the pattern, then the subject.
#include "support/regex_engine.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CheckSlots(const TRegexEngine &re, size_t length) {
    for (int n = 0; n < TRegexEngine::SubExpMax; ++n) {
        const int pos = re.MatchPos(n), len = re.MatchLen(n);
        if ((pos < 0) != (len < 0))
            __builtin_trap();
        if (pos >= 0 && (pos < 1 || static_cast<size_t>(pos - 1 + len) > length))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const int modifiers = data[0] & 63;
    const size_t patternLength = data[1] < size - 2 ? data[1] : size - 2;
    const std::string pattern(reinterpret_cast<const char *>(data + 2), patternLength);
    std::string subject(reinterpret_cast<const char *>(data + 2 + patternLength), size - 2 - patternLength);
    // A nested repeat that cannot match ("(a+)*b" on "aaaa|b") backtracks exponentially in the
    // subject's length up to the engine's step budget (0.4 s in a release build, over 10 s under the
    // fuzzer's instrumentation): 22 characters reach the budget, 16 take 0.03 s. Past that the run
    // crawls at a few inputs a second and stops exploring; 16 characters still reach every construct.
    constexpr size_t MaxSubject = 16;
    if (subject.size() > MaxSubject)
        subject.resize(MaxSubject);
    try {
        TRegexEngine re;
        re.SetModifiers(modifiers);
        re.SetExpression(pattern);
        if (re.Exec(subject)) {
            CheckSlots(re, subject.size());
            (void)re.Substitute(pattern);
            for (int k = 0; k < 16 && re.ExecNext(); ++k)
                CheckSlots(re, subject.size());
        }
        (void)re.ReplaceAll(subject, pattern, true);
    } catch (const ERegexEngine &) {
    }
    return 0;
}
