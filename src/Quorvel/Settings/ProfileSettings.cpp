/*
 * Draws the Profiles page and holds the rules behind its texts and menus. The body puts the
 * profile list beside the details of one profile, both going by current, so the highlighted row
 * and the details agree. Handlers carry a profile's key and look the profile up again through the
 * model, as the state can change between drawing and use. The static functions turn model data
 * into menu entries and lines of text; chooseChromeFolder is the one among them that writes.
 */
#include "Quorvel/Settings/ProfileSettings.hpp"

#include "Base/Text.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Settings/Page.hpp"
#include "Quorvel/Settings/SettingRow.hpp"
#include "SidebarCore/CommandSearch.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace app {

using settings::PopUpMenu;
using ui::Font;
using ui::View;

namespace {

constexpr std::string_view engineKey = sidebar::preference::searchEngine;
constexpr std::string_view archiveKey = sidebar::preference::archiveAfterHours;

// The column of profiles. Without a state it still draws its heading and frame, with no rows, so
// the layout beside it keeps its place.
struct ProfileList {
  SettingsModel* model = nullptr;

  View body(ui::Ctx&) const {
    SettingsModel* m = model;
    const sidebar::SidebarState* state = m->state();
    // Resolved once for the whole list. When nothing has been picked this is the first profile, so
    // a row is highlighted even before the first tap.
    const std::optional<sidebar::Profile> current = ProfileSettings::current(*m);
    std::vector<View> rows{ui::Text("Your Profiles")
                               .font(Font::system(11, Font::Weight::semibold))
                               .foreground(settings::secondaryText)
                               .padding({.top = 6, .leading = 8, .bottom = 2})};
    if (state) {
      for (const sidebar::Profile& profile : state->profiles()) {
        const bool selected = current && current->key == profile.key;
        // The tap handler needs its own copy: the loop's reference is no longer valid when the tap
        // comes.
        const std::string key = profile.key;
        // The row is stretched to the full width and given a rectangular content shape before
        // onTap, so a tap beside the text counts too, even where the background is clear. The key
        // serves as the row's identity, which keeps two profiles of the same name apart.
        rows.push_back(
            ui::VStack(ui::HorizontalAlignment::leading, 1,
                       {
                           ui::Text(profile.name).font(Font::system(13, Font::Weight::medium)).lineLimit(1),
                           ui::Text(ProfileSettings::summary(*state, profile, m->browsers().installed))
                               .font(Font::system(11))
                               .foreground(selected ? ui::Paint(ui::Color::gray(1, 0.85)) : ui::Paint(settings::secondaryText)),
                       })
                .foreground(selected ? ui::Color::white() : settings::primaryText)
                .padding({.top = 3, .leading = 8, .bottom = 3, .trailing = 8})
                .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
                .background(ui::RoundedRectangle(5).fill(selected ? settings::accent : ui::Color::clear()))
                .contentShape(ui::Shape::rectangle())
                .onTap([m, key] { m->setSelectedProfile(key); })
                .id(key)
                .accessibilityLabel("profile: " + key));
      }
    }
    return View(ui::ScrollView(ui::VStack(ui::HorizontalAlignment::leading, 0, std::move(rows)).padding(4)))
        .frame({.width = 200, .height = 190, .alignment = ui::Alignment::top()})
        .background(ui::RoundedRectangle(6).fill(settings::controlFill))
        .overlay(ui::RoundedRectangle(6).strokeBorder(settings::controlBorder));
  }
};

// Details of one profile, held as a copy taken when the page was drawn. The name field goes past
// that copy to the state; the browser menu and the connection line read the copy and follow at the
// next redraw.
struct ProfileDetails {
  SettingsModel* model = nullptr;
  sidebar::Profile profile;

