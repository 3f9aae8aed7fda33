/*
 * Keeps one process per folder by a file lock and lets a later start talk to the holder over a
 * Unix socket. claim() tries the lock and, when it is held, sends a request through ask(), going
 * round again while nobody listens. On the holder's side listen() makes the socket, and the loop's
 * watches drive accept() and read(), with half-read requests kept by descriptor until drop() ends
 * them. The lock must be held before listen() is called, since that removes whatever socket file
 * it finds.
 */
#include "Quorvel/Controller/InstanceLock.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "Base/Errno.hpp"
#include "Base/Files.hpp"
#include "Base/Log.hpp"

namespace app {

InstanceLock::~InstanceLock() { release(); }

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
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
  // Makes a second release() harmless: the old number may by then belong to another open file.
  fd_ = -1;
}

InstanceLock::Outcome InstanceLock::acquire(const std::filesystem::path& folder) {
  // An flock belongs to the open file description, so a lock still held by this object would make
  // its own next try come back as heldElsewhere.
  release();
  error_.clear();
  base::Status made = base::makeOwnerFolder(folder);
  if (!made.ok()) {
    error_ = made.message();
    return Outcome::failed;
  }
  const std::filesystem::path path = folder / fileName;
  // O_CLOEXEC matters for the lock itself: a program started from this process would otherwise
  // inherit the descriptor and keep the lock after this process has ended.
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
    // Saved first, because close() may overwrite errno.
    int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Outcome::heldElsewhere;
    error_ = "couldn't lock " + path.string() + ": " + std::strerror(error);
    return Outcome::failed;
  }
  fd_ = fd;
  return Outcome::acquired;
}

// --- The channel to a second start ------------------------------------------------

namespace {

constexpr std::string_view request = "reopen\n";
constexpr std::string_view answer = "ok\n";
// A request is one short line; more from one peer is no request of ours.
constexpr std::size_t maxRequestBytes = 64;
// Peers whose request has not come yet; the oldest goes when more arrive.
constexpr std::size_t maxWaitingPeers = 8;

// The kernel reports the peer's user, so the peer cannot simply claim one. When the query fails,
// the peer counts as another user.
bool sameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
  const std::string& text = path.native();
  // The address starts out all zero, so a path of 107 bytes still ends in a zero; one of 108 is
  // refused rather than cut short.
  if (text.size() > InstanceChannel::maxPathBytes) return std::nullopt;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, text.data(), text.size());
  return address;
}

}  // namespace

base::Result<std::unique_ptr<InstanceChannel>> InstanceChannel::listen(base::RunLoop& loop,
                                                                       const std::filesystem::path& folder,
                                                                       std::function<void()> reopen) {
  const std::filesystem::path path = folder / fileName;
  std::optional<sockaddr_un> address = addressOf(path);
  if (!address) return base::Error{"couldn't listen on " + path.string() + ": " + base::errnoText(ENAMETOOLONG)};
  // Non-blocking, because accept() below loops until nothing is waiting and would otherwise hang
  // the main thread.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return base::Error{"couldn't listen on " + path.string() + ": " + base::errnoText(errno)};
  // Whatever is there was left by an instance that ended: the lock is ours.
  ::unlink(path.c_str());
  // The socket's mode before bind() becomes the file's: never wider than
  // owner-only, not even for a moment.
  ::fchmod(fd, 0600);
  // listen() comes last: until then a connecting start gets ECONNREFUSED, which ask() reports as
  // notListening, so claim() tries again.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0) {
    int error = errno;
    ::close(fd);
    return base::Error{"couldn't listen on " + path.string() + ": " + base::errnoText(error)};
  }
  return std::unique_ptr<InstanceChannel>(new InstanceChannel(loop, path, fd, std::move(reopen)));
}

InstanceChannel::InstanceChannel(base::RunLoop& loop, std::filesystem::path path, int listener,
                                 std::function<void()> reopen)
    : loop_(loop), path_(std::move(path)), listener_(listener), reopen_(std::move(reopen)) {
  watch_ = loop_.watch(listener_, base::IO::read, [this](base::IO) { accept(); });
}

InstanceChannel::~InstanceChannel() {
  // The watch's callback holds a bare pointer to this object, so it goes before anything else is
  // taken down.
  watch_.cancel();
  while (!peers_.empty()) drop(peers_.begin()->first);
  ::close(listener_);
  ::unlink(path_.c_str());
}

void InstanceChannel::accept() {
  for (;;) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;  // none waiting (or the peer gave up already)
    if (!sameUser(fd)) {
      ::close(fd);
      continue;
    }
    if (peers_.size() >= maxWaitingPeers) drop(peers_.begin()->first);
    peers_[fd].watch = loop_.watch(fd, base::IO::read, [this, fd](base::IO) { read(fd); });
  }
}

