#pragma once

// The form that takes the place of the sidebar's content while the state's
// `drafting` flag is set: a name, an optional icon, a browser profile and an
// optional colour theme. Nothing reaches the model until "Create Space" (or
// Return in the name field) creates the Space through the state's
// operations; "Cancel" and Escape close the form and write nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvel/Common/Swatch.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct NewSpaceDraft {
  sidebar::SidebarState* state = nullptr;
  // Closes the form: "Cancel", Escape, and the end of a successful create.
  std::function<void()> onDone;
  // Opens the settings window on its Profiles tab, for the profile menu's
  // "Profile Settings…"; without it that item is shown disabled.
  std::function<void()> showProfileSettings;

  // The form's colours are sidebarlook's (SidebarLook.hpp).

  // What the form holds until the Space is created.
  struct Choices {
    std::string name;
    std::optional<std::string> icon;
    std::optional<Swatch::Value> swatch;
    int mode = Swatch::automatic;
    // The profile picked in the form; absent: none picked.
    std::optional<std::string> profile;
  };

  // Creates the Space the choices describe: the name trimmed of white space
  // and line breaks (nothing happens when that leaves nothing), then its
  // profile when one was picked, its icon (also none), and its theme when a
  // swatch was chosen. Returns whether a Space was made.
  static bool create(sidebar::SidebarState& state, const Choices& choices);
  // Whether the "Create Space" button is enabled: the name trimmed of blanks
  // and tabs (line breaks stay) is not empty.
  static bool canCreate(std::string_view name);

  // The profile menu. The chosen key: the picked profile, else the current
  // Space's, else "Default".
  static std::string chosenProfile(const sidebar::SidebarState& state, const std::optional<std::string>& picked);
  // The browser whose profiles the menu lists: that of the first profile
  // whose key is the current Space's profile ("Default" without a Space).
  static std::optional<std::string> menuBrowser(const sidebar::SidebarState& state);
  struct ProfileItem {
    std::string key;
    std::string title;  // "✓ " and the name for the chosen profile
    bool operator==(const ProfileItem&) const = default;
  };
  // One item per profile of the menu's browser, in list order.
  static std::vector<ProfileItem> profileItems(const sidebar::SidebarState& state,
                                               const std::optional<std::string>& picked);
  // The menu's label: the chosen profile's name, "Default" when none matches.
  static std::string profileLabel(const sidebar::SidebarState& state, const std::optional<std::string>& picked);

  // The form: the illustration, the title, the card of the name, profile and
  // theme rows, and the "Create Space" and "Cancel" buttons. The name field
  // takes the keyboard 0.05 s after the form is shown.
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
