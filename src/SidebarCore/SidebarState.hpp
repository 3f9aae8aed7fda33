#pragma once

// One sidebar window's view of the shared SidebarData: its current Space, its
// selection, its editing flags, and the hooks through which the model asks the
// controller to act. Every operation on the sidebar is a member of this class;
// the views read it through observation and change it only through these
// members.
//
// The operations live in one source per group: construction, fields and
// queries in SidebarState.cpp, the list routines in SidebarStateLists.cpp,
// split views in SidebarStateSplits.cpp, selection and Space navigation in
// SidebarStateSelection.cpp, live tabs, opening and link routing in
// SidebarStateLive.cpp, the archive in SidebarStateArchive.cpp, undo in
// SidebarStateUndo.cpp, tree edits and moves in SidebarStateEdits.cpp, the
// Arc import's merge in SidebarStateImport.cpp, the Spaces in
// SidebarStateSpaces.cpp, the browser profiles in SidebarStateProfiles.cpp.
//
// Operations given ids that match nothing, or indices out of range, change
// nothing. Hooks run synchronously in the middle of the operation that fires
// them; nothing here holds a reference into the layout across a hook call.
// Main thread only.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/Observed.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/BridgeEvent.hpp"
#include "SidebarCore/BrowserKind.hpp"
#include "SidebarCore/Closed.hpp"
#include "SidebarCore/CommandResult.hpp"
#include "SidebarCore/Drop.hpp"
#include "SidebarCore/LiveInfo.hpp"
#include "SidebarCore/NavAction.hpp"
#include "SidebarCore/Node.hpp"
#include "SidebarCore/Profile.hpp"
#include "SidebarCore/RGB.hpp"
#include "SidebarCore/RoutingRule.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/SidebarData.hpp"
#include "SidebarCore/Space.hpp"

namespace sidebar {

class ArcImportPlan;

class SidebarState {
 public:
  using Closed = sidebar::Closed;
  using LiveInfo = sidebar::LiveInfo;
  using Drop = sidebar::Drop;

  // The profile of a fresh sidebar, and the current profile when no Space is
  // current.
  static constexpr std::string_view defaultProfile = "Default";
  // The key of the Safari profile.
  static constexpr std::string_view safariProfile = "Safari";
  // The most ids the recent-tab list holds.
  static constexpr std::size_t recentLimit = 20;
  // The most layout changes the undo record holds.
  static constexpr std::size_t undoLimit = 30;

  // Which end of a split view a joining tab takes.
  enum class JoinAt { end, start };
  // Where an address opens when no routing rule sends it elsewhere.
  enum class OpenIn { newTab, currentTab };
  // Whether link-routing rules may send an address to another Space.
  enum class Routing { off, on };
  // Who closed a tab: a closing the browser reported is never sent back to it.
  enum class ClosedBy { sidebar, browser };

  // --- Construction and saved form (SidebarState.cpp) ---

  // A state over existing, possibly shared, data. An index outside the
  // Spaces becomes 0; the selection is taken as given. No hook is set yet, so
  // nothing fires.
  explicit SidebarState(std::shared_ptr<SidebarData> data, int spaceIndex = 0,
                        std::optional<std::string> selectedTab = std::nullopt);
  // A state over new data rebuilt from what was saved (taken over when
  // moved in: a large layout is then not copied).
  explicit SidebarState(SavedState saved, std::shared_ptr<const base::Clock> clock = nullptr);
  // A state over new data holding the empty sidebar: one Space "Home" of
  // profile "Default", no favorites, rules or profiles.
  static std::unique_ptr<SidebarState> empty(std::shared_ptr<const base::Clock> clock = nullptr);

  SidebarState(const SidebarState&) = delete;
  SidebarState& operator=(const SidebarState&) = delete;

  // What to save: the shared layout, archive, folded folders and last-active
  // times, with this window's Space index and selection.
  SavedState saved() const;

  // --- The shared data ---

