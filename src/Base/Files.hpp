#pragma once

// Files written so that nothing is lost or exposed: atomic replacement,
// owner-only folders and files from the moment they exist, append-only logs.
// Every failure comes back as a Status or Result whose message names the path
// and the system error, e.g.
//   "cannot write /d/state.bin: write failed: EFBIG (27): File too large".

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Base/Result.hpp"

namespace base {

// Replaces `path` with `bytes` so that a reader (or a crash) sees either the
// old file or the whole new one: a temporary file made in the same folder with
// mode 0600, written in full, fsynced, given `mode`, renamed over `path`, and
// then the folder is fsynced. When a step before the rename fails, the old
// file is untouched and the temporary is removed. A failure to sync the folder
// after the rename is reported too (the new file is in place, but may not yet
// be durable).
Status atomicWrite(const std::filesystem::path& path, std::string_view bytes,
                   mode_t mode = 0600);

// Whether the last part of a path may be a symbolic link. Files in the data
// folder are never reached through one: a link planted there would make us
// read, write or change the mode of whatever it points at.
enum class Links { follow, refuse };

// The whole content of the regular file `path`; fails when it is missing,
// unreadable, not a regular file (a FIFO or device never blocks the caller) or
// larger than `maxBytes`. With Links::refuse a symbolic link fails (ELOOP).
Result<std::string> readFile(const std::filesystem::path& path, std::size_t maxBytes,
                             Links links = Links::follow);

// As readFile, but a file that does not exist is no error: it reads as absent.
// Any other failure (permissions, a folder in the way, too large, a refused
// link) still fails. The string has room for `spareCapacity` more bytes
// without growing (for a reader that needs room past the end, or appends).
Result<std::optional<std::string>> readFileIfPresent(const std::filesystem::path& path,
                                                     std::size_t maxBytes,
                                                     Links links = Links::follow,
                                                     std::size_t spareCapacity = 0);

// What makeOwnerFolder does with a folder that already exists.
enum class ExistingFolder { keep, resetMode };

// Creates `path` and any missing folders above it with mode 0700 (exactly,
// whatever the umask), so no folder we create is ever wider than owner-only.
// Existing folders above `path` are left alone; `path` itself, when it exists,
// is set to 0700 only with ExistingFolder::resetMode.
Status makeOwnerFolder(const std::filesystem::path& path,
                       ExistingFolder existing = ExistingFolder::keep);

// Appends `line` and a newline to `path` in one write (O_APPEND), creating the
// file with mode 0600 when it does not exist. A symbolic link at `path` is
// never followed: the append fails (ELOOP).
Status appendLine(const std::filesystem::path& path, std::string_view line);

// Makes `path` an owner-only (0700) folder without following a symbolic link
// at `path` itself: created when missing (the folder above must exist); an
// existing folder has its mode reset; a link or any other kind of file there
// fails (ELOOP or ENOTDIR) and is left as it is.
Status makeOwnerFolderNoFollow(const std::filesystem::path& path);

// Sets `mode` on the file or folder `path` itself; a symbolic link there fails
// (ELOOP) and its target is never changed.
Status setModeNoFollow(const std::filesystem::path& path, mode_t mode);

// The longest Unix socket path the bridge and the host accept, in bytes. Both
// sides check it, so they always agree on whether a path can be used.
inline constexpr std::size_t maxSocketPathBytes = 103;

// Fails with ENAMETOOLONG wording when `path` is longer than
// maxSocketPathBytes.
Status checkSocketPath(std::string_view path);

}  // namespace base
