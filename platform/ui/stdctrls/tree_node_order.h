// How a tree orders its nodes: by text, ignoring case, read in place where a node keeps its text
// whole; shared by the nodes' own sorting and the view's.
#pragma once

#include "platform/core/sysutils.h"
#include "platform/ui/stdctrls/tree_view.h"

#include <algorithm>
#include <vector>

namespace stdctrls {

inline int CompareText(std::string_view A, std::string_view B) {
    int c = AnsiCompareText(A, B);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Two nodes' texts, read in place where the nodes have them whole.
inline int CompareNodeTexts(const TTreeNode *A, const TTreeNode *B) {
    const auto a = A->TextInPlace(), b = B->TextInPlace();
    return a && b ? CompareText(*a, *b) : CompareText(A->Text(), B->Text());
}

// A stable sort of a sibling list; a list in order already (a sorted tree sorted again) costs one
// comparison per node.
template <class C> void SortNodes(std::vector<TTreeNode *> &Nodes, C Compare) {
    auto less = [&](TTreeNode *A, TTreeNode *B) { return Compare(A, B) < 0; };
    if (!std::is_sorted(Nodes.begin(), Nodes.end(), less))
        std::stable_sort(Nodes.begin(), Nodes.end(), less);
}

} // namespace stdctrls
