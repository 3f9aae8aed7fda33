#pragma once

namespace ui {

// Where text cut short to fit its line loses its characters to "…".
enum class Truncation {
  tail,    // the end: "Quarterly planning no…"
  middle,  // the middle, so both ends stay: "Quarterly pla…notes.pdf"
};

}  // namespace ui
