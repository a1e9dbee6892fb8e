// The engine against a naive twin: small patterns are generated as syntax trees, printed for the
// engine, and matched by a plain continuation-passing backtracker written straight from the meaning
// of each construct. Both must agree on where the leftmost match is and on every group's text.
//
// The engine tries only positions whose character can begin a match, so an empty match is not always
// found; where the twin's leftmost match is empty, the engine's match (if any) is checked against the
// twin's first match at the same position instead.
#include "support/tests/regex_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

struct Node {
    enum Kind { Lit, Any, Class, NotClass, Group, Repeat, BackRef, Start, End } kind = Lit;
    char c = 'a';
    int group = 0;
    int min = 0, max = 0;
    bool greedy = true;
    std::string quant; // as printed: "*", "+?", "{1,3}" ...
    std::vector<std::vector<Node>> alts;
    std::vector<Node> sub; // the repeated atom
};
using Seq = std::vector<Node>;

bool Width(const Node &n);
bool SeqWidth(const Seq &s) {
    for (const Node &n : s)
        if (Width(n))
            return true;
    return false;
}
// Whether the engine considers the part to always consume (back-references count as consuming).
bool Width(const Node &n) {
    switch (n.kind) {
    case Node::Start:
    case Node::End:
        return false;
    case Node::Group:
        for (const Seq &s : n.alts)
            if (!SeqWidth(s))
                return false;
        return true;
    case Node::Repeat:
        return n.min > 0 && Width(n.sub[0]);
    default:
        return true;
    }
}

class Generator {
  public:
    explicit Generator(unsigned seed) : rng(seed) {}
    Seq Pattern() {
        groups = 0;
        closed.clear();
        return Sequence(0);
    }

  private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    Seq Sequence(int depth) {
        Seq s;
        const int pieces = 1 + Pick(3);
        for (int k = 0; k < pieces; ++k)
            s.push_back(Piece(depth));
        return s;
    }
    Node Atom(int depth) {
        Node n;
        const int r = Pick(depth < 2 ? 11 : 8);
        if (r <= 2) {
            n.kind = Node::Lit;
            n.c = "ab"[Pick(2)];
        } else if (r == 3) {
            n.kind = Node::Any;
        } else if (r == 4) {
            n.kind = Pick(2) ? Node::Class : Node::NotClass;
        } else if (r == 5) {
            n.kind = Pick(2) ? Node::Start : Node::End;
        } else if (r <= 7) {
            // Back-references only outside groups, so a group never repeats on an empty reference.
            if (depth > 0 || closed.empty())
                return Atom(depth);
            n.kind = Node::BackRef;
            n.group = closed[Pick(static_cast<int>(closed.size()))];
        } else {
            if (groups >= 9)
                return Atom(depth);
            n.kind = Node::Group;
            n.group = ++groups;
            const int alts = 1 + Pick(2);
            for (int k = 0; k < alts; ++k)
                n.alts.push_back(Pick(5) ? Sequence(depth + 1) : Seq{});
            closed.push_back(n.group);
        }
        return n;
    }
    Node Piece(int depth) {
        Node atom = Atom(depth);
        if (Pick(2))
            return atom;
        Node rep;
        rep.kind = Node::Repeat;
        rep.greedy = Pick(3) != 0;
        const int r = Width(atom) ? Pick(4) : 2; // "*", "+" and braces need an operand with width
        if (r == 0)
            rep.min = 0, rep.max = 1 << 30, rep.quant = "*";
        else if (r == 1)
            rep.min = 1, rep.max = 1 << 30, rep.quant = "+";
        else if (r == 2)
            rep.min = 0, rep.max = 1, rep.quant = "?";
        else {
            rep.min = Pick(3);
            rep.max = rep.min + Pick(3);
            rep.quant = "{" + std::to_string(rep.min) + "," + std::to_string(rep.max) + "}";
        }
        if (!rep.greedy)
            rep.quant += "?";
        rep.sub.push_back(std::move(atom));
        return rep;
    }

    std::mt19937 rng;
    int groups = 0;
    std::vector<int> closed;
};

std::string Print(const Seq &s);
std::string Print(const Node &n) {
    switch (n.kind) {
    case Node::Lit:
        return std::string(1, n.c);
    case Node::Any:
        return ".";
    case Node::Class:
        return "[ab]";
    case Node::NotClass:
        return "[^a]";
    case Node::Start:
        return "^";
    case Node::End:
        return "$";
    case Node::BackRef:
        return "\\" + std::to_string(n.group);
    case Node::Group: {
        std::string out = "(";
        for (size_t k = 0; k < n.alts.size(); ++k)
            out += (k ? "|" : "") + Print(n.alts[k]);
        return out + ")";
    }
    case Node::Repeat:
        return Print(n.sub[0]) + n.quant;
    }
    return "";
}
std::string Print(const Seq &s) {
    std::string out;
    for (const Node &n : s)
        out += Print(n);
    return out;
}

// The twin: plain backtracking with continuations.
class Twin {
  public:
    using Cont = std::function<bool(int)>;
    Twin(const std::string &text) : s(text), caps(16, {-1, -1}) {}

