/*
 * Runs posted jobs in order on one thread. lock_ guards the deque and both flags, and changed_
 * serves the worker and flush() alike, so it is notified with notify_all.
 */
#include "Base/FilesQueue.hpp"

#include <utility>

namespace base {

FilesQueue::~FilesQueue() {
  {
    std::lock_guard guard(lock_);
    ending_ = true;
  }
  changed_.notify_all();
  // The thread empties the queue before it ends.
  if (thread_.joinable()) thread_.join();
}

void FilesQueue::post(Job job) {
  {
    std::lock_guard guard(lock_);
    if (!ending_) {
      jobs_.push_back(std::move(job));
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      changed_.notify_all();
      return;
    }
  }
  // Reached only once ending_ is set; the guard is already gone, so the job runs without the lock.
  job();
}

void FilesQueue::flush() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return jobs_.empty() && !busy_; });
}

void FilesQueue::run() {
  std::unique_lock guard(lock_);
  while (true) {
    changed_.wait(guard, [this] { return ending_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    guard.unlock();
    job();
    job = nullptr;
    guard.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace base
