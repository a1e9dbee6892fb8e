// The regular-expression matcher: a recursive backtracking walk over the node program.
//
// MatchPrim walks a chain of nodes in a loop and recurses only where it has to keep a way back
// (alternatives, group marks, repeats that may back off, counted loops). A call that fails leaves
// the position, the group slots and the loop counters as it found them, so callers never have to
// save them; the only exception are slots whose group marks need no frame (see
// FindGroupsWithoutFrames), which no later step of the search reads before writing them again.
//
// Three limits keep hostile patterns from taking the process down:
// - the recursion depth (a long input under a repeated group nests one level per repetition);
// - the room left on the stack of the thread that searches, so that the depth limit is safe on a
//   thread with a small stack too;
// - a work budget per search (nested repeats can backtrack exponentially, and a repeat over a long
//   run can be tried again from every start position). Every kind of work counts against it at
//   its own price: a call of the matcher costs far more than a character a repeat scans, so the
//   budget is about a second of any mix and an ordinary search over a long text is not cut short.
// Past a limit the matcher does not raise where it stands (deep in the recursion there may be no
// stack left for unwinding): it records the error, every level returns failure at once, and the
// search raises ERegexEngine at the top.
#include "support/regex_engine.h"

#include "platform/core/scope_guard.h"
#include "support/regex_program.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

using namespace regex;

namespace {

// Measured at the limit with "(a|b)*c" (the high-water mark of a pre-filled thread stack): about
// 100 bytes of stack per level in a release build and 600 under the sanitizers, so 6,000 levels
// take 570 KiB and 3.4 MiB. A thread with less room stops earlier through the stack check below.
constexpr int kMaxRecursionDepth = 6000;
// Prices of the work a search does, in units of one character scanned by a repeat (about a
// nanosecond). A matcher call with its bookkeeping takes about twenty, as measured on
// "(a|a)*[bc]" against "x{0,99999999}y" runaways; a back-off step without a call, or a character
// a back-reference compares, about one.
constexpr long long kCallCost = 20;
// About a second of work of any mix.
constexpr long long kMaxSteps = 1'000'000'000;
// Stack kept free below the deepest matcher frame: room for raising the error and for whatever
// the caller does afterwards. A quarter of a smaller stack.
constexpr std::size_t kStackReserve = 128 * 1024;

// The lowest address the matcher may reach on this thread's stack, or nullptr when the stack
// cannot be measured (the depth limit alone applies then).
const char *StackFloor() {
    thread_local const char *floor = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return static_cast<const char *>(nullptr);
        void *low = nullptr;
        std::size_t size = 0;
        const bool ok = pthread_attr_getstack(&attr, &low, &size) == 0 && low != nullptr;
        pthread_attr_destroy(&attr);
        if (!ok)
            return static_cast<const char *>(nullptr);
        return static_cast<const char *>(low) + std::min(kStackReserve, size / 4);
    }();
    return floor;
}

} // namespace

void TRegexEngine::CheckProgram() {
    if (!FProgram.empty() && FModifiers != FProgramModifiers)
        FProgram.clear();
    if (FSetsStale) {
        for (bool &b : FLineSeparatorSet)
            b = false;
        for (bool &b : FWordSet)
            b = false;
        for (char c : FLineSeparators)
            FLineSeparatorSet[static_cast<uint8_t>(c)] = true;
        for (char c : FWordChars)
            FWordSet[static_cast<uint8_t>(c)] = true;
        FSetsStale = false;
    }
    if (FTableBuiltFrom != FInvertCase) {
        for (int c = 0; c < 256; ++c)
            FInvTable[c] = static_cast<uint8_t>(FInvertCase(static_cast<char>(c)));
        FTableBuiltFrom = FInvertCase;
        // What a repeat and its follower share depends on the case table.
        std::fill(FRunNeverBacksOff.begin(), FRunNeverBacksOff.end(), -1);
        FStartFollowKnown = false;
    }
    if (FProgram.empty())
        BuildNodeProgram();
    if (FProgram[0] != kMagic)
        Fail(reeCorruptedProgram);
}

