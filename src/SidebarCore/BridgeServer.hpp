#pragma once

// The application's end of the link to Chrome: a Unix-domain stream socket
// (`bridge.sock` in the data folder) to which each Chrome profile's
// native-messaging host connects. Frames are a 32-bit native-order length and
// one JSON object. Every event read from a host is handed to the main run
// loop with the profile identity its connection announced in "hello";
// commands go to the connections of one profile, or to all. An event naming
// an unusable page key is ignored, and a hello's unusable identity binds
// nothing (the hello itself is delivered); the first of each kind is logged.
//
// Threads: one accepting thread, one reading thread per connection; the
// caller's thread (the main thread) sends and stops. `onEvent` and `onDrop`
// always run on the run loop's thread, in the order they happened per
// connection, and never after the server is gone.
//
// Every connection is its own object, so a descriptor number reused by the
// system never confuses two connections; only a connection's reading thread
// closes its descriptor, and writers and stop() wake it with shutdown().
// Peers running as another user are refused; the socket file is 0600.
// Writes never raise SIGPIPE and give up after 100 ms, so a host that stops
// reading is dropped instead of freezing the main thread.
//
// Reading is paced by the run loop: a connection whose events wait unhandled
// in the loop's queue up to a limit is not read until the loop has handled
// about half of them. Its socket then fills and the host blocks writing, so a
// flooding browser slows down instead of growing our memory; nothing is lost
// or reordered, and other connections go on being read. The bytes waiting in
// the loop's queue are also capped across all connections, and at most
// maxConnections hosts are connected at once: one more is refused (and
// logged), so no number of peers can make us start threads or hold memory
// without bound.
//
// A page's update ("updated": its title, address, loading) that comes while
// the page's last update still waits in the loop's queue, with no other event
// of that page after it, is folded into the waiting one: the latest title,
// address and loading state win. A page retitled many times while the loop
// is busy costs one change of the model; no event is moved past another of
// its page, and an event naming no page (a hello, a blur) ends every fold.
//
// A write that cannot even start because we are out of descriptors is our
// own trouble, not the host's: the host stays connected and the write counts
// as not delivered.
//
// A frame must arrive whole within partFrameTimeout of its first byte, however
// it trickles in (a host writes a frame in one go); a connection whose frame
// does not is closed, so peers that stall or dribble mid-frame cannot hold
// the connection slots for ever. A connection idle between frames is kept
// however long it stays quiet.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Base/Result.hpp"
#include "Base/RunLoop.hpp"
#include "SidebarCore/BridgeCommand.hpp"
#include "SidebarCore/BridgeWire.hpp"
#include "SidebarCore/ProfileIdentity.hpp"
#include "SidebarCore/RefusedInput.hpp"

namespace sidebar {

class BridgeServer {
 public:
  using Event = BridgeWire::Event;
  using EventHandler = std::function<void(Event event, std::optional<ProfileIdentity> profile)>;
  using DropHandler = std::function<void(std::optional<std::string> profile)>;

  // Longest socket path, in bytes; the host uses the same limit.
  static constexpr std::size_t maxPathBytes = 103;
  // A write that a host does not take within this time drops the host.
  static constexpr int sendTimeoutMs = 100;
  // Events of one connection handed to the run loop and not yet handled, at
  // most. A host that sends more in one go (a session of hundreds of tabs
  // restored) is held back only while the loop catches up, never dropped. Few
  // enough that the loop's queue stays small and that, with several hosts
  // flooding at once, each one's events reach the loop in small blocks turn
  // about: with blocks of a thousand, a window's rows changed only once per
  // round of eight such blocks, 25-30 ms apart under a full-speed flood.
  static constexpr std::size_t maxUnhandledEvents = 256;
  // The same for the bytes of their frames: a frame may hold up to 1 MiB, and
  // 1,024 of those would be a gigabyte.
  static constexpr std::size_t maxUnhandledBytes = 16u << 20;
  // Connections open at once, at most; Chrome runs one host per profile.
  static constexpr std::size_t maxConnections = 64;
  // The bytes of all connections' events waiting in the loop's queue, at
  // most (a single frame is let through whenever nothing else waits).
  static constexpr std::size_t maxBufferedBytes = 64u << 20;
  // How long a frame may take to arrive whole, from its first byte.
  static constexpr int partFrameTimeoutMs = 10'000;

