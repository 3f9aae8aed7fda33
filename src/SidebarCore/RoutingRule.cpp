#include "SidebarCore/RoutingRule.hpp"

#include "SidebarCore/Hashing.hpp"

std::size_t std::hash<sidebar::RoutingRule>::operator()(const sidebar::RoutingRule& rule) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, rule.hosts);
  sidebar::hashing::add(seed, rule.toSpace);
  sidebar::hashing::add(seed, rule.spaceID);
  sidebar::hashing::add(seed, rule.exact);
  return seed;
}
