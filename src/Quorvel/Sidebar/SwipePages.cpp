#include "Quorvel/Sidebar/SwipePages.hpp"

#include <string>
#include <vector>

#include "Base/Check.hpp"
#include "Quorvel/Sidebar/EdgePage.hpp"

namespace app {

using ui::View;

namespace {

struct Page {
  int index = 0;
  std::string id;  // the Space's: the page's identity
  bool current = false;
};

}  // namespace

double SwipePages::besideOffset(double offset) { return offset < 0 ? offset + pageWidth : offset - pageWidth; }

View SwipePages::body(ui::Ctx&) const {
  QV_CHECK(state != nullptr && page);
  const double off = state->swipeOffset();
  const std::optional<int> neighbour = state->swipeNeighbour(off);

  std::vector<Page> pages;
  if (const sidebar::Space* space = state->spaceAt(state->spaceIndex())) {
    pages.push_back({state->spaceIndex(), space->id, true});
  }
  if (neighbour) {
    if (const sidebar::Space* space = state->spaceAt(*neighbour)) pages.push_back({*neighbour, space->id, false});
  }
  const bool leaving = state->swipeLeaving();

  View edge;
  if (off != 0 && !neighbour) {
    edge = View(EdgePage{.newSpace = off < 0}).offset(besideOffset(off), 0).allowsHitTesting(false);
  }
  return ui::ZStack(ui::Alignment::top(),
                    {
                        ui::ForEach(pages, [](const Page& p) { return p.id; },
                                    [build = page, off, leaving](const Page& p) {
                                      // One chain of modifiers for both, so that a neighbour
                                      // becoming current keeps its place and its view state.
                                      return build(p.index)
                                          .offset(p.current ? off : besideOffset(off), 0)
                                          .opacity(p.current && leaving ? 0 : 1)
                                          .allowsHitTesting(p.current);
                                    }),
                        edge,
                    })
      // The pager keeps its room also while it shows nothing, so that what
      // stands below it does not move up.
      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity, .alignment = ui::Alignment::top()})
      .clipped();
}

}  // namespace app
