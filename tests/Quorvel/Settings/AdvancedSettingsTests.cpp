/*
 * Checks the export of the sidebar layout to a file, the import of Arc's Spaces and the button
 * that reveals the data folder. The fixture holds a state, a model and a record that answers the
 * file dialogs, so a test sets the answer first, then runs the action by a click or a direct call.
 * Afterwards it reads the file on disk, the layout or the model's status line, which the view
 * shows as a note in the row. Files are written to real temporary folders, so links and modes
 * behave as the system makes them.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string_view>

#include "Base/JsonReader.hpp"
#include "Base/Text.hpp"
#include "Quorvel/Settings/AdvancedSettings.hpp"
#include "Quorvel/Settings/SettingsSupport.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "SidebarCore/ArcImport.hpp"
#include "Support/TempFolder.hpp"

using app::AdvancedSettings;
using settingstest::Fixture;
using settingstest::RefusingFolder;
using testsupport::contentOf;
using viewsupport::space;
using viewsupport::stateWith;

namespace fs = std::filesystem;

namespace {

// The project's own Arc sidebar files of every shape the reader takes (both
// top-level forms, nesting, cycles, shared ids), found through the source
// tree.
fs::path arcFixture(std::string_view name) {
  return fs::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc" / name / "StorableSidebar.json";
}
constexpr const char* arcFixtures[] = {"full", "deep", "cycle", "root-level", "shared-ids", "sync-state"};

// A layout with a tab whose address holds slashes, a folder and a rule.
Fixture fixture() {
  sidebar::Space home = space("H", "Home");
  // The slashes in the path and the query let the export test see that they are escaped
  // everywhere, not just after the scheme.
  home.pinned = {sidebar::Node{.id = "T1", .kind = sidebar::Node::Kind::tab, .title = "Docs",
                               .url = "https://example.com/a/b?c=d/e"}};
  // Two Spaces to start with; the import tests count on that number.
  Fixture f(stateWith({home, space("W", "Work")}));
  f.state->setRules({{.hosts = {"github.com"}, .toSpace = true, .spaceID = "W", .exact = true}});
  return f;
}

sidebar::ArcLayout parse(const std::string& text) {
  base::Result<base::JsonDocument> document = base::parseJson(text);
  EXPECT_TRUE(document.ok()) << text;
  // On a parse failure this empty layout is returned, so the caller's comparison fails as well
  // instead of the test stopping here.
  sidebar::ArcLayout layout;
  if (document.ok()) {
    EXPECT_TRUE(sidebar::readJson(document->root(), layout).ok());
  }
  return layout;
}

// Two files that exist at once on a file system have different inode numbers, so a changed number
// shows that a path now names another file.
ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_ino;
}

std::string noteOf(ui::TestHost& host, const std::string& row) {
  // The note belongs to a row by place, not by parentage: its top edge has to lie strictly between
  // the row's top and bottom. The words sit in a node with the note's exact frame. A row that
  // isn't there and a row without a note both give an empty string.
  const ui::Node* found = host.findLabel("row: " + row);
  if (!found) return {};
  for (const ui::Node* note : host.findAll([](const ui::Node& n) { return n.accessibilityLabel() == "note"; })) {
    if (note->frame().y() > found->frame().y() && note->frame().y() < found->frame().maxY()) {
      for (const ui::Node* text : host.findAll([&](const ui::Node& n) {
             return !n.text().empty() && n.frame() == note->frame();
           })) {
        return std::string(text->text());
      }
    }
  }
  return {};
}

}  // namespace

TEST(AdvancedSettingsExport, TheFileParsesBackToTheLayoutSortedPrettyWithSlashesEscaped) {
  testsupport::TempFolder folder;
  Fixture f = fixture();
  // Set before the click, because the save dialog's answer is taken from this record.
  f.recorded->saveAnswer = folder / "Quorvel Spaces.json";
  ui::TestHost& host = f.show(AdvancedSettings{f.model.get()});
  host.click(host.frameOfLabel("Export Data\u2026").center());

  EXPECT_EQ(f.recorded->proposedNames, std::vector<std::string>{"Quorvel Spaces.json"});
  const std::string text = contentOf(folder / "Quorvel Spaces.json");
  EXPECT_EQ(parse(text), f.state->layout());
  EXPECT_EQ(testsupport::modeOf(folder / "Quorvel Spaces.json"), 0600u);
  EXPECT_NE(text.find("https:\\/\\/example.com\\/a\\/b?c=d\\/e"), std::string::npos) << text;
  EXPECT_EQ(text.find("https://"), std::string::npos);
  EXPECT_NE(text.find("\n  \""), std::string::npos) << "pretty: one member a line";
  // Alphabetical order is checked on three members: favoritesByProfile, then rules, then spaces.
  EXPECT_LT(text.find("\"favoritesByProfile\""), text.find("\"rules\""));
  EXPECT_LT(text.find("\"rules\""), text.find("\"spaces\""));
  EXPECT_EQ(noteOf(host, "Export your Spaces, tabs and routes as a file"), "");
}

TEST(AdvancedSettingsExport, AnExistingFileIsReplacedWholeByRenaming) {
  testsupport::TempFolder folder;
  const fs::path target = folder / "Quorvel Spaces.json";
  std::ofstream(target) << "old content that is longer than nothing";
  ::chmod(target.c_str(), 0644);
  // Taken before the export: writing into the old file would keep this number, renaming a new file
  // over it does not.
  const ino_t before = inodeOf(target);
  Fixture f = fixture();
  f.recorded->saveAnswer = target;
  AdvancedSettings::exportData(*f.model);

  EXPECT_EQ(parse(contentOf(target)), f.state->layout());
  EXPECT_NE(inodeOf(target), before) << "a new file took the old one's name";
  // The old file's 0644 must not carry over to the new one.
  EXPECT_EQ(testsupport::modeOf(target), 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1) << "no temporary left";
}

TEST(AdvancedSettingsExport, ACancelledDialogWritesNothing) {
  testsupport::TempFolder folder;
  Fixture f = fixture();
  // nullopt stands for a dialog closed without a choice. That is no failure, so no status is left
  // either.
  f.recorded->saveAnswer = std::nullopt;
  AdvancedSettings::exportData(*f.model);
  EXPECT_EQ(f.recorded->proposedNames.size(), 1u);
  EXPECT_TRUE(fs::is_empty(folder.path()));
  EXPECT_EQ(f.model->exportStatus(), std::nullopt);
}

TEST(AdvancedSettingsExport, APlaceTheChooserCannotSaveToWritesNothingAndSaysWhy) {
  testsupport::TempFolder folder;
  Fixture f = fixture();
  f.recorded->saveAnswer = folder / "Quorvel Spaces.json";
  // A place is set as well, so the refusal has to win over the answer and nothing may be written
  // there.
  f.recorded->saveRefusal = "the chosen place is not a file on this computer";
  AdvancedSettings::exportData(*f.model);
  EXPECT_TRUE(fs::is_empty(folder.path()));
  EXPECT_EQ(f.model->exportStatus(), "Couldn't export: the chosen place is not a file on this computer");
}

TEST(AdvancedSettingsExport, ALinkOrAFolderAsTargetIsRefusedAndLeftAsItWas) {
  testsupport::TempFolder folder;
  std::ofstream(folder / "real.json") << "keep me";
  // Following this link would overwrite real.json, and renaming over it would lose the link; both
  // are checked at the end.
  fs::create_symlink(folder / "real.json", folder / "link.json");
  fs::create_directory(folder / "folder.json");
  std::ofstream(folder / "folder.json" / "inside") << "keep me too";
  struct Case {
    std::string name;
    std::string status;
  };
  for (const Case& c : std::vector<Case>{{"link.json", "Couldn't export: link.json is a link"},
                                         {"folder.json", "Couldn't export: folder.json is a folder"}}) {
    Fixture f = fixture();
    f.recorded->saveAnswer = folder / c.name;
    ui::TestHost& host = f.show(AdvancedSettings{f.model.get()});
    host.click(host.frameOfLabel("Export Data\u2026").center());
    EXPECT_EQ(f.model->exportStatus(), c.status);
    EXPECT_EQ(noteOf(host, "Export your Spaces, tabs and routes as a file"), c.status) << host.dump();
  }
  EXPECT_TRUE(fs::is_symlink(folder / "link.json"));
  EXPECT_EQ(contentOf(folder / "real.json"), "keep me");
  EXPECT_EQ(contentOf(folder / "folder.json" / "inside"), "keep me too");
}

TEST(AdvancedSettingsExport, AReadOnlyOrFullFileSystemLeavesTheExistingFileAndSaysWhy) {
  for (RefusingFolder::Kind kind : {RefusingFolder::Kind::readOnly, RefusingFolder::Kind::full}) {
    testsupport::TempFolder root;
    RefusingFolder refusing(kind, root / "target", {{"Quorvel Spaces.json", "the export of yesterday"}});
    // Such file systems can't be set up on every machine, so that kind is passed over and the loop
    // goes on to the next.
    if (!refusing.ready()) {
      std::cout << "skipped: no such file system on this machine\n";
      continue;
    }
    Fixture f = fixture();
    f.recorded->saveAnswer = refusing.path() / "Quorvel Spaces.json";
    AdvancedSettings::exportData(*f.model);
    // The old export must survive a failed write: with a full disk, truncating it first would lose
    // both.
    EXPECT_EQ(contentOf(refusing.path() / "Quorvel Spaces.json"), "the export of yesterday");
    ASSERT_TRUE(f.model->exportStatus().has_value());
    EXPECT_TRUE(f.model->exportStatus()->starts_with("Couldn't export: ")) << *f.model->exportStatus();
    // The system's error is named in the line: ENOSPC for the full disk, EROFS for the read-only
    // one.
    EXPECT_NE(f.model->exportStatus()->find(kind == RefusingFolder::Kind::full ? "ENOSPC" : "EROFS"),
              std::string::npos)
        << *f.model->exportStatus();
    // The next export that succeeds clears the line.
    testsupport::TempFolder elsewhere;
    f.recorded->saveAnswer = elsewhere / "Quorvel Spaces.json";
    AdvancedSettings::exportData(*f.model);
    EXPECT_EQ(f.model->exportStatus(), std::nullopt);
  }
}

TEST(AdvancedSettingsImport, WithoutArcDataTheNoteSaysSoAndNothingChanges) {
  testsupport::TempFolder root;
  Fixture f = fixture();
  const sidebar::ArcLayout before = f.state->layout();
  // A folder that doesn't exist and one that exists but is empty give the same message, with the
  // folder's own path in it.
  for (const fs::path& folder : {root / "missing", root.path()}) {
    f.recorded->arcFolder = folder;
    AdvancedSettings::importFromArc(*f.model);
    EXPECT_EQ(f.model->imported(), "No Arc data found in " + folder.string() +
                                       ". Choose Arc's StorableSidebar.json copied from another computer with "
                                       "\u201cChoose File\u2026\u201d.")
        << folder;
  }
  // The loop above ended on root itself, so arcFolder still points here and this broken file is
  // the one read.
  std::ofstream(root / "StorableSidebar.json") << "{\"sidebar\": {\"containers\": [";  // cut off
  AdvancedSettings::importFromArc(*f.model);
  EXPECT_EQ(f.model->imported(), "Arc's sidebar file could not be read, so nothing was imported.");
  EXPECT_EQ(f.state->layout(), before);

  ui::TestHost& host = f.show(AdvancedSettings{f.model.get()});
  EXPECT_EQ(noteOf(host, "Import from Arc"), "Arc's sidebar file could not be read, so nothing was imported.");
}

TEST(AdvancedSettingsImport, ArcFilesOfEveryShapeImportWhatIsSoundAndSayHowMany) {
  for (const char* sample : arcFixtures) {
    testsupport::TempFolder arc;
    fs::copy_file(arcFixture(sample), arc / "StorableSidebar.json");
    // A routing file that is damaged: the Spaces still come in.
    std::ofstream(arc / "StorableLinkRouting.json") << "not json";
    sidebar::ArcImport::ReadReport report;
    // The reader is run directly first, and its counts make up the expected message; the import
    // has to agree with it for each sample.
    const base::Result<sidebar::ArcLayout> read = sidebar::ArcImport::load(arc.path(), &report);
    ASSERT_TRUE(read.ok()) << sample;
    // Without this a sample with no Spaces would pass while proving nothing.
    ASSERT_FALSE(read->spaces.empty()) << sample;

    Fixture f = fixture();
    f.recorded->arcFolder = arc.path();
    AdvancedSettings::importFromArc(*f.model);
    // Tabs nested deeper than folders may be are kept, and said to be.
    const std::string expected = "Added " + base::counted(static_cast<long long>(read->spaces.size()), "Space") + "." +
                                 (report.movedUp == 0 ? ""
                                  : report.movedUp == 1
                                      ? " 1 tab that Arc nests more than 64 folders deep goes into the deepest "
                                        "folder allowed."
                                      : " " + std::to_string(report.movedUp) +
                                            " tabs that Arc nests more than 64 folders deep go into the deepest "
                                            "folder allowed.");
    EXPECT_EQ(f.model->imported(), expected) << sample;
    // The 2 are Home and Work from the fixture, which stay beside the imported Spaces.
    EXPECT_EQ(f.state->layout().spaces.size(), 2 + read->spaces.size()) << sample;
    // Everything is here already the second time.
    AdvancedSettings::importFromArc(*f.model);
    // The file is unchanged, so a second import has to recognise what it added before and add no
    // copies.
    EXPECT_EQ(f.model->imported(), "Added 0 Spaces.") << sample;
  }
}

TEST(AdvancedSettingsImport, ArcSpacesGoIntoTheBrowserProfilesAndNeverIntoASavedSafariProfile) {
  struct Case {
    const char* what;
    std::vector<sidebar::Space> spaces;
    std::optional<std::vector<sidebar::Profile>> profiles;
    std::string into;
  };
  // With a Safari profile first in the list, the Spaces still go to Profile 1; with nothing but
  // Safari's, to Default.
  const std::vector<Case> cases{
      {"a Chrome profile beside Safari's",
       {space("S", "Reading", "Safari"), space("C", "Work", "Profile 1")},
       std::nullopt,
       "Profile 1"},
      {"only Safari's", {space("S", "Reading", "Safari")}, std::nullopt, "Default"},
      // A window's fresh "Default" tied to no browser profile, after the
      // Chromium profile the user set up.
      {"a Chromium profile beside a placeholder",
       {space("C", "Home", "chromium/Default"), space("D", "Home", "Default")},
       std::vector<sidebar::Profile>{
           {.key = "chromium/Default", .name = "Me", .browser = "chrome", .chromeFolder = "chromium/Default"}},
       "chromium/Default"},
  };
  for (const Case& c : cases) {
    testsupport::TempFolder arc;
    fs::copy_file(fs::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc/full/StorableSidebar.json",
                  arc / "StorableSidebar.json");
    Fixture f(stateWith(c.spaces, c.profiles));
    f.recorded->arcFolder = arc.path();
    AdvancedSettings::importFromArc(*f.model);
    // Ids, not titles, tell old Spaces from imported ones, because titles can repeat, as Home does
    // in the last case.
    const std::set<std::string> before = [&] {
      std::set<std::string> ids;
      for (const sidebar::Space& s : c.spaces) ids.insert(s.id);
      return ids;
    }();
    int added = 0;
    for (const sidebar::Space& s : f.state->layout().spaces) {
      if (before.contains(s.id)) continue;
      ++added;
      EXPECT_EQ(s.profile, c.into) << c.what << ": " << s.title;
    }
    // Guards against the loop above passing because nothing was imported.
    EXPECT_GT(added, 1) << c.what;
  }
}

TEST(AdvancedSettings, RevealShowsTheDataFolder) {
  Fixture f = fixture();
  ui::TestHost& host = f.show(AdvancedSettings{f.model.get()});
  host.click(host.frameOfLabel("Show in Files").center());
  // The whole list is compared, so a second reveal from the one click would fail too.
  EXPECT_EQ(f.recorded->revealed, std::vector<fs::path>{"/data/Drennick"});
}
