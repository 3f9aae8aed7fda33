#include "Base/WorkPool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

#include "Base/Log.hpp"

namespace base {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

struct WorkPool::State : std::enable_shared_from_this<WorkPool::State> {
  struct Worker {
    bool busy = false;
    bool counted = true;  // counts against the bound: not (yet) taken for stuck
    Clock::time_point since;  // when its job started
  };

  State(std::size_t bound, std::chrono::milliseconds stuck) : limit(std::max<std::size_t>(bound, 1)), stuckAfter(stuck) {}

  const std::size_t limit;
  const std::chrono::milliseconds stuckAfter;

  std::mutex lock;
  std::condition_variable work;   // the idle workers wait here for a job
  std::condition_variable watch;  // the watcher waits here for a backlog
  std::deque<Job> queue;
  std::list<Worker> workers;
  std::size_t counted = 0;  // workers counted against the bound
  std::size_t idle = 0;     // workers waiting for a job
  bool watching = false;    // the watcher thread runs
  bool closing = false;

  // Under the lock. Starts a worker; false when no thread can be started.
  bool startWorker() {
    auto me = workers.emplace(workers.end());
    ++counted;
    try {
      std::thread([state = shared_from_this(), me] { state->run(me); }).detach();
      return true;
    } catch (const std::system_error&) {
      workers.erase(me);
      --counted;
      return false;
    }
  }

  // Under the lock: the watcher starts with the first backlog.
  void startWatcher() {
    if (watching) {
      watch.notify_one();
      return;
    }
    try {
      std::thread([state = shared_from_this()] { state->watchForStuck(); }).detach();
      watching = true;
    } catch (const std::system_error&) {
      logLine("couldn't start the work pool's watcher; a stuck job may hold up the others");
    }
  }

  void run(std::list<Worker>::iterator me) {
    std::unique_lock guard(lock);
    while (true) {
      ++idle;
      work.wait(guard, [&] { return closing || !queue.empty(); });
      --idle;
      if (closing) break;
      Job job = std::move(queue.front());
      queue.pop_front();
      me->busy = true;
      me->since = Clock::now();
      guard.unlock();
      job();
      job = nullptr;  // what it captured goes before the lock is taken
      guard.lock();
      me->busy = false;
      if (!me->counted) {
        // It was taken for stuck and replaced: it stays only if there is room.
        if (closing || counted >= limit) break;
        me->counted = true;
        ++counted;
      }
    }
    if (me->counted) --counted;
    workers.erase(me);
  }

  // Replaces the worker that has been on its job longest once it has been on
  // it for stuckAfter, for as long as jobs wait with every counted worker busy.
  void watchForStuck() {
    std::unique_lock guard(lock);
    while (!closing) {
      if (queue.size() <= idle) {
        watch.wait(guard);
        continue;
      }
      if (counted < limit) {
        if (!startWorker()) watch.wait_for(guard, stuckAfter);
        continue;
      }
      auto oldest = workers.end();
      for (auto each = workers.begin(); each != workers.end(); ++each) {
        if (each->busy && each->counted && (oldest == workers.end() || each->since < oldest->since)) oldest = each;
      }
      if (oldest == workers.end()) {
        watch.wait_for(guard, stuckAfter);
        continue;
      }
      const Clock::time_point due = oldest->since + stuckAfter;
      if (Clock::now() < due) {
        watch.wait_until(guard, due);
        continue;
      }
      oldest->counted = false;
      --counted;
      if (!startWorker()) watch.wait_for(guard, stuckAfter);
    }
    watching = false;
  }
};

WorkPool::WorkPool(std::size_t threads, std::chrono::milliseconds stuckAfter)
    : state_(std::make_shared<State>(threads, stuckAfter)) {}

WorkPool::~WorkPool() {
  std::deque<Job> dropped;
  {
    std::lock_guard guard(state_->lock);
    state_->closing = true;
    dropped.swap(state_->queue);
  }
  state_->work.notify_all();
  state_->watch.notify_all();
  // `dropped` goes here, outside the lock.
}

WorkPool& WorkPool::shared() {
  static WorkPool* const pool = new WorkPool(std::max(2u, std::thread::hardware_concurrency()));
  return *pool;
}

void WorkPool::post(Job job) {
  State& state = *state_;
  std::unique_lock guard(state.lock);
  if (state.closing) return;
  state.queue.push_back(std::move(job));
  if (state.queue.size() <= state.idle) {
    state.work.notify_one();
    return;
  }
  if (state.counted < state.limit && state.startWorker()) return;
  if (!state.workers.empty()) {
    state.startWatcher();
    return;
  }
  Job lost = std::move(state.queue.back());
  state.queue.pop_back();
  guard.unlock();
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                          "no thread for work off the loop");
}

std::size_t WorkPool::limit() const { return state_->limit; }

std::size_t WorkPool::threads() const {
  std::lock_guard guard(state_->lock);
  return state_->workers.size();
}

}  // namespace base
