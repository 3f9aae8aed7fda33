/*
 * Exercises the listing of recent files from filter to finished list, and the lookup of the
 * folders it reads. The filter, date and order tests pass hand-made entries straight to the
 * functions, while the scan tests build a real temporary tree, call load with the folders, an
 * images-only flag and the folders to treat as screenshot folders, and compare names. Name
 * comparisons go through a set, so order and duplicates are checked separately. The folder tests
 * feed in user-directory text, or change HOME and the config folder in the process environment,
 * which tests running in the same process share.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Quorvel/Files/RecentFiles.hpp"
#include "Support/TempFolder.hpp"

namespace fs = std::filesystem;
namespace RecentFiles = app::RecentFiles;
using RecentFiles::Entry;
using RecentFiles::File;

namespace {

// The stream is a temporary, so the file is flushed and closed before the statement ends and a
// scan that follows sees its content. The parent folder must exist, since opening the stream
// creates only the file.
void touch(const fs::path& path, const std::string& text = "x") { std::ofstream(path) << text; }

// The set drops order and repeats, so a file listed twice looks the same here as one listed once.
// Tests that care about repeats compare the size of the vector too.
std::set<std::string> namesOf(const std::vector<File>& files) {
  std::set<std::string> names;
  for (const File& f : files) names.insert(std::string(f.name()));
  return names;
}

// Looks only at neighbours: the list fails when a later file should stand before an earlier one.
// Files with equal dates pass when their paths ascend.
bool newestFirstThenByPath(const std::vector<File>& files) {
  return std::ranges::is_sorted(files, [](const File& a, const File& b) {
    if (a.added != b.added) return a.added > b.added;
    return a.path < b.path;
  });
}

// A Downloads folder and a screenshot folder with a little of everything.
struct Folders {
  // Must stay the first member, because the two paths below are initialised from it.
  testsupport::TempFolder root;
  fs::path downloads = root / "Downloads";
  fs::path screenshots = root / "Screenshots";

  Folders() {
    fs::create_directories(downloads / "Project");
    fs::create_directories(screenshots);
    touch(downloads / "report.pdf");
    touch(downloads / "photo.png");
    // The space after \x01 also ends the hex escape. The tests expect markup, the control byte and
    // the entity to come back unchanged in the name.
    touch(downloads / "<b>bold\x01 &amp;.txt");
    touch(downloads / ".partial");
    touch(downloads / "listed-hidden.zip");
    // The file holds a name, one to a line. That name has no leading dot, so only this list can
    // keep listed-hidden.zip out of the results.
    touch(downloads / ".hidden", "listed-hidden.zip\n");
    // The target is never created, so the link has a name in the folder but nothing behind it.
    fs::create_symlink(root / "nowhere", downloads / "broken-link");
    touch(screenshots / "Screenshot.png");
    touch(screenshots / "Recording.mp4");
    touch(screenshots / "notes.txt");
    fs::create_directories(screenshots / "Old");
  }
};

}  // namespace

TEST(RecentFilesFilter, KeepsEntriesByContentType) {
  struct Case {
    std::optional<std::string> type;
    bool imagesOnly;
    bool screenshotFolder;
    bool kept;
  };
  // Each flag narrows the result on its own, and both can apply at once. A video passes as a
  // screenshot-folder entry, yet fails when images only are wanted as well. An entry without a
  // type is kept just when neither flag is set.
  const Case cases[] = {
      {"image/png", false, false, true},     {"image/png", true, false, true},
      {"image/png", false, true, true},      {"video/mp4", false, true, true},
      {"video/mp4", true, true, false},      {"text/plain", false, false, true},
      {"text/plain", false, true, false},    {"text/plain", true, false, false},
      {"inode/directory", false, false, true}, {"inode/directory", true, false, false},
      {"inode/directory", false, true, false}, {std::nullopt, false, false, true},
      {std::nullopt, true, false, false},    {std::nullopt, false, true, false},
  };
  for (const Case& c : cases) {
    // The two empty values are the added and the modified date, which play no part in this
    // decision.
    const Entry entry{"/d/x", std::nullopt, std::nullopt, c.type};
    EXPECT_EQ(RecentFiles::keeps(entry, c.imagesOnly, c.screenshotFolder), c.kept)
        << c.type.value_or("(none)") << " imagesOnly " << c.imagesOnly << " screenshots " << c.screenshotFolder;
  }
}

// The files get the dates distant past, 200, 100 and 200, in the order given. Sorting puts the two
// at 200 first, with /d/a before /d/b by path, then the one at 100, and the undated one last.
TEST(RecentFilesOrder, DatesFallBackAndTiesAreOrderedByPath) {
  const base::Date early{100}, late{200};
  std::vector<File> files = {
      RecentFiles::fileOf({"/d/neither", std::nullopt, std::nullopt, std::nullopt}),
      RecentFiles::fileOf({"/d/b-modified-late", std::nullopt, late, std::nullopt}),
      RecentFiles::fileOf({"/d/added-early", early, late, std::nullopt}),
      RecentFiles::fileOf({"/d/a-added-late", late, early, std::nullopt}),
  };
  // The positions refer to the order of construction, so these checks have to come before the
  // sort.
  EXPECT_EQ(files[0].added, RecentFiles::distantPast);
  EXPECT_EQ(files[2].added, early);  // the added date wins over a later modification
  RecentFiles::sortNewestFirst(files);
  std::vector<std::string> order;
  for (const File& f : files) order.push_back(f.path);
  EXPECT_EQ(order, (std::vector<std::string>{"/d/a-added-late", "/d/b-modified-late", "/d/added-early", "/d/neither"}));
}

TEST(RecentFilesScan, TheSidebarListsDownloadsAndOnlyTheImagesAndMoviesOfTheScreenshotFolder) {
  Folders f;
  // Both folders are scanned, but just the second is also named as a screenshot folder. That is
  // why notes.txt and Old are dropped from it while report.pdf and Project stay in Downloads.
  const auto files = RecentFiles::load({f.downloads, f.screenshots}, false, {f.screenshots});
  EXPECT_EQ(namesOf(files), (std::set<std::string>{"report.pdf", "photo.png", "<b>bold\x01 &amp;.txt", "Project",
                                                   "Screenshot.png", "Recording.mp4"}));
  EXPECT_TRUE(newestFirstThenByPath(files));
  for (const File& file : files) {
    // Fails if a file on disk ended up with the date given to entries that have none.
    EXPECT_GT(file.added, RecentFiles::distantPast) << file.path;
    // The parent of each result is one of the two scanned folders, so the scan does not descend
    // into subfolders.
    const fs::path folder = fs::path(file.path).parent_path();
    EXPECT_TRUE(folder == f.downloads || folder == f.screenshots) << file.path;
  }
}

TEST(RecentFilesScan, TheMediaListKeepsImagesAndTheDownloadsListKeepsFolders) {
  Folders f;
  // No screenshot folder is named here, so it is the images-only flag that removes Recording.mp4,
  // along with the folders and documents.
  EXPECT_EQ(namesOf(RecentFiles::load({f.downloads, f.screenshots}, true, {})),
            (std::set<std::string>{"photo.png", "Screenshot.png"}));
  const auto downloads = namesOf(RecentFiles::load({f.downloads}, false, {}));
  EXPECT_TRUE(downloads.contains("Project"));
  EXPECT_FALSE(downloads.contains(".partial"));
  EXPECT_FALSE(downloads.contains(".hidden"));
  EXPECT_FALSE(downloads.contains("listed-hidden.zip"));
  EXPECT_FALSE(downloads.contains("broken-link"));
}

// The same folder is passed once plainly and once under another spelling, and only the other
// spelling is marked as the screenshot folder. The mark must reach the folder whichever spelling
// was scanned first, which leaves photo.png alone.
TEST(RecentFilesScan, OneFolderNamedTwoWaysIsListedOnceAsAScreenshotFolder) {
  Folders f;
  fs::create_directory_symlink(f.downloads, f.root / "Link");
  // The spellings differ by a trailing slash, a symbolic link and a detour through "..". The
  // detour resolves only because Screenshots exists, and the link sits in the root, outside the
  // scanned folder, so it is no entry itself.
  const std::vector<fs::path> spellings = {f.downloads.string() + "/", f.root / "Link",
                                           f.root / "Screenshots" / ".." / "Downloads"};
  for (const fs::path& other : spellings) {
    const auto files = RecentFiles::load({f.downloads, other}, false, {other});
    // The count is what catches a folder read twice, since the set of names below would merge the
    // repeats.
    EXPECT_EQ(files.size(), 1u) << other;
    EXPECT_EQ(namesOf(files), (std::set<std::string>{"photo.png"})) << other;
  }
}

TEST(RecentFilesScan, MissingAndUnlistableFoldersGiveNothing) {
  Folders f;
  EXPECT_TRUE(RecentFiles::load({f.root / "missing"}, false, {}).empty());
  // A regular file given as a folder counts as unlistable and gives an empty list.
  EXPECT_TRUE(RecentFiles::load({f.downloads / "report.pdf"}, false, {}).empty());
  // A folder that cannot be read does not stop the ones after it.
  EXPECT_EQ(namesOf(RecentFiles::load({f.root / "missing", f.screenshots}, true, {})),
            (std::set<std::string>{"Screenshot.png"}));
  if (::geteuid() != 0) {  // the superuser lists any folder
    ::chmod(f.downloads.c_str(), 0);
    // EXPECT rather than ASSERT: a failed ASSERT would leave the test at once and skip the line
    // that gives the folder its permissions back.
    EXPECT_TRUE(RecentFiles::load({f.downloads}, false, {}).empty());
    ::chmod(f.downloads.c_str(), 0700);
  }
}

TEST(RecentFilesFolders, UserDirectoriesAreReadFromTheirQuotedForm) {
  const fs::path home = "/home/ada";
  const std::string text =
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "XDG_DOWNLOAD_DIR=\"/data/Down \\\"loads\\\"\"\n"
      "XDG_PICTURES_DIR=\"$HOME\"\n"
      "XDG_MUSIC_DIR=$HOME/Music\n"
      "  XDG_VIDEOS_DIR=\"$HOME//Videos/\"\n"
      "XDG_TEMPLATES_DIR=\"relative/path\"\n";
  struct Case {
    const char* name;
    std::optional<fs::path> expected;
  };
  // The value must be quoted, and either absolute or begin with $HOME, so the relative path gives
  // nothing, as does a name absent from the text. Escaped quotes lose their backslash, and leading
  // blanks before the name are allowed. Paths compare by element, so the doubled slash in VIDEOS
  // does not matter, but its trailing slash does.
  const Case cases[] = {
      {"DESKTOP", home / "Schreibtisch"},
      {"DOWNLOAD", fs::path("/data/Down \"loads\"")},
      {"PICTURES", std::nullopt},  // the home folder itself: unused
      {"MUSIC", std::nullopt},     // not quoted
      {"VIDEOS", home / "Videos/"},
      {"TEMPLATES", std::nullopt},
      {"PUBLICSHARE", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecentFiles::userDirectory(text, c.name, home), c.expected) << c.name;
  }
}

// Walks down the fallbacks in one temporary home: each step creates or removes a folder and asks
// again.
TEST(RecentFilesFolders, ScreenshotsAreLookedForInPicturesThenOnTheDesktop) {
  testsupport::TempFolder home;
  const char* oldHome = std::getenv("HOME");
  // A copy is needed, because setenv may invalidate the pointer that getenv returned.
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  // With no config file and no folders, the answer is the Desktop path, although nothing exists
  // there.
  EXPECT_EQ(RecentFiles::screenshots(), home / "Desktop");
  fs::create_directories(home / "Bilder" / "Screenshots");
  fs::create_directories(home / "config");
  touch(home / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DESKTOP_DIR=\"$HOME/Pult\"\n");
  EXPECT_EQ(RecentFiles::screenshots(), home / "Bilder" / "Screenshots");  // read anew at every call
  // Removes only an empty folder, so the inner folder has to go before its parent below.
  fs::remove(home / "Bilder" / "Screenshots");
  EXPECT_EQ(RecentFiles::screenshots(), home / "Bilder");
  fs::remove(home / "Bilder");
  // The desktop name comes from the config file and is returned without the folder having been
  // made.
  EXPECT_EQ(RecentFiles::screenshots(), home / "Pult");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(RecentFilesFolders, TheScreenshotFolderIsPicturesScreenshotsThenPicturesThenTheDesktop) {
  struct Case {
    const char* what;
    std::vector<std::string> folders;  // made under the root
    std::vector<std::string> files;
    std::string expected;
  };
  // The last two rows show that a candidate must be a folder: a plain file of the same name is
  // passed over for the next choice.
  const std::vector<Case> cases{
      {"both made", {"Pictures/Screenshots"}, {}, "Pictures/Screenshots"},
      {"only Pictures", {"Pictures"}, {}, "Pictures"},
      {"nothing", {}, {}, "Desktop"},
      {"a file named Screenshots", {"Pictures"}, {"Pictures/Screenshots"}, "Pictures"},
      {"a file named Pictures", {}, {"Pictures"}, "Desktop"},
  };
  for (const Case& c : cases) {
    testsupport::TempFolder root;
    for (const std::string& folder : c.folders) fs::create_directories(root / folder);
    // Runs after the folders are made, since Pictures/Screenshots needs its parent to exist.
    for (const std::string& file : c.files) touch(root / file);
    EXPECT_EQ(RecentFiles::screenshotsIn(root / "Pictures", root / "Desktop"), root / c.expected) << c.what;
  }
}

// A folder large enough to be read by several threads: every entry comes back
// once, with its own date and type, wherever the stretches of the list meet.
TEST(RecentFilesScan, ALargeFolderGivesEveryEntryOnceWithItsOwnDateAndType) {
  testsupport::TempFolder root;
  const fs::path folder = root / "Screenshots";
  fs::create_directories(folder);
  // The remainder by five deals out 1000 entries of each kind, so 2000 names are expected: the
  // images and the movies.
  constexpr int kEntries = 5000;
  std::set<std::string> expected;
  for (int i = 0; i < kEntries; ++i) {
    const std::string stem = "entry " + std::to_string(i);
    switch (i % 5) {
      case 0: touch(folder / (stem + ".png")); expected.insert(stem + ".png"); break;
      case 1: touch(folder / (stem + ".mp4")); expected.insert(stem + ".mp4"); break;
      case 2: touch(folder / (stem + ".txt")); break;  // not an image or movie
      // The name alone would pass as an image, so it has to be the missing target that keeps it
      // out.
      case 3: fs::create_symlink(root / "nowhere", folder / (stem + ".png")); break;  // nothing to read
      default: touch(folder / ("." + stem + ".png")); break;  // hidden
    }
  }
  const auto files = RecentFiles::load({folder}, false, {folder});
  // Compares counts first, because a repeated entry would vanish in the set of names.
  ASSERT_EQ(files.size(), expected.size());
  EXPECT_EQ(namesOf(files), expected);
  EXPECT_TRUE(newestFirstThenByPath(files));
  for (const File& file : files) {
    struct statx values {};
    ASSERT_EQ(::statx(AT_FDCWD, file.path.c_str(), 0, STATX_MTIME | STATX_BTIME, &values), 0) << file.path;
    // The mask tells which times the file system really supplied. Without a creation time, the
    // modification time is the date to expect.
    const statx_timestamp& time = (values.stx_mask & STATX_BTIME) ? values.stx_btime : values.stx_mtime;
    // The match is exact, so the seconds and nanoseconds must be combined with the same
    // floating-point arithmetic as in the scan.
    EXPECT_EQ(file.added, base::Date::fromUnix(static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9)) << file.path;
  }
}
