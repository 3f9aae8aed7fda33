#pragma once

// The sidebar's state on disk: one sealed file, `state.bin`, in the data
// folder, and one sealed copy per calendar day in `Backups` beside it, of
// which the `keepBackups` newest (by name) remain.
//
// A sealed file is AES-256-GCM in its combined form, with no header:
//   offset 0       12 bytes  nonce, fresh random bytes on every save
//   offset 12      n bytes   ciphertext of the JSON, as long as the JSON
//   offset 12 + n  16 bytes  authentication tag
// No additional authenticated data; a file under 28 bytes never opens.
//
// Folders are made 0700 and files 0600 from the moment they exist; every save
// resets the data folder and `Backups` to 0700 and the two files it wrote to
// 0600. Every write is atomic, so an interrupted save leaves the previous
// state loadable.
//
// The store keeps no state in memory between calls: each call reads the disk
// and asks the key provider afresh. It keeps only the memory of its last
// sealed file, to encode and seal the next one in place (a large state then
// costs no fresh allocation and no page faults per save); once a save has
// sealed it, only ciphertext is left there. Main thread only.
//
//   sidebar::Store store(folder, std::make_shared<sidebar::FileKeys>(folder / "dev.key"));
//   base::Result<std::optional<SavedState>> loaded = store.load();  // absent on first launch
//   base::Status saved = store.save(state.saved(), clock.now());

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/Result.hpp"
#include "SidebarCore/KeyProvider.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/SymmetricKey.hpp"

namespace sidebar {

class Store {
 public:
  static constexpr int defaultKeepBackups = 14;
  static constexpr std::size_t nonceBytes = 12;
  static constexpr std::size_t tagBytes = 16;
  // Far beyond any real state; a larger file is not ours and is not read.
  static constexpr std::size_t maxFileBytes = std::size_t{512} * 1024 * 1024;

  // How a file is written: atomically with the given mode. Tests put a
  // writer here that fails at a chosen call.
  using Writer = std::function<base::Status(const std::filesystem::path&, std::string_view, mode_t)>;
  // Takes the JSON a candidate file opened to; a failure moves the load on to
  // the next candidate, as a file that does not open does.
  using Accept = std::function<base::Status(const std::string& json)>;

  // Touches no file.
  Store(std::filesystem::path folder, std::shared_ptr<KeyProvider> keys);

  std::filesystem::path folder;
  std::shared_ptr<KeyProvider> keys;
  int keepBackups = defaultKeepBackups;
  Writer writer;

  std::filesystem::path stateFile() const { return folder / "state.bin"; }
  std::filesystem::path backupsFolder() const { return folder / "Backups"; }
  // The backup file of the day of `now`: "Backups/state-<yyyy-MM-dd>.bin".
  std::filesystem::path backupFile(base::Date now) const;

  // Saves `state` as compact JSON through saveBytes(); a state that cannot be
  // encoded (a date that is not a finite number) fails before any file is
  // touched.
  base::Status save(const SavedState& state, base::Date now) const;

  // The first file that opens and decodes as a SavedState, as loadBytes()
  // tries them; a file that opens but does not decode is passed over like a
  // damaged one.
  base::Result<std::optional<SavedState>> load() const;

  // Seals `json` and writes it to `state.bin` and to the day's backup (the
  // latest save of a day wins), resets the modes, then removes all but the
  // `keepBackups` newest backups (a removal that fails is tried again at the
  // next save). The first failing step ends the save with its error; what
  // earlier steps wrote stays.
  base::Status saveBytes(std::string_view json, base::Date now) const;

  // The JSON of the first file that opens and that `accept` takes: `state.bin`
  // first, then the backups newest first. Absent when none of them exists
  // (first launch; no key is asked for). When every existing file fails, the
  // error of the last one tried. A `Backups` folder that cannot be listed
  // counts as holding no backups, so it never makes a good `state.bin`
  // unreadable.
  base::Result<std::optional<std::string>> loadBytes(const Accept& accept = {}) const;

  // Every entry of `Backups` whose name begins with "state-", whatever its
  // ending, sorted by name (oldest day first). Empty when `Backups` does not
  // exist; fails when it cannot be listed.
  base::Result<std::vector<std::filesystem::path>> backupFiles() const;

  // `date` as "yyyy-MM-dd" (Gregorian) in the machine's current time zone,
  // read afresh on every call (TZ included).
  static std::string day(base::Date date);

  // AES-256-GCM in the combined form above, with a fresh random nonce.
  static base::Result<std::string> seal(std::string_view plain, const SymmetricKey& key);
  // seal() in place: `box` holds nonceBytes bytes of room, then the plain
  // bytes; they become the nonce and the ciphertext, and the tag is appended.
  static base::Status sealInPlace(std::string& box, const SymmetricKey& key);
  // The plain bytes of a combined box; fails when it is too short or the tag
  // does not verify (a wrong key or a damaged file).
  static base::Result<std::string> open(std::string box, const SymmetricKey& key);

 private:
  // Memory that outlives a save, and only memory: a copy of a Store starts
  // without it.
  struct Scratch {
    Scratch() = default;
    Scratch(const Scratch&) {}
    Scratch& operator=(const Scratch&) { return *this; }
    // Room for the nonce, then the JSON; sealed in place.
    std::string box;
  };

  // saveBytes() for a box that holds room for the nonce and the JSON.
  base::Status sealAndWrite(std::string& box, base::Date now) const;
  base::Result<std::optional<std::string>> tryFile(const std::filesystem::path& path,
                                                   const Accept& accept) const;

  mutable Scratch scratch_;
};

}  // namespace sidebar
