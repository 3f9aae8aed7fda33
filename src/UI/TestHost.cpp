#include "UI/TestHost.hpp"

#include "Base/Check.hpp"
#include "UI/Painter.hpp"

namespace ui {

TestHost::TestHost(View root, base::Size size) : TestHost(std::move(root), size, Options{}) {}

TestHost::TestHost(View root, base::Size size, Options options) {
  if (!options.text) fixed_ = std::make_unique<FixedTextEngine>();
  TextEngine& text = options.text ? *options.text : *fixed_;
  host_ = std::make_unique<Host>(options.loop, text, std::move(root), size);
}

TestHost::~TestHost() { host_.reset(); }

const Node& TestHost::root() { return host_->layout(); }

namespace {

void collect(const Node& node, const std::function<bool(const Node&)>& match, std::vector<const Node*>& out) {
  if (match(node)) out.push_back(&node);
  for (const NodePtr& child : node.children()) collect(*child, match, out);
}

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

const Node* TestHost::hit(base::Point point) { return root().hitTest(point); }

std::string TestHost::dump() { return ui::dump(root()); }

Bitmap TestHost::render(Color background) {
  return ui::render(root(), host_->size(), host_->text(), background);
}

base::Status TestHost::writePng(const std::string& path, Color background) { return render(background).writePng(path); }

}  // namespace ui
