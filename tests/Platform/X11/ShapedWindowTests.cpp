// Windows that keep to what they paint (rounded menus, the command bar, drag
// previews), under Xvfb and openbox: without a compositor nothing outside
// their outline is drawn, so what lies behind shows at their corners; with
// one (xcompmgr, started and stopped while the window stays) they blend.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "Platform/X11/X11Driver.hpp"
#include "Platform/X11/X11WindowSystem.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TempFolder.hpp"

namespace platform::x11::testing {
namespace {

constexpr unsigned long kBehind = 0x336699;  // the other client's window background
constexpr std::uint32_t kRed = 0xcc2211;

// One channel of `over` at `alpha` (0 ... 255) over `under`.
int blend(unsigned long over, unsigned long under, int shift, int alpha) {
  const int o = static_cast<int>((over >> shift) & 0xff);
  const int u = static_cast<int>((under >> shift) & 0xff);
  return (o * alpha + u * (255 - alpha) + 127) / 255;
}

bool near(unsigned long pixel, unsigned long expected, int tolerance = 3) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>((pixel >> shift) & 0xff) - static_cast<int>((expected >> shift) & 0xff)) > tolerance) {
      return false;
    }
  }
  return true;
}

unsigned long blended(unsigned long over, unsigned long under, int alpha) {
  return static_cast<unsigned long>(blend(over, under, 16, alpha) << 16 | blend(over, under, 8, alpha) << 8 |
                                    blend(over, under, 0, alpha));
}

// Red at `alpha`, premultiplied as the painter leaves it.
std::uint32_t premultipliedRed(int alpha) {
  auto channel = [&](int shift) { return static_cast<std::uint32_t>((((kRed >> shift) & 0xff) * alpha + 127) / 255); };
  return static_cast<std::uint32_t>(alpha) << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

class ShapedWindowTest : public ::testing::Test {
 protected:
  X11Driver driver;
  X11WindowSystem& system = driver.x11();

  // A 60 × 40 window over another client's window: transparent in its top
  // left 10 × 10 corner, red at three quarters in its last 10 columns, red
  // at a quarter in the 10 before, opaque red elsewhere.
  std::unique_ptr<Window> shapedWindowOverAnother() {
    driver.addForeignWindow({100, 80, 300, 300}, 4242, "other", "Other");
    auto window = system.createWindow(
        {.kind = WindowKind::popup, .frame = {150, 130, 60, 40}, .shape = Shape::painted});
    ImageBuffer& surface = window->surface();
    surface.fill(0xff000000u | kRed);
    for (int y = 0; y < 40; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(surface.data() + static_cast<std::ptrdiff_t>(y) * surface.stride());
      for (int x = 40; x < 50; ++x) row[x] = premultipliedRed(64);
      for (int x = 50; x < 60; ++x) row[x] = premultipliedRed(192);
      if (y < 10) {
        for (int x = 0; x < 10; ++x) row[x] = 0;
      }
    }
    window->orderFront();
    window->present();
    return window;
  }

  // Root coordinates of the window's pixel (x, y) from its top left.
  unsigned long at(int x, int y) {
    const int top = static_cast<int>(system.desktopFrame().height()) - 170;
    return driver.rootPixel(150 + x, top + y);
  }
};

TEST_F(ShapedWindowTest, WithoutACompositorItsCornersShowWhatLiesBehindAndWhatItKeepsIsOpaque) {
  ASSERT_FALSE(system.compositing());
  auto window = shapedWindowOverAnother();
  EXPECT_TRUE(driver.waitUntil([&] { return at(30, 30) == kRed; }));
  EXPECT_EQ(at(3, 3), kBehind) << "the transparent corner is cut away, not drawn black";
  EXPECT_EQ(at(44, 20), kBehind) << "faint pixels are cut away";
  // Three quarters opaque: kept, in its own colour, not darkened toward black.
  EXPECT_TRUE(near(at(55, 20), kRed)) << std::hex << at(55, 20);
}

TEST_F(ShapedWindowTest, ACompositorStartedAndStoppedWhileItShowsIsFollowed) {
  auto window = shapedWindowOverAnother();
  EXPECT_TRUE(driver.waitUntil([&] { return at(30, 30) == kRed && at(3, 3) == kBehind; }));

  testsupport::TempFolder folder;
  std::optional<testsupport::ChildProcess> compositor;
  compositor.emplace(testsupport::ChildProcess::Options{
      .arguments = {"/usr/bin/xcompmgr"},
      .environment = testsupport::environmentWith({}),
      .log = folder.path() / "xcompmgr.log",
  });
  ASSERT_TRUE(compositor->started());
  ASSERT_TRUE(driver.waitUntil([&] { return system.compositing(); })) << "xcompmgr took the selection";
  // Blended by the compositor: the soft parts mix with what lies behind.
  EXPECT_TRUE(driver.waitUntil([&] {
    return near(at(55, 20), blended(kRed, kBehind, 192)) && near(at(44, 20), blended(kRed, kBehind, 64));
  })) << std::hex << at(55, 20) << " " << at(44, 20);
  EXPECT_EQ(at(3, 3), kBehind);
  EXPECT_EQ(at(30, 30), kRed);

  compositor.reset();  // ends it by its process id
  ASSERT_TRUE(driver.waitUntil([&] { return !system.compositing(); }));
  EXPECT_TRUE(driver.waitUntil([&] { return near(at(55, 20), kRed) && at(44, 20) == kBehind; }))
      << std::hex << at(55, 20) << " " << at(44, 20);
  EXPECT_EQ(at(3, 3), kBehind);
}

}  // namespace
}  // namespace platform::x11::testing
