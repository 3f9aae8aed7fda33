#pragma once

// A plain button: its label as it is, taking the clicks that land on what
// the label draws (give the label a content shape to take its whole frame).
// A click on a button runs its action alone, never the actions of the views
// around it. In a disabled environment the label is dimmed and clicks do
// nothing.
//
//   Button(Symbol("xmark").frame(24, 24).contentShape(Rectangle()), close)
//   Button("Clear", clear)

#include <functional>
#include <string>

#include "UI/View.hpp"

namespace ui {

View Button(View label, std::function<void()> action);
View Button(std::string title, std::function<void()> action);
// A button whose label shows whether it is pressed, as a push button is:
// from a left press on it while the pointer stays over it with the button
// down (leaving shows it released, coming back pressed again); the release
// over it runs the action. A disabled button never shows pressed.
//
//   Button([](bool pressed) { return Text("Go").scaleEffect(pressed ? 0.98 : 1); }, go)
//
// Keep the label's shape the same in both states (a scale of 1 rather than
// none), so that the press and its release find one view.
View Button(std::function<View(bool pressed)> label, std::function<void()> action);

}  // namespace ui
