#include "Quorvel/Controller/StateKeeper.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>
#include <utility>

#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "SidebarCore/ArcImport.hpp"
#include "SidebarCore/NodeTree.hpp"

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
                         std::function<void()> due, Tell tell, ArcRulesReader readArcRules)
    : loop_(loop),
      store_(folder, std::move(keys)),
      arcFolder_(std::move(arcFolder)),
      readArcRules_(readArcRules ? std::move(readArcRules) : ArcRulesReader(arcRules)),
      due_(std::move(due)),
      tell_(std::move(tell)),
      writer_(
          loop,
          [this](std::string& box, const sidebar::SymmetricKey& key, base::Date now) {
            return store_.writeSealed(box, key, now);
          },
          [this](const base::Status& written) { wrote(written); }) {
  store_.keepBackups = sidebar::Store::defaultKeepBackups;
}

StateKeeper::~StateKeeper() {
  weak_.invalidate();
  if (firstState_) firstState_->data().onChange = nullptr;
  // Quitting waits for the last write.
  writer_.finish();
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
  store_.sweepLeftovers();
  sidebar::Store::LoadReport report;
  base::Result<std::optional<sidebar::SavedState>> loaded = store_.load(&report);
  if (!takeLoaded(std::move(loaded), report)) {
    // The files wait for their key; the session starts empty and saves nothing.
    firstState_ = sidebar::SidebarState::empty(clockHandle());
  }
  // Set last, so that neither the first-run save nor the repair schedules a
  // save of its own.
  base::WeakPtr<StateKeeper> alive = weak_.weak();
  firstState_->data().onChange = [this, alive] {
    if (alive) scheduleSave();
  };
}

bool StateKeeper::takeLoaded(base::Result<std::optional<sidebar::SavedState>> loaded,
                             const sidebar::Store::LoadReport& report) {
  if (!loaded.ok() && report.keyUnavailable) {
    keyMissing_ = true;
    base::logLine("couldn't read the storage key, so the saved Spaces were not loaded; they stay as they are and "
                  "nothing is saved until the key reads (" +
                  loaded.message() + ")");
    if (tell_) {
      tell_("Your Spaces could not be opened",
            "The storage key could not be read. Your saved Spaces are untouched and will open once it can be read; "
            "changes made until then are not kept.");
    }
    keyRetryDelay_ = firstKeyRetry;
    base::WeakPtr<StateKeeper> alive = weak_.weak();
    keyRetry_ = loop_.schedule(keyRetryDelay_, [this, alive] {
      if (alive) retryKey();
    });
    return false;
  }
  keyMissing_ = false;
  const base::Date now = loop_.clock().now();
  if (!loaded.ok()) {
    base::logLine("couldn't read the saved Spaces: " + loaded.message());
    quarantine(loaded.message());
  }
  logFallback(report);
  if (report.stateFileDamaged && !savingBlocked_) {
    auto aside = store_.setAside(store_.stateFile(), now);
    if (aside.ok()) {
      base::logLine("kept the damaged state file as " + aside.value().string());
    } else {
      // Nothing may then be saved over it.
      savingBlocked_ = true;
      base::logLine("couldn't keep the damaged state file, so nothing will be saved over it in this session: " +
                    aside.message());
    }
  }
  if (!savingBlocked_) store_.clearObstacles(now);

  const bool hasState = loaded.ok() && loaded.value();
  // Only `state.bin` itself, read whole and kept, counts as already saved:
  // a state that came from a backup is written out again.
  onDisk_.reset();
  onDiskMark_.reset();
  if (hasState && !report.stateFileDamaged && report.loadedFrom == store_.stateFile()) {
    onDisk_ = report.loadedDigest;
  }
  // Reading a large state leaves its file, its plain text and the reader's
  // buffers freed but held by the allocator: given back before the windows
  // are made.
  if (report.loadedDigest && report.loadedDigest->bytes > sidebar::SaveWriter::keptBoxBytes) {
    sidebar::returnFreeMemory();
  }
  if (hasState && firstState_) {
    // The key read at last: the saved state takes the place of the empty one
    // the session started with, in the same state object the windows share.
    sidebar::SavedState saved = std::move(*loaded.value());
    sidebar::SidebarData& data = firstState_->data();
    auto hook = std::exchange(data.onChange, nullptr);
    data.setLayout(std::move(saved.layout));
    data.setArchive(std::move(saved.archive));
    data.setCollapsed(std::move(saved.collapsed));
    data.lastActive() = std::move(saved.lastActive).value_or(sidebar::SidebarData::LastActive{});
    const int count = static_cast<int>(firstState_->layout().spaces.size());
    firstState_->setSpaceIndex(saved.spaceIndex >= 0 && saved.spaceIndex < count ? saved.spaceIndex : 0);
    firstState_->setSelectedTab(std::move(saved.selectedTab));
    data.onChange = std::move(hook);
    if (onDisk_) onDiskMark_ = markOf(*firstState_);
    repairRules();
  } else if (hasState) {
    // Moved in: the saved layout of thousands of tabs is not copied.
    firstState_ = std::make_shared<sidebar::SidebarState>(std::move(*loaded.value()), clockHandle());
    // Reading the file again would give this state: until it changes, a
    // save has nothing to write (the rule repair below changes it).
    if (onDisk_) onDiskMark_ = markOf(*firstState_);
    repairRules();
  } else if (!firstState_) {
    firstState_ = sidebar::SidebarState::empty(clockHandle());
    firstRun_ = true;
    save(*firstState_);
    // "Saved at once": on disk before the launch goes on.
    writer_.waitUntilIdle();
  }
  return true;
}

