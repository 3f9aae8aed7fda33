/*
 * Builds a row of buttons, one for each position from 0 to count - 1, and marks the one at index
 * with a wide accent capsule. It keeps no state of its own: a tap reports its position through go,
 * and the capsule moves when the view is built again with another index.
 */
#include "Quorvel/Onboarding/PageDots.hpp"

#include <utility>
#include <vector>

#include "Quorvel/Onboarding/OnboardingLook.hpp"

namespace app {

using ui::View;

namespace {

constexpr double dotHeight = 7;
constexpr double currentWidth = 22;
constexpr double spacing = 7;
// Above and below each dot: a dot alone is too small to hit.
constexpr double tapMargin = 6;

}  // namespace

std::string PageDots::label(int position, int count) {
  return "Page " + std::to_string(position + 1) + " of " + std::to_string(count);
}

View PageDots::body(ui::Ctx&) const {
  std::vector<View> dots;
  for (int position = 0; position < count; ++position) {
    const bool current = position == index;
    View face = ui::Capsule()
                    .fill(current ? Welcome::sun : ui::Color::gray(1, 0.2))
                    .frame(current ? currentWidth : dotHeight, dotHeight)
                    .padding(ui::Edges::vertical, tapMargin)
                    .contentShape(ui::Shape::rectangle());
    // The button holds its own copy of go, so a tap does not reach back into this PageDots value.
    // With an empty go the tap does nothing.
    std::function<void(int)> tapped = go;
    dots.push_back(ui::Button(std::move(face), [tapped, position] {
                     if (tapped) tapped(position);
                   })
                       .accessibilityLabel(label(position, count))
                       .accessibilityTraits(current ? ui::AccessibilityTraits::button | ui::AccessibilityTraits::selected
                                                    : ui::AccessibilityTraits::button));
  }
  return ui::HStack(ui::VerticalAlignment::center, spacing, std::move(dots))
      .animation(ui::Animation::spring(0.3, 1.0), index);
}

}  // namespace app
