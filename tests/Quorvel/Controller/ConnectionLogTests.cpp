// The connection log: one line per event with ids hashed, an owner-only file
// from its first line, rotation past its size limit.

#include "Quorvel/Controller/ConnectionLog.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Support/TempFolder.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;
using testsupport::contentOf;
using testsupport::modeOf;

// 1 March 2026, 12:00:00 UTC.
const base::Date start = base::Date::fromUnix(1772366400);

// Tests of a log reached through static calls and so shared by the whole process: each test
// attaches it to a temporary folder of its own and to a hand-driven clock, adds events, and
// flushes before reading the files back. The clock stands at the start time until a test advances
// it, which is why the expected lines can spell out their timestamps.
class ConnectionLogTest : public ::testing::Test {
 protected:
  void SetUp() override { ConnectionLog::attach(folder.path(), clock); }
  // Runs before the fixture's members are destroyed, so the log has let go of the folder by the
  // time it goes away. Some tests have already detached by then, so a second detach must do no
  // harm.
  void TearDown() override { ConnectionLog::detach(); }

  fs::path log() const { return folder / "connections.log"; }
  fs::path old() const { return folder / "connections.old.log"; }

  testsupport::TempFolder folder;
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>(start);
};

TEST_F(ConnectionLogTest, TheFirstEventMakesAnOwnerOnlyLogOfOneLine) {
  ConnectionLog::add("hello", "Default", "Profile 1", "Chrome 126.0");
  ConnectionLog::flush();
  EXPECT_EQ(contentOf(log()), "2026-03-01T12:00:00Z hello profile=21b111cb folder=e7be810d Chrome 126.0\n");
  EXPECT_EQ(modeOf(log()), 0600);
  // 61.9 seconds lead to 12:01:01.9, which is written as 12:01:01: the fraction is cut, not
  // rounded.
  clock->advance(61.9);
  ConnectionLog::add("closed", "Default");
  ConnectionLog::flush();
  EXPECT_EQ(contentOf(log()),
            "2026-03-01T12:00:00Z hello profile=21b111cb folder=e7be810d Chrome 126.0\n"
            "2026-03-01T12:01:01Z closed profile=21b111cb folder=-\n");
}

// The mode is loosened after SetUp has attached the log, so the 0700 expected below has to come
// from writing an event, not from attaching.
TEST_F(ConnectionLogTest, TheFolderIsOwnerOnlyBeforeTheFirstLineAndALinkThereIsNeverFollowed) {
  ::chmod(folder.path().c_str(), 0755);
  // The link's target lies beside the temporary folder, not in it, so the test removes it itself
  // at the end.
  const fs::path elsewhere = folder.path().parent_path() / (folder.path().filename().string() + "-elsewhere");
  { std::ofstream(elsewhere) << "theirs\n"; }
  fs::create_symlink(elsewhere, log());

  ConnectionLog::add("hello", "Default");
  ConnectionLog::flush();
  // A second event, flushed on its own, shows that a later write leaves the link alone just as the
  // first one does.
  ConnectionLog::add("closed", "Default");
  ConnectionLog::flush();

  EXPECT_EQ(modeOf(folder.path()), 0700);
  EXPECT_EQ(contentOf(elsewhere), "theirs\n");
  EXPECT_TRUE(fs::is_symlink(log()));
  fs::remove(elsewhere);
}

TEST_F(ConnectionLogTest, LinesHashIdsWriteAbsentFieldsAsDashesAndEscapeTheDetail) {
  struct Case {
    std::optional<std::string> profile, folder, detail;
    std::string expected;
  };
  // An empty detail is not an absent one: it still adds its separating space, so that line ends in
  // a blank.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "T pause profile=- folder=-"},
      {"Default", std::nullopt, std::nullopt, "T pause profile=21b111cb folder=-"},
      {std::nullopt, "Profile 1", std::nullopt, "T pause profile=- folder=e7be810d"},
      {std::nullopt, std::nullopt, "Chrome 126 beta", "T pause profile=- folder=- Chrome 126 beta"},
      {std::nullopt, std::nullopt, "", "T pause profile=- folder=- "},
      // A browser's text cannot start a forged line.
      {std::nullopt, std::nullopt, "Chrome\n2026 hello profile=x", "T pause profile=- folder=- Chrome\\n2026 hello profile=x"},
  };
  for (const Case& c : cases) {
    std::string line = ConnectionLog::line(start, "pause", c.profile, c.folder, c.detail);
    // The leading T stands for the timestamp; substr(1) drops it and the real one is put in its
    // place.
    EXPECT_EQ(line, "2026-03-01T12:00:00Z" + c.expected.substr(1)) << c.expected;
  }
}

