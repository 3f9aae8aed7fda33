#pragma once

// The one shared store of what every sidebar window sees alike: the layout,
// the folded folders, the archive, the live tabs and what browsers last
// reported of them, when each tab was last active, and the layout undo
// history. Every window's SidebarState works on the same object.
//
// Observed fields notify their observers on a write that changes them; an
// in-place change (`edit...`) always notifies. After every write of the
// layout, the folded folders or the archive, equal or not, `onChange` runs
// once (the controller points it at the debounced save). The live tabs, what
// browsers reported, the last-active times and the undo history never run it.
//
// Main thread only, like the whole model.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/Observed.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/Closed.hpp"
#include "SidebarCore/LiveInfo.hpp"
#include "SidebarCore/NodeIndex.hpp"

namespace sidebar {

class SidebarData {
 public:
  using LastActive = std::map<std::string, base::Date>;

  // One recorded layout change: the layouts before and after it.
  struct UndoStep {
    ArcLayout before;
    ArcLayout after;
    bool operator==(const UndoStep&) const = default;
  };

  // `clock` stamps activations; the system clock when none is given.
  explicit SidebarData(ArcLayout layout, std::shared_ptr<const base::Clock> clock = nullptr);
  SidebarData(const SidebarData&) = delete;
  SidebarData& operator=(const SidebarData&) = delete;

  // The layout. `setLayout` notifies only when the value differs; `editLayout`
  // changes part of it in place (one Space, the Space list, a favorites list)
  // and always notifies. Both run `onChange` once.
  const ArcLayout& layout() const { return layout_(); }
  void setLayout(ArcLayout layout);
  template <class Fn>
  auto editLayout(Fn&& fn) {
    renumberLists();
    noteChange({});
    return editAndReport(layout_, [&](ArcLayout& layout) {
      // Dropped again once `fn` is done, before observers hear of the
      // change, in case `fn` looked something up half-way.
      ForgetIndex forget{index_};
      index_.reset();
      return fn(layout);
    });
  }

  // A change of one Space's pinned or today list in place, and of nothing
  // else: `fn` gets that list and must not look anything up in the model.
  // Runs `onChange` and notifies like `editLayout`, and patches the index for
  // that list instead of dropping it, so the next look-up costs no rebuild.
  template <class Fn>
  auto editSpaceList(int space, NodeIndex::List which, Fn&& fn) {
    renumberLists();
    noteChange({.kind = LayoutChange::Kind::list, .space = space, .which = which});
    return editAndReport(layout_, [&](ArcLayout& layout) {
      Space& target = layout.spaces.at(static_cast<std::size_t>(space));
      NodeList& list = which == NodeIndex::List::today ? target.today : target.pinned;
      RelistIndex relist{index_, space, which, list};
      return fn(list);
    });
  }

  // A change of one Space's pinned or today list at one top-level place
  // only, as NodeIndex::patch describes it: `fn` gets the list, makes the
  // change and returns the place and the ids that left. Like
  // `editSpaceList`, but the index is patched for that place alone, so a
  // change costs the same at any length of the list.
  template <class Fn>
  void editSpaceListAt(int space, NodeIndex::List which, Fn&& fn) {
    renumberLists();
    noteChange({.kind = LayoutChange::Kind::list, .space = space, .which = which});
    editAndReport(layout_, [&](ArcLayout& layout) {
      Space& target = layout.spaces.at(static_cast<std::size_t>(space));
      NodeList& list = which == NodeIndex::List::today ? target.today : target.pinned;
      ForgetIndexUnless patched{index_};
      NodeIndex::Place place = fn(list);
      patched.keep = index_ && index_->patch(space, which, list, place);
    });
  }

