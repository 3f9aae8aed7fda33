// The benchmark's yardstick for the host: the least a relay can do. It
// connects to $SIDEBAR_DATA_DIR/bridge.sock and copies frames both ways:
// reads as much as has come (up to 1 MiB), writes on every whole frame in it
// at once, and keeps a partial frame for the next read. Nothing else.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

bool writeAll(int fd, const char* from, std::size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, from, count);
    if (n <= 0) return false;
    from += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

void relay(int from, int to) {
  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t held = 0;
  while (true) {
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);
    ssize_t n = ::read(from, buffer.data() + held, buffer.size() - held);
    if (n <= 0) std::_Exit(0);
    held += static_cast<std::size_t>(n);
    // The whole frames at the front.
    std::size_t whole = 0;
    while (held - whole >= 4) {
      std::uint32_t length;
      std::memcpy(&length, buffer.data() + whole, 4);
      if (held - whole - 4 < length) {
        // A frame larger than the buffer makes room for itself.
        if (4 + std::size_t{length} > buffer.size()) buffer.resize(4 + std::size_t{length});
        break;
      }
      whole += 4 + std::size_t{length};
    }
    if (whole == 0) continue;
    if (!writeAll(to, buffer.data(), whole)) std::_Exit(0);
    std::memmove(buffer.data(), buffer.data() + whole, held - whole);
    held -= whole;
  }
}

}  // namespace

int main() {
  const char* folder = std::getenv("SIDEBAR_DATA_DIR");
  if (folder == nullptr) return 1;
  std::string path = std::string(folder) + "/bridge.sock";
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
  std::thread([fd] { relay(fd, STDOUT_FILENO); }).detach();
  relay(STDIN_FILENO, fd);
}
