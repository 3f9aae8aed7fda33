/*
 * Draws the square from what the thumbnailer already holds, or else from an icon chosen by content
 * type. Drawing decodes nothing: a missing picture is asked for in a task, and reading the cache
 * while drawing is what brings the view back when it arrives.
 */
#include "Quorvel/Files/Thumbnail.hpp"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "Platform/DesktopServices.hpp"
#include "Quorvel/Files/Thumbnailer.hpp"

namespace app {

namespace {

constexpr double kPixelsPerPoint = 2;

// A path that cannot be examined counts as no directory, without throwing, and is then typed by
// the part after its last slash.
std::string contentTypeOfPath(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return "inode/directory";
  const std::size_t slash = path.rfind('/');
  return platform::contentTypeForName(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string_view Thumbnail::iconFor(std::string_view type) {
  if (type == "inode/directory") return "folder.fill";
  if (type.starts_with("image/")) return "photo.fill";
  if (type.starts_with("video/")) return "video.fill";
  if (type.starts_with("audio/")) return "music.note";
  if (type.starts_with("text/") || type == "application/pdf") return "doc.text.fill";
  // Matched anywhere in the type, so application/x-7z-compressed is found too; the prefix tests
  // above have to come first.
  for (std::string_view archive : {"zip", "tar", "gzip", "bzip", "xz", "7z", "rar", "compressed", "archive"}) {
    if (type.find(archive) != std::string_view::npos) return "archivebox";
  }
  return "doc.fill";
}

ui::View Thumbnail::body(ui::Ctx& ctx) const {
  Thumbnailer* thumbnailer = ctx.environment<ThumbnailerKey>();
  Thumbnailer::Image image = thumbnailer ? thumbnailer->cached(path) : nullptr;
  ui::View content;
  if (image) {
    content = ui::Image(image).scaledToFill().frame(size, size).clipped();
  } else {
    content = ui::ZStack({
        ui::View(ui::Color::gray(0.55, 0.18)),
        ui::Symbol(std::string(iconFor(contentTypeOfPath(path))))
            .font(ui::Font::system(size * 0.45))
            .foreground(ui::Color::gray(0.45)),
    });
  }
  ui::View shown = content.frame(size, size).clipShape(ui::RoundedRectangle(6)).accessibilityLabel("Thumbnail");
  if (!thumbnailer || image) return shown;
  // Asked for when the view first shows a path, and again for another path.
  const int pixels = static_cast<int>(std::ceil(size * kPixelsPerPoint));
  // The path is copied, as the task may run after this view value is gone.
  return shown.task(path, 0, [thumbnailer, path = path, pixels] { thumbnailer->request(path, pixels); });
}

}  // namespace app
