// TRegexEngine: settings, searching entry points, substitution, replace-all and error reporting.
// The compiler is in regex_compiler.cpp, the matcher in regex_matcher.cpp.
#include "support/regex_engine.h"
#include "support/regex_program.h"

char RegexLatin1InvertCase(char c) {
    const uint8_t u = static_cast<uint8_t>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return static_cast<char>(u + 32);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
        return static_cast<char>(u - 32);
    return c;
}

namespace {

// Modifiers a new engine starts with, in index order i, r, s, g, m.
constexpr bool kDefaultModifiers[5] = {false, true, true, true, false};

} // namespace

TRegexEngine::TRegexEngine()
    : FSpaceChars(" \t\n\r\f"), FWordChars("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_"),
      FLineSeparators("\r\n") {
    for (int k = 0; k < 5; ++k)
        SetModifier(k + 1, kDefaultModifiers[k]);
}

TRegexEngine::~TRegexEngine() = default;

void TRegexEngine::SetExpression(const AnsiString &value) {
    if (value == FExpression && FCompiled)
        return;
    FCompiled = false;
    FExpression = value;
    FProgram.clear();
}

bool TRegexEngine::Modifier(int index) const {
    if (index < 1 || index > 6)
        const_cast<TRegexEngine *>(this)->Fail(reeModifierIndexOutOfRange);
    return (FModifiers & (1 << (index - 1))) != 0;
}

void TRegexEngine::SetModifier(int index, bool on) {
    if (index < 1 || index > 6)
        Fail(reeModifierIndexOutOfRange);
    const int bit = 1 << (index - 1);
    FModifiers = on ? (FModifiers | bit) : (FModifiers & ~bit);
}

AnsiString TRegexEngine::LinePairedSeparator() const {
    if (!FPairedAssigned)
        return AnsiString();
    return AnsiString{FPairedHead, FPairedTail};
}

void TRegexEngine::SetLinePairedSeparator(const AnsiString &value) {
    if (value.size() == 2) {
        if (value[0] == value[1])
            Fail(reeBadLinePairedSeparator);
        if (FPairedAssigned && FPairedHead == value[0] && FPairedTail == value[1])
            return;
        FPairedHead = value[0];
        FPairedTail = value[1];
        FPairedAssigned = true;
        FProgram.clear();
    } else if (value.empty()) {
        if (FPairedAssigned) {
            FPairedAssigned = false;
            FProgram.clear();
        }
    } else {
        Fail(reeBadLinePairedSeparator);
    }
}

void TRegexEngine::SetInputString(const AnsiString &value) {
    for (auto &s : FSlots)
        s = Slot{};
    FInput = value;
    FInputSet = true;
    FSeparatorScan[0] = FSeparatorScan[1] = SeparatorScan{};
    FMustAppearAt = nullptr;
    FInputStart = reinterpret_cast<const uint8_t *>(FInput.data());
    FInputEnd = FInputStart + FInput.size();
}

bool TRegexEngine::Exec(const AnsiString &input) {
    SetInputString(input);
    return ExecPos(1);
}

bool TRegexEngine::ExecNext() {
    const Slot &whole = FSlots[0];
    if (!whole.start || !whole.end)
        Fail(reeExecNextWithoutExec);
    int offset = MatchPos(0) + MatchLen(0);
    if (MatchLen(0) == 0)
        ++offset;
    return ExecPos(offset);
}

int TRegexEngine::MatchPos(int n) const {
    if (n < 0 || n >= SubExpMax || !FInputSet || !FSlots[n].start || !FSlots[n].end)
        return -1;
    return static_cast<int>(FSlots[n].start - reinterpret_cast<const uint8_t *>(FInput.data())) + 1;
}

int TRegexEngine::MatchLen(int n) const {
    if (n < 0 || n >= SubExpMax || !FInputSet || !FSlots[n].start || !FSlots[n].end)
        return -1;
    return static_cast<int>(FSlots[n].end - FSlots[n].start);
}

