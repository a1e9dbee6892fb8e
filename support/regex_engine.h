// TRegexEngine: a small backtracking regular-expression engine for 8-bit text.
//
// A pattern is compiled into a compact node program (one byte array, nodes linked by relative
// offsets) and run by a recursive matcher. The engine has its own syntax: capturing groups only
// (at most 14), classes, the escapes \d \D \s \S \w \W \b \B \A \Z, greedy and non-greedy
// quantifiers, back-references \1 to \9 and inline modifier groups. Text is handled as bytes; case
// folding uses a fixed Latin-1 table so results do not depend on the process locale. A NUL byte is an
// ordinary character in both the pattern and the searched text.
//
// Every error raises ERegexEngine; nothing is reported by return codes.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/object.h"
#include "platform/core/strings.h"

#include <cstdint>
#include <vector>

class ERegexEngine : public Exception {
  public:
    ERegexEngine(AnsiString message, int errorCode, int compilerErrorPos)
        : Exception(std::move(message)), ErrorCode(errorCode), CompilerErrorPos(compilerErrorPos) {}

    int ErrorCode;
    int CompilerErrorPos;
};

// Modifier bits of TRegexEngine::Modifiers.
enum TRegexModifier : int {
    rmCaseInsensitive = 1, // i
    rmRussianRanges = 2,   // r: Cyrillic range extension in classes (code page 1251 bytes)
    rmSingleLine = 4,      // s: "." matches line separators too
    rmGreedy = 8,          // g: when off every quantifier is non-greedy
    rmMultiLine = 16,      // m: "^" and "$" also match at line separators
    rmExtended = 32,       // x: blanks and "#" comments in the pattern are ignored
};

// Compile errors (below 1000; their messages carry the position in the pattern).
enum : int {
    reeCompNullArgument = 100,
    reeCompRegexpTooBig = 101,
    reeCompParseRegTooManyBrackets = 102,
    reeCompParseRegUnmatchedBrackets = 103,
    reeCompParseRegUnmatchedBrackets2 = 104,
    reeCompParseRegJunkOnEnd = 105,
    reePlusStarOperandCouldBeEmpty = 106,
    reeNestedSQP = 107,
    reeBadHexDigit = 108,
    reeInvalidRange = 109,
    reeParseAtomTrailingBackSlash = 110,
    reeNoHexCodeAfterBSlashX = 111,
    reeHexCodeAfterBSlashXTooBig = 112,
    reeUnmatchedSqBrackets = 113,
    reeInternalUrp = 114,
    reeQPSBFollowsNothing = 115,
    reeTrailingBackSlash = 116,
    reeRarseAtomInternalDisaster = 119,
    reeBracesArgTooBig = 122,
    reeBracesMinParamGreaterMax = 124,
    reeUnclosedComment = 125,
    reeComplexBracesNotImplemented = 126,
    reeUnrecognizedModifier = 127,
    reeBadLinePairedSeparator = 128,
};

// Errors of a search and of the engine's use, from 1000.
enum : int {
    reeRegRepeatCalledInappropriately = 1000,
    reeMatchPrimMemoryCorruption = 1001,
    reeMatchPrimCorruptedPointers = 1002,
    reeNoExpression = 1003,
    reeCorruptedProgram = 1004,
    reeNoInputStringSpecified = 1005,
    reeOffsetMustBeGreaterThen0 = 1006,
    reeExecNextWithoutExec = 1007,
    reeGetInputStringWithoutInputString = 1008,
    reeDumpCorruptedOpcode = 1011,
    reeModifierIndexOutOfRange = 1013,
    reeLoopStackExceeded = 1014,
    reeLoopWithoutEntry = 1015,
    // A search that would nest deeper than the matcher's recursion limit.
    reeRecursionTooDeep = 1016,
    // A search that exceeded its step budget (catastrophic backtracking).
    reeTooComplex = 1017,
};

// Maps a character to its other case; the engine's default is RegexLatin1InvertCase.
using TRegexInvertCase = char (*)(char);
// Latin-1 letters: A-Z <-> a-z and 0xC0-0xDE <-> 0xE0-0xFE except 0xD7 and 0xF7; others unchanged.
char RegexLatin1InvertCase(char c);

class TRegexEngine : public TObject {
  public:
    TRegexEngine();
    ~TRegexEngine() override;
    AnsiString ClassName() const override { return "TRegexEngine"; }

    const AnsiString &Expression() const { return FExpression; }
    void SetExpression(const AnsiString &value);

    int Modifiers() const { return FModifiers; }
    void SetModifiers(int value) { FModifiers = value; }
    // Index 1 to 6 selects the modifier bits i, r, s, g, m, x; any other index raises
    // reeModifierIndexOutOfRange.
    bool Modifier(int index) const;
    void SetModifier(int index, bool on);

