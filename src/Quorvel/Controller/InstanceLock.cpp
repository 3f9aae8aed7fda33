#include "Quorvel/Controller/InstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "Base/Files.hpp"

namespace app {

InstanceLock::~InstanceLock() { release(); }

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::move(other.error_)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::move(other.error_);
  }
  return *this;
}

void InstanceLock::release() {
  // Closing the descriptor lets go of the lock; the file stays, so that the
  // next start locks the same inode instead of racing to make a new one.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

InstanceLock::Outcome InstanceLock::acquire(const std::filesystem::path& folder) {
  release();
  error_.clear();
  base::Status made = base::makeOwnerFolder(folder);
  if (!made.ok()) {
    error_ = made.message();
    return Outcome::failed;
  }
  const std::filesystem::path path = folder / fileName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) {
    error_ = "couldn't open " + path.string() + ": " + std::strerror(errno);
    return Outcome::failed;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Outcome::heldElsewhere;
    error_ = "couldn't lock " + path.string() + ": " + std::strerror(error);
    return Outcome::failed;
  }
  fd_ = fd;
  return Outcome::acquired;
}

}  // namespace app
