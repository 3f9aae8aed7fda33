#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "Quorvel/Common/Favicon.hpp"
#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Common/FaviconCache.hpp"
#include "SidebarCore/ArcImport.hpp"
#include "Support/BridgePeer.hpp"
#include "Support/TempFolder.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::Favicon;
using app::FaviconCache;
using app::FaviconCacheKey;
using ui::Color;
namespace fs = std::filesystem;

namespace {

// A cache over a temporary Arc folder that counts its disk reads.
struct CountingCache {
  testsupport::TempFolder arc;
  int reads = 0;
  FaviconCache cache{arc.path(), [this](const fs::path& file) {
                       ++reads;
                       return FaviconCache::readImage(file);
                     }};

  fs::path fileFor(const std::string& id) const { return sidebar::ArcImport::faviconFile(id, arc.path()); }

  void writePng(const std::string& id, Color color, int edge = 32) {
    viewsupport::writeSolidPng(fileFor(id), color, edge, edge);
  }
  void writeBytes(const std::string& id, const std::string& bytes) {
    fs::create_directories(fileFor(id).parent_path());
    std::ofstream(fileFor(id), std::ios::binary) << bytes;
  }
};

const Color kBackground = Color::rgb255(240, 240, 250);
const Color kRed = Color::rgb255(220, 30, 40);

}  // namespace

TEST(FaviconCache, AMissingFileIsReadOnceAndRemembered) {
  CountingCache c;
  EXPECT_EQ(c.cache.image("A"), nullptr);
  EXPECT_EQ(c.cache.image("A"), nullptr);
  EXPECT_EQ(c.reads, 1);
  ASSERT_TRUE(c.cache.images().contains("A"));
  // A file that appears later is not seen by this cache.
  c.writePng("A", kRed);
  EXPECT_EQ(c.cache.image("A"), nullptr);
  EXPECT_EQ(c.reads, 1);
}

