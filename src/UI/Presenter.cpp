/*
 * Gathers popups from four sources into one list: those declared on the nodes of a view tree,
 * alerts raised by call, the open menu with its submenus, and a tooltip. Each source has its own
 * state, and a change to it ends in publish(), which rebuilds the whole list and then signals the
 * change. Ids come from one rising counter and are held for as long as a popup stays open, so a
 * listener can match popups between two lists.
 */
#include "UI/Presenter.hpp"

#include <ostream>

#include "Base/Observed.hpp"
#include "UI/Handlers.hpp"
#include "UI/Interaction.hpp"
#include "UI/MenuPanel.hpp"
#include "UI/Node.hpp"
#include "UI/Tooltip.hpp"

namespace ui {

std::ostream& operator<<(std::ostream& out, Popup::Kind kind) {
  switch (kind) {
    case Popup::Kind::menu: return out << "menu";
    case Popup::Kind::popover: return out << "popover";
    case Popup::Kind::alert: return out << "alert";
    case Popup::Kind::tooltip: return out << "tooltip";
  }
  return out;
}

std::uint64_t Presenter::idFor(const std::string& key) {
  auto [it, made] = declaredIds_.try_emplace(key, 0);
  if (made) it->second = nextId_++;
  return it->second;
}

// Any open menu is closed first, so a menu without items still closes the old one and opens
// nothing.
void Presenter::showMenu(const Menu& menu, base::Rect anchor, Edge edge) {
  closeMenu();
  auto session = std::make_shared<MenuSession>(menu);
  if (session->items(0).empty()) return;
  menu_ = std::move(session);
  menuAnchor_ = anchor;
  menuEdge_ = edge;
  menuClosed_ = menu_->closed().connect([this] {
    // Closing comes from inside the session; let it finish before it goes.
    menuWatch_.reset();
    // With menu_ empty, the publish below leaves the menu out; clearing the ids gives the next
    // menu new ones.
    std::shared_ptr<MenuSession> gone = std::move(menu_);
    menuIds_.clear();
    publish();
  });
  publish();
}

void Presenter::closeMenu() {
  if (menu_) menu_->close();
}

namespace {

// Parents are visited before their children, and a hidden or ghost node takes its whole subtree
// with it. Nodes can share a path with their parent, so the key also counts how deep in such a run
// the node is: the second popup of a child with its parent's path "p" gets "p@1#1".
void collectFrom(const Node& node, int depth, base::Size window, std::vector<std::pair<std::string, Popup>>& out) {
  if (node.hidden() || node.isGhost()) return;
  if (const Handlers* h = node.handlers()) {
    for (std::size_t i = 0; i < h->popups.size(); ++i) {
      const Handlers::PopupSpec& spec = h->popups[i];
      Popup popup;
      popup.kind = spec.kind;
      popup.anchor = spec.kind == Popup::Kind::alert ? base::Rect{{}, window} : node.frame();
      popup.edge = spec.edge;
      popup.content = spec.content;
      popup.modal = spec.modal;
      popup.key = spec.key;
      popup.dismiss = spec.dismiss;
      out.emplace_back(node.path() + "@" + std::to_string(depth) + "#" + std::to_string(i), std::move(popup));
    }
  }
  for (const NodePtr& child : node.children()) {
    collectFrom(*child, child->path() == node.path() ? depth + 1 : 0, window, out);
  }
}

}  // namespace

void Presenter::collect(const Node& root, base::Size window) {
  window_ = window;
  std::vector<std::pair<std::string, Popup>> found;
  collectFrom(root, 0, window, found);
  std::unordered_map<std::string, std::uint64_t> kept;
  declared_.clear();
  for (auto& [key, popup] : found) {
    popup.id = idFor(key);
    kept[key] = popup.id;
    declared_.push_back(std::move(popup));
  }
  declaredIds_ = std::move(kept);  // a popup that closes and opens again is a new one
  // When the last declared popup has gone, popups_ still holds it, so the list must be published
  // once more.
  if (declared_.empty() && popups_.empty()) return;
  publish();
}

// Kept in alerts_, apart from the declared popups, so a later collect() does not drop it; it stays
// until its responder removes it by id.
void Presenter::presentAlert(const Alert& alert) {
  auto shared = std::make_shared<const Alert>(alert);
  const std::uint64_t id = nextId_++;
  AlertResponder respond = alertResponder(shared, [this, alive = weak_.weak(), id] {
    if (!alive) return;
    std::erase_if(alerts_, [id](const Popup& p) { return p.id == id; });
    publish();
  });
  Popup popup;
  popup.id = id;
  popup.kind = Popup::Kind::alert;
  popup.anchor = base::Rect{{}, window_};
  popup.content = AlertPanel(shared, respond);
  popup.modal = true;
  popup.key = [shared, respond](const KeyEvent& e) { return alertKey(*shared, respond, e); };
  popup.dismiss = [shared, respond] { respond(shared->cancelIndex()); };
  alerts_.push_back(std::move(popup));
  publish();
}

const Popup* Presenter::modal() const {
  for (const Popup& popup : popups_) {
    if (popup.modal) return &popup;
  }
  return nullptr;
}

// Declared popups are in tree order, parents first, so searching from the back finds the innermost
// or latest one.
bool Presenter::dismissInnermostPopover() {
  for (auto it = declared_.rbegin(); it != declared_.rend(); ++it) {
    if (it->kind != Popup::Kind::popover || !it->dismiss) continue;
    // A copy: dismissing rebuilds the views, which collect the popups anew.
    const std::function<void()> dismiss = it->dismiss;
    dismiss();
    return true;
  }
  return false;
}

bool Presenter::dismissPopovers() {
  // The callbacks are copied out before any runs, because running one can lead to collect(), which
  // refills declared_ during the loop.
  std::vector<std::function<void()>> dismissals;
  for (const Popup& popup : declared_) {
    if (popup.kind == Popup::Kind::popover && popup.dismiss) dismissals.push_back(popup.dismiss);
  }
  for (const auto& dismiss : dismissals) dismiss();
  return !dismissals.empty();
}

void Presenter::showTooltip(std::string text, base::Rect anchor) {
  // Repeating the same text at the same place keeps the id; any other call counts as a new
  // tooltip.
  if (text == tooltip_ && anchor == tooltipAnchor_) return;
  tooltip_ = std::move(text);
  tooltipAnchor_ = anchor;
  tooltipId_ = nextId_++;
  publish();
}

void Presenter::hideTooltip() {
  if (tooltip_.empty()) return;
  tooltip_.clear();
  publish();
}

void Presenter::publish() {
  std::vector<Popup> popups = declared_;
  popups.insert(popups.end(), alerts_.begin(), alerts_.end());
  if (menu_) {
    // Read the session inside a scope, so that a submenu opening or closing
    // publishes again.
    base::ObservationScope reads;
    const int depth = menu_->depth();
    while (menuIds_.size() < static_cast<std::size_t>(depth)) menuIds_.push_back(nextId_++);
    base::Size parentSize;
    for (int level = 0; level < depth; ++level) {
      const std::vector<MenuItem>& items = menu_->items(level);
      const base::Size size = MenuMetrics::size(items, text_);
      Popup popup;
      popup.id = menuIds_[static_cast<std::size_t>(level)];
      popup.kind = Popup::Kind::menu;
      if (level == 0) {
        popup.anchor = menuAnchor_;
        popup.edge = menuEdge_;
      } else {
        const std::vector<MenuItem>& above = menu_->items(level - 1);
        popup.parent = menuIds_[static_cast<std::size_t>(level) - 1];
        // A submenu hangs from the row opened in the level above, in that panel's coordinates, so
        // it needs the parent's width from the previous round.
        popup.anchor = MenuMetrics::rowFrame(above, menu_->opened(level - 1).value_or(0), parentSize.width);
        popup.edge = Edge::trailing;
      }
      popup.content = MenuPanel{menu_, level, size};
      std::weak_ptr<MenuSession> weak = menu_;
      popup.dismiss = [weak] {
        if (auto session = weak.lock()) session->close();
      };
      popups.push_back(std::move(popup));
      parentSize = size;
    }
    // Drops the ids of closed levels: going from depth 3 to 1 keeps only the first, and a submenu
    // opened again gets a new id.
    menuIds_.resize(static_cast<std::size_t>(depth));
    menuWatch_ = reads.subscribe([this] { publish(); });  // ends with the presenter
  }
  if (!tooltip_.empty()) {
    Popup popup;
    popup.id = tooltipId_;
    popup.kind = Popup::Kind::tooltip;
    popup.anchor = tooltipAnchor_;
    popup.edge = Edge::bottom;
    popup.content = Tooltip(tooltip_);
    popup.dismiss = [this, alive = weak_.weak()] {
      if (alive) hideTooltip();
    };
    popups.push_back(std::move(popup));
  }
  // Stored before the signal, so listeners that read the list see the new one.
  popups_ = std::move(popups);
  changed_.emit();
}

}  // namespace ui
