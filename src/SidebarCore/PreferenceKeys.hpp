#pragma once

// Every preference the application keeps, each named once, with the type of
// value it holds: whoever reads a key reads the same name and knows what to
// expect there. The names are stored in the user's preferences file: never
// rename one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sidebar::preference {

template <class Value>
struct Key {
  using Type = Value;
  std::string_view name;
  constexpr operator std::string_view() const { return name; }
};

// Whether the whole sidebar is paused.
inline constexpr Key<bool> paused{"paused"};
// The name of the search engine the command bar searches with.
inline constexpr Key<std::string> searchEngine{"searchEngine"};
// After how many whole hours a Today tab goes to the archive; 0 or unset:
// never.
inline constexpr Key<std::int64_t> archiveAfterHours{"archiveAfterHours"};
// The Library section shown last.
inline constexpr Key<std::string> librarySection{"librarySection"};
// The arrangement of the sidebar windows, encoded (data).
inline constexpr Key<std::string> sidebarWindows{"sidebarWindows"};
// The labels of the taken shortcuts the user was told of ("Ctrl+Alt+→").
inline constexpr Key<std::vector<std::string>> toldTakenShortcuts{"toldTakenShortcuts"};
// Extension identifiers allowed besides those the application was built with.
inline constexpr Key<std::vector<std::string>> extensionIDs{"extensionIDs"};
// Whether test sessions are recorded ("Record Test Session").
inline constexpr Key<bool> recordTestSession{"recordTestSession"};
// Whether the preferences of the earlier development build were copied.
inline constexpr Key<bool> migratedFromPennaroy{"migratedFromPennaroy"};

// The onboarding: whether it was finished, the page it stood on (the page's
// raw value) while unfinished, whether the Chrome page is to remind the user
// of the extension, and whether the What's New card was seen.
inline constexpr Key<bool> onboardingDone{"onboarding.done"};
inline constexpr Key<std::int64_t> onboardingPage{"onboarding.page"};
inline constexpr Key<bool> onboardingRemindExtension{"onboarding.remindExtension"};
inline constexpr Key<bool> whatsNewSeen{"whatsNew.seen"};

}  // namespace sidebar::preference
