#pragma once

// Combining hashes of a record's fields, so that records equal by `==` hash
// alike. Used by the std::hash specialisations of the model's value types.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "SidebarCore/FrontVector.hpp"

namespace sidebar::hashing {

inline void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Declared first so that each overload sees the others (an optional list,
// a list of optionals).
template <class T>
void add(std::size_t& seed, const T& value);
void add(std::size_t& seed, double value);
template <class T>
void add(std::size_t& seed, const std::optional<T>& value);
template <class T>
void add(std::size_t& seed, const std::vector<T>& values);
template <class T>
void add(std::size_t& seed, const FrontVector<T>& values);

template <class T>
void add(std::size_t& seed, const T& value) {
  combine(seed, std::hash<T>{}(value));
}

// 0.0 and -0.0 are equal, so they must hash alike.
inline void add(std::size_t& seed, double value) {
  combine(seed, std::hash<double>{}(value == 0 ? 0.0 : value));
}

// Absent and present are told apart, so that absent never collides with a
// present value by construction.
template <class T>
void add(std::size_t& seed, const std::optional<T>& value) {
  combine(seed, value ? 1 : 0);
  if (value) add(seed, *value);
}

template <class T>
void add(std::size_t& seed, const std::vector<T>& values) {
  combine(seed, values.size());
  for (const auto& value : values) add(seed, value);
}

// A list hashes as a vector with the same elements does.
template <class T>
void add(std::size_t& seed, const FrontVector<T>& values) {
  combine(seed, values.size());
  for (const auto& value : values) add(seed, value);
}

}  // namespace sidebar::hashing
