/*
 * Checks how browser profiles are read from "Local State" files, how extension identities are
 * matched to profile folders, and how a browser is started for a profile. One fixture steers the
 * code through environment variables and starts small shell scripts in place of browsers; the
 * other passes a configuration folder directly and collects log lines. A started script writes its
 * arguments to a record file, which the test polls for, so the record has to be removed before the
 * next launch is checked. The last test drives the profile cache with times passed in by hand, so
 * it doesn't wait for real time.
 */
#include "Quorvel/Browsers/ChromeProfiles.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Base/Log.hpp"
#include "Base/Spawn.hpp"
#include "SidebarCore/ChromeHelper.hpp"
#include "Support/TempFolder.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;
using ChromeProfiles::Color;
using ChromeProfiles::Info;

// Sets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
 public:
  void set(const char* name, const std::string& value) {
    // The old value has to be noted before setenv overwrites it.
    remember(name);
    ::setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    remember(name);
    ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    // A variable that was unset before is removed again rather than left as an empty string, which
    // getenv would report as present.
    for (auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  void remember(const char* name) {
    // Only the first value seen is kept. A variable changed twice, such as SIDEBAR_BROWSER_APP in
    // SetUp() and again in a test, therefore goes back to what it was before the test and not to
    // the value in between.
    for (auto& [saved, value] : saved_)
      if (saved == name) return;
    const char* now = std::getenv(name);
    saved_.emplace_back(name, now ? std::optional<std::string>(now) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A file that can't be opened gives an empty string, so a comparison with the expected text fails
// instead of throwing.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls every 5 ms for up to about 15 seconds, since a started process finishes its work at its
// own pace. The condition is tested before the deadline, so one that already holds returns at
// once. The steady clock keeps a change of the system time from cutting the wait short.
bool waitUntil(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Gives each test its own Chrome folder and clears the variables that would steer it elsewhere.
// The environment is restored when the fixture is destroyed, which is after TearDown() has removed
// the folder.
class ChromeProfilesTest : public ::testing::Test {
 protected:
  fs::path folder;
  ScopedEnvironment environment;

  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/cpXXXXXX";
    folder = ::mkdtemp(pattern);
    environment.set("SIDEBAR_CHROME_DIR", (folder / "chrome").string());
    // Values inherited from the shell that runs the tests would change which program starts and
    // with what arguments.
    environment.unset("SIDEBAR_BROWSER_APP");
    environment.unset("SIDEBAR_BROWSER_ARGS");
    environment.unset("SIDEBAR_DATA_DIR");
    fs::create_directories(folder / "chrome");
  }
  void TearDown() override { fs::remove_all(folder); }

  void writeLocalState(const std::string& text) {
    std::ofstream(folder / "chrome" / "Local State") << text;
  }
};

TEST_F(ChromeProfilesTest, ListsProfilesByFolderInNaturalOrderAndSkipsNamelessOnes) {
  // The entries are out of order on purpose. A plain text sort would put "Profile 10" before
  // "Profile 2"; natural order compares 2 with 10 as numbers. A name that is a number, or no name,
  // drops the profile.
  writeLocalState(R"({"profile":{"info_cache":{
    "Profile 10":{"name":"Ten"},
    "Default":{"name":"Me"},
    "Profile 2":{"name":"Two"},
    "Profile 3":{"name":7},
    "Profile 4":{}
  }}})");
  auto pairs = ChromeProfiles::list();
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                       {"Default", "Me"}, {"Profile 2", "Two"}, {"Profile 10", "Ten"}}));
}

