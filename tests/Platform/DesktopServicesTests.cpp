#include "Platform/DesktopServices.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path freshFolder() {
  std::string pattern = (fs::temp_directory_path() / "platform-test-XXXXXX").string();
  QV_CHECK(::mkdtemp(pattern.data()) != nullptr);
  return pattern;
}

// A stand-in xdg-open on PATH that records each call: the number of
// arguments, then each argument in brackets.
class DesktopServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshFolder();
    record = folder / "record";
    fs::path script = folder / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n"
                             "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } >> \"$RECORD\"\n";
    fs::permissions(script, fs::perms::owner_all);
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);
    ::setenv("RECORD", record.c_str(), 1);
    // No file manager answers on this bus: revealing falls back to the folder.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(folder);
  }

  // What the stand-in recorded once `calls` calls have finished (bounded wait).
  std::string recorded(int calls) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::ifstream in(record);
      std::stringstream text;
      text << in.rdbuf();
      int lines = 0;
      for (char c : text.str()) lines += c == '\n';
      if (lines >= calls * 2 || std::chrono::steady_clock::now() > deadline) return text.str();
      std::this_thread::yield();
    }
  }

  fs::path folder;
  fs::path record;
  std::string oldPath;
};

TEST_F(DesktopServicesTest, AnAddressReachesXdgOpenAsExactlyOneArgument) {
  DesktopServices desktop;
  ASSERT_TRUE(desktop.openURL("https://example.org/a b;$(touch pwned)&x=`id`").ok());
  EXPECT_EQ(recorded(1), "1\n[https://example.org/a b;$(touch pwned)&x=`id`]\n");
  EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST_F(DesktopServicesTest, OnlyWebAndMailAddressesAreOpened) {
  DesktopServices desktop;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-https://example.org", "ftp://example.org",
                          "https://example.org/\nsecond", "example.org", ""}) {
    EXPECT_FALSE(desktop.openURL(url).ok()) << url;
  }
  EXPECT_TRUE(desktop.openURL("HTTPS://example.org").ok());
  EXPECT_EQ(recorded(1), "1\n[HTTPS://example.org]\n");
  EXPECT_TRUE(desktop.openURL("mailto:someone@example.org").ok());
  EXPECT_EQ(recorded(2), "1\n[HTTPS://example.org]\n1\n[mailto:someone@example.org]\n");
}

TEST_F(DesktopServicesTest, FilesOpenByTheirAbsolutePathAndRevealingFallsBackToTheFolder) {
  DesktopServices desktop;
  desktop.opensFolders = [] { return true; };
  EXPECT_FALSE(desktop.openFile("relative/file.pdf").ok());
  ASSERT_TRUE(desktop.openFile("/home/someone/Downloads/a report (1).pdf").ok());
  EXPECT_EQ(recorded(1), "1\n[/home/someone/Downloads/a report (1).pdf]\n");
  ASSERT_TRUE(desktop.reveal("/home/someone/Pictures/Screenshots/shot 1.png").ok());
  EXPECT_EQ(recorded(2), "1\n[/home/someone/Downloads/a report (1).pdf]\n1\n[/home/someone/Pictures/Screenshots]\n");
}

// Where the desktop has no program for folders, xdg-open would fail unseen
// (or hand the folder to a web browser): revealing says so and starts nothing.
TEST_F(DesktopServicesTest, WithoutAProgramForFoldersRevealingFailsAndStartsNothing) {
  DesktopServices desktop;
  desktop.opensFolders = [] { return false; };
  base::Status shown = desktop.reveal("/home/someone/Downloads/install.desktop");
  ASSERT_FALSE(shown.ok());
  EXPECT_NE(shown.message().find("no file manager"), std::string::npos) << shown.message();
  ASSERT_TRUE(desktop.openFile("/home/someone/Downloads/notes.txt").ok());
  EXPECT_EQ(recorded(1), "1\n[/home/someone/Downloads/notes.txt]\n") << "only the document was opened";
}

