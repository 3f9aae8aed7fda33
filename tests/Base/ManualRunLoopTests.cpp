// The run loop on virtual time: timer order, repeating and late timers,
// cancellation, posted tasks, watches, and how advance() walks through a span.
// The timer queue and the turn are shared with SystemRunLoop, so what holds
// here holds there too.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Log.hpp"
#include "Base/LoopCore.hpp"
#include "Base/RunLoop.hpp"
#include "Base/TestPipe.hpp"

using base::IO;
using base::ManualRunLoop;
using base::Timer;
using base::Watch;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::TestPipe;

namespace {

struct Fired {
  std::string name;
  double at = 0;
  bool operator==(const Fired&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Fired& f) {
    return out << f.name << "@" << f.at;
  }
};

class ManualRunLoopTest : public testing::Test {
 protected:
  // A task that notes its name and the virtual time it ran at.
  std::function<void()> record(std::string name) {
    // The clock is read when the task runs, not when record() is called, so the entry shows the
    // firing time.
    return [this, name] { fired.push_back({name, loop.clock().monotonic()}); };
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& f : fired) result.push_back(f.name);
    return result;
  }

  // GoogleTest builds a new fixture for each test, so virtual time starts at 0 with no timers or
  // tasks left from another test.
  ManualRunLoop loop;
  std::vector<Fired> fired;
};

TEST_F(ManualRunLoopTest, TimersFireEarliestFirstEachAtItsMomentWithTiesInSchedulingOrder) {
  struct Case {
    const char* name;
    double delay;
  };
  const Case cases[] = {
      {"three", 3},
      {"one", 1},
      {"two", 2},
      {"one again", 1},
      {"now", 0},
      {"in the past", -4},
      {"two again", 2},
      {"two and a half", 2.5},
      {"beyond the span", 10.5},
  };
  // The handles have to be kept: a Timer that is destroyed cancels what it stands for, so
  // discarding the result of schedule() would leave nothing to fire.
  std::vector<Timer> timers;
  for (const auto& c : cases) timers.push_back(loop.schedule(c.delay, record(c.name)));

  loop.advance(10);

  // A negative delay counts as due now, so "in the past" fires at 0 and, being scheduled later,
  // after "now". "beyond the span" is due at 10.5, past the end at 10, and is the one timer left
  // pending.
  EXPECT_THAT(fired, ElementsAre(Fired{"now", 0}, Fired{"in the past", 0}, Fired{"one", 1},
                                 Fired{"one again", 1}, Fired{"two", 2}, Fired{"two again", 2},
                                 Fired{"two and a half", 2.5}, Fired{"three", 3}));
  // The clock ends at the full span, not at the last timer fired, which was at 3.
  EXPECT_EQ(loop.clock().monotonic(), 10);
  EXPECT_EQ(loop.pendingTimers(), 1);
  EXPECT_TRUE(timers.back().active());
  EXPECT_FALSE(timers.front().active());
}

TEST_F(ManualRunLoopTest, TimersScheduledByTimersInsideTheSpanFireInTimeOrder) {
  // Declared outside the callbacks so that the handles assigned in them survive the callback's
  // return and keep their timers alive.
  Timer second, zero, half, nested, outside;
  // Delays count from the moment of the callback, here 1: "zero" is due at 1, "half" at 1.5,
  // "second" at 2 and "outside" at 6. "half" then adds "nested" at 1.75, which has to fall in
  // behind "other" at 1.625 although that one was scheduled much earlier.
  Timer first = loop.schedule(1, [&] {
    record("first")();
    second = loop.schedule(1, record("second"));
    zero = loop.schedule(0, record("zero"));
    half = loop.schedule(0.5, [&] {
      record("half")();
      nested = loop.schedule(0.25, record("nested"));
    });
    outside = loop.schedule(5, record("outside"));
  });
  Timer other = loop.schedule(1.625, record("other"));

  loop.advance(3);

  EXPECT_THAT(fired, ElementsAre(Fired{"first", 1}, Fired{"zero", 1}, Fired{"half", 1.5},
                                 Fired{"other", 1.625}, Fired{"nested", 1.75}, Fired{"second", 2}));
  EXPECT_EQ(loop.clock().monotonic(), 3);
  EXPECT_EQ(loop.pendingTimers(), 1);  // "outside", due at 6
}

