#pragma once

// One running application per data folder. The lock is an exclusive flock on
// "instance.lock" in the data folder, held by an open descriptor for the life
// of the process: the kernel lets go of it when the process ends however it
// ends, so a start after a crash finds it free and proceeds, and no stale pid
// file ever has to be judged.

#include <filesystem>
#include <string>

#include "Base/Result.hpp"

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

}  // namespace app
