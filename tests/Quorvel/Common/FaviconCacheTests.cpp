#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Quorvel/Common/Favicon.hpp"
#include "Quorvel/Common/FaviconCache.hpp"
#include "SidebarCore/ArcImport.hpp"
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
