#pragma once

// View-local state. A component asks its Ctx for a State by name; the value
// lives in the host, keyed by the component's identity, so it survives
// redraws and is dropped when the component leaves the tree. A State is a
// handle: copy it into a handler and `set` it later; setting a value that
// differs asks the host for a redraw on the next loop turn. A handle whose
// view has gone still reads its last value, and setting it redraws nothing.

#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>

#include "Base/Check.hpp"

namespace ui {

namespace detail {
struct StateSlot {
  std::any value;
  std::weak_ptr<const std::function<void()>> changed;  // the host's redraw request
  bool live = true;
  // Counts the changes of the value, so that a build kept from before can
  // tell whether the state it read is still what it was.
  std::uint64_t version = 0;
};
}  // namespace detail

template <class T>
class State {
 public:
  State() = default;
  explicit State(std::shared_ptr<detail::StateSlot> slot) : slot_(std::move(slot)) {
    QV_CHECK(slot_ && std::any_cast<T>(&slot_->value) != nullptr);
  }

  // A State made by a Ctx; a default-made one has no value to read or set.
  bool valid() const { return slot_ != nullptr; }

  const T& get() const {
    QV_CHECK(slot_);
    return *std::any_cast<T>(&slot_->value);
  }
  const T& operator*() const { return get(); }
  const T* operator->() const { return &get(); }

  // Stores `value`; redraws when it differs (always, for types without ==).
  void set(T value) const {
    if constexpr (std::equality_comparable<T>) {
      if (get() == value) return;
    }
    *std::any_cast<T>(&slot_->value) = std::move(value);
    ++slot_->version;
    if (!slot_->live) return;
    if (auto changed = slot_->changed.lock(); changed && *changed) (*changed)();
  }

  bool operator==(const State& other) const { return slot_ == other.slot_; }

 private:
  std::shared_ptr<detail::StateSlot> slot_;
};

// A value that a control reads and writes without owning it: a view's State,
// or a model field through a getter and a setter.
//
//   TextField("", text)                                           // a State<std::string>
//   TextField("", Binding<std::string>([&] { return model.query(); },
//                                      [&](std::string q) { model.setQuery(std::move(q)); }))
template <class T>
class Binding {
 public:
  Binding(std::function<T()> get, std::function<void(T)> set) : get_(std::move(get)), set_(std::move(set)) {}
  Binding(State<T> state)  // NOLINT: a State is a binding to itself
      : get_([state] { return state.get(); }), set_([state](T value) { state.set(std::move(value)); }) {}

  T get() const { return get_(); }
  void set(T value) const { set_(std::move(value)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
};

}  // namespace ui
