#pragma once

// Work that must not hold up the run loop (decoding a file, a conversation
// over the session bus, a read that may block), run on a thread of the work
// pool (base::WorkPool: about as many threads as processors, and a queue),
// whose answer is handed back to the loop's thread.
//
//   class Previews {
//     void request(std::string path) {
//       jobs_.start([path] { return decode(path); },             // off the loop
//                   [this, path](Image image) { keep(path, image); });  // on it
//     }
//     base::OffLoopJobs jobs_{loop_};  // last: answers stop before the rest goes
//   };
//
// The answer goes through a weak handle: it runs only while the jobs object
// lives (checked on the loop's thread, where the object goes), so it may use
// its owner freely. Going never waits: a job still queued is dropped before
// it runs (what went out of sight is not worked for), a job running is
// abandoned and its answer dropped. A job blocked for ever (a read from a
// pipe nobody writes) therefore holds up neither the owner nor quitting, and
// the pool puts another thread in its place; its work must own everything it
// touches (copies, shared pointers), never the owner. What the answer
// captured is destroyed on the loop's thread whatever happens to the job.
//
// The jobs object itself is the loop thread's: make, start and destroy it
// there. The loop must outlive it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "Base/RunLoop.hpp"
#include "Base/WorkPool.hpp"

namespace base {

class OffLoopJobs {
 public:
  // Where the work runs: on threads, or at once on the caller's thread (for
  // tests that want the answer on the loop's next turn without threads).
  enum class Running { onThreads, atOnce };
  // On threads, those of WorkPool::shared().
  explicit OffLoopJobs(RunLoop& loop, Running running = Running::onThreads);
  // On the threads of `pool`, which must outlive the jobs object.
  OffLoopJobs(RunLoop& loop, WorkPool& pool);
  // Abandons the jobs still running: their answers are dropped.
  ~OffLoopJobs();
  OffLoopJobs(const OffLoopJobs&) = delete;
  OffLoopJobs& operator=(const OffLoopJobs&) = delete;

  // Queues `work` for the pool; once it returns, `answer` runs on the loop
  // with what it returned (nothing for work that returns nothing). Throws
  // std::system_error when no thread can be started; `answer` is then never
  // called.
  template <class Work, class Answer>
  void start(Work work, Answer answer) {
    using Result = std::decay_t<std::invoke_result_t<Work&>>;
    const std::uint64_t id = nextId_++;
    if constexpr (std::is_void_v<Result>) {
      answers_.emplace(id, [answer = std::move(answer)](void*) mutable { answer(); });
    } else {
      answers_.emplace(id, [answer = std::move(answer)](void* result) mutable {
        answer(std::move(*static_cast<Result*>(result)));
      });
    }
    try {
      launch([mailbox = mailbox_, alive = std::weak_ptr<OffLoopJobs>(alive_), id, work = std::move(work)]() mutable {
        // Its owner is gone: nobody wants the answer any more.
        if (alive.expired()) return;
        std::shared_ptr<Result> result;
        if constexpr (std::is_void_v<Result>) {
          work();
        } else {
          result = std::make_shared<Result>(work());
        }
        mailbox->send([alive = std::move(alive), id, result = std::move(result)] {
          // On the loop's thread, where the jobs object goes: checking and
          // using it cannot race with its going.
          if (std::shared_ptr<OffLoopJobs> jobs = alive.lock()) jobs->answer(id, result.get());
        });
      });
    } catch (...) {
      answers_.erase(id);
      throw;
    }
  }

  // How many jobs have not answered yet.
  std::size_t running() const { return answers_.size(); }

 private:
  // The way back to the loop, shared with the threads: closed when the
  // jobs go, so that a thread ending later posts nothing to a loop that may
  // be gone by then.
  class Mailbox {
   public:
    explicit Mailbox(RunLoop& loop) : loop_(&loop) {}
    void send(RunLoop::Task task);
    void close();

   private:
    std::mutex lock_;
    RunLoop* loop_;
  };

  void launch(std::function<void()> job);
  void answer(std::uint64_t id, void* result);

  Running running_;
  WorkPool& pool_;
  std::shared_ptr<Mailbox> mailbox_;
  // Loop thread only: what each running job answers to.
  std::unordered_map<std::uint64_t, std::function<void(void*)>> answers_;
  std::uint64_t nextId_ = 0;
  // The weak handle's target: the jobs object itself, owning nothing; it
  // expires when the object goes. A std::weak_ptr rather than a
  // base::WeakPtr because the handle crosses threads: the job carries it to
  // a pool thread, which looks at it to skip work nobody wants any more and
  // drops it there, and only the answer locks it, back on the loop's thread.
  std::shared_ptr<OffLoopJobs> alive_{this, [](OffLoopJobs*) {}};
};

}  // namespace base
