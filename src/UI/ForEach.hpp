#pragma once

// Views made from data, fragments and conditions.
//
//   ForEach(tabs, [](const Tab& t) { return t.id; }, [&](const Tab& t) { return TabRow{t}; })
//
// Each item's identity is its key, so an item's state follows it when the
// data is reordered. ForEach copies the items; ForEachIn refers to a
// contiguous run of them where they stand (a model's list), so a long list
// costs no copy when only the items in view are built. Keys are strings or
// integers; a key repeated in the same ForEach gets a suffix so that the
// items stay apart. ForEach, Group and If have no node of their own: their
// views stand directly in their container.

#include <concepts>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "UI/View.hpp"

namespace ui {

// Nothing at all.
View EmptyView();
// Several views without a container of their own.
View Group(std::vector<View> children);
// `then` when `condition` holds, else `otherwise`; the two branches have
// separate identities, so state does not pass from one to the other.
View If(bool condition, View then, View otherwise = View());

namespace detail {

// The items of a ForEach, one at a time, for the containers that spread them.
class ForEachItems : public ViewNode {
 public:
  // What tells, without a look at any key, that the items are those of an
  // earlier build: the same items in the same place, under a number their
  // owner had not changed since. A number of 0 tells nothing.
  struct Revision {
    std::uint64_t number = 0;
    const void* where = nullptr;
    bool operator==(const Revision&) const = default;
    bool known() const { return number != 0; }
  };
  virtual Revision revision() const { return {}; }
  virtual std::size_t count() const = 0;
  virtual std::string key(std::size_t index) const = 0;
  // Whether item `index` has `key`, without making a copy of a string key.
  virtual bool hasKey(std::size_t index, std::string_view key) const = 0;
  // Whether the items, in order, have exactly `keys` (one per item).
  virtual bool hasKeys(std::span<const std::string> keys) const;
  virtual View view(std::size_t index) const = 0;
  // The path element of every item, repeated keys made distinct; each
  // item's key is added to `keys` when given.
  std::vector<std::string> elements(std::vector<std::string>* keys = nullptr) const;
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override;
};

template <class K>
std::string keyString(const K& key) {
  if constexpr (std::is_convertible_v<const K&, std::string_view>) {
    return std::string(std::string_view(key));
  } else {
    static_assert(std::is_integral_v<K>, "ForEach keys are strings or integers");
    return std::to_string(key);
  }
}

// Whether two short texts are equal, compared in place eight bytes at a
// time: a call to memcmp per key costs more than the keys.
inline bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  std::size_t n = a.size();
  for (; n >= 8; n -= 8, p += 8, q += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, p, 8);
    std::memcpy(&y, q, 8);
    if (x != y) return false;
  }
  for (; n > 0; --n) {
    if (*p++ != *q++) return false;
  }
  return true;
}

// Over items kept in `Items`: a vector of its own, or a span over items that
// stay where they are while the view and what was built from it are used.
template <class T, class Items, class KeyFn, class BuildFn>
class ForEachOver final : public ForEachItems {
 public:
  ForEachOver(Items items, KeyFn key, BuildFn build, std::uint64_t revision = 0)
      : items_(std::move(items)), key_(std::move(key)), build_(std::move(build)), revision_(revision) {}
  Revision revision() const override { return {revision_, std::data(items_)}; }
  std::size_t count() const override { return items_.size(); }
  std::string key(std::size_t index) const override { return keyString(key_(items_[index])); }
  bool hasKey(std::size_t index, std::string_view key) const override { return matches(items_[index], key); }
  // One pass, no call per item: a rebuild over ten thousand unchanged items
  // asks this of every one of them.
  bool hasKeys(std::span<const std::string> keys) const override {
    if (keys.size() != items_.size()) return false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!matches(items_[i], keys[i])) return false;
    }
    return true;
  }
  View view(std::size_t index) const override { return View(build_(items_[index])); }

 private:
  bool matches(const T& item, std::string_view key) const {
    decltype(auto) own = key_(item);
    if constexpr (std::is_convertible_v<const decltype(own)&, std::string_view>) {
      return sameText(std::string_view(own), key);
    } else {
      return keyString(own) == key;
    }
  }

  Items items_;
  KeyFn key_;
  BuildFn build_;
  std::uint64_t revision_;
};

}  // namespace detail

template <std::ranges::input_range Range, class KeyFn, class BuildFn>
View ForEach(const Range& items, KeyFn key, BuildFn build) {
  using T = std::ranges::range_value_t<Range>;
  std::vector<T> copy(std::ranges::begin(items), std::ranges::end(items));
  return View(std::make_shared<detail::ForEachOver<T, std::vector<T>, KeyFn, BuildFn>>(
      std::move(copy), std::move(key), std::move(build)));
}

// The same over `items` where they stand, without a copy: they must stay
// there, unchanged, until the view is built again (the items of a model
// whose every change rebuilds the views that read it).
template <class T, class KeyFn, class BuildFn>
View ForEachIn(std::span<const T> items, KeyFn key, BuildFn build) {
  return View(std::make_shared<detail::ForEachOver<T, std::span<const T>, KeyFn, BuildFn>>(
      items, std::move(key), std::move(build)));
}

// The same, for items whose owner numbers their versions: `revision`, when
// not 0, must change whenever which items stand in the span, their order or
// their keys may have changed, and never come back to an earlier value. A
// container given the same span under the same number again takes the keys
// as those it saw, without comparing them; a change of anything else of the
// items (a title) keeps the number.
template <class T, class KeyFn, class BuildFn>
View ForEachIn(std::span<const T> items, std::uint64_t revision, KeyFn key, BuildFn build) {
  return View(std::make_shared<detail::ForEachOver<T, std::span<const T>, KeyFn, BuildFn>>(
      items, std::move(key), std::move(build), revision));
}

}  // namespace ui
