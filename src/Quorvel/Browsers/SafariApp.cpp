/*
 * Answers as a Safari that never runs, so a SafariDriver given it sends no scripts.
 */
#include "Quorvel/Browsers/SafariApp.hpp"

namespace app {

namespace {

class AbsentSafari final : public SafariApp {
 public:
  std::optional<std::int32_t> runningPID() override { return std::nullopt; }
  bool isFrontmost() override { return false; }
  // Commands held for this launch are dropped when flushWaiting() still finds no pid.
  void launchInBackground() override {}
};

}  // namespace

std::unique_ptr<SafariApp> SafariApp::system() { return std::make_unique<AbsentSafari>(); }

}  // namespace app
