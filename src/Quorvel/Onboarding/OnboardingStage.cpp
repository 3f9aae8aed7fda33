#include "Quorvel/Onboarding/OnboardingStage.hpp"

#include <utility>

#include "Quorvel/Onboarding/ArcPanel.hpp"
#include "Quorvel/Onboarding/BrowsersPanel.hpp"
#include "Quorvel/Onboarding/ChromePanel.hpp"
#include "Quorvel/Onboarding/DemoClock.hpp"
#include "Quorvel/Onboarding/DonePanel.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Onboarding/PreferencesPanel.hpp"
#include "Quorvel/Onboarding/SafariPanel.hpp"
#include "Quorvel/Onboarding/TourDemos.hpp"
#include "Quorvel/Onboarding/TourDemosLater.hpp"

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
  switch (page) {
    case OnboardingPage::welcome:
      return {StageFrame::demo, WelcomeDemo{}};
    case OnboardingPage::browsers:
      return {StageFrame::demo, BrowsersPanel{model}};
    case OnboardingPage::chrome:
      return {StageFrame::setup, ChromePanel{model}};
    case OnboardingPage::arc:
      return {StageFrame::setup, ArcPanel{model}};
    case OnboardingPage::safari:
      return {StageFrame::demo, SafariPanel{model}};
    case OnboardingPage::tourSidebar:
      return {StageFrame::demo, SidebarDemo{}};
    case OnboardingPage::tourCommandBar:
      return {StageFrame::demo, CommandBarDemo{}};
    case OnboardingPage::tourPins:
      return {StageFrame::demo, PinsDemo{}};
    case OnboardingPage::tourLibrary:
      return {StageFrame::demo, LibraryDemo{}};
    case OnboardingPage::tourPause:
      return {StageFrame::demo, PauseDemo{}};
    case OnboardingPage::preferences:
      return {StageFrame::setup, PreferencesPanel{model}};
    case OnboardingPage::done:
      return {StageFrame::demo, DonePanel{model}};
  }
  return {StageFrame::demo, ui::EmptyView()};
}

}  // namespace

View OnboardingStage::body(ui::Ctx&) const {
  StagePage stage = stagePage(model->flow().page, model);
  // Over a clear layer: the frame keeps the stage's size whatever the
  // content (an empty content would leave nothing to frame).
  View content = ui::ZStack({ui::Color::clear(), std::move(stage.content)});
  // The demonstrations animate only while the window is key and on screen.
  content = content.environment<DemoVisibleKey>(model->visible());
  return stage.frame == StageFrame::setup ? SetupFrame(std::move(content)) : DemoFrame(std::move(content));
}

}  // namespace app