    const AnsiString &SpaceChars() const { return FSpaceChars; }
    void SetSpaceChars(const AnsiString &value) { FSpaceChars = value; }
    const AnsiString &WordChars() const { return FWordChars; }
    void SetWordChars(const AnsiString &value) {
        FWordChars = value;
        FSetsStale = true;
    }
    const AnsiString &LineSeparators() const { return FLineSeparators; }
    void SetLineSeparators(const AnsiString &value) {
        FLineSeparators = value;
        FSetsStale = true;
    }
    // Two different characters (head, tail) or empty to unassign; anything else raises
    // reeBadLinePairedSeparator.
    AnsiString LinePairedSeparator() const;
    void SetLinePairedSeparator(const AnsiString &value);

    TRegexInvertCase InvertCase() const { return FInvertCase; }
    void SetInvertCase(TRegexInvertCase value) { FInvertCase = value ? value : RegexLatin1InvertCase; }

    const AnsiString &InputString() const { return FInput; }
    void SetInputString(const AnsiString &value);

    bool Exec(const AnsiString &input);
    bool ExecPos(int offset);
    bool ExecNext();
    int MatchPos(int n) const;
    int MatchLen(int n) const;
    AnsiString Match(int n) const;
    AnsiString Substitute(const AnsiString &templ);
    AnsiString ReplaceAll(const AnsiString &input, const AnsiString &replacement, bool useSubstitution);

    int LastError() const { return FLastError; }
    int CompilerErrorPos() const;

    virtual void RaiseError(int code);
    virtual AnsiString ErrorText(int code) const;

    void BuildNodeProgram();
    bool CompileProgram(const AnsiString &pattern);
    // The compiled node program (empty when none), for inspection in tests.
    const std::vector<uint8_t> &ProgramCode() const { return FProgram; }

    static constexpr int SubExpMax = 15;
    static constexpr int LoopStackMax = 10;

  private:
    // A group's last completed capture (start, end) and where its current attempt opened.
    struct Slot {
        const uint8_t *start = nullptr;
        const uint8_t *end = nullptr;
        const uint8_t *open = nullptr;
    };

    // Compiler (regex_compiler.cpp)
    int ParseReg(bool paren, int &flags);
    int ParseSequence(int &flags);
    int ParseQuantifiedAtom(int &flags);
    int ParseAtom(int &flags);
    int ParseClass(int &flags);
    uint8_t UnquoteChar();
    [[noreturn]] void Fail(int code);
    int NextNode(int p) const;
    int EmitNode(uint8_t op);
    void EmitByte(uint8_t b);
    void EmitInt(int32_t v);
    void InsertNode(uint8_t op, int operand, int extraBytes);
    void LinkTail(int p, int val);
    void LinkOperandTail(int p, int val);
    int EmitClass(const bool (&set)[256], bool negated);
    bool AtEnd() const { return FParsePos >= FPatternLen; }
    char Peek(int ahead = 0) const;
    bool BraceQuantifierAt(int pos, int &minDigits, int &maxDigits, bool &hasComma, int &endPos) const;
    void FillSetFromChars(bool (&set)[256], const AnsiString &chars, bool caseInsensitive) const;
    void DeriveSearchFacts(int flags);
    bool CollectFirstChars(int node, std::vector<uint8_t> &visited, bool (&into)[256]);
    void FindGroupsWithoutFrames();

    // Matcher (regex_matcher.cpp)
    void CheckProgram();
    bool MatchAt(const uint8_t *pos);
    // Looks for the first match at or after s.
    bool FindFrom(const uint8_t *s);
    // Fills FStartFollowSet, FStartFollowAny and FLeadPairs when they are not known.
    void BuildStartFollow();
    // Adds to FLeadPairs what the alternatives of the branch chain at node can begin with; false
    // when one of them does not begin with a literal of two characters or more.
    bool AddLeadPairs(int node);
    // The first position from s on whose character can begin a match (FFirstChars), or the input end.
    const uint8_t *NextCandidate(const uint8_t *s) const;
    bool MatchPrim(int node);
    int RegRepeat(int node, int max);
    bool RepeatSimple(int scan, int operand, int min, int max, bool greedy);
    // Whether the simple node at operand matches the character c.
    bool OperandAccepts(int operand, uint8_t c) const;
    // The node that decides the first character after a repeat (group marks skipped), when it tests
    // one character; -1 otherwise.
    int LookAheadNode(int next) const;
    // The first node from next on that is not a group mark, a comment or a single alternative's
    // branch; -1 when there is none.
    int SkipMarks(int next) const;
    // LookAheadNode, remembered per node for the program.
    int LookAhead(int next);
    // Whether a greedy repeat of the one-character operand, followed by next, never backs off:
    // nothing its run covers can begin what follows.
    bool RunNeverBacksOff(int next, int operand);
    // The operand of a leading greedy Star or Plus that never backs off, or -1; Ahead gets the node
    // the character after the run must fit (-1: the program ends after the run).
    int LeadingRun(int &Ahead);
    // Counts work against the search's budget; past it the search stops with reeTooComplex.
    void Spend(long long Steps);
    bool IsWordBoundary(const uint8_t *p) const;
    bool LineStartAt(const uint8_t *p) const;
    bool LineEndAt(const uint8_t *p) const;
    bool InLineSeparator(const uint8_t *p) const;

