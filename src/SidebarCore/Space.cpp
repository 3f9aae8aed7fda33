#include "SidebarCore/Space.hpp"

#include "SidebarCore/Hashing.hpp"

std::size_t std::hash<sidebar::Space>::operator()(const sidebar::Space& space) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, space.id);
  sidebar::hashing::add(seed, space.title);
  sidebar::hashing::add(seed, space.icon);
  sidebar::hashing::add(seed, space.color);
  sidebar::hashing::add(seed, space.dark);
  sidebar::hashing::add(seed, space.profile);
  sidebar::hashing::add(seed, space.pinned);
  sidebar::hashing::add(seed, space.today);
  return seed;
}