  // Never replaced; shared with the other windows' states.
  SidebarData& data() const { return *data_; }
  const std::shared_ptr<SidebarData>& sharedData() const { return data_; }

  const ArcLayout& layout() const { return data_->layout(); }
  void setLayout(ArcLayout layout) { data_->setLayout(std::move(layout)); }
  const std::set<std::string>& collapsed() const { return data_->collapsed(); }
  const std::vector<Closed>& archive() const { return data_->archive(); }
  const std::set<std::string>& live() const { return data_->live(); }
  const std::map<std::string, LiveInfo>& liveInfo() const { return data_->liveInfo(); }
  template <class Fn>
  auto editLiveInfo(Fn&& fn) {
    return data_->editLiveInfo(std::forward<Fn>(fn));
  }

  // --- This window's fields ---

  // Index of the current Space in the layout's Spaces. Every assignment runs
  // `onChange`, equal or not.
  int spaceIndex() const { return spaceIndex_(); }
  void setSpaceIndex(int index);

  // Id of the selected tab. Every assignment runs `onChange`; a present id
  // that differs from the previous one moves to the end of `recent`.
  std::optional<std::string> selectedTab() const { return selectedTab_(); }
  void setSelectedTab(std::optional<std::string> id);

  // Recently selected tab ids, oldest first, at most `recentLimit`.
  const std::vector<std::string>& recent() const { return recent_; }

  // The row whose title is being edited in place, or "space" for the
  // current Space's title.
  std::optional<std::string> renaming() const { return renaming_(); }
  void setRenaming(std::optional<std::string> id) { renaming_.set(std::move(id)); }

  // The Space theme editor is open.
  bool editingTheme() const { return editingTheme_(); }
  void setEditingTheme(bool open) { editingTheme_.set(open); }

  // A browser window of this sidebar has focus.
  bool ourWindowFocused() const { return ourWindowFocused_(); }
  void setOurWindowFocused(bool focused) { ourWindowFocused_.set(focused); }

  // The Space to return to, per profile key. Not observed.
  std::map<std::string, std::string>& lastSpace() { return lastSpace_; }
  const std::map<std::string, std::string>& lastSpace() const { return lastSpace_; }

  // The item being dragged from this window: set when a drag begins, let go
  // of when it ends (dropped or not) and by the target that takes it.
  // Observed: what shows only while a tab is dragged reads it.
  const std::optional<std::string>& dragging() const { return dragging_(); }
  void setDragging(std::optional<std::string> id) { dragging_.set(std::move(id)); }

  // The new-Space form is open.
  bool drafting() const { return drafting_(); }
  void setDrafting(bool open) { drafting_.set(open); }

  // Horizontal offset of the Space-swipe gesture, in points.
  double swipeOffset() const { return swipeOffset_(); }
  void setSwipeOffset(double offset) { swipeOffset_.set(offset); }

  // The swipe is animating out.
  bool swipeLeaving() const { return swipeLeaving_(); }
  void setSwipeLeaving(bool leaving) { swipeLeaving_.set(leaving); }

  // The Library window is shown for this state. Set by whoever opens and
  // closes that window; views ask for it through their actions instead.
  bool libraryOpen() const { return libraryOpen_(); }
  void setLibraryOpen(bool open) { libraryOpen_.set(open); }

  // The tab that the next opened tab joins as a split view.
  std::optional<std::string> splitAnchor() const { return splitAnchor_(); }
  void setSplitAnchor(std::optional<std::string> id) { splitAnchor_.set(std::move(id)); }

  // The tab that this window's last split left in a split view, for undo.
  std::optional<std::string> lastSplit() const { return lastSplit_(); }
  void setLastSplit(std::optional<std::string> id) { lastSplit_.set(std::move(id)); }

  // --- Hooks, filled by the controller ---

  std::function<void()> onChange;
  std::function<void(const Node& tab)> onActivate;
  std::function<void(const std::string& tabId)> onCloseLive;
  std::function<void(const std::string& tabId, const std::string& url)> onGo;
  std::function<void(const std::string& id)> onDragStart;
  std::function<void()> onRetile;
  std::function<void(const std::string& tabId, NavAction action)> onNavigate;

