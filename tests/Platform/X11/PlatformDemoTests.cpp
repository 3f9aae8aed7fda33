// The demo program (platform-demo) under Xvfb and openbox: it opens a panel
// and writes a screenshot of the screen. It is run as a user would run it,
// in its own process, bounded by a watchdog and stopped by its process id.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Base/Spawn.hpp"
#include "Platform/X11/Xlib.hpp"
#include "Support/TempFolder.hpp"

namespace {

constexpr auto bound = std::chrono::seconds(30);

// The exit status of `pid`, polled until it ends or the bound passes (then it
// is killed and the result is -1).
int exitWithin(pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

unsigned long pixelAt(GdkPixbuf* image, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image) +
                    x * gdk_pixbuf_get_n_channels(image);
  return (static_cast<unsigned long>(p[0]) << 16) | (static_cast<unsigned long>(p[1]) << 8) | p[2];
}

TEST(PlatformDemo, WritesAScreenshotOfTheWholeScreenShowingItsPanel) {
  testsupport::TempFolder folder;
  auto path = folder / "panel.png";
  auto pid = base::spawn({QUORVEL_BINARY_DIR "/bin/platform-demo", path.string()});
  ASSERT_TRUE(pid.ok()) << pid.message();
  ASSERT_EQ(exitWithin(pid.value()), 0);
  ASSERT_TRUE(std::filesystem::exists(path));

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  int width = DisplayWidth(display, DefaultScreen(display));
  int height = DisplayHeight(display, DefaultScreen(display));
  XCloseDisplay(display);

  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(path.c_str(), &error);
  ASSERT_NE(image, nullptr) << (error ? error->message : "");
  EXPECT_EQ(gdk_pixbuf_get_width(image), width);
  EXPECT_EQ(gdk_pixbuf_get_height(image), height);
  // The panel stands 40 pixels in from the screen's top left (no dock here);
  // its third row of tabs, 148 to 180 pixels down, is the highlighted one.
  EXPECT_EQ(pixelAt(image, 40 + 100, 40 + 150), 0xf4f4f8u);
  EXPECT_EQ(pixelAt(image, 40 + 100, 40 + 120), 0x5a5f8au) << "the row above is an ordinary tab";
  EXPECT_NE(pixelAt(image, 20, 40 + 150), 0xf4f4f8u) << "left of the panel lies the screen";
  g_object_unref(image);
}

}  // namespace