TEST_F(ChromeProfilesTest, TakesTheColourFromTheHighlightElseTheAvatarWithoutFallingBack) {
  auto found = ChromeProfiles::profilesFrom(R"({"profile":{"info_cache":{
    "A":{"name":"a","profile_highlight_color":3368652},
    "B":{"name":"b","profile_highlight_color":-1,"default_avatar_fill_color":0},
    "C":{"name":"c","profile_highlight_color":"red","default_avatar_fill_color":3368652},
    "D":{"name":"d","default_avatar_fill_color":255},
    "E":{"name":"e"}
  }}})");
  ASSERT_EQ(found.size(), 5u);
  // 3368652 is 0x3366CC, so the channels are 0x33, 0x66 and 0xCC; divided by 255 they give 0.2,
  // 0.4 and 0.8.
  EXPECT_EQ(found[0].color, (Color{0.2, 0.4, 0.8})) << "51, 102, 204";
  // The highlight wins although an avatar colour is there too; that one, 0, would have given
  // black.
  EXPECT_EQ(found[1].color, (Color{1, 1, 1})) << "the low 24 bits of -1";
  // A highlight that is present but not a number ends the search: the usable avatar colour beside
  // it is not taken.
  EXPECT_EQ(found[2].color, std::nullopt);
  // With no highlight key at all the avatar counts; 255 fills only the lowest byte, which is blue.
  EXPECT_EQ(found[3].color, (Color{0, 0, 1}));
  EXPECT_EQ(found[4].color, std::nullopt);
}

TEST_F(ChromeProfilesTest, AMissingOrMalformedLocalStateGivesNoProfiles) {
  // No file has been written yet, so this covers the missing one.
  EXPECT_TRUE(ChromeProfiles::profiles().empty());
  // Each text breaks one step further in: no JSON, a root that isn't an object, a "profile" that
  // isn't one, no "info_cache", and an "info_cache" that is a list.
  for (const char* text : {"not json", "[]", R"({"profile":3})", R"({"profile":{}})",
                           R"({"profile":{"info_cache":[]}})"}) {
    SCOPED_TRACE(text);
    writeLocalState(text);
    EXPECT_TRUE(ChromeProfiles::profiles().empty());
  }
}

TEST_F(ChromeProfilesTest, MapsIdentitiesInProfilesWithStorageOrALocalStateEntry) {
  writeLocalState(R"({"profile":{"info_cache":{"Default":{"name":"Me"}}}})");
  const std::string& extension = sidebar::ChromeHelper::extensionIDs()[0];
  // Lays out a profile's storage folder for the extension with one log file in it. Nothing is
  // added to "Local State", so a profile made only here can be found only by its storage.
  auto put = [&](const std::string& profile, std::string_view storage, const std::string& id) {
    fs::path dir = folder / "chrome" / profile / storage / extension;
    fs::create_directories(dir);
    // The identity stands between two control bytes, so it has to be picked out of the content
    // rather than read as a whole line.
    std::ofstream(dir / "000003.log") << "\x01" << id << "\x02";
  };
  put("Default", sidebar::ChromeProfileMap::storage[1], "0f8fad5b-d9cb-469f-a165-70867728950e");
  // This profile has no "Local State" entry, and uses the other storage place, so both places and
  // both ways of finding a profile are covered.
  put("Guest Profile", sidebar::ChromeProfileMap::storage[0], "7c9e6679-7425-40de-944b-e07fc1f90ae7");
  EXPECT_EQ(ChromeProfiles::folders(),
            (sidebar::ChromeProfileMap::FolderMap{
                {"0f8fad5b-d9cb-469f-a165-70867728950e", "Default"},
                {"7c9e6679-7425-40de-944b-e07fc1f90ae7", "Guest Profile"}}));
}

