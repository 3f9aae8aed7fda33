#pragma once

// The controller's way to the browsers: the socket server that each Chrome
// profile's host connects to, the Safari driver, the ping that keeps the hosts
// alive, the one command kept while Chrome starts, Chrome's profile folders,
// the pending link of a sidebar profile to a Chrome folder, and the status
// file.
//
// The four operations the controller hands commands to (send, toConnection,
// launchBrowser, flushPending) are virtual, so that a test can put a link of
// its own in and see what it is handed; what the link does by itself (the
// send of a kept command, the ping) does not pass through them.
//
// Main thread only; the server hands its events to the loop's thread itself.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/FilesQueue.hpp"
#include "Base/RunLoop.hpp"
#include "Platform/WindowSystem.hpp"
#include "Base/Result.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Browsers/SafariApp.hpp"
#include "Quorvel/Browsers/SafariDriver.hpp"
#include "Quorvel/Browsers/ScriptRunner.hpp"
#include "Quorvel/Controller/BrowserFrames.hpp"
#include "SidebarCore/BridgeCommand.hpp"
#include "SidebarCore/BridgeEvent.hpp"
#include "SidebarCore/BridgeServer.hpp"
#include "SidebarCore/BrowserKind.hpp"
#include "SidebarCore/ProfileIdentity.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace app {

class BrowserLink {
 public:
  // What the link runs on; everything must outlive it.
  struct Services {
    base::RunLoop& loop;
    ScriptRunner& scripts;
    SafariApp& safariApp;
    // The data folder: the socket, the status file, Safari's window list.
    std::filesystem::path folder;
    bool testing = false;
    // Started in place of a browser's own program (AppEnvironment::browserApp).
    std::optional<std::filesystem::path> browserApp;
    // The frames around the browsers' windows, which every rectangle sent to
    // Chrome or reported by it is converted by (BrowserFrames). None: no
    // window has a frame.
    BrowserFrames::Lookup frames;
  };

  // A command kept while Chrome starts.
  struct Pending {
    sidebar::BridgeCommand command;
    std::optional<std::string> profile;
    base::Date at;
  };
  // A Chrome profile link in progress.
  struct PendingLink {
    std::string key;
    std::set<std::string> before;
    base::Date at;
  };

  // Where the events of the browsers go: from Chrome with the identity its
  // connection announced (or none), from Safari with none.
  struct Routes {
    std::function<void(const sidebar::BridgeEvent&, sidebar::BrowserKind source,
                       const std::optional<sidebar::ProfileIdentity>&)>
        event;
    // A Chrome connection closed, with the identity it had announced.
    std::function<void(const std::optional<std::string>&)> dropped;
  };

  // How often every connection is pinged, seconds.
  static constexpr double pingInterval = 20;
  // How long a kept command may wait for its hello, seconds.
  static constexpr double pendingLife = 30;
  // A profile link asked for in the settings is made only this long, seconds.
  static constexpr double pendingLinkLife = 20;
  // An identity without a known folder rescans at most this often, seconds.
  static constexpr double rescanInterval = 5;

  // The application identities of the browsers whose windows the sidebar
  // accompanies.
  static const std::set<std::string>& browsers();

  explicit BrowserLink(Services services);
  virtual ~BrowserLink();
  BrowserLink(const BrowserLink&) = delete;
  BrowserLink& operator=(const BrowserLink&) = delete;

  // Routes the Safari driver's and the socket server's events; the data
  // folder is made owner-only first. A failure is returned; the driver's
  // events are routed whatever happens.
  base::Status start(Routes routes);
  // Stops the server (removing the socket); nothing more arrives from it.
  void stop();

  // Sends a command to the browser of its page (Safari when the driver owns
  // the page, or the page is not live and its Space is Safari's; else the
  // Chrome connections of its profile); whether one took it. `state` is the
  // one whose pages and profiles decide where it goes (the controller's
  // active state); without one it goes to Chrome, to no profile in particular.
  virtual bool send(const sidebar::BridgeCommand& command, const sidebar::SidebarState* state);
  // Sends a command to the connections of one Chrome identity; nothing
  // without the server.
  virtual void toConnection(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile);
  // Sends a command to every Chrome connection, its rectangles converted as
  // any command's; nothing without the server.
  void broadcast(const sidebar::BridgeCommand& command) {
    if (bridge_) (void)bridge_->broadcast(forChrome(command));
  }
  // Keeps `command` (replacing any kept one) and starts Chrome, in `folder`
  // when given; the command waits for `profile`'s hello.
  virtual void launchBrowser(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile,
                             const std::optional<std::string>& folder);
  // At a hello from `profile`: sends the kept command when it waits for that
  // profile (or for any) and is younger than 30 s, as send() would with
  // `state`; an older one is dropped.
  virtual void flushPending(const std::optional<std::string>& profile, const sidebar::SidebarState* state);

