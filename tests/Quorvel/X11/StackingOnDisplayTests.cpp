// The running application keeps its sidebar panel above the browser window
// beside it, on a real display (the Xvfb and openbox of scripts/with-x11):
// a plain X client of class "Chromium" stands in for a page window the
// extension placed. Raised by the window manager, it comes in front of the
// panel only until the application hears of it; with the sidebar hidden by
// its shortcut, the pointer at the screen's edge brings the panel back in
// front of the page window covering that edge. Stacking is read back from
// the server (XQueryTree); every wait polls with a bound; the application is
// ended by its process id.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Support/AppOnDisplay.hpp"

namespace {

using testsupport::pollUntil;

class StackingOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  ~StackingOnDisplayTest() override {
    if (!other_) return;
    for (Window page : pages_) XDestroyWindow(other_, page);
    XCloseDisplay(other_);
  }

  // A page window of the stand-in browser whose own area (inside the window
  // manager's decoration) is this root rectangle; waits until the window
  // manager shows it.
  Window openPage(int x, int y, int width, int height) {
    if (!other_) other_ = XOpenDisplay(nullptr);
    if (!other_) return 0;
    Window root = DefaultRootWindow(other_);
    Window page = XCreateSimpleWindow(other_, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      0, 0, pageColour);
    pages_.push_back(page);
    XClassHint hint{const_cast<char*>("chromium"), const_cast<char*>("Chromium")};
    XSetClassHint(other_, page, &hint);
    long pid = 4141;
    XChangeProperty(other_, page, XInternAtom(other_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    place(page, x, y, width, height);
    XMapWindow(other_, page);
    XSync(other_, False);
    const bool shown = pollUntil([&] { return look.geometry(page).viewable && frameOf(page) != page; }, patience);
    EXPECT_TRUE(shown) << "the window manager did not show the page window";
    return page;
  }

  // Moves the page window as a browser places its own: its own area (not
  // its frame) at the root rectangle given.
  void place(Window page, int x, int y, int width, int height) {
    XSizeHints size{};
    size.flags = USPosition | USSize | PWinGravity;
    size.x = x;
    size.y = y;
    size.width = width;
    size.height = height;
    size.win_gravity = StaticGravity;
    XSetWMNormalHints(other_, page, &size);
    XMoveResizeWindow(other_, page, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(other_, False);
  }

  // Asks the window manager to bring the page window to the front, as a
  // click on it or a pager would.
  void raise(Window page) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = page;
    event.xclient.message_type = XInternAtom(other_, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the user asked
    XSendEvent(other_, DefaultRootWindow(other_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(other_, False);
  }

  // The root's child that holds `window` (its window manager frame, or the
  // window itself when it has none).
  Window frameOf(Window window) const {
    Window rootWindow = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window at = window;
    for (int depth = 0; depth < 8; ++depth) {
      if (!XQueryTree(other_, at, &rootWindow, &parent, &children, &count)) return 0;
      if (children) XFree(children);
      if (parent == rootWindow || parent == 0) return at;
      at = parent;
    }
    return 0;
  }

  // Whether the panel stands in front of the page window's frame in the
  // server's own stacking.
  bool panelInFront(Window page) const {
    Window rootWindow = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(other_, DefaultRootWindow(other_), &rootWindow, &parent, &children, &count)) return false;
    std::vector<Window> order(children, children + count);  // back to front
    if (children) XFree(children);
    auto panelAt = std::ranges::find(order, panel);
    auto pageAt = std::ranges::find(order, frameOf(page));
    return panelAt != order.end() && pageAt != order.end() && panelAt > pageAt;
  }

  // The page window's colour (0x33, 0x66, 0x99), for telling it from the
  // panel on screen.
  static constexpr unsigned long pageColour = 0x336699;

  Display* other_ = nullptr;
  std::vector<Window> pages_;
};

TEST_F(StackingOnDisplayTest, AFrontPageWindowHasThePanelAboveItAndTheEdgeRevealShowsThePanelOverIt) {
  start(testsupport::sample::work({testsupport::sample::report}));
  if (HasFatalFailure()) return;
  const testsupport::WindowGeometry screen = look.root();

  // Two page windows of the browser in the page area, right of the panel.
  const int width = screen.width - panelWidth - 160;
  const int height = panelFrame.height - 200;
  const Window first = openPage(panelWidth + 60, 80, width, height);
  const Window second = openPage(panelWidth + 90, 110, width, height);
  ASSERT_TRUE(first != 0 && second != 0);
  raise(first);
  EXPECT_TRUE(pollUntil([&] { return panelInFront(first); }, patience))
      << "the panel stays behind the raised page window\n" << logText();
  // The browser's other window comes to the front: the browser stays the
  // application in front, only the stacking tells.
  raise(second);
  EXPECT_TRUE(pollUntil([&] { return panelInFront(second); }, patience))
      << "the panel stays behind the browser's other window\n" << logText();

  // Hidden by its shortcut, typed into the panel (a click on its empty part
  // gives it the keyboard).
  ASSERT_TRUE(click(panelWidth / 2, panelFrame.height * 2 / 3)) << xdotoolLog();
  ASSERT_TRUE(pollUntil([&] { return look.inputFocus() == panel; }, patience)) << "the panel did not take the keyboard";
  ASSERT_TRUE(xdotool({"key", "ctrl+m"})) << xdotoolLog();
  ASSERT_TRUE(pollUntil([&] { return !look.geometry(panel).viewable; }, patience))
      << "the shortcut did not hide the sidebar\n" << logText();

  // The page window now covers the screen's left edge, as a refitted page
  // would, and is in front.
  place(first, 2, 80, screen.width - 200, height);
  raise(first);
  ASSERT_TRUE(pollUntil([&] { return look.geometry(first).x <= 10; }, patience));

  // The pointer at the edge: the panel shows, in front of the page window.
  ASSERT_TRUE(xdotool({"mousemove", "0", std::to_string(panelFrame.height / 2)})) << xdotoolLog();
  EXPECT_TRUE(pollUntil([&] { return look.geometry(panel).viewable && panelInFront(first); }, patience))
      << "the revealed panel is not in front of the page window\n" << logText();
  // What the screen shows there is the panel, not the page.
  EXPECT_TRUE(pollUntil(
      [&] {
        const ui::Bitmap shot = look.screenshot(panelWidth / 2, panelFrame.height / 2, 1, 1);
        return shot.pixel(0, 0) != ui::Color::rgb255(0x33, 0x66, 0x99);
      },
      patience));
}

}  // namespace
