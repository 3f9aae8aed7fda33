#pragma once

// Observed fields of the model's objects, and read tracking for views.
//
// A model class keeps each observed field in an `Observed<T>`:
//
//   class Panel {
//    public:
//     const std::string& title() const { return title_(); }
//     void setTitle(std::string t) { title_.set(std::move(t)); }
//    private:
//     base::Observed<std::string> title_;
//   };
//
// `set` notifies only when the new value differs; `setAlways` and `modify` (an
// in-place change of part of the value) always notify. A hook that must run
// after every write, equal or not, is the owning class's: it calls the hook
// after `set`, and `set` tells it whether the value changed for hooks that
// run only on a change. Observers run synchronously inside the write, so they
// should only take note (a view host schedules its redraw for the next loop
// turn) and leave the model alone.
//
// A view reads the fields it shows inside an `ObservationScope`, which records
// every field read on this thread while it is alive; its `subscribe` then
// reports the first change of any of them, once:
//
//   base::ObservationScope scope;
//   View view = body();
//   redraw_ = scope.subscribe([this] { scheduleRedraw(); });
//
// Main-thread objects, like the model: nothing here takes a lock. A read on a
// thread without a scope costs one thread-local load.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "Base/Signal.hpp"

namespace base {

class ObservationScope;

namespace detail {
// The innermost scope recording on this thread, if any.
extern constinit thread_local ObservationScope* currentScope;
// Records a read of the field `id` (unique per field for the life of the
// process) whose changes `changed` reports, in every scope open on this thread.
void recordRead(std::uint64_t id, Signal<>& changed);
std::uint64_t nextFieldId();
}  // namespace detail

template <class T>
class Observed {
 public:
  Observed() = default;
  explicit Observed(T initial) : value_(std::move(initial)) {}
  // A field has one place: subscriptions and read records point at it.
  Observed(const Observed&) = delete;
  Observed& operator=(const Observed&) = delete;

  // The value; inside an ObservationScope the read is recorded.
  const T& get() const {
    if (detail::currentScope) detail::recordRead(id_, changed_);
    return value_;
  }
  const T& operator()() const { return get(); }

  // Stores `value` and notifies when it differs from the current one (by `==`,
  // member by member for records that default it). Returns whether it changed.
  bool set(T value) {
    if (value == value_) return false;
    value_ = std::move(value);
    changed_.emit();  // may destroy this field: nothing below touches it
    return true;
  }

  // Stores `value` and notifies even when it equals the current one.
  void setAlways(T value) {
    value_ = std::move(value);
    changed_.emit();
  }

  // Changes the value in place with `fn(T&)` and always notifies; returns
  // what `fn` returns.
  template <class Fn>
  auto modify(Fn&& fn) {
    if constexpr (std::is_void_v<std::invoke_result_t<Fn, T&>>) {
      std::forward<Fn>(fn)(value_);
      changed_.emit();
    } else {
      auto result = std::forward<Fn>(fn)(value_);
      changed_.emit();
      return result;
    }
  }

  // Fires after every notifying write, once the new value is stored.
  Signal<>& changed() const { return changed_; }

 private:
  T value_{};
  std::uint64_t id_ = detail::nextFieldId();
  mutable Signal<> changed_;  // observing a const field is still observing it
};

// Records the Observed fields read on the current thread while it is alive.
// Scopes nest: a read is recorded by every open scope, since an outer body's
// result depends on what its inner parts read too. Scopes end in the reverse
// order of their start, on the thread that started them.
class ObservationScope {
 public:
  ObservationScope();
  ~ObservationScope();
  ObservationScope(const ObservationScope&) = delete;
  ObservationScope& operator=(const ObservationScope&) = delete;

  // Ends recording and returns a subscription that runs `onChange` once, on
  // the first change of any field read while recording. When one of them
  // already changed after it was read, `onChange` runs before this returns.
  // Call it once.
  Subscription subscribe(std::function<void()> onChange);

  // How many distinct fields were read while recording.
  std::size_t readCount() const;

 private:
  struct Tracking;
  friend void detail::recordRead(std::uint64_t, Signal<>&);

  void stop();

  std::shared_ptr<Tracking> tracking_;
  ObservationScope* outer_ = nullptr;
  bool recording_ = true;
  bool subscribed_ = false;
};

}  // namespace base
