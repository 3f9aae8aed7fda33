#include "Quorvel/CommandBar/CommandBar.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "Quorvel/CommandBar/CommandBarView.hpp"

namespace app {

CommandBar::CommandBar(WindowContext& context, std::shared_ptr<sidebar::SidebarState> state, Area area,
                       Headless headless)
    : context_(context), headless_(headless), state_(std::move(state)), area_(std::move(area)) {}

void CommandBar::show(OpenIn where, platform::Window* giveBackTo) {
  const bool inCurrentTab = where == OpenIn::currentTab;
  model_.setInCurrentTab(inCurrentTab);
  // The address the browser last reported for the selected tab, else its own.
  model_.setText(inCurrentTab ? state_->selectedURL().value_or(std::string()) : std::string());
  model_.setSelected(0);
  model_.countOpening();
  CommandPanel& panel = panel_ ? *panel_ : makePanel();

  std::optional<base::Rect> area = area_ ? area_() : std::nullopt;
  if (!area) {
    std::vector<platform::Screen> screens = context_.system.screens();
    if (screens.empty()) return;
    area = screens.front().visibleFrame;
  }
  // Never narrower than a point, however narrow the page.
  const double width = std::max(std::min(area->width() - 40, maxWidth), 1.0);
  top_ = area->maxY() - 0.18 * area->height();
  panel.setFrame(base::Rect{area->midX() - width / 2, top_ - openingHeight, width, openingHeight});

  previousKey_.reset();
  if (giveBackTo && giveBackTo != &panel.window()) previousKey_ = giveBackTo->id();
  for (const WindowHost* host : context_.hosts()) {
    if (!previousKey_ && host != &panel.host() && host->window().isKey()) previousKey_ = host->window().id();
  }
  // The searches of this opening share one summary of the tabs.
  rows_.open(*state_, &context_.loop);
  panel.showWithKeyboard();
}

CommandPanel& CommandBar::makePanel() {
  const base::WeakPtr<CommandBar> weak = weak_.weak();
  CommandBarView view{
      .model = &model_,
      .state = state_.get(),
      .rows = &rows_,
      .onHeight = [weak](double height) {
        if (weak) weak->setHeight(height);
      },
  };
  // The bar hangs from the panel's top edge and fills its width.
  ui::View root = ui::View(std::move(view)).frame({.maxWidth = std::numeric_limits<double>::infinity(),
                                                   .maxHeight = std::numeric_limits<double>::infinity(),
                                                   .alignment = ui::Alignment::top()});
  panel_ = std::make_unique<CommandPanel>(context_, std::move(root), headless_);
  panel_->onResignKey = [weak] {
    if (weak) weak->close(GiveBackKeyboard::no);
  };
  return *panel_;
}

void CommandBar::close(GiveBackKeyboard giveBack) {
  if (!panel_ || !panel_->isVisible()) return;
  // A split waiting for its second tab is abandoned.
  state_->setSplitAnchor(std::nullopt);
  // The keyboard moves before the panel goes: a focused window that leaves
  // the screen hands the keyboard to the window manager's choice, which
  // may come after ours.
  if (giveBack == GiveBackKeyboard::yes && previousKey_) {
    for (WindowHost* host : context_.hosts()) {
      if (host->window().id() == *previousKey_ && host->window().isVisible()) {
        host->window().makeKey();
        break;
      }
    }
  }
  panel_->orderOut();
  rows_.close();
}

void CommandBar::setHeight(double height) {
  if (!panel_) return;
  const base::Rect frame = panel_->frame();
  // The top edge stays where the opening put it; the bar grows downwards.
  panel_->setFrame(base::Rect{frame.x(), top_ - height, frame.width(), height});
}

}  // namespace app
