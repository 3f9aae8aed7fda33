#pragma once

// What the settings pages' tests start from: a settings model over a sidebar
// state with stand-in services that record what the pages ask of them, a
// test host showing a page at the window's size, and folders on file
// systems that refuse writes.

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/Settings/SettingsModel.hpp"
#include "Quorvel/Settings/SettingsWindow.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Node.hpp"
#include "UI/TestHost.hpp"

namespace settingstest {

// The services, recording: links asked for, files the dialog was asked
// about, folders revealed. The dialog answers `saveAnswer`.
struct Recorded {
  std::vector<std::pair<std::string, std::string>> links;
  std::vector<std::string> proposedNames;
  std::vector<std::filesystem::path> revealed;
  std::set<std::string> connected;
  std::optional<std::filesystem::path> saveAnswer;
  // When set, the dialog refuses the place picked, saying this.
  std::optional<std::string> saveRefusal;
  std::filesystem::path arcFolder;
};

struct Fixture {
  explicit Fixture(std::unique_ptr<sidebar::SidebarState> state,
                   std::vector<std::pair<std::string, std::string>> chromeProfiles = {});

  // A host showing `view` at the settings window's page size, with the
  // recording controller's actions.
  ui::TestHost& show(ui::View view);

  // Held apart, so that a fixture can be returned by value.
  std::unique_ptr<actionsupport::RecordingController> controller =
      std::make_unique<actionsupport::RecordingController>();
  std::shared_ptr<Recorded> recorded = std::make_shared<Recorded>();
  std::shared_ptr<sidebar::SidebarState> state;
  std::unique_ptr<app::SettingsModel> model;
  std::unique_ptr<ui::TestHost> host;
};

// The first node under `root` (itself included) that shows exactly `text`,
// or has that accessibility label; null when none does.
const ui::Node* findText(const ui::Node& root, std::string_view text);
const ui::Node* findLabel(const ui::Node& root, std::string_view label);

// A folder on a file system of its own, made for the test and gone after
// it: one that takes no writes at all, or one with no space left. Not every
// machine lets a test mount one: `ready()` says whether it could.
class RefusingFolder {
 public:
  enum class Kind { readOnly, full };
  // Made with `existing` ("name" → content) already in it.
  RefusingFolder(Kind kind, const std::filesystem::path& path,
                 const std::vector<std::pair<std::string, std::string>>& existing);
  ~RefusingFolder();
  RefusingFolder(const RefusingFolder&) = delete;
  RefusingFolder& operator=(const RefusingFolder&) = delete;

  bool ready() const { return ready_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  bool ready_ = false;
};

}  // namespace settingstest
