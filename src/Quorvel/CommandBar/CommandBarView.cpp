#include "Quorvel/CommandBar/CommandBarView.hpp"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Quorvel/CommandBar/CommandBarLook.hpp"
#include "Quorvel/CommandBar/ResultRow.hpp"
#include "Quorvel/Windows/ViewActions.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"

namespace app {

namespace {

using sidebar::CommandResult;
using ui::Color;
using ui::Font;

constexpr double rowHeight = ResultRow::height;
constexpr double rowSpacing = 2;
constexpr double rowsInset = 8;
using commandbar::background;
const Color glass = commandbar::muted;

// Asks for the highlighted row of `rows` to run (which closes the bar);
// nothing (the bar stays open) when the highlight stands on no row.
void run(const std::vector<CommandResult>& rows, const CommandBarModel& model, sidebar::SidebarState& state,
         const CommandBarActions& actions) {
  const int selected = model.selected();
  if (selected < 0 || static_cast<std::size_t>(selected) >= rows.size()) return;
  const CommandResult chosen = rows[static_cast<std::size_t>(selected)];
  actions.run(state, chosen, model.inCurrentTab() ? CommandBarTarget::currentTab : CommandBarTarget::newTab);
}

}  // namespace

double CommandBarView::height(std::size_t rows) {
  if (rows == 0) return fieldHeight;
  return fieldHeight + 46 * static_cast<double>(rows) + 15;
}

ui::View CommandBarView::body(ui::Ctx& ctx) const {
  CommandBarModel* model = this->model;
  sidebar::SidebarState* state = this->state;
  const CommandBarActions actions = ctx.environment<CommandBarActionsKey>();
  // The opening in which the user took the focus away from the field (a
  // click elsewhere in the bar); the field is focused in every other.
  auto blurredIn = ctx.state<int>("blurredIn", -1);

  const auto preferences = sidebar::CommandSearch::preferencesOf(*ctx.environment<DefaultsKey>());
  // A copy: every action below works on the rows of the drawing it was set up in.
  const auto shown = std::make_shared<const std::vector<CommandResult>>(rows->rows(model->text(), *state, preferences));
  const int selected = model->selected();
  const int opened = model->opened();
  // Wanted from the first build of each opening, not a turn later: a key
  // typed at once after the bar opens builds it and reaches the field.
  const ui::Binding<bool> focused([blurredIn, opened] { return blurredIn.get() != opened; },
                                  [blurredIn, opened](bool focus) {
                                    if (!focus) {
                                      blurredIn.set(opened);
                                    } else if (blurredIn.get() == opened) {
                                      blurredIn.set(-1);
                                    }
                                  });

  // A new field for every opening: it takes the focus with its whole text
  // selected, as a field does when it becomes the first responder.
  ui::View field =
      ui::TextField(std::string(placeholder),
                    ui::Binding<std::string>([model] { return model->text(); },
                                             [model](std::string text) {
                                               model->setText(std::move(text));
                                               model->setSelected(0);
                                             }))
          .focused(focused)
          .onSubmit([shown, model, state, actions] { run(*shown, *model, *state, actions); })
          .onExitCommand([state, dismiss = actions.dismiss] { dismiss(*state); })
          .onMoveCommand([shown, model](int step) { model->move(step, shown->size()); })
          .placeholderColor(commandbar::muted)
          .font(Font::system(17))
          .id("field" + std::to_string(opened));

  std::vector<ui::View> column{
      ui::HStack(10, {ui::Symbol("magnifyingglass").font(Font::system(15, Font::Weight::medium)).foreground(glass),
                      std::move(field)})
          .padding(ui::Edges::horizontal, 18)
          .frame({.height = fieldHeight}),
  };
  if (!shown->empty()) {
    column.push_back(ui::Rectangle().fill(Color::black().opacity(0.07)).frame({.height = 1}).padding(
        ui::Edges::horizontal, 12));
    std::vector<ui::View> items;
    for (std::size_t i = 0; i < shown->size(); ++i) {
      const int position = static_cast<int>(i);
      const CommandResult& result = (*shown)[i];
      items.push_back(ui::View(ResultRow{.result = result, .selected = position == selected})
                          .contentShape(ui::Shape::rectangle())
                          .onHover([model, position](bool inside) {
                            if (inside) model->setSelected(position);
                          })
                          .onTap([shown, model, state, actions, position] {
                            model->setSelected(position);
                            run(*shown, *model, *state, actions);
                          })
                          .id(result.id()));
    }
    column.push_back(ui::VStack(rowSpacing, std::move(items)).padding(rowsInset));
  }

  const double needed = height(shown->size());
  const std::function<void(double)> report = onHeight;
  return ui::VStack(0, std::move(column))
      .frame({.maxWidth = maxWidth})
      .background(ui::RoundedRectangle(12).fill(background))
      .clipShape(ui::RoundedRectangle(12))
      .foreground(commandbar::ink)
      .colorScheme(ui::ColorScheme::light)
      // The height is told on every opening, also when the number of rows is
      // the one of the last opening.
      .task("height" + std::to_string(opened) + ":" + std::to_string(shown->size()), 0, [report, needed] {
        if (report) report(needed);
      });
}

}  // namespace app
