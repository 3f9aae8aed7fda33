#pragma once

// A window of FakeWindowSystem: its state in memory, plus what a test wants
// to read back (presented frames, title, level).

#include <functional>

#include "Platform/Window.hpp"

namespace platform {

class FakeWindowSystem;

class FakeWindow final : public Window {
 public:
  FakeWindow(FakeWindowSystem& system, WindowId id, const WindowOptions& options);
  ~FakeWindow() override;

  WindowId id() const override { return id_; }
  WindowKind kind() const override { return options_.kind; }
  base::Rect frame() const override { return options_.frame; }
  void setFrame(const base::Rect& frame) override;
  bool isVisible() const override { return visible_; }
  void orderFront() override;
  void orderOut() override;
  double alpha() const override { return options_.alpha; }
  void setAlpha(double alpha) override;
  ClickThrough clickThrough() const override { return options_.clickThrough; }
  void setClickThrough(ClickThrough clickThrough) override;
  void setTitle(const std::string& title) override { options_.title = title; }
  bool isKey() const override;
  void makeKey() override;
  ImageBuffer& surface() override;
  void present(std::optional<base::Rect> damage = std::nullopt) override;

  // For tests.
  // As the window system tells that the window is covered whole, or seen again.
  void obscure(bool obscured) { setObscured(obscured); }
  const std::string& title() const { return options_.title; }
  WindowLevel level() const { return options_.level; }
  Borderless borderless() const { return options_.borderless; }
  Shape shape() const { return options_.shape; }
  Resizable resizable() const { return options_.resizable; }
  TakesKeyboard takesKeyboard() const { return options_.takesKeyboard; }
  int presentCount() const { return presentCount_; }
  std::optional<base::Rect> lastDamage() const { return lastDamage_; }
  // What was last presented (a copy of the surface at that moment).
  const ImageBuffer& presented() const { return presented_; }

 private:
  friend class FakeWindowSystem;
  void detach() { system_ = nullptr; }

  FakeWindowSystem* system_;
  WindowId id_;
  WindowOptions options_;
  bool visible_ = false;
  ImageBuffer surface_;
  ImageBuffer presented_;
  int presentCount_ = 0;
  std::optional<base::Rect> lastDamage_;
};

}  // namespace platform
