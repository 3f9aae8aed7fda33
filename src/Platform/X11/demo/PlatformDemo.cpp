// Opens a sidebar-sized panel on the current X display, paints it, and writes
// a screenshot of the whole screen as a PNG:
//
//   scripts/with-x11 build/bin/platform-demo /tmp/panel.png

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <utility>

#include "Base/RunLoop.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11WindowSystem.hpp"
#include "Platform/X11/Xlib.hpp"

namespace {

void paint(platform::ImageBuffer& buffer) {
  // A vertical gradient with a row of "tabs", painted by hand: the platform
  // knows nothing of how the application paints.
  for (int y = 0; y < buffer.height(); ++y) {
    auto shade = static_cast<std::uint32_t>(40 + 60 * y / std::max(1, buffer.height()));
    for (int x = 0; x < buffer.width(); ++x) buffer.setPixel(x, y, 0xff000000 | (shade << 16) | (shade << 8) | 0xb0);
  }
  for (int row = 0; row < 8; ++row) {
    int top = 60 + row * 44;
    for (int y = top; y < top + 32 && y < buffer.height(); ++y) {
      for (int x = 12; x < buffer.width() - 12; ++x) buffer.setPixel(x, y, row == 2 ? 0xfff4f4f8 : 0xff5a5f8a);
    }
  }
}

bool screenshot(platform::x11::X11WindowSystem& system, const char* path) {
  Display* d = system.connection().display();
  XWindowAttributes root{};
  XGetWindowAttributes(d, system.connection().root(), &root);
  XImage* image = XGetImage(d, system.connection().root(), 0, 0, static_cast<unsigned>(root.width),
                            static_cast<unsigned>(root.height), AllPlanes, ZPixmap);
  if (!image) return false;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, root.width, root.height);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < root.height; ++y) {
    for (int x = 0; x < root.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      guchar* out = pixels + y * stride + x * 3;
      out[0] = static_cast<guchar>((p >> 16) & 0xff);
      out[1] = static_cast<guchar>((p >> 8) & 0xff);
      out[2] = static_cast<guchar>(p & 0xff);
    }
  }
  XDestroyImage(image);
  bool saved = gdk_pixbuf_save(pixbuf, path, "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "platform-demo.png";
  base::SystemRunLoop loop;
  auto opened = platform::x11::X11WindowSystem::open(loop);
  if (!opened) {
    std::fprintf(stderr, "platform-demo: %s\n", opened.message().c_str());
    return 1;
  }
  auto& system = *opened.value();
  auto screens = system.screens();
  base::Rect visible = screens.empty() ? system.desktopFrame() : screens.front().visibleFrame;
  base::Rect frame{visible.x() + 40, visible.y() + 40, 257, visible.height() - 80};
  auto panel = system.createWindow({.kind = platform::WindowKind::panel, .frame = frame, .title = "Quorvel"});
  paint(panel->surface());
  panel->orderFront();
  panel->present();

  // The picture is taken once the server shows the panel's pixels (a point
  // of its highlighted row, in root coordinates); the panel is put again
  // whenever it is exposed. A server that never shows them ends the demo
  // with an error rather than a picture of something else.
  const int probeX = 100, probeY = 150;
  Display* d = system.connection().display();
  int rootX = static_cast<int>(frame.x()) + probeX;
  int rootY = static_cast<int>(system.desktopFrame().height() - frame.maxY()) + probeY;
  unsigned long wanted = panel->surface().pixel(probeX, probeY) & 0xffffff;
  auto shown = [&] {
    XImage* image = XGetImage(d, system.connection().root(), rootX, rootY, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    bool same = (XGetPixel(image, 0, 0) & 0xffffff) == wanted;
    XDestroyImage(image);
    return same;
  };
  int status = 0;
  bool taken = false;
  auto take = [&] {
    if (std::exchange(taken, true)) return;
    if (!screenshot(system, path)) {
      std::fprintf(stderr, "platform-demo: could not write %s\n", path);
      status = 1;
    } else {
      std::printf("platform-demo: wrote %s\n", path);
    }
    loop.quit();
  };
  auto poll = loop.every(0.02, [&] {
    system.dispatchPending();
    if (shown()) take();
  });
  auto giveUp = loop.schedule(20, [&] {
    std::fprintf(stderr, "platform-demo: the panel did not show within 20 seconds\n");
    status = 1;
    loop.quit();
  });
  loop.run();
  return status;
}
