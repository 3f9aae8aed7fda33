/*
 * Builds the inputs for view tests and measures their output. Image helpers write solid PNGs and
 * compare an incremental repaint with a full render, pixel by pixel. Colour helpers work out what
 * a translucent layer should look like and compare it within a tolerance. The rest finds nodes in
 * a built tree and makes sidebar data and a draggable row, whose drag goes through the same state
 * the test holds.
 */
#include "Quorvel/ViewSupport.hpp"

#include <cairo.h>

#include <cmath>
#include <vector>

#include "UI/Painter.hpp"

namespace viewsupport {

void writeSolidPng(const std::filesystem::path& path, ui::Color color, int width, int height) {
  // Four bytes a pixel, rows packed without padding. The cast comes first so that the whole
  // product is computed as size_t rather than int.
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Channels are expected within 0 to 1 and are rounded, not cut off: 0.5 gives 127.5 and is
    // stored as 128.
    rgba[i] = static_cast<unsigned char>(std::lround(color.red * 255));
    rgba[i + 1] = static_cast<unsigned char>(std::lround(color.green * 255));
    rgba[i + 2] = static_cast<unsigned char>(std::lround(color.blue * 255));
    rgba[i + 3] = static_cast<unsigned char>(std::lround(color.alpha * 255));
  }
  std::filesystem::create_directories(path.parent_path());
  (void)ui::Bitmap::fromRgba(width, height, rgba.data()).writePng(path.string());
}

// The bitmap must already hold the host's previous image. Only changed areas are painted here, so
// anything stale outside them is counted as differing.
int paintChangesAndCountDiffering(ui::Host& host, ui::Bitmap& pixels, ui::TextEngine& text) {
  cairo_t* cr = cairo_create(pixels.surface());
  host.paintChanges(cr);
  cairo_destroy(cr);
  // Cairo may hold drawing back until a flush, and the pixels are read directly below.
  cairo_surface_flush(pixels.surface());
  const base::Size size{static_cast<double>(pixels.width()), static_cast<double>(pixels.height())};
  // The tree is taken after paintChanges, so the full render shows the same state as the
  // incremental one.
  const ui::Bitmap whole = ui::render(*host.tree(), size, text);
  int differing = 0;
  for (int y = 0; y < whole.height(); ++y) {
    for (int x = 0; x < whole.width(); ++x) differing += whole.pixel(x, y) != pixels.pixel(x, y) ? 1 : 0;
  }
  return differing;
}

// Searches depth first, a node before its children and one child's whole subtree before the next
// child. The pointer returned points into the tree and is good only as long as that tree is.
const ui::Node* labelled(const ui::Node& root, std::string_view label) {
  if (root.accessibilityLabel() == label) return &root;
  for (const auto& child : root.children()) {
    if (const ui::Node* found = labelled(*child, label)) return found;
  }
  return nullptr;
}

std::string pngPath(const std::string& name) { return std::string(QUORVEL_BINARY_DIR) + "/" + name; }

ui::Color composite(ui::Color over, double opacity, ui::Color under) {
  // Both alphas multiply: a colour of alpha 0.5 at opacity 0.5 covers a quarter, so a channel of 1
  // over 0 gives 0.25.
  const double a = over.alpha * opacity;
  auto mix = [&](double top, double bottom) { return top * a + bottom * (1 - a); };
  return ui::Color::rgb(mix(over.red, under.red), mix(over.green, under.green), mix(over.blue, under.blue));
}

bool near(ui::Color a, ui::Color b, double tolerance) {
  // The limit itself still counts as near; the default of 0.02 is about 5 steps of 255.
  return std::fabs(a.red - b.red) <= tolerance && std::fabs(a.green - b.green) <= tolerance &&
         std::fabs(a.blue - b.blue) <= tolerance;
}

sidebar::Space space(std::string id, std::string title, std::string profile) {
  sidebar::Space s;
  s.id = std::move(id);
  s.title = std::move(title);
  s.profile = std::move(profile);
  return s;
}

std::unique_ptr<sidebar::SidebarState> stateWith(std::vector<sidebar::Space> spaces,
                                                 std::optional<std::vector<sidebar::Profile>> profiles) {
  sidebar::ArcLayout layout;
  layout.spaces = std::move(spaces);
  layout.profiles = std::move(profiles);
  return std::make_unique<sidebar::SidebarState>(std::make_shared<sidebar::SidebarData>(std::move(layout)));
}

ui::View draggableRow(sidebar::SidebarState* state, const std::string& id, ui::Color color) {
  return ui::View(color)
      .frame({.height = 40})
      .contentShape(ui::Shape::rectangle())
      .onDrag([state, id] {
        // The state is held as a bare pointer and must outlive the view. It learns of the drag
        // here, as the dragged id is handed out.
        state->beginDrag(id);
        return id;
      })
      .id(id);
}

}  // namespace viewsupport
