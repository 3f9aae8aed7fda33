#pragma once

// The Chrome-family browsers as the application knows them: Google Chrome
// (stable, beta and unstable) and Chromium, each with its own user-data
// folder, "Local State" profile list, display name and program; the profiles
// listed there; the map from the identity each instance of our extension
// reports to the profile folder it runs in; and starting the browser that owns
// a profile folder, optionally on an address. The browsers' files are only
// read. Everything runs on the caller's thread.
//
// Profile folders are named as the rest of the application stores them: a
// Google Chrome (stable) folder by its plain name ("Default", so that keys
// stored before the other browsers were known keep their meaning), a folder
// of any other browser by the browser's id, "/" and the name
// ("chromium/Default"). A folder name never holds "/" itself, so the two
// forms cannot be confused, and one name in two browsers stays two profiles.
//
// Environment: SIDEBAR_CHROME_DIR replaces the browsers' user-data folders by
// that one folder, read as Google Chrome's (listing and mapping only);
// SIDEBAR_BROWSER_APP replaces the program started; SIDEBAR_BROWSER_ARGS
// (separated by U+001F) adds arguments before the caller's; SIDEBAR_DATA_DIR
// is passed on so that the host the browser starts finds our socket.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SidebarCore/ChromeProfileMap.hpp"
#include "SidebarCore/SidebarData.hpp"

namespace app::ChromeProfiles {

// One browser of the Chrome family.
struct Browser {
  // Also the prefix of its qualified folders; Google Chrome (stable) has none.
  std::string_view id;
  // How the user knows it.
  std::string_view name;
  // Its user-data folder inside the configuration folder (~/.config).
  std::string_view configFolder;
  // The program on PATH that starts it.
  std::string_view program;
};

// Google Chrome, Google Chrome Beta, Google Chrome Dev, Chromium, in that
// order; the first is the one whose folders need no prefix.
const std::vector<Browser>& browsers();
// The browser with that id; none for an unknown id.
const Browser* browserWithId(std::string_view id);

// A browser's user-data folder on this machine.
struct Installation {
  const Browser* browser = nullptr;
  std::filesystem::path root;
};

// Every browser's user-data folder under `configFolder`, in table order,
// whether it exists or not.
std::vector<Installation> installationsUnder(const std::filesystem::path& configFolder);
// SIDEBAR_CHROME_DIR as Google Chrome's only, when set; else
// installationsUnder() the user's configuration folder.
std::vector<Installation> installations();

// A profile folder as stored: `folder` of `browser`, prefixed unless the
// browser is the first of the table.
std::string qualifiedFolder(const Browser& browser, std::string_view folder);
// The browser and the plain folder name of a stored folder; none when the
// prefix names no browser or the name is not a sound folder name.
std::optional<std::pair<const Browser*, std::string>> locate(std::string_view qualified);
// Whether `name` may name a profile folder: not empty, not "." or "..", no
// "/" or "\", no control characters.
bool isSoundFolderName(std::string_view name);

// sRGB components from 0 to 1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  bool operator==(const Color&) const = default;
};

// One browser profile, identified by its (qualified) folder.
struct Info {
  std::string folder;
  std::string name;
  std::optional<Color> color;
  // The id of the browser it belongs to.
  std::string browser;
  bool operator==(const Info&) const = default;
};

// The browser a profile belongs to: the one its `browser` names, else the
// one its folder lies in; none when neither is known.
const Browser* browserOf(const Info& profile);

// Google Chrome's user-data folder: SIDEBAR_CHROME_DIR when set, else
// google-chrome in the user's configuration folder ($XDG_CONFIG_HOME, by
// default ~/.config).
std::filesystem::path root();

// The profiles of every browser's "Local State": browsers in table order,
// each one's profiles sorted by folder as people sort names ("Profile 2"
// before "Profile 10"). A browser without a "Local State" lists nothing; a
// malformed or oversized one, or entries named unsoundly, are skipped with
// one log line. profilesIn() is the one reader of those files: the profile
// cache, the folder scan and the welcome pages all read through it.
std::vector<Info> profiles();
std::vector<Info> profilesIn(const std::vector<Installation>& installations);
// The profiles in the text of one browser's "Local State"; entries with an
// unsound folder name are left out and counted in `skipped` when given.
std::vector<Info> profilesFrom(std::string_view localState, const Browser& browser,
                               std::size_t* skipped = nullptr);
// The same, read as Google Chrome's.
std::vector<Info> profilesFrom(std::string_view localState);
// (folder, name) pairs in the order of profiles().
std::vector<std::pair<std::string, std::string>> list();
// The profiles to offer the user: `listed`, or, while the browsers
// installed (`installed`, the table's first when empty) list none because
// none was ever started, the first one's default profile in its own folder,
// so that picking it binds to the browser really here.
std::vector<Info> offered(std::vector<Info> listed, const std::vector<const Browser*>& installed);

