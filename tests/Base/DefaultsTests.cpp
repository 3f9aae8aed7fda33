/*
 * Exercises the preferences store against real files in a temporary config folder for each test.
 * Values are written through one Defaults object and checked through a second object or by parsing
 * the JSON file itself. Without attach() a change is on disk when the setter returns. Once
 * attached, the tests call flush() to finish the writing and then runPending() to deliver outcomes
 * on the manual loop, in that order. Log capture and a recording callback show what was logged and
 * what the user was told.
 */
#include "Base/Defaults.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Base/Log.hpp"
#include "Base/RunLoop.hpp"
#include "Support/TempFolder.hpp"

namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testsupport::contentOf;
using testsupport::modeOf;
using testsupport::TempFolder;

constexpr const char* domain = "dev.drennick.quorvel";

// Creates the parent folders first, because opening an output stream does not. The stream is a
// temporary, so the text is flushed and the file closed before put() returns.
void put(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Collects log lines for the life of the test.
struct LogLines {
  // Declared before the capture, so it is constructed earlier and destroyed later than the
  // callback that appends to it.
  std::vector<std::string> lines;
  base::ScopedLogCapture capture{[this](std::string_view line) { lines.emplace_back(line); }};
};

// Sets an environment variable (or unsets it, for nullopt) until the end of
// the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string before the change, since setenv() or unsetenv() may invalidate the
    // pointer from getenv().
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the scope; the tests pass string literals.
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(Defaults, EveryKindOfValueSurvivesAFreshStart) {
  TempFolder config;
  // The explicit length is needed because the first byte is zero and would otherwise end the
  // string at once.
  const std::string bytes("\0\x01\xfe\xff layout", 10);
  {
    // The inner scope destroys the writer, so everything read below must have come from the file.
    base::Defaults defaults(domain, config.path());
    defaults.set("paused", true);
    defaults.set("archiveAfterHours", 24);
    defaults.set("ratio", 0.25);
    defaults.set("searchEngine", "DuckDuckGo");
    defaults.set("hosts", std::vector<std::string>{"a.example", "b.example"});
    defaults.set("window", nlohmann::json{{"width", 257}, {"title", "Tabs"}});
    defaults.setData("sidebarWindows", bytes);
  }
  base::Defaults defaults(domain, config.path());
  EXPECT_EQ(defaults.boolValue("paused"), true);
  EXPECT_EQ(defaults.intValue("archiveAfterHours"), 24);
  EXPECT_EQ(defaults.doubleValue("ratio"), 0.25);
  EXPECT_EQ(defaults.stringValue("searchEngine"), "DuckDuckGo");
  EXPECT_THAT(defaults.stringArrayValue("hosts").value_or(std::vector<std::string>{}),
              ElementsAre("a.example", "b.example"));
  EXPECT_EQ(defaults.dictionaryValue("window"), (nlohmann::json{{"width", 257}, {"title", "Tabs"}}));
  EXPECT_EQ(defaults.dataValue("sidebarWindows"), bytes);
}

TEST(Defaults, DataOfEveryLengthRoundTripsThroughItsTaggedForm) {
  // The lengths run 0, 1, 4, 13, 40 and so on up to 88573; the next step, 265720, passes the
  // bound.
  for (std::size_t length = 0; length < 200000; length = length * 3 + 1) {
    std::string bytes;
    // Because 7 is odd, any 256 consecutive bytes take every possible value, so the longer
    // payloads cover them all.
    for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(i * 7 + length);
    auto tagged = base::Defaults::dataJson(bytes);
    ASSERT_TRUE(tagged.contains("$data"));
    EXPECT_EQ(base::Defaults::bytesOf(tagged), bytes) << "length " << length;
  }
  // The bits of 01 02 split into the six-bit groups 0, 16 and 8, which Base64 writes as A, Q and
  // I, with one = as padding.
  EXPECT_EQ(base::Defaults::dataJson("\x01\x02"), (nlohmann::json{{"$data", "AQI="}}));
}

TEST(Defaults, KeepsOneOwnerOnlyFilePerDomainInTheDrennickFolder) {
  TempFolder config;
  base::Defaults defaults(domain, config.path());
  defaults.setData("blob", "\x01\x02");

  auto file = config / "Drennick" / "dev.drennick.quorvel.json";
  EXPECT_EQ(defaults.file(), file);
  // Owner-only access is expected on the folder as well as on the file.
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(config / "Drennick"), 0700u);
  EXPECT_EQ(nlohmann::json::parse(contentOf(file)), (nlohmann::json{{"blob", {{"$data", "AQI="}}}}));
}