TEST_F(ManualRunLoopTest, AdvancingInStepsFiresATimerDueExactlyAtAStepsEnd) {
  Timer timer = loop.schedule(1, record("due"));
  // Two halves add up to exactly 1, so the second step ends on the due time itself, and the end of
  // a span is included in it.
  loop.advance(0.5);
  EXPECT_THAT(fired, IsEmpty());
  loop.advance(0.5);
  EXPECT_THAT(fired, ElementsAre(Fired{"due", 1}));
}

TEST_F(ManualRunLoopTest, ATimerCancelledByAnotherCallbackOfTheSameTurnNeverFires) {
  Timer victim;
  // All three timers are due at 1 and so belong to one turn. The cancel has to reach a timer that
  // is already due, not just one still waiting for its time.
  Timer canceller = loop.schedule(1, [&] {
    record("canceller")();
    victim.cancel();
  });
  victim = loop.schedule(1, record("victim"));
  Timer bystander = loop.schedule(1, record("bystander"));
  // A posted task runs before the timers of its turn and may stop one too.
  Timer stoppedByTask = loop.schedule(0, record("stopped by a task"));
  loop.post([&] { stoppedByTask.cancel(); });

  loop.advance(2);

  EXPECT_THAT(names(), ElementsAre("canceller", "bystander"));
  EXPECT_FALSE(victim.active());
  EXPECT_EQ(loop.pendingTimers(), 0);
}

TEST_F(ManualRunLoopTest, ARepeatingTimerFiresAtEveryIntervalUntilCancelled) {
  Timer timer = loop.every(1, record("tick"));
  loop.advance(3.5);
  EXPECT_THAT(fired, ElementsAre(Fired{"tick", 1}, Fired{"tick", 2}, Fired{"tick", 3}));
  EXPECT_TRUE(timer.active());

  timer.cancel();
  loop.advance(5);
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_FALSE(timer.active());
  EXPECT_EQ(loop.pendingTimers(), 0);
}

TEST_F(ManualRunLoopTest, ALateRepeatingTimerFiresOnceAndCountsItsNextTurnFromNow) {
  Timer timer = loop.every(1, record("tick"));
  loop.manualClock().advance(4.5);  // the loop was held up past four turns

  // manualClock().advance() moved time without running anything, and runPending() takes a turn
  // without moving time. Together they show the loop a timer that was due at 1 when it is already
  // 4.5.
  loop.runPending();
  EXPECT_THAT(fired, ElementsAre(Fired{"tick", 4.5}));

  // The next turn is 4.5 + 1 = 5.5, not 5 as the original rhythm would give: nothing fires at
  // 5.25, and the last quarter second reaches it.
  loop.advance(0.75);
  EXPECT_EQ(fired.size(), 1u);
  loop.advance(0.25);
  EXPECT_THAT(fired, ElementsAre(Fired{"tick", 4.5}, Fired{"tick", 5.5}));
}

TEST_F(ManualRunLoopTest, ARepeatingTimerHeldUpByASlowCallbackFiresOnceLateThenKeepsItsCadence) {
  bool slow = true;
  Timer timer = loop.every(1, [&] {
    record("tick")();
    // Only the first call sees true. It moves the clock from 1 to 4.5 while the callback runs, so
    // the turn due at 2 fires late at 4.5, and the following ones count from there: 5.5, 6.5, 7.5.
    if (std::exchange(slow, false)) loop.manualClock().advance(3.5);  // a slow first call
  });

  loop.advance(8);

  // The turns at 2, 3 and 4 were missed: one late call stands for them all.
  EXPECT_THAT(fired, ElementsAre(Fired{"tick", 1}, Fired{"tick", 4.5}, Fired{"tick", 5.5},
                                 Fired{"tick", 6.5}, Fired{"tick", 7.5}));
  EXPECT_EQ(loop.clock().monotonic(), 8);
}

TEST_F(ManualRunLoopTest, ATimerWhoseHandleIsGoneOrCancelledNeverFires) {
  { Timer dropped = loop.schedule(1, record("dropped")); }
  Timer replaced = loop.schedule(1, record("replaced"));
  // Assigning over a handle cancels the timer it held, so "replaced" is gone before its time
  // comes.
  replaced = loop.schedule(1, record("replacement"));
  Timer cancelled = loop.every(1, record("cancelled"));
  cancelled.cancel();
  Timer movedFrom = loop.schedule(1, record("moved"));
  // Moving hands over the timer without cancelling it. With "replacement" that leaves the two
  // pending timers expected below; the moved-from handle must read as inactive.
  Timer movedTo = std::move(movedFrom);

  EXPECT_EQ(loop.pendingTimers(), 2);
  loop.advance(5);

  EXPECT_THAT(names(), ElementsAre("replacement", "moved"));
  EXPECT_FALSE(cancelled.active());
  EXPECT_FALSE(movedFrom.active());
}

