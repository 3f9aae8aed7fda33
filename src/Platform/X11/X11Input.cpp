/*
 * Turns X events for our windows into pointer, scroll and key events and hands them to the window
 * they name, which links_.ours finds; events for other windows are dropped. handleDeviceEvent()
 * sorts XInput 2 events into crossings, motion, wheel clicks and buttons, and handleKey() takes
 * core key events. Three things carry over between events: the last press for click counts, the
 * key codes held down, and what scrollAxes_ knows of each device. pointerLocation() and
 * pressedButtons() use none of these and ask the server instead.
 */
#include "Platform/X11/X11Input.hpp"

#include "Platform/X11/Xlib.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "Platform/Coordinates.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11Keys.hpp"
#include "Platform/X11/X11Window.hpp"

namespace platform::x11 {

namespace {

// Two presses of one button within this time and distance make a double click.
constexpr unsigned long doubleClickMilliseconds = 400;
constexpr double doubleClickDistance = 4;

MouseButton buttonOf(int detail) {
  switch (detail) {
    case 1: return MouseButton::left;
    case 2: return MouseButton::middle;
    case 3: return MouseButton::right;
    case 8: return MouseButton::back;
    case 9: return MouseButton::forward;
    default: return MouseButton::none;
  }
}

// The mask holds only mask_len bytes, so the loop stops at its end: with one byte, bits 1 to 7 are
// tested and buttons 8 and 9 are not read.
MouseButtons buttonsOf(const XIButtonState& state) {
  MouseButtons buttons;
  for (int b = 1; b < state.mask_len * 8 && b <= 9; ++b) {
    if (XIMaskIsSet(state.mask, b)) buttons = buttons.with(buttonOf(b));
  }
  return buttons;
}

// The core mask has no bits for buttons 8 and 9, so back and forward cannot be reported from it.
MouseButtons buttonsOfCoreMask(unsigned int mask) {
  MouseButtons buttons;
  if (mask & Button1Mask) buttons = buttons.with(MouseButton::left);
  if (mask & Button2Mask) buttons = buttons.with(MouseButton::middle);
  if (mask & Button3Mask) buttons = buttons.with(MouseButton::right);
  return buttons;
}

}  // namespace

// The connection is kept by reference and must outlive this object.
Input::Input(Connection& connection, Links links) : connection_(connection), links_(std::move(links)) {}

void Input::handleDeviceEvent(XEvent& event) {
  Display* d = connection_.display();
  // The cookie's data must be fetched before it is read. Once that succeeds, the guard below frees
  // it on every return path; when it fails there is nothing to free.
  if (!XGetEventData(d, &event.xcookie)) return;
  struct Release {
    Display* d;
    XGenericEventCookie* cookie;
    ~Release() { XFreeEventData(d, cookie); }
  } release{d, &event.xcookie};

  const double rootHeight = links_.rootHeight();
  int type = event.xcookie.evtype;
  if (type == XI_DeviceChanged) {
    auto* changed = static_cast<XIDeviceChangedEvent*>(event.xcookie.data);
    // The device's axes may have changed, so the next motion from it has to query them again.
    scrollAxes_.forget(changed->sourceid);
    return;
  }
  if (type == XI_Enter || type == XI_Leave) {
    auto* crossing = static_cast<XIEnterEvent*>(event.xcookie.data);
    // The time is noted before the window is looked up, so events for windows that are not ours
    // count too.
    links_.noteTime(crossing->time);
    X11Window* window = links_.ours(crossing->event);
    if (!window) return;
    scrollAxes_.restart();  // the axes kept counting while the pointer was away
    PointerEvent pointer{.kind = type == XI_Enter ? PointerEvent::Kind::enter : PointerEvent::Kind::leave,
                         .location = {crossing->event_x, crossing->event_y},
                         .screenLocation = flipped(base::Point{crossing->root_x, crossing->root_y}, rootHeight),
                         .buttons = buttonsOf(crossing->buttons),
                         .modifiers = modifiersFrom(static_cast<unsigned>(crossing->mods.effective))};
    window->input.emit(pointer);
    return;
  }
  // The cast below holds only for these three types, which share the XIDeviceEvent layout.
  if (type != XI_ButtonPress && type != XI_ButtonRelease && type != XI_Motion) return;
  auto* device = static_cast<XIDeviceEvent*>(event.xcookie.data);
  links_.noteTime(device->time);
  X11Window* window = links_.ours(device->event);
  if (!window) return;
  base::Point location{device->event_x, device->event_y};
  base::Point screen = flipped(base::Point{device->root_x, device->root_y}, rootHeight);
  Modifiers modifiers = modifiersFrom(static_cast<unsigned>(device->mods.effective));
  MouseButtons held = buttonsOf(device->buttons);

  if (type == XI_Motion) {
    // Smooth scrolling: the scroll valuators that moved since the last event.
    if (!scrollAxes_.knows(device->sourceid)) {
      // Collects the number, direction and increment of each scroll valuator. If the query fails,
      // the device is described with an empty list.
      std::vector<ScrollAxes::Axis> axes;
      int count = 0;
      if (XIDeviceInfo* info = XIQueryDevice(d, device->sourceid, &count)) {
        for (int i = 0; i < info->num_classes; ++i) {
          if (info->classes[i]->type != XIScrollClass) continue;
          auto* scroll = reinterpret_cast<XIScrollClassInfo*>(info->classes[i]);
          axes.push_back({scroll->number, scroll->scroll_type == XIScrollTypeHorizontal, scroll->increment});
        }
        XIFreeDeviceInfo(info);
      }
      scrollAxes_.describe(device->sourceid, axes);
    }
    std::vector<std::pair<int, double>> positions;
    // The values are packed: there is one for each bit set in the mask, not one per valuator. With
    // bits 0 and 3 set and values 10 and 250, the pairs are (0, 10) and (3, 250), so the pointer
    // may advance only on a set bit.
    const double* value = device->valuators.values;
    for (int n = 0; n < device->valuators.mask_len * 8; ++n) {
      if (XIMaskIsSet(device->valuators.mask, n)) positions.emplace_back(n, *value++);
    }
    auto movement = scrollAxes_.moved(device->sourceid, positions);
    // A motion event is delivered as a scroll or as a move, not as both.
    if (movement.any()) {
      window->scrolled(ScrollEvent{.location = location, .screenLocation = screen, .dx = movement.dx,
                                   .dy = movement.dy, .precise = true, .modifiers = modifiers});
      return;
    }
    window->input.emit(PointerEvent{.kind = PointerEvent::Kind::move, .location = location,
                                    .screenLocation = screen, .buttons = held, .modifiers = modifiers});
    return;
  }

  int detail = device->detail;
  if (detail >= 4 && detail <= 7) {
    // Wheel clicks. A device with scroll valuators also sends them, marked
    // as emulated: those were already delivered as smooth scrolling.
    if (type != XI_ButtonPress || (device->flags & XIPointerEmulated)) return;
    // One click is one unit: buttons 4 and 5 give dy 1 and -1, buttons 6 and 7 give dx 1 and -1.
    ScrollEvent scroll{.location = location, .screenLocation = screen, .modifiers = modifiers};
    if (detail == 4) scroll.dy = 1;
    if (detail == 5) scroll.dy = -1;
    if (detail == 6) scroll.dx = 1;
    if (detail == 7) scroll.dx = -1;
    window->scrolled(scroll);
    return;
  }
  PointerEvent pointer{.kind = type == XI_ButtonPress ? PointerEvent::Kind::down : PointerEvent::Kind::up,
                       .location = location,
                       .screenLocation = screen,
                       .button = buttonOf(detail),
                       .buttons = held,
                       .modifiers = modifiers};
  if (type == XI_ButtonPress) {
    // XInput 2 reports the buttons as they were before the event, so a press has to add its own
    // button.
    held = held.with(pointer.button);
    // Each press is compared with the one before it, not with the first of the series. Presses of
    // one button at times 1000, 1300 and 1600 on one spot count 1, 2 and 3; another at 2100 comes
    // 500 later and starts again at 1. The distance is tested on each axis separately, in screen
    // coordinates, so a window that moves between the clicks does not matter.
    bool again = lastClick_.button == detail && device->time - lastClick_.time <= doubleClickMilliseconds &&
                 std::abs(lastClick_.location.x - screen.x) <= doubleClickDistance &&
                 std::abs(lastClick_.location.y - screen.y) <= doubleClickDistance;
    lastClick_ = Click{device->time, detail, screen, again ? lastClick_.count + 1 : 1};
    pointer.buttons = held;
    // A click into a panel that is not key makes it key, and still reaches it.
    // Not into a popup: a menu's or popover's keys reach it through the
    // window that opened it, which would lose the keyboard to its own popup
    // under the click (a popover's text field asks for the keyboard itself).
    if (pointer.button == MouseButton::left && window->kind() != WindowKind::popup && !window->isKey()) {
      window->makeKey();
    }
  } else {
    // The reported state still contains the button being released, so the set is rebuilt without
    // it.
    pointer.buttons = MouseButtons{};
    for (auto b : {MouseButton::left, MouseButton::middle, MouseButton::right, MouseButton::back, MouseButton::forward}) {
      if (held.contains(b) && b != pointer.button) pointer.buttons = pointer.buttons.with(b);
    }
  }
  // A release carries the count of its press, so the up of a double click also says 2. The release
  // of a button other than the last one pressed says 1.
  pointer.clickCount = lastClick_.button == detail ? lastClick_.count : 1;
  window->input.emit(pointer);
}

void Input::handleKey(XEvent& event) {
  XKeyEvent& key = event.xkey;
  X11Window* window = links_.ours(key.window);
  if (!window) return;
  char buffer[32];
  KeySym keysym = NoSymbol;
  // Only the keysym is used; the characters written to the buffer are ignored, and the text comes
  // from textFor().
  XLookupString(&key, buffer, sizeof buffer, &keysym, nullptr);
  bool repeat = false;
  if (event.type == KeyPress) {
    // The insertion fails when the key code is already in the set, which means no release was seen
    // since its last press. keyboardLeft() empties the set, or a key let go elsewhere would look
    // like a repeat at its next press.
    repeat = !keysDown_.insert(key.keycode).second;
  } else {
    keysDown_.erase(key.keycode);
  }
  // What the key types without Shift in the layout group in use (level one).
  const KeySym unshifted =
      XkbKeycodeToKeysym(key.display, static_cast<KeyCode>(key.keycode), static_cast<int>((key.state >> 13) & 0x3), 0);
  KeyEvent keyEvent{.kind = event.type == KeyPress ? KeyEvent::Kind::down : KeyEvent::Kind::up,
                    .key = keyForPress(keysym, unshifted, (key.state & ShiftMask) != 0),
                    .modifiers = modifiersFrom(key.state),
                    .repeat = repeat};
  // Shift does not count as a command: Shift+A types "A", while Ctrl+A sends the key with empty
  // text.
  bool commandHeld = (key.state & (ControlMask | Mod1Mask | Mod4Mask)) != 0;
  if (event.type == KeyPress && !commandHeld) keyEvent.text = textFor(keysym);
  window->input.emit(keyEvent);
}

// Waits for the server's answer, so the position is current even when no event has reached our
// windows. The root position has y growing downward and is flipped like the events' screen
// locations.
base::Point Input::pointerLocation() {
  ::Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(connection_.display(), connection_.root(), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
  return flipped(base::Point{static_cast<double>(rootX), static_cast<double>(rootY)}, links_.rootHeight());
}

MouseButtons Input::pressedButtons() {
  ::Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(connection_.display(), connection_.root(), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
  return buttonsOfCoreMask(mask);
}

}  // namespace platform::x11
