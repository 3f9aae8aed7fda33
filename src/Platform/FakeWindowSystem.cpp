/*
 * Plays the desktop in memory: one front-to-back list of ids covers our windows and foreign ones,
 * and each id in it has its entry in one of two maps. Requests from the application are recorded
 * first and then acted on, so refused ones show up too. Our windows belong to whoever created them
 * and call back here when they are ordered, made key or destroyed, which keeps the list, the key
 * window and the kept-above pairs in step. Hot key subscriptions and outward drags may outlive the
 * system, so they check a weak handle before they touch it.
 */
#include "Platform/FakeWindowSystem.hpp"

#include <unistd.h>

#include <algorithm>

#include "Base/Check.hpp"
#include "Platform/ApplicationIdentity.hpp"

namespace platform {

using Kind = FakeWindowSystem::Request::Kind;

Screen FakeWindowSystem::defaultScreen() {
  // The y axis grows upwards: the visible frame covers 0 to 875, which leaves 875 to 900 for the
  // bar.
  return Screen{.id = 1, .frame = {0, 0, 1440, 900}, .visibleFrame = {0, 0, 1440, 875}};
}

FakeWindowSystem::FakeWindowSystem(std::vector<Screen> screens)
    : ourPid_(static_cast<int>(::getpid())), screens_(std::move(screens)) {}

FakeWindowSystem::~FakeWindowSystem() {
  // Handles expire first, so a subscription or drag that ends later does nothing. The windows are
  // then detached, because their owners may keep them longer than this object.
  weak_.invalidate();
  for (auto& [id, window] : ours_) window->detach();
}

std::unique_ptr<Window> FakeWindowSystem::createWindow(const WindowOptions& options) {
  WindowId id = nextId_++;
  auto window = std::make_unique<FakeWindow>(*this, id, options);
  // A plain pointer, not ownership: the caller holds the window, and its destructor removes this
  // entry through windowGone.
  ours_[id] = window.get();
  stack_.push_back(id);  // off screen, at the back until ordered in
  record({.kind = Kind::createWindow, .window = id, .frame = options.frame});
  return window;
}

std::vector<WindowInfo> FakeWindowSystem::windowList() {
  std::vector<WindowInfo> list;
  for (WindowId id : stack_) {
    if (auto it = ours_.find(id); it != ours_.end()) {
      const FakeWindow& window = *it->second;
      list.push_back(WindowInfo{.id = id,
                                .pid = ourPid_,
                                .application = std::string(identity::quorvel),
                                .frame = window.frame(),
                                .layer = window.level() == WindowLevel::floating ? layer::above : layer::normal,
                                .onScreen = window.isVisible(),
                                .ours = true});
    } else {
      // An id that is not ours must be in foreign_; at() throws if the list and the maps ever
      // disagree.
      list.push_back(foreign_.at(id));
    }
  }
  return list;
}

base::Status FakeWindowSystem::orderAbove(Window& panel, WindowId other) {
  record({.kind = Kind::orderAbove, .window = panel.id(), .other = other});
  if (!ours_.contains(panel.id())) return base::Status::failure("the panel is not one of this window system's");
  if (panel.kind() == WindowKind::window) {
    return base::Status::failure("only a panel or popup can be kept above another application's window");
  }
  if (!panel.isVisible()) return base::Status::failure("the panel is not on screen");
  if (other == panel.id() || (!foreign_.contains(other) && !ours_.contains(other))) {
    return base::Status::failure("no window " + std::to_string(other));
  }
  // A panel has at most one pair, so a new request replaces the earlier one. This comes after the
  // checks: a refused request leaves the old pair and the order as they were.
  std::erase_if(keptAbove_, [&](const auto& pair) { return pair.first == panel.id(); });
  keptAbove_.emplace_back(panel.id(), other);
  moveAbove(panel.id(), other);
  return base::success();
}

base::Rect FakeWindowSystem::desktopFrame() {
  // A frame set through setDesktopFrame wins over the union of the screens.
  if (desktop_) return *desktop_;
  base::Rect all;
  for (const auto& screen : screens_) all = all.united(screen.frame);
  return all;
}

base::Result<base::Subscription> FakeWindowSystem::registerHotKey(const KeyChord& chord,
                                                                 std::function<void()> action) {
  record({.kind = Kind::registerHotKey, .chord = chord});
  if (std::ranges::find(heldElsewhere_, chord) != heldElsewhere_.end()) {
    return base::Error{describe(chord) + std::string(hotKeyTaken)};
  }
  if (std::ranges::any_of(hotKeys_, [&](const HotKey& key) { return key.chord == chord; })) {
    return base::Error{describe(chord) + " is already registered"};
  }
  // The list holds the lasting reference to the action and the subscription only a weak one. Once
  // the entry is gone the lock fails, so cancelling again records nothing.
  auto shared = std::make_shared<std::function<void()>>(std::move(action));
  hotKeys_.push_back(HotKey{chord, shared});
  base::WeakPtr<FakeWindowSystem> alive = weak_.weak();
  std::weak_ptr<std::function<void()>> weakAction = shared;
  return base::Subscription([this, alive, weakAction, chord] {
    if (!alive) return;
    auto action = weakAction.lock();
    if (!action) return;
    // Matched by the action's pointer, not by the chord, so that a later registration of the same
    // chord is never removed by an old subscription.
    std::erase_if(hotKeys_, [&](const HotKey& key) { return key.action == action; });
    record({.kind = Kind::unregisterHotKey, .chord = chord});
  });
}

void FakeWindowSystem::setClipboardText(const std::string& text) {
  record({.kind = Kind::setClipboard, .text = text});
  clipboard_ = text;
}

void FakeWindowSystem::readClipboardText(std::function<void(std::optional<std::string>)> done) {
  // Answers before returning, so the callback runs inside the caller's own call.
  done(clipboard_);
}

void FakeWindowSystem::beep() {
  record({.kind = Kind::beep});
  ++beeps_;
}

// Writes into its record in the window system while both live; once
// dropped or cancelled it does nothing more.
class FakeWindowSystem::FakeOutwardDrag final : public OutwardDrag {
 public:
  // Keeps an index, not a pointer, because the vector of records may move its elements when
  // another drag begins.
  FakeOutwardDrag(FakeWindowSystem& system, std::size_t index)
      : system_(system), alive_(system.weak_.weak()), index_(index) {}
  // Giving up the object without a drop counts as cancelling. After a drop record() yields null,
  // so the outcome stays as drop() wrote it.
  ~FakeOutwardDrag() override {
    if (OutwardDragRecord* r = record()) {
      r->over = 0;
      r->cancelled = true;
    }
  }
  FakeOutwardDrag(const FakeOutwardDrag&) = delete;
  FakeOutwardDrag& operator=(const FakeOutwardDrag&) = delete;

