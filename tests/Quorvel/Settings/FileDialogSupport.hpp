#pragma once

// What the tests of the file dialogs share: a record of the answers a
// dialog gave, and a folder to browse.

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "Quorvel/Settings/FolderBrowser.hpp"
#include "Support/TempFolder.hpp"

namespace filedialogtest {

struct Answers {
  std::vector<std::optional<std::filesystem::path>> given;
  app::FolderBrowser::Done done() {
    return [this](std::optional<std::filesystem::path> path) { given.push_back(std::move(path)); };
  }
};

// A folder with two sub-folders, two files and hidden ones of each.
struct Folder {
  testsupport::TempFolder root;
  Folder() {
    namespace fs = std::filesystem;
    fs::create_directory(root / "Reports");
    fs::create_directory(root / "Archive");
    fs::create_directory(root / ".cache");
    std::ofstream(root / "notes.txt") << "n";
    std::ofstream(root / "Quorvel Spaces.json") << "old";
    std::ofstream(root / ".hidden") << "h";
  }
};

}  // namespace filedialogtest
