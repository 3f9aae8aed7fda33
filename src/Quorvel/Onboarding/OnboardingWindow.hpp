#pragma once

// The one controller of the onboarding's windows, for the whole run. It owns
// at most one window at a time: the welcome window (820 × 690) over an
// OnboardingModel, or the What's New window (480 × 400) with its card. Each
// is centred on the rectangle `screen` gives, can be dragged by its
// background. Its views, its keys and the user's close go to the
// application through the context's WelcomeActions only.
//
// `show` reuses a welcome window that is open (only its content changes);
// it never reuses the What's New window, which it closes first. A close of
// the welcome window by the user drops the window and the model before
// `WelcomeActions::closed` runs with that model; `close()` closes without
// calling it. The What's New card's choices run with the window still open:
// closing it is theirs to do.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/Signal.hpp"
#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "Quorvel/Windows/SidebarPanel.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "Quorvel/Windows/WindowHost.hpp"

namespace app {

class OnboardingWindow {
 public:
  static constexpr base::Size welcomeSize{820, 690};
  static constexpr base::Size whatsNewSize{480, 400};
  static constexpr const char* title = "Welcome to Quorvel";

  // `headless`: the welcome window is invisible, lets clicks through and
  // does not take the keyboard (the What's New window shows in every mode).
  OnboardingWindow(WindowContext& context, Headless headless);
  ~OnboardingWindow();
  OnboardingWindow(const OnboardingWindow&) = delete;
  OnboardingWindow& operator=(const OnboardingWindow&) = delete;

  void show(std::shared_ptr<OnboardingModel> model);
  // `browser`, the one browser installed, is named in the card's texts.
  void showWhatsNew(std::optional<std::string> browser = std::nullopt);
  void close();

  // The rectangle windows are centred on; by default the first screen's
  // visible frame, none without screens.
  std::function<std::optional<base::Rect>()> screen;

  WindowHost* host() const { return host_.get(); }
  const std::shared_ptr<OnboardingModel>& model() const { return model_; }
  bool showsWhatsNew() const { return host_ && kind_ == Kind::whatsNew; }
  bool showsWelcome() const { return host_ && kind_ == Kind::welcome; }

 private:
  enum class Kind { welcome, whatsNew };

  std::unique_ptr<WindowHost> makeWindow(base::Size size, ui::View root);
  void centre(WindowHost& host);
  void userClosed();
  // Takes the window away at once; it is destroyed on the loop's next turn
  // (it may be in the middle of delivering the event that closed it).
  void drop();
  void updateVisible();
  bool handleKey(const platform::KeyEvent& event);
  void dragged(const platform::PointerEvent& event);

  WindowContext& context_;
  Headless headless_;
  Kind kind_ = Kind::welcome;
  std::unique_ptr<WindowHost> host_;
  std::shared_ptr<OnboardingModel> model_;
  std::vector<base::Subscription> subscriptions_;
  // A drag by the background: where the pointer went down and where the
  // window stood then.
  struct Drag {
    base::Point pointer;
    base::Point origin;
    bool armed = false;
  };
  std::shared_ptr<Drag> drag_ = std::make_shared<Drag>();
  base::WeakPtrFactory<OnboardingWindow> weak_{this};
};

}  // namespace app
