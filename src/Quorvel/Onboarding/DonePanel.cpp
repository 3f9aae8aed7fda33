/*
 * Turns the onboarding model into a closing checklist and draws it beside the application's icon.
 * Each build of the body asks for the lines afresh and makes one row per line, so nothing is
 * cached here and the list follows the model. The lines are gathered in a fixed order, with the
 * browser and login wording worked out by helpers that only read the model.
 */
#include "Quorvel/Onboarding/DonePanel.hpp"


#include "Base/Text.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Onboarding/BrowsersPanel.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"

namespace app {

using ui::Color;
using ui::Font;
using ui::View;

namespace {

std::string counted(std::size_t n, const char* noun) { return base::counted(static_cast<long long>(n), noun); }

// Appends one to three lines, by how far the picked profiles got. With 5 picked, 2 connected and 1
// more that has the extension, they read "5 profiles, 2 connected", then "1 more has the
// extension" (or the hint to open the browser), then the line about the extension for the other 2.
void chromeLines(const OnboardingModel& model, std::vector<DonePanel::Line>& out) {
  const std::optional<std::string> name = BrowsersPanel::chromeName(model);
  const std::string browser = name.value_or("Browser profiles");
  const std::string opener = name.value_or("your browser");
  const std::vector<ChromeProfiles::Info> picked = model.pickedProfiles();
  if (picked.empty()) {
    out.push_back({browser + ": not used for now", false});
    return;
  }
  std::size_t connected = 0;
  std::size_t reached = 0;
  for (const ChromeProfiles::Info& profile : picked) {
    const bool isConnected = model.connected().contains(profile.folder);
    if (isConnected) ++connected;
    // A connected profile counts as reached even when installed() doesn't list it. That keeps
    // connected <= reached, so the unsigned subtraction below can't wrap round.
    if (isConnected || model.installed().contains(profile.folder)) ++reached;
  }
  // Something is picked by now, so equal counts can't mean 0 of 0.
  out.push_back({browser + ": " + counted(picked.size(), "profile") + ", " + std::to_string(connected) + " connected",
                 connected == picked.size()});
  if (connected < reached) {
    const std::size_t k = reached - connected;
    if (model.chromeRunning()) {
      out.push_back({std::to_string(k) + " more ha" + (k == 1 ? "s" : "ve") +
                         " the extension and will connect when used",
                     false});
    } else {
      out.push_back({"Open " + opener + " to connect " + (k == 1 ? "it" : "them"), false});
    }
  }
  if (reached < picked.size()) {
    out.push_back({model.storeLive()
                       ? "Add the extension in Settings \u203a Profiles when you're ready"
                       : "The Quorvel extension is coming soon: we'll remind you",
                   false});
  }
}

DonePanel::Line loginLine(const OnboardingModel& model) {
  using Result = OnboardingModel::LoginResult;
  const DonePanel::Line opens{"Opens when you log in", true};
  const DonePanel::Line doesNot{"Doesn't open at login", false};
  switch (model.login()) {
    // Until the pick is applied the line shows the wish; after that, only the outcome counts.
    case Result::notApplied: return model.openAtLogin() ? opens : doesNot;
    case Result::opens: return opens;
    case Result::doesNotOpen: return doesNot;
    case Result::failed: return {"Couldn't set Quorvel to open at login", false};
  }
  return doesNot;
}


View checklistRow(const DonePanel::Line& line) {
  View mark = line.done ? ui::Symbol("checkmark.circle.fill").foreground(Welcome::good)
                        : ui::Symbol("circle.dashed").foreground(Color::gray(1, 0.45));
  // The text doubles as the row's id, so a row whose count changes gets a new id, and no two lines
  // may share a text.
  return ui::HStack(ui::VerticalAlignment::center, 8, {std::move(mark), ui::Text(line.text)})
      .font(Font::system(13.5))
      .id(line.text);
}

}  // namespace

std::vector<DonePanel::Line> DonePanel::lines() const {
  std::vector<Line> out;
  if (model->hasChrome()) {
    chromeLines(*model, out);
  } else {
    out.push_back({"No browser yet: install Chromium (apt install chromium) to open your pages", false});
  }
  if (std::optional<int> imported = model->imported()) {
    // An import that ran but brought nothing still gets a line. The test also keeps a negative
    // count out of the unsigned cast below.
    if (*imported < 1) {
      out.push_back({"Arc: nothing imported", false});
    } else {
      out.push_back({"Arc: " + counted(static_cast<std::size_t>(*imported), "Space") + " imported", true});
    }
  }
  if (model->hasSafari()) {
    if (model->safari() == OnboardingModel::SafariPermission::allowed) {
      out.push_back({"Safari: allowed", true});
    } else {
      out.push_back({"Safari: not allowed yet", false});
    }
  }
  out.push_back(loginLine(*model));
  out.push_back({"Pause any time with " + base::describe(shortcuts::pause), true});
  return out;
}

View DonePanel::body(ui::Ctx&) const {
  std::vector<View> rows;
  for (const Line& line : lines()) rows.push_back(checklistRow(line));
  // The column's fixed width keeps the centred pair from shifting sideways when a line's text
  // changes.
  return ui::HStack(ui::VerticalAlignment::center, 34,
                    {
                        ApplicationIcon(150).shadow(Color::black().opacity(0.4), 18, 0, 8),
                        ui::VStack(ui::HorizontalAlignment::leading, 12, std::move(rows))
                            .frame({.width = 380, .alignment = ui::Alignment::leading()}),
                    })
      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
      .foreground(Color::white());
}

}  // namespace app
