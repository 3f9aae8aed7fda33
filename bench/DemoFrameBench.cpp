// One frame of an onboarding demonstration at the stage size (740 × 360),
// built from its demo time, laid out and painted in software with the real
// text engine: what the clock asks for up to 60 times a second. The demo
// time moves by 1/60 second per frame through the whole loop. The pictures
// of still layers are kept from frame to frame, as the welcome window keeps
// them. Goal: a frame under 4 ms, so the window stays smooth on a busy
// machine.
//
// A demonstration adds one line below: BENCHMARK_TEMPLATE(DemoFrame, ItsView).

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <filesystem>
#include <limits>
#include <memory>

#include "Base/Defaults.hpp"
#include "Quorvel/Onboarding/DemoKit.hpp"
#include "Quorvel/Onboarding/DemoPictures.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Onboarding/TourDemos.hpp"
#include "Quorvel/Onboarding/TourDemosLater.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Host.hpp"
#include "UI/PangoTextEngine.hpp"

namespace {

// Frames from demo time `from`, 1/60 second apart, starting again at `from`
// on reaching `to`.
template <class Demo>
void DemoFramesBetween(benchmark::State& bench, double from, double to) {
  ui::PangoTextEngine text;
  const base::Size stage = app::onboardingStageSize;
  // The pictures of still layers, kept as the welcome window keeps them.
  auto pictures = std::make_shared<app::DemoPictures>();
  // The user defaults the window host hands down (the command bar's demo
  // reads the search engine); only read, from a folder that does not exist.
  base::Defaults defaults("dev.drennick.quorvel", std::filesystem::temp_directory_path() / "demo-frame-bench-none");
  auto at = [&pictures, &defaults](double t) {
    return ui::View(app::DemoFrame(Demo{}))
        .environment<app::DemoTimeKey>(t)
        .environment<app::DemoPicturesKey>(pictures)
        .environment<app::DefaultsKey>(&defaults);
  };
  ui::Host host(nullptr, text, at(0), stage);
  ui::Bitmap target(static_cast<int>(stage.width), static_cast<int>(stage.height));
  auto paint = [&] {
    cairo_t* cr = cairo_create(target.surface());
    host.paint(cr);
    cairo_destroy(cr);
  };
  // The demo states, their icons and the fonts are made once, on first use.
  paint();
  double t = from;
  for (auto _ : bench) {
    t += 1.0 / 60;
    if (t >= to) t = from;
    host.setRoot(at(t));
    paint();
  }
}

template <class Demo>
void DemoFrame(benchmark::State& bench) {
  DemoFramesBetween<Demo>(bench, 0, std::numeric_limits<double>::infinity());
}

// The kit on its own: the real sidebar on a demo state, shown small beside a
// mock page, with key caps pressed now and then.
struct KitDemo {
  ui::View body(ui::Ctx&) const {
    return app::DemoClock{
        .duration = 8,
        .keyframes = {0.5, 2, 4},
        .content = [](double t) {
          const double press = app::ramp(t, 1, 1.2) * (1 - app::ramp(t, 1.5, 1.7));
          return ui::ZStack(ui::Alignment::topLeading(),
                            {
                                ui::View(app::DemoPage{.title = "Product Roadmap",
                                                       .accent = ui::Color::rgb(0.36, 0.45, 0.85)})
                                    .frame(514, 310)
                                    .offset(206, 25),
                                ui::View(app::MiniSidebar{.state = &app::DemoStates::work(), .height = 470})
                                    .frame(ui::Frame{.width = 180, .height = 330,
                                                     .alignment = ui::Alignment::topLeading()})
                                    .clipShape(ui::RoundedRectangle(10))
                                    .offset(12, 15),
                                ui::View(app::Keys{.keys = {"⌘", "S"}, .press = press}).offset(420, 250),
                            })
              .frame(ui::Frame{.width = 740, .height = 360, .alignment = ui::Alignment::topLeading()});
        }};
  }
};

// The mini sidebar alone, at the stage size.
struct MiniSidebarOnly {
  ui::View body(ui::Ctx&) const {
    return app::DemoClock{.duration = 1, .keyframes = {0}, .content = [](double) {
                            return ui::View(app::MiniSidebar{.state = &app::DemoStates::work(), .height = 360});
                          }};
  }
};

// The stage's frame alone, with nothing in it: what every frame costs at least.
struct EmptyStage {
  ui::View body(ui::Ctx&) const { return ui::View(ui::Color::clear()); }
};

// Building the demo layout with its 21 drawn icons, as each demo state does
// once on first use.
void DemoLayout(benchmark::State& bench) {
  app::FaviconCache cache("/nonexistent", [](const std::filesystem::path&) { return app::FaviconCache::Image(); });
  for (auto _ : bench) benchmark::DoNotOptimize(app::DemoData::layout(cache));
}

BENCHMARK(DemoLayout)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DemoFrame, EmptyStage)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DemoFrame, MiniSidebarOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DemoFrame, KitDemo)->Unit(benchmark::kMillisecond);
// The welcome and first two tour pages; goal for these: under 4 ms a frame.
BENCHMARK_TEMPLATE(DemoFrame, app::WelcomeDemo)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DemoFrame, app::SidebarDemo)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DemoFrame, app::CommandBarDemo)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DemoFrame, app::PinsDemo)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DemoFrame, app::LibraryDemo)->Unit(benchmark::kMillisecond);
// Its slowest frames: the route card coming in while the columns blur.
void LibraryDemoCardComingIn(benchmark::State& bench) { DemoFramesBetween<app::LibraryDemo>(bench, 4.2, 4.8); }
BENCHMARK(LibraryDemoCardComingIn)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DemoFrame, app::PauseDemo)->Unit(benchmark::kMillisecond);

}  // namespace
