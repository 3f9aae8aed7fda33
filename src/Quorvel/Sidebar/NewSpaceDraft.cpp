/*
 * Shows the form for a new Space and turns its choices into one. The body owns the choices as view
 * states and hands them to the rows, which write straight into them; the sidebar's state is not
 * touched until the create button or Return runs create(). That adds the Space first and then sets
 * its other properties by index. The done callback follows a successful creation or a cancel, so a
 * refused name leaves the form open. The static helpers work out the profile menu from the state
 * and the user's pick, without any view.
 */
#include "Quorvel/Sidebar/NewSpaceDraft.hpp"

#include "Base/Text.hpp"
#include "Quorvel/Sidebar/IconPicker.hpp"
#include "Quorvel/Sidebar/SidebarLook.hpp"
#include "Quorvel/Common/SpaceIcon.hpp"
#include "Quorvel/Sidebar/ThemePicker.hpp"

namespace app {

using sidebar::Profile;
using sidebar::SidebarState;

// The name is trimmed and tested before the first write, so a false result means the state is
// unchanged. The stored title is the trimmed one: " Work " becomes "Work".
bool NewSpaceDraft::create(SidebarState& state, const Choices& choices) {
  const std::string title = base::trimmedWhitespaceAndNewlines(choices.name);
  if (title.empty()) return false;
  // The setters below address the new Space by this index, so the Space has to be added first.
  const int index = state.addSpace(title);
  // With no pick the profile is left as addSpace() set it.
  if (choices.profile) state.setSpaceProfile(index, *choices.profile);
  // Written even when no icon was chosen, unlike the profile and the theme.
  state.setSpaceIcon(index, choices.icon);
  // The mode matters only together with a swatch, where it helps decide whether the theme is dark.
  if (choices.swatch) {
    state.setSpaceTheme(index, Swatch::color(*choices.swatch), Swatch::isDark(*choices.swatch, choices.mode));
  }
  return true;
}

// Strips blanks and tabs but not line breaks, which create() strips as well. This decides whether
// the button responds; create() makes the final test.
bool NewSpaceDraft::canCreate(std::string_view name) { return !base::trimmedWhitespace(name).empty(); }

// Returns a profile key, not a name: the user's pick first, then the current Space's profile, then
// the default. The pick is not checked against the list of profiles.
std::string NewSpaceDraft::chosenProfile(const SidebarState& state, const std::optional<std::string>& picked) {
  if (picked) return *picked;
  if (const sidebar::Space* space = state.space()) return space->profile;
  return std::string(SidebarState::defaultProfile);
}

// The browser comes from the current Space, not from the pick, so picking a profile does not
// change which profiles the menu offers. Nothing is returned when the key matches no known
// profile.
std::optional<std::string> NewSpaceDraft::menuBrowser(const SidebarState& state) {
  const std::string key = state.space() ? state.space()->profile : std::string(SidebarState::defaultProfile);
  for (const Profile& profile : state.profiles()) {
    if (profile.key == key) return profile.browser;
  }
  return std::nullopt;
}

// If the current Space uses profile a, b shares its browser and c belongs to another, then picking
// b gives the items "a" and "✓ b". The tick goes into the title alone; the key stays as it is for
// the choice.
std::vector<NewSpaceDraft::ProfileItem> NewSpaceDraft::profileItems(const SidebarState& state,
                                                                    const std::optional<std::string>& picked) {
  std::vector<ProfileItem> items;
  const std::optional<std::string> browser = menuBrowser(state);
  // With no known browser there is nothing to filter by, so the menu offers no profiles.
  if (!browser) return items;
  const std::string chosen = chosenProfile(state, picked);
  for (const Profile& profile : state.profiles()) {
    if (profile.browser != *browser) continue;
    items.push_back({profile.key, profile.key == chosen ? "\u2713 " + profile.name : profile.name});
  }
  return items;
}

// Looks through the profiles of all browsers, and falls back to the default key as the text when
// the chosen key is not among them.
std::string NewSpaceDraft::profileLabel(const SidebarState& state, const std::optional<std::string>& picked) {
  const std::string chosen = chosenProfile(state, picked);
  for (const Profile& profile : state.profiles()) {
    if (profile.key == chosen) return profile.name;
  }
  return std::string(SidebarState::defaultProfile);
}

}  // namespace app

