// What a fuzz target does when a property it checks does not hold: stop at once, so that the fuzzer
// keeps the input as a crash and the replay test fails on it.
#pragma once

#include <cstdlib>

inline void FuzzCheck(bool Holds) {
    if (!Holds)
        std::abort();
}
