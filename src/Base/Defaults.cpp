/*
 * Holds a domain's values in memory and answers every typed read from there, treating a wrong type
 * as absent. The constructor loads the file through readDomain(), and one it cannot use is renamed
 * aside or, failing that, switches saving off. set() and remove() change the values first, then
 * save, then run the key's observers. save() always builds the text on the caller's thread; after
 * attach() only that text crosses to the writing queue, through the locked Pending, and the
 * outcome returns over the loop to written(). The values and the failure state therefore need no
 * lock.
 */
#include "Base/Defaults.hpp"

#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <utility>

#include "Base/Check.hpp"
#include "Base/Errno.hpp"
#include "Base/Files.hpp"
#include "Base/FilesQueue.hpp"
#include "Base/Log.hpp"
#include "Base/RunLoop.hpp"

namespace base {

namespace {

constexpr std::size_t maxFileBytes = Defaults::maxFileBytes;

bool isValidDomain(std::string_view name) {
  // The explicit length 2 keeps the NUL in the searched set; without it the view would end there
  // and only "/" would be refused.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string base64Encode(std::string_view bytes) {
  constexpr std::size_t chunk = 3 * 16384;  // whole groups of 3, so chunks join cleanly
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  // A full chunk of 49152 bytes gives 65536 characters; the extra byte takes the NUL that
  // EVP_EncodeBlock appends.
  unsigned char buffer[chunk / 3 * 4 + 1];
  while (!bytes.empty()) {
    auto part = bytes.substr(0, chunk);
    int n = EVP_EncodeBlock(buffer, reinterpret_cast<const unsigned char*>(part.data()),
                            static_cast<int>(part.size()));
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    bytes.remove_prefix(part.size());
  }
  return out;
}

bool isBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// Strict standard base64: groups of four, padding only at the very end.
std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // At most two "=" count as padding. "QQ==" has 2, so the 3 decoded bytes are cut to the single
  // byte "A".
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  // EVP_DecodeBlock tolerates whitespace at the ends, so the alphabet is checked first. A third
  // "=" falls inside the checked range and is refused too.
  if (!std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), isBase64Character)) {
    return std::nullopt;
  }
  constexpr std::size_t chunk = 4 * 16384;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned char buffer[chunk / 4 * 3];
  while (!text.empty()) {
    auto part = text.substr(0, chunk);
    int n = EVP_DecodeBlock(buffer, reinterpret_cast<const unsigned char*>(part.data()),
                            static_cast<int>(part.size()));
    if (n < 0) return std::nullopt;
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    text.remove_prefix(part.size());
  }
  // EVP_DecodeBlock counts the padding as zero bytes.
  out.resize(out.size() - padding);
  return out;
}

// Looks at the shape only: a second key makes it an ordinary dictionary. {"$data": 5} does count
// as tagged, so dictionaryValue() refuses it, and bytesOf() does too because it is no string.
bool isDataTagged(const nlohmann::json& value) {
  return value.is_object() && value.size() == 1 && value.contains(Defaults::dataTag);
}

// The types are compared as well because the library finds 1 and 1.0 equal, while intValue() reads
// only the first.
bool sameValue(const nlohmann::json& a, const nlohmann::json& b) {
  return a.type() == b.type() && a == b;
}

// Whether JSON text opens more than `limit` arrays and objects inside one
// another, looked at before parsing: the parser would take any depth, but
// writing the values back recurses once per level. Brackets inside strings
// do not count.
bool textNestedDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With limit 2, "[[1]]" passes and the third bracket of "[[[1]]]" returns true.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth > 0 test keeps a stray closing bracket from wrapping the unsigned count; such
      // text is left for the parser to refuse.
      --depth;
    }
  }
  return false;
}

