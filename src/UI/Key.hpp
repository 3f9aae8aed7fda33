#pragma once

// Keys and modifiers of key events and key equivalents: the same values the
// platform layer delivers (Base/Key.hpp).

#include "Base/Key.hpp"

namespace ui {

using base::describe;
using base::digitKey;
using base::Key;
using base::KeyChord;
using base::keyName;
using base::Modifiers;

}  // namespace ui
