/*
 * Reads the key from its file, or makes one and writes it there. key() tells three outcomes of the
 * read apart: a failure is returned, an absent file leads to makeKey(), and contents that form no
 * key go through setAside() before makeKey(). Nothing is cached, so each call to key() reads the
 * file again.
 */
#include "SidebarCore/FileKeys.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <utility>

#include "Base/Errno.hpp"
#include "Base/Files.hpp"
#include "Base/Log.hpp"

namespace sidebar {

namespace {

// A key file is 32 bytes; anything much larger is not one and is not read.
constexpr std::size_t maxKeyFileBytes = 64 * 1024;

// Uses lstat, so a dangling symbolic link also counts as taken.
bool pathTaken(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

FileKeys::FileKeys(std::filesystem::path url, std::shared_ptr<const base::Clock> clock)
    : url(std::move(url)),
      clock_(clock ? std::move(clock) : std::make_shared<base::SystemClock>()) {}

base::Result<SymmetricKey> FileKeys::key() {
  using R = base::Result<SymmetricKey>;
  auto read = base::readFileIfPresent(url, maxKeyFileBytes);
  if (!read) return R::failure("cannot read the key file: " + read.message());
  if (!read->has_value()) return makeKey();
  if (auto key = SymmetricKey::fromBytes(**read)) return *key;

  // Comes before makeKey(), which writes to the same path. If the rename fails, no new key is made
  // and the old bytes stay where they are.
  if (auto aside = setAside(); !aside) return aside.error();
  return makeKey();
}

base::Result<SymmetricKey> FileKeys::makeKey() {
  using R = base::Result<SymmetricKey>;
  auto key = SymmetricKey::random();
  if (!key) return key;
  // A bare file name has an empty parent path, which stands for the current folder.
  if (auto made = base::makeOwnerFolder(url.parent_path().empty() ? "." : url.parent_path()); !made) {
    return made.error();
  }
  if (auto written = base::atomicWrite(url, key->view(), 0600); !written) return written.error();
  // The file is already in place here: a failure is reported, but the next key() finds the key
  // just written.
  if (::chmod(url.c_str(), 0600) != 0) {
    return R::failure("cannot set mode 0600 on " + url.string() + ": " + base::errnoText(errno));
  }
  return key;
}

// Renames the key file to "<name>.bad-<seconds>", with "-2", "-3", ... added
// when that name is taken, so no earlier key is ever overwritten.
base::Status FileKeys::setAside() {
  const auto seconds = static_cast<long long>(std::floor(clock_->now().unix()));
  const std::string stem = url.filename().string() + ".bad-" + std::to_string(seconds);
  for (int attempt = 1; attempt <= 100; ++attempt) {
    auto aside = url.parent_path() / (attempt == 1 ? stem : stem + "-" + std::to_string(attempt));
    if (pathTaken(aside)) continue;
    // The kernel itself refuses an existing target, which covers a file created since pathTaken()
    // looked.
    int renamed = ::renameat2(AT_FDCWD, url.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    // A file system without RENAME_NOREPLACE: the name was free a moment ago.
    if (renamed != 0 && errno == EINVAL) renamed = ::rename(url.c_str(), aside.c_str());
    if (renamed == 0) {
      base::logLine("the key file " + url.string() + " does not hold a key; set aside as " +
                    aside.string() + ", and a new key made");
      return base::success();
    }
    // EEXIST means the name was taken in between, so the next number is tried; any other error
    // ends the search.
    if (errno != EEXIST) {
      return base::Status::failure("cannot set aside the key file " + url.string() + ": " +
                                   base::errnoText(errno));
    }
  }
  return base::Status::failure("cannot set aside the key file " + url.string() +
                               ": every name is taken");
}

}  // namespace sidebar
