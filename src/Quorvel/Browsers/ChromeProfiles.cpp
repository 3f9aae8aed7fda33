/*
 * Reads the profile lists of the Chrome-family browsers, ties extension identities to profile
 * folders, and finds and starts browser programs. Two questions are kept apart: installations()
 * says where user-data folders would be, while installedPrograms() says which programs can be
 * started. Profiles flow from installations() through profilesIn() and profilesFrom(), which
 * stores each folder in the form made by qualifiedFolder(); locate() turns that form back into a
 * browser and a plain name before a scan or a launch. ProfileCache keeps the result of one such
 * reading, with file stamps that tell it when to read again. Browser pointers all lead into the
 * one static table, and its first entry is recognised by address.
 */
#include "Quorvel/Browsers/ChromeProfiles.hpp"

#include <sys/stat.h>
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

// "Local State" is small (tens of kilobytes with many profiles); anything
// far larger is not a browser's.
constexpr std::size_t maxLocalStateBytes = 8u << 20;

// Returns a copy, so later changes to the environment cannot invalidate it. A variable that is set
// but empty still counts as set; only a missing one gives none.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Logs a line unless it is the one logged last: the profile list is read
// again and again (at every connection, while the onboarding is open), and
// one damaged file must not fill the log.
void logOnce(const std::string& line) {
  static std::string last;
  if (line == last) return;
  last = line;
  base::logLine(line);
}

// Takes the packed number as red, green, blue from high to low and leaves alpha at 1. For example,
// -65536 is 0xFFFF0000 in its low 32 bits, the mask leaves 0xFF0000, and the result is red 1,
// green 0, blue 0.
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
    // Without a collator the order falls back to plain byte comparison, so sorting still works,
    // but "Profile 10" then comes before "Profile 2".
    if (U_FAILURE(status)) {
      collator_.reset();
      return;
    }
    // Secondary strength ignores case but still tells accents apart. Names that differ only in
    // case therefore compare equal, and the stable sort in profilesFrom() keeps them in the order
    // they came.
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

// The regular-file test is needed because a directory normally passes the X_OK check too. Symbolic
// links are followed, and a path that cannot be examined counts as not executable.
bool isExecutableFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// Searches PATH from left to right and returns the first match. Empty entries, as in
// "/bin::/usr/bin", are skipped rather than read as the current folder. The built-in list applies
// only when PATH is not set at all.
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

// The program that starts `browser`: SIDEBAR_BROWSER_APP, else its own on PATH.
std::optional<fs::path> programOf(const Browser& browser) {
  // The override answers for whichever browser is asked about and is not checked for existence.
  // While it is set, installedPrograms() therefore lists every browser of the table, all with this
  // same program.
  if (auto app = environment("SIDEBAR_BROWSER_APP")) return fs::path(*app);
  return onPath(browser.program);
}

// Whether a process runs `program` (or, for a launcher script, the browser
// binary beside it).
bool runs(const fs::path& program) {
  std::error_code error;
  // PATH often holds a symbolic link, while /proc shows the real binary. Resolving the link first
  // makes the comparisons of paths and parent folders below meaningful. A program that does not
  // exist cannot be resolved and counts as not running.
  fs::path target = fs::canonical(program, error);
  if (error) return false;
  fs::directory_iterator processes("/proc", error);
  if (error) return false;
  for (const auto& process : processes) {
    std::string pid = process.path().filename().string();
    // Only the numeric entries of /proc are processes.
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
    std::error_code unreadable;
    fs::path executable = fs::read_symlink(process.path() / "exe", unreadable);
    // The exe link cannot be read for processes of other users, for kernel threads, or for a
    // process that has just ended. Those are passed over instead of ending the search.
    if (unreadable) continue;
    // Google Chrome's launcher script runs "chrome" beside it; Debian's
    // Chromium runs /usr/lib/chromium/chromium from /usr/bin/chromium.
    if (executable == target) return true;
    if (executable.parent_path() == target.parent_path() && executable.filename() == "chrome") return true;
    if (executable.filename() == target.filename() && executable.parent_path().filename() == target.filename())
      return true;
  }
  return false;
}