    AnsiString FExpression;
    bool FCompiled = false;
    int FModifiers = 0;
    int FProgramModifiers = 0;
    AnsiString FSpaceChars;
    AnsiString FWordChars;
    AnsiString FLineSeparators;
    char FPairedHead = '\r';
    char FPairedTail = '\n';
    bool FPairedAssigned = true;
    TRegexInvertCase FInvertCase = RegexLatin1InvertCase;

    // Compiled program and its search facts.
    std::vector<uint8_t> FProgram;
    int FStartChar = -1;
    bool FAnchored = false;
    bool FLineAnchored = false; // begins with "^" in multi-line mode: only line starts can match
    int FLead = -1;             // the first node of a single top-level alternative, comments skipped
    // Per repeat operand: 1 when its greedy run never backs off (RunNeverBacksOff), 0 when it may,
    // -1 not yet known.
    std::vector<int8_t> FRunNeverBacksOff;
    std::vector<int> FLookAhead; // per node: LookAheadNode of it, -2 not yet known
    // What may follow the leading literal or one-character node (FStartLen characters): the node
    // after it, the characters that can come next, and whether the rest may take none (then
    // anything may follow, the input end too).
    int FStartNext = -1;
    int FStartLen = 0;
    bool FStartFollowSet[256] = {};
    bool FStartFollowAny = true;
    // Where a match begins with one of several alternatives, each beginning with a literal of two
    // characters or more: the pairs of characters that can begin a match, bit (first << 8 | second).
    // Empty otherwise.
    std::vector<uint64_t> FLeadPairs;
    bool FStartFollowKnown = false; // the three above are built for this program and case table
    // Group marks that need no matcher frame to put the slot back on failure (bit n = group n):
    // an open outside every repeat; a close that is also reached by every match and that no
    // back-reference before it reads.
    unsigned FOpenWithoutFrame = 0;
    unsigned FCloseWithoutFrame = 0;
    int FMustAppear = -1; // offset of the string's first byte in FProgram
    int FMustAppearLen = 0;
    const uint8_t *FMustAppearAt = nullptr; // where the last search found it in this input
    bool FFirstChars[256] = {};
    int FGroupsUsed = SubExpMax; // slots a search must clear

    // Search state.
    AnsiString FInput;
    bool FInputSet = false;
    const uint8_t *FInputStart = nullptr;
    const uint8_t *FInputEnd = nullptr;
    const uint8_t *FPos = nullptr;
    Slot FSlots[SubExpMax];
    int FLoopStack[LoopStackMax + 1] = {};
    // Where each open loop's current iteration began.
    const uint8_t *FLoopStart[LoopStackMax + 1] = {};
    int FLoopDepth = 0;
    int FDepth = 0;
    long long FSteps = 0;
    // Where each line separator occurs next, as the last multi-line search found it.
    struct SeparatorScan {
        int c = -1;
        const uint8_t *from = nullptr; // searched from here
        const uint8_t *next = nullptr; // first occurrence at or after from (the input end if none)
    };
    SeparatorScan FSeparatorScan[2];
    int FAbort = 0; // the error that stops the running search, raised once the matcher has returned
    const char *FStackFloor = nullptr; // the matcher raises reeRecursionTooDeep below it
    bool FLineSeparatorSet[256] = {};
    bool FWordSet[256] = {};
    uint8_t FInvTable[256] = {};
    bool FSetsStale = true; // LineSeparators or WordChars changed since the sets above were built
    TRegexInvertCase FTableBuiltFrom = nullptr;

    int FLastError = 0;

    // Compiler working state.
    bool FCompiling = false;
    const char *FPattern = nullptr;
    int FPatternLen = 0;
    int FParsePos = 0;
    int FGroupCount = 0;
    int FCompileModifiers = 0;
};

// Replaces every match of pattern in input; with useSubstitution the replacement is a template
// ("$1", "$&", "${2}", "\$"), otherwise it is inserted as it stands.
AnsiString RegexReplaceAll(const AnsiString &pattern, const AnsiString &input, const AnsiString &replacement,
                           bool useSubstitution = false);
