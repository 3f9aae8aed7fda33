#pragma once

// Painting a laid-out tree onto a cairo context, and onto a bitmap.

#include "Base/Geometry.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Color.hpp"

typedef struct _cairo cairo_t;

namespace ui {

class Node;
class TextEngine;

struct PaintContext {
  cairo_t* cr;
  TextEngine& text;
  // When only part of the window is painted again: that part, in window
  // pixels. Nodes whose painted ink (Node::paintedInk) lies outside it are
  // passed over.
  const base::Rect* dirty = nullptr;
};

// Paints `root` onto `cr` in its current user space (window coordinates);
// with `dirty`, only what reaches into it (the caller clips to it).
void paint(const Node& root, cairo_t* cr, TextEngine& text, const base::Rect* dirty = nullptr);

// Paints `root` onto a new bitmap of `size` pixels filled with `background`.
Bitmap render(const Node& root, base::Size size, TextEngine& text, Color background = Color::clear());

}  // namespace ui
