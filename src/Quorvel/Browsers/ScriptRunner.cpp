#include "Quorvel/Browsers/ScriptRunner.hpp"

namespace app {

namespace {

// Linux has no Apple Events, so no script can be made. The Safari driver never
// gets this far in practice: it runs scripts only while Safari is running,
// and SafariApp::system() never finds it.
class NoScriptRunner final : public ScriptRunner {
 public:
  Outcome run(std::string_view) override { return Outcome::notMade(); }
};

}  // namespace

std::unique_ptr<ScriptRunner> ScriptRunner::system() { return std::make_unique<NoScriptRunner>(); }

}  // namespace app
