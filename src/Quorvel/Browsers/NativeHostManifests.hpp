#pragma once

// The native-messaging manifest that lets each Chrome-family browser start
// our host: written into the "NativeMessagingHosts" folder of every browser
// whose user-data folder exists, at start and again as soon as a browser's
// folder appears (a browser first run after us), and rewritten only when the
// file does not already hold exactly what we would write.
//
// Allowed origins: the extension identifiers the application was built with,
// then those the user adds without rebuilding: the "extensionIDs" setting (an
// array of strings) in the application's preferences and the
// SIDEBAR_EXTENSION_IDS variable (separated by commas or spaces).
//
// A "NativeMessagingHosts" that is a symbolic link is never followed (it may
// lead anywhere outside the browser's folder); it, and a folder we cannot
// write, is reported once until its state changes.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace app {

class NativeHostManifests {
 public:
  // How often the browsers' folders are looked for, seconds: a browser's
  // extension retries its connection at least this often.
  static constexpr double checkInterval = 2;
  // The setting that adds extension identifiers.
  static constexpr std::string_view idsSetting = sidebar::preference::extensionIDs;
  static constexpr const char* idsVariable = "SIDEBAR_EXTENSION_IDS";

  // The identifiers the user adds: the setting's, then the variable's
  // (`variable` is its value, when set). Entries that are not extension
  // identifiers are dropped with one log line.
  static std::vector<std::string> addedIDs(const base::Defaults& defaults, const std::optional<std::string>& variable);

  NativeHostManifests(base::RunLoop& loop, std::string hostPath, std::vector<ChromeProfiles::Installation> browsers,
                      std::vector<std::string> addedIDs);
  NativeHostManifests(const NativeHostManifests&) = delete;
  NativeHostManifests& operator=(const NativeHostManifests&) = delete;

  // Writes into every browser folder there is, then looks for new ones every
  // checkInterval.
  void start();
  // Writes into every browser folder that appeared since the last look (all
  // of them at the first look), and tries again where the last write failed.
  void check();

  // The manifest's path in a browser's user-data folder.
  static std::filesystem::path manifestPath(const std::filesystem::path& browserRoot);
  const std::string& text() const { return text_; }

 private:
  void write(const ChromeProfiles::Installation& browser);
  void report(const std::filesystem::path& root, const std::string& problem);

  base::RunLoop& loop_;
  std::vector<ChromeProfiles::Installation> browsers_;
  std::string text_;
  base::Timer timer_;
  // Whether each browser folder was there at the last look.
  std::map<std::filesystem::path, bool> present_;
  // The problem last reported for each browser folder.
  std::map<std::filesystem::path, std::string> reported_;
};

}  // namespace app
