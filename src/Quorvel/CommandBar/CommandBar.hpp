#pragma once

// One sidebar window's command bar: the floating search field over its
// browser page. `show` opens it, for a new tab or for the current one (then
// prefilled with the selected tab's address); the panel is made on the first
// opening and kept for the bar's life. The bar is centred in the page's
// area, min(width − 40, 670) wide, its top edge 18 % of the area's height
// below the area's top; it grows and shrinks downwards with its rows.
//
// It closes when a row has run, on Escape, and when it loses the keyboard to
// any other window; every closing abandons a split waiting for its second
// tab (the state's split anchor). Closing by key or by a row gives the
// keyboard back to the window of ours it came from.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "Base/Geometry.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/Window.hpp"
#include "Quorvel/CommandBar/CommandBarModel.hpp"
#include "Quorvel/CommandBar/CommandPanel.hpp"
#include "Quorvel/CommandBar/CommandRows.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace app {

class CommandBar {
 public:
  // The rectangle the bar is centred in, in screen coordinates (origin at
  // the bottom left): the page area of the bar's sidebar window; none when
  // that window is gone.
  using Area = std::function<std::optional<base::Rect>()>;
  using OpenIn = sidebar::SidebarState::OpenIn;

  // The height the panel gets at every opening, before the view tells its own.
  static constexpr double openingHeight = 66;
  static constexpr double maxWidth = 670;

  CommandBar(WindowContext& context, std::shared_ptr<sidebar::SidebarState> state, Area area,
             Headless headless = Headless::no);
  CommandBar(const CommandBar&) = delete;
  CommandBar& operator=(const CommandBar&) = delete;

  // Opens the bar. Without an area it stands in the main screen's visible
  // frame; without screens it is not shown (the panel is still made).
  // Closing it by key or by a row gives the keyboard to `giveBackTo` (the
  // sidebar panel it was opened from), else to the window of ours that had
  // it at the opening; otherwise the window system decides.
  void show(OpenIn where, platform::Window* giveBackTo = nullptr);
  // Closes the bar if it shows, as losing the keyboard does (pausing).
  void dismiss() { close(GiveBackKeyboard::no); }
  // Closes the bar if it shows, as Escape and a row that ran do: the
  // keyboard goes back to the window it came from.
  void finish() { close(GiveBackKeyboard::yes); }

  CommandBarModel& model() { return model_; }
  const CommandRows& rows() const { return rows_; }
  sidebar::SidebarState& state() const { return *state_; }
  // Null before the first opening.
  CommandPanel* panel() const { return panel_.get(); }
  // The screen y of the bar's top edge, set by every opening.
  double top() const { return top_; }

 private:
  enum class GiveBackKeyboard { no, yes };

  CommandPanel& makePanel();
  void close(GiveBackKeyboard giveBack);
  void setHeight(double height);

  WindowContext& context_;
  Headless headless_;
  CommandBarModel model_;
  CommandRows rows_;
  const std::shared_ptr<sidebar::SidebarState> state_;
  Area area_;
  double top_ = 0;
  // Our window that had the keyboard when the bar opened.
  std::optional<platform::WindowId> previousKey_;
  std::unique_ptr<CommandPanel> panel_;
  base::WeakPtrFactory<CommandBar> weak_{this};  // last: its handles expire first
};

}  // namespace app
