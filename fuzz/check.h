#pragma once

#include <cstdlib>

// Stops a fuzz run, so that the fuzzer keeps the input, when what a reader gave breaks its
// promise.
namespace quindle::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace quindle::fuzz