  BridgeServer(base::RunLoop& loop, std::string path, EventHandler onEvent);
  ~BridgeServer();
  BridgeServer(const BridgeServer&) = delete;
  BridgeServer& operator=(const BridgeServer&) = delete;

  // Told the profile identity (or none) of each connection after it has been
  // removed because it ended, failed or sent a frame that was too long. Read
  // on the run loop's thread only, so it may be set at any time there.
  DropHandler onDrop;

  // partFrameTimeoutMs, unless a test wants a shorter wait; set before start().
  int partFrameTimeout = partFrameTimeoutMs;
  // The reading threads' clock; tests move it on. Set before start().
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };

  const std::string& path() const { return path_; }

  // Removes a stale socket file, then binds, listens and starts accepting.
  // Fails with ENAMETOOLONG when the path is longer than maxPathBytes or no
  // socket can be made, and EADDRINUSE when binding, setting the mode or
  // listening fails. Called once.
  base::Status start();

  // Encodes `command` once and writes the frame to the connections of
  // `profile`, else to the unidentified ones; without a profile to the
  // unidentified ones, else to all. True when at least one took the whole
  // frame; a connection whose write fails is dropped. False, writing
  // nothing, when the command cannot be encoded (a number that is not
  // finite) or there is no target.
  bool send(const BridgeCommand& command, const std::optional<std::string>& profile);
  // The same to every connection.
  bool broadcast(const BridgeCommand& command);

  // As send() and broadcast(), for a command already encoded as compact JSON.
  bool sendText(std::string_view json, const std::optional<std::string>& profile);
  bool broadcastText(std::string_view json);

  // Closes the socket and removes the socket file first, so a host that
  // reconnects as its connection closes finds no server (and retries later)
  // instead of a listener about to vanish; then closes every connection and
  // joins every thread. onDrop is not called for the connections closed
  // here. Safe to call more than once.
  void stop();

  // The profile identities of the connections open now.
  std::set<std::string> connectedProfiles() const;

 private:
  struct Connection;
  struct Budget;
  using Connections = std::vector<std::shared_ptr<Connection>>;

  void acceptLoop();
  bool pause();  // false when woken to stop
  void readLoop(const std::shared_ptr<Connection>& connection);
  // False when the connection is closing: its reader reads no more.
  bool handleFrame(const std::shared_ptr<Connection>& connection, std::string_view body);
  // Waits until the connection may hand the loop one more event of `bytes`,
  // then posts it; false, posting nothing, once the connection is closing.
  bool deliver(const std::shared_ptr<Connection>& connection, Event event,
               std::optional<ProfileIdentity> profile, std::size_t bytes);
  bool write(const Connections& targets, std::string_view frame);
  void dropByReader(const std::shared_ptr<Connection>& connection);
  void reapFinishedReaders();
  // Marks the connection closing, ending its reader's wait, and posts its
  // drop; under the connection's own lock, so no event of it follows.
  void postDrop(Connection& connection, std::optional<std::string> profile);

  base::RunLoop& loop_;
  std::string path_;
  EventHandler onEvent_;
  // Tasks posted to the loop check this, so none runs after the server is
  // gone. A std::weak_ptr token rather than a base::WeakPtr because the
  // handles are made on the connections' reading threads (events, drops),
  // which base::WeakPtr does not allow.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  int listener_ = -1;
  int wake_ = -1;  // an eventfd that stop() signals to end the accepting thread
  std::thread acceptor_;
  bool started_ = false;
  bool stopped_ = false;
  // Every reading thread not yet joined; touched by the accepting thread, and
  // by stop() after that thread has ended.
  Connections readers_;

  mutable std::mutex lock_;  // guards clients_ and each connection's profile
  Connections clients_;      // in order of acceptance
  // Unusable keys and identities, told from any reading thread.
  RefusedInputLog refusedLog_;
  // The bytes waiting in the loop's queue across connections; shared with
  // the tasks posted, which may outlive the server.
  std::shared_ptr<Budget> budget_;
  // Each of these is logged once until things are well again.
  bool refusingLogged_ = false;  // the accepting thread's
  std::atomic<bool> descriptorsShortLogged_{false};
  std::atomic<bool> stalledLogged_{false};
};

}  // namespace sidebar