  // The Safari driver, made on first use.
  SafariDriver& safari();
  sidebar::BridgeServer* bridge() const { return bridge_.get(); }
  // The identities connected now; none without the server.
  std::set<std::string> connectedProfiles() const;
  const std::optional<Pending>& pending() const { return pending_; }

  // The whole window, its frame included, around the bounds Chrome reports
  // (top-left coordinates) for a page's window (`key`) or for its window in
  // front (none): by the same frame that the bounds sent to that window
  // leave room for, so that a report of a window where we put it reads as
  // the area we asked for.
  base::Rect frameAround(const base::Rect& bounds, const std::optional<std::string>& key) {
    return frames_.around(bounds, key);
  }
  // The page's window closed.
  void pageClosed(const std::string& key) { frames_.forget(key); }

  // --- Chrome's profile folders and links ------------------------------------

  // The extensions the user allowed without rebuilding: every scan of the
  // profile folders looks for them as well as for the built-in ones.
  void setAddedExtensionIDs(const std::vector<std::string>& added) {
    extensionIDs_ = ChromeProfiles::extensionIDs(added);
  }
  // Scans the browsers' profile folders for every extension allowed to
  // connect; records nothing.
  std::map<std::string, std::string> scanFolders() const { return ChromeProfiles::folders(extensionIDs_); }
  // The extensions a scan looks for.
  const std::vector<std::string>& extensionIDs() const { return extensionIDs_; }
  // Reads Chrome's profile folders again into `profileFolders` (an id the
  // scan no longer finds keeps its folder) and records them in `state`.
  void rescanFolders(sidebar::SidebarState& state);
  // The same with what a scan made elsewhere found.
  void takeFolders(const std::map<std::string, std::string>& found, sidebar::SidebarState& state);
  // Adds what a scan found to `profileFolders`; an id in both takes the
  // folder found.
  void mergeFolders(const std::map<std::string, std::string>& found) {
    for (const auto& [id, folder] : found) profileFolders_[id] = folder;
  }
  // Takes the folders as they are at launch, without a rescan's bookkeeping.
  void readFolders(sidebar::SidebarState& state);
  // Whether `profile` has no known folder and the last scan is old enough
  // for another.
  bool mayRescanFor(const std::string& profile) const;
  const std::map<std::string, std::string>& profileFolders() const { return profileFolders_; }
  std::optional<std::string> folderOf(const std::optional<std::string>& profile) const;

  // Notes the request to link a sidebar profile to a Chrome profile folder
  // (with the profiles connected now) and starts Chrome in that folder.
  void linkChrome(const std::string& profileKey, const std::string& folder);
  // The sidebar profile to link `profile` to, when a fresh link request goes
  // to it: the first profile that comes to the front, or that connects anew.
  // The request is used up.
  std::optional<std::string> claimLink(const sidebar::BridgeEvent& event, const std::string& profile);
  const std::optional<PendingLink>& pendingLink() const { return pendingLink_; }

  // Replaces "status.txt" with "<browser> connected <UTC time>" when that
  // text differs from the last written (the time is in whole seconds, so a
  // burst of hellos from one browser writes once a second). The write and
  // its syncs happen on a thread of their own, in order; a failure is
  // ignored.
  void writeStatus(const std::string& browser);
  // Waits until the status writes handed over so far are done.
  void flushStatus() { statusWriter_.flush(); }

 private:
  // send() without being seen: what the link sends by itself.
  bool deliver(const sidebar::BridgeCommand& command, const sidebar::SidebarState* state);
  // The command as Chrome is to get it: each window's own area inside its frame.
  sidebar::BridgeCommand forChrome(const sidebar::BridgeCommand& command) { return frames_.inside(command); }
  base::Date wallNow() const { return loop_.clock().now(); }

  base::RunLoop& loop_;
  ScriptRunner& scripts_;
  SafariApp& safariApp_;
  std::filesystem::path folder_;
  bool testing_;
  std::optional<std::filesystem::path> browserApp_;
  BrowserFrames frames_;

  std::unique_ptr<SafariDriver> safari_;
  std::unique_ptr<sidebar::BridgeServer> bridge_;
  base::Timer pinger_;
  std::optional<Pending> pending_;
  std::optional<PendingLink> pendingLink_;
  std::vector<std::string> extensionIDs_ = ChromeProfiles::extensionIDs();
  std::map<std::string, std::string> profileFolders_;
  base::Date lastScan_{-1e12};
  std::string statusWritten_;  // the status file's text as last handed over
  base::FilesQueue statusWriter_;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<BrowserLink> weak_{this};
};

}  // namespace app
