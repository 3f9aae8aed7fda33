/*
 * Lays out the rail beside the chosen section and connects its buttons to the section preference
 * and the window's actions. A click on a section only writes the preference; the body, which reads
 * it, then runs again and picks the other content. Settings, Welcome, the back arrow and the exit
 * key share one closure that asks for the Library to be closed.
 */
#include "Quorvel/Library/LibraryLook.hpp"
#include "Quorvel/Library/LibraryScreen.hpp"

#include <string>
#include <utility>

#include "Quorvel/Common/Shortcuts.hpp"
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
  // The frame comes before the background and the content shape, so both take the full item size
  // rather than that of the symbol and title.
  View label = ui::VStack(6,
                          {
                              ui::Symbol(std::string(symbol)).font(Font::system(18)),
                              ui::Text(std::string(title)).font(Font::system(11, Font::Weight::semibold)),
                          })
                   .frame(LibraryScreen::itemWidth, LibraryScreen::itemHeight)
                   .background(ui::RoundedRectangle(10).fill(highlighted ? library::railHighlight : Color::clear()))
                   .contentShape(ui::RoundedRectangle(10));
  return ui::Button(std::move(label), std::move(action))
      .accessibilityLabel(std::string(title))
      .accessibilityTraits(highlighted ? ui::AccessibilityTraits::button | ui::AccessibilityTraits::selected
                                       : ui::AccessibilityTraits::button);
}

}  // namespace

View LibraryScreen::body(ui::Ctx& ctx) const {
  sidebar::SidebarState* s = state;
  // Without a state or a preference there is nothing to show, and everything below dereferences
  // both.
  if (!s || !section) return ui::EmptyView();
  // This read ties the body to the preference, so a change made elsewhere moves the highlight and
  // swaps the content too.
  const LibrarySection shown = section->section();
  LibrarySectionPreference* preference = section;

  std::vector<View> rail{ui::Spacer().frame({.height = 160})};
  for (LibrarySection item : allLibrarySections) {
    rail.push_back(railItem(symbolOf(item), titleOf(item), item == shown,
                            [preference, item] { preference->setSection(item); }));
  }
  const LibraryActions& actions = ctx.environment<LibraryActionsKey>();
  // The closures keep copies of the action functions, not the reference into the environment,
  // because they run after this body has returned. The state is held as a plain pointer and must
  // outlive them.
  const std::function<void()> exit = [s, show = actions.showLibrary] { show(*s, LibraryRequest::close); };
  rail.push_back(railItem("gearshape", "Settings", false,
                          [exit, s, settings = actions.showSettings] {
                            // The Library is asked to close before Settings is opened for the same
                            // state; Welcome below keeps the same order.
                            exit();
                            settings(*s);
                          })
                     .help("Settings (" + base::describe(shortcuts::settings) + ")"));
  rail.push_back(railItem("sparkles", "Welcome", false,
                          [exit, s, welcome = actions.showWelcome] {
                            exit();
                            welcome(*s);
                          })
                     .help("Welcome & Tour"));
  // This spacer has no fixed height, so it takes up what is left and pushes the back button to the
  // bottom of the rail.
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
  // The leading padding lies inside the fixed width: 112 less 8 leaves 104 for items 97 wide.
  View railView = ui::VStack(20, std::move(rail))
                      .padding(ui::Edges::leading, 8)
                      .frame({.maxHeight = ui::infinity}).frame({.width = railWidth});

  View content;
  // There is no default case, so a compiler that warns about unhandled enum values can point here
  // when a section is added.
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

  // One opaque gradient (see LibraryLook): three layers filling the whole
  // screen each frame would cost a keystroke's budget.
  const library::Backdrop backdrop = library::backdrop(Theme::of(s->space()));
  // The stops depend on the Space's theme, so they are worked out anew each time the body runs.
  View background = View(ui::LinearGradient::evenly({backdrop.top, backdrop.bottom}));
  return ui::HStack(0, {railView, content})
      .background(background)
      .foreground(Color::white())
      .colorScheme(ui::ColorScheme::dark)
      .onKey([exit](const ui::KeyEvent& event) {
        // The exit command: ⌘. (Escape never gets here: the panel takes it).
        if (event.kind == ui::KeyEvent::Kind::down && event.key == base::Key::period &&
            event.modifiers == base::Modifiers::control()) {
          // The modifiers are compared whole, so Ctrl+Shift+Period does not exit. Returning true
          // marks the key as handled; any other key gets false.
          exit();
          return true;
        }
        return false;
      });
}

}  // namespace app
