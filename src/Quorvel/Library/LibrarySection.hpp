#pragma once

// The four sections of the Library, in the order the rail lists them, and
// the user default "librarySection" that remembers the one shown. Anyone may
// write the default (the Space menu, shortcuts, the menu bar) just before
// opening the Library; the screen follows every write.

#include <array>
#include <optional>
#include <string_view>

#include "Base/Observed.hpp"
#include "Base/Signal.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace base {
class Defaults;
}  // namespace base

namespace app {

enum class LibrarySection { media, downloads, spaces, archive };

inline constexpr std::array<LibrarySection, 4> allLibrarySections = {
    LibrarySection::media, LibrarySection::downloads, LibrarySection::spaces, LibrarySection::archive};

// The section's title, which is also its stored name: "Media", "Downloads",
// "Spaces", "Archived Tabs".
std::string_view titleOf(LibrarySection section);
// The symbol the rail shows for it.
std::string_view symbolOf(LibrarySection section);
// The section a stored name names, compared whole; none for any other text.
std::optional<LibrarySection> librarySectionNamed(std::string_view name);

// The section shown, kept under "librarySection" in the user defaults: the
// Spaces section when the key is absent or names no section. Reading it in a
// view body redraws the view when anyone writes the default.
class LibrarySectionPreference {
 public:
  static constexpr std::string_view key = sidebar::preference::librarySection;

  // `defaults` may be null (nothing is remembered then); it must outlive this.
  explicit LibrarySectionPreference(base::Defaults* defaults);
  LibrarySectionPreference(const LibrarySectionPreference&) = delete;
  LibrarySectionPreference& operator=(const LibrarySectionPreference&) = delete;

  LibrarySection section() const { return section_(); }
  void setSection(LibrarySection section);

  // What the defaults hold now, read afresh.
  static LibrarySection stored(const base::Defaults* defaults);

 private:
  base::Defaults* defaults_;
  base::Observed<LibrarySection> section_;
  base::Subscription watch_;
};

}  // namespace app
