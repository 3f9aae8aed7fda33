#include "Quorvel/Library/LibraryScreen.hpp"

#include <string>
#include <utility>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Library/ArchiveList.hpp"
#include "Quorvel/Library/FileList.hpp"
#include "Quorvel/Library/SpacesColumns.hpp"
#include "Quorvel/Sidebar/Translucency.hpp"
#include "Quorvel/Windows/ViewActions.hpp"

namespace app {

using ui::Color;
using ui::Font;
using ui::View;

namespace {

// One item of the rail: symbol over title in a 97 × 80 rectangle, all of
// which takes the click.
View railItem(std::string_view symbol, std::string_view title, bool highlighted, std::function<void()> action) {
  View label = ui::VStack(6,
                          {
                              ui::Symbol(std::string(symbol)).font(Font::system(18)),
                              ui::Text(std::string(title)).font(Font::system(11, Font::Weight::semibold)),
                          })
                   .frame(LibraryScreen::itemWidth, LibraryScreen::itemHeight)
                   .background(ui::RoundedRectangle(10).fill(highlighted ? Color::white().opacity(0.1)
                                                                         : Color::clear()))
                   .contentShape(ui::RoundedRectangle(10));
  return ui::Button(std::move(label), std::move(action))
      .accessibilityLabel(std::string(title))
      .accessibilityTraits(highlighted ? ui::AccessibilityTraits::button | ui::AccessibilityTraits::selected
                                       : ui::AccessibilityTraits::button);
}

}  // namespace

View LibraryScreen::body(ui::Ctx& ctx) const {
  sidebar::SidebarState* s = state;
  if (!s || !section) return ui::EmptyView();
  const LibrarySection shown = section->section();
  LibrarySectionPreference* preference = section;
  const std::function<void()> exit = close ? close : [] {};

  std::vector<View> rail{ui::Spacer().frame({.height = 160})};
  for (LibrarySection item : allLibrarySections) {
    rail.push_back(railItem(symbolOf(item), titleOf(item), item == shown,
                            [preference, item] { preference->setSection(item); }));
  }
  const LibraryActions& actions = ctx.environment<LibraryActionsKey>();
  rail.push_back(railItem("gearshape", "Settings", false,
                          [exit, s, settings = actions.showSettings] {
                            exit();
                            settings(*s);
                          })
                     .help("Settings (Ctrl+,)"));
  rail.push_back(railItem("sparkles", "Welcome", false,
                          [exit, s, welcome = actions.showWelcome] {
                            exit();
                            welcome(*s);
                          })
                     .help("Welcome & Tour"));
  rail.push_back(ui::Spacer());
  rail.push_back(ui::HStack(0, {ui::Button(ui::Symbol("arrow.left")
                                               .font(Font::system(14, Font::Weight::semibold))
                                               .frame(32, 32)
                                               .contentShape(ui::Shape::rectangle()),
                                           exit)
                                    .help("Exit Library")
                                    .accessibilityLabel("Exit Library"),
                                ui::Spacer()})
                     .padding(ui::Edges::bottom, 8));
  View railView = ui::VStack(20, std::move(rail))
                      .padding(ui::Edges::leading, 8)
                      .frame({.maxHeight = ui::infinity}).frame({.width = railWidth});

  View content;
  switch (shown) {
    case LibrarySection::spaces:
      content = SpacesColumns{s};
      break;
    case LibrarySection::archive:
      content = ArchiveList{s, exit};
      break;
    case LibrarySection::media:
      content = FileList{FileList::Kind::media};
      break;
    case LibrarySection::downloads:
      content = FileList{FileList::Kind::downloads};
      break;
  }
  // A section of its own identity: coming back to it starts it afresh.
  content = content.frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity, .alignment = ui::Alignment::topLeading()})
                .id(std::string(titleOf(shown)));

  // The dark window base, the Space's gradient at 0.9 over it and black at
  // 0.35 over both, worked out once into one opaque gradient: three layers
  // filling the whole screen each frame cost a keystroke's budget.
  const Theme theme = Theme::of(s->space());
  auto layered = [](Color stop) {
    const Color base = Translucency::darkBackground;
    auto mix = [](double over, double overAlpha, double under) { return over * overAlpha + under * (1 - overAlpha); };
    const double a = stop.alpha * 0.9;
    const Color tinted{mix(stop.red, a, base.red), mix(stop.green, a, base.green), mix(stop.blue, a, base.blue), 1};
    return Color{mix(0, 0.35, tinted.red), mix(0, 0.35, tinted.green), mix(0, 0.35, tinted.blue), 1};
  };
  View background = View(ui::LinearGradient::evenly({layered(theme.top), layered(theme.bottom)}));
  return ui::HStack(0, {railView, content})
      .background(background)
      .foreground(Color::white())
      .colorScheme(ui::ColorScheme::dark)
      .onKey([exit](const ui::KeyEvent& event) {
        // The exit command: ⌘. (Escape never gets here: the panel takes it).
        if (event.kind == ui::KeyEvent::Kind::down && event.key == base::Key::period &&
            event.modifiers == base::Modifiers::control()) {
          exit();
          return true;
        }
        return false;
      });
}

}  // namespace app
