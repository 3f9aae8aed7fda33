#pragma once

// Shapes as views. A shape takes all it is offered (10 × 10 when nothing is
// offered) and is filled with the foreground unless told otherwise:
//
//   RoundedRectangle(10).fill(theme.card)
//   RoundedRectangle(10).strokeBorder(Color::black().opacity(0.5), {.lineWidth = 1.5, .dash = {4, 3}})
//   Circle().fill(Color::white())

#include "UI/Paint.hpp"
#include "UI/Shape.hpp"
#include "UI/View.hpp"

namespace ui {

class ShapeView : public View {
 public:
  explicit ShapeView(Shape shape);

  const Shape& shape() const { return shape_; }
  operator Shape() const { return shape_; }  // NOLINT: a shape view gives its outline to clipShape and contentShape

  View fill(Paint paint) const;
  // A line centred on the outline (half of it outside).
  View stroke(Paint paint, StrokeStyle style = {}) const;
  // A line just inside the outline.
  View strokeBorder(Paint paint, StrokeStyle style = {}) const;

 private:
  Shape shape_;
};

ShapeView Rectangle();
ShapeView RoundedRectangle(double cornerRadius, CornerStyle style = CornerStyle::continuous);
ShapeView Circle();
ShapeView Capsule();
ShapeView Ellipse();

}  // namespace ui
