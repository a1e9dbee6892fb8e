// The regular-expression compiler: a recursive-descent parser that emits the node program directly.
//
// Pieces are emitted as they are parsed; a quantifier that follows an atom inserts its node in front
// of the already emitted atom (everything is relative, so moving the atom keeps its own links valid).
// Each parse routine reports whether its part always consumes a character (width), whether it is a
// single-character node usable under the compact repeat nodes (simple), and whether it starts with
// a repeat (which makes a must-appear literal worth looking for before any attempt).
#include "support/regex_engine.h"
#include "support/regex_program.h"

#include "platform/core/sysutils.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace regex;

namespace {

constexpr int kWorst = 0;
constexpr int kHasWidth = 1;
constexpr int kSimple = 2;
constexpr int kSpStart = 4;
// A back-reference lies inside: its width is the text of its group, which may be empty, so a repeat
// of it is run as a counted loop, which stops at an iteration that took nothing.
constexpr int kHasBackRef = 8;

// Characters that end a run of literal characters.
bool IsMeta(char c) { return c != 0 && std::strchr("^$.[()|?+*\\{", c) != nullptr; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
int ModifierBit(char c) {
    switch (c) {
    case 'i':
    case 'I':
        return rmCaseInsensitive;
    case 'r':
    case 'R':
        return rmRussianRanges;
    case 's':
    case 'S':
        return rmSingleLine;
    case 'g':
    case 'G':
        return rmGreedy;
    case 'm':
    case 'M':
        return rmMultiLine;
    case 'x':
    case 'X':
        return rmExtended;
    default:
        return 0;
    }
}

// Bytes of the node at p with its operand; 0 for a byte that starts no node.
int NodeBytes(const uint8_t *prog, int p) {
    switch (prog[p]) {
    case opExactly:
    case opExactlyCI:
        return kNodeSize + 1 + prog[p + kNodeSize];
    case opBraces:
    case opBracesNG:
        return kNodeSize + kBracesOperand;
    case opLoop:
    case opLoopNG:
        return kNodeSize + kLoopOperand;
    case opAnyOf3:
    case opAnyBut3:
        return kNodeSize + 3;
    case opAnyOfSet:
        return kNodeSize + kSetSize;
    case opBackRef:
    case opBackRefCI:
        return kNodeSize + 1;
    default:
        return prog[p] <= opLast ? kNodeSize : 0;
    }
}

} // namespace

char TRegexEngine::Peek(int ahead) const {
    int p = FParsePos + ahead;
    return p < FPatternLen ? FPattern[p] : '\0';
}

void TRegexEngine::EmitByte(uint8_t b) { FProgram.push_back(b); }

void TRegexEngine::EmitInt(int32_t v) {
    uint8_t buf[4];
    WriteInt(buf, v);
    FProgram.insert(FProgram.end(), buf, buf + 4);
}

int TRegexEngine::EmitNode(uint8_t op) {
    int at = static_cast<int>(FProgram.size());
    EmitByte(op);
    EmitInt(0);
    return at;
}

// Puts a node (with extraBytes of zeroed operand) in front of the node at operand.
void TRegexEngine::InsertNode(uint8_t op, int operand, int extraBytes) {
    uint8_t head[kNodeSize + kBracesOperand] = {op};
    FProgram.insert(FProgram.begin() + operand, head, head + kNodeSize + extraBytes);
}

int TRegexEngine::NextNode(int p) const {
    int32_t off = ReadInt(FProgram.data() + p + 1);
    return off == 0 ? -1 : p + off;
}

// Sets the next link of the last node of the chain that starts at p.
void TRegexEngine::LinkTail(int p, int val) {
    for (int n = NextNode(p); n >= 0; n = NextNode(p))
        p = n;
    WriteInt(FProgram.data() + p + 1, val - p);
}

// Links the end of the chain inside a Branch; other nodes have no chain to extend.
void TRegexEngine::LinkOperandTail(int p, int val) {
    if (p >= 0 && FProgram[p] == opBranch)
        LinkTail(p + kNodeSize, val);
}

void TRegexEngine::Fail(int code) {
    RaiseError(code);
    // A descendant's RaiseError must not let a broken compile or search go on.
    throw ERegexEngine(ErrorText(code), code, CompilerErrorPos());
}

bool TRegexEngine::CompileProgram(const AnsiString &pattern) {
    FProgram.clear();
    FCompiled = false;
    if (pattern.empty())
        Fail(reeCompNullArgument);
    FCompiling = true;
    FPattern = pattern.data();
    FPatternLen = static_cast<int>(pattern.size());
    FParsePos = 0;
    FGroupCount = 1;
    FCompileModifiers = FModifiers;
    FProgramModifiers = FModifiers;
    try {
        EmitByte(kMagic);
        int flags = 0;
        ParseReg(false, flags);
        DeriveSearchFacts(flags);
    } catch (...) {
        FProgram.clear();
        FCompiling = false;
        throw;
    }
    FProgram.shrink_to_fit();
    FCompiling = false;
    FCompiled = true;
    for (auto &s : FSlots)
        s = Slot{};
    return true;
}

void TRegexEngine::BuildNodeProgram() {
    if (FExpression.empty())
        Fail(reeNoExpression);
    CompileProgram(FExpression);
}

// The alternatives of the whole pattern (paren false) or of one capturing group.
int TRegexEngine::ParseReg(bool paren, int &flags) {
    flags = kHasWidth;
    int ret = -1;
    int group = 0;
    const int parentModifiers = FCompileModifiers;
    if (paren) {
        if (FGroupCount >= SubExpMax)
            Fail(reeCompParseRegTooManyBrackets);
        group = FGroupCount++;
        ret = EmitNode(static_cast<uint8_t>(opOpen1 + group - 1));
    }
    for (;;) {
        int branchFlags = 0;
        int br = ParseSequence(branchFlags);
        if (ret >= 0)
            LinkTail(ret, br);
        else
            ret = br;
        if (!(branchFlags & kHasWidth))
            flags &= ~kHasWidth;
        flags |= branchFlags & (kSpStart | kHasBackRef);
        if (AtEnd() || Peek() != '|')
            break;
        ++FParsePos;
    }
    int ender = EmitNode(paren ? static_cast<uint8_t>(opClose1 + group - 1) : static_cast<uint8_t>(opEnd));
    LinkTail(ret, ender);
    for (int br = ret; br >= 0; br = NextNode(br))
        LinkOperandTail(br, ender);
    if (paren) {
        if (AtEnd() || Peek() != ')')
            Fail(reeCompParseRegUnmatchedBrackets);
        ++FParsePos;
        FCompileModifiers = parentModifiers;
    } else if (!AtEnd()) {
        Fail(Peek() == ')' ? reeCompParseRegUnmatchedBrackets2 : reeCompParseRegJunkOnEnd);
    }
    return ret;
}

// One alternative: a Branch whose operand is the chain of its pieces.
int TRegexEngine::ParseSequence(int &flags) {
    flags = kWorst;
    int ret = EmitNode(opBranch);
    int chain = -1;
    while (!AtEnd() && Peek() != '|' && Peek() != ')') {
        int pieceFlags = 0;
        int latest = ParseQuantifiedAtom(pieceFlags);
        flags |= pieceFlags & (kHasWidth | kHasBackRef);
        if (chain < 0)
            flags |= pieceFlags & kSpStart;
        else
            LinkTail(chain, latest);
        chain = latest;
    }
    if (chain < 0)
        EmitNode(opNothing);
    return ret;
}

// A brace quantifier is "{" digits [ "," [digits] ] "}"; anything else leaves the "{" literal.
bool TRegexEngine::BraceQuantifierAt(int pos, int &minDigits, int &maxDigits, bool &hasComma, int &endPos) const {
    auto at = [&](int i) { return i < FPatternLen ? FPattern[i] : '\0'; };
    auto isDigit = [&](int i) { return i < FPatternLen && FPattern[i] >= '0' && FPattern[i] <= '9'; };
    if (at(pos) != '{')
        return false;
    int i = pos + 1;
    minDigits = 0;
    while (isDigit(i))
        ++i, ++minDigits;
    if (minDigits == 0)
        return false;
    hasComma = at(i) == ',';
    maxDigits = 0;
    if (hasComma) {
        ++i;
        while (isDigit(i))
            ++i, ++maxDigits;
    }
    if (at(i) != '}')
        return false;
    endPos = i + 1;
    return true;
}

int TRegexEngine::ParseQuantifiedAtom(int &flags) {
    int atomFlags = 0;
    int ret = ParseAtom(atomFlags);
    flags = atomFlags;
    if (AtEnd())
        return ret;
    const char op = Peek();
    int32_t minV = 0, maxV = 0;
    if (op == '{') {
        int minDigits, maxDigits, endPos;
        bool hasComma;
        if (!BraceQuantifierAt(FParsePos, minDigits, maxDigits, hasComma, endPos))
            return ret;
        // Eight digits keep every count below the loop limit.
        if (minDigits > 8 || maxDigits > 8) {
            FParsePos = endPos - 1;
            Fail(reeBracesArgTooBig);
        }
        const char *p = FPattern + FParsePos + 1;
        for (int k = 0; k < minDigits; ++k)
            minV = minV * 10 + (*p++ - '0');
        if (!hasComma) {
            maxV = minV;
        } else if (maxDigits == 0) {
            maxV = kLoopInfinite;
        } else {
            ++p;
            for (int k = 0; k < maxDigits; ++k)
                maxV = maxV * 10 + (*p++ - '0');
        }
        FParsePos = endPos;
        if (maxV < minV)
            Fail(reeBracesMinParamGreaterMax);
    } else if (op == '*' || op == '+' || op == '?') {
        ++FParsePos;
    } else {
        return ret;
    }
    if (!(atomFlags & kHasWidth) && op != '?')
        Fail(reePlusStarOperandCouldBeEmpty);

    bool greedy = true;
    if (!AtEnd() && Peek() == '?') {
        greedy = false;
        ++FParsePos;
    }
    if (!(FCompileModifiers & rmGreedy))
        greedy = false;

    switch (op) {
    case '*':
        flags = kWorst | kSpStart;
        break;
    case '+':
        flags = kHasWidth | kSpStart;
        break;
    case '?':
        flags = kWorst;
        break;
    default:
        flags = kSpStart | (minV > 0 ? kHasWidth : 0);
        break;
    }
    flags |= atomFlags & kHasBackRef;

    const bool simple = (atomFlags & kSimple) != 0;
    if (simple && op == '*') {
        InsertNode(greedy ? opStar : opStarNG, ret, 0);
    } else if (simple && op == '+') {
        InsertNode(greedy ? opPlus : opPlusNG, ret, 0);
    } else if (simple && (op == '{' || (op == '?' && !greedy))) {
        if (op == '?')
            minV = 0, maxV = 1;
        InsertNode(greedy ? opBraces : opBracesNG, ret, kBracesOperand);
        WriteInt(FProgram.data() + ret + kNodeSize, minV);
        WriteInt(FProgram.data() + ret + kNodeSize + 4, maxV);
    } else if (greedy && op == '*' && !(atomFlags & kHasBackRef)) {
        // Branch(atom, Back to this Branch) | Branch(Nothing)
        InsertNode(opBranch, ret, 0);
        LinkOperandTail(ret, EmitNode(opBack));
        LinkOperandTail(ret, ret);
        LinkTail(ret, EmitNode(opBranch));
        LinkTail(ret, EmitNode(opNothing));
    } else if (greedy && op == '+' && !(atomFlags & kHasBackRef)) {
        // atom, then Branch(Back to atom) | Branch(Nothing)
        int next = EmitNode(opBranch);
        LinkTail(ret, next);
        LinkTail(EmitNode(opBack), ret);
        LinkTail(next, EmitNode(opBranch));
        LinkTail(ret, EmitNode(opNothing));
    } else if (greedy && op == '?') {
        // Branch(atom) | Branch(Nothing)
        InsertNode(opBranch, ret, 0);
        LinkTail(ret, EmitNode(opBranch));
        int next = EmitNode(opNothing);
        LinkTail(ret, next);
        LinkOperandTail(ret, next);
    } else {
        // Counted loop: LoopEntry, atom, Loop(min, max, back to atom).
        if (op == '*')
            minV = 0, maxV = kLoopInfinite;
        else if (op == '+')
            minV = 1, maxV = kLoopInfinite;
        else if (op == '?')
            minV = 0, maxV = 1;
        InsertNode(opLoopEntry, ret, 0);
        const int body = ret + kNodeSize;
        int loop = EmitNode(greedy ? opLoop : opLoopNG);
        EmitInt(minV);
        EmitInt(maxV);
        EmitInt(body - loop);
        LinkTail(ret, loop);
        LinkTail(body, loop);
    }

    if (!AtEnd()) {
        int a, b, c;
        bool d;
        char n = Peek();
        if (n == '*' || n == '+' || n == '?' || BraceQuantifierAt(FParsePos, a, b, d, c))
            Fail(reeNestedSQP);
    }
    return ret;
}

// The character after a backslash (FParsePos on it); leaves FParsePos after the escape.
uint8_t TRegexEngine::UnquoteChar() {
    char c = Peek();
    ++FParsePos;
    switch (c) {
    case 'a':
        return 7;
    case 'e':
        return 27;
    case 'f':
        return 12;
    case 'n':
        return 10;
    case 'r':
        return 13;
    case 't':
        return 9;
    case 'x':
        break;
    default:
        return static_cast<uint8_t>(c);
    }
    if (AtEnd())
        Fail(reeNoHexCodeAfterBSlashX);
    int value = 0;
    if (Peek() == '{') {
        ++FParsePos;
        int digits = 0;
        for (;;) {
            if (AtEnd())
                Fail(reeNoHexCodeAfterBSlashX);
            char h = Peek();
            if (h == '}')
                break;
            if (HexDigitValue(h) < 0)
                Fail(reeBadHexDigit);
            if (value >= 16)
                Fail(reeHexCodeAfterBSlashXTooBig);
            value = value * 16 + HexDigitValue(h);
            ++digits;
            ++FParsePos;
        }
        if (digits == 0)
            Fail(reeNoHexCodeAfterBSlashX);
        ++FParsePos;
        return static_cast<uint8_t>(value);
    }
    for (int k = 0; k < 2; ++k) {
        if (AtEnd())
            Fail(reeNoHexCodeAfterBSlashX);
        int h = HexDigitValue(Peek());
        if (h < 0)
            Fail(reeBadHexDigit);
        value = value * 16 + h;
        ++FParsePos;
    }
    return static_cast<uint8_t>(value);
}

void TRegexEngine::FillSetFromChars(bool (&set)[256], const AnsiString &chars, bool caseInsensitive) const {
    for (char c : chars) {
        set[static_cast<uint8_t>(c)] = true;
        if (caseInsensitive)
            set[static_cast<uint8_t>(FInvertCase(c))] = true;
    }
}

// Stores a class in the smallest node: up to three characters as three bytes, otherwise a bit set.
int TRegexEngine::EmitClass(const bool (&set)[256], bool negated) {
    uint8_t chars[3];
    int count = 0;
    for (int c = 0; c < 256 && count <= 3; ++c)
        if (set[c]) {
            if (count < 3)
                chars[count] = static_cast<uint8_t>(c);
            ++count;
        }
    int ret;
    if (count >= 1 && count <= 3) {
        ret = EmitNode(negated ? opAnyBut3 : opAnyOf3);
        for (int k = 0; k < 3; ++k)
            EmitByte(chars[k < count ? k : count - 1]);
    } else {
        ret = EmitNode(opAnyOfSet);
        uint8_t bits[kSetSize] = {};
        for (int c = 0; c < 256; ++c)
            if (set[c] != negated)
                bits[c >> 3] |= static_cast<uint8_t>(1u << (c & 7));
        FProgram.insert(FProgram.end(), bits, bits + kSetSize);
    }
    return ret;
}

int TRegexEngine::ParseClass(int &flags) {
    ++FParsePos; // "["
    bool negated = false;
    if (!AtEnd() && Peek() == '^') {
        negated = true;
        ++FParsePos;
    }
    const bool ci = (FCompileModifiers & rmCaseInsensitive) != 0;
    const bool cyrillic = (FCompileModifiers & rmRussianRanges) != 0;
    bool set[256] = {};
    auto add = [&](uint8_t c) {
        set[c] = true;
        if (ci)
            set[static_cast<uint8_t>(FInvertCase(static_cast<char>(c)))] = true;
    };
    auto addRange = [&](int from, int to) {
        for (int c = from; c <= to; ++c)
            add(static_cast<uint8_t>(c));
    };
    int rangeStart = -1; // the last single literal member, which a "-" may join to the next one
    if (!AtEnd() && Peek() == ']') {
        add(']');
        rangeStart = ']';
        ++FParsePos;
    }
    while (!AtEnd() && Peek() != ']') {
        char c = Peek();
        if (c == '-' && rangeStart >= 0 && FParsePos + 1 < FPatternLen && Peek(1) != ']') {
            ++FParsePos;
            int end;
            if (Peek() == '\\') {
                if (FParsePos + 1 < FPatternLen && std::strchr("dDsSwW", Peek(1)) != nullptr) {
                    add('-');
                    rangeStart = -1;
                    continue;
                }
                ++FParsePos;
                if (AtEnd())
                    Fail(reeParseAtomTrailingBackSlash);
                end = UnquoteChar();
            } else {
                end = static_cast<uint8_t>(Peek());
                ++FParsePos;
            }
            if (cyrillic && rangeStart == 0xE0 && end == 0xDF) {
                addRange(0xC0, 0xFF);
                add(0xA8);
                add(0xB8);
            } else if (end < rangeStart) {
                Fail(reeInvalidRange);
            } else {
                addRange(rangeStart, end);
                if (cyrillic && rangeStart == 0xE0 && end == 0xFF)
                    add(0xB8);
                if (cyrillic && rangeStart == 0xC0 && end == 0xDF)
                    add(0xA8);
            }
            rangeStart = -1;
            continue;
        }
        if (c == '\\') {
            ++FParsePos;
            if (AtEnd())
                Fail(reeParseAtomTrailingBackSlash);
            char e = Peek();
            if (e == 'd') {
                addRange('0', '9');
                ++FParsePos;
                rangeStart = -1;
            } else if (e == 's' || e == 'w') {
                for (char m : e == 's' ? FSpaceChars : FWordChars)
                    add(static_cast<uint8_t>(m));
                ++FParsePos;
                rangeStart = -1;
            } else {
                uint8_t u = UnquoteChar();
                add(u);
                rangeStart = u;
            }
            continue;
        }
        add(static_cast<uint8_t>(c));
        rangeStart = static_cast<uint8_t>(c);
        ++FParsePos;
    }
    if (AtEnd())
        Fail(reeUnmatchedSqBrackets);
    ++FParsePos; // "]"
    flags = kHasWidth | kSimple;
    return EmitClass(set, negated);
}

int TRegexEngine::ParseAtom(int &flags) {
    flags = kWorst;
    if (AtEnd())
        Fail(reeInternalUrp);
    const int mods = FCompileModifiers;
    const bool extended = (mods & rmExtended) != 0;
    const char c = Peek();

    if (extended && IsBlank(c)) {
        while (!AtEnd() && IsBlank(Peek()))
            ++FParsePos;
        return EmitNode(opComment);
    }
    if (extended && c == '#') {
        while (!AtEnd() && Peek() != '\n' && Peek() != '\r')
            ++FParsePos;
        while (!AtEnd() && (Peek() == '\n' || Peek() == '\r'))
            ++FParsePos;
        return EmitNode(opComment);
    }

    const bool lineMode = (mods & rmMultiLine) && (!FLineSeparators.empty() || FPairedAssigned);
    switch (c) {
    case '^':
        ++FParsePos;
        return EmitNode(lineMode ? opLineStart : opInputStart);
    case '$':
        ++FParsePos;
        return EmitNode(lineMode ? opLineEnd : opInputEnd);
    case '.':
        ++FParsePos;
        if (mods & rmSingleLine) {
            flags = kHasWidth | kSimple;
            return EmitNode(opAnyChar);
        }
        flags = kHasWidth;
        return EmitNode(opAnyInLine);
    case '(': {
        if (Peek(1) == '?' && Peek(2) == '#') {
            int close = FParsePos + 3;
            while (close < FPatternLen && FPattern[close] != ')')
                ++close;
            if (close >= FPatternLen) {
                FParsePos = close;
                Fail(reeUnclosedComment);
            }
            FParsePos = close + 1;
            return EmitNode(opComment);
        }
        if (Peek(1) == '?') {
            FParsePos += 2;
            int newMods = FCompileModifiers;
            bool on = true;
            for (;;) {
                if (AtEnd())
                    Fail(reeUnrecognizedModifier);
                char m = Peek();
                if (m == ')')
                    break;
                if (m == '-') {
                    on = false;
                } else {
                    int bit = ModifierBit(m);
                    if (bit == 0)
                        Fail(reeUnrecognizedModifier);
                    newMods = on ? (newMods | bit) : (newMods & ~bit);
                }
                ++FParsePos;
            }
            ++FParsePos;
            FCompileModifiers = newMods;
            return EmitNode(opComment);
        }
        ++FParsePos;
        int groupFlags = 0;
        int ret = ParseReg(true, groupFlags);
        flags = groupFlags & (kHasWidth | kSpStart | kHasBackRef);
        return ret;
    }
    case '|':
    case ')':
        Fail(reeInternalUrp);
    case '?':
    case '+':
    case '*':
        ++FParsePos;
        Fail(reeQPSBFollowsNothing);
    case '[':
        return ParseClass(flags);
    case '\\': {
        ++FParsePos;
        if (AtEnd())
            Fail(reeTrailingBackSlash);
        const char e = Peek();
        if (e >= '1' && e <= '9') {
            ++FParsePos;
            int ret = EmitNode((mods & rmCaseInsensitive) ? opBackRefCI : opBackRef);
            EmitByte(static_cast<uint8_t>(e - '0'));
            flags = kHasWidth | kSimple | kHasBackRef;
            return ret;
        }
        switch (e) {
        case 'A':
            ++FParsePos;
            return EmitNode(opInputStart);
        case 'Z':
            ++FParsePos;
            return EmitNode(opInputEnd);
        case 'b':
            ++FParsePos;
            return EmitNode(opWordBound);
        case 'B':
            ++FParsePos;
            return EmitNode(opNotWordBound);
        case 'd':
            ++FParsePos;
            flags = kHasWidth | kSimple;
            return EmitNode(opAnyDigit);
        case 'D':
            ++FParsePos;
            flags = kHasWidth | kSimple;
            return EmitNode(opNotDigit);
        case 's':
        case 'S':
        case 'w':
        case 'W': {
            ++FParsePos;
            bool set[256] = {};
            FillSetFromChars(set, (e == 's' || e == 'S') ? FSpaceChars : FWordChars, false);
            flags = kHasWidth | kSimple;
            return EmitClass(set, e == 'S' || e == 'W');
        }
        default: {
            uint8_t u = UnquoteChar();
            int ret = EmitNode((mods & rmCaseInsensitive) ? opExactlyCI : opExactly);
            EmitByte(1);
            EmitByte(u);
            flags = kHasWidth | kSimple;
            return ret;
        }
        }
    }
    default:
        break;
    }

    // A run of literal characters. A "{" that starts it is literal; the run never swallows the
    // character a quantifier applies to.
    char run[kMaxLiteral];
    int where[kMaxLiteral]; // pattern position of each character, to step back over the last one
    int len = 0;
    while (!AtEnd() && len < kMaxLiteral) {
        char r = Peek();
        if (IsMeta(r) && !(r == '{' && len == 0))
            break;
        if (extended && IsBlank(r)) {
            ++FParsePos;
            continue;
        }
        if (extended && r == '#')
            break;
        where[len] = FParsePos;
        run[len++] = r;
        ++FParsePos;
    }
    if (len > 1 && !AtEnd()) {
        char q = Peek();
        if (q == '*' || q == '+' || q == '?' || q == '{') {
            --len;
            FParsePos = where[len];
        }
    }
    int ret = EmitNode((mods & rmCaseInsensitive) ? opExactlyCI : opExactly);
    EmitByte(static_cast<uint8_t>(len));
    for (int k = 0; k < len; ++k)
        EmitByte(static_cast<uint8_t>(run[k]));
    flags = kHasWidth | (len == 1 ? kSimple : 0);
    return ret;
}

// Walks the program from node and adds to into every character that can begin a match there.
// Returns whether the rest can match without taking a character (then any character, or the end
// of the input, may follow).
bool TRegexEngine::CollectFirstChars(int node, std::vector<uint8_t> &visited, bool (&into)[256]) {
    const uint8_t *prog = FProgram.data();
    auto addAll = [&] {
        for (bool &b : into)
            b = true;
    };
    while (node >= 0) {
        if (visited[node])
            return false; // everything reachable from here is already collected
        visited[node] = 1;
        const uint8_t op = prog[node];
        const uint8_t *operand = prog + node + kNodeSize;
        const int next = NextNode(node);
        switch (op) {
        case opEnd:
            return true;
        case opInputStart:
        case opInputEnd:
        case opLineStart:
        case opLineEnd:
        case opWordBound:
        case opNotWordBound:
        case opBack:
        case opNothing:
        case opComment:
        case opLoopEntry:
            node = next;
            continue;
        case opAnyChar:
        case opAnyInLine:
            addAll();
            return false;
        case opBackRef:
        case opBackRefCI:
            // The group's text may be empty (the operand of a repeat has no next node).
            addAll();
            if (next < 0)
                return true;
            node = next;
            continue;
        case opExactly:
            into[operand[1]] = true;
            return false;
        case opExactlyCI:
            into[operand[1]] = true;
            into[static_cast<uint8_t>(FInvertCase(static_cast<char>(operand[1])))] = true;
            return false;
        case opAnyDigit:
            for (int c = '0'; c <= '9'; ++c)
                into[c] = true;
            return false;
        case opNotDigit:
            for (int c = 0; c < 256; ++c)
                into[c] = into[c] || c < '0' || c > '9';
            return false;
        case opAnyOf3:
            for (int k = 0; k < 3; ++k)
                into[operand[k]] = true;
            return false;
        case opAnyBut3:
            for (int c = 0; c < 256; ++c)
                into[c] = into[c] || (c != operand[0] && c != operand[1] && c != operand[2]);
            return false;
        case opAnyOfSet:
            for (int c = 0; c < 256; ++c)
                into[c] = into[c] || InSet(operand, static_cast<uint8_t>(c));
            return false;
        case opBranch: {
            if (next < 0 || prog[next] != opBranch) {
                node = node + kNodeSize;
                continue;
            }
            bool empty = false;
            for (int b = node; b >= 0 && prog[b] == opBranch; b = NextNode(b))
                empty = CollectFirstChars(b + kNodeSize, visited, into) || empty;
            return empty;
        }
        case opStar:
        case opStarNG:
            CollectFirstChars(node + kNodeSize, visited, into);
            node = next;
            continue;
        case opPlus:
        case opPlusNG:
            if (CollectFirstChars(node + kNodeSize, visited, into)) {
                node = next;
                continue;
            }
            return false;
        case opBraces:
        case opBracesNG:
            if (CollectFirstChars(node + kNodeSize + kBracesOperand, visited, into) || ReadInt(operand) == 0) {
                node = next;
                continue;
            }
            return false;
        case opLoop:
        case opLoopNG: {
            // The body leads back here, so the walk cannot tell whether it can be passed without
            // a character (a back-reference to an empty group): what follows the loop counts too.
            const bool empty = CollectFirstChars(node + ReadInt(operand + 8), visited, into);
            return CollectFirstChars(next, visited, into) || empty;
        }
        default:
            if (IsOpen(op) || IsClose(op)) {
                node = next;
                continue;
            }
            Fail(reeMatchPrimMemoryCorruption);
        }
    }
    return false;
}

// A group mark keeps a matcher frame so that a failed way through it puts the slot back. Outside
// every repeat an open is passed at most once on any way through the program, so the last open
// passed is always the one of the way being tried. A close outside every repeat that every match
// passes is rewritten by the way that succeeds, and a back-reference after it only sees what the
// way being tried wrote; one before it could see a failed way's capture, so that close keeps its
// frame.
void TRegexEngine::FindGroupsWithoutFrames() {
    FOpenWithoutFrame = FCloseWithoutFrame = 0;
    const uint8_t *prog = FProgram.data();
    const int size = static_cast<int>(FProgram.size());
    int openAt[SubExpMax], closeAt[SubExpMax], firstRef[SubExpMax];
    std::fill(openAt, openAt + SubExpMax, -1);
    std::fill(closeAt, closeAt + SubExpMax, -1);
    std::fill(firstRef, firstRef + SubExpMax, size);
    std::vector<std::pair<int, int>> loops; // program ranges a jump back repeats
    int p = 1;
    for (int bytes; p < size; p += bytes) {
        bytes = NodeBytes(prog, p);
        if (bytes == 0 || p + bytes > size)
            return;
        const uint8_t op = prog[p];
        const int32_t off = ReadInt(prog + p + 1);
        if (off < 0)
            loops.emplace_back(p + off, p);
        if (op == opLoop || op == opLoopNG) {
            const int32_t body = ReadInt(prog + p + kNodeSize + 8);
            if (body < 0)
                loops.emplace_back(p + body, p);
        }
        if (IsOpen(op))
            openAt[op - opOpen1 + 1] = p;
        else if (IsClose(op))
            closeAt[op - opClose1 + 1] = p;
        else if ((op == opBackRef || op == opBackRefCI) && prog[p + kNodeSize] < SubExpMax)
            firstRef[prog[p + kNodeSize]] = std::min(firstRef[prog[p + kNodeSize]], p);
    }
    auto repeated = [&](int at) {
        for (const auto &[from, to] : loops)
            if (at >= from && at <= to)
                return true;
        return false;
    };
    // The closes every match passes: the chain from the start up to the first choice.
    unsigned everyMatch = 0;
    for (int n = 1, k = 0; n >= 0 && n < size && k < size && prog[n] != opEnd; ++k) {
        if (prog[n] == opBranch) {
            const int next = NextNode(n);
            if (next >= 0 && prog[next] == opBranch)
                break;
            n += kNodeSize;
            continue;
        }
        if (IsClose(prog[n]))
            everyMatch |= 1u << (prog[n] - opClose1 + 1);
        n = NextNode(n);
    }
    for (int g = 1; g < SubExpMax; ++g) {
        if (openAt[g] < 0 || closeAt[g] < 0 || repeated(openAt[g]))
            continue;
        FOpenWithoutFrame |= 1u << g;
        if (!repeated(closeAt[g]) && (everyMatch & (1u << g)) && firstRef[g] > closeAt[g])
            FCloseWithoutFrame |= 1u << g;
    }
}

void TRegexEngine::DeriveSearchFacts(int flags) {
    FindGroupsWithoutFrames();
    FLookAhead.assign(FProgram.size(), -2);
    FStartNext = -1;
    FStartLen = 0;
    for (bool &b : FFirstChars)
        b = false;
    std::vector<uint8_t> visited(FProgram.size());
    CollectFirstChars(1, visited, FFirstChars);
    FStartChar = -1;
    FAnchored = false;
    FLineAnchored = false;
    FLead = -1;
    FRunNeverBacksOff.assign(FProgram.size(), -1);
    FStartFollowKnown = false;
    FMustAppearAt = nullptr;
    FMustAppear = -1;
    FMustAppearLen = 0;
    FGroupsUsed = FGroupCount;
    const uint8_t *prog = FProgram.data();
    const int top = 1;
    const int next = NextNode(top);
    if (next < 0 || prog[next] != opEnd)
        return; // more than one top-level alternative
    const int first = top + kNodeSize;
    if (prog[first] == opExactly) {
        FStartChar = prog[first + kNodeSize + 1];
        FStartLen = prog[first + kNodeSize];
        FStartNext = NextNode(first);
    } else if (prog[first] == opInputStart)
        FAnchored = true;
    // Modifier groups leave comments in front; they decide nothing about where a match starts.
    FLead = first;
    while (FLead >= 0 && prog[FLead] == opComment)
        FLead = NextNode(FLead);
    if (FLead >= 0 && prog[FLead] == opLineStart)
        FLineAnchored = true;
    // Any other leading node of fixed width: what may follow it filters start positions too.
    if (FStartChar < 0 && FLead >= 0) {
        switch (prog[FLead]) {
        case opExactlyCI:
            FStartLen = prog[FLead + kNodeSize];
            FStartNext = NextNode(FLead);
            break;
        case opAnyDigit:
        case opNotDigit:
        case opAnyOf3:
        case opAnyBut3:
        case opAnyOfSet:
            FStartLen = 1;
            FStartNext = NextNode(FLead);
            break;
        default:
            break;
        }
    }
    if (flags & kSpStart) {
        for (int n = first; n >= 0; n = NextNode(n)) {
            if (prog[n] == opExactly && prog[n + kNodeSize] >= FMustAppearLen) {
                FMustAppear = n + kNodeSize + 1;
                FMustAppearLen = prog[n + kNodeSize];
            }
        }
    }
}
