// The Library's Downloads and Media sections over a fixture folder: what is
// listed and how, the search, the preview, opening and revealing, and files
// that must not hurt: truncated or huge images, names that are no plain
// text, a folder that is not there.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Files/DesktopFiles.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Quorvel/Files/Thumbnailer.hpp"
#include "Quorvel/Library/FileList.hpp"
#include "Quorvel/Library/LibraryEnvironment.hpp"
#include "Quorvel/Library/LibraryWindow.hpp"
#include "Quorvel/Library/ListParts.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "Support/BridgePeer.hpp"
#include "Support/TempFolder.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

namespace {

namespace fs = std::filesystem;
using app::FileList;
using testsupport::TempFolder;

// Binary mode keeps the bytes and the length exactly as given, which the size and damaged-image
// tests depend on.
void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Computes the checksum that PNG chunks carry, bit by bit: it starts from all ones, works from the
// lowest bit up and inverts the result.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // Subtracting the low bit from zero gives either 0 or all ones, so the constant is mixed in
    // only when the bit shifted out was set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

// PNG stores numbers with the highest byte first, so 40 becomes the bytes 00 00 00 28.
std::string bigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// A well-formed PNG header declaring `width` × `height` pixels, with no image
// data after it.
std::string declaredPng(std::uint32_t width, std::uint32_t height) {
  // The explicit length is needed because the literal contains zero bytes, at which a plain
  // conversion would stop.
  const std::string ihdr = "IHDR" + bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
  // The length field counts only the data: 4 bytes of width, 4 of height and 5 more make 13. The
  // checksum covers the chunk's name and data but not that length.
  return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + ihdr + bigEndian(crc32(ihdr));
}

// Holds a fixture tree and everything the file list takes from its environment: folders, scanner,
// two thumbnailers, desktop calls and alerts. What the list asks of the desktop is recorded
// instead of carried out. A test may change the folders or the scanner, then calls show, sends
// input and turns the loop.
class FileListTest : public ::testing::Test {
 protected:
  FileListTest() {
    fs::create_directories(downloads);
    fs::create_directories(screenshots);
    viewsupport::writeSolidPng(downloads / "photo.png", ui::Color::rgb255(200, 60, 60), 64, 48);
    viewsupport::writeSolidPng(screenshots / "Screenshot 1.png", ui::Color::rgb255(60, 120, 200), 80, 50);
    // The content is no real video. Only the name makes it one, and the length of 2048 bytes is
    // what its preview reports.
    write(downloads / "movie.mp4", std::string(2048, '\0'));
    write(downloads / "notes.txt", "First line\nSecond\tline\n<b>third</b>\n");
    fs::create_directories(downloads / "Project");
    // This script, made executable below, and the launcher after it are the two files that would
    // run if opened. A double click must only reveal them.
    write(downloads / "run.sh", "#!/bin/sh\necho hi\n");
    ::chmod((downloads / "run.sh").c_str(), 0755);
    write(downloads / "app.desktop", "[Desktop Entry]\nExec=true\n");
  }

