// The native-messaging manifest in the browsers' folders: written where a
// browser's folder exists, again when one appears later, left alone when it
// already says the same, with the extension identifiers the user added, and
// never through a symbolic link.

#include "Quorvel/Browsers/NativeHostManifests.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "Base/Log.hpp"
#include "SidebarCore/ChromeHelper.hpp"
#include "Support/TempFolder.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

// Thirty-two letters from a to p, the form of a Chrome extension identifier, so addedIDs keeps
// this one while it drops "not-an-id".
constexpr const char* addedID = "abcdefghijklmnopabcdefghijklmnop";

// A file that can't be opened gives an empty string, so a manifest that was not written shows up
// as a failed comparison and not as an exception.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The order of the members matters: logged stands before the capture that appends to it, and
// manifests comes last, so it is destroyed while the loop it was given still exists.
class NativeHostManifestsTest : public ::testing::Test {
 protected:
  testsupport::TempFolder root;
  fs::path config = root / "config";
  base::ManualRunLoop loop;
  std::vector<std::string> logged;
  base::ScopedLogCapture capture{[this](std::string_view line) { logged.emplace_back(line); }};
  std::unique_ptr<NativeHostManifests> manifests;

  void SetUp() override { fs::create_directories(config); }

  // Looks for installations under the temporary config folder, so the browsers of the machine
  // running the tests play no part. A second call replaces the earlier object.
  void start(std::vector<std::string> added = {}) {
    manifests = std::make_unique<NativeHostManifests>(loop, "/opt/quorvel/tavelin",
                                                      ChromeProfiles::installationsUnder(config), std::move(added));
    manifests->start();
  }
  fs::path manifestOf(const std::string& browser) { return NativeHostManifests::manifestPath(config / browser); }
};

TEST_F(NativeHostManifestsTest, IsWrittenForEveryBrowserThatWasRunAndForOneRunLater) {
  fs::create_directories(config / "google-chrome");
  start();
  EXPECT_EQ(readWhole(manifestOf("google-chrome")), sidebar::ChromeHelper::manifestText("/opt/quorvel/tavelin"));
  EXPECT_FALSE(fs::exists(config / "chromium")) << "a browser never run gets no folder from us";

  // Chromium runs for the first time after us.
  fs::create_directories(config / "chromium");
  loop.advance(NativeHostManifests::checkInterval);
  EXPECT_EQ(readWhole(manifestOf("chromium")), manifests->text());
  struct stat info {};
  ASSERT_EQ(::stat(manifestOf("chromium").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // The message is evaluated only when the check fails, and then logged has a first element, so
  // front() is not called on an empty vector.
  EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(NativeHostManifestsTest, AManifestThatAlreadySaysTheSameIsNotRewritten) {
  fs::create_directories(config / "chromium" / "NativeMessagingHosts");
  {
    // Never started; it serves only to produce the text that a manifest for this host path would
    // have.
    NativeHostManifests first(loop, "/opt/quorvel/tavelin", ChromeProfiles::installationsUnder(config), {});
    std::ofstream(manifestOf("chromium")) << first.text();
    // The first test expects mode 0644 on a written manifest. Setting it here, whatever the umask,
    // leaves neither content nor mode as a reason to replace the file.
    fs::permissions(manifestOf("chromium"), fs::perms(0644), fs::perm_options::replace);
  }
  struct stat before {};
  ASSERT_EQ(::stat(manifestOf("chromium").c_str(), &before), 0);
  start();
  struct stat after {};
  ASSERT_EQ(::stat(manifestOf("chromium").c_str(), &after), 0);
  // A new file renamed into place has another inode number, so the same number means the old file
  // is still there.
  EXPECT_EQ(after.st_ino, before.st_ino) << "replaced although unchanged";

  // Another host path changes the content: then it is replaced.
  manifests = std::make_unique<NativeHostManifests>(loop, "/usr/lib/quorvel/tavelin",
                                                    ChromeProfiles::installationsUnder(config),
                                                    std::vector<std::string>{});
  manifests->start();
  EXPECT_NE(readWhole(manifestOf("chromium")).find("/usr/lib/quorvel/tavelin"), std::string::npos);
}

TEST_F(NativeHostManifestsTest, AllowsTheIdentifiersTheUserAddedBesideTheBuiltOnes) {
  testsupport::TempFolder preferences;
  base::Defaults defaults("dev.drennick.quorvel", preferences.path());
  defaults.set(NativeHostManifests::idsSetting, nlohmann::json::array({addedID, "not-an-id"}));
  // Identifiers from the setting come before those of the comma-separated text. Here "not-an-id"
  // and "x" are dropped and the blank piece adds nothing, which leaves two.
  std::vector<std::string> added =
      NativeHostManifests::addedIDs(defaults, std::string("ponmlkjihgfedcbaponmlkjihgfedcba, ,x"));
  EXPECT_EQ(added, (std::vector<std::string>{addedID, "ponmlkjihgfedcbaponmlkjihgfedcba"}));
  EXPECT_EQ(logged.size(), 1u) << "the two unusable entries are reported in one line";

  fs::create_directories(config / "chromium");
  start(added);
  nlohmann::json written = nlohmann::json::parse(readWhole(manifestOf("chromium")));
  const auto& built = sidebar::ChromeHelper::extensionIDs();
  // JSON arrays compare in order: the built identifiers first, then the added ones, each as an
  // origin with a closing slash.
  EXPECT_EQ(written["allowed_origins"],
            (nlohmann::json{"chrome-extension://" + built[0] + "/", "chrome-extension://" + built[1] + "/",
                            std::string("chrome-extension://") + addedID + "/",
                            "chrome-extension://ponmlkjihgfedcbaponmlkjihgfedcba/"}));
}

TEST_F(NativeHostManifestsTest, AFolderThatIsALinkOrCannotBeWrittenIsReportedOnceAndNeverFollowed) {
  fs::path outside = root / "outside";
  fs::create_directories(outside);
  fs::create_directories(config / "chromium");
  fs::create_directory_symlink(outside, config / "chromium" / "NativeMessagingHosts");
  // Something in the way of the other browser's folder.
  fs::create_directories(config / "google-chrome");
  // A plain file where a folder is needed fails for root too, which removed write permission would
  // not.
  std::ofstream(config / "google-chrome" / "NativeMessagingHosts") << "a file";

  start();
  // Three more looks at the same two obstacles must add no lines to the two logged at the start.
  loop.advance(NativeHostManifests::checkInterval * 3);
  EXPECT_TRUE(fs::is_empty(outside)) << "followed the link";
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[0].find("google-chrome"), std::string::npos) << logged[0];
  EXPECT_NE(logged[1].find("symbolic link"), std::string::npos) << logged[1];

  // Mended by the user: written at the next look, without another report.
  fs::remove(config / "chromium" / "NativeMessagingHosts");
  loop.advance(NativeHostManifests::checkInterval);
  EXPECT_EQ(readWhole(manifestOf("chromium")), manifests->text());
  EXPECT_EQ(logged.size(), 2u);
}

}  // namespace
}  // namespace app