// --- The form ---

namespace app {

namespace {

using ui::Color;
using ui::Font;
using ui::View;

using sidebarlook::cancelText;
using sidebarlook::createFill;
using sidebarlook::createFillIdle;
using sidebarlook::createTextIdle;
using sidebarlook::menuCapsule;
// The popover of the icon picker, as dark as the picker itself is drawn.
constexpr Color kIconPopover = ThemePicker::popoverBackground;

// One card of the illustration: an emoji on a small white card.
View card(const char* emoji) {
  // The frame comes before the background, so the white card is 30 by 40 points whatever the size
  // of the emoji.
  return ui::Text(emoji)
      .font(Font::system(16))
      .frame(30, 40)
      .background(ui::RoundedRectangle(4).fill(Color::white()))
      .shadow(Color::gray(0, 0.3), 2, 0, 1);
}

// The computer comes last and so lies on top. The side cards are moved 22 points outwards; being
// 30 wide, each reaches 8 points under the middle one before its tilt.
View illustration() {
  return ui::ZStack({
                        card("\U0001F334").rotationEffect(-12).offset(-22, 4),  // palm tree
                        card("\U0001F4DA").rotationEffect(12).offset(22, 4),    // books
                        card("\U0001F4BB"),                                     // personal computer
                    })
      .frame({.height = 50})
      .accessibilityLabel("Illustration");
}

// The margin is added before the fill, so the rounded background spans the full row and the
// content keeps clear of its edges.
View formRow(std::vector<View> content, double spacing = 8, double margin = 13) {
  return ui::HStack(ui::VerticalAlignment::center, spacing, std::move(content))
      .padding(ui::Edges::horizontal, margin)
      .frame({.height = 36})
      .background(ui::RoundedRectangle(8).fill(sidebarlook::formRow));
}

// The illustration, the title and the line under it.
View heading() {
  // The gaps are top paddings of the parts, as the stack itself adds no spacing.
  return ui::VStack(0,
                    {
                        illustration().padding(ui::Edges::top, 34),
                        ui::Text("Create a Space").font(Font::system(17, Font::Weight::bold)).padding(ui::Edges::top, 16),
                        ui::VStack(ui::HorizontalAlignment::center, 0,
                                   {ui::Text("Separate your tabs for life,"), ui::Text("work, projects, and more.")})
                            .font(Font::system(13))
                            .foreground(sidebarlook::headingDetail)
                            .padding(ui::Edges::top, 10),
                    });
}

// The name row: the icon button, which opens the icon picker, and the name
// field, where Return creates the Space and Escape cancels.
struct NameRow {
  // The states are handles shared with the form's body, so what this row writes is what creation
  // later reads.
  ui::State<std::string> name;
  ui::State<std::optional<std::string>> icon;
  ui::State<bool> showIcons;
  ui::State<bool> nameFocused;
  std::function<void()> onSubmit;
  std::function<void()> onCancel;

  View body(ui::Ctx&) const {
    return formRow({
        iconButton(),
        ui::TextField("Space name...", name)
            .focused(nameFocused)
            .placeholderColor(sidebarlook::placeholder)
            .onSubmit(onSubmit)
            .onExitCommand(onCancel)
            .font(Font::system(15))
            .accessibilityLabel("Space name"),
    });
  }

  // The chosen icon, or a dashed "plus" while there is none.
  View iconLabel() const {
    // Both forms of the label end up in the 18 by 18 frame of the button, so choosing an icon does
    // not shift the name field.
    if (icon.get()) return View(SpaceIcon{icon.get()}).font(Font::system(13, Font::Weight::semibold));
    return ui::Symbol("plus")
        .font(Font::system(10, Font::Weight::semibold))
        .frame(18, 18)
        .overlay(ui::RoundedRectangle(3).strokeBorder(Color::white(), {.lineWidth = 1, .dash = {2, 2}}));
  }