AnsiString TRegexEngine::Match(int n) const {
    const int pos = MatchPos(n), len = MatchLen(n);
    // Positions count from 1; anything less means no match.
    if (pos < 1 || len < 0)
        return AnsiString();
    return FInput.substr(pos - 1, len);
}

int TRegexEngine::CompilerErrorPos() const { return FCompiling ? FParsePos : 0; }

// Expands "$&", "$n" and "${n}" to the text of a slot (nothing when n > 14 or the slot is unset);
// "\" makes the next character literal. A "$" that starts no reference stays as it is.
AnsiString TRegexEngine::Substitute(const AnsiString &templ) {
    CheckProgram();
    if (!FInputSet)
        Fail(reeNoInputStringSpecified);
    AnsiString result;
    const size_t n = templ.size();
    size_t i = 0;
    auto isDigit = [&](size_t k) { return k < n && templ[k] >= '0' && templ[k] <= '9'; };
    while (i < n) {
        const char c = templ[i];
        if (c == '\\') {
            if (i + 1 < n) {
                result += templ[i + 1];
                i += 2;
            } else {
                result += '\\';
                ++i;
            }
            continue;
        }
        if (c != '$') {
            result += c;
            ++i;
            continue;
        }
        size_t j = i + 1;
        int slot = -1;
        if (j < n && templ[j] == '&') {
            slot = 0;
            ++j;
        } else {
            const bool brace = j < n && templ[j] == '{';
            size_t k = j + (brace ? 1 : 0);
            long long number = 0;
            const size_t digitsFrom = k;
            while (isDigit(k)) {
                if (number <= SubExpMax)
                    number = number * 10 + (templ[k] - '0');
                ++k;
            }
            if (k > digitsFrom && (!brace || (k < n && templ[k] == '}'))) {
                slot = number > SubExpMax ? SubExpMax : static_cast<int>(number);
                j = k + (brace ? 1 : 0);
            }
        }
        if (slot < 0) {
            result += '$';
            ++i;
            continue;
        }
        if (slot < SubExpMax)
            result += Match(slot);
        i = j;
    }
    return result;
}

AnsiString TRegexEngine::ReplaceAll(const AnsiString &input, const AnsiString &replacement, bool useSubstitution) {
    AnsiString result;
    size_t from = 0;
    if (Exec(input)) {
        do {
            const size_t pos = static_cast<size_t>(MatchPos(0) - 1);
            result.append(FInput, from, pos - from);
            result += useSubstitution ? Substitute(replacement) : replacement;
            from = pos + static_cast<size_t>(MatchLen(0));
        } while (ExecNext());
    }
    result.append(input, from, AnsiString::npos);
    return result;
}

void TRegexEngine::RaiseError(int code) {
    FLastError = code;
    AnsiString message = ErrorText(code);
    if (code < reeRegRepeatCalledInappropriately)
        message += " (pos " + std::to_string(CompilerErrorPos()) + ")";
    throw ERegexEngine(std::move(message), code, CompilerErrorPos());
}

