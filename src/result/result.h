// A value, or the error that kept it from being made: a kind a caller can test and decide
// on, and a message for people. Each library names its own kinds.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace result {

template <typename Kind>
struct Error {
  Kind kind;
  std::string message;
};

template <typename T, typename Kind>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error<Kind> error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The error; only when not ok().
  const Error<Kind>& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error<Kind>> state_;
};

}  // namespace result
