#include "SidebarCore/Store.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>
#include <utility>

#include "Base/Check.hpp"
#include "Base/Errno.hpp"
#include "Base/Files.hpp"
#include "Base/Json.hpp"
#include "Base/Log.hpp"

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

base::Status Store::save(const SavedState& state, base::Date now) const {
  // Encoded straight after the room for the nonce, in the memory of the last
  // save, and sealed there.
  std::string& box = scratch_.box;
  box.assign(nonceBytes, '\0');
  if (auto encoded = base::appendJson(box, state); !encoded) {
    return base::Status::failure("cannot encode the state: " + encoded.message());
  }
  return sealAndWrite(box, now);
}

base::Result<std::optional<SavedState>> Store::load() const {
  // Whatever the store wrote, it can read back: the text limit is the file
  // limit, not the JSON reader's default.
  base::JsonLimits limits;
  limits.maxBytes = maxFileBytes;
  std::optional<SavedState> decoded;
  auto found = loadBytes([&](const std::string& json) -> base::Status {
    auto state = base::decodeJson<SavedState>(json, limits);
    if (!state) return state.error();
    decoded = std::move(state).value();
    return base::success();
  });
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
  // The data folder and Backups: new folders are 0700 from the start.
  if (auto made = base::makeOwnerFolder(backupsFolder()); !made) return made;

  auto key = keys->key();
  if (!key) return key.error();
  if (auto sealed = sealInPlace(box, *key); !sealed) return sealed;

  const auto state = stateFile();
  const auto backup = backupFile(now);
  if (auto written = writer(state, box, 0600); !written) return written;
  if (auto written = writer(backup, box, 0600); !written) return written;

  // Folders or files that already existed may have wider modes.
  for (auto [path, mode] : {std::pair{folder, mode_t{0700}}, std::pair{backupsFolder(), mode_t{0700}},
                            std::pair{state, mode_t{0600}}, std::pair{backup, mode_t{0600}}}) {
    if (auto set = setMode(path, mode); !set) return set;
  }

  auto files = backupFiles();
  if (!files) return files.error();
  const auto keep = static_cast<std::size_t>(std::max(keepBackups, 0));
  if (files->size() > keep) {
    // The smallest names are the oldest days. A file that cannot be removed
    // now is tried again at the next save.
    for (std::size_t i = 0; i < files->size() - keep; ++i) {
      std::error_code error;
      std::filesystem::remove((*files)[i], error);
    }
  }
  return base::success();
}

base::Result<std::optional<std::string>> Store::tryFile(const std::filesystem::path& path,
                                                        const Accept& accept) const {
  using R = base::Result<std::optional<std::string>>;
  auto read = base::readFileIfPresent(path, maxFileBytes);
  if (!read) return read.error();
  if (!read->has_value()) return R(std::optional<std::string>());
  std::string box = *std::move(read).value();
  if (box.size() < nonceBytes + tagBytes) {
    return R::failure("cannot open " + path.string() + ": " + std::to_string(box.size()) +
                      " bytes is too short for a sealed state");
  }
  auto key = keys->key();
  if (!key) return key.error();
  auto json = open(std::move(box), *key);
  if (!json) return R::failure("cannot open " + path.string() + ": " + json.message());
  if (accept) {
    if (auto taken = accept(*json); !taken) {
      return R::failure("cannot decode " + path.string() + ": " + taken.message());
    }
  }
  return R(std::optional<std::string>(std::move(json).value()));
}

base::Result<std::optional<std::string>> Store::loadBytes(const Accept& accept) const {
  using R = base::Result<std::optional<std::string>>;
  bool anyFound = false;
  std::optional<base::Error> lastError;
  // Returns true when the load is over (`path` gave the state).
  auto attempt = [&](const std::filesystem::path& path, std::optional<std::string>& found) {
    auto tried = tryFile(path, accept);
    if (!tried) {
      anyFound = true;  // it exists (or cannot even be looked at)
      lastError = tried.error();
      return false;
    }
    if (!tried->has_value()) return false;
    found = std::move(tried).value();
    return true;
  };

  std::optional<std::string> found;
  if (attempt(stateFile(), found)) return R(std::move(found));

  // Only now is Backups looked at: a folder that cannot be listed counts as
  // holding none, so it never costs a good state.bin.
  auto files = backupFiles();
  if (!files) {
    base::logLine("cannot list the backups, loading without them: " + files.message());
  } else {
    for (auto it = files->rbegin(); it != files->rend(); ++it) {
      if (attempt(*it, found)) return R(std::move(found));
    }
  }
  if (!anyFound) return R(std::optional<std::string>());
  return *lastError;
}

base::Result<std::vector<std::filesystem::path>> Store::backupFiles() const {
  using R = base::Result<std::vector<std::filesystem::path>>;
  const auto backups = backupsFolder();
  std::error_code error;
  std::filesystem::directory_iterator it(backups, error);
  if (error == std::errc::no_such_file_or_directory) return R(std::vector<std::filesystem::path>());
  std::vector<std::filesystem::path> files;
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const auto name = it->path().filename().string();
    if (name.starts_with("state-")) files.push_back(it->path());
  }
  if (error) return R::failure(stepFailure("cannot list", backups, error.value()));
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
