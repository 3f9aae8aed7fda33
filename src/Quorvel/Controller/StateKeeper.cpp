#include "Quorvel/Controller/StateKeeper.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "SidebarCore/ArcImport.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

// What the store keeps in the data folder, set aside whole when it cannot be
// read.
constexpr std::string_view stateName = "state.bin";
constexpr std::string_view backupsName = "Backups";

bool present(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Host patterns compared as a user means them: trimmed, without case, in any
// order.
std::vector<std::string> normalisedHosts(const std::vector<std::string>& hosts) {
  std::vector<std::string> out;
  for (const std::string& host : hosts) {
    std::size_t first = host.find_first_not_of(" \t\n\r");
    if (first == std::string::npos) continue;
    std::size_t last = host.find_last_not_of(" \t\n\r");
    std::string trimmed = host.substr(first, last - first + 1);
    std::ranges::transform(trimmed, trimmed.begin(), [](unsigned char c) { return std::tolower(c); });
    out.push_back(std::move(trimmed));
  }
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool needsSpace(const sidebar::RoutingRule& rule) { return rule.toSpace && !rule.spaceID; }

}  // namespace

StateKeeper::StateKeeper(base::RunLoop& loop, const std::filesystem::path& folder,
                         std::shared_ptr<sidebar::KeyProvider> keys, std::filesystem::path arcFolder,
                         std::function<void()> due)
    : loop_(loop), store_(folder, std::move(keys)), arcFolder_(std::move(arcFolder)), due_(std::move(due)) {
  store_.keepBackups = sidebar::Store::defaultKeepBackups;
}

StateKeeper::~StateKeeper() {
  weak_.invalidate();
  if (firstState_) firstState_->data().onChange = nullptr;
}

std::shared_ptr<const base::Clock> StateKeeper::clockHandle() const {
  // The loop's clock lives as long as the loop, which outlives the keeper
  // and every state it makes.
  return std::shared_ptr<const base::Clock>(std::shared_ptr<void>(), &loop_.clock());
}

const std::shared_ptr<sidebar::SidebarState>& StateKeeper::firstState() {
  if (!firstState_) makeFirstState();
  return firstState_;
}

void StateKeeper::makeFirstState() {
  base::Result<std::optional<sidebar::SavedState>> loaded = store_.load();
  if (!loaded.ok()) {
    base::logLine("couldn't read the saved Spaces: " + loaded.message());
    quarantine(loaded.message());
  }
  if (loaded.ok() && loaded.value()) {
    // Moved in: the saved layout of thousands of tabs is not copied.
    firstState_ = std::make_shared<sidebar::SidebarState>(std::move(*loaded.value()), clockHandle());
    repairRules(*firstState_);
  } else {
    firstState_ = sidebar::SidebarState::empty(clockHandle());
    firstRun_ = true;
    save(*firstState_);
  }
  // Set last, so that neither the first-run save nor the repair schedules a
  // save of its own.
  base::WeakPtr<StateKeeper> alive = weak_.weak();
  firstState_->data().onChange = [this, alive] {
    if (alive) scheduleSave();
  };
}

// The unreadable state and its backups are copied into a folder of their own
// before anything is saved over them. When copying fails they are moved there
// instead; when that fails too, nothing is saved for the rest of the run.
bool StateKeeper::quarantine(const std::string& reason) {
  const fs::path data = store_.folder;
  auto seconds = static_cast<long long>(std::trunc(loop_.clock().now().unix()));
  fs::path target = data / ("Unreadable-" + std::to_string(seconds));
  for (int n = 2; present(target); ++n) target = data / ("Unreadable-" + std::to_string(seconds) + "-" + std::to_string(n));

  auto attempt = [&](auto&& step) {
    if (!base::makeOwnerFolder(target).ok()) return false;
    for (std::string_view name : {stateName, backupsName}) {
      if (!present(data / name)) continue;
      std::error_code error;
      step(data / name, target / name, error);
      if (error) return false;
    }
    return true;
  };
  bool copied = attempt([](const fs::path& from, const fs::path& to, std::error_code& error) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  });
  if (copied) return true;

  std::error_code ignored;
  fs::remove_all(target, ignored);  // a partial copy of ours, not the user's files
  bool moved = attempt([](const fs::path& from, const fs::path& to, std::error_code& error) {
    fs::rename(from, to, error);
  });
  if (moved) return true;

  savingBlocked_ = true;
  base::logLine("couldn't set the unreadable Spaces aside in " + target.string() +
                ", so nothing will be saved over them in this session (" + reason + ")");
  return false;
}

// A saved rule that sends links to a Space but names none takes the Space of
// the imported Arc rule for the same hosts, when the Arc files still have one.
// Every other rule, such as one made in the settings for the most recent
// Space, stays as it is.
void StateKeeper::repairRules(sidebar::SidebarState& state) {
  const std::vector<sidebar::RoutingRule>& rules = state.layout().rules;
  if (std::ranges::none_of(rules, needsSpace)) return;
  base::Result<sidebar::ArcLayout> arc = sidebar::ArcImport::load(arcFolder_);
  if (!arc.ok()) return;

  std::vector<sidebar::RoutingRule> repaired = rules;
  bool changed = false;
  for (sidebar::RoutingRule& rule : repaired) {
    if (!needsSpace(rule)) continue;
    std::vector<std::string> hosts = normalisedHosts(rule.hosts);
    if (hosts.empty()) continue;
    for (const sidebar::RoutingRule& imported : arc.value().rules) {
      if (imported.spaceID && normalisedHosts(imported.hosts) == hosts) {
        rule.spaceID = imported.spaceID;
        changed = true;
        break;
      }
    }
  }
  if (!changed) return;
  sidebar::ArcLayout layout = state.layout();
  layout.rules = std::move(repaired);
  state.setLayout(std::move(layout));
}

void StateKeeper::save(const sidebar::SidebarState& state) {
  if (savingBlocked_) return;
  base::Status saved = store_.save(state.saved(), loop_.clock().now());
  if (!saved.ok()) base::logLine("save failed: " + saved.message());
}

void StateKeeper::scheduleSave() {
  base::WeakPtr<StateKeeper> alive = weak_.weak();
  pendingSave_ = loop_.schedule(saveDelay, [this, alive] {
    if (alive) due_();
  });
}

}  // namespace app