// Whether a boundary lies at p; the input start and end count as non-word.
bool TRegexEngine::IsWordBoundary(const uint8_t *p) const {
    const bool before = p > FInputStart && FWordSet[p[-1]];
    const bool after = p < FInputEnd && FWordSet[*p];
    return before != after;
}

bool TRegexEngine::LineStartAt(const uint8_t *p) const {
    if (p == FInputStart)
        return true;
    const uint8_t c = p[-1];
    if (FPairedAssigned) {
        if (c == static_cast<uint8_t>(FPairedTail) && p - 1 > FInputStart && p[-2] == static_cast<uint8_t>(FPairedHead))
            return true;
        if (c == static_cast<uint8_t>(FPairedHead) && p < FInputEnd && *p == static_cast<uint8_t>(FPairedTail))
            return false;
    }
    return FLineSeparatorSet[c];
}

bool TRegexEngine::LineEndAt(const uint8_t *p) const {
    if (p >= FInputEnd)
        return true;
    if (FPairedAssigned) {
        if (*p == static_cast<uint8_t>(FPairedHead) && p + 1 < FInputEnd && p[1] == static_cast<uint8_t>(FPairedTail))
            return true;
        if (*p == static_cast<uint8_t>(FPairedTail) && p > FInputStart && p[-1] == static_cast<uint8_t>(FPairedHead))
            return false;
    }
    return FLineSeparatorSet[*p];
}

bool TRegexEngine::InLineSeparator(const uint8_t *p) const {
    if (FPairedAssigned && *p == static_cast<uint8_t>(FPairedHead) && p + 1 < FInputEnd &&
        p[1] == static_cast<uint8_t>(FPairedTail))
        return true;
    return FLineSeparatorSet[*p];
}

void TRegexEngine::Spend(long long Steps) {
    FSteps += Steps;
    if (FSteps > kMaxSteps && !FAbort)
        FAbort = reeTooComplex;
}

bool TRegexEngine::OperandAccepts(int node, uint8_t c) const {
    const uint8_t *operand = FProgram.data() + node + kNodeSize;
    switch (FProgram[node]) {
    case opAnyChar:
        return true;
    case opExactly:
        return c == operand[1];
    case opExactlyCI:
        return c == operand[1] || c == FInvTable[operand[1]];
    case opAnyDigit:
        return c >= '0' && c <= '9';
    case opNotDigit:
        return c < '0' || c > '9';
    case opAnyOf3:
        return c == operand[0] || c == operand[1] || c == operand[2];
    case opAnyBut3:
        return c != operand[0] && c != operand[1] && c != operand[2];
    case opAnyOfSet:
        return InSet(operand, c);
    default:
        return true; // unknown: assume it may, which keeps the full back-off
    }
}

int TRegexEngine::SkipMarks(int next) const {
    const uint8_t *prog = FProgram.data();
    const int size = static_cast<int>(FProgram.size());
    // Group marks and comments consume nothing, and a group's single alternative goes on into its
    // operand; a bounded walk keeps a corrupt chain harmless.
    for (int k = 0; k < 64 && next >= 0 && next < size; ++k) {
        const int32_t off = ReadInt(prog + next + 1);
        if (prog[next] == opBranch) {
            if (off != 0 && next + off >= 0 && next + off < size && prog[next + off] == opBranch)
                break;
            next += kNodeSize;
        } else if (IsOpen(prog[next]) || IsClose(prog[next]) || prog[next] == opComment) {
            next = off == 0 ? -1 : next + off;
        } else {
            break;
        }
    }
    return next >= 0 && next < size ? next : -1;
}

int TRegexEngine::LookAheadNode(int next) const {
    const uint8_t *prog = FProgram.data();
    next = SkipMarks(next);
    if (next < 0)
        return -1;
    // A repeat that must match at least once begins with its operand.
    if (prog[next] == opPlus || prog[next] == opPlusNG)
        next += kNodeSize;
    else if ((prog[next] == opBraces || prog[next] == opBracesNG) && ReadInt(prog + next + kNodeSize) > 0)
        next += kNodeSize + kBracesOperand;
    switch (prog[next]) {
    case opExactly:
    case opExactlyCI:
    case opAnyDigit:
    case opNotDigit:
    case opAnyOf3:
    case opAnyBut3:
    case opAnyOfSet:
        return next;
    default:
        return -1;
    }
}

