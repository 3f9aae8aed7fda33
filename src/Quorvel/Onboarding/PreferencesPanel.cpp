/*
 * Lays out three rows whose controls read their present value from the model when the view is
 * built and write a new one through callbacks. Both menus work in strings: engine names pass
 * through as they are, while archive ages travel as decimal hour counts and are parsed back when
 * chosen. The callbacks hold the model weakly, so a control that outlives it does nothing.
 */
#include "Quorvel/Onboarding/PreferencesPanel.hpp"

#include <charconv>

#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "SidebarCore/CommandSearch.hpp"

namespace app {

using ui::Color;
using ui::Font;
using ui::View;

namespace {

// One archive choice. The hours become the menu value as decimal text, so each count must differ
// from the others; 7 days is 7 × 24 = 168.
struct ArchiveEntry {
  const char* title;
  std::int64_t hours;
};

constexpr ArchiveEntry archiveEntries[] = {
    {"Never", 0}, {"12 hours", 12}, {"24 hours", 24}, {"7 days", 168}, {"30 days", 720},
};

constexpr double menuWidth = 150;

}  // namespace

// The spacer takes up the width left over, which pushes the control to the trailing edge. The
// fixed height keeps rows equal whatever control they carry.
View PreferencesPanel::row(std::string symbol, std::string title, std::string subtitle, View control) {
  return ui::HStack(ui::VerticalAlignment::center, 14,
                    {
                        ui::Symbol(std::move(symbol))
                            .font(Font::system(16))
                            .foreground(Welcome::sun)
                            .frame({.width = 26}),
                        ui::VStack(ui::HorizontalAlignment::leading, 2,
                                   {
                                       ui::Text(std::move(title)).font(Font::system(13.5, Font::Weight::semibold)),
                                       ui::Text(std::move(subtitle))
                                           .font(Font::system(11.5))
                                           .foreground(Color::gray(1, 0.5)),
                                   }),
                        ui::Spacer(),
                        std::move(control),
                    })
      .frame({.height = 76});
}

// Title and value are the same engine name, so what the user reads is exactly what setEngine
// receives. The menu marks its choice by comparing names, so the model's engine has to be spelled
// as in the engines table.
settings::PopUpMenu PreferencesPanel::engineMenu() const {
  std::weak_ptr<OnboardingModel> weak = model;
  settings::PopUpMenu menu{
      .label = "Search engine",
      .selected = model->engine(),
      .choose =
          [weak](const std::string& name) {
            if (std::shared_ptr<OnboardingModel> owner = weak.lock()) owner->setEngine(name);
          },
      .width = menuWidth,
  };
  for (const sidebar::CommandSearch::Engine& engine : sidebar::CommandSearch::engines) {
    menu.entries.push_back({.title = std::string(engine.name), .value = std::string(engine.name)});
  }
  return menu;
}

// The selected value must be written just as the entries write theirs: 168 becomes "168" and
// matches "7 days", while 48 becomes "48" and matches no entry.
settings::PopUpMenu PreferencesPanel::archiveMenu() const {
  std::weak_ptr<OnboardingModel> weak = model;
  settings::PopUpMenu menu{
      .label = "Archive Today tabs after",
      .selected = std::to_string(model->archiveAfter()),
      .choose =
          [weak](const std::string& value) {
            std::int64_t hours = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), hours);
            std::shared_ptr<OnboardingModel> owner = weak.lock();
            // The whole text has to be a number that fits: "24" sets 24, while an empty string,
            // "24h" or an overflowing number leaves the model as it was.
            if (owner && error == std::errc() && end == value.data() + value.size()) owner->setArchiveAfter(hours);
          },
      .width = menuWidth,
  };
  for (const ArchiveEntry& entry : archiveEntries) {
    menu.entries.push_back({.title = entry.title, .value = std::to_string(entry.hours)});
  }
  return menu;
}

View PreferencesPanel::body(ui::Ctx&) const {
  std::weak_ptr<OnboardingModel> weak = model;
  // Turns a setter of the model into a switch callback. The weak pointer is locked at the moment
  // of the change, so the setter runs on a live model or not at all.
  auto set = [weak](void (OnboardingModel::*setter)(bool)) {
    return [weak, setter](bool on) {
      if (std::shared_ptr<OnboardingModel> owner = weak.lock()) (owner.get()->*setter)(on);
    };
  };
  const View divider = ui::Rectangle().fill(Welcome::line).frame({.height = 1});
  return ui::VStack(ui::HorizontalAlignment::center, 0,
                    {
                        row("power", "Open Quorvel when I log in", "Your sidebar is ready when you are.",
                            settings::Switch{.label = "Open at login",
                                             .on = model->openAtLogin(),
                                             .changed = set(&OnboardingModel::setOpenAtLogin)}),
                        // No update switch: there is no updater on this desktop (the
                        // distribution's packages update the application).
                        divider,
                        row("magnifyingglass", "Search engine", "For searches typed in the command bar.",
                            engineMenu()),
                        divider,
                        row("archivebox", "Archive Today tabs after",
                            "Like Arc: unpinned tabs you haven't looked at tidy themselves away.", archiveMenu()),
                    })
      .padding(ui::EdgeInsets{.top = 14, .leading = 26, .bottom = 14, .trailing = 26})
      .foreground(Color::white())
      .colorScheme(ui::ColorScheme::dark);
}

}  // namespace app
