#pragma once

#include <utility>
#include <variant>

namespace quindle {

// The outcome of an operation that can fail: either its value or a description of the failure.
// Failures are plain values; they are turned into text only where a user sees them.
template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

// The outcome of an operation that gives no value when it succeeds.
template <typename E>
using Status = Result<std::monostate, E>;

inline constexpr std::monostate kOk{};

}  // namespace quindle