TEST(FileActivation, DocumentsOpenAndWhatWouldRunIsRevealed) {
  const fs::path folder = freshFolder();
  struct Kind {
    const char* name;
    std::string bytes;
    fs::perms mode;
    FileActivation expected;
  };
  const fs::perms plain = fs::perms::owner_read | fs::perms::owner_write;
  const Kind kinds[] = {
      {"report.pdf", "%PDF-1.4\n", plain, FileActivation::open},
      {"notes.txt", "Remember [Desktop] entries\n", plain, FileActivation::open},
      {"photo.png", "\x89PNG\r\n", plain, FileActivation::open},
      {"empty", "", plain, FileActivation::open},
      {"tool", "anything", fs::perms::owner_all, FileActivation::reveal},
      {"group-tool.pdf", "%PDF-1.4\n", plain | fs::perms::group_exec, FileActivation::reveal},
      {"program", std::string("\x7f" "ELF\x02\x01\x01", 7), plain, FileActivation::reveal},
      {"install", "#!/bin/sh\necho hi\n", plain, FileActivation::reveal},
      {"install.sh", "echo hi\n", plain, FileActivation::reveal},
      {"setup.PY", "print(1)\n", plain, FileActivation::reveal},
      {"Tool.AppImage", "x", plain, FileActivation::reveal},
      {"start.desktop", "[Desktop Entry]\nExec=true\n", plain, FileActivation::reveal},
      {"START.DESKTOP", "", plain, FileActivation::reveal},
      {"invoice.pdf", "# A launcher named as a document\n[Desktop Entry]\nExec=true\n", plain, FileActivation::reveal},
  };
  for (const Kind& kind : kinds) {
    std::ofstream(folder / kind.name, std::ios::binary) << kind.bytes;
    fs::permissions(folder / kind.name, kind.mode);
    EXPECT_EQ(activationOf(folder / kind.name), kind.expected) << kind.name;
  }
  // A folder opens, even one named like a script; a missing file is judged
  // by its name.
  fs::create_directories(folder / "Photos");
  EXPECT_EQ(activationOf(folder / "Photos"), FileActivation::open);
  EXPECT_EQ(activationOf(folder / "gone.pdf"), FileActivation::open);
  EXPECT_EQ(activationOf(folder / "gone.desktop"), FileActivation::reveal);
  // A link is judged by what it points to as well as by its own name.
  fs::create_symlink(folder / "start.desktop", folder / "holiday.jpg");
  EXPECT_EQ(activationOf(folder / "holiday.jpg"), FileActivation::reveal);
  fs::create_symlink(folder / "report.pdf", folder / "report-link.pdf");
  EXPECT_EQ(activationOf(folder / "report-link.pdf"), FileActivation::open);
  // A pipe named like a document holds nothing up.
  ASSERT_EQ(::mkfifo((folder / "stream.txt").c_str(), 0600), 0);
  EXPECT_EQ(activationOf(folder / "stream.txt"), FileActivation::open);
  fs::remove_all(folder);
}

TEST(LoginItem, AnExecutableWithBlanksQuotesAndPercentSurvivesTheRoundTrip) {
  fs::path folder = freshFolder();
  for (std::string executable : {"/opt/My Apps/quorvel 100%/Quorvel", "/opt/a\"b$c`d\\e/Quorvel", "/usr/bin/quorvel"}) {
    SCOPED_TRACE(executable);
    LoginItem item(folder / "autostart", executable);
    EXPECT_FALSE(item.enabled());
    ASSERT_TRUE(item.setEnabled(true).ok());
    EXPECT_TRUE(item.enabled());
    std::ifstream in(item.file());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(LoginItem::executableOf(text.str()), executable);
    ASSERT_TRUE(item.setEnabled(false).ok());
    EXPECT_FALSE(item.enabled());
  }
  EXPECT_NE(LoginItem::entryText("/opt/My Apps/quorvel 100%/Quorvel").find("Exec=\"/opt/My Apps/quorvel 100%%/Quorvel\"\n"),
            std::string::npos);
  fs::remove_all(folder);
}

TEST(LoginItem, AnAutostartFolderThatIsALinkIsNeitherWrittenNorEmptiedThrough) {
  fs::path folder = freshFolder();
  fs::create_directories(folder / "elsewhere");
  fs::create_directory_symlink(folder / "elsewhere", folder / "autostart");
  LoginItem item(folder / "autostart", "/usr/bin/quorvel");
  base::Status written = item.setEnabled(true);
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.message().find("symbolic link"), std::string::npos) << written.message();
  EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));

  std::ofstream(folder / "elsewhere" / item.file().filename()) << LoginItem::entryText("/usr/bin/quorvel");
  EXPECT_FALSE(item.setEnabled(false).ok());
  EXPECT_TRUE(fs::exists(folder / "elsewhere" / item.file().filename()));
  fs::remove_all(folder);
}

TEST(LoginItem, AnEntryForAnotherProgramOrHiddenDoesNotCount) {
  fs::path folder = freshFolder();
  LoginItem item(folder, "/usr/bin/quorvel");
  std::ofstream(item.file()) << LoginItem::entryText("/usr/bin/other");
  EXPECT_FALSE(item.enabled());
  std::ofstream(item.file()) << LoginItem::entryText("/usr/bin/quorvel") << "Hidden=true\n";
  EXPECT_FALSE(item.enabled());
  EXPECT_EQ(LoginItem::executableOf("[Desktop Entry]\nExec=\"/unterminated\n"), std::nullopt);
  EXPECT_EQ(LoginItem::executableOf("[Other]\nExec=/usr/bin/x\n"), std::nullopt);
  fs::remove_all(folder);
}

