#include "SidebarCore/Store.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

#include "Base/Check.hpp"
#include "Base/Errno.hpp"
#include "Base/Files.hpp"
#include "Base/Json.hpp"
#include "Base/JsonReader.hpp"
#include "Base/Log.hpp"
#include "SidebarCore/NodeTree.hpp"

namespace sidebar {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// EVP takes lengths as int; longer inputs go through in pieces.
constexpr std::size_t cipherChunk = std::size_t{1} << 30;

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytesOf(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// Runs EVP_EncryptUpdate or EVP_DecryptUpdate over `in` into `out` (GCM
// output is exactly as long as its input).
template <class Update>
bool cipherAll(EVP_CIPHER_CTX* context, Update update, std::string_view in, unsigned char* out) {
  while (!in.empty()) {
    auto piece = in.substr(0, cipherChunk);
    int written = 0;
    if (update(context, out, &written, bytesOf(piece), static_cast<int>(piece.size())) != 1 ||
        static_cast<std::size_t>(written) != piece.size()) {
      return false;
    }
    out += written;
    in.remove_prefix(piece.size());
  }
  return true;
}

std::string stepFailure(std::string_view action, const std::filesystem::path& path, int error) {
  return std::string(action) + " " + path.string() + ": " + base::errnoText(error);
}

// Sets `mode` on `path` exactly; the error names the path.
base::Status setMode(const std::filesystem::path& path, mode_t mode) {
  if (::chmod(path.c_str(), mode) == 0) return base::success();
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
  return base::Status::failure(stepFailure(std::string("cannot set mode ") + octal + " on", path, errno));
}

}  // namespace

Store::Store(std::filesystem::path folder, std::shared_ptr<KeyProvider> keys)
    : folder(std::move(folder)), keys(std::move(keys)), writer(&base::atomicWrite) {
  QV_CHECK(this->keys != nullptr);
}

std::filesystem::path Store::backupFile(base::Date now) const {
  return backupsFolder() / ("state-" + day(now) + ".bin");
}

namespace {

// The deepest JSON load() reads: the reader's own limit.
constexpr std::size_t readableDepth = base::JsonLimits{}.maxDepth;

// `state`'s JSON after the room for the nonce, and how deep it nests.
template <class State>
base::Status appendState(const State& state, std::string& box, std::size_t& deepest) {
  box.assign(Store::nonceBytes, '\0');
  if (auto encoded = base::appendJson(box, state, &deepest); !encoded) {
    box.clear();
    return base::Status::failure("cannot encode the state: " + encoded.message());
  }
  return base::success();
}

// The layout's folders and splits kept within the model's nesting limit; how
// many tabs moved up.
std::size_t keepWithinNesting(ArcLayout& layout) {
  std::size_t moved = 0;
  for (auto& [profile, favorites] : layout.favoritesByProfile) moved += tree::keepWithinNesting(favorites);
  for (Space& space : layout.spaces) {
    moved += tree::keepWithinNesting(space.pinned);
    moved += tree::keepWithinNesting(space.today);
  }
  return moved;
}

// A file the next start would refuse to read is never written: the last
// good one stays, and the failing save is told.
base::Status readable(std::string& box, std::size_t deepest) {
  if (deepest > readableDepth) {
    box.clear();
    return base::Status::failure("the state is nested too deeply to be read back: " + std::to_string(deepest) +
                                 " levels, more than " + std::to_string(readableDepth));
  }
  if (box.size() + Store::tagBytes > Store::maxFileBytes) {
    const std::size_t bytes = box.size() + Store::tagBytes;
    box.clear();
    return base::Status::failure("the state is too large to be read back: " + std::to_string(bytes) +
                                 " bytes, more than " + std::to_string(Store::maxFileBytes));
  }
  return base::success();
}

}  // namespace

base::Status Store::encode(const SavedState& state, std::string& box, EncodeReport* report) {
  std::size_t deepest = 0;
  if (auto encoded = appendState(state, box, deepest); !encoded) return encoded;
  std::size_t moved = 0;
  if (deepest > readableDepth) {
    SavedState kept = state;
    moved = keepWithinNesting(kept.layout);
    if (auto encoded = appendState(kept, box, deepest); !encoded) return encoded;
  }
  if (auto checked = readable(box, deepest); !checked) return checked;
  if (report) report->movedUp = moved;
  return base::success();
}

namespace {

// The fields in SavedState's order and form (SavedState.cpp): "lastActive"
// is present, as in a snapshot of a live state.
template <class Writer>
void writeViewFields(Writer& writer, const Store::SavedStateView& state) {
  writer.write("version", 1)
      .write("layout", state.layout)
      .write("archive", state.archive)
      .write("spaceIndex", state.spaceIndex)
      .write("collapsed", state.collapsed)
      .write("selectedTab", state.selectedTab)
      .write("lastActive", state.lastActive);
}

}  // namespace

nlohmann::json writeJson(const Store::SavedStateView& state) {
  base::JsonFieldWriter writer;
  writeViewFields(writer, state);
  return std::move(writer).json();
}

void writeJson(base::JsonStream& out, const Store::SavedStateView& state) {
  base::JsonStreamFields writer(out);
  writeViewFields(writer, state);
  writer.end();
}

base::Status Store::encode(const SavedStateView& state, std::string& box, EncodeReport* report) {
  std::size_t deepest = 0;
  if (auto encoded = appendState(state, box, deepest); !encoded) return encoded;
  std::size_t moved = 0;
  if (deepest > readableDepth) {
    // Rare: only this save pays for the copy.
    ArcLayout layout = state.layout;
    moved = keepWithinNesting(layout);
    const SavedStateView kept{.layout = layout,
                              .archive = state.archive,
                              .spaceIndex = state.spaceIndex,
                              .collapsed = state.collapsed,
                              .selectedTab = state.selectedTab,
                              .lastActive = state.lastActive};
    if (auto encoded = appendState(kept, box, deepest); !encoded) return encoded;
  }
  if (auto checked = readable(box, deepest); !checked) return checked;
  if (report) report->movedUp = moved;
  return base::success();
}

base::Status Store::save(const SavedState& state, base::Date now, EncodeReport* report) const {
  // Encoded straight after the room for the nonce, in the memory of the last
  // save, and sealed there.
  if (auto encoded = encode(state, scratch_.box, report); !encoded) return encoded;
  return sealAndWrite(scratch_.box, now);
}

Store::Digest Store::digest(std::string_view json) {
  return {json.size(), std::hash<std::string_view>{}(json)};
}

base::Result<std::optional<SavedState>> Store::load(LoadReport* report) const {
  // Whatever the store wrote, it can read back: the text limit is the file
  // limit, not the JSON reader's default.
  base::JsonLimits limits;
  limits.maxBytes = maxFileBytes;
  std::optional<SavedState> decoded;
  auto found = loadBytes(
      [&](std::string& json) -> base::Status {
        const Digest read = digest(json);
        // The usual state is read straight into the model in one walk over
        // the text; any other text is read through a parsed document, which
        // also names what is wrong with it.
        if (std::optional<SavedState> scanned = scanSavedState(json, limits)) {
          std::string().swap(json);
          decoded = std::move(scanned);
          if (report) report->loadedDigest = read;
          return base::success();
        }
        base::Result<base::JsonDocument> document = base::parseJsonInPlace(json, limits);
        // The document holds its own copy of every value: the text, as large
        // as the file, is freed before the state is built beside the document.
        std::string().swap(json);
        if (!document) return document.error();
        SavedState state;
        if (auto status = readJson(document->root(), state); !status) return status.error();
        decoded = std::move(state);
        if (report) report->loadedDigest = read;
        return base::success();
      },
      report);
  if (!found) return found.error();
  return decoded;
}

base::Status Store::saveBytes(std::string_view json, base::Date now) const {
  std::string& box = scratch_.box;
  box.assign(nonceBytes, '\0');
  box.append(json);
  return sealAndWrite(box, now);
}

base::Status Store::sealAndWrite(std::string& box, base::Date now) const {
  auto key = keys->key();
  if (!key) {
    box.clear();
    return key.error();
  }
  return writeSealed(box, *key, now);
}

base::Status Store::writeSealed(std::string& box, const SymmetricKey& key, base::Date now) const {
  // The data folder: new folders are 0700 from the start. Folders above it
  // are the user's, links included.
  if (auto made = base::makeOwnerFolder(folder); !made) return made;
  if (auto sealed = sealInPlace(box, key); !sealed) return sealed;

  // Each file is written whenever it can be: a folder planted at state.bin
  // must not cost the day's backup, nor a file at Backups the state.
  std::optional<base::Error> firstFailure;
  auto note = [&](const base::Status& status) {
    if (!status && !firstFailure) firstFailure = status.error();
    return status.ok();
  };
  const auto state = stateFile();
  const auto backup = backupFile(now);
  if (note(writer(state, box, 0600))) note(base::setModeNoFollow(state, 0600));
  // Backups only when it is a folder itself, never through a link.
  const bool backupsReady = note(base::makeOwnerFolderNoFollow(backupsFolder()));
  const bool backupWritten = backupsReady && note(writer(backup, box, 0600));
  if (backupWritten) note(base::setModeNoFollow(backup, 0600));
  // The data folder may have been made by someone else with wider modes.
  note(setMode(folder, 0700));

  if (backupsReady) {
    auto files = backupFiles();
    if (!files) {
      note(files.error());
    } else {
      const auto keep = static_cast<std::size_t>(std::max(keepBackups, 0));
      if (files->size() > keep) {
        // The smallest names are the oldest days. A file that cannot be
        // removed now is tried again at the next save; unlink() removes a
        // link itself, never its target.
        for (std::size_t i = 0; i < files->size() - keep; ++i) ::unlink((*files)[i].c_str());
      }
    }
  }
  if (firstFailure) return *firstFailure;
  return base::success();
}

struct Store::Tried {
  enum class Outcome { absent, loaded, failed, noKey } outcome = Outcome::absent;
  std::string json;
  base::Error error;
};

Store::Tried Store::tryFile(const std::filesystem::path& path, const Accept& accept) const {
  using Outcome = Tried::Outcome;
  auto failed = [](std::string message) { return Tried{Outcome::failed, {}, base::Error{std::move(message)}}; };
  // Room for the parser past the end of the text, which is decrypted where
  // it was read: the text is parsed where it lies, never copied.
  auto read = base::readFileIfPresent(path, maxFileBytes, base::Links::refuse, base::jsonPadding);
  if (!read) return failed(read.message());
  if (!read->has_value()) return Tried{};
  std::string box = *std::move(read).value();
  if (box.size() < nonceBytes + tagBytes) {
    return failed("cannot open " + path.string() + ": " + std::to_string(box.size()) +
                  " bytes is too short for a sealed state");
  }
  auto key = keys->key();
  if (!key) return Tried{Outcome::noKey, {}, base::Error{"the storage key is unavailable: " + key.message()}};
  auto json = open(std::move(box), *key);
  if (!json) return failed("cannot open " + path.string() + ": " + json.message());
  if (accept) {
    if (auto taken = accept(json.value()); !taken) {
      return failed("cannot decode " + path.string() + ": " + taken.message());
    }
  }
  return Tried{Outcome::loaded, std::move(json).value(), {}};
}

base::Result<std::optional<std::string>> Store::loadBytes(const Accept& accept, LoadReport* report) const {
  using R = base::Result<std::optional<std::string>>;
  using Outcome = Tried::Outcome;
  LoadReport local;
  LoadReport& out = report ? *report : local;
  out = LoadReport{};
  std::optional<base::Error> lastError;
  bool stateFileFailed = false;

  // Ends the load when the file gave the state or the key is missing.
  auto attempt = [&](const std::filesystem::path& path) -> std::optional<R> {
    Tried tried = tryFile(path, accept);
    switch (tried.outcome) {
      case Outcome::absent:
        return std::nullopt;
      case Outcome::loaded:
        out.loadedFrom = path;
        out.stateFileDamaged = stateFileFailed;
        return R(std::optional<std::string>(std::move(tried.json)));
      case Outcome::noKey:
        // Every other file needs the same key: none of them is judged.
        out.keyUnavailable = true;
        return R(std::move(tried.error));
      case Outcome::failed:
        out.passedOver.push_back(tried.error.message);
        lastError = std::move(tried.error);
        return std::nullopt;
    }
    return std::nullopt;
  };

  if (auto done = attempt(stateFile())) return std::move(*done);
  stateFileFailed = lastError.has_value();

  // Only now is Backups looked at: a folder that cannot be listed counts as
  // holding none, so it never costs a good state.bin.
  auto files = backupFiles();
  if (!files) {
    base::logLine("cannot list the backups, loading without them: " + files.message());
  } else {
    for (auto it = files->rbegin(); it != files->rend(); ++it) {
      if (auto done = attempt(*it)) return std::move(*done);
    }
  }
  if (!lastError) return R(std::optional<std::string>());
  return *lastError;
}

base::Result<std::filesystem::path> Store::setAside(const std::filesystem::path& path, base::Date now) const {
  using R = base::Result<std::filesystem::path>;
  const double unix = now.unix();
  const long long seconds = std::isfinite(unix) ? static_cast<long long>(std::trunc(unix)) : 0;
  const std::string base = path.filename().string() + ".damaged-" + std::to_string(seconds);
  std::filesystem::path target = path.parent_path() / base;
  struct stat info {};
  for (int n = 2; ::lstat(target.c_str(), &info) == 0; ++n) {
    target = path.parent_path() / (base + "-" + std::to_string(n));
  }
  // RENAME_NOREPLACE: a name taken in the meantime is never overwritten.
  if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    return R::failure(stepFailure("cannot set aside", path, errno));
  }
  return R(std::move(target));
}