TEST_F(ManualRunLoopTest, ATimerMayDropItsOwnHandleWhileItRuns) {
  // The callback keeps using what it captured after its handle is gone; a
  // queue that destroyed the function with the handle would read freed memory.
  std::optional<Timer> repeating;
  std::optional<Timer> once;
  // The label is used after the reset on purpose. At 64 characters it is too long for the usual
  // small-string buffer, so it lives on the heap, where a memory checker can notice a read after
  // it was freed.
  repeating = loop.every(1, [&, label = std::string(64, 'r')] {
    repeating.reset();
    fired.push_back({label, loop.clock().monotonic()});
  });
  once = loop.schedule(1, [&, label = std::string(64, 'o')] {
    once.reset();
    fired.push_back({label, loop.clock().monotonic()});
  });

  loop.advance(5);

  // One call each: the repeating timer dropped its handle during its first call at 1, so it does
  // not come round again at 2.
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_EQ(loop.pendingTimers(), 0);
}

TEST_F(ManualRunLoopTest, AOneShotTimerIsInactiveFromTheMomentItFiresARepeatingOneStaysActive) {
  // Optionals tell a callback that never ran from one that saw false: an empty optional equals
  // neither true nor false, so both checks below would fail.
  std::optional<bool> onceActiveInside, repeatingActiveInside;
  Timer once, repeating;
  once = loop.schedule(1, [&] { onceActiveInside = once.active(); });
  repeating = loop.every(1, [&] { repeatingActiveInside = repeating.active(); });

  loop.advance(1);

  EXPECT_EQ(onceActiveInside, false);
  EXPECT_FALSE(once.active());
  EXPECT_EQ(repeatingActiveInside, true);
  EXPECT_TRUE(repeating.active());
}

TEST(ManualRunLoopLifetime, HandlesThatOutliveTheirLoopAreInactiveAndSafeToDrop) {
  // Declared outside the block, so the descriptor stays open until after the loop is gone.
  TestPipe pipe;
  Timer timer;
  Watch watch;
  {
    ManualRunLoop loop;
    timer = loop.schedule(1, [] {});
    watch = loop.watch(pipe.readEnd(), IO::read, [](IO) {});
    // A task owning another handle of the same loop is destroyed with it.
    auto holder = std::make_shared<Timer>(loop.schedule(2, [] {}));
    // The local holder is destroyed before the loop, but this task is never run and keeps its
    // copy. The Timer inside is therefore released while the loop itself is being torn down, and
    // that must not touch a queue half destroyed.
    loop.post([holder] {});
    Timer keeper = loop.every(1, [holder] {});
    keeper = Timer();
  }
  EXPECT_FALSE(timer.active());
  EXPECT_FALSE(watch.active());
  // Cancelling and replacing a handle must both do nothing harmful once there is no loop to tell.
  timer.cancel();
  watch = Watch();
}

TEST_F(ManualRunLoopTest, PostedTasksRunInOrderAndATaskPostedByATaskWaitsForALaterTurn) {
  loop.post([&] {
    record("a")();
    loop.post(record("c"));
  });
  loop.post(record("b"));

  // "c" is queued while this turn is running, and the turn does not pick it up.
  loop.runPending();
  EXPECT_THAT(names(), ElementsAre("a", "b"));
  loop.runPending();
  EXPECT_THAT(names(), ElementsAre("a", "b", "c"));
}

