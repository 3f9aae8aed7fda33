/*
 * Turns an Arc layout into a plan of choices and then into the layout to merge. The constructor
 * collects the Arc profile names, pairs each with a target profile, and makes one choice per Space
 * from those pairings. The setters then edit the choices and the pairings, which are separate
 * state: a Space goes where its choice says, while favorites go where their Arc profile's pairing
 * says. result() reads both and builds a new layout, leaving the plan unchanged, so it can be
 * called again after further edits.
 */
#include "SidebarCore/ArcImportPlan.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace sidebar {

namespace {

// Each node is copied whole, children included, before its children are appended. A folder holding
// two tabs gives three entries, and the folder's own entry still contains both tabs.
void appendFlat(std::span<const Node> nodes, NodeList& out) {
  for (const Node& node : nodes) {
    out.push_back(node);
    appendFlat(node.children, out);
  }
}

// Descends into every node whether or not it matches, so a folder inside a folder counts as two.
int count(std::span<const Node> nodes, Node::Kind kind) {
  int found = 0;
  for (const Node& node : nodes) {
    if (node.kind == kind) ++found;
    found += count(node.children, kind);
  }
  return found;
}

}  // namespace

NodeList ArcImportPlan::flat(std::span<const Node> nodes) {
  NodeList out;
  appendFlat(nodes, out);
  return out;
}

int ArcImportPlan::tabs(std::span<const Node> nodes) { return count(nodes, Node::Kind::tab); }

ArcImportPlan::ArcImportPlan(ArcLayout arc, const ArcLayout& existing,
                             const std::vector<std::string>& targets, std::size_t movedUp)
    : arc_(std::move(arc)), movedUp_(movedUp) {
  std::set<std::string> seen;
  // The set only answers whether a name was met before; the vector keeps the order of first
  // appearance, which both the pairing by position and result() depend on.
  auto name = [&](const std::string& profile) {
    if (seen.insert(profile).second) arcProfiles_.push_back(profile);
  };
  for (const Space& space : arc_.spaces) name(space.profile);
  // The map keeps its keys in ascending order.
  for (const auto& entry : arc_.favoritesByProfile) name(entry.first);

  const std::string fallback = targets.empty() ? "Default" : targets.front();
  for (std::size_t i = 0; i < arcProfiles_.size(); ++i) {
    // With targets A and B and three Arc profiles, the profiles get A, B and A.
    profileTarget_[arcProfiles_[i]] = i < targets.size() ? targets[i] : fallback;
  }

  std::set<std::string> here;
  for (const Space& space : existing.spaces) here.insert(space.id);
  for (const Space& space : arc_.spaces) {
    Choice choice{.space = space,
                  .pinned = tabs(space.pinned),
                  .today = tabs(space.today),
                  .folders = count(space.pinned, Node::Kind::folder) +
                             count(space.today, Node::Kind::folder),
                  .alreadyHere = here.contains(space.id)};
    // Spaces not yet in the sidebar start out included.
    choice.include = !choice.alreadyHere;
    const auto target = profileTarget_.find(space.profile);
    choice.target = target != profileTarget_.end() ? target->second : fallback;
    choices_.push_back(std::move(choice));
  }
}

int ArcImportPlan::newSpaces() const {
  return static_cast<int>(std::count_if(choices_.begin(), choices_.end(),
                                        [](const Choice& choice) { return !choice.alreadyHere; }));
}

std::vector<ArcImportPlan::Choice> ArcImportPlan::selected() const {
  std::vector<Choice> out;
  for (const Choice& choice : choices_) {
    if (choice.include && !choice.alreadyHere) out.push_back(choice);
  }
  return out;
}

int ArcImportPlan::favorites() const {
  int total = 0;
  for (const auto& entry : arc_.favoritesByProfile) total += tabs(entry.second);
  return total;
}

int ArcImportPlan::rules() const { return static_cast<int>(arc_.rules.size()); }

void ArcImportPlan::setInclude(std::string_view spaceID, bool include) {
  const auto choice = std::find_if(choices_.begin(), choices_.end(),
                                   [&](const Choice& c) { return c.id() == spaceID; });
  // Leaving a choice that is already here untouched keeps its include flag false, as the
  // constructor set it.
  if (choice == choices_.end() || choice->alreadyHere) return;
  choice->include = include;
}

void ArcImportPlan::setTarget(std::string_view spaceID, const std::string& profile) {
  const auto choice = std::find_if(choices_.begin(), choices_.end(),
                                   [&](const Choice& c) { return c.id() == spaceID; });
  if (choice != choices_.end()) choice->target = profile;
}

void ArcImportPlan::setArcProfileTarget(const std::string& arcProfile, const std::string& profile) {
  profileTarget_[arcProfile] = profile;
  // Overwrites targets set earlier for single Spaces of this profile, so a later setTarget is
  // needed to make an exception again.
  for (Choice& choice : choices_) {
    if (choice.space.profile == arcProfile) choice.target = profile;
  }
}

void ArcImportPlan::includeAll(bool include) {
  for (Choice& choice : choices_) {
    if (!choice.alreadyHere) choice.include = include;
  }
}

ArcLayout ArcImportPlan::result() const {
  const std::vector<Choice> chosen = selected();
  // Without this return, favorites and rules that name no Space would still be passed on.
  if (chosen.empty()) return ArcLayout{};

  ArcLayout layout;
  std::set<std::string> chosenIDs;
  for (const Choice& choice : chosen) {
    Space space = choice.space;
    // Replaces the Arc profile name with the sidebar profile's key, on a copy, so the choice keeps
    // the Space as read.
    space.profile = choice.target;
    chosenIDs.insert(space.id);
    layout.spaces.push_back(std::move(space));
  }

  // Arc profiles in their plan order, so that of two sharing a target the
  // first listed keeps its favorites.
  const std::string fallback = choices_.empty() ? "Default" : choices_.front().target;
  for (const std::string& arcProfile : arcProfiles_) {
    const auto favorites = arc_.favoritesByProfile.find(arcProfile);
    // An empty list is skipped before it can claim the target, which would shut out a later Arc
    // profile sharing it.
    if (favorites == arc_.favoritesByProfile.end() || favorites->second.empty()) continue;
    // Looks at the profile's pairing, not at its Spaces' choices: moving one Space with setTarget
    // leaves the favorites where they were.
    const auto found = profileTarget_.find(arcProfile);
    const std::string& target = found != profileTarget_.end() ? found->second : fallback;
    layout.favoritesByProfile.try_emplace(target, favorites->second);
  }

  for (const RoutingRule& rule : arc_.rules) {
    // A rule naming a Space that was not selected is dropped, since this layout does not carry
    // that Space.
    if (!rule.spaceID || chosenIDs.contains(*rule.spaceID)) layout.rules.push_back(rule);
  }
  return layout;
}

}  // namespace sidebar
