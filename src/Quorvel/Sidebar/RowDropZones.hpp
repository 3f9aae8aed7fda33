#pragma once

// Makes a row of a Space page (a tab, a folder or a split) a drop target for
// the rows dragged inside the sidebar: the upper band puts the dragged item
// before the row's node, the lower band after it, and the middle band puts
// it into a folder or joins the dragged tab to the row's split. While a drag
// hovers, the row shows where the item would go: an insertion line at its
// top or bottom edge, or a tinted area for the middle band.
//
//   RowDropZones{node.id, node.isFolder(), &state, row}

#include <optional>
#include <string>

#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct RowDropZones {
  enum class Zone { above, below, merge, into };

  // The band limits of a 40-point row, as products in double precision
  // (11.200000000000001 and 28.799999999999997): a position of exactly 11.2
  // is still above, one of exactly 28.8 already below.
  static constexpr double rowHeight = 40;
  static constexpr double upperLimit = rowHeight * 0.28;
  static constexpr double lowerLimit = rowHeight * 0.72;

  std::string id;  // the row's node
  bool isFolder = false;
  sidebar::SidebarState* state = nullptr;
  ui::View content;  // the row

  // The zone of a drag hovering at `y` points below the top of the row of
  // node `id`: none without a drag in this window or over the dragged row
  // itself; above and below in the outer bands; the middle band is `into`
  // for a folder, `merge` when the dragged tab can join the row's split, and
  // otherwise split at half the row.
  static std::optional<Zone> zoneAt(const sidebar::SidebarState& state, const std::string& id, bool isFolder,
                                    double y);

  // The row's drop handler, made anew for each build, writing the zone the
  // row shows through `zone`.
  struct Delegate {
    std::string id;
    bool isFolder = false;
    sidebar::SidebarState* state = nullptr;
    ui::Binding<std::optional<Zone>> zone;

    std::optional<Zone> zoneAt(double y) const { return RowDropZones::zoneAt(*state, id, isFolder, y); }
    // Writes the zone only when it differs.
    void set(std::optional<Zone> z) const;

    // Rows take drags only while one of this window's rows is dragged.
    bool validateDrop(const ui::DropInfo& info) const;
    void dropEntered(const ui::DropInfo& info) const;
    void dropUpdated(const ui::DropInfo& info) const;
    void dropExited(const ui::DropInfo& info) const;
    // Takes the drop when it lands in a zone and carries text; an id that
    // names the row itself or nothing is taken and ignored. A taken drop
    // ends this window's drag before the model changes.
    bool performDrop(const ui::DropInfo& info) const;

    // The same answers as the view layer's drop handler.
    ui::DropDelegate handler() const;
  };

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
