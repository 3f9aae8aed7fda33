// The settings window: made on the first request, with the services its
// pages reach the desktop and the controller through, and kept for the run.
// Its hooks hold the delegate weakly.

#include <system_error>

#include "Base/Log.hpp"
#include "Platform/DesktopServices.hpp"
#include "Platform/PortalFileChooser.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Settings/OpenDialog.hpp"
#include "Quorvel/Settings/SaveDialog.hpp"

namespace app {

// The autostart entry has to name the running program, so its path comes from the /proc/self/exe
// link. Passing an error code keeps read_symlink from throwing: if the link can't be read, the
// path is empty and the login item is made with an empty string.
platform::LoginItem AppDelegate::loginItem() const {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return platform::LoginItem(environment_.configFolder / "autostart", self.string());
}

// Picks whose sidebar the settings show: the active window's state, or the first state when no
// window is active. The other overload does the rest.
void AppDelegate::showSettings(std::optional<SettingsWindow::Tab> tab) {
  std::shared_ptr<sidebar::SidebarState> state;
  if (SidebarWindow* active = activeWindow()) {
    state = active->state;
  } else {
    state = firstState();
  }
  showSettings(std::move(state), tab);
}

// Only the first call builds the services and the window. Later calls skip to the last line, so
// whatever the hooks capture here stays as it was then, while the state and tab are passed anew
// each time.
void AppDelegate::showSettings(std::shared_ptr<sidebar::SidebarState> state, std::optional<SettingsWindow::Tab> tab) {
  if (!settings_) {
    base::WeakPtr<AppDelegate> alive = weak();
    // Shared because both login hooks below use this one object and outlive this call. The dialogs
    // and the portal are held by their hooks in the same way.
    auto login = std::make_shared<platform::LoginItem>(loginItem());
    auto dialog = std::make_shared<SaveDialog>(windowContext_);
    auto openDialog = std::make_shared<OpenDialog>(windowContext_);
    auto portal = std::make_shared<platform::PortalFileChooser>(loop());
    SettingsServices services{
        .defaults = &defaults_,
        .loginEnabled = [login] { return login->enabled(); },
        .setLoginEnabled =
            [login](bool on) {
              // A failure is logged here and still returned, so the caller learns of it too.
              base::Status changed = login->setEnabled(on);
              if (!changed) base::logLine("couldn't change the login item: " + changed.message());
              return changed;
            },
        .connected =
            [this, alive] {
              if (!alive || !bridge()) return std::set<std::string>{};
              return bridge()->connectedProfiles();
            },
        .linkChromeFolder =
            [this, alive](const std::string& key, const std::string& folder) {
              if (alive) linkChrome(key, folder);
            },
        .browsers =
            [this, alive] {
              // Read as the welcome pages read them, so both name the same
              // browsers.
              BrowserFacts facts;
              if (!alive) return facts;
              const WelcomeFlow::Chrome& chrome = welcome_->chrome;
              // Asked once, so the browser list and the offered profiles below rest on the same
              // answer. When it is false, browsers stays empty but the profiles found are still
              // listed.
              const bool installed = chrome.installed();
              std::vector<const ChromeProfiles::Browser*> browsers;
              if (installed) browsers = chrome.browsers();
              std::vector<ChromeProfiles::Info> profiles = chrome.profiles();
              // The profile the welcome offered for a browser never started
              // is offered here too, so a sidebar bound to it shows it.
              if (installed) profiles = ChromeProfiles::offered(std::move(profiles), browsers);
              for (const ChromeProfiles::Info& profile : profiles) facts.profiles.emplace_back(profile.folder, profile.name);
              for (const ChromeProfiles::Browser* browser : browsers) facts.installed.emplace_back(browser->name);
              // A browser installed since the start names the profiles too.
              nameProfilesAfterInstalledBrowser();
              return facts;
            },
        .takenShortcuts = [this, alive] { return alive ? takenShortcuts_() : std::set<std::string>{}; },
        .arcFolder = [this] { return environment_.arcFolder; },
        .dataFolder = environment_.folder,
        .reveal = [this](const std::filesystem::path& path) { return desktopFiles.reveal(path); },
        .chooseSaveFile =
            [this, alive, dialog, portal](const std::string& name, SettingsServices::SaveDone done) {
              // A chooser set on the delegate takes the request over. The early return matters:
              // done has been moved away by then and must not be handed to the dialog as well.
              // Testing alive first keeps the member from being read once the delegate is gone.
              if (alive && chooseSaveFile) {
                chooseSaveFile(name, std::move(done));
                return;
              }
              dialog->runPreferringPortal(*portal, FolderBrowser::startFolder(), name, std::move(done));
            },
        .chooseOpenFile =
            [this, alive, openDialog, portal](const std::string& title, const std::string& prompt,
                                               SettingsServices::OpenDone done) {
              // The same order as for saving: the delegate's own chooser first, otherwise the
              // dialog with the portal.
              if (alive && chooseOpenFile) {
                chooseOpenFile(title, prompt, std::move(done));
                return;
              }
              openDialog->runPreferringPortal(*portal, FolderBrowser::startFolder(), title, prompt, std::move(done));
            },
    };
    settings_ = std::make_unique<SettingsWindow>(windowContext_, std::move(services));
  }
  settings_->show(std::move(state), tab);
}

}  // namespace app
