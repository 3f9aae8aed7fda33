// STAND-IN until the global shortcuts are built: nothing is registered.

#include "Quorvel/Controller/HotKeys.hpp"

namespace app {

void HotKeys::enable(std::vector<Key>) {}

void HotKeys::disable() {}

}  // namespace app
