#pragma once

// The built application as a process of its own, for the tests that start
// it: our environment less the test-mode variables (and DISPLAY unless
// kept), plus the given ones; standard error goes to a log file. The
// process is ended by its id when the test leaves early.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"

namespace testsupport {

// The application this build made.
inline std::filesystem::path builtApplication() {
  return std::filesystem::path(QUORVEL_BINARY_DIR) / "bin" / "Quorvel";
}

// Whether something accepts connections on the socket at `path`.
inline bool acceptsConnections(const std::filesystem::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Writes the preferences of a user who has been through the welcome flow
// into the configuration folder `config` (XDG_CONFIG_HOME): a first start
// opens the welcome window, which takes the keyboard from the sidebar.
inline void finishOnboarding(const std::filesystem::path& config) {
  const std::filesystem::path folder = config / "Drennick";
  std::filesystem::create_directories(folder);
  // Told already of the chords openbox holds, as a user who has been
  // through the first start is: nothing covers the sidebar.
  std::ofstream(folder / "dev.drennick.quorvel.json")
      << R"({"onboarding.done": true, "toldTakenShortcuts": ["Ctrl+Alt+←", "Ctrl+Alt+↑", "Ctrl+Alt+→", "Ctrl+Alt+↓"]})";
}

// The variables that run the application in test mode on folders of the
// test's own: the data folder `data`, the configuration folder `config`
// (XDG_CONFIG_HOME), and under `home` (HOME) an empty Chrome folder and Arc
// folder. The browser it would launch is /bin/true.
inline Variables testModeVariables(const std::filesystem::path& home, const std::filesystem::path& data,
                                   const std::filesystem::path& config) {
  return {
      {"SIDEBAR_DATA_DIR", data.string()},
      {"SIDEBAR_CHROME_DIR", (home / "chrome").string()},
      {"SIDEBAR_IMPORT_DIR", (home / "arc").string()},
      {"SIDEBAR_BROWSER_APP", "/bin/true"},
      {"XDG_CONFIG_HOME", config.string()},
      {"HOME", home.string()},
  };
}

class AppProcess : public ChildProcess {
 public:
  using Variables = testsupport::Variables;
  enum class Display { dropped, kept };

  AppProcess(const Variables& variables, const std::filesystem::path& log, Display display = Display::dropped)
      : ChildProcess(Options{.arguments = {builtApplication().string()},
                             .environment = environmentWith(variables, display == Display::dropped
                                                                           ? std::vector<std::string>{"SIDEBAR_", "DISPLAY="}
                                                                           : std::vector<std::string>{"SIDEBAR_"}),
                             .log = log}) {}
};

}  // namespace testsupport
