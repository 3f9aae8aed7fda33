#pragma once

// A laid-out node: what a View becomes in one build of a host. Nodes form a
// tree with absolute frames in window coordinates (origin top left, y down).
// A node answers layout questions (measure, place), paints itself and its
// children, and hit-tests; every default does nothing, so each kind overrides
// only what it uses. The tree lives until the next build; never keep a node
// across a build.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Geometry.hpp"
#include "UI/Animation.hpp"
#include "UI/Layout.hpp"
#include "UI/Shape.hpp"
#include "UI/View.hpp"

namespace ui {

struct PaintContext;
struct Handlers;

// How a node is shown: its frame, and the opacity, scale (about its centre)
// and shift it is drawn with, over its whole subtree. Animations move these
// between two layouts. The shift moves only the drawing: layout and hit
// testing keep the node's place.
struct Look {
  base::Rect frame;
  double opacity = 1;
  double scale = 1;
  base::Point shift;
  bool operator==(const Look&) const = default;
};
class TextFieldNode;

class Node : public Measurable {
 public:
  explicit Node(std::string path);
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // The kind of view, as dumps show it ("text", "hstack", "frame", ...).
  virtual std::string_view kind() const = 0;

  // Measures, remembering the last few answers: a stack asks its children
  // several times while it shares out room.
  base::Size sizeThatFits(const Proposal& proposal) final;
  double layoutPriority() const override { return priority_; }

  // Gives the node its frame, answered to `proposal`, and places its
  // children. `visible` is the part of the window where anything can be
  // seen; lazy containers build only the children that fall into it.
  void place(const base::Rect& frame, const Proposal& proposal, const base::Rect& visible);
  // Draws the node and everything in it, unless it is hidden.
  void paint(PaintContext& context) const;
  // The deepest, topmost node under `point` that takes the pointer: one that
  // draws there or has a content shape there, and is not hidden, nor fully
  // transparent, nor inside a view that ignores the pointer, nor clipped away.
  const Node* hitTest(base::Point point) const;
  // The same, with every node on the way: appends the nodes from this one down
  // to the hit, outermost first; appends nothing and answers false on a miss.
  bool hitChain(base::Point point, std::vector<const Node*>& chain) const;

  // The frame as shown: during an animation, where the node stands now.
  const base::Rect& frame() const { return frame_; }
  Look look() const { return Look{frame_, opacity_, scale_, shift_}; }
  // Shows the node with `look` (animations only; layout sets the frame).
  void show(const Look& look);
  double opacity() const { return opacity_; }
  const std::vector<NodePtr>& children() const { return children_; }
  // The identity path (see StateStore.hpp).
  const std::string& path() const { return path_; }

  // What a text or symbol node shows; empty for other kinds.
  virtual std::string_view text() const { return {}; }
  virtual std::string_view symbolName() const { return {}; }
  // Details for dumps, after the kind.
  virtual void describe(std::ostream& out) const;
  // The node as a text field, when it is one.
  virtual const TextFieldNode* asTextField() const { return nullptr; }

  // What the drawing and building passes ask of a node, each kind answering
  // for itself; a new kind answers the safe "no" until it says otherwise.
  // Whether its glyphs may reach outside its frame (text and symbols).
  virtual bool glyphsMayOverhang() const { return false; }
  // Whether its own drawing stays inside its frame; its children answer
  // for themselves.
  virtual bool drawsWithinFrame() const { return false; }
  // Whether it draws nothing of its own around its child: it only frames,
  // pads, moves or fades it.
  virtual bool drawsOnlyItsChild() const { return false; }
  // Whether its children are drawn over one another in one place (a
  // z-stack, a background or an overlay).
  virtual bool layersChildren() const { return false; }
  // Whether it is content with a background or an overlay: two children,
  // either of which may be the layer.
  virtual bool isLayered() const { return false; }
  // The shape it clips its child to; null for a node that does not clip.
  virtual const Shape* clipShape() const { return nullptr; }
  // Whether it builds more while placed or keeps its builder (lazy stacks,
  // scroll views, size reports): a built tree holding it must be built anew.
  virtual bool buildsWhilePlaced() const { return false; }
  // The frame of the view with this identity (an `.id`) at or under this
  // node; lazy stacks also answer for items they did not build, with the
  // frame they stand in for.
  virtual std::optional<base::Rect> frameOfId(std::string_view id) const;
  // What repainting only what changed (Damage.hpp) asks of a node.
  // Whether, given the same look, the node draws its own part (not its
  // children's) exactly as `earlier` does: a node of the same kind at the
  // same place, from an earlier build or the node itself. False when unsure,
  // and for a node that draws from what changes without a build (the clock,
  // a caret): it is drawn again on every paint.
  virtual bool drawsAlike(const Node& earlier) const;
  // Where its own drawing (not its children's) can reach while it is shown
  // in its frame: empty when it draws nothing of its own; none when it
  // cannot say.
  virtual std::optional<base::Rect> ownInk() const;
  // How a change inside its child at `index` shows: only where that child
  // draws; over the whole node (a shadow or a blur made from what the child
  // draws, the mask of a mask); or anywhere (a child drawn turned or scaled).
  enum class InsideChange { whereDrawn, wholeNode, anywhere };
  virtual InsideChange insideChange(std::size_t index) const;