TEST(Files, AnImageIsRecognisedAndScaledIntoAThumbnail) {
  fs::path folder = freshFolder();
  fs::path png = folder / "wide.png";
  GdkPixbuf* red = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 40, 20);
  gdk_pixbuf_fill(red, 0xff0000ff);
  ASSERT_TRUE(gdk_pixbuf_save(red, png.c_str(), "png", nullptr, nullptr));
  g_object_unref(red);
  std::ofstream(folder / "notes.txt") << "plain words\n";

  EXPECT_EQ(contentTypeOf(png), "image/png");
  EXPECT_TRUE(isImageType(contentTypeOf(png)));
  EXPECT_EQ(contentTypeOf(folder / "notes.txt"), "text/plain");
  EXPECT_FALSE(describeContentType("image/png").empty());

  auto thumb = thumbnail(png, 10);
  ASSERT_TRUE(thumb.ok()) << thumb.message();
  EXPECT_EQ(thumb->width(), 10);
  EXPECT_EQ(thumb->height(), 5);
  EXPECT_EQ(thumb->pixel(5, 2), 0xffff0000u);
  EXPECT_FALSE(thumbnail(folder / "notes.txt", 10).ok());
  fs::remove_all(folder);
}

TEST(Files, AnImageIsLoadedAtItsOwnSizeAndOnlyLargeOnesAreScaledDown) {
  fs::path folder = freshFolder();
  fs::path png = folder / "small.png";
  GdkPixbuf* blue = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 8);
  gdk_pixbuf_fill(blue, 0x0000ff80);
  ASSERT_TRUE(gdk_pixbuf_save(blue, png.c_str(), "png", nullptr, nullptr));
  g_object_unref(blue);
  std::ofstream(folder / "not-an-image.png") << "plain words\n";

  auto natural = loadImage(png, 64);
  ASSERT_TRUE(natural.ok()) << natural.message();
  EXPECT_EQ(natural->width(), 16);
  EXPECT_EQ(natural->height(), 8);
  EXPECT_EQ(natural->pixel(3, 3), 0x80000080u);  // half-transparent blue, premultiplied
  auto smaller = loadImage(png, 4);
  ASSERT_TRUE(smaller.ok());
  EXPECT_EQ(smaller->width(), 4);
  EXPECT_EQ(smaller->height(), 2);
  EXPECT_FALSE(loadImage(folder / "not-an-image.png", 64).ok());
  EXPECT_FALSE(loadImage(folder / "missing.png", 64).ok());
  fs::remove_all(folder);
}

// The CRC-32 of a PNG chunk's type and data.
std::uint32_t pngCrc(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

std::string bigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

TEST(Files, OnlyRegularFilesAreReadAndOnlyImagesWithinThePixelLimitAreDecoded) {
  fs::path folder = freshFolder();
  // A FIFO named like a picture: opening it for reading would wait for a
  // writer for ever.
  ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  fs::create_directories(folder / "folder.png");
  // A valid header declaring 20000 x 20000 pixels (1.6 GB decoded) and the
  // start of the image data, a few bytes in all.
  const std::string ihdr = "IHDR" + bigEndian(20000) + bigEndian(20000) + std::string("\x08\x06\x00\x00\x00", 5);
  const std::string idat = "IDAT" + std::string("\x78\x9c", 2);
  std::ofstream(folder / "huge.png", std::ios::binary)
      << std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + ihdr + bigEndian(pngCrc(ihdr)) + bigEndian(2) + idat +
             bigEndian(pngCrc(idat));
  GdkPixbuf* green = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 8, 8);
  gdk_pixbuf_fill(green, 0x00ff00ff);
  ASSERT_TRUE(gdk_pixbuf_save(green, (folder / "real.png").c_str(), "png", nullptr, nullptr));
  g_object_unref(green);
  fs::create_symlink(folder / "real.png", folder / "link.png");

  struct Case {
    const char* name;
    const char* why;  // empty when the image loads
  };
  const Case cases[] = {
      {"pipe.png", "not a regular file"},
      {"folder.png", "not a regular file"},
      {"huge.png", "declares 20000x20000 pixels"},
      {"real.png", ""},
      {"link.png", ""},
  };
  for (const Case& c : cases) {
    for (const auto& loaded : {thumbnail(folder / c.name, 16), loadImage(folder / c.name, 16)}) {
      if (*c.why == '\0') {
        EXPECT_TRUE(loaded.ok()) << c.name << ": " << loaded.message();
      } else {
        ASSERT_FALSE(loaded.ok()) << c.name;
        EXPECT_NE(loaded.message().find(c.why), std::string::npos) << c.name << ": " << loaded.message();
      }
    }
  }
  fs::remove_all(folder);
}

TEST(Files, ContentTypesFollowTheNameAlone) {
  EXPECT_EQ(contentTypeForName("Screenshot 2024.png"), "image/png");
  EXPECT_EQ(contentTypeForName("clip.mp4"), "video/mp4");
  EXPECT_TRUE(isMovieType(contentTypeForName("Recording.webm")));
  EXPECT_FALSE(isImageType(contentTypeForName("notes.txt")));
  EXPECT_FALSE(isMovieType(contentTypeForName("no-extension")));
}

}  // namespace
}  // namespace platform
