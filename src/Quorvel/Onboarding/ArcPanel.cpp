/*
 * Builds the page from two inputs in the model, the import plan and the selected card. The text
 * and badge functions turn plan values into strings, opacities and Spaces without drawing; the
 * view functions in the second unnamed namespace lay those out, and ArcPanel::body decides which
 * of them appear. Input travels the other way: a card click goes through ArcPanel::choose to
 * setArcChoice, while tick boxes and profile menus change the plan through editPlan, naming the
 * Space by its id. The panel holds no state but the model pointer, so controls show what the model
 * says when body runs.
 */
#include "Quorvel/Onboarding/ArcPanel.hpp"

#include "Base/Text.hpp"
#include "Quorvel/Common/SpaceIcon.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Onboarding/ProfileRow.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"
#include "SidebarCore/NodeTree.hpp"

namespace app {

using sidebar::ArcImportPlan;
using ui::Color;
using ui::Font;
using ui::View;

namespace {

// "1 Space", "3 Spaces".
std::string spaces(long long n) { return base::counted(n, "Space"); }

}  // namespace

// --- SpaceBadge --------------------------------------------------------------

Color SpaceBadge::fill(const sidebar::Space& space) {
  // A Space without a colour gets mid grey, and the 0.9 opacity below applies to both cases, so
  // the white icon sits on a slightly translucent square either way.
  const Color base = space.color ? Color::rgb(space.color->r, space.color->g, space.color->b) : Color::gray(0.5);
  return base.opacity(0.9);
}

View SpaceBadge::body(ui::Ctx&) const {
  return View(SpaceIcon{.name = space.icon})
      .font(Font::system(12))
      .foreground(Color::white())
      .frame(side, side)
      .background(ui::RoundedRectangle(8).fill(fill(space)));
}

// --- Texts -------------------------------------------------------------------

std::string ArcPanel::summary(const ArcImportPlan& plan) {
  // The include and alreadyHere flags are not looked at, so the totals describe what was found,
  // not what will be imported. Pinned and today tabs are added together: Spaces with 2 pinned and
  // 3 today, and 4 pinned and 0 today, give "9 tabs". Favorites and link rules are counts of the
  // plan as a whole, not sums over Spaces.
  long long tabs = 0;
  long long folders = 0;
  for (const Choice& choice : plan.choices()) {
    tabs += choice.pinned + choice.today;
    folders += choice.folders;
  }
  return "Found in Arc: " + spaces(static_cast<long long>(plan.choices().size())) + " · " +
         base::counted(tabs, "tab") + " · " + base::counted(folders, "folder") + " · " +
         base::counted(plan.favorites(), "favorite") + " · " + base::counted(plan.rules(), "link rule");
}

// Noun and verb have to agree with the count, hence two tests for 1: "1 tab that Arc nests ...
// goes into", but "2 tabs that Arc nests ... go into". The depth is read from maxFolderDepth, so
// the sentence follows the limit when that changes.
std::optional<std::string> ArcPanel::movedUpText(std::size_t tabs) {
  if (tabs == 0) return std::nullopt;
  return std::to_string(tabs) + (tabs == 1 ? " tab that Arc nests" : " tabs that Arc nests") + " more than " +
         std::to_string(sidebar::tree::maxFolderDepth) + " folders deep go" + (tabs == 1 ? "es" : "") +
         " into the deepest folder allowed.";
}

std::optional<std::string> ArcPanel::movedUpNote(const ArcImportPlan& plan) {
  return movedUpText(plan.movedUp());
}

// Zero or a negative count both read "Already imported"; 1 gives "1 Space into your profiles".
std::string ArcPanel::everythingSubtitle(int newSpaces) {
  return newSpaces > 0 ? spaces(newSpaces) + " into your profiles" : "Already imported";
}

// Of the four fields, just the first card's subtitle depends on the plan. The choice value is what
// body compares with the model's selection and what a click sends back, so it must stay paired
// with its texts if cards are reordered.
std::vector<ArcPanel::Card> ArcPanel::cards(const ArcImportPlan& plan) {
  return {
      {ArcChoice::everything, "square.and.arrow.down.on.square", "Import everything",
       everythingSubtitle(plan.newSpaces())},
      {ArcChoice::choose, "checklist", "Choose…", "Pick Spaces and their profiles"},
      {ArcChoice::fresh, "sparkles", "Start fresh", "Nothing from Arc; import later"},
  };
}

// The model is changed inside the animation block, so the views that differ afterwards (card
// border, faded strip, chooser) ease over 0.2 seconds instead of jumping.
void ArcPanel::choose(OnboardingModel& model, ArcChoice choice) {
  ui::withAnimation(ui::Animation::easeOut(0.2), [&] { model.setArcChoice(choice); });
}

// Being here already wins over the counts and the target name, since nothing more will be sent to
// that profile. Otherwise 3 pinned and 1 today with the target "Work" give "4 tabs · Work".
std::string ArcPanel::stripDetail(const Choice& choice, std::string_view targetName) {
  if (choice.alreadyHere) return "Already here";
  return base::counted(choice.pinned + choice.today, "tab") + " · " + std::string(targetName);
}

// The || binds tighter than the ?:, so either condition alone gives 0.45; 1 is left for a Space
// that is new while another card than fresh is selected.
double ArcPanel::stripOpacity(const Choice& choice, ArcChoice selected) {
  return choice.alreadyHere || selected == ArcChoice::fresh ? 0.45 : 1;
}

// "pinned" and "today" read the same for every number, so plain to_string is enough for them;
// "folder" needs counted to form its plural.
std::string ArcPanel::chooserDetail(const Choice& choice) {
  if (choice.alreadyHere) return "Already here";
  return std::to_string(choice.pinned) + " pinned · " + std::to_string(choice.today) + " today · " +
         base::counted(choice.folders, "folder");
}

// A Space that is already here shows an empty box even when its include flag is set. The chooser
// also disables the box in that case, so the flag cannot be flipped from there.
bool ArcPanel::ticked(const Choice& choice) { return choice.include && !choice.alreadyHere; }

std::string ArcPanel::importedTitle(int imported) {
  return imported < 1 ? "Nothing imported" : spaces(imported) + " added";
}

// Uses the same threshold as importedTitle and the colour in importedSummary; the three must
// change together, or a tick could stand above "Nothing imported".
std::string ArcPanel::importedSymbol(int imported) { return imported < 1 ? "tray" : "checkmark.seal.fill"; }

// The choices come from a plan prepared for the selected card, not from the plan as passed in,
// because the card decides which Spaces count as selected. The result holds copies of the Spaces.
std::vector<sidebar::Space> ArcPanel::importedBadges(const ArcImportPlan& plan, ArcChoice selected) {
  std::vector<sidebar::Space> badges;
  for (const Choice& choice : OnboardingModel::prepared(plan, selected).selected()) {
    // Tested before adding, so the list stops at exactly maxImportedBadges: with 8 selected Spaces
    // the first 6 get a badge, while the title can still say "8 Spaces added".
    if (badges.size() == maxImportedBadges) break;
    badges.push_back(choice.space);
  }
  return badges;
}

// --- Views -------------------------------------------------------------------

namespace {

using ArcChoice = OnboardingModel::ArcChoice;

// Draws one choice card as a button. Selection changes the symbol's colour, the background and the
// border, but not the height, which is fixed at 54 so the row does not shift when another card is
// picked. The content shape covers the whole rounded rectangle, so the empty part beside the texts
// belongs to the click area too.
View cardView(const std::shared_ptr<OnboardingModel>& model, const ArcPanel::Card& card, bool selected) {
  View label =
      ui::HStack(ui::VerticalAlignment::center, 10,
                 {
                     ui::Symbol(card.symbol)
                         .font(Font::system(17))
                         .foreground(selected ? Welcome::sun : Color::gray(1, 0.6))
                         .frame({.width = 24}),
                     ui::VStack(ui::HorizontalAlignment::leading, 2,
                                {
                                    ui::Text(card.title).font(Font::system(13, Font::Weight::semibold)).lineLimit(1),
                                    ui::Text(card.subtitle)
                                        .font(Font::system(11))
                                        .foreground(Color::gray(1, 0.55))
                                        .lineLimit(1),
                                }),
                     ui::Spacer(),
                 })
          .padding(ui::Edges::horizontal, 12)
          .frame({.maxWidth = ui::infinity, .minHeight = 54, .maxHeight = 54})
          .background(ui::RoundedRectangle(12).fill(Color::gray(1, selected ? 0.1 : 0.04)))
          .overlay(selected ? ui::RoundedRectangle(12).strokeBorder(Welcome::sun.opacity(0.8), {.lineWidth = 1.5})
                            : ui::RoundedRectangle(12).strokeBorder(Welcome::line, {.lineWidth = 1}))
          .contentShape(ui::Shape::roundedRectangle(12));
  // The card refers to an element of a list that lives just as long as the loop in body. The click
  // comes later, so the action captures a copy of the choice and a shared pointer to the model,
  // not the card.
  const ArcChoice choice = card.choice;
  // Selection is otherwise shown by colour alone; the selected trait tells assistive technology
  // the same.
  return ui::Button(std::move(label), [model, choice] { ArcPanel::choose(*model, choice); })
      .accessibilityTraits(selected ? ui::AccessibilityTraits::button | ui::AccessibilityTraits::selected
                                    : ui::AccessibilityTraits::button)
      .accessibilityLabel(card.title);
}

// Shared by the strip and the chooser, so a Space's title and detail look alike in both. Each text
// is held to one line, which the chooser's fixed row height relies on.
View spaceText(const std::string& title, const std::string& detail) {
  return ui::VStack(ui::HorizontalAlignment::leading, 1,
                    {
                        ui::Text(title).font(Font::system(12.5, Font::Weight::semibold)).lineLimit(1),
                        ui::Text(detail).font(Font::system(10.5)).foreground(Color::gray(1, 0.5)).lineLimit(1),
                    });
}

// Shows the Spaces without controls, which is why a const model is enough here. Spaces already
// here stay in the strip and are faded rather than dropped.
View spaceStrip(const OnboardingModel& model, const WelcomeActions& actions, const ArcImportPlan& plan) {
  const ArcChoice selected = model.arcChoice();
  std::vector<View> cells;
  for (const ArcPanel::Choice& choice : plan.choices()) {
    // The target is stored as a key, so the model has to look up the name to show. The detail is
    // built once and used for both the visible text and the accessibility label, which keeps them
    // the same.
    const std::string detail = ArcPanel::stripDetail(choice, model.nameOf(actions, choice.target));
    cells.push_back(ui::HStack(ui::VerticalAlignment::center, 8,
                               {SpaceBadge{choice.space}, spaceText(choice.space.title, detail), ui::Spacer()})
                        .padding(8)
                        .background(ui::RoundedRectangle(10).fill(Color::gray(1, 0.04)))
                        .opacity(ArcPanel::stripOpacity(choice, selected))
                        .accessibilityLabel(choice.space.title + ", " + detail)
                        .id(choice.id()));
  }
  return ui::Grid(std::vector<ui::GridItem>(3, ui::GridItem::flexible(10)), 8, 8, std::move(cells));
}

// The pop-up of a chooser row: the targets by name, the Space's ticked.
View targetPicker(const std::shared_ptr<OnboardingModel>& model, const WelcomeActions& actions,
                  const ArcPanel::Choice& choice) {
  // Selection works on keys, not names: selected holds the Space's target key, and each entry
  // pairs the name shown with the key handed to choose.
  settings::PopUpMenu menu{.label = "Profile for " + choice.space.title, .selected = choice.target, .width = 170};
  for (const OnboardingModel::Target& target : model->targets(actions)) {
    menu.entries.push_back({target.name, target.key});
  }
  // The id is copied out because the menu's callback runs after this function has returned, and it
  // edits the very plan that the choice belongs to.
  const std::string id = choice.id();
  menu.choose = [model, id](const std::string& key) {
    model->editPlan([&](ArcImportPlan& plan) { plan.setTarget(id, key); });
  };
  // The closed control is drawn by hand at the menu's width of 170. The menu itself is made on
  // demand from a captured copy. For a Space already here the control is disabled and dimmed, in
  // step with the row's tick box.
  return ui::HStack(ui::VerticalAlignment::center, 4,
                    {
                        ui::Text(model->nameOf(actions, choice.target)).font(Font::system(12)).lineLimit(1),
                        ui::Spacer(),
                        ui::Symbol("chevron.up.chevron.down").font(Font::system(10)).foreground(Color::gray(1, 0.5)),
                    })
      .padding(ui::Edges::horizontal, 8)
      .frame({.width = 170, .height = 24})
      .background(ui::RoundedRectangle(6).fill(Color::gray(1, 0.08)))
      .overlay(ui::RoundedRectangle(6).strokeBorder(Welcome::line, {.lineWidth = 1}))
      .contentShape(ui::Shape::roundedRectangle(6))
      .pullDownMenu([menu] { return menu.menu(); })
      .disabled(choice.alreadyHere)
      .opacity(choice.alreadyHere ? 0.5 : 1)
      .accessibilityLabel(menu.label);
}

// One row per choice, in the plan's order. The tick box decides whether a Space is included and
// the picker where it goes; both write to the plan in the model, and neither keeps a value of its
// own.
View chooser(const std::shared_ptr<OnboardingModel>& model, const WelcomeActions& actions, const ArcImportPlan& plan) {
  std::vector<View> rows;
  for (const ArcPanel::Choice& choice : plan.choices()) {
    // Used twice: the tick handler finds its Space by this id, and the row takes it as its
    // identity.
    const std::string id = choice.id();
    rows.push_back(ui::HStack(ui::VerticalAlignment::center, 10,
                              {
                                  TickBox{.label = "Import " + choice.space.title,
                                          .on = ArcPanel::ticked(choice),
                                          .disabled = choice.alreadyHere,
                                          .changed =
                                              [model, id](bool on) {
                                                // The box does not set its own state: the new value
                                                // goes into the plan, and ticked reads it from there
                                                // when the rows are built again.
                                                model->editPlan([&](ArcImportPlan& p) { p.setInclude(id, on); });
                                              }},
                                  SpaceBadge{choice.space},
                                  spaceText(choice.space.title, ArcPanel::chooserDetail(choice)),
                                  ui::Spacer(),
                                  targetPicker(model, actions, choice),
                              })
                       .padding(ui::Edges::horizontal, 10)
                       .frame({.maxWidth = ui::infinity, .minHeight = 44, .maxHeight = 44})
                       .background(ui::RoundedRectangle(10).fill(Color::gray(1, 0.04)))
                       .id(id));
  }
  return ui::VStack(ui::HorizontalAlignment::center, 6, std::move(rows));
}

// The count and the badges come from different places: imported is the model's recorded result,
// while the badges are worked out from the plan and the selected card. Below 1 the symbol turns
// grey instead of green.
View importedSummary(int imported, const ArcImportPlan& plan, ArcChoice selected) {
  std::vector<View> badges;
  for (const sidebar::Space& space : ArcPanel::importedBadges(plan, selected)) badges.push_back(SpaceBadge{space});
  return ui::VStack(ui::HorizontalAlignment::center, 14,
                    {
                        ui::Spacer(),
                        ui::Symbol(ArcPanel::importedSymbol(imported))
                            .font(Font::system(44))
                            .foreground(imported < 1 ? Color::gray(1, 0.5) : Welcome::good),
                        ui::Text(ArcPanel::importedTitle(imported)).font(Font::system(18, Font::Weight::semibold)),
                        ui::HStack(ui::VerticalAlignment::center, 8, std::move(badges)),
                        ui::Spacer(),
                    })
      .frame({.maxWidth = ui::infinity});
}

}  // namespace

// Three states, tested in this order: no plan gives an empty view, a finished import gives the
// summary alone, and otherwise the page shows totals, an optional note, the cards and the Spaces.
// The plan must be tested first, as each later step dereferences it.
View ArcPanel::body(ui::Ctx& ctx) const {
  const std::optional<ArcImportPlan>& plan = model->plan();
  if (!plan) return ui::EmptyView();
  const ArcChoice selected = model->arcChoice();
  std::vector<View> page;
  // Tests whether a result exists, not its value: an import that added 0 Spaces still leads to the
  // summary, which then says "Nothing imported".
  if (std::optional<int> imported = model->imported()) {
    page.push_back(importedSummary(*imported, *plan, selected));
  } else {
    std::vector<View> row;
    for (const Card& card : cards(*plan)) row.push_back(cardView(model, card, card.choice == selected));
    page.push_back(ui::Text(summary(*plan))
                       .font(Font::system(12.5, Font::Weight::medium))
                       .foreground(Color::gray(1, 0.7)));
    if (std::optional<std::string> note = movedUpNote(*plan)) {
      page.push_back(ui::Text(*note).font(Font::system(11.5)).foreground(Color::gray(1, 0.6)));
    }
    page.push_back(ui::HStack(ui::VerticalAlignment::center, 10, std::move(row)));
    // Needed in this branch alone, where the strip and the chooser turn target keys into names.
    const WelcomeActions actions = ctx.environment<WelcomeActionsKey>();
    // Both "Import everything" and "Start fresh" show the strip; stripOpacity tells them apart by
    // fading it for the latter.
    page.push_back(ui::ScrollView(selected == ArcChoice::choose ? chooser(model, actions, *plan)
                                                                : spaceStrip(*model, actions, *plan)));
  }
  return ui::VStack(ui::HorizontalAlignment::leading, 12, std::move(page)).padding(20).foreground(Color::white());
}

}  // namespace app
