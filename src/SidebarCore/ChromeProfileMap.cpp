/*
 * Finds identities by searching raw file bytes for the UUID shape instead of reading the database
 * format. scan() gets each directory's files from storageFiles() and passes their bytes to
 * uuids(). Later finds overwrite earlier ones, so the order of loops and files decides which
 * folder wins when an identity turns up in two.
 */
#include "SidebarCore/ChromeProfileMap.hpp"

#include <algorithm>

#include "Base/Files.hpp"

namespace sidebar::ChromeProfileMap {

namespace {

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx, lower-case hex.
bool isUuid4At(std::string_view text, std::size_t at) {
  // The subtraction is unsigned, so `at` must not be past the end; the loop in uuids() sees to
  // that.
  if (text.size() - at < 36) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    char c = text[at + i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (i == 14) {
      if (c != '4') return false;
    } else if (i == 19) {
      if (c != '8' && c != '9' && c != 'a' && c != 'b') return false;
    } else if (!isLowerHex(c)) {
      return false;
    }
  }
  return true;
}

std::vector<std::filesystem::path> storageFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  // A folder that is missing or cannot be opened gives an empty list, so scan() just moves on.
  if (error) return files;
  for (const auto& entry : entries) {
    std::string extension = entry.path().extension().string();
    if (extension == ".log" || extension == ".ldb") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the overwriting in scan() repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::vector<std::string_view> uuids(std::string_view text) {
  // The pattern is plain ASCII, so matching the raw bytes finds exactly what
  // matching the text decoded with replacement characters would.
  std::vector<std::string_view> found;
  std::size_t at = 0;
  // Written as an addition because `text.size() - 36` would wrap round for a shorter text.
  while (at + 36 <= text.size()) {
    if (isUuid4At(text, at)) {
      found.push_back(text.substr(at, 36));
      at += 36;
    } else {
      ++at;
    }
  }
  return found;
}

FolderMap scan(const std::filesystem::path& chromeRoot, const std::vector<std::string>& folders,
               const std::vector<std::string>& extensionIDs) {
  FolderMap map;
  for (const std::string& folder : folders) {
    for (std::string_view place : storage) {
      for (const std::string& id : extensionIDs) {
        for (const auto& file : storageFiles(chromeRoot / folder / place / id)) {
          auto bytes = base::readFile(file, maxFileBytes);
          if (!bytes.ok()) continue;
          // The views point into `bytes`, which ends with this iteration, so the key is a copy.
          for (std::string_view uuid : uuids(bytes.value())) map[std::string(uuid)] = folder;
        }
      }
    }
  }
  return map;
}

}  // namespace sidebar::ChromeProfileMap