int TRegexEngine::LookAhead(int next) {
    if (next < 0 || next >= static_cast<int>(FLookAhead.size()))
        return LookAheadNode(next);
    int &known = FLookAhead[next];
    if (known == -2)
        known = LookAheadNode(next);
    return known;
}

bool TRegexEngine::RunNeverBacksOff(int next, int operand) {
    int8_t &known = FRunNeverBacksOff[operand];
    if (known < 0) {
        // Every character the run covers fits the operand; when the look-ahead character cannot,
        // no shorter run can be followed by it. Nothing is gained by backing off before the end
        // of the program either: the longest run matches there as well as any.
        const uint8_t op = FProgram[operand];
        const int lookAhead = LookAhead(next);
        const int after = SkipMarks(next);
        known = op != opBackRef && op != opBackRefCI && (lookAhead >= 0 || (after >= 0 && FProgram[after] == opEnd));
        for (int c = 0; c < 256 && known; ++c)
            if (lookAhead >= 0 && OperandAccepts(operand, static_cast<uint8_t>(c)) &&
                OperandAccepts(lookAhead, static_cast<uint8_t>(c)))
                known = 0;
    }
    return known == 1;
}

// Counts how many times the simple node at node matches from the position (at most max) and moves
// the position past them.
int TRegexEngine::RegRepeat(int node, int max) {
    const uint8_t *prog = FProgram.data();
    const uint8_t *operand = prog + node + kNodeSize;
    const uint8_t *p = FPos;
    const long long left = FInputEnd - p;
    const uint8_t *limit = p + (left < max ? left : max);
    switch (prog[node]) {
    case opAnyChar:
        p = limit;
        break;
    case opExactly: {
        const uint8_t ch = operand[1];
        while (p < limit && *p == ch)
            ++p;
        break;
    }
    case opExactlyCI: {
        const uint8_t ch = operand[1], alt = FInvTable[ch];
        while (p < limit && (*p == ch || *p == alt))
            ++p;
        break;
    }
    case opAnyDigit:
        while (p < limit && *p >= '0' && *p <= '9')
            ++p;
        break;
    case opNotDigit:
        while (p < limit && (*p < '0' || *p > '9'))
            ++p;
        break;
    case opAnyOf3:
        while (p < limit && (*p == operand[0] || *p == operand[1] || *p == operand[2]))
            ++p;
        break;
    case opAnyBut3:
        if (operand[0] == operand[1] && operand[0] == operand[2]) {
            // One character ends the run: find it with one call.
            const void *hit = std::memchr(p, operand[0], limit - p);
            p = hit ? static_cast<const uint8_t *>(hit) : limit;
            break;
        }
        while (p < limit && *p != operand[0] && *p != operand[1] && *p != operand[2])
            ++p;
        break;
    case opAnyOfSet:
        while (p < limit && InSet(operand, *p))
            ++p;
        break;
    case opBackRef:
    case opBackRefCI: {
        const Slot &s = FSlots[operand[0]];
        if (!s.end)
            return 0;
        const long long len = s.end - s.start;
        if (len == 0)
            return 0;
        int count = 0;
        while (count < max && FInputEnd - p >= len) {
            bool same = true;
            long long k = len;
            if (prog[node] == opBackRef)
                same = std::memcmp(p, s.start, len) == 0;
            else
                for (k = 0; k < len && same; ++k)
                    same = p[k] == s.start[k] || p[k] == FInvTable[s.start[k]];
            Spend(k);
            if (!same || FAbort)
                break;
            p += len;
            ++count;
        }
        FPos = p;
        return count;
    }
    default:
        Fail(reeRegRepeatCalledInappropriately);
    }
    const int count = static_cast<int>(p - FPos);
    FPos = p;
    Spend(count);
    return count;
}

