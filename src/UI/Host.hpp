#pragma once

// Holds one window's view tree: builds it from the root view, lays it out at
// the window's size and paints it. View-local state lives here between
// builds. While building, the host records every observed model field that
// the bodies read (base::ObservationScope); when one of them changes, or a
// view's State is set, it rebuilds on the next run-loop turn, once however
// many changes arrive in the meantime, and then fires `redrawn` so the
// window repaints. It rebuilds at most once a frame (Animator::kFrameInterval)
// however many changes come over however many turns: often enough to show a
// flood as it goes, seldom enough to leave the loop to the flood. A change
// after a quiet frame or more is shown on the next turn.
//
// A build asked for by a change inside withAnimation (or one that changes an
// `.animation` value) animates from what was shown to the new layout
// (LayoutAnimation.hpp); while anything animates, `redrawn` fires on every
// frame. The host also takes the window's input (Interaction.hpp) and
// publishes what the window should show outside itself (Popup.hpp).
//
// The root view is offered the whole window and centred in it.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "Base/Signal.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "UI/Alert.hpp"
#include "UI/Build.hpp"
#include "UI/Event.hpp"
#include "UI/Menu.hpp"
#include "UI/Node.hpp"
#include "UI/Popup.hpp"
#include "UI/StateStore.hpp"
#include "UI/View.hpp"

typedef struct _cairo cairo_t;

namespace ui {

class Animator;
class Damage;
class DragSession;
class Interaction;
class LayoutAnimation;
class Presenter;
class TextEngine;

class Host {
 public:
  // Without a loop nothing is scheduled: layout() builds when needed.
  Host(base::RunLoop* loop, TextEngine& text, View root, base::Size size);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  void setRoot(View root);
  void setSize(base::Size size);
  base::Size size() const { return size_; }
  base::RunLoop* loop() const { return loop_; }

  // The laid-out tree, built first when anything changed since the last build.
  const Node& layout();
  // The size the root view wants when nothing is proposed: a popup window
  // takes its content's ideal size.
  base::Size idealSize();
  // The tree of the last build as it stands, without building; null before
  // the first build.
  const Node* tree() const { return root_.get(); }
  // Lays out when needed and paints the tree onto `cr` (window coordinates).
  void paint(cairo_t* cr);
  // Lays out when needed and paints onto `cr`, which holds what the last
  // call painted, only the part of the window that changed since then
  // (Damage.hpp): cleared to transparent, then drawn. Answers that part, in
  // window pixels; empty when nothing changed. The first call, and the
  // first after repaintAll(), paint the whole window.
  base::Rect paintChanges(cairo_t* cr);
  // The next paintChanges paints the whole window: the pixels it painted
  // were lost.
  void repaintAll();

  // Asks for a rebuild on the next loop turn.
  void invalidate();
  // Whether none of the window can be seen (covered whole by other
  // windows, hidden, or transparent). While it is, changes wait: no frame
  // rebuilds the tree or asks for a repaint, so a window out of sight costs
  // nothing however much changes. Seen again, the next frame rebuilds and
  // repaints what changed meanwhile, once (layout() and paint() still build
  // when asked).
  void setCovered(bool covered);
  bool covered() const { return covered_; }
  bool needsLayout() const { return dirty_ || !root_; }
  // Whether the tree as it stands is out of date for input: built before a
  // change that may have moved, added or removed views. A change of the key
  // window alone changes only how views look (a field's caret), and an
  // animation's frame only takes what is shown a step on (a scroll gliding to
  // a row): input is handled on the tree as it stands, which is what the
  // window shows, and the next frame builds the new look.
  bool needsLayoutForInput() const { return dirtyForInput_ || !root_; }
  // Lays out when the tree is out of date for input; the tree.
  const Node& layoutForInput();
  // Whether something changed since the window was last painted.
  bool needsPaint() const { return needsLayout() || unshown_; }

  // Fires after a scheduled rebuild, on animation frames, and when a view
  // drawn from the clock (a spinner) asks: the window should repaint.
  base::Signal<>& redrawn() { return redrawn_; }