// A source that always has more (a descriptor that stays readable, as a
// socket under a flood does) and keeps a few hundred tasks queued, each
// costing a millisecond of virtual time: a turn stops taking the backlog
// once its budget is spent, so a timer never waits more than a turn or two
// longer than it would on an idle loop; and the tasks still run in the
// order posted.
TEST_F(ManualRunLoopTest, AFloodOfPostedTasksNeverHoldsUpTheTimersThatAreDue) {
  TestPipe pipe;
  pipe.write("x");  // never read: ready on every turn
  std::vector<int> order;
  int posted = 0;
  Watch source = loop.watch(pipe.readEnd(), IO::read, [&](IO) {
    // Tasks posted minus tasks run is the backlog, topped up to 400 on each call. At a millisecond
    // each that is 0.4 s of work against a frame of about 0.017 s, so a turn that drained the
    // queue would delay frames far beyond the bound checked below.
    while (posted - static_cast<int>(order.size()) < 400) {
      // n is fixed when the task is posted, so order must come out as 0, 1, 2 and so on if tasks
      // run in posting order.
      loop.post([&, n = posted++] {
        order.push_back(n);
        loop.manualClock().advance(0.001);
      });
    }
  });
  constexpr double interval = 1.0 / 60;
  std::vector<double> frames;
  Timer frame = loop.every(interval, [&] { frames.push_back(loop.clock().monotonic()); });

  while (loop.clock().monotonic() < 1.0) loop.runPending();

  // An assertion rather than an expectation, since front() on an empty vector is undefined.
  ASSERT_GT(frames.size(), 10u);
  // The wait for the first frame counts from time 0, so its own time is the first gap; the loop
  // adds the gaps between neighbours.
  double longest = frames.front();
  for (std::size_t i = 1; i < frames.size(); ++i) longest = std::max(longest, frames[i] - frames[i - 1]);
  // One interval, plus at most two turns (due just after one began, the
  // timer fires at the end of the next), each its budget and the one task
  // that overran it.
  EXPECT_LE(longest, interval + 2 * (base::detail::LoopCore::postedTimePerTurn + 0.001) + 1e-9);
  ASSERT_GT(order.size(), 100u);
  for (std::size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], static_cast<int>(i));
  EXPECT_TRUE(loop.backlogged());
}

// Tasks that cost no time are cut at a count instead; those left over run
// first on the next turn, ahead of anything posted since.
TEST_F(ManualRunLoopTest, ATurnRunsAtMostItsCountOfPostedTasksAndTheRestComeFirstNextTurn) {
  // Ten more than one turn takes, so the first turn leaves exactly ten behind.
  const int many = static_cast<int>(base::detail::LoopCore::postedPerTurn) + 10;
  int ran = 0;
  for (int i = 0; i < many; ++i) loop.post([&] { ++ran; });
  Timer due = loop.schedule(0, record("timer"));

  loop.runPending();
  EXPECT_EQ(ran, many - 10);
  EXPECT_THAT(names(), ElementsAre("timer"));
  EXPECT_TRUE(loop.backlogged());

  // The check inside runs when this task does: ran already equals many, which shows that the ten
  // left over went ahead of it.
  loop.post([&] { record("posted later")(); EXPECT_EQ(ran, many); });
  loop.runPending();
  EXPECT_EQ(ran, many);
  EXPECT_THAT(names(), ElementsAre("timer", "posted later"));
  EXPECT_FALSE(loop.backlogged());
}

TEST_F(ManualRunLoopTest, ATimerOfNoDelayScheduledDuringATurnFiresOnALaterTurn) {
  Timer fromTask, again;
  loop.post([&] { fromTask = loop.schedule(0, record("from a task")); });
  std::function<void()> rescheduling = [&] {
    record("again")();
    // Replaces its own handle while running. If a timer of no delay could fire in the turn that
    // scheduled it, this would keep a single turn going without end.
    again = loop.schedule(0, rescheduling);
  };
  again = loop.schedule(0, rescheduling);

  loop.runPending();
  EXPECT_THAT(names(), ElementsAre("again"));
  loop.runPending();
  EXPECT_THAT(names(), ElementsAre("again", "from a task", "again"));
}

TEST_F(ManualRunLoopTest, AdvanceRunsPostedTasksFirstAndTasksPostedByATimerAtItsMoment) {
  // Scheduled before the task is posted, yet it runs after it: within a turn, posted tasks come
  // before timers.
  Timer zero = loop.schedule(0, record("timer due now"));
  loop.post(record("posted"));
  Timer atTwo = loop.schedule(2, [&] {
    record("timer at two")();
    loop.post(record("posted by the timer"));
  });
  Timer atThree = loop.schedule(3, record("timer at three"));

  loop.advance(5);

  EXPECT_THAT(fired,
              ElementsAre(Fired{"posted", 0}, Fired{"timer due now", 0}, Fired{"timer at two", 2},
                          Fired{"posted by the timer", 2}, Fired{"timer at three", 3}));
}

