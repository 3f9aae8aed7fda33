// Browser profiles: the list worked out from the layout, names (those made
// up here after the browser installed, or after the one that connected) and
// Chrome folders, switching this window to another profile, moving a Space to
// another profile, and binding the extension instances that connect from
// Chrome to profiles by the identity they report and the folder they run in.
//
// Records are stored only for profiles made or changed here; every change of
// one goes through `updateProfile`, which stores the listed record first.

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Base/Ids.hpp"
#include "Base/Log.hpp"
#include "Base/Text.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

namespace {

constexpr std::string_view chromeBrowser = browserKindName(BrowserKind::chrome);
constexpr std::string_view safariBrowser = browserKindName(BrowserKind::safari);

bool isChrome(const Profile& profile) { return profile.browserKind() == BrowserKind::chrome; }

const Profile* withKey(const std::vector<Profile>& profiles, std::string_view key) {
  auto found = std::ranges::find(profiles, key, &Profile::key);
  return found == profiles.end() ? nullptr : &*found;
}

const Profile* holding(const std::vector<Profile>& profiles, std::string_view identity) {
  auto found = std::ranges::find_if(profiles, [&](const Profile& profile) { return profile.extensionID == identity; });
  return found == profiles.end() ? nullptr : &*found;
}

// The stored profile that holds the identity, when listing every profile
// would find that same one: it is the only holder and the first stored
// profile of its key. Found without walking the Spaces, as browser events ask
// for it with every report; none sends the caller the long way.
const Profile* storedHolding(const ArcLayout& layout, std::string_view identity) {
  if (!layout.profiles) return nullptr;
  const std::vector<Profile>& stored = *layout.profiles;
  const Profile* holder = holding(stored, identity);
  if (!holder || withKey(stored, holder->key) != holder) return nullptr;
  const auto holders = std::ranges::count_if(stored, [&](const Profile& p) { return p.extensionID == identity; });
  return holders == 1 ? holder : nullptr;
}

// A name the sidebar made up rather than one the user or a browser gave: a
// browser's name as `naming` lists them, or "Chrome" or "Browser", alone or
// followed by one blank and one or more digits.
bool isGeneratedName(std::string_view name, const SidebarData::ProfileNaming& naming) {
  auto numberedAfter = [name](std::string_view stem) {
    if (stem.empty() || !name.starts_with(stem)) return false;
    std::string_view rest = name.substr(stem.size());
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest.front() != ' ') return false;
    return std::ranges::all_of(rest.substr(1), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (numberedAfter("Chrome") || numberedAfter("Browser") || numberedAfter(naming.browser)) return true;
  return std::ranges::any_of(naming.family, numberedAfter);
}

// The name after `stem` that the n-th profile of that name gets: the stem
// alone for the first, then "<stem> 2" ...
std::string numbered(const std::string& stem, std::size_t n) {
  return n <= 1 ? stem : stem + " " + std::to_string(n);
}

// The first name after `stem` that no listed profile other than `self` has.
std::string unusedName(const std::vector<Profile>& listed, const std::string& stem, std::string_view self = {}) {
  for (std::size_t n = 1;; ++n) {
    std::string name = numbered(stem, n);
    if (std::ranges::none_of(listed, [&](const Profile& p) { return p.key != self && p.name == name; })) return name;
  }
}

Space homeSpace(const std::string& profile) {
  return Space{.id = base::newId(), .title = "Home", .profile = profile};
}

}  // namespace

std::vector<Profile> SidebarState::profiles() const {
  const ArcLayout& layout = this->layout();
  std::vector<std::string> keys;
  std::set<std::string, std::less<>> seen;
  auto collect = [&](const std::string& key) {
    if (seen.insert(key).second) keys.push_back(key);
  };
  for (const Space& space : layout.spaces) collect(space.profile);
  if (layout.profiles) {
    for (const Profile& profile : *layout.profiles) collect(profile.key);
  }
  std::stable_partition(keys.begin(), keys.end(),
                        [](const std::string& key) { return key != safariProfile; });

  // The stored records by key, looked up once per listed profile; the first
  // record of a key counts, as a search from the front would find it.
  std::unordered_map<std::string_view, const Profile*> records;
  if (layout.profiles) {
    records.reserve(layout.profiles->size());
    for (const Profile& profile : *layout.profiles) records.try_emplace(profile.key, &profile);
  }
  std::vector<Profile> listed;
  listed.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    if (auto stored = records.find(key); stored != records.end()) {
      listed.push_back(*stored->second);
    } else if (key == safariProfile) {
      listed.push_back(Profile{.key = key, .name = "Safari", .browser = std::string(safariBrowser)});
    } else {
      std::string name = numbered(data_->profileNaming().browser, i + 1);
      listed.push_back(Profile{.key = key, .name = std::move(name), .browser = std::string(chromeBrowser)});
    }
  }
  return listed;
}

