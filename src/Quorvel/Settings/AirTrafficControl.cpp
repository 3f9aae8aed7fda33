/*
 * Edits the routing rules in place, through cards that hold no rule but only its index. Each
 * control reads and writes by way of a binding that looks the rule up again at that moment, and
 * adding or removing copies the list, changes the copy and hands it back whole. An index therefore
 * means a position in the current list, and it is checked at each use because the list may have
 * become shorter since the card was built.
 */
#include "Quorvel/Settings/AirTrafficControl.hpp"

#include "Base/Text.hpp"

namespace app {

using settings::PopUpMenu;
using sidebar::RoutingRule;
using ui::Font;
using ui::View;

// Puts the separator before each host but the first: "a.com" and "b.com" give "a.com, b.com". No
// hosts and one empty host both give an empty text.
std::string AirTrafficControl::joinHosts(const std::vector<std::string>& hosts) {
  std::string text;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (i > 0) text += ", ";
    text += hosts[i];
  }
  return text;
}

// Returns at least one piece, so an empty text gives one empty host. "a.com, ,b.com" gives
// "a.com", "" and "b.com", and a trailing comma adds an empty host at the end.
std::vector<std::string> AirTrafficControl::splitHosts(std::string_view text) {
  std::vector<std::string> hosts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // After the last comma the count is npos less start, which is still past the end of the text,
    // and substr cuts it to what is left. The start itself is at most the text's length, so a text
    // ending in a comma is in range here.
    hosts.push_back(base::trimmedWhitespace(text.substr(start, comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return hosts;
}

void AirTrafficControl::addRule(sidebar::SidebarState& state) {
  std::vector<RoutingRule> rules = state.rules();
  const sidebar::Space* space = state.space();
  // The one empty host is also what splitHosts makes of an empty field. The rule goes to the end
  // of the list, which leaves the indexes of the cards already shown as they are.
  rules.push_back(RoutingRule{.hosts = {""},
                              .toSpace = true,
                              .spaceID = space ? std::optional<std::string>(space->id) : std::nullopt,
                              .exact = std::nullopt});
  state.setRules(std::move(rules));
}

void AirTrafficControl::removeRule(sidebar::SidebarState& state, int index) {
  std::vector<RoutingRule> rules = state.rules();
  // The index is tested before the erase, since erasing outside the list is undefined; nothing is
  // written back in that case.
  if (index < 0 || index >= static_cast<int>(rules.size())) return;
  rules.erase(rules.begin() + index);
  state.setRules(std::move(rules));
}

// The first entry carries an empty id, which the card's target binding stores as no Space. Spaces
// keep the layout's order within their profile, and one whose profile key matches no profile is
// not offered. A profile without Spaces still gets its heading.
std::vector<PopUpMenu::Entry> AirTrafficControl::spaceEntries(const sidebar::SidebarState& state) {
  std::vector<PopUpMenu::Entry> entries{{"Most Recent Space", ""}};
  for (const sidebar::Profile& profile : state.profiles()) {
    entries.push_back({profile.name, "", true});
    for (const sidebar::Space& space : state.layout().spaces) {
      if (space.profile == profile.key) entries.push_back({space.title, space.id});
    }
  }
  return entries;
}

View AirTrafficControl::route(int index) const {
  sidebar::SidebarState* state = model->state();
  // An empty view stands in for a rule that is gone, so the code below can rely on a state and a
  // valid index.
  if (!state || index < 0 || index >= static_cast<int>(state->rules().size())) return View();
  SettingsModel* m = model;
  const std::string at = std::to_string(index);

  // Only an explicit true counts as equal matching. Switching back to "Contains" clears the value
  // instead of storing false, which is also how a new rule starts.
  auto exact = binding<bool>(
      m, index, false, [](const RoutingRule& rule) { return rule.exact == true; },
      [](RoutingRule& rule, bool value) { rule.exact = value ? std::optional<bool>(true) : std::nullopt; });
  // Each write goes through splitHosts, so "a.com,b.com" is stored as two hosts and reads back as
  // "a.com, b.com".
  auto hosts = binding<std::string>(
      m, index, "", [](const RoutingRule& rule) { return joinHosts(rule.hosts); },
      [](RoutingRule& rule, std::string text) { rule.hosts = splitHosts(text); });
  auto target = binding<std::string>(
      m, index, "", [](const RoutingRule& rule) { return rule.spaceID.value_or(""); },
      [](RoutingRule& rule, std::string id) {
        // The menu's empty id becomes no value, the reverse of the value_or("") in the read; an
        // empty string is never stored as a Space's id.
        rule.spaceID = id.empty() ? std::nullopt : std::optional<std::string>(std::move(id));
      });

  View match = ui::HStack(
      ui::VerticalAlignment::center, 8,
      {
          ui::Text("Link URL").font(Font::system(13)).frame({.width = 70, .alignment = ui::Alignment::leading()}),
          PopUpMenu{.label = "Match " + at,
                    .entries = {{"Contains", "false"}, {"Is equal to", "true"}},
                    .selected = exact.get() ? "true" : "false",
                    .choose = [exact](const std::string& value) { exact.set(value == "true"); },
                    .width = 110},
          View(settings::KeptField{.placeholder = "e.g. example.com", .text = hosts})
              .frame({.maxWidth = ui::infinity})
              .id("hosts")
              .accessibilityLabel("Hosts " + at),
          ui::Button(ui::Symbol("minus.circle").font(Font::system(14)).foreground(settings::secondaryText),
                     [m, index] {
                       // The state is asked for again at the click, not captured when the card was
                       // built.
                       if (sidebar::SidebarState* s = m->state()) removeRule(*s, index);
                     })
              .help("Remove this route")
              .accessibilityLabel("Remove " + at),
      });
  View open = ui::HStack(
      ui::VerticalAlignment::center, 8,
      {
          ui::HStack(ui::VerticalAlignment::center, 4,
                     {ui::Symbol("arrow.turn.down.right").font(Font::system(13)), ui::Text("Open in").font(Font::system(13))})
              .frame({.width = 186, .alignment = ui::Alignment::trailing()}),
          PopUpMenu{.label = "Open in " + at,
                    .entries = spaceEntries(*state),
                    .selected = target.get(),
                    .choose = [target](const std::string& id) { target.set(id); },
                    .width = 200},
          ui::Spacer(),
      });
  return ui::VStack(ui::HorizontalAlignment::leading, 6, {match, open})
      .padding(12)
      .background(ui::RoundedRectangle(8).fill(ui::Color::gray(0, 0.04)))
      .id("route-" + at);
}

View AirTrafficControl::body(ui::Ctx&) const {
  SettingsModel* m = model;
  sidebar::SidebarState* state = m->state();
  // Copied out of the view so that the handlers below, which run later, do not refer to this
  // object.
  const std::function<void()> dismiss = close;
  auto closing = [dismiss] {
    if (dismiss) dismiss();
  };

  std::vector<View> cards;
  // Without a state the count is zero, so the page shows the same hint as for an empty list.
  const int count = state ? static_cast<int>(state->rules().size()) : 0;
  if (count == 0) {
    cards.push_back(ui::Text("No routes yet. Add one with New Route.").foreground(settings::secondaryText).padding(30));
  }
  for (int i = 0; i < count; ++i) cards.push_back(route(i));

  View header = ui::HStack(ui::VerticalAlignment::center, 8,
                           {
                               ui::Text("Air Traffic Control").font(Font::system(15, Font::Weight::bold)),
                               ui::Spacer(),
                               settings::PushButton("New Route",
                                                    [m] {
                                                      // Does nothing when there is no state at the time of
                                                      // the click.
                                                      if (sidebar::SidebarState* s = m->state()) addRule(*s);
                                                    },
                                                    "plus"),
                               settings::PushButton("Close", closing),
                           })
                    .padding(16);
  View footer = ui::HStack(ui::VerticalAlignment::center, 8,
                           {
                               ui::Text("Default").font(Font::system(13)),
                               ui::Spacer(),
                               ui::Text("Most Recent Space")
                                   .font(Font::system(13))
                                   .foreground(settings::secondaryText)
                                   .help("Links without a matching route open in the Space you're in."),
                           })
                    .padding(16);
  return ui::VStack(ui::HorizontalAlignment::center, 0,
                    {
                        header,
                        ui::Divider(),
                        View(ui::ScrollView(ui::VStack(ui::HorizontalAlignment::center, 10, std::move(cards)).padding(16)))
                            .frame({.height = 300, .alignment = ui::Alignment::top()}),
                        ui::Divider(),
                        footer,
                    })
      .frame({.width = width})
      .onKey([closing](const ui::KeyEvent& event) {
        // Other keys are reported as not handled, so typing in the hosts field does not close the
        // editor.
        if (event.key != ui::Key::escape) return false;
        closing();
        return true;
      });
}

}  // namespace app
