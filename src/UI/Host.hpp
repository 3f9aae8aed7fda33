#pragma once

// Holds one window's view tree: builds it from the root view, lays it out at
// the window's size and paints it. View-local state lives here between
// builds. While building, the host records every observed model field that
// the bodies read (base::ObservationScope); when one of them changes, or a
// view's State is set, it rebuilds on the next run-loop turn, once however
// many changes arrive in the meantime, and then fires `redrawn` so the
// window repaints.
//
// The root view is offered the whole window and centred in it.

#include <cstdint>
#include <memory>

#include "Base/Geometry.hpp"
#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "Base/Signal.hpp"
#include "UI/Node.hpp"
#include "UI/StateStore.hpp"
#include "UI/View.hpp"

typedef struct _cairo cairo_t;

namespace ui {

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

  // The laid-out tree, built first when anything changed since the last build.
  const Node& layout();
  // Lays out when needed and paints the tree onto `cr` (window coordinates).
  void paint(cairo_t* cr);

  // Asks for a rebuild on the next loop turn.
  void invalidate();
  bool needsLayout() const { return dirty_ || !root_; }

  // Fires after a scheduled rebuild: the window should repaint.
  base::Signal<>& redrawn() { return redrawn_; }

  std::uint64_t builds() const { return builds_; }
  // How many component bodies ran in the last build.
  int lastBodies() const { return lastBodies_; }
  StateStore& states() { return states_; }
  TextEngine& text() { return text_; }

 private:
  void build();

  base::RunLoop* loop_;
  TextEngine& text_;
  View view_;
  base::Size size_;
  StateStore states_;
  NodePtr root_;
  bool dirty_ = true;
  bool scheduled_ = false;
  std::uint64_t builds_ = 0;
  int lastBodies_ = 0;
  base::Subscription observation_;
  base::Signal<> redrawn_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
