// The real loop: waking from other threads, posting order, timers on the
// monotonic clock, descriptor watches, quit. Each test is bounded by a
// watchdog that quits the loop if the awaited event never comes; nothing here
// sleeps to synchronise.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Base/Log.hpp"
#include "Base/LoopCore.hpp"
#include "Base/RunLoop.hpp"
#include "Base/TestPipe.hpp"

using base::IO;
using base::SystemRunLoop;
using base::Timer;
using base::Watch;
using testing::ElementsAre;
using testing_support::TestPipe;

namespace {

// Quits the loop if the test has not finished within the limit, so a lost
// wake-up fails the test instead of hanging it.
class Watchdog {
 public:
  // The thread keeps a reference to the loop, so the loop must be declared before its watchdog and
  // outlive it. The predicate covers spurious wake-ups and a test that finishes before the wait
  // begins; quit is called from this second thread.
  explicit Watchdog(base::RunLoop& loop, std::chrono::seconds limit = std::chrono::seconds(10))
      : thread_([this, &loop, limit] {
          std::unique_lock lock(mutex_);
          if (!done_changed_.wait_for(lock, limit, [this] { return done_; })) {
            fired_ = true;
            loop.quit();
          }
        }) {}
  // The flag is set under the mutex so that the thread cannot test it, miss the change and then
  // sleep through the notification. The lock is released before the join, because the waking
  // thread needs it and would otherwise deadlock.
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_one();
    thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  // Atomic because the test reads it while the watchdog's thread may still be running.
  std::atomic<bool> fired_{false};
  // Must stay the last member: the thread starts as soon as it is constructed and uses the mutex,
  // the condition and both flags.
  std::thread thread_;
};

TEST(SystemRunLoop, QuitBeforeRunMakesThatRunReturnAtOnce) {
  SystemRunLoop loop;
  Watchdog watchdog(loop);
  bool ran = false;
  loop.post([&] { ran = true; });
  loop.quit();

  // The early quit is used up by this run, and the posted task stays queued. The second run
  // therefore executes that task first and then the one that quits.
  loop.run();
  EXPECT_FALSE(ran);

  loop.post([&] { loop.quit(); });
  loop.run();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(watchdog.fired());
}

// A quit (as a termination signal asks for) is not held up by the events
// queued before it: the turn stops at the next task, and the rest wait in
// order for a loop that runs again.
TEST(SystemRunLoop, AQuitEndsTheTurnsQueueAtTheNextTaskAndKeepsTheRest) {
  SystemRunLoop loop;
  Watchdog watchdog(loop);
  std::vector<int> ran;
  for (int i = 0; i < 1000; ++i) {
    loop.post([&, i] {
      ran.push_back(i);
      if (i == 2) loop.quit();
    });
  }

  loop.run();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));

  // Queued behind the 997 tasks left over, so the second run has to work through 3 to 999 in order
  // before it reaches this quit.
  loop.post([&] { loop.quit(); });
  loop.run();
  ASSERT_EQ(ran.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
  EXPECT_FALSE(watchdog.fired());
}

// Tasks a spent budget left over have no wake-up of their own coming: the
// loop must not wait for one, nor let the timers due wait for all of them.
TEST(SystemRunLoop, TasksLeftOverByATurnRunOnTheNextTurnsWithTimersBetween) {
  SystemRunLoop loop;
  Watchdog watchdog(loop);
  // Three times what one turn takes from the queue, so the tasks cannot all run in a single turn.
  const int many = 3 * static_cast<int>(base::detail::LoopCore::postedPerTurn);
  int ran = 0;
  std::vector<int> timerSaw;
  // Due at once, and records how many tasks had run when it fired. If timers had to wait for the
  // whole queue, it would see the full count or miss its turn before the quit.
  base::Timer timer = loop.schedule(0, [&] { timerSaw.push_back(ran); });
  for (int i = 0; i < many; ++i) {
    loop.post([&] {
      if (++ran == many) loop.quit();
    });
  }

  loop.run();
  EXPECT_EQ(ran, many);
  ASSERT_EQ(timerSaw.size(), 1u);
  EXPECT_LT(timerSaw.front(), many);
  EXPECT_FALSE(watchdog.fired());
}

TEST(SystemRunLoop, QuitFromAnotherThreadWakesAWaitingLoop) {
  SystemRunLoop loop;
  Watchdog watchdog(loop);
  std::promise<void> running;
  // Signals from inside the loop, so the other thread's quit arrives during the run. Without this
  // it could come first and merely repeat the case of a quit before run.
  loop.post([&] { running.set_value(); });
  std::thread other([&] {
    running.get_future().wait();
    loop.quit();
  });

  loop.run();
  other.join();
  EXPECT_FALSE(watchdog.fired());
}

TEST(SystemRunLoop, TasksPostedFromOtherThreadsWakeTheLoopInEachPostersOrder) {
  constexpr int posters = 3;
  constexpr int perPoster = 2000;
  SystemRunLoop loop;
  Watchdog watchdog(loop);
  std::vector<std::vector<int>> seen(posters);  // written on the loop's thread only
  int total = 0;

  // A shared future, because several threads wait on it. They start posting once the loop is
  // running, so their tasks have to reach a live loop.
  std::promise<void> running;
  std::shared_future<void> started = running.get_future().share();
  loop.post([&] { running.set_value(); });
  std::vector<std::thread> threads;
  for (int p = 0; p < posters; ++p) {
    threads.emplace_back([&, p] {
      started.wait();
      for (int i = 0; i < perPoster; ++i) {
        loop.post([&, p, i] {
          seen[p].push_back(i);
          // A plain int is enough, since the tasks run on the loop's thread. The last of the 3 *
          // 2000 = 6000 tasks ends the run.
          if (++total == posters * perPoster) loop.quit();
        });
      }
    });
  }

  loop.run();
  // Joined before the assertions: a failing ASSERT leaves the function, and destroying a joinable
  // thread would terminate the program.
  for (auto& thread : threads) thread.join();

  ASSERT_FALSE(watchdog.fired());
  // Order is checked within each poster; how the posters' tasks interleave is left open.
  for (int p = 0; p < posters; ++p) {
    ASSERT_EQ(seen[p].size(), static_cast<size_t>(perPoster));
    for (int i = 0; i < perPoster; ++i) ASSERT_EQ(seen[p][i], i) << "poster " << p;
  }
}

