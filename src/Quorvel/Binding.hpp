#pragma once

// A two-way reference to a value another view owns: how a picker writes the
// choice its presenter keeps. Made from the owner's view state, or from a
// getter and a setter when the owner must act on every change.

#include <functional>
#include <utility>

#include "UI/State.hpp"

namespace app {

template <class T>
class Binding {
 public:
  Binding(std::function<T()> get, std::function<void(T)> set) : get_(std::move(get)), set_(std::move(set)) {}
  // A binding to view state: reads and sets it.
  static Binding of(ui::State<T> state) {
    return Binding([state] { return state.get(); }, [state](T value) { state.set(std::move(value)); });
  }

  T get() const { return get_(); }
  void set(T value) const { set_(std::move(value)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
};

}  // namespace app
