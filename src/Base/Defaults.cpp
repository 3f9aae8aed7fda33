#include "Base/Defaults.hpp"

#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "Base/Check.hpp"
#include "Base/Errno.hpp"
#include "Base/Files.hpp"
#include "Base/Log.hpp"

namespace base {

namespace {

// Far more than preferences ever hold; a larger file is not ours.
constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;

bool isValidDomain(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string base64Encode(std::string_view bytes) {
  constexpr std::size_t chunk = 3 * 16384;  // whole groups of 3, so chunks join cleanly
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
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
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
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

bool isDataTagged(const nlohmann::json& value) {
  return value.is_object() && value.size() == 1 && value.contains(Defaults::dataTag);
}

bool sameValue(const nlohmann::json& a, const nlohmann::json& b) {
  return a.type() == b.type() && a == b;
}

// The domain's values from its file: an empty object when there is no file;
// nothing (after one log line) when the file cannot be read or is not a JSON
// object.
std::optional<nlohmann::json> readDomain(const std::filesystem::path& file) {
  auto text = readFileIfPresent(file, maxFileBytes);
  if (!text) {
    logLine("preferences unreadable, using none: " + text.message());
    return std::nullopt;
  }
  if (!text.value()) return nlohmann::json::object();
  auto parsed = nlohmann::json::parse(*text.value(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    logLine("preferences unreadable, using none: " + file.string() + " is not a JSON object");
    return std::nullopt;
  }
  return parsed;
}

}  // namespace

Defaults::Defaults(std::string domain, std::optional<std::filesystem::path> configFolder)
    : domain_(std::move(domain)),
      folder_(configFolder.value_or(defaultConfigFolder()) / "Drennick") {
  QV_CHECK(isValidDomain(domain_));
  // A file we cannot read leaves us empty; it stays on disk untouched until
  // the first change replaces it.
  if (auto values = readDomain(file())) values_ = std::move(*values);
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
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  return readDomain(path);
}

Status Defaults::removePersistentDomain(std::string_view name) {
  auto path = fileFor(name);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Status::failure("cannot remove " + path.string() + ": " + errnoText(errno));
  }
  if (name == domain_) {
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

void Defaults::save() {
  // Invalid UTF-8 in a string is written replaced rather than failing the save.
  std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  Status written = makeOwnerFolder(folder_);
  if (written) written = atomicWrite(file(), text, 0600);
  if (!written) logLine("cannot save preferences " + domain_ + ": " + written.message());
}

}  // namespace base