// The same for a value, without recursing.
bool nestedDeeperThan(const nlohmann::json& value, std::size_t limit) {
  // Each entry pairs a value with the number of containers around it. With limit 1, [1] passes; in
  // [[1]] the inner array has depth 1, and 1 + 1 > 1 refuses it.
  std::vector<std::pair<const nlohmann::json*, std::size_t>> stack{{&value, 0}};
  while (!stack.empty()) {
    auto [at, depth] = stack.back();
    stack.pop_back();
    if (!at->is_structured()) continue;
    if (depth + 1 > limit) return true;
    for (const auto& element : *at) stack.emplace_back(&element, depth + 1);
  }
  return false;
}

// What reading a domain's file found.
struct Read {
  std::optional<nlohmann::json> values;  // none when the file cannot be used
  bool present = false;                  // something stands at the path
  std::string why;                       // why it cannot be used
};

// The domain's values from its file: an empty object when there is no file.
Read readDomain(const std::filesystem::path& file) {
  auto text = readFileIfPresent(file, maxFileBytes);
  if (!text) {
    std::error_code error;
    // The link itself is looked at, not its target. A lookup that fails for a reason other than
    // absence also counts as present, so the file is treated as one to protect.
    const bool present = std::filesystem::symlink_status(file, error).type() !=
                         std::filesystem::file_type::not_found;
    return Read{std::nullopt, present, text.message()};
  }
  // No file is a normal start: values are set, so the constructor does not take it for damage.
  if (!text.value()) return Read{nlohmann::json::object(), false, {}};
  if (textNestedDeeperThan(*text.value(), Defaults::maxDepth)) {
    return Read{std::nullopt, true,
                file.string() + " is nested more than " + std::to_string(Defaults::maxDepth) +
                    " levels deep"};
  }
  // With exceptions off, malformed or empty text comes back discarded. Valid JSON such as [1] is
  // refused as well, since keys need an object.
  auto parsed = nlohmann::json::parse(*text.value(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return Read{std::nullopt, true, file.string() + " is not a JSON object"};
  }
  return Read{std::move(parsed), true, {}};
}

std::string secondsNow() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

}  // namespace

Defaults::Defaults(std::string domain, std::optional<std::filesystem::path> configFolder)
    : domain_(std::move(domain)),
      folder_(configFolder.value_or(defaultConfigFolder()) / "Drennick") {
  QV_CHECK(isValidDomain(domain_));
  // Needs domain_ and folder_, both initialised by now. No Tell exists yet, so what
  // setAsideDamaged() has to say waits in untold_ until attach().
  Read read = readDomain(file());
  if (read.values) {
    values_ = std::move(*read.values);
  } else if (read.present) {
    setAsideDamaged(read.why);
  } else {
    logLine("preferences unreadable, using none: " + read.why);
  }
}

Defaults::~Defaults() { flush(); }

// A file we cannot read leaves us empty. What it holds may be all the user
// set, so it is kept under another name before any change could replace it.
void Defaults::setAsideDamaged(const std::string& why) {
  const std::filesystem::path damaged = file();
  const std::string stem = damaged.string() + ".damaged-" + secondsNow();
  std::string aside = stem;
  for (int n = 2;; ++n) {
    struct stat info {};
    // Only ENOENT proves a name free, since rename() would replace whatever stands there; lstat()
    // makes a dangling link count as taken. The names tried are the stem, then "-2" up to "-100".
    if (::lstat(aside.c_str(), &info) != 0 && errno == ENOENT) break;
    if (n > 100) {
      aside.clear();
      break;
    }
    aside = stem + "-" + std::to_string(n);
  }
  if (!aside.empty() && ::rename(damaged.c_str(), aside.c_str()) == 0) {
    logLine("preferences unreadable, using none: " + why + "; kept as " + aside);
    tell("Your preferences could not be read",
         "The defaults are used. The old file was kept as " + aside + ".");
    return;
  }
  // errno still belongs to rename() here, so it is read before logging or anything else can change
  // it.
  const std::string reason = aside.empty() ? std::string("no free name") : errnoText(errno);
  writingRefused_ = true;
  logLine("preferences unreadable, using none: " + why + "; cannot keep it aside (" + reason +
          "), so changes are not saved");
  tell("Your preferences could not be read",
       "The defaults are used, and changes are not saved so that " + damaged.string() +
           " stays as it is.");
}

