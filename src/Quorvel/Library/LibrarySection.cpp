/*
 * Maps sections to their titles and symbols, and keeps the shown section in step with the user
 * defaults. The title doubles as the stored text: setSection writes it, and the observer reads it
 * back through librarySectionNamed.
 */
#include "Quorvel/Library/LibrarySection.hpp"

#include <string>

#include "Base/Defaults.hpp"

namespace app {

// Changing a title also changes the stored name: a default saved under the old text then names no
// section and reads as Spaces.
std::string_view titleOf(LibrarySection section) {
  switch (section) {
    case LibrarySection::media:
      return "Media";
    case LibrarySection::downloads:
      return "Downloads";
    case LibrarySection::spaces:
      return "Spaces";
    case LibrarySection::archive:
      return "Archived Tabs";
  }
  return "Spaces";
}

std::string_view symbolOf(LibrarySection section) {
  switch (section) {
    case LibrarySection::media:
      return "photo.on.rectangle";
    case LibrarySection::downloads:
      return "arrow.down.circle";
    case LibrarySection::spaces:
      return "square.on.square";
    case LibrarySection::archive:
      return "archivebox";
  }
  return "square.on.square";
}

std::optional<LibrarySection> librarySectionNamed(std::string_view name) {
  for (LibrarySection section : allLibrarySections) {
    if (titleOf(section) == name) return section;
  }
  return std::nullopt;
}

LibrarySection LibrarySectionPreference::stored(const base::Defaults* defaults) {
  if (!defaults) return LibrarySection::spaces;
  std::optional<std::string> name = defaults->stringValue(key);
  std::optional<LibrarySection> section = name ? librarySectionNamed(*name) : std::nullopt;
  return section.value_or(LibrarySection::spaces);
}

// The current value is loaded first; from then on the observer rereads the default whenever it is
// told of a change.
LibrarySectionPreference::LibrarySectionPreference(base::Defaults* defaults)
    : defaults_(defaults), section_(stored(defaults)) {
  if (defaults_) {
    watch_ = defaults_->observe(key, [this] { section_.set(stored(defaults_)); });
  }
}

void LibrarySectionPreference::setSection(LibrarySection section) {
  if (defaults_) {
    defaults_->set(key, std::string(titleOf(section)));  // the observer follows
  }
  // Without defaults this is the only update. With them it repeats the value just written.
  section_.set(section);
}

}  // namespace app
