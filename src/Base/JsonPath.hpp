#pragma once

// How JSON errors name a place in a document: "spaces[2].pinned[0].kind".
// Keys that are not plain names are quoted and escaped
// (favoritesByProfile["a b"]), and long ones shortened, so that an error
// message built from outside input stays one readable line.

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Appends ".key" (or just "key" at the start, or ["key"] when quoted).
void appendJsonPathKey(std::string& path, std::string_view key);
// Appends "[index]".
void appendJsonPathIndex(std::string& path, std::size_t index);
// The text in double quotes, with quotes, backslashes and control characters
// escaped as in JSON, cut short (with "...") past 64 bytes.
std::string quoteJsonText(std::string_view text);

}  // namespace base
