#pragma once

// What the user reads when a file cannot be shown in the file manager, as
// where the desktop has none: where the file is, and how to get one. The
// recent stack and the Library show it alike.

#include <filesystem>

#include "UI/Alert.hpp"

namespace app {

// `wouldRun`: the file is a program, a script or a launcher, which Quorvel
// only ever shows; the alert says so, as that is why it was not opened.
ui::Alert notShownAlert(const std::filesystem::path& file, bool wouldRun);

}  // namespace app
