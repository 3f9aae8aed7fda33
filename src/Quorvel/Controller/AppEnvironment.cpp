/*
 * Turns environment variables, the home folder and the executable's path into one AppEnvironment
 * value. fromProcess gathers the real inputs and hands them to from, which applies the rules in
 * order: the data folder first, since its variable decides test mode and the test settings depend
 * on that. File system failures on the way end in a fallback or an unset field, not an exception.
 */
#include "Quorvel/Controller/AppEnvironment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "SidebarCore/ArcImport.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

fs::path homeFolder() {
  // An empty HOME counts as unset, so the password database is asked next, and the root folder is
  // the last resort.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback under the home folder.
fs::path xdgFolder(const AppEnvironment::Lookup& lookup, std::string_view name, const fs::path& fallback) {
  // A relative value is ignored: XDG_DATA_HOME=data still gives ~/.local/share.
  if (auto value = lookup(name); value && !value->empty() && fs::path(*value).is_absolute()) return *value;
  return fallback;
}

std::optional<fs::path> runningExecutable() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return self;
}

}  // namespace

AppEnvironment AppEnvironment::fromProcess() {
  Lookup lookup = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    // The name is copied first because getenv needs a terminated string, which a string_view does
    // not promise.
    if (!value) return std::nullopt;
    return std::string(value);
  };
  return from(lookup, homeFolder(), runningExecutable());
}

AppEnvironment AppEnvironment::from(const Lookup& lookup, const fs::path& home,
                                    const std::optional<fs::path>& executable) {
  AppEnvironment environment;
  std::optional<std::string> dataDir = lookup("SIDEBAR_DATA_DIR");
  environment.testing = dataDir.has_value();
  if (dataDir) {
    std::error_code error;
    fs::path absolute = dataDir->empty() ? fs::current_path(error) : fs::absolute(fs::path(*dataDir), error);
    // On error the value stands as given, so the folder may then be relative or empty.
    environment.folder = error ? fs::path(*dataDir) : absolute;
  } else {
    environment.folder = xdgFolder(lookup, "XDG_DATA_HOME", home / ".local" / "share") / "Drennick";
  }
  environment.headless = environment.testing && lookup("SIDEBAR_HEADLESS").has_value();
  if (environment.testing) environment.testScreens = lookup("SIDEBAR_SCREENS");

  if (auto import = lookup("SIDEBAR_IMPORT_DIR"); import && !import->empty()) {
    environment.arcFolder = *import;
  } else {
    environment.arcFolder = sidebar::ArcImport::folder();
  }
  environment.extensionIDs = lookup("SIDEBAR_EXTENSION_IDS");
  if (auto browser = lookup("SIDEBAR_BROWSER_APP"); browser && !browser->empty()) environment.browserApp = *browser;
  environment.configFolder = xdgFolder(lookup, "XDG_CONFIG_HOME", home / ".config");

  if (executable) {
    fs::path host = executable->parent_path() / "tavelin";
    std::error_code error;
    // The regular file check comes first because a folder can pass X_OK too.
    if (fs::is_regular_file(host, error) && ::access(host.c_str(), X_OK) == 0) environment.hostExecutable = host;
  }
  return environment;
}

}  // namespace app