// The browsers whose program is installed, in table order, with it.
std::vector<std::pair<const Browser*, fs::path>> installedPrograms() {
  std::vector<std::pair<const Browser*, fs::path>> found;
  for (const Browser& browser : browsers()) {
    if (auto program = programOf(browser)) found.emplace_back(&browser, *program);
  }
  return found;
}

// Splits at U+001F and drops empty pieces. Spaces do not separate, so an argument may contain
// them: "--a", the separator, "--b c" gives the two arguments "--a" and "--b c".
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

// Builds the command line as program, then SIDEBAR_BROWSER_ARGS, then the caller's arguments, and
// returns without waiting for the browser to end. Both launch() and launchIn() finish here, so a
// failed start is logged in one place.
void start(const Browser& browser, const fs::path& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{program.string()};
  for (std::string& extra : extraArguments()) argv.push_back(std::move(extra));
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  base::SpawnOptions options;
  if (auto data = environment("SIDEBAR_DATA_DIR")) options.environment = {{"SIDEBAR_DATA_DIR", *data}};
  base::Result<pid_t> child = base::spawn(argv, options);
  if (!child.ok()) {
    // Google Chrome keeps the wording the rest of the system knows.
    std::string_view name = &browser == &browsers().front() ? "Chrome" : browser.name;
    base::logLine("couldn't start " + std::string(name) + ": " + child.message());
    return;
  }
  // Collect the browser when it ends, so it leaves no zombie behind.
  std::thread([pid = child.value()] {
    // The detached thread owns nothing but its copy of the process id, so it may outlive this call
    // and the caller's objects. waitpid is repeated when a signal interrupts it; any other failure
    // ends the thread.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

// The table is built once and never changed, so pointers and references into it stay valid for the
// life of the program. Pass entries by reference or pointer: the first one is recognised by its
// address, and a copy of it would wrongly be given a prefix by qualifiedFolder().
const std::vector<Browser>& browsers() {
  static const std::vector<Browser> table = {
      {"google-chrome", "Google Chrome", "google-chrome", "google-chrome"},
      {"google-chrome-beta", "Google Chrome Beta", "google-chrome-beta", "google-chrome-beta"},
      {"google-chrome-unstable", "Google Chrome Dev", "google-chrome-unstable", "google-chrome-unstable"},
      {"chromium", "Chromium", "chromium", "chromium"},
  };
  return table;
}

const Browser* browserWithId(std::string_view id) {
  for (const Browser& browser : browsers()) {
    if (browser.id == id) return &browser;
  }
  return nullptr;
}

std::vector<Installation> installationsUnder(const fs::path& configFolder) {
  std::vector<Installation> found;
  for (const Browser& browser : browsers()) found.push_back({&browser, configFolder / browser.configFolder});
  return found;
}

std::vector<Installation> installations() {
  // The single entry is given the first browser, so folders found there are stored without a
  // prefix. Both branches return at least one installation, which root() relies on when it takes
  // the front.
  if (auto folder = environment("SIDEBAR_CHROME_DIR")) return {{&browsers().front(), fs::path(*folder)}};
  return installationsUnder(base::Defaults::defaultConfigFolder());
}

std::string qualifiedFolder(const Browser& browser, std::string_view folder) {
  if (&browser == &browsers().front()) return std::string(folder);
  return std::string(browser.id) + "/" + std::string(folder);
}

bool isSoundFolderName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // The cast keeps the bytes of UTF-8 names from turning negative where char is signed; they
    // would then look like control characters, and a name with an accent would be refused.
    auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
  });
}

// The reverse of qualifiedFolder(). "chromium/Default" splits at the first slash into the id
// "chromium" and the folder "Default"; plain "Default" has no slash and stays with the first
// browser. In "chromium/a/b" the remainder "a/b" still holds a slash, so the name check refuses
// it.
std::optional<std::pair<const Browser*, std::string>> locate(std::string_view qualified) {
  const Browser* browser = &browsers().front();
  std::string_view folder = qualified;
  if (auto slash = qualified.find('/'); slash != std::string_view::npos) {
    browser = browserWithId(qualified.substr(0, slash));
    folder = qualified.substr(slash + 1);
  }
  if (!browser || !isSoundFolderName(folder)) return std::nullopt;
  return std::pair{browser, std::string(folder)};
}

