#include "SidebarCore/Profile.hpp"

#include "SidebarCore/Hashing.hpp"

std::size_t std::hash<sidebar::Profile>::operator()(const sidebar::Profile& profile) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, profile.key);
  sidebar::hashing::add(seed, profile.name);
  sidebar::hashing::add(seed, profile.browser);
  sidebar::hashing::add(seed, profile.extensionID);
  sidebar::hashing::add(seed, profile.chromeFolder);
  return seed;
}