  // --- Queries (SidebarState.cpp) ---

  // The current Space; null when `spaceIndex` is outside the Spaces. Points
  // into the layout: do not keep it across a change of the model.
  const Space* space() const;
  // The current Space's profile; "Default" when there is none.
  std::string currentProfile() const;
  // Indices, in layout order, of the Spaces of the current profile.
  std::vector<int> visibleSpaces() const;
  // The current profile's favorites; empty when it has none.
  const NodeList& favorites() const;
  // A copy of the first node with the id: all favorites lists, then each
  // Space's pinned and today lists, depth first.
  std::optional<Node> find(std::string_view id) const;
  // The title a browser reported for the node when present and not empty,
  // else its own title.
  std::string titleOf(const Node& node) const;
  // Index of the first Space whose pinned or today list holds the id at any
  // depth; favorites are not searched.
  std::optional<int> spaceIndexContaining(std::string_view id) const;
  // The selected tab's reported URL, else its stored one.
  std::optional<std::string> selectedURL() const;
  // The host of `selectedURL` as written in it; absent when it does not parse
  // or has none.
  std::optional<std::string> selectedHost() const;
  // Whether any profile's favorites of `layout` hold the id at any depth.
  static bool isFavorite(std::string_view id, const ArcLayout& layout);

  // --- Tree list routines (SidebarStateLists.cpp) ---
  // Pure functions of the list they change in place: no hook, no write.

  // Takes a tab out (never a folder or split); a split left empty goes, one
  // left with a single tab stays a split.
  static std::optional<Node> remove(std::string_view id, NodeList& list);
  // Takes out a node of any kind; a split left with one tab is replaced by
  // it, one left empty goes.
  static std::optional<Node> removeAny(std::string_view id, NodeList& list);
  // Appends `node` to the folder with the id, at any depth.
  static bool append(Node node, std::string_view folderId, NodeList& list);
  // Puts `node` before (offset 0) or after (offset 1) the target, or beside
  // the whole split that holds it; folders are entered, splits never.
  static bool insert(Node node, std::string_view target, int offset, NodeList& list);

  // --- Split views (SidebarStateSplits.cpp) ---

  // The tabs of the split that holds the tab, in pane order; absent when none
  // does. Favorites are not searched.
  std::optional<std::vector<Node>> splitPeers(std::string_view tabId) const;
  // The joining tab joins the anchor's split view at the given end, or the two
  // become a new split. Refused for equal ids, non-tabs, favorites, a full
  // split and a new split that would nest deeper than tree::maxFolderDepth
  // (logged); `lastSplit` is set whenever the joining tab ends in a split.
  void makeSplit(const std::string& anchor, const std::string& joining, JoinAt at);
  // The tab leaves its split view and follows it in the same list; the live
  // tabs of the former split are shown again.
  void separate(const std::string& tabId);

  // --- Selection and Space navigation (SidebarStateSelection.cpp) ---

  // Forgets the id in `recent`; if it was selected, selects the newest id
  // `mine` accepts, or nothing.
  void fallBack(const std::string& tabId, const std::function<bool(const std::string&)>& mine);
  // Selects the tab, stamps it, and asks the controller to show it (its split
  // peers first).
  void activate(const std::string& tabId);
  // Back or forward in the selected live tab; reload re-activates a tab that
  // is not live.
  void navigate(NavAction action);
  // Activates the tab `step` places from the selected one in the current
  // tab list, without wrapping.
  void selectTab(int step);
  // The tab to show when a browser connects.
  std::optional<std::string> startupTab() const;
  // Makes the n-th visible Space current, counted from 1.
  void switchTo(int number);
  // Activates the n-th favorite, counted from 1.
  void selectFavorite(int number);
  // Makes the Space at the index current.
  void selectSpaceAt(int index);
  // The Space at the index; null outside the list. Points into the layout.
  const Space* spaceAt(int index) const;
  // The visible Space a swipe with this offset leads to.
  std::optional<int> swipeNeighbour(double offset) const;
  // Moves `step` places through the visible Spaces; whether it moved.
  bool switchSpace(int step);
  // Safari when the tab's Space belongs to the Safari profile; none otherwise.
  std::optional<BrowserKind> browserOf(std::string_view tabId) const;

