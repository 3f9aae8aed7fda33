// The test-session recorder's file: when it is made and named, its mode, its
// lines, and a folder it cannot write to.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "Base/Log.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
namespace recorder = app::TestRecorder;

// 1 March 2026, 12:00:00.25 UTC.
const base::Date start = base::Date::fromUnix(1772366400.25);

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sorted because a directory iterator promises no order. With the time in the name, name order is
// also the order of creation.
std::vector<std::string> sessionFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class TestRecorderFileTest : public ::testing::Test {
 protected:
  // The expected names and line times are in UTC, so the zone is fixed before the recorder is
  // attached.
  TestRecorderFileTest() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    fs::create_directory(data);
    recorder::attach(data, defaults, clock);
  }
  // The body runs before the members are destroyed, so the recorder is detached while the defaults
  // and the clock still exist.
  ~TestRecorderFileTest() override { recorder::detach(); }

  void record(bool on) { defaults.set(recorder::recordKey, on); }

  // Declared first because the data folder and the defaults below are built from its path.
  testsupport::TempFolder root;
  fs::path data = root / "data";
  base::Defaults defaults{"dev.drennick.quorvel", root / "config"};
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>(start);
};

TEST_F(TestRecorderFileTest, NothingIsWrittenWhileRecordingIsOff) {
  recorder::log("active", {{"window", "1"}});
  record(false);
  recorder::log("active", {{"window", "1"}});
  EXPECT_TRUE(sessionFiles(data).empty());
  EXPECT_FALSE(recorder::file());
}

TEST_F(TestRecorderFileTest, TheFirstEventOfARecordingNamesAnOwnerOnlyFileThatLaterEventsAppendTo) {
  record(true);
  recorder::log("active", {{"window", "1"}, {"profile", recorder::hash(std::nullopt)}});
  // From 12:00:00.250 this leads to 12:01:01.750, in the next minute, yet the line joins the file
  // named after the first event.
  clock->advance(61.5);
  recorder::log("screens", {{"list", recorder::rect(base::Rect(0, 0, 1440, 900))}});

  ASSERT_EQ(sessionFiles(data), std::vector<std::string>{"test-session-20260301-120000.log"});
  fs::path file = data / "test-session-20260301-120000.log";
  EXPECT_EQ(contentOf(file), "12:00:00.250 active window=1 profile=-\n12:01:01.750 screens list=0,0,1440x900\n");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TestRecorderFileTest, AnEventWhileOffEndsTheRecordingAndTheNextStartsANewFile) {
  record(true);
  recorder::log("a", {});
  // Off and on again with no event between: the same recording goes on.
  record(false);
  record(true);
  clock->advance(5);
  // Five seconds on, a new recording would have made a second file,
  // test-session-20260301-120005.log. One file shows that switching the preference alone ends
  // nothing; only an event logged while it is off does.
  recorder::log("b", {});
  EXPECT_EQ(sessionFiles(data).size(), 1u);

  record(false);
  recorder::log("ignored", {});
  record(true);
  clock->advance(5);
  recorder::log("c", {});
  EXPECT_EQ(sessionFiles(data),
            (std::vector<std::string>{"test-session-20260301-120000.log", "test-session-20260301-120010.log"}));
  EXPECT_EQ(contentOf(data / "test-session-20260301-120010.log"), "12:00:10.250 c\n");
}

TEST_F(TestRecorderFileTest, AFolderThatCannotBeWrittenIsLoggedOnceAndTheRecordingGoesOn) {
  // Takes the place of the fixture's attachment. The parent folder is absent too, so both events
  // below fail to be written, but only the first may log a line.
  recorder::attach(root / "missing" / "data", defaults, clock);
  record(true);
  std::vector<std::string> lines;
  base::ScopedLogCapture capture{[&lines](std::string_view line) { lines.emplace_back(line); }};
  recorder::log("a", {});
  recorder::log("b", {});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("couldn't write the test session"), std::string::npos) << lines[0];
}

}  // namespace
