#include "SidebarCore/BridgeServer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "Base/Errno.hpp"
#include "Base/Json.hpp"
#include "Base/Log.hpp"
#include "SidebarCore/BridgeWire.hpp"
#include "SidebarCore/FrameReader.hpp"

namespace sidebar {

struct BridgeServer::Budget {
  std::mutex lock;
  std::condition_variable freed;
  std::size_t bytes = 0;
  bool waitLogged = false;

  // Takes `count` bytes from the budget once they fit (or nothing else
  // waits); false, taking nothing, when `closing` turns true first.
  bool take(std::size_t count, const std::atomic<bool>& closing) {
    std::unique_lock guard(lock);
    auto fits = [&] { return bytes == 0 || bytes + count <= maxBufferedBytes; };
    if (!fits() && !waitLogged) {
      waitLogged = true;
      base::logLine("browser hosts send faster than the sidebar handles; holding them back");
    }
    freed.wait(guard, [&] { return closing.load() || fits(); });
    if (closing.load()) return false;
    bytes += count;
    return true;
  }
  void give(std::size_t count) {
    {
      std::lock_guard guard(lock);
      bytes -= count;
      if (bytes == 0) waitLogged = false;
    }
    freed.notify_all();
  }
  // Wakes every reader waiting here, to see whether its connection closes.
  void wakeAll() {
    { std::lock_guard guard(lock); }
    freed.notify_all();
  }
};

struct BridgeServer::Connection {
  explicit Connection(int descriptor) : fd(descriptor) {}
  const int fd;                        // closed only by the reading thread
  std::optional<ProfileIdentity> profile;  // guarded by the server's lock
  std::thread reader;
  std::atomic<bool> finished{false};

  // What the run loop still holds of this connection, guarded by `flow`.
  std::mutex flow;
  std::condition_variable room;  // signalled as the loop catches up, and on closing
  std::size_t unhandled = 0;
  std::size_t unhandledBytes = 0;
  bool readerWaiting = false;
  bool closing = false;  // dropped or stopping: nothing more goes to the loop
  // The page updates posted and not yet handled, by page key, while no
  // other event of that page was posted after them: a newer update of the
  // page is folded into the waiting one instead of queued behind it.
  std::unordered_map<std::string, std::shared_ptr<Event>> waitingUpdates;
  std::atomic<bool> closingNow{false};  // `closing`, for waits outside `flow`

  bool hasRoomFor(std::size_t bytes) const {
    return unhandled == 0 ||
           (unhandled < maxUnhandledEvents && unhandledBytes + bytes <= maxUnhandledBytes);
  }

  // On the loop's thread, as it takes an event of this connection: no newer
  // update is folded into it from now on. A waiting reader resumes once half
  // the backlog is gone, not at each event, so a steady flood costs one
  // wake-up per few hundred events.
  Event take(const std::shared_ptr<Event>& event, std::size_t bytes) {
    std::lock_guard guard(flow);
    if (const auto* update = std::get_if<BridgeEvent::Updated>(&event->event)) {
      auto waiting = waitingUpdates.find(update->key.text());
      if (waiting != waitingUpdates.end() && waiting->second == event) waitingUpdates.erase(waiting);
    }
    Event taken = std::move(*event);
    --unhandled;
    unhandledBytes -= bytes;
    if (readerWaiting && unhandled <= maxUnhandledEvents / 2 &&
        unhandledBytes <= maxUnhandledBytes / 2)
      room.notify_one();
    return taken;
  }

  void markClosing() {
    std::lock_guard guard(flow);
    closing = true;
    closingNow.store(true);
    room.notify_one();
  }
};

namespace {

// Pause after a transient accept failure (a full descriptor table, an aborted
// connection), so the thread neither spins nor gives up.
constexpr int acceptRetryMs = 100;

bool sendWhole(int fd, std::string_view frame) {
  // One call: a short write is a failure, never continued, so a frame can
  // never be followed by the start of another on a half-written stream.
  while (true) {
    ssize_t n = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(frame.size());
  }
}

bool transientAcceptError(int code) {
  return code == EINTR || code == ECONNABORTED || code == EMFILE || code == ENFILE ||
         code == ENOBUFS || code == ENOMEM || code == EAGAIN || code == EPROTO;
}

}  // namespace

BridgeServer::BridgeServer(base::RunLoop& loop, std::string path, EventHandler onEvent)
    : loop_(loop), path_(std::move(path)), onEvent_(std::move(onEvent)), budget_(std::make_shared<Budget>()) {}

BridgeServer::~BridgeServer() { stop(); }

base::Status BridgeServer::start() {
  QV_CHECK(!started_);
  started_ = true;
  ::unlink(path_.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || path_.size() > maxPathBytes) {
    if (fd >= 0) ::close(fd);
    return base::Status::failure(base::errnoText(ENAMETOOLONG));
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path_.data(), path_.size());
  // The mode of a socket's inode before bind() becomes the mode of the file
  // bind() makes, so the file is never wider than owner-only, not even for a
  // moment; the chmod afterwards makes sure of it.
  ::fchmod(fd, 0600);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return base::Status::failure(base::errnoText(EADDRINUSE));
  }
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    ::close(fd);
    ::unlink(path_.c_str());
    return base::Status::failure(base::errnoText(errno));
  }
  listener_ = fd;
  acceptor_ = std::thread([this] { acceptLoop(); });
  return base::success();
}

