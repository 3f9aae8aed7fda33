/*
 * Builds the tooltip from the inside out: the text wraps within its maximum width first, then
 * padding, fill and border go around the result.
 */
#include "UI/Tooltip.hpp"

#include "UI/ShapeView.hpp"
#include "UI/Text.hpp"

namespace ui {

View Tooltip(std::string text) {
  return Text(std::move(text))
      .font(Font::system(11))
      .foreground(Color::gray(0, 0.85))
      .frame({.maxWidth = 300, .alignment = Alignment::leading()})
      .padding(EdgeInsets{3, 6, 3, 6})
      .background(RoundedRectangle(3).fill(Color::gray(0.96)))
      .overlay(RoundedRectangle(3).strokeBorder(Color::gray(0, 0.2)).allowsHitTesting(false));
}

}  // namespace ui
