#include "SidebarCore/RGB.hpp"

#include "SidebarCore/Hashing.hpp"

std::size_t std::hash<sidebar::RGB>::operator()(const sidebar::RGB& color) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, color.r);
  sidebar::hashing::add(seed, color.g);
  sidebar::hashing::add(seed, color.b);
  return seed;
}
