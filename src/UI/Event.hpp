#pragma once

// Input a host takes: the same values the platform layer delivers
// (Base/InputEvent.hpp).

#include "Base/InputEvent.hpp"
#include "UI/Key.hpp"

namespace ui {

using base::KeyEvent;
using base::MouseButton;
using base::MouseButtons;
using base::PointerEvent;
using base::ScrollEvent;

}  // namespace ui
