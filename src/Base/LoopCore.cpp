#include "Base/LoopCore.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>

#include "Base/Check.hpp"
#include "Base/Log.hpp"

namespace base::detail {

namespace {

constexpr std::uint64_t wakeId = 0;
constexpr int maxEventsPerTurn = 64;

unsigned bits(IO io) { return static_cast<unsigned>(io); }

std::uint32_t epollEvents(IO io) {
  std::uint32_t events = 0;
  if (bits(io) & bits(IO::read)) events |= EPOLLIN;
  if (bits(io) & bits(IO::write)) events |= EPOLLOUT;
  return events;
}

// What the descriptor is ready for, within what the watch asked for; zero if
// nothing. A hang-up or an error makes it ready for everything asked, so a
// reader reads the end of the stream and a writer meets the error.
unsigned readiness(std::uint32_t events, IO wanted) {
  unsigned ready = 0;
  if (events & (EPOLLIN | EPOLLPRI)) ready |= bits(IO::read);
  if (events & EPOLLOUT) ready |= bits(IO::write);
  if (events & (EPOLLHUP | EPOLLERR)) ready |= bits(wanted);
  return ready & bits(wanted);
}

}  // namespace

void reportCallbackFailure(const char* what) {
  logLine(std::string("run loop callback failed: ") + what);
}

LoopCore::LoopCore(const Clock& clock) : clock_(clock), timers_(clock) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  QV_CHECK(epoll_ >= 0);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  QV_CHECK(wake_ >= 0);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = wakeId;
  QV_CHECK(epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) == 0);
}

LoopCore::~LoopCore() {
  // Detach everything first: destroying a callback may destroy the handles it
  // captured, and those must find nothing left to cancel.
  std::vector<Task> tasks = timers_.detachAll();
  std::vector<WatchCallback> callbacks;
  for (auto& [id, watch] : watches_) {
    watch->live = false;
    watch->owner = nullptr;
    if (watch->ownsFd) close(watch->fd);
    callbacks.push_back(std::exchange(watch->callback, nullptr));
  }
  watches_.clear();
  {
    std::lock_guard lock(postedLock_);
    for (auto& task : posted_) tasks.push_back(std::move(task));
    posted_.clear();
  }
  tasks.clear();
  callbacks.clear();
  close(wake_);
  close(epoll_);
}

void LoopCore::post(Task task) {
  bool wasEmpty = false;
  {
    std::lock_guard lock(postedLock_);
    wasEmpty = posted_.empty();
    posted_.push_back(std::move(task));
  }
  // A queue that was not empty has a wake-up on its way already: the loop
  // clears the eventfd before it takes the queue, never after.
  if (wasEmpty) wake();
}

bool LoopCore::hasPosted() const {
  std::lock_guard lock(postedLock_);
  return !posted_.empty();
}

void LoopCore::quit() {
  quitRequested_.store(true);
  wake();
}