TEST_F(ChromeProfilesTest, StartsTheBrowserWithItsExtraArgumentsTheProfileAndTheDataFolder) {
  fs::path script = folder / "browser";
  fs::path record = folder / "launched.txt";
  // The script writes one argument per line to a ".part" file and then renames it. The record thus
  // appears complete in one step, and a poll can't read it half written.
  std::ofstream(script) << "#!/bin/sh\n"
                        << "printf '%s\\n' \"$@\" \"data=$SIDEBAR_DATA_DIR\" > '" << record.string()
                        << ".part'\nmv '" << record.string() << ".part' '" << record.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  environment.set("SIDEBAR_BROWSER_APP", script.string());
  // The byte 0x1f parts the arguments, so the space in "--second=a b" stays inside one argument.
  environment.set("SIDEBAR_BROWSER_ARGS", "--first\x1f--second=a b");
  environment.set("SIDEBAR_DATA_DIR", "/tmp/data folder");
  EXPECT_TRUE(ChromeProfiles::installed());

  // The address holds characters a shell would act on; the record must show it unchanged, as a
  // single last argument.
  ChromeProfiles::open("https://example.test/?q=1;rm", "Profile 1");
  ASSERT_TRUE(waitUntil([&] { return fs::exists(record); }));
  EXPECT_EQ(readWhole(record),
            "--first\n--second=a b\n--profile-directory=Profile 1\nhttps://example.test/?q=1;rm\n"
            "data=/tmp/data folder\n");

  // Left in place, the first launch's record would satisfy the next wait at once.
  fs::remove(record);
  // The browser still starts for the profile, only without the address.
  ChromeProfiles::open("--utility-cmd-prefix=evil", "Default");
  ASSERT_TRUE(waitUntil([&] { return fs::exists(record); }));
  EXPECT_EQ(readWhole(record), "--first\n--second=a b\n--profile-directory=Default\ndata=/tmp/data folder\n")
      << "an address that reads as an option is never passed";
}

TEST_F(ChromeProfilesTest, AGivenProgramStartsInPlaceOfTheBrowsersOwnAndLeavesWhatCountsAsInstalled) {
  // Chromium alone is installed: a program that must never run.
  fs::path bin = folder / "bin";
  fs::create_directories(bin);
  fs::path chromium = bin / "chromium";
  // The file exists only if the installed chromium was run, which the last check rules out.
  fs::path wrong = folder / "chromium-ran";
  std::ofstream(chromium) << "#!/bin/sh\n/usr/bin/touch '" << wrong.string() << "'\n";
  fs::permissions(chromium, fs::perms::owner_all);
  // Installed browsers are looked up on PATH, so with this folder alone the machine's own browsers
  // don't count.
  environment.set("PATH", bin.string());
  fs::path standIn = folder / "stand-in";
  fs::path record = folder / "launched.txt";
  // PATH holds only the browser: the script names what it runs in full.
  std::ofstream(standIn) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << ".part'\n/bin/mv '"
                         << record.string() << ".part' '" << record.string() << "'\n";
  fs::permissions(standIn, fs::perms::owner_all);

  ASSERT_EQ(ChromeProfiles::installedBrowsers().size(), 1u);
  EXPECT_EQ(ChromeProfiles::installedBrowsers().front()->id, "chromium");
  // The "chromium/" part picks the browser and is not passed on: the program gets only "Profile 2"
  // as its profile folder.
  ChromeProfiles::launchIn("chromium/Profile 2", {}, standIn);
  ASSERT_TRUE(waitUntil([&] { return fs::exists(record); }));
  EXPECT_EQ(readWhole(record), "--profile-directory=Profile 2\n");
  fs::remove(record);
  // No profile is named here, so no --profile-directory argument may appear in the record.
  ChromeProfiles::launch({"--new-window"}, standIn);
  ASSERT_TRUE(waitUntil([&] { return fs::exists(record); }));
  EXPECT_EQ(readWhole(record), "--new-window\n");
  // Naming a program for one launch must not add it to the installed browsers or hide chromium.
  EXPECT_EQ(ChromeProfiles::installedBrowsers().size(), 1u);
  EXPECT_FALSE(fs::exists(wrong));
}

