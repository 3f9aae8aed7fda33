#include "UI/Interaction.hpp"

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "UI/DragSession.hpp"
#include "UI/Handlers.hpp"
#include "UI/Host.hpp"
#include "UI/Node.hpp"
#include "UI/Painter.hpp"
#include "UI/Presenter.hpp"
#include "UI/TextFieldNode.hpp"

namespace ui {

std::string Interaction::keyOf(const std::vector<const Node*>& chain, std::size_t index) {
  // Wrappers share their content's path; they always stand directly around
  // it, so a node's place among them is how many of its parents share it.
  int depth = 0;
  for (std::size_t i = index; i > 0 && chain[i - 1]->path() == chain[index]->path(); --i) ++depth;
  return chain[index]->path() + "@" + std::to_string(depth);
}

namespace {

const Node* findFrom(const Node& node, int depth, const std::string& key) {
  if (node.isGhost()) return nullptr;  // on its way out: not the view of that identity any more
  // The key is the node's path, "@" and its depth among the nodes of that
  // path; compared in place, since a search visits most of a tree.
  const std::string& path = node.path();
  if (key.size() > path.size() + 1 && key[path.size()] == '@' && key.compare(0, path.size(), path) == 0) {
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, depth).ptr;
    if (std::string_view(key).substr(path.size() + 1) == std::string_view(digits, written - digits)) return &node;
  }
  // Only nodes whose place begins the key's can lead to it. An explicit id
  // inside wrappers renames the last element of the place it shares with
  // them, so only the path up to that element is common to all below.
  const std::size_t common = node.path().rfind('/') + 1;  // 0 without a slash
  if (key.compare(0, common, node.path(), 0, common) != 0) return nullptr;
  for (const NodePtr& child : node.children()) {
    const int childDepth = child->path() == node.path() ? depth + 1 : 0;
    if (const Node* found = findFrom(*child, childDepth, key)) return found;
  }
  return nullptr;
}

}  // namespace

const Node* Interaction::find(const Node& root, const std::string& key) { return findFrom(root, 0, key); }

// Lookups use the tree as it stands: only the entry points (an event from
// the window) lay out first, so a handler that changes state never rebuilds
// the tree under the feet of the code that called it.
const Node* Interaction::tree() const { return host_.tree(); }

std::vector<const Node*> Interaction::chainAt(base::Point point) {
  std::vector<const Node*> chain;
  if (const Node* root = tree()) root->hitChain(point, chain);
  return chain;
}

namespace {

// How far the pointer moves with the button held before a drag begins.
constexpr double kDragThreshold = 3;

}  // namespace

