/*
 * Turns navigation steps into strings and back; parsing compares against rawValue, so a new action
 * needs both a case and a place in the loop's list.
 */
#include "SidebarCore/NavAction.hpp"

namespace sidebar {

std::string_view rawValue(NavAction action) {
  switch (action) {
    case NavAction::back: return "back";
    case NavAction::forward: return "forward";
    case NavAction::reload: return "reload";
  }
  return "reload";
}

std::optional<NavAction> navActionFromRawValue(std::string_view text) {
  for (auto action : {NavAction::back, NavAction::forward, NavAction::reload}) {
    if (rawValue(action) == text) return action;
  }
  return std::nullopt;
}

}  // namespace sidebar
