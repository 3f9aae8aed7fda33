#pragma once

// Result<T>: a value or a readable error, for everything that reads outside
// input (files, JSON, defaults, sockets, frames). No exception leaves a parser.

#include <string>
#include <utility>
#include <variant>

#include "Base/Check.hpp"

namespace base {

struct Error {
  std::string message;
  bool operator==(const Error&) const = default;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : content_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : content_(std::move(error)) {}  // NOLINT
  static Result failure(std::string message) { return Result(Error{std::move(message)}); }

  bool ok() const { return std::holds_alternative<T>(content_); }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    QV_CHECK(ok());
    return std::get<T>(content_);
  }
  T& value() & {
    QV_CHECK(ok());
    return std::get<T>(content_);
  }
  T&& value() && {
    QV_CHECK(ok());
    return std::get<T>(std::move(content_));
  }
  const T* operator->() const { return &value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const {
    QV_CHECK(!ok());
    return std::get<Error>(content_);
  }
  const std::string& message() const { return error().message; }

  T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, Error> content_;
};

// The result of an operation that yields nothing but may fail.
struct Ok {
  bool operator==(const Ok&) const = default;
};
using Status = Result<Ok>;
inline Status success() { return Ok{}; }

}  // namespace base