TEST_F(ChromeProfilesTest, WithoutChromeNothingStartsAndNothingIsLogged) {
  // The folder holds no program, so no browser is found on PATH. Having none is an ordinary state
  // and stays silent, unlike a named program that fails to start.
  environment.set("PATH", folder.string());
  std::vector<std::string> lines;
  // lines is declared first because the capture writes to it by reference and must be destroyed
  // before it.
  base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_FALSE(ChromeProfiles::installed());
  EXPECT_FALSE(ChromeProfiles::running());
  ChromeProfiles::launch({"--new-window"});
  EXPECT_TRUE(lines.empty());
}

TEST_F(ChromeProfilesTest, LogsWhenTheBrowserCannotBeStarted) {
  // A program named outright counts as the one to start even though the file is missing, so the
  // failure comes from the start itself and is logged.
  environment.set("SIDEBAR_BROWSER_APP", (folder / "missing-browser").string());
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
  ChromeProfiles::launch({"--new-window"});
  // The line is expected by the time launch() returns, so nothing is polled here.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Sidebar: couldn't start Chrome: ")) << lines[0];
}

TEST_F(ChromeProfilesTest, KnowsWhetherTheBrowserRuns) {
  fs::path browser = folder / "fake-browser";
  // A copy at a path of its own is a program no other process runs, so the first check can expect
  // false whatever else the machine is doing.
  fs::copy_file("/bin/sleep", browser);
  fs::permissions(browser, fs::perms::owner_all);
  environment.set("SIDEBAR_BROWSER_APP", browser.string());
  EXPECT_FALSE(ChromeProfiles::running());
  auto pid = base::spawn({browser.string(), "30"});
  ASSERT_TRUE(pid.ok());
  // Polled because the new process need not be visible as this program the moment spawn() returns.
  EXPECT_TRUE(waitUntil([] { return ChromeProfiles::running(); }));
  ::kill(pid.value(), SIGKILL);
  // Collecting the exit status removes the killed child from the process table; until then it
  // would stay as a zombie. After that the answer must be false at once, without polling.
  int status;
  ::waitpid(pid.value(), &status, 0);
  EXPECT_FALSE(ChromeProfiles::running());
}

// --- Several browsers -------------------------------------------------------------

TEST(ChromeProfilesFolderTest, StoredFoldersNameTheirBrowserUnlessTheyAreGoogleChromes) {
  struct Case {
    const char* stored;
    const char* browser;  // none when the folder is refused
    const char* folder;
  };
  // A folder without a prefix belongs to google-chrome; others carry the browser's id and a slash.
  // Refused are an unknown id, an empty folder, "..", a second slash, a control character and a
  // backslash.
  const Case cases[] = {
      {"Default", "google-chrome", "Default"},
      {"Profile 2", "google-chrome", "Profile 2"},
      {"chromium/Default", "chromium", "Default"},
      {"google-chrome-beta/Profile 1", "google-chrome-beta", "Profile 1"},
      {"google-chrome-unstable/Default", "google-chrome-unstable", "Default"},
      {"otherbrowser/Default", nullptr, nullptr},
      {"chromium/", nullptr, nullptr},
      {"chromium/..", nullptr, nullptr},
      {"chromium/a/b", nullptr, nullptr},
      {"..", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"Pro\x01file", nullptr, nullptr},
      {"back\\slash", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto located = ChromeProfiles::locate(c.stored);
    if (!c.browser) {
      EXPECT_FALSE(located);
      continue;
    }
    ASSERT_TRUE(located);
    EXPECT_EQ(located->first->id, c.browser);
    EXPECT_EQ(located->second, c.folder);
    // Going back must give the stored text exactly, so "Default" of google-chrome gets no prefix
    // while "chromium/Default" keeps its own.
    EXPECT_EQ(ChromeProfiles::qualifiedFolder(*located->first, located->second), c.stored);
  }
}

// Works on a configuration folder passed in as an argument, so no environment variables are
// needed. The order of the members matters: config is built from root, and capture writes into
// logged.
class BrowserFoldersTest : public ::testing::Test {
 protected:
  testsupport::TempFolder root;
  fs::path config = root / "config";
  std::vector<std::string> logged;
  base::ScopedLogCapture capture{[this](std::string_view line) { logged.emplace_back(line); }};

  void localState(const std::string& browser, const std::string& text) {
    fs::create_directories(config / browser);
    std::ofstream(config / browser / "Local State") << text;
  }
  // Looks for the installations and reads their files anew on every call, so a test can change a
  // file and list again.
  std::vector<std::pair<std::string, std::string>> listed() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Info& info : ChromeProfiles::profilesIn(ChromeProfiles::installationsUnder(config)))
      pairs.emplace_back(info.folder, info.name);
    return pairs;
  }
  // The folders of the extension's identities, with the profiles listed
  // read first, as the application scans them.
  sidebar::ChromeProfileMap::FolderMap folders(const std::vector<std::string>& ids = ChromeProfiles::extensionIDs()) {
    const std::vector<ChromeProfiles::Installation> browsers = ChromeProfiles::installationsUnder(config);
    return ChromeProfiles::foldersIn(browsers, ChromeProfiles::profilesIn(browsers), ids);
  }
  // Makes the extension's storage without touching "Local State", so a test decides separately
  // whether the profile is listed there.
  void storage(const std::string& browser, const std::string& profile, const std::string& id,
               const std::string& extension = sidebar::ChromeHelper::extensionIDs()[0]) {
    fs::path dir = config / browser / profile / sidebar::ChromeProfileMap::storage[0] / extension;
    fs::create_directories(dir);
    std::ofstream(dir / "000003.log") << "\x01" << id << "\x02";
  }
};

