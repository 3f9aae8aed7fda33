#pragma once

// Reading the Arc browser's sidebar ("StorableSidebar.json") and link-routing
// ("StorableLinkRouting.json") files into a layout: its Spaces with their
// pinned and today items, folders and split views, the favorites of each Arc
// profile, and its routing rules. Nodes and Spaces keep Arc's own ids, so the
// favicon files Arc keeps for its items are found by the same ids.
//
// Reading is lenient: a value of the wrong JSON type counts as absent and
// takes its fallback, and nothing read is thrown away because something else
// in the file is malformed. Only the sidebar file can fail: when it cannot be
// read, is not JSON, or its top level is not an object.
//
// Outside input is bounded: files over `maxFileBytes` are refused, every Arc
// item becomes at most one node per read (the first place it is reached wins,
// so an item never ends up inside itself and items that share ids cannot
// multiply), and folders and split views nest at most `maxNesting` levels
// deep: the tabs of deeper ones are kept, in order, in the deepest folder
// allowed, and the read reports how many were moved up.
//
// Keeps no state between calls; reads, never writes.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "Base/Result.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/NodeTree.hpp"

namespace sidebar::ArcImport {

inline constexpr std::string_view sidebarFileName = "StorableSidebar.json";
inline constexpr std::string_view routingFileName = "StorableLinkRouting.json";
// The favicon files, one per sidebar item, inside the Arc folder.
inline constexpr std::string_view faviconFolderName = "SidebarItemsFaviconCache";

// The largest sidebar or routing file read.
inline constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;
// The deepest level a folder or split view may have, as the model allows
// (tree::maxFolderDepth): the items of a Space's pinned or today list, or of
// a profile's favorites, are at level 1, so tabs reach one level deeper.
inline constexpr int maxNesting = static_cast<int>(tree::maxFolderDepth);

// What a read changed of what Arc holds.
struct ReadReport {
  // Tabs kept in a shallower folder than Arc had them in.
  std::size_t movedUp = 0;
};

// The reader's own failure, beside the file's and the JSON parser's errors.
enum class ImportError {
  // The sidebar file's top level is not a JSON object.
  badFormat,
};
base::Error error(ImportError error);

// The Arc browser's data folder: "Library/Application Support/Arc" in the
// user's home folder ($HOME, else the password database's entry). Worked out
// on first use, then constant.
const std::filesystem::path& folder();

// The folder whose Arc files are imported: the path in the environment
// variable SIDEBAR_IMPORT_DIR when it is set and not empty, else `folder()`.
// Read anew at every call.
std::filesystem::path importFolder();

// The folder of Arc's cached favicons inside an Arc data folder.
std::filesystem::path faviconFolder(const std::filesystem::path& arcFolder);
// The file holding Arc's favicon for a node id: the favicon folder followed by
// the 32 lower-case hexadecimal digits of the MD5 digest of the id's UTF-8
// bytes.
std::filesystem::path faviconFile(std::string_view key, const std::filesystem::path& arcFolder);

// Reads the two files from `folder`. The sidebar file is required: a missing,
// unreadable or oversized file fails with the file's error (naming the path),
// and so does text that `parse` refuses. The routing file is optional: when
// it cannot be read for any reason the layout simply has no rules.
base::Result<ArcLayout> load(const std::filesystem::path& folder, ReadReport* report = nullptr);
// The same with the sidebar file named by the user (Arc's files copied from
// another computer may have been renamed); the routing file is looked for
// beside it, under its own name.
base::Result<ArcLayout> loadFile(const std::filesystem::path& sidebarFile, ReadReport* report = nullptr);

// Reads the sidebar file's text and, when given, the routing file's text.
// Fails when the sidebar text is not JSON or `ImportError::badFormat` when its
// top level is not an object. Routing text that is not a JSON object leaves
// the layout without rules. The result has no profiles.
base::Result<ArcLayout> parse(std::string_view sidebar,
                              std::optional<std::string_view> routing = std::nullopt,
                              ReadReport* report = nullptr);

}  // namespace sidebar::ArcImport