void LoopCore::wake() {
  const std::uint64_t one = 1;
  // Can only fail when the counter is about to overflow, and then the loop is
  // already awake.
  [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
}

void LoopCore::drainWake() {
  std::uint64_t count = 0;
  [[maybe_unused]] auto read = ::read(wake_, &count, sizeof count);
}

Watch LoopCore::watch(int fd, IO events, WatchCallback callback) {
  auto watch = std::make_shared<WatchState>();
  watch->id = nextWatchId_++;
  watch->fd = fd;
  watch->events = events;
  watch->callback = std::move(callback);

  epoll_event event{};
  event.events = epollEvents(events);
  event.data.u64 = watch->id;
  int result = epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
  if (result != 0 && errno == EEXIST) {
    // Another watch has this descriptor; epoll keeps one registration per
    // descriptor number, so this one watches a duplicate of its own.
    watch->fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    watch->ownsFd = watch->fd >= 0;
    result = watch->ownsFd ? epoll_ctl(epoll_, EPOLL_CTL_ADD, watch->fd, &event) : -1;
  }
  if (result != 0) {
    const int error = errno;
    if (watch->ownsFd) close(watch->fd);
    logLine("cannot watch descriptor " + std::to_string(fd) + ": " + std::strerror(error));
    return Watch();
  }
  if (!watch->ownsFd) registeredBy_[watch->fd] = watch->id;
  watch->owner = this;
  watches_.emplace(watch->id, watch);
  return Watch(std::move(watch));
}

void LoopCore::setTrace(std::unique_ptr<TurnTrace> trace) {
  trace_ = std::move(trace);
  timers_.setTrace(trace_.get());
}

void LoopCore::turn(int timeoutMs) {
  epoll_event events[maxEventsPerTurn];
  const double waitStarted = trace_ ? clock_.monotonic() : 0;
  int count = epoll_wait(epoll_, events, maxEventsPerTurn, timeoutMs);
  if (count < 0) count = 0;  // interrupted by a signal: an empty turn
  const double now = clock_.monotonic();
  if (trace_) trace_->begin(now - waitStarted);
  const TimerQueue::Mark mark = timers_.mark();

  // Collected before any callback runs, so one that cancels another watch of
  // this turn keeps it from being called.
  std::vector<Ready> ready;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t id = events[i].data.u64;
    if (id == wakeId) {
      drainWake();
      continue;
    }
    auto found = watches_.find(id);
    if (found == watches_.end()) continue;
    if (unsigned io = readiness(events[i].events, found->second->events)) {
      ready.push_back(Ready{found->second, static_cast<IO>(io)});
    }
  }

  const bool cut = runPosted(now);
  for (const auto& entry : ready) dispatch(entry);
  timers_.fireDue(now, mark);
  // Behind: the posted tasks outlasted the budget, or the turn as a whole did
  // (a frame drawn by a timer, say) while more tasks came in meanwhile.
  behind_ = cut || (clock_.monotonic() - now >= postedTimePerTurn && hasPosted());
  if (trace_) trace_->end();
}

bool LoopCore::runPosted(double started) {
  std::deque<Task> batch;
  {
    std::lock_guard lock(postedLock_);
    batch.swap(posted_);
  }
  // Tasks these tasks post land in the fresh queue and wait for a later turn.
  std::size_t ran = 0;
  while (!batch.empty()) {
    // Quitting ends the batch: a flood of queued events must not hold up a
    // quit asked for from another thread. So does a spent budget: the timers
    // due (a save, a frame) must not wait for a flood either. What is left
    // goes back to the front of the queue, in order, for the next turn (or a
    // loop that runs again).
    const bool quitting = quitCutsTurn_ && quitRequested_.load();
    const bool spent = ran >= postedPerTurn || (ran > 0 && clock_.monotonic() - started >= postedTimePerTurn);
    if (quitting || spent) {
      std::lock_guard lock(postedLock_);
      std::move(posted_.begin(), posted_.end(), std::back_inserter(batch));
      posted_.swap(batch);
      return spent;
    }
    Task task = std::move(batch.front());
    batch.pop_front();
    ++ran;
    runTraced(trace_.get(), TurnTrace::Phase::posted, task, [&] { runGuarded(task); });
  }
  return false;
}

void LoopCore::dispatch(const Ready& ready) {
  WatchState& watch = *ready.watch;
  if (!watch.live) return;
  // Called out of the state, so the watch may be cancelled from inside.
  WatchCallback callback = std::exchange(watch.callback, nullptr);
  runTraced(trace_.get(), TurnTrace::Phase::watches, callback, [&] { runGuarded([&] { callback(ready.io); }); });
  if (watch.live) watch.callback = std::move(callback);
}

void LoopCore::unregister(WatchState& watch) {
  if (watch.ownsFd) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, watch.fd, nullptr);
    close(watch.fd);
    return;
  }
  auto found = registeredBy_.find(watch.fd);
  if (found == registeredBy_.end() || found->second != watch.id) return;
  registeredBy_.erase(found);
  // Fails harmlessly if the descriptor was closed first (epoll forgot it then).
  epoll_ctl(epoll_, EPOLL_CTL_DEL, watch.fd, nullptr);
}

void LoopCore::release(HandleState& handle) {
  auto& watch = static_cast<WatchState&>(handle);
  auto found = watches_.find(watch.id);
  if (found == watches_.end()) return;
  auto keep = found->second;
  watches_.erase(found);
  unregister(watch);
  watch.callback = nullptr;
}

}  // namespace base::detail
