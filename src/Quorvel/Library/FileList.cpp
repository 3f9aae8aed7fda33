/*
 * Draws the Library's downloads as a list by day or its media as a grid of pairs, each beside a
 * preview with buttons to show or open the file. Files come from the scanner's last result, pass
 * the search, and are then grouped or paired; a task starts a new scan, whose arrival draws the
 * section again. The selection is a path, so it survives new results and searches that move or
 * hide its row. Listing and image decoding are left to the scanner and the thumbnailers, while
 * text previews are read directly during drawing and so are kept small.
 */
#include "Quorvel/Library/LibraryLook.hpp"
#include "Quorvel/Library/FileList.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include "Base/Text.hpp"
#include "Platform/DesktopServices.hpp"
#include "Quorvel/Files/DesktopFiles.hpp"
#include "Quorvel/Files/RelativeDate.hpp"
#include "Quorvel/Files/Thumbnail.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Quorvel/Files/Thumbnailer.hpp"
#include "Quorvel/Library/LibraryEnvironment.hpp"
#include "Quorvel/Library/ListParts.hpp"
#include "Quorvel/Sidebar/RecentStack.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"

namespace app {

using File = RecentFiles::File;
using ui::Color;
using ui::Font;
using ui::State;
using ui::View;

namespace {

constexpr Color kSecondary = library::secondary;
// Preview images are asked for at this many pixels along the longer side.
constexpr int kPreviewPixels = 1600;

// An error, such as a file deleted since the scan, counts as no directory and throws nothing;
// drawing has to get by with stale paths.
bool isDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// Directories are looked for on the disk first, since a folder called photos.png would otherwise
// be typed by its name. Anything else is typed by name alone, without opening it.
std::string contentTypeOfPath(const std::string& path) {
  if (isDirectory(path)) return "inode/directory";
  return platform::contentTypeForName(std::filesystem::path(path).filename().string());
}

// For display only: plainText may alter characters, so the result must not be used to find the
// file again.
std::string nameOf(const std::string& path) { return plainText(std::filesystem::path(path).filename().string()); }

// A file opened or shown in the file manager by the desktop files of the
// window, which tell in the window of a file that could not be shown;
// nothing without them.
struct Files {
  DesktopFiles* desktop = nullptr;
  DesktopFiles::Tell tell;
  // Read from the environment while drawing and then copied into the closures of taps and menus,
  // which run when no drawing context is at hand.
  static Files in(ui::Ctx& ctx) { return {ctx.environment<DesktopFilesKey>(), ctx.environment<PresentAlertKey>()}; }
  void activate(const std::string& path) const {
    if (desktop) (void)desktop->activate(path, tell);
  }
  void reveal(const std::string& path) const {
    if (desktop) (void)desktop->reveal(path, tell);
  }
};

View button(std::string title, bool prominent, std::function<void()> action) {
  return ui::Button(ui::Text(std::move(title))
                        .font(Font::system(13, Font::Weight::medium))
                        .foreground(library::buttonText)
                        .lineLimit(1)
                        .padding(ui::EdgeInsets{.top = 4, .leading = 12, .bottom = 4, .trailing = 12})
                        .background(ui::RoundedRectangle(6).fill(prominent ? library::buttonFill : library::buttonPlain)),
                    std::move(action));
}

// What the pane shows of the file itself.
struct FilePreview {
  std::string path;