void SidebarState::updateProfile(const std::string& key, const std::function<void(Profile&)>& change) {
  std::vector<Profile> stored = layout().profiles.value_or(std::vector<Profile>{});
  auto record = std::ranges::find(stored, key, &Profile::key);
  if (record == stored.end()) {
    const std::vector<Profile> listed = profiles();
    const Profile* known = withKey(listed, key);
    if (!known) return;
    stored.push_back(*known);
    record = stored.end() - 1;
  }
  change(*record);
  data_->editLayout([&](ArcLayout& layout) { layout.profiles = std::move(stored); });
}

void SidebarState::renameProfile(const std::string& key, std::string_view name) {
  std::string trimmed = base::trimmedWhitespaceAndNewlines(name);
  if (trimmed.empty()) return;
  updateProfile(key, [&](Profile& profile) { profile.name = std::move(trimmed); });
}

void SidebarState::setChromeFolder(const std::string& key, std::optional<std::string> folder) {
  updateProfile(key, [&](Profile& profile) { profile.chromeFolder = std::move(folder); });
}

void SidebarState::showProfile(const std::string& key) {
  if (currentProfile() == key) return;
  if (const Space* current = space()) lastSpace_[current->profile] = current->id;

  const std::vector<Space>& spaces = layout().spaces;
  std::optional<int> target;
  if (auto remembered = lastSpace_.find(key); remembered != lastSpace_.end()) {
    target = indexOfSpace(remembered->second);
    if (target && spaces[static_cast<std::size_t>(*target)].profile != key) target.reset();
  }
  if (!target) {
    auto first = std::ranges::find(spaces, key, &Space::profile);
    if (first != spaces.end()) target = static_cast<int>(first - spaces.begin());
  }
  if (!target) {
    data_->editLayout([&](ArcLayout& layout) { layout.spaces.push_back(homeSpace(key)); });
    target = static_cast<int>(layout().spaces.size()) - 1;
  }
  setSpaceIndex(*target);
  setSelectedTab(std::nullopt);
}

void SidebarState::setSpaceProfile(int index, const std::string& key) {
  const Space* moving = spaceAt(index);
  if (!moving || moving->profile == key) return;
  const std::string movingId = moving->id;

  // Its pages belong to the other profile's browser: close them there.
  for (const Node& tab : tabsOf(*moving)) unload(tab.id);

  // The hooks may have changed the model.
  std::optional<int> found = indexOfSpace(movingId);
  if (!found) return;
  data_->editLayout([&](ArcLayout& layout) { layout.spaces[static_cast<std::size_t>(*found)].profile = key; });
  setSpaceIndex(*found);
}

std::string SidebarState::unusedProfileKey(const std::string& wanted) const {
  const std::vector<Profile> listed = profiles();
  std::string key = wanted;
  for (int n = 2; withKey(listed, key); ++n) key = wanted + "-" + std::to_string(n);
  return key;
}

void SidebarState::addChromeProfile(Profile profile) {
  Space home = homeSpace(profile.key);
  std::vector<Profile> stored = layout().profiles.value_or(std::vector<Profile>{});
  stored.push_back(std::move(profile));
  data_->editLayout([&](ArcLayout& layout) { layout.profiles = std::move(stored); });
  data_->editLayout([&](ArcLayout& layout) { layout.spaces.push_back(std::move(home)); });
}