AnsiString TRegexEngine::ErrorText(int code) const {
    switch (code) {
    case 0:
        return "No errors";
    case reeCompNullArgument:
        return "TRegexEngine(comp): Null Argument";
    case reeCompRegexpTooBig:
        return "TRegexEngine(comp): Regexp Too Big";
    case reeCompParseRegTooManyBrackets:
        return "TRegexEngine(comp): ParseReg Too Many ()";
    case reeCompParseRegUnmatchedBrackets:
        return "TRegexEngine(comp): ParseReg Unmatched ()";
    case reeCompParseRegUnmatchedBrackets2:
        return "TRegexEngine(comp): ParseReg Unmatched ()";
    case reeCompParseRegJunkOnEnd:
        return "TRegexEngine(comp): ParseReg Junk On End";
    case reePlusStarOperandCouldBeEmpty:
        return "TRegexEngine(comp): *+ Operand Could Be Empty";
    case reeNestedSQP:
        return "TRegexEngine(comp): Nested *?+";
    case reeBadHexDigit:
        return "TRegexEngine(comp): Bad Hex Digit";
    case reeInvalidRange:
        return "TRegexEngine(comp): Invalid [] Range";
    case reeParseAtomTrailingBackSlash:
        return "TRegexEngine(comp): Parse Atom Trailing \\";
    case reeNoHexCodeAfterBSlashX:
        return "TRegexEngine(comp): No Hex Code After \\x";
    case reeHexCodeAfterBSlashXTooBig:
        return "TRegexEngine(comp): Hex Code After \\x Is Too Big";
    case reeUnmatchedSqBrackets:
        return "TRegexEngine(comp): Unmatched []";
    case reeInternalUrp:
        return "TRegexEngine(comp): Internal Urp";
    case reeQPSBFollowsNothing:
        return "TRegexEngine(comp): ?+*{ Follows Nothing";
    case reeTrailingBackSlash:
        return "TRegexEngine(comp): Trailing \\";
    case reeRarseAtomInternalDisaster:
        return "TRegexEngine(comp): RarseAtom Internal Disaster";
    case reeBracesArgTooBig:
        return "TRegexEngine(comp): BRACES Argument Too Big";
    case reeBracesMinParamGreaterMax:
        return "TRegexEngine(comp): BRACE Min Param Greater then Max";
    case reeUnclosedComment:
        return "TRegexEngine(comp): Unclosed (?#Comment)";
    case reeComplexBracesNotImplemented:
        return "TRegexEngine(comp): If you want take part in beta-testing BRACES '{min,max}' and non-greedy ops "
               "'*?', '+?', '?"
               "?' for complex cases - remove '.' from {.$DEFINE ComplexBraces}";
    case reeUnrecognizedModifier:
        return "TRegexEngine(comp): Urecognized Modifier";
    case reeBadLinePairedSeparator:
        return "TRegexEngine(comp): LinePairedSeparator must countain two different chars or no chars at all";
    case reeRegRepeatCalledInappropriately:
        return "TRegexEngine(exec): RegRepeat Called Inappropriately";
    case reeMatchPrimMemoryCorruption:
        return "TRegexEngine(exec): MatchPrim Memory Corruption";
    case reeMatchPrimCorruptedPointers:
        return "TRegexEngine(exec): MatchPrim Corrupted Pointers";
    case reeNoExpression:
        return "TRegexEngine(exec): Not Assigned Expression Property";
    case reeCorruptedProgram:
        return "TRegexEngine(exec): Corrupted Program";
    case reeNoInputStringSpecified:
        return "TRegexEngine(exec): No Inpit String Specified";
    case reeOffsetMustBeGreaterThen0:
        return "TRegexEngine(exec): Offset Must Be Greater Then 0";
    case reeExecNextWithoutExec:
        return "TRegexEngine(exec): ExecNext Without Exec[Pos]";
    case reeGetInputStringWithoutInputString:
        return "TRegexEngine(exec): GetInputString Without InputString";
    case reeDumpCorruptedOpcode:
        return "TRegexEngine(dump): Corrupted Opcode";
    case reeLoopStackExceeded:
        return "TRegexEngine(exec): Loop Stack Exceeded";
    case reeLoopWithoutEntry:
        return "TRegexEngine(exec): Loop Without LoopEntry !";
    case reeRecursionTooDeep:
        return "TRegexEngine(exec): Recursion Too Deep";
    case reeTooComplex:
        return "TRegexEngine(exec): Search Too Complex";
    default:
        return "Unknown error";
    }
}

AnsiString RegexReplaceAll(const AnsiString &pattern, const AnsiString &input, const AnsiString &replacement,
                           bool useSubstitution) {
    TRegexEngine engine;
    engine.SetExpression(pattern);
    return engine.ReplaceAll(input, replacement, useSubstitution);
}
