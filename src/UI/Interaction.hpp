#pragma once

// The pointer and keyboard side of a host: which views are hovered, which
// one a click went down on, which text field has focus. It keeps views by
// identity (their path, and their place among the wrappers of that path),
// never by node, since every build makes new nodes; after each build it looks
// again at what lies under the pointer, so that views moving under a still
// pointer are entered and left as they pass.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/RunLoop.hpp"
#include "Base/Signal.hpp"
#include "UI/Event.hpp"

namespace ui {

class DragSession;
class Host;
class Node;
class TextFieldNode;

class Interaction {
 public:
  // How long the pointer stays over a view before its help shows.
  static constexpr double kTooltipDelay = 1.0;
  // The host asked for a rebuild.
  void invalidated() { ++invalidations_; }

  explicit Interaction(Host& host) : host_(host) {}

  bool pointer(const PointerEvent& event);
  bool key(const KeyEvent& event);
  // A scroll goes to the innermost view under the pointer that takes it. A
  // touchpad gesture (began to ended or cancelled) is decided by its first
  // event that moves: the view that takes it gets the whole gesture, and one
  // that no view takes is the window's (a swipe) to its end.
  bool scroll(const ScrollEvent& event);
  // Text from an input method or a paste, for the focused field.
  bool insertText(std::string_view text);
  // After every build: focus follows the fields' focus bindings (and is
  // dropped without a word when its field has gone), and hover follows what
  // now lies under the pointer.
  void afterBuild();

  // The identity path of the focused text field; empty when none.
  const std::string& focusedField() const { return focused_; }

  // A drag over this host's window (this host as a drop target).
  void dragOver(DragSession& session, base::Point location);
  void dragLeave(DragSession& session);
  bool dragPerform(DragSession& session, base::Point location);
  // The frame of the drop target a drag is over, when it asks to stay in
  // sight (DropDelegate::keepInSight); window coordinates.
  const std::optional<base::Rect>& dropTargetInSight() const { return targetInSight_; }

  // The identity of the node at `index` of a hit chain (outermost first).
  static std::string keyOf(const std::vector<const Node*>& chain, std::size_t index);
  // The node of the tree under `root` with that identity; null when gone.
  static const Node* find(const Node& root, const std::string& key);

 private:
  struct Press {
    std::string tapKey;  // the view that takes the click; empty when none
    int count = 1;
    bool shownPressed = false;  // its `pressing` handler was last told true
    // invalidations_ once the view was told it is pressed, when the tree was
    // laid out until then: while the count stays, the tree as laid out
    // differs from the views only in that pressed look.
    std::optional<std::uint64_t> onlyPressedLook;
  };

  const Node* tree() const;
  std::vector<const Node*> chainAt(base::Point point);
  // Whether a hover handler ran (and may have changed the tree).
  bool updateHover(const std::vector<const Node*>& chain);
  void leaveAll();
  void down(const PointerEvent& event, const std::vector<const Node*>& chain);
  void up(const PointerEvent& event, const std::vector<const Node*>& chain);
  // The innermost node of the chain with a tap for a click of `count`, as
  // its place in the chain.
  static std::optional<std::size_t> tapTarget(const std::vector<const Node*>& chain, int count);

  enum class Selecting { none, all };
  // Moves the focus to the field at `path` (empty: none), telling both
  // fields and their bindings.
  void changeFocus(const std::string& path, Selecting selecting);
  void reconcileFocus();
  const TextFieldNode* field(const std::string& path);
  // The drop target under `location`: the innermost view whose delegate
  // accepts the drag, as its place in the chain.
  std::optional<std::size_t> dropTarget(const std::vector<const Node*>& chain, const DragSession& session,
                                        base::Point location);
  void startDrag(base::Point location);
  // Tooltips: the innermost view with help text under the pointer shows it
  // after the pointer has been over it for a while.
  void updateTooltip(const std::vector<const Node*>& chain, base::Point location);
  void hideTooltip(bool suppress);
  // A right press: the innermost view's context menu, built now.
  void openContextMenu(const PointerEvent& event, const std::vector<const Node*>& chain);
  // A left press on a menu button (the innermost view taking the click):
  // its menu, built now. Answers whether the press was the button's.
  bool openPullDownMenu(const std::vector<const Node*>& chain);
  // A press in a text field: focus, caret, selection.
  void pressField(const TextFieldNode& field, const PointerEvent& event);
  // Tells the view the press went down on whether it is pressed now: while
  // the pointer is over it with the button down.
  void showPressed(bool pressed);
  // Ends the press under way, telling its view it is no longer pressed.
  void endPress();
  // Tells the view following a press-and-drag where the pointer is now.
  void followPressDrag(base::Point location);

  Host& host_;
  std::uint64_t invalidations_ = 0;  // the host's calls to invalidate()
  std::optional<base::Point> location_;
  std::vector<std::string> hovered_;  // outermost first
  std::optional<Press> press_;
  std::string focused_;
  bool leftDown_ = false;
  struct DragCandidate {
    std::string key;
    base::Point start;
  };
  std::optional<DragCandidate> dragCandidate_;
  std::shared_ptr<DragSession> drag_;  // a drag this window began, while it lasts
  base::Subscription dragEnded_;
  std::string dropTarget_;  // the view of this window a drag is over
  std::optional<base::Rect> targetInSight_;  // its frame, when it asks to stay in sight
  base::Point dragLocation_;  // where that drag last was
  std::string tipKey_;         // the view whose help the pointer is over
  std::string tipSuppressed_;  // a press hid its tooltip: not again until the pointer leaves it
  base::Timer tipTimer_;
  // The touchpad gesture under way: whether its first move came yet, and
  // the view that took it (empty: none, the window's).
  struct ScrollGesture {
    bool decided = false;
    std::string target;
  };
  std::optional<ScrollGesture> gesture_;
  std::string pressDrag_;  // the view a press-and-drag follows, while the button is down
  bool selecting_ = false;  // a press in the focused field extends its selection as it moves
  bool dispatching_ = false;
};

}  // namespace ui