std::vector<std::filesystem::path> Store::clearObstacles(base::Date now) const {
  std::vector<std::filesystem::path> moved;
  auto clear = [&](const std::filesystem::path& path, bool wantFolder) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return;
    const bool fits = wantFolder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
    if (fits) return;
    auto aside = setAside(path, now);
    if (aside) {
      base::logLine(path.string() + " is not a " + (wantFolder ? "folder" : "file") +
                    " the store can write; moved it aside to " + aside->string());
      moved.push_back(std::move(aside).value());
    } else {
      base::logLine(path.string() + " is in the way of saving: " + aside.message());
    }
  };
  clear(stateFile(), false);
  clear(backupsFolder(), true);
  return moved;
}

int Store::sweepLeftovers() const {
  // What mkostemp made of "<folder>/.<name>.XXXXXX".
  auto isTemporaryOf = [](const std::string& name, auto&& fits) {
    if (name.size() < 8 || name[0] != '.' || name[name.size() - 7] != '.') return false;
    return fits(std::string_view(name).substr(1, name.size() - 8));
  };
  int removed = 0;
  auto sweep = [&](const std::filesystem::path& where, auto&& fits) {
    int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      return;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (isTemporaryOf(name, fits)) names.push_back(std::move(name));
    }
    for (const std::string& name : names) {
      struct stat info {};
      if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
      if (::unlinkat(fd, name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);
  };
  sweep(folder, [](std::string_view stem) { return stem == "state.bin"; });
  sweep(backupsFolder(), [](std::string_view stem) { return stem.starts_with("state-") && stem.ends_with(".bin"); });
  if (removed > 0) base::logLine("removed " + std::to_string(removed) + " temporary files of an interrupted save");
  return removed;
}

base::Result<std::vector<std::filesystem::path>> Store::backupFiles() const {
  using R = base::Result<std::vector<std::filesystem::path>>;
  const auto backups = backupsFolder();
  // Listed through a descriptor opened without following a link, so a link
  // at Backups never lists (nor, in the save, prunes) another folder.
  int fd = ::open(backups.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return R(std::vector<std::filesystem::path>());
    return R::failure(stepFailure("cannot list", backups, errno));
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    int error = errno;
    ::close(fd);
    return R::failure(stepFailure("cannot list", backups, error));
  }
  std::vector<std::filesystem::path> files;
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.starts_with("state-")) files.push_back(backups / name);
    errno = 0;
  }
  int error = errno;
  ::closedir(dir);
  if (error != 0) return R::failure(stepFailure("cannot list", backups, error));
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  return R(std::move(files));
}

