/*
 * Builds one column per visible Space from the sidebar state and turns clicks, drags and menu
 * choices back into calls on that state. SpacesColumns holds the two values that the columns
 * share, the Space awaiting a delete confirmation and the one whose icon is being picked, and
 * hands both down as bindings. Setting the first brings up the dialog on the whole section, which
 * then carries out the deletion. Dragging needs no shared value: a handle gives out a text
 * payload, and the column it lands on resolves it in drop.
 */
#include "Quorvel/Library/LibraryLook.hpp"
#include "Quorvel/Library/SpacesColumns.hpp"

#include <utility>

#include "Base/Defaults.hpp"
#include "Quorvel/Common/SpaceIcon.hpp"
#include "Quorvel/Library/ListParts.hpp"
#include "Quorvel/Sidebar/NodeRows.hpp"
#include "Quorvel/Sidebar/SidebarView.hpp"
#include "Quorvel/Sidebar/SpaceIconPopover.hpp"
#include "Quorvel/Sidebar/SpaceMenu.hpp"
#include "Quorvel/Sidebar/SpaceThemeEditor.hpp"
#include "Quorvel/Sidebar/ThemePicker.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"

namespace app {

using ui::Color;
using ui::Edges;
using ui::Font;
using ui::State;
using ui::View;

namespace {

// The picker of profiles: one segment per profile, the current one lit.
View profilePicker(sidebar::SidebarState* s) {
  const sidebar::Space* current = s->space();
  const std::string selected = current ? current->profile : std::string("Default");
  std::vector<View> segments;
  for (const sidebar::Profile& profile : s->profiles()) {
    const bool on = profile.key == selected;
    // The key is copied into the action, which runs after the loop's profile reference has ended.
    segments.push_back(ui::Button(ui::Text(plainText(profile.name))
                                      .font(Font::system(12, Font::Weight::medium))
                                      .lineLimit(1)
                                      .padding(ui::EdgeInsets{.top = 3, .leading = 10, .bottom = 3, .trailing = 10})
                                      .background(ui::RoundedRectangle(5).fill(on ? library::segmentOn
                                                                                  : Color::clear()))
                                      .contentShape(ui::Shape::rectangle()),
                                  [s, key = profile.key] { s->showProfile(key); })
                           .accessibilityLabel("Profile " + profile.name)
                           .accessibilityTraits(on ? ui::AccessibilityTraits::button | ui::AccessibilityTraits::selected
                                                   : ui::AccessibilityTraits::button));
  }
  return ui::HStack(2, std::move(segments))
      .padding(2)
      .background(ui::RoundedRectangle(7).fill(library::fieldFill));
}

}  // namespace

Theme SpaceColumn::rowTheme() {
  static const Theme theme{
      .top = Color::black(),
      .bottom = Color::black(),
      .fill = Color::white().opacity(0.08),
      .text = Color::white(),
      .muted = library::columnMuted,
      .card = library::columnCard,
      .hover = Color::white().opacity(0.08),
      .dark = true,
  };
  return theme;
}

void SpaceColumn::drop(sidebar::SidebarState& state, int index, const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    if (item.starts_with(spacePrefix)) {
      // Read anew for each item, because a move made for an earlier one may have changed the
      // order.
      const std::vector<sidebar::Space>& spaces = state.layout().spaces;
      for (std::size_t from = 0; from < spaces.size(); ++from) {
        if (payloadOf(spaces[from]) == item) {
          // With Spaces a, b and c, dropping "space:c" on the first column calls moveSpace(2, 0).
          // The loop must stop here: the move rearranges the list it is walking.
          state.moveSpace(static_cast<int>(from), index);
          break;
        }
      }
      // Reached whether or not a Space matched, so a payload with an unknown id is never tried as
      // a node id.
      continue;
    }
    // Each tab gets an undoable call of its own, so three dropped tabs make three steps.
    state.undoable([&] { state.move(item, sidebar::Drop::todayTop(index)); });
  }
}