TEST(Defaults, AValueOfAnotherTypeReadsAsAbsent) {
  TempFolder config;
  put(config / "Drennick" / "dev.drennick.quorvel.json", R"({
    "bool": true, "int": 3, "negative": -4, "double": 2.5, "string": "x",
    "strings": ["x", "y"], "mixed": ["x", 1], "dict": {"k": 1},
    "data": {"$data": "AQI="}, "badData": {"$data": "A=B="}, "huge": 18446744073709551615,
    "null": null
  })");
  base::Defaults d(domain, config.path());

  // Which reader gives a value for which key: bool, int, double, string,
  // string array, dictionary, data.
  struct Case {
    const char* key;
    const char* present;  // one letter per reader, '-' for absent
  };
  // An integer also reads as a double, but a double does not read as an integer. One non-string
  // element makes a whole array absent. Tagged data is not offered as a dictionary, even when its
  // Base64 is malformed. The huge number is 2^64 - 1, beyond a signed 64-bit integer, so only the
  // double reader accepts it.
  const Case cases[] = {
      {"bool", "b------"},   {"int", "-id----"},    {"negative", "-id----"},
      {"double", "--d----"}, {"string", "---s---"}, {"strings", "----a--"},
      {"mixed", "-------"},  {"dict", "-----o-"},   {"data", "------x"},
      {"badData", "-------"}, {"huge", "--d----"},  {"null", "-------"},
      {"missing", "-------"},
  };
  for (const auto& c : cases) {
    // Each reader adds one letter or a dash in the fixed order of the table, so a mismatch shows
    // which reader differed. For "int" the result is "-id----".
    std::string got;
    got += d.boolValue(c.key) ? 'b' : '-';
    got += d.intValue(c.key) ? 'i' : '-';
    got += d.doubleValue(c.key) ? 'd' : '-';
    got += d.stringValue(c.key) ? 's' : '-';
    got += d.stringArrayValue(c.key) ? 'a' : '-';
    got += d.dictionaryValue(c.key) ? 'o' : '-';
    got += d.dataValue(c.key) ? 'x' : '-';
    EXPECT_EQ(got, c.present) << c.key;
  }
  EXPECT_EQ(d.intValue("negative"), -4);
  EXPECT_EQ(d.doubleValue("int"), 3.0);
  EXPECT_EQ(d.dataValue("data"), "\x01\x02");
}

