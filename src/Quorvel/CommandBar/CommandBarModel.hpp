#pragma once

// What the command bar shows and where it acts: the text of its field, the
// highlighted row, whether a chosen row replaces the selected tab's page,
// and how often the bar has been opened (each opening focuses the field and
// selects its text again). One per command bar, kept between openings.
// Every setter notifies only on a change. Main thread only.

#include <cstddef>
#include <string>

#include "Base/Observed.hpp"

namespace app {

class CommandBarModel {
 public:
  const std::string& text() const { return text_(); }
  void setText(std::string text) { text_.set(std::move(text)); }

  // The position of the highlighted row.
  int selected() const { return selected_(); }
  void setSelected(int position) { selected_.set(position); }

  bool inCurrentTab() const { return inCurrentTab_(); }
  void setInCurrentTab(bool inCurrentTab) { inCurrentTab_.set(inCurrentTab); }

  int opened() const { return opened_(); }
  void countOpening() { opened_.set(opened_() + 1); }

  // Moves the highlight `step` rows (+1 down, -1 up) among `count` rows,
  // wrapping from the last to the first and back; nothing without rows.
  void move(int step, std::size_t count);

 private:
  base::Observed<std::string> text_;
  base::Observed<int> selected_{0};
  base::Observed<bool> inCurrentTab_{false};
  base::Observed<int> opened_{0};
};

}  // namespace app