  // Builds a fresh host for one section. The folder callbacks read the members when they are
  // called, so a test can point them elsewhere before showing the list.
  ui::TestHost& show(FileList::Kind kind, ui::TextEngine* text = nullptr) {
    ui::View view = ui::View(FileList{kind})
                        .environment<app::LibraryFoldersKey>(app::LibraryFolders{
                            .downloads =
                                [this] {
                                  // Noted at the moment of the lookup, so a test can tell which
                                  // thread the scanner used.
                                  downloadsAskedOn = std::this_thread::get_id();
                                  return downloads;
                                },
                            .screenshots = [this] { return screenshots; },
                        })
                        .environment<app::DesktopFilesKey>(&desktop)
                        .environment<app::PresentAlertKey>([this](const ui::Alert& alert) { told.push_back(alert.title); })
                        .environment<app::ThumbnailerKey>(&thumbnails)
                        .environment<app::RecentFilesScannerKey>(scanning)
                        .environment<app::PreviewerKey>(&previews)
                        .foreground(ui::Color::white())
                        .colorScheme(ui::ColorScheme::dark);
    // Replaces the previous host, so references returned by earlier calls are no longer valid.
    host = std::make_unique<ui::TestHost>(view, base::Size{900, 600}, ui::TestHost::Options{.text = text, .loop = &loop});
    // Built once, so that the listing starts; listed on the next turn.
    (void)host->root();
    loop.runPending();
    (void)host->root();
    loop.runPending();
    return *host;
  }
  // Lets what the last input started happen: builds, tasks, decodings.
  void settle() {
    // One turn is not enough: a build can start a task, its result can cause another build, and
    // that build can ask for a decoding.
    for (int turn = 0; turn < 3; ++turn) {
      (void)host->root();
      loop.runPending();
    }
  }
  base::Point searchField() {
    // Looks at the current host, so show must have been called first.
    const auto fields = host->findAll([](const ui::Node& node) { return node.kind() == "textfield"; });
    EXPECT_FALSE(fields.empty());
    return fields.empty() ? base::Point{} : fields.front()->frame().center();
  }

