// The benchmark's yardstick for the host: the least a relay can do. It
// connects to $SIDEBAR_DATA_DIR/bridge.sock and copies frames both ways,
// reading each frame's length and body and writing them on, nothing else.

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

bool readExactly(int fd, char* into, std::size_t count) {
  while (count > 0) {
    ssize_t n = ::read(fd, into, count);
    if (n <= 0) return false;
    into += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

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
  std::vector<char> body;
  while (true) {
    std::uint32_t length;
    if (!readExactly(from, reinterpret_cast<char*>(&length), 4)) std::_Exit(0);
    body.resize(length);
    if (!readExactly(from, body.data(), length)) std::_Exit(0);
    if (!writeAll(to, reinterpret_cast<char*>(&length), 4) || !writeAll(to, body.data(), length))
      std::_Exit(0);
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