bool Interaction::pointer(const PointerEvent& event) {
  if (drag_) {
    // The drag follows the pointer wherever the router says it is; hover
    // stays as it was until the drag ends, and then follows the pointer
    // from where it is by then.
    if (event.kind != PointerEvent::Kind::leave) location_ = event.location;
    if (event.kind == PointerEvent::Kind::move || event.kind == PointerEvent::Kind::enter) {
      auto [host, at] = drag_->route(event.location);
      drag_->moved(host, at);
    } else if (event.kind == PointerEvent::Kind::up && event.button == MouseButton::left) {
      leftDown_ = false;
      auto [host, at] = drag_->route(event.location);
      std::shared_ptr<DragSession> drag = drag_;
      drag->drop(host, at);
    }
    return true;
  }
  if (event.kind == PointerEvent::Kind::leave) {
    location_.reset();
    showPressed(false);
    leaveAll();
    hideTooltip(false);
    tipKey_.clear();
    tipSuppressed_.clear();
    return false;
  }
  location_ = event.location;
  // The release of a press that changed nothing but the pressed view's look
  // is read from the tree as laid out at the press: what it opens need not
  // wait for a rebuild, which the next frame makes anyway.
  const bool laidOutAtPress = event.kind == PointerEvent::Kind::up && press_ && press_->onlyPressedLook &&
                              *press_->onlyPressedLook == invalidations_ && tree();
  // A move that only moves the pointer (no button down, nothing followed)
  // reads the tree as it stands: the hover it finds there is looked at again
  // once the next frame has built what changed (afterBuild), so a run of
  // moves within a frame costs one build, not one each.
  const bool onlyMoves = event.kind == PointerEvent::Kind::move && !leftDown_ && !press_ && pressDrag_.empty() &&
                         !selecting_ && !dragCandidate_;
  const std::uint64_t buildsAtStart = host_.builds();
  if (!laidOutAtPress && !(onlyMoves && tree())) host_.layoutForInput();
  // The build looked at the hover again (afterBuild), whose handlers may
  // have changed the tree once more.
  const bool builtAgain = host_.builds() != buildsAtStart && host_.needsLayoutForInput();
  if (leftDown_ && dragCandidate_ && event.kind == PointerEvent::Kind::move &&
      std::hypot(event.location.x - dragCandidate_->start.x, event.location.y - dragCandidate_->start.y) >
          kDragThreshold) {
    startDrag(event.location);
    return true;
  }
  std::vector<const Node*> chain = chainAt(event.location);
  const std::uint64_t buildsBefore = host_.builds();
  if (updateHover(chain) || builtAgain) {
    // Such a move reads no more of the tree than the views' help, which the
    // tree as it stands still holds: what the hover handlers changed is
    // built by the next frame. Any other event acts on what the handlers
    // made, and a handler that had the tree built (a menu opening a submenu
    // gives its own panel a new root) took the nodes read before with it:
    // then the tree is laid out and read again.
    if (!onlyMoves || host_.builds() != buildsBefore) {
      host_.layout();
      chain = chainAt(event.location);
    }
  }
  if (event.kind == PointerEvent::Kind::down) {
    hideTooltip(true);
  } else if (!leftDown_) {
    updateTooltip(chain, event.location);
  }
  if (!pressDrag_.empty() && event.kind == PointerEvent::Kind::move) followPressDrag(event.location);
  if (press_ && leftDown_ && event.kind == PointerEvent::Kind::move) {
    const std::optional<std::size_t> target = tapTarget(chain, press_->count);
    showPressed(target && keyOf(chain, *target) == press_->tapKey);
  }
  if (selecting_ && event.kind == PointerEvent::Kind::move) {
    if (const TextFieldNode* f = field(focused_)) {
      const std::size_t offset = f->offsetAt(event.location.x);
      f->edit([&](LineEditor& e) { e.moveTo(offset, LineEditor::Extend::yes); });
      host_.invalidate();
    }
  }
  switch (event.kind) {
    case PointerEvent::Kind::down:
      down(event, chain);
      return !chain.empty();
    case PointerEvent::Kind::up:
      up(event, chain);
      return !chain.empty();
    default:
      return false;
  }
}

bool Interaction::scroll(const ScrollEvent& event) {
  location_ = event.location;
  host_.layout();
  std::vector<const Node*> chain = chainAt(event.location);
  if (updateHover(chain)) {
    // The tree a hover handler replaced is read again (see pointer()).
    host_.layout();
    chain = chainAt(event.location);
  }
  hideTooltip(true);
  auto innermostTaking = [&](const ScrollEvent& e) -> std::optional<std::size_t> {
    for (std::size_t i = chain.size(); i-- > 0;) {
      if (chain[i]->scrollBy(e)) return i;
    }
    return std::nullopt;
  };
  using Phase = ScrollEvent::Phase;
  if (event.phase == Phase::began) gesture_ = ScrollGesture{};
  if (!gesture_ || event.phase == Phase::none) return innermostTaking(event).has_value();

  const bool last = event.phase == Phase::ended || event.phase == Phase::cancelled;
  bool taken = false;
  if (!gesture_->decided) {
    if (event.dx != 0 || event.dy != 0) {
      ScrollEvent first = event;
      first.phase = Phase::began;
      const std::optional<std::size_t> target = innermostTaking(first);
      gesture_->decided = true;
      if (target) gesture_->target = keyOf(chain, *target);
      taken = target.has_value();
    }
  } else if (!gesture_->target.empty()) {
    // Wherever the pointer is now; a view that has gone takes the rest
    // without moving, so that the gesture never turns into a swipe halfway.
    if (const Node* node = tree() ? find(*tree(), gesture_->target) : nullptr) node->scrollBy(event);
    taken = true;
  }
  if (last) gesture_.reset();
  return taken;
}

void Interaction::afterBuild() {
  reconcileFocus();
  if (!location_ || dispatching_ || drag_) return;
  updateHover(chainAt(*location_));
}

