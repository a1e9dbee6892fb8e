#include "editor/parser/pattern_matcher.h"

#include "platform/core/exceptions.h"

#include <algorithm>

namespace {
struct BudgetOut {};
} // namespace

TPatternMatcher::TPatternMatcher(EdStringView Expression, bool CaseSensitive)
    : FCaseSensitive(CaseSensitive), FExpression(Expression) {
    Compile();
}

void TPatternMatcher::Error(size_t Index) const {
    throw Exception(EdToUtf8(FExpression) + " is invalid mask at (" + std::to_string(Index + 1) + ")");
}

void TPatternMatcher::Compile() {
    FNodes.clear();
    const EdString &e = FExpression;
    const size_t n = e.size();
    std::vector<int> open;
    int lastGroupOpen = -1; // set while the last token closed a group (by "}" or by wrapping)
    auto add = [&](Node node) {
        FNodes.push_back(std::move(node));
        return static_cast<int>(FNodes.size()) - 1;
    };
    auto quantified = [&](size_t i) { return i + 1 < n && (e[i + 1] == U'*' || e[i + 1] == U'+'); };
    auto wrap = [&](Node node, size_t i) {
        if (quantified(i)) {
            int o = add(Node{-1, nkOpen, 0, false, {}});
            add(std::move(node));
            add(Node{-1, nkClose, 0, false, {}});
            lastGroupOpen = o;
        } else {
            add(std::move(node));
            lastGroupOpen = -1;
        }
    };
    for (size_t i = 0; i < n; ++i) {
        EdChar c = e[i];
        switch (c) {
        case U'^':
            add(Node{-1, nkStart, 0, false, {}});
            lastGroupOpen = -1;
            break;
        case U'$':
            add(Node{-1, nkEnd, 0, false, {}});
            lastGroupOpen = -1;
            break;
        case U'.':
            add(Node{-1, nkAny, 0, false, {}});
            lastGroupOpen = -1;
            break;
        case U'\\':
            if (i + 1 >= n)
                Error(i);
            ++i;
            add(Node{-1, nkLiteral, Fold(e[i]), false, {}});
            lastGroupOpen = -1;
            break;
        case U'[': {
            size_t start = i;
            Node node;
            node.K = nkSet;
            ++i;
            if (i < n && e[i] == U'^') {
                node.Negated = true;
                ++i;
            }
            bool closed = false, any = false;
            EdChar prev = 0;
            bool havePrev = false;
            for (; i < n; ++i) {
                EdChar s = e[i];
                if (s == U']') {
                    closed = true;
                    break;
                }
                if (s == U'-') {
                    if (!havePrev)
                        Error(i);
                    if (i + 1 >= n)
                        Error(i);
                    ++i;
                    EdChar y = Fold(e[i]);
                    if (y >= prev)
                        node.Set.push_back({prev, y});
                    any = true;
                    continue; // ranges do not chain: prev stays
                }
                if (s == U'\\' && i + 1 < n && EdStringView(U"$*+.[]^{}-").find(e[i + 1]) != EdStringView::npos)
                    s = e[++i];
                s = Fold(s);
                node.Set.push_back({s, s});
                prev = s;
                havePrev = any = true;
            }
            if (!closed || !any)
                Error(closed ? i : start);
            wrap(std::move(node), i);
            break;
        }
        case U'{':
            open.push_back(add(Node{-1, nkOpen, 0, false, {}}));
            lastGroupOpen = -1;
            break;
        case U'}':
            if (open.empty())
                Error(i);
            lastGroupOpen = open.back();
            open.pop_back();
            add(Node{-1, nkClose, 0, false, {}});
            break;
        case U'*':
        case U'+': {
            if (FNodes.empty())
                Error(i);
            int last = static_cast<int>(FNodes.size()) - 1;
            Kind k = FNodes[static_cast<size_t>(last)].K;
            if (k == nkStart || k == nkEnd || k == nkStar || k == nkPlus)
                Error(i);
            int first = lastGroupOpen >= 0 ? lastGroupOpen : last;
            for (int a = first; a <= last; ++a)
                if (FNodes[static_cast<size_t>(a)].Link == -1)
                    FNodes[static_cast<size_t>(a)].Link = last;
            add(Node{-1, c == U'*' ? nkStar : nkPlus, 0, false, {}});
            lastGroupOpen = -1;
            break;
        }
        default:
            wrap(Node{-1, nkLiteral, Fold(c), false, {}}, i);
            break;
        }
    }
    if (!open.empty())
        Error(n == 0 ? 0 : n - 1);
    add(Node{-1, nkLiteral, 0, false, {}});
}

