#include "Base/Observed.hpp"

#include <algorithm>
#include <atomic>
#include <vector>

#include "Base/Check.hpp"

namespace base {

namespace detail {

constinit thread_local ObservationScope* currentScope = nullptr;

std::uint64_t nextFieldId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace detail

// Shared by the scope, the connections it made and the subscription it hands
// out, so that whichever of them goes first the rest stay sound.
struct ObservationScope::Tracking {
  std::vector<std::uint64_t> read;  // ids of the fields read, to connect once each
  std::vector<Subscription> connections;
  std::function<void()> onChange;
  bool changed = false;  // a field read changed; the callback ran or will run at subscribe

  static void fire(const std::weak_ptr<Tracking>& weak) {
    auto tracking = weak.lock();  // holds it while the callback may drop the subscription
    if (!tracking || tracking->changed) return;
    tracking->changed = true;
    if (tracking->onChange) tracking->deliver();
  }

  void deliver() {
    connections.clear();  // a slot may disconnect signals while one of them emits
    if (auto callback = std::exchange(onChange, nullptr)) callback();
  }
};

void detail::recordRead(std::uint64_t id, Signal<>& changed) {
  for (auto* scope = currentScope; scope; scope = scope->outer_) {
    auto& tracking = *scope->tracking_;
    if (std::ranges::find(tracking.read, id) != tracking.read.end()) continue;
    tracking.read.push_back(id);
    if (tracking.changed) continue;  // already stale: no need to hear more
    std::weak_ptr<ObservationScope::Tracking> weak = scope->tracking_;
    tracking.connections.push_back(
        changed.connect([weak] { ObservationScope::Tracking::fire(weak); }));
  }
}

ObservationScope::ObservationScope()
    : tracking_(std::make_shared<Tracking>()), outer_(detail::currentScope) {
  detail::currentScope = this;
}

ObservationScope::~ObservationScope() {
  if (recording_) stop();
}

void ObservationScope::stop() {
  QV_CHECK(detail::currentScope == this);  // scopes end innermost first
  detail::currentScope = outer_;
  recording_ = false;
}

Subscription ObservationScope::subscribe(std::function<void()> onChange) {
  QV_CHECK(onChange);
  QV_CHECK(!subscribed_);
  subscribed_ = true;
  if (recording_) stop();
  auto tracking = tracking_;
  tracking->onChange = std::move(onChange);
  Subscription subscription([tracking] {
    tracking->connections.clear();
    tracking->onChange = nullptr;
  });
  if (tracking->changed) tracking->deliver();
  return subscription;
}

std::size_t ObservationScope::readCount() const { return tracking_->read.size(); }

}  // namespace base
