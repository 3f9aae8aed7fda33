#include "Base/Files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Base/Errno.hpp"

namespace base {

namespace {

// Closes a descriptor when it goes out of scope unless released.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports the error of close() (0 when it succeeded).
  int close() {
    int fd = std::exchange(fd_, -1);
    return (fd >= 0 && ::close(fd) != 0) ? errno : 0;
  }

 private:
  int fd_;
};

// Writes all of `bytes`; returns 0 or the errno of the failing write.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::string failure(std::string_view action, const std::filesystem::path& path,
                    std::string_view step, int error) {
  std::string text(action);
  text += " ";
  text += path.string();
  text += ": ";
  if (!step.empty()) {
    text += step;
    text += ": ";
  }
  text += errnoText(error);
  return text;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  auto folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Makes the rename durable. A file system that cannot sync folders (EINVAL)
// has nothing more to do.
int syncFolder(const std::filesystem::path& folder) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return errno;
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return errno;
  return 0;
}

struct ReadOutcome {
  int error = 0;  // errno of the failing step, or 0
  std::string step;
  std::string bytes;
};

ReadOutcome readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, Links links,
                            std::size_t spareCapacity = 0) {
  ReadOutcome out;
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int noFollow = links == Links::refuse ? O_NOFOLLOW : 0;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | noFollow));
  if (!fd.valid()) {
    out.error = errno;
    if (out.error == ELOOP && noFollow) out.step = "a symbolic link is not followed";
    return out;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    out.error = errno;
    out.step = "stat failed";
    return out;
  }
  if (S_ISDIR(info.st_mode)) {
    out.error = EISDIR;
    return out;
  }
  if (!S_ISREG(info.st_mode)) {
    out.error = EINVAL;
    out.step = "not a regular file";
    return out;
  }
  if (static_cast<std::size_t>(info.st_size) > maxBytes) {
    out.error = EFBIG;
    out.step = "larger than " + std::to_string(maxBytes) + " bytes";
    return out;
  }
  out.bytes.reserve(static_cast<std::size_t>(info.st_size) + spareCapacity);
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.error = errno;
      out.step = "read failed";
      out.bytes.clear();
      return out;
    }
    if (n == 0) break;
    // The size can grow while we read (or was reported as 0, as for /proc).
    if (out.bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      out.error = EFBIG;
      out.step = "larger than " + std::to_string(maxBytes) + " bytes";
      out.bytes.clear();
      return out;
    }
    out.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace

Status atomicWrite(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
  auto fail = [&](std::string_view step, int error) {
    return Status::failure(failure("cannot write", path, step, error));
  };
  if (!path.has_filename()) return fail("not a file name", EISDIR);

  const auto folder = folderOf(path);
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkostemp creates the file with mode 0600 (or narrower under the umask),
  // so the content is never readable by others, not even for a moment.
  Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.valid()) return fail("cannot create a temporary file", errno);

  auto abandon = [&](std::string_view step, int error) {
    fd.close();
    ::unlink(temporary.c_str());
    return fail(step, error);
  };
  if (int error = writeAll(fd.get(), bytes)) return abandon("write failed", error);
  // The exact mode, whatever the umask took away.
  if (::fchmod(fd.get(), mode) != 0) return abandon("cannot set the mode", errno);
  if (::fsync(fd.get()) != 0) return abandon("fsync failed", errno);
  if (int error = fd.close()) return abandon("close failed", error);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return fail("rename failed", error);
  }
  if (int error = syncFolder(folder)) return fail("written, but syncing its folder failed", error);
  return success();
}

Result<std::string> readFile(const std::filesystem::path& path, std::size_t maxBytes, Links links) {
  auto out = readRegularFile(path, maxBytes, links);
  if (out.error) return Result<std::string>::failure(failure("cannot read", path, out.step, out.error));
  return std::move(out.bytes);
}

Result<std::optional<std::string>> readFileIfPresent(const std::filesystem::path& path,
                                                     std::size_t maxBytes, Links links,
                                                     std::size_t spareCapacity) {
  using R = Result<std::optional<std::string>>;
  auto out = readRegularFile(path, maxBytes, links, spareCapacity);
  if (out.error == ENOENT && out.step.empty()) return R(std::optional<std::string>());
  if (out.error) return R::failure(failure("cannot read", path, out.step, out.error));
  return R(std::optional<std::string>(std::move(out.bytes)));
}