fs::path root() { return installations().front().root; }

std::vector<Info> profilesFrom(std::string_view localState, const Browser& browser, std::size_t* skipped) {
  // Parsing is asked not to throw: malformed text gives a discarded value and so an empty list. An
  // empty result alone therefore does not tell damage from a browser without profiles;
  // profilesIn() checks that separately.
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
    // A name that would lead out of the browser's folder, or that no folder
    // can have, is nothing the browser wrote.
    if (!isSoundFolderName(folder)) {
      if (skipped) ++*skipped;
      continue;
    }
    Info info{qualifiedFolder(browser, folder), name->get<std::string>(), std::nullopt, std::string(browser.id)};
    // A present but unusable highlight colour does not fall back.
    if (auto highlight = entry.find("profile_highlight_color"); highlight != entry.end())
      info.color = colorOf(*highlight);
    else if (auto avatar = entry.find("default_avatar_fill_color"); avatar != entry.end())
      info.color = colorOf(*avatar);
    found.push_back(std::move(info));
  }
  // All folders in this list carry the same prefix or none, so comparing the qualified names
  // orders them by their plain names.
  StandardOrder before;
  std::stable_sort(found.begin(), found.end(),
                   [&](const Info& a, const Info& b) { return before(a.folder, b.folder); });
  return found;
}

std::vector<Info> profilesFrom(std::string_view localState) {
  return profilesFrom(localState, browsers().front());
}

std::vector<Info> profilesIn(const std::vector<Installation>& installations) {
  std::vector<Info> all;
  for (const Installation& installation : installations) {
    fs::path file = installation.root / "Local State";
    // Three outcomes are told apart: a failed read is logged, a missing file is passed over
    // silently, and text goes on to be parsed. A problem with one browser does not keep the others
    // from being listed.
    auto text = base::readFileIfPresent(file, maxLocalStateBytes);
    if (!text.ok()) {
      logOnce("couldn't read " + base::escapeControl(file.string()) + ": " + text.message());
      continue;
    }
    if (!text.value()) continue;
    std::size_t skipped = 0;
    std::vector<Info> found = profilesFrom(*text.value(), *installation.browser, &skipped);
    // The second parse runs only when nothing was found. It separates text that is not JSON, which
    // is logged, from valid JSON that lists no usable profile, which is not.
    if (found.empty() && !nlohmann::json::accept(*text.value()))
      logOnce("couldn't read " + base::escapeControl(file.string()) + ": not JSON");
    if (skipped > 0)
      logOnce("skipped " + std::to_string(skipped) + " profile(s) with unusable folder names in " +
              base::escapeControl(file.string()));
    for (Info& info : found) all.push_back(std::move(info));
  }
  return all;
}

std::vector<Info> profiles() { return profilesIn(installations()); }

std::vector<std::pair<std::string, std::string>> list() {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (Info& info : profiles()) pairs.emplace_back(std::move(info.folder), std::move(info.name));
  return pairs;
}

// A list that has entries is returned unchanged. With nothing listed and only Chromium installed,
// the result is one profile with the folder "chromium/Default", the name "Chromium" and the
// browser id "chromium".
std::vector<Info> offered(std::vector<Info> listed, const std::vector<const Browser*>& installed) {
  if (!listed.empty()) return listed;
  const Browser& browser = installed.empty() ? browsers().front() : *installed.front();
  listed.push_back({.folder = qualifiedFolder(browser, "Default"),
                    .name = std::string(browser.name),
                    .browser = std::string(browser.id)});
  return listed;
}

ProfileCache::ProfileCache(std::function<std::vector<Installation>()> installations)
    : installations_(std::move(installations)) {}

std::vector<ProfileCache::Stamp> ProfileCache::stamps(const std::vector<Installation>& installations) {
  std::vector<Stamp> found;
  found.reserve(installations.size());
  for (const Installation& installation : installations) {
    struct stat info{};
    Stamp stamp;
    // A file that cannot be examined keeps the default stamp, whose size of -1 no real file has.
    // One stamp is added per installation either way, so positions match between two looks and a
    // file that appears or vanishes shows as a change.
    if (::stat((installation.root / "Local State").c_str(), &info) == 0) {
      stamp = Stamp{.device = static_cast<std::uint64_t>(info.st_dev),
                    .inode = static_cast<std::uint64_t>(info.st_ino),
                    .size = static_cast<std::int64_t>(info.st_size),
                    .modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                                  info.st_mtim.tv_nsec};
    }
    found.push_back(stamp);
  }
  return found;
}