bool TPatternMatcher::InSet(const Node &N, EdChar C) const {
    for (const Range &r : N.Set)
        if (C >= r.Lo && C <= r.Hi)
            return true;
    return false;
}

int TPatternMatcher::MatchNode(int Pos, int NodeIndex) {
    if (++FSteps > StepBudget)
        throw BudgetOut{};
    const Node &node = FNodes[static_cast<size_t>(NodeIndex)];
    const int len = static_cast<int>(FText.size());
    const bool atEnd = Pos >= len;
    const EdChar ch = atEnd ? 0 : Fold(FText[static_cast<size_t>(Pos)]);
    if (node.K == nkLiteral && node.Ch == 0) {
        FEndOffset = Pos;
        return 1;
    }
    FEndOffset = 0;
    switch (node.K) {
    case nkLiteral:
        return !atEnd && ch == node.Ch ? 3 : 0;
    case nkAny:
        return 3;
    case nkSet:
        return (InSet(node, ch) != node.Negated) ? 3 : 0;
    case nkStart:
        return Pos == 0 ? 2 : 0;
    case nkEnd:
        return atEnd ? 2 : 0;
    default:
        return 2;
    }
}

bool TPatternMatcher::MatchOnce(int &Pos, int First, int Last) {
    int saved = Pos;
    if (MatchRange(Pos, First, Last) && Pos != saved)
        return true;
    Pos = saved;
    return false;
}

bool TPatternMatcher::MatchRange(int &Pos, int First, int Last) {
    bool ended = false;
    const int len = static_cast<int>(FText.size());
    int a = First;
    while (a <= Last) {
        const Node &node = FNodes[static_cast<size_t>(a)];
        if (node.Link != -1 && node.Link != Last) {
            int link = node.Link;
            bool star = FNodes[static_cast<size_t>(link) + 1].K == nkStar;
            if (Pos >= len) {
                if (!star)
                    return false;
            } else {
                if (!star && !MatchOnce(Pos, a, link))
                    return false;
                FStack.push_back({Pos, link + 2});
                while (Pos < len && MatchOnce(Pos, a, link))
                    FStack.push_back({Pos, link + 2});
            }
            a = link + 2;
            continue;
        }
        switch (MatchNode(Pos, a)) {
        case 0:
            return false;
        case 1:
            return true;
        case 3:
            if (Pos < len)
                ++Pos;
            else if (ended)
                return false;
            else
                ended = true;
            break;
        default:
            break;
        }
        ++a;
    }
    return true;
}

bool TPatternMatcher::Search(EdStringView Text, int &Position, bool Forward, int &EndOffset) {
    FText = Text;
    EndOffset = 0;
    FSteps = 0;
    FBudgetExceeded = false;
    const int len = static_cast<int>(Text.size());
    Position = std::min(Position, len);
    if (len == 0) {
        bool ok = FExpression == U"^" || FExpression == U"$" || FExpression == U"^$";
        if (!ok)
            Position = 0;
        return ok;
    }
    FStack.clear();
    int start = Position <= 0 ? 1 : Position;
    const int last = static_cast<int>(FNodes.size()) - 1;
    try {
        for (;;) {
            int pos = start - 1;
            bool ok = MatchRange(pos, 0, last);
            while (!ok && !FStack.empty()) {
                Backtrack b = FStack.back();
                FStack.pop_back();
                pos = b.Pos;
                ok = MatchRange(pos, b.NodeIndex, last);
            }
            if (ok) {
                Position = start;
                EndOffset = FEndOffset;
                return true;
            }
            if (Forward) {
                if (++start > len)
                    break;
            } else if (--start < 1)
                break;
        }
    } catch (const BudgetOut &) {
        FBudgetExceeded = true;
    }
    FStack.clear();
    Position = 0;
    EndOffset = 0;
    return false;
}

bool TPatternMatcher::Find(EdStringView Text, int &Position, bool Forward, int &Length) {
    Length = 0;
    const int len = static_cast<int>(Text.size());
    if (FExpression == U"$" && (Forward || Position == len)) {
        Position = len + 1;
        return true;
    }
    int endOffset = 0;
    if (!Search(Text, Position, Forward, endOffset))
        return false;
    Length = endOffset > 0 ? endOffset + 1 - Position : -Position;
    if (Length < 0)
        Length = 0;
    return true;
}
