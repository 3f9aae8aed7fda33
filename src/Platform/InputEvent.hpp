#pragma once

// Input delivered to our windows, as the application names it everywhere
// (Base/InputEvent.hpp).

#include "Base/InputEvent.hpp"
#include "Platform/Key.hpp"

namespace platform {

using base::InputEvent;
using base::KeyEvent;
using base::MouseButton;
using base::MouseButtons;
using base::PointerEvent;
using base::ScrollEvent;

}  // namespace platform
