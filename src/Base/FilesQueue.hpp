#pragma once

// One thread that does small file jobs (an append, an atomic rewrite) in the
// order they were handed over, so that the main thread never waits for the
// disk's syncs. The thread starts with the first job.
//
//   base::FilesQueue queue;
//   queue.post([text] { base::appendLine(path, text); });
//   queue.flush();  // everything handed over so far is on disk
//
// Jobs run one at a time, first in, first out; a job must not post to the
// same queue and wait for it. The destructor runs what is still queued, then
// ends the thread, so nothing handed over is lost when quitting.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace base {

class FilesQueue {
 public:
  using Job = std::function<void()>;

  FilesQueue() = default;
  ~FilesQueue();
  FilesQueue(const FilesQueue&) = delete;
  FilesQueue& operator=(const FilesQueue&) = delete;

  // Thread-safe. After the queue has begun to end, the job runs at once on
  // the caller's thread.
  void post(Job job);

  // Blocks until every job posted before the call has run.
  void flush();

 private:
  void run();

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace base
