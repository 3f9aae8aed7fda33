#include "Platform/X11/X11HotKeys.hpp"

#include "Platform/X11/Xlib.hpp"

#include <algorithm>

#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11Keys.hpp"

namespace platform::x11 {

struct HotKeys::HotKey {
  KeyChord chord;
  int keycode = 0;
  unsigned int mask = 0;
  std::function<void()> action;
};

HotKeys::HotKeys(Connection& connection) : connection_(connection) {
  // Which modifier Num Lock is (usually Mod2).
  Display* d = connection_.display();
  if (XModifierKeymap* map = XGetModifierMapping(d)) {
    KeyCode numLock = XKeysymToKeycode(d, XK_Num_Lock);
    for (int m = 0; m < 8; ++m) {
      for (int k = 0; k < map->max_keypermod; ++k) {
        if (numLock != 0 && map->modifiermap[m * map->max_keypermod + k] == numLock) numLockMask_ = 1u << m;
      }
    }
    XFreeModifiermap(map);
  }
}

HotKeys::~HotKeys() {
  weak_.invalidate();
  Display* d = connection_.display();
  for (const auto& key : hotKeys_) {
    for (unsigned int extra : {0u, static_cast<unsigned>(LockMask), numLockMask_, LockMask | numLockMask_}) {
      XUngrabKey(d, key->keycode, key->mask | extra, connection_.root());
    }
  }
}

base::Result<base::Subscription> HotKeys::add(const KeyChord& chord, std::function<void()> action) {
  Display* d = connection_.display();
  if (std::ranges::any_of(hotKeys_, [&](const auto& key) { return key->chord == chord; })) {
    return base::Error{describe(chord) + " is already registered"};
  }
  unsigned long keysym = keysymFor(chord.key);
  int keycode = keysym ? XKeysymToKeycode(d, keysym) : 0;
  if (keycode == 0) return base::Error{"the keyboard has no key for " + describe(chord)};
  unsigned int mask = modifierMask(chord.modifiers);
  std::vector<unsigned int> variants{0, LockMask};
  if (numLockMask_) {
    variants.push_back(numLockMask_);
    variants.push_back(LockMask | numLockMask_);
  }
  ErrorTrap trap(d);
  for (unsigned int extra : variants) {
    XGrabKey(d, keycode, mask | extra, connection_.root(), False, GrabModeAsync, GrabModeAsync);
  }
  if (trap.finish() != 0) {
    ErrorTrap undo(d);
    for (unsigned int extra : variants) XUngrabKey(d, keycode, mask | extra, connection_.root());
    undo.finish();
    return base::Error{describe(chord) + " is taken by another application"};
  }
  auto key = std::make_shared<HotKey>(HotKey{chord, keycode, mask, std::move(action)});
  hotKeys_.push_back(key);
  base::WeakPtr<HotKeys> alive = weak_.weak();
  std::weak_ptr<HotKey> weakKey = key;
  return base::Subscription([this, alive, weakKey, variants] {
    auto key = weakKey.lock();
    if (!alive || !key) return;
    Display* d = connection_.display();
    for (unsigned int extra : variants) XUngrabKey(d, key->keycode, key->mask | extra, connection_.root());
    XFlush(d);
    std::erase(hotKeys_, key);
  });
}

void HotKeys::pressed(unsigned int keycode, unsigned int state) {
  unsigned int relevant = state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
  for (const auto& hotKey : hotKeys_) {
    if (hotKey->keycode == static_cast<int>(keycode) && hotKey->mask == relevant) {
      auto keep = hotKey;  // the action may release its own registration
      keep->action();
      return;
    }
  }
}

}  // namespace platform::x11
