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

}  // namespace ui
