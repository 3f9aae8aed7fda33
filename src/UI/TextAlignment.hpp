#pragma once

namespace ui {

// How the lines of wrapped text stand across the text's frame.
enum class TextAlignment { leading, center, trailing };

}  // namespace ui
