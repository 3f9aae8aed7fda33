#pragma once

// Behaviour both window systems share, written once and run against each:
// the in-memory fake (unit) and X11 under Xvfb and openbox (x11). A driver
// stands for "the rest of the desktop": it makes other clients' windows,
// presses keys and reads the clipboard as another program would.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ApplicationIdentity.hpp"
#include "Platform/WindowSystem.hpp"

namespace platform::contract {

class Driver {
 public:
  virtual ~Driver() = default;
  virtual WindowSystem& system() = 0;
  // Another client's ordinary window at `frame` (model coordinates), in front.
  virtual WindowId addForeignWindow(const base::Rect& frame, int pid, const std::string& instance,
                                    const std::string& className) = 0;
  virtual void raiseForeignWindow(WindowId id) = 0;
  virtual void pressKey(const KeyChord& chord) = 0;
  // Another client takes the chord for itself.
  virtual void holdHotKeyElsewhere(const KeyChord& chord) = 0;
  // The clipboard's text as another client reads it.
  virtual std::optional<std::string> clipboardReadElsewhere() = 0;
  // Delivers pending events until `condition` holds; false when it never did
  // within the driver's bound.
  virtual bool waitUntil(const std::function<bool()>& condition) = 0;
  // Delivers everything that has already happened.
  virtual void settle() = 0;
};

inline std::vector<WindowId> onScreenOrder(WindowSystem& system) {
  std::vector<WindowId> ids;
  for (const auto& info : system.windowList()) {
    if (info.onScreen) ids.push_back(info.id);
  }
  return ids;
}

// The ids of `wanted` in the order they stand in the window list, front first.
inline std::vector<WindowId> relativeOrder(WindowSystem& system, const std::vector<WindowId>& wanted) {
  std::vector<WindowId> order;
  for (WindowId id : onScreenOrder(system)) {
    if (std::ranges::find(wanted, id) != wanted.end()) order.push_back(id);
  }
  return order;
}

inline void panelKeptDirectlyAboveAnotherClientsWindow(Driver& driver) {
  WindowSystem& system = driver.system();
  WindowId page = driver.addForeignWindow({400, 200, 600, 400}, 4101, "page", "Page");
  WindowId cover = driver.addForeignWindow({500, 250, 600, 400}, 4102, "cover", "Cover");
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {139, 200, 257, 400}});
  panel->orderFront();
  ASSERT_TRUE(driver.waitUntil([&] { return relativeOrder(system, {panel->id(), page, cover}).size() == 3; }));

  ASSERT_TRUE(system.orderAbove(*panel, page).ok());
  EXPECT_TRUE(driver.waitUntil([&] {
    return relativeOrder(system, {panel->id(), page, cover}) == std::vector<WindowId>{cover, panel->id(), page};
  })) << "the panel stands between the page and the window above it";

  driver.raiseForeignWindow(page);
  EXPECT_TRUE(driver.waitUntil([&] {
    return relativeOrder(system, {panel->id(), page, cover}) == std::vector<WindowId>{panel->id(), page, cover};
  })) << "the panel follows its page to the front";
}

inline void orderingAboveAnUnknownWindowFails(Driver& driver) {
  auto panel = driver.system().createWindow({.kind = WindowKind::panel, .frame = {0, 0, 257, 300}});
  panel->orderFront();
  EXPECT_FALSE(driver.system().orderAbove(*panel, 0x7ffffff0).ok());
}

inline void orderingAnOrdinaryWindowAboveAnotherFails(Driver& driver) {
  WindowId page = driver.addForeignWindow({400, 200, 600, 400}, 4103, "page", "Page");
  auto window = driver.system().createWindow({.kind = WindowKind::window, .frame = {139, 200, 257, 400}});
  window->orderFront();
  auto ordered = driver.system().orderAbove(*window, page);
  ASSERT_FALSE(ordered.ok());
  EXPECT_NE(ordered.message().find("panel"), std::string::npos) << ordered.message();
}

inline void windowListNamesAnotherClientsWindow(Driver& driver) {
  WindowSystem& system = driver.system();
  WindowId id = driver.addForeignWindow({300, 300, 500, 350}, 4242, "chromium", "Chromium");
  std::optional<WindowInfo> found;
  ASSERT_TRUE(driver.waitUntil([&] {
    for (const auto& info : system.windowList()) {
      if (info.id == id && info.onScreen) found = info;
    }
    return found.has_value();
  }));
  EXPECT_EQ(found->pid, 4242);
  EXPECT_EQ(found->application, identity::chromeForTesting);
  EXPECT_EQ(found->layer, layer::normal);
  EXPECT_FALSE(found->ours);
  // The outer frame holds the window's content (a decoration may add to it).
  EXPECT_TRUE(found->frame.contains(base::Rect{300, 300, 500, 350})) << found->frame;
}

inline void hotKeyRunsWhenPressedAndStopsWhenReleased(Driver& driver) {
  int presses = 0;
  KeyChord chord{Key::k, Modifiers::control() | Modifiers::alt()};
  auto registration = driver.system().registerHotKey(chord, [&] { ++presses; });
  ASSERT_TRUE(registration.ok()) << registration.message();
  driver.pressKey(chord);
  EXPECT_TRUE(driver.waitUntil([&] { return presses == 1; }));

  registration.value().reset();
  driver.pressKey(chord);
  driver.settle();
  EXPECT_EQ(presses, 1);
  // Released, the chord can be had again.
  EXPECT_TRUE(driver.system().registerHotKey(chord, [] {}).ok());
}

inline void hotKeyHeldByAnotherClientIsReportedAsAFailure(Driver& driver) {
  KeyChord chord{Key::j, Modifiers::control() | Modifiers::shift()};
  driver.holdHotKeyElsewhere(chord);
  auto registration = driver.system().registerHotKey(chord, [] {});
  ASSERT_FALSE(registration.ok());
  EXPECT_NE(registration.message().find("Ctrl+Shift+J"), std::string::npos) << registration.message();
  EXPECT_TRUE(platform::WindowSystem::takenElsewhere(registration.error())) << registration.message();
}

inline void hotKeyRegisteredTwiceIsReportedAsAFailure(Driver& driver) {
  KeyChord chord{Key::digit5, Modifiers::super()};
  auto first = driver.system().registerHotKey(chord, [] {});
  ASSERT_TRUE(first.ok());
  auto second = driver.system().registerHotKey(chord, [] {});
  ASSERT_FALSE(second.ok());
  // Ours already: not another program's.
  EXPECT_FALSE(platform::WindowSystem::takenElsewhere(second.error())) << second.message();
}

inline void clipboardTextIsReadBackByUsAndByAnotherClient(Driver& driver) {
  const std::string text = "https://example.org/ä?q=1 [x](y)";
  driver.system().setClipboardText(text);
  EXPECT_EQ(driver.clipboardReadElsewhere(), text);

  std::optional<std::optional<std::string>> read;
  driver.system().readClipboardText([&](std::optional<std::string> value) { read = std::move(value); });
  ASSERT_TRUE(driver.waitUntil([&] { return read.has_value(); }));
  EXPECT_EQ(*read, text);
}

}  // namespace platform::contract
