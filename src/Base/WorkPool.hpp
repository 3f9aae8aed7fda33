#pragma once

// A bounded set of threads that run jobs from one queue, first in first out:
// what base::OffLoopJobs runs its work on, so a thousand thumbnails wanted at
// once cost a few threads and a queue, not a thousand threads.
//
// Nobody waits for a job: posting never blocks, and the pool going (or the
// process quitting) waits for none of its threads; a thread busy when the
// pool goes ends when its job does, and the jobs still queued are dropped
// unrun.
//
// A job may block for ever (a read from a pipe nobody writes, a network
// share that stalled). So that such jobs cannot take every thread for good,
// a thread on one job for longer than `stuckAfter` while others wait is no
// longer counted against the bound: another thread starts in its place, and
// the stuck one ends when its job does (or takes its place again, if there
// is room then). The threads running are therefore at most the bound plus
// the jobs that are stuck.
//
// Thread-safe: post from any thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace base {

class WorkPool {
 public:
  using Job = std::function<void()>;

  // Runs at most `threads` jobs at once (at least one), unless some are stuck.
  explicit WorkPool(std::size_t threads, std::chrono::milliseconds stuckAfter = std::chrono::seconds(2));
  // Drops the jobs still queued and waits for no thread.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // The pool of the process, as many threads as there are processors; made
  // at its first use and never destroyed, as its threads may outlive main().
  static WorkPool& shared();

  // Queues `job`; it runs on one of the pool's threads. Throws
  // std::system_error, dropping the job, when no thread can be started and
  // none is running to take it.
  void post(Job job);

  // The bound on the threads running jobs that are not stuck.
  std::size_t limit() const;
  // The threads the pool has now, stuck ones and idle ones included.
  std::size_t threads() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace base