TEST_F(BrowserFoldersTest, ProfilesOfEveryBrowserAreListedWithTheirOwnNamesAndOneNameInTwoBrowsersStaysTwo) {
  localState("google-chrome", R"({"profile":{"info_cache":{"Default":{"name":"Work"}}}})");
  localState("chromium", R"({"profile":{"info_cache":{
    "Profile 2":{"name":"Second"}, "Default":{"name":"Person 1"}}}})");
  // Beta was installed but never run: a folder without "Local State".
  fs::create_directories(config / "google-chrome-beta");
  // Both browsers have a "Default" folder; the prefix keeps them apart. google-chrome comes first,
  // and within chromium "Default" precedes "Profile 2" although the file has them the other way
  // round.
  EXPECT_EQ(listed(), (std::vector<std::pair<std::string, std::string>>{
                          {"Default", "Work"}, {"chromium/Default", "Person 1"}, {"chromium/Profile 2", "Second"}}));
  auto all = ChromeProfiles::profilesIn(ChromeProfiles::installationsUnder(config));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].browser, "google-chrome");
  EXPECT_EQ(all[1].browser, "chromium");
  // A browser that has never run is no error, so the missing file for Beta must not be logged.
  EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(BrowserFoldersTest, AnUnusableLocalStateListsWhatIsSoundAndSaysSoOnce) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::string>> sound;
  };
  // The huge text is valid JSON with a name of 9 << 20, or 9,437,184, characters, so it is its
  // size that makes it unusable. In the last case four folder names are refused and the sound one
  // beside them is kept.
  const std::vector<Case> cases = {
      {"not JSON", "{\"profile\": {\"info_cache\": {", {}},
      {"huge", "{\"profile\":{\"info_cache\":{\"Default\":{\"name\":\"" + std::string(9u << 20, 'x') + "\"}}}}", {}},
      {"unsound folder names",
       R"({"profile":{"info_cache":{
          "..":{"name":"Up"}, "../../etc":{"name":"Escape"}, "a/b":{"name":"Slash"},
          "Bell\u0007":{"name":"Control"}, "Default":{"name":"Fine"}}}})",
       {{"chromium/Default", "Fine"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logged.clear();
    localState("chromium", c.text);
    EXPECT_EQ(listed(), c.sound);
    // One line per file, not per entry: the four refused names of the last case also give a single
    // line.
    EXPECT_EQ(logged.size(), 1u);
    // Read again (as every connection does): nothing more is logged.
    listed();
    EXPECT_EQ(logged.size(), 1u);
    fs::remove(config / "chromium" / "Local State");
    // Alternate the file's place so the next case's line is new.
    config = root / c.what;
  }
}