// The files of the Drennick folder whose names begin with `prefix`.
std::vector<std::filesystem::path> filesStartingWith(const std::filesystem::path& folder,
                                                     const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  // The iterator throws if the folder is missing, so callers create it first. The order of entries
  // is unspecified, which is harmless while a single match is expected.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

// What the user is told, in order.
struct Told {
  std::vector<std::string> titles;
  // The callback holds a pointer to this object, so a Told must outlive every delivery made
  // through it.
  base::Defaults::Tell tell() {
    return [this](const std::string& title, const std::string& body) { titles.push_back(title + ": " + body); };
  }
};

TEST(Defaults, AnUnreadableFileIsKeptAsideBeforeTheFirstChangeAndTheUserIsToldOnce) {
  const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // The text around the filler adds 8 bytes, so the file is just over the limit while still being
  // valid JSON.
  const std::string oversize = "{\"a\":\"" + std::string(base::Defaults::maxFileBytes, 'x') + "\"}";
  struct Case {
    const char* name;
    std::string text;
  };
  // These texts fail for different reasons: broken syntax, a top level that is not an object, no
  // content, excessive depth and excessive size. The garbage case passes its length because it
  // contains zero bytes.
  const Case cases[] = {
      {"trailing comma", R"({"searchEngine": "DuckDuckGo", "archiveAfterHours": 12,})"},
      {"cut off", "{\"paused\": tru"},
      {"array", "[1, 2]"},
      {"empty", ""},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
      {"nested 100,000 levels", deep},
      {"over the size limit", oversize},
  };
  for (const auto& c : cases) {
    TempFolder config;
    auto folder = config / "Drennick";
    auto file = folder / "dev.drennick.quorvel.json";
    put(file, c.text);
    LogLines log;
    base::ManualRunLoop loop;
    Told told;

    base::Defaults defaults(domain, config.path());
    // The last two texts do hold a key "a", so its absence shows that nothing was taken from them.
    EXPECT_FALSE(defaults.contains("a")) << c.name;
    // The copy is already aside before any value has been set, so the first save cannot destroy
    // the damaged text.
    auto aside = filesStartingWith(folder, "dev.drennick.quorvel.json.damaged-");
    ASSERT_EQ(aside.size(), 1u) << c.name;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the texts, some of which are
    // very large.
    EXPECT_TRUE(contentOf(aside[0]) == c.text) << c.name << ": kept as it was";
    ASSERT_EQ(log.lines.size(), 1u) << c.name;
    EXPECT_THAT(log.lines[0], HasSubstr(aside[0].string()));

    // The damage was found before there was anyone to tell, so the message has to be kept until
    // this call supplies the callback.
    defaults.attach(loop, told.tell());
    defaults.set("paused", false);
    defaults.set("paused", true);
    defaults.flush();
    loop.runPending();
    // The new file holds only what was set in this run; nothing is salvaged from the damaged text.
    EXPECT_EQ(nlohmann::json::parse(contentOf(file)), (nlohmann::json{{"paused", true}})) << c.name;
    EXPECT_TRUE(contentOf(aside[0]) == c.text) << c.name << ": never overwritten";
    ASSERT_EQ(told.titles.size(), 1u) << c.name;
    EXPECT_THAT(told.titles[0], HasSubstr("Your preferences could not be read"));
    EXPECT_THAT(told.titles[0], HasSubstr(aside[0].string()));
  }
}

TEST(Defaults, AFifoInPlaceOfTheFileIsKeptAsideWithoutBlocking) {
  TempFolder config;
  auto folder = config / "Drennick";
  std::filesystem::create_directories(folder);
  auto file = folder / "dev.drennick.quorvel.json";
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would hang
  // the test here.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  LogLines log;

  base::Defaults defaults(domain, config.path());
  defaults.set("paused", true);
  auto aside = filesStartingWith(folder, "dev.drennick.quorvel.json.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  // The entry set aside is still a FIFO, so it was moved as it was and not read and copied.
  EXPECT_TRUE(std::filesystem::is_fifo(aside[0]));
  EXPECT_EQ(nlohmann::json::parse(contentOf(file)), (nlohmann::json{{"paused", true}}));
}

TEST(Defaults, AValueNestedBeyondTheLimitIsRefusedAndTheFileStaysWritable) {
  TempFolder config;
  LogLines log;
  base::Defaults defaults(domain, config.path());
  nlohmann::json deep = 1;
  // Moving the value at each level keeps this linear; copying would duplicate the whole nest
  // 100,000 times.
  for (std::size_t i = 0; i < 100000; ++i) deep = nlohmann::json::array({std::move(deep)});
  defaults.set("deep", std::move(deep));
  EXPECT_FALSE(defaults.contains("deep"));
  EXPECT_THAT(log.lines, Contains(HasSubstr("preference deep not set")));

  nlohmann::json allowed = 1;
  // The loop adds maxDepth - 1 arrays. With the object that holds the keys, the file nests exactly
  // maxDepth levels, the deepest that must be accepted.
  for (std::size_t i = 0; i + 1 < base::Defaults::maxDepth; ++i) allowed = nlohmann::json::array({allowed});
  defaults.set("allowed", allowed);
  base::Defaults again(domain, config.path());
  EXPECT_EQ(again.value("allowed"), allowed) << "what is written reads back";
}

TEST(Defaults, AFailingWriteIsLoggedOncePerCauseAndToldOnceUntilWritingWorksAgain) {
  TempFolder config;
  // A plain file takes the folder's name, so every save fails with ENOTDIR, even for a user whom
  // permissions would not stop.
  put(config / "Drennick", "a file where the folder should be");
  LogLines log;
  base::ManualRunLoop loop;
  Told told;
  base::Defaults defaults(domain, config.path());
  defaults.attach(loop, told.tell());
  // Each round sets, flushes and delivers, so three separate saves fail with the same cause and
  // repeats can be seen to stay silent.
  for (int i = 0; i < 3; ++i) {
    defaults.set("archiveAfterHours", i);
    defaults.flush();
    loop.runPending();
  }
  EXPECT_EQ(defaults.intValue("archiveAfterHours"), 2) << "in effect for this run";
  auto failures = [&] {
    return std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
      return line.find("cannot save preferences dev.drennick.quorvel") != std::string::npos;
    });
  };
  EXPECT_EQ(failures(), 1);
  EXPECT_THAT(log.lines, Contains(HasSubstr("ENOTDIR")));
  ASSERT_EQ(told.titles.size(), 1u);
  EXPECT_THAT(told.titles[0], HasSubstr("Your settings are not being saved"));

  // With the obstacle gone the next save can create the folder, and that success is what allows a
  // later failure to be reported again.
  std::filesystem::remove(config / "Drennick");
  defaults.set("archiveAfterHours", 24);
  defaults.flush();
  loop.runPending();
  EXPECT_THAT(log.lines, Contains(HasSubstr("are saved again")));
  std::filesystem::remove_all(config / "Drennick");
  put(config / "Drennick", "in the way again");
  // A new value is used because setting an equal one counts as no change.
  defaults.set("archiveAfterHours", 25);
  defaults.flush();
  loop.runPending();
  EXPECT_EQ(failures(), 2);
  EXPECT_EQ(told.titles.size(), 2u) << "told again after saving had worked";
}

