#pragma once

// The temporary files that are being written, which an interrupt removes before the program
// ends (common/platform.h). Internal to the common library's system sources.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace quindle::platform {

// Paths of files to remove where the program is interrupted, in room of its own, so that the
// interrupt's handler, which may run at any point of the program, neither allocates nor waits.
// A path is stored whole before it is marked as stored, and the handler passes over a slot that
// is being filled.
template <typename Char>
class PendingRemovals {
 public:
  // More files than a program writes at once; a path longer than kLongestPath is not kept.
  static constexpr std::size_t kSlots = 8;
  static constexpr std::size_t kLongestPath = 4096;  // characters, the terminating zero included

  // Keeps path; false where there is no room for it.
  bool Add(std::basic_string_view<Char> path) {
    if (path.size() >= kLongestPath) return false;
    for (Slot& slot : slots_) {
      State free = State::Free;
      if (!slot.state.compare_exchange_strong(free, State::Filling, std::memory_order_acquire)) {
        continue;
      }
      std::copy(path.begin(), path.end(), slot.path.begin());
      slot.path[path.size()] = Char{0};
      slot.state.store(State::Stored, std::memory_order_release);
      return true;
    }
    return false;
  }

  // Drops path, which is then no longer removed.
  void Forget(std::basic_string_view<Char> path) {
    for (Slot& slot : slots_) {
      if (slot.state.load(std::memory_order_acquire) == State::Stored &&
          path == std::basic_string_view<Char>(slot.path.data())) {
        slot.state.store(State::Free, std::memory_order_release);
        return;
      }
    }
  }

  // Calls remove with each stored path, zero-terminated.
  template <typename Remove>
  void RemoveAll(Remove remove) const {
    for (const Slot& slot : slots_) {
      if (slot.state.load(std::memory_order_acquire) == State::Stored) remove(slot.path.data());
    }
  }

 private:
  enum class State : unsigned char { Free, Filling, Stored };
  static_assert(std::atomic<State>::is_always_lock_free, "a handler may read it at any point");

  struct Slot {
    std::atomic<State> state{State::Free};
    std::array<Char, kLongestPath> path{};
  };
  std::array<Slot, kSlots> slots_{};
};

}  // namespace quindle::platform
