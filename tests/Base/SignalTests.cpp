/*
 * Exercises a signal whose connect returns a subscription that owns the connection: the slot is
 * called while the subscription lives, in connection order, before emit returns. The slots note
 * their calls in locals, which the tests compare afterwards. The harder cases connect, disconnect
 * or destroy the signal from inside a slot while emit is still running.
 */
#include "Base/Signal.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using base::Signal;
using base::Subscription;

TEST(Signal, EmitCallsEverySlotInConnectionOrderWithTheArguments) {
  Signal<int, std::string> signal;
  std::vector<std::string> calls;
  auto a = signal.connect([&](int n, std::string s) { calls.push_back("a" + std::to_string(n) + s); });
  auto b = signal.connect([&](int n, std::string s) { calls.push_back("b" + std::to_string(n) + s); });
  signal.emit(1, "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x"}));
}

TEST(Signal, EndingASubscriptionDisconnectsAndReleasesTheSlot) {
  Signal<> signal;
  int calls = 0;
  auto captured = std::make_shared<int>(0);
  std::optional<Subscription> kept = signal.connect([&, captured] { ++calls; });
  Subscription reset = signal.connect([&] { ++calls; });
  captured.reset();
  EXPECT_EQ(captured.use_count(), 0);

  signal.emit();
  EXPECT_EQ(calls, 2);

  // Leaves one slot connected, so the next emission adds one call to the two before it.
  reset.reset();
  EXPECT_FALSE(reset);
  signal.emit();
  EXPECT_EQ(calls, 3);

  Subscription moved = std::move(*kept);  // a move hands the connection on
  // Destroys the moved-from subscription, which must no longer disconnect anything: the next
  // emission still raises the count to 4.
  kept.reset();
  signal.emit();
  EXPECT_EQ(calls, 4);

  moved = Subscription();  // assigning over a subscription ends it
  signal.emit();
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(signal.empty());
}

TEST(Signal, ASlotThatDisconnectsItselfDuringEmitIsCalledOnceAndTheOthersStillRun) {
  Signal<> signal;
  std::vector<std::string> calls;
  Subscription self;
  // Declared first and assigned here so the slot can capture its own subscription. Resetting it
  // ends the connection while the slot is still executing.
  self = signal.connect([&] {
    calls.push_back("self");
    self.reset();
  });
  auto other = signal.connect([&] { calls.push_back("other"); });
  signal.emit();
  signal.emit();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "other", "other"}));
}

TEST(Signal, ASlotDisconnectedByAnEarlierSlotIsNotCalledInThatEmission) {
  Signal<> signal;
  std::vector<std::string> calls;
  Subscription later;
  auto first = signal.connect([&] {
    calls.push_back("first");
    later.reset();
  });
  // Connected after the slot that resets it, and so still connected when the emission starts. The
  // emission must check each slot again just before calling it.
  later = signal.connect([&] { calls.push_back("later"); });
  signal.emit();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST(Signal, ASlotConnectedDuringEmitIsFirstCalledByTheNextEmission) {
  Signal<> signal;
  std::vector<std::string> calls;
  std::vector<Subscription> added;
  auto first = signal.connect([&] {
    calls.push_back("first");
    // The guard connects one extra slot in the first emission; without it the second emission
    // would add another.
    if (added.empty()) added.push_back(signal.connect([&] { calls.push_back("added"); }));
  });
  signal.emit();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  signal.emit();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "added"}));
}

TEST(Signal, DestroyingTheSignalDuringEmitEndsTheEmission) {
  struct Model {
    Signal<> changed;
    int value = 1;
  };
  auto model = std::make_unique<Model>();
  std::vector<std::string> calls;
  // Frees the signal while its own emit is running, so emit must not touch the signal once this
  // slot returns. The list of calls lives outside the model and stays valid.
  auto destroyer = model->changed.connect([&] {
    calls.push_back("destroyer");
    model.reset();
  });
  // Would read the destroyed model if it were still called.
  auto reader = model->changed.connect([&] { calls.push_back("reader " + std::to_string(model->value)); });
  model->changed.emit();
  EXPECT_EQ(calls, (std::vector<std::string>{"destroyer"}));
  destroyer.reset();  // both subscriptions outlive their signal
}

TEST(Signal, SubscriptionAndSignalEndInEitherOrder) {
  auto signal = std::make_unique<Signal<>>();
  int calls = 0;
  auto captured = std::make_shared<int>(0);
  // The slot holds its own copy of the pointer, so the use count tells whether the slot still
  // exists: back at 1, the test's copy is the last one.
  Subscription outlives = signal->connect([&calls, captured] { ++calls; });
  {
    Subscription ends = signal->connect([&] { ++calls; });
  }
  signal->emit();
  EXPECT_EQ(calls, 1);

  signal.reset();
  EXPECT_EQ(captured.use_count(), 1);  // the slot went with its signal
  // A subscription stays true after its signal has gone; it turns false when it is reset, so it
  // does not tell whether the signal still exists.
  EXPECT_TRUE(outlives);
  outlives.reset();  // nothing left to disconnect
  EXPECT_FALSE(outlives);
}