TEST(Defaults, AttachedWritesHappenOffTheCallersThreadNewestLastAndQuittingFlushes) {
  TempFolder config;
  auto file = config / "Drennick" / "dev.drennick.quorvel.json";
  base::ManualRunLoop loop;
  {
    base::Defaults defaults(domain, config.path());
    defaults.attach(loop, {});
    // Fifty-one changes are made without flush() or a run of the loop, so the file depends on the
    // destructor finishing the writes.
    for (int i = 0; i <= 50; ++i) defaults.set("archiveAfterHours", i);
  }
  // Read before the loop runs, which shows that saving does not wait for it. The value 50 shows
  // that no older write landed last.
  EXPECT_EQ(nlohmann::json::parse(contentOf(file)), (nlohmann::json{{"archiveAfterHours", 50}}));
  loop.runPending();  // outcomes told after the object is gone are dropped
}

TEST(Defaults, ObserversRunOnceForEachRealChangeOfTheirKey) {
  TempFolder config;
  base::Defaults defaults(domain, config.path());
  std::vector<std::optional<std::string>> seen;
  int others = 0;
  // The returned handle keeps the observer registered, so it has to be held in a variable for as
  // long as calls are wanted.
  auto engine = defaults.observe("searchEngine", [&] { seen.push_back(defaults.stringValue("searchEngine")); });
  auto other = defaults.observe("paused", [&] { ++others; });

  defaults.set("searchEngine", "Bing");
  defaults.set("searchEngine", "Bing");  // same value: no change
  defaults.set("searchEngine", 5);       // same key, another type: a change
  defaults.remove("searchEngine");
  defaults.remove("searchEngine");       // already absent
  defaults.set("searchEngine", "Ecosia");
  defaults.set("searchEngine", nullptr);  // null removes
  // Dropping the handle ends the observation, so the change to "Google" below leaves no entry.
  engine.reset();
  defaults.set("searchEngine", "Google");

  // The entries stem from "Bing", the number 5, the first removal, "Ecosia" and null. The number
  // gives nullopt because the key then holds no string.
  EXPECT_THAT(seen, ElementsAre("Bing", std::nullopt, std::nullopt, "Ecosia", std::nullopt));
  EXPECT_EQ(others, 0);
}

