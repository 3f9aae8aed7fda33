#include "Base/WeakPtrFactory.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Base/RunLoop.hpp"

namespace base {
namespace {

// An object that posts work to the loop and may be gone when it runs.
struct Counter {
  explicit Counter(RunLoop& loop) : loop(loop) {}
  void later() {
    loop.post([this, weak = weak_.weak()] {
      if (weak) ++count;
    });
  }
  RunLoop& loop;
  int count = 0;
  WeakPtrFactory<Counter> weak_{this};
};

TEST(WeakPtrFactory, ATaskPostedByAnObjectRunsWhileItLivesAndFindsNothingOnceItIsGone) {
  ManualRunLoop loop;
  auto counter = std::make_unique<Counter>(loop);
  counter->later();
  loop.runPending();
  EXPECT_EQ(counter->count, 1);

  WeakPtr<Counter> handle = counter->weak_.weak();
  EXPECT_EQ(handle.get(), counter.get());
  EXPECT_EQ(&*handle, counter.get());
  counter->later();
  counter.reset();
  loop.runPending();  // would touch freed memory if the handle still pointed at it
  EXPECT_FALSE(handle);
  EXPECT_EQ(handle.get(), nullptr);
}

TEST(WeakPtrFactory, InvalidatingEndsEveryEarlierHandleButNotLaterOnes) {
  int object = 0;
  WeakPtrFactory<int> factory(&object);
  WeakPtr<int> before = factory.weak();
  WeakPtr<int> copy = before;
  factory.invalidate();
  WeakPtr<int> after = factory.weak();
  EXPECT_EQ(before.get(), nullptr);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_EQ(after.get(), &object);
  EXPECT_EQ(WeakPtr<int>().get(), nullptr) << "an empty handle names nothing";
}

}  // namespace
}  // namespace base