  View body(ui::Ctx&) const {
    SettingsModel* m = model;
    const std::string key = profile.key;
    std::vector<View> items{
        View(settings::KeptField{
                 .placeholder = "Name",
                 .text = ui::Binding<std::string>(
                     [m, key] {
                       // Reads the current name by key at each call. A profile that has been
                       // removed, or a missing state, gives an empty text.
                       if (sidebar::SidebarState* s = m->state()) {
                         for (const sidebar::Profile& p : s->profiles()) {
                           if (p.key == key) return p.name;
                         }
                       }
                       return std::string();
                     },
                     [m, key](std::string name) {
                       // A rename that arrives after the state has gone is dropped.
                       if (sidebar::SidebarState* s = m->state()) s->renameProfile(key, name);
                     })})
            .frame({.width = 220})
            .id("name:" + key)
            .accessibilityLabel("Name"),
    };
    // Only a Chrome profile has a folder to choose and a connection to report; any other kind gets
    // an explanation in their place.
    if (profile.browserKind() == sidebar::BrowserKind::chrome) {
      // The label over the menu: a menu wide enough for long profile names
      // leaves no room beside it.
      items.push_back(ui::VStack(ui::HorizontalAlignment::leading, 4,
                                 {
                                     ui::Text("Browser profile").font(Font::system(13)),
                                     PopUpMenu{.label = "Browser profile",
                                               .entries = ProfileSettings::chromeEntries(*m),
                                               .selected = profile.chromeFolder.value_or(""),
                                               .choose = [m, key](const std::string& folder) {
                                                 ProfileSettings::chooseChromeFolder(*m, key, folder);
                                               },
                                               .width = 320},
                                 }));
      // Worked out from the same copy of the profile as the menu's selection, so the two describe
      // the same moment.
      items.push_back(ui::Text(ProfileSettings::status(*m, profile))
                          .font(Font::system(11))
                          .foreground(settings::secondaryText)
                          .accessibilityLabel("connection"));
    } else {
      items.push_back(
          // A profile kept from a layout made where Safari runs: its Spaces
          // stay, and each can be moved to a browser this computer has.
          ui::Text("Safari isn't available on this computer. Move this profile's Spaces to a " +
                   m->soleBrowser().value_or("browser") + " profile from each Space's menu (Set Profile).")
              .font(Font::system(11))
              .foreground(settings::secondaryText));
    }
    return ui::VStack(ui::HorizontalAlignment::leading, 10, std::move(items));
  }
};

}  // namespace

// Built once and shared by reference. The values are hours written as plain digits, 7 days being 7
// * 24 = 168 and 30 days 30 * 24 = 720. They have to match std::to_string of the stored number for
// the menu to find its selection, and "0" stands for never.
const std::vector<PopUpMenu::Entry>& ProfileSettings::archiveEntries() {
  static const std::vector<PopUpMenu::Entry> entries{
      {"Never", "0"}, {"12 hours", "12"}, {"24 hours", "24"}, {"7 days", "168"}, {"30 days", "720"},
  };
  return entries;
}

// The engine's name is both the label and the stored value, so renaming an engine would leave
// preferences saved under the old name without a matching entry.
std::vector<PopUpMenu::Entry> ProfileSettings::engineEntries() {
  std::vector<PopUpMenu::Entry> entries;
  for (const sidebar::CommandSearch::Engine& engine : sidebar::CommandSearch::engines) {
    entries.push_back({std::string(engine.name), std::string(engine.name)});
  }
  return entries;
}

std::vector<PopUpMenu::Entry> ProfileSettings::chromeEntries(const SettingsModel& model) {
  // The empty value is what the details pass as the selection for a profile without a folder, so
  // such a profile shows "Not chosen".
  std::vector<PopUpMenu::Entry> entries{{"Not chosen", ""}};
  for (const auto& [folder, name] : model.browsers().profiles) {
    // The order turns round here: the model pairs folder with name, while a menu entry takes the
    // label first and the value second.
    entries.push_back({name, folder});
  }
  return entries;
}

std::optional<sidebar::Profile> ProfileSettings::current(const SettingsModel& model) {
  const sidebar::SidebarState* state = model.state();
  if (!state) return std::nullopt;
  // Kept in a local for the search, and the result is returned as a copy, so callers hold nothing
  // that points into the state.
  const std::vector<sidebar::Profile> profiles = state->profiles();
  if (profiles.empty()) return std::nullopt;
  // A picked key that no longer matches a profile, for example after its removal, is not an error:
  // the loop finds nothing and the first profile is used.
  if (const std::optional<std::string> selected = model.selectedProfile()) {
    for (const sidebar::Profile& profile : profiles) {
      if (profile.key == *selected) return profile;
    }
  }
  return profiles.front();
}

std::string ProfileSettings::summary(const sidebar::SidebarState& state, const sidebar::Profile& profile,
                                     const std::vector<std::string>& installed) {
  long count = 0;
  // Counted afresh from the layout at each call by matching keys; a profile that no Space names
  // counts 0.
  for (const sidebar::Space& space : state.layout().spaces) {
    if (space.profile == profile.key) ++count;
  }
  return base::counted(count, "Space") + " \u00b7 " + browserOf(profile, installed);
}