// Star, Plus and Braces over one simple node, then the rest of the program from next.
bool TRegexEngine::RepeatSimple(int next, int operand, int min, int max, bool greedy) {
    const uint8_t *prog = FProgram.data();
    // When the rest starts by testing one character, only positions showing such a character can
    // continue, and no other position is worth a matcher call.
    const int lookAhead = LookAhead(next);
    auto lookAheadAllows = [&] { return lookAhead < 0 || (FPos < FInputEnd && OperandAccepts(lookAhead, *FPos)); };
    const uint8_t *start = FPos;
    long long unit = 1;
    if (prog[operand] == opBackRef || prog[operand] == opBackRefCI) {
        const Slot &s = FSlots[prog[operand + kNodeSize]];
        unit = s.end ? s.end - s.start : 0;
        if (unit == 0) {
            // An empty (or unset) group text repeats any number of times in place.
            if (!s.end) {
                if (min > 0)
                    return false;
            }
            if (!lookAheadAllows())
                return false;
            return MatchPrim(next);
        }
    }
    if (greedy) {
        int count = RegRepeat(operand, max);
        if (count < min) {
            FPos = start;
            return false;
        }
        for (;;) {
            if (lookAheadAllows() && MatchPrim(next))
                return true;
            if (count <= min || FAbort)
                break;
            Spend(1);
            --count;
            FPos = start + count * unit;
        }
    } else {
        // Grow one repetition at a time instead of counting the whole run first: the same answers
        // without a pass over the rest of the input at every attempt.
        int count = RegRepeat(operand, min);
        if (count >= min) {
            for (;;) {
                if (lookAheadAllows() && MatchPrim(next))
                    return true;
                if (count >= max || FAbort)
                    break;
                Spend(1);
                FPos = start + count * unit;
                if (RegRepeat(operand, 1) != 1)
                    break;
                ++count;
            }
        }
    }
    FPos = start;
    return false;
}

