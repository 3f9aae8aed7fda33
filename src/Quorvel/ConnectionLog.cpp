/*
 * Accepts log calls and drops them: the four arguments are ignored.
 */
#include "Quorvel/ConnectionLog.hpp"

namespace app::ConnectionLog {

void add(std::string_view, const std::optional<std::string>&, const std::optional<std::string>&,
         const std::optional<std::string>&) {}

}  // namespace app::ConnectionLog
