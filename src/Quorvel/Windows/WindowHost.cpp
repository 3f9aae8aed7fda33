#include "Quorvel/Windows/WindowHost.hpp"

#include <cairo.h>

#include <algorithm>
#include <variant>

#include "Base/Check.hpp"
#include "Quorvel/Files/DesktopFiles.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Quorvel/Files/Thumbnailer.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "UI/Event.hpp"
#include "UI/ImageView.hpp"

namespace app {

namespace {

// `frame` moved, as little as it takes, into `area` (its top kept in view
// when it is taller); one wider than the area is narrowed to it.
base::Rect keptInside(base::Rect frame, const base::Rect& area) {
  if (area.isEmpty()) return frame;
  if (frame.width() > area.width()) frame = base::Rect{frame.x(), frame.y(), area.width(), frame.height()};
  double x = std::min(frame.x(), area.maxX() - frame.width());
  x = std::max(x, area.minX());
  double y = std::max(frame.y(), area.minY());
  y = std::min(y, area.maxY() - frame.height());
  return base::Rect{x, y, frame.width(), frame.height()};
}

}  // namespace

WindowHost::WindowHost(WindowContext& context, const platform::WindowOptions& options, ui::View root)
    : context_(context), window_(context.system.createWindow(options)), title_(options.title) {
  // The views copy through the window system's clipboard.
  root = root.environment<CopyTextKey>([&system = context.system](const std::string& text) {
    system.setClipboardText(text);
  });
  // Every window gets every kind's actions: a popup's views (a popover's
  // menu, say) belong to the window that opened it.
  QV_CHECK(context.actions.complete());
  QV_CHECK(context.defaults != nullptr);
  root = root.environment<DefaultsKey>(context.defaults);
  root = root.environment<ReduceMotionKey>(context.reduceMotion == ReduceMotion::yes);
  root = root.environment<SidebarActionsKey>(context.actions.sidebar);
  root = root.environment<LibraryActionsKey>(context.actions.library);
  root = root.environment<SettingsActionsKey>(context.actions.settings);
  root = root.environment<CommandBarActionsKey>(context.actions.commandBar);
  root = root.environment<WelcomeActionsKey>(context.actions.welcome);
  root = root.environment<ThumbnailerKey>(context.actions.thumbnails);
  root = root.environment<RecentFilesScannerKey>(context.actions.recentFiles);
  root = root.environment<DesktopFilesKey>(context.actions.files);
  root = root.environment<PresentAlertKey>([this](const ui::Alert& alert) {
    if (host_) host_->present(alert);
  });
  host_ = std::make_unique<ui::Host>(&context.loop, context.text, std::move(root), window_->frame().size);
  host_->setReduceMotion(context.reduceMotion == ReduceMotion::yes);
  host_->setKeyWindow(window_->isKey());
  subscriptions_.push_back(host_->redrawn().connect([this] { repaint(); }));
  subscriptions_.push_back(host_->popupsChanged().connect([this] { syncPopups(); }));
  subscriptions_.push_back(host_->dragStarted().connect(
      [this](std::shared_ptr<ui::DragSession> session) { startDrag(session); }));
  subscriptions_.push_back(window_->needsDisplay.connect([this] {
    host_->repaintAll();  // the window's pixels were lost
    scheduleRepaint();
  }));
  // A window out of sight does no frame work: what changes meanwhile is
  // marked, and built and painted once when it comes into sight.
  host_->setCovered(!window_->inSight());
  subscriptions_.push_back(window_->sightChanged.connect([this](bool inSight) {
    host_->setCovered(!inSight);
    // Seen again: what changed while it was out of sight is painted at once,
    // before the exposures that follow put the surface on the screen.
    if (inSight && (repaintWanted_ || host_->needsPaint())) repaint();
  }));
  subscriptions_.push_back(window_->input.connect([this](const platform::InputEvent& event) { handle(event); }));
  subscriptions_.push_back(window_->keyChanged.connect([this](bool isKey) {
    host_->setKeyWindow(isKey);
    if (!isKey && !keyboardStayedWithPopups()) dismissPopups();
  }));
  subscriptions_.push_back(context.pressed.connect([this](const WindowHost& where) {
    if (&where != this && !owns(&where)) dismissPopups();
  }));
  context_.add(this);
  scheduleRepaint();
}

WindowHost::~WindowHost() {
  context_.remove(this);
  dragEnded_.reset();
  outward_.reset();
  preview_.reset();
  popups_.clear();
  retired_.clear();
  subscriptions_.clear();
  host_.reset();
  window_.reset();
}

void WindowHost::setTitle(const std::string& title) {
  title_ = title;
  window_->setTitle(title);
}

void WindowHost::setFrame(const base::Rect& frame) {
  window_->setFrame(frame);
  host_->setSize(frame.size);
}

void WindowHost::close() {
  context_.windowWillClose.emit(*this);
  for (PopupWindow& popup : popups_) popup.window->window().orderOut();
  window_->orderOut();
}

// --- Painting -------------------------------------------------------------------

void WindowHost::scheduleRepaint() {
  repaintWanted_ = true;
  if (repaintPosted_) return;
  repaintPosted_ = true;
  const base::WeakPtr<WindowHost> alive = weak_.weak();
  auto paint = [this, alive] {
    if (!alive) return;
    repaintPosted_ = false;
    if (repaintWanted_) repaint();
  };
  // On a timer rather than posted: behind a flood of posted events a posted
  // paint would wait for all of them, while a timer fires after the next
  // turn's share.
  repaintTimer_ = context_.loop.schedule(0, std::move(paint));
}

void WindowHost::orderFront() {
  // Out of sight until now, what changed meanwhile was only marked.
  if (repaintWanted_ || (!window_->isVisible() && host_->needsPaint())) repaint();
  window_->orderFront();
}

void WindowHost::repaint() {
  if (window_->obscured()) {
    repaintWanted_ = true;  // painted when it is seen again
    return;
  }
  repaintWanted_ = false;
  takeKeyboardForNewField();
  platform::ImageBuffer& buffer = window_->surface();
  if (buffer.empty()) return;
  host_->setSize(base::Size{static_cast<double>(buffer.width()), static_cast<double>(buffer.height())});
  // Only what changed is painted and put on screen: the buffer keeps the
  // rest from the last paint, unless it is another one now.
  if (buffer.data() != painted_.data || buffer.width() != painted_.width || buffer.height() != painted_.height) {
    host_->repaintAll();
  }
  painted_ = PaintedBuffer{buffer.data(), buffer.width(), buffer.height()};
  cairo_surface_t* surface = cairo_image_surface_create_for_data(buffer.data(), CAIRO_FORMAT_ARGB32,
                                                                 buffer.width(), buffer.height(), buffer.stride());
  cairo_t* cr = cairo_create(surface);
  const base::Rect changed = host_->paintChanges(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  const base::Rect whole{0, 0, static_cast<double>(buffer.width()), static_cast<double>(buffer.height())};
  if (!changed.isEmpty()) window_->present(changed == whole ? std::nullopt : std::optional<base::Rect>(changed));
  ++repaints_;
  presented.emit();
}

// --- Input ------------------------------------------------------------------------

bool WindowHost::editingText() const { return !host_->focusedField().empty(); }

void WindowHost::takeKeyboardForNewField() {
  // A field focused by the views themselves (a rename begun from a menu or a
  // popup, say) must get the keys typed next: without this, they would go to
  // whichever window had the keyboard, often the browser beside the panel.
  const std::string& field = host_->focusedField();
  if (!field.empty() && field != keyboardField_ && window_->isVisible() && !window_->isKey()) window_->makeKey();
  keyboardField_ = field;
}

void WindowHost::handle(const platform::InputEvent& event) {
  // A window out of sight that takes input (a headless panel driven by a
  // test) builds what the input changed on the next turn of the loop, since
  // no frame will: a menu opened in it comes up. Not at once: like a frame
  // of a window in sight, after what the input set off (a click's `open`
  // sent), and once for the events that came in the same turn.
  struct BuildWhenUnseen {
    WindowHost& host;
    ~BuildWhenUnseen() {
      if (host.window_->inSight() || !host.host_->needsLayout()) return;
      host.context_.loop.post([alive = host.weak_.weak()] {
        if (alive && !alive->window_->inSight() && alive->host_->needsLayout()) (void)alive->host_->layout();
      });
    }
  } unseen{*this};
  if (const auto* keyEvent = std::get_if<platform::KeyEvent>(&event)) {
    // A popup that was not given the keyboard gets keys only because the
    // keyboard follows the pointer, which rests over it: they are the keys
    // of the window that opened it, whose open menu takes them.
    if (opener_ && !window_->isKey()) {
      opener_->handle(event);
      return;
    }
    if (onKey && onKey(*keyEvent)) return;
    if (host_->handle(*keyEvent)) return;
    if (context_.keyEquivalent) (void)context_.keyEquivalent(*keyEvent, *this);
  } else if (const auto* pointerEvent = std::get_if<platform::PointerEvent>(&event)) {
    if (pointerEvent->kind == platform::PointerEvent::Kind::down) context_.pressed.emit(*this);
    if (onPointer) onPointer(*pointerEvent);
    host_->handle(*pointerEvent);
  } else if (const auto* scrollEvent = std::get_if<platform::ScrollEvent>(&event)) {
    if (context_.scrollMonitor && context_.scrollMonitor(*this, *scrollEvent)) return;
    host_->handle(*scrollEvent);
  }
}

// --- Coordinates ----------------------------------------------------------------------

base::Point WindowHost::toScreen(base::Point local) const {
  base::Rect frame = window_->frame();
  return base::Point{frame.x() + local.x, frame.maxY() - local.y};
}

base::Rect WindowHost::toScreen(const base::Rect& local) const {
  base::Rect frame = window_->frame();
  return base::Rect{frame.x() + local.x(), frame.maxY() - local.maxY(), local.width(), local.height()};
}

base::Point WindowHost::fromScreen(base::Point screen) const {
  base::Rect frame = window_->frame();
  return base::Point{screen.x - frame.x(), frame.maxY() - screen.y};
}

// --- Popups -----------------------------------------------------------------------------

std::vector<WindowHost*> WindowHost::popupWindows() const {
  std::vector<WindowHost*> windows;
  for (const PopupWindow& popup : popups_) windows.push_back(popup.window.get());
  return windows;
}

WindowHost* WindowHost::popupWindow(std::uint64_t id) const {
  for (const PopupWindow& popup : popups_) {
    if (popup.id == id) return popup.window.get();
  }
  return nullptr;
}

bool WindowHost::owns(const WindowHost* other) const {
  for (const PopupWindow& popup : popups_) {
    if (popup.window.get() == other || popup.window->owns(other)) return true;
  }
  return false;
}

base::Rect WindowHost::placePopup(const ui::Popup& popup, base::Size size) const {
  const WindowHost* parent = popup.parent == 0 ? this : popupWindow(popup.parent);
  if (!parent) parent = this;
  base::Rect anchor = parent->toScreen(popup.anchor);
  double w = size.width;
  double h = size.height;
  base::Rect frame;
  if (popup.kind == ui::Popup::Kind::alert) {
    frame = base::Rect{anchor.midX() - w / 2, anchor.midY() - h / 2, w, h};
  } else {
    switch (popup.edge) {
      case ui::Edge::bottom: frame = base::Rect{anchor.minX(), anchor.minY() - h, w, h}; break;
      case ui::Edge::top: frame = base::Rect{anchor.minX(), anchor.maxY(), w, h}; break;
      case ui::Edge::trailing: frame = base::Rect{anchor.maxX(), anchor.maxY() - h, w, h}; break;
      case ui::Edge::leading: frame = base::Rect{anchor.minX() - w, anchor.maxY() - h, w, h}; break;
    }
  }
  // Kept on the screen that holds the anchor (the first one otherwise).
  std::vector<platform::Screen> screens = context_.system.screens();
  const platform::Screen* chosen = screens.empty() ? nullptr : &screens.front();
  for (const platform::Screen& screen : screens) {
    if (screen.frame.contains(anchor.center())) chosen = &screen;
  }
  return chosen ? keptInside(frame, chosen->visibleFrame) : frame;
}

void WindowHost::syncPopups() {
  const std::vector<ui::Popup>& wanted = host_->popups();
  std::vector<PopupWindow> next;
  next.reserve(wanted.size());
  for (const ui::Popup& popup : wanted) {
    auto existing = std::find_if(popups_.begin(), popups_.end(), [&](const PopupWindow& p) { return p.id == popup.id; });
    PopupWindow entry;
    if (existing != popups_.end()) {
      entry = std::move(*existing);
      if (entry.content != popup.content.node().get()) {
        entry.window->host().setRoot(popup.content);
        entry.content = popup.content.node().get();
      }
    } else {
      // Menus, popovers, alerts and tooltips are rounded: the window keeps
      // to what they paint, so their corners show what lies behind. A menu
      // or an alert holds the keyboard while it is open, however it was
      // opened: Escape, the arrows and Return work it even while another
      // program's window has the focus. A popover's field asks for the
      // keyboard itself when it wants it.
      const bool holdsKeys = popup.kind == ui::Popup::Kind::menu || popup.kind == ui::Popup::Kind::alert;
      platform::WindowOptions options{
          .kind = platform::WindowKind::popup,
          .frame = base::Rect{0, 0, 1, 1},
          .level = platform::WindowLevel::floating,
          .shape = platform::Shape::painted,
          .takesKeyboard = holdsKeys ? platform::TakesKeyboard::yes : platform::TakesKeyboard::no};
      entry.id = popup.id;
      entry.content = popup.content.node().get();
      entry.window = std::make_unique<WindowHost>(context_, options, popup.content);
      entry.window->opener_ = this;
    }
    entry.modal = popup.modal;
    entry.dismiss = popup.dismiss;
    next.push_back(std::move(entry));
  }
  for (PopupWindow& gone : popups_) {
    if (gone.window) retire(std::move(gone.window));
  }
  popups_ = std::move(next);
  // In the views' order, so that each parent stands where it will before
  // its children are placed beside it.
  for (std::size_t i = 0; i < popups_.size(); ++i) {
    WindowHost& window = *popups_[i].window;
    window.setFrame(placePopup(wanted[i], window.host().idealSize()));
    if (!window.window().isVisible()) window.window().orderFront();
  }
}

// A window that goes may be the one whose input is being handled right now
// (a menu item chosen in its popup): it leaves the screen at once and is
// freed on the next turn.
void WindowHost::retire(std::unique_ptr<WindowHost> window) {
  window->window().orderOut();
  retired_.push_back(std::move(window));
  const base::WeakPtr<WindowHost> alive = weak_.weak();
  context_.loop.post([this, alive] {
    if (alive) retired_.clear();
  });
}

bool WindowHost::keyboardStayedWithPopups() const {
  if (popups_.empty()) return false;
  // Given to one of its own popups (a popover's text field): the popups stay.
  if (popupIsKey()) return true;
  // Given to no window of ours while the pointer is over one of its popups:
  // the keyboard went back to following the pointer (the focus reverted to
  // the pointer's window), which is no move away from the menu.
  for (const WindowHost* host : context_.hosts()) {
    if (host->window().isKey()) return false;
  }
  const base::Point pointer = context_.system.pointerLocation();
  for (const PopupWindow& popup : popups_) {
    if (popup.window->underPointer(pointer)) return true;
  }
  return false;
}

bool WindowHost::popupIsKey() const {
  for (const PopupWindow& popup : popups_) {
    if (popup.window->window().isKey() || popup.window->popupIsKey()) return true;
  }
  return false;
}

bool WindowHost::underPointer(base::Point pointer) const {
  if (window_->isVisible() && frame().contains(pointer)) return true;
  for (const PopupWindow& popup : popups_) {
    if (popup.window->underPointer(pointer)) return true;
  }
  return false;
}

void WindowHost::dismissPopups() {
  // A copy: dismissing makes the views publish their popups again.
  std::vector<std::function<void()>> dismissals;
  for (const PopupWindow& popup : popups_) {
    if (!popup.modal && popup.dismiss) dismissals.push_back(popup.dismiss);
  }
  for (const auto& dismiss : dismissals) dismiss();
}

// --- Drags ------------------------------------------------------------------------------

void WindowHost::startDrag(const std::shared_ptr<ui::DragSession>& session) {
  const base::WeakPtr<WindowHost> alive = weak_.weak();
  session->setRouter([this, alive](base::Point inSource) -> std::pair<ui::Host*, base::Point> {
    if (!alive) return {nullptr, inSource};
    return route(inSource);
  });
  previewImage_ = session->preview();
  previewGrab_ = session->grab();
  if (preview_) retire(std::move(preview_));
  if (previewImage_ && previewImage_->width() > 0 && previewImage_->height() > 0) {
    platform::WindowOptions options{
        .kind = platform::WindowKind::popup,
        .frame = base::Rect{0, 0, static_cast<double>(previewImage_->width()),
                            static_cast<double>(previewImage_->height())},
        .level = platform::WindowLevel::floating,
        .clickThrough = platform::ClickThrough::yes,
        .alpha = 0.8,
        // The preview's transparent margins never show as a band over the
        // drop target beneath.
        .shape = platform::Shape::painted,
    };
    preview_ = std::make_unique<WindowHost>(context_, options, ui::Image(previewImage_));
    preview_->dropTarget_ = false;
  }
  outward_.reset();
  if (!session->files().empty()) {
    outward_ = context_.system.beginOutwardDrag(*window_, platform::DragOffer{session->files()});
    ui::DragSession::Outside outside;
    outside.moved = [this, alive](base::Point inSource) {
      if (alive && outward_) outward_->move(toScreen(inSource));
    };
    outside.left = [this, alive] {
      if (alive && outward_) outward_->leave();
    };
    outside.drop = [this, alive](base::Point inSource) {
      if (!alive || !outward_) return false;
      const bool taken = outward_->drop(toScreen(inSource));
      outward_.reset();
      return taken;
    };
    outside.cancelled = [this, alive] {
      if (alive) outward_.reset();  // withdraws the offer
    };
    session->setOutside(std::move(outside));
  }
  std::weak_ptr<ui::DragSession> following = session;
  dragFollowed_ = session->followed().connect([this, alive, following] {
    std::shared_ptr<ui::DragSession> followed = following.lock();
    if (alive && followed) placePreview(*followed);
  });
  dragEnded_ = session->ended().connect([this, alive](bool) {
    if (!alive) return;
    outward_.reset();
    dragFollowed_.reset();
    if (preview_) retire(std::move(preview_));
  });
}

base::Rect WindowHost::previewFrame(base::Point pointer, base::Point grab, base::Size size,
                                    const std::optional<base::Rect>& keepClear) {
  base::Rect frame{pointer.x - grab.x, pointer.y + grab.y - size.height, size.width, size.height};
  if (keepClear && frame.intersects(*keepClear)) {
    frame = base::Rect{frame.x(), keepClear->maxY() + previewClearance, size.width, size.height};
  }
  return frame;
}

void WindowHost::placePreview(const ui::DragSession& session) {
  if (!preview_) return;
  std::optional<base::Rect> keepClear;
  if (ui::Host* over = session.over()) {
    for (WindowHost* candidate : context_.hosts()) {
      if (&candidate->host() != over) continue;
      if (std::optional<base::Rect> target = over->dropTargetInSight()) keepClear = candidate->toScreen(*target);
      break;
    }
  }
  const base::Rect frame = preview_->frame();
  preview_->setFrame(previewFrame(dragPointer_, previewGrab_, frame.size, keepClear));
  if (!preview_->window().isVisible()) preview_->window().orderFront();
}

std::pair<ui::Host*, base::Point> WindowHost::route(base::Point inSource) {
  base::Point screen = toScreen(inSource);
  dragPointer_ = screen;
  // Front to back, the first of our windows under the pointer takes it.
  for (const platform::WindowInfo& info : context_.system.windowList()) {
    if (!info.ours || !info.onScreen) continue;
    for (WindowHost* candidate : context_.hosts()) {
      if (candidate->window().id() != info.id) continue;
      if (!candidate->dropTarget_ || !candidate->window().isVisible()) break;
      if (!candidate->frame().contains(screen)) break;
      return {&candidate->host(), candidate->fromScreen(screen)};
    }
  }
  return {nullptr, inSource};
}

}  // namespace app
