#pragma once

// Keys and modifiers, as the application names them everywhere (Base/Key.hpp).

#include "Base/Key.hpp"

namespace platform {

using base::describe;
using base::digitKey;
using base::Key;
using base::KeyChord;
using base::keyName;
using base::Modifiers;

}  // namespace platform
