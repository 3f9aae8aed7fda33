/*
 * Builds the whole menu bar from a snapshot of the fields, as titled items with closures. Small
 * helpers wrap each action with the checks it needs, so an absent state, an unset delegate action
 * or a missing selection makes the command do nothing. Titles, check marks and the numbered
 * entries are fixed when menu() runs, while the selected tab is looked up when a command runs. The
 * closures copy what they use, so the menu doesn't depend on this struct staying alive; a later
 * change to the fields shows only in a newly built menu.
 */
#include "Quorvel/Controller/SpaceCommands.hpp"

#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Sidebar/SwitchProfileMenu.hpp"

namespace app {

namespace {

using sidebar::SidebarState;
using ui::MenuItem;
using State = std::shared_ptr<SidebarState>;

// A command on the state; nothing without one.
MenuItem onState(std::string title, const State& state, std::function<void(SidebarState&)> action) {
  // The closure shares ownership, so the state lives at least as long as an item that acts on it.
  return MenuItem::command(std::move(title), [state, action = std::move(action)] {
    if (state) action(*state);
  });
}

// A command on the state's selected tab; nothing without one.
MenuItem onSelected(std::string title, const State& state, std::function<void(SidebarState&, const std::string&)> action) {
  // The selection is read when the command runs, so it is the tab selected then, not the one
  // selected when the menu was built.
  return onState(std::move(title), state, [action = std::move(action)](SidebarState& s) {
    if (std::optional<std::string> tab = s.selectedTab()) action(s, *tab);
  });
}

// A delegate action that may be unset.
MenuItem run(std::string title, const std::function<void()>& action) {
  return MenuItem::command(std::move(title), [action] {
    if (action) action();
  });
}

}  // namespace

ui::Menu SpaceCommands::menu() const {
  const State& s = state;
  // Copied as a plain pointer into an item below, so the preferences must outlive the menu.
  base::Defaults* prefs = defaults;
  const Actions& act = actions;
  // Takes the state as a parameter and the section by value, so that the Spaces, Archive and
  // Window menus share one guarded way to open the Library.
  auto openLibrary = [act](std::string title, const State& st, LibrarySection section) {
    return onState(std::move(title), st, [act, section](SidebarState& target) {
      if (act.openLibrary) act.openLibrary(target, section);
    });
  };
  auto settings = [act](std::optional<std::string> page) {
    return [act, page] {
      if (act.showSettings) act.showSettings(page);
    };
  };
  auto newTab = [act](SidebarState& t) {
    if (act.openCommandBar) act.openCommandBar(t, CommandBarTarget::newTab);
  };
  // Tests the state itself instead of going through onState, since copying only reads it and the
  // delegate takes it as const.
  auto copy = [act](const State& st, bool markdown) {
    return [act, st, markdown] {
      if (st && act.copyURL) act.copyURL(*st, markdown);
    };
  };

  // The pause item fixes its request together with its title: built while paused, it reads "Resume
  // Quorvel" and asks for resume, even if the pause state changes before it is chosen. It uses
  // onState although it ignores the state, so without a sidebar it does nothing.
  std::vector<MenuItem> application{
      onState(paused ? "Resume Quorvel" : "Pause Quorvel", s,
              [act, request = paused ? PauseRequest::resume : PauseRequest::pause](SidebarState&) {
                if (act.setPaused) act.setPaused(request);
              })
          .withShortcut(shortcuts::pause),
      MenuItem::divider(),
      MenuItem::command("Settings…", settings(std::nullopt)).withShortcut(shortcuts::settings),
      MenuItem::divider(),
      run("Quit Quorvel", act.quit).withShortcut(shortcuts::quit),
  };

  // New Tab and Open Command Bar open the same command bar and differ only in the target they
  // pass: a new tab or the current one.
  std::vector<MenuItem> file{
      onState("New Tab…", s, newTab).withShortcut(shortcuts::newTab),
      onState("Restore Last Closed Tab", s, [](SidebarState& t) { t.undoClose(); }).withShortcut(shortcuts::reopenClosedTab),
      MenuItem::divider(),
      onState("Open Command Bar", s,
              [act](SidebarState& t) {
                if (act.openCommandBar) act.openCommandBar(t, CommandBarTarget::currentTab);
              })
          .withShortcut(shortcuts::commandBarOnTab),
  };

  std::vector<MenuItem> edit{
      onState("Undo", s, [](SidebarState& t) { t.undo(); }).withShortcut(shortcuts::undo),
      MenuItem::divider(),
      MenuItem::command("Copy URL", copy(s, false)).withShortcut(shortcuts::copyURL),
      MenuItem::command("Copy URL as Markdown", copy(s, true)).withShortcut(shortcuts::copyMarkdownURL),
  };

  std::vector<MenuItem> view{
      run("Hide Sidebar", act.toggleSidebar).withShortcut(shortcuts::toggleSidebar),
      MenuItem::divider(),
      onState("Add Split View", s,
              [act](SidebarState& t) {
                if (act.addSplit) act.addSplit(t);
              })
          .withShortcut(shortcuts::newSplit),
      onSelected("Close this Split Pane", s, [](SidebarState& t, const std::string& tab) { t.separate(tab); })
          .withShortcut(shortcuts::separateSplit),
      MenuItem::divider(),
      onState("Refresh the Page", s, [](SidebarState& t) { t.navigate(sidebar::NavAction::reload); })
          .withShortcut(shortcuts::reloadPage),
  };

  // The first three items only set a flag or a name on the state; no Space is created or changed
  // in these closures.
  std::vector<MenuItem> spaces{
      onState("New Space…", s, [](SidebarState& t) { t.setDrafting(true); }),
      onState("Edit Theme…", s, [](SidebarState& t) { t.setEditingTheme(true); }),
      onState("Rename Space", s, [](SidebarState& t) { t.setRenaming("space"); }),
      MenuItem::divider(),
      onState("Next Space", s, [](SidebarState& t) { (void)t.switchSpace(1); }).withShortcut(shortcuts::nextSpace),
      onState("Previous Space", s, [](SidebarState& t) { (void)t.switchSpace(-1); }).withShortcut(shortcuts::previousSpace),
      MenuItem::divider(),
  };
  if (s) {
    std::vector<int> visible = s->visibleSpaces();
    // Stops at nine or at the number of visible Spaces, whichever is smaller.
    for (int n = 1; n <= 9 && n <= static_cast<int>(visible.size()); ++n) {
      // `visible` holds indexes into the layout's spaces, while n counts visible ones from 1. With
      // visible {0, 2, 3}, n = 2 takes its title from spaces[2], but the command passes 2 to
      // switchTo, not the index.
      const auto index = static_cast<std::size_t>(visible[static_cast<std::size_t>(n - 1)]);
      // An index past the end of the layout gives an empty title instead of an out-of-range read.
      std::string title = index < s->layout().spaces.size() ? s->layout().spaces[index].title : std::string();
      spaces.push_back(onState(std::move(title), s, [n](SidebarState& t) { t.switchTo(n); }).withShortcut(shortcuts::space(n)));
    }
  }
  spaces.push_back(MenuItem::divider());
  spaces.push_back(openLibrary("Manage Spaces…", s, LibrarySection::spaces));
  if (s) {
    // The submenu is optional, and without one the menu simply ends at Manage Spaces.
    if (std::optional<MenuItem> switcher = SwitchProfileMenu{s.get()}.submenu()) spaces.push_back(std::move(*switcher));
  }

  // New Tab repeats the File menu's item but leaves the shortcut to that one. New Folder passes
  // what newFolder returns straight to setRenaming, so the folder must be created first.
  std::vector<MenuItem> tabs{
      onState("New Tab…", s, newTab),
      onSelected("Pin/Unpin Tab", s, [](SidebarState& t, const std::string& tab) { t.togglePin(tab); })
          .withShortcut(shortcuts::togglePin),
      onState("New Folder…", s, [](SidebarState& t) { t.setRenaming(t.newFolder("New Folder")); }),
      MenuItem::divider(),
      onState("Next Tab", s, [](SidebarState& t) { t.selectTab(1); }).withShortcut(shortcuts::nextTab),
      onState("Previous Tab", s, [](SidebarState& t) { t.selectTab(-1); }).withShortcut(shortcuts::previousTab),
      MenuItem::divider(),
      onState("Clear Today", s, [](SidebarState& t) { t.clearToday(); }).withShortcut(shortcuts::clearToday),
      MenuItem::divider(),
  };
  if (s) {
    const sidebar::NodeList& favorites = s->favorites();
    // Titles are taken now but the command keeps only the position: if the favorites are reordered
    // before it is chosen, it selects whichever is then n-th.
    for (int n = 1; n <= 9 && n <= static_cast<int>(favorites.size()); ++n) {
      tabs.push_back(onState(favorites[static_cast<std::size_t>(n - 1)].title, s,
                             [n](SidebarState& t) { t.selectFavorite(n); })
                         .withShortcut(shortcuts::favorite(n)));
    }
  }

  // Held weakly for the alert, so that a confirmation left open doesn't by itself keep a sidebar's
  // state alive.
  std::weak_ptr<SidebarState> weak = s;
  std::vector<MenuItem> archive{
      onState("Go Back", s, [](SidebarState& t) { t.navigate(sidebar::NavAction::back); }).withShortcut(shortcuts::goBack),
      onState("Go Forward", s, [](SidebarState& t) { t.navigate(sidebar::NavAction::forward); })
          .withShortcut(shortcuts::goForward),
      MenuItem::divider(),
      openLibrary("View Archive…", s, LibrarySection::archive),
      MenuItem::command("Clear Archive…",
                        [act, weak] {
                          // Doesn't ask for a state first: without one the alert is still
                          // presented, and its clear button does nothing.
                          if (act.present) act.present(clearArchiveAlert(weak));
                        }),
  };

  std::vector<MenuItem> window{
      run("New Window", act.newWindow).withShortcut(shortcuts::newWindow),
      run("Close Window", act.closeWindow).withShortcut(shortcuts::closeWindow),
      MenuItem::divider(),
      onState("View Library", s,
              [act](SidebarState& t) {
                if (act.showLibrary) act.showLibrary(t, LibraryRequest::toggle);
              })
          .withShortcut(shortcuts::library),
      openLibrary("View Downloads…", s, LibrarySection::downloads).withShortcut(shortcuts::downloads),
      openLibrary("View Media…", s, LibrarySection::media),
  };

  // The recording item writes the opposite of the value the menu was built with, so false becomes
  // true. Choosing it twice from one menu writes the same value again; a rebuilt menu is needed to
  // switch back.
  std::vector<MenuItem> help{
      onState("Welcome & Tour", s, [act](SidebarState&) {
        if (act.showWelcome) act.showWelcome();
      }),
      MenuItem::command("Record Test Session",
                        [prefs, on = recordTestSession] {
                          if (prefs) prefs->set(recordTestSessionKey, !on);
                        })
          .withChecked(recordTestSession),
      MenuItem::divider(),
      MenuItem::command("Essential Keyboard Shortcuts", settings("Shortcuts")),
  };

  return ui::Menu{{
      MenuItem::submenu("Quorvel", std::move(application)),
      MenuItem::submenu("File", std::move(file)),
      MenuItem::submenu("Edit", std::move(edit)),
      MenuItem::submenu("View", std::move(view)),
      MenuItem::submenu("Spaces", std::move(spaces)),
      MenuItem::submenu("Tabs", std::move(tabs)),
      MenuItem::submenu("Archive", std::move(archive)),
      MenuItem::submenu("Window", std::move(window)),
      MenuItem::submenu("Help", std::move(help)),
  }};
}

ui::Alert SpaceCommands::clearArchiveAlert(std::weak_ptr<sidebar::SidebarState> state) {
  return ui::Alert{
      .title = "Clear the Archive?",
      .message = "Archived tabs are removed for good. Tabs in your Spaces aren't touched.",
      .buttons = {ui::AlertButton::normal("Clear Archive",
                                          [state] {
                                            // The state is locked when the button is pressed,
                                            // which also keeps it alive while the archive is
                                            // cleared.
                                            if (auto target = state.lock()) target->clearArchive();
                                          }),
                  ui::AlertButton::cancel()},
      .defaultButton = 0,
  };
}

}  // namespace app