TEST_F(ManualRunLoopTest, RunSettlesEverythingDueNowButLeavesLaterTimers) {
  Timer later = loop.schedule(1, record("later"));
  Timer now;
  // Settling takes several turns: the task posts a second one, which schedules a timer of no
  // delay. run() has to go on until none of these is left, while the clock stays at 0 and "later"
  // stays out of reach.
  loop.post([&] {
    record("task")();
    loop.post([&] { now = loop.schedule(0, record("timer from a task")); });
  });

  loop.run();

  EXPECT_THAT(names(), ElementsAre("task", "timer from a task"));
  EXPECT_EQ(loop.pendingTimers(), 1);
  EXPECT_EQ(loop.clock().monotonic(), 0);
}

TEST_F(ManualRunLoopTest, RunGivesUpOnATaskThatAlwaysPostsAgain) {
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    loop.post(again);
  };
  loop.post(again);

  std::vector<std::string> log;
  {
    base::ScopedLogCapture capture([&](std::string_view line) { log.emplace_back(line); });
    loop.run();
  }

  // Checks only that it tried more than once, so the limit can change without touching this test.
  EXPECT_GT(runs, 1);
  EXPECT_THAT(log, ElementsAre(testing::StartsWith("Sidebar: ManualRunLoop still busy")));
}

TEST_F(ManualRunLoopTest, QuitBeforeRunMakesThatRunReturnAtOnce) {
  loop.post(record("task"));
  // The request is remembered and used up by one run: the first returns with the task still
  // queued, the second runs it.
  loop.quit();
  loop.run();
  EXPECT_THAT(fired, IsEmpty());
  loop.run();
  EXPECT_THAT(names(), ElementsAre("task"));
}

TEST_F(ManualRunLoopTest, AFailingCallbackIsReportedOnOneLineAndTheLoopGoesOn) {
  loop.post([] { throw std::runtime_error("bad\ninput"); });
  loop.post(record("after the failure"));
  Timer failing = loop.every(1, [&] {
    record("failing tick")();
    // Not derived from std::exception, so there is no message to print and a fixed text stands in.
    // The timer also stays scheduled after the throw, giving a line at 1 and another at 2.
    throw 42;
  });

  std::vector<std::string> log;
  {
    base::ScopedLogCapture capture([&](std::string_view line) { log.emplace_back(line); });
    loop.advance(2);
  }

  EXPECT_THAT(names(), ElementsAre("after the failure", "failing tick", "failing tick"));
  EXPECT_THAT(
      log,
      ElementsAre("Sidebar: run loop callback failed: bad\\ninput",
                  "Sidebar: run loop callback failed: an exception that is not a std::exception",
                  "Sidebar: run loop callback failed: an exception that is not a std::exception"));
}

// --- descriptor watches, polled without blocking

