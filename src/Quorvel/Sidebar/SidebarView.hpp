#pragma once

// The root view of one sidebar window: a column as wide as the panel and as tall
// as the window over one SidebarState. Top to bottom: the toolbar; then the
// new-Space form while the state is drafting, else the address pill, the
// favorites grid and the swipeable Space pages; and the bottom bar with the
// Library button, the Space strip and the New button.
//
// It changes the model only through the state's operations and fields, and
// asks the application for the rest through the window's SidebarActions. What belongs to the window
// rather than the model is its own view state: the scroll model its pages
// share, a pending delete confirmation, an icon-picker request, the open
// plus menu, and the stack of recent downloads and screenshots that shows
// while the pointer rests on the Library button.
//
//   SidebarView{&state}

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Files/RecentFiles.hpp"
#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct SidebarView {
  sidebar::SidebarState* state = nullptr;
  // What the recent stack lists when it opens, newest first; when not set,
  // the Downloads and screenshot folders (`recentFiles`). Runs away from the
  // main thread, through the scanner of the environment
  // (RecentFilesScannerKey): the stack shows what the last listing found
  // and follows when the new one arrives.
  std::function<std::vector<RecentFiles::File>()> listRecent;

  // How long the recent stack stays after the pointer left the Library
  // button and the stack, and how it comes and goes.
  static constexpr double stackHideDelay = 0.25;
  static constexpr double stackShowDuration = 0.2;
  static constexpr double stackHideDuration = 0.15;
  static constexpr std::size_t maxRecent = 4;
  // What the pages fade to at 55 % of their height while the stack shows.
  static constexpr double fadedOpacity = 0.08;
  static constexpr double fadeLocation = 0.55;

  // One Space's page as the pager shows it: 8 points of space, the Space's
  // header, a faint 1-point rule and the Space's list, in the Space's own
  // colours. The header shows the Space's icon and title (none and empty
  // for a Space that is missing); a double click on it starts renaming the
  // Space, a right click opens the Space's menu, and tab ids dropped on it
  // are pinned at the end of that Space as one undoable step. On the
  // current page only, it presents the theme editor while the state edits
  // the theme, and the icon picker while `iconPickerFor` holds an index.
  struct Page {
    sidebar::SidebarState* state = nullptr;
    int index = 0;
    ScrollModel* scroll = nullptr;
    // The list may show its scroll chrome (not while the recent stack shows).
    bool chrome = true;
    ui::Binding<std::optional<int>> confirmDelete;
    ui::Binding<std::optional<int>> iconPickerFor;

    ui::View body(ui::Ctx& ctx) const;
  };

  // "Delete Space" in the confirmation dialog: when an index is still
  // pending, deletes the Space that was asked about, by its id, wherever it
  // stands now (nothing when it is gone or is its profile's last Space).
  // The delete dialog's question, naming the Space ("Delete “Work”?"); a
  // Space without a title, or one gone meanwhile, is "this Space".
  static std::string deletionTitle(const sidebar::SidebarState& state, const std::optional<std::string>& spaceId);
  static void confirmDeletion(sidebar::SidebarState& state, std::optional<int> pending,
                              const std::optional<std::string>& spaceId);

  // The entries of the Downloads and the screenshot folders, newest first
  // (screenshots: images and movies only), listed now.
  static std::vector<RecentFiles::File> recentFiles();

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
