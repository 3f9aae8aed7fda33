/*
 * Builds the controls as views that hold no value of their own: each draws what it was given and
 * reports a tap or an edit through a callback or binding, and the owner has to supply the new
 * value for the display to change. KeptField is the exception, keeping a draft and a focus flag in
 * the view state. The switch and the pop-up menu pick their colours through lookFor(), while the
 * fields, buttons and dialog parts use the fixed light colours. The dialog helpers at the end are
 * assembled from the same pieces.
 */
#include "Quorvel/Settings/SettingsControls.hpp"

namespace app::settings {

using ui::Color;
using ui::Font;
using ui::View;

namespace {

// The colours a control takes from the colour scheme it is shown in: the
// settings window is light, the welcome window dark.
struct ControlLook {
  Color offTrack;
  Color fill;
  Color border;
  Color secondary;
};

// The dark look is made of translucent whites, which take on the background behind them. The light
// look reuses the shared page colours, except for the track of a switch that is off.
ControlLook lookFor(ui::ColorScheme scheme) {
  if (scheme == ui::ColorScheme::dark) {
    return {Color::gray(1, 0.18), Color::gray(1, 0.08), Color::gray(1, 0.14), Color::gray(1, 0.55)};
  }
  return {Color::gray(0, 0.14), controlFill, controlBorder, secondaryText};
}

}  // namespace

View Switch::body(ui::Ctx& ctx) const {
  const ControlLook look = lookFor(ctx.environment().colorScheme);
  // The knob is 18 - 4 = 14 high and gets a padding of 2 on each side, which fills the track's
  // height of 18 exactly. Changing the height keeps that fit, but changing the padding needs the
  // same change here.
  const double knob = height - 4;
  // The tap handler gets copies, so it does not depend on this Switch still existing. It reports
  // the opposite of the value drawn, so a second tap before a redraw reports the same value again.
  const bool value = on;
  auto change = changed;
  return ui::ZStack(ui::Alignment{on ? ui::HorizontalAlignment::trailing : ui::HorizontalAlignment::leading,
                                  ui::VerticalAlignment::center},
                    {
                        ui::Capsule().fill(on ? accent : look.offTrack),
                        View(ui::Circle().fill(Color::white()))
                            .frame(knob, knob)
                            .shadow(Color::gray(0, 0.3), 1, 0, 0.5)
                            .padding(2),
                    })
      .frame(width, height)
      .contentShape(ui::Shape::capsule())
      .onTap([value, change] {
        if (change) change(!value);
      })
      .accessibilityTraits(ui::AccessibilityTraits::button)
      .accessibilityLabel(label);
}

// Headings are passed over, so a heading whose value equals the selection is never shown as the
// choice. If two entries share the selected value, the first gives the title, though menu() ticks
// both.
std::string PopUpMenu::shownTitle() const {
  for (const Entry& entry : entries) {
    if (!entry.heading && entry.value == selected) return entry.title;
  }
  return {};
}

// Each heading becomes a divider and a disabled item. Heading A, entry x, heading B, entry y give:
// divider, A, x, divider, B, y, and this list, which starts with a divider, is then passed through
// normalized().
ui::Menu PopUpMenu::menu() const {
  ui::Menu menu;
  for (const Entry& entry : entries) {
    if (entry.heading) {
      menu.items.push_back(ui::MenuItem::divider());
      menu.items.push_back(ui::MenuItem::command(entry.title).disabled());
      continue;
    }
    // The callback and the value are copied into the item, which may be chosen after this object
    // is gone.
    auto pick = choose;
    menu.items.push_back(ui::MenuItem::command(entry.title,
                                               [pick, value = entry.value] {
                                                 if (pick) pick(value);
                                               })
                             .withChecked(entry.value == selected));
  }
  return menu.normalized();
}

View PopUpMenu::body(ui::Ctx& ctx) const {
  const ControlLook look = lookFor(ctx.environment().colorScheme);
  // The menu is built from this copy when it is asked for, with the entries and selection of the
  // pass that drew the control.
  const PopUpMenu copy = *this;
  return ui::HStack(ui::VerticalAlignment::center, 4,
                    {
                        ui::Text(shownTitle()).font(Font::system(13)).lineLimit(1),
                        ui::Spacer(),
                        ui::Symbol("chevron.up.chevron.down").font(Font::system(11)).foreground(look.secondary),
                    })
      .padding(ui::Edges::horizontal, 8)
      .frame({.width = width, .height = 22})
      .background(ui::RoundedRectangle(5).fill(look.fill))
      .overlay(ui::RoundedRectangle(5).strokeBorder(look.border))
      .contentShape(ui::Shape::roundedRectangle(5))
      .pullDownMenu([copy] { return copy.menu(); })
      .accessibilityLabel(label);
}

View RoundedField(std::string placeholder, ui::Binding<std::string> text, std::optional<ui::Binding<bool>> focus) {
  ui::TextField field(std::move(placeholder), std::move(text));
  // Without a focus binding the field is left as built; KeptField passes one to learn when editing
  // starts and ends.
  if (focus) field = field.focused(*focus);
  return View(field)
      .font(Font::system(13))
      .padding(ui::Edges::horizontal, 6)
      .frame({.height = 22})
      .background(ui::RoundedRectangle(4).fill(controlFill))
      .overlay(ui::RoundedRectangle(4).strokeBorder(controlBorder));
}

// Reads switch between two sources by focus, while writes go to both. If the model trims, typing
// "a " stores "a" there, yet the field keeps showing "a " until the focus leaves and then shows
// "a". Reading the model throughout would take the space away while the user is still typing.
View KeptField::body(ui::Ctx& ctx) const {
  auto focused = ctx.state<bool>("focused", false);
  auto draft = ctx.state<std::string>("draft");
  const ui::Binding<std::string> model = text;
  ui::Binding<std::string> shown([focused, draft, model] { return focused.get() ? draft.get() : model.get(); },
                                 [draft, model](std::string typed) {
                                   // The draft takes its copy first, because the next line moves
                                   // the text away.
                                   draft.set(typed);
                                   model.set(std::move(typed));
                                 });
  ui::Binding<bool> focus([focused] { return focused.get(); },
                          [focused, draft, model](bool now) {
                            // The text to edit is the model's as the focus comes.
                            if (now && !focused.get()) draft.set(model.get());
                            // Set after the draft is filled: the old flag tells a focus that
                            // arrives from one already held, and a repeated "focused" report must
                            // not overwrite the text being edited.
                            focused.set(now);
                          });
  return RoundedField(placeholder, std::move(shown), std::move(focus));
}

View PushButton(std::string title, std::function<void()> action, std::string symbol) {
  std::vector<View> label;
  // An empty symbol name adds no view, so the title stands without a gap before it.
  if (!symbol.empty()) label.push_back(ui::Symbol(symbol).font(Font::system(12)));
  label.push_back(ui::Text(title).font(Font::system(13)).lineLimit(1));
  return ui::Button(ui::HStack(ui::VerticalAlignment::center, 4, std::move(label))
                        .padding(ui::Edges::horizontal, 10)
                        .frame({.height = 22})
                        .background(ui::RoundedRectangle(5).fill(controlFill))
                        .overlay(ui::RoundedRectangle(5).strokeBorder(controlBorder))
                        .contentShape(ui::Shape::roundedRectangle(5)),
                    std::move(action))
      .accessibilityTraits(ui::AccessibilityTraits::button)
      .accessibilityLabel(title);
}

// The label has the same width and alignment as the "Name:" label of the save dialog, so the two
// line up. Cutting long paths in the middle keeps the last folder readable.
View FolderLine(const std::string& folder, std::function<void()> up) {
  return ui::HStack(ui::VerticalAlignment::center, 8,
                    {
                        ui::Text("Where:").font(Font::system(13)).frame({.width = 60, .alignment = ui::Alignment::trailing()}),
                        ui::Text(folder).font(Font::system(12)).lineLimit(1).truncationMode(ui::Truncation::middle),
                        ui::Spacer(),
                        PushButton("Up", std::move(up), "arrow.up"),
                    });
}

// The folder's path is the list's identity, so opening another folder starts a new list and does
// not carry over the scroll position of the old one.
View FolderList(const std::string& folder, std::vector<View> entries) {
  return View(ui::ScrollView(ui::VStack(ui::HorizontalAlignment::leading, 0, std::move(entries))))
      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity, .alignment = ui::Alignment::top()})
      .background(ui::RoundedRectangle(6).fill(controlFill))
      .overlay(ui::RoundedRectangle(6).strokeBorder(controlBorder))
      .id(folder);
}

