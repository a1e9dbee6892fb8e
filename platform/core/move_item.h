// Moving one element of a vector to another index, shifting those between: the shared step of
// the lists' Move.
#pragma once

#include <algorithm>
#include <vector>

namespace core {

template <typename T> void MoveItem(std::vector<T> &items, int curIndex, int newIndex) {
    const auto first = items.begin();
    if (curIndex < newIndex)
        std::rotate(first + curIndex, first + curIndex + 1, first + newIndex + 1);
    else if (curIndex > newIndex)
        std::rotate(first + newIndex, first + curIndex, first + curIndex + 1);
}

} // namespace core