  // A change, in place, of the title or address of the node that `index()`
  // finds for the id: never of its id, kind or children, nor of where it
  // stands, so the index stays valid. Runs `onChange` and notifies like
  // `editLayout`. False, with nothing written, when no node has the id.
  template <class Fn>
  bool editNodeFields(std::string_view id, Fn&& fn) {
    const Node* found = index().find(id);
    if (!found) return false;
    editFoundNodeFields(*found, std::forward<Fn>(fn));
    return true;
  }
  // The same for a node that `index()` found since the last write of the
  // layout, without looking it up again.
  template <class Fn>
  void editFoundNodeFields(const Node& found, Fn&& fn) {
    noteChange({.kind = LayoutChange::Kind::node, .node = &found});
    editAndReport(layout_, [&](ArcLayout&) {
      Node& node = const_cast<Node&>(found);  // the layout is ours and being edited
      fn(node);
    });
  }

  // A number that changes with every write of the layout that may change
  // which nodes stand in a list or in which order (every write but
  // `editNodeFields`), before observers hear of it; no two layouts of the
  // process ever get the same one, and it is never 0. A view that saw the
  // same number for a list at the same place may take its ids as unchanged.
  std::uint64_t listsRevision() const { return listsRevision_; }

  // What a write of the layout changed, as far as a reader that keeps
  // something made of every tab (the command bar's summary) needs to know
  // to mend it rather than make it again: the title or address of one node
  // (`node`, which stands where it stood), one Space's pinned or today list
  // (any of its nodes may have moved, gone or come), or anything at all.
  struct LayoutChange {
    enum class Kind : std::uint8_t { node, list, whole };
    Kind kind = Kind::whole;
    int space = -1;
    NodeIndex::List which = NodeIndex::List::today;
    const Node* node = nullptr;
  };
  // How many writes of the layout there have been. The changes since an
  // earlier count, oldest first; none when too many came since to be kept
  // (the reader makes what it keeps again).
  std::uint64_t layoutWrites() const { return layoutWrites_; }
  std::optional<std::vector<LayoutChange>> layoutChangesSince(std::uint64_t writes) const;

  // Where each id stands in the current layout, rebuilt on the first use
  // after a write; reading it counts as reading the layout. Do not keep it
  // across a change of the layout.
  const NodeIndex& index() const;

  // Ids of the folders shown folded.
  const std::set<std::string>& collapsed() const { return collapsed_(); }
  void setCollapsed(std::set<std::string> collapsed);
  template <class Fn>
  auto editCollapsed(Fn&& fn) {
    return editAndReport(collapsed_, std::forward<Fn>(fn));
  }

  // Closed tabs, oldest first.
  const std::vector<Closed>& archive() const { return archive_(); }
  void setArchive(std::vector<Closed> archive);
  template <class Fn>
  auto editArchive(Fn&& fn) {
    return editAndReport(archive_, std::forward<Fn>(fn));
  }

  // Ids of the tabs that a browser currently shows.
  const std::set<std::string>& live() const { return live_(); }
  void setLive(std::set<std::string> live) { live_.set(std::move(live)); }
  template <class Fn>
  auto editLive(Fn&& fn) {
    return live_.modify(std::forward<Fn>(fn));
  }

  // What browsers last reported of the live tabs, by tab id.
  const std::map<std::string, LiveInfo>& liveInfo() const { return liveInfo_(); }
  void setLiveInfo(std::map<std::string, LiveInfo> info) { liveInfo_.set(std::move(info)); }
  template <class Fn>
  auto editLiveInfo(Fn&& fn) {
    return liveInfo_.modify(std::forward<Fn>(fn));
  }

  // When each tab was last activated or focused. Not observed.
  LastActive& lastActive() {
    // Taken to be written: counted as a change of what is saved.
    ++savedRevision_;
    return lastActive_;
  }
  const LastActive& lastActive() const { return lastActive_; }

  // A number that changes with every write of what the store saves of the
  // shared data (the layout, the folded folders, the archive, the last-active
  // times), equal or not: a save that meets the number it saved at knows
  // them unchanged without encoding them.
  std::uint64_t savedRevision() const { return savedRevision_; }

