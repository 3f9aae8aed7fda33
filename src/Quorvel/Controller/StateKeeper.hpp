#pragma once

// Keeps the sidebar's state on disk: makes the primary state at start-up
// (loaded; or empty, and saved at once, on a first run or after an unreadable
// store was set aside), repairs its link-routing rules, writes snapshots, and
// runs the controller's save half a second after the last change, but never
// later than two seconds after the first change not yet saved, so a steady
// stream of browser events cannot put a save off for ever.
//
// An unreadable store is copied into an "Unreadable-<seconds>" folder before
// anything is saved over it; when copying fails it is moved there instead;
// when that fails too, nothing is saved for the rest of the run.
//
// A storage key that cannot be read says nothing about the files: they stay
// as they are, the session starts empty without saving, the user is told once,
// and the key is asked again with a growing pause (up to a minute); once it
// reads, the saved state is loaded into the primary state and saving resumes.
// A `state.bin` that a backup replaced at start-up is set aside
// ("state.bin.damaged-<seconds>"), and so is anything that stands where the
// store writes and never could be written. Temporary files of an interrupted
// save are swept at start-up.
//
// The repair of the routing rules reads the imported Arc files, which may be
// tens of megabytes, so it runs away from the main thread: the start goes on
// (the bridge listens, the first frame is drawn) while they are read, and the
// rules that still name no Space get theirs when the read comes back.
//
// States are encoded here, on the main thread, and written by a sidebar::SaveWriter on
// its own thread; a failing save is logged and the user told once until saving
// works again. A save whose JSON is what `state.bin` already holds (the state
// loaded at start-up and not changed since, or the last save handed over) is
// not written again: a start that changes nothing rewrites nothing. Main
// thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/OffLoop.hpp"
#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "SidebarCore/KeyProvider.hpp"
#include "SidebarCore/SaveWriter.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "SidebarCore/Store.hpp"

namespace app {

class StateKeeper {
 public:
  // How long after the last change the state is saved, seconds.
  static constexpr double saveDelay = 0.5;
  // How long after the first unsaved change the state is saved at the
  // latest, however often it changes meanwhile, seconds.
  static constexpr double maxSaveDelay = 2.0;
  // The pauses between attempts to read a key that could not be read:
  // doubling from the first to the last, then the last.
  static constexpr double firstKeyRetry = 1.0;
  static constexpr double lastKeyRetry = 60.0;

  // Tells the user something went wrong with their data (a desktop
  // notification in the application): a title and a sentence.
  using Tell = std::function<void(const std::string& title, const std::string& body)>;
  // Reads the routing rules of the Arc files in a folder: none when they
  // cannot be read. Runs off the loop, so it must own all it uses.
  using ArcRulesReader = std::function<std::vector<sidebar::RoutingRule>(const std::filesystem::path& arcFolder)>;

  // `arcFolder` is where the imported Arc files stand (for the rule repair),
  // read with `readArcRules` (`arcRules` when unset); `due` is what a
  // scheduled save does when its time comes; `tell` reaches the user.
  StateKeeper(base::RunLoop& loop, const std::filesystem::path& folder, std::shared_ptr<sidebar::KeyProvider> keys,
              std::filesystem::path arcFolder, std::function<void()> due, Tell tell = {},
              ArcRulesReader readArcRules = {});
  ~StateKeeper();
  StateKeeper(const StateKeeper&) = delete;
  StateKeeper& operator=(const StateKeeper&) = delete;

  // The primary state, made on first use. Its changes schedule a save.
  const std::shared_ptr<sidebar::SidebarState>& firstState();
  // The primary state when made; none before.
  const std::shared_ptr<sidebar::SidebarState>& made() const { return firstState_; }
  // Whether the first state had to start empty.
  bool firstRun() const { return firstRun_; }

