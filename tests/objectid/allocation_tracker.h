#pragma once

#include <cstddef>

// The test program that links allocation_tracker.cpp replaces the global operator new with one
// that remembers the largest single request.
namespace quindle::testing {

void ResetLargestAllocation();
// The largest size asked of operator new since the last reset.
std::size_t LargestAllocation();

}  // namespace quindle::testing
