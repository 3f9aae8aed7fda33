/*
 * Draws the recent files as a column of cards and decides what a dragged card hands over. The body
 * cuts the list to the card limit, reads the clock once and gives each card the same time and the
 * same hover state, which holds the path of the lit card. Each card makes its file name drawable
 * through displayName, and asks dragPayload about the file when a drag wants its payload, not when
 * the card is built.
 */
#include "Quorvel/Sidebar/RecentStack.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "Base/Check.hpp"
#include "Quorvel/Files/RelativeDate.hpp"
#include "Quorvel/Files/Thumbnail.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"

namespace app {

namespace {

using ui::Font;
using ui::View;

// One file's card. It keeps no state of its own: the light depends on whether the shared hovered
// path equals this file's path.
struct Card {
  RecentFiles::File file;
  Theme theme;
  std::function<void(const std::string& path)> open;
  base::Date now;
  ui::State<std::optional<std::string>> hovered;

  View body(ui::Ctx&) const {
    // Only the shown text, the help and the accessibility label use the cleaned name; opening and
    // dragging keep the real path, which the cleaned name could not lead back to.
    const std::string name = RecentStack::displayName(file.name());
    const bool lit = hovered.get() == file.path;
    return ui::HStack(ui::VerticalAlignment::center, 12,
                      {
                          Thumbnail{file.path, 40},
                          ui::VStack(ui::HorizontalAlignment::leading, 1,
                                     {
                                         ui::Text(name)
                                             .font(Font::system(13, Font::Weight::semibold))
                                             .lineLimit(1)
                                             .truncationMode(ui::Truncation::middle),
                                         ui::Text(RelativeDate::named(file.added, now))
                                             .font(Font::system(11))
                                             .foreground(theme.muted)
                                             .lineLimit(1),
                                     }),
                          ui::Spacer(0),
                      })
        .padding(ui::Edges::horizontal, 4)
        .frame(RecentStack::cardWidth, RecentStack::cardHeight)
        .background(ui::RoundedRectangle(8).fill(lit ? theme.hover : ui::Color::clear()))
        .contentShape(ui::Shape::roundedRectangle(8))
        .onHover([hovered = hovered, path = file.path](bool inside) {
          // Leaving clears only this card's light, so that passing from one
          // card to the next lights the second whatever order the two
          // events come in.
          if (inside) {
            hovered.set(path);
          } else if (hovered.get() == path) {
            hovered.set(std::nullopt);
          }
        })
        .onTap([open = open, path = file.path] { open(path); })
        .onDrag([path = file.path] { return RecentStack::dragPayload(path); })
        .help(name)
        .accessibilityLabel(name);
  }
};

}  // namespace

// Works on UTF-8 bytes and replaces each control character with one mark: a tab between "a" and
// "b" gives "a", U+FFFD, "b". Other bytes are copied unchanged, including a lone 0xC2 at the end
// of the name.
std::string RecentStack::displayName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass
    // the test for being below 0x20.
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) {
      out += "\uFFFD";
    } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      out += "\uFFFD";  // the C1 controls, U+0080 to U+009F
      // Skips the second byte of the pair, so that 0xC2 0x85 becomes a single mark with no stray
      // byte after it.
      ++i;
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

// Each check that fails returns an empty payload. The file's type is settled before its
// permissions, because the permissions needed depend on it.
ui::DragPayload RecentStack::dragPayload(const std::string& path) {
  if (path.empty() || path.front() != '/') return {};
  struct stat info {};
  // stat follows symbolic links, so a link is judged by its target and a dangling one fails here.
  if (::stat(path.c_str(), &info) != 0) return {};
  int access = R_OK;
  if (S_ISDIR(info.st_mode)) {
    access |= X_OK;  // listing a folder's entries needs both
  } else if (!S_ISREG(info.st_mode)) {
    return {};
  }
  if (::access(path.c_str(), access) != 0) return {};
  return ui::DragPayload{.items = {}, .files = {path}};
}

View RecentStack::body(ui::Ctx& ctx) const {
  // The cards call this callback without testing it, so it has to be set before any is built.
  QV_CHECK(open);
  auto hovered = ctx.state<std::optional<std::string>>("hovered");
  const base::Date now = ctx.environment<ClockKey>()->now();
  // Taking the smaller count keeps the end of the range inside the list: 2 files give 2 cards, 9
  // give 4. The files are expected newest first, as nothing here sorts them.
  std::vector<RecentFiles::File> shown(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(std::min(files.size(), maxCards)));
  return ui::VStack(8, {
                           ui::ForEach(shown, [](const RecentFiles::File& f) { return f.path; },
                                       [this, now, hovered](const RecentFiles::File& f) {
                                         return Card{f, theme, open, now, hovered};
                                       }),
                       })
      .padding(ui::Edges::bottom, 8)
      .foreground(theme.text);
}

}  // namespace app
