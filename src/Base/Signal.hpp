#pragma once

// Synchronous notification with subscriptions that end safely whichever side
// goes first. Main-thread only: nothing here takes a lock.
//
//   base::Signal<int> changed;
//   base::Subscription s = changed.connect([](int v) { ... });
//   changed.emit(3);   // runs the slot now
//   s.reset();         // or let `s` go out of scope
//
// A slot may connect or disconnect slots, or destroy the signal, while it is
// being emitted: emission walks a copy of the slot list, a slot connected
// during an emission is first called by the next one, and a slot disconnected
// during an emission is not called after that. Destroying the signal ends the
// emission: the slots not yet called are not called, since what they would
// look at is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Base/Check.hpp"

namespace base {

// A move-only token; destroying or resetting it ends what it stands for.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  ~Subscription() { reset(); }

  void reset() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }
  explicit operator bool() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal() {
    for (const auto& entry : state_->entries) entry->live = false;
  }

  Subscription connect(Slot slot) {
    QV_CHECK(slot);
    auto entry = std::make_shared<Entry>(Entry{std::move(slot), true});
    state_->entries.push_back(entry);
    std::weak_ptr<State> weakState = state_;
    std::weak_ptr<Entry> weakEntry = entry;
    return Subscription([weakState, weakEntry] {
      auto entry = weakEntry.lock();
      if (!entry) return;
      entry->live = false;
      if (auto state = weakState.lock()) std::erase(state->entries, entry);
    });
  }

  void emit(Args... args) const {
    if (state_->entries.empty()) return;
    auto entries = state_->entries;  // a slot may change the list, or destroy us
    for (const auto& entry : entries) {
      if (entry->live) entry->slot(args...);
    }
  }

  bool empty() const { return state_->entries.empty(); }

 private:
  struct Entry {
    Slot slot;
    bool live;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace base
