#pragma once

// Readable system errors: the Linux name, its number and the C library's text,
// e.g. "ENAMETOOLONG (36): File name too long".

#include <string>

namespace base {

std::string errnoText(int error);

}  // namespace base