// The profiles of every browser, kept between reads: what a browser event is
// bound by, so that an event reads no file. It is read whole when asked to
// refresh, and otherwise looks at most every `lookInterval` seconds whether
// a browser's "Local State" changed (another file, size or modification
// time: a look costs one stat per browser, no read) and reads again only
// then. Whoever holds it decides when to look; main thread only, except
// read(), which is what a reading away from the main thread runs.
class ProfileCache {
 public:
  static constexpr double lookInterval = 2;

  // What identifies one version of a "Local State": missing is all zero.
  struct Stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  // What one read of every "Local State" found.
  struct Snapshot {
    std::vector<Stamp> stamps;  // taken before reading
    std::vector<Info> profiles;
  };

  // `installations` is asked at each read and look, so that a browser
  // folder that appears later is found; by default installations().
  explicit ProfileCache(std::function<std::vector<Installation>()> installations = ChromeProfiles::installations);

  // Reads every "Local State" now.
  void refresh(double now);
  // Reads again when the last look is `lookInterval` old or more and a
  // "Local State" changed since the last read; whether it read.
  bool refreshIfChanged(double now);

  // The same in three steps, for a reading away from the main thread: the
  // installations to read (asked here), the read (any thread), and taking
  // what it found.
  std::vector<Installation> installationsNow() const { return installations_(); }
  static Snapshot read(const std::vector<Installation>& installations);
  void take(Snapshot snapshot, double now);
  // Whether a "Local State" changed since the last read, looked at only when
  // the last look is `lookInterval` old or more (a stat per browser).
  bool changed(double now);

  // Empty before the first refresh.
  const std::vector<Info>& profiles() const { return profiles_; }
  // The name of a (qualified) profile folder; none for a folder not listed.
  std::optional<std::string> nameOf(std::string_view folder) const;
  // Whether Google Chrome (stable) lists a "Default" profile.
  bool chromeHasDefault() const { return chromeHasDefault_; }

 private:
  static std::vector<Stamp> stamps(const std::vector<Installation>& installations);

  std::function<std::vector<Installation>()> installations_;
  std::vector<Info> profiles_;
  bool chromeHasDefault_ = false;
  std::vector<Stamp> read_;
  std::optional<double> lookedAt_;
};

// The extension identifiers a scan looks for: those the application was
// built with, then `added`, those the user allowed without rebuilding (the
// same ones the native-messaging manifest allows), so that every extension
// allowed to connect is also found in its profile folder.
std::vector<std::string> extensionIDs(const std::vector<std::string>& added = {});

// Scans every profile folder that has extension storage or a "Local State"
// entry, in every browser, for the identities of every extension of `ids`;
// the folders are qualified. foldersIn() takes the profiles listed, as read
// already (profilesIn), rather than reading the "Local State" files again.
sidebar::ChromeProfileMap::FolderMap folders(const std::vector<std::string>& ids = extensionIDs());
sidebar::ChromeProfileMap::FolderMap foldersIn(const std::vector<Installation>& installations,
                                               const std::vector<Info>& listed,
                                               const std::vector<std::string>& ids = extensionIDs());

// Starts a browser with SIDEBAR_BROWSER_ARGS and `arguments`, in the
// background: one that runs already, else the first installed. Without
// arguments, a browser that already runs is left as it is (bringing its
// window forward is the window system's business). Does nothing when none is
// installed; logs when the start fails. `program`, when given, is started in
// place of the chosen browser's own, as SIDEBAR_BROWSER_APP's is, but leaves
// which browsers count as installed as it is (a test's stand-in).
void launch(const std::vector<std::string>& arguments, const std::optional<std::filesystem::path>& program = {});
// Starts the browser that owns the (qualified) profile folder with
// "--profile-directory=<name>" and `arguments`; logs and starts nothing when
// that browser is not installed or the folder is not sound. `program` as for
// launch().
void launchIn(std::string_view folder, const std::vector<std::string>& arguments,
              const std::optional<std::filesystem::path>& program = {});
// launchIn() the folder, on the address. An address beginning with "-" would
// be taken as an option and is never passed.
void open(const std::string& address, const std::string& folder,
          const std::optional<std::filesystem::path>& program = {});

// Whether a browser can be started: SIDEBAR_BROWSER_APP is set, or one of
// the table's programs is on PATH.
bool installed();
// The browsers whose program is on PATH, in table order; with only
// SIDEBAR_BROWSER_APP set, every browser of the table (which one it starts
// is not known).
std::vector<const Browser*> installedBrowsers();
// How a text names the browser the user has: the one browser installed by
// its own name ("Chromium", "Google Chrome"), "your browser" when several
// or none are.
std::string browserName(const std::vector<const Browser*>& installed);
// The name of the one browser installed; none when several or none are.
std::optional<std::string> soleBrowserName(const std::vector<const Browser*>& installed);
// How the sidebar names the profiles it has no name for, with `installed`
// the browsers installed: after the one browser's name, "Browser" where
// several or none are (a profile name is no sentence: "your browser" does
// not fit there).
sidebar::SidebarData::ProfileNaming profileNaming(const std::vector<const Browser*>& installed);
// Whether a process of one of those programs runs.
bool running();

}  // namespace app::ChromeProfiles