namespace {

void collectFields(const Node& node, std::vector<const TextFieldNode*>& out) {
  if (node.isGhost()) return;
  if (const TextFieldNode* f = node.asTextField()) out.push_back(f);
  for (const NodePtr& child : node.children()) collectFields(*child, out);
}

}  // namespace

const TextFieldNode* Interaction::field(const std::string& path) {
  if (path.empty() || !tree()) return nullptr;
  std::vector<const TextFieldNode*> fields;
  collectFields(*tree(), fields);
  for (const TextFieldNode* f : fields) {
    if (f->path() == path) return f;
  }
  return nullptr;
}

void Interaction::reconcileFocus() {
  if (!tree()) return;
  std::vector<const TextFieldNode*> fields;
  collectFields(*tree(), fields);
  if (!focused_.empty() &&
      std::none_of(fields.begin(), fields.end(), [&](const TextFieldNode* f) { return f->path() == focused_; })) {
    focused_.clear();  // the field left with its state: nothing is told
    selecting_ = false;
  }
  std::string wanted;
  bool release = false;
  for (const TextFieldNode* f : fields) {
    if (!f->config().focus) continue;
    const bool want = f->config().focus->get();
    if (want && f->path() != focused_ && wanted.empty() && !f->disabled()) wanted = f->path();
    if (!want && f->path() == focused_) release = true;
  }
  if (!wanted.empty()) {
    changeFocus(wanted, Selecting::all);
  } else if (release) {
    changeFocus({}, Selecting::none);
  }
}

void Interaction::changeFocus(const std::string& path, Selecting selecting) {
  if (path == focused_) return;
  const TextFieldNode* before = field(focused_);
  const TextFieldNode* after = field(path);
  // Copy what to call: the calls may change state and rebuild.
  std::optional<Binding<bool>> beforeFocus, afterFocus;
  std::function<void(bool)> beforeChange, afterChange;
  if (before) {
    beforeFocus = before->config().focus;
    beforeChange = before->config().focusChange;
  }
  if (after) {
    afterFocus = after->config().focus;
    afterChange = after->config().focusChange;
    if (selecting == Selecting::all) after->edit([](LineEditor& e) { e.selectAll(); });
  }
  focused_ = after ? path : std::string();
  selecting_ = false;
  host_.invalidate();
  if (beforeFocus && beforeFocus->get()) beforeFocus->set(false);
  if (beforeChange) beforeChange(false);
  if (afterFocus && !afterFocus->get()) afterFocus->set(true);
  if (afterChange) afterChange(true);
}

void Interaction::pressField(const TextFieldNode& f, const PointerEvent& event) {
  if (f.path() != focused_) changeFocus(f.path(), Selecting::none);
  const TextFieldNode* now = field(f.path());
  if (!now || focused_ != f.path()) return;
  const std::size_t offset = now->offsetAt(event.location.x);
  if (event.clickCount >= 3) {
    now->edit([](LineEditor& e) { e.selectAll(); });
  } else if (event.clickCount == 2) {
    now->edit([&](LineEditor& e) { e.selectWord(offset); });
  } else {
    const auto extend = event.modifiers.contains(Modifiers::shift()) ? LineEditor::Extend::yes : LineEditor::Extend::no;
    now->edit([&](LineEditor& e) { e.moveTo(offset, extend); });
    selecting_ = true;
  }
  host_.invalidate();
}

void Interaction::openContextMenu(const PointerEvent& event, const std::vector<const Node*>& chain) {
  for (std::size_t i = chain.size(); i-- > 0;) {
    const Handlers* h = chain[i]->handlers();
    if (!h || !h->contextMenu || chain[i]->disabled()) continue;
    std::function<Menu()> build = h->contextMenu;
    const Menu menu = build();
    host_.presenter().showMenu(menu, base::Rect{event.location, base::Size{}}, Edge::bottom);
    return;
  }
}

bool Interaction::openPullDownMenu(const std::vector<const Node*>& chain) {
  for (std::size_t i = chain.size(); i-- > 0;) {
    const Handlers* h = chain[i]->handlers();
    if (!h || (h->taps.empty() && !h->pullDownMenu)) continue;
    // The innermost view that takes the click decides: a button inside a
    // menu button's label keeps its click.
    if (!h->pullDownMenu) return false;
    if (chain[i]->disabled()) return true;  // it takes the click and does nothing
    std::function<Menu()> build = h->pullDownMenu;
    const base::Rect anchor = chain[i]->frame();
    const Menu menu = build();
    host_.presenter().showMenu(menu, anchor, Edge::bottom);
    return true;
  }
  return false;
}

