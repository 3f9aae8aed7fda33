#include "SidebarCore/SaveWriter.hpp"

#include <utility>

namespace sidebar {

SaveWriter::SaveWriter(base::RunLoop& loop, Write write, Done done)
    : loop_(loop), write_(std::move(write)), done_(std::move(done)) {}

SaveWriter::~SaveWriter() {
  finish();
  alive_.reset();
}

void SaveWriter::submit(std::string box, const SymmetricKey& key, base::Date now) {
  {
    std::unique_lock guard(lock_);
    if (!finished_) {
      if (waiting_) ++replaced_;
      waiting_ = Job{std::move(box), key, now};
      // A writer of its own rather than base::OffLoopJobs: one thread for the
      // whole run takes job after job, and quitting must wait for the last
      // write, never abandon it.
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      changed_.notify_all();
      return;
    }
  }
  // Quitting is over: nothing is left to run the thread, so the caller
  // writes and is told at once.
  base::Status status = write_(box, key, now);
  {
    std::lock_guard guard(lock_);
    ++written_;
  }
  if (done_) done_(status);
}

std::string SaveWriter::takeSpare() {
  std::lock_guard guard(lock_);
  return std::exchange(spare_, std::string());
}

void SaveWriter::waitUntilIdle() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return !busy_ && !waiting_; });
}

void SaveWriter::finish() {
  {
    std::unique_lock guard(lock_);
    if (finished_) return;
    changed_.wait(guard, [this] { return !busy_ && !waiting_; });
    stopping_ = true;
    finished_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

int SaveWriter::written() const {
  std::lock_guard guard(lock_);
  return written_;
}

int SaveWriter::replaced() const {
  std::lock_guard guard(lock_);
  return replaced_;
}

void SaveWriter::run() {
  std::unique_lock guard(lock_);
  while (true) {
    changed_.wait(guard, [this] { return stopping_ || waiting_; });
    if (!waiting_) return;
    Job job = std::move(*waiting_);
    waiting_.reset();
    busy_ = true;
    guard.unlock();
    base::Status status = write_(job.box, job.key, job.now);
    // Only ciphertext is left in the box; its memory serves the next state.
    job.box.clear();
    report(std::move(status));
    guard.lock();
    if (spare_.capacity() < job.box.capacity()) spare_ = std::move(job.box);
    ++written_;
    busy_ = false;
    changed_.notify_all();
  }
}

void SaveWriter::report(base::Status status) {
  if (!done_) return;
  loop_.post([this, alive = std::weak_ptr<int>(alive_), status = std::move(status)] {
    if (!alive.expired()) done_(status);
  });
}

}  // namespace sidebar