TEST(Defaults, AnotherDomainCanBeReadWholeAndRemoved) {
  TempFolder config;
  {
    base::Defaults old("dev.drennick.dev", config.path());
    old.set("searchEngine", "Bing");
    old.setData("sidebarWindows", "layout");
  }
  base::Defaults defaults(domain, config.path());
  // A domain without a file reads as nullopt, which keeps it distinct from an empty one.
  EXPECT_EQ(defaults.persistentDomain("dev.drennick.none"), std::nullopt);

  // Copied value by value, as a migration does, a data value stays data.
  auto oldValues = defaults.persistentDomain("dev.drennick.dev");
  // Fatal on failure, because the loop below dereferences the optional.
  ASSERT_TRUE(oldValues);
  for (const auto& [key, value] : oldValues->items()) defaults.set(key, value);
  EXPECT_EQ(defaults.stringValue("searchEngine"), "Bing");
  EXPECT_EQ(defaults.dataValue("sidebarWindows"), "layout");
  // The receiving domain started empty, so after the copy both must be equal as a whole, including
  // the tagged form of the data.
  EXPECT_EQ(defaults.persistentDomain(domain), oldValues);

  ASSERT_TRUE(defaults.removePersistentDomain("dev.drennick.dev"));
  EXPECT_EQ(defaults.persistentDomain("dev.drennick.dev"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(config / "Drennick" / "dev.drennick.dev.json"));
  EXPECT_TRUE(defaults.removePersistentDomain("dev.drennick.dev")) << "already gone is no error";
}

TEST(Defaults, RemovingItsOwnDomainEmptiesItAndTellsTheObservers) {
  TempFolder config;
  base::Defaults defaults(domain, config.path());
  defaults.set("paused", true);
  int changes = 0;
  auto s = defaults.observe("paused", [&] { ++changes; });

  ASSERT_TRUE(defaults.removePersistentDomain(domain));

  // One present key gives one call, just as remove() would.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(defaults.contains("paused"));
  // The file itself is gone, not rewritten as an empty object.
  EXPECT_FALSE(std::filesystem::exists(defaults.file()));
}

TEST(Defaults, TheConfigFolderComesFromXdgConfigHomeElseHome) {
  // Fixes the fallback, so the expected paths do not depend on who runs the tests.
  ScopedEnv home("HOME", "/home/someone");
  struct Case {
    // nullopt unsets the variable while "" sets it to nothing; both must lead to the fallback
    // under HOME.
    std::optional<std::string> xdg;
    const char* expected;
  };
  const Case cases[] = {
      {"/xdg/config", "/xdg/config"},
      {std::nullopt, "/home/someone/.config"},
      {"", "/home/someone/.config"},
      {"relative/config", "/home/someone/.config"},  // not absolute: ignored
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(base::Defaults::defaultConfigFolder(), c.expected) << c.xdg.value_or("(unset)");
  }

  TempFolder config;
  // Declared after the folder and before the store, so the store is destroyed first, then the
  // variable is restored, and the folder goes last.
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
  // Without a folder argument the constructor has to find it through the environment, as the check
  // on the file confirms.
  base::Defaults defaults(domain);
  defaults.set("paused", true);
  EXPECT_TRUE(std::filesystem::exists(config / "Drennick" / "dev.drennick.quorvel.json"));
}

}  // namespace