  // --- Live tabs, opening and link routing (SidebarStateLive.cpp) ---

  // Applies what a browser reported of its pages: which tabs are live, their
  // addresses and titles, focus, closings (to the archive) and pages it
  // opened by itself (adopted). The other events are the controller's and
  // change nothing here. The controller calls the one of its case; the whole
  // event goes through one visit.
  void apply(const BridgeEvent& event);
  void apply(const BridgeEvent::Live& event);
  void apply(const BridgeEvent::Updated& event);
  void apply(const BridgeEvent::Closed& event);
  // Many pages closed at once (the browsers of profiles that went away):
  // the same as applying each in turn, written as one change of each field
  // it touches (the live tabs, what browsers reported, each Space's list,
  // the archive), so observers hear of it once, not once per page.
  void applyClosed(std::span<const BridgeEvent::Closed> events);
  void apply(const BridgeEvent::Focused& event);
  void apply(const BridgeEvent::Adopted& event);
  void apply(const BridgeEvent::Blurred&) { setOurWindowFocused(false); }
  // The user closed the tab in the sidebar: a Today tab goes to the archive,
  // a live tab is closed in its browser.
  void close(const std::string& tabId);
  // The browser stops showing the tab; it stays where it is in the sidebar.
  void unload(const std::string& tabId);
  // Whether any node of the list or of its subtrees has the id.
  static bool contains(std::span<const Node> list, std::string_view id);
  // Applies `retitle` to the first node with the id in every list: each
  // profile's favorites, each Space's pinned and today.
  template <class Change>
  void retitleEverywhere(const std::string& id, Change&& retitle);
  // Applies `change` to the first node with the id in each list walked: the
  // walk of a list stops at the node, and every node passed before it has its
  // children walked the same way.
  template <class Change>
  static void update(std::string_view id, NodeList& list, Change&& change) {
    for (auto& node : list) {
      if (node.id == id) {
        change(node);
        return;
      }
      update(id, node.children, change);
    }
  }
  // The live tabs in sidebar order: favorites by profile key (code-point
  // order), then each Space's pinned and today tabs.
  std::vector<std::string> liveInOrder() const;
  // A tab "New Tab" with the address at the top of the current Space's
  // Today list, joined to `splitAnchor` when set, and activated. Absent, with
  // nothing changed, without a current Space or when the id is taken.
  std::optional<std::string> newTab(const std::string& url, const std::string& id);
  // Carries out a command-bar row: a tab is shown (in its Space), an address
  // opens with routing, a search without.
  void run(const CommandResult& result, OpenIn where);
  // Opens the address: in the Space a routing rule names (always a new tab),
  // else in the selected tab when asked and possible, else in a new tab.
  void go(const std::string& url, OpenIn where, Routing routing);
  // The Space a link-routing rule sends the address to, if any.
  std::optional<int> route(const std::optional<std::string>& url) const;
  // The form rules match against: the host in lower case without "www.",
  // then the lower-case path without trailing "/"; absent when the text has
  // no host.
  static std::optional<std::string> matchable(std::string_view text);

  // --- The archive of closed tabs (SidebarStateArchive.cpp) ---