TEST_F(ConnectionLogTest, TimestampsAreUTCToTheWholeSecond) {
  EXPECT_EQ(ConnectionLog::timestamp(start.plus(0.999)), "2026-03-01T12:00:00Z");
  EXPECT_EQ(ConnectionLog::timestamp(base::Date::fromUnix(0)), "1970-01-01T00:00:00Z");
  // Half a second before the epoch belongs to the second that began at -1, so the time is rounded
  // down; cutting towards zero would give 00:00:00 of 1970.
  EXPECT_EQ(ConnectionLog::timestamp(base::Date::fromUnix(-0.5)), "1969-12-31T23:59:59Z");
  EXPECT_EQ(ConnectionLog::timestamp(base::Date{std::numeric_limits<double>::quiet_NaN()}), "1970-01-01T00:00:00Z");
}

TEST_F(ConnectionLogTest, TheLineThatPassesTheLimitEndsTheLogWhichReplacesTheOldOne) {
  { std::ofstream(old()) << "older\n"; }
  // Lines of 100 bytes: the 2,001st carries the log past 200,000 bytes.
  const std::string detail(100 - std::string("2026-03-01T12:00:00Z e profile=- folder=- \n").size(), 'x');
  // The fixed part takes 43 bytes, newline included, so 57 x's fill each line to 100 and 2,000
  // lines make exactly 200,000.
  for (int i = 0; i < 2000; ++i) ConnectionLog::add("e", std::nullopt, std::nullopt, detail);
  ConnectionLog::flush();
  ASSERT_EQ(fs::file_size(log()), 200'000u) << "at the limit, not past it";
  EXPECT_EQ(contentOf(old()), "older\n");

  ConnectionLog::add("last", std::nullopt, std::nullopt, "one");
  ConnectionLog::flush();
  // The line that crosses the limit is written first and the file is moved afterwards, so there is
  // no current log until the next event.
  EXPECT_FALSE(fs::exists(log()));
  // 200,000 bytes plus the 49 of the last line; the six bytes of the earlier old log are gone, not
  // kept in front.
  EXPECT_EQ(fs::file_size(old()), 200'000u + std::string("2026-03-01T12:00:00Z last profile=- folder=- one\n").size());
  EXPECT_TRUE(contentOf(old()).ends_with(" last profile=- folder=- one\n"));

  ConnectionLog::add("next");
  ConnectionLog::flush();
  EXPECT_EQ(contentOf(log()), "2026-03-01T12:00:00Z next profile=- folder=-\n");
  EXPECT_EQ(modeOf(log()), 0600);
}

TEST_F(ConnectionLogTest, LinesAddedUpToTheDetachAreAllWrittenInOrder) {
  for (int i = 0; i < 500; ++i) ConnectionLog::add("e" + std::to_string(i));
  // No flush comes before this, so detaching itself has to write whatever is still waiting before
  // it returns.
  ConnectionLog::detach();  // what quitting does
  std::istringstream written(contentOf(log()));
  int count = 0;
  for (std::string line; std::getline(written, line); ++count) {
    // The running count is also the number expected in the event's name, so a lost, repeated or
    // swapped line shows up here.
    EXPECT_EQ(line, "2026-03-01T12:00:00Z e" + std::to_string(count) + " profile=- folder=-");
  }
  EXPECT_EQ(count, 500);
}

TEST_F(ConnectionLogTest, NothingIsWrittenWithoutADataFolderOrOnceDetached) {
  // Attaches over the attachment made in SetUp, with no detach between; the check at the end shows
  // that the first folder got nothing either.
  ConnectionLog::attach(folder / "missing", clock);
  ConnectionLog::add("hello");
  ConnectionLog::flush();
  EXPECT_FALSE(fs::exists(folder / "missing"));

  ConnectionLog::detach();
  ConnectionLog::add("hello");
  ConnectionLog::flush();
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace app