  void move(base::Point screen) override {
    if (OutwardDragRecord* r = record()) {
      r->moves.push_back(screen);
      r->over = system_.dropTargetAt(screen, r->offer);
    }
  }
  void leave() override {
    if (OutwardDragRecord* r = record()) {
      ++r->leaves;
      r->over = 0;
    }
  }
  bool drop(base::Point screen) override {
    OutwardDragRecord* r = record();
    if (!r) return false;
    // Ends the drag whether or not a window takes it: a drop over nothing returns false, with
    // droppedAt set, takenBy 0 and cancelled still false.
    ended_ = true;
    r->over = 0;
    r->droppedAt = screen;
    r->takenBy = system_.dropTargetAt(screen, r->offer);
    return r->takenBy != 0;
  }

 private:
  // Null once the drag has ended or the window system is gone; every method asks here before it
  // writes.
  OutwardDragRecord* record() {
    if (ended_ || !alive_) return nullptr;
    return &system_.outwardDrags_[index_];
  }

  FakeWindowSystem& system_;
  base::WeakPtr<FakeWindowSystem> alive_;
  std::size_t index_;
  bool ended_ = false;
};

std::unique_ptr<OutwardDrag> FakeWindowSystem::beginOutwardDrag(Window& source, DragOffer offer) {
  outwardDrags_.push_back(OutwardDragRecord{.source = source.id(), .offer = std::move(offer)});
  return std::make_unique<FakeOutwardDrag>(*this, outwardDrags_.size() - 1);
}

WindowId FakeWindowSystem::dropTargetAt(base::Point point, const DragOffer& offer) const {
  if (offer.files.empty()) return 0;  // nothing to take
  // Only the frontmost foreign window counts: one that takes no drops hides a taker behind it.
  const WindowId id = foreignWindowAt(point);
  return std::ranges::find(takingDrops_, id) != takingDrops_.end() ? id : 0;
}

void FakeWindowSystem::acceptDrops(WindowId id, bool accepts) {
  // Removed first in either case, so accepting twice still leaves a single entry.
  std::erase(takingDrops_, id);
  if (accepts) takingDrops_.push_back(id);
}

WindowId FakeWindowSystem::foreignWindowAt(base::Point point) const {
  // Our own ids are not found in foreign_ and are passed over, as are foreign windows that are off
  // screen.
  for (WindowId id : stack_) {
    auto it = foreign_.find(id);
    if (it != foreign_.end() && it->second.onScreen && it->second.frame.contains(point)) return id;
  }
  return 0;
}

std::vector<FakeWindowSystem::Request> FakeWindowSystem::requests(Request::Kind kind) const {
  std::vector<Request> matching;
  std::ranges::copy_if(requests_, std::back_inserter(matching), [&](const Request& r) { return r.kind == kind; });
  return matching;
}

WindowId FakeWindowSystem::addForeignWindow(WindowInfo info) {
  if (info.id == 0) info.id = nextId_++;
  QV_CHECK(!foreign_.contains(info.id) && !ours_.contains(info.id));
  // Keeps later ids clear of one the test chose: with nextId_ at 3 and an id of 10, the next fresh
  // id is 11. The id itself must not be in use by any window.
  nextId_ = std::max(nextId_, info.id + 1);
  info.ours = false;
  foreign_[info.id] = info;
  stack_.insert(stack_.begin(), info.id);
  return info.id;
}

void FakeWindowSystem::moveForeignWindow(WindowId id, const base::Rect& frame) {
  if (auto it = foreign_.find(id); it != foreign_.end()) it->second.frame = frame;
}

void FakeWindowSystem::raiseForeignWindow(WindowId id) {
  if (!foreign_.contains(id)) return;
  // The window has to reach its new place first, since the panels are then inserted relative to
  // it.
  toFront(id);
  followKeptPanels(id);
}

void FakeWindowSystem::setForeignOnScreen(WindowId id, bool onScreen) {
  if (auto it = foreign_.find(id); it != foreign_.end()) it->second.onScreen = onScreen;
}

void FakeWindowSystem::closeForeignWindow(WindowId id) {
  if (foreign_.erase(id) == 0) return;
  std::erase(stack_, id);
  std::erase(takingDrops_, id);
  // Only the pairing ends; the panel itself keeps its place in the order.
  std::erase_if(keptAbove_, [&](const auto& pair) { return pair.second == id; });
}

void FakeWindowSystem::setFrontApplication(std::optional<Application> application) {
  if (application == front_) return;
  front_ = std::move(application);
  // Our key window resigns only for an application with another process id; with none in front, or
  // our own, it stays key. The new front application is already stored when either signal goes
  // out.
  if (front_ && front_->pid != ourPid_) resignKey();
  frontApplicationChanged.emit();
}

void FakeWindowSystem::setScreens(std::vector<Screen> screens) {
  screens_ = std::move(screens);
  screensChanged.emit();
}

void FakeWindowSystem::setPointer(base::Point location, MouseButtons buttons) {
  pointer_ = location;
  buttons_ = buttons;
}

bool FakeWindowSystem::pressKey(const KeyChord& chord) {
  for (const auto& key : hotKeys_) {
    if (key.chord == chord) {
      // The copied pointer keeps the function alive while it runs. Returning right after matters
      // as well, because the action may have changed hotKeys_ and the loop could not go on.
      auto action = key.action;  // the action may unregister itself
      (*action)();
      return true;
    }
  }
  return false;
}

// Affects later registrations only; a hot key already registered for the chord stays.
void FakeWindowSystem::holdHotKeyElsewhere(const KeyChord& chord) { heldElsewhere_.push_back(chord); }

std::vector<KeyChord> FakeWindowSystem::registeredHotKeys() const {
  std::vector<KeyChord> chords;
  for (const auto& key : hotKeys_) chords.push_back(key.chord);
  return chords;
}

// Neither visibility nor key state is checked, so a test decides itself which window gets the
// event.
void FakeWindowSystem::send(Window& window, const InputEvent& event) { window.input.emit(event); }
void FakeWindowSystem::requestClose(Window& window) { window.closeRequested.emit(); }
void FakeWindowSystem::requestMinimize(Window& window) { window.minimizeRequested.emit(); }

std::optional<WindowId> FakeWindowSystem::keyboardTaker() const {
  for (WindowId id : stack_) {
    FakeWindow* ours = window(id);
    if (ours && ours->isVisible() && ours->takesKeyboard() == TakesKeyboard::yes) return id;
  }
  return std::nullopt;
}

FakeWindow* FakeWindowSystem::window(WindowId id) const {
  // Foreign ids and 0 give null; callers use that to skip windows that are not ours or no longer
  // exist.
  auto it = ours_.find(id);
  return it == ours_.end() ? nullptr : it->second;
}

void FakeWindowSystem::windowGone(FakeWindow& window) {
  // Cleared without emitting keyChanged, since this runs from the window's destructor. Below,
  // pairs go on either side, because a panel can also be kept above one of our own windows.
  if (key_ == window.id()) key_ = 0;
  ours_.erase(window.id());
  std::erase(stack_, window.id());
  std::erase_if(keptAbove_, [&](const auto& pair) { return pair.first == window.id() || pair.second == window.id(); });
}

void FakeWindowSystem::windowOrderedFront(FakeWindow& window) {
  // Ordering a panel to the front by itself ends its pairing, so raising the other window later no
  // longer moves it.
  std::erase_if(keptAbove_, [&](const auto& pair) { return pair.first == window.id(); });
  toFront(window.id());
}

void FakeWindowSystem::windowOrderedOut(FakeWindow& window) {
  // The window keeps its place in the order while hidden, but is no longer kept above anything and
  // cannot stay key.
  std::erase_if(keptAbove_, [&](const auto& pair) { return pair.first == window.id(); });
  if (key_ == window.id()) resignKey();
}

void FakeWindowSystem::windowMadeKey(FakeWindow& window) {
  if (key_ == window.id()) return;
  // The window that stops being key already sees which one is key now, as on X11.
  WindowId old = std::exchange(key_, window.id());
  if (FakeWindow* previous = this->window(old)) previous->keyChanged.emit(false);
  // A handler of the previous window may have made yet another window key; this one is told only
  // if it still is.
  if (key_ == window.id()) window.keyChanged.emit(true);
}

void FakeWindowSystem::resignKey() {
  // Set to 0 before the signal, so a handler that asks isKey() already gets false. When there was
  // no key window, 0 finds none and nothing is emitted.
  WindowId old = std::exchange(key_, 0);
  if (FakeWindow* window = this->window(old)) window->keyChanged.emit(false);
}

void FakeWindowSystem::toFront(WindowId id) {
  std::erase(stack_, id);
  stack_.insert(stack_.begin(), id);
}

void FakeWindowSystem::moveAbove(WindowId panel, WindowId other) {
  // Removed before the search, since erasing shifts positions. With the order 3, 1, 2, moving 2
  // above 1 gives 3, 2, 1. The two ids must differ, which orderAbove checks.
  std::erase(stack_, panel);
  auto at = std::ranges::find(stack_, other);
  stack_.insert(at, panel);
}

void FakeWindowSystem::followKeptPanels(WindowId other) {
  // Going through the pairs in the order asked keeps the panels' order among themselves: each
  // lands directly above the window, so with 5 and then 6 kept above 1 the result is 5, 6, 1.
  for (const auto& [panel, target] : keptAbove_) {
    if (target == other) moveAbove(panel, other);
  }
}

}  // namespace platform
