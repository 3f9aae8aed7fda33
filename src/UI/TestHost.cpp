/*
 * Drives a Host the way a window would and reads back what it shows. Pointer, scroll and key calls
 * become events handed to Host::handle, while the finders, frames, dump and pictures start from
 * root(), which asks the host for its laid-out tree. Popups get TestHosts of their own, kept by
 * popup id and sharing this one's text engine and loop.
 */
#include "UI/TestHost.hpp"

#include <algorithm>

#include "Base/Check.hpp"
#include "UI/Painter.hpp"

namespace ui {

TestHost::TestHost(View root, base::Size size) : TestHost(std::move(root), size, Options{}) {}

TestHost::TestHost(View root, base::Size size, Options options) {
  // The fallback engine is made before the Host, which is given it by reference.
  if (!options.text) fixed_ = std::make_unique<FixedTextEngine>();
  TextEngine& text = options.text ? *options.text : *fixed_;
  loop_ = options.loop;
  host_ = std::make_unique<Host>(options.loop, text, std::move(root), size);
}

TestHost::~TestHost() {
  // Popup hosts borrow the text engine host_ was given, so they go first; fixed_, a member, is
  // destroyed after this body and outlasts both.
  popupHosts_.clear();
  host_.reset();
}

// Hosts of popups that have closed are discarded first, so a reference returned earlier lasts only
// until a call made after its popup closed. The host for an open popup is reused, and gets a new
// root only when the content node differs.
TestHost& TestHost::popup(std::size_t index) {
  const std::vector<Popup>& popups = host_->popups();
  QV_CHECK(index < popups.size());
  const Popup& popup = popups[index];
  for (auto it = popupHosts_.begin(); it != popupHosts_.end();) {
    const bool open = std::any_of(popups.begin(), popups.end(), [&](const Popup& p) { return p.id == it->first; });
    it = open ? std::next(it) : popupHosts_.erase(it);
  }
  PopupHost& entry = popupHosts_[popup.id];
  if (!entry.host) {
    entry.host = std::make_unique<TestHost>(popup.content, base::Size{1, 1}, Options{&host_->text(), loop_});
    // Holding the node keeps its address from being reused, so the pointer comparison on a later
    // call cannot mistake new content for old.
    entry.content = popup.content.node();
  } else if (entry.content != popup.content.node()) {
    entry.host->host().setRoot(popup.content);
    entry.content = popup.content.node();
  }
  entry.host->host().setSize(entry.host->host().idealSize());
  return *entry.host;
}

const Node& TestHost::root() { return host_->layout(); }

namespace {

// Parents come before their children, and the children of a match are searched too.
void collect(const Node& node, const std::function<bool(const Node&)>& match, std::vector<const Node*>& out) {
  if (match(node)) out.push_back(&node);
  for (const NodePtr& child : node.children()) collect(*child, match, out);
}

// Depth first: a match wins over any match inside it, and the search ends there.
const Node* first(const Node& node, const std::function<bool(const Node&)>& match) {
  if (match(node)) return &node;
  for (const NodePtr& child : node.children()) {
    if (const Node* found = first(*child, match)) return found;
  }
  return nullptr;
}

}  // namespace

std::vector<const Node*> TestHost::findAll(const std::function<bool(const Node&)>& match) {
  std::vector<const Node*> out;
  collect(root(), match, out);
  return out;
}

const Node* TestHost::findText(std::string_view text) {
  return first(root(), [&](const Node& n) { return n.kind() == "text" && n.text() == text; });
}

const Node* TestHost::findSymbol(std::string_view name) {
  return first(root(), [&](const Node& n) { return n.symbolName() == name; });
}

const Node* TestHost::findId(std::string_view id) {
  return first(root(), [&](const Node& n) { return n.explicitId() == id; });
}

const Node* TestHost::findLabel(std::string_view label) {
  return first(root(), [&](const Node& n) { return n.accessibilityLabel() == label; });
}

base::Rect TestHost::frameOfText(std::string_view text) {
  const Node* node = findText(text);
  QV_CHECK(node != nullptr);
  return node->frame();
}

base::Rect TestHost::frameOfId(std::string_view id) {
  const Node* node = findId(id);
  QV_CHECK(node != nullptr);
  return node->frame();
}

base::Rect TestHost::frameOfLabel(std::string_view label) {
  const Node* node = findLabel(label);
  QV_CHECK(node != nullptr);
  return node->frame();
}

const Node* TestHost::hit(base::Point point) { return root().hitTest(point); }

bool TestHost::moveTo(base::Point point) {
  return host_->handle(PointerEvent{.kind = PointerEvent::Kind::move, .location = point});
}

// Sends the press alone; click, drag and rightClick move the pointer there first.
bool TestHost::press(base::Point point, MouseButton button, int clickCount, Modifiers modifiers) {
  return host_->handle(PointerEvent{.kind = PointerEvent::Kind::down,
                                    .location = point,
                                    .button = button,
                                    .modifiers = modifiers,
                                    .clickCount = clickCount});
}

bool TestHost::release(base::Point point, MouseButton button, int clickCount, Modifiers modifiers) {
  return host_->handle(PointerEvent{.kind = PointerEvent::Kind::up,
                                    .location = point,
                                    .button = button,
                                    .modifiers = modifiers,
                                    .clickCount = clickCount});
}

void TestHost::click(base::Point point, int clickCount, Modifiers modifiers) {
  moveTo(point);
  press(point, MouseButton::left, clickCount, modifiers);
  release(point, MouseButton::left, clickCount, modifiers);
}

void TestHost::drag(base::Point from, base::Point to, int steps) {
  moveTo(from);
  press(from);
  // At least one step avoids dividing by zero; from x 10 to 30 in 4 steps moves to 15, 20, 25 and
  // 30.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    const double f = static_cast<double>(i) / steps;
    moveTo({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  release(to);
}

void TestHost::doubleClick(base::Point point) {
  click(point, 1);
  click(point, 2);
}

void TestHost::rightClick(base::Point point) {
  moveTo(point);
  press(point, MouseButton::right);
  release(point, MouseButton::right);
}

bool TestHost::scroll(base::Point point, double dx, double dy, bool precise, ScrollEvent::Phase phase) {
  // The phase argument, changed by default, counts only for precise scrolls; wheel clicks are sent
  // with none.
  return host_->handle(ScrollEvent{.location = point,
                                   .dx = dx,
                                   .dy = dy,
                                   .precise = precise,
                                   .phase = precise ? phase : ScrollEvent::Phase::none});
}

void TestHost::leaveWindow() { host_->handle(PointerEvent{.kind = PointerEvent::Kind::leave}); }

bool TestHost::key(Key key, Modifiers modifiers, std::string text) {
  // The text goes with the press alone, and the answer is the press's; what the release returns is
  // ignored.
  const bool taken = host_->handle(KeyEvent{KeyEvent::Kind::down, key, modifiers, text});
  host_->handle(KeyEvent{KeyEvent::Kind::up, key, modifiers, {}});
  return taken;
}

void TestHost::type(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // One key per UTF-8 sequence.
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    // Bytes of the form 10xxxxxx join the one before: "é" (C3 A9) makes one key with two bytes. n
    // starts at 1, so i advances even on a stray continuation byte.
    key(Key::unknown, Modifiers::none(), std::string(text.substr(i, n)));
    i += n;
  }
}

// The qualified name is needed: inside the class, dump alone would find this member.
std::string TestHost::dump() { return ui::dump(root()); }

Bitmap TestHost::render(Color background) {
  return ui::render(root(), host_->size(), host_->text(), background);
}

base::Status TestHost::writePng(const std::string& path, Color background) { return render(background).writePng(path); }

}  // namespace ui
