#include "Quorvel/Sidebar/TodayDivider.hpp"

#include "Base/Check.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "SidebarCore/Drop.hpp"

namespace app {

using ui::Font;
using ui::View;

std::string TodayDivider::clearHelp() {
  return "Archive this Space's Today tabs (" + base::describe(shortcuts::clearToday) + ")";
}

View TodayDivider::body(ui::Ctx& ctx) const {
  QV_CHECK(state != nullptr);
  const ui::State<bool> hovered = ctx.state<bool>("hovered", false);
  sidebar::SidebarState* s = state;
  const sidebar::Space* current = s->space();
  const bool offerClear = hovered.get() && current && !current->today.empty();

  View clear;
  if (offerClear) {
    View label = ui::HStack(ui::VerticalAlignment::center, 4, {ui::Symbol("arrow.down"), ui::Text("Clear")})
                     .contentShape(ui::Shape::rectangle());
    clear = ui::Button(label,
                       [s] { ui::withAnimation(ui::Animation::easeOut(clearDuration), [&] { s->clearToday(); }); })
                .font(Font::system(11, Font::Weight::medium))
                .foreground(theme.muted)
                .help(clearHelp());
  }
  return ui::HStack(ui::VerticalAlignment::center, spacing,
                    {
                        ui::Rectangle().fill(theme.muted.opacity(ruleOpacity)).frame({.height = 1}),
                        clear,
                    })
      .padding(ui::Edges::horizontal, inset)
      .frame({.height = height})
      .contentShape(ui::Shape::rectangle())
      .onHover([hovered](bool inside) { hovered.set(inside); });
}

bool TodayDrop::performDrop(const ui::DropInfo& info) const {
  // Drags inside the application hand over their text at once, on the main
  // thread: the drop is carried out here, and it ends this window's drag so
  // that a later drag from elsewhere is not mistaken for it.
  state->setDragging(std::nullopt);
  sidebar::SidebarState* s = state;
  const int space = index;
  // One step for the whole drop: a single undo puts every item back. A drop
  // that moved nothing leaves no step behind (the state records only
  // changes).
  s->undoable([&] {
    for (const std::string& id : info.items) s->move(id, sidebar::Drop::todayTop(space));
  });
  return true;
}

ui::DropDelegate TodayDrop::handler() const {
  QV_CHECK(state != nullptr);
  return ui::dropDelegateOf(*this);
}

}  // namespace app