// Touches no member of the cache, which is what lets it run on another thread; the result reaches
// the cache only through take().
ProfileCache::Snapshot ProfileCache::read(const std::vector<Installation>& installations) {
  Snapshot snapshot;
  // Stamped before reading: a write during the read is seen at the next look.
  snapshot.stamps = stamps(installations);
  snapshot.profiles = profilesIn(installations);
  return snapshot;
}

// Replaces stamps, profiles and the derived flag together, so they describe the same reading. It
// also counts as a look, so the next check waits a full interval from `now`.
void ProfileCache::take(Snapshot snapshot, double now) {
  read_ = std::move(snapshot.stamps);
  lookedAt_ = now;
  profiles_ = std::move(snapshot.profiles);
  // Only a profile of the first browser can be stored as plain "Default"; Chromium's is
  // "chromium/Default" and does not match.
  chromeHasDefault_ = std::any_of(profiles_.begin(), profiles_.end(), [](const Info& info) {
    return info.folder == "Default";
  });
}

void ProfileCache::refresh(double now) { take(read(installations_()), now); }

// Records the time of the look but leaves the stamps of the last reading alone, so a change keeps
// being reported at later looks until take() stores a new snapshot. After a look at 10, a call at
// 11.5 returns false without touching a file, and a call at 12 looks again.
bool ProfileCache::changed(double now) {
  if (lookedAt_ && now - *lookedAt_ < lookInterval) return false;
  lookedAt_ = now;
  return stamps(installations_()) != read_;
}

bool ProfileCache::refreshIfChanged(double now) {
  if (!changed(now)) return false;
  refresh(now);
  return true;
}

std::optional<std::string> ProfileCache::nameOf(std::string_view folder) const {
  for (const Info& info : profiles_) {
    if (info.folder == folder) return info.name;
  }
  return std::nullopt;
}

