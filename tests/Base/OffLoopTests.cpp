// Work run off the loop: its answer comes back on the loop's thread with what
// the work returned; going waits for no job, even one blocked for ever, and
// drops the answers of those still running, also once the loop is gone.
// Nothing here sleeps: the tests wait for the loop or for a job's end.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Base/OffLoop.hpp"
#include "Base/RunLoop.hpp"

namespace {

using base::OffLoopJobs;

// Set when the work (and all it captured) is destroyed: the job's thread has
// then done all it will ever do.
struct Ended {
  std::promise<void> promise;
  ~Ended() { promise.set_value(); }
};

TEST(OffLoopJobs, AnswersOnTheLoopsThreadWithWhatTheWorkReturnedOffIt) {
  base::SystemRunLoop loop;
  OffLoopJobs jobs(loop);
  const std::thread::id loopThread = std::this_thread::get_id();
  std::promise<std::thread::id> workThread;
  std::optional<std::string> answered;
  std::thread::id answeredOn;
  bool emptyAnswered = false;

  jobs.start(
      [&workThread] {
        workThread.set_value(std::this_thread::get_id());
        return std::string("decoded");
      },
      [&](std::string value) {
        answered = std::move(value);
        answeredOn = std::this_thread::get_id();
        if (emptyAnswered) loop.quit();
      });
  jobs.start([] {},
             [&] {
               emptyAnswered = true;
               if (answered) loop.quit();
             });
  EXPECT_EQ(jobs.running(), 2u);
  // A bound, not a wait: a lost answer fails the test instead of hanging it.
  base::Timer bound = loop.schedule(10, [&] { loop.quit(); });
  loop.run();

  EXPECT_EQ(answered, "decoded");
  EXPECT_TRUE(emptyAnswered);
  EXPECT_EQ(answeredOn, loopThread);
  EXPECT_NE(workThread.get_future().get(), loopThread);
  EXPECT_EQ(jobs.running(), 0u);
}

TEST(OffLoopJobs, GoingWaitsForNoJobAndDropsTheAnswersStillToComeEvenAfterTheLoopWent) {
  auto loop = std::make_unique<base::ManualRunLoop>();
  auto jobs = std::make_unique<OffLoopJobs>(*loop);
  std::promise<void> unblock;
  std::shared_future<void> blocked = unblock.get_future().share();
  auto ended = std::make_shared<Ended>();
  std::future<void> jobEnded = ended->promise.get_future();
  bool answered = false;

  // A job blocked as a read from a pipe nobody writes would be.
  jobs->start([blocked, ended = std::move(ended)] { blocked.wait(); return 1; }, [&](int) { answered = true; });
  jobs.reset();  // returns although the job cannot end
  loop.reset();

  unblock.set_value();
  jobEnded.wait();
  EXPECT_FALSE(answered);
}

TEST(OffLoopJobs, WorkRunAtOnceAnswersOnTheNextTurnOnlyWhileTheJobsLive) {
  base::ManualRunLoop loop;
  std::optional<int> answered;
  {
    OffLoopJobs jobs(loop, OffLoopJobs::Running::atOnce);
    jobs.start([] { return 7; }, [&](int value) { answered = value; });
    EXPECT_FALSE(answered) << "the answer waits for the loop";
    loop.runPending();
    EXPECT_EQ(answered, 7);

    answered.reset();
    jobs.start([] { return 8; }, [&](int value) { answered = value; });
  }
  loop.runPending();
  EXPECT_FALSE(answered) << "the jobs went before the loop turned";
}

}  // namespace
