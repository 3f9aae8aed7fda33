#include "Quorvel/Onboarding/OnboardingStage.hpp"

#include <utility>

#include "Quorvel/Onboarding/OnboardingLook.hpp"

namespace app {

using sidebar::OnboardingPage;
using ui::View;

namespace {

enum class StageFrame { demo, setup };

struct StagePage {
  StageFrame frame;
  View content;
};

// What the stage shows for each page, and in which frame. The panels get
// the model; the demonstrations take nothing.
StagePage stagePage(OnboardingPage page, const std::shared_ptr<OnboardingModel>& model) {
  (void)model;
  switch (page) {
    case OnboardingPage::welcome:
      return {StageFrame::demo, ui::EmptyView()};  // WelcomeDemo
    case OnboardingPage::browsers:
      return {StageFrame::demo, ui::EmptyView()};  // BrowsersPanel{model}
    case OnboardingPage::chrome:
      return {StageFrame::setup, ui::EmptyView()};  // ChromePanel{model}
    case OnboardingPage::arc:
      return {StageFrame::setup, ui::EmptyView()};  // ArcPanel{model}
    case OnboardingPage::safari:
      return {StageFrame::demo, ui::EmptyView()};  // SafariPanel{model}
    case OnboardingPage::tourSidebar:
      return {StageFrame::demo, ui::EmptyView()};  // SidebarDemo
    case OnboardingPage::tourCommandBar:
      return {StageFrame::demo, ui::EmptyView()};  // CommandBarDemo
    case OnboardingPage::tourPins:
      return {StageFrame::demo, ui::EmptyView()};  // PinsDemo
    case OnboardingPage::tourLibrary:
      return {StageFrame::demo, ui::EmptyView()};  // LibraryDemo
    case OnboardingPage::tourPause:
      return {StageFrame::demo, ui::EmptyView()};  // PauseDemo
    case OnboardingPage::preferences:
      return {StageFrame::setup, ui::EmptyView()};  // PreferencesPanel{model}
    case OnboardingPage::done:
      return {StageFrame::demo, ui::EmptyView()};  // DonePanel{model}
  }
  return {StageFrame::demo, ui::EmptyView()};
}

}  // namespace

View OnboardingStage::body(ui::Ctx&) const {
  StagePage stage = stagePage(model->flow().page, model);
  // Over a clear layer: the frame keeps the stage's size whatever the
  // content (an empty content would leave nothing to frame).
  View content = ui::ZStack({ui::Color::clear(), std::move(stage.content)});
  // TODO(demoVisible): the demonstrations animate only while the window is
  // key and on screen; set their environment value here once its key exists:
  //   content = content.environment<DemoVisibleKey>(model->visible());
  return stage.frame == StageFrame::setup ? SetupFrame(std::move(content)) : DemoFrame(std::move(content));
}

}  // namespace app