void StateKeeper::logFallback(const sidebar::Store::LoadReport& report) {
  if (!report.loadedFrom || report.passedOver.empty()) return;
  for (const std::string& why : report.passedOver) base::logLine("passed over a saved state: " + why);
  base::logLine("loaded the saved Spaces from " + report.loadedFrom->string());
}

void StateKeeper::retryKey() {
  sidebar::Store::LoadReport report;
  base::Result<std::optional<sidebar::SavedState>> loaded = store_.load(&report);
  if (!loaded.ok() && report.keyUnavailable) {
    keyRetryDelay_ = std::min(keyRetryDelay_ * 2, lastKeyRetry);
    base::WeakPtr<StateKeeper> alive = weak_.weak();
    keyRetry_ = loop_.schedule(keyRetryDelay_, [this, alive] {
      if (alive) retryKey();
    });
    return;
  }
  base::logLine("the storage key reads again; saving resumes");
  const bool hadState = loaded.ok() && loaded.value();
  takeLoaded(std::move(loaded), report);
  // The files went away meanwhile, or were set aside as unreadable: what the
  // session holds now is all there is, and is saved.
  if (!hadState && firstState_) save(*firstState_);
}

void StateKeeper::cancelSave() {
  pendingSave_.cancel();
  firstUnsaved_.reset();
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
// Space, stays as it is. Such a rule looks the same as one to repair, so the
// Arc files are read at every start while one is saved: on a thread of its
// own, never holding up the start.
void StateKeeper::repairRules() {
  if (!firstState_ || std::ranges::none_of(firstState_->layout().rules, needsSpace)) return;
  if (arcReads_.running() > 0) return;  // the read under way repairs them
  base::WeakPtr<StateKeeper> alive = weak_.weak();
  try {
    arcReads_.start([read = readArcRules_, folder = arcFolder_] { return read(folder); },
                    [this, alive](std::vector<sidebar::RoutingRule> imported) {
                      if (alive) repairRules(imported);
                    });
  } catch (const std::system_error& error) {
    base::logLine(std::string("couldn't read the Arc files for the link-routing rules: ") + error.what());
  }
}

void StateKeeper::repairRules(const std::vector<sidebar::RoutingRule>& imported) {
  if (!firstState_ || imported.empty()) return;
  // The rules as they stand now: the user may have changed them while the
  // files were read.
  std::vector<sidebar::RoutingRule> repaired = firstState_->layout().rules;
  bool changed = false;
  for (sidebar::RoutingRule& rule : repaired) {
    if (!needsSpace(rule)) continue;
    std::vector<std::string> hosts = normalisedHosts(rule.hosts);
    if (hosts.empty()) continue;
    for (const sidebar::RoutingRule& candidate : imported) {
      if (candidate.spaceID && normalisedHosts(candidate.hosts) == hosts) {
        rule.spaceID = candidate.spaceID;
        changed = true;
        break;
      }
    }
  }
  if (!changed) return;
  // The repair is saved with the next change, as one made at start-up was.
  sidebar::SidebarData& data = firstState_->data();
  auto hook = std::exchange(data.onChange, nullptr);
  sidebar::ArcLayout layout = firstState_->layout();
  layout.rules = std::move(repaired);
  firstState_->setLayout(std::move(layout));
  data.onChange = std::move(hook);
}

std::vector<sidebar::RoutingRule> StateKeeper::arcRules(const fs::path& arcFolder) {
  std::vector<sidebar::RoutingRule> rules;
  {
    base::Result<sidebar::ArcLayout> arc = sidebar::ArcImport::load(arcFolder);
    if (arc.ok()) rules = std::move(arc.value().rules);
  }
  // The files and the parsed layout, freed by now, were most of it.
  sidebar::returnFreeMemory();
  return rules;
}

StateKeeper::Mark StateKeeper::markOf(const sidebar::SidebarState& state) {
  return Mark{.data = &state.data(),
              .revision = state.data().savedRevision(),
              .spaceIndex = state.spaceIndex(),
              .selectedTab = state.selectedTab()};
}

void StateKeeper::save(const sidebar::SidebarState& state) {
  if (!savingOn()) return;
  // Nothing changed since the file was read or last written: no state of
  // 100,000 tabs is encoded only to find it equal, as every start's first
  // save would.
  Mark mark = markOf(state);
  if (onDisk_ && onDiskMark_ == mark) return;
  // The key is asked here, where the key store is used; the writer only
  // seals and writes.
  base::Result<sidebar::SymmetricKey> key = store_.keys->key();
  if (!key.ok()) {
    failed(key.message());
    return;
  }
  std::string box = writer_.takeSpare();
  // Room for a state about the size of the one on disk, with some to grow:
  // a large box grown by doubling holds its old and its new memory at once,
  // three times the state's size at the peak.
  if (onDisk_) {
    box.reserve(sidebar::Store::nonceBytes + onDisk_->bytes + onDisk_->bytes / 16 + sidebar::Store::tagBytes);
  }
  // Encoded where the state lives, without a snapshot copied first.
  const sidebar::SidebarData& data = state.data();
  const std::optional<std::string> selected = state.selectedTab();
  const sidebar::Store::SavedStateView view{.layout = data.layout(),
                                            .archive = data.archive(),
                                            .spaceIndex = state.spaceIndex(),
                                            .collapsed = data.collapsed(),
                                            .selectedTab = selected,
                                            .lastActive = data.lastActive()};
  sidebar::Store::EncodeReport report;
  if (base::Status encoded = sidebar::Store::encode(view, box, &report); !encoded.ok()) {
    failed(encoded.message());
    return;
  }
  movedUp(report.movedUp);
  const sidebar::Store::Digest digest = sidebar::Store::digest(std::string_view(box).substr(sidebar::Store::nonceBytes));
  onDiskMark_ = std::move(mark);
  if (onDisk_ == digest) {
    // Already on disk. A large box's memory goes back to the system, as
    // the writer's does after a large write.
    if (box.capacity() > sidebar::SaveWriter::keptBoxBytes) {
      std::string().swap(box);
      sidebar::returnFreeMemory();
    }
    return;
  }
  onDisk_ = digest;
  writer_.submit(std::move(box), key.value(), loop_.clock().now());
}

void StateKeeper::wrote(const base::Status& written) {
  // What the file holds after a failed write is unknown: the next save
  // writes whatever it holds.
  if (!written.ok()) onDisk_.reset();
  if (written.ok()) {
    if (failing_) base::logLine("saving works again");
    failing_.reset();
    return;
  }
  failed(written.message());
}

void StateKeeper::failed(const std::string& why) {
  // One line per kind of failure, and one word to the user per run of
  // failures: a save every few seconds must not flood either.
  if (failing_ == why) return;
  const bool first = !failing_;
  failing_ = why;
  base::logLine("save failed: " + why);
  if (first && tell_) {
    tell_("Your changes are not being saved", "Saving the Spaces failed: " + why);
  }
}

void StateKeeper::movedUp(std::size_t tabs) {
  if (tabs == movedUp_) return;
  movedUp_ = tabs;
  if (tabs == 0) return;
  const std::string count = std::to_string(tabs) + (tabs == 1 ? " tab" : " tabs");
  base::logLine("saved " + count + " nested more than " + std::to_string(sidebar::tree::maxFolderDepth) +
                " folders and split views deep in the deepest folder allowed, so that the state can be read back");
  if (!toldMovedUp_ && tell_) {
    toldMovedUp_ = true;
    tell_("Some tabs were saved in an outer folder",
          count + " nested more than " + std::to_string(sidebar::tree::maxFolderDepth) +
              " folders and split views deep " + (tabs == 1 ? "was" : "were") +
              " saved in the deepest folder allowed, so that your Spaces open next time. No tab was lost.");
  }
}

void StateKeeper::scheduleSave() {
  const double now = loop_.clock().monotonic();
  if (!firstUnsaved_) firstUnsaved_ = now;
  lastUnsaved_ = now;
  // The timer already set stays: it looks again when it fires. Setting a new
  // one at every change would put the save off for as long as changes come
  // in every turn, since a timer set during a turn waits for a later one.
  if (!pendingSave_.active()) armSave(now);
}

void StateKeeper::armSave(double now) {
  const double due = std::min(lastUnsaved_ + saveDelay, *firstUnsaved_ + maxSaveDelay);
  base::WeakPtr<StateKeeper> alive = weak_.weak();
  pendingSave_ = loop_.schedule(due - now, [this, alive] {
    if (!alive || !firstUnsaved_) return;
    const double at = loop_.clock().monotonic();
    if (at < std::min(lastUnsaved_ + saveDelay, *firstUnsaved_ + maxSaveDelay)) {
      armSave(at);  // changed since the timer was set: not quiet long enough yet
      return;
    }
    firstUnsaved_.reset();
    due_();
  });
}

}  // namespace app