bool TRegexEngine::MatchPrim(int scan) {
    if (FAbort)
        return false;
    if (FDepth >= kMaxRecursionDepth || static_cast<const char *>(__builtin_frame_address(0)) < FStackFloor) {
        FAbort = reeRecursionTooDeep;
        return false;
    }
    ++FDepth;
    TScopeExit depth([this] { --FDepth; });
    Spend(kCallCost);

    const uint8_t *prog = FProgram.data();
    const int progSize = static_cast<int>(FProgram.size());
    const uint8_t *const entry = FPos;
    auto fail = [&] {
        FPos = entry;
        return false;
    };
    for (;;) {
        if (scan < 0 || scan >= progSize)
            Fail(reeMatchPrimCorruptedPointers);
        const uint8_t op = prog[scan];
        const uint8_t *operand = prog + scan + kNodeSize;
        const int32_t off = ReadInt(prog + scan + 1);
        const int next = off == 0 ? -1 : scan + off;
        switch (op) {
        case opEnd:
            return true;
        case opNothing:
        case opBack:
        case opComment:
            break;
        case opInputStart:
            if (FPos != FInputStart)
                return fail();
            break;
        case opInputEnd:
            if (FPos != FInputEnd)
                return fail();
            break;
        case opLineStart:
            if (!LineStartAt(FPos))
                return fail();
            break;
        case opLineEnd:
            if (!LineEndAt(FPos))
                return fail();
            break;
        case opWordBound:
        case opNotWordBound:
            if (IsWordBoundary(FPos) != (op == opWordBound))
                return fail();
            break;
        case opAnyChar:
            if (FPos >= FInputEnd)
                return fail();
            ++FPos;
            break;
        case opAnyInLine:
            if (FPos >= FInputEnd || InLineSeparator(FPos))
                return fail();
            ++FPos;
            break;
        case opAnyDigit:
            if (FPos >= FInputEnd || *FPos < '0' || *FPos > '9')
                return fail();
            ++FPos;
            break;
        case opNotDigit:
            if (FPos >= FInputEnd || (*FPos >= '0' && *FPos <= '9'))
                return fail();
            ++FPos;
            break;
        case opAnyOf3:
            if (FPos >= FInputEnd || (*FPos != operand[0] && *FPos != operand[1] && *FPos != operand[2]))
                return fail();
            ++FPos;
            break;
        case opAnyBut3:
            if (FPos >= FInputEnd || *FPos == operand[0] || *FPos == operand[1] || *FPos == operand[2])
                return fail();
            ++FPos;
            break;
        case opAnyOfSet:
            if (FPos >= FInputEnd || !InSet(operand, *FPos))
                return fail();
            ++FPos;
            break;
        case opExactly: {
            const int len = operand[0];
            if (FInputEnd - FPos < len || *FPos != operand[1] ||
                (len > 1 && std::memcmp(FPos + 1, operand + 2, len - 1) != 0))
                return fail();
            FPos += len;
            break;
        }
        case opExactlyCI: {
            const int len = operand[0];
            if (FInputEnd - FPos < len)
                return fail();
            for (int k = 0; k < len; ++k) {
                const uint8_t pc = operand[1 + k];
                if (FPos[k] != pc && FPos[k] != FInvTable[pc])
                    return fail();
            }
            FPos += len;
            break;
        }
        case opBackRef:
        case opBackRefCI: {
            const Slot &s = FSlots[operand[0]];
            if (!s.end)
                return fail();
            const long long len = s.end - s.start;
            if (FInputEnd - FPos < len)
                return fail();
            if (op == opBackRef) {
                Spend(len);
                if (std::memcmp(FPos, s.start, len) != 0)
                    return fail();
                FPos += len;
                break;
            }
            for (long long k = 0; k < len; ++k)
                if (FPos[k] != s.start[k] && !(op == opBackRefCI && FPos[k] == FInvTable[s.start[k]])) {
                    Spend(k + 1);
                    return fail();
                }
            Spend(len);
            FPos += len;
            break;
        }
        case opBranch: {
            if (next < 0 || prog[next] != opBranch) {
                scan += kNodeSize; // a single alternative: no way back needed
                continue;
            }
            // An alternative whose first character cannot be here is not worth a call; the last
            // one worth trying needs no way back and goes on in this call.
            auto viableFrom = [&](int br) {
                while (br >= 0 && prog[br] == opBranch) {
                    const int first = LookAhead(br + kNodeSize);
                    if (first < 0 || (FPos < FInputEnd && OperandAccepts(first, *FPos)))
                        return br;
                    const int32_t o = ReadInt(prog + br + 1);
                    br = o == 0 ? -1 : br + o;
                }
                return -1;
            };
            int br = viableFrom(scan);
            while (br >= 0) {
                const int32_t o = ReadInt(prog + br + 1);
                const int following = viableFrom(o == 0 ? -1 : br + o);
                if (following < 0)
                    break;
                if (MatchPrim(br + kNodeSize))
                    return true;
                if (FAbort)
                    return fail();
                br = following;
            }
            if (br < 0)
                return fail();
            scan = br + kNodeSize;
            continue;
        }
        case opStar:
        case opStarNG:
        case opPlus:
        case opPlusNG:
        case opBraces:
        case opBracesNG: {
            const bool braces = op == opBraces || op == opBracesNG;
            const bool greedy = op == opStar || op == opPlus || op == opBraces;
            const int repeated = scan + kNodeSize + (braces ? kBracesOperand : 0);
            const int min = braces ? ReadInt(operand) : (op == opPlus || op == opPlusNG) ? 1 : 0;
            const int max = braces ? ReadInt(operand + 4) : kInfinite;
            if (greedy && RunNeverBacksOff(next, repeated)) {
                // No way back is needed: take the whole run and go on in this call.
                if (RegRepeat(repeated, max) < min || FAbort)
                    return fail();
                break;
            }
            if (RepeatSimple(next, repeated, min, max, greedy))
                return true;
            return fail();
        }
        case opLoopEntry: {
            if (FLoopDepth >= LoopStackMax) {
                FAbort = reeLoopStackExceeded;
                return fail();
            }
            const int saved = FLoopStack[++FLoopDepth];
            const uint8_t *const savedStart = FLoopStart[FLoopDepth];
            FLoopStack[FLoopDepth] = 0;
            if (MatchPrim(next))
                return true;
            FLoopStart[FLoopDepth] = savedStart;
            FLoopStack[FLoopDepth--] = saved;
            return fail();
        }
        case opLoop:
        case opLoopNG: {
            if (FLoopDepth <= 0) {
                FAbort = reeLoopWithoutEntry;
                return fail();
            }
            const int min = ReadInt(operand), max = ReadInt(operand + 4);
            const int body = scan + ReadInt(operand + 8);
            const int d = FLoopDepth;
            const int counter = FLoopStack[d];
            // Each failed way out puts the counter, the iteration's start and the depth back, so an
            // outer attempt that comes through here again sees the loop as it was.
            const uint8_t *const iterationStart = FLoopStart[d];
            auto tryBody = [&] {
                FLoopStack[d] = counter + 1;
                FLoopStart[d] = FPos;
                if (MatchPrim(body))
                    return true;
                FLoopStack[d] = counter;
                FLoopStart[d] = iterationStart;
                FLoopDepth = d;
                return false;
            };
            auto tryRest = [&] {
                FLoopDepth = d - 1;
                if (MatchPrim(next))
                    return true;
                FLoopDepth = d;
                return false;
            };
            if (counter > 0 && FPos == iterationStart) {
                // The iteration took nothing (a back-reference to an empty text): more of them would
                // take nothing again, as many as the count asks, so the loop ends here.
                if (tryRest())
                    return true;
            } else if (counter < min) {
                if (tryBody())
                    return true;
            } else if (op == opLoop) {
                if ((counter < max && tryBody()) || tryRest())
                    return true;
            } else {
                if (tryRest() || (counter < max && tryBody()))
                    return true;
            }
            return fail();
        }
        default:
            if (IsOpen(op)) {
                // The capture itself changes only at the close, so a back-reference inside a
                // repeated group sees the text of the previous repetition.
                const int group = op - opOpen1 + 1;
                Slot &s = FSlots[group];
                const uint8_t *old = s.open;
                s.open = FPos;
                if (FOpenWithoutFrame & (1u << group))
                    break;
                if (MatchPrim(next))
                    return true;
                s.open = old;
                return fail();
            }
            if (IsClose(op)) {
                const int group = op - opClose1 + 1;
                Slot &s = FSlots[group];
                const Slot old = s;
                s.start = s.open;
                s.end = FPos;
                if (FCloseWithoutFrame & (1u << group))
                    break;
                if (MatchPrim(next))
                    return true;
                s = old;
                return fail();
            }
            Fail(reeMatchPrimMemoryCorruption);
        }
        if (next < 0)
            Fail(reeMatchPrimCorruptedPointers);
        scan = next;
    }
}

