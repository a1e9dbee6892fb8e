// The editor's small pattern matcher: "^", "$", ".", "\x", sets "[a-z]" and "[^...]", groups "{...}"
// and the greedy quantifiers "*" and "+", searched in one line at a time, forward or backward,
// with backtracking. Each search has a step budget so that a pathological pattern cannot stall
// the editor: past it the line counts as "not found" and BudgetExceeded() tells the caller to warn.
#pragma once

#include "editor/foundation/ed_text.h"

#include <cstdint>
#include <vector>

class TPatternMatcher {
  public:
    // Raises Exception("<expr> is invalid mask at (<pos>)") for a bad pattern.
    TPatternMatcher(EdStringView Expression, bool CaseSensitive);

    // 1-based positions; on success Position is the match's first character and Length its length.
    bool Find(EdStringView Text, int &Position, bool Forward, int &Length);
    bool Search(EdStringView Text, int &Position, bool Forward, int &EndOffset);

    bool BudgetExceeded() const { return FBudgetExceeded; }
    // Node visits allowed per line.
    static constexpr std::int64_t StepBudget = 2'000'000;

  private:
    enum Kind : std::uint8_t { nkLiteral, nkAny, nkSet, nkStart, nkEnd, nkOpen, nkClose, nkPlus = 8, nkStar = 9 };
    struct Range {
        EdChar Lo, Hi;
    };
    struct Node {
        int Link = -1;
        Kind K = nkLiteral;
        EdChar Ch = 0;
        bool Negated = false;
        std::vector<Range> Set;
    };
    struct Backtrack {
        int Pos;
        int NodeIndex;
    };
    void Compile();
    [[noreturn]] void Error(size_t Index) const;
    int MatchNode(int Pos, int NodeIndex);
    bool MatchRange(int &Pos, int First, int Last);
    bool MatchOnce(int &Pos, int First, int Last);
    bool InSet(const Node &N, EdChar C) const;
    EdChar Fold(EdChar C) const { return FCaseSensitive ? C : EdUpCase(C); }

    std::vector<Node> FNodes;
    std::vector<Backtrack> FStack;
    bool FCaseSensitive;
    EdString FExpression;
    EdStringView FText;
    int FEndOffset = 0;
    std::int64_t FSteps = 0;
    bool FBudgetExceeded = false;
};
