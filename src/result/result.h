// What a host-side library routine that can fail gives back: its value, or an error whose kind
// a caller tests and whose message a program shows. Modelled on C++23's std::expected.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace result {

template <typename Kind>
struct Error {
  Kind kind;
  std::string message;  // one line, no file name, no final full stop
};

template <typename Kind>
Error<Kind> error(Kind kind, std::string message) {
  return {kind, std::move(message)};
}

template <typename T, typename Kind>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error<Kind> failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Whether it failed with this kind.
  bool failed(Kind kind) const { return !ok() && error().kind == kind; }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error<Kind>& error() const { return std::get<1>(state_); }
  const std::string& message() const { return error().message; }

 private:
  std::variant<T, Error<Kind>> state_;
};

// A routine that gives back nothing but whether it failed.
template <typename Kind>
class Result<void, Kind> {
 public:
  Result() = default;
  Result(Error<Kind> failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }
  bool failed(Kind kind) const { return failure_ && failure_->kind == kind; }
  const Error<Kind>& error() const { return *failure_; }
  const std::string& message() const { return error().message; }

 private:
  std::optional<Error<Kind>> failure_;
};

}  // namespace result