  View iconButton() const {
    // The handlers capture these copies rather than this row, which is a short-lived value.
    auto shown = showIcons;
    auto chosen = icon;
    return iconLabel()
        .frame(18, 18)
        .contentShape(ui::Shape::rectangle())
        .onTap([shown] { shown.set(true); })
        .help("Add icon")
        .accessibilityLabel("Add icon")
        .popover(shown.get(), [shown] { shown.set(false); },
                 IconPicker{.current = chosen.get(),
                            .canRemove = false,
                            .pick =
                                [chosen, shown](std::optional<std::string> picked) {
                                  // The choice is stored before the popover closes. As removal is
                                  // not offered here, a chosen icon can be replaced but not taken
                                  // away again.
                                  chosen.set(std::move(picked));
                                  shown.set(false);
                                }},
                 {.arrowEdge = ui::Edge::bottom, .background = kIconPopover});
  }
};

// The profile row: a menu of the current browser's profiles, ending with
// "Profile Settings…".
struct ProfileRow {
  // May be null: the row then shows the default key and its menu offers no profiles. Otherwise it
  // must outlive the menu builder, which reads it later.
  const sidebar::SidebarState* state = nullptr;
  ui::State<std::optional<std::string>> profile;
  std::function<void()> showProfileSettings;

  View body(ui::Ctx&) const {
    const std::optional<std::string> picked = profile.get();
    const std::string label = state ? NewSpaceDraft::profileLabel(*state, picked)
                                    : std::string(sidebar::SidebarState::defaultProfile);
    return formRow({
        ui::Symbol("face.smiling").font(Font::system(14)).frame({.width = 16}),
        ui::Text("Profile")
            .font(Font::system(15, Font::Weight::semibold))
            .lineLimit(1)
            .layoutPriority(2)
            .help("Each Space can use its own browser profile, so its logins stay separate."),
        // The profile's name takes the room of the row before it is cut.
        ui::HStack(ui::VerticalAlignment::center, 3,
                   {
                       ui::Text(label).font(Font::system(13, Font::Weight::semibold)).lineLimit(1),
                       ui::Symbol("chevron.down").font(Font::system(10, Font::Weight::bold)),
                   })
            .padding(ui::Edges::horizontal, 8)
            .frame({.height = 24})
            .background(ui::Capsule().fill(menuCapsule))
            .contentShape(ui::Shape::capsule())
            .pullDownMenu(menu(picked))
            .accessibilityLabel("Profile menu")
            .layoutPriority(1),
        ui::Spacer(0),
    }, 5);
  }

  // Returns a builder, not a menu, so the profiles are read from the state when the builder is
  // called. The pick that decides the tick is the one from the last time the row was drawn.
  std::function<ui::Menu()> menu(const std::optional<std::string>& picked) const {
    return [shown = state, picked, chosen = profile, settings = showProfileSettings] {
      ui::Menu menu;
      if (shown) {
        for (const NewSpaceDraft::ProfileItem& item : NewSpaceDraft::profileItems(*shown, picked)) {
          // The key is copied into the handler because the item belongs to a temporary list.
          menu.items.push_back(ui::MenuItem::command(item.title, [chosen, key = item.key] { chosen.set(key); }));
        }
      }
      menu.items.push_back(ui::MenuItem::divider());
      // Without a callback the item stays visible but cannot be chosen.
      menu.items.push_back(ui::MenuItem::command("Profile Settings\u2026", settings).disabled(!settings));
      return menu;
    };
  }
};

// The theme row: opens the theme picker beside it, and shows the chosen
// colour once there is one.
struct ThemeRow {
  // The swatch and mode are passed on to the theme picker, which works on the same states as the
  // form.
  ui::State<std::optional<Swatch::Value>> swatch;
  ui::State<int> mode;
  ui::State<bool> showTheme;

  View body(ui::Ctx&) const {
    auto shown = showTheme;
    return formRow({
                       ui::Symbol("paintbrush.pointed.fill").font(Font::system(13)).frame({.width = 18}),
                       ui::Text("Choose a Theme").font(Font::system(15, Font::Weight::semibold)),
                       ui::Spacer(),
                       chosenColour(),
                   })
        .contentShape(ui::Shape::rectangle())
        .onTap([shown] { shown.set(true); })
        .accessibilityLabel("Theme row")
        .popover(shown.get(), [shown] { shown.set(false); }, ThemePicker{swatch, mode},
                 {.arrowEdge = ui::Edge::trailing, .background = ThemePicker::popoverBackground});
  }

