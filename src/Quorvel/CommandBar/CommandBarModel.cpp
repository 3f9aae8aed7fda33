#include "Quorvel/CommandBar/CommandBarModel.hpp"

namespace app {

void CommandBarModel::move(int step, std::size_t count) {
  if (count == 0) return;
  const auto n = static_cast<long long>(count);
  // A floor modulo: a highlight left outside the rows still lands on one.
  long long next = (static_cast<long long>(selected()) + step) % n;
  if (next < 0) next += n;
  setSelected(static_cast<int>(next));
}

}  // namespace app