  // Archives the Today tabs last active more than `olderThan` seconds before
  // `now`; a tab never stamped is stamped `now`. The selected tab, live tabs,
  // pinned tabs and favorites are never aged.
  void archiveStale(double olderThan, base::Date now);
  // Closes the tabs of every Today node below the one that is or holds the
  // tab.
  void archiveBelow(const std::string& tabId);
  // Closes every tab of the current Space's Today list, each to its own
  // archive entry.
  void clearToday();
  // Takes the entry out of the archive, puts its tab back into its Space's
  // Today list where it was (unless the tab is still in the layout), and
  // shows it. Without a current Space nothing changes.
  void restore(std::size_t index);
  // Restores the newest archive entry, if any.
  void undoClose();
  // Empties the archive.
  void clearArchive();

  // --- Undo (SidebarStateUndo.cpp) ---

  // Runs the change at once and records the layout before and after it in
  // the shared undo record when it changed the layout (the oldest of more
  // than `undoLimit` records goes).
  void undoable(const std::function<void()>& change);
  // Reverses the newest recorded change while the layout is still as that
  // change left it (and forgets the whole record when it is not); else
  // takes back this window's last split; else reopens the newest closed tab.
  void undo();

  // --- Tree edits and moves (SidebarStateEdits.cpp) ---

  // A Today tab goes to the end of its Space's pinned list; a pinned tab (at
  // any depth) to the top of Today. Folders and splits stay.
  void togglePin(const std::string& tabId);
  // Folds or unfolds the folder.
  void toggleFolder(const std::string& folderId);
  // Retitles the node, trimmed; a title of only white space changes nothing.
  void rename(const std::string& id, std::string_view title);
  // A folder with the title at the end of the current Space's pinned list;
  // absent without a current Space.
  std::optional<std::string> newFolder(const std::string& title);
  // A folder "New Folder" at the end of the pinned folder, which unfolds.
  // Returns the new id, also when the folder was not found or is nested as
  // deep as folders may be (tree::maxFolderDepth; logged).
  std::string newNestedFolder(const std::string& folderId);
  // Dissolves the folder: its children take its place.
  void deleteFolder(const std::string& folderId);
  // The folder becomes a new Space of the current profile, whose pinned list
  // is the folder's children, and is selected.
  void turnIntoSpace(const std::string& folderId);
  // A copy under new ids, right after the node; favorites are not copied.
  void duplicate(const std::string& id);
  // Pinned tabs and favorites with the id take the address their page shows.
  void replacePinnedURL(const std::string& tabId);
  // The favorite becomes the top tab of the current Space's Today list.
  void removeFavorite(const std::string& id);
  // Moves a tab or folder to the target; refused targets change nothing, and
  // a target that vanished lands at the top of the current Space's Today. A
  // move that would nest folders and splits deeper than tree::maxFolderDepth
  // is refused and logged.
  void move(const std::string& id, const Drop& target);
  // Notes the dragged item and tells the controller.
  void beginDrag(const std::string& id);
  // Whether dropping the tab onto the target's row would add it to a split
  // view (a new one with a plain tab within the nesting limit, or one of
  // fewer than four tabs).
  bool canMerge(const std::string& dragged, const std::string& target) const;
  // Adds the tab to the target's split view as one recorded change, and
  // shows it.
  void merge(const std::string& dragged, const std::string& target);

  // --- Arc import (SidebarStateImport.cpp) ---

  // Adds an Arc layout to the shared data: its Spaces whose ids are new,
  // after the existing ones and with their own ids; favorites for profiles
  // that have none; rules not present yet. A node whose id already stands
  // anywhere in the layout is left out (the user's copy stays where it is).
  // A profile whose only other Space is an untouched "Home" placeholder
  // loses that Space. Returns the number of Spaces added.
  int importArc(const ArcLayout& arc);
  // Merges the plan's result.
  int importArc(const ArcImportPlan& plan);

  // --- Spaces (SidebarStateSpaces.cpp) ---
  // A Space is named by its index in the layout's Spaces, counting those of
  // every profile. Each operation keeps the archive's Space indices naming
  // the same Spaces and this window's current Space current; other windows
  // keep their own index.

