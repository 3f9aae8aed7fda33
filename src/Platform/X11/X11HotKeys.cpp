/*
 * Registers system-wide key chords as passive grabs on the root window and runs their actions when
 * the keys are pressed. A chord is grabbed once per combination of Caps Lock and Num Lock, and
 * pressed() ignores those locks when it looks for the match. Registration sends a whole batch of
 * grabs, waits once, then uses the request serials to tell which chords failed. A successful one
 * lives in hotKeys_ until its subscription is released or this object goes.
 */
#include "Platform/X11/X11HotKeys.hpp"

#include "Platform/X11/Xlib.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "Platform/X11/X11Connection.hpp"
#include "Platform/WindowSystem.hpp"
#include "Platform/X11/X11Keys.hpp"

namespace platform::x11 {

// Keycode and mask stay as they were grabbed, so matching and release use the same values even if
// the keyboard mapping changes later.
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
        // The map has eight rows of max_keypermod keycodes, and row m stands for modifier bit m:
        // Num Lock found in row 4 gives 1 << 4 = 16, Mod2. Unused slots hold 0, so a keyboard
        // without Num Lock must not be compared.
        if (numLock != 0 && map->modifiermap[m * map->max_keypermod + k] == numLock) numLockMask_ = 1u << m;
      }
    }
    XFreeModifiermap(map);
  }
}

HotKeys::~HotKeys() {
  // Subscriptions may outlive this object; once the handles expire, releasing one does nothing.
  weak_.invalidate();
  Display* d = connection_.display();
  for (const auto& key : hotKeys_) {
    for (unsigned int extra : {0u, static_cast<unsigned>(LockMask), numLockMask_, LockMask | numLockMask_}) {
      XUngrabKey(d, key->keycode, key->mask | extra, connection_.root());
    }
  }
}

// A grab matches the modifier state exactly, so a chord grabbed without the lock bits would fail
// while a lock is on. With Num Lock on Mod2, Control (4) is grabbed as 4, 6, 20 and 22.
std::vector<unsigned int> HotKeys::variants() const {
  std::vector<unsigned int> extras{0, LockMask};
  if (numLockMask_) {
    extras.push_back(numLockMask_);
    extras.push_back(LockMask | numLockMask_);
  }
  return extras;
}

base::Result<base::Subscription> HotKeys::add(const KeyChord& chord, std::function<void()> action) {
  std::vector<Request> one;
  one.push_back(Request{chord, std::move(action)});
  return std::move(addAll(std::move(one)).front());
}

std::vector<base::Result<base::Subscription>> HotKeys::addAll(std::vector<Request> requests) {
  Display* d = connection_.display();
  const std::vector<unsigned int> extras = variants();
  // Each grab's requests, by their serials, so that one wait tells which
  // grabs another client holds.
  struct Grab {
    std::size_t index;
    std::shared_ptr<HotKey> key;
    unsigned long from;
    unsigned long to;
  };
  std::vector<std::optional<base::Result<base::Subscription>>> answers(requests.size());
  std::vector<Grab> grabs;
  ErrorTrap trap(d);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const KeyChord& chord = requests[i].chord;
    auto same = [&](const auto& key) { return key->chord == chord; };
    // hotKeys_ is filled only after the wait, so duplicates inside this batch have to be looked
    // for in `grabs`.
    if (std::ranges::any_of(hotKeys_, same) ||
        std::ranges::any_of(grabs, [&](const Grab& grab) { return grab.key->chord == chord; })) {
      answers[i] = base::Error{describe(chord) + " is already registered"};
      continue;
    }
    unsigned long keysym = keysymFor(chord.key);
    int keycode = keysym ? XKeysymToKeycode(d, keysym) : 0;
    if (keycode == 0) {
      answers[i] = base::Error{"the keyboard has no key for " + describe(chord)};
      continue;
    }
    auto key = std::make_shared<HotKey>(HotKey{chord, keycode, modifierMask(chord.modifiers), std::move(requests[i].action)});
    // The range is half-open: four variants starting at serial 300 give from = 300 and to = 304.
    unsigned long from = NextRequest(d);
    for (unsigned int extra : extras) {
      XGrabKey(d, keycode, key->mask | extra, connection_.root(), False, GrabModeAsync, GrabModeAsync);
    }
    grabs.push_back(Grab{i, std::move(key), from, NextRequest(d)});
  }
  // Must come before failedWithin(): until the server has handled the grabs, their errors may not
  // have arrived.
  trap.finish();

  bool undone = false;
  for (Grab& grab : grabs) {
    if (trap.failedWithin(grab.from, grab.to)) {
      // Some variants may have been ours: none is kept.
      for (unsigned int extra : extras) XUngrabKey(d, grab.key->keycode, grab.key->mask | extra, connection_.root());
      undone = true;
      answers[grab.index] = base::Error{describe(grab.key->chord) + std::string(WindowSystem::hotKeyTaken)};
      continue;
    }
    hotKeys_.push_back(grab.key);
    answers[grab.index] = subscription(grab.key);
  }
  if (undone) XFlush(d);

  std::vector<base::Result<base::Subscription>> out;
  out.reserve(answers.size());
  // Each request was given an answer by one of the two loops, so the optional holds a value, in
  // the order of the requests.
  for (auto& answer : answers) out.push_back(std::move(*answer));
  return out;
}

base::Subscription HotKeys::subscription(const std::shared_ptr<HotKey>& key) {
  base::WeakPtr<HotKeys> alive = weak_.weak();
  // Weak, so that a subscription does not keep the action and what it captured alive.
  std::weak_ptr<HotKey> weakKey = key;
  return base::Subscription([this, alive, weakKey, extras = variants()] {
    auto key = weakKey.lock();
    if (!alive || !key) return;
    Display* d = connection_.display();
    for (unsigned int extra : extras) XUngrabKey(d, key->keycode, key->mask | extra, connection_.root());
    XFlush(d);
    std::erase(hotKeys_, key);
  });
}

void HotKeys::pressed(unsigned int keycode, unsigned int state) {
  // Drops the lock bits so that one stored mask fits the grabbed variants: state 20 (Control and
  // Mod2) becomes 4.
  unsigned int relevant = state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
  for (const auto& hotKey : hotKeys_) {
    if (hotKey->keycode == static_cast<int>(keycode) && hotKey->mask == relevant) {
      auto keep = hotKey;  // the action may release its own registration
      keep->action();
      // The action may have changed hotKeys_, so the loop must not go on with its iterator.
      return;
    }
  }
}

}  // namespace platform::x11
