#pragma once

// The owner of the Library's one panel for the whole run. The panel is made
// at the first `show` and then only ordered in and out and moved. Every
// `show` hands over the sidebar state and `close` of the window that opens
// the Library: the screen, Escape, undo and the rail act on that window's
// state until another window opens it.
//
// Its previews decode on a thread of their own; the grid's thumbnails come
// from the application's one thumbnailer, and files open and show in the
// file manager through the application's one DesktopFiles (ViewActions).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Base/Defaults.hpp"
#include "Base/Observed.hpp"
#include "Quorvel/Files/Thumbnailer.hpp"
#include "Quorvel/Library/KeyablePanel.hpp"
#include "Quorvel/Library/LibrarySection.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace app {

class LibraryWindow {
 public:
  // How large a preview image is decoded, in pixels along its longer side.
  static constexpr int previewPixels = 1600;
  // An image declaring more pixels than this is not decoded (a placeholder
  // shows): at four bytes a pixel, 64 MB.
  static constexpr std::int64_t maxDecodedPixels = 16 * 1024 * 1024;

  LibraryWindow(WindowContext& context, Headless headless);
  LibraryWindow(const LibraryWindow&) = delete;
  LibraryWindow& operator=(const LibraryWindow&) = delete;

  // Shows the Library over `frame` (model coordinates) for `state`, in
  // front and with the keyboard. Its way back and Escape ask the window's
  // LibraryActions to close it.
  void show(const std::shared_ptr<sidebar::SidebarState>& state, const base::Rect& frame);
  // Orders the panel out; nothing else changes.
  void hide();
  bool isVisible() const;

  // The state the Library acts on now; none before the first show or once
  // that window has gone.
  std::shared_ptr<sidebar::SidebarState> state() const { return state_.lock(); }

  // The panel, once made.
  KeyablePanel* panel() { return panel_.get(); }

  // A thumbnail that refuses images declaring more than `maxDecodedPixels`
  // before decoding them.
  static Thumbnailer::Image guardedDecode(const std::string& path, int pixels);

 private:
  struct Root;

  void closeNow();

  WindowContext& context_;
  Headless headless_;
  LibrarySectionPreference section_;
  Thumbnailer previews_;
  std::weak_ptr<sidebar::SidebarState> state_;
  // Counts shows, so that the screen takes up a new state.
  base::Observed<std::uint64_t> shows_{0};
  std::unique_ptr<KeyablePanel> panel_;
};

}  // namespace app
