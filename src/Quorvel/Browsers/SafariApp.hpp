#pragma once

// What the Safari driver asks of the desktop about Safari itself: whether it
// runs and as which process, whether it is the frontmost application, and
// starting it in the background.
//
// Safari does not exist on Linux: the system implementation never finds it
// running and launching it does nothing, so the driver stays idle. Tests put
// a scripted stand-in behind this interface.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace app {

class SafariApp {
 public:
  // The identity Safari is looked up by, for running, frontmost and launch.
  static constexpr std::string_view bundleIdentifier = "com.apple.Safari";

  virtual ~SafariApp() = default;

  // The process id of the first running application with Safari's bundle
  // identifier; none when Safari is not running.
  virtual std::optional<std::int32_t> runningPID() = 0;
  // Whether the frontmost application is Safari (false when no application is
  // frontmost).
  virtual bool isFrontmost() = 0;
  // Starts Safari without making it the active application. The outcome is
  // not reported; nothing happens when Safari cannot be found.
  virtual void launchInBackground() = 0;

  // The platform's implementation; on Linux Safari is never found.
  static std::unique_ptr<SafariApp> system();
};

}  // namespace app
