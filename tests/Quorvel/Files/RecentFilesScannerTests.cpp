#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Support/BridgePeer.hpp"

using app::RecentFilesScanner;
using app::RecentFiles::File;

namespace {

const base::Date kNow = base::Date::fromUnix(1'772'366'400);

// Listings that note where they ran and wait until the test lets them end,
// as a folder on a stalled share would. Shared with the listing threads,
// which may outlive a failed test.
struct Listings {
  std::atomic<int> started{0};
  std::atomic<int> ended{0};
  std::atomic<bool> onLoop{false};
  std::thread::id loopThread = std::this_thread::get_id();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();

  static RecentFilesScanner::Listing of(const std::shared_ptr<Listings>& self, std::string name) {
    return [self, name] {
      ++self->started;
      if (std::this_thread::get_id() == self->loopThread) {
        self->onLoop = true;  // held back here, the test would never end
      } else {
        self->released.wait();
      }
      ++self->ended;
      return std::vector<File>{File{"/home/ada/Downloads/" + name, kNow}};
    };
  }
};

}  // namespace

TEST(RecentFilesScanner, ListsAwayFromTheLoopOnceAtATimeAndAViewThatReadRedrawsWhenTheFilesArrive) {
  base::ManualRunLoop loop;
  RecentFilesScanner scanner(loop);
  auto listings = std::make_shared<Listings>();

  base::ObservationScope scope;
  EXPECT_TRUE(scanner.latest("sidebar").empty());
  EXPECT_FALSE(scanner.listed("sidebar"));
  bool redrawn = false;
  base::Subscription redraw = scope.subscribe([&] { redrawn = true; });

  scanner.scan("sidebar", Listings::of(listings, "first.pdf"));
  // Asked again while the first runs (the pointer came back): the one under
  // way answers both.
  scanner.scan("sidebar", Listings::of(listings, "second.pdf"));
  EXPECT_TRUE(scanner.scanning("sidebar"));
  loop.runPending();
  EXPECT_FALSE(redrawn) << "the loop goes on while the listing waits";

  listings->release.set_value();
  ASSERT_TRUE(testsupport::waitUntil([&] { return !scanner.scanning("sidebar"); }, [&] { loop.runPending(); }));
  EXPECT_EQ(listings->started, 1);
  EXPECT_FALSE(listings->onLoop);
  EXPECT_TRUE(redrawn);
  EXPECT_TRUE(scanner.listed("sidebar"));
  ASSERT_EQ(scanner.latest("sidebar").size(), 1u);
  EXPECT_EQ(scanner.latest("sidebar")[0].name(), "first.pdf");
  EXPECT_TRUE(scanner.latest("library-downloads").empty()) << "each scan keeps its own files";

  // The next scan shows the last files until its own arrive.
  scanner.scan("sidebar", Listings::of(listings, "third.pdf"));
  EXPECT_EQ(scanner.latest("sidebar")[0].name(), "first.pdf");
  ASSERT_TRUE(testsupport::waitUntil([&] { return !scanner.scanning("sidebar"); }, [&] { loop.runPending(); }));
  EXPECT_EQ(scanner.latest("sidebar")[0].name(), "third.pdf");
}

TEST(RecentFilesScanner, AListingThatNeverEndsHoldsUpNeitherOtherScansNorTheScannersGoing) {
  base::ManualRunLoop loop;
  auto stuck = std::make_shared<Listings>();
  {
    RecentFilesScanner scanner(loop);
    scanner.scan("library-downloads", Listings::of(stuck, "never.pdf"));
    scanner.scan("sidebar", [] { return std::vector<File>{File{"/home/ada/Pictures/shot.png", kNow}}; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return scanner.listed("sidebar"); }, [&] { loop.runPending(); }));
    EXPECT_TRUE(scanner.scanning("library-downloads"));
  }  // goes with the listing still stuck: nothing waits for it
  stuck->release.set_value();
  ASSERT_TRUE(testsupport::waitUntil([&] { return stuck->ended == 1; }));
  loop.runPending();  // its late answer finds no scanner
}