  // Tries an image, then text, then falls back to the icon. The type comes from the name, so a
  // file can still fail to be what it claims; both of the first two cases therefore have a way
  // back to the icon.
  View body(ui::Ctx& ctx) const {
    const std::string type = contentTypeOfPath(path);
    if (platform::isImageType(type)) {
      Thumbnailer* previewer = ctx.environment<PreviewerKey>();
      // A thumbnailer's cache goes by path alone and ignores a request for a path it holds,
      // whatever the size. The large previews are therefore looked up under a key of their own,
      // and not under the one the small thumbnails use.
      if (Thumbnailer::Image image = previewer ? previewer->cached(path) : nullptr) {
        return ui::Image(image).scaledToFit().frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity});
      }
      View waiting = iconView(type);
      if (!previewer) return waiting;
      // The icon stands in until the image arrives; having read the cache above makes this view
      // draw again then. If decoding gives nothing, the icon simply stays.
      return waiting.task(path, 0, [previewer, path = path] { previewer->request(path, kPreviewPixels); });
    }
    if (type.starts_with("text/")) {
      std::string text = FileList::firstLines(path);
      // No text means the file was empty, could not be opened or read, or was not a regular file,
      // and the icon is shown instead.
      if (!text.empty()) {
        return ui::Text(std::move(text))
            .font(Font{12, Font::Weight::regular, "monospace"})
            .foreground(library::preview)
            .padding(12)
            .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity, .alignment = ui::Alignment::topLeading()})
            .clipped()
            .accessibilityLabel("Text preview");
      }
    }
    return iconView(type);
  }

  View iconView(const std::string& type) const {
    std::vector<View> lines{
        ui::Symbol(std::string(Thumbnail::iconFor(type))).font(Font::system(64)).foreground(Color::gray(0.7)),
        ui::Text(nameOf(path)).font(Font::system(13, Font::Weight::semibold)).lineLimit(2),
    };
    std::error_code error;
    // The size of a directory says nothing about its contents, so folders get no size line.
    // Neither does a file whose size cannot be read, for instance one that has just been removed.
    if (!isDirectory(path)) {
      const std::uintmax_t size = std::filesystem::file_size(path, error);
      if (!error) lines.push_back(ui::Text(FileList::sizeText(size)).font(Font::system(12)).foreground(kSecondary));
    }
    return ui::VStack(8, std::move(lines)).frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity});
  }
};

// Takes the selected path as it stood when the list was drawn, whether or not the search still
// lets that file through: typing a query does not empty the pane.
struct Pane {
  std::optional<std::string> selected;

  View body(ui::Ctx& ctx) const {
    if (!selected) return PreviewPlaceholder{std::string(FileList::placeholderText)};
    const Files desktop = Files::in(ctx);
    const std::string path = *selected;
    return ui::VStack(10, {
                              View(FilePreview{path})
                                  .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
                                  .clipShape(ui::RoundedRectangle(10)),
                              ui::HStack(ui::VerticalAlignment::center, 8,
                                         {
                                             ui::Text(nameOf(path))
                                                 .font(Font::system(13, Font::Weight::semibold))
                                                 .lineLimit(1)
                                                 .truncationMode(ui::Truncation::middle),
                                             ui::Spacer(),
                                             button(std::string(FileList::revealTitle), false,
                                                    [desktop, path] { desktop.reveal(path); }),
                                             button("Open", true, [desktop, path] { desktop.activate(path); }),
                                         }),
                          })
        .padding(16);
  }
};

}  // namespace

// Keeps the scan's order, and looks only in the file's name, not in its folder: "rep" finds
// Report.pdf. The result is a copy, so it does not depend on the scanner's list afterwards.
std::vector<File> FileList::filtered(const std::vector<File>& files, std::string_view query) {
  if (query.empty()) return files;
  const std::string q = base::lowercased(query);
  std::vector<File> out;
  for (const File& file : files) {
    if (base::lowercased(file.name()).find(q) != std::string::npos) out.push_back(file);
  }
  return out;
}

std::string FileList::firstLines(const std::string& path) {
  // Only a regular file, opened without blocking: a pipe or a device in the
  // folder must not hold the main thread.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  struct stat info {};
  std::string bytes;
  // The check is made on the open descriptor and not on the path, so what is tested is what is
  // read, even if the path is replaced in between.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.resize(textPreviewBytes);
    // One read of at most textPreviewBytes bounds the work on the main thread, however large the
    // file. A failed read returns -1 and leaves the buffer empty, and a short one cuts it to what
    // came.
    const ssize_t got = ::read(fd, bytes.data(), bytes.size());
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  ::close(fd);
  // Whole lines only, tabs as spaces; everything else unprintable as U+FFFD.
  std::string lines;
  int count = 0;
  std::size_t start = 0;
  // For "a\r\nb" the first turn takes "a\r", drops the return and moves to 3; the second finds no
  // newline, takes "b" up to the end and moves to 5, past the size of 4, which ends the loop. A
  // newline at the very end therefore adds no empty line.
  while (start < bytes.size() && count < textPreviewLines) {
    std::size_t end = bytes.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (char& c : line) {
      if (c == '\t') c = ' ';
    }
    // Line breaks are put in here, between lines already cleaned one by one, so plainText never
    // gets to see them.
    if (count > 0) lines += '\n';
    lines += plainText(line);
    ++count;
    start = end + 1;
  }
  return lines;
}

