#pragma once

// The user's choices for bringing an Arc layout into the sidebar: which Arc
// Spaces to import and into which of the sidebar's profiles each goes, Space
// by Space and Arc profile by Arc profile, with the counts the onboarding
// shows. A plain value: it keeps its own copy of the Arc layout and never
// changes the sidebar; `SidebarState::importArc` merges its `result()`.

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SidebarCore/ArcLayout.hpp"

namespace sidebar {

class ArcImportPlan {
 public:
  // One Arc Space, what it holds, and what to do with it.
  struct Choice {
    // The Arc Space as read.
    Space space;
    // Tabs among the pinned and the today nodes, inside folders and split
    // views at any depth.
    int pinned = 0;
    int today = 0;
    // Folders among the pinned and today nodes at any depth (split views are
    // not folders).
    int folders = 0;
    // The sidebar already has a Space with this id: never imported.
    bool alreadyHere = false;
    bool include = true;
    // The key of the sidebar profile the Space goes into.
    std::string target;

    const std::string& id() const { return space.id; }
    bool operator==(const Choice&) const = default;
  };

  // `existing` is the sidebar's current layout (only its Space ids count);
  // `targets` are the profile keys offered, paired with the Arc profiles by
  // position (every Arc profile past the last target goes to the first one,
  // or to "Default" when none is offered).
  // `movedUp` is how many of the layout's tabs the read kept in a shallower
  // folder than Arc had them in (ArcImport::ReadReport).
  ArcImportPlan(ArcLayout arc, const ArcLayout& existing, const std::vector<std::string>& targets,
                std::size_t movedUp = 0);

  // One choice per Arc Space, in the Arc layout's order.
  const std::vector<Choice>& choices() const { return choices_; }
  // The layout the plan was made from.
  const ArcLayout& arc() const { return arc_; }
  // The Arc profile names, each once: those of the Spaces in order, then
  // those that have favorites, in ascending order.
  const std::vector<std::string>& arcProfiles() const { return arcProfiles_; }
  // Arc profile name to the key of the sidebar profile it goes into.
  const std::map<std::string, std::string>& profileTarget() const { return profileTarget_; }

  // The number of Arc Spaces the sidebar does not have yet.
  int newSpaces() const;
  // The choices to import: included and not already here, in order.
  std::vector<Choice> selected() const;
  // Tabs in all the Arc profiles' favorites together.
  int favorites() const;
  int rules() const;
  bool nothingNew() const { return newSpaces() == 0; }
  // Tabs that Arc nested deeper than folders may be, kept in the deepest
  // folder allowed.
  std::size_t movedUp() const { return movedUp_; }

  // Includes or leaves out the first choice with the Space id; a choice that
  // is already here stays out. Unknown ids change nothing.
  void setInclude(std::string_view spaceID, bool include);
  // Sends the first choice with the Space id into a profile (also one that
  // is already here). Unknown ids change nothing.
  void setTarget(std::string_view spaceID, const std::string& profile);
  // Sends an Arc profile, and every choice of its Spaces, into a profile. An
  // Arc profile the plan does not know is simply recorded.
  void setArcProfileTarget(const std::string& arcProfile, const std::string& profile);
  // Includes or leaves out every choice that is not already here.
  void includeAll(bool include);

  // The layout to merge: the selected Spaces with their target profiles, the
  // favorites of each Arc profile under its target (the first Arc profile met
  // wins a shared target), and the rules that name no Space or a selected
  // one. Empty (no favorites or rules either) when nothing is selected.
  ArcLayout result() const;

  // Every node of the list in pre-order, whatever its kind.
  static NodeList flat(std::span<const Node> nodes);
  // The number of tabs in `flat(nodes)`.
  static int tabs(std::span<const Node> nodes);

  bool operator==(const ArcImportPlan&) const = default;

 private:
  std::vector<Choice> choices_;
  ArcLayout arc_;
  std::vector<std::string> arcProfiles_;
  std::map<std::string, std::string> profileTarget_;
  std::size_t movedUp_ = 0;
};

}  // namespace sidebar
