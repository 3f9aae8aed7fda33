#include "Quorvel/Onboarding/DemoClock.hpp"

#include <algorithm>
#include <cmath>

#include "Platform/DesktopServices.hpp"

namespace app {

double ramp(double t, double a, double b) {
  double s = (t - a) / (b - a);
  if (std::isnan(s)) return 0;
  s = std::clamp(s, 0.0, 1.0);
  return s * s * (3 - 2 * s);
}

PowerSaverKey::Value PowerSaverKey::defaultValue() { return [] { return platform::DesktopServices::powerSaver(); }; }

DemoTiming demoTiming(const DemoClockSettings& settings, double start, double now) {
  (void)start;
  (void)now;
  DemoTiming timing;
  timing.time = settings.keyframes.empty() ? 0 : settings.keyframes.back();
  return timing;
}

ui::View DemoClock::body(ui::Ctx&) const { return content ? content(0) : ui::View(); }

}  // namespace app
