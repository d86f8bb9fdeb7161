// What a fuzz target asserts: a property that does not hold stops the run,
// so that libFuzzer keeps the input as a finding.
#pragma once

#include <cstdlib>

namespace fuzz {

inline void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace fuzz
