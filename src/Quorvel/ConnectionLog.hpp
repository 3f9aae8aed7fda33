#pragma once

// The connection log, "connections.log" in the data folder: the
// application's start and its browser connections, with profile ids and
// folder names hashed.
//
// STAND-IN: built by the issue of the controller's second part. Until then
// `add` writes nothing.

#include <optional>
#include <string>
#include <string_view>

namespace app::ConnectionLog {

// Appends one line for `event`. Stand-in: nothing.
void add(std::string_view event, const std::optional<std::string>& profile = std::nullopt,
         const std::optional<std::string>& folder = std::nullopt,
         const std::optional<std::string>& detail = std::nullopt);

}  // namespace app::ConnectionLog