  // A scroll over the node; answers whether the node took it. The event
  // that decides who takes a touchpad gesture comes with the phase `began`
  // (whatever its own phase was); the rest of the gesture comes to the node
  // that took that one, whichever way it runs.
  virtual bool scrollBy(const ScrollEvent&) const { return false; }

  const std::string& explicitId() const { return id_; }
  const std::string& help() const { return help_; }
  const std::string& accessibilityLabel() const { return label_; }
  AccessibilityTraits accessibilityTraits() const { return traits_; }
  bool hidden() const { return hidden_; }
  bool disabled() const { return disabled_; }
  bool allowsHitTesting() const { return hitTesting_; }
  const std::optional<Shape>& contentShape() const { return contentShape_; }
  // What the node does with input (hover, taps, menus, drags, keys); null
  // when nothing was attached.
  const Handlers* handlers() const { return handlers_.get(); }

  // Set while building, by modifiers.
  void setExplicitId(std::string id) { id_ = std::move(id); }
  void setHelp(std::string text) { help_ = std::move(text); }
  void setAccessibilityLabel(std::string label) { label_ = std::move(label); }
  void setAccessibilityTraits(AccessibilityTraits traits) { traits_ = traits; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  void setDisabled(bool disabled) { disabled_ = disabled; }
  void setAllowsHitTesting(bool enabled) { hitTesting_ = enabled; }
  void setContentShape(Shape shape) { contentShape_ = shape; }
  void setLayoutPriority(double priority) { priority_ = priority; }
  void setTransition(Transition transition) {
    transition_ = transition;
    removal_.reset();
  }
  void setTransition(Transition insertion, Transition removal) {
    transition_ = insertion;
    removal_ = removal;
  }
  // How the node comes in, and how it goes out (the same unless set apart).
  const std::optional<Transition>& transition() const { return transition_; }
  const std::optional<Transition>& removal() const { return removal_ ? removal_ : transition_; }
  // The node's handlers, made on first use.
  Handlers& editHandlers();
  void addChild(NodePtr child) { children_.push_back(std::move(child)); }

  // For animations: a view that left the layout stays on screen as a ghost
  // (it takes no input) inside its old parent while it goes out.
  bool isGhost() const { return ghost_; }
  void makeGhost() {
    ghost_ = true;
    hitTesting_ = false;
  }
  // Whether ghosts may stand among the node's children.
  virtual bool acceptsGhosts() const { return true; }
  // A number no other node of this process has had: what repainting knows a
  // node by across builds (a node once freed may leave its address to another).
  std::uint64_t serial() const { return serial_; }
  // Where the node and everything in it drew at the last paint that repainted
  // only what changed, in window pixels; none when unknown. Set by that paint.
  const std::optional<base::Rect>& paintedInk() const { return paintedInk_; }
  void setPaintedInk(std::optional<base::Rect> ink) const { paintedInk_ = ink; }
  // A hash of the identity path, made once.
  std::uint64_t pathHash() const;

  NodePtr takeChild(const Node* child);
  void insertChild(std::size_t index, NodePtr child);
  void removeChild(const Node* child) { takeChild(child); }

 protected:
  virtual base::Size measure(const Proposal& proposal) = 0;
  // Forgets the answers remembered by sizeThatFits: for a node that learnt
  // its true size while it was placed (a lazy stack building its rows).
  void forgetSizes() { answerCount_ = 0; }
  // Places the children once the frame is known.
  virtual void arrange(const base::Rect& visible);
  // Draws the node; by default, its children in order.
  virtual void draw(PaintContext& context) const;
  // Whether the node's own drawing covers `point`.
  virtual bool drawsAt(base::Point point) const;
  // Whether children can be hit at `point` (false outside a clip).
  virtual bool childrenReach(base::Point point) const;
  // Where `point` lies among the children: a node that draws them moved or
  // scaled takes the pointer back through that change; none when they cannot
  // be hit at all.
  virtual std::optional<base::Point> pointInChildren(base::Point point) const { return point; }
  // The opacity and scale the node is drawn with, over its subtree.
  void setAppearance(double opacity, double scale) {
    opacity_ = opacity;
    scale_ = scale;
  }

  std::vector<NodePtr> children_;
  base::Rect frame_;
  Proposal proposal_;  // what the frame answers

 private:
  struct Answer {
    Proposal proposal;
    base::Size size;
  };
  std::array<Answer, 4> answers_{};
  unsigned answerCount_ = 0;
  unsigned nextAnswer_ = 0;

  std::string path_;
  std::uint64_t serial_;
  mutable std::uint64_t pathHash_ = 0;
  mutable std::optional<base::Rect> paintedInk_;
  std::string id_;
  std::string help_;
  std::string label_;
  AccessibilityTraits traits_ = AccessibilityTraits::none;
  std::optional<Shape> contentShape_;
  std::unique_ptr<Handlers> handlers_;
  std::optional<Transition> transition_;
  std::optional<Transition> removal_;
  double opacity_ = 1;
  double scale_ = 1;
  base::Point shift_;
  bool ghost_ = false;
  double priority_ = 0;
  bool hidden_ = false;
  bool disabled_ = false;
  bool hitTesting_ = true;
};

// The tree as indented text: one line per node with its kind, details and frame.
std::string dump(const Node& root);

}  // namespace ui
