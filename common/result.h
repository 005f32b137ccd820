#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace quindle {

// The outcome of an operation that can fail: either its value or a description of the failure.
// Failures are plain values; they are turned into text only where a user sees them.
//
// The shape is that of C++23's std::expected (has_value, *, ->, value, error, and_then,
// transform), so that moving to it later is a change of names only.
template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

  // The result of f(value), which must itself be a Result with the same error type; or this
  // failure, passed on.
  template <typename F>
  auto and_then(F&& f) const& -> std::invoke_result_t<F, const T&> {
    if (!has_value()) return error();
    return std::forward<F>(f)(value());
  }
  template <typename F>
  auto and_then(F&& f) && -> std::invoke_result_t<F, T&&> {
    if (!has_value()) return std::move(*this).error();
    return std::forward<F>(f)(std::move(*this).value());
  }

  // f(value) as the new value; or this failure, passed on.
  template <typename F>
  auto transform(F&& f) const& -> Result<std::invoke_result_t<F, const T&>, E> {
    if (!has_value()) return error();
    return std::forward<F>(f)(value());
  }
  template <typename F>
  auto transform(F&& f) && -> Result<std::invoke_result_t<F, T&&>, E> {
    if (!has_value()) return std::move(*this).error();
    return std::forward<F>(f)(std::move(*this).value());
  }

 private:
  std::variant<T, E> state_;
};

// The outcome of an operation that gives no value when it succeeds.
template <typename E>
using Status = Result<std::monostate, E>;

inline constexpr std::monostate kOk{};

}  // namespace quindle
