#pragma once

// The popups of one host (Popup.hpp): the open menu, with a panel for each
// open level; the popovers and alerts that the views present; the tooltip.
// It republishes the list whenever any of them changes: after every build,
// when the menu opens, closes or opens a submenu, and when the tooltip comes
// or goes.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/Signal.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "UI/Alert.hpp"
#include "UI/Menu.hpp"
#include "UI/MenuSession.hpp"
#include "UI/Popup.hpp"

namespace ui {

class Node;
class TextEngine;

class Presenter {
 public:
  explicit Presenter(TextEngine& text) : text_(text) {}

  const std::vector<Popup>& popups() const { return popups_; }
  base::Signal<>& changed() { return changed_; }

  // Opens `menu` (closing one already open) hanging from `anchor`; an empty
  // menu opens nothing.
  void showMenu(const Menu& menu, base::Rect anchor, Edge edge = Edge::bottom);
  // The open menu; null when none.
  const std::shared_ptr<MenuSession>& menu() const { return menu_; }
  void closeMenu();

  // The popovers and alerts the tree under `root` presents now, in a window
  // of `window` size.
  void collect(const Node& root, base::Size window);
  // An alert the application presents over the window, not from a view; it
  // goes when answered.
  void presentAlert(const Alert& alert);
  // The modal popup shown now (an alert); null when none.
  const Popup* modal() const;

  // Dismisses the innermost popover the views present (the one listed
  // last); false when none is open.
  bool dismissInnermostPopover();
  // Dismisses every popover the views present; false when none is open.
  bool dismissPopovers();

  void showTooltip(std::string text, base::Rect anchor);
  void hideTooltip();
  bool tooltipShown() const { return !tooltip_.empty(); }

 private:
  void publish();
  std::uint64_t idFor(const std::string& key);

  TextEngine& text_;
  base::Size window_;
  std::uint64_t nextId_ = 1;
  std::vector<Popup> popups_;
  base::Signal<> changed_;

  std::shared_ptr<MenuSession> menu_;
  base::Rect menuAnchor_;
  Edge menuEdge_ = Edge::bottom;
  std::vector<std::uint64_t> menuIds_;  // one per level, kept while the menu is open
  base::Subscription menuWatch_;
  base::Subscription menuClosed_;

  std::vector<Popup> declared_;
  std::vector<Popup> alerts_;
  std::unordered_map<std::string, std::uint64_t> declaredIds_;

  std::string tooltip_;
  base::Rect tooltipAnchor_;
  std::uint64_t tooltipId_ = 0;
  base::WeakPtrFactory<Presenter> weak_{this};  // for closures the window may keep; last
};

}  // namespace ui