bool SidebarState::mayMakeProfileForNewIdentity() {
  SidebarData::NewProfilePace& pace = data_->newProfilePace();
  const base::Date now = data_->clock().now();
  while (!pace.made.empty() && now.secondsSince(pace.made.front()) >= 3600) pace.made.pop_front();
  if (pace.made.size() >= maxNewProfilesPerHour) {
    if (!std::exchange(pace.refusalLogged, true)) {
      base::logLine("browsers connected with more than " + std::to_string(maxNewProfilesPerHour) +
                    " new profile identities within an hour; no profile is made for further ones until the hour has passed");
    }
    return false;
  }
  pace.made.push_back(now);
  pace.refusalLogged = false;
  return true;
}

std::optional<std::string> SidebarState::chromeConnected(const std::string& identity,
                                                         const std::optional<std::string>& browser) {
  if (const Profile* bound = storedHolding(layout(), identity)) return bound->key;
  const std::vector<Profile> listed = profiles();
  if (const Profile* bound = holding(listed, identity)) return bound->key;

  const bool named = browser && !browser->empty();
  auto unbound = std::ranges::find_if(listed, [](const Profile& p) { return isChrome(p) && !p.extensionID; });
  if (unbound != listed.end()) {
    // A placeholder named after the browser installed takes the name of the
    // browser that connected.
    std::optional<std::string> rename;
    if (named && isGeneratedName(unbound->name, data_->profileNaming())) {
      rename = unusedName(listed, *browser, unbound->key);
      if (*rename == unbound->name) rename.reset();
    }
    updateProfile(unbound->key, [&](Profile& profile) {
      profile.extensionID = identity;
      if (rename) profile.name = *rename;
    });
    return unbound->key;
  }

  if (!mayMakeProfileForNewIdentity()) return std::nullopt;
  // A key already taken (its identity moved elsewhere) gets a suffix, so that
  // no two profiles ever share a key.
  std::string key = unusedProfileKey("chrome-" + identity);
  addChromeProfile(Profile{.key = key,
                           .name = unusedName(listed, named ? *browser : data_->profileNaming().browser),
                           .browser = std::string(chromeBrowser),
                           .extensionID = identity});
  return key;
}

std::optional<std::string> SidebarState::chromeConnected(const std::string& identity,
                                                         const std::optional<std::string>& folder,
                                                         const std::optional<std::string>& name,
                                                         const std::optional<std::string>& browser) {
  if (!folder || folder->empty()) return chromeConnected(identity, browser);

  if (const Profile* bound = storedHolding(layout(), identity)) {
    // Nothing to change, the common case: answered without a copy.
    if (bound->chromeFolder &&
        (!name || name->empty() || bound->name == *name || !isGeneratedName(bound->name, data_->profileNaming()))) {
      return bound->key;
    }
  }
  const std::vector<Profile> listed = profiles();
  if (const Profile* bound = holding(listed, identity)) {
    const std::string key = bound->key;
    if (!bound->chromeFolder) setChromeFolder(key, folder);
    nameLikeChrome(key, name);
    return key;
  }

  auto ofFolder = std::ranges::find_if(listed, [&](const Profile& p) {
    return isChrome(p) && (p.chromeFolder ? *p.chromeFolder == *folder : p.key == *folder);
  });
  if (ofFolder != listed.end()) {
    const std::string key = ofFolder->key;
    linkChrome(key, identity);
    setChromeFolder(key, folder);
    nameLikeChrome(key, name);
    return key;
  }

  if (!mayMakeProfileForNewIdentity()) return std::nullopt;
  std::string key = unusedProfileKey(withKey(listed, *folder) ? "chrome-" + identity : *folder);
  addChromeProfile(Profile{.key = key,
                           .name = name && !name->empty() ? *name : *folder,
                           .browser = std::string(chromeBrowser),
                           .extensionID = identity,
                           .chromeFolder = folder});
  return key;
}

