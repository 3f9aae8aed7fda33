#pragma once

// Which application a window belongs to. Other programs' windows name
// themselves by their X11 class (WM_CLASS); the application thinks in the
// browsers' identities ("com.google.Chrome"), so one table maps between the
// two, and also names the executable that runs each browser.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

namespace identity {
inline constexpr std::string_view chrome = "com.google.Chrome";
inline constexpr std::string_view chromeBeta = "com.google.Chrome.beta";
inline constexpr std::string_view chromeDev = "com.google.Chrome.dev";
inline constexpr std::string_view chromeForTesting = "com.google.chrome.for.testing";
inline constexpr std::string_view quorvel = "dev.drennick.quorvel";
}  // namespace identity

// The identity of a window by its WM_CLASS instance and class names. A known
// browser gets its identity; any other program is named by its class (or its
// instance when the class is empty); nothing when both are empty.
std::optional<std::string> applicationIdentity(std::string_view instance, std::string_view className);

// The executable on PATH that runs the browser of that identity; nothing for
// an identity without one.
std::optional<std::string> executableFor(std::string_view identity);

}  // namespace platform