View SpaceColumn::body(ui::Ctx& ctx) const {
  sidebar::SidebarState* s = state;
  const sidebar::Space* found = s ? s->spaceAt(index) : nullptr;
  if (!found) return ui::EmptyView();
  // A copy, so that the rows, title and payload below do not hang on a pointer into the state's
  // list.
  const sidebar::Space space = *found;
  const int i = index;
  const State<bool> editTheme = ctx.state<bool>("editTheme", false);
  const State<bool> dropTarget = ctx.state<bool>("dropTarget", false);
  const auto picker = pickIcon;
  const auto confirm = confirmDelete;
  // The menu's closure captures the object behind this reference by value, so it does not need the
  // reference after the body returns.
  const SpaceMenuActions& actions = ctx.environment<LibraryActionsKey>().spaceMenu;

  // An empty optional equals no index, so the picker shows on at most one column, the one whose
  // index is stored.
  View icon = withSpaceIconPicker(
      View(SpaceIcon{space.icon}).font(Font::system(13, Font::Weight::semibold)).frame({.width = 22}),
      picker.get() == i, s, i, picker);
  // The button only opens the editor; the flag goes back to false through the popover's dismissal.
  // It also keeps the brush lit while the editor is up.
  View brush = ui::Button(ui::Symbol("paintbrush.pointed")
                              .font(Font::system(12))
                              .frame(26, 26)
                              .background(ui::RoundedRectangle(6).fill(editTheme.get() ? Color::white().opacity(0.12)
                                                                                       : Color::clear()))
                              .contentShape(ui::Shape::rectangle()),
                          [editTheme] { editTheme.set(true); })
                   .help("Edit Space theme")
                   .accessibilityLabel("Edit Space theme")
                   .popover(editTheme.get(), [editTheme] { editTheme.set(false); }, SpaceThemeEditor{s, i},
                            {.arrowEdge = ui::Edge::trailing, .background = ThemePicker::popoverBackground});
  View header = ui::HStack(ui::VerticalAlignment::center, 6,
                           {
                               icon,
                               ui::Text(plainText(space.title))
                                   .font(Font::system(13, Font::Weight::medium))
                                   .foreground(library::columnTitle)
                                   .lineLimit(1),
                               ui::Spacer(),
                               brush,
                           })
                    .padding(Edges::horizontal, 12)
                    .frame({.height = 40});

  const Theme theme = rowTheme();
  std::vector<View> rows;
  for (const sidebar::Node& node : space.pinned) rows.push_back(NodeRows{node, 0, s, theme});
  // The line belongs to the Today rows: it is left out when there are none and drawn even when
  // nothing is pinned above it.
  if (!space.today.empty()) {
    rows.push_back(ui::Rectangle()
                       .fill(Color::white().opacity(0.12))
                       .frame({.height = 1})
                       .padding(ui::EdgeInsets{.top = 6, .leading = 14, .bottom = 6, .trailing = 14})
                       .accessibilityLabel("Today divider"));
  }
  for (const sidebar::Node& node : space.today) rows.push_back(NodeRows{node, 0, s, theme});
  View list = ui::ScrollView(ui::VStack(ui::HorizontalAlignment::leading, 1, std::move(rows))
                                 .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::top()}))
                  .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity});

  // The payload is fixed when the column is drawn and names the Space by id, so it still finds the
  // right one if the order changes during the drag.
  View handle = ui::Symbol("arrow.up.and.down.and.arrow.left.and.right")
                    .font(Font::system(12))
                    .frame(30, 30)
                    .contentShape(ui::Shape::rectangle())
                    .help("Drag to reorder")
                    .accessibilityLabel("Drag to reorder")
                    .onDrag([payload = payloadOf(space)] { return payload; });
  // The menu is built when it is asked for, not with the column. It gets the bindings and not
  // their values, so a choice in it can open the icon picker here or the dialog on the section.
  View menu = ui::Symbol("ellipsis")
                  .frame(30, 30)
                  .contentShape(ui::Shape::rectangle())
                  .accessibilityLabel("Space menu")
                  .pullDownMenu([s, i, confirm, picker, actions] {
                    return SpaceMenu{.state = s, .index = i, .confirmDelete = confirm, .pickIcon = picker,
                                     .actions = actions}
                        .menu();
                  });
  View footer = ui::HStack(ui::VerticalAlignment::center, 0, {handle, ui::Spacer(), menu})
                    .padding(Edges::horizontal, 8)
                    .frame({.height = 40})
                    .foreground(library::columnMuted);

  ui::DropDelegate delegate;
  delegate.entered = [dropTarget](const ui::DropInfo&) { dropTarget.set(true); };
  delegate.exited = [dropTarget](const ui::DropInfo&) { dropTarget.set(false); };
  delegate.perform = [s, i, dropTarget](const ui::DropInfo& info) {
    // Clears the outline here instead of counting on exited to follow a finished drop.
    dropTarget.set(false);
    drop(*s, i, info.items);
    return true;
  };
  return ui::VStack(0, {header, list, footer})
      .frame({.maxHeight = ui::infinity}).frame({.width = width})
      .background(ui::RoundedRectangle(12).fill(library::columnFill))
      .overlay(ui::RoundedRectangle(12).strokeBorder(dropTarget.get() ? Color::white().opacity(0.5) : Color::clear(),
                                                     {.lineWidth = 2}))
      .contentShape(ui::RoundedRectangle(12))
      .onDrop(delegate)
      .accessibilityLabel("Column " + space.id);
}