Status makeOwnerFolder(const std::filesystem::path& path, ExistingFolder existing) {
  auto fail = [&](const std::filesystem::path& at, std::string_view step, int error) {
    std::string text = failure("cannot create the folder", path, step, error);
    if (at != path) text += " (at " + at.string() + ")";
    return Status::failure(std::move(text));
  };
  auto target = path.lexically_normal();
  if (!target.has_filename() && target.has_parent_path() && target != target.root_path()) {
    target = target.parent_path();  // "a/b/" names the folder "a/b"
  }
  if (target.empty()) return fail(path, "empty path", ENOENT);

  std::filesystem::path prefix;
  for (const auto& part : target) {
    prefix /= part;
    const bool last = (prefix == target);
    struct stat info {};
    if (::stat(prefix.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return fail(prefix, "", ENOTDIR);
      if (last && existing == ExistingFolder::resetMode && ::chmod(prefix.c_str(), 0700) != 0) {
        return fail(prefix, "cannot set mode 0700", errno);
      }
      continue;
    }
    if (errno != ENOENT) return fail(prefix, "", errno);
    // Created 0700 at most (the umask can only narrow it), then set to exactly
    // 0700 so a narrow umask cannot leave us a folder we cannot use.
    if (::mkdir(prefix.c_str(), 0700) != 0) {
      int error = errno;
      // Someone else made it in the meantime: fine if it is a folder.
      if (error == EEXIST && ::stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
      return fail(prefix, "", error);
    }
    if (::chmod(prefix.c_str(), 0700) != 0) return fail(prefix, "cannot set mode 0700", errno);
  }
  return success();
}

Status appendLine(const std::filesystem::path& path, std::string_view line) {
  // O_NOFOLLOW: a link planted in our folder must not make us append to the
  // file it points at. O_NONBLOCK: a FIFO there must not hold us up.
  Descriptor fd(::open(path.c_str(),
                       O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600));
  if (!fd.valid()) {
    int error = errno;
    return Status::failure(failure("cannot append to", path, error == ELOOP ? "a symbolic link is not followed" : "", error));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return Status::failure(failure("cannot append to", path, "not a regular file", EINVAL));
  }
  std::string text(line);
  text += '\n';
  if (int error = writeAll(fd.get(), text)) {
    return Status::failure(failure("cannot append to", path, "write failed", error));
  }
  if (int error = fd.close()) {
    return Status::failure(failure("cannot append to", path, "close failed", error));
  }
  return success();
}

Status makeOwnerFolderNoFollow(const std::filesystem::path& path) {
  auto fail = [&](std::string_view step, int error) {
    return Status::failure(failure("cannot use the folder", path, step, error));
  };
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail("", errno);
  // Whatever stands there now, opened only if it is a folder and not a link.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    int error = errno;
    // With O_DIRECTORY a link fails as ENOTDIR; it is told apart here.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      return fail("a symbolic link is not followed", ELOOP);
    }
    return fail("", error);
  }
  if (::fchmod(fd.get(), 0700) != 0) return fail("cannot set mode 0700", errno);
  return success();
}

Status setModeNoFollow(const std::filesystem::path& path, mode_t mode) {
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
  auto fail = [&](std::string_view step, int error) {
    return Status::failure(failure(std::string("cannot set mode ") + octal + " on", path, step, error));
  };
  // O_PATH opens no content, so a FIFO or device cannot block us; fchmod()
  // on such a descriptor is not allowed, so the mode goes through /proc.
  Descriptor fd(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return fail("", errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail("stat failed", errno);
  if (S_ISLNK(info.st_mode)) return fail("a symbolic link is not followed", ELOOP);
  const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  if (::chmod(self.c_str(), mode) != 0) return fail("", errno);
  return success();
}

Status checkSocketPath(std::string_view path) {
  if (path.size() <= maxSocketPathBytes) return success();
  return Status::failure("socket path is " + std::to_string(path.size()) + " bytes, longer than " +
                         std::to_string(maxSocketPathBytes) + ": " + std::string(path) + ": " +
                         errnoText(ENAMETOOLONG));
}

}  // namespace base
