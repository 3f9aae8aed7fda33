#pragma once

// What the views of each kind of window ask of the application: one value
// per window kind, each intent a typed operation on the sidebar state it
// concerns. The controller fills them once, before the first window is made
// (WindowContext::actions); every window host hands them down to its views.
//
// Nothing here has a default: a window built without every action set fails
// at once (the window host checks `complete`), and a view asking for actions
// its window never got stops the program naming the missing value, instead
// of a button that silently does nothing.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "UI/Menu.hpp"

namespace sidebar {
class SidebarState;
struct CommandResult;
class ArcImportPlan;
}  // namespace sidebar

namespace app {

class DesktopFiles;
class OnboardingModel;
class RecentFilesScanner;
class Thumbnailer;

// Where the command bar acts: a new tab, or the tab shown now.
enum class CommandBarTarget { newTab, currentTab };
// What a pause switch asks for.
enum class PauseRequest { pause, resume };
// What a Library button, key or menu item asks of the Library window.
enum class LibraryRequest { open, close, toggle };

// The Space menu's intents, wherever that menu opens (the sidebar's header
// and strip, the Library's columns).
struct SpaceMenuActions {
  // Opens the Library on its Spaces section for the state.
  std::function<void(sidebar::SidebarState&)> manageSpaces;
  // Opens the settings window on its Profiles tab for the state.
  std::function<void(sidebar::SidebarState&)> showProfileSettings;

  bool complete() const { return manageSpaces && showProfileSettings; }
};

// A sidebar window's views.
struct SidebarActions {
  SpaceMenuActions spaceMenu;
  // The address pill (current tab), the plus menu's and the list's New Tab.
  std::function<void(sidebar::SidebarState&, CommandBarTarget)> openCommandBar;
  // The plus menu's split: the tab picked next joins the selected one.
  std::function<void(sidebar::SidebarState&)> addSplit;
  // The toolbar's hide button.
  std::function<void(sidebar::SidebarState&)> hideSidebar;
  // The toolbar's Library button: the Library over the state's window.
  std::function<void(sidebar::SidebarState&, LibraryRequest)> showLibrary;
  // The menu bar as it stands when asked, offered by the sidebar's context
  // menu (the desktop has no menu bar of its own).
  std::function<ui::Menu()> menuBar;

  bool complete() const {
    return spaceMenu.complete() && openCommandBar && addSplit && hideSidebar && showLibrary && menuBar;
  }
};

// The Library window's views.
struct LibraryActions {
  SpaceMenuActions spaceMenu;
  // The rail's Settings and Welcome.
  std::function<void(sidebar::SidebarState&)> showSettings;
  std::function<void(sidebar::SidebarState&)> showWelcome;
  // The way back, the Escape key and a restored tab: closes the Library.
  std::function<void(sidebar::SidebarState&, LibraryRequest)> showLibrary;

  bool complete() const { return spaceMenu.complete() && showSettings && showWelcome && showLibrary; }
};

// The settings window's views.
struct SettingsActions {
  // The General page's "Show" of the welcome and tour.
  std::function<void(sidebar::SidebarState&)> showWelcome;
  // The General page's pause switch.
  std::function<void(PauseRequest)> setPaused;

  bool complete() const { return showWelcome && setPaused; }
};

// A command bar's views, for the sidebar state the bar belongs to.
struct CommandBarActions {
  // A row chosen (Return, or a click): its tab, address or search opens in a
  // new tab or in the one shown, and the bar closes, giving the keyboard
  // back to the window it came from.
  std::function<void(sidebar::SidebarState&, const sidebar::CommandResult&, CommandBarTarget)> run;
  // Escape: the bar closes, giving the keyboard back.
  std::function<void(sidebar::SidebarState&)> dismiss;

  bool complete() const { return run && dismiss; }
};

// How the user leaves the onboarding: to the sidebar, or on to the settings
// (the done page's settings button).
enum class WelcomeExit { toSidebar, toSettings };
// The What's New card's two buttons (and their keys, Return and Escape).
enum class WhatsNewChoice { tour, dismiss };

// The onboarding's and the What's New card's views, for the onboarding's
// model they show.
struct WelcomeActions {
  // "Add extension" and "Open again": the extension's store page in the
  // Chrome profile of that folder.
  std::function<void(const std::string& folder)> addExtension;
  // The Safari page's "Allow Safari…": asks for the permission and puts
  // the answer in the model.
  std::function<void(OnboardingModel&)> allowSafari;
  // The Chrome page's primary button: the model's picked profiles become
  // the sidebar's.
  std::function<void(OnboardingModel&)> applyChrome;
  // The Arc page's import: runs the plan, answers the number of Spaces
  // added.
  std::function<int(OnboardingModel&, const sidebar::ArcImportPlan&)> importArc;
  // Every change of page, also one that stayed where it was: the page is
  // the model's flow's.
  std::function<void(OnboardingModel&)> pageChanged;
  // The first and last pages' buttons, and the window's close button.
  std::function<void(OnboardingModel&, WelcomeExit)> finish;
  std::function<void(OnboardingModel&)> closed;
  // The sidebar's profile key for a Chrome profile folder (the folder
  // itself for a profile not set up yet).
  std::function<std::string(const std::string& folder)> keyForFolder;
  // The What's New card's buttons; the window has closed when they run.
  std::function<void(WhatsNewChoice)> whatsNew;

  bool complete() const {
    return addExtension && allowSafari && applyChrome && importArc && pageChanged && finish && closed &&
           keyForFolder && whatsNew;
  }
};

// Everything the windows of the application hand down, filled by the
// controller. The thumbnailer is the one of the whole application: the
// sidebar's recent files and the Library's grid share its cache; so are the
// scanner that lists their recent files and the desktop files that open and
// show them.
struct ViewActions {
  SidebarActions sidebar;
  LibraryActions library;
  SettingsActions settings;
  CommandBarActions commandBar;
  // Filled by the welcome flow when it is made.
  WelcomeActions welcome;
  Thumbnailer* thumbnails = nullptr;
  RecentFilesScanner* recentFiles = nullptr;
  DesktopFiles* files = nullptr;

  bool complete() const {
    return sidebar.complete() && library.complete() && settings.complete() && commandBar.complete() &&
           welcome.complete() && thumbnails && recentFiles && files;
  }
};

namespace detail {
[[noreturn]] inline void missingActions(const char* which) {
  std::fprintf(stderr, "Sidebar: a view asked for %s that its window was not built with\n", which);
  std::abort();
}
}  // namespace detail

struct SidebarActionsKey {
  using Value = SidebarActions;
  static Value defaultValue() { detail::missingActions("SidebarActions"); }
};

struct LibraryActionsKey {
  using Value = LibraryActions;
  static Value defaultValue() { detail::missingActions("LibraryActions"); }
};

struct SettingsActionsKey {
  using Value = SettingsActions;
  static Value defaultValue() { detail::missingActions("SettingsActions"); }
};

struct CommandBarActionsKey {
  using Value = CommandBarActions;
  static Value defaultValue() { detail::missingActions("CommandBarActions"); }
};

struct WelcomeActionsKey {
  using Value = WelcomeActions;
  static Value defaultValue() { detail::missingActions("WelcomeActions"); }
};

}  // namespace app