TEST_F(BrowserFoldersTest, IdentitiesMapToTheFolderOfTheBrowserTheyRunIn) {
  localState("google-chrome", R"({"profile":{"info_cache":{"Default":{"name":"Work"}}}})");
  localState("chromium", R"({"profile":{"info_cache":{"Default":{"name":"Person 1"}}}})");
  storage("google-chrome", "Default", "0f8fad5b-d9cb-469f-a165-70867728950e");
  storage("chromium", "Default", "7c9e6679-7425-40de-944b-e07fc1f90ae7");
  // A folder with storage but no "Local State" entry is scanned too.
  storage("chromium", "Profile 3", "16fd2706-8baf-433b-82eb-8c7fada847da");
  // Two identities live in folders called "Default"; only the browser's prefix tells which is
  // which.
  EXPECT_EQ(folders(),
            (sidebar::ChromeProfileMap::FolderMap{
                {"0f8fad5b-d9cb-469f-a165-70867728950e", "Default"},
                {"16fd2706-8baf-433b-82eb-8c7fada847da", "chromium/Profile 3"},
                {"7c9e6679-7425-40de-944b-e07fc1f90ae7", "chromium/Default"}}));
}

TEST_F(BrowserFoldersTest, AnExtensionAddedWithoutRebuildingIsFoundInItsProfileFolder) {
  const std::string added(32, 'k');
  localState("chromium", R"({"profile":{"info_cache":{"Default":{"name":"Your Chromium"}}}})");
  storage("chromium", "Default", "7c9e6679-7425-40de-944b-e07fc1f90ae7", added);
  // The ids to scan for are passed in, so the added one takes part in this call alone; the call
  // below uses the default ids and finds nothing in the same storage.
  const sidebar::ChromeProfileMap::FolderMap found =
      folders(ChromeProfiles::extensionIDs({added}));
  EXPECT_EQ(found, (sidebar::ChromeProfileMap::FolderMap{{"7c9e6679-7425-40de-944b-e07fc1f90ae7", "chromium/Default"}}));
  // Without the addition the same folder holds no identity of ours.
  EXPECT_TRUE(folders().empty());
}

