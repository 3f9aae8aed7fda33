// The preferences reader on any file: whatever the file holds, reading the
// domain, every typed read of every key and writing the domain back neither
// crash nor throw. Inputs up to a few hundred kilobytes (scripts/test sets
// -max_len), so deep nesting and long texts are reached.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Base/Defaults.hpp"

namespace {

constexpr const char* domain = "dev.drennick.fuzz";

// One folder for the whole run; each input replaces the domain's file.
const std::filesystem::path& configFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "defaults-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::create_directories(std::filesystem::path(pattern) / "Drennick");
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto folder = configFolder() / "Drennick";
  const auto file = folder / (std::string(domain) + ".json");
  // An unreadable file of the last input was set aside: only one file at a time.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    if (entry.path() != file) std::filesystem::remove(entry.path(), ignored);
  }
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  base::Defaults defaults(domain, configFolder());
  auto all = defaults.persistentDomain(domain);
  if (!all) return 0;
  // Writing everything read back out: the text is written recursively.
  defaults.set("fuzz", size);
  for (const auto& [key, value] : all->items()) {
    (void)defaults.value(key);
    (void)defaults.boolValue(key);
    (void)defaults.intValue(key);
    (void)defaults.doubleValue(key);
    (void)defaults.stringValue(key);
    (void)defaults.stringArrayValue(key);
    (void)defaults.dictionaryValue(key);
    (void)defaults.dataValue(key);
    (void)base::Defaults::bytesOf(value);
  }
  return 0;
}