void SidebarState::linkChrome(const std::string& key, const std::string& identity) {
  const std::vector<Profile> listed = profiles();
  const Profile* target = withKey(listed, key);
  // Without a target the identity would only be taken from its holder.
  if (!target) return;
  const std::optional<std::string> former = target->extensionID;

  auto holder = std::ranges::find_if(listed, [&](const Profile& p) { return p.key != key && p.extensionID == identity; });
  if (holder != listed.end()) {
    updateProfile(holder->key, [&](Profile& profile) { profile.extensionID = former; });
  }
  updateProfile(key, [&](Profile& profile) { profile.extensionID = identity; });
}

std::optional<std::string> SidebarState::extensionIDOf(std::string_view tabId) const {
  std::optional<int> owner = spaceIndexContaining(tabId);
  const std::string key = owner ? spaceAt(*owner)->profile : currentProfile();
  const std::vector<Profile> listed = profiles();
  const Profile* profile = withKey(listed, key);
  return profile ? profile->extensionID : std::nullopt;
}

std::string SidebarState::profileKeyForChromeFolder(std::string_view folder) const {
  for (const Profile& profile : profiles()) {
    if (isChrome(profile) && profile.chromeFolder == folder) return profile.key;
  }
  return std::string(folder);
}

void SidebarState::nameLikeChrome(const std::string& key, const std::optional<std::string>& name) {
  if (!name || name->empty()) return;
  const std::vector<Profile> listed = profiles();
  const Profile* profile = withKey(listed, key);
  if (!profile || profile->name == *name || !isGeneratedName(profile->name, data_->profileNaming())) return;
  updateProfile(key, [&](Profile& record) { record.name = *name; });
}

void SidebarState::setUpChromeProfiles(const std::vector<std::pair<std::string, std::string>>& picks) {
  for (const auto& [folder, name] : picks) {
    std::string key = profileKeyForChromeFolder(folder);
    if (withKey(profiles(), key)) {
      setChromeFolder(key, folder);
      nameLikeChrome(key, name);
    } else {
      std::vector<Profile> stored = layout().profiles.value_or(std::vector<Profile>{});
      stored.push_back(Profile{.key = std::move(key),
                               .name = name.empty() ? folder : name,
                               .browser = std::string(chromeBrowser),
                               .chromeFolder = folder});
      data_->editLayout([&](ArcLayout& layout) { layout.profiles = std::move(stored); });
    }
  }

  // The "Default" placeholder of a fresh sidebar gives way to the first pick,
  // unless Chrome's own default profile was picked or it is bound already.
  const std::string fallback(defaultProfile);
  if (picks.empty() || std::ranges::any_of(picks, [&](const auto& pick) { return pick.first == fallback; })) return;
  {
    const std::vector<Profile> listed = profiles();
    const Profile* placeholder = withKey(listed, fallback);
    if (placeholder && (placeholder->extensionID || placeholder->chromeFolder)) return;
  }

  const std::string first = profileKeyForChromeFolder(picks.front().first);
  for (std::size_t i = 0; i < layout().spaces.size(); ++i) {
    const Space& space = layout().spaces[i];
    if (space.profile != fallback || !space.pinned.empty() || !space.today.empty()) continue;
    data_->editLayout([&](ArcLayout& layout) { layout.spaces[i].profile = first; });
  }

  const auto& favorites = layout().favoritesByProfile;
  if (auto entry = favorites.find(fallback); entry != favorites.end() && entry->second.empty()) {
    data_->editLayout([&](ArcLayout& layout) { layout.favoritesByProfile.erase(fallback); });
  }

  if (layout().profiles) {
    bool stillUsed = std::ranges::any_of(layout().spaces, [&](const Space& s) { return s.profile == fallback; });
    data_->editLayout([&](ArcLayout& layout) {
      if (!stillUsed) std::erase_if(*layout.profiles, [&](const Profile& p) { return p.key == fallback; });
    });
  }
}

void SidebarState::recordChromeFolders(const std::map<std::string, std::string>& folders) {
  if (folders.empty()) return;
  for (const Profile& profile : profiles()) {
    if (!isChrome(profile) || !profile.extensionID) continue;
    auto mapped = folders.find(*profile.extensionID);
    if (mapped != folders.end() && profile.chromeFolder != mapped->second) {
      setChromeFolder(profile.key, mapped->second);
    }
  }
}

}  // namespace sidebar
