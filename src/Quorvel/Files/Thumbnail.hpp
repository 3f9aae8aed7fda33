#pragma once

// A square preview of a file: its thumbnail once the thumbnailer of the
// environment has made one, scaled to fill the square; until then, and for
// files that have none, an icon for the kind of file. Corners rounded by 6.
// When it is first shown for a path it asks the thumbnailer for one (on the
// next turn of the host's loop), at twice its size in pixels so that it
// stays sharp on a dense screen.

#include <string>
#include <string_view>

#include "UI/Views.hpp"

namespace app {

struct Thumbnail {
  std::string path;
  double size = 40;

  // The symbol that stands for a file of the content type ("photo.fill",
  // "folder.fill", ...).
  static std::string_view iconFor(std::string_view contentType);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
