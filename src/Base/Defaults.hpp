#pragma once

// The user-defaults store: preferences by key, one JSON object per domain in
// `<config folder>/Drennick/<domain>.json` (the config folder is
// $XDG_CONFIG_HOME, else ~/.config). The file is read once, when the object is
// made, and rewritten atomically (mode 0600, folder 0700) after every change.
//
//   base::Defaults defaults("dev.drennick.quorvel");
//   bool paused = defaults.boolValue("paused").value_or(false);
//   defaults.set("archiveAfterHours", 24);
//   defaults.setData("sidebarWindows", encodedLayout);
//   auto s = defaults.observe("searchEngine", [&] { ... });
//
// Typed reads give nothing when the key is absent or holds another type, so a
// hand-edited or older file never yields a wrong value. Byte values (data) are
// kept as {"$data": "<base64>"}.
//
// A file that cannot be read (not a regular file, larger than maxFileBytes,
// not a JSON object, nested deeper than maxDepth) reads as an empty domain:
// it is renamed aside to "<name>.damaged-<seconds since 1970>" before
// anything is written, so no change ever overwrites what the user had. One
// log line says so, and the user is told once (see attach()). When it cannot
// be renamed, nothing is written for the rest of the run.
//
// Writing: until attach(), each change is written at once on the caller's
// thread (tools, tests). After it, the file is written on a thread of its own
// (the syncs of an atomic write take tens of milliseconds), newest text last;
// the destructor and flush() wait for it. A failing write is logged once per
// cause, and the user told once, until a write works again.
//
// Main thread only. Two objects for one domain do not see each other's
// changes: the application makes one and passes it around.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/Result.hpp"
#include "Base/Signal.hpp"

namespace base {
class FilesQueue;
class RunLoop;
}  // namespace base

namespace base {

class Defaults {
 public:
  // The tag under which a data value's base64 text is kept.
  static constexpr std::string_view dataTag = "$data";
  // Far more than preferences ever hold; a larger file is not ours.
  static constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;
  // Arrays and objects inside one another, at most, in the file and in a
  // value set: preferences are a few levels deep, and writing the text
  // recurses once per level.
  static constexpr std::size_t maxDepth = 64;

  // Tells the user something went wrong with the preferences.
  using Tell = std::function<void(const std::string& title, const std::string& body)>;

  // `configFolder` defaults to defaultConfigFolder(). `domain` is a file name
  // chosen by the program (e.g. "dev.drennick.quorvel"): not empty, no "/".
  explicit Defaults(std::string domain,
                    std::optional<std::filesystem::path> configFolder = std::nullopt);
  // Waits for the writes handed to the writing thread.
  ~Defaults();
  Defaults(const Defaults&) = delete;
  Defaults& operator=(const Defaults&) = delete;

  // From now on the file is written off the caller's thread, how each write
  // ended is handled on `loop`'s thread, and trouble is told through `tell`
  // (a file set aside at the start is told now). Called once.
  void attach(RunLoop& loop, Tell tell);
  // Blocks until every change so far is written.
  void flush();

  // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
  static std::filesystem::path defaultConfigFolder();

  const std::string& domain() const { return domain_; }
  // The file that holds this domain.
  std::filesystem::path file() const { return fileFor(domain_); }

  // The stored value as it stands (data values in their tagged form).
  std::optional<nlohmann::json> value(std::string_view key) const;
  bool contains(std::string_view key) const { return value(key).has_value(); }

  std::optional<bool> boolValue(std::string_view key) const;
  // Integers only: 2.5 or "3" read as absent.
  std::optional<std::int64_t> intValue(std::string_view key) const;
  // Any number.
  std::optional<double> doubleValue(std::string_view key) const;
  std::optional<std::string> stringValue(std::string_view key) const;
  // An array whose elements are all strings.
  std::optional<std::vector<std::string>> stringArrayValue(std::string_view key) const;
  // A JSON object that is not a data value.
  std::optional<nlohmann::json> dictionaryValue(std::string_view key) const;
  // The bytes of a data value.
  std::optional<std::string> dataValue(std::string_view key) const;

  // Stores `value` under `key` (a null value removes the key). Nothing is
  // written and no observer runs when the stored value stays the same. A
  // failing write is logged; the value is still in effect for this run. A
  // value nested deeper than maxDepth is refused (logged) and nothing changes.
  void set(std::string_view key, nlohmann::json value);
  void setData(std::string_view key, std::string_view bytes);
  void remove(std::string_view key);

  // Runs `onChange` after every change of `key`'s value (set, remove, the
  // domain removed), until the subscription ends.
  Subscription observe(std::string_view key, std::function<void()> onChange);

  // The whole contents of domain `name` as a JSON object (data values tagged),
  // or nothing when that domain has no file or it cannot be read. Our own
  // domain answers from memory.
  std::optional<nlohmann::json> persistentDomain(std::string_view name) const;

  // Deletes domain `name`'s file. For our own domain every key is removed too
  // (observers of the keys that had values run). A missing file is no error.
  Status removePersistentDomain(std::string_view name);

  // The tagged form of `bytes`, and the bytes of a tagged value (nothing when
  // `value` is not a well-formed data value).
  static nlohmann::json dataJson(std::string_view bytes);
  static std::optional<std::string> bytesOf(const nlohmann::json& value);

 private:
  std::filesystem::path fileFor(std::string_view domain) const;
  void changed(const std::string& key);
  void save();
  void setAsideDamaged(const std::string& why);
  void written(const Status& status);
  void tell(const std::string& title, const std::string& body);

  std::string domain_;
  std::filesystem::path folder_;  // <config folder>/Drennick
  nlohmann::json values_ = nlohmann::json::object();
  std::map<std::string, std::unique_ptr<Signal<>>, std::less<>> observers_;

  // A damaged file that could not be set aside: nothing may be written.
  bool writingRefused_ = false;
  // The cause of the last failed write, until one works again; the user is
  // told of the first only.
  std::optional<std::string> failure_;
  bool failureTold_ = false;
  Tell tell_;
  // What was to be told before attach().
  std::vector<std::pair<std::string, std::string>> untold_;

  // The writing thread, after attach(). The newest text waits in `pending_`;
  // a job queued already writes it, so a burst of changes writes once.
  RunLoop* loop_ = nullptr;
  struct Pending;
  std::shared_ptr<Pending> pending_;
  // The result of a write reaches only defaults that are alive. A
  // std::weak_ptr token rather than a base::WeakPtr because the handle goes
  // with the write to the writing thread, which posts it back to the loop.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::unique_ptr<FilesQueue> queue_;
};

}  // namespace base