void Defaults::tell(const std::string& title, const std::string& body) {
  if (tell_) {
    tell_(title, body);
  } else {
    untold_.emplace_back(title, body);
  }
}

// Shared by the caller's thread and the writing thread. While `text` is set, a job that will take
// it is already queued or about to be; save() relies on this to post no second one.
struct Defaults::Pending {
  std::mutex lock;
  std::optional<std::string> text;  // the newest text not yet written
};

void Defaults::attach(RunLoop& loop, Tell tell) {
  QV_CHECK(loop_ == nullptr);
  loop_ = &loop;
  tell_ = std::move(tell);
  pending_ = std::make_shared<Pending>();
  queue_ = std::make_unique<FilesQueue>();
  // untold_ is emptied before the first message goes out. The parameter hides the method of the
  // same name, hence this->.
  for (auto& [title, body] : std::exchange(untold_, {})) this->tell(title, body);
}

// Without a queue there is nothing to wait for, as save() has already written. With one, the file
// is done on return, but written() hears of it only when the loop runs.
void Defaults::flush() {
  if (queue_) queue_->flush();
}

std::filesystem::path Defaults::defaultConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::filesystem::path(home) / ".config";
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
    return std::filesystem::path(entry->pw_dir) / ".config";
  }
  return ".config";
}

std::filesystem::path Defaults::fileFor(std::string_view domain) const {
  QV_CHECK(isValidDomain(domain));
  return folder_ / (std::string(domain) + ".json");
}

std::optional<nlohmann::json> Defaults::value(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->is_null()) return std::nullopt;
  return *it;
}

