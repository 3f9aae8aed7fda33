#pragma once

// The bridge's frames in both directions: what a frame's body says (an event,
// and the profile identity a "hello" announces) and the frame of a command.
// Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sidebar::BridgeWire {

// The event as decoded from a frame: until the message vocabulary is wired
// in, the text of the frame's JSON object.
using Event = std::string;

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

}  // namespace sidebar::BridgeWire
