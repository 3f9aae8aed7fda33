#pragma once

// The native-messaging host: Chrome starts it with a pipe on standard input
// and output, and it relays frames between Chrome and the application's socket
// without looking into them, adding three messages of its own toward Chrome:
// {"type":"app"} when the application is reached, {"type":"app-gone"} when
// the link is lost, {"type":"waiting"} every 25 s while it cannot be reached.
//
// Two threads: the main thread reads Chrome's frames and writes them to the
// socket; the socket thread connects, reconnects and copies the application's
// frames to Chrome. Only whole frames ever go to Chrome, so the host's own
// messages always start on a frame boundary. The process ends, with status 0,
// when Chrome closes standard input or a write to Chrome fails; the absence
// of the application never ends it.

#include <cstdint>
#include <mutex>
#include <string>
#include <span>
#include <string_view>

namespace tavelin {

// Frames from Chrome may be up to 64 MiB (Chrome's own limit toward a host);
// Chrome refuses frames above 1 MiB from a host, so larger frames from the
// application are dropped here whole instead of breaking the pipe.
inline constexpr std::uint32_t maxFromChrome = 64u << 20;
inline constexpr std::uint32_t maxToChrome = 1u << 20;
// The longest socket path; the application's server refuses longer ones too.
inline constexpr std::size_t maxSocketPath = 103;

class Host {
 public:
  explicit Host(std::string socketPath);

  // Starts the socket thread and runs the input loop; never returns.
  [[noreturn]] void run();

 private:
  [[noreturn]] void inputLoop();
  [[noreturn]] void socketLoop();
  void relayFromApp(int fd);
  void sendToApp(std::string_view frames);
  void tellChrome(std::string_view message);
  void writeToChrome(std::string_view bytes);
  int connectToApp() const;

  std::string path_;
  std::mutex lock_;              // guards app_ and generation_
  int app_ = -1;                 // the connected socket, or -1
  std::uint64_t generation_ = 0; // counts connections, so a late failure
                                 // never shuts down a newer one
  std::mutex stdoutLock_;        // held for every whole write to Chrome
};

// The data folder: SIDEBAR_DATA_DIR when set, else $XDG_DATA_HOME/Drennick
// (by default ~/.local/share/Drennick), the application's own rule.
std::string dataFolder();

// Replaces <folder>/host.log with "host pid <pid> -> <socket path>\n";
// failures are ignored (the folder may not exist yet).
void writeHostLog(const std::string& folder, const std::string& socketPath);

}  // namespace tavelin
