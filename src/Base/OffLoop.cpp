#include "Base/OffLoop.hpp"


namespace base {

OffLoopJobs::OffLoopJobs(RunLoop& loop, Running running)
    : running_(running), pool_(WorkPool::shared()), mailbox_(std::make_shared<Mailbox>(loop)) {}

OffLoopJobs::OffLoopJobs(RunLoop& loop, WorkPool& pool)
    : running_(Running::onThreads), pool_(pool), mailbox_(std::make_shared<Mailbox>(loop)) {}

OffLoopJobs::~OffLoopJobs() {
  mailbox_->close();
  // Answers already posted find the handle expired.
  alive_.reset();
}

void OffLoopJobs::Mailbox::send(RunLoop::Task task) {
  std::lock_guard guard(lock_);
  if (loop_) loop_->post(std::move(task));
}

void OffLoopJobs::Mailbox::close() {
  // Waits only for a post under way, never for a job.
  std::lock_guard guard(lock_);
  loop_ = nullptr;
}

void OffLoopJobs::launch(std::function<void()> job) {
  if (running_ == Running::atOnce) {
    job();
    return;
  }
  // Nobody waits for a job, so one that never ends costs its thread and
  // nothing else: the pool starts another in its place.
  pool_.post(std::move(job));
}

void OffLoopJobs::answer(std::uint64_t id, void* result) {
  auto found = answers_.find(id);
  if (found == answers_.end()) return;
  std::function<void(void*)> answer = std::move(found->second);
  answers_.erase(found);
  answer(result);
}

}  // namespace base