void InstanceChannel::read(int fd) {
  auto found = peers_.find(fd);
  if (found == peers_.end()) return;
  char buffer[maxRequestBytes];
  ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
  // A wakeup without data is no end of the connection; the peer stays for the next one.
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (got <= 0) {
    drop(fd);
    return;
  }
  std::string& received = found->second.received;
  // A stream may deliver the line in parts, such as "reo" and then "pen\n", so the parts are
  // gathered until a newline comes.
  received.append(buffer, static_cast<std::size_t>(got));
  if (received.size() > maxRequestBytes) {
    drop(fd);
    return;
  }
  if (received.find('\n') == std::string::npos) return;
  // The whole text must match: "reopen\n" with anything after it is dropped without an answer.
  const bool asked = received == request;
  if (asked) {
    // A copy: the action may end this channel (by quitting).
    std::function<void()> reopen = reopen_;
    // Runs before the answer is sent, so "ok" tells the asker that the action has returned. An
    // action longer than the asker's timeout is reported there as no answer.
    if (reopen) reopen();
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  drop(fd);
}

void InstanceChannel::drop(int fd) {
  auto found = peers_.find(fd);
  if (found == peers_.end()) return;
  // Watch and entry go before the descriptor is closed, since the kernel may give the same number
  // to the next peer.
  found->second.watch.cancel();
  peers_.erase(found);
  ::close(fd);
}

base::Status InstanceChannel::askToReopen(const std::filesystem::path& folder, int timeout) {
  Asked asked = ask(folder, timeout);
  if (asked.outcome == Asked::Outcome::done) return base::success();
  return base::Status::failure(std::move(asked.why));
}

InstanceChannel::Asked InstanceChannel::ask(const std::filesystem::path& folder, int timeout) {
  using Outcome = Asked::Outcome;
  const std::filesystem::path path = folder / fileName;
  std::optional<sockaddr_un> address = addressOf(path);
  if (!address) return {Outcome::failed, base::errnoText(ENAMETOOLONG)};
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {Outcome::failed, base::errnoText(errno)};
  // Closes the socket for the early returns below. Callers read errno before calling it, as
  // close() may change it.
  auto fail = [fd](std::string why, Outcome outcome = Outcome::failed) {
    ::close(fd);
    return Asked{outcome, std::move(why)};
  };
  int connected;
  do {
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  } while (connected != 0 && errno == EINTR);
  if (connected != 0) {
    const int error = errno;
    // No socket file yet (or any more), or one nobody listens on.
    const bool absent = error == ENOENT || error == ECONNREFUSED;
    return fail(base::errnoText(error), absent ? Outcome::notListening : Outcome::failed);
  }
  // Only the same user's application is asked (and believed).
  if (!sameUser(fd)) return fail("the instance runs as another user");
  // MSG_NOSIGNAL turns a closed peer into EPIPE; without it SIGPIPE would by default end this
  // process.
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    const int error = errno;
    // A holder that is quitting closes the connections queued on its
    // channel unread, and may do so before the request is written.
    const bool closed = error == EPIPE || error == ECONNRESET;
    return fail(base::errnoText(error), closed ? Outcome::notListening : Outcome::failed);
  }
  std::string received;
  // The clock starts once the request is written, so connecting and sending do not count against
  // `timeout`.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  while (received.find('\n') == std::string::npos && received.size() < maxRequestBytes) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail("it did not answer");
    pollfd entry{fd, POLLIN, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    // Goes back to work out the time left anew, so signals cannot stretch the wait.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return fail("it did not answer");
    char buffer[maxRequestBytes];
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    // Told apart from silence on purpose: claim() tries again after a closed connection but gives
    // up after a timeout.
    if (got <= 0) return fail("it closed the connection without answering", Outcome::notListening);
    received.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (received != answer) return {Outcome::failed, "it gave no answer of ours"};
  return {Outcome::done, {}};
}

// --- A start on a folder ----------------------------------------------------------

InstanceStart InstanceStart::claim(InstanceLock& lock, const std::filesystem::path& folder, int waitFor,
                                   int answerWait, const std::function<void()>& pause) {
  // Looked at only after a full round, so even a `waitFor` of 0 tries the lock and the channel
  // once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitFor);
  for (;;) {
    // Each round begins with the lock, so one let go of during the pause is taken before the
    // channel is asked again.
    switch (lock.acquire(folder)) {
      case InstanceLock::Outcome::acquired:
        return {Outcome::first, {}};
      case InstanceLock::Outcome::failed:
        return {Outcome::unlocked, lock.error()};
      case InstanceLock::Outcome::heldElsewhere:
        break;
    }
    InstanceChannel::Asked asked = InstanceChannel::ask(folder, answerWait);
    if (asked.outcome == InstanceChannel::Asked::Outcome::done) return {Outcome::handedOver, {}};
    // Only notListening leads to another round. An ask begun just before the deadline may still
    // use its whole `answerWait`, so with the defaults a claim can last about 10 seconds, not 5.
    if (asked.outcome == InstanceChannel::Asked::Outcome::failed ||
        std::chrono::steady_clock::now() >= deadline) {
      return {Outcome::unreachable, std::move(asked.why)};
    }
    // The holder is between taking the lock and listening, or between
    // closing its channel and ending: look again shortly.
    if (pause) {
      // A given `pause` replaces the sleep entirely, so it alone sets the pace of the tries.
      pause();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(retryInterval));
    }
  }
}

}  // namespace app