  // First, because the folder paths are derived from it.
  TempFolder root;
  fs::path downloads = root.path() / "Downloads";
  fs::path screenshots = root.path() / "Pictures" / "Screenshots";
  // Declared before the thumbnailers and the scanner, which hold on to it and are destroyed before
  // it.
  base::ManualRunLoop loop;
  // Small images in the list and large ones in the preview have separate caches, so a test can
  // tell which of the two asked for a file.
  app::Thumbnailer thumbnails{loop, app::Thumbnailer::Decoding::immediate, app::LibraryWindow::guardedDecode};
  app::Thumbnailer previews{loop, app::Thumbnailer::Decoding::immediate, app::LibraryWindow::guardedDecode};
  // Scans without a thread of its own, so a few turns of the loop are enough and most tests need
  // no waiting.
  app::RecentFilesScanner scanner{loop, base::OffLoopJobs::Running::atOnce};
  // The scanner the list is shown with; the one listing at once unless a
  // test sets another.
  app::RecentFilesScanner* scanning = &scanner;
  // The thread the Downloads folder was last looked up on.
  std::atomic<std::thread::id> downloadsAskedOn;
  // Must precede desktop, whose initialiser takes the recording calls from it.
  viewsupport::RecordedFiles asked;
  app::DesktopFiles desktop{asked.calls()};
  // The titles of the alerts the list told its window to show.
  std::vector<std::string> told;
  // Declared last so that it is destroyed first, before the members its view was given.
  std::unique_ptr<ui::TestHost> host;
};

TEST_F(FileListTest, TheFoldersAreListedAwayFromTheMainThreadAndTheListFollowsWhenTheyArrive) {
  // Constructed without the at-once mode, so this scanner lists on another thread and the test has
  // to wait for it.
  app::RecentFilesScanner threaded{loop};
  scanning = &threaded;
  ui::TestHost& view = show(FileList::Kind::downloads);
  // The loop is turned between checks, because the finished list is handed over on it.
  ASSERT_TRUE(testsupport::waitUntil([&] { return view.findLabel("Row notes.txt") != nullptr; },
                                     [&] { loop.runPending(); }));
  // The Downloads folder itself must be looked up off this thread, not just read there.
  EXPECT_NE(downloadsAskedOn.load(), std::this_thread::get_id());

  // Shown again, the list has the last files at once while they are listed anew.
  std::ofstream(downloads / "new.pdf") << "x";
  ui::TestHost& again = show(FileList::Kind::downloads);
  // Checked without waiting, so these rows come from the earlier listing. The new file may arrive
  // later, and the next check waits for it.
  EXPECT_NE(again.findLabel("Row notes.txt"), nullptr);
  ASSERT_TRUE(testsupport::waitUntil([&] { return again.findLabel("Row new.pdf") != nullptr; },
                                     [&] { loop.runPending(); }));
}

TEST_F(FileListTest, DownloadsListsEveryEntryOfTheFolderUnderItsDayWithAnIcon) {
  ui::TestHost& view = show(FileList::Kind::downloads);
  for (const char* name : {"photo.png", "movie.mp4", "notes.txt", "Project", "run.sh", "app.desktop"}) {
    EXPECT_NE(view.findLabel(std::string("Row ") + name), nullptr) << name;
  }
  // Lives in the screenshot folder, which the Downloads section does not include.
  EXPECT_EQ(view.findLabel("Row Screenshot 1.png"), nullptr);
  EXPECT_TRUE(view.findText("Today"));
  EXPECT_TRUE(view.findSymbol("folder.fill"));
  EXPECT_TRUE(view.findSymbol("video.fill"));
  EXPECT_TRUE(view.findSymbol("doc.text.fill"));
}

TEST_F(FileListTest, MediaShowsTheImagesOfBothFoldersOnceEach) {
  ui::TestHost& view = show(FileList::Kind::media);
  EXPECT_NE(view.findLabel("Cell photo.png"), nullptr);
  EXPECT_NE(view.findLabel("Cell Screenshot 1.png"), nullptr);
  EXPECT_EQ(view.findLabel("Cell movie.mp4"), nullptr);
  EXPECT_EQ(view.findLabel("Cell Project"), nullptr);
  EXPECT_EQ(view.findLabel("Cell notes.txt"), nullptr);
  // Two columns: the second cell beside the first.
  EXPECT_EQ(view.frameOfLabel("Cell photo.png").minY(), view.frameOfLabel("Cell Screenshot 1.png").minY());
  EXPECT_EQ(view.frameOfLabel("Cell photo.png").width(), FileList::cellSide);

  // Takes effect at the next show, when the callback reads the member again.
  screenshots = downloads;  // the screenshot folder is the Downloads folder
  ui::TestHost& same = show(FileList::Kind::media);
  // Counts the matching nodes, because finding a single one would not reveal a repeated cell.
  EXPECT_EQ(same.findAll([](const ui::Node& n) { return n.accessibilityLabel() == "Cell photo.png"; }).size(), 1U);
}

TEST_F(FileListTest, TheSearchMatchesFileNamesWhateverTheirCase) {
  ui::TestHost& view = show(FileList::Kind::downloads);
  view.click(searchField());
  view.type("PHOTO");
  loop.runPending();
  EXPECT_NE(view.findLabel("Row photo.png"), nullptr);
  EXPECT_EQ(view.findLabel("Row notes.txt"), nullptr);
  view.type("zzz");
  loop.runPending();
  EXPECT_TRUE(view.findText(std::string(FileList::noMatchText)));
}

TEST_F(FileListTest, AMissingOrEmptyDownloadsFolderShowsTheEmptyText) {
  for (const fs::path& folder : {root.path() / "absent", root.path() / "empty"}) {
    // Only the second folder is created, so the loop covers both a missing folder and one with
    // nothing in it.
    if (folder.filename() == "empty") fs::create_directories(folder);
    downloads = folder;
    ui::TestHost& view = show(FileList::Kind::downloads);
    EXPECT_TRUE(view.findLabel(std::string(FileList::emptyText))) << folder;
    EXPECT_TRUE(view.findText("Nothing here yet!")) << folder;
    EXPECT_TRUE(view.findSymbol("arrow.down.circle")) << folder;
  }
}

TEST_F(FileListTest, ADoubleClickOpensFilesAndFoldersButOnlyRevealsWhatWouldRun) {
  ui::TestHost& view = show(FileList::Kind::downloads);
  for (const char* name : {"notes.txt", "Project", "run.sh", "app.desktop"}) {
    view.doubleClick(view.frameOfLabel(std::string("Row ") + name).center());
    loop.runPending();
  }
  // The lists hold requests in the order they were made, and each file must appear in just one of
  // them.
  EXPECT_EQ(asked.opened, (std::vector<std::string>{downloads / "notes.txt", downloads / "Project"}));
  EXPECT_EQ(asked.revealed, (std::vector<std::string>{downloads / "run.sh", downloads / "app.desktop"}));
  // The cell stays selected: its preview shows.
  EXPECT_TRUE(view.findText("Open"));
}

// Without a file manager, a file that is only shown (a launcher) is not
// opened instead: the window says it could not be shown.
TEST_F(FileListTest, AFileThatCannotBeShownIsToldOfInTheWindowAndNotOpened) {
  // Opening still goes to the recorder, so a fallback from revealing to opening would show up in
  // asked.opened.
  desktop.setCalls({.open = asked.calls().open,
                    .reveal = [](const fs::path&) { return base::Status::failure("no file manager is installed"); }});
  ui::TestHost& view = show(FileList::Kind::downloads);
  view.doubleClick(view.frameOfLabel("Row app.desktop").center());
  loop.runPending();
  EXPECT_TRUE(asked.opened.empty());
  EXPECT_EQ(told, std::vector<std::string>{"Can't show \u201capp.desktop\u201d"});
}

TEST_F(FileListTest, ThePreviewShowsImagesTextAndOtherwiseIconNameAndSize) {
  ui::TestHost& view = show(FileList::Kind::downloads);
  EXPECT_TRUE(view.findText(std::string(FileList::placeholderText)));

  view.click(view.frameOfLabel("Row notes.txt").center());
  loop.runPending();
  const ui::Node* text = view.findLabel("Text preview");
  ASSERT_NE(text, nullptr);
  // The tab is shown as a space, the final line break is gone and the tags are shown as written.
  EXPECT_TRUE(view.findText("First line\nSecond line\n<b>third</b>"));

  view.click(view.frameOfLabel("Row movie.mp4").center());
  loop.runPending();
  // Sizes count in thousands: 2048 / 1000 is 2.05, shown with one decimal.
  EXPECT_TRUE(view.findText("2.0 KB"));

  view.click(view.frameOfLabel("Row photo.png").center());
  // An image needs more turns than text, since the preview has to be built before it can ask for
  // the decoding.
  settle();
  // Looks in the preview cache, as the row's own thumbnail would land in the other one.
  EXPECT_NE(previews.cached((downloads / "photo.png").string()), nullptr);

  view.click(view.frameOfText(std::string(FileList::revealTitle)).center());
  EXPECT_EQ(asked.revealed, (std::vector<std::string>{downloads / "photo.png"}));

  // A query that hides the selected file keeps its preview.
  view.click(searchField());
  // The query no longer matches photo.png, so its row goes while the selection stays.
  view.type("notes");
  loop.runPending();
  EXPECT_TRUE(view.findText(std::string(FileList::revealTitle)));
}

TEST_F(FileListTest, NamesThatAreNoPlainTextDrawAsPlainText) {
  write(downloads / "tab\there.txt", "x");
  // A lone 0xFF byte is not valid UTF-8. It is shown as the replacement character, and so is the
  // tab in the name above.
  write(downloads / "bad\xff.txt", "x");
  // Already valid text, so it must appear unchanged rather than be read as markup.
  write(downloads / "<i>markup&amp;.txt", "x");
  ui::TestHost& view = show(FileList::Kind::downloads);
  EXPECT_TRUE(view.findText("tab\uFFFDhere.txt"));
  EXPECT_TRUE(view.findText("bad\uFFFD.txt"));
  EXPECT_TRUE(view.findText("<i>markup&amp;.txt"));
}

TEST(FileListImages, DamagedHugeOrFalseImagesGiveNoThumbnailAndAreNotDecoded) {
  TempFolder root;
  viewsupport::writeSolidPng(root.path() / "good.png", ui::Color::white(), 40, 30);
  std::ifstream in(root.path() / "good.png", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    std::string name;
    std::string bytes;
    bool thumbnail;
  };
  // The first row is the control: the same bytes written through the same helper do decode. The
  // huge image declares 2.5 billion pixels in a tiny file, so its size must be judged from the
  // header. The header-only one has harmless dimensions and fails for want of image data.
  const Case cases[] = {
      {"copy.png", good, true},
      {"truncated.png", good.substr(0, good.size() / 2), false},
      {"huge.png", declaredPng(50000, 50000), false},
      {"header-only.png", declaredPng(40, 30), false},
      {"text.png", "not an image at all", false},
      {"empty.png", "", false},
  };
  for (const Case& c : cases) {
    write(root.path() / c.name, c.bytes);
    const app::Thumbnailer::Image image = app::LibraryWindow::guardedDecode((root.path() / c.name).string(), 224);
    EXPECT_EQ(image != nullptr, c.thumbnail) << c.name;
  }
}

TEST_F(FileListTest, OnlyTheCellsInViewAreDecoded) {
  for (int i = 0; i < 80; ++i) {
    viewsupport::writeSolidPng(downloads / ("image-" + std::to_string(i) + ".png"), ui::Color::gray(0.5), 8, 8);
  }
  show(FileList::Kind::media);
  settle();  // the files arrive, then the cells in view ask for thumbnails
  int decoded = 0;
  for (int i = 0; i < 80; ++i) {
    // A decoded image stays in the cache, so counting cached files counts the decodings that
    // succeeded.
    decoded += thumbnails.cached((downloads / ("image-" + std::to_string(i) + ".png")).string()) ? 1 : 0;
  }
  EXPECT_GT(decoded, 0);
  // 600 points show four rows of two, with a few built beyond the edge.
  EXPECT_LT(decoded, 20);
}

TEST(FileListText, PreviewsAndSizesFollowTheFile) {
  TempFolder root;
  fs::create_directories(root.path() / "folder");
  // A folder and a missing path both give an empty text rather than an error.
  EXPECT_EQ(FileList::firstLines((root.path() / "folder").string()), "");
  EXPECT_EQ(FileList::firstLines((root.path() / "missing").string()), "");

  // Units step by 1000, so 1536 bytes is 1.5 KB. Below ten units one decimal is shown, as in 3.0
  // GB, while 12,345,678 bytes is shown as 12 MB. One byte takes the singular.
  const std::pair<std::uintmax_t, std::string> sizes[] = {
      {0, "0 bytes"}, {1, "1 byte"}, {999, "999 bytes"}, {1000, "1.0 KB"}, {1536, "1.5 KB"},
      {12'345'678, "12 MB"}, {3'000'000'000ULL, "3.0 GB"},
  };
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(FileList::sizeText(bytes), text) << bytes;
}

TEST_F(FileListTest, LooksRight) {
  ui::PangoTextEngine text;
  {
    // Kept in its own block because the next show replaces the host and would leave this reference
    // dangling.
    ui::TestHost& view = show(FileList::Kind::downloads, &text);
    view.click(view.frameOfLabel("Row notes.txt").center());
    loop.runPending();
    ASSERT_TRUE(view.writePng(viewsupport::pngPath("library-downloads.png"), ui::Color::rgb255(30, 32, 40)).ok());
  }
  ui::TestHost& view = show(FileList::Kind::media, &text);
  view.click(view.frameOfLabel("Cell photo.png").center());
  // The selected image has to be decoded for the preview before the picture is written.
  settle();
  ASSERT_TRUE(view.writePng(viewsupport::pngPath("library-media.png"), ui::Color::rgb255(30, 32, 40)).ok());
}

}  // namespace