  // Recorded layout changes, newest last. Not observed.
  std::vector<UndoStep>& layoutUndo() { return layoutUndo_; }
  const std::vector<UndoStep>& layoutUndo() const { return layoutUndo_; }

  const base::Clock& clock() const { return *clock_; }

  // How fast connecting browsers have added profiles: when a profile was made
  // for an identity never seen before, oldest first, for the last hour at
  // most, and whether a refusal has been logged since one was last made.
  // Not saved.
  struct NewProfilePace {
    std::deque<base::Date> made;
    bool refusalLogged = false;
  };
  NewProfilePace& newProfilePace() { return newProfilePace_; }

  // How the sidebar names browser profiles it has no name for
  // (SidebarState::profiles, a browser connecting from a folder the
  // application does not know). Not saved: the application sets it from the
  // browsers installed.
  struct ProfileNaming {
    // The browser they belong to, by its name: the one Chromium-family
    // browser installed ("Chromium"); "Browser" where several or none are.
    std::string browser = "Browser";
    // The names of every browser of the family. A profile name that is one
    // of them, `browser`, "Browser" or "Chrome" (the name earlier versions
    // gave), alone or followed by a blank and a number, was made up here:
    // it gives way to the browser's own name for the profile once known.
    std::vector<std::string> family;
    bool operator==(const ProfileNaming&) const = default;
  };
  const ProfileNaming& profileNaming() const { return profileNaming_; }
  void setProfileNaming(ProfileNaming naming) { profileNaming_ = std::move(naming); }

  // Runs after every write of the layout, the folded folders or the archive.
  std::function<void()> onChange;

 private:
  NewProfilePace newProfilePace_;
  ProfileNaming profileNaming_;

  template <class T, class Fn>
  auto editAndReport(base::Observed<T>& field, Fn&& fn) {
    if constexpr (std::is_void_v<std::invoke_result_t<Fn, T&>>) {
      field.modify(std::forward<Fn>(fn));
      reportChange();
    } else {
      auto result = field.modify(std::forward<Fn>(fn));
      reportChange();
      return result;
    }
  }
  void reportChange();
  void renumberLists();
  // Counts a write of the layout and keeps what it changed, before the write.
  void noteChange(const LayoutChange& change);

  struct ForgetIndex {
    std::optional<NodeIndex>& index;
    ~ForgetIndex() { index.reset(); }
  };
  struct ForgetIndexUnless {
    std::optional<NodeIndex>& index;
    bool keep = false;
    ~ForgetIndexUnless() {
      if (!keep) index.reset();
    }
  };
  // Patches the index for one list around a change of it, or drops it.
  struct RelistIndex {
    RelistIndex(std::optional<NodeIndex>& index, int space, NodeIndex::List which, const NodeList& list)
        : index(index), space(space), which(which), list(list) {
      if (index && !index->beginRelist(list)) index.reset();
    }
    ~RelistIndex() {
      if (index && !index->endRelist(space, which, list)) index.reset();
    }
    std::optional<NodeIndex>& index;
    int space;
    NodeIndex::List which;
    const NodeList& list;
  };

  base::Observed<ArcLayout> layout_;
  mutable std::optional<NodeIndex> index_;
  std::uint64_t listsRevision_ = 0;
  // The last writes' changes, the newest last, and how many writes there were.
  static constexpr std::size_t keptChanges = 64;
  std::deque<LayoutChange> changes_;
  std::uint64_t layoutWrites_ = 0;
  std::uint64_t savedRevision_ = 0;
  base::Observed<std::set<std::string>> collapsed_;
  base::Observed<std::vector<Closed>> archive_;
  base::Observed<std::set<std::string>> live_;
  base::Observed<std::map<std::string, LiveInfo>> liveInfo_;
  LastActive lastActive_;
  std::vector<UndoStep> layoutUndo_;
  std::shared_ptr<const base::Clock> clock_;
};

}  // namespace sidebar
