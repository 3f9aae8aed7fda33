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
//
// Nothing in the data folder is reached through a symbolic link: the files
// are read with O_NOFOLLOW, and `Backups` is used only when it is a folder
// itself. A save writes whatever it can: a `state.bin` that cannot be written
// does not stop the day's backup, and the reverse.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
  // Far beyond any real state; a larger file is not ours and is not read,
  // and a state that would make one is not written (encode() fails).
  static constexpr std::size_t maxFileBytes = std::size_t{512} * 1024 * 1024;

  // How a file is written: atomically with the given mode. Tests put a
  // writer here that fails at a chosen call.
  using Writer = std::function<base::Status(const std::filesystem::path&, std::string_view, mode_t)>;
  // Takes the JSON a candidate file opened to; a failure moves the load on to
  // the next candidate, as a file that does not open does. The text has
  // base::jsonPadding bytes of spare capacity (parsed in place), and is the
  // accepting caller's to take: loadBytes() returns what it leaves there, so
  // a caller done with the text may free it before going on.
  using Accept = std::function<base::Status(std::string& json)>;

  // A fingerprint of a state's JSON: its length and a 64-bit hash of it,
  // for telling whether a state to be saved is the one already on disk
  // without keeping that one's bytes. Equal digests of different JSON are
  // possible only by a chance of about 2^-64.
  struct Digest {
    std::size_t bytes = 0;
    std::size_t hash = 0;
    bool operator==(const Digest&) const = default;
  };
  static Digest digest(std::string_view json);

  // What a load found, beyond its result.
  struct LoadReport {
    // The key could not be had: no file was judged, and none may be taken
    // for damaged. The load failed with the key's error.
    bool keyUnavailable = false;
    // Each existing file that was passed over, and why, in the order tried.
    std::vector<std::string> passedOver;
    // The file the state came from, and the digest of its JSON.
    std::optional<std::filesystem::path> loadedFrom;
    std::optional<Digest> loadedDigest;
    // True when a state came from a backup because `state.bin` exists but
    // failed: it is to be set aside before the next save overwrites it.
    bool stateFileDamaged = false;
  };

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

  // What encoding a state had to change so that its file can be read back.
  struct EncodeReport {
    // Tabs nested deeper than the reader takes, written instead in the
    // deepest folder allowed (tree::keepWithinNesting); 0 when the state
    // went as it is.
    std::size_t movedUp = 0;
  };

  // Saves `state` as compact JSON through saveBytes(); a state that cannot be
  // encoded (a date that is not a finite number, or a file too large to be
  // read back) fails before any file is touched.
  base::Status save(const SavedState& state, base::Date now, EncodeReport* report = nullptr) const;

  // The first file that opens and decodes as a SavedState, as loadBytes()
  // tries them; a file that opens but does not decode is passed over like a
  // damaged one.
  base::Result<std::optional<SavedState>> load(LoadReport* report = nullptr) const;

  // Seals `json` and writes it to `state.bin` and to the day's backup (the
  // latest save of a day wins), resets the modes, then removes all but the
  // `keepBackups` newest backups (a removal that fails is tried again at the
  // next save). The first failing step ends the save with its error; what
  // earlier steps wrote stays.
  base::Status saveBytes(std::string_view json, base::Date now) const;

  // What a SavedState holds, referred to where it lives: a live state is
  // encoded without first copying its layout and archive (at a hundred
  // thousand tabs the copy costs tens of megabytes and milliseconds). It
  // encodes to the same JSON as the SavedState with these values.
  struct SavedStateView {
    const ArcLayout& layout;
    const std::vector<Closed>& archive;
    int spaceIndex = 0;
    const std::set<std::string>& collapsed;
    const std::optional<std::string>& selectedTab;
    const std::map<std::string, base::Date>& lastActive;
  };
  static base::Status encode(const SavedStateView& state, std::string& box, EncodeReport* report = nullptr);

  // save() in two halves, for a caller that writes on another thread. encode()
  // runs where the state lives and gives the room for the nonce followed by
  // the JSON (in `box`, whose memory is reused); writeSealed() seals it under
  // `key` and writes it as saveBytes() does. writeSealed() touches only the
  // disk, so it may run on any one thread at a time.
  //
  // What is encoded is always what load() reads back: a state larger than
  // maxFileBytes fails; one nested deeper than the reader takes (made by an
  // older version, which did not count split views as levels) is written
  // with its deepest tabs kept in the deepest folder allowed, as `report`
  // says, rather than not written at all, so no tab is lost either way.
  static base::Status encode(const SavedState& state, std::string& box, EncodeReport* report = nullptr);
  base::Status writeSealed(std::string& box, const SymmetricKey& key, base::Date now) const;

  // The JSON of the first file that opens and that `accept` takes: `state.bin`
  // first, then the backups newest first. Absent when none of them exists
  // (first launch; no key is asked for). When every existing file fails, the
  // error of the last one tried. A `Backups` folder that cannot be listed
  // counts as holding no backups, so it never makes a good `state.bin`
  // unreadable. A key that cannot be had ends the load at once with its
  // error (the report says so): it says nothing about the files.
  base::Result<std::optional<std::string>> loadBytes(const Accept& accept = {},
                                                     LoadReport* report = nullptr) const;

  // Renames `path` (a file or folder of the data folder, such as a damaged
  // `state.bin`) to "<name>.damaged-<seconds since 1970>" beside it, with
  // "-2", "-3", ... when that name is taken. The new path.
  base::Result<std::filesystem::path> setAside(const std::filesystem::path& path, base::Date now) const;

  // Sets aside what stands where the store writes and can never be written:
  // anything but a regular file at `state.bin`, anything but a folder at
  // `Backups` (a symbolic link included). The paths set aside.
  std::vector<std::filesystem::path> clearObstacles(base::Date now) const;

  // Removes the temporary files an interrupted save left behind
  // (".state.bin.XXXXXX" in the data folder, ".state-<day>.bin.XXXXXX" in
  // `Backups`). Only regular files of exactly those names; links are not
  // followed. How many were removed.
  int sweepLeftovers() const;

  // Every entry of `Backups` whose name begins with "state-", whatever its
  // ending, sorted by name (oldest day first). Empty when `Backups` does not
  // exist; fails when it cannot be listed or is not a folder (a symbolic link
  // there is not followed).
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
  struct Tried;
  Tried tryFile(const std::filesystem::path& path, const Accept& accept) const;

  mutable Scratch scratch_;
};

}  // namespace sidebar