TEST(FaviconCache, AFileIsDecodedOnceAndKeptAfterItIsDeleted) {
  CountingCache c;
  c.writePng("TAB-1", kRed);
  const FaviconCache::Image first = c.cache.image("TAB-1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), 32);
  EXPECT_COLOR_NEAR(first->pixel(16, 16), kRed, "decoded");
  fs::remove(c.fileFor("TAB-1"));
  EXPECT_EQ(c.cache.image("TAB-1"), first);
  EXPECT_EQ(c.reads, 1);
}

TEST(FaviconCache, AnImageStoredByAnotherPartIsReturnedWithoutReading) {
  CountingCache c;
  auto demo = std::make_shared<const ui::Bitmap>(8, 8);
  c.cache.images()["DEMO"] = demo;
  EXPECT_EQ(c.cache.image("DEMO"), demo);
  EXPECT_EQ(c.reads, 0);
}

TEST(FaviconCache, FilesThatAreNoImagesGiveNothing) {
  CountingCache c;
  c.writeBytes("TEXT", "not an image at all");
  c.writeBytes("EMPTY", "");
  c.writeBytes("TRUNCATED", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  fs::create_directories(c.fileFor("FOLDER"));
  c.writePng("UNREADABLE", kRed);
  fs::permissions(c.fileFor("UNREADABLE"), fs::perms::none);
  const bool unreadable = !std::ifstream(c.fileFor("UNREADABLE")).good();  // the superuser reads anything
  for (const char* id : {"TEXT", "EMPTY", "TRUNCATED", "FOLDER"}) {
    EXPECT_EQ(c.cache.image(id), nullptr) << id;
  }
  if (unreadable) {
    EXPECT_EQ(c.cache.image("UNREADABLE"), nullptr);
  }
  EXPECT_EQ(c.reads, unreadable ? 5 : 4);
}

TEST(FaviconCache, NonAsciiIdsAreDigestedOverTheirUtf8Bytes) {
  CountingCache c;
  const std::string id = "Caf\u00e9 \u2615";
  EXPECT_EQ(c.fileFor(id), c.arc.path() / "SidebarItemsFaviconCache" / "8115b087c76fd3c4a8c7855eb86bdd1c");
  c.writePng(id, kRed, 16);
  EXPECT_NE(c.cache.image(id), nullptr);
}

TEST(Favicon, WithoutAnImageDrawsAPlaceholderFourPointsSmaller) {
  CountingCache c;
  c.writeBytes("TEXT", "<svg>not quite</svg>");
  // A missing file and a file that is no image both show the placeholder,
  // in the theme's muted colour: light and dark themes differ.
  sidebar::Space darkSpace;
  darkSpace.color = sidebar::RGB{0.2, 0.06, 0.35};
  darkSpace.dark = true;
  for (const app::Theme& theme : {app::Theme::light(), app::Theme::of(&darkSpace)}) {
    for (const char* id : {"NONE", "TEXT"}) {
      ui::TestHost host(ui::View(Favicon{id, 18, theme}).environment<FaviconCacheKey>(&c.cache), {18, 18});
      ui::Bitmap image = host.render(kBackground);
      if (!theme.dark && std::string(id) == "NONE") {
        ASSERT_TRUE(host.writePng(viewsupport::pngPath("favicon-placeholder.png"), kBackground).ok());
      }
      const Color placeholder = viewsupport::composite(theme.muted, 0.35, kBackground);
      EXPECT_COLOR_NEAR(image.pixel(9, 9), placeholder, id);
      EXPECT_COLOR_NEAR(image.pixel(3, 9), placeholder, "inside the 14-point square");
      EXPECT_COLOR_NEAR(image.pixel(1, 9), kBackground, "in the 2-point margin");
      EXPECT_COLOR_NEAR(image.pixel(16, 9), kBackground, "in the trailing margin");
    }
  }
}

TEST(Favicon, AnImageFillsTheWholeSquare) {
  CountingCache c;
  c.writePng("TAB", kRed, 64);
  ui::TestHost host(ui::View(Favicon{"TAB", 18, app::Theme::light()}).environment<FaviconCacheKey>(&c.cache),
                    {18, 18});
  ui::Bitmap image = host.render(kBackground);
  ASSERT_TRUE(host.writePng(viewsupport::pngPath("favicon-image.png"), kBackground).ok());
  EXPECT_COLOR_NEAR(image.pixel(9, 9), kRed, "centre");
  EXPECT_COLOR_NEAR(image.pixel(1, 9), kRed, "edge, outside the placeholder's square");
  EXPECT_COLOR_NEAR(image.pixel(0, 0), kBackground, "rounded corner");
}

namespace {

// A cache that reads away from a virtual-time loop with a loader that notes
// the threads it ran on and can be held back.
struct OffLoopCache {
  struct Reads {
    std::atomic<int> started{0};
    std::atomic<int> count{0};
    std::atomic<bool> onLoop{false};
    std::thread::id loopThread = std::this_thread::get_id();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> heldBack{false};
  };
  testsupport::TempFolder arc;
  base::ManualRunLoop loop;
  // Shared with the reading threads, which may outlive a failed test.
  std::shared_ptr<Reads> reads = std::make_shared<Reads>();
  FaviconCache cache{arc.path(), [reads = reads](const fs::path& file) {
                       ++reads->started;
                       if (std::this_thread::get_id() == reads->loopThread) {
                         reads->onLoop = true;  // held back here, the test would never end
                       } else if (reads->heldBack) {
                         reads->released.wait();
                       }
                       ++reads->count;
                       return FaviconCache::readImage(file);
                     }};

  bool pumpUntil(const std::function<bool()>& condition) {
    return testsupport::waitUntil(condition, [this] { loop.runPending(); });
  }
};

}  // namespace

TEST(FaviconCache, AwayFromTheLoopAFileIsReadOnceOnAnotherThreadAndAViewThatAskedRedrawsWhenItArrives) {
  OffLoopCache c;
  viewsupport::writeSolidPng(sidebar::ArcImport::faviconFile("TAB", c.arc.path()), kRed, 32, 32);
  FaviconCache::Reading reading = c.cache.readOffLoop(c.loop);

  base::ObservationScope scope;
  EXPECT_EQ(c.cache.image("TAB"), nullptr) << "nothing before the read comes back";
  bool redrawn = false;
  base::Subscription redraw = scope.subscribe([&] { redrawn = true; });
  EXPECT_EQ(c.cache.image("TAB"), nullptr);
  EXPECT_EQ(c.cache.pending(), 1u) << "one read per id";

  ASSERT_TRUE(c.pumpUntil([&] { return c.cache.pending() == 0; }));
  EXPECT_TRUE(redrawn);
  const FaviconCache::Image image = c.cache.image("TAB");
  ASSERT_NE(image, nullptr);
  EXPECT_COLOR_NEAR(image->pixel(16, 16), kRed, "decoded");
  EXPECT_EQ(c.reads->count, 1);
  EXPECT_FALSE(c.reads->onLoop);

  // A missing file is remembered as nothing, like a read on the loop; a
  // view that asked looks the same and is not redrawn.
  base::ObservationScope missingScope;
  EXPECT_EQ(c.cache.image("MISSING"), nullptr);
  bool redrawnForNothing = false;
  base::Subscription noRedraw = missingScope.subscribe([&] { redrawnForNothing = true; });
  ASSERT_TRUE(c.pumpUntil([&] { return c.cache.pending() == 0; }));
  EXPECT_FALSE(redrawnForNothing);
  EXPECT_TRUE(c.cache.images().contains("MISSING"));
  EXPECT_EQ(c.cache.image("MISSING"), nullptr);
  EXPECT_EQ(c.reads->count, 2);
}

TEST(FaviconCache, AReadStuckAwayFromTheLoopHoldsNothingUpAndItsLateImageIsDropped) {
  OffLoopCache c;
  viewsupport::writeSolidPng(sidebar::ArcImport::faviconFile("TAB", c.arc.path()), kRed, 32, 32);
  auto demo = std::make_shared<const ui::Bitmap>(8, 8);
  c.reads->heldBack = true;
  {
    FaviconCache::Reading reading = c.cache.readOffLoop(c.loop);
    EXPECT_EQ(c.cache.image("TAB"), nullptr);
    EXPECT_EQ(c.cache.image("OTHER"), nullptr);
    // Another part stores its own image meanwhile: what arrives later does
    // not replace it.
    c.cache.images()["OTHER"] = demo;
    // (A read that has not started when its reading goes is dropped unrun.)
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.reads->started == 2; }));
  }  // goes while both reads are stuck: nothing waits for them
  c.reads->release.set_value();
  ASSERT_TRUE(testsupport::waitUntil([&] { return c.reads->count == 2; }));
  c.loop.runPending();
  EXPECT_FALSE(c.cache.images().contains("TAB")) << "dropped";
  EXPECT_EQ(c.cache.images()["OTHER"], demo);
  // Without a reading the file is read where it is asked for.
  EXPECT_NE(c.cache.image("TAB"), nullptr);
  EXPECT_EQ(c.reads->count, 3);
}
