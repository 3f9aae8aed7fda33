/*
 * Checks which of two injected calls, open or reveal, DesktopFiles chooses for real files in a
 * temporary folder, and that a failing call is both returned and logged. The calls are lambdas
 * that record or fail, so no desktop program is started.
 */
#include "Quorvel/Files/DesktopFiles.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "Base/Log.hpp"
#include "Support/TempFolder.hpp"

namespace fs = std::filesystem;
using app::DesktopFiles;

namespace {

// The lambdas hold this, so an Asked has to stay where it was built; a copy's calls would still
// write to the original's lines.
struct Asked {
  std::vector<std::string> lines;
  DesktopFiles files{DesktopFiles::Calls{
      .open =
          [this](const fs::path& path) {
            lines.push_back("open " + path.filename().string());
            return base::success();
          },
      .reveal =
          [this](const fs::path& path) {
            lines.push_back("reveal " + path.filename().string());
            return base::success();
          },
  }};
};

}  // namespace

TEST(DesktopFiles, AClickOpensDocumentsAndFoldersButOnlyShowsWhatWouldRun) {
  testsupport::TempFolder root;
  fs::create_directory(root / "Project");
  std::ofstream(root / "report.pdf") << "%PDF-1.4\n";
  // The temporary stream closes at the end of the statement, so the content is written before the
  // mode changes.
  std::ofstream(root / "run.sh") << "#!/bin/sh\necho hi\n";
  ::chmod((root / "run.sh").c_str(), 0755);
  // Gets no execute bit, so revealing it cannot rest on the file mode as it may for run.sh.
  std::ofstream(root / "Tool.desktop") << "[Desktop Entry]\nExec=true\n";
  Asked asked;
  for (const char* name : {"report.pdf", "Project", "run.sh", "Tool.desktop"}) {
    EXPECT_TRUE(asked.files.activate(root / name).ok()) << name;
  }
  EXPECT_EQ(asked.lines,
            (std::vector<std::string>{"open report.pdf", "open Project", "reveal run.sh", "reveal Tool.desktop"}));
}

TEST(DesktopFiles, AFailureIsLoggedAndAnswered) {
  std::vector<std::string> logged;
  base::ScopedLogCapture capture([&](std::string_view line) { logged.emplace_back(line); });
  const DesktopFiles files(DesktopFiles::Calls{
      .open = [](const fs::path&) -> base::Status { return base::Error{"no opener"}; },
      .reveal = [](const fs::path&) -> base::Status { return base::Error{"no file manager"}; },
  });
  EXPECT_FALSE(files.open("/tmp/a.pdf").ok());
  EXPECT_FALSE(files.reveal("/tmp/a.pdf").ok());
  // Stops the test here on a wrong count, because the next lines index into logged.
  ASSERT_EQ(logged.size(), 2U);
  EXPECT_NE(logged[0].find("no opener"), std::string::npos);
  EXPECT_NE(logged[1].find("no file manager"), std::string::npos);
}
