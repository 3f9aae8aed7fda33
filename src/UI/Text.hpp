#pragma once

// Text and symbols, in the environment's font and foreground.

#include <string>

#include "UI/View.hpp"

namespace ui {

// Plain text (never markup). It wraps at word boundaries within the width it
// is offered; under a line limit the last line ends with "…", and text cut
// short that way takes the whole width offered. `.lineLimit(1)` keeps it on
// one line, truncated at the tail; `.truncationMode(Truncation::middle)` cuts
// such a line in the middle instead, keeping its start and end.
View Text(std::string text);

// A named symbol ("folder.fill", "xmark", ...) drawn from the Material Icons
// font through one table (SymbolTable.hpp), at the size of the environment's
// font. A name the table does not know draws nothing but keeps its room.
View Symbol(std::string name);

}  // namespace ui
