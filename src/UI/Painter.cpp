/*
 * Paints a node tree onto a cairo context, or into a new bitmap filled first with any visible
 * background. The context's state is saved and restored around the tree.
 */
#include "UI/Painter.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "UI/Node.hpp"

namespace ui {

void paint(const Node& root, cairo_t* cr, TextEngine& text, const base::Rect* dirty) {
  PaintContext context{cr, text, dirty};
  cairo_save(cr);
  root.paint(context);
  cairo_restore(cr);
}

Bitmap render(const Node& root, base::Size size, TextEngine& text, Color background) {
  // Fractional sizes round up, so 100.2 gives 101 pixels and no edge is cut off.
  Bitmap bitmap(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
  cairo_t* cr = cairo_create(bitmap.surface());
  if (background.alpha > 0) {
    cairo_set_source_rgba(cr, background.red, background.green, background.blue, background.alpha);
    cairo_paint(cr);
  }
  paint(root, cr, text);
  cairo_destroy(cr);
  cairo_surface_flush(bitmap.surface());
  return bitmap;
}

}  // namespace ui
