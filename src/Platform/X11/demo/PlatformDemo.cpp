// Opens a sidebar-sized panel on the current X display, paints it, and writes
// a screenshot of the whole screen as a PNG:
//
//   scripts/with-x11 build/bin/platform-demo /tmp/panel.png

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>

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
  auto panel = system.createWindow({.kind = platform::WindowKind::panel,
                                    .frame = {visible.x() + 40, visible.y() + 40, 257, visible.height() - 80},
                                    .title = "Quorvel"});
  paint(panel->surface());
  panel->orderFront();
  panel->present();
  int status = 0;
  // Give the server a moment to map and show the panel, then take the picture.
  auto shot = loop.schedule(0.3, [&] {
    system.dispatchPending();
    panel->present();
    XSync(system.connection().display(), False);
    if (!screenshot(system, path)) {
      std::fprintf(stderr, "platform-demo: could not write %s\n", path);
      status = 1;
    } else {
      std::printf("platform-demo: wrote %s\n", path);
    }
    loop.quit();
  });
  loop.run();
  return status;
}
