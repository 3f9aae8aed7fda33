#pragma once

// The link-routing rule editor: one card per rule of the state's `rules`,
// each with its match mode, its hosts and the Space it opens links in, and
// buttons to add a rule and to remove one. Every change writes the whole
// rule list back through the state, which saves the layout shortly after;
// the editor keeps no copy of its own.
//
// The hosts field shows the hosts joined by ", " and splits what is typed at
// every comma, trimming blanks (not line breaks) from each piece and keeping
// empty pieces. While it has the focus it keeps the text as typed, so blanks
// and commas stay where the user put them.

#include <functional>
#include <string>
#include <vector>

#include "Quorvel/Settings/SettingsControls.hpp"
#include "Quorvel/Settings/SettingsModel.hpp"
#include "SidebarCore/RoutingRule.hpp"
#include "UI/Views.hpp"

namespace app {

struct AirTrafficControl {
  SettingsModel* model = nullptr;
  std::function<void()> close;

  static constexpr double width = 560;

  // A two-way binding to a field of the rule at `index`: reads give
  // `fallback` for an index out of range, writes to one are ignored; a write
  // replaces the whole rule list.
  template <class T>
  static ui::Binding<T> binding(SettingsModel* model, int index, T fallback,
                                std::function<T(const sidebar::RoutingRule&)> get,
                                std::function<void(sidebar::RoutingRule&, T)> set) {
    return ui::Binding<T>(
        [model, index, fallback, get] {
          sidebar::SidebarState* state = model->state();
          if (!state || index < 0 || index >= static_cast<int>(state->rules().size())) return fallback;
          return get(state->rules()[static_cast<std::size_t>(index)]);
        },
        [model, index, set](T value) {
          sidebar::SidebarState* state = model->state();
          if (!state || index < 0 || index >= static_cast<int>(state->rules().size())) return;
          std::vector<sidebar::RoutingRule> rules = state->rules();
          set(rules[static_cast<std::size_t>(index)], std::move(value));
          state->setRules(std::move(rules));
        });
  }

  // The hosts field's text, and the hosts a typed text stands for.
  static std::string joinHosts(const std::vector<std::string>& hosts);
  static std::vector<std::string> splitHosts(std::string_view text);

  // New Route: a rule with one empty host, sending links to the current
  // Space (none without one), matching by "Contains".
  static void addRule(sidebar::SidebarState& state);
  // Removes the rule at `index`; nothing for an index out of range.
  static void removeRule(sidebar::SidebarState& state, int index);
  // The "Open in" menu: "Most Recent Space", then a section per profile
  // with its Spaces.
  static std::vector<settings::PopUpMenu::Entry> spaceEntries(const sidebar::SidebarState& state);

  // The card of the rule at `index`.
  ui::View route(int index) const;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