void Interaction::followPressDrag(base::Point location) {
  const Node* node = tree() ? find(*tree(), pressDrag_) : nullptr;
  if (!node || !node->handlers() || !node->handlers()->pressDrag) return;  // gone with its state
  std::function<void(base::Point, base::Size)> changed = node->handlers()->pressDrag;
  const base::Rect frame = node->frame();
  changed({location.x - frame.x(), location.y - frame.y()}, frame.size);
}

bool Interaction::insertText(std::string_view text) {
  host_.layout();
  const TextFieldNode* f = field(focused_);
  if (!f) return false;
  f->edit([&](LineEditor& e) { e.insert(text); });
  host_.invalidate();
  return true;
}

bool Interaction::updateHover(const std::vector<const Node*>& chain) {
  std::vector<std::string> now;
  std::vector<const Node*> nowNodes;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const Handlers* h = chain[i]->handlers();
    if (h && !h->hover.empty()) {
      now.push_back(keyOf(chain, i));
      nowNodes.push_back(chain[i]);
    }
  }
  if (now == hovered_) return false;

  // Gather the calls first: a handler may change state, and nothing here
  // should depend on the tree staying as it is while they run.
  std::vector<std::function<void()>> calls;
  for (auto it = hovered_.rbegin(); it != hovered_.rend(); ++it) {  // innermost leaves first
    if (std::find(now.begin(), now.end(), *it) != now.end()) continue;
    const Node* node = tree() ? find(*tree(), *it) : nullptr;
    if (!node || !node->handlers()) continue;  // gone with its state
    for (const auto& action : node->handlers()->hover) calls.push_back([action] { action(false); });
  }
  for (std::size_t i = 0; i < now.size(); ++i) {  // outermost enters first
    if (std::find(hovered_.begin(), hovered_.end(), now[i]) != hovered_.end()) continue;
    for (const auto& action : nowNodes[i]->handlers()->hover) calls.push_back([action] { action(true); });
  }
  hovered_ = std::move(now);
  dispatching_ = true;
  for (const auto& call : calls) call();
  dispatching_ = false;
  return !calls.empty();
}

void Interaction::leaveAll() {
  std::vector<const Node*> none;
  updateHover(none);
}

std::optional<std::size_t> Interaction::tapTarget(const std::vector<const Node*>& chain, int count) {
  auto innermostWith = [&](int c) -> std::optional<std::size_t> {
    for (std::size_t i = chain.size(); i-- > 0;) {
      const Handlers* h = chain[i]->handlers();
      if (h && h->tap(c)) return i;
    }
    return std::nullopt;
  };
  if (auto exact = innermostWith(count)) return exact;
  // Each click of a double click is a click too, for views that only take single ones.
  if (count > 1) return innermostWith(1);
  return std::nullopt;
}

void Interaction::down(const PointerEvent& event, const std::vector<const Node*>& chain) {
  endPress();
  dragCandidate_.reset();
  pressDrag_.clear();
  selecting_ = false;
  if (event.button == MouseButton::right) {
    openContextMenu(event, chain);
    return;
  }
  if (event.button != MouseButton::left) return;
  const TextFieldNode* pressed = nullptr;
  for (const Node* node : chain) {
    if (const TextFieldNode* f = node->asTextField(); f && !f->disabled()) pressed = f;
  }
  if (pressed) {
    pressField(*pressed, event);
    return;  // a field takes its clicks
  }
  if (!focused_.empty()) changeFocus({}, Selecting::none);  // a click elsewhere ends editing
  if (openPullDownMenu(chain)) return;
  leftDown_ = true;
  const int count = std::max(1, event.clickCount);
  const std::optional<std::size_t> tapAt = tapTarget(chain, count);
  for (std::size_t i = chain.size(); i-- > 0;) {
    const Handlers* h = chain[i]->handlers();
    if (!h || !h->pressDrag || chain[i]->disabled()) continue;
    if (tapAt && *tapAt > i) break;  // a view inside it takes the click
    pressDrag_ = keyOf(chain, i);
    followPressDrag(event.location);
    return;
  }
  for (std::size_t i = chain.size(); i-- > 0;) {
    const Handlers* h = chain[i]->handlers();
    if (h && h->drag && !chain[i]->disabled()) {
      dragCandidate_ = DragCandidate{keyOf(chain, i), event.location};
      break;
    }
  }
  Press press{{}, count};
  if (tapAt) press.tapKey = keyOf(chain, *tapAt);
  press_ = press;
  showPressed(true);
}

