#pragma once

// The renderer of tooltips: the help text in a small bordered box, at most
// 300 points wide, wrapping beyond that.

#include <string>

#include "UI/View.hpp"

namespace ui {

View Tooltip(std::string text);

}  // namespace ui
