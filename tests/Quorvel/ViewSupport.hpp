#pragma once

// Helpers for the tests of the sidebar's views: solid images on disk, PNGs
// of views in the build folder, colours read back from them, nodes found by
// their accessibility label, and desktop files that only record.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvel/Files/DesktopFiles.hpp"
#include "SidebarCore/SidebarState.hpp"

#include "UI/Bitmap.hpp"
#include "UI/Color.hpp"
#include "UI/Host.hpp"
#include "UI/Node.hpp"
#include "UI/View.hpp"

namespace viewsupport {

// What desktop files were asked to open and to show, path by path; nothing
// reaches the desktop.
struct RecordedFiles {
  std::vector<std::string> opened;
  std::vector<std::string> revealed;
  // Calls that write into this record, which must outlive them.
  app::DesktopFiles::Calls calls() {
    return {
        .open = [this](const std::filesystem::path& path) { return note(opened, path); },
        .reveal = [this](const std::filesystem::path& path) { return note(revealed, path); },
    };
  }

 private:
  static base::Status note(std::vector<std::string>& into, const std::filesystem::path& path) {
    into.push_back(path.string());
    return base::success();
  }
};

// Writes a PNG of `width` × `height` pixels of one colour.
void writeSolidPng(const std::filesystem::path& path, ui::Color color, int width, int height);
// Where a test writes the PNG of a view: the build folder.
std::string pngPath(const std::string& name);
// `over` at `opacity` on an opaque `under`.
ui::Color composite(ui::Color over, double opacity, ui::Color under);
// Whether two colours agree within `tolerance` per channel (opacity ignored).
bool near(ui::Color a, ui::Color b, double tolerance = 0.02);

// The first node of the tree under `root` (itself included) with this
// accessibility label; null when there is none.
const ui::Node* labelled(const ui::Node& root, std::string_view label);

// Paints `host`'s window again where it changed onto `pixels`, as a window
// does, and counts the pixels that differ from its tree (as last painted)
// painted whole on fresh pixels of the same size.
int paintChangesAndCountDiffering(ui::Host& host, ui::Bitmap& pixels, ui::TextEngine& text);

// A Space with an id, a title and a profile.
sidebar::Space space(std::string id, std::string title, std::string profile = "Default");
// A sidebar state over new data holding the Spaces and, when given, stored
// profiles; the first Space is current.
std::unique_ptr<sidebar::SidebarState> stateWith(std::vector<sidebar::Space> spaces,
                                                 std::optional<std::vector<sidebar::Profile>> profiles = std::nullopt);

// A plain row 40 points high, filled with `color`, that drags its id the
// way the sidebar's rows do (the state records the drag).
ui::View draggableRow(sidebar::SidebarState* state, const std::string& id, ui::Color color);

}  // namespace viewsupport

// Prints colours in failure messages.
#define EXPECT_COLOR_NEAR(actual, expected, where) \
  EXPECT_TRUE(::viewsupport::near((actual), (expected))) << (where) << ": " << (actual) << " vs " << (expected)