// The content shape makes the whole row take the tap, including the empty space after the name.
View FolderEntry(const std::string& name, bool folder, bool picked, std::function<void()> tap) {
  return View(ui::HStack(ui::VerticalAlignment::center, 6,
                         {
                             ui::Symbol(folder ? "folder.fill" : "doc.fill")
                                 .font(ui::Font::system(13))
                                 .foreground(folder ? accent : secondaryText),
                             ui::Text(name).font(ui::Font::system(13)).lineLimit(1),
                             ui::Spacer(),
                         }))
      .padding(ui::Edges::horizontal, 8)
      .frame({.height = 22})
      .background(ui::Rectangle().fill(picked ? accent.opacity(0.25) : ui::Color::clear()))
      .contentShape(ui::Shape::rectangle())
      .accessibilityLabel((folder ? "folder: " : "file: ") + name)
      .onTap(std::move(tap));
}

// Return runs the confirm callback whether or not the dialog's button is disabled, so the callback
// has to check its own preconditions, as the save dialog's does for an empty name.
View DialogColumn(std::vector<View> rows, std::function<void()> cancel, std::function<void()> confirm) {
  return ui::VStack(ui::HorizontalAlignment::leading, 10, std::move(rows))
      .padding(16)
      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
      .background(View(windowBackground))
      .foreground(primaryText)
      .colorScheme(ui::ColorScheme::light)
      .onKey([cancel = std::move(cancel), confirm = std::move(confirm)](const ui::KeyEvent& event) {
        if (event.key == ui::Key::escape) {
          cancel();
          return true;
        }
        if (event.key == ui::Key::returnKey) {
          confirm();
          return true;
        }
        // Keys not used here are reported as unhandled, which leaves them to other handlers.
        return false;
      });
}

}  // namespace app::settings
