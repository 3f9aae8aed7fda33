#pragma once

// Scroll views, vertical or horizontal. The content (several views stand one
// after the other along the axis, as in a stack) is offered the scroll
// view's length across and as much as it wants along the axis, moved by the
// scroll offset and clipped to the scroll view's frame. No scroll
// indicators are drawn: views that want a scroll bar draw their own from the
// geometry.
//
// The offset is view state of the scroll view (0 at first), or the caller's
// own State when one is given, so a caller can restore an offset by setting
// it. It is kept within 0 and the length of content hidden beyond the end.
// A scroll view whose content fits does not scroll at all: it leaves scroll
// events to the views around it and to the window (a horizontal swipe, say).
// Lazy stacks inside build only what the visible rectangle shows.
//
//   ScrollView(offset, LazyVStack(1, {rows}))
//       .position(position)                          // scrollTo requests
//       .onGeometryChange([&](const ScrollGeometry& old, const ScrollGeometry& now) { ... })
//
//   withAnimation(Animation::easeInOut(0.3), [&] { position.scrollTo(id, ScrollAnchor::center); });

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Base/Geometry.hpp"
#include "UI/Animation.hpp"
#include "UI/Layout.hpp"
#include "UI/State.hpp"
#include "UI/View.hpp"

namespace ui {

struct ScrollGeometry {
  base::Point offset;       // how far the content is scrolled (x for horizontal, y for vertical)
  base::Size contentSize;   // the content's whole size
  base::Size visibleSize;   // the scroll view's own size
  bool operator==(const ScrollGeometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ScrollGeometry& g);

// Where along the visible length a row scrolled to stands.
enum class ScrollAnchor { start, center, end };

// A handle for asking a scroll view to scroll: to an offset, or to the view
// with an identity (an `.id`, or the key of a ForEach item inside a lazy
// stack, built or not). A request made inside withAnimation animates with
// that animation. Copies share their requests; give one to `.position`.
class ScrollPosition {
 public:
  ScrollPosition();

  void scrollTo(std::string id, ScrollAnchor anchor = ScrollAnchor::center);
  void scrollTo(double offset);

  bool operator==(const ScrollPosition& other) const { return shared_ == other.shared_; }

  struct Request {
    std::variant<std::string, double> target;
    ScrollAnchor anchor = ScrollAnchor::center;
    std::optional<Transaction> transaction;
    bool verifying = false;  // a row placed from an estimate is checked once more
  };
  struct Shared {
    std::optional<Request> request;
    std::weak_ptr<const std::function<void()>> redraw;  // the host showing the scroll view
  };
  const std::shared_ptr<Shared>& shared() const { return shared_; }

 private:
  void request(Request request);
  std::shared_ptr<Shared> shared_;
};

class ScrollView : public View {
 public:
  struct Config {
    Axis axis = Axis::vertical;
    std::optional<State<double>> offset;
    std::optional<ScrollPosition> position;
    std::function<void(const ScrollGeometry&, const ScrollGeometry&)> geometryChanged;
    bool disabled = false;
    View content;
  };

  ScrollView(View content);  // NOLINT: vertical
  ScrollView(State<double> offset, View content);
  ScrollView(Axis axis, View content);
  ScrollView(Axis axis, State<double> offset, View content);

  // Scrolls where `position` asks.
  ScrollView position(ScrollPosition position) const;
  // Runs after each build in which the geometry differs from the build
  // before, with the old geometry (all zero at first) and the new one.
  ScrollView onGeometryChange(std::function<void(const ScrollGeometry& old, const ScrollGeometry& now)> action) const;
  // Takes no scroll events (requests and offsets still apply).
  ScrollView scrollDisabled(bool disabled = true) const;

 private:
  explicit ScrollView(std::shared_ptr<const Config> config);
  ScrollView with(const std::function<void(Config&)>& change) const;

  std::shared_ptr<const Config> config_;
};

}  // namespace ui