TEST(SystemRunLoop, ATaskPostedByATaskRunsAfterTheRestOfItsTurn) {
  SystemRunLoop loop;
  Watchdog watchdog(loop);
  std::vector<std::string> order;
  loop.post([&] {
    order.push_back("a");
    // At this point "b" is already queued, so the new task lines up behind it and the order is a,
    // b, c.
    loop.post([&] {
      order.push_back("c");
      loop.quit();
    });
  });
  loop.post([&] { order.push_back("b"); });

  loop.run();

  EXPECT_THAT(order, ElementsAre("a", "b", "c"));
  EXPECT_FALSE(watchdog.fired());
}

TEST(SystemRunLoop, TimersFireEarliestFirstAndNeverEarly) {
  SystemRunLoop loop;
  Watchdog watchdog(loop);
  struct Firing {
    std::string name;
    double delay;
    double waited;
  };
  std::vector<Firing> fired;
  // Taken before the timers are scheduled, so the measured wait is at least the real one and can
  // be compared with the delay without a tolerance. There is no upper bound, as a busy machine may
  // fire late.
  const double start = loop.clock().monotonic();
  auto timer = [&](std::string name, double delay) {
    // Name and delay are captured by value because the callback runs after this helper has
    // returned and its parameters are gone.
    return loop.schedule(delay, [&, name, delay] {
      fired.push_back({name, delay, loop.clock().monotonic() - start});
      if (name == "last") loop.quit();
    });
  };
  // Scheduled out of order on purpose, so that firing in scheduling order would fail. The longest
  // delay belongs to the timer that quits.
  Timer last = timer("last", 0.03);
  Timer first = timer("first", 0.01);
  Timer now = timer("now", 0);
  Timer second = timer("second", 0.02);

  loop.run();

  ASSERT_FALSE(watchdog.fired());
  std::vector<std::string> names;
  for (const auto& f : fired) {
    names.push_back(f.name);
    EXPECT_GE(f.waited, f.delay) << f.name;
  }
  EXPECT_THAT(names, ElementsAre("now", "first", "second", "last"));
}

TEST(SystemRunLoop, ARepeatingTimerRepeatsUntilCancelled) {
  SystemRunLoop loop;
  Watchdog watchdog(loop);
  int ticks = 0;
  Timer timer;
  // The variable exists before the assignment so the callback can cancel the timer it is running
  // from.
  timer = loop.every(0.002, [&] {
    if (++ticks == 3) {
      timer.cancel();
      // Quitting through a posted task makes the loop go on to other work after the timer was
      // cancelled inside its own callback.
      loop.post([&] { loop.quit(); });
    }
  });

  loop.run();

  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer.active());
  EXPECT_FALSE(watchdog.fired());
}

TEST(SystemRunLoop, AWatchHearsDataFromAnotherThreadThenTheHangUp) {
  SystemRunLoop loop;
  Watchdog watchdog(loop);
  TestPipe pipe;
  std::string received;
  std::vector<IO> seen;
  Watch watch;
  watch = loop.watch(pipe.readEnd(), IO::read, [&](IO ready) {
    seen.push_back(ready);
    bool atEnd = false;
    // The text and the hang-up may arrive in one wake-up or in several, so the data is appended
    // and the number of calls is left unchecked. The hang-up too is expected as IO::read.
    received += pipe.read(&atEnd);
    if (atEnd) {
      watch.cancel();
      loop.quit();
    }
  });
  std::promise<void> running;
  loop.post([&] { running.set_value(); });
  std::thread writer([&] {
    // Waits for the running loop, so that the data comes from another thread during the run and is
    // not already there at the start.
    running.get_future().wait();
    pipe.write("ping");
    pipe.closeWriteEnd();
  });

  loop.run();
  writer.join();

  ASSERT_FALSE(watchdog.fired());
  EXPECT_EQ(received, "ping");
  EXPECT_FALSE(seen.empty());
  for (IO ready : seen) EXPECT_EQ(ready, IO::read);
  EXPECT_FALSE(watch.active());
}

TEST(SystemRunLoop, AFailingTaskIsReportedAndTheLoopGoesOn) {
  SystemRunLoop loop;
  Watchdog watchdog(loop);
  bool after = false;
  // The exception must stop at the loop: it ends this task, and the next one still runs and quits.
  loop.post([] { throw std::runtime_error("no such thing"); });
  loop.post([&] {
    after = true;
    loop.quit();
  });

  std::vector<std::string> log;
  {
    // The capture spans just the run, and each line is copied into a string that outlives it. The
    // check after the block expects exactly one report.
    base::ScopedLogCapture capture([&](std::string_view line) { log.emplace_back(line); });
    loop.run();
  }

  EXPECT_TRUE(after);
  EXPECT_THAT(log, ElementsAre("Sidebar: run loop callback failed: no such thing"));
  EXPECT_FALSE(watchdog.fired());
}

}  // namespace
