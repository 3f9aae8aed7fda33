/*
 * Turns a text field description into a node that edits, measures and paints one line of text.
 * Resolving makes a node and hands it a state slot, so the selection and scroll outlive the node
 * itself. Keys that move or type go through one editing step, which stores the selection in that
 * slot and changed text in the binding. Arranging settles the scroll that drawing and pointer
 * lookup then both subtract or add. Layout and painting use the text copied at construction, while
 * editing reads the binding afresh.
 */
#include "UI/TextField.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "UI/Build.hpp"
#include "UI/Painter.hpp"
#include "UI/TextEngine.hpp"
#include "UI/TextFieldNode.hpp"

namespace ui {

using base::Point;
using base::Rect;
using base::Size;

namespace {

constexpr double kCaretWidth = 1;
constexpr double kPlaceholderOpacity = 0.5;
const Color kSelection = Color::rgb(0.25, 0.5, 1, 0.35);
const Color kInactiveSelection = Color::gray(0.5, 0.25);

// Bytes are compared unsigned: with a signed char, the UTF-8 bytes of "é" (0xC3 0xA9) would be
// negative, fall below 0x20 and be refused as control characters.
bool typesText(const KeyEvent& event) {
  if (event.text.empty()) return false;
  if (event.modifiers.contains(Modifiers::control()) || event.modifiers.contains(Modifiers::super())) return false;
  return std::none_of(event.text.begin(), event.text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

class TextFieldView final : public ViewNode {
 public:
  explicit TextFieldView(std::shared_ptr<const TextField::Config> config) : config_(std::move(config)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    auto slot = builder.states().slot(scope.path, "TextField", "editing");
    // Filled only while the slot is empty, so a later build keeps the caret and scroll. The node
    // reads the slot as FieldEditing without checking, so it must be filled before the node is
    // made.
    if (!slot->value.has_value()) slot->value = FieldEditing{};
    const Environment& env = scope.env();
    const bool focused = !builder.focusedPath().empty() && builder.focusedPath() == scope.path;
    // Focus and caret are passed separately: in a window that is not key, a focused field keeps
    // its selection, in the inactive colour, but shows no caret.
    out.push_back(builder.make<TextFieldNode>(scope, config_, env.font, env.foregroundOrPrimary(), builder.text(),
                                              std::move(slot), focused, focused && builder.keyWindow()));
  }

 private:
  std::shared_ptr<const TextField::Config> config_;
};

}  // namespace

TextField::TextField(std::string placeholder, Binding<std::string> text)
    : TextField(std::make_shared<const Config>(Config{std::move(placeholder), std::move(text), {}, {}, {}, {}, {}, {}})) {}

// The base class is initialised before config_, so the view gets its copy of the pointer before
// the member moves it away.
TextField::TextField(std::shared_ptr<const Config> config)
    : View(std::make_shared<TextFieldView>(config)), config_(std::move(config)) {}

// Changes a copy, because the present config is shared with the view already built from it; each
// modifier thus leaves the field it was called on as it was.
TextField TextField::with(const std::function<void(Config&)>& change) const {
  auto next = std::make_shared<Config>(*config_);
  change(*next);
  return TextField(std::shared_ptr<const Config>(std::move(next)));
}

TextField TextField::focused(Binding<bool> focus) const {
  return with([&](Config& c) { c.focus = std::move(focus); });
}

TextField TextField::onSubmit(std::function<void()> action) const {
  return with([&](Config& c) { c.submit = std::move(action); });
}

TextField TextField::onExitCommand(std::function<void()> action) const {
  return with([&](Config& c) { c.exit = std::move(action); });
}

TextField TextField::onFocusChange(std::function<void(bool)> action) const {
  return with([&](Config& c) { c.focusChange = std::move(action); });
}

TextField TextField::onMoveCommand(std::function<void(int)> action) const {
  return with([&](Config& c) { c.move = std::move(action); });
}

TextField TextField::placeholderColor(Color color) const {
  return with([&](Config& c) { c.placeholderColor = color; });
}

TextFieldNode::TextFieldNode(std::string path, std::shared_ptr<const TextField::Config> config, Font font, Paint paint,
                             TextEngine& engine, std::shared_ptr<detail::StateSlot> editing, bool focused,
                             bool showsCaret)
    : Node(std::move(path)),
      config_(std::move(config)),
      font_(std::move(font)),
      paint_(std::move(paint)),
      engine_(engine),
      editing_(std::move(editing)),
      shown_(config_->text.get()),
      focused_(focused),
      showsCaret_(showsCaret) {}

void TextFieldNode::describe(std::ostream& out) const {
  out << " \"" << shown_ << "\"";
  if (focused_) out << " focused";
}

FieldEditing& TextFieldNode::editing() const { return *std::any_cast<FieldEditing>(&editing_->value); }

// The binding can change without the stored offsets following, so both ends are fitted to the
// current text on each read.
TextSelection TextFieldNode::selection() const {
  const TextSelection s = editing().selection;
  const std::string text = value();
  return {LineEditor::snapped(text, s.anchor), LineEditor::snapped(text, s.caret)};
}

void TextFieldNode::setSelection(TextSelection selection) const { editing().selection = selection; }

void TextFieldNode::edit(const std::function<void(LineEditor&)>& change) const {
  const std::string before = value();
  LineEditor editor(before, selection());
  change(editor);
  // The selection is stored before the binding is set, so whatever the set triggers already finds
  // the new caret. A mere caret move leaves the text equal and does not set the binding.
  setSelection(editor.selection());
  if (editor.text() != before) config_->text.set(editor.text());
}

// The offset counts bytes and must lie on a character boundary, or the measured prefix would end
// in half a character.
double TextFieldNode::xOf(const std::string& text, std::size_t offset) const {
  if (offset == 0) return 0;
  const std::string prefix = text.substr(0, offset);
  return engine_.measure(TextRequest{prefix, font_, std::nullopt, 1}).size.width;
}

std::size_t TextFieldNode::offsetAt(double x) const {
  const std::string text = value();
  // From window to text coordinates: with the frame at 100 and a scroll of 30, a pointer at 150 is
  // at 80 in the text.
  const double local = x - frame_.x() + editing().scroll;
  std::size_t best = 0;
  double bestDistance = infinity;
  for (std::size_t offset : LineEditor::characterBoundaries(text)) {
    const double distance = std::abs(xOf(text, offset) - local);
    // Strictly nearer wins, so a pointer exactly between two boundaries gets the one listed first.
    if (distance < bestDistance) {
      best = offset;
      bestDistance = distance;
    }
  }
  return best;
}

bool TextFieldNode::key(const KeyEvent& event) const {
  using Unit = LineEditor::Unit;
  using Extend = LineEditor::Extend;
  const bool ctrl = event.modifiers.contains(Modifiers::control());
  const Extend extend = event.modifiers.contains(Modifiers::shift()) ? Extend::yes : Extend::no;
  const Unit by = ctrl ? Unit::word : Unit::character;
  // Tested before the switch, where up and down would otherwise move the caret to the ends of the
  // line.
  if (config_->move && (event.key == Key::up || event.key == Key::down)) {
    config_->move(event.key == Key::up ? -1 : 1);
    return true;
  }
  switch (event.key) {
    case Key::left: edit([&](LineEditor& e) { e.moveLeft(by, extend); }); return true;
    case Key::right: edit([&](LineEditor& e) { e.moveRight(by, extend); }); return true;
    case Key::home:
    case Key::up: edit([&](LineEditor& e) { e.moveLeft(Unit::line, extend); }); return true;
    case Key::end:
    case Key::down: edit([&](LineEditor& e) { e.moveRight(Unit::line, extend); }); return true;
    case Key::backspace: edit([&](LineEditor& e) { e.deleteBackward(by); }); return true;
    case Key::forwardDelete: edit([&](LineEditor& e) { e.deleteForward(by); }); return true;
    case Key::returnKey:
      // Return counts as taken even without an action, unlike Escape, which is then passed on.
      if (config_->submit) config_->submit();
      return true;
    case Key::escape:
      if (!config_->exit) return false;
      config_->exit();
      return true;
    case Key::tab: return false;
    case Key::a:
      if (ctrl && !event.modifiers.contains(Modifiers::alt())) {
        edit([](LineEditor& e) { e.selectAll(); });
        return true;
      }
      // A plain "a" leaves the switch here and is typed below like other characters; with Ctrl and
      // Alt together it is refused there and left to the window.
      break;
    default: break;
  }
  if (!typesText(event)) return false;
  edit([&](LineEditor& e) { e.insert(event.text); });
  return true;
}

// Measured on a fixed letter, so the height does not depend on the content and an empty field is
// as tall as a filled one.
double TextFieldNode::lineHeight() const {
  return engine_.measure(TextRequest{"X", font_, std::nullopt, 1}).size.height;
}

double TextFieldNode::textTop() const { return frame_.y() + std::round((frame_.height() - lineHeight()) / 2); }

Size TextFieldNode::measure(const Proposal& proposal) {
  const double text = engine_.measure(TextRequest{shown_, font_, std::nullopt, 1}).size.width;
  const double placeholder = engine_.measure(TextRequest{config_->placeholder, font_, std::nullopt, 1}).size.width;
  // The wider of text and placeholder counts, plus room for a caret standing after the last
  // character.
  const double ideal = std::max(text, placeholder) + kCaretWidth;
  return Size{proposal.width.value_or(ideal), lineHeight()};
}

void TextFieldNode::arrange(const Rect&) {
  // Keep the caret in sight: the text moves left as the caret passes the
  // trailing edge, and back as it returns.
  FieldEditing& e = editing();
  if (!focused_) {
    e.scroll = 0;
    return;
  }
  const double width = std::max(0.0, frame_.width() - kCaretWidth);
  const double caret = xOf(shown_, LineEditor::snapped(shown_, e.selection.caret));
  const double end = xOf(shown_, shown_.size());
  // First drops scroll that shortened text no longer needs, then brings the caret into view. With
  // 100 points of room and text 250 wide, a caret at the end gives 150; moving it back to 120
  // lowers the scroll to 120.
  double scroll = std::min(e.scroll, std::max(0.0, end - width));
  if (caret - scroll > width) scroll = caret - width;
  if (caret < scroll) scroll = caret;
  e.scroll = std::max(0.0, scroll);
}

void TextFieldNode::draw(PaintContext& context) const {
  cairo_t* cr = context.cr;
  cairo_save(cr);
  cairo_rectangle(cr, frame_.x(), frame_.y(), frame_.width(), frame_.height());
  // Scrolled text reaches past the frame on either side; the clip cuts it off and lasts until the
  // restore below.
  cairo_clip(cr);
  const FieldEditing& e = editing();
  const double left = frame_.x() - e.scroll;
  const double top = textTop();
  const double height = lineHeight();

  const TextSelection s{LineEditor::snapped(shown_, e.selection.anchor), LineEditor::snapped(shown_, e.selection.caret)};
  // Painted before the text, so that the characters stand on top of the highlight.
  if (focused_ && !s.empty()) {
    const Color c = showsCaret_ ? kSelection : kInactiveSelection;
    const double x0 = left + xOf(shown_, s.start());
    const double x1 = left + xOf(shown_, s.end());
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_rectangle(cr, x0, top, x1 - x0, height);
    cairo_fill(cr);
  }
  if (shown_.empty() && !config_->placeholder.empty()) {
    if (const std::optional<Color>& own = config_->placeholderColor) {
      cairo_set_source_rgba(cr, own->red, own->green, own->blue, own->alpha);
    } else {
      paint_.opacity(kPlaceholderOpacity).setSource(cr, frame_);
    }
    // Placed at the frame's edge without the scroll, which belongs to the typed text.
    engine_.draw(cr, TextRequest{config_->placeholder, font_, std::nullopt, 1}, Point{frame_.x(), top});
  } else if (!shown_.empty()) {
    paint_.setSource(cr, frame_);
    engine_.draw(cr, TextRequest{shown_, font_, std::nullopt, 1}, Point{left, top});
  }
  if (showsCaret_ && s.empty()) {
    // Held one caret width inside the trailing edge, since beyond it the clip would hide the
    // caret.
    const double x = std::min(left + xOf(shown_, s.caret), frame_.maxX() - kCaretWidth);
    paint_.setSource(cr, frame_);
    cairo_rectangle(cr, x, top, kCaretWidth, height);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace ui