bool TRegexEngine::MatchAt(const uint8_t *pos) {
    for (int k = 0; k < FGroupsUsed; ++k)
        FSlots[k] = Slot{};
    FPos = pos;
    FLoopDepth = 0;
    FDepth = 0;
    const bool matched = MatchPrim(1);
    if (FAbort) {
        const int code = FAbort;
        FAbort = 0;
        Fail(code);
    }
    if (!matched)
        return false;
    FSlots[0].start = pos;
    FSlots[0].end = FPos;
    return true;
}

bool TRegexEngine::ExecPos(int offset) {
    CheckProgram();
    if (!FInputSet)
        Fail(reeNoInputStringSpecified);
    if (offset < 1)
        Fail(reeOffsetMustBeGreaterThen0);
    const long long length = static_cast<long long>(FInput.size());
    FInputStart = reinterpret_cast<const uint8_t *>(FInput.data());
    FInputEnd = FInputStart + length;
    if (offset <= length + 1 && FindFrom(FInputStart + (offset - 1)))
        return true;
    // A search that fails reports no match, whether or not it tried a position (and a close
    // without a frame may have left a failed way's capture behind).
    for (auto &slot : FSlots)
        slot = Slot{};
    return false;
}

bool TRegexEngine::FindFrom(const uint8_t *s) {
    // Once found, the string need not be looked for again until a search starts past it (ExecNext
    // after ExecNext would otherwise search the same stretch again and again).
    if (FMustAppear >= 0 && !(FMustAppearAt && s <= FMustAppearAt)) {
        const void *hit = memmem(s, FInputEnd - s, FProgram.data() + FMustAppear, FMustAppearLen);
        if (!hit)
            return false;
        FMustAppearAt = static_cast<const uint8_t *>(hit);
    }
    FLoopDepth = 0;
    FSteps = 0;
    FAbort = 0;
    FStackFloor = StackFloor();
    if (FAnchored)
        return MatchAt(s);
    if (FStartChar >= 0) {
        BuildStartFollow();
        while (s < FInputEnd) {
            s = static_cast<const uint8_t *>(std::memchr(s, FStartChar, FInputEnd - s));
            if (!s)
                return false;
            // The character after the literal must fit what follows it.
            if (!FStartFollowAny && (FInputEnd - s <= FStartLen || !FStartFollowSet[s[FStartLen]])) {
                ++s;
                continue;
            }
            if (MatchAt(s))
                return true;
            ++s;
        }
        return false;
    }
    if (FLineAnchored) {
        // Only the input start and the character after a line separator can begin a line.
        if (s == FInputStart && s < FInputEnd) {
            if (FFirstChars[*s] && MatchAt(s))
                return true;
            ++s;
        }
        if (s >= FInputEnd)
            return false; // (the end of the input is never tried; nor is the byte before an empty one)
        const int tail = FPairedAssigned ? static_cast<uint8_t>(FPairedTail) : -1;
        // The separators, each once (a walk over the few characters given, not over all 256:
        // this runs at every ExecNext).
        int seps[2], count = 0;
        auto addSeparator = [&](int c) {
            if ((count < 1 || seps[0] != c) && (count < 2 || seps[1] != c))
                seps[count < 2 ? count : 1] = c, ++count;
        };
        for (char c : FLineSeparators)
            addSeparator(static_cast<uint8_t>(c));
        if (tail >= 0)
            addSeparator(tail);
        if (count > 2) {
            for (; s < FInputEnd; ++s)
                if ((FLineSeparatorSet[s[-1]] || s[-1] == tail) && FFirstChars[*s] && LineStartAt(s) && MatchAt(s))
                    return true;
            return false;
        }
        // One or two separators (the usual CR and LF): jump from one to the next, keeping where
        // each occurs next so that a rare one is not searched for again and again.
        const uint8_t *next[2] = {nullptr, nullptr};
        auto find = [&](int k, const uint8_t *from) {
            const void *hit = std::memchr(from, seps[k], FInputEnd - from);
            return hit ? static_cast<const uint8_t *>(hit) : FInputEnd;
        };
        // What the search before found is kept too: ExecNext goes on from where it stopped.
        for (int k = 0; k < count; ++k) {
            SeparatorScan &known = FSeparatorScan[k];
            if (known.from && known.c == seps[k] && known.from <= s - 1 && s - 1 <= known.next)
                next[k] = known.next;
            else
                next[k] = find(k, s - 1);
        }
        auto keep = [&] {
            for (int k = 0; k < count; ++k)
                FSeparatorScan[k] = {seps[k], s, next[k]};
        };
        while (s < FInputEnd) {
            const int k = count == 2 && next[1] < next[0] ? 1 : 0;
            if (count == 0 || next[k] >= FInputEnd)
                return false;
            s = next[k] + 1;
            next[k] = s < FInputEnd ? find(k, s) : FInputEnd;
            if (s < FInputEnd && FFirstChars[*s] && LineStartAt(s) && MatchAt(s)) {
                keep();
                return true;
            }
        }
        return false;
    }
    if (int ahead = -1, run = LeadingRun(ahead); run >= 0) {
        // An attempt inside a run ends where the failed attempt at the run's start ended, at the
        // same place and with the same captures, so it would fail too: go on after the run.
        while ((s = NextCandidate(s)) < FInputEnd) {
            if (ahead >= 0) {
                // The run is taken whole: where the character after it cannot go on, the attempt
                // would fail there, and setting one up costs far more than this look.
                const uint8_t *end = s;
                while (end < FInputEnd && OperandAccepts(run, *end))
                    ++end;
                if (end < FInputEnd && OperandAccepts(ahead, *end) && MatchAt(s))
                    return true;
                s = end < FInputEnd ? end + 1 : end;
                continue;
            }
            if (MatchAt(s))
                return true;
            if (!OperandAccepts(run, *s++))
                continue;
            while (s < FInputEnd && OperandAccepts(run, *s))
                ++s;
            // The empty run at its end was tried too, by the same attempt.
            if (s < FInputEnd)
                ++s;
        }
        return false;
    }
    BuildStartFollow();
    const uint8_t *prog = FProgram.data();
    const uint8_t *literal = FStartNext >= 0 && prog[FLead] == opExactlyCI ? prog + FLead + kNodeSize + 1 : nullptr;
    const int boundary = FLead >= 0 && (prog[FLead] == opWordBound || prog[FLead] == opNotWordBound) ? prog[FLead] : -1;
    for (s = NextCandidate(s); s < FInputEnd; s = NextCandidate(s + 1)) {
        // A match that begins with "\b" (or "\B") begins only where the text has (or lacks) a
        // boundary: inside a word, for "\b\w", no attempt is worth setting up.
        if (boundary >= 0 && IsWordBoundary(s) != (boundary == opWordBound))
            continue;
        // The leading node's first character fits (NextCandidate); its others and the character
        // after it are checked here, before an attempt is set up.
        if (literal) {
            if (FInputEnd - s < FStartLen)
                continue;
            int k = 1;
            while (k < FStartLen && (s[k] == literal[k] || s[k] == FInvTable[literal[k]]))
                ++k;
            if (k < FStartLen)
                continue;
        }
        if (!FStartFollowAny && (FInputEnd - s <= FStartLen || !FStartFollowSet[s[FStartLen]]))
            continue;
        if (!FLeadPairs.empty()) {
            // Every alternative takes two characters at least, and only some pairs begin one.
            if (FInputEnd - s < 2)
                return false;
            const unsigned pair = unsigned(s[0]) << 8 | s[1];
            if (!(FLeadPairs[pair >> 6] >> (pair & 63) & 1))
                continue;
        }
        if (MatchAt(s))
            return true;
    }
    return false;
}

