#pragma once

// The Arc page: what was found in the Arc browser, three ways to go on
// ("Import everything", "Choose…", "Start fresh"), the Spaces concerned (a
// strip, or a list to tick and send to a profile each), and once the import
// ran, how many Spaces it added. The page imports nothing itself: the
// primary button runs the import by the card selected here. Everything it
// shows is read from the model; every change goes back into it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "SidebarCore/ArcImportPlan.hpp"
#include "SidebarCore/Space.hpp"
#include "UI/Views.hpp"

namespace app {

// A Space's icon in white on a small rounded square of the Space's colour
// (grey for a Space without one). Hidden from accessibility.
struct SpaceBadge {
  sidebar::Space space;

  static constexpr double side = 28;

  static ui::Color fill(const sidebar::Space& space);

  ui::View body(ui::Ctx& ctx) const;
};

struct ArcPanel {
  std::shared_ptr<OnboardingModel> model;

  using Choice = sidebar::ArcImportPlan::Choice;
  using ArcChoice = OnboardingModel::ArcChoice;

  // One of the three choice cards.
  struct Card {
    ArcChoice choice;
    std::string symbol;
    std::string title;
    std::string subtitle;
    bool operator==(const Card&) const = default;
  };

  // "Found in Arc: 3 Spaces · 12 tabs · 2 folders · 4 favorites · 1 link
  // rules": every Space counts, also those already here; the words stay
  // plural.
  static std::string summary(const sidebar::ArcImportPlan& plan);
  // What the read changed, when it moved tabs up: "6 tabs that Arc nests
  // more than 64 folders deep go into the deepest folder allowed."
  static std::optional<std::string> movedUpNote(const sidebar::ArcImportPlan& plan);
  // The same for a count of tabs; nothing for 0. The settings' import says it too.
  static std::optional<std::string> movedUpText(std::size_t tabs);
  // The cards, in the order everything, choose, fresh.
  static std::vector<Card> cards(const sidebar::ArcImportPlan& plan);
  // The first card's subtitle: "3 Spaces into your profiles", or "Already
  // imported" when nothing is new.
  static std::string everythingSubtitle(int newSpaces);
  // Selects a card, animated; the selected card again changes nothing.
  static void choose(OnboardingModel& model, ArcChoice choice);

  // A strip cell's detail: "Already here", or "4 tabs · Work".
  static std::string stripDetail(const Choice& choice, std::string_view targetName);
  // Strip cells of Spaces already here, or all of them for a fresh start,
  // are faded.
  static double stripOpacity(const Choice& choice, ArcChoice selected);
  // A chooser row's detail: "Already here", or "2 pinned · 3 today · 1 folder".
  static std::string chooserDetail(const Choice& choice);
  // Whether a chooser row's box reads as ticked: included and not here yet.
  static bool ticked(const Choice& choice);

  // The imported summary: "Nothing imported" below 1, else "1 Space added",
  // "3 Spaces added"; its symbol "tray" or "checkmark.seal.fill".
  static std::string importedTitle(int imported);
  static std::string importedSymbol(int imported);
  // The badges under it: the Spaces the import took (the plan prepared by
  // the selected card, as the import prepares it), at most six, in order.
  static std::vector<sidebar::Space> importedBadges(const sidebar::ArcImportPlan& plan, ArcChoice selected);
  static constexpr std::size_t maxImportedBadges = 6;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
