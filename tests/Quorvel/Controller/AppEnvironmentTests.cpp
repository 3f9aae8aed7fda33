// What the application reads from its environment at start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "Quorvel/Controller/AppEnvironment.hpp"
#include "SidebarCore/ArcImport.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using app::AppEnvironment;
using Variables = std::map<std::string, std::string>;

// Builds the environment from a map in place of the process's own variables, with a fixed home
// folder, so the default paths expected below don't depend on who runs the tests.
AppEnvironment environment(const Variables& variables, const std::optional<fs::path>& executable = std::nullopt) {
  auto lookup = [variables](std::string_view name) -> std::optional<std::string> {
    auto found = variables.find(std::string(name));
    // A missing name gives nullopt but a name set to "" gives an empty string. The tests need
    // both: an empty SIDEBAR_DATA_DIR still switches test mode on, while an empty
    // SIDEBAR_BROWSER_APP counts as not given.
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  return AppEnvironment::from(lookup, "/home/someone", executable);
}

TEST(AppEnvironmentTest, TheDataFolderSwitchesTestModeOnWhateverItsValue) {
  AppEnvironment normal = environment({});
  EXPECT_FALSE(normal.testing);
  EXPECT_EQ(normal.folder, "/home/someone/.local/share/Drennick");
  EXPECT_EQ(normal.configFolder, "/home/someone/.config");

  // With both set, SIDEBAR_DATA_DIR wins and is used as it stands: no "Drennick" is added, and the
  // trailing slash stays, which matters because fs::path compares "/tmp/d/" and "/tmp/d" as
  // different.
  AppEnvironment given = environment({{"SIDEBAR_DATA_DIR", "/tmp/d/"}, {"XDG_DATA_HOME", "/x"}});
  EXPECT_TRUE(given.testing);
  EXPECT_EQ(given.folder, "/tmp/d/");

  // A relative or empty value is taken from the working folder.
  AppEnvironment empty = environment({{"SIDEBAR_DATA_DIR", ""}});
  EXPECT_TRUE(empty.testing);
  EXPECT_TRUE(empty.folder.is_absolute());

  AppEnvironment xdg = environment({{"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/conf"}});
  // The data folder gets the application's own subfolder, while the config folder stays the bare
  // base.
  EXPECT_EQ(xdg.folder, "/data/Drennick");
  EXPECT_EQ(xdg.configFolder, "/conf");
  // Relative XDG folders are not honoured, as the XDG rules say.
  EXPECT_EQ(environment({{"XDG_DATA_HOME", "data"}}).folder, "/home/someone/.local/share/Drennick");
}

TEST(AppEnvironmentTest, HeadlessAndTheScreenListCountOnlyInTestMode) {
  AppEnvironment outside = environment({{"SIDEBAR_HEADLESS", "1"}, {"SIDEBAR_SCREENS", "1:0,0,800,600"}});
  EXPECT_FALSE(outside.headless);
  EXPECT_EQ(outside.testScreens, std::nullopt);

  // SIDEBAR_HEADLESS is empty here and still counts, so its presence decides, not its value.
  AppEnvironment inside = environment(
      {{"SIDEBAR_DATA_DIR", "/tmp/d"}, {"SIDEBAR_HEADLESS", ""}, {"SIDEBAR_SCREENS", "1:0,0,800,600"}});
  EXPECT_TRUE(inside.headless);
  EXPECT_EQ(inside.testScreens, "1:0,0,800,600");
}

TEST(AppEnvironmentTest, TheImportFolderIsTheGivenOneElseArcsOwn) {
  EXPECT_EQ(environment({{"SIDEBAR_IMPORT_DIR", "/arc"}}).arcFolder, "/arc");
  // An empty value falls back just as an unset one does, rather than becoming an empty path.
  EXPECT_EQ(environment({{"SIDEBAR_IMPORT_DIR", ""}}).arcFolder, sidebar::ArcImport::folder());
  EXPECT_EQ(environment({}).arcFolder, sidebar::ArcImport::folder());
}

TEST(AppEnvironmentTest, TheBrowserStartedInPlaceOfTheUsersIsTheGivenOne) {
  EXPECT_EQ(environment({{"SIDEBAR_BROWSER_APP", "/bin/true"}}).browserApp, "/bin/true");
  EXPECT_EQ(environment({{"SIDEBAR_BROWSER_APP", ""}}).browserApp, std::nullopt);
  EXPECT_EQ(environment({}).browserApp, std::nullopt);
}

TEST(AppEnvironmentTest, TheHostCountsOnlyWhenItStandsBesideTheApplication) {
  testsupport::TempFolder folder;
  // No file is created at this path; only the folder it names matters to the search.
  fs::path app = folder / "Quorvel";
  EXPECT_EQ(environment({}, app).hostExecutable, std::nullopt);
  // The temporary stream closes at the end of the statement, and the file it creates has no
  // execute permission.
  std::ofstream(folder / "tavelin") << "#!/bin/sh\n";
  EXPECT_EQ(environment({}, app).hostExecutable, std::nullopt);  // not executable
  ::chmod((folder / "tavelin").c_str(), 0755);
  EXPECT_EQ(environment({}, app).hostExecutable, folder / "tavelin");
  // The executable host is still in the folder, but without the application's path there is
  // nowhere to look for it.
  EXPECT_EQ(environment({}, std::nullopt).hostExecutable, std::nullopt);
}

}  // namespace
