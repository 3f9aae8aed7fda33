#pragma once

// Which Chrome profile folder each instance of the system's extension runs in.
// The extension keeps its profile identity, a lower-case version-4 UUID, in
// Chrome's extension storage (LevelDB files); scanning those files of every
// profile folder maps each identity to its folder. Read only, never written.

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sidebar::ChromeProfileMap {

// Chrome's two extension storage folders, in the order they are scanned.
inline constexpr std::array<std::string_view, 2> storage = {"Local Extension Settings",
                                                            "Sync Extension Settings"};

// Storage files of this size or more are skipped unread.
inline constexpr std::size_t maxFileBytes = 3'999'999;

// Profile identity to profile folder name.
using FolderMap = std::map<std::string, std::string>;

// For each folder, storage name and extension identifier in the given order,
// reads the ".log" and ".ldb" files of <chromeRoot>/<folder>/<storage>/<id>
// (in name order) and maps every lower-case version-4 UUID found in them to
// the folder; a later find overrides an earlier one. Anything unreadable
// contributes nothing.
FolderMap scan(const std::filesystem::path& chromeRoot, const std::vector<std::string>& folders,
               const std::vector<std::string>& extensionIDs);

// Every lower-case version-4 UUID in `text`, left to right, not overlapping.
std::vector<std::string_view> uuids(std::string_view text);

}  // namespace sidebar::ChromeProfileMap