  // Encodes the state's snapshot now and hands it to the writer; a failure
  // is logged. Nothing is saved while saving is off.
  void save(const sidebar::SidebarState& state);
  // Runs `due` half a second after the last call, or two seconds after the
  // first call since the last save if that comes sooner.
  void scheduleSave();
  // Drops the save scheduled, if any.
  void cancelSave();
  // Blocks until every state handed to the writer is on disk.
  void waitForWrites() { writer_.waitUntilIdle(); }
  // Waits for the last write and ends the writer; later saves write at once.
  void finishWrites() { writer_.finish(); }

  // False while nothing may be saved: the key could not be read yet, or an
  // unreadable store could not be set aside.
  bool savingOn() const { return !savingBlocked_ && !keyMissing_; }

  const sidebar::Store& store() const { return store_; }

  // Whether the Arc files are being read for the rule repair.
  bool repairingRules() const { return arcReads_.running() > 0; }

  // The Arc files' routing rules when the sidebar file reads (the rules are
  // taken only from a layout that imports whole), else none. The memory
  // the read took goes back to the system before it returns.
  static std::vector<sidebar::RoutingRule> arcRules(const std::filesystem::path& arcFolder);

 private:
  void makeFirstState();
  // Takes what a load gave; false when the key could not be read.
  bool takeLoaded(base::Result<std::optional<sidebar::SavedState>> loaded, const sidebar::Store::LoadReport& report);
  void logFallback(const sidebar::Store::LoadReport& report);
  void retryKey();
  // Sets the save's timer for when it is due now: half a second after the
  // last change, or two seconds after the first, whichever comes first.
  void armSave(double now);
  void wrote(const base::Status& written);
  void failed(const std::string& why);
  // Notes how many tabs the save just encoded had to move up, and says so
  // when that changed.
  void movedUp(std::size_t tabs);
  bool quarantine(const std::string& reason);
  // Reads the Arc files off the loop when a rule names no Space, then
  // repairs the first state's rules with what they hold.
  void repairRules();
  void repairRules(const std::vector<sidebar::RoutingRule>& imported);
  std::shared_ptr<const base::Clock> clockHandle() const;

  base::RunLoop& loop_;
  sidebar::Store store_;
  std::filesystem::path arcFolder_;
  ArcRulesReader readArcRules_;
  std::function<void()> due_;
  Tell tell_;
  bool firstRun_ = false;
  std::shared_ptr<sidebar::SidebarState> firstState_;
  base::Timer pendingSave_;
  // When the oldest change not yet saved was made; none when all is saved.
  std::optional<double> firstUnsaved_;  // on the monotonic clock
  double lastUnsaved_ = 0;  // when the latest change not yet saved was made
  // Set when an unreadable store could not be set aside: nothing is saved
  // over it for the rest of the run.
  bool savingBlocked_ = false;
  // Set while the key cannot be read: the files wait untouched for it.
  bool keyMissing_ = false;
  double keyRetryDelay_ = firstKeyRetry;
  base::Timer keyRetry_;
  // The digest of the JSON that `state.bin` holds, as loaded or as last
  // handed to the writer; none when unknown (nothing loaded from it, or a
  // write failed since).
  std::optional<sidebar::Store::Digest> onDisk_;
  // What a snapshot is made of, at the time `onDisk_` was last known to hold
  // it: while a state still gives the same, it would encode to what the file
  // already means, and a save is done without encoding it.
  struct Mark {
    const sidebar::SidebarData* data = nullptr;
    std::uint64_t revision = 0;
    int spaceIndex = 0;
    std::optional<std::string> selectedTab;
    bool operator==(const Mark&) const = default;
  };
  static Mark markOf(const sidebar::SidebarState& state);
  std::optional<Mark> onDiskMark_;
  // The failure last logged, until a save works again; the user is told once
  // per run of failures.
  std::optional<std::string> failing_;
  // How many tabs the last save had to write in a shallower folder than the
  // state holds them (0: none); the user is told the first time in a run.
  std::size_t movedUp_ = 0;
  bool toldMovedUp_ = false;
  sidebar::SaveWriter writer_;
  // The reads of the Arc files; a read still running when the keeper goes
  // is abandoned.
  base::OffLoopJobs arcReads_{loop_};

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<StateKeeper> weak_{this};
};

}  // namespace app