std::optional<bool> Defaults::boolValue(std::string_view key) const {
  auto v = value(key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::int64_t> Defaults::intValue(std::string_view key) const {
  auto v = value(key);
  if (!v) return std::nullopt;
  // The parser stores non-negative integers as unsigned, and is_number_integer() is true for them
  // too, so this case comes first. 9223372036854775808, one above INT64_MAX, reads as absent
  // instead of turning negative.
  if (v->is_number_unsigned()) {
    auto n = v->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (!v->is_number_integer()) return std::nullopt;
  return v->get<std::int64_t>();
}

std::optional<double> Defaults::doubleValue(std::string_view key) const {
  auto v = value(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<std::string> Defaults::stringValue(std::string_view key) const {
  auto v = value(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::vector<std::string>> Defaults::stringArrayValue(std::string_view key) const {
  auto v = value(key);
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& element : *v) {
    if (!element.is_string()) return std::nullopt;
    out.push_back(element.get<std::string>());
  }
  return out;
}

std::optional<nlohmann::json> Defaults::dictionaryValue(std::string_view key) const {
  auto v = value(key);
  if (!v || !v->is_object() || isDataTagged(*v)) return std::nullopt;
  return v;
}

std::optional<std::string> Defaults::dataValue(std::string_view key) const {
  auto v = value(key);
  if (!v) return std::nullopt;
  return bytesOf(*v);
}

nlohmann::json Defaults::dataJson(std::string_view bytes) {
  return nlohmann::json::object({{std::string(dataTag), base64Encode(bytes)}});
}

std::optional<std::string> Defaults::bytesOf(const nlohmann::json& value) {
  if (!isDataTagged(value)) return std::nullopt;
  const auto& text = value.find(dataTag).value();
  if (!text.is_string()) return std::nullopt;
  return base64Decode(text.get_ref<const std::string&>());
}

void Defaults::set(std::string_view key, nlohmann::json value) {
  if (value.is_null()) return remove(key);
  // The domain's own object is one level, so a value may have 63. With 64 the file would reach 65
  // and readDomain() would reject it at the next start.
  if (nestedDeeperThan(value, maxDepth - 1)) {
    logLine("preference " + std::string(key) + " not set: nested more than " +
            std::to_string(maxDepth) + " levels deep");
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end() && sameValue(*it, value)) return;
  values_[std::string(key)] = std::move(value);
  save();
  changed(std::string(key));
}

void Defaults::setData(std::string_view key, std::string_view bytes) { set(key, dataJson(bytes)); }

void Defaults::remove(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  save();
  changed(std::string(key));
}

Subscription Defaults::observe(std::string_view key, std::function<void()> onChange) {
  auto it = observers_.find(key);
  if (it == observers_.end()) {
    it = observers_.emplace(std::string(key), std::make_unique<Signal<>>()).first;
  }
  return it->second->connect(std::move(onChange));
}

std::optional<nlohmann::json> Defaults::persistentDomain(std::string_view name) const {
  if (name == domain_) return values_;
  auto path = fileFor(name);
  std::error_code error;
  // readDomain() gives an empty object for a missing file, so absence has to be told apart here.
  // Another domain's damaged file is only logged, never renamed.
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  Read read = readDomain(path);
  if (!read.values) logLine("preferences unreadable: " + read.why);
  return std::move(read.values);
}

Status Defaults::removePersistentDomain(std::string_view name) {
  auto path = fileFor(name);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Status::failure("cannot remove " + path.string() + ": " + errnoText(errno));
  }
  if (name == domain_) {
    // The keys are copied and the values cleared before any observer runs, so each observer finds
    // the whole domain empty and may set values without disturbing this loop.
    std::vector<std::string> keys;
    for (const auto& [key, ignored] : values_.items()) keys.push_back(key);
    values_ = nlohmann::json::object();
    for (const auto& key : keys) changed(key);
  }
  return success();
}

void Defaults::changed(const std::string& key) {
  auto it = observers_.find(key);
  if (it != observers_.end()) it->second->emit();
}

namespace {
// Uses only its arguments, so it can run on either thread. The folder is ensured at each write
// because atomicWrite() puts its temporary file there.
Status writeDomain(const std::filesystem::path& folder, const std::filesystem::path& file,
                   const std::string& text) {
  Status status = makeOwnerFolder(folder);
  if (status) status = atomicWrite(file, text, 0600);
  return status;
}
}  // namespace

void Defaults::save() {
  if (writingRefused_) return;
  // Invalid UTF-8 in a string is written replaced rather than failing the
  // save. The depth is bounded (maxDepth), and so is the recursion here.
  std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  if (!queue_) return written(writeDomain(folder_, file(), text));
  {
    std::lock_guard guard(pending_->lock);
    const bool queued = pending_->text.has_value();
    pending_->text = std::move(text);
    // Of three quick changes the first posts a job; the others just replace the text if that job
    // has not taken it yet.
    if (queued) return;
  }
  queue_->post([pending = pending_, folder = folder_, file = file(), loop = loop_,
                alive = std::weak_ptr<int>(alive_), this] {
    std::string newest;
    {
      std::lock_guard guard(pending->lock);
      if (!pending->text) return;
      // Text is taken and cleared under the lock, before the slow write, so a change made during
      // the write queues a new job and is not lost.
      newest = std::move(*pending->text);
      pending->text.reset();
    }
    Status status = writeDomain(folder, file, newest);
    // written() touches members, so it runs on the loop's thread, where the token is checked
    // first; the writing thread never uses `this`.
    loop->post([alive, status = std::move(status), this] {
      if (!alive.expired()) written(status);
    });
  });
}

void Defaults::written(const Status& status) {
  if (status) {
    if (failure_) logLine("preferences " + domain_ + " are saved again");
    failure_.reset();
    failureTold_ = false;
    return;
  }
  // Only a repeat of the latest cause is silent: failures A, A, B, A log three lines but tell the
  // user once.
  if (failure_ == status.message()) return;
  failure_ = status.message();
  logLine("cannot save preferences " + domain_ + ": " + status.message());
  if (!failureTold_) {
    failureTold_ = true;
    tell("Your settings are not being saved", "Saving the preferences failed: " + status.message());
  }
}

}  // namespace base
