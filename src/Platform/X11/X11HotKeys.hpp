#pragma once

// Global hot keys: passive grabs of a key with its modifiers on the root
// window, taken with the Caps Lock and Num Lock variants too, so a hot key
// still fires with either lock on. A chord is registered once; a grab held
// by another program is reported as taken.

#include <functional>
#include <memory>
#include <vector>

#include "Base/Result.hpp"
#include "Base/Signal.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/Key.hpp"

namespace platform::x11 {

class Connection;

class HotKeys {
 public:
  explicit HotKeys(Connection& connection);
  // Releases every grab still held.
  ~HotKeys();
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  // The hot key lasts as long as the subscription.
  base::Result<base::Subscription> add(const KeyChord& chord, std::function<void()> action);

  // A key pressed on the root window (`state` as X reports it): runs the
  // hot key it matches, if any.
  void pressed(unsigned int keycode, unsigned int state);

 private:
  struct HotKey;

  Connection& connection_;
  unsigned int numLockMask_ = 0;
  std::vector<std::shared_ptr<HotKey>> hotKeys_;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<HotKeys> weak_{this};
};

}  // namespace platform::x11
