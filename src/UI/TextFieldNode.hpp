#pragma once

// The laid-out text field, for the host's interaction; not for view code.

#include <memory>

#include "UI/Font.hpp"
#include "UI/LineEditor.hpp"
#include "UI/Node.hpp"
#include "UI/Paint.hpp"
#include "UI/State.hpp"
#include "UI/TextField.hpp"

namespace ui {

class TextEngine;

// Where the editing stands; view state of the field, so it lasts while the
// field is shown.
struct FieldEditing {
  TextSelection selection;
  double scroll = 0;  // how far the text is moved left to keep the caret in sight
};

class TextFieldNode final : public Node {
 public:
  TextFieldNode(std::string path, std::shared_ptr<const TextField::Config> config, Font font, Paint paint,
                TextEngine& engine, std::shared_ptr<detail::StateSlot> editing, bool focused, bool showsCaret);

  std::string_view kind() const override { return "textfield"; }
  void describe(std::ostream& out) const override;
  const TextFieldNode* asTextField() const override { return this; }

  const TextField::Config& config() const { return *config_; }
  std::string value() const { return config_->text.get(); }
  TextSelection selection() const;
  void setSelection(TextSelection selection) const;
  // Runs `change` on an editor over the current text and selection, then
  // stores what changed.
  void edit(const std::function<void(LineEditor&)>& change) const;
  // The character boundary nearest to the window position x.
  std::size_t offsetAt(double x) const;
  // A key while focused; answers whether the field took it.
  bool key(const KeyEvent& event) const;

 protected:
  base::Size measure(const Proposal& proposal) override;
  void arrange(const base::Rect& visible) override;
  void draw(PaintContext& context) const override;
  bool drawsAt(base::Point point) const override { return frame_.contains(point); }

 private:
  FieldEditing& editing() const;
  double xOf(const std::string& text, std::size_t offset) const;
  double lineHeight() const;
  double textTop() const;

  std::shared_ptr<const TextField::Config> config_;
  Font font_;
  Paint paint_;
  TextEngine& engine_;
  std::shared_ptr<detail::StateSlot> editing_;
  std::string shown_;  // the text when built
  bool focused_;
  bool showsCaret_;
};

}  // namespace ui