    // The first match that starts at p, if any.
    std::optional<regex_test::Groups> At(const Seq &pattern, int groupCount, int p, bool &empty) {
        std::fill(caps.begin(), caps.end(), std::pair<int, int>{-1, -1});
        int end = -1;
        if (!MatchSeq(pattern, 0, p, [&](int e) {
                end = e;
                return true;
            }))
            return std::nullopt;
        empty = end == p;
        regex_test::Groups g{s.substr(p, end - p)};
        for (int n = 1; n <= groupCount; ++n)
            g.push_back(caps[n].first < 0 ? "<unset>" : s.substr(caps[n].first, caps[n].second - caps[n].first));
        while (g.size() > 1 && g.back() == "<unset>")
            g.pop_back();
        return g;
    }
    std::optional<regex_test::Groups> Leftmost(const Seq &pattern, int groupCount, bool &empty) {
        for (int p = 0; p <= static_cast<int>(s.size()); ++p)
            if (auto g = At(pattern, groupCount, p, empty))
                return g;
        return std::nullopt;
    }

  private:
    bool MatchSeq(const Seq &seq, size_t i, int pos, const Cont &k) {
        if (i == seq.size())
            return k(pos);
        return MatchNode(seq[i], pos, [&](int p) { return MatchSeq(seq, i + 1, p, k); });
    }
    bool MatchNode(const Node &n, int pos, const Cont &k) {
        const int len = static_cast<int>(s.size());
        switch (n.kind) {
        case Node::Lit:
            return pos < len && s[pos] == n.c && k(pos + 1);
        case Node::Any:
            return pos < len && k(pos + 1);
        case Node::Class:
            return pos < len && (s[pos] == 'a' || s[pos] == 'b') && k(pos + 1);
        case Node::NotClass:
            return pos < len && s[pos] != 'a' && k(pos + 1);
        case Node::Start:
            return pos == 0 && k(pos);
        case Node::End:
            return pos == len && k(pos);
        case Node::BackRef: {
            const auto [from, to] = caps[n.group];
            if (from < 0 || s.compare(pos, to - from, s, from, to - from) != 0 || pos + (to - from) > len)
                return false;
            return k(pos + (to - from));
        }
        case Node::Group:
            for (const Seq &alt : n.alts) {
                if (MatchSeq(alt, 0, pos, [&](int p) {
                        const auto old = caps[n.group];
                        caps[n.group] = {pos, p};
                        if (k(p))
                            return true;
                        caps[n.group] = old;
                        return false;
                    }))
                    return true;
            }
            return false;
        case Node::Repeat:
            return Rep(n, 0, pos, k);
        }
        return false;
    }
    // An iteration that consumes nothing ends the repeat: repeating it could change nothing.
    bool Rep(const Node &n, int count, int pos, const Cont &k) {
        auto more = [&] {
            return count < n.max &&
                   MatchNode(n.sub[0], pos, [&](int p) { return p == pos ? k(p) : Rep(n, count + 1, p, k); });
        };
        if (n.greedy)
            return more() || (count >= n.min && k(pos));
        return (count >= n.min && k(pos)) || more();
    }

    const std::string &s;
    std::vector<std::pair<int, int>> caps;
};

int CountGroups(const Seq &s);
int CountGroups(const Node &n) {
    int g = n.kind == Node::Group ? 1 : 0;
    for (const Seq &a : n.alts)
        g += CountGroups(a);
    for (const Node &c : n.sub)
        g += CountGroups(c);
    return g;
}
int CountGroups(const Seq &s) {
    int g = 0;
    for (const Node &n : s)
        g += CountGroups(n);
    return g;
}

std::string Show(const std::optional<regex_test::Groups> &g) {
    if (!g)
        return "no match";
    std::string out;
    for (const std::string &t : *g)
        out += "[" + t + "]";
    return out;
}

TEST(RegexTwin, GeneratedPatternsAgreeWithNaiveBacktracking) {
    Generator gen(20240601);
    std::mt19937 rng(7);
    int compared = 0, skippedEmpty = 0;
    for (int round = 0; round < 4000; ++round) {
        const Seq pattern = gen.Pattern();
        const std::string text = Print(pattern);
        const int groups = CountGroups(pattern);
        TRegexEngine re;
        re.SetExpression(text);
        for (int k = 0; k < 12; ++k) {
            std::string input;
            const int len = std::uniform_int_distribution<int>(0, 7)(rng);
            for (int c = 0; c < len; ++c)
                input += "abc"[std::uniform_int_distribution<int>(0, 2)(rng)];
            bool empty = false;
            auto expected = Twin(input).Leftmost(pattern, groups, empty);
            std::optional<regex_test::Groups> got;
            try {
                got = regex_test::Search(re, input, groups);
            } catch (const ERegexEngine &e) {
                ADD_FAILURE() << "/" << text << "/ raised " << e.Message();
                break;
            }
            if (expected && empty) {
                // The engine may pass over this empty match; what it does find must be the twin's
                // first match at the same place.
                ++skippedEmpty;
                if (!got)
                    continue;
                expected = Twin(input).At(pattern, groups, re.MatchPos(0) - 1, empty);
            }
            ++compared;
            if (got != expected) {
                ADD_FAILURE() << "/" << text << "/ on \"" << input << "\": engine " << Show(got) << ", twin "
                              << Show(expected);
                return;
            }
        }
    }
    EXPECT_GT(compared, 20000);
}

} // namespace