  // Appends a Space of the current profile with the title as given, makes it
  // current and returns its index.
  int addSpace(const std::string& title);
  // Gives the Space the title trimmed of white space and line breaks; an
  // empty result changes nothing.
  void renameSpace(int index, std::string_view title);
  // Sets the Space's colour (absent: the default theme) and its dark flag,
  // in two writes.
  void setSpaceTheme(int index, std::optional<RGB> color, bool dark);
  // Sets the Space's icon: a symbol name or an emoji; absent removes it.
  void setSpaceIcon(int index, std::optional<std::string> icon);
  // Deletes the Space unless it is the only one of its profile: its live
  // tabs are closed in the browser, all its tabs (pinned first) go to the
  // archive naming Space 0, and a Space of the same profile becomes current
  // when the current one was deleted.
  void deleteSpace(int index);
  // Deletes the Space with the id, wherever it stands now, so that a
  // deletion the user confirmed acts on the Space that was asked about.
  // False, with nothing changed, when no Space has the id or it is the last
  // of its profile.
  bool deleteSpaceWithID(std::string_view spaceId);
  // Moves the Space at `from` so that it ends at index `to`.
  void moveSpace(int from, int to);
  // The link-routing rules. Every assignment is a write, equal or not.
  const std::vector<RoutingRule>& rules() const { return layout().rules; }
  void setRules(std::vector<RoutingRule> rules);

  // --- Browser profiles (SidebarStateProfiles.cpp) ---
  // A profile is named by its key: "Default", "Safari", a Chrome profile's
  // folder name, or "chrome-" and the identity its extension reports. The
  // layout stores a record only for profiles that were made or changed here;
  // a key that a Space merely uses is listed with a default record.

  // The profiles, worked out from the layout on every read: the keys the
  // Spaces use in order, then the stored ones, "Safari" last. A stored record
  // wins; others are named after the browser installed
  // (SidebarData::ProfileNaming: "Chromium", "Chromium 2" ... by position),
  // or "Safari".
  std::vector<Profile> profiles() const;
  // Renames the profile to the name trimmed of white space and line breaks;
  // an empty result or an unknown key changes nothing.
  void renameProfile(const std::string& key, std::string_view name);
  // Ties the profile to a Chrome profile folder, or unties it.
  void setChromeFolder(const std::string& key, std::optional<std::string> folder);
  // Switches this window to the profile: to the Space last current in it,
  // else its first Space, else a new Space "Home"; the selection is cleared.
  // Nothing happens when the profile is already current.
  void showProfile(const std::string& key);
  // Moves the Space to another profile: its live tabs are closed in the
  // browser (they stay in the Space) and it becomes current.
  void setSpaceProfile(int index, const std::string& key);
  // Profiles made for identities never seen before, at most, in any hour:
  // every hello may carry a new identity, and each such profile brings a
  // Space that stays.
  static constexpr std::size_t maxNewProfilesPerHour = 64;

