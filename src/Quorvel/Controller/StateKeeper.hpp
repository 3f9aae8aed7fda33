#pragma once

// Keeps the sidebar's state on disk: makes the primary state at start-up
// (loaded; or empty, and saved at once, on a first run or after an unreadable
// store was set aside), repairs its link-routing rules, writes snapshots, and
// runs the controller's save half a second after the last change.
//
// An unreadable store is copied into an "Unreadable-<seconds>" folder before
// anything is saved over it; when copying fails it is moved there instead;
// when that fails too, nothing is saved for the rest of the run.
//
// Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "SidebarCore/KeyProvider.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "SidebarCore/Store.hpp"

namespace app {

class StateKeeper {
 public:
  // How long after the last change the state is saved, seconds.
  static constexpr double saveDelay = 0.5;

  // `arcFolder` is where the imported Arc files stand (for the rule repair);
  // `due` is what a scheduled save does when its time comes.
  StateKeeper(base::RunLoop& loop, const std::filesystem::path& folder, std::shared_ptr<sidebar::KeyProvider> keys,
              std::filesystem::path arcFolder, std::function<void()> due);
  ~StateKeeper();
  StateKeeper(const StateKeeper&) = delete;
  StateKeeper& operator=(const StateKeeper&) = delete;

  // The primary state, made on first use. Its changes schedule a save.
  const std::shared_ptr<sidebar::SidebarState>& firstState();
  // The primary state when made; none before.
  const std::shared_ptr<sidebar::SidebarState>& made() const { return firstState_; }
  // Whether the first state had to start empty.
  bool firstRun() const { return firstRun_; }

  // Writes the state's snapshot now; a failure is logged.
  void save(const sidebar::SidebarState& state);
  // Runs `due` half a second after the last call.
  void scheduleSave();
  // Drops the save scheduled, if any.
  void cancelSave() { pendingSave_.cancel(); }

  const sidebar::Store& store() const { return store_; }

 private:
  void makeFirstState();
  bool quarantine(const std::string& reason);
  void repairRules(sidebar::SidebarState& state);
  std::shared_ptr<const base::Clock> clockHandle() const;

  base::RunLoop& loop_;
  sidebar::Store store_;
  std::filesystem::path arcFolder_;
  std::function<void()> due_;
  bool firstRun_ = false;
  std::shared_ptr<sidebar::SidebarState> firstState_;
  base::Timer pendingSave_;
  // Set when an unreadable store could not be set aside: nothing is saved
  // over it for the rest of the run.
  bool savingBlocked_ = false;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<StateKeeper> weak_{this};
};

}  // namespace app