void BridgeServer::acceptLoop() {
  while (true) {
    pollfd entries[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(entries, 2, -1) < 0) {
      if (errno == EINTR) continue;
      base::logLine("browser bridge stopped accepting: " + base::errnoText(errno));
      return;
    }
    if (entries[1].revents != 0) return;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      int code = errno;
      if (!transientAcceptError(code)) {
        base::logLine("browser bridge stopped accepting: " + base::errnoText(code));
        return;
      }
      if (code != EINTR && code != EAGAIN && !pause()) return;
      continue;
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
      base::logLine("browser bridge refused a connection from user " + std::to_string(peer.uid));
      ::close(fd);
      continue;
    }
    timeval timeout{0, sendTimeoutMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

    reapFinishedReaders();
    auto connection = std::make_shared<Connection>(fd);
    bool full = false;
    {
      std::lock_guard guard(lock_);
      full = clients_.size() >= maxConnections;
      if (!full) clients_.push_back(connection);
    }
    if (full) {
      if (!refusingLogged_) {
        base::logLine("browser bridge refused a connection: " + std::to_string(maxConnections) +
                      " browser hosts are connected already");
      }
      refusingLogged_ = true;
      ::close(fd);
      continue;
    }
    refusingLogged_ = false;
    connection->reader = std::thread([this, connection] { readLoop(connection); });
    readers_.push_back(std::move(connection));
  }
}

bool BridgeServer::pause() {
  pollfd entry{wake_, POLLIN, 0};
  return ::poll(&entry, 1, acceptRetryMs) == 0;
}

void BridgeServer::reapFinishedReaders() {
  std::erase_if(readers_, [](const std::shared_ptr<Connection>& connection) {
    if (!connection->finished.load()) return false;
    connection->reader.join();
    return true;
  });
}