std::string ProfileSettings::browserOf(const sidebar::Profile& profile, const std::vector<std::string>& installed) {
  if (profile.browserKind() == sidebar::BrowserKind::safari) return "Safari";
  // The folder it is linked to says whose profile it is; an unlinked one
  // belongs to the browser installed here, when there is only one.
  if (profile.chromeFolder) {
    // A linked folder that cannot be located does not settle the question; the check of the
    // installed browsers below decides instead.
    if (auto located = ChromeProfiles::locate(*profile.chromeFolder)) return std::string(located->first->name);
  }
  // With none or several installed there is no single name to give, so the neutral word is
  // returned.
  if (installed.size() == 1) return installed.front();
  return "Browser";
}

std::string ProfileSettings::status(const SettingsModel& model, const sidebar::Profile& profile) {
  // A profile without an extension ID has nothing to look up among the connected ones, so this
  // check must come before the ID is dereferenced. With an ID, the answer depends on whether the
  // services list it as connected at this moment.
  if (!profile.extensionID) return "Waiting for this profile to connect";
  if (model.services().connected().contains(*profile.extensionID)) {
    return "\u25cf Connected";
  }
  return "Not connected right now";
}

std::string ProfileSettings::addingText(const std::vector<std::string>& installed) {
  if (installed.empty()) {
    return "No browser that Quorvel works with is installed. Install Chromium (on Debian: apt install chromium) or "
           "Google Chrome, then add the Quorvel extension to it: each profile shows up here with its own Spaces.";
  }
  // Reached with at least one browser installed, so front() is valid; with two or more the text
  // speaks of "your browser" and names none.
  const std::string browser = installed.size() == 1 ? installed.front() : std::string("your browser");
  return "To add a profile: open it in " + browser +
         " and add the Quorvel extension there. It shows up here with its own Spaces.";
}

void ProfileSettings::chooseChromeFolder(SettingsModel& model, const std::string& key, const std::string& folder) {
  sidebar::SidebarState* state = model.state();
  if (!state) return;
  // The menu's empty value becomes nullopt in the state, so an untied profile is stored as having
  // no folder and not as having one with an empty name. No linking is started for it.
  if (folder.empty()) {
    state->setChromeFolder(key, std::nullopt);
    return;
  }
  // The choice is recorded in the state first, and only then is the linking asked for.
  state->setChromeFolder(key, folder);
  model.services().linkChromeFolder(key, folder);
}

View ProfileSettings::body(ui::Ctx&) const {
  SettingsModel* m = model;
  std::vector<View> group{ProfileList{m}};
  // Without a profile the details are left out and the list stands alone in the row.
  if (std::optional<sidebar::Profile> profile = current(*m)) group.push_back(ProfileDetails{m, *profile});

  // Preferences never stored fall back to "Google" and to 0 hours, which turns into "0" and so
  // selects "Never" in the archive menu.
  const std::string engine = m->stringPreference(engineKey).value_or("Google");
  const std::string archive = std::to_string(m->intPreference(archiveKey).value_or(0));
  return Page{{
      ui::Text("Profiles keep your Spaces separate: one set per browser profile. The sidebar shows the "
               "profile of the browser window in front.")
          .font(Font::system(12))
          .foreground(settings::secondaryText),
      ui::HStack(ui::VerticalAlignment::top, 16, std::move(group)).padding(ui::Edges::vertical, 10),
      ui::Text(addingText(m->browsers().installed))
          .font(Font::system(11))
          .foreground(settings::secondaryText),
      ui::Divider().padding(ui::Edges::vertical, 6),
      SettingRow{.icon = "magnifyingglass",
                 .label = "Search engine",
                 .control = PopUpMenu{.label = "Search engine",
                                      .entries = engineEntries(),
                                      .selected = engine,
                                      .choose = [m](const std::string& name) { m->setPreference(engineKey, name); }}},
      SettingRow{.icon = "archivebox",
                 .label = "Archive tabs after",
                 .note = "Today tabs you haven't looked at go to the Archive. Pinned tabs and favorites stay.",
                 .control = PopUpMenu{.label = "Archive tabs after",
                                      .entries = archiveEntries(),
                                      .selected = archive,
                                      .choose = [m](const std::string& hours) {
                                        // The preference is a number while the menu deals in text:
                                        // "168" is stored as 168. std::stoll throws on text that
                                        // does not start with a number, so every value in
                                        // archiveEntries must stay numeric.
                                        m->setPreference(archiveKey, std::stoll(hours));
                                      }}},
  }};
}

}  // namespace app