std::string Store::day(base::Date date) {
  // Years 1 to 9999, so the form stays four digits and the conversion cannot fail.
  constexpr double first = -62135596800.0;  // 0001-01-01 UTC in Unix seconds
  constexpr double last = 253402300799.0;   // 9999-12-31 23:59:59 UTC
  double unix = date.unix();
  if (!std::isfinite(unix)) unix = base::Date{}.unix();
  unix = std::clamp(std::floor(unix), first + 86400, last - 86400);
  const auto seconds = static_cast<std::time_t>(unix);
  // localtime_r need not look at TZ again; the day follows the zone now set.
  ::tzset();
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) ::gmtime_r(&seconds, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

base::Result<std::string> Store::seal(std::string_view plain, const SymmetricKey& key) {
  std::string box;
  box.reserve(nonceBytes + plain.size() + tagBytes);
  box.assign(nonceBytes, '\0');
  box.append(plain);
  if (auto sealed = sealInPlace(box, key); !sealed) return sealed.error();
  return box;
}

base::Status Store::sealInPlace(std::string& box, const SymmetricKey& key) {
  QV_CHECK(box.size() >= nonceBytes);
  const std::size_t plainBytes = box.size() - nonceBytes;
  box.append(tagBytes, '\0');
  unsigned char* nonce = bytesOf(box);
  unsigned char* text = nonce + nonceBytes;
  unsigned char* tag = text + plainBytes;
  if (RAND_bytes(nonce, static_cast<int>(nonceBytes)) != 1) {
    box.clear();
    return base::Status::failure("cannot seal: the random source failed");
  }
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int finalBytes = 0;
  // Encrypted in place (GCM allows it): no second buffer of the state's size.
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonceBytes),
                          nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.bytes.data(), nonce) != 1 ||
      !cipherAll(context.get(), &EVP_EncryptUpdate,
                 std::string_view(reinterpret_cast<const char*>(text), plainBytes), text) ||
      EVP_EncryptFinal_ex(context.get(), tag, &finalBytes) != 1 || finalBytes != 0 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagBytes), tag) !=
          1) {
    box.clear();
    return base::Status::failure("cannot seal: the cipher failed");
  }
  return base::success();
}