// Keeps the built-in identifiers first and adds each further one once, in the order given.
std::vector<std::string> extensionIDs(const std::vector<std::string>& added) {
  const auto& built = sidebar::ChromeHelper::extensionIDs();
  std::vector<std::string> ids(built.begin(), built.end());
  for (const std::string& id : added) {
    if (std::ranges::find(ids, id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

// Gathers candidate folders for each browser from two sources, the disk and the profile list, and
// scans them for the identities. The set removes folders found both ways. If the same identity
// turns up under two installations, the later one replaces the earlier in the map.
sidebar::ChromeProfileMap::FolderMap foldersIn(const std::vector<Installation>& installations,
                                               const std::vector<Info>& listed, const std::vector<std::string>& ids) {
  sidebar::ChromeProfileMap::FolderMap map;
  for (const Installation& installation : installations) {
    std::set<std::string> names;
    std::error_code error;
    // A user-data folder that does not exist or cannot be opened sets the error instead of
    // throwing; the listed profiles are still tried.
    fs::directory_iterator entries(installation.root, error);
    if (!error) {
      for (const auto& entry : entries) {
        for (std::string_view storage : sidebar::ChromeProfileMap::storage) {
          std::error_code missing;
          if (fs::exists(entry.path() / storage, missing)) {
            names.insert(entry.path().filename().string());
            // One kind of extension storage is enough to make the folder a candidate.
            break;
          }
        }
      }
    }
    for (const Info& info : listed) {
      if (info.browser != installation.browser->id) continue;
      // The listed folder is in its stored form, while the scan works inside one browser's root
      // and needs the plain name. qualifiedFolder() puts the prefix back on the results below.
      if (auto located = locate(info.folder)) names.insert(located->second);
    }
    for (auto& [id, folder] : sidebar::ChromeProfileMap::scan(installation.root, {names.begin(), names.end()}, ids))
      map[id] = qualifiedFolder(*installation.browser, folder);
  }
  return map;
}

sidebar::ChromeProfileMap::FolderMap folders(const std::vector<std::string>& ids) {
  // Asked once, so that the profile list and the scan work on the same set of folders.
  const std::vector<Installation> browsers = installations();
  return foldersIn(browsers, profilesIn(browsers), ids);
}

// `program` changes only what is started, not which browser is chosen or whether it counts as
// running. The choice still rests on the browsers' own programs, so with none of them found
// nothing starts, even when `program` is given.
void launch(const std::vector<std::string>& arguments, const std::optional<fs::path>& program) {
  auto programs = installedPrograms();
  if (programs.empty()) return;
  // The browser the user has open wins over one merely installed.
  auto chosen = std::find_if(programs.begin(), programs.end(), [](const auto& entry) { return runs(entry.second); });
  bool isRunning = chosen != programs.end();
  if (!isRunning) chosen = programs.begin();
  if (arguments.empty() && isRunning) return;
  start(*chosen->first, program.value_or(chosen->second), arguments);
}

void launchIn(std::string_view folder, const std::vector<std::string>& arguments,
              const std::optional<fs::path>& given) {
  auto located = locate(folder);
  if (!located) {
    base::logLine("not starting a browser in an unusable profile folder: " + base::escapeControl(folder));
    return;
  }
  const Browser& browser = *located->first;
  std::optional<fs::path> program = programOf(browser);
  // The given program only stands in for one that was found; a browser that is not installed still
  // ends in the log line below.
  if (program && given) program = given;
  if (!program) {
    logOnce("couldn't start " + std::string(browser.name) + ": " + std::string(browser.program) +
            " is not installed");
    return;
  }
  // The folder name is passed inside a single argument, so spaces need no quoting:
  // "chromium/Profile 1" becomes "--profile-directory=Profile 1".
  std::vector<std::string> all{"--profile-directory=" + located->second};
  all.insert(all.end(), arguments.begin(), arguments.end());
  start(browser, *program, all);
}

// When the address is left out, the browser is still started in the profile, just without a page
// to open.
void open(const std::string& address, const std::string& folder, const std::optional<fs::path>& program) {
  std::vector<std::string> arguments;
  if (address.starts_with('-'))
    base::logLine("not passing an address that reads as an option to Chrome: " + address);
  else
    arguments.push_back(address);
  launchIn(folder, arguments, program);
}

bool installed() { return !installedPrograms().empty(); }

std::vector<const Browser*> installedBrowsers() {
  std::vector<const Browser*> found;
  for (const Browser& browser : browsers()) {
    // Asks PATH directly instead of programOf(), which would report every browser as present while
    // SIDEBAR_BROWSER_APP is set. The override matters here only when PATH has none of them, so
    // one browser found on PATH is still named on its own.
    if (onPath(browser.program)) found.push_back(&browser);
  }
  if (found.empty() && environment("SIDEBAR_BROWSER_APP")) {
    for (const Browser& browser : browsers()) found.push_back(&browser);
  }
  return found;
}

std::optional<std::string> soleBrowserName(const std::vector<const Browser*>& installed) {
  if (installed.size() != 1 || installed.front() == nullptr) return std::nullopt;
  return std::string(installed.front()->name);
}

std::string browserName(const std::vector<const Browser*>& installed) {
  return soleBrowserName(installed).value_or("your browser");
}

sidebar::SidebarData::ProfileNaming profileNaming(const std::vector<const Browser*>& installed) {
  sidebar::SidebarData::ProfileNaming naming;
  naming.browser = soleBrowserName(installed).value_or("Browser");
  // The family holds the names of the whole table, whatever is installed.
  for (const Browser& browser : browsers()) naming.family.emplace_back(browser.name);
  return naming;
}

// The fallback serves a profile whose browser id is empty or unknown: "chromium/Default" still
// leads to Chromium, and a plain folder name to the first browser.
const Browser* browserOf(const Info& profile) {
  if (const Browser* named = browserWithId(profile.browser)) return named;
  if (auto located = locate(profile.folder)) return located->first;
  return nullptr;
}

// Each program checked may walk all of /proc, so the search stops at the first one found running.
bool running() {
  for (const auto& [browser, program] : installedPrograms()) {
    if (runs(program)) return true;
  }
  return false;
}

}  // namespace app::ChromeProfiles