void Interaction::showPressed(bool pressed) {
  if (!press_ || press_->tapKey.empty() || press_->shownPressed == pressed) return;
  const Node* node = tree() ? find(*tree(), press_->tapKey) : nullptr;
  if (pressed && (!node || node->disabled())) return;  // a disabled view takes its clicks and shows nothing
  press_->shownPressed = pressed;
  if (!node || !node->handlers() || !node->handlers()->pressing) return;  // gone with its state
  std::function<void(bool)> pressing = node->handlers()->pressing;
  const bool laidOut = !host_.needsLayoutForInput();
  pressing(pressed);
  if (press_) press_->onlyPressedLook = pressed && laidOut ? std::optional(invalidations_) : std::nullopt;
}

void Interaction::endPress() {
  showPressed(false);
  press_.reset();
}

void Interaction::up(const PointerEvent& event, const std::vector<const Node*>& chain) {
  if (event.button == MouseButton::left) {
    selecting_ = false;
    leftDown_ = false;
    dragCandidate_.reset();
    pressDrag_.clear();
  }
  if (event.button != MouseButton::left || !press_) return;
  const Press press = *press_;
  endPress();
  if (press.tapKey.empty()) return;
  auto target = tapTarget(chain, press.count);
  if (!target || keyOf(chain, *target) != press.tapKey) return;  // released elsewhere
  const Node* node = chain[*target];
  if (node->disabled()) return;
  const Handlers::Tap* tap = node->handlers()->tap(press.count);
  if (!tap) tap = node->handlers()->tap(1);
  std::function<void()> action = tap->action;
  if (action) action();
}

bool Interaction::key(const KeyEvent& event) {
  if (event.kind != KeyEvent::Kind::down) return false;
  hideTooltip(true);
  if (drag_ && event.key == Key::escape) {
    std::shared_ptr<DragSession> drag = drag_;
    drag->cancel();
    return true;
  }
  host_.layout();
  if (const TextFieldNode* f = field(focused_)) {
    if (f->key(event)) {
      host_.invalidate();  // the caret or the selection may have moved
      return true;
    }
  }
  // Handlers from the topmost view outwards: the deepest nodes come last in
  // drawing order, so walk the tree backwards.
  std::vector<std::function<bool(const KeyEvent&)>> handlers;
  std::function<void(const Node&)> collect = [&](const Node& node) {
    if (node.isGhost()) return;
    for (auto it = node.children().rbegin(); it != node.children().rend(); ++it) collect(**it);
    if (node.handlers() && node.handlers()->key && !node.hidden()) handlers.push_back(node.handlers()->key);
  };
  if (tree()) collect(*tree());
  for (const auto& handler : handlers) {
    if (handler(event)) return true;
  }
  return false;
}

}  // namespace ui

