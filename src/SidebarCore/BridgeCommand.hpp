#pragma once

// What the application asks of a browser. For Chrome each command becomes a
// JSON object that the socket server frames and sends; the Safari driver
// carries the values out itself. Commands are only ever written, never read.
//
// Rectangles are browser rectangles (origin at the top left of the main
// screen, y down), carried in a base::Rect: origin = left, top.

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/Result.hpp"
#include "SidebarCore/NavAction.hpp"

namespace sidebar {

struct BridgeCommand {
  // Show the page of this key: bring its window forward, else open one on
  // the address; place it at `bounds` when given.
  struct Open {
    std::string key;
    std::string url;
    std::optional<base::Rect> bounds;
    bool operator==(const Open&) const = default;
  };
  // Close the window of this key.
  struct Close {
    std::string key;
    bool operator==(const Close&) const = default;
  };
  // Go back, forward or reload in the window of this key.
  struct Navigate {
    std::string key;
    NavAction action = NavAction::reload;
    bool operator==(const Navigate&) const = default;
  };
  // Load this address in the window of this key.
  struct Go {
    std::string key;
    std::string url;
    bool operator==(const Go&) const = default;
  };
  // Move and size the window of this key.
  struct Place {
    std::string key;
    base::Rect bounds;
    bool operator==(const Place&) const = default;
  };
  // The application has paused; the keys of its pages in this browser.
  struct Pause {
    std::vector<std::string> keys;
    bool operator==(const Pause&) const = default;
  };
  // The application has resumed: the frame of each listed page's window, and
  // the page to focus when there is one.
  struct Resume {
    std::map<std::string, base::Rect> bounds;
    std::optional<std::string> focus;
    bool operator==(const Resume&) const = default;
  };
  // The frame the browser's front window is to take.
  struct Fit {
    base::Rect bounds;
    bool operator==(const Fit&) const = default;
  };
  // Nothing: sent every 20 seconds and after each hello.
  struct Ping {
    bool operator==(const Ping&) const = default;
  };

  // The application will not take this browser profile's pages (too many
  // new profiles came within the hour): why, and what the user can do, in a
  // sentence. Answers its hello instead of a ping and the pause state; the
  // host carries it like any frame.
  struct Refused {
    std::string message;
    bool operator==(const Refused&) const = default;
  };

  using Case = std::variant<Open, Close, Navigate, Go, Place, Pause, Resume, Fit, Ping, Refused>;
  Case command;

  bool operator==(const BridgeCommand&) const = default;

  template <class T>
  const T* as() const {
    return std::get_if<T>(&command);
  }

  // The page key of open, close, navigate, go and place; empty for the rest.
  // Tells which browser connection owns the command's window.
  std::string key() const;

  // The JSON text of the object the browser reads: "type" with the case
  // name, and the case's fields, keys sorted, compact; an absent bounds or
  // focus is left out. A rectangle is {"height", "left", "top", "width"}:
  // the smallest x and y and the non-negative extents, unrounded. Fails on
  // a number that is not finite, which JSON cannot carry. Written straight
  // into the text, since a click waits for it. Pure; any thread.
  base::Result<std::string> text() const;
};

}  // namespace sidebar
