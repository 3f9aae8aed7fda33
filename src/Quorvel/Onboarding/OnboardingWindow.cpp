#include "Quorvel/Onboarding/OnboardingWindow.hpp"

#include <cmath>

#include "Quorvel/Onboarding/OnboardingView.hpp"
#include "Quorvel/Onboarding/WhatsNewCard.hpp"

namespace app {


namespace {

constexpr ui::Color windowBackground = ui::Color::rgb(0.07, 0.08, 0.11);

// The window's content over its background; a press that no view inside
// takes moves the window when dragged (`pressed` notes such a press).
ui::View withBackground(ui::View content, std::function<void()> pressed) {
  return ui::ZStack({
                        ui::View(windowBackground).contentShape(ui::Shape::rectangle()),
                        std::move(content),
                    })
      .onPressDrag([pressed](base::Point, base::Size) { pressed(); });
}

}  // namespace

OnboardingWindow::OnboardingWindow(WindowContext& context, Headless headless) : context_(context), headless_(headless) {
  screen = [&context]() -> std::optional<base::Rect> {
    const std::vector<platform::Screen> screens = context.system.screens();
    if (screens.empty()) return std::nullopt;
    return screens.front().visibleFrame;
  };
}

OnboardingWindow::~OnboardingWindow() {
  weak_.invalidate();
  subscriptions_.clear();
}

std::unique_ptr<WindowHost> OnboardingWindow::makeWindow(base::Size size, ui::View root) {
  platform::WindowOptions options{
      .kind = platform::WindowKind::window,
      .frame = {0, 0, size.width, size.height},
      .title = title,
      // Both windows are laid out for exactly their size.
      .resizable = platform::Resizable::no,
  };
  auto host = std::make_unique<WindowHost>(context_, options, std::move(root));
  subscriptions_.clear();
  base::WeakPtr<OnboardingWindow> alive = weak_.weak();
  subscriptions_.push_back(host->window().closeRequested.connect([this, alive] {
    if (alive) userClosed();
  }));
  subscriptions_.push_back(host->window().keyChanged.connect([this, alive](bool) {
    if (alive) updateVisible();
  }));
  host->onKey = [this, alive](const platform::KeyEvent& event) { return alive && handleKey(event); };
  host->onPointer = [this, alive](const platform::PointerEvent& event) {
    if (alive) dragged(event);
  };
  return host;
}

void OnboardingWindow::centre(WindowHost& host) {
  const base::Rect frame = host.frame();
  if (std::optional<base::Rect> area = screen ? screen() : std::nullopt) {
    host.setFrame({area->midX() - frame.width() / 2, area->midY() - frame.height() / 2, frame.width(), frame.height()});
    return;
  }
  // No screen: where the window system puts a new window.
  host.setFrame({0, 0, frame.width(), frame.height()});
}

void OnboardingWindow::show(std::shared_ptr<OnboardingModel> model) {
  // Never the What's New window: it carries the card's size and actions.
  if (host_ && kind_ != Kind::welcome) close();
  model_ = std::move(model);
  kind_ = Kind::welcome;
  std::shared_ptr<Drag> drag = drag_;
  ui::View root = withBackground(OnboardingView{.model = model_, .reduceMotion = context_.reduceMotion},
                                 [drag] { drag->armed = true; });
  if (host_) {
    host_->host().setRoot(std::move(root));
  } else {
    host_ = makeWindow(welcomeSize, std::move(root));
  }
  // The onboarding answers the desktop's reduce-motion setting itself (its
  // pages then only fade), so its host runs the animations it asks for.
  host_->host().setReduceMotion(false);
  centre(*host_);
  platform::Window& window = host_->window();
  if (headless_ == Headless::yes) {
    window.setAlpha(0);
    window.setClickThrough(platform::ClickThrough::yes);
    window.orderFront();
  } else {
    window.orderFront();
    window.makeKey();
  }
  updateVisible();
}

void OnboardingWindow::showWhatsNew(std::optional<std::string> browser) {
  if (host_) drop();
  model_.reset();
  kind_ = Kind::whatsNew;
  std::shared_ptr<Drag> drag = drag_;
  host_ = makeWindow(whatsNewSize, withBackground(WhatsNewCard{.browser = std::move(browser)}, [drag] { drag->armed = true; }));
  centre(*host_);
  host_->window().orderFront();
  host_->window().makeKey();
}

void OnboardingWindow::close() {
  subscriptions_.clear();
  if (host_) {
    host_->close();
    drop();
  }
  model_.reset();
}

void OnboardingWindow::userClosed() {
  // Held: closing lets go of the model, which the action is told of.
  const std::shared_ptr<OnboardingModel> model = model_;
  close();
  if (model) context_.actions.welcome.closed(*model);
}

void OnboardingWindow::drop() {
  std::shared_ptr<WindowHost> going(host_.release());
  context_.loop.post([going] {});
}

void OnboardingWindow::updateVisible() {
  if (!model_) return;
  model_->setVisible(host_ && host_->window().isVisible() && host_->window().isKey());
}

bool OnboardingWindow::handleKey(const platform::KeyEvent& event) {
  if (event.kind != platform::KeyEvent::Kind::down || !event.modifiers.without(platform::Modifiers::shift()).empty()) {
    return false;
  }
  // The welcome window's keys are its view's.
  if (kind_ != Kind::whatsNew) return false;
  const bool returnKey = event.key == platform::Key::returnKey;
  const bool escape = event.key == platform::Key::escape;
  if (!returnKey && !escape) return false;
  // A copy: the choice closes this window.
  const std::function<void(WhatsNewChoice)> choose = context_.actions.welcome.whatsNew;
  choose(returnKey ? WhatsNewChoice::tour : WhatsNewChoice::dismiss);
  return true;
}

void OnboardingWindow::dragged(const platform::PointerEvent& event) {
  if (!host_) return;
  Drag& drag = *drag_;
  switch (event.kind) {
    case platform::PointerEvent::Kind::down:
      // The background notes the press after this, while the views handle it.
      drag = Drag{.pointer = event.screenLocation, .origin = host_->frame().origin, .armed = false};
      break;
    case platform::PointerEvent::Kind::move:
      if (drag.armed && event.buttons.contains(platform::MouseButton::left)) {
        const base::Rect frame = host_->frame();
        host_->setFrame({drag.origin.x + event.screenLocation.x - drag.pointer.x,
                         drag.origin.y + event.screenLocation.y - drag.pointer.y, frame.width(), frame.height()});
      }
      break;
    case platform::PointerEvent::Kind::up:
      drag.armed = false;
      break;
    default:
      break;
  }
}

}  // namespace app
