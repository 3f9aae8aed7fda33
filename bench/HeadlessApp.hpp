#pragma once

// The whole application launched headless over a benchmark's folder, as the
// benchmarks that time the controller start it: the data folder
// `root`/data, preferences in `root`/config, Arc's files looked for in
// `root`/arc. The caller runs the loop's first turn.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/AppEnvironment.hpp"

namespace bench {

inline std::unique_ptr<app::AppDelegate> launchHeadless(const std::filesystem::path& root,
                                                        const app::AppDelegate::Services& services) {
  const std::map<std::string, std::string> variables{
      {"SIDEBAR_DATA_DIR", (root / "data").string()},
      {"SIDEBAR_HEADLESS", "1"},
      {"XDG_CONFIG_HOME", (root / "config").string()},
      {"XDG_DATA_HOME", (root / "xdg-data").string()},
      {"SIDEBAR_IMPORT_DIR", (root / "arc").string()},
  };
  auto lookup = [&variables](std::string_view name) -> std::optional<std::string> {
    auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  auto app = std::make_unique<app::AppDelegate>(app::AppEnvironment::from(lookup, root, std::nullopt), services);
  app->willFinishLaunching();
  app->didFinishLaunching();
  return app;
}

}  // namespace bench
