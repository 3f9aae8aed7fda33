/*
 * Turns refusals into at most one log line per kind, using one atomic word instead of a lock.
 */
#include "SidebarCore/RefusedInput.hpp"

#include "Base/Log.hpp"

namespace sidebar {

void RefusedInputLog::refused(const RefusedInput& input) {
  const auto bit = static_cast<unsigned>(input.kind);
  // fetch_or returns the earlier bits: with logged_ at 1, a frame (4) gives 1 & 4 = 0 and is
  // logged, leaving 5.
  if ((logged_.fetch_or(bit) & bit) != 0) return;
  std::string_view what = "ignored an unusable profile identity from a browser";
  if (input.kind == RefusedInput::Kind::pageKey) what = "ignored browser events naming an unusable page key";
  if (input.kind == RefusedInput::Kind::frame) what = "ignored browser frames that cannot be read";
  // logLine escapes the control characters of the quoted text.
  base::logLine(std::string(what) + ", first: \"" + input.text.substr(0, quoted) +
                "\" (later ones are not logged)");
}

}  // namespace sidebar