View SpacesColumns::body(ui::Ctx& ctx) const {
  sidebar::SidebarState* s = state;
  if (!s) return ui::EmptyView();
  const State<std::optional<int>> confirmDelete = ctx.state<std::optional<int>>("confirmDelete");
  // The id of the Space the pending confirmation asks about, taken when it
  // was asked: the dialog deletes that Space even if others move meanwhile.
  const State<std::optional<std::string>> confirmDeleteId = ctx.state<std::optional<std::string>>("confirmDeleteId");
  const State<std::optional<int>> pickIcon = ctx.state<std::optional<int>>("pickIcon");

  // Columns set just an index; this setter adds the id of the Space standing there at that moment.
  // Setting 2 while "b" is third stores "b" and 2, and setting nothing clears both.
  const ui::Binding<std::optional<int>> confirmBinding(
      [confirmDelete] { return confirmDelete.get(); },
      [confirmDelete, confirmDeleteId, s](std::optional<int> value) {
        const sidebar::Space* space = value ? s->spaceAt(*value) : nullptr;
        // The id goes in first, so it is already there when the index opens the dialog.
        confirmDeleteId.set(space ? std::optional<std::string>(space->id) : std::nullopt);
        confirmDelete.set(value);
      });

  struct Column {
    int index;
    std::string id;
  };
  std::vector<Column> columns;
  // Indexes count over the state's own list and not the strip: if the visible Spaces stand at 1
  // and 3, the columns carry 1 and 3. Those are the numbers that drop and the menu pass back.
  for (int index : s->visibleSpaces()) {
    if (const sidebar::Space* space = s->spaceAt(index)) columns.push_back(Column{index, space->id});
  }
  // Columns are told apart by Space id and not by index, so a column's open editor or outline goes
  // with its Space when the order changes.
  View strip = ui::ScrollView(
      ui::Axis::horizontal,
      ui::HStack(ui::VerticalAlignment::top, 24,
                 {ui::ForEach(columns, [](const Column& c) { return c.id; },
                              [s, confirmBinding, pickIcon](const Column& c) {
                                return View(SpaceColumn{s, c.index, confirmBinding, pickIcon});
                              })})
          .padding(ui::EdgeInsets{.top = 48, .leading = 24, .bottom = 48, .trailing = 24})
          .frame({.maxHeight = ui::infinity}));

  std::vector<View> parts;
  if (s->profiles().size() >= 2) {
    parts.push_back(profilePicker(s).padding(ui::EdgeInsets{.top = 20, .leading = 24}));
  }
  parts.push_back(strip.frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity}));

  // Built on every pass, also with nothing asked, when the id is empty; it shows only while
  // confirmDelete holds a value.
  const ui::Alert confirm{
      // Named as on the sidebar: the column asked about may not be the one in view.
      .title = SidebarView::deletionTitle(*s, confirmDeleteId.get()),
      .message = std::string(confirmMessage),
      .buttons = {ui::AlertButton::destructive("Delete Space",
                                               [s, confirmDelete, confirmDeleteId] {
                                                 SidebarView::confirmDeletion(*s, confirmDelete.get(),
                                                                              confirmDeleteId.get());
                                               })},
  };
  return ui::VStack(ui::HorizontalAlignment::leading, 0, std::move(parts))
      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity, .alignment = ui::Alignment::topLeading()})
      .confirmationDialog(confirmDelete.get().has_value(),
                          [confirmDelete, confirmDeleteId] {
                            // Both go together, as the id means nothing without a pending
                            // question.
                            confirmDelete.set(std::nullopt);
                            confirmDeleteId.set(std::nullopt);
                          },
                          confirm);
}

}  // namespace app