  View chosenColour() const {
    // Until a swatch is picked the row ends in an empty view.
    if (!swatch.get()) return View();
    return View(ui::Circle().fill(Swatch::uiColor(*swatch.get())).frame(14, 14).accessibilityLabel("Chosen colour"));
  }
};

// "Create Space": bright as soon as the name holds anything, though it stays
// disabled while the name is only blanks and tabs.
struct CreateButton {
  std::string name;
  // Called without a test for an empty function, so it must be set.
  std::function<void()> onCreate;

  View body(ui::Ctx&) const {
    // Looks and response follow different tests: a name of one blank makes the button bright, yet
    // a tap does nothing.
    const bool bright = !name.empty();
    return ui::Text("Create Space")
        .font(Font::system(15, Font::Weight::semibold))
        .foreground(bright ? Color::white() : createTextIdle)
        .frame({.maxWidth = ui::infinity})
        .frame({.height = 36})
        .background(ui::RoundedRectangle(8).fill(bright ? createFill : createFillIdle))
        .contentShape(ui::Shape::roundedRectangle(8))
        .onTap([enabled = NewSpaceDraft::canCreate(name), create = onCreate] {
          if (enabled) create();
        })
        .accessibilityTraits(ui::AccessibilityTraits::button)
        .accessibilityLabel("Create Space");
  }
};

// The padding is added after the tap handler, so the 14 points above and below the word are
// spacing and not part of the button.
View cancelButton(std::function<void()> close) {
  return ui::Text("Cancel")
      .font(Font::system(13, Font::Weight::semibold))
      .foreground(cancelText)
      .contentShape(ui::Shape::rectangle())
      .onTap(std::move(close))
      .accessibilityLabel("Cancel")
      .padding(ui::Edges::vertical, 14);
}

}  // namespace

View NewSpaceDraft::body(ui::Ctx& ctx) const {
  // These states live with the view and last across redraws; the rows receive the handles, the
  // create button just the current name.
  auto name = ctx.state<std::string>("name");
  auto icon = ctx.state<std::optional<std::string>>("icon");
  auto swatch = ctx.state<std::optional<Swatch::Value>>("swatch");
  auto mode = ctx.state<int>("mode", Swatch::automatic);
  auto showTheme = ctx.state<bool>("showTheme", false);
  auto showIcons = ctx.state<bool>("showIcons", false);
  auto profile = ctx.state<std::optional<std::string>>("profile");
  auto nameFocused = ctx.state<bool>("nameFocused", false);

  // The closures below keep this pointer and a copy of the callback instead of the form itself.
  sidebar::SidebarState* target = state;
  const std::function<void()> done = onDone;
  // Writes nothing when the name trims to nothing; the form then stays open.
  auto createSpace = [target, done, name, icon, swatch, mode, profile] {
    // Without a state nothing is created and the form stays open.
    if (!target) return;
    // The handles are read now, at the moment of creation, so the latest edits count.
    const Choices choices{name.get(), icon.get(), swatch.get(), mode.get(), profile.get()};
    if (!create(*target, choices)) return;
    if (done) done();
  };
  // Shared by the cancel button, the name field's exit command and the Escape key below; it drops
  // the choices without writing any.
  auto close = [done] {
    if (done) done();
  };

  // The spacer takes the free height, which keeps the create and cancel buttons at the bottom.
  return ui::VStack(0,
                    {
                        heading(),
                        ui::VStack(6,
                                   {
                                       NameRow{name, icon, showIcons, nameFocused, createSpace, close},
                                       ProfileRow{state, profile, showProfileSettings},
                                       ThemeRow{swatch, mode, showTheme},
                                   })
                            .padding(ui::Edges::horizontal, 14)
                            .padding(ui::Edges::top, 54),
                        ui::Spacer(),
                        View(CreateButton{name.get(), createSpace}).padding(ui::Edges::horizontal, 14),
                        cancelButton(close),
                    })
      .foreground(Color::white())
      .colorScheme(ui::ColorScheme::dark)
      .onKey([close](const ui::KeyEvent& event) {
        // Other keys are reported as not handled; Escape closes the form and is reported as
        // handled.
        if (event.key != ui::Key::escape) return false;
        close();
        return true;
      })
      .task(0.05, [nameFocused] { nameFocused.set(true); });
}

}  // namespace app
