#include "Quorvel/Sidebar/SpaceList.hpp"

#include <optional>
#include <span>
#include <vector>

#include "Base/Check.hpp"
#include "Quorvel/Sidebar/NodeRows.hpp"
#include "Quorvel/Sidebar/Row.hpp"
#include "Quorvel/Sidebar/ScrollChrome.hpp"
#include "Quorvel/Sidebar/TodayDivider.hpp"
#include "Quorvel/Windows/ViewActions.hpp"

namespace app {

using sidebar::Node;
using sidebar::NodeList;
using ui::View;

namespace {

ScrollMetrics metricsOf(const ui::ScrollGeometry& g) {
  return ScrollMetrics{.offset = g.offset.y, .content = g.contentSize.height, .visible = g.visibleSize.height};
}

// What a list does when its scroll geometry changes: keep it, restore the
// Space's remembered offset once, remember the new one, and, for the current
// list only, describe it in the window's scroll model.
struct GeometryAction {
  ui::State<ScrollMetrics> metrics;
  ui::State<bool> restored;
  ui::State<ui::ScrollPosition> position;
  std::optional<std::string> spaceId;  // none when the Space is gone
  bool current = false;
  ScrollModel* scroll = nullptr;

  void operator()(const ScrollMetrics& old, const ScrollMetrics& now) const {
    metrics.set(now);
    if (!restored.get() && now.content > 0) {
      restored.set(true);
      if (spaceId) {
        const auto& saved = SpaceList::savedOffset();
        if (auto it = saved.find(*spaceId); it != saved.end() && it->second > 0) {
          // The scroll it asks for reports a geometry of its own, which
          // carries on from here.
          ui::ScrollPosition(position.get()).scrollTo(it->second);
          return;
        }
      }
    }
    if (spaceId) SpaceList::savedOffset()[*spaceId] = now.offset;
    if (!current) return;
    scroll->setMetrics(now);
    if (now.offset != old.offset) {
      scroll->setShowBar(true);
      scroll->setTick(scroll->tick() + 1);
    }
  }
};

// The rows refer to the Space's nodes where they stand rather than copy
// them: a list keeps every item and builds only those in view, in the same
// build, so a copy of each node (or of a pointer to each) per build would
// cost as much as all the rows off screen. A row built takes its own copy
// of its node, and its title as the state gives it: read here, the live
// titles are the list's to watch, and a row whose node and title stay the
// same is kept as it was built. The store's number for its lists spares the
// stack a comparison of every id when only a title changed.
View rowsOf(const NodeList& nodes, sidebar::SidebarState* state, const Theme& theme) {
  return ui::ForEachIn(std::span<const Node>(nodes.begin(), nodes.size()), state->data().listsRevision(),
                       [](const Node& n) -> const std::string& { return n.id; },
                       [state, theme](const Node& n) {
                         return NodeRows{.node = n, .depth = 0, .state = state, .theme = theme,
                                         .title = state->titleOf(n)};
                       });
}

}  // namespace

std::unordered_map<std::string, double>& SpaceList::savedOffset() {
  static std::unordered_map<std::string, double> offsets;
  return offsets;
}

void SpaceList::forgetSavedOffsets() { savedOffset().clear(); }

View SpaceList::body(ui::Ctx& ctx) const {
  QV_CHECK(state != nullptr && scroll != nullptr);
  const ui::State<ui::ScrollPosition> position = ctx.state<ui::ScrollPosition>("position", ui::ScrollPosition());
  const ui::State<ScrollMetrics> metrics = ctx.state<ScrollMetrics>("metrics");
  const ui::State<bool> restored = ctx.state<bool>("restored", false);
  sidebar::SidebarState* s = state;

  const sidebar::Space* space = s->spaceAt(index);
  static const NodeList none;
  const NodeList& pinned = space ? space->pinned : none;
  const NodeList& today = space ? space->today : none;

  const View newTab = View(Row{.id = newTabId,
                               .title = "New Tab",
                               .depth = 0,
                               .bold = false,
                               .closable = false,
                               .state = s,
                               .theme = theme,
                               .action = [s, open = ctx.environment<SidebarActionsKey>().openCommandBar] {
                                 open(*s, CommandBarTarget::newTab);
                               },
                               .leading = ui::Symbol("plus").font(ui::Font::system(14, ui::Font::Weight::medium))})
                          .foreground(theme.muted);

  const View content = ui::LazyVStack(ui::HorizontalAlignment::center, spacing,
                                      {
                                          rowsOf(pinned, s, theme),
                                          View(TodayDivider{s, theme}).onDrop(TodayDrop{s, index}.handler()),
                                          rowsOf(today, s, theme),
                                          newTab,
                                          ui::Rectangle().fill(ui::Color::clear()).frame({.height = 1}).id(endId),
                                      })
                           .padding(ui::Edges::top, topInset);

  const GeometryAction geometry{metrics, restored, position,
                                space ? std::optional<std::string>(space->id) : std::nullopt, current, scroll};
  const ui::ScrollPosition scroller = position.get();
  View chromeView;
  if (current && chrome) {
    chromeView = ScrollChrome{scroll, theme, [scroller] {
                                ui::withAnimation(ui::Animation::easeInOut(jumpDuration), [&] {
                                  ui::ScrollPosition(scroller).scrollTo(endId, ui::ScrollAnchor::end);
                                });
                              }};
  }
  ScrollModel* model = scroll;
  const bool isCurrent = current;
  return View(ui::ScrollView(content).position(scroller).onGeometryChange(
                  [geometry](const ui::ScrollGeometry& old, const ui::ScrollGeometry& now) {
                    geometry(metricsOf(old), metricsOf(now));
                  }))
      .overlay(chromeView)
      .foreground(theme.text)
      .onChange<bool>(current,
                      [metrics, model](const bool&, const bool& now) {
                        if (now) model->setMetrics(metrics.get());
                      })
      .onChange<std::optional<std::string>>(
          s->selectedTab(), [isCurrent, scroller](const std::optional<std::string>&,
                                                  const std::optional<std::string>& now) {
            if (!isCurrent || !now) return;
            ui::withAnimation(ui::Animation::easeInOut(revealDuration), [&] {
              ui::ScrollPosition(scroller).scrollTo(*now, ui::ScrollAnchor::center);
            });
          });
}

}  // namespace app
