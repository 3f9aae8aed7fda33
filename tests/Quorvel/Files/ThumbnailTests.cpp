/*
 * Follows a thumbnail from request to drawn view, and checks the wording of relative dates. A
 * request decodes the file, at once or on another thread, and the result enters the cache only
 * when the run loop turns, so the tests alternate requests with loop turns and count decodings.
 * The view tests put a Thumbnail in a test host that shares that loop and look for its icon or its
 * pixels. One test lets a decoding outlive its thumbnailer, which makes the order of its last
 * steps matter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "Base/RunLoop.hpp"
#include "Quorvel/Files/RelativeDate.hpp"
#include "Quorvel/Files/Thumbnail.hpp"
#include "Quorvel/Files/Thumbnailer.hpp"
#include "Support/TempFolder.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::Thumbnail;
using app::Thumbnailer;
using ui::Color;

namespace {

const Color kGreen = Color::rgb255(40, 180, 90);
const Color kBackground = Color::rgb255(250, 250, 250);

// A thumbnailer that decodes at once and counts what it was asked.
struct Counting {
  // Declared before the thumbnailer, which refers to it and must be destroyed first.
  base::ManualRunLoop loop;
  int decodings = 0;
  // The lambda holds the address of this object, so a Counting has to stay where it was made. It
  // counts before it decodes, so failed decodings count too.
  Thumbnailer thumbnailer{loop, Thumbnailer::Decoding::immediate, [this](const std::string& path, int pixels) {
                            ++decodings;
                            return Thumbnailer::decode(path, pixels);
                          }};
};

}  // namespace

TEST(Thumbnailer, MakesEachThumbnailOnceAndHandsItOverOnTheLoop) {
  testsupport::TempFolder folder;
  viewsupport::writeSolidPng(folder / "shot.png", kGreen, 300, 200);
  Counting c;
  c.thumbnailer.request((folder / "shot.png").string(), 80);
  EXPECT_EQ(c.thumbnailer.cached((folder / "shot.png").string()), nullptr);  // not before the loop turns
  // A request stays pending until its result is handed over, even though the decoding itself has
  // already run.
  EXPECT_EQ(c.thumbnailer.pending(), 1u);
  c.loop.runPending();
  const Thumbnailer::Image image = c.thumbnailer.cached((folder / "shot.png").string());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 80);  // scaled to the pixels asked for, keeping proportions
  // 200 × 80 / 300 is 53.3, which comes out as 53.
  EXPECT_EQ(image->height(), 53);
  // The image is already cached, so this request must not decode again, and the count below stays
  // at one.
  c.thumbnailer.request((folder / "shot.png").string(), 80);
  c.loop.runPending();
  EXPECT_EQ(c.decodings, 1);
  EXPECT_EQ(c.thumbnailer.pending(), 0u);
}

// A failure is not remembered: each round asks again and the count follows it, 1 and then 2.
TEST(Thumbnailer, AFileWithoutThumbnailLeavesNothingAndIsTriedAgainWhenAskedAgain) {
  testsupport::TempFolder folder;
  std::ofstream(folder / "notes.txt") << "words";
  Counting c;
  for (int round = 1; round <= 2; ++round) {
    c.thumbnailer.request((folder / "notes.txt").string(), 80);
    c.loop.runPending();
    EXPECT_EQ(c.thumbnailer.cached((folder / "notes.txt").string()), nullptr);
    EXPECT_EQ(c.decodings, round);
  }
}

TEST(Thumbnailer, DecodesOnAThreadOfItsOwnAndGoesWithoutWaitingForADecodingThatNeverEnds) {
  testsupport::TempFolder folder;
  viewsupport::writeSolidPng(folder / "a.png", kGreen, 20, 20);
  base::ManualRunLoop loop;
  // What the decoding threads share with the test they own with it: a
  // thread may outlive the thumbnailer.
  struct Shared {
    // Starts true so that the first decoding runs through. It is set to false later to hold the
    // second one.
    std::atomic<bool> release{true};
    std::atomic<std::thread::id> decoder;
    std::promise<void> ended;
    // Runs when the last reference goes, including the one captured by the decoding function. The
    // future therefore becomes ready only once the test and the decoding have both let go.
    ~Shared() { ended.set_value(); }
  };
  auto shared = std::make_shared<Shared>();
  // The future does not keep Shared alive, so it can be waited on after the test has dropped its
  // own reference.
  std::future<void> ended = shared->ended.get_future();
  {
    Thumbnailer thumbnailer(loop, Thumbnailer::Decoding::background,
                            [shared](const std::string& path, int pixels) {
                              // Stored before the wait, so the thread is known even while the
                              // decoding is held.
                              shared->decoder = std::this_thread::get_id();
                              while (!shared->release.load()) std::this_thread::yield();
                              return Thumbnailer::decode(path, pixels);
                            });
    thumbnailer.request((folder / "a.png").string(), 40);
    // Watchdog: the decoding thread answers within a bound.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The result is delivered by the loop, so this thread must keep turning it. Waiting alone
    // would run into the time limit.
    while (thumbnailer.cached((folder / "a.png").string()) == nullptr && std::chrono::steady_clock::now() < limit) {
      loop.runPending();
      std::this_thread::yield();
    }
    ASSERT_NE(thumbnailer.cached((folder / "a.png").string()), nullptr);
    EXPECT_NE(shared->decoder.load(), std::this_thread::get_id());

    // A decoding that cannot end, as a read from a pipe nobody writes, does
    // not hold the thumbnailer back when it goes.
    shared->release = false;
    viewsupport::writeSolidPng(folder / "b.png", kGreen, 20, 20);
    // The thumbnailer is destroyed at the end of this block while release is still false. If its
    // destructor waited for the decoding, the test would hang here.
    thumbnailer.request((folder / "b.png").string(), 40);
  }
  // A weak reference lets the test reach the flag without keeping Shared alive. Holding a strong
  // one through the wait below would block forever, because the promise is fulfilled by the
  // destructor.
  std::weak_ptr<Shared> watch = shared;
  shared.reset();
  // The lock comes back empty if the decoding has already let go. Otherwise the short-lived
  // reference frees the held decoding and is dropped at the end of the statement.
  if (auto still = watch.lock()) still->release = true;
  ended.wait();       // the abandoned decoding ended on its own thread
  loop.runPending();  // its late result finds no thumbnailer and does nothing
}

TEST(Thumbnail, ShowsAnIconUntilTheThumbnailArrivesThenFillsTheRoundedSquare) {
  testsupport::TempFolder folder;
  viewsupport::writeSolidPng(folder / "photo.png", kGreen, 120, 60);
  Counting c;
  // The view and the thumbnailer share one loop, so each turn below moves both of them on.
  ui::TestHost host(ui::View(Thumbnail{(folder / "photo.png").string(), 40}).environment<app::ThumbnailerKey>(&c.thumbnailer),
                    {40, 40}, {.loop = &c.loop});
  // Looked for before any turn of the loop, when the thumbnail cannot have arrived.
  EXPECT_NE(host.findSymbol("photo.fill"), nullptr);
  c.loop.runPending();  // the view asks for its thumbnail
  c.loop.runPending();  // the thumbnail arrives, and the view is drawn again
  EXPECT_EQ(host.findSymbol("photo.fill"), nullptr);
  ui::Bitmap image = host.render(kBackground);
  ASSERT_TRUE(host.writePng(viewsupport::pngPath("thumbnail.png"), kBackground).ok());
  // To fill a 40 by 40 square, the 120 by 60 image is scaled to 80 by 40 and the extra width is
  // cut off. The colour therefore reaches the edges and only the rounded corners show the
  // background.
  EXPECT_COLOR_NEAR(image.pixel(20, 20), kGreen, "centre");
  EXPECT_COLOR_NEAR(image.pixel(2, 20), kGreen, "left edge: a wide image fills the square");
  EXPECT_COLOR_NEAR(image.pixel(0, 0), kBackground, "rounded corner");
  EXPECT_EQ(c.decodings, 1);
}

TEST(Thumbnail, FilesWithoutThumbnailKeepAnIconForTheirKind) {
  struct Case {
    const char* type;
    const char* symbol;
  };
  // Some types have an icon of their own, others share one by family, and a type that fits none
  // gets the plain document.
  const Case cases[] = {
      {"image/png", "photo.fill"},         {"video/mp4", "video.fill"},     {"audio/mpeg", "music.note"},
      {"application/pdf", "doc.text.fill"}, {"text/plain", "doc.text.fill"}, {"application/zip", "archivebox"},
      {"application/x-compressed-tar", "archivebox"}, {"inode/directory", "folder.fill"},
      {"application/octet-stream", "doc.fill"},
  };
  for (const Case& c : cases) EXPECT_EQ(Thumbnail::iconFor(c.type), c.symbol) << c.type;

  testsupport::TempFolder folder;
  std::ofstream(folder / "Report.pdf") << "%PDF";
  std::filesystem::create_directories(folder / "Project");
  // No thumbnailer is put into the environment here, so the view has to manage with the icon for
  // the file's kind.
  ui::TestHost pdf(Thumbnail{(folder / "Report.pdf").string(), 40}, {40, 40});
  EXPECT_NE(pdf.findSymbol("doc.text.fill"), nullptr);
  ui::TestHost project(Thumbnail{(folder / "Project").string(), 40}, {40, 40});
  EXPECT_NE(project.findSymbol("folder.fill"), nullptr);
}

TEST(RelativeDate, NamesDaysAndSpellsOutUnits) {
  const base::Date now{800000000};
  struct Case {
    double offset;
    const char* text;
  };
  // Offsets are in seconds, negative for the past, and partial units are dropped: 10805 seconds is
  // 3 hours. From days upward a single unit gets a name, so 8 days is "last week" while 15 days is
  // "2 weeks ago". Less than a second counts as now.
  const Case cases[] = {
      {0, "now"},
      {-0.4, "now"},
      {-1, "1 second ago"},
      {-45, "45 seconds ago"},
      {-60, "1 minute ago"},
      {-3 * 3600 - 5, "3 hours ago"},
      {-86400, "yesterday"},
      {-3 * 86400, "3 days ago"},
      {-8 * 86400, "last week"},
      {-15 * 86400, "2 weeks ago"},
      {-40 * 86400, "last month"},
      {-400 * 86400, "last year"},
      {-800 * 86400, "2 years ago"},
      {120, "in 2 minutes"},
      {86400 + 10, "tomorrow"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::RelativeDate::named(now.plus(c.offset), now), c.text) << c.offset;
}
