#pragma once

// The application's one way to the desktop for files it listed or wrote:
// opening one with the user's program for it (xdg-open, the absolute path as
// its one argument), showing one in the file manager, and a click on a
// listed file, which does one or the other by the one rule of
// platform::activationOf (documents and folders open; what would run is only
// shown, so that a click never starts a downloaded program). The controller
// owns one for the run and hands it to every window (ViewActions), whose
// views find it through DesktopFilesKey. A failure is logged and answered;
// a file that could not be shown is also told of in the window that asked
// (`Tell`, which every window host hands down as PresentAlertKey): where it
// is and how to get a file manager. Main thread only.

#include <filesystem>
#include <functional>

#include "Base/Result.hpp"
#include "UI/Alert.hpp"

namespace app {

class DesktopFiles {
 public:
  using Call = std::function<base::Status(const std::filesystem::path&)>;
  // Shows an alert in the window that asked; none: only the log says it.
  using Tell = std::function<void(const ui::Alert&)>;
  // What opening and showing a file run.
  struct Calls {
    Call open;
    Call reveal;
  };

  // Through the desktop's services.
  DesktopFiles();
  // Through `calls` (tests record what was asked).
  explicit DesktopFiles(Calls calls) : calls_(std::move(calls)) {}

  // Replaces what opening and showing run (tests, once the application runs).
  void setCalls(Calls calls) { calls_ = std::move(calls); }

  base::Status open(const std::filesystem::path& path) const;
  base::Status reveal(const std::filesystem::path& path, const Tell& tell = {}) const;
  // A click on a listed file: opens it, or only shows it when it would run.
  base::Status activate(const std::filesystem::path& path, const Tell& tell = {}) const;

 private:
  Calls calls_;
};

// The desktop files the views of a window use; none: opening and showing do
// nothing.
struct DesktopFilesKey {
  using Value = DesktopFiles*;
  static Value defaultValue() { return nullptr; }
};

}  // namespace app