base::Result<std::string> Store::open(std::string box, const SymmetricKey& key) {
  using R = base::Result<std::string>;
  if (box.size() < nonceBytes + tagBytes) {
    return R::failure(std::to_string(box.size()) + " bytes is too short for a sealed state");
  }
  const std::size_t cipherBytes = box.size() - nonceBytes - tagBytes;
  unsigned char* nonce = bytesOf(box);
  unsigned char* cipher = nonce + nonceBytes;
  unsigned char* tag = cipher + cipherBytes;
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  // Decrypted in place: the state is large, and a second buffer of its size
  // costs more than the cipher itself.
  if (!context ||
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonceBytes),
                          nullptr) != 1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.bytes.data(), nonce) != 1 ||
      !cipherAll(context.get(), &EVP_DecryptUpdate,
                 std::string_view(reinterpret_cast<const char*>(cipher), cipherBytes), cipher) ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagBytes), tag) != 1) {
    return R::failure("the cipher failed");
  }
  int finalBytes = 0;
  if (EVP_DecryptFinal_ex(context.get(), tag, &finalBytes) != 1) {
    return R::failure("the authentication tag does not verify (wrong key or damaged file)");
  }
  box.resize(nonceBytes + cipherBytes);
  box.erase(0, nonceBytes);
  return box;
}

}  // namespace sidebar
