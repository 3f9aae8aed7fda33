#include "Quorvel/Browsers/ChromeProfiles.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "Base/Defaults.hpp"
#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "Base/Spawn.hpp"
#include "SidebarCore/ChromeHelper.hpp"

namespace app::ChromeProfiles {

namespace {

namespace fs = std::filesystem;

// "Local State" is small; anything far larger is not Chrome's.
constexpr std::size_t maxLocalStateBytes = 64u << 20;
constexpr std::string_view chromeProgram = "google-chrome";

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<Color> colorOf(const nlohmann::json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // The low 24 bits, also of a negative number (two's complement).
  auto bits = static_cast<std::uint32_t>(value.get<std::int64_t>()) & 0xFFFFFFu;
  return Color{((bits >> 16) & 0xFF) / 255.0, ((bits >> 8) & 0xFF) / 255.0, (bits & 0xFF) / 255.0};
}

// Names compared as people sort them: numbers by value, letter case ignored.
class StandardOrder {
 public:
  StandardOrder() {
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) {
      collator_.reset();
      return;
    }
    collator_->setStrength(icu::Collator::SECONDARY);
    collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  }
  bool operator()(const std::string& a, const std::string& b) const {
    if (!collator_) return a < b;
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = collator_->compareUTF8(a, b, status);
    return U_SUCCESS(status) ? result == UCOL_LESS : a < b;
  }

 private:
  std::unique_ptr<icu::Collator> collator_;
};

bool isExecutableFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> onPath(std::string_view program) {
  std::string path = environment("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    if (!folder.empty() && isExecutableFile(fs::path(folder) / program))
      return fs::path(folder) / program;
    start = end + 1;
  }
  return std::nullopt;
}

// The program to start: SIDEBAR_BROWSER_APP, else google-chrome on PATH.
std::optional<fs::path> browserProgram() {
  if (auto app = environment("SIDEBAR_BROWSER_APP")) return fs::path(*app);
  return onPath(chromeProgram);
}

std::vector<std::string> extraArguments() {
  std::vector<std::string> arguments;
  std::string text = environment("SIDEBAR_BROWSER_ARGS").value_or("");
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\x1f', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace

fs::path root() {
  if (auto folder = environment("SIDEBAR_CHROME_DIR")) return fs::path(*folder);
  return base::Defaults::defaultConfigFolder() / "google-chrome";
}

std::vector<Info> profilesFrom(std::string_view localState) {
  nlohmann::json state = nlohmann::json::parse(localState, nullptr, false);
  if (state.is_discarded() || !state.is_object()) return {};
  auto section = state.find("profile");
  if (section == state.end() || !section->is_object()) return {};
  auto cache = section->find("info_cache");
  if (cache == section->end() || !cache->is_object()) return {};

  std::vector<Info> found;
  for (const auto& [folder, entry] : cache->items()) {
    if (!entry.is_object()) continue;
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string()) continue;
    Info info{folder, name->get<std::string>(), std::nullopt};
    // A present but unusable highlight colour does not fall back.
    if (auto highlight = entry.find("profile_highlight_color"); highlight != entry.end())
      info.color = colorOf(*highlight);
    else if (auto avatar = entry.find("default_avatar_fill_color"); avatar != entry.end())
      info.color = colorOf(*avatar);
    found.push_back(std::move(info));
  }
  StandardOrder before;
  std::stable_sort(found.begin(), found.end(),
                   [&](const Info& a, const Info& b) { return before(a.folder, b.folder); });
  return found;
}

std::vector<Info> profiles() {
  auto text = base::readFile(root() / "Local State", maxLocalStateBytes);
  if (!text.ok()) return {};
  return profilesFrom(text.value());
}

std::vector<std::pair<std::string, std::string>> list() {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (Info& info : profiles()) pairs.emplace_back(std::move(info.folder), std::move(info.name));
  return pairs;
}

sidebar::ChromeProfileMap::FolderMap folders() {
  fs::path chromeRoot = root();
  std::set<std::string> names;
  std::error_code error;
  fs::directory_iterator entries(chromeRoot, error);
  if (!error) {
    for (const auto& entry : entries) {
      for (std::string_view storage : sidebar::ChromeProfileMap::storage) {
        std::error_code missing;
        if (fs::exists(entry.path() / storage, missing)) {
          names.insert(entry.path().filename().string());
          break;
        }
      }
    }
  }
  for (auto& [folder, name] : list()) names.insert(folder);
  const auto& ids = sidebar::ChromeHelper::extensionIDs();
  return sidebar::ChromeProfileMap::scan(chromeRoot, {names.begin(), names.end()},
                                         {ids.begin(), ids.end()});
}

void launch(const std::vector<std::string>& arguments) {
  std::optional<fs::path> program = browserProgram();
  if (!program) return;
  if (arguments.empty() && running()) return;
  std::vector<std::string> argv{program->string()};
  for (std::string& extra : extraArguments()) argv.push_back(std::move(extra));
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  base::SpawnOptions options;
  if (auto data = environment("SIDEBAR_DATA_DIR")) options.environment = {{"SIDEBAR_DATA_DIR", *data}};
  base::Result<pid_t> child = base::spawn(argv, options);
  if (!child.ok()) {
    base::logLine("couldn't start Chrome: " + child.message());
    return;
  }
  // Collect the browser when it ends, so it leaves no zombie behind.
  std::thread([pid = child.value()] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

void open(const std::string& address, const std::string& folder) {
  std::vector<std::string> arguments{"--profile-directory=" + folder};
  if (address.starts_with('-'))
    base::logLine("not passing an address that reads as an option to Chrome: " + address);
  else
    arguments.push_back(address);
  launch(arguments);
}

bool installed() {
  if (environment("SIDEBAR_BROWSER_APP")) return true;
  return onPath(chromeProgram).has_value();
}

bool running() {
  std::optional<fs::path> program = browserProgram();
  if (!program) return false;
  std::error_code error;
  fs::path target = fs::canonical(*program, error);
  if (error) return false;
  fs::directory_iterator processes("/proc", error);
  if (error) return false;
  for (const auto& process : processes) {
    std::string pid = process.path().filename().string();
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
    std::error_code unreadable;
    fs::path executable = fs::read_symlink(process.path() / "exe", unreadable);
    if (unreadable) continue;
    // Chrome's launcher script runs the browser binary beside it.
    if (executable == target ||
        (executable.parent_path() == target.parent_path() && executable.filename() == "chrome"))
      return true;
  }
  return false;
}

}  // namespace app::ChromeProfiles
