#pragma once

#include <cstdlib>

// What a fuzz target checks beyond crashes: a property that fails ends the run, and
// libFuzzer keeps the input.
inline void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}