  // The profile of a connecting extension instance, bound on first sight to
  // a Chrome profile without an identity, else to a new profile with a
  // Space "Home". None, with a log line, when a new profile would pass
  // maxNewProfilesPerHour. `browser` is the name of the browser that
  // connected, as its hello gave it (none: not known): a profile named here
  // is named after it ("Chromium", else "Chromium 2" ...), a bound one still
  // named as made up here takes that name; without it, after the browser
  // installed.
  std::optional<std::string> chromeConnected(const std::string& identity,
                                             const std::optional<std::string>& browser = std::nullopt);
  // The same, knowing the Chrome folder the instance runs in and Chrome's
  // name for it: the profile that holds the identity, else the Chrome profile
  // of that folder, else a new profile keyed by the folder (paced as above).
  // A profile still named like a generated Chrome name takes Chrome's name.
  // Without a folder (one in no browser folder the application knows), as
  // above, `browser` naming it.
  std::optional<std::string> chromeConnected(const std::string& identity, const std::optional<std::string>& folder,
                                             const std::optional<std::string>& name,
                                             const std::optional<std::string>& browser = std::nullopt);
  // Binds the identity to the profile; a profile that held it before gets
  // this profile's former identity, if any. An unknown key changes nothing.
  void linkChrome(const std::string& key, const std::string& identity);
  // The identity of the extension instance that serves the tab: that of the
  // profile owning the tab's Space, the current profile for a favorite.
  std::optional<std::string> extensionIDOf(std::string_view tabId) const;
  // The key of the Chrome profile tied to the folder, else the folder itself.
  std::string profileKeyForChromeFolder(std::string_view folder) const;
  // Gives the profile Chrome's name while its own is still one made up here
  // (SidebarData::ProfileNaming): "Chromium", "Chrome 2" and the like.
  void nameLikeChrome(const std::string& key, const std::optional<std::string>& name);
  // Makes each picked Chrome profile, a (folder, name) pair, a profile of
  // the sidebar. When none of them is Chrome's "Default" and the sidebar's
  // "Default" is bound to nothing, its empty Spaces go to the first pick and
  // the placeholder profile goes.
  void setUpChromeProfiles(const std::vector<std::pair<std::string, std::string>>& picks);
  // Records, for every bound Chrome profile, the folder its identity was
  // found in (identity to folder).
  void recordChromeFolders(const std::map<std::string, std::string>& folders);

 private:
  // The folders and splits around the node with the id in the Spaces'
  // lists; 0 when it is at the top of a list or nowhere.
  std::size_t containersAround(const std::string& id) const;
  void refusedTooDeep() const;
  // Whether one more profile may be made for a new identity now; counts it.
  bool mayMakeProfileForNewIdentity();
  // The one way a tab closes: clears `lastSplit`, the selection and the live
  // record, and archives a Today tab (or a live pinned tab or favorite,
  // which stays in place).
  void closeTab(const std::string& tabId, ClosedBy by);
  // Index of the first Space whose today list holds the id at any depth.
  std::optional<int> todayHolder(std::string_view id) const;
  // The node `find` gives, without a copy; null when none. Points into the
  // layout: do not keep it across a change of the model.
  const Node* lookUp(std::string_view id) const { return data_->index().find(id); }
  // The current Space's tabs: favorites, pinned, today, depth first. Point
  // into the layout.
  std::vector<const Node*> currentTabs() const;
  void runOnChange();
  void runOnActivate(const Node& tab);
  // Index of the Space with the id; absent when none has it.
  std::optional<int> indexOfSpace(std::string_view spaceId) const;
  // Every tab of the Space, pinned ones first, depth first through folders
  // and split views.
  static std::vector<Node> tabsOf(const Space& space);
  // The single writer of stored profile records: applies `change` to the
  // stored record of the key, first storing its listed record when it has
  // none. An unknown key changes nothing. Always one write otherwise.
  void updateProfile(const std::string& key, const std::function<void(Profile&)>& change);
  // Appends a stored profile record and then a Space "Home" for it.
  void addChromeProfile(Profile profile);
  // The key `wanted`, or, when a profile already has it, the first of
  // `wanted`-2, `wanted`-3 ... that none has.
  std::string unusedProfileKey(const std::string& wanted) const;

  std::shared_ptr<SidebarData> data_;
  base::Observed<int> spaceIndex_{0};
  base::Observed<std::optional<std::string>> selectedTab_;
  std::vector<std::string> recent_;
  base::Observed<std::optional<std::string>> renaming_;
  base::Observed<bool> editingTheme_{false};
  base::Observed<bool> ourWindowFocused_{false};
  std::map<std::string, std::string> lastSpace_;
  base::Observed<std::optional<std::string>> dragging_;
  base::Observed<bool> drafting_{false};
  base::Observed<double> swipeOffset_{0.0};
  base::Observed<bool> swipeLeaving_{false};
  base::Observed<bool> libraryOpen_{false};
  base::Observed<std::optional<std::string>> splitAnchor_;
  base::Observed<std::optional<std::string>> lastSplit_;
};

}  // namespace sidebar
