#pragma once

// What a browser reports to the application. Chrome's extension sends these
// as JSON objects through the native-messaging host and the socket server;
// the Safari driver makes them itself. Events are only ever read, never
// written. Every page key an event names is a checked PageKey: an event is
// made only once its keys have passed where they entered.
//
// Rectangles are browser rectangles: screen points with the origin at the
// top left of the main screen and y growing downwards, carried in a
// base::Rect as they came (origin = left, top).

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Base/Geometry.hpp"
#include "SidebarCore/PageKey.hpp"
#include "SidebarCore/RefusedInput.hpp"

namespace base {
class JsonValue;
}  // namespace base

namespace sidebar {

struct BridgeEvent {
  // The longest title or address kept from a browser, in bytes: longer ones
  // are cut at the last whole character within it, so one page cannot make
  // the saved state grow without bound (a page sets its own title).
  static constexpr std::size_t maxTextBytes = 64 * 1024;

  // A connection announces itself: the browser's name, then a blank and its
  // version when it gave one.
  struct Hello {
    std::string browser;
    // The browser's name alone, fit to name a profile after: the text
    // before its version (before the first blank that a digit follows, or a
    // blank at the end), trimmed, without control characters, cut between
    // characters to at most maxNameBytes; none where the browser gave no
    // name ("unknown") or nothing is left.
    std::optional<std::string> name() const;
    static constexpr std::size_t maxNameBytes = 64;
    bool operator==(const Hello&) const = default;
  };
  // A page window with this key exists.
  struct Live {
    PageKey key;
    bool operator==(const Live&) const = default;
  };
  // The page of this window has this address and title.
  struct Updated {
    PageKey key;
    std::optional<std::string> url;
    std::optional<std::string> title;
    bool loading = false;
    bool operator==(const Updated&) const = default;
  };
  // The window with this key is gone.
  struct Closed {
    PageKey key;
    bool operator==(const Closed&) const = default;
  };
  // The window with this key became the browser's focused window.
  struct Focused {
    PageKey key;
    bool operator==(const Focused&) const = default;
  };
  // These windows are minimized.
  struct Minimized {
    std::vector<PageKey> keys;
    bool operator==(const Minimized&) const = default;
  };
  // The browser is active, with the frame of its front window when given.
  struct Active {
    std::optional<base::Rect> bounds;
    bool operator==(const Active&) const = default;
  };
  // The browser has started, with the frame of its front window when given.
  struct Startup {
    std::optional<base::Rect> bounds;
    bool operator==(const Startup&) const = default;
  };
  // The browser opened a page window the application did not ask for.
  struct Adopted {
    PageKey key;
    std::optional<PageKey> openerKey;
    std::optional<std::string> url;
    std::optional<std::string> title;
    bool operator==(const Adopted&) const = default;
  };
  // The window with this key now has this frame.
  struct Moved {
    PageKey key;
    base::Rect bounds;
    bool operator==(const Moved&) const = default;
  };
  // The browser reports a failure, naming one window or none.
  struct Error {
    std::optional<PageKey> key;
    std::string message;
    bool operator==(const Error&) const = default;
  };
  // None of the browser's page windows is focused any longer.
  struct Blurred {
    bool operator==(const Blurred&) const = default;
  };

  using Case = std::variant<Hello, Live, Updated, Closed, Focused, Minimized, Active, Startup,
                            Adopted, Moved, Error, Blurred>;
  Case event;

  bool operator==(const BridgeEvent&) const = default;

  // The case if it is a T, else null.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&event);
  }

  // Reads an event leniently, member by member: a member of the wrong JSON
  // type counts as absent; a missing or unknown "type", or a required member
  // that does not count, gives no event. A key that is a string but may not
  // stand as a page key gives no event either, and is put in `refused` when
  // given. Never fails loudly. Pure; any thread.
  static std::optional<BridgeEvent> fromJson(const base::JsonValue& object,
                                             std::optional<RefusedInput>* refused = nullptr);

  // A rectangle object {"left", "top", "width", "height"}: four finite
  // numbers with width and height above 0; anything else gives none.
  static std::optional<base::Rect> rect(const std::optional<base::JsonValue>& value);
};

}  // namespace sidebar