void TRegexEngine::BuildStartFollow() {
    if (FStartFollowKnown)
        return;
    std::vector<uint8_t> visited(FProgram.size());
    std::fill(std::begin(FStartFollowSet), std::end(FStartFollowSet), false);
    FStartFollowAny = FStartNext < 0 || CollectFirstChars(FStartNext, visited, FStartFollowSet);
    // The alternatives at the top ("table|span|div"), or those of a leading group ("(table|span)s").
    FLeadPairs.clear();
    const int lead = SkipMarks(1);
    if (lead >= 0 && FProgram[lead] == opBranch && !AddLeadPairs(lead))
        FLeadPairs.clear();
    FStartFollowKnown = true;
}

bool TRegexEngine::AddLeadPairs(int node) {
    const uint8_t *prog = FProgram.data();
    FLeadPairs.assign(65536 / 64, 0);
    for (int b = node; b >= 0 && prog[b] == opBranch; b = NextNode(b)) {
        const int n = SkipMarks(b + kNodeSize);
        if (n < 0 || (prog[n] != opExactly && prog[n] != opExactlyCI) || prog[n + kNodeSize] < 2)
            return false;
        const uint8_t *literal = prog + n + kNodeSize + 1;
        const bool ci = prog[n] == opExactlyCI;
        for (const uint8_t first : {literal[0], ci ? FInvTable[literal[0]] : literal[0]})
            for (const uint8_t second : {literal[1], ci ? FInvTable[literal[1]] : literal[1]}) {
                const unsigned pair = unsigned(first) << 8 | second;
                FLeadPairs[pair >> 6] |= uint64_t(1) << (pair & 63);
            }
    }
    return true;
}

const uint8_t *TRegexEngine::NextCandidate(const uint8_t *s) const {
    const bool *first = FFirstChars;
    // Most characters of a text cannot begin a match: eight look-ups and one branch per step.
    while (FInputEnd - s >= 8 && !(first[s[0]] | first[s[1]] | first[s[2]] | first[s[3]] | first[s[4]] |
                                   first[s[5]] | first[s[6]] | first[s[7]]))
        s += 8;
    while (s < FInputEnd && !first[*s])
        ++s;
    return s;
}

int TRegexEngine::LeadingRun(int &Ahead) {
    Ahead = -1;
    if (FLead < 0)
        return -1;
    const uint8_t *prog = FProgram.data();
    const uint8_t op = prog[FLead];
    if (op != opStar && op != opPlus)
        return -1;
    const int operand = FLead + kNodeSize;
    const int32_t off = ReadInt(prog + FLead + 1);
    const int next = off == 0 ? -1 : FLead + off;
    if (!RunNeverBacksOff(next, operand))
        return -1;
    Ahead = LookAhead(next);
    return operand;
}
