#include "UI/Host.hpp"

#include <cairo.h>

#include <algorithm>
#include <utility>

#include "UI/Animator.hpp"
#include "UI/Build.hpp"
#include "UI/Damage.hpp"
#include "UI/Interaction.hpp"
#include "UI/LayoutAnimation.hpp"
#include "UI/Painter.hpp"
#include "UI/Presenter.hpp"

namespace ui {

Host::Host(base::RunLoop* loop, TextEngine& text, View root, base::Size size)
    : loop_(loop),
      text_(text),
      animator_(std::make_unique<Animator>(loop)),
      layoutAnimation_(std::make_unique<LayoutAnimation>(*animator_)),
      presenter_(std::make_unique<Presenter>(text)),
      interaction_(std::make_unique<Interaction>(*this)),
      damage_(std::make_unique<Damage>()),
      view_(std::move(root)),
      size_(size) {
  states_.setOnChange([this] { invalidate(); });
  frames_ = animator_->frame().connect([this] {
    if (!root_ || covered_) return;
    if (layoutAnimation_->active()) {
      layoutAnimation_->apply(animator_->now());
    } else if (!unshown_) {
      return;  // the last look of every animation is painted
    }
    redrawn_.emit();
  });
  repaints_ = animator_->repaint().connect([this] { redrawn_.emit(); });
}

Host::~Host() {
  frames_.reset();
  repaints_.reset();
  tasks_.clear();
  states_.setOnChange(nullptr);
  observation_.reset();
}

void Host::setRoot(View root) {
  view_ = std::move(root);
  invalidate();
}

void Host::setSize(base::Size size) {
  if (size == size_) return;
  size_ = size;
  invalidate();
}

void Host::invalidate() {
  if (const Transaction* t = currentTransaction()) pendingTransaction_ = *t;
  // A frame of an animation (a scroll gliding to a row) moves what is
  // shown a step at a time: a click reads the tree as the window shows it,
  // which is what the hand aimed at, instead of building the next step
  // first (a whole build a click, while the scroll lasts).
  if (!animator_->stepping()) {
    if (interaction_) interaction_->invalidated();
    dirtyForInput_ = true;
  }
  dirty_ = true;
  unshown_ = true;
  scheduleFrame();
}

void Host::setCovered(bool covered) {
  if (covered == covered_) return;
  covered_ = covered;
  if (!covered_ && (dirty_ || unshown_)) scheduleFrame();
}

void Host::scheduleFrame() {
  if (!loop_ || scheduled_) return;
  scheduled_ = true;
  // On a timer rather than posted: behind a flood of posted events a posted
  // rebuild would wait for all of them, while a timer fires after the next
  // turn's share. At most one rebuild a frame, however many changes come and
  // however many turns they take: one a turn would cost more than the
  // changes. The first change after a quiet frame is shown at once.
  const double now = loop_->clock().monotonic();
  const double due = std::max(now, lastFrame_ + Animator::kFrameInterval);
  auto frame = [this, alive = weak_.weak(), due] {
    if (!alive) return;
    scheduled_ = false;
    // Nothing of the window shows: what changed waits until it does.
    if (covered_) return;
    // Frames keep to their cadence: behind a flood every timer fires up to a
    // turn late, and counting the next frame from when this one ran would
    // slow them all by that much. One later than a whole frame starts the
    // cadence again.
    const double ran = loop_->clock().monotonic();
    lastFrame_ = ran - due < Animator::kFrameInterval ? due : ran;
    // Someone may have laid out in the meantime (the pointer does on every
    // event) without the window having been told; only a paint shows the
    // change.
    if (dirty_) build();
    if (!std::exchange(unshown_, false)) return;  // painted in the meantime
    redrawn_.emit();
  };
  frameTimer_ = loop_->schedule(due - now, std::move(frame));
}

const Node& Host::layoutForInput() {
  if (needsLayoutForInput()) return layout();
  return *root_;
}

const Node& Host::layout() {
  if (needsLayout()) {
    build();
  } else if (layoutAnimation_->active()) {
    // A pointer event lays out between frames, and on a busy machine that
    // can be past an animation's end: the tree then shows its last look,
    // which no paint has shown yet, and the next frame must paint it even
    // though nothing animates any more.
    layoutAnimation_->apply(animator_->now());
    unshown_ = true;
  }
  return *root_;
}

base::Size Host::idealSize() { return const_cast<Node&>(layout()).sizeThatFits(Proposal::unspecified()); }

void Host::paint(cairo_t* cr) {
  const Node& root = layout();
  unshown_ = false;
  ui::paint(root, cr, text_);
}

base::Rect Host::paintChanges(cairo_t* cr) {
  const Node& root = layout();
  unshown_ = false;
  const base::Rect dirty = damage_->update(root, size_);
  if (dirty.isEmpty()) return dirty;
  cairo_save(cr);
  cairo_rectangle(cr, dirty.x(), dirty.y(), dirty.width(), dirty.height());
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  ui::paint(root, cr, text_, &dirty);
  cairo_restore(cr);
  return dirty;
}

void Host::repaintAll() { damage_->forget(); }

void Host::build() {
  dirty_ = false;
  dirtyForInput_ = false;
  ++builds_;
  observation_.reset();
  const std::optional<Transaction> transaction = std::exchange(pendingTransaction_, std::nullopt);
  // The tree as shown now stays until the new one is laid out, for
  // animations to start from.
  if (root_) layoutAnimation_->apply(animator_->now());
  NodePtr before = std::move(root_);

  base::ObservationScope reads;
  states_.beginPass();
  Builder builder(states_, text_);
  builder.setFocus(interaction_->focusedField(), keyWindow_);
  builder.setAnimator(animator_.get());
  builder.setKeepsEarlier(before && !transaction && !layoutAnimation_->active());
  builder.setOnStale([this, alive = weak_.weak()] {
    if (alive) invalidate();
  });
  const BuildScope scope{"", std::make_shared<const Environment>(), std::nullopt};
  root_ = builder.resolveOne(view_, scope);
  const base::Rect window{0, 0, size_.width, size_.height};
  const Proposal offer = Proposal::exactly(size_);
  const base::Size size = root_->sizeThatFits(offer);
  root_->place(base::Rect{alignedOffset(size_, size, Alignment::center()), size}, offer, window);
  states_.endPass();
  lastBodies_ = builder.bodies();
  layoutAnimation_->update(before.get(), *root_, transaction, builder.animatedScopes(), animator_->now());
  damage_->rebuilt(before.get(), *root_);
  before.reset();

  observation_ = reads.subscribe([this] { invalidate(); });
  interaction_->afterBuild();
  presenter_->collect(*root_, size_);
  updateTasks(builder.tasks());
  for (const auto& call : builder.afterBuildCalls()) call();
}

void Host::updateTasks(std::vector<TaskRequest>& requests) {
  std::unordered_map<std::string, RunningTask> next;
  for (TaskRequest& request : requests) {
    auto it = tasks_.find(request.key);
    if (it != tasks_.end() && it->second.id == request.id) {
      next.emplace(request.key, std::move(it->second));
      continue;
    }
    RunningTask task{request.id, {}};
    if (loop_) task.timer = loop_->schedule(request.delay, std::move(request.action));
    next.emplace(request.key, std::move(task));
  }
  tasks_ = std::move(next);  // the tasks of views that have gone are cancelled here
}

bool Host::handle(const PointerEvent& event) {
  if (presenter_->modal() && event.kind != PointerEvent::Kind::leave) return true;  // the alert has the window
  if (event.kind == PointerEvent::Kind::down && presenter_->menu()) {
    presenter_->closeMenu();  // the press only closes the menu
    return true;
  }
  // A press outside an open popover (its own window takes presses inside
  // it) only closes it: what lies under the press, a form say, stays as it is.
  if (event.kind == PointerEvent::Kind::down && presenter_->dismissPopovers()) return true;
  return interaction_->pointer(event);
}

bool Host::handle(const KeyEvent& event) {
  if (const Popup* modal = presenter_->modal()) {
    std::function<bool(const KeyEvent&)> key = modal->key;
    if (key) key(event);
    return true;  // the alert has the keyboard
  }
  if (const auto& menu = presenter_->menu()) return menu->key(event);
  // Escape closes the innermost popover only, before the views see it: the
  // form it hangs from would take it for closing itself.
  if (event.kind == KeyEvent::Kind::down && event.key == Key::escape &&
      presenter_->dismissInnermostPopover()) {
    return true;
  }
  return interaction_->key(event);
}

void Host::dragMoved(DragSession& session, base::Point location) { interaction_->dragOver(session, location); }

void Host::dragExited(DragSession& session) { interaction_->dragLeave(session); }

std::optional<base::Rect> Host::dropTargetInSight() const { return interaction_->dropTargetInSight(); }

bool Host::dragDropped(DragSession& session, base::Point location) {
  return interaction_->dragPerform(session, location);
}

bool Host::handle(const ScrollEvent& event) {
  // An alert has the window, and an open menu hangs from what is shown now:
  // nothing scrolls (nor swipes) behind them.
  if (presenter_->modal() || presenter_->menu()) return true;
  return interaction_->scroll(event);
}

void Host::setReduceMotion(bool reduce) { animator_->setReduceMotion(reduce); }

bool Host::reduceMotion() const { return animator_->reduceMotion(); }

const std::vector<Popup>& Host::popups() const { return presenter_->popups(); }

base::Signal<>& Host::popupsChanged() { return presenter_->changed(); }

void Host::present(const Alert& alert) { presenter_->presentAlert(alert); }

void Host::showMenu(const Menu& menu, base::Rect anchor, Edge edge) { presenter_->showMenu(menu, anchor, edge); }

bool Host::insertText(std::string_view text) { return interaction_->insertText(text); }

const std::string& Host::focusedField() const { return interaction_->focusedField(); }

void Host::setKeyWindow(bool key) {
  if (key == keyWindow_) return;
  keyWindow_ = key;
  // Only the look changes: input goes on with the tree as it stands (a click
  // that makes the window key is handled without building it first).
  if (const Transaction* t = currentTransaction()) pendingTransaction_ = *t;
  dirty_ = true;
  unshown_ = true;
  scheduleFrame();
}

}  // namespace ui