TEST(ManualRunLoopWatch, ReportsWhatAPipeEndIsReadyForWithHangUpsAndErrorsAsReady) {
  enum class Event { nothing, dataWritten, writerClosed, readerClosed };
  struct Case {
    const char* what;
    bool watchReadEnd;
    IO events;
    Event event;
    std::vector<IO> expected;
  };
  // An empty list means the callback is not called. A hang-up or error is reported as what was
  // asked for: with the reader gone, a watch for write hears write, and one for both hears
  // readWrite in a single call. Plain data on a read end gives read alone, even when both were
  // asked for.
  const Case cases[] = {
      {"idle read end", true, IO::read, Event::nothing, {}},
      {"data to read", true, IO::read, Event::dataWritten, {IO::read}},
      {"writer gone", true, IO::read, Event::writerClosed, {IO::read}},
      {"data, asked for both", true, IO::readWrite, Event::dataWritten, {IO::read}},
      {"room to write", false, IO::write, Event::nothing, {IO::write}},
      {"reader gone", false, IO::write, Event::readerClosed, {IO::write}},
      {"reader gone, asked for both", false, IO::readWrite, Event::readerClosed, {IO::readWrite}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new loop and pipe for each row, since some rows close an end.
    ManualRunLoop loop;
    TestPipe pipe;
    std::vector<IO> seen;
    Watch watch = loop.watch(c.watchReadEnd ? pipe.readEnd() : pipe.writeEnd(), c.events,
                             [&](IO ready) { seen.push_back(ready); });
    switch (c.event) {
      case Event::nothing:
        break;
      case Event::dataWritten:
        pipe.write("x");
        break;
      case Event::writerClosed:
        pipe.closeWriteEnd();
        break;
      case Event::readerClosed:
        pipe.closeReadEnd();
        break;
    }
    loop.runPending();
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(ManualRunLoopWatch, AReaderHearsDataThenTheHangUpAndStopsWhenCancelled) {
  ManualRunLoop loop;
  TestPipe pipe;
  std::string received;
  bool atEnd = false;
  Watch watch;
  watch = loop.watch(pipe.readEnd(), IO::read, [&](IO) {
    received += pipe.read(&atEnd);
    // An end of file stays readable, so without this the callback would be called again on later
    // turns. It also shows that a watch may be cancelled from its own callback.
    if (atEnd) watch.cancel();
  });

  loop.runPending();
  pipe.write("hello");
  loop.advance(1);
  EXPECT_EQ(received, "hello");
  EXPECT_FALSE(atEnd);

  pipe.closeWriteEnd();
  loop.runPending();
  EXPECT_TRUE(atEnd);
  EXPECT_FALSE(watch.active());
}

TEST(ManualRunLoopWatch, ACancelledWatchIsNotCalledEvenWithDataWaiting) {
  ManualRunLoop loop;
  TestPipe pipe;
  int calls = 0;
  Watch watch = loop.watch(pipe.readEnd(), IO::read, [&](IO) { ++calls; });
  pipe.write("unread");
  loop.runPending();
  EXPECT_EQ(calls, 1);  // level-triggered: still readable

  watch.cancel();
  loop.runPending();
  EXPECT_EQ(calls, 1);
}

TEST(ManualRunLoopWatch, AWatchCancelledByAnotherOfTheSameTurnIsNotCalled) {
  ManualRunLoop loop;
  TestPipe first, second;
  Watch a, b;
  int calls = 0;
  // Whichever runs first stops the other.
  a = loop.watch(first.readEnd(), IO::read, [&](IO) {
    ++calls;
    b.cancel();
  });
  b = loop.watch(second.readEnd(), IO::read, [&](IO) {
    ++calls;
    a.cancel();
  });
  first.write("x");
  second.write("y");

  loop.runPending();

  EXPECT_EQ(calls, 1);
  // Exactly one is left active; which one depends on the order of polling, so the test does not
  // say.
  EXPECT_NE(a.active(), b.active());
}

TEST(ManualRunLoopWatch, TwoWatchesOnOneDescriptorBothHearItAndEndIndependently) {
  ManualRunLoop loop;
  TestPipe pipe;
  // Both counters count read events: writes belongs to alsoReader, the second watch on the same
  // end.
  int reads = 0, writes = 0;
  Watch reader = loop.watch(pipe.readEnd(), IO::read, [&](IO) { ++reads; });
  Watch alsoReader = loop.watch(pipe.readEnd(), IO::read, [&](IO) { ++writes; });
  ASSERT_TRUE(alsoReader.active());
  pipe.write("x");

  loop.runPending();
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(writes, 1);

  // The byte is still unread, so the descriptor stays ready. Ending one watch must not end the
  // polling of a descriptor the other still uses.
  reader.cancel();
  loop.runPending();
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(writes, 2);
}

TEST(ManualRunLoopWatch, AStaleWatchOnAReusedDescriptorNumberLeavesTheNewWatchAlone) {
  ManualRunLoop loop;
  auto oldPipe = std::make_unique<TestPipe>();
  // Noted now, because the pipe is destroyed before the number is compared.
  const int number = oldPipe->readEnd();
  Watch stale = loop.watch(number, IO::read, [](IO) {});
  oldPipe.reset();  // closed before its watch was cancelled

  TestPipe pipe;
  ASSERT_EQ(pipe.readEnd(), number);  // the lowest free number comes back
  int calls = 0;
  Watch fresh = loop.watch(pipe.readEnd(), IO::read, [&](IO) { ++calls; });
  ASSERT_TRUE(fresh.active());
  // Cancelled only after the new watch exists: a loop that looked watches up by descriptor number
  // alone would remove the new one here.
  stale.cancel();
  pipe.write("x");

  loop.runPending();
  EXPECT_EQ(calls, 1);
}

TEST(ManualRunLoopWatch, ADescriptorThatCannotBeWatchedGivesAnInactiveWatchAndALine) {
  ManualRunLoop loop;
  std::vector<std::string> log;
  base::ScopedLogCapture capture([&](std::string_view line) { log.emplace_back(line); });
  Watch watch = loop.watch(-1, IO::read, [](IO) {});
  EXPECT_FALSE(watch.active());
  // Only the start is matched; the reason after the colon is left open.
  EXPECT_THAT(log, ElementsAre(testing::StartsWith("Sidebar: cannot watch descriptor -1: ")));
}

}  // namespace
