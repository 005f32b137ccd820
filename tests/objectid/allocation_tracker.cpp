/*
 * Global operator new and delete on top of malloc and free, with an atomic record of the largest
 * request since the last reset.
 */
#include "tests/objectid/allocation_tracker.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> largestAllocation{0};
}  // namespace

void* operator new(std::size_t size) {
  std::size_t largest = largestAllocation.load(std::memory_order_relaxed);
  // A failed exchange reloads largest, so a bigger size stored by another thread ends the loop.
  while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
  }
  // malloc(0) may return null, which would look like a failure.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace quindle::testing {

void ResetLargestAllocation() { largestAllocation = 0; }
std::size_t LargestAllocation() { return largestAllocation; }

}  // namespace quindle::testing