  // Input from the window, in window coordinates. Each answers whether a
  // view took the event; the window host may use what is left (a scroll no
  // scroll view took is a swipe, a key no view took may be a menu's key
  // equivalent). While an alert or a menu is open, scrolls are taken and
  // do nothing.
  bool handle(const PointerEvent& event);
  bool handle(const KeyEvent& event);
  bool handle(const ScrollEvent& event);
  // Text from an input method or a paste, typed into the focused field.
  bool insertText(std::string_view text);
  // The identity path of the focused text field; empty when none.
  const std::string& focusedField() const;
  // What the window should show outside itself (Popup.hpp), and a signal
  // that fires when that changes (after builds that present popups, and when
  // a menu, a submenu or a tooltip opens or closes).
  const std::vector<Popup>& popups() const;
  base::Signal<>& popupsChanged();
  // Opens a menu hanging from `anchor` (a menu button's frame, or a point).
  // While it is open, a press in the window closes it and does nothing
  // else, and keys go to it.
  void showMenu(const Menu& menu, base::Rect anchor, Edge edge = Edge::bottom);
  // An alert the application presents over the window, not from a view.
  void present(const Alert& alert);
  Presenter& presenter() { return *presenter_; }

  // Animations run on the loop's clock; with reduced motion they end as they
  // start (a setting of the desktop the window host passes on).
  void setReduceMotion(bool reduce);
  bool reduceMotion() const;
  Animator& animator() { return *animator_; }

  // Fires when a drag begins in this window (DragSession.hpp): the window
  // host sets the session's router and shows its preview under the pointer.
  base::Signal<std::shared_ptr<DragSession>>& dragStarted() { return dragStarted_; }
  // The frame, in window coordinates, of the drop target a drag over this
  // window is over, when that target asks to stay in sight
  // (DropDelegate::keepInSight): the drag's preview keeps clear of it.
  std::optional<base::Rect> dropTargetInSight() const;
  // A handle that finds nothing once the host is gone, for those that keep
  // a pointer to it.
  base::WeakPtr<Host> weak() const { return weak_.weak(); }

  // Whether the window is the key window (it takes the keyboard). Hover does
  // not depend on it.
  void setKeyWindow(bool key);
  bool isKeyWindow() const { return keyWindow_; }

  std::uint64_t builds() const { return builds_; }
  // How many component bodies ran in the last build.
  int lastBodies() const { return lastBodies_; }
  StateStore& states() { return states_; }
  TextEngine& text() { return text_; }

 private:
  friend class DragSession;
  // A drag over this window, as its session reports it.
  void dragMoved(DragSession& session, base::Point location);
  void dragExited(DragSession& session);
  bool dragDropped(DragSession& session, base::Point location);

  void build();
  // The next frame's rebuild and repaint, once a frame at most.
  void scheduleFrame();
  // Starts the tasks new in this build, restarts those whose id changed and
  // cancels those whose view has gone.
  void updateTasks(std::vector<TaskRequest>& requests);

  base::RunLoop* loop_;
  TextEngine& text_;
  std::unique_ptr<Animator> animator_;
  std::unique_ptr<LayoutAnimation> layoutAnimation_;
  std::optional<Transaction> pendingTransaction_;  // the change that asked for the next build, when animated
  base::Subscription frames_;
  base::Subscription repaints_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<Interaction> interaction_;
  std::unique_ptr<Damage> damage_;  // what paintChanges showed last
  View view_;
  base::Size size_;
  StateStore states_;
  NodePtr root_;
  bool dirty_ = true;
  bool dirtyForInput_ = true;  // dirty by a change other than of the key window
  bool scheduled_ = false;
  base::Timer frameTimer_;  // the next rebuild
  // When the last scheduled rebuild was due (when it ran, if a whole frame
  // late), on the loop's monotonic clock.
  double lastFrame_ = -std::numeric_limits<double>::infinity();
  bool unshown_ = false;  // changed since last painted
  bool covered_ = false;
  std::uint64_t builds_ = 0;
  int lastBodies_ = 0;
  bool keyWindow_ = true;
  struct RunningTask {
    std::string id;
    base::Timer timer;
  };
  std::unordered_map<std::string, RunningTask> tasks_;
  base::Subscription observation_;
  base::Signal<> redrawn_;
  base::Signal<std::shared_ptr<DragSession>> dragStarted_;
  base::WeakPtrFactory<Host> weak_{this};  // last: its handles expire first
};

}  // namespace ui
