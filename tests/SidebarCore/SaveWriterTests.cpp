// The writer thread: a save handed over during a save waits its turn, only
// the newest waiting state is written, and quitting waits for the write under
// way and the one waiting. Run under ThreadSanitizer too; the thread is waited
// for through the writes it holds, never slept on.

#include "SidebarCore/SaveWriter.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base/RunLoop.hpp"

namespace sidebar {
namespace {

const base::Date start = base::Date::fromUnix(1772366400);

SymmetricKey keyFilledWith(unsigned char byte) {
  SymmetricKey key;
  key.bytes.fill(byte);
  return key;
}

// A write that waits, inside the writer's thread, until the test lets it go.
class HeldWrites {
 public:
  base::Status write(std::string& box, const SymmetricKey&, base::Date) {
    std::unique_lock guard(lock_);
    started_.push_back(box);
    changed_.notify_all();
    changed_.wait(guard, [&] { return released_ >= static_cast<int>(started_.size()); });
    return box == "fails" ? base::Status::failure("disk full") : base::success();
  }
  void waitForStarted(int count) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return static_cast<int>(started_.size()) >= count; });
  }
  void releaseAll() {
    std::lock_guard guard(lock_);
    released_ = 1 << 20;
    changed_.notify_all();
  }
  void releaseOne() {
    std::lock_guard guard(lock_);
    ++released_;
    changed_.notify_all();
  }
  std::vector<std::string> started() {
    std::lock_guard guard(lock_);
    return started_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  int released_ = 0;
};

// A writer whose writes are held until the test lets them go, and what it
// told the loop's thread of each (whether it was written).
class HeldSaveWriterTest : public ::testing::Test {
 protected:
  base::ManualRunLoop loop{start};
  HeldWrites held;
  std::vector<bool> told;
  SaveWriter writer{
      loop, [this](std::string& box, const SymmetricKey& key, base::Date now) { return held.write(box, key, now); },
      [this](const base::Status& written) { told.push_back(written.ok()); }};
};

TEST_F(HeldSaveWriterTest, ASaveDuringASaveWaitsItsTurnAndOnlyTheNewestWaitingOneIsWritten) {
  writer.submit("first", keyFilledWith(1), start);
  held.waitForStarted(1);
  writer.submit("second", keyFilledWith(1), start);
  writer.submit("fails", keyFilledWith(1), start);
  writer.submit("third", keyFilledWith(1), start);
  held.releaseOne();
  held.waitForStarted(2);
  held.releaseAll();
  writer.waitUntilIdle();
  loop.runPending();

  EXPECT_EQ(held.started(), (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(writer.written(), 2);
  EXPECT_EQ(writer.replaced(), 2);
  EXPECT_EQ(told, (std::vector<bool>{true, true}));
}

TEST(SaveWriterTest, TheMemoryOfAWrittenBoxIsKeptForTheNextStateUnlessTheBoxIsLarge) {
  struct Case {
    const char* name;
    std::size_t bytes;
    bool kept;
  };
  const Case cases[] = {
      {"a small state", 1000, true},
      {"at the limit", SaveWriter::keptBoxBytes, true},
      {"a large state", SaveWriter::keptBoxBytes + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::ManualRunLoop loop;
    SaveWriter writer(loop, [](std::string&, const SymmetricKey&, base::Date) { return base::success(); }, nullptr);
    std::string box(c.bytes, 'x');
    box.shrink_to_fit();
    writer.submit(std::move(box), keyFilledWith(1), start);
    writer.waitUntilIdle();
    const std::string spare = writer.takeSpare();
    EXPECT_EQ(spare.capacity() >= c.bytes, c.kept);
    EXPECT_TRUE(spare.empty());
  }
}

TEST_F(HeldSaveWriterTest, QuittingDuringAWriteWaitsForItAndForTheOneWaiting) {
  writer.submit("first", keyFilledWith(1), start);
  held.waitForStarted(1);
  writer.submit("fails", keyFilledWith(1), start);

  std::thread quitting([&] { writer.finish(); });
  held.releaseAll();
  quitting.join();
  loop.runPending();

  EXPECT_EQ(held.started(), (std::vector<std::string>{"first", "fails"}));
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  // After quitting, a save is written at once, on the caller's thread.
  writer.submit("late", keyFilledWith(1), start);
  EXPECT_EQ(held.started().back(), "late");
  EXPECT_EQ(told.size(), 3u);
}

}  // namespace
}  // namespace sidebar