TEST_F(ChromeProfilesTest, AProfileStartsTheBrowserThatOwnsItsFolder) {
  fs::path bin = folder / "bin";
  fs::create_directories(bin);
  fs::path record = folder / "launched.txt";
  for (const char* program : {"google-chrome", "chromium"}) {
    // Each script records its own name first, so the text shows which browser started as well as
    // its arguments.
    std::ofstream(bin / program) << "#!/bin/sh\n"
                                 << "printf '%s\\n' " << program << " \"$@\" > '" << record.string()
                                 << ".part'\n/bin/mv '" << record.string() << ".part' '" << record.string() << "'\n";
    fs::permissions(bin / program, fs::perms::owner_all);
  }
  environment.set("PATH", bin.string());
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });

  struct Case {
    const char* folder;
    const char* started;
  };
  for (const Case& c : {Case{"chromium/Default", "chromium\n--profile-directory=Default\nhttps://example.test/\n"},
                        Case{"Default", "google-chrome\n--profile-directory=Default\nhttps://example.test/\n"}}) {
    SCOPED_TRACE(c.folder);
    // Also runs before the first launch, when there is no record; removing a missing file is not
    // an error.
    fs::remove(record);
    ChromeProfiles::open("https://example.test/", c.folder);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(record); }));
    EXPECT_EQ(readWhole(record), c.started);
  }

  // Beta is not installed: its profile starts nothing, and says why.
  fs::remove(record);
  ChromeProfiles::open("https://example.test/", "google-chrome-beta/Default");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Google Chrome Beta"), std::string::npos) << lines[0];
  // The browser is installed but the folder part is refused, so this adds the second log line and
  // starts nothing.
  ChromeProfiles::launchIn("chromium/../../bin", {});
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(BrowserFoldersTest, TheProfileCacheReadsAgainOnlyWhenALocalStateChangedAndLooksNoOftenerThanItsInterval) {
  localState("google-chrome", R"({"profile":{"info_cache":{"Default":{"name":"Work"}}}})");
  // The folder is looked up through config at the time of the call, so browsers added later in the
  // test can be found.
  ChromeProfiles::ProfileCache cache([this] { return ChromeProfiles::installationsUnder(config); });
  EXPECT_TRUE(cache.profiles().empty()) << "nothing is read before the first refresh";
  cache.refresh(100);
  EXPECT_EQ(cache.nameOf("Default"), "Work");
  EXPECT_TRUE(cache.chromeHasDefault());
  EXPECT_EQ(cache.nameOf("chromium/Default"), std::nullopt);

  // Renamed in the browser: not seen until the next look is due.
  localState("google-chrome", R"({"profile":{"info_cache":{"Default":{"name":"Renamed"}}}})");
  // Only half the interval has passed since the refresh at 100, so the file isn't looked at and
  // the old name stays.
  EXPECT_FALSE(cache.refreshIfChanged(100 + ChromeProfiles::ProfileCache::lookInterval / 2));
  EXPECT_EQ(cache.nameOf("Default"), "Work");
  // The interval is now over. "Renamed" is three letters longer than "Work", so the file's size
  // differs even if its time should not.
  EXPECT_TRUE(cache.refreshIfChanged(100 + ChromeProfiles::ProfileCache::lookInterval));
  EXPECT_EQ(cache.nameOf("Default"), "Renamed");

  // A look that finds every file as it was reads none: the same size and
  // time over other text leaves the list as it was.
  const fs::path file = config / "google-chrome" / "Local State";
  // Taken after the cache has read the file and before it is rewritten, so these are the stamps
  // the cache knows.
  struct stat before{};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  // "Unknown" has seven letters like "Renamed", so the size stays the same and only the times need
  // putting back.
  localState("google-chrome", R"({"profile":{"info_cache":{"Default":{"name":"Unknown"}}}})");
  // utimensat takes the access time first and the modification time second.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_FALSE(cache.refreshIfChanged(110));
  EXPECT_EQ(cache.nameOf("Default"), "Renamed");

  // A browser first run later, and a browser's list gone, are both changes.
  localState("chromium", R"({"profile":{"info_cache":{"Default":{"name":"Person 1"}}}})");
  fs::remove(file);
  EXPECT_TRUE(cache.refreshIfChanged(120));
  EXPECT_EQ(cache.nameOf("chromium/Default"), "Person 1");
  EXPECT_EQ(cache.nameOf("Default"), std::nullopt);
  // chromium has a "Default" profile at this point, yet the answer is false: only Google Chrome's
  // own counts.
  EXPECT_FALSE(cache.chromeHasDefault());

  // A refresh reads whatever the stamps say.
  localState("chromium", R"({"profile":{"info_cache":{"Default":{"name":"Person 2"}}}})");
  // "Person 2" is as long as "Person 1" and only half a second has passed since the last look, yet
  // the new name must show, because refresh() asks neither the interval nor the stamps.
  cache.refresh(120.5);
  EXPECT_EQ(cache.nameOf("chromium/Default"), "Person 2");
}

}  // namespace
}  // namespace app
