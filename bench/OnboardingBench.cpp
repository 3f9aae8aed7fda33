// The welcome window's content at 820 × 690 with the real text engine: the
// first frame after a change of page (the build, the layout and the
// software paint of both the page coming in and the one fading out).
// Goal: under 16 ms, one frame at 60 Hz.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Onboarding/OnboardingView.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Host.hpp"
#include "UI/PangoTextEngine.hpp"

namespace {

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
  ui::Host host(&loop, text, app::OnboardingView{.model = model}, app::OnboardingView::size);
  ui::Bitmap target(static_cast<int>(app::OnboardingView::size.width),
                    static_cast<int>(app::OnboardingView::size.height));
  paintFrame(host, target);
  bool forward = true;
  for (auto _ : bench) {
    app::OnboardingView::move(*model, app::ReduceMotion::no, [forward](sidebar::Onboarding& flow) {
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
  bench.SetLabel("goal <16ms");
}
BENCHMARK(PageChangeFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
