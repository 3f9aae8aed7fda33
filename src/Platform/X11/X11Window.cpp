#include "Platform/X11/X11Window.hpp"

#include "Platform/X11/Xlib.hpp"
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11WindowSystem.hpp"

namespace platform::x11 {

namespace {

int pixels(double points) { return static_cast<int>(std::lround(points)); }

// Motif hints: the common way to ask a window manager for no decoration.
struct MotifHints {
  unsigned long flags, functions, decorations;
  long inputMode;
  unsigned long status;
};

}  // namespace

X11Window::X11Window(X11WindowSystem& system, const WindowOptions& options)
    : system_(&system),
      options_(options),
      frame_(options.frame),
      scrollGesture_(system.loop_, [this](const ScrollEvent& event) { input.emit(event); }) {
  options_.alpha = std::isnan(options_.alpha) ? 1.0 : std::clamp(options_.alpha, 0.0, 1.0);
  Connection& c = system.connection();
  Display* d = c.display();
  base::Rect r = system.toRoot(frame_);

  // A window that keeps to what it paints gets an alpha channel where the
  // server has one, so that a compositor (now or later) can blend it.
  argb_ = options_.shape == Shape::painted && system.argbVisual_ != nullptr;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = overrideRedirect() ? True : False;
  attributes.colormap = argb_ ? system.argbColormap_ : system.colormap_;
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                          PropertyChangeMask | VisibilityChangeMask;
  xid_ = XCreateWindow(d, c.root(), pixels(r.x()), pixels(r.y()), std::max(1, pixels(r.width())),
                       std::max(1, pixels(r.height())), 0, argb_ ? 32 : 24, InputOutput,
                       static_cast<Visual*>(argb_ ? system.argbVisual_ : system.visual_),
                       CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWEventMask,
                       &attributes);
  gc_ = XCreateGC(d, xid_, 0, nullptr);

  unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(mask, XI_ButtonPress);
  XISetMask(mask, XI_ButtonRelease);
  XISetMask(mask, XI_Motion);
  XISetMask(mask, XI_Enter);
  XISetMask(mask, XI_Leave);
  XIEventMask events{XIAllMasterDevices, sizeof mask, mask};
  XISelectEvents(d, xid_, &events, 1);

  XClassHint hint{const_cast<char*>("quorvel"), const_cast<char*>("Quorvel")};
  XSetClassHint(d, xid_, &hint);
  long pid = system.ourPid();
  XChangeProperty(d, xid_, c.atoms()._NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  if (!overrideRedirect()) {
    Atom protocols[] = {c.atoms().WM_DELETE_WINDOW};
    XSetWMProtocols(d, xid_, protocols, 1);
    setSizeHints(r);
    Atom type = c.atoms()._NET_WM_WINDOW_TYPE_NORMAL;
    XChangeProperty(d, xid_, c.atoms()._NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (options_.borderless == Borderless::yes) {
      MotifHints motif{2, 0, 0, 0, 0};  // flags: decorations given; decorations: none
      XChangeProperty(d, xid_, c.atoms()._MOTIF_WM_HINTS, c.atoms()._MOTIF_WM_HINTS, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&motif), 5);
    }
    if (options_.level == WindowLevel::floating) {
      Atom above = c.atoms()._NET_WM_STATE_ABOVE;
      XChangeProperty(d, xid_, c.atoms()._NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&above), 1);
    }
  }
  setTitle(options_.title);
  if (options_.alpha < 1) setAlpha(options_.alpha);
  if (options_.clickThrough == ClickThrough::yes) setClickThrough(ClickThrough::yes);
  // Nothing shows until something is painted.
  if (options_.shape == Shape::painted) XShapeCombineRectangles(d, xid_, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  surface_.resize(pixels(frame_.width()), pixels(frame_.height()));
  system.windowCreated(*this);
}

X11Window::~X11Window() {
  if (!system_) return;
  system_->windowGone(*this);
  Display* d = system_->connection().display();
  XFreeGC(d, static_cast<GC>(gc_));
  XDestroyWindow(d, xid_);
  system_->flush();
}

void X11Window::setFrame(const base::Rect& frame) {
  if (!system_) return;
  bool resized = pixels(frame.width()) != surface_.width() || pixels(frame.height()) != surface_.height();
  frame_ = frame;
  base::Rect r = system_->toRoot(frame);
  // A fixed size is the one we give: the hints follow it, or the window
  // manager would hold the window to the old one.
  if (resized && !overrideRedirect() && options_.resizable == Resizable::no) setSizeHints(r);
  XMoveResizeWindow(system_->connection().display(), xid_, pixels(r.x()), pixels(r.y()),
                    std::max(1, pixels(r.width())), std::max(1, pixels(r.height())));
  system_->flush();
  if (resized) {
    surface_.resize(pixels(frame.width()), pixels(frame.height()));
    presented_ = false;
    needsDisplay.emit();
  }
}

void X11Window::setSizeHints(const base::Rect& root) {
  XSizeHints size{};
  size.flags = USPosition | PPosition | USSize | PSize;
  size.x = pixels(root.x());
  size.y = pixels(root.y());
  size.width = std::max(1, pixels(root.width()));
  size.height = std::max(1, pixels(root.height()));
  if (options_.resizable == Resizable::no) {
    // Equal least and greatest sizes: window managers then offer no resizing.
    size.flags |= PMinSize | PMaxSize;
    size.min_width = size.max_width = size.width;
    size.min_height = size.max_height = size.height;
  }
  XSetWMNormalHints(system_->connection().display(), xid_, &size);
}

void X11Window::orderFront() {
  if (!system_) return;
  Display* d = system_->connection().display();
  XMapRaised(d, xid_);
  visible_ = true;
  // Raised above our other windows it is most likely seen; the server tells
  // if it is not.
  setObscured(false);
  system_->flush();
  system_->windowOrderedFront(*this);
  // Mapped at once (nothing redirects the map of a popup): it can take the
  // keyboard now.
  if (options_.takesKeyboard == TakesKeyboard::yes && overrideRedirect()) system_->keyboardTaken(*this);
}

void X11Window::orderOut() {
  if (!system_) return;
  Display* d = system_->connection().display();
  if (overrideRedirect()) {
    XUnmapWindow(d, xid_);
  } else {
    XWithdrawWindow(d, xid_, system_->connection().screen());
  }
  visible_ = false;
  keyWhenMapped_ = false;
  system_->keyboardReleased(*this);
  setObscured(false);  // off the screen is not covered: mapped again, the server tells afresh
  system_->flush();
  system_->windowOrderedOut(*this);
}

void X11Window::setAlpha(double alpha) {
  options_.alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
  sightMayHaveChanged();
  if (!system_) return;
  Connection& c = system_->connection();
  // A compositing manager blends by this property; without one the window
  // shows at full opacity.
  if (options_.alpha >= 1) {
    XDeleteProperty(c.display(), xid_, c.atoms()._NET_WM_WINDOW_OPACITY);
  } else {
    long value = static_cast<long>(std::lround(options_.alpha * 0xffffffffu));
    XChangeProperty(c.display(), xid_, c.atoms()._NET_WM_WINDOW_OPACITY, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
  }
  system_->flush();
}

void X11Window::setClickThrough(ClickThrough clickThrough) {
  options_.clickThrough = clickThrough;
  if (!system_) return;
  Display* d = system_->connection().display();
  if (clickThrough == ClickThrough::yes) {
    // An empty input shape: the pointer falls through to what lies below.
    XserverRegion empty = XFixesCreateRegion(d, nullptr, 0);
    XFixesSetWindowShapeRegion(d, xid_, ShapeInput, 0, 0, empty);
    XFixesDestroyRegion(d, empty);
  } else if (options_.shape == Shape::painted && blended()) {
    shapeToPainted();  // the pointer passes where nothing is painted
  } else {
    XFixesSetWindowShapeRegion(d, xid_, ShapeInput, 0, 0, None);
  }
  system_->flush();
}

void X11Window::setTitle(const std::string& title) {
  options_.title = title;
  if (!system_) return;
  Connection& c = system_->connection();
  XChangeProperty(c.display(), xid_, c.atoms()._NET_WM_NAME, c.atoms().UTF8_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  XStoreName(c.display(), xid_, title.c_str());
}

bool X11Window::isKey() const { return system_ && system_->focused_ == xid_; }

void X11Window::makeKey() {
  if (!system_ || !visible_) return;
  Connection& c = system_->connection();
  Display* d = c.display();
  if (overrideRedirect()) {
    // No window manager hands focus to an override-redirect window: it takes it.
    // Until the server has mapped it the window cannot take focus (BadMatch):
    // then it takes it as soon as it is mapped.
    ErrorTrap trap(d);
    XSetInputFocus(d, xid_, RevertToPointerRoot, CurrentTime);
    keyWhenMapped_ = trap.finish() != 0;
  } else {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid_;
    event.xclient.message_type = c.atoms()._NET_ACTIVE_WINDOW;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // from an application
    event.xclient.data.l[1] = static_cast<long>(system_->lastTime_);
    XSendEvent(d, c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    system_->flush();
  }
  system_->updateFocus();
}

ImageBuffer& X11Window::surface() { return surface_; }

void X11Window::present(std::optional<base::Rect> damage) {
  if (!system_ || surface_.empty()) return;
  presented_ = true;
  // Shaped first: pixels put outside the window's shape are lost, and the
  // part a new shape adds would wait for its exposure to be drawn.
  if (options_.shape == Shape::painted) shapeToPainted();
  if (damage) {
    int x0 = std::clamp(static_cast<int>(std::floor(damage->minX())), 0, surface_.width());
    int y0 = std::clamp(static_cast<int>(std::floor(damage->minY())), 0, surface_.height());
    int x1 = std::clamp(static_cast<int>(std::ceil(damage->maxX())), 0, surface_.width());
    int y1 = std::clamp(static_cast<int>(std::ceil(damage->maxY())), 0, surface_.height());
    put(x0, y0, x1 - x0, y1 - y0);
  } else {
    put(0, 0, surface_.width(), surface_.height());
  }
  system_->flush();
}

bool X11Window::blended() const { return argb_ && system_ && system_->compositing_; }

void X11Window::compositingChanged() {
  if (options_.shape != Shape::painted || !argb_) return;
  // The input shape the compositor's way kept goes: the outline takes over.
  if (!blended() && options_.clickThrough == ClickThrough::no) {
    XShapeCombineMask(system_->connection().display(), xid_, ShapeInput, 0, 0, None, ShapeSet);
  }
  // The surface still holds the content: shaped and put again as the new
  // way of showing it wants.
  present();
}

unsigned long X11Window::paintedMask() {
  const int width = surface_.width();
  const int height = surface_.height();
  const int rowBytes = (width + 7) / 8;
  // One bit a pixel, rows padded to whole bytes, the first pixel in the low
  // bit: the layout XCreateBitmapFromData reads.
  std::vector<char> bits(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(surface_.data() + static_cast<std::ptrdiff_t>(y) * surface_.stride());
    char* out = bits.data() + static_cast<std::ptrdiff_t>(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      if ((row[x] >> 24) >= 0x80) out[x / 8] = static_cast<char>(out[x / 8] | (1 << (x % 8)));
    }
  }
  return XCreateBitmapFromData(system_->connection().display(), xid_, bits.data(), static_cast<unsigned>(width),
                               static_cast<unsigned>(height));
}

void X11Window::shapeToPainted() {
  Display* d = system_->connection().display();
  Pixmap mask = paintedMask();
  if (!mask) return;
  if (blended()) {
    // The compositor draws the whole window with its alpha: no outline cuts
    // the soft edges, but presses where nothing shows go to what lies behind.
    XShapeCombineMask(d, xid_, ShapeBounding, 0, 0, None, ShapeSet);
    if (options_.clickThrough == ClickThrough::no) XShapeCombineMask(d, xid_, ShapeInput, 0, 0, mask, ShapeSet);
  } else {
    XShapeCombineMask(d, xid_, ShapeBounding, 0, 0, mask, ShapeSet);
  }
  XFreePixmap(d, mask);
}

void X11Window::put(int x, int y, int width, int height) {
  // An exposure may name more than the surface holds (it raced a resize).
  const int x1 = std::min(x + width, surface_.width());
  const int y1 = std::min(y + height, surface_.height());
  x = std::max(x, 0);
  y = std::max(y, 0);
  width = x1 - x;
  height = y1 - y;
  if (width <= 0 || height <= 0 || surface_.empty()) return;
  Display* d = system_->connection().display();
  char* data = reinterpret_cast<char*>(surface_.data());
  int stride = surface_.stride();
  int fromX = x;
  int fromY = y;
  if (options_.shape == Shape::painted && !blended()) {
    // Nothing blends these pixels with what lies behind: the surface's
    // premultiplied colours would show darkened toward black at the soft
    // edges. What the shape keeps shows in its own colour, fully opaque.
    opaque_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(surface_.data() + static_cast<std::ptrdiff_t>(y + row) * surface_.stride()) + x;
      std::uint32_t* out = opaque_.data() + static_cast<std::ptrdiff_t>(row) * width;
      for (int col = 0; col < width; ++col) {
        const std::uint32_t p = in[col];
        const std::uint32_t a = p >> 24;
        if (a == 0xff || a == 0) {
          out[col] = p | 0xff000000u;
          continue;
        }
        auto channel = [&](int shift) { return std::min<std::uint32_t>(0xff, (((p >> shift) & 0xff) * 0xff + a / 2) / a); };
        out[col] = 0xff000000u | (channel(16) << 16) | (channel(8) << 8) | channel(0);
      }
    }
    data = reinterpret_cast<char*>(opaque_.data());
    stride = width * 4;
    fromX = 0;
    fromY = 0;
  }
  const int depth = argb_ ? 32 : 24;
  const int imageWidth = data == reinterpret_cast<char*>(surface_.data()) ? surface_.width() : width;
  const int imageHeight = data == reinterpret_cast<char*>(surface_.data()) ? surface_.height() : height;
  XImage* image = XCreateImage(d, static_cast<Visual*>(argb_ ? system_->argbVisual_ : system_->visual_), depth, ZPixmap,
                               0, data, static_cast<unsigned>(imageWidth), static_cast<unsigned>(imageHeight), 32,
                               stride);
  if (!image) return;
  // The buffer holds 32-bit pixels in this machine's byte order.
  std::uint32_t probe = 1;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  image->byte_order = first == 1 ? LSBFirst : MSBFirst;
  XPutImage(d, xid_, static_cast<GC>(gc_), image, fromX, fromY, x, y, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  image->data = nullptr;  // the buffer is ours
  XDestroyImage(image);
}

void X11Window::configured(int x, int y, int width, int height, bool rootCoordinates) {
  base::Rect now = frame_;
  if (rootCoordinates) {
    now = system_->toModel(x, y, width, height);
  } else {
    // Only the size is known here (the position is inside the manager's frame).
    base::Rect root = system_->toRoot(frame_);
    now = system_->toModel(root.x(), root.y(), width, height);
  }
  bool resized = width != surface_.width() || height != surface_.height();
  frame_ = now;
  if (resized) {
    surface_.resize(width, height);
    presented_ = false;
    needsDisplay.emit();
  }
}

void X11Window::mapped() {
  if (!keyWhenMapped_ || !visible_) return;
  keyWhenMapped_ = false;
  makeKey();
}

void X11Window::visibility(int state) {
  // Only while it is on the screen; a compositor's windows are never
  // reported covered, so there every window keeps painting. Nor a window
  // shaped by what it paints: its shape is empty until its first paint,
  // which the server reports as covered whole, and a covered window waits
  // to be seen before it paints.
  setObscured(visible_ && options_.shape != Shape::painted && state == VisibilityFullyObscured);
}

void X11Window::exposed(int x, int y, int width, int height) {
  // Before the first present the window keeps what the screen showed there
  // (its background is none); the present draws the whole image.
  if (presented_) put(x, y, width, height);
}

}  // namespace platform::x11
