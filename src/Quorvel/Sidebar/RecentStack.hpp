#pragma once

// The sidebar's stack of recent files: a card for each of the first four
// files, newest at the top. A card shows the file's thumbnail, its name and
// when it arrived; it lights up under the pointer, opens the file with its
// default program on a click, and names the file in its help text. Dragged
// out of the sidebar, a card hands its file to the program it is dropped
// on.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorvel/Files/RecentFiles.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "UI/Views.hpp"

namespace app {

struct RecentStack {
  std::vector<RecentFiles::File> files;
  Theme theme;
  // Opens a card's file with its default program.
  std::function<void(const std::string& path)> open;

  static constexpr std::size_t maxCards = 4;
  static constexpr double cardWidth = 241;
  static constexpr double cardHeight = 48;

  // A file name as a card shows it: control characters, which a name may
  // hold but nothing can draw, become U+FFFD.
  static std::string displayName(std::string_view name);

  // What dragging the card of `path` carries: the file, when another
  // program could take it (an absolute path to a readable file, or to a
  // folder that can be listed, links followed); else nothing, and the drag
  // offers nothing. Devices, pipes and sockets are never offered: reading
  // them may block or never end.
  static ui::DragPayload dragPayload(const std::string& path);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
