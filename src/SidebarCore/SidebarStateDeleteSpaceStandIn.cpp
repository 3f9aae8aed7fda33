// Stands in for deleting a Space until the Spaces operations land with their
// own definition of SidebarState::deleteSpace; remove this file then.

#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

void SidebarState::deleteSpace(int /*index*/) {}

}  // namespace sidebar
