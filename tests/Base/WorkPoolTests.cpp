// The work pool under work off the loop: a flood of jobs runs on at most the
// pool's threads; a job stuck for ever has another thread put in its place,
// so the queue still moves; jobs of an owner that went are dropped unrun;
// going waits for no job. Nothing sleeps: waits are for a job's end, bounded.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Base/OffLoop.hpp"
#include "Base/RunLoop.hpp"
#include "Base/WorkPool.hpp"

namespace {

using namespace std::chrono_literals;
using base::OffLoopJobs;
using base::WorkPool;

constexpr auto patience = 15s;

// Runs a job on `pool` that returns at once; true when it ran within the
// patience, so that every job queued before it was taken.
bool drained(WorkPool& pool) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ran = done->get_future();
  pool.post([done] { done->set_value(); });
  return ran.wait_for(patience) == std::future_status::ready;
}

TEST(WorkPool, TenThousandThumbnailLikeJobsRunOnAtMostThePoolsThreads) {
  base::SystemRunLoop loop;
  // Never taken for stuck, however loaded the machine is.
  WorkPool pool(4, std::chrono::hours(1));
  OffLoopJobs jobs(loop, pool);
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};
  constexpr int count = 10'000;
  int answered = 0;

  for (int i = 0; i < count; ++i) {
    jobs.start(
        [&, i] {
          int now = ++running;
          for (int seen = mostAtOnce.load(); now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {}
          {
            std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
          }
          // A small image made from the file's name.
          std::vector<unsigned char> pixels(64 * 64, static_cast<unsigned char>(i));
          --running;
          return pixels.size();
        },
        [&](std::size_t) {
          if (++answered == count) loop.quit();
        });
  }
  base::Timer bound = loop.schedule(std::chrono::duration<double>(patience).count(), [&] { loop.quit(); });
  loop.run();

  EXPECT_EQ(answered, count);
  EXPECT_LE(threads.size(), pool.limit());
  EXPECT_LE(mostAtOnce.load(), static_cast<int>(pool.limit()));
  EXPECT_LE(pool.threads(), pool.limit());
}

TEST(WorkPool, JobsStuckForEverGetThreadsPutInTheirPlaceAndGoingWaitsForThem) {
  auto pool = std::make_unique<WorkPool>(2, 20ms);
  std::promise<void> unblock;
  std::shared_future<void> blocked = unblock.get_future().share();
  // Both threads taken by reads from pipes nobody writes.
  pool->post([blocked] { blocked.wait(); });
  pool->post([blocked] { blocked.wait(); });

  EXPECT_TRUE(drained(*pool)) << "the queue moves on past the stuck jobs";
  EXPECT_GT(pool->threads(), pool->limit());

  // Once they end, the pool shrinks back to its bound.
  unblock.set_value();
  auto deadline = std::chrono::steady_clock::now() + patience;
  while (pool->threads() > pool->limit() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_LE(pool->threads(), pool->limit());

  // Going with a job blocked for ever returns at once.
  std::promise<void> never;
  std::shared_future<void> forever = never.get_future().share();
  pool->post([forever] { forever.wait_for(patience); });
  pool.reset();
  never.set_value();
}

TEST(WorkPool, JobsOfAnOwnerThatWentAreDroppedBeforeTheyRun) {
  base::ManualRunLoop loop;
  WorkPool pool(1, std::chrono::hours(1));
  std::promise<void> unblock;
  std::shared_future<void> blocked = unblock.get_future().share();
  pool.post([blocked] { blocked.wait(); });

  std::atomic<int> ran{0};
  bool answered = false;
  {
    OffLoopJobs jobs(loop, pool);
    for (int i = 0; i < 100; ++i) jobs.start([&ran] { ++ran; }, [&] { answered = true; });
  }  // the window that wanted them closed while they waited

  unblock.set_value();
  ASSERT_TRUE(drained(pool));
  loop.runPending();
  EXPECT_EQ(ran.load(), 0);
  EXPECT_FALSE(answered);
}

}  // namespace
