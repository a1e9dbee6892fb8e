// A window's options handed on to the views it holds: each mapped option of the view follows the
// window's, the view's other options stay.
#pragma once

#include "platform/core/set.h"

#include <initializer_list>
#include <utility>

template <class From, class To>
TSet<To> FollowOptions(TSet<To> Target, TSet<From> Source, std::initializer_list<std::pair<From, To>> Map) {
    for (const auto &[from, to] : Map)
        if (Source.Contains(from))
            Target.Include(to);
        else
            Target.Exclude(to);
    return Target;
}