// Goes in steps of 1000 and cuts off instead of rounding, so a size is not overstated: 1960 bytes
// read "1.9 KB", 12900 read "12 KB", and 999999 read "999 KB" and not "1000 KB".
std::string FileList::sizeText(std::uintmax_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  // Smaller sizes have returned by now, so the loop runs at least once and the index is 0 or more
  // when it is used. It stops at 3, the last unit: 5000000000000000 bytes read "5000 TB".
  int unit = -1;
  while (value >= 1000 && unit < 3) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  if (value < 10) {
    std::snprintf(text, sizeof text, "%.1f %s", std::floor(value * 10) / 10, units[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.0f %s", std::floor(value), units[unit]);
  }
  return text;
}

View FileList::body(ui::Ctx& ctx) const {
  const State<std::string> query = ctx.state<std::string>("query");
  const State<std::optional<std::string>> selected = ctx.state<std::optional<std::string>>("selected");
  const Files desktop = Files::in(ctx);
  const LibraryFolders folders = ctx.environment<LibraryFoldersKey>();
  const bool media = kind == Kind::media;
  // The section shows what its last scan found, and follows when a new one
  // arrives.
  RecentFilesScanner* scanner = ctx.environment<RecentFilesScannerKey>();
  // Each kind has a scan name of its own, so the two sections neither show each other's files nor
  // keep each other's scan from starting.
  const std::string scanName = media ? "library-media" : "library-downloads";
  // The line below binds a reference, so the empty list used when there is no scanner has to
  // outlive the expression; static gives it that.
  static const std::vector<File> none;
  const std::vector<File>& files = scanner ? scanner->latest(scanName) : none;
  const bool listed = scanner && scanner->listed(scanName);

  const std::vector<File> shown = filtered(files, query.get());
  const std::optional<std::string> current = selected.get();

  // What every cell and row does with its file.
  auto interactive = [selected, desktop](View view, const std::string& path) {
    return view.onTap([selected, path] { selected.set(path); })
        .onTap(2, [desktop, path] { desktop.activate(path); })
        .onDrag([path]() -> ui::DragPayload {
          ui::DragPayload payload = RecentStack::dragPayload(path);
          payload.items.push_back(path);
          return payload;
        });
  };

  View content;
  if (media) {
    // Rows of two cells in a lazy stack: only the rows in view are built,
    // so only their thumbnails are decoded.
    std::vector<std::vector<File>> pairs;
    // Five files give the pairs 0 and 1, 2 and 3, and 4 alone. A pair holds at least one file,
    // which the calls to front() below rely on.
    for (std::size_t i = 0; i < shown.size(); i += 2) {
      std::vector<File> pair{shown[i]};
      if (i + 1 < shown.size()) pair.push_back(shown[i + 1]);
      pairs.push_back(std::move(pair));
    }
    content = ui::ForEach(pairs, [](const std::vector<File>& pair) { return pair.front().path; },
                          [current, interactive, firstPath = shown.empty() ? std::string() : shown.front().path](
                              const std::vector<File>& pair) {
                            std::vector<View> cells;
                            for (const File& file : pair) {
                              const bool on = current == file.path;
                              cells.push_back(interactive(View(Thumbnail{file.path, thumbnailSide})
                                                              .padding(9)
                                                              .background(ui::RoundedRectangle(12).fill(
                                                                  Color::white().opacity(on ? 0.16 : 0.05)))
                                                              .contentShape(ui::RoundedRectangle(12))
                                                              .help(nameOf(file.path))
                                                              .accessibilityLabel("Cell " + nameOf(file.path)),
                                                          file.path));
                            }
                            // An odd count leaves one cell in the last row; an empty space of a
                            // cell's size keeps it in the left column and not in the middle.
                            if (cells.size() == 1) cells.push_back(ui::Spacer().frame(cellSide, cellSide));
                            // 4 points above the grid; rows 16 apart.
                            const double above = pair.front().path == firstPath ? 4 : 0;
                            // The column already sets its rows rowSpacing apart, so only the rest
                            // of gridSpacing is added below each pair.
                            return View(ui::HStack(gridSpacing, std::move(cells))
                                            .padding(ui::EdgeInsets{.top = above,
                                                                    .bottom = gridSpacing - ListColumn::rowSpacing})
                                            .frame({.maxWidth = ui::infinity}));
                          });
  } else {
    // Taken once for the whole drawing, so the day titles and the rows' dates are measured from
    // the same moment.
    const base::Date now = ctx.environment<ClockKey>()->now();
    std::vector<std::pair<File, std::optional<base::Date>>> dated;
    dated.reserve(shown.size());
    for (const File& file : shown) dated.emplace_back(file, file.added);
    const DayTitles titles(now, ctx.environment<DayCalendarKey>());
    using Groups = DayGroup<File>;
    const std::vector<Groups> groups = Groups::groups(dated, titles);
    const std::vector<std::string> keys = Groups::keys(groups);
    // Headers and files share one flat list. An item with a header is a day title, and its file is
    // left blank; an item without one is a file row.
    struct Item {
      std::string key;
      std::optional<std::string> header;
      File file;
    };
    std::vector<Item> items;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // The prefixes keep a day's key from ever equalling a file's in the same list. Two days with
      // two files and one file give five items: day, file, file, day, file.
      items.push_back(Item{"day:" + keys[g], groups[g].title, {}});
      for (const File& file : groups[g].items) items.push_back(Item{"file:" + file.path, std::nullopt, file});
    }
    content = ui::ForEach(items, [](const Item& item) { return item.key; },
                          [current, interactive, desktop, now](const Item& item) {
                            // Has to come before the path is read, which is meaningless in a
                            // header item.
                            if (item.header) return View(DayHeader{*item.header});
                            const std::string path = item.file.path;
                            // The date in a row goes by time elapsed, not by the calendar: 90000
                            // seconds are a little over one day of 86400 and read "yesterday".
                            return interactive(View(ListRow{
                                                        .selected = current == path,
                                                        .title = nameOf(path),
                                                        .detail = RelativeDate::named(item.file.added, now),
                                                        .icon = ui::Symbol(std::string(Thumbnail::iconFor(
                                                                               contentTypeOfPath(path))))
                                                                    .font(Font::system(15))
                                                                    .frame(18, 18),
                                                    })
                                                   .contextMenu([desktop, path] {
                                                     return ui::Menu{{ui::MenuItem::command(
                                                         std::string(revealTitle), [desktop, path] { desktop.reveal(path); })}};
                                                   })
                                                   .accessibilityLabel("Row " + nameOf(path)),
                                               path);
                          });
  }

  // The text for an empty list depends on the unfiltered files: with none at all the section is
  // empty, otherwise the search matched nothing.
  ui::View column = ListColumn{
      .placeholder = media ? "Search Media…" : "Search Downloads…",
      .query = query,
      // Before the first listing arrives: an empty list, no word yet.
      .empty = listed && shown.empty(),
      .emptyIcon = media ? "photo.on.rectangle" : "arrow.down.circle",
      .emptyText = std::string(files.empty() ? emptyText : noMatchText),
      .content = content,
  };
  // Listed when the section appears, away from the main thread (finding
  // the folders reads the user's settings); a folder that cannot be listed
  // gives nothing.
  column = column.task("load", 0, [scanner, scanName, folders, media] {
    if (!scanner) return;
    // The listing captures the folders and the kind by value and not the scanner, since it may
    // still be running on its thread after the scanner is gone.
    scanner->scan(scanName, [folders, media] {
      std::vector<std::filesystem::path> list{folders.downloads()};
      // Media are gathered from the screenshots folder as well as the downloads; the same flag is
      // passed on to the load.
      if (media) list.push_back(folders.screenshots());
      return RecentFiles::load(list, media, {});
    });
  });
  // The pane gets the path and not the state, so it is this body, drawn again after a tap, that
  // hands it the new selection.
  return ui::HStack(0, {column, previewPane(Pane{current})});
}

}  // namespace app