namespace {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// Waits until `fd` has bytes (or is shut down); with a deadline, false when
// it passes first, also when the bytes come only once it has passed.
bool readable(int fd, std::optional<std::chrono::steady_clock::time_point> deadline, const Clock& now) {
  while (true) {
    int wait = -1;
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(std::min<std::int64_t>(left.count() + 1, 60'000));
    }
    pollfd entry{fd, POLLIN, 0};
    int ready = ::poll(&entry, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;  // the deadline is looked at again
    // A failed poll is answered by the read, which says what went wrong.
    return !deadline || now() < *deadline;
  }
}

}  // namespace

void BridgeServer::readLoop(const std::shared_ptr<Connection>& connection) {
  FrameReader frames;
  bool open = true;
  // When the first byte of the frame held in part came: the frame must be
  // whole within partFrameTimeout of it, however it trickles in. Bytes that
  // came while the reader was handing earlier frames on (held back while
  // the loop is behind) count from when it came back: that wait is the
  // server's, not the peer's.
  std::chrono::steady_clock::time_point partSince{};
  while (open) {
    const bool part = frames.holdsPartFrame();
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (part) deadline = partSince + std::chrono::milliseconds(partFrameTimeout);
    if (!readable(connection->fd, deadline, now)) {
      if (!stalledLogged_.exchange(true)) {
        base::logLine("browser bridge closed a connection whose frame did not arrive whole within " +
                      std::to_string(partFrameTimeout) + " ms of its first byte (later ones are not logged)");
      }
      break;
    }
    // Taken before the read, so the bytes it returns came no later.
    const auto readAt = now();
    auto room = frames.space();
    ssize_t n = ::recv(connection->fd, room.data(), room.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    frames.commit(static_cast<std::size_t>(n));
    std::string_view body;
    FrameReader::Next next;
    bool completed = false;
    while (open && (next = frames.next(body)) == FrameReader::Next::frame) {
      completed = true;
      open = handleFrame(connection, body);
    }
    if (next == FrameReader::Next::oversize) open = false;
    if (frames.holdsPartFrame() && (!part || completed)) partSince = completed ? now() : readAt;
  }
  dropByReader(connection);
  ::close(connection->fd);
  connection->finished.store(true);
}

bool BridgeServer::handleFrame(const std::shared_ptr<Connection>& connection,
                               std::string_view body) {
  BridgeWire::Incoming incoming = BridgeWire::decode(body);
  if (incoming.refused) refusedLog_.refused(*incoming.refused);
  if (!incoming.event) return true;
  std::optional<ProfileIdentity> profile;
  {
    std::lock_guard guard(lock_);
    if (incoming.helloProfile) connection->profile = std::move(incoming.helloProfile);
    profile = connection->profile;
  }
  return deliver(connection, std::move(*incoming.event), std::move(profile), body.size());
}

namespace {

// The latest report of a page wins; what the newer one leaves out (an address,
// a title) the older one still says, as the state would keep it.
void fold(BridgeEvent::Updated& waiting, BridgeEvent::Updated newer) {
  if (newer.url) waiting.url = std::move(newer.url);
  if (newer.title && !newer.title->empty()) waiting.title = std::move(newer.title);
  waiting.loading = newer.loading;
}

// The pages an event concerns, for the waiting updates it must not be
// overtaken by; none means every page (a hello, the browser in front, a blur).
std::optional<std::vector<std::string>> pagesOf(const BridgeEvent& event) {
  return std::visit(
      [](const auto& each) -> std::optional<std::vector<std::string>> {
        using T = std::decay_t<decltype(each)>;
        if constexpr (std::is_same_v<T, BridgeEvent::Adopted>) {
          std::vector<std::string> pages{each.key.text()};
          if (each.openerKey) pages.push_back(each.openerKey->text());
          return pages;
        } else if constexpr (std::is_same_v<T, BridgeEvent::Minimized>) {
          std::vector<std::string> pages;
          for (const PageKey& key : each.keys) pages.push_back(key.text());
          return pages;
        } else if constexpr (std::is_same_v<T, BridgeEvent::Error>) {
          if (!each.key) return std::nullopt;
          return std::vector<std::string>{each.key->text()};
        } else if constexpr (requires { each.key.text(); }) {
          return std::vector<std::string>{each.key.text()};
        } else {
          return std::nullopt;
        }
      },
      event.event);
}

}  // namespace

bool BridgeServer::deliver(const std::shared_ptr<Connection>& connection, Event event,
                           std::optional<ProfileIdentity> profile, std::size_t bytes) {
  auto* update = std::get_if<BridgeEvent::Updated>(&event.event);
  {
    // An update of a page whose last update still waits unhandled (with
    // nothing of that page after it) is folded into it: a page retitled a
    // hundred times while the loop is busy costs one change. Nothing else
    // is merged or moved, so events of one page keep their order.
    std::lock_guard guard(connection->flow);
    if (connection->closing) return false;
    if (update) {
      auto waiting = connection->waitingUpdates.find(update->key.text());
      if (waiting != connection->waitingUpdates.end()) {
        fold(std::get<BridgeEvent::Updated>(waiting->second->event), std::move(*update));
        return true;
      }
    } else if (std::optional<std::vector<std::string>> pages = pagesOf(event)) {
      for (const std::string& page : *pages) connection->waitingUpdates.erase(page);
    } else {
      connection->waitingUpdates.clear();
    }
  }
  // Room in the budget of all connections first, then in the connection's
  // own: the shared wait never holds the connection's lock.
  if (!budget_->take(bytes, connection->closingNow)) return false;
  std::unique_lock guard(connection->flow);
  connection->readerWaiting = true;
  connection->room.wait(guard, [&] { return connection->closing || connection->hasRoomFor(bytes); });
  connection->readerWaiting = false;
  if (connection->closing) {
    guard.unlock();
    budget_->give(bytes);
    return false;
  }
  ++connection->unhandled;
  connection->unhandledBytes += bytes;
  // The event itself is shared with the table of waiting updates, where a
  // newer update of its page may still change it until the loop takes it.
  auto shared = std::make_shared<Event>(std::move(event));
  if (std::holds_alternative<BridgeEvent::Updated>(shared->event)) {
    connection->waitingUpdates[std::get<BridgeEvent::Updated>(shared->event).key.text()] = shared;
  }
  // Posted under the connection's lock: a drop, posted under it too once the
  // connection is closing, can never overtake the connection's last event.
  loop_.post([this, alive = std::weak_ptr<int>(alive_), budget = budget_, connection, bytes, shared,
              profile = std::move(profile)]() mutable {
    Event taken = connection->take(shared, bytes);
    budget->give(bytes);
    if (alive.expired() || !onEvent_) return;
    onEvent_(std::move(taken), std::move(profile));
  });
  return true;
}

void BridgeServer::dropByReader(const std::shared_ptr<Connection>& connection) {
  bool found = false;
  std::optional<std::string> profile;
  {
    std::lock_guard guard(lock_);
    auto at = std::find(clients_.begin(), clients_.end(), connection);
    if (at != clients_.end()) {
      found = true;
      profile = textOf(connection->profile);
      clients_.erase(at);
    }
  }
  if (found) postDrop(*connection, std::move(profile));
}

void BridgeServer::postDrop(Connection& connection, std::optional<std::string> profile) {
  std::lock_guard guard(connection.flow);
  connection.closing = true;
  connection.closingNow.store(true);
  connection.room.notify_one();
  budget_->wakeAll();
  loop_.post([this, alive = std::weak_ptr<int>(alive_), profile = std::move(profile)]() mutable {
    if (alive.expired() || !onDrop) return;
    onDrop(std::move(profile));
  });
}

bool BridgeServer::sendText(std::string_view json, const std::optional<std::string>& profile) {
  Connections targets;
  {
    std::lock_guard guard(lock_);
    Connections unidentified;
    for (const auto& client : clients_) {
      if (!client->profile) unidentified.push_back(client);
      else if (profile && client->profile->text() == *profile) targets.push_back(client);
    }
    if (targets.empty()) targets = unidentified;
    if (targets.empty() && !profile) targets = clients_;
  }
  return write(targets, BridgeWire::frame(json));
}

bool BridgeServer::send(const BridgeCommand& command, const std::optional<std::string>& profile) {
  base::Result<std::string> json = command.text();
  return json.ok() && sendText(json.value(), profile);
}

bool BridgeServer::broadcast(const BridgeCommand& command) {
  base::Result<std::string> json = command.text();
  return json.ok() && broadcastText(json.value());
}

bool BridgeServer::broadcastText(std::string_view json) {
  Connections targets;
  {
    std::lock_guard guard(lock_);
    targets = clients_;
  }
  return write(targets, BridgeWire::frame(json));
}

bool BridgeServer::write(const Connections& targets, std::string_view frame) {
  bool delivered = false;
  for (const auto& target : targets) {
    // Our own descriptor for the write: the reading thread may close its own
    // at any moment once the peer hangs up.
    int copy = -1;
    int copyError = 0;
    {
      std::lock_guard guard(lock_);
      if (std::find(clients_.begin(), clients_.end(), target) == clients_.end()) continue;
      copy = ::fcntl(target->fd, F_DUPFD_CLOEXEC, 0);
      copyError = copy < 0 ? errno : 0;
    }
    if (copy < 0) {
      // Out of descriptors (or memory) is our trouble, not the host's: it
      // stays connected, and this write is simply not delivered.
      if (!descriptorsShortLogged_.exchange(true)) {
        base::logLine("couldn't write to a browser host: " + base::errnoText(copyError));
      }
      continue;
    }
    if (sendWhole(copy, frame)) {
      descriptorsShortLogged_.store(false);
      delivered = true;
      ::close(copy);
      continue;
    }
    bool found = false;
    std::optional<std::string> profile;
    {
      std::lock_guard guard(lock_);
      auto at = std::find(clients_.begin(), clients_.end(), target);
      if (at != clients_.end()) {
        found = true;
        profile = textOf(target->profile);
        clients_.erase(at);
        // Wakes the reader, which closes the descriptor and ends.
        ::shutdown(target->fd, SHUT_RDWR);
      }
    }
    if (copy >= 0) ::close(copy);
    if (found) postDrop(*target, std::move(profile));
  }
  return delivered;
}

void BridgeServer::stop() {
  if (!started_ || stopped_) return;
  stopped_ = true;
  if (acceptor_.joinable()) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof one);
    acceptor_.join();
  }
  // The listener goes before any connection: a host whose connection ends
  // reconnects at once, and must be refused rather than queued on a
  // listener that nobody accepts from any more (its hello would be lost).
  ::unlink(path_.c_str());
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
  {
    std::lock_guard guard(lock_);
    // Under the lock: a reader closes its descriptor only after it has
    // looked for itself here, so none of these can have been closed yet.
    for (const auto& client : clients_) ::shutdown(client->fd, SHUT_RDWR);
    clients_.clear();
  }
  // Ends the wait of readers held back by a loop that will not catch up now.
  for (const auto& reader : readers_) reader->markClosing();
  budget_->wakeAll();
  for (const auto& reader : readers_) reader->reader.join();
  readers_.clear();
  if (wake_ >= 0) ::close(wake_);
  wake_ = -1;
}

std::set<std::string> BridgeServer::connectedProfiles() const {
  std::lock_guard guard(lock_);
  std::set<std::string> profiles;
  for (const auto& client : clients_)
    if (client->profile) profiles.insert(client->profile->text());
  return profiles;
}

}  // namespace sidebar