namespace ui {

void Interaction::updateTooltip(const std::vector<const Node*>& chain, base::Point location) {
  std::string key;
  std::string text;
  for (std::size_t i = chain.size(); i-- > 0;) {
    if (!chain[i]->help().empty()) {
      key = keyOf(chain, i);
      text = chain[i]->help();
      break;
    }
  }
  if (key == tipKey_) return;  // still over the same view: the tooltip (or its timer) stays
  hideTooltip(false);
  tipKey_ = key;
  if (key != tipSuppressed_) tipSuppressed_.clear();
  if (key.empty() || key == tipSuppressed_ || !host_.loop()) return;
  // It hangs below the pointer, clear of the cursor.
  const base::Rect anchor{location, base::Size{0, 16}};
  tipTimer_ = host_.loop()->schedule(kTooltipDelay, [this, key, text, anchor] {
    if (key == tipKey_) host_.presenter().showTooltip(text, anchor);
  });
}

void Interaction::hideTooltip(bool suppress) {
  tipTimer_.cancel();
  if (suppress) tipSuppressed_ = tipKey_;
  host_.presenter().hideTooltip();
}

void Interaction::startDrag(base::Point location) {
  const DragCandidate candidate = *dragCandidate_;
  dragCandidate_.reset();
  endPress();  // a drag is no click
  const Node* node = tree() ? find(*tree(), candidate.key) : nullptr;
  if (!node || !node->handlers() || !node->handlers()->drag) return;
  std::function<DragPayload()> begin = node->handlers()->drag;

  // The dragged view as it is drawn now, for the window host to show.
  const base::Rect frame = node->frame();
  auto preview = std::make_shared<Bitmap>(std::max(1, static_cast<int>(std::ceil(frame.width()))),
                                          std::max(1, static_cast<int>(std::ceil(frame.height()))));
  cairo_t* cr = cairo_create(preview->surface());
  cairo_translate(cr, -frame.x(), -frame.y());
  paint(*node, cr, host_.text());
  cairo_destroy(cr);
  cairo_surface_flush(preview->surface());
  const base::Point grab{candidate.start.x - frame.x(), candidate.start.y - frame.y()};

  drag_ = std::make_shared<DragSession>(begin(), host_, std::move(preview), grab);
  dragEnded_ = drag_->ended().connect([this](bool) {
    drag_.reset();
    dragEnded_.reset();
    // When the drop changed what is shown, the next build looks instead.
    if (location_ && !dispatching_ && !host_.needsLayout()) updateHover(chainAt(*location_));
  });
  std::shared_ptr<DragSession> drag = drag_;
  host_.dragStarted().emit(drag);
  if (drag->active()) {
    auto [host, at] = drag->route(location);
    drag->moved(host, at);
  }
}

std::optional<std::size_t> Interaction::dropTarget(const std::vector<const Node*>& chain, const DragSession& session,
                                                   base::Point location) {
  for (std::size_t i = chain.size(); i-- > 0;) {
    const Handlers* h = chain[i]->handlers();
    if (!h || !h->drop || chain[i]->disabled()) continue;
    const base::Rect frame = chain[i]->frame();
    const DropInfo info{{location.x - frame.x(), location.y - frame.y()}, session.items()};
    if (!h->drop->validate || h->drop->validate(info)) return i;
  }
  return std::nullopt;
}

namespace {

DropInfo infoFor(const Node& node, const DragSession& session, base::Point location) {
  return DropInfo{{location.x - node.frame().x(), location.y - node.frame().y()}, session.items()};
}

}  // namespace

void Interaction::dragOver(DragSession& session, base::Point location) {
  host_.layout();
  dragLocation_ = location;
  const std::vector<const Node*> chain = chainAt(location);
  const std::optional<std::size_t> target = dropTarget(chain, session, location);
  const std::string key = target ? keyOf(chain, *target) : std::string();
  if (key == dropTarget_) {
    if (target) {
      const DropDelegate delegate = *chain[*target]->handlers()->drop;
      targetInSight_ = delegate.keepInSight ? std::optional(chain[*target]->frame()) : std::nullopt;
      if (delegate.updated) delegate.updated(infoFor(*chain[*target], session, location));
    }
    return;
  }
  dragLeave(session);
  dropTarget_ = key;
  if (target) {
    const DropDelegate delegate = *chain[*target]->handlers()->drop;
    targetInSight_ = delegate.keepInSight ? std::optional(chain[*target]->frame()) : std::nullopt;
    if (delegate.entered) delegate.entered(infoFor(*chain[*target], session, location));
  }
}

void Interaction::dragLeave(DragSession& session) {
  targetInSight_.reset();
  if (dropTarget_.empty()) return;
  const std::string key = std::move(dropTarget_);
  dropTarget_.clear();
  const Node* node = tree() ? find(*tree(), key) : nullptr;
  if (!node || !node->handlers() || !node->handlers()->drop) return;  // gone with its state
  const DropDelegate delegate = *node->handlers()->drop;
  if (delegate.exited) delegate.exited(infoFor(*node, session, dragLocation_));
}

bool Interaction::dragPerform(DragSession& session, base::Point location) {
  host_.layout();
  const std::vector<const Node*> chain = chainAt(location);
  const std::optional<std::size_t> target = dropTarget(chain, session, location);
  if (!target || keyOf(chain, *target) != dropTarget_) dragLeave(session);
  dropTarget_.clear();
  targetInSight_.reset();
  if (!target) return false;
  const DropDelegate delegate = *chain[*target]->handlers()->drop;
  return delegate.perform && delegate.perform(infoFor(*chain[*target], session, location));
}

}  // namespace ui
