/*
 * Locates Arc's data folder and turns its sidebar and routing files into a layout. `load` adds the
 * sidebar's file name and hands over to `loadFile`, which reads both texts and passes them to
 * `parse`, where a `Parser` does the actual conversion. A sidebar failure is returned to the
 * caller, while a routing failure only costs the rules.
 */
#include "SidebarCore/ArcImport.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Base/Files.hpp"
#include "Base/JsonReader.hpp"
#include "Base/Md5.hpp"
#include "SidebarCore/ArcImportParser.hpp"

namespace sidebar::ArcImport {

namespace {

// An empty HOME counts as unset, so the password database is asked next and the root folder is the
// last resort.
std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}

}  // namespace

base::Error error(ImportError error) {
  switch (error) {
    case ImportError::badFormat:
      return base::Error{"the Arc sidebar file does not hold a JSON object"};
  }
  return base::Error{"unknown Arc import error"};
}

const std::filesystem::path& folder() {
  // Initialised once, so a later change of HOME has no effect, not even through `importFolder`,
  // which falls back to this value.
  static const std::filesystem::path arc =
      homeFolder() / "Library" / "Application Support" / "Arc";
  return arc;
}

std::filesystem::path importFolder() {
  if (const char* dir = std::getenv("SIDEBAR_IMPORT_DIR"); dir != nullptr && *dir != '\0') {
    return dir;
  }
  return folder();
}

std::filesystem::path faviconFolder(const std::filesystem::path& arcFolder) {
  return arcFolder / faviconFolderName;
}

std::filesystem::path faviconFile(std::string_view key, const std::filesystem::path& arcFolder) {
  // Digested in process: a window's first frame asks for the file of every
  // row in view, and the crypto library's first digest looked its MD5 up
  // among the providers, which cost far more than the frame.
  return faviconFolder(arcFolder) / base::md5Hex(key);
}

base::Result<ArcLayout> load(const std::filesystem::path& folder, ReadReport* report) {
  return loadFile(folder / sidebarFileName, report);
}

// A bare file name has an empty parent path, so the routing file is then looked for in the current
// directory.
base::Result<ArcLayout> loadFile(const std::filesystem::path& sidebarFile, ReadReport* report) {
  base::Result<std::string> sidebar = base::readFile(sidebarFile, maxFileBytes);
  if (!sidebar.ok()) return sidebar.error();
  // Without a readable routing file there are simply no rules.
  base::Result<std::string> routing = base::readFile(sidebarFile.parent_path() / routingFileName, maxFileBytes);
  return parse(sidebar.value(),
               routing.ok() ? std::optional<std::string_view>(routing.value()) : std::nullopt, report);
}

base::Result<ArcLayout> parse(std::string_view sidebar, std::optional<std::string_view> routing,
                              ReadReport* report) {
  base::Result<base::JsonDocument> document = base::parseJson(sidebar);
  if (!document.ok()) return document.error();
  if (!document->root().isObject()) return error(ImportError::badFormat);
  Parser parser(document->root());
  ArcLayout layout = parser.layout();
  // Must follow `layout()`, which does the counting as it flattens containers nested too deep; on
  // an earlier error return the report stays untouched.
  if (report) report->movedUp = parser.movedUp();
  if (routing) {
    base::Result<base::JsonDocument> rules = base::parseJson(*routing);
    if (rules.ok() && rules->root().isObject()) layout.rules = Parser::rules(rules->root());
  }
  return layout;
}

}  // namespace sidebar::ArcImport
