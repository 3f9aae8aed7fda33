// The welcome window's content at 820 × 690 with the real text engine: the
// first frame after a change of page (the build, the layout and the
// software paint of both the page coming in and the one fading out).
// Goal: under 16 ms, one frame at 60 Hz. The window keeps the pictures of
// its still layers (DemoPictures.hpp): going back and forth between two
// pages, as the first benchmark does, finds them drawn; the second shows a
// page for the first time.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Onboarding/OnboardingView.hpp"
#include "Quorvel/Windows/ViewActions.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Host.hpp"
#include "UI/PangoTextEngine.hpp"

namespace {

// The window's actions, doing nothing: only the pages' frames are measured.
app::WelcomeActions idle() {
  auto none = [](app::OnboardingModel&) {};
  return app::WelcomeActions{
      .addExtension = [](const std::string&) {},
      .allowSafari = none,
      .applyChrome = none,
      .importArc = [](app::OnboardingModel&, const sidebar::ArcImportPlan&) { return 0; },
      .pageChanged = none,
      .finish = [](app::OnboardingModel&, app::WelcomeExit) {},
      .closed = none,
      .keyForFolder = [](const std::string& folder) { return folder; },
      .whatsNew = [](app::WhatsNewChoice) {},
  };
}

void paintFrame(ui::Host& host, ui::Bitmap& target) {
  cairo_t* cr = cairo_create(target.surface());
  host.paint(cr);
  cairo_destroy(cr);
}

void PageChangeFirstFrame(benchmark::State& bench) {
  // Nothing is written: the defaults are only read, from a folder that does
  // not exist.
  base::Defaults defaults("dev.drennick.quorvel", std::filesystem::temp_directory_path() / "onboarding-bench-none");
  const sidebar::Onboarding::Mac mac{.hasChrome = true, .hasArc = true};
  auto model = std::make_shared<app::OnboardingModel>(
      sidebar::Onboarding(mac, sidebar::OnboardingPage::tourSidebar), true,
      std::vector<app::ChromeProfiles::Info>{{.folder = "Default", .name = "Chrome"}}, std::nullopt, defaults);
  base::ManualRunLoop loop;
  ui::PangoTextEngine text;
  // The user defaults, as the window host hands them down.
  ui::Host host(&loop, text,
                ui::View(app::OnboardingView{.model = model})
                    .environment<app::DefaultsKey>(&defaults)
                    .environment<app::WelcomeActionsKey>(idle()),
                app::OnboardingView::size);
  ui::Bitmap target(static_cast<int>(app::OnboardingView::size.width),
                    static_cast<int>(app::OnboardingView::size.height));
  paintFrame(host, target);
  bool forward = true;
  for (auto _ : bench) {
    app::OnboardingView::move(*model, idle(), app::ReduceMotion::no, [forward](sidebar::Onboarding& flow) {
      if (forward) {
        flow.next();
      } else {
        flow.back();
      }
    });
    paintFrame(host, target);
    bench.PauseTiming();
    loop.runPending();
    loop.advance(2);  // the animation ends before the next change
    forward = !forward;
    bench.ResumeTiming();
  }
}
BENCHMARK(PageChangeFirstFrame)->Unit(benchmark::kMillisecond);

// The same change on a window that has never shown the page it goes to: a
// new window each time, so that the pictures of the new page's still layers
// (the sidebars, the mock pages) are drawn now. The page comes in fully
// clear, so its pictures are drawn in the second frame: the time is that of
// the slower of the first two frames. The window's backdrop and the page it
// opens on are drawn before the clock starts.
// A new window on the sidebar tour page goes to the next page: the slower
// of the first two frames after the change, in seconds.
double firstVisit(base::Defaults& defaults, ui::TextEngine& text, ui::Bitmap& target) {
  using Clock = std::chrono::steady_clock;
  const sidebar::Onboarding::Mac mac{.hasChrome = true, .hasArc = true};
  auto model = std::make_shared<app::OnboardingModel>(
      sidebar::Onboarding(mac, sidebar::OnboardingPage::tourSidebar), true,
      std::vector<app::ChromeProfiles::Info>{{.folder = "Default", .name = "Chrome"}}, std::nullopt, defaults);
  base::ManualRunLoop loop;
  // The user defaults, as the window host hands them down.
  ui::Host host(&loop, text,
                ui::View(app::OnboardingView{.model = model})
                    .environment<app::DefaultsKey>(&defaults)
                    .environment<app::WelcomeActionsKey>(idle()),
                app::OnboardingView::size);
  paintFrame(host, target);
  const Clock::time_point start = Clock::now();
  app::OnboardingView::move(*model, idle(), app::ReduceMotion::no, [](sidebar::Onboarding& flow) { flow.next(); });
  paintFrame(host, target);
  const Clock::time_point first = Clock::now();
  loop.runPending();
  loop.advance(1.0 / 60);
  const Clock::time_point secondStart = Clock::now();
  paintFrame(host, target);
  const Clock::time_point second = Clock::now();
  return std::max(std::chrono::duration<double>(first - start).count(),
                  std::chrono::duration<double>(second - secondStart).count());
}

void PageChangeFirstVisitSlowerOfTwoFrames(benchmark::State& bench) {
  base::Defaults defaults("dev.drennick.quorvel", std::filesystem::temp_directory_path() / "onboarding-bench-none");
  ui::PangoTextEngine text;
  ui::Bitmap target(static_cast<int>(app::OnboardingView::size.width),
                    static_cast<int>(app::OnboardingView::size.height));
  // The demo states, their icons and the fonts are made once per process, on
  // first use: by a window before the measured ones.
  firstVisit(defaults, text, target);
  for (auto _ : bench) bench.SetIterationTime(firstVisit(defaults, text, target));
}
BENCHMARK(PageChangeFirstVisitSlowerOfTwoFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
