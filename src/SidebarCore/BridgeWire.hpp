#pragma once

// The bridge's frames in both directions: what a frame's body says (an event,
// and the profile identity a "hello" announces) and the frame of a command.
// Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "SidebarCore/BridgeEvent.hpp"

namespace sidebar::BridgeWire {

using Event = BridgeEvent;

struct Incoming {
  Event event;
  // The "profile" of a hello when it is a JSON string, checked by the caller.
  std::optional<std::string> helloProfile;
};

// Nothing when the body is not JSON, not an object, or no known event.
std::optional<Incoming> decode(std::string_view body);

// The 4-byte native-order length of `json`, then `json`.
std::string frame(std::string_view json);

// Whether `text` may stand as a profile identity: a lower-case UUID.
bool isProfileIdentity(std::string_view text);

// Whether `text` may stand as a page key: 1 to 128 characters, none of them
// a control character.
bool isPageKey(std::string_view text);

// The first page key of `event` that may not stand as one, if any.
std::optional<std::string> unusableKey(const BridgeEvent& event);

}  // namespace sidebar::BridgeWire
