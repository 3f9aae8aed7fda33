/*
 * Builds the alert as a plain value and shows nothing itself: for /home/a/run.sh the title names
 * run.sh, the message names /home/a, and wouldRun adds the sentence on programs at the end.
 */
#include "Quorvel/Files/RevealAlert.hpp"

#include <string>

namespace app {

ui::Alert notShownAlert(const std::filesystem::path& file, bool wouldRun) {
  const std::string name = file.filename().string();
  std::string message = "No file manager is installed to show it. It is in " + file.parent_path().string() +
                        "; install one to see it there (on Debian, for example: apt install nautilus).";
  if (wouldRun) message += " Programs, scripts and launchers are only shown in the file manager, never run from Quorvel.";
  return ui::Alert{
      .title = "Can't show \u201c" + name + "\u201d",
      .message = std::move(message),
      .buttons = {ui::AlertButton::normal("OK")},
  };
}

}  // namespace app
