#pragma once

// One running application per data folder. The lock is an exclusive flock on
// "instance.lock" in the data folder, held by an open descriptor for the life
// of the process: the kernel lets go of it when the process ends however it
// ends, so a start after a crash finds it free and proceeds, and no stale pid
// file ever has to be judged.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Base/Result.hpp"
#include "Base/RunLoop.hpp"

namespace app {

class InstanceLock {
 public:
  // The lock file's name inside the data folder.
  static constexpr const char* fileName = "instance.lock";

  // What acquire() found.
  enum class Outcome { acquired, heldElsewhere, failed };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Makes the data folder (owner-only) when missing and takes the lock
  // without waiting. `heldElsewhere` when another process (or another
  // descriptor of this one) holds it; `failed`, with `error()`, when the
  // folder or the file cannot be made or opened (the file is never reached
  // through a symbolic link).
  Outcome acquire(const std::filesystem::path& folder);

  bool held() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  void release();

  int fd_ = -1;
  std::string error_;
};

// How a second start reaches the one that holds the lock: the running
// application listens on "instance.sock" in the data folder (owner-only, like
// the folder), and a second start asks it to reopen, as a user expects when
// starting the application again from the desktop's menu, then ends.
//
// The request is one line, "reopen"; the answer, once the running
// application has carried it out, "ok". Peers running as another user are
// refused. Main thread only.
class InstanceChannel {
 public:
  static constexpr const char* fileName = "instance.sock";
  // Longest socket path, in bytes (sun_path less its terminating zero).
  static constexpr std::size_t maxPathBytes = 107;
  // How long a second start waits for the answer, milliseconds.
  static constexpr int answerTimeout = 5000;

  // Listens on the folder's socket, replacing a file left there (only the
  // holder of the lock calls this, so no other instance listens on it).
  // `reopen` runs on the loop for each request.
  static base::Result<std::unique_ptr<InstanceChannel>> listen(base::RunLoop& loop,
                                                               const std::filesystem::path& folder,
                                                               std::function<void()> reopen);
  // Asks the application running on the folder to reopen, and waits up to
  // `timeout` milliseconds for it to say it did.
  static base::Status askToReopen(const std::filesystem::path& folder, int timeout = answerTimeout);

  // What one request to the folder's channel came to.
  struct Asked {
    enum class Outcome {
      // The running application did what was asked.
      done,
      // Nothing listens on the socket (no file, or no listener behind it),
      // or the listener closed the connection without answering (before the
      // request was written, or after): an application that is starting or
      // quitting holds the lock without answering on it.
      notListening,
      // Something listens but gave no answer of ours, or the request failed.
      failed,
    };
    Outcome outcome = Outcome::failed;
    std::string why;
  };
  static Asked ask(const std::filesystem::path& folder, int timeout = answerTimeout);

  ~InstanceChannel();
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

 private:
  InstanceChannel(base::RunLoop& loop, std::filesystem::path path, int listener, std::function<void()> reopen);
  void accept();
  void read(int fd);
  void drop(int fd);

  // A request being read: what came so far, and its watch.
  struct Peer {
    std::string received;
    base::Watch watch;
  };

  base::RunLoop& loop_;
  std::filesystem::path path_;
  int listener_;
  std::function<void()> reopen_;
  base::Watch watch_;
  std::map<int, Peer> peers_;
};

// How a start on a data folder goes on: with the lock (or without one that
// could not be had), or by handing over to the application that holds it.
//
// The holder listens from the moment it holds the lock, but a little happens
// between the two, and a holder that is quitting closes its channel before
// the kernel lets go of its lock. So while the lock is held and nothing
// listens, both are tried again every `retryInterval` milliseconds for up to
// `patience` milliseconds; a lock let go of meanwhile is taken. Blocks the
// calling thread (it runs before there is a loop).
struct InstanceStart {
  enum class Outcome {
    // The lock is `lock`'s: launch.
    first,
    // The lock could not be taken nor found held (`why`): launch without it.
    unlocked,
    // The running application was asked to reopen and did: end with 0.
    handedOver,
    // It holds the lock but never answered (`why`): end with a failure.
    unreachable,
  };

  static constexpr int retryInterval = 20;
  static constexpr int patience = 5000;

  Outcome outcome = Outcome::first;
  std::string why;

  // `pause` runs between tries; by default it sleeps `retryInterval`.
  static InstanceStart claim(InstanceLock& lock, const std::filesystem::path& folder, int waitFor = patience,
                             int answerWait = InstanceChannel::answerTimeout,
                             const std::function<void()>& pause = {});
};

}  // namespace app
